#pragma once
// A hired shop assistant: walks to the storage, loads goods at the player's
// charge interval up to the assistants' carrying limit, takes them to a shelf
// that needs goods, unloads one at a time and starts over.
#include <memory>
#include <string>

#include "game/characters/Npc.h"
#include "engine/framework/Fsm.h"
#include "engine/core/Reflect.h"
#include "game/model/EntityData.h"

namespace sk::game {

class ShelfComponent;

class Assistant : public Npc {
public:
    sk::FsmRef<Assistant> Fsm;
    std::shared_ptr<AssistantData> Data;  // show parameters

    // Counts one more good while below the carrying limit.
    bool Charging();
    // Puts a refused good back into the hands: counted and shown at full size.
    bool Takeon();
    // Hides and returns the last shown slot; null when none is shown.
    GameObject* TakeBag();
    // An unclaimed active shelf to fill: a random one of the five nearest
    // empty shelves, else any that is not full; null when none qualifies.
    ShelfComponent* GetFreeShelf();

    static std::string FsmName(int entityId);
    // How far the found slot list is turned: the same carrying order as the player's.
    static constexpr int BagRotation = 13;
    static constexpr size_t NearestShelves = 5;

    void OnInit(const UserData& userData) override;
    void OnShow(const UserData& userData) override;
    void OnHide(bool isShutdown, const UserData& userData) override;

    const char* TypeName() const override { return "Assistant"; }
    static void Reflect(FieldList<Assistant>&) {}
};

}  // namespace sk::game
