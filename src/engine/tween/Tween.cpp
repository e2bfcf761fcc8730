/*
 * Forwards calls on light handles to the tween state held by the current manager. Core() resolves
 * slot and serial afresh on each call, so a stale handle turns setters into no-ops and queries
 * into neutral answers. Sequence turns Append, Join and Insert into one Add, which checks the
 * part, places it on the timeline and hands it from the manager to the sequence. Parts should be
 * configured before they are added, because Add fixes their end time from the span at that moment.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenManager.h"

namespace sk {

namespace {
// Id() returns a reference, so it needs a string that outlives the call when there is no tween.
const std::string kNoId;
}

detail::TweenCore* Tween::Core() const {
    TweenManager* m = TweenManager::Current();
    return m ? m->Find(m_Slot, m_Serial) : nullptr;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto* c = Core()) c->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto* c = Core()) {
        // The sequence counted the delay when it placed the part, so changing it later would leave
        // the sequence's length wrong.
        if (c->started || c->parent)
            Log::Warning("tween: a delay is set before the tween starts or joins a sequence");
        else
            c->delay = std::max(0.0f, seconds);
    }
    return *this;
}

Tween& Tween::SetId(std::string id) {
    if (auto* c = Core()) c->id = std::move(id);
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    if (auto* c = Core()) {
        // Ref<Object> is built from a non-const pointer, hence the cast; targetRaw serves just for
        // comparing addresses.
        c->target = Ref<Object>(const_cast<Object*>(target));
        c->targetRaw = target;
        c->hasTarget = target != nullptr;
    }
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    // SetOnUpdate holds back a replacement made while the old callback is running.
    if (auto* c = Core()) c->SetOnUpdate(std::move(fn));
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (auto* c = Core()) c->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    auto* c = Core();
    if (!c) return *this;
    if (c->IsSequence() || c->parent) {
        if (loops != 1) Log::Warning("tween: loops apply to plain tweens outside sequences; this one plays once");
        return *this;
    }
    // A negative count becomes -1 and 0 becomes 1, so Span() sees either an endless tween or at
    // least one cycle.
    c->loops = loops < 0 ? -1 : std::max(1, loops);
    c->loopType = type;
    return *this;
}

void Tween::Pause() {
    // A part follows its sequence's clock, and RunTo ignores the part's own playing flag.
    if (auto* c = Core(); c && !c->parent) c->playing = false;
}

void Tween::Play() {
    if (auto* c = Core(); c && !c->parent) c->playing = true;
}

void Tween::Kill(bool complete) {
    auto* c = Core();
    if (!c) return;
    TweenManager* m = TweenManager::Current();
    // A nested tween is killed without completing, even when completion was asked for.
    if (complete && !c->parent)
        m->CompleteNow(c);
    else
        m->KillTree(c);
}

void Tween::Complete() {
    if (auto* c = Core()) TweenManager::Current()->CompleteNow(c);
}

bool Tween::IsActive() const { return Core() != nullptr; }

bool Tween::IsPlaying() const {
    auto* c = Core();
    if (!c || c->complete) return false;
    while (c->parent) c = c->parent;
    // The outermost sequence's flag decides, since the manager advances that one and not its
    // parts.
    return c->playing;
}

float Tween::Elapsed() const {
    auto* c = Core();
    return c ? static_cast<float>(c->elapsed) : 0.0f;
}

float Tween::Duration(bool includeLoops) const {
    auto* c = Core();
    if (!c) return 0.0f;
    if (!includeLoops) return c->duration;
    if (c->loops < 0) return std::numeric_limits<float>::infinity();
    return c->duration * static_cast<float>(c->loops);
}

const std::string& Tween::Id() const {
    auto* c = Core();
    return c ? c->id : kNoId;
}

// ------------------------------------------------------------------ Sequence

detail::SequenceCore* Sequence::Seq() const {
    auto* c = Core();
    return c && c->IsSequence() ? static_cast<detail::SequenceCore*>(c) : nullptr;
}

bool Sequence::Add(double at, const Tween& tween) {
    detail::SequenceCore* s = Seq();
    if (!s) return false;
    if (s->started) {
        Log::Warning("tween: a sequence that is playing takes no more parts");
        return false;
    }
    detail::TweenCore* c = tween.Core();
    if (!c) {
        Log::Warning("tween: a finished or empty tween cannot join a sequence");
        return false;
    }
    // Also refuses a sequence that already holds this one: such a cycle would make recursive walks
    // like MarkKilled run without end.
    if (c == s || c->parent || c->started ||
        (c->IsSequence() && static_cast<detail::SequenceCore*>(c)->Contains(s))) {
        Log::Warning("tween: a tween joins one sequence, before it starts playing");
        return false;
    }
    if (c->loops < 0) {
        Log::Warning("tween: endless loops inside a sequence play once");
        // An infinite span would give the sequence a length it never reaches.
        c->loops = 1;
    }
    detail::SequenceCore::Item item;
    item.start = std::max(0.0, at);
    item.child = c;
    const double end = item.start + c->Span();
    s->Place(std::move(item), end);
    TweenManager::Current()->Nest(c, s);
    // A sequence without a target of its own ends with the target of its
    // first part, so a flight stops quietly when its object is destroyed.
    if (!s->hasTarget && c->hasTarget) {
        s->target = c->target;
        s->targetRaw = c->targetRaw;
        s->hasTarget = true;
    }
    return true;
}

// After Append of a 1 s and a 2 s tween, the parts start at 0 and 1 and the length is 3. A Join
// now would start at 1, another Append at 3.
Sequence& Sequence::Append(const Tween& tween) {
    if (auto* s = Seq()) Add(s->Length(), tween);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    Add(atSeconds, tween);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto* s = Seq()) Add(s->LastStart(), tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* s = Seq(); s && !s->started) s->Extend(std::max(0.0f, seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (auto* s = Seq()) InsertCallback(static_cast<float>(s->Length()), std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    detail::SequenceCore* s = Seq();
    if (!s) return *this;
    if (s->started) {
        Log::Warning("tween: a sequence that is playing takes no more parts");
        return *this;
    }
    detail::SequenceCore::Item item;
    item.start = std::max(0.0, static_cast<double>(atSeconds));
    item.callback = std::move(fn);
    // A callback takes no time, but one set past the end still lengthens the timeline to its own
    // start.
    const double end = item.start;
    s->Place(std::move(item), end);
    return *this;
}

// -------------------------------------------------------------------- Tweens

namespace Tweens {

TweenManager* Get() { return TweenManager::Current(); }

Sequence NewSequence() {
    TweenManager* m = TweenManager::Current();
    if (!m) {
        Log::Warning("tween: no tween manager is running; the sequence does nothing");
        return {};
    }
    return m->AddSequence();
}

void PauseAll() {
    if (auto* m = Get()) m->PauseAll();
}
void PlayAll() {
    if (auto* m = Get()) m->PlayAll();
}
// The counts cover the top-level tweens and sequences touched; they are 0 without a manager.
int Pause(const std::string& id) { return Get() ? Get()->Pause(id) : 0; }
int Play(const std::string& id) { return Get() ? Get()->Play(id) : 0; }
int Kill(const std::string& id, bool complete) { return Get() ? Get()->Kill(id, complete) : 0; }
int KillTarget(const Object* target, bool complete) { return Get() ? Get()->KillTarget(target, complete) : 0; }
void KillAll() {
    if (auto* m = Get()) m->KillAll();
}

}  // namespace Tweens

}  // namespace sk
