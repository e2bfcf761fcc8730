#pragma once
// The engine owns the scenes and the clock and runs one frame in a fixed order.
//
// One frame:
//   1. fixed steps: the frame time goes into an accumulator; for each whole
//      fixed step (0.02 s unless set) FixedUpdate, then the physics systems
//      (move bodies, report trigger enter/stay/exit);
//   2. Update of components, then the update systems in the order they were
//      added (entity logic, form logic, state machines, procedures);
//   3. timed routines (waits on components), then the scheduler systems;
//   4. tweens;
//   5. LateUpdate of components (camera follow, autosave, HUD text), then the
//      late systems;
//   6. end of frame: deferred destroys, then the end-of-frame systems (one
//      settings-store commit if anything changed).
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Scene.h"

namespace sk {

class RoutineRunner;

enum class FramePhase { FixedStep, Update, Scheduler, Tween, Late, EndOfFrame, Count };

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this run. Exactly one lives at a time.
    static Engine& Get();
    static Engine* TryGet();

    Clock& clock() { return m_Clock; }
    const Clock& clock() const { return m_Clock; }
    WallClock& wallClock() { return *m_WallClock; }
    void SetWallClock(std::unique_ptr<WallClock> c) { m_WallClock = std::move(c); }

    // Runs one frame of `unscaledSeconds`.
    void Frame(float unscaledSeconds);

    // A system is a service stepped once a frame in its phase (once per fixed
    // step for FixedStep). The token removes it again.
    using SystemFn = std::function<void()>;
    // `name` is what the frame profile calls it ("crowd", "physics"); systems
    // without one count toward their phase only.
    int AddSystem(FramePhase phase, SystemFn fn, std::string name = {});
    void RemoveSystem(int token);

    Scene& CreateScene(const std::string& name);
    Scene* GetScene(const std::string& name) const;
    // The scene that survives level changes.
    Scene& PersistentScene();
    // Destroys every object of the scene at the end of this frame, then the scene.
    void UnloadScene(Scene& scene);
    std::vector<Scene*> Scenes() const;
    // Calls `fn(Scene*)` for each scene Scenes() lists, in the same order.
    template <class Fn>
    void ForEachScene(Fn&& fn) const {
        for (auto& s : m_Scenes)
            if (std::find(m_ScenesToUnload.begin(), m_ScenesToUnload.end(), s.get()) == m_ScenesToUnload.end())
                fn(s.get());
    }
    // Destroys every object of every scene now (OnDisable, OnDestroy), newest
    // scene and newest root first; for a run that must take its objects down
    // while the services they talk to still stand. The scenes stay, empty.
    void DestroyAllObjects();
    void MoveToPersistent(GameObject* root);

    GameObject* FindWithTag(const std::string& tag) const;
    GameObject* Find(const std::string& name) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Scene* s : Scenes())
            for (auto& r : s->RootObjects())
                if (r->IsAlive())
                    if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    RoutineRunner& routines() { return *m_Routines; }

    // The frame profile: with profiling on, each frame times its phases and
    // every named system (all runs of a system in one frame count as one
    // time). Off by default; off, a frame does not read the clock for it.
    struct ProfileEntry {
        std::string Name;
        bool IsSystem = false;
        int64_t Frames = 0;     // frames it ran in
        double TotalMs = 0;
        double WorstMs = 0;
        double FrameMs = 0;     // this frame so far
        bool RanThisFrame = false;
    };
    void SetProfiling(bool on);
    bool Profiling() const { return m_Profiling; }
    const std::vector<ProfileEntry>& Profile() const { return m_Profile; }
    int64_t ProfiledFrames() const { return m_ProfiledFrames; }
    // The profile as a table: mean and worst milliseconds per frame.
    std::string FormatProfile() const;

    // Bookkeeping used by the component lifecycle.
    void Track(Component* c);
    void QueueStart(Component* c);
    void QueueDestroy(Object* o);
    void ForgetComponent(Component* c);

    size_t LiveObjectCount() const;

private:
    void RunStarts();
    void RunHook(uint32_t bit);
    void RunSystems(FramePhase phase);
    void EndOfFrame();
    void CompactLists();

    Clock m_Clock;
    std::unique_ptr<WallClock> m_WallClock;
    std::vector<std::unique_ptr<Scene>> m_Scenes;
    std::vector<Scene*> m_ScenesToUnload;
    Scene* m_Persistent = nullptr;
    float m_FixedAccumulator = 0;

    std::vector<Component*> m_Updates, m_LateUpdates, m_FixedUpdates, m_PendingStart;
    std::vector<Component*> m_StartBatch;  // the starts being run, kept for its room
    bool m_ListsDirty = false;
    std::vector<Ref<Object>> m_DestroyQueue;

    struct System {
        int token;
        FramePhase phase;
        SystemFn fn;
        bool removed = false;
        std::string name;
        int profileSlot = -1;
    };
    int ProfileSlot(const std::string& name, bool isSystem);
    void ProfileAdd(int slot, double ms);
    void ProfileEndFrame();
    bool m_Profiling = false;
    std::vector<ProfileEntry> m_Profile;
    int64_t m_ProfiledFrames = 0;
    int m_PhaseSlots[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Each system in its own allocation, so one may add or remove systems
    // while it runs; removed ones go at the end of the frame.
    std::vector<std::unique_ptr<System>> m_Systems;
    int m_NextToken = 1;
    std::unique_ptr<RoutineRunner> m_Routines;
};

// Shorthand for the current engine's clock.
namespace Time {
inline float deltaTime() { return Engine::Get().clock().DeltaTime(); }
inline float fixedDeltaTime() { return Engine::Get().clock().FixedDeltaTime(); }
inline double time() { return Engine::Get().clock().Time(); }
inline int64_t frameCount() { return Engine::Get().clock().FrameCount(); }
}  // namespace Time

}  // namespace sk
