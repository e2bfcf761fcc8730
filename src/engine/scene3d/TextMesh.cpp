/*
 * Maps anchor names to enum values and pivots, and registers the label's fields so that they can
 * be read from JSON.
 */
#include "engine/scene3d/TextMesh.h"

#include <nlohmann/json.hpp>

namespace sk {

namespace {
// Indexed by the enum value, so the order must match the declaration of TextAnchor.
constexpr const char* kAnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                        "MiddleLeft", "MiddleCenter", "MiddleRight",
                                        "LowerLeft",  "LowerCenter",  "LowerRight"};
}

std::optional<TextAnchor> TextAnchorFromName(const std::string& name) {
    for (size_t i = 0; i < std::size(kAnchorNames); ++i)
        if (name == kAnchorNames[i]) return static_cast<TextAnchor>(i);
    return std::nullopt;
}

// Relies on three anchors per row: MiddleRight is 5, so 5 % 3 = 2 gives x = 1.0 and 5 / 3 = 1
// gives y = 0.5.
Vector2 TextAnchorPivot(TextAnchor a) {
    int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

void TextMesh::Reflect(FieldList<TextMesh>& f) {
    f("Text", &TextMesh::Text)("FontName", &TextMesh::FontName)("FontMaterialName", &TextMesh::FontMaterialName)(
        "Color", &TextMesh::Color)("CharacterSize", &TextMesh::CharacterSize);
    // Read by name; on failure the previous Anchor stays as it was.
    f.Custom("Anchor", [](TextMesh& t, const nlohmann::json& j, ReadContext& c) {
        std::string name;
        if (!ReadValue(j, name, c)) return false;
        auto a = TextAnchorFromName(name);
        if (!a) {
            c.Error("unknown anchor \"" + name + "\" (expected UpperLeft ... LowerRight)");
            return false;
        }
        t.Anchor = *a;
        return true;
    });
}

}  // namespace sk
