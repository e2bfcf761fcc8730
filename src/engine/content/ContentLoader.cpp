/*
 * Turns parsed JSON into scene objects in two passes: BuildObject creates the tree and reads its
 * fields, while references to other objects wait in the ReadContext until Resolve looks them up by
 * path. BuildScene and Instantiate both start there with an inactive root, resolve, and only then
 * activate, so components wake with their references set. Templates come from a per-loader cache
 * and may contain other templates. A map shared by all loaders remembers which template an object
 * came from, and Clone relies on it. Content errors are collected and building goes on with what
 * can be read.
 */
#include "engine/content/ContentLoader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <unordered_map>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/JsonDepth.h"
#include "engine/core/Log.h"

namespace sk {

namespace {
// The depth starts at 0 and grows by one with each template inside a template, not with children.
// Depths 0 to 16 are built and 17 is refused, which ends a template that includes itself.
constexpr int kMaxTemplateDepth = 16;

// Which template each object was made from, for copies.
std::unordered_map<uint32_t, std::pair<uint32_t, std::string>>& TemplateSources() {
    // Created on first use and shared by the whole program, so the static TemplateOf can read it
    // without a loader.
    static std::unordered_map<uint32_t, std::pair<uint32_t, std::string>> m;
    return m;
}
void RecordTemplate(GameObject* go, const std::string& asset) {
    // Replaces what an earlier object in the same slot left behind. When a template's root itself
    // starts from another template, the inner name is recorded first and the outer one then
    // overwrites it, so the outermost template wins.
    TemplateSources()[go->SlotIndex()] = {go->SlotGeneration(), asset};
}

// The smallest size an object may be scaled to on any axis, and the
// smallest for one with a collider (the walkable floor is baked from those).
constexpr float kMinScale = 0.0001f;
constexpr float kMinColliderScale = 0.01f;

// Malformed entries are passed over silently here because ApplyObjectFields reports them when it
// reads the components.
bool HasCollider(const nlohmann::json& object) {
    auto it = object.find("components");
    if (it == object.end() || !it->is_array()) return false;
    for (auto& c : *it) {
        if (!c.is_object()) continue;
        auto t = c.find("type");
        if (t == c.end() || !t->is_string()) continue;
        const std::string& type = t->get_ref<const std::string&>();
        const std::string tail = "Collider";
        // CharacterController is named outright since it lacks the "Collider" ending. The others
        // match by suffix: "BoxCollider" has 11 characters and the tail 8, so the comparison
        // starts at position 3.
        if (type == "CharacterController" ||
            (type.size() >= tail.size() && type.compare(type.size() - tail.size(), tail.size(), tail) == 0))
            return true;
    }
    return false;
}

// A new object member must be added here too, or ApplyObjectFields reports it as unknown.
// "children" and "template" are handled by BuildObject and are listed only so that they pass this
// check.
const char* kObjectKeys[] = {"name", "tag", "active", "position", "rotation", "scale",
                             "components", "children", "template"};
}  // namespace

std::optional<nlohmann::json> ContentLoader::ReadJsonFile(const std::string& path, std::string* error) {
    // Binary mode keeps the bytes as they are on disk, so the byte position in a parse error
    // matches the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the file";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseJsonText(ss.str(), path, error);
}

std::optional<nlohmann::json> ContentLoader::ParseJsonText(const std::string& text, const std::string& path,
                                                           std::string* error) {
    // Measured on the raw text, before any tree is built. The limit also bounds how deep
    // BuildObject can recurse through "children".
    if (size_t depth = JsonNestingDepth(text); depth > kMaxJsonDepth) {
        if (error)
            *error = path + ": $: arrays and objects nest " + std::to_string(depth) + " deep, expected at most " +
                     std::to_string(kMaxJsonDepth);
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // The parser's message can quote the input it last read, so it is cut to 300 characters to
        // keep the log readable.
        if (what.size() > 300) what = what.substr(0, 300) + "...";
        if (error) *error = path + ": not valid JSON (byte " + std::to_string(e.byte) + "): " + what;
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("1e999") is not a syntax error but is as unreadable.
        std::string what = e.what();
        if (what.size() > 300) what = what.substr(0, 300) + "...";
        if (error) *error = path + ": not readable JSON: " + what;
        return std::nullopt;
    }
}

const nlohmann::json* ContentLoader::Template(const std::string& assetName, std::string* error) {
    // The short name is the key, so "Assets/GameMain/Templates/Shelf" and "Templates/Shelf" share
    // one entry.
    std::string key = m_Resolver.ShortName(assetName);
    auto it = m_Templates.find(key);
    if (it != m_Templates.end()) return &it->second;
    std::string path = m_Resolver.PathOf(assetName);
    if (path.empty()) {
        if (error) *error = assetName + ": not a content asset name";
        return nullptr;
    }
    // A failure is not cached, so the next request for the same name reads the file again.
    auto doc = ReadJsonFile(path, error);
    if (!doc) return nullptr;
    if (!doc->is_object() || !doc->contains("object") || !(*doc)["object"].is_object()) {
        if (error) *error = path + ": $: expected a template {\"object\": {...}}";
        return nullptr;
    }
    // Callers hold this pointer while nested templates are added to the cache. That works because
    // std::map never moves its elements on insertion; a container that relocates them would leave
    // the pointer dangling.
    return &m_Templates.emplace(key, std::move(*doc)).first->second;
}

// Applies only the members that are present, so an object started from a template keeps the
// template's values for whatever it leaves out. A value that cannot be read is reported and the
// old one stays.
void ContentLoader::ApplyObjectFields(const nlohmann::json& j, GameObject* go, ReadContext& ctx,
                                      bool forceInactive) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        bool known = false;
        for (const char* key : kObjectKeys) known = known || k == key;
        if (!known) {
            ScopedPath sp(ctx, k);
            ctx.Error("unknown object member (expected name, tag, active, position, rotation, scale, template, "
                      "components or children)");
        }
    }
    if (j.contains("name")) {
        ScopedPath sp(ctx, "name");
        std::string n;
        if (ReadValue(j["name"], n, ctx)) go->SetName(n);
    }
    if (j.contains("tag")) {
        ScopedPath sp(ctx, "tag");
        std::string t;
        if (ReadValue(j["tag"], t, ctx)) go->SetTag(t);
    }
    Transform& tr = go->transform();
    if (j.contains("position")) {
        ScopedPath sp(ctx, "position");
        Vector3 v;
        if (ReadValue(j["position"], v, ctx)) tr.SetLocalPosition(v);
    }
    if (j.contains("rotation")) {
        ScopedPath sp(ctx, "rotation");
        Quaternion q;
        if (ReadValue(j["rotation"], q, ctx)) tr.SetLocalRotation(q);
    }
    if (j.contains("scale")) {
        ScopedPath sp(ctx, "scale");
        const auto& s = j["scale"];
        Vector3 v;
        bool read = false;
        // A single number scales all axes alike: 2 becomes (2, 2, 2).
        if (s.is_number()) {
            float f = s.get<float>();
            v = {f, f, f};
            read = true;
        } else {
            read = ReadValue(s, v, ctx);
        }
        // A vanishing object cannot be drawn, placed or collided with; one
        // with a collider must also keep a body the physics and the walkable
        // floor can be built from (a painted stripe may be thinner).
        const float least = HasCollider(j) ? kMinColliderScale : kMinScale;
        // The limit itself is refused, and so are NaN and infinity; negative scales pass by their
        // size. An axis of 0.005 is accepted on a plain object (limit 0.0001) but refused on one
        // with a collider (limit 0.01), and then the previous scale stays.
        auto sound = [least](float c) { return std::isfinite(c) && std::fabs(c) > least; };
        if (read && !(sound(v.x) && sound(v.y) && sound(v.z)))
            ctx.Error(fmt::format("expected a scale above {} (or below -{}) on every axis{}, got [{}, {}, {}]", least,
                                  least, least == kMinColliderScale ? " of an object with a collider" : "", v.x, v.y,
                                  v.z));
        else if (read)
            tr.SetLocalScale(v);
    }
    // Starts from the current flag, so a template's own setting holds when "active" is absent or
    // unreadable. With forceInactive the value is read only to report a wrong type; whoever
    // started the build sets the flag later.
    bool active = go->ActiveSelf();
    if (j.contains("active")) {
        ScopedPath sp(ctx, "active");
        ReadValue(j["active"], active, ctx);
    }
    // While building, the root stays inactive so nothing wakes early.
    if (!forceInactive) go->SetActive(active);

    if (j.contains("components")) {
        ScopedPath sp(ctx, "components");
        const auto& comps = j["components"];
        if (!comps.is_array()) {
            ctx.Error("expected an array of components, got " + JsonTypeName(comps));
        } else {
            auto& reg = ComponentRegistry::Instance();
            // Covers this list only. A component that came with the template is not in it, so
            // addOrGet hands back the existing one and the read updates it.
            std::vector<std::string> seen;
            for (size_t i = 0; i < comps.size(); ++i) {
                ScopedPath si(ctx, i);
                const auto& cj = comps[i];
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    ctx.Error("expected a component {\"type\": NAME, ...}");
                    continue;
                }
                std::string type = cj["type"].get<std::string>();
                const auto* entry = reg.Find(type);
                if (!entry) {
                    ScopedPath st(ctx, "type");
                    ctx.Error("unknown component type '" + type + "'");
                    continue;
                }
                // A second copy would be read into the first one while the
                // first one's references still wait to be resolved.
                if (std::find(seen.begin(), seen.end(), type) != seen.end()) {
                    ScopedPath st(ctx, "type");
                    ctx.Error("component '" + type + "' is listed twice on one object (expected each type once)");
                    continue;
                }
                seen.push_back(type);
                Component* c = entry->addOrGet(*go);
                // References to objects are not assigned yet, as their targets may not have been
                // built; they queue in ctx until Resolve.
                entry->read(*c, cj, ctx);
                if (cj.contains("enabled")) {
                    ScopedPath se(ctx, "enabled");
                    bool enabled = true;
                    if (ReadValue(cj["enabled"], enabled, ctx)) c->SetEnabled(enabled);
                }
            }
        }
    }
}

