#pragma once
// A text label in the world (money amounts, names over figures). It always
// turns its face to the camera that draws it.
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/scene3d/Material.h"
#include "engine/core/Reflect.h"

namespace sk {

// Which point of the text block sits at the object's position.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

std::optional<TextAnchor> TextAnchorFromName(const std::string& name);
// (0, 0) for the upper-left point of the block to (1, 1) for the lower-right.
Vector2 TextAnchorPivot(TextAnchor a);

class TextMesh : public Component {
public:
    std::string Text;       // UTF-8; "\n" breaks lines
    std::string FontName;   // empty: the default font
    std::string FontMaterialName;
    ::sk::Color Color = ::sk::Color::White();
    // Height of one line in world units, before the object's scale.
    float CharacterSize = 1;
    TextAnchor Anchor = TextAnchor::MiddleCenter;

    const char* TypeName() const override { return "TextMesh"; }
    static void Reflect(FieldList<TextMesh>& f);
};

}  // namespace sk
