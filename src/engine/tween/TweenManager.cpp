/*
 * Owns and advances the tweens. Add gives each core a slot and a fresh serial; Update steps the
 * top-level ones in creation order, Goto turns a position into progress and writes the value, and
 * a sequence passes its own time on to its parts through RunTo. Killing merely marks a tree and
 * sets m_Dirty, because a callback may kill a tween whose Step is still on the stack; Collect
 * frees the marked ones at the end of Update. Code that runs callbacks must therefore check killed
 * before it goes on.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace sk {

namespace {
TweenManager* g_Current = nullptr;
// Serials are unique across managers, so a handle that outlived its manager
// never matches a tween of the next one.
uint32_t g_LastSerial = 0;
uint32_t NextSerial() {
    // Zero is skipped on wrap-around, as it stands for default handles and freed slots.
    if (++g_LastSerial == 0) ++g_LastSerial;
    return g_LastSerial;
}
constexpr double kEps = detail::kTweenTimeEpsilon;

// Reaches down into the parts so that their handles go stale together with the sequence.
void MarkKilled(detail::TweenCore* core) {
    core->killed = true;
    if (core->IsSequence())
        for (auto& it : static_cast<detail::SequenceCore*>(core)->items)
            if (it.child) MarkKilled(it.child);
}

// Searches the parts too, so a sequence is found by the target of one of its parts and is then
// killed whole.
bool HoldsTarget(const detail::TweenCore* core, const Object* target) {
    if (core->hasTarget && core->targetRaw == target) return true;
    if (core->IsSequence())
        for (auto& it : static_cast<const detail::SequenceCore*>(core)->items)
            if (it.child && HoldsTarget(it.child, target)) return true;
    return false;
}
}  // namespace

// ---------------------------------------------------------------- TweenCore

namespace detail {

double TweenCore::Span() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(delay) + static_cast<double>(duration) * loops;
}

bool TweenCore::Goto(double pos) {
    // Stored even during the delay, since Update adds the next frame's time to it.
    position = pos;
    if (pos + kEps < delay) return false;
    const double t = std::max(0.0, pos - delay);
    if (!started) {
        started = true;
        Startup();
        if (killed) return false;
    }
    const double cycle = duration;
    // A cycle of practically zero length ends at once, even when endless, which also keeps the
    // code below from dividing by zero.
    bool final = cycle <= kEps || (loops >= 0 && t >= cycle * loops - kEps);
    float linear;
    if (final) {
        const int cycles = loops < 0 ? 1 : loops;
        elapsed = cycle * cycles;
        // A yoyo with an even count ends where it began: 2 cycles give 0, 3 give 1.
        linear = (loopType == LoopType::Yoyo && cycles % 2 == 0) ? 0.0f : 1.0f;
    } else {
        elapsed = t;
        // With a cycle of 2 s and t = 2.5, k is 1 and linear is 0.25; a yoyo turns that odd cycle
        // round to 0.75.
        const double k = std::floor(t / cycle);
        linear = static_cast<float>((t - k * cycle) / cycle);
        if (loopType == LoopType::Yoyo && static_cast<int64_t>(k) % 2 == 1) linear = 1.0f - linear;
    }
    // Set before Apply, because SequenceCore::Apply reads it to pick the exact length.
    complete = final;
    Apply(final ? linear : EaseEvaluate(ease, linear), linear);
    return final;
}

bool TweenCore::Step(double pos) {
    const bool done = Goto(pos);
    if (killed || !started) return false;
    if (m_OnUpdate) {
        // A callback may replace itself; the new one takes over afterwards.
        m_InOnUpdate = true;
        m_OnUpdate();
        m_InOnUpdate = false;
        if (m_HasNextOnUpdate) {
            m_OnUpdate = std::move(m_NextOnUpdate);
            m_NextOnUpdate = nullptr;
            m_HasNextOnUpdate = false;
        }
        if (killed) return false;
    }
    if (!done) return false;
    if (onComplete) {
        // Moved out first, so the function being run is not destroyed if the callback sets another
        // OnComplete.
        auto fn = std::move(onComplete);
        onComplete = nullptr;
        fn();
    }
    return true;
}

// Assigning m_OnUpdate while it runs would destroy the function being executed, so Step swaps the
// new one in afterwards.
void TweenCore::SetOnUpdate(std::function<void()> fn) {
    if (m_InOnUpdate) {
        m_NextOnUpdate = std::move(fn);
        m_HasNextOnUpdate = true;
    } else {
        m_OnUpdate = std::move(fn);
    }
}

void SequenceCore::Startup() {
    // Everything at the very start reads its start values before any of
    // them writes, so parallel parts all see the pose the sequence began in.
    for (auto& it : items) {
        if (it.start > kEps) break;
        TweenCore* c = it.child;
        if (!c || c->started || c->killed || c->delay > kEps) continue;
        if (c->TargetGone()) {
            MarkKilled(c);
            continue;
        }
        // Keeps Goto from running Startup a second time. For a nested sequence, Startup prepares
        // its own first parts in the same way.
        c->started = true;
        c->Startup();
    }
}

// The last pass uses the stored length itself, so an eased float cannot fall short of it. Before
// that, 0.25 of a 2 s timeline means 0.5 s.
void SequenceCore::Apply(float eased, float) { RunTo(complete ? m_Length : eased * m_Length); }

void SequenceCore::RunTo(double t) {
    // Items are ordered by start: what started earlier writes first, so a
    // later part (a height arc over a straight move) has the last word.
    for (size_t i = 0; i < items.size(); ++i) {
        // The reference stays valid through callbacks, because Add and InsertCallback refuse a
        // sequence that has started.
        Item& it = items[i];
        if (it.start > t + kEps) break;
        if (!it.child) {
            if (!it.fired) {
                it.fired = true;
                if (it.callback) it.callback();
                if (killed) return;
            }
            continue;
        }
        TweenCore* c = it.child;
        if (c->killed || c->complete) continue;
        if (c->TargetGone()) {
            MarkKilled(c);
            continue;
        }
        // The part's time includes its own delay: at t = 1.5 a part that starts at 1 is put at
        // 0.5.
        c->Step(std::max(0.0, t - it.start));
        if (killed) return;
    }
}

void SequenceCore::Place(Item item, double end) {
    auto at = std::upper_bound(items.begin(), items.end(), item.start,
                               [](double s, const Item& i) { return s < i.start; });
    m_LastStart = item.start;
    items.insert(at, std::move(item));
    // An item inside the timeline leaves the length alone: with length 2, one from 0.5 to 1
    // changes just m_LastStart.
    m_Length = std::max(m_Length, end);
    duration = static_cast<float>(m_Length);
}

bool SequenceCore::Contains(const TweenCore* t) const {
    for (auto& it : items) {
        if (!it.child) continue;
        if (it.child == t) return true;
        if (it.child->IsSequence() && static_cast<const SequenceCore*>(it.child)->Contains(t)) return true;
    }
    return false;
}

}  // namespace detail

// ------------------------------------------------------------- TweenManager

TweenManager::TweenManager() {
    // Slot 0 stays empty, so a default handle does not find a tween.
    m_Slots.resize(1);
    g_Current = this;
}

TweenManager::~TweenManager() {
    Detach();
    if (g_Current == this) g_Current = nullptr;
}

TweenManager* TweenManager::Current() { return g_Current; }

void TweenManager::AttachTo(Engine& engine) {
    // Drops an earlier registration first, so that Update is not registered twice. The system
    // captures this, which is why the destructor detaches as well.
    Detach();
    m_Engine = &engine;
    m_SystemToken = engine.AddSystem(FramePhase::Tween, [this] { Update(m_Engine->clock().DeltaTime()); }, "tweens");
}

void TweenManager::Detach() {
    // The engine may already be gone; then its systems went with it.
    if (m_Engine && Engine::TryGet() == m_Engine) m_Engine->RemoveSystem(m_SystemToken);
    m_Engine = nullptr;
    m_SystemToken = 0;
}

void TweenManager::Update(float deltaSeconds) {
    // A negative or NaN step counts as 0; tweens are still stepped, so one of zero duration
    // completes.
    const double dt = deltaSeconds > 0 ? deltaSeconds : 0.0;
    // Tweens made by callbacks join the end of the list and first advance
    // in the next frame.
    const size_t n = m_Order.size();
    for (size_t i = 0; i < n; ++i) {
        // The pointer survives callbacks: new tweens may grow m_Slots, but the cores sit on the
        // heap until Collect frees them.
        detail::TweenCore* c = m_Slots[m_Order[i]].core.get();
        if (!c || c->killed || c->parent) continue;
        if (c->TargetGone()) {
            KillTree(c);
            continue;
        }
        if (!c->playing) continue;
        if (c->Step(c->position + dt)) KillTree(c);
    }
    Collect();
}

template <class Fn>
int TweenManager::ForEachTopLevel(Fn&& fn) {
    // Completing a tween may make new ones; they are not visited.
    int touched = 0;
    const size_t n = m_Order.size();
    for (size_t i = 0; i < n; ++i) {
        detail::TweenCore* c = m_Slots[m_Order[i]].core.get();
        if (!c || c->killed || c->parent) continue;
        if (fn(c)) ++touched;
    }
    return touched;
}

void TweenManager::PauseAll() {
    ForEachTopLevel([](detail::TweenCore* c) { c->playing = false; return true; });
}

void TweenManager::PlayAll() {
    ForEachTopLevel([](detail::TweenCore* c) { c->playing = true; return true; });
}

int TweenManager::Pause(const std::string& id) {
    return ForEachTopLevel([&](detail::TweenCore* c) {
        if (c->id != id) return false;
        c->playing = false;
        return true;
    });
}

int TweenManager::Play(const std::string& id) {
    return ForEachTopLevel([&](detail::TweenCore* c) {
        if (c->id != id) return false;
        c->playing = true;
        return true;
    });
}

int TweenManager::Kill(const std::string& id, bool complete) {
    return ForEachTopLevel([&](detail::TweenCore* c) {
        if (c->id != id) return false;
        complete ? CompleteNow(c) : KillTree(c);
        return true;
    });
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    return ForEachTopLevel([&](detail::TweenCore* c) {
        if (!HoldsTarget(c, target)) return false;
        complete ? CompleteNow(c) : KillTree(c);
        return true;
    });
}

void TweenManager::KillAll() {
    // Walks the slots rather than m_Order, so nested parts are marked without recursion. No
    // callbacks run.
    for (auto& s : m_Slots)
        if (s.core) s.core->killed = true;
    m_Dirty = true;
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    for (uint32_t slot : m_Order) {
        const detail::TweenCore* c = m_Slots[slot].core.get();
        if (c && !c->killed && !c->parent) ++n;
    }
    return n;
}

uint32_t TweenManager::AcquireSlot() {
    if (!m_Free.empty()) {
        uint32_t s = m_Free.back();
        m_Free.pop_back();
        return s;
    }
    m_Slots.emplace_back();
    return static_cast<uint32_t>(m_Slots.size() - 1);
}

Tween TweenManager::Add(std::unique_ptr<detail::TweenCore> core) {
    const uint32_t slot = AcquireSlot();
    const uint32_t serial = NextSerial();
    core->slot = slot;
    core->serial = serial;
    m_Slots[slot].core = std::move(core);
    m_Slots[slot].serial = serial;
    m_Order.push_back(slot);
    return Tween(slot, serial);
}

Sequence TweenManager::AddSequence() {
    Tween t = Add(std::make_unique<detail::SequenceCore>());
    return Sequence(t.m_Slot, t.m_Serial);
}

detail::TweenCore* TweenManager::Find(uint32_t slot, uint32_t serial) const {
    if (slot == 0 || slot >= m_Slots.size()) return nullptr;
    const Slot& s = m_Slots[slot];
    // A killed core is hidden at once, although its memory stays until Collect.
    if (s.serial != serial || !s.core || s.core->killed) return nullptr;
    return s.core.get();
}

void TweenManager::KillTree(detail::TweenCore* core) {
    MarkKilled(core);
    m_Dirty = true;
}

void TweenManager::CompleteNow(detail::TweenCore* core) {
    if (core->killed) return;
    if (core->parent) {
        Log::Warning("tween: a tween inside a sequence completes with its sequence");
        return;
    }
    if (!core->TargetGone()) {
        // With a 2 s cycle and 5 s elapsed, floor(2.5) + 1 = 3 cycles, so the tween ends at 6 s
        // past its delay.
        if (core->loops < 0)  // endless: finish the cycle it is in
            core->loops = core->duration > 0
                              ? static_cast<int>(std::floor(core->elapsed / core->duration)) + 1
                              : 1;
        // Span includes the delay, so a tween that has not begun starts and ends in this one step.
        core->Step(core->Span());
    }
    KillTree(core);
}

void TweenManager::Nest(detail::TweenCore* child, detail::TweenCore* sequence) {
    child->parent = sequence;
    // Collect then drops the child from m_Order; until it does, the loops skip the child because
    // it has a parent.
    m_Dirty = true;
}

void TweenManager::Collect() {
    if (!m_Dirty) return;
    m_Dirty = false;
    size_t w = 0;
    for (uint32_t slot : m_Order) {
        detail::TweenCore* c = m_Slots[slot].core.get();
        // A part listed after its sequence may have been freed with it earlier in this loop.
        if (!c) continue;
        if (c->parent) continue;  // driven (and freed) by its sequence
        if (c->killed) {
            FreeTree(c);
            continue;
        }
        m_Order[w++] = slot;
    }
    m_Order.resize(w);
}

// Parts go first: once out of m_Order they are reached through the items, which are destroyed with
// the sequence.
void TweenManager::FreeTree(detail::TweenCore* core) {
    if (core->IsSequence())
        for (auto& it : static_cast<detail::SequenceCore*>(core)->items)
            if (it.child) FreeTree(it.child);
    const uint32_t slot = core->slot;
    m_Slots[slot].core.reset();
    m_Slots[slot].serial = 0;
    m_Free.push_back(slot);
}

}  // namespace sk