// The template gets its own ReadContext, so its reference paths start at its own root and its
// errors name its own file. They are resolved before returning, so references set by the including
// object are assigned later and take precedence.
GameObject* ContentLoader::BuildTemplateInstance(const std::string& assetName, Scene& scene, GameObject* parent,
                                                 ReadContext& outer, bool forceInactive, int depth) {
    if (depth > kMaxTemplateDepth) {
        outer.Error("templates nest too deep (a template that includes itself?)");
        return nullptr;
    }
    std::string err;
    const nlohmann::json* t = Template(assetName, &err);
    if (!t) {
        outer.Error("template '" + assetName + "' cannot be used: " + err);
        return nullptr;
    }
    ReadContext ctx(m_Resolver.PathOf(assetName));
    ctx.Push("object");
    GameObject* root = BuildObject((*t)["object"], scene, parent, ctx, forceInactive, depth + 1);
    ctx.Pop();
    Resolve(ctx, scene, root);
    // Passes the template's errors on at the place that included it, keeping the inner file and
    // path in the text.
    for (auto& e : ctx.Errors()) outer.ErrorAt(outer.JsonPath(), "in template: " + e);
    if (root) RecordTemplate(root, assetName);
    return root;
}

// Creates one object and then its children, depth first. If the template is missing or unusable, a
// plain object takes its place, so the remaining fields and children are still built and checked.
// A name is required only for such plain objects, since a template brings its own.
GameObject* ContentLoader::BuildObject(const nlohmann::json& j, Scene& scene, GameObject* parent, ReadContext& ctx,
                                       bool forceInactive, int depth) {
    if (!j.is_object()) {
        ctx.Error("expected an object, got " + JsonTypeName(j));
        return nullptr;
    }
    GameObject* go = nullptr;
    if (j.contains("template")) {
        ScopedPath sp(ctx, "template");
        if (!j["template"].is_string()) {
            ctx.Error("expected a template asset name, got " + JsonTypeName(j["template"]));
        } else {
            go = BuildTemplateInstance(j["template"].get<std::string>(), scene, parent, ctx, forceInactive, depth);
        }
    }
    if (!go) {
        if (!j.contains("name") || !j["name"].is_string()) {
            ScopedPath sp(ctx, "name");
            ctx.Error("expected the object's name (a string)");
        }
        go = scene.CreateGameObject("GameObject", parent);
        // Has to come before ApplyObjectFields adds components, or they could wake half read.
        if (forceInactive) go->SetActive(false);
    }
    ApplyObjectFields(j, go, ctx, forceInactive);
    if (j.contains("children")) {
        ScopedPath sp(ctx, "children");
        const auto& ch = j["children"];
        if (!ch.is_array()) {
            ctx.Error("expected an array of objects, got " + JsonTypeName(ch));
        } else {
            for (size_t i = 0; i < ch.size(); ++i) {
                ScopedPath si(ctx, i);
                // Children take their own active flag at once, because the root above them is
                // still inactive. They keep the same depth, as only templates count towards the
                // limit.
                BuildObject(ch[i], scene, go, ctx, false, depth);
            }
        }
    }
    return go;
}

