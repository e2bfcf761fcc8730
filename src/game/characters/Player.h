#pragma once
// The shop-keeper the user steers with the on-screen joystick. Joystick
// reports move its character controller, turn the figure toward where it
// goes and pick the run and stand animations; the current move state decides
// how it rides and what it plays.
#include <memory>
#include <vector>

#include "game/characters/PlayerMoveState.h"
#include "engine/scene3d/Animator.h"
#include "engine/physics/CharacterController.h"
#include "engine/framework/EntityManager.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "game/store/ISteeredFigure.h"

namespace sk::game {

class DefaultCharacter;

class Player : public EntityLogic, public ISteeredFigure {
public:
    Ref<CharacterController> BodyController;
    float MoveSpeed = 0;  // ground speed at full deflection
    Ref<game::DefaultCharacter> DefaultCharacter;
    Ref<Animator> AnimationController;
    bool Moving = false;  // the joystick is held
    bool IsMoving() const override { return Moving; }
    std::vector<std::unique_ptr<IPlayerMoveState>> MoveStates;
    IPlayerMoveState* CurrentMoveState = nullptr;

    void Move(float distance);
    void Stop();

    // Makes the first move state of type T current and enters it.
    template <class T>
    void ChangeMoveState(const MoveStateParams& params = {}) {
        for (auto& s : MoveStates)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                CurrentMoveState = t;
                t->ChangeState(params);
                return;
            }
    }
    template <class T>
    T* GetMoveState() const {
        for (auto& s : MoveStates)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Joystick reports: a unit pad direction and the deflection in (0, 1].
    void OnJoystickMove(const Vector2& direction, float deflection);
    void OnJoystickRelease();

    // Share of the remaining turn made per move report.
    static constexpr float TurnFactor = 0.2f;
    // Sinking speed off the ground, as a share of the ground speed.
    static constexpr float FallStep = -0.1f;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    const char* TypeName() const override { return "Player"; }
    static void Reflect(FieldList<Player>& f) { f("MoveSpeed", &Player::MoveSpeed); }

private:
    int m_JoystickToken = 0;
};

}  // namespace sk::game
