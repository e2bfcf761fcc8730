#pragma once
// A customer figure: a pooled entity that walks in from the door, takes goods
// from a shelf, pays at the checkstand and walks out again, driven by its own
// state machine. A VIP is a customer with its flag set: another model, a
// floating label, its own animations, no carrying limit and a tip.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "game/model/ICustomer.h"
#include "game/characters/Npc.h"
#include "engine/framework/Fsm.h"
#include "engine/core/Reflect.h"
#include "game/model/EntityData.h"

namespace sk::game {

class Customer : public Npc, public ICustomer {
public:
    std::shared_ptr<CustomerData> Data;  // show parameters of this appearance
    // Wall-clock milliseconds of the last show or hide; the earliest time
    // there is before the first show.
    int64_t HideTime = std::numeric_limits<int64_t>::min();
    bool Working = false;  // shown and in the store
    sk::FsmRef<Customer> Fsm;
    Ref<GameObject> LeftHand;  // where tips start their flight

    bool IsVip() const override { return m_IsVip; }
    void SetIsVip(bool vip) override { m_IsVip = vip; }
    int64_t GetHideTime() const override { return HideTime; }
    void SetHideTime(int64_t ms) override { HideTime = ms; }
    bool GetWorking() const override { return Working; }
    void SetWorking(bool working) override { Working = working; }

    void Stop() override;
    void RefreshAnimation() override;
    void Move() override;

    // Name of the state machine of an appearance with this entity id.
    static std::string FsmName(int entityId);
    static constexpr int32_t VipTypeId = 10004;

    void OnInit(const UserData& userData) override;
    void OnShow(const UserData& userData) override;
    void OnHide(bool isShutdown, const UserData& userData) override;

    const char* TypeName() const override { return "Customer"; }
    static void Reflect(FieldList<Customer>&) {}

private:
    void VipFade();
    bool m_IsVip = false;
};

}  // namespace sk::game
