/*
 * Turns joystick deflection and the number of goods carried into an animation and its playback
 * speed, on foot or on the car. Both states share the base's load count, animator check and speed
 * formula; they differ in the clips they play, the capsule centre and the move speed. Entering a
 * state writes the player's MoveSpeed, and later Move calls read it back to scale playback. The
 * ride counts its own time in Update and gives the player back to the walking state when it runs
 * out.
 */
#include "game/characters/PlayerMoveState.h"

#include <cstdint>

#include "game/characters/Player.h"
#include "game/store/CharacterComponent.h"
#include "game/services/GameEntry.h"
#include "engine/tween/Tween.h"
#include "game/services/Extensions.h"
#include "game/services/IStoreContext.h"

namespace sk::game {

namespace {

// The car model under the player figure.
constexpr const char* kBalanceCar = "BalanceCar_1";

void SetCarShown(game::Player& player, bool shown) {
    if (Transform* car = Extensions::FindChildByChild(&player.transform(), kBalanceCar)) car->gameObject().SetActive(shown);
}

// Zero or less counts as empty, 1 to 11 goods as some, and 12 or more as heavy.
const char* ByLoad(int carried, const char* empty, const char* some, const char* heavy) {
    if (carried <= 0) return empty;
    return carried <= 11 ? some : heavy;
}

}  // namespace

// A pointer any_cast yields null on a type mismatch instead of throwing, so the number types are
// tried in turn. An index past the end reads as 0, so callers may pass a short list.
float ParamAsFloat(const MoveStateParams& params, size_t index) {
    if (index >= params.size()) return 0;
    const std::any& a = params[index];
    if (auto* v = std::any_cast<int32_t>(&a)) return static_cast<float>(*v);
    if (auto* v = std::any_cast<int64_t>(&a)) return static_cast<float>(*v);
    if (auto* v = std::any_cast<uint32_t>(&a)) return static_cast<float>(*v);
    if (auto* v = std::any_cast<float>(&a)) return *v;
    if (auto* v = std::any_cast<double>(&a)) return static_cast<float>(*v);
    return 0;
}

// The references are taken from the player once, here, which is why Player::Awake looks its
// components up before it builds the states.
PlayerMoveStateBase::PlayerMoveStateBase(game::Player& player)
    : AnimationController(player.AnimationController),
      CharacterComponent(Ref<game::CharacterComponent>(player.DefaultCharacter.Get())),
      Player(player) {}

const char* PlayerMoveStateBase::RunAnimation(int carried) {
    return ByLoad(carried, "Ani_GukeRun2", "Ani_GukeRun1", "Ani_GukeRun3");
}

const char* PlayerMoveStateBase::StandAnimation(int carried) {
    return ByLoad(carried, "Ani_NPCSRun2_1", "Ani_NPCSRun1_1", "Ani_NPCSRun3_1");
}

int PlayerMoveStateBase::Carried() const {
    game::CharacterComponent* c = CharacterComponent.Get();
    return c ? c->Capacity : 0;
}

bool PlayerMoveStateBase::AnimatorReady() const {
    Animator* a = AnimationController.Get();
    return a && a->IsActiveAndEnabled();
}

void PlayerMoveStateBase::SetPlaybackSpeed(float distance) const {
    Animator* a = AnimationController.Get();
    if (!a) return;
    float factor = GameEntry::Store ? GameEntry::Store->Tuning().PlayerMoveAnimationSpeed : 1.0f;
    // With a factor of 1, a move speed of 6 and half deflection this gives 3.
    a->Speed = factor * Player.MoveSpeed * distance;
}

void PlayerMoveStateBase::Move(float distance) {
    if (!AnimatorReady()) return;
    AnimationController->Play(RunAnimation(Carried()));
    SetPlaybackSpeed(distance);
}

void PlayerMoveStateBase::Stop() {
    if (Animator* a = AnimationController.Get()) a->Play(StandAnimation(Carried()));
}

void PlayerDefaultMoveState::ChangeState(const MoveStateParams&) {
    SetCarShown(Player, false);
    if (CharacterController* body = Player.BodyController.Get()) body->Center = {0, 1.3f, 0};
    Player.MoveSpeed = WalkSpeed;
}

const char* PlayerBalanceCarMoveState::PoseAnimation(int carried) {
    return ByLoad(carried, "Ani_Zhujuepose_1", "Ani_Zhujuepose_2", "Ani_Zhujuepose_3");
}

void PlayerBalanceCarMoveState::ChangeState(const MoveStateParams& params) {
    float duration = ParamAsFloat(params, 0);
    float speed = ParamAsFloat(params, 1);
    if (CharacterController* body = Player.BodyController.Get()) body->Center = {0, 0.5f, 0};
    Player.MoveSpeed = speed;
    // Mounting lifts the figure onto the car; walking off the ground later
    // brings it back down.
    Transform& t = Player.transform();
    DOMoveY(t, t.Position().y + 0.5f, 1.0f);
    // The length grows while the tick restarts: a 30 second ride renewed after 10 seconds by
    // another 30 holds 60 and runs a full 60 from now.
    m_TimeLength += duration;
    m_Tick = 0;
}

void PlayerBalanceCarMoveState::Update(float t) {
    m_Tick += t;
    if (m_TimeLength < m_Tick) {
        // Cleared before the switch because ChangeState adds to it; a leftover would lengthen the
        // next ride.
        m_TimeLength = 0;
        Player.ChangeMoveState<PlayerDefaultMoveState>({});
    }
}

// Shows the car on every move or stop call, so the model appears with the first of these after
// mounting, not in ChangeState.
void PlayerBalanceCarMoveState::ShowRidingPose() {
    SetCarShown(Player, true);
    if (Animator* a = AnimationController.Get()) a->Play(PoseAnimation(Carried()));
}

void PlayerBalanceCarMoveState::Move(float distance) {
    if (!AnimatorReady()) return;
    ShowRidingPose();
    SetPlaybackSpeed(distance);
}

void PlayerBalanceCarMoveState::Stop() { ShowRidingPose(); }

}  // namespace sk::game
