#!/usr/bin/env python3
"""Lays out the street around each level's store in content/Scenes/level_N.json.

The store stands in a small town block: a pavement with a kerb round the walls,
planters along the front wall, street lamps, a road in front (the camera's
side) and grass with trees on the other three sides, reaching well past any
picture the camera can take. Everything goes into the "Outside" child of the
level's "Environment" and is plain shapes the renderer dresses by name
(Tree_, Lamp_, Planter_, Road); nothing has a collider, so none of it is
ground to walk on or in the way of anybody.

Run it after changing a level's floor or walls (or the colours below):
    python3 scripts/level_outside.py
It rewrites only the Outside object.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "content", "Scenes")

# Per level: grass, pavement, leaves (two shades), planter. A pavement stays
# well under white in the sun (the top of a slab is lit about 1.2 times its
# colour), so it reads as stone beside the kerb.
LOOKS = {
    1: ("#8CC56F", "#B9B4A8", ("#5FA84A", "#4F9A5A"), "#C9835B"),
    2: ("#7FBF8A", "#B7C0C4", ("#4E9A6E", "#63B07A"), "#7FA9C2"),
    3: ("#9BCF6E", "#B9B6A8", ("#6DAA3F", "#86BF4F"), "#B9874E"),
    4: ("#86BE7A", "#B9B4C3", ("#5B9A55", "#9A6FB0"), "#8E7CC3"),
    5: ("#9ACD7E", "#B9A9AE", ("#E79BB8", "#5FA84A"), "#F78FB3"),
    6: ("#7DB07E", "#B7C0C8", ("#3F7F5A", "#4F9070"), "#5D6D7E"),
    7: ("#A3C46A", "#B9B19D", ("#6E9A3A", "#C9A227"), "#B8860B"),
}
KERB = "#F4F1EA"
ROAD = "#5E626B"
REACH = 150  # metres from the store's middle the grass and road reach

PAVEMENT = 4.5  # wide, from the wall's outer face
KERB_WIDTH = 0.3
ROAD_WIDTH = 8


def shape(name, pos, scale, color, turn=0):
    r = lambda v: round(v, 3)
    o = {"name": name, "position": [r(pos[0]), r(pos[1]), r(pos[2])]}
    if turn:
        o["rotation"] = [0, turn, 0]
    o["scale"] = [r(scale[0]), r(scale[1]), r(scale[2])]
    o["components"] = [{"type": "MeshRenderer", "Mesh": "Box", "Color": color, "CastShadows": False}]
    return o


def slab(name, x0, x1, z0, z1, top, height, color):
    return shape(name, ((x0 + x1) / 2, top - height / 2, (z0 + z1) / 2), (x1 - x0, height, z1 - z0), color)


def outside(level, floor):
    grass, pave, leaves, planter = LOOKS[level]
    hx, hz = floor["scale"][0] / 2, floor["scale"][2] / 2
    wx, wz = hx + 0.1, hz + 0.1  # under the walls' outer half
    px, pz = hx + 0.2 + PAVEMENT, hz + 0.2 + PAVEMENT  # the pavement's outer edge
    kx, kz = px + KERB_WIDTH, pz + KERB_WIDTH  # the kerb's outer edge
    south = -kz - ROAD_WIDTH  # the road's far side
    parts = []
    # Pavement round the walls (four strips: nothing drawn under the floor).
    parts += [
        slab("Pavement_S", -px, px, -pz, -wz, -0.02, 0.06, pave),
        slab("Pavement_N", -px, px, wz, pz, -0.02, 0.06, pave),
        slab("Pavement_W", -px, -wx, -wz, wz, -0.02, 0.06, pave),
        slab("Pavement_E", wx, px, -wz, wz, -0.02, 0.06, pave),
    ]
    parts += [
        slab("Kerb_S", -kx, kx, -kz, -pz, 0.1, 0.2, KERB),
        slab("Kerb_N", -kx, kx, pz, kz, 0.1, 0.2, KERB),
        slab("Kerb_W", -kx, -px, -pz, pz, 0.1, 0.2, KERB),
        slab("Kerb_E", px, kx, -pz, pz, 0.1, 0.2, KERB),
    ]
    # The road in front, and grass everywhere else.
    parts.append(slab("Road", -REACH, REACH, south, -kz, -0.03, 0.06, ROAD))
    parts += [
        slab("Grass_N", -REACH, REACH, kz, REACH, -0.04, 0.06, grass),
        slab("Grass_S", -REACH, REACH, -REACH, south, -0.04, 0.06, grass),
        slab("Grass_W", -REACH, -kx, -kz, kz, -0.04, 0.06, grass),
        slab("Grass_E", kx, REACH, -kz, kz, -0.04, 0.06, grass),
    ]
    # Planters along the front wall, outside it.
    n = 0
    x = -hx + 3
    while x <= hx - 2.5:
        n += 1
        parts.append(shape(f"Planter_{n}", (x, 0.35, -hz - 0.2 - 0.7), (2.4, 0.7, 0.8), planter))
        x += 7
    # Street lamps along the front kerb and the side pavements, each standing
    # by the kerb with its arm over the kerb, away from the wall (a lamp's arm
    # points along its own -z: south at the front, turned west or east at the
    # sides).
    n = 0
    x = -hx + 1
    while x <= hx:
        n += 1
        parts.append(shape(f"Lamp_{n}", (x, 2, -pz + 0.5), (0.35, 4, 0.35), "#3D4450"))
        x += 8
    for side in (-1, 1):
        z = -hz + 4
        while z <= hz - 2:
            n += 1
            parts.append(shape(f"Lamp_{n}", (side * (px - 0.5), 2, z), (0.35, 4, 0.35), "#3D4450", 90 * -side))
            z += 10
    # Trees on the grass: two rows along the sides and the back.
    n = 0
    for row, gap in ((0, 3.2), (1, 9.5)):
        for side in (-1, 1):
            z = -kz + 1 + row * 3
            while z <= kz + 8:
                n += 1
                size = 3.2 + (n * 7 % 5) * 0.25
                parts.append(
                    shape(f"Tree_{n}", (side * (kx + gap), size * 1.4 / 2, z), (size, size * 1.4, size), leaves[n % 2])
                )
                z += 6.5
        x = -kx - 6 + row * 3.2
        while x <= kx + 6:
            n += 1
            size = 3.2 + (n * 7 % 5) * 0.25
            parts.append(shape(f"Tree_{n}", (x, size * 1.4 / 2, kz + gap), (size, size * 1.4, size), leaves[n % 2]))
            x += 6.5
    return {"name": "Outside", "position": [0, 0, 0], "children": parts}


def main():
    for level in range(1, 8):
        path = os.path.join(SCENES, f"level_{level}.json")
        with open(path, encoding="utf-8") as f:
            scene = json.load(f)
        env = next(o for o in scene["objects"] if o["name"] == "Environment")
        floor = next(c for c in env["children"] if c["name"] == "Floor")
        env["children"] = [c for c in env["children"] if c["name"] != "Outside"]
        env["children"].append(outside(level, floor))
        with open(path, "w", encoding="utf-8") as f:
            f.write(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")
        print(path, len(env["children"][-1]["children"]), "parts outside")


if __name__ == "__main__":
    main()
