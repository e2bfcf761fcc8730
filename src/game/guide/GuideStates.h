#pragma once
// The eight steps of the new-player guide, in the order their saved
// progress selects them. The waits count frames (state updates), not seconds.
#include "engine/framework/Fsm.h"

namespace sk::game {

class NewPlayerGuideComponent;
using GuideFsm = Fsm<NewPlayerGuideComponent>;

class GuideStateBase : public FsmState<NewPlayerGuideComponent> {
public:
    // -1 while the step waits for its condition, then counts frames.
    int Counter() const { return m_Counter; }

protected:
    // True (after one warning) when a reference the step needs is not set:
    // the guide then stays at this step, and nothing else depends on it.
    bool Missing(GuideFsm& fsm, const void* ref, const char* field);
    int m_Counter = -1;

private:
    bool m_Warned = false;
};

// Serve the first customers: the checkstand is pointed at until money is collected.
class GuideCheckstandState : public GuideStateBase {
public:
    void OnEnter(GuideFsm& fsm) override;
    void OnUpdate(GuideFsm& fsm, float, float) override;
    void OnLeave(GuideFsm& fsm, bool isShutdown) override;
};

// Waits until the first shelf is sold out.
class GuideWaitState : public GuideStateBase {
public:
    void OnUpdate(GuideFsm& fsm, float, float) override;
};

// The storage appears and is pointed at until the player carries a good.
class GuideShowStorageState : public GuideStateBase {
public:
    void OnEnter(GuideFsm& fsm) override;
    void OnUpdate(GuideFsm& fsm, float, float) override;
};

// The first shelf is pointed at while the player carries goods for it.
class GuideAddGoodsState : public GuideStateBase {
public:
    void OnEnter(GuideFsm& fsm) override;
    void OnUpdate(GuideFsm& fsm, float, float) override;
    void OnLeave(GuideFsm& fsm, bool isShutdown) override;
};

// The next shelf's unlock zone appears, shown by the camera.
class GuideShowShelfState : public GuideStateBase {
public:
    static constexpr int Frames = 400;
    void OnEnter(GuideFsm& fsm) override;
    void OnUpdate(GuideFsm& fsm, float, float) override;
    void OnLeave(GuideFsm& fsm, bool isShutdown) override;
};

// Once the purse allows, the next area is shown.
class GuideShowNextAreaState : public GuideStateBase {
public:
    static constexpr int Frames = 200;
    void OnEnter(GuideFsm& fsm) override;
    void OnUpdate(GuideFsm& fsm, float, float) override;
};

// Once more than two shelves are open, the upgrade zone is shown.
class GuideShowUpgradeState : public GuideStateBase {
public:
    static constexpr int Frames = 200;
    void OnEnter(GuideFsm& fsm) override;
    void OnUpdate(GuideFsm& fsm, float, float) override;
};

// Once its area is open, the VIP zone is shown; then the guide is over.
class GuideShowVipUpgradeState : public GuideStateBase {
public:
    static constexpr int Frames = 200;
    void OnEnter(GuideFsm& fsm) override;
    void OnUpdate(GuideFsm& fsm, float, float) override;
};

}  // namespace sk::game
