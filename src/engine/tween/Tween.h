#pragma once
// Tweens: values that run from where they are to an end value over a time,
// stepped once a frame in game time by the TweenManager.
//
// A Tween is a small handle (slot and serial). Once its tween has ended or
// was killed the handle is stale: every call on it does nothing and the
// queries read as inactive, so keeping one around is always harmless.
//
//   DOMove(box->transform(), {0, 0, 5}, 0.3f).SetEase(Ease::Linear).OnComplete([] { ... });
//
// Timing. A tween created before the tween step of a frame advances in that
// frame; one created during the tween step (from a callback) first advances in
// the next frame. Start values are read when the tween starts (its first
// update after the delay). The last update lands exactly on the end value,
// then OnComplete runs once and the tween is gone. A zero duration completes
// on the first update. The default ease is OutQuad.
//
// Targets. The transform shortcuts target the transform's GameObject; any
// tween can be given a target with SetTarget. Once the target is destroyed the
// tween ends quietly: no more writes, no callbacks.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenEase.h"

namespace sk {

class Object;
class Transform;
class TweenManager;

class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    // Seconds of game time before it starts. Only before it started.
    Tween& SetDelay(float seconds);
    Tween& SetId(std::string id);
    // The object the tween works on: it ends quietly once that is destroyed,
    // and TweenManager::KillTarget finds it. Null clears the target.
    Tween& SetTarget(const Object* target);
    // Runs after every update that wrote a value.
    Tween& OnUpdate(std::function<void()> fn);
    // Runs once, after the update that reached the end.
    Tween& OnComplete(std::function<void()> fn);
    // `loops` cycles (-1: forever); a yoyo runs every other cycle backwards.
    // Plain tweens only; a sequence plays once.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);

    void Pause();
    void Play();
    // Ends the tween now. With `complete` it first jumps to its end and runs
    // OnComplete. Safe from inside any tween callback.
    void Kill(bool complete = false);
    // Jumps to the end, runs OnUpdate and OnComplete, and ends the tween.
    void Complete();

    bool IsActive() const;
    bool IsPlaying() const;
    // Seconds played past the delay (all loops), and the time the whole
    // tween takes without its delay (one cycle when `includeLoops` is false;
    // infinite for endless loops).
    float Elapsed() const;
    float Duration(bool includeLoops = true) const;
    const std::string& Id() const;

    uint32_t Serial() const { return m_Serial; }
    bool operator==(const Tween& o) const { return m_Slot == o.m_Slot && m_Serial == o.m_Serial; }

protected:
    friend class TweenManager;
    friend class Sequence;
    Tween(uint32_t slot, uint32_t serial) : m_Slot(slot), m_Serial(serial) {}
    detail::TweenCore* Core() const;

    uint32_t m_Slot = 0;
    uint32_t m_Serial = 0;
};

// A timeline of tweens and steps. Tweens put in a sequence are driven by it
// (no longer by the manager); control them through the sequence. A sequence
// is built before its first update; it plays once, on a linear timeline
// unless eased otherwise.
class Sequence : public Tween {
public:
    Sequence() = default;

    // At the end of the timeline.
    Sequence& Append(const Tween& tween);
    // At `atSeconds` from the start of the timeline.
    Sequence& Insert(float atSeconds, const Tween& tween);
    // At the start time of the item added last.
    Sequence& Join(const Tween& tween);
    // Adds an empty stretch at the end.
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

    Sequence& SetEase(Ease e) { Tween::SetEase(e); return *this; }
    Sequence& SetDelay(float s) { Tween::SetDelay(s); return *this; }
    Sequence& SetId(std::string id) { Tween::SetId(std::move(id)); return *this; }
    Sequence& SetTarget(const Object* t) { Tween::SetTarget(t); return *this; }
    Sequence& OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return *this; }
    Sequence& OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return *this; }

private:
    friend class TweenManager;
    Sequence(uint32_t slot, uint32_t serial) : Tween(slot, serial) {}
    detail::SequenceCore* Seq() const;
    bool Add(double at, const Tween& tween);
};

// Transform shortcuts. Positions and rotations are world values unless the
// name says Local; scale is the local scale.
Tween DOMove(Transform& t, const Vector3& to, float duration);
Tween DOMoveX(Transform& t, float to, float duration);
Tween DOMoveY(Transform& t, float to, float duration);
Tween DOMoveZ(Transform& t, float to, float duration);
Tween DOLocalMove(Transform& t, const Vector3& to, float duration);
Tween DOLocalMoveX(Transform& t, float to, float duration);
Tween DOLocalMoveY(Transform& t, float to, float duration);
Tween DOLocalMoveZ(Transform& t, float to, float duration);
Tween DORotateQuaternion(Transform& t, const Quaternion& to, float duration);
Tween DOLocalRotateQuaternion(Transform& t, const Quaternion& to, float duration);
// Turns about the world vertical axis only until the transform's forward
// faces `worldPoint` seen from above; tilt and roll are kept.
Tween DOLookAt(Transform& t, const Vector3& worldPoint, float duration);
Tween DOScale(Transform& t, const Vector3& to, float duration);
Tween DOScale(Transform& t, float to, float duration);
// Goes from where it is to `to` (eased) while the height adds `numJumps`
// arcs of height `jumpPower`, timed linearly: with one jump the top of the
// arc is at half the duration whatever the ease.
Tween DOJump(Transform& t, const Vector3& to, float jumpPower, int numJumps, float duration);
Tween DOLocalJump(Transform& t, const Vector3& to, float jumpPower, int numJumps, float duration);

// Getter/setter shortcuts for values the tween engine knows nothing of, such
// as a canvas group's alpha or a camera's field of view.
Tween DOFade(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
Tween DOFieldOfView(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);

// The current manager and tweens of any value. Every function here does
// nothing (a warning, an inert handle) while no manager exists.
namespace Tweens {
TweenManager* Get();
Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
// Whole numbers: each update writes the value rounded to the nearest integer.
Tween ToInt64(std::function<int64_t()> getter, std::function<void(int64_t)> setter, int64_t to, float duration);
Tween ToVector3(std::function<Vector3()> getter, std::function<void(Vector3)> setter, const Vector3& to,
                float duration);
Sequence NewSequence();

void PauseAll();
void PlayAll();
int Pause(const std::string& id);
int Play(const std::string& id);
int Kill(const std::string& id, bool complete = false);
int KillTarget(const Object* target, bool complete = false);
void KillAll();
}  // namespace Tweens

}  // namespace sk
