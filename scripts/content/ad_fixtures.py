#!/usr/bin/env python3
"""Places the four advert fixtures (money pile, temporary assistant, balance
car, second storage) in a level scene, replacing any placed before.

    python3 scripts/content/ad_fixtures.py content/Scenes/level_1.json [money|assistant|car|storage=X,Z ...]
"""
import json
import sys

DEFAULT_AT = {"money": (12, -1), "assistant": (-12, 1), "car": (-12, -4), "storage": (13, -10)}


def box(name, pos, scale, color, solid=False, shadows=True):
    comps = [{"type": "MeshRenderer", "Mesh": "Box", "Color": color, **({} if shadows else {"CastShadows": False})}]
    if solid:
        comps.append({"type": "BoxCollider", "Size": [1, 1, 1], "Center": [0, 0, 0]})
    return {"name": name, "position": pos, "scale": scale, "components": comps}


def icon(y):
    # A red play badge over the fixture.
    return {"name": "VideoIcon", "position": [0, y, 0], "scale": 0.8, "children": [
        box("Badge", [0, 0, 0], [0.9, 0.6, 0.1], "#E53935", shadows=False),
        box("Play", [0, 0, -0.06], [0.25, 0.3, 0.05], "#FFFFFF", shadows=False)]}


def ring(size):
    return {"name": "RingHolder", "position": [0, 0.03, 0], "children": [
        {"name": "ProgressRing", "position": [0, 0, 0], "scale": [size, 1, size],
         "components": [{"type": "MeshRenderer", "Mesh": "Ring", "Color": "#FF5252", "CastShadows": False}]}]}


def label(name, y, text):
    return {"name": name, "position": [0, y, 0],
            "components": [{"type": "TextMesh", "Text": text, "CharacterSize": 0.35, "Color": "#FFFFFF"}]}


def particle():
    return {"name": "Sparkle", "position": [0, 0.3, 0], "components": [{"type": "ParticleSystem", "PlayOnAwake": False}]}


def common(path, **extra):
    return {"ProgressbarRenderer": path + "/RingHolder/ProgressRing", "ParticleSystemObject": path + "/Sparkle",
            "VideoIcon": path + "/VideoIcon", **extra}


def trigger(size):
    return {"type": "BoxCollider", "Size": [size, 2, size], "Center": [0, 1, 0], "IsTrigger": True}


def money(at):
    path = "Store/Ad_Money"
    notes = [box("Note_%d" % (i + 1), [(i % 3 - 1) * 0.35, 0.1 + (i // 3) * 0.16, 0], [0.3, 0.14, 0.5], "#3FA34D")
             for i in range(6)]
    return {"name": "Ad_Money", "position": [at[0], 0, at[1]], "components": [
        {"type": "AdMoneyComponent", **common(path, MoneyPile=path + "/MoneyPile", MoneyLabel=path + "/MoneyLabel",
                                              Money=500)},
        trigger(2.4)],
        "children": [{"name": "MoneyPile", "position": [0, 0, 0], "children": notes,
                      "components": [{"type": "BoxCollider", "Size": [1.1, 0.5, 0.6], "Center": [0, 0.25, 0]}]},
                     label("MoneyLabel", 1.4, "+500"), icon(2.2), ring(1.8), particle()]}


def assistant(at):
    path = "Store/Ad_Assistant"
    figure = {"name": "DefaultAssistant", "position": [0, 0, 0.4], "children": [
        {"name": "Model", "position": [0, 0.9, 0], "scale": [0.7, 0.9, 0.7],
         "components": [{"type": "MeshRenderer", "Mesh": "Capsule", "Color": "#2E86C1"}]}],
        "components": [{"type": "Animator"}]}
    return {"name": "Ad_Assistant", "position": [at[0], 0, at[1]], "components": [
        {"type": "AdAssistantComponent", **common(path, DefaultAssistant=path + "/DefaultAssistant",
                                                  TimeLable=path + "/TimeLabel", Duration=90)},
        trigger(2.4)],
        "children": [figure, label("TimeLabel", 2.0, ""), icon(2.8), ring(1.8), particle()]}


def car(at):
    path = "Store/Ad_BalanceCar"
    vehicle = {"name": "BalanceCar", "position": [0, 0, 0.3], "children": [
        box("Deck", [0, 0.15, 0], [0.8, 0.3, 1.2], "#333333"),
        box("Handle", [0, 0.7, 0.45], [0.1, 0.9, 0.1], "#888888")]}
    return {"name": "Ad_BalanceCar", "position": [at[0], 0, at[1]], "components": [
        {"type": "AdBalanceCarComponent", **common(path, LockedTarget=path + "/BalanceCar",
                                                   TimeLable=path + "/TimeLabel", Duration=60, MoveSpeed=10)},
        trigger(2.4)],
        "children": [vehicle, {**label("TimeLabel", 1.8, ""), "active": False}, icon(2.4), ring(1.8), particle()]}


def storage(at):
    path = "Store/Ad_Storage"
    return {"name": "Ad_Storage", "position": [at[0], 0, at[1]], "components": [
        {"type": "StorageComponent", "SourceGoods": path + "/GoodsPile", "OperatePosition": [at[0], 0, at[1] - 1.2],
         "ProgressbarTransform": path + "/RingHolder", "ProgressbarRenderer": path + "/RingHolder/ProgressRing"},
        {"type": "AdStorageComponent", **common(path, TimeLable=path + "/TimeLabel", Duration=60)},
        {"type": "BoxCollider", "Size": [3, 2, 3.5], "Center": [0, 1, -0.5], "IsTrigger": True}],
        "children": [box("Crates", [0, 0.6, 0.9], [2.2, 1.2, 1.2], "#8E6B3E", solid=True),
                     box("GoodsPile", [0, 1.35, 0.9], [1.0, 0.3, 0.7], "#E8A33D"),
                     label("TimeLabel", 2.2, ""), icon(0.6), ring(1.6), particle()]}


BUILDERS = {"money": money, "assistant": assistant, "car": car, "storage": storage}


def main():
    scene_path = sys.argv[1]
    at = dict(DEFAULT_AT)
    for arg in sys.argv[2:]:
        k, v = arg.split("=")
        x, z = v.split(",")
        at[k] = (float(x), float(z))
    scene = json.load(open(scene_path, encoding="utf-8"))
    store = next(o for o in scene["objects"] if o["name"] == "Store")
    store["children"] = [c for c in store.get("children", []) if not c["name"].startswith("Ad_")]
    for kind, build in BUILDERS.items():
        store["children"].append(build(at[kind]))
    with open(scene_path, "w", encoding="utf-8") as f:
        json.dump(scene, f, indent=1, ensure_ascii=False)


if __name__ == "__main__":
    main()
