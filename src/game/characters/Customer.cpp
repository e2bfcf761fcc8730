/*
 * Runs one appearance of a pooled customer from show to hide. OnInit looks up the hand, bags and
 * animator, OnShow resets what an earlier appearance left behind and starts a fresh state machine,
 * and OnHide tears that machine down. In between, the states steer the figure through Move and
 * Stop, which a VIP answers with its own clips. Show and hide both report to the CustomerManager,
 * whose count of customers depends on it.
 */
#include "game/characters/Customer.h"

#include <algorithm>

#include <fmt/format.h>

#include "game/characters/CustomerManager.h"
#include "game/characters/CustomerStates.h"
#include "game/store/FlyingEntities.h"
#include "game/services/GameEntry.h"
#include "engine/core/Engine.h"
#include "engine/scene3d/MeshRenderer.h"
#include "game/services/Extensions.h"
#include "game/characters/EntityExtension.h"
#include "game/services/IStoreContext.h"

namespace sk::game {

namespace {

int64_t Now() { return Engine::Get().wallClock().NowMilliseconds(); }

CustomerManager* Manager() {
    IStoreContext* store = GameEntry::Store;
    return store ? store->Customers() : nullptr;
}

MeshRenderer* SlotRenderer(GameObject& slot) {
    if (auto* r = slot.GetComponent<MeshRenderer>()) return r;
    for (auto& child : slot.Children())
        if (auto* r = SlotRenderer(*child)) return r;
    return nullptr;
}

}  // namespace

std::string Customer::FsmName(int entityId) { return fmt::format("CustomerFsm{0}", entityId); }

void Customer::OnInit(const UserData&) {
    Transform* hand = Extensions::FindChildByChild(&transform(), "Bip001 L Finger42");
    LeftHand = hand ? &hand->gameObject() : nullptr;
    std::vector<Transform*> found;
    if (Transform* arm = Extensions::FindChildByChild(&transform(), "Bip001 R UpperArm"))
        found = Extensions::FindAllChild(arm, "Bag_1");
    Bags.Assign(found);
    HideAllBags();
    AnimationController = FindFigureAnimator(transform());
    Working = false;
    // The VIP window adds its length to this value. From the minimum that sum cannot overflow and
    // lies far in the past, so a figure not yet shown never counts as a recent VIP.
    HideTime = std::numeric_limits<int64_t>::min();
}

void Customer::OnShow(const UserData& userData) {
    Data = DataAs<CustomerData>(userData);
    if (!Data) {
        Log::Warning("A customer was shown without customer data.");
        return;
    }
    PlaceFromData(*this, *Data);
    Working = true;
    HideAllBags();
    // Has to be set before OnCustomerShown below, which reads IsVip() to decide whether this
    // object joins the VIP list.
    m_IsVip = Data->IsVip;
    HideTime = Now();

    IStoreContext* store = GameEntry::Store;
    if (store && !store->BagMaterial().empty()) {
        auto material = Materials::Get(store->BagMaterial());
        for (auto& bag : Bags)
            if (GameObject* go = bag.Get())
                if (MeshRenderer* r = SlotRenderer(*go)) r->SharedMaterial = material;
    }

    if (CustomerManager* manager = Manager()) manager->OnCustomerShown(this);

    sk::NavAgent& agent = Agent();
    agent.StoppingDistance = 1;
    agent.Speed = Data->MoveSpeed;
    agent.AngularSpeed = 500;
    // The way out shrinks the radius to 0.1, so a reused figure needs it set back here.
    agent.Radius = 0.3f;
    agent.Warp(transform().Position());

    // Cleared before the machine starts, since the clips, the buying limit and the payment all
    // read it.
    Capacity = 0;
    BornPosition = Data->BornPosition;

    if (FsmManager* fsms = GameEntry::Fsm.Need()) {
        // Each appearance gets new state objects with their frame counters at zero. The tip and
        // checkout states rely on that, as they do not reset m_Tick themselves.
        std::vector<std::unique_ptr<FsmState<Customer>>> states;
        states.push_back(std::make_unique<CustomerWaitState>());
        states.push_back(std::make_unique<CustomerBuyState>());
        states.push_back(std::make_unique<CustomerFindShelfState>());
        states.push_back(std::make_unique<CustomerGotoCheckstandState>());
        states.push_back(std::make_unique<CustomerCheckoutState>());
        states.push_back(std::make_unique<CustomerGotoOutsideState>());
        states.push_back(std::make_unique<CustomerWaitCheckoutState>());
        states.push_back(std::make_unique<VipCustomerPutTipsState>());
        Fsm = fsms->CreateFsm<Customer>(FsmName(EntityId()), this, std::move(states));
        if (Fsm) Fsm->Start<CustomerWaitState>();
    }

    if (Data->IsVip) {
        auto label = std::make_shared<VipLabelData>();
        label->Target = this;
        label->SetPosition(transform().Position() + Vector3{0, 3, 0});
        EntityExtension::ShowVipLabel(GameEntry::Entity.Need(), label);
    }
}

void Customer::OnHide(bool, const UserData&) {
    if (Fsm && GameEntry::Fsm.Need()) GameEntry::Fsm->DestroyFsm(Fsm.Get());
    Fsm = nullptr;
    if (CustomerManager* manager = Manager()) manager->OnCustomerHidden(this);
    Working = false;
    // Replaces the time set by OnShow, so the VIP window starts over when the customer leaves.
    HideTime = Now();
}

// Stop, Move and RefreshAnimation all end here for a VIP, so its clip depends on Capacity alone.
// Unlike Npc::Move, this leaves the animator's speed as it is.
void Customer::VipFade() {
    if (Animator* a = AnimationController.Get()) a->CrossFade(Capacity > 0 ? "Ani_VIPWalk_2" : "Ani_VIPWalk_1", 0.1f);
}

void Customer::Stop() {
    if (!m_IsVip) return Npc::Stop();
    StopAgent();
    VipFade();
}

void Customer::RefreshAnimation() {
    if (!m_IsVip) return Npc::RefreshAnimation();
    VipFade();
}

void Customer::Move() {
    if (!m_IsVip) return Npc::Move();
    VipFade();
}

}  // namespace sk::game
