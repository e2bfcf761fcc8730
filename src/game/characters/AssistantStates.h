#pragma once
// The assistant's state machine: storage, loading, waiting for a shelf in
// need, walking there and unloading.
#include <cstdint>

#include "game/characters/Assistant.h"
#include "engine/framework/Fsm.h"

namespace sk::game {

using AssistantFsm = sk::Fsm<Assistant>;

// Loads one good per charge interval of game time.
class AssistantChargeState : public FsmState<Assistant> {
public:
    int32_t CheckInterval = 10;
    float m_Tick = 0;
    void OnEnter(AssistantFsm& fsm) override;
    void OnUpdate(AssistantFsm& fsm, float elapseSeconds, float) override;
};

// Claims a shelf and walks to it; the claim ends when the walk does.
class AssistantFindShelfState : public FsmState<Assistant> {
public:
    AssistantFsm* SelfFsm = nullptr;
    void OnInit(AssistantFsm& fsm) override;
    void OnEnter(AssistantFsm& fsm) override;
    void OnUpdate(AssistantFsm& fsm, float, float) override;
    void OnLeave(AssistantFsm& fsm, bool isShutdown) override;
    static constexpr float ArriveDistance = 1.5f;
};

// Walks back to the storage.
class AssistantFindStorageState : public FsmState<Assistant> {
public:
    void OnEnter(AssistantFsm& fsm) override;
    void OnUpdate(AssistantFsm& fsm, float, float) override;
    static constexpr float ArriveDistance = 3.0f;
};

// Unloads one good every CheckInterval frames onto the target shelf.
class AssistantTakeonState : public FsmState<Assistant> {
public:
    int32_t CheckInterval = 10;
    int32_t m_Tick = 0;
    void OnEnter(AssistantFsm& fsm) override;
    void OnUpdate(AssistantFsm& fsm, float, float) override;
};

// Loaded and waiting at the storage until some shelf needs goods.
class AssistantWaitState : public FsmState<Assistant> {
public:
    void OnEnter(AssistantFsm& fsm) override;
    void OnUpdate(AssistantFsm& fsm, float, float) override;
};

}  // namespace sk::game