void ContentLoader::Resolve(ReadContext& ctx, Scene& scene, GameObject* templateRoot) {
    // Runs after the whole tree exists, so a field may refer to an object listed later in the
    // file.
    for (auto& p : ctx.Pending()) {
        GameObject* target = nullptr;
        if (templateRoot) {
            if (p.path == "." || p.path.empty()) target = templateRoot;
            else if (Transform* t = templateRoot->transform().Find(p.path)) target = &t->gameObject();
        } else {
            target = scene.FindByPath(p.path);
        }
        if (!target) {
            ctx.ErrorAt(p.jsonPath, "no object at path '" + p.path + "'");
            continue;
        }
        // The assignment answers with an error text, empty on success.
        std::string e = p.assign(target);
        if (!e.empty()) ctx.ErrorAt(p.jsonPath, "'" + p.path + "': " + e);
    }
    // Emptied so that another Resolve on this context does not assign the same references again.
    ctx.Pending().clear();
}

ContentLoader::Built ContentLoader::BuildScene(const nlohmann::json& doc, Scene& scene, ReadContext& ctx) {
    Built built;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        ctx.Error("expected a scene {\"objects\": [...]}");
        return built;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") {
            ScopedPath sp(ctx, it.key());
            ctx.Error("unknown scene member (expected objects)");
        }
    ScopedPath sp(ctx, "objects");
    const auto& objs = doc["objects"];
    for (size_t i = 0; i < objs.size(); ++i) {
        ScopedPath si(ctx, i);
        // Noted here because the build forces the root inactive. A missing or non-boolean flag
        // counts as true; ApplyObjectFields reports the wrong type.
        bool active = true;
        if (objs[i].is_object() && objs[i].contains("active") && objs[i]["active"].is_boolean())
            active = objs[i]["active"].get<bool>();
        GameObject* go = BuildObject(objs[i], scene, nullptr, ctx, true, 0);
        if (go) built.roots.push_back({Ref<GameObject>(go), active});
    }
    // Waits for all roots, since scene paths may lead from one root into another.
    Resolve(ctx, scene, nullptr);
    return built;
}

