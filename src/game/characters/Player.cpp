#include "game/characters/Player.h"

#include "game/store/CharacterComponent.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavWorld.h"
#include "engine/ui/Joystick.h"

namespace sk::game {

void Player::Awake() {
    DefaultCharacter = GetComponent<game::DefaultCharacter>();
    BodyController = GetComponent<CharacterController>();
    m_JoystickToken = Joystick::Get().AddListener(
        [this](const Vector2& direction, float deflection) { OnJoystickMove(direction, deflection); },
        [this] { OnJoystickRelease(); });
    AnimationController = GetComponent<Animator>();
    MoveStates.clear();
    MoveStates.push_back(std::make_unique<PlayerDefaultMoveState>(*this));
    MoveStates.push_back(std::make_unique<PlayerBalanceCarMoveState>(*this));
    // Not entered: the scene's move speed holds until the first ride ends.
    CurrentMoveState = MoveStates.front().get();
}

void Player::OnDestroy() {
    if (m_JoystickToken) Joystick::Get().RemoveListener(m_JoystickToken);
    m_JoystickToken = 0;
}

void Player::Move(float distance) {
    if (CurrentMoveState) CurrentMoveState->Move(distance);
}

void Player::Stop() {
    if (CurrentMoveState) CurrentMoveState->Stop();
}

void Player::OnJoystickMove(const Vector2& direction, float deflection) {
    Moving = true;
    // Pad x is world x and pad y is world z, whatever way the camera looks.
    const Vector3 travel{direction.x, 0, direction.y};
    CharacterController* body = BodyController.Get();
    const float vertical = body && body->IsGrounded() ? 0.0f : FallStep;
    const float scale = Time::deltaTime() * MoveSpeed * deflection;
    if (body) body->Move(Vector3{travel.x, vertical, travel.z} * scale);
    if (travel.x == 0 && travel.z == 0) return;
    // The model faces -z, so it looks away from where it goes.
    Quaternion target = Quaternion::LookRotation(Vector3{-travel.x, 0, -travel.z});
    transform().SetRotation(Quaternion::Slerp(transform().Rotation(), target, TurnFactor));
    Move(deflection);
}

void Player::OnJoystickRelease() {
    Moving = false;
    if (AnimationController) Stop();
}

void Player::Update() {
    if (CurrentMoveState) CurrentMoveState->Update(Time::deltaTime());
    if (!Moving) Stop();
    // Far from the player a big crowd may walk with less care.
    if (NavWorld* nav = NavWorld::TryGet()) nav->SetDetailFocus(transform().Position());
}

}  // namespace sk::game
