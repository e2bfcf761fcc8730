/*
 * Runs each frame as a fixed sequence: pending starts, fixed steps, updates, routines, tweens,
 * late updates and deferred destruction. Waking components enter the hook lists as bare pointers,
 * and CompactLists takes them out after teardown, before EndOfFrame frees their memory. Hooks and
 * systems may add, remove or destroy things in mid-frame, because those requests are queued or
 * flagged and settled at the end of the frame. The profiler adds times into numbered slots along
 * the way and folds them into totals when the frame closes.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "engine/core/ComponentLife.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineRunner.h"

namespace sk {

namespace {
Engine* g_Current = nullptr;
// Components torn down but perhaps still in the engine's lists. They are gathered here so that
// CompactLists can remove them all in one pass.
std::unordered_set<const Component*>& Forgotten() {
    static std::unordered_set<const Component*> s;
    return s;
}
}  // namespace

Engine::Engine()
    : m_WallClock(std::make_unique<SystemWallClock>()), m_Routines(std::make_unique<RoutineRunner>(m_Clock)) {
    g_Current = this;
}

Engine::~Engine() {
    // Scenes go first so OnDestroy hooks still find the engine.
    for (auto& s : m_Scenes) s->DestroyAllNow();
    // By now every scene has been emptied, so an OnDestroy hook could still reach the other
    // scenes.
    m_Scenes.clear();
    m_Systems.clear();
    Forgotten().clear();
    // If another engine was created after this one, it is the current one and must stay so.
    if (g_Current == this) g_Current = nullptr;
}

void Engine::DestroyAllObjects() {
    // Newest first: a level goes before the persistent scene, and the
    // persistent scene's first objects (a run's own services) go last.
    for (auto it = m_Scenes.rbegin(); it != m_Scenes.rend(); ++it) (*it)->DestroyAllNowNewestFirst();
}

Engine& Engine::Get() {
    assert(g_Current && "no engine");
    return *g_Current;
}
Engine* Engine::TryGet() { return g_Current; }

int Engine::AddSystem(FramePhase phase, SystemFn fn, std::string name) {
    int token = m_NextToken++;
    auto sys = std::make_unique<System>(System{token, phase, std::move(fn), false, {}, -1});
    sys->name = std::move(name);
    // A system added while profiling is on gets its slot here; one added earlier gets it in
    // SetProfiling.
    if (m_Profiling && !sys->name.empty()) sys->profileSlot = ProfileSlot(sys->name, true);
    m_Systems.push_back(std::move(sys));
    return token;
}

// ---- frame profile ---------------------------------------------------------

namespace {
using ProfileClock = std::chrono::steady_clock;
double MsSince(ProfileClock::time_point t0) {
    return std::chrono::duration<double, std::milli>(ProfileClock::now() - t0).count();
}
// Indexed by the numbers Frame uses: 0 is the whole frame, 1 to 6 its phases, 7 the component
// hooks. The hooks run inside phases 1, 2 and 5, so their time is counted in those rows as well.
// Keep the order and length in step with m_PhaseSlots.
const char* const kPhaseNames[] = {"frame",          "fixed steps",     "update",         "routines and scheduler",
                                   "tweens",         "late update",     "end of frame",   "component hooks"};
}  // namespace

// Finds or appends an entry. Entries are not removed, so a stored index stays valid. Systems
// sharing a name share a row, while a system called "update" stays apart from the phase of that
// name.
int Engine::ProfileSlot(const std::string& name, bool isSystem) {
    for (size_t i = 0; i < m_Profile.size(); ++i)
        if (m_Profile[i].Name == name && m_Profile[i].IsSystem == isSystem) return static_cast<int>(i);
    ProfileEntry e;
    e.Name = name;
    e.IsSystem = isSystem;
    m_Profile.push_back(std::move(e));
    return static_cast<int>(m_Profile.size() - 1);
}

void Engine::SetProfiling(bool on) {
    m_Profiling = on;
    // Switching off keeps the slots and totals, so switching on again continues the earlier
    // figures.
    if (!on) return;
    for (int i = 0; i < 8; ++i) m_PhaseSlots[i] = ProfileSlot(kPhaseNames[i], false);
    for (auto& s : m_Systems)
        if (!s->name.empty()) s->profileSlot = ProfileSlot(s->name, true);
}

void Engine::ProfileAdd(int slot, double ms) {
    if (slot < 0) return;
    ProfileEntry& e = m_Profile[static_cast<size_t>(slot)];
    // Adds up, because a fixed-step system can run several times in a frame: three runs of 2 ms
    // make one frame time of 6 ms.
    e.FrameMs += ms;
    e.RanThisFrame = true;
}

void Engine::ProfileEndFrame() {
    ++m_ProfiledFrames;
    for (ProfileEntry& e : m_Profile) {
        if (!e.RanThisFrame) continue;
        ++e.Frames;
        e.TotalMs += e.FrameMs;
        e.WorstMs = std::max(e.WorstMs, e.FrameMs);
        e.FrameMs = 0;
        e.RanThisFrame = false;
    }
}

std::string Engine::FormatProfile() const {
    // Means are over every profiled frame, so the systems' rows add up to
    // their phase's; "worst" is the longest single frame.
    std::string out = "frame profile over " + std::to_string(m_ProfiledFrames) + " frames (milliseconds per frame)\n";
    char line[160];
    std::snprintf(line, sizeof line, "  %-28s %10s %10s\n", "", "mean", "worst");
    out += line;
    auto row = [&](const ProfileEntry& e, const char* indent) {
        // A system that took 5 ms in 10 of 100 profiled frames shows a mean of 0.5, not 5.
        double mean = m_ProfiledFrames > 0 ? e.TotalMs / static_cast<double>(m_ProfiledFrames) : 0;
        std::snprintf(line, sizeof line, "  %s%-*s %10.4f %10.4f\n", indent, 28 - static_cast<int>(std::strlen(indent)),
                      e.Name.c_str(), mean, e.WorstMs);
        out += line;
    };
    out += "phases\n";
    for (const ProfileEntry& e : m_Profile)
        if (!e.IsSystem) row(e, "");
    out += "systems\n";
    std::vector<const ProfileEntry*> systems;
    for (const ProfileEntry& e : m_Profile)
        if (e.IsSystem) systems.push_back(&e);
    // Costliest system first; equal totals keep the order in which their slots were made.
    std::stable_sort(systems.begin(), systems.end(),
                     [](const ProfileEntry* a, const ProfileEntry* b) { return a->TotalMs > b->TotalMs; });
    for (const ProfileEntry* e : systems) row(*e, "");
    return out;
}

void Engine::RemoveSystem(int token) {
    // Sets a flag only, since the system may be the one now running and erasing it would destroy
    // its function in mid-call. RunSystems skips it from here on, even later in the same frame.
    for (auto& s : m_Systems)
        if (s->token == token) s->removed = true;
}

void Engine::RunSystems(FramePhase phase) {
    // Index loop: a system may add another while it runs.
    for (size_t i = 0; i < m_Systems.size(); ++i) {
        // The reference survives growth of the vector, which moves the pointers and not the
        // systems. The size is read anew each turn, so a system added to the running phase still
        // runs in this pass.
        System& s = *m_Systems[i];
        if (s.phase != phase || s.removed || !s.fn) continue;
        if (m_Profiling && s.profileSlot >= 0) {
            auto t0 = ProfileClock::now();
            s.fn();
            ProfileAdd(s.profileSlot, MsSince(t0));
        } else {
            s.fn();
        }
    }
}

Scene& Engine::CreateScene(const std::string& name) {
    m_Scenes.push_back(std::make_unique<Scene>(name));
    return *m_Scenes.back();
}

Scene* Engine::GetScene(const std::string& name) const {
    // Scenes waiting to be unloaded are passed over, so a new scene may take an old one's name in
    // the same frame and be found at once.
    for (auto& s : m_Scenes)
        if (s->name() == name &&
            std::find(m_ScenesToUnload.begin(), m_ScenesToUnload.end(), s.get()) == m_ScenesToUnload.end())
            return s.get();
    return nullptr;
}

Scene& Engine::PersistentScene() {
    if (!m_Persistent) m_Persistent = &CreateScene("DontDestroyOnLoad");
    return *m_Persistent;
}

void Engine::MoveToPersistent(GameObject* root) {
    // Only roots move; a child stays in its parent's tree.
    if (!root || root->parent()) return;
    Scene* from = root->scene();
    Scene& to = PersistentScene();
    if (from == &to) return;
    if (auto owned = from->DetachRoot(root)) to.AttachRoot(std::move(owned));
}

void Engine::UnloadScene(Scene& scene) {
    // m_Persistent is a bare pointer kept for the engine's life, so its scene must not be
    // unloaded.
    if (&scene == m_Persistent) return;
    if (std::find(m_ScenesToUnload.begin(), m_ScenesToUnload.end(), &scene) == m_ScenesToUnload.end())
        m_ScenesToUnload.push_back(&scene);
}

std::vector<Scene*> Engine::Scenes() const {
    std::vector<Scene*> out;
    for (auto& s : m_Scenes)
        if (std::find(m_ScenesToUnload.begin(), m_ScenesToUnload.end(), s.get()) == m_ScenesToUnload.end())
            out.push_back(s.get());
    return out;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
    // Scenes are searched in order of creation, and the first match wins.
    for (Scene* s : Scenes())
        if (GameObject* g = s->FindWithTag(tag)) return g;
    return nullptr;
}

GameObject* Engine::Find(const std::string& name) const {
    for (Scene* s : Scenes())
        if (GameObject* g = s->Find(name)) return g;
    return nullptr;
}

void Engine::Track(Component* c) {
    if (c->m_InLists) return;
    // Set even when the component overrides no per-frame hook, so the flag means "tracked", not
    // "present in some list".
    c->m_InLists = true;
    uint32_t m = c->HookMask();
    if (m & kHookUpdate) m_Updates.push_back(c);
    if (m & kHookLateUpdate) m_LateUpdates.push_back(c);
    if (m & kHookFixedUpdate) m_FixedUpdates.push_back(c);
}

void Engine::QueueStart(Component* c) { m_PendingStart.push_back(c); }

void Engine::QueueDestroy(Object* o) { m_DestroyQueue.emplace_back(o); }

void Engine::ForgetComponent(Component* c) {
    // A component that was neither tracked nor queued is in no list, so there is nothing to remove
    // later.
    if (!c->m_InLists && std::find(m_PendingStart.begin(), m_PendingStart.end(), c) == m_PendingStart.end()) return;
    Forgotten().insert(c);
    m_ListsDirty = true;
}

size_t Engine::LiveObjectCount() const { return ObjectTable::LiveCount(); }

void Engine::RunStarts() {
    if (m_PendingStart.empty()) return;
    // Starts may enable more components: they queue into the emptied list.
    m_StartBatch.swap(m_PendingStart);
    for (Component* c : m_StartBatch) {
        // Skips the second entry of a component that was queued twice.
        if (c->m_Started || !c->IsAlive()) continue;
        // Disabled again before its first frame: enabling it queues it anew.
        if (!ComponentLife::IsLive(c)) continue;
        // Set before the hook: a Start that disables and re-enables its own component would
        // otherwise queue it again.
        c->m_Started = true;
        c->Start();
    }
    m_StartBatch.clear();
}

void Engine::RunHook(uint32_t bit) {
    auto& list = bit == kHookUpdate ? m_Updates : bit == kHookLateUpdate ? m_LateUpdates : m_FixedUpdates;
    // The count is fixed up front, so components woken during this pass wait for the next one.
    // Indexing is needed because Track may reallocate the list.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Components stay listed from waking until teardown, so disabled, unstarted and destroyed
        // ones are filtered out here.
        if (!c->m_Started || !ComponentLife::IsLive(c) || !c->IsAlive()) continue;
        if (bit == kHookUpdate) c->Update();
        else if (bit == kHookLateUpdate) c->LateUpdate();
        else c->FixedUpdate();
    }
}

void Engine::Frame(float unscaledSeconds) {
    // Read once, so a system that switches profiling in mid-frame cannot leave a phase with an end
    // time but no start time.
    const bool profiling = m_Profiling;
    const auto frameStart = profiling ? ProfileClock::now() : ProfileClock::time_point{};
    // Runs one phase of the frame, timed while profiling.
    auto phase = [&](int which, auto&& body) {
        if (!profiling) {
            body();
            return;
        }
        auto t0 = ProfileClock::now();
        body();
        ProfileAdd(m_PhaseSlots[which], MsSince(t0));
    };
    auto hooks = [&](uint32_t bit) {
        if (!profiling) {
            RunHook(bit);
            return;
        }
        auto t0 = ProfileClock::now();
        RunHook(bit);
        ProfileAdd(m_PhaseSlots[7], MsSince(t0));
    };

    m_Clock.BeginFrame(unscaledSeconds);
    RunStarts();

    // 1. Fixed steps.
    phase(1, [&] {
        // Time left over carries to the next frame: with a step of 0.02, a frame of 0.05 runs two
        // steps and keeps 0.01. At time scale 0 nothing is added and no step runs.
        m_FixedAccumulator += m_Clock.DeltaTime();
        const float step = m_Clock.FixedDeltaTime();
        // Repeated float subtraction can leave a hair less than a full step; the small slack still
        // counts it as one. That can take the remainder just below zero, hence the reset after the
        // loop.
        while (m_FixedAccumulator >= step - 1e-6f) {
            m_FixedAccumulator -= step;
            m_Clock.SetInFixedStep(true);
            hooks(kHookFixedUpdate);
            RunSystems(FramePhase::FixedStep);
            m_Clock.SetInFixedStep(false);
        }
        if (m_FixedAccumulator < 0) m_FixedAccumulator = 0;
    });

    // 2. Update.
    phase(2, [&] {
        // Catches components enabled since the first call, such as those made in a fixed step, so
        // that Start comes before their first Update.
        RunStarts();
        hooks(kHookUpdate);
        RunSystems(FramePhase::Update);
    });
    // 3. Timed routines, then the scheduler.
    phase(3, [&] {
        m_Routines->Tick();
        RunSystems(FramePhase::Scheduler);
    });
    // 4. Tweens.
    phase(4, [&] { RunSystems(FramePhase::Tween); });
    // 5. LateUpdate.
    phase(5, [&] {
        hooks(kHookLateUpdate);
        RunSystems(FramePhase::Late);
    });
    // 6. End of frame.
    phase(6, [&] {
        EndOfFrame();
        RunSystems(FramePhase::EndOfFrame);
        // No loop over the systems is running at this point, so they can be erased. Systems with
        // an empty function go too.
        std::erase_if(m_Systems, [](const auto& s) { return s->removed || !s->fn; });
    });
    if (profiling) {
        // Covers the clock step and the first starts as well, which belong to no phase, so the
        // phases add up to less than this row.
        ProfileAdd(m_PhaseSlots[0], MsSince(frameStart));
        ProfileEndFrame();
    }
}

void Engine::CompactLists() {
    // Must run before the memory is freed: entries match by address, and a new component placed at
    // an old address would be taken for a forgotten one.
    if (!m_ListsDirty) return;
    auto& f = Forgotten();
    auto gone = [&](Component* c) { return f.count(c) > 0; };
    for (auto* l : {&m_Updates, &m_LateUpdates, &m_FixedUpdates, &m_PendingStart})
        l->erase(std::remove_if(l->begin(), l->end(), gone), l->end());
    f.clear();
    m_ListsDirty = false;
}

void Engine::EndOfFrame() {
    // Destroys may queue further destroys from OnDestroy; run until quiet.
    std::vector<std::unique_ptr<GameObject>> dead;
    // Both vectors keep destroyed things allocated until the lists are compacted, so bare pointers
    // to them stay readable while the remaining hooks run.
    std::vector<std::unique_ptr<Component>> deadComponents;
    while (!m_DestroyQueue.empty() || !m_ScenesToUnload.empty()) {
        auto queue = std::move(m_DestroyQueue);
        m_DestroyQueue.clear();
        for (auto& ref : queue) {
            Object* o = ref.Get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                bool wasActive = go->ActiveInHierarchy();
                // Disables the whole tree first, so every OnDisable in it comes before the first
                // OnDestroy. TearDown alone would alternate the two, component by component.
                if (wasActive) ComponentLife::HierarchyDeactivated(go);
                ComponentLife::TearDown(go);
                if (GameObject* p = go->parent()) {
                    auto& v = p->m_Children;
                    auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == go; });
                    if (it != v.end()) { dead.push_back(std::move(*it)); v.erase(it); }
                } else if (go->scene()) {
                    if (auto owned = go->scene()->DetachRoot(go)) dead.push_back(std::move(owned));
                }
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                ComponentLife::TearDown(c);
                auto& v = c->gameObject().m_Components;
                auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == c; });
                if (it != v.end()) { deadComponents.push_back(std::move(*it)); v.erase(it); }
            }
        }
        auto scenes = std::move(m_ScenesToUnload);
        m_ScenesToUnload.clear();
        for (Scene* s : scenes) {
            // Here each component gets OnDisable and OnDestroy back to back, since the tree is not
            // deactivated beforehand.
            for (auto& r : s->RootObjects()) ComponentLife::TearDown(r.get());
            auto it = std::find_if(m_Scenes.begin(), m_Scenes.end(), [&](auto& u) { return u.get() == s; });
            if (it != m_Scenes.end()) {
                // Erasing the scene frees its components at once, unlike those held in the vectors
                // above, so the lists are purged first.
                CompactLists();
                m_Scenes.erase(it);
            }
        }
    }
    CompactLists();
    // Components removed singly are freed before the objects, one of which may be their owner.
    deadComponents.clear();
    dead.clear();
}

}  // namespace sk
