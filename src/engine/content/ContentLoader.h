#pragma once
// Builds scene objects from content files. A scene file is
//   {"objects": [OBJECT, ...]}
// and a template file (entities, forms) is
//   {"object": OBJECT}
// where OBJECT is
//   {"name": "Shelf_1", "tag": "Untagged", "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w],
//    "scale": [x, y, z] or a number,
//    "template": "Templates/Shelf"   (optional: start from that template's object)
//    "components": [{"type": "ShelfComponent", "enabled": true, "Field": value, ...}, ...],
//    "children": [OBJECT, ...]}
// A field that refers to an object names it by its path: in a scene from the
// scene root ("Store/Shelf_1/Goods"), in a template from the template's root
// object ("Goods/Item_1"; "." is the root itself). A component listed on an
// object that already has one of that type (from its template) is updated
// rather than added again.
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/ContentResolver.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"

namespace sk {

class ContentLoader {
public:
    explicit ContentLoader(const ContentResolver& resolver) : m_Resolver(resolver) {}

    const ContentResolver& resolver() const { return m_Resolver; }

    // Reads and parses a JSON file; on failure `error` says why, naming the file.
    static std::optional<nlohmann::json> ReadJsonFile(const std::string& path, std::string* error);
    // The same for a text already in memory; `name` stands for the file in messages.
    static std::optional<nlohmann::json> ParseJsonText(const std::string& text, const std::string& name,
                                                       std::string* error);

    // Builds every object of a parsed scene into `scene`. The roots are built
    // inactive; ActivateRoots then brings them to life in order. Content
    // errors land in ctx and the rest still builds.
    struct Built {
        std::vector<std::pair<Ref<GameObject>, bool>> roots;  // object, its "active" flag
    };
    Built BuildScene(const nlohmann::json& doc, Scene& scene, ReadContext& ctx);
    static void ActivateRoots(const Built& built);

    // Instantiates a template by asset name under `parent` (or at the scene's
    // roots), active as its file says. Errors are logged; null when the file
    // is missing or unreadable.
    GameObject* Instantiate(const std::string& assetName, Scene& scene, GameObject* parent = nullptr,
                            std::vector<std::string>* errors = nullptr);

    // A copy of an object that was made from a template: a new instance of
    // that template under `parent`, at the original's local pose. Objects not
    // made from a template cannot be copied (null, with a warning).
    GameObject* Clone(GameObject* original, Transform* parent);
    static std::string TemplateOf(const GameObject* go);

    // The parsed template (cached); null with `error` set when unreadable.
    const nlohmann::json* Template(const std::string& assetName, std::string* error);

private:
    GameObject* BuildObject(const nlohmann::json& j, Scene& scene, GameObject* parent, ReadContext& ctx,
                            bool forceInactive, int depth);
    GameObject* BuildTemplateInstance(const std::string& assetName, Scene& scene, GameObject* parent,
                                      ReadContext& outer, bool forceInactive, int depth);
    void ApplyObjectFields(const nlohmann::json& j, GameObject* go, ReadContext& ctx, bool forceInactive);
    static void Resolve(ReadContext& ctx, Scene& scene, GameObject* templateRoot);

    const ContentResolver& m_Resolver;
    std::map<std::string, nlohmann::json> m_Templates;
};

}  // namespace sk
