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
    int AddSystem(FramePhase phase, SystemFn fn);
    void RemoveSystem(int token);

    Scene& CreateScene(const std::string& name);
    Scene* GetScene(const std::string& name) const;
    // The scene that survives level changes.
    Scene& PersistentScene();
    // Destroys every object of the scene at the end of this frame, then the scene.
    void UnloadScene(Scene& scene);
    std::vector<Scene*> Scenes() const;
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
    bool m_ListsDirty = false;
    std::vector<Ref<Object>> m_DestroyQueue;

    struct System {
        int token;
        FramePhase phase;
        SystemFn fn;
    };
    std::vector<System> m_Systems;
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
