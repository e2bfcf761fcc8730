#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "engine/core/ComponentLife.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineRunner.h"

namespace sk {

namespace {
Engine* g_Current = nullptr;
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
    m_Scenes.clear();
    m_Systems.clear();
    Forgotten().clear();
    if (g_Current == this) g_Current = nullptr;
}

Engine& Engine::Get() {
    assert(g_Current && "no engine");
    return *g_Current;
}
Engine* Engine::TryGet() { return g_Current; }

int Engine::AddSystem(FramePhase phase, SystemFn fn) {
    int token = m_NextToken++;
    m_Systems.push_back({token, phase, std::move(fn)});
    return token;
}

void Engine::RemoveSystem(int token) {
    for (auto& s : m_Systems)
        if (s.token == token) s.fn = nullptr;
}

void Engine::RunSystems(FramePhase phase) {
    // Index loop: a system may add another while it runs.
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].phase == phase && m_Systems[i].fn) {
            auto fn = m_Systems[i].fn;
            fn();
        }
}

Scene& Engine::CreateScene(const std::string& name) {
    m_Scenes.push_back(std::make_unique<Scene>(name));
    return *m_Scenes.back();
}

Scene* Engine::GetScene(const std::string& name) const {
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
    if (!root || root->parent()) return;
    Scene* from = root->scene();
    Scene& to = PersistentScene();
    if (from == &to) return;
    if (auto owned = from->DetachRoot(root)) to.AttachRoot(std::move(owned));
}

void Engine::UnloadScene(Scene& scene) {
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
    c->m_InLists = true;
    uint32_t m = c->HookMask();
    if (m & kHookUpdate) m_Updates.push_back(c);
    if (m & kHookLateUpdate) m_LateUpdates.push_back(c);
    if (m & kHookFixedUpdate) m_FixedUpdates.push_back(c);
}

void Engine::QueueStart(Component* c) { m_PendingStart.push_back(c); }

void Engine::QueueDestroy(Object* o) { m_DestroyQueue.emplace_back(o); }

void Engine::ForgetComponent(Component* c) {
    if (!c->m_InLists && std::find(m_PendingStart.begin(), m_PendingStart.end(), c) == m_PendingStart.end()) return;
    Forgotten().insert(c);
    m_ListsDirty = true;
}

size_t Engine::LiveObjectCount() const { return ObjectTable::LiveCount(); }

void Engine::RunStarts() {
    if (m_PendingStart.empty()) return;
    std::vector<Component*> pending;
    pending.swap(m_PendingStart);
    for (Component* c : pending) {
        if (c->m_Started || !c->IsAlive()) continue;
        if (!ComponentLife::IsLive(c)) {
            m_PendingStart.push_back(c);  // waits until it is enabled
            continue;
        }
        c->m_Started = true;
        c->Start();
    }
}

void Engine::RunHook(uint32_t bit) {
    auto& list = bit == kHookUpdate ? m_Updates : bit == kHookLateUpdate ? m_LateUpdates : m_FixedUpdates;
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c->m_Started || !ComponentLife::IsLive(c) || !c->IsAlive()) continue;
        if (bit == kHookUpdate) c->Update();
        else if (bit == kHookLateUpdate) c->LateUpdate();
        else c->FixedUpdate();
    }
}

void Engine::Frame(float unscaledSeconds) {
    m_Clock.BeginFrame(unscaledSeconds);
    RunStarts();

    // 1. Fixed steps.
    m_FixedAccumulator += m_Clock.DeltaTime();
    const float step = m_Clock.FixedDeltaTime();
    while (m_FixedAccumulator >= step - 1e-6f) {
        m_FixedAccumulator -= step;
        m_Clock.SetInFixedStep(true);
        RunHook(kHookFixedUpdate);
        RunSystems(FramePhase::FixedStep);
        m_Clock.SetInFixedStep(false);
    }
    if (m_FixedAccumulator < 0) m_FixedAccumulator = 0;

    // 2. Update.
    RunStarts();
    RunHook(kHookUpdate);
    RunSystems(FramePhase::Update);
    // 3. Timed routines, then the scheduler.
    m_Routines->Tick();
    RunSystems(FramePhase::Scheduler);
    // 4. Tweens.
    RunSystems(FramePhase::Tween);
    // 5. LateUpdate.
    RunHook(kHookLateUpdate);
    RunSystems(FramePhase::Late);
    // 6. End of frame.
    EndOfFrame();
    RunSystems(FramePhase::EndOfFrame);
    m_Systems.erase(std::remove_if(m_Systems.begin(), m_Systems.end(), [](auto& s) { return !s.fn; }),
                    m_Systems.end());
}

void Engine::CompactLists() {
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
    std::vector<std::unique_ptr<Component>> deadComponents;
    while (!m_DestroyQueue.empty() || !m_ScenesToUnload.empty()) {
        auto queue = std::move(m_DestroyQueue);
        m_DestroyQueue.clear();
        for (auto& ref : queue) {
            Object* o = ref.Get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                bool wasActive = go->ActiveInHierarchy();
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
            for (auto& r : s->RootObjects()) ComponentLife::TearDown(r.get());
            auto it = std::find_if(m_Scenes.begin(), m_Scenes.end(), [&](auto& u) { return u.get() == s; });
            if (it != m_Scenes.end()) {
                CompactLists();
                m_Scenes.erase(it);
            }
        }
    }
    CompactLists();
    deadComponents.clear();
    dead.clear();
}

}  // namespace sk