void ContentLoader::ActivateRoots(const Built& built) {
    for (auto& [ref, active] : built.roots)
        if (GameObject* go = ref.Get()) go->SetActive(active);
}

// Content errors inside the template do not make the result null: the object is returned with
// whatever could be read. Messages are appended to `errors`, which is not cleared first.
GameObject* ContentLoader::Instantiate(const std::string& assetName, Scene& scene, GameObject* parent,
                                       std::vector<std::string>* errors) {
    std::string err;
    const nlohmann::json* t = Template(assetName, &err);
    if (!t) {
        Log::Error("{}", err);
        if (errors) errors->push_back(err);
        return nullptr;
    }
    const auto& oj = (*t)["object"];
    bool active = true;
    if (oj.contains("active") && oj["active"].is_boolean()) active = oj["active"].get<bool>();
    ReadContext ctx(m_Resolver.PathOf(assetName));
    ctx.Push("object");
    GameObject* root = BuildObject(oj, scene, parent, ctx, true, 0);
    ctx.Pop();
    Resolve(ctx, scene, root);
    for (auto& e : ctx.Errors()) {
        Log::Error("{}", e);
        if (errors) errors->push_back(e);
    }
    if (root) {
        // Recorded before activation, so code that runs on waking can already ask for the template
        // or clone the object.
        RecordTemplate(root, assetName);
        root->SetActive(active);
    }
    return root;
}

std::string ContentLoader::TemplateOf(const GameObject* go) {
    if (!go) return {};
    auto it = TemplateSources().find(go->SlotIndex());
    // Slots are reused, so the generation must match as well. If slot 7 was recorded at generation
    // 2 and now holds an object of generation 3, the entry is stale and the answer is empty.
    if (it == TemplateSources().end() || it->second.first != go->SlotGeneration()) return {};
    return it->second.second;
}

// Builds afresh from the template and carries over only the root's name and local pose, so other
// changes made to the original since it was built are not copied. The copy ends up active even if
// the original is not.
GameObject* ContentLoader::Clone(GameObject* original, Transform* parent) {
    std::string asset = TemplateOf(original);
    // A null original gives an empty asset name, so the test stops before it is dereferenced.
    if (asset.empty() || !original->scene()) {
        Log::Warning("'{}' is not made from a template and cannot be copied.", original ? original->Path() : "null");
        return nullptr;
    }
    Scene& scene = parent ? *parent->gameObject().scene() : *original->scene();
    // Without a parent the copy goes to the roots of the original's scene, not beside the
    // original.
    GameObject* copy = Instantiate(asset, scene, parent ? &parent->gameObject() : nullptr);
    if (!copy) return nullptr;
    copy->SetName(original->name());
    copy->transform().SetLocalPosition(original->transform().LocalPosition());
    copy->transform().SetLocalRotation(original->transform().LocalRotation());
    copy->transform().SetLocalScale(original->transform().LocalScale());
    copy->SetActive(true);
    return copy;
}

}  // namespace sk
