#pragma once
// The framework's base settings on the entry object: where resources come from.
#include <string>

#include "engine/core/Component.h"

namespace sk {

enum class ResourceMode { Unspecified = 0, Package = 1, Updatable = 2, UpdatableWhilePlaying = 3 };

class BaseComponent : public Component {
public:
    // Content is read straight from the content folder on disk.
    bool EditorResourceMode = true;
    ResourceMode Mode = ResourceMode::Package;
    static constexpr const char* Version = "1.0.0";
    const char* TypeName() const override { return "BaseComponent"; }
};

}  // namespace sk
