#pragma once
// Base of the store world and its autosave: the player and the unlocked functions.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk::game {

class DefaultCharacter;
class CharacterComponent;

class IslandComponent : public Component {
public:
    Ref<DefaultCharacter> MainCharacter;
    std::vector<Ref<CharacterComponent>> Footman;  // not used
    std::vector<int32_t> UnlockedFunctions;
    virtual void Init() {}
    virtual void Save() {}
};

}  // namespace sk::game
