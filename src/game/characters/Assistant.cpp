/*
 * Holds the body of a shop assistant: its bag slots, its count of carried goods, its walking
 * settings and its choice of shelf. OnInit gathers the slots, OnShow resets the assistant and
 * starts its state machine, and OnHide destroys that machine. In between, the states drive
 * everything by calling the loading, unloading and shelf methods. Capacity is the number of goods
 * carried now, not the limit, and has to stay in step with the slots shown.
 */
#include "game/characters/Assistant.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "game/characters/AssistantStates.h"
#include "game/store/FlyingEntities.h"
#include "game/store/ShelfComponent.h"
#include "game/services/GameEntry.h"
#include "game/services/Extensions.h"
#include "game/services/IStoreContext.h"

namespace sk::game {

namespace {
// Without a store the limit is 0, so Charging and Takeon refuse every good.
int32_t CarryLimit() { return GameEntry::Store ? GameEntry::Store->Tuning().AssistantCapacity : 0; }
}  // namespace

std::string Assistant::FsmName(int entityId) { return fmt::format("AssistantFsm{0}", entityId); }

void Assistant::OnInit(const UserData&) {
    std::vector<Transform*> found = Extensions::FindAllChild(&transform(), "Bag_1");
    const size_t n = found.size();
    // The turn applies only when more than 13 slots were found: 20 slots are turned by 13, while
    // 13 or fewer keep the order found.
    const size_t turn = n > static_cast<size_t>(BagRotation) ? static_cast<size_t>(BagRotation) : 0;
    Bags.Assign(found, turn);
    HideAllBags();
    AnimationController = FindFigureAnimator(transform());
}

void Assistant::OnShow(const UserData& userData) {
    Data = DataAs<AssistantData>(userData);
    if (!Data) {
        Log::Warning("An assistant was shown without assistant data.");
        return;
    }
    PlaceFromData(*this, *Data);
    HideAllBags();
    if (Animator* a = AnimationController.Get()) a->Play("Ani_NPCRun2");

    sk::NavAgent& agent = Agent();
    agent.StoppingDistance = 1;
    // Read once: a later speed upgrade reaches only assistants shown afterwards.
    agent.Speed = GameEntry::Store ? GameEntry::Store->Tuning().AssistantSpeed : agent.Speed;
    agent.Acceleration = 3;
    agent.AngularSpeed = 500;
    agent.Radius = 0.1f;
    // Comes after PlaceFromData, so the agent starts from the place the show data gave.
    agent.Warp(transform().Position());

    Capacity = 0;

    if (FsmManager* fsms = GameEntry::Fsm.Need()) {
        std::vector<std::unique_ptr<FsmState<Assistant>>> states;
        states.push_back(std::make_unique<AssistantChargeState>());
        states.push_back(std::make_unique<AssistantFindShelfState>());
        states.push_back(std::make_unique<AssistantFindStorageState>());
        states.push_back(std::make_unique<AssistantTakeonState>());
        states.push_back(std::make_unique<AssistantWaitState>());
        // The entity id in the name keeps the machines of several assistants apart.
        Fsm = fsms->CreateFsm<Assistant>(FsmName(EntityId()), this, std::move(states));
        if (Fsm) Fsm->Start<AssistantFindStorageState>();
    }
}

void Assistant::OnHide(bool, const UserData&) {
    // Leaving the current state gives up a shelf claim made on the way.
    if (Fsm && GameEntry::Fsm.Need()) GameEntry::Fsm->DestroyFsm(Fsm.Get());
    Fsm = nullptr;
}

// Only counts; the charging state shows the slot itself through AddBag.
bool Assistant::Charging() {
    if (Capacity >= CarryLimit()) return false;
    ++Capacity;
    return true;
}

bool Assistant::Takeon() {
    if (Capacity >= CarryLimit()) return false;
    ++Capacity;
    Bags.ShowNext(1.0f);
    return true;
}

// Leaves Capacity alone, so the caller has to lower the count itself.
GameObject* Assistant::TakeBag() { return Bags.HideLast(); }

// Only picks and claims nothing, so two calls in a row may return different shelves.
ShelfComponent* Assistant::GetFreeShelf() {
    IStoreContext* store = GameEntry::Store;
    if (!store) return nullptr;
    auto usable = [](ShelfComponent* s) { return s && s->gameObject().ActiveInHierarchy() && !s->CurrentAssistant; };

    std::vector<ShelfComponent*> empty;
    for (auto& ref : store->ShelfList())
        if (ShelfComponent* s = ref.Get(); usable(s) && s->IsEmpty()) empty.push_back(s);
    const Vector3 here = transform().Position();
    std::stable_sort(empty.begin(), empty.end(), [&](ShelfComponent* a, ShelfComponent* b) {
        return Vector3::Distance(here, a->transform().Position()) < Vector3::Distance(here, b->transform().Position());
    });
    // With eight empty shelves the three farthest drop out, and chance decides among the other
    // five.
    if (empty.size() > NearestShelves) empty.resize(NearestShelves);
    if (auto pick = Extensions::Random(empty)) return *pick;

    std::vector<ShelfComponent*> notFull;
    for (auto& ref : store->ShelfList())
        if (ShelfComponent* s = ref.Get(); usable(s) && !s->IsFull()) notFull.push_back(s);
    return Extensions::Random(notFull).value_or(nullptr);
}

}  // namespace sk::game
