#pragma once
// How the shop-keeper moves: on foot (the default) or riding the balance car
// for a while. The player forwards its move, stop and per-frame calls to the
// current move state.
#include <any>
#include <vector>

#include "engine/scene3d/Animator.h"
#include "engine/core/Object.h"

namespace sk::game {

class Player;
class CharacterComponent;

// Loosely typed values handed to a state when it becomes current.
using MoveStateParams = std::vector<std::any>;

class IPlayerMoveState {
public:
    virtual ~IPlayerMoveState() = default;
    // Entered as the current state; the meaning of `params` is the state's own.
    virtual void ChangeState(const MoveStateParams& params) = 0;
    // The figure moved this frame; `distance` is the joystick's deflection.
    virtual void Move(float distance) = 0;
    // The figure is standing.
    virtual void Stop() = 0;
    virtual void Update(float t) = 0;
};

class PlayerMoveStateBase : public IPlayerMoveState {
public:
    explicit PlayerMoveStateBase(game::Player& player);

    void ChangeState(const MoveStateParams&) override {}
    // Plays the run animation of the current load at a speed that follows
    // the ground speed.
    void Move(float distance) override;
    // Plays the stand animation of the current load.
    void Stop() override;
    void Update(float) override {}

    // Run and stand animations by the number of goods carried.
    static const char* RunAnimation(int carried);
    static const char* StandAnimation(int carried);

protected:
    int Carried() const;
    bool AnimatorReady() const;
    // Store world's run-animation factor × move speed × deflection.
    void SetPlaybackSpeed(float distance) const;

    Ref<Animator> AnimationController;
    Ref<game::CharacterComponent> CharacterComponent;
    game::Player& Player;
};

class PlayerDefaultMoveState : public PlayerMoveStateBase {
public:
    using PlayerMoveStateBase::PlayerMoveStateBase;
    // Back on foot: the car model goes away, the capsule stands up, speed 6.
    void ChangeState(const MoveStateParams& params) override;

    static constexpr float WalkSpeed = 6.0f;
};

class PlayerBalanceCarMoveState : public PlayerMoveStateBase {
public:
    using PlayerMoveStateBase::PlayerMoveStateBase;
    // params[0]: ride length in seconds, params[1]: move speed. A ride that is
    // still running is renewed: the old length plus the new one, counted anew.
    void ChangeState(const MoveStateParams& params) override;
    void Move(float distance) override;
    void Stop() override;
    void Update(float t) override;

    static const char* PoseAnimation(int carried);
    float Tick() const { return m_Tick; }
    float TimeLength() const { return m_TimeLength; }

private:
    void ShowRidingPose();

    float m_Tick = 0;
    float m_TimeLength = 0;
};

// A number held in a loosely typed value as float; 0 for anything else.
float ParamAsFloat(const MoveStateParams& params, size_t index);

}  // namespace sk::game
