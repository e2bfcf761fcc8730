#pragma once
// Where a platform's parameters and helper sit among the service objects.
// Nothing in the game reads them yet.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "game/services/IPlatformHelper.h"
#include "game/services/Kv.h"

namespace sk::game {

class PlatformComponent : public Component {
public:
    std::vector<Kv> Params;
    IPlatformHelper* PlatformHelper = nullptr;

    const char* TypeName() const override { return "PlatformComponent"; }
    static void Reflect(FieldList<PlatformComponent>&) {}
};

}  // namespace sk::game
