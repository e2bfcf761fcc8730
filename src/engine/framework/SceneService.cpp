/*
 * Steps scene loads and unloads as queued jobs, driven by one system in the engine's update phase.
 * LoadScene and UnloadScene only append to m_Jobs; Update then takes a load through read, build
 * and activate, one stage per call, while an unload needs a single pass to report its end. A name
 * enters m_Loaded at the last load stage and leaves it as soon as an unload is requested. Outcomes
 * go out through the event bus with the caller's user data attached.
 */
#include "engine/framework/SceneService.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace sk {

// Each id is drawn once, on the first call, and stays the same for the rest of the process.
int LoadSceneSuccessEventArgs::EventId() { static int id = EventIds::Next(); return id; }
int LoadSceneFailureEventArgs::EventId() { static int id = EventIds::Next(); return id; }
int LoadSceneUpdateEventArgs::EventId() { static int id = EventIds::Next(); return id; }
int UnloadSceneSuccessEventArgs::EventId() { static int id = EventIds::Next(); return id; }

SceneService::SceneService(Engine& engine, ContentLoader& loader, EventBus& events)
    : m_Engine(engine), m_Loader(loader), m_Events(events) {
    m_System = engine.AddSystem(FramePhase::Update, [this] { Update(); }, "scene loading");
}

SceneService::~SceneService() {
    // The system's callback holds this object's pointer, so it must be removed first. Comparing
    // addresses avoids touching an engine that is already gone.
    if (Engine::TryGet() == &m_Engine) m_Engine.RemoveSystem(m_System);
}

void SceneService::LoadScene(const std::string& name, UserData userData) {
    auto job = std::make_unique<Job>();
    job->name = name;
    job->userData = std::move(userData);
    job->startTime = m_Engine.clock().Time();
    m_Jobs.push_back(std::move(job));
}

// Only a fully loaded scene can be unloaded: one still loading is not in m_Loaded yet, so the
// request is logged and dropped and the load carries on.
void SceneService::UnloadScene(const std::string& name, UserData userData) {
    auto it = std::find(m_Loaded.begin(), m_Loaded.end(), name);
    if (it == m_Loaded.end()) {
        Log::Warning("Scene asset '{}' is not loaded, it cannot be unloaded.", name);
        return;
    }
    m_Loaded.erase(it);
    if (Scene* s = m_Engine.GetScene(name)) m_Engine.UnloadScene(*s);
    auto job = std::make_unique<Job>();
    job->name = name;
    job->userData = std::move(userData);
    job->unload = true;
    m_Jobs.push_back(std::move(job));
}

bool SceneService::SceneIsLoaded(const std::string& name) const {
    return std::find(m_Loaded.begin(), m_Loaded.end(), name) != m_Loaded.end();
}
bool SceneService::SceneIsLoading(const std::string& name) const {
    for (auto& j : m_Jobs)
        if (!j->unload && j->name == name) return true;
    return false;
}
bool SceneService::SceneIsUnloading(const std::string& name) const {
    for (auto& j : m_Jobs)
        if (j->unload && j->name == name) return true;
    return false;
}
std::vector<std::string> SceneService::GetLoadedSceneAssetNames() const { return m_Loaded; }

// Reports the failure but does not touch the queue; the caller drops the job by not moving it to
// `keep`.
void SceneService::Fail(Job& job, const std::string& message) {
    Log::Error("Load scene failure, scene asset name '{}', error message '{}'.", job.name, message);
    auto e = std::make_shared<LoadSceneFailureEventArgs>();
    e->SceneAssetName = job.name;
    e->ErrorMessage = message;
    e->userData = job.userData;
    m_Events.FireNow(this, e);
}

void SceneService::Update() {
    // Jobs started by event handlers below run from the next frame on.
    std::vector<std::unique_ptr<Job>> jobs;
    // With the list swapped out, a handler may append to m_Jobs without invalidating this loop.
    jobs.swap(m_Jobs);
    std::vector<std::unique_ptr<Job>> keep;
    for (auto& jp : jobs) {
        Job& job = *jp;
        if (job.unload) {
            // The engine freed the scene at the end of the frame that asked.
            auto e = std::make_shared<UnloadSceneSuccessEventArgs>();
            e->SceneAssetName = job.name;
            e->userData = job.userData;
            m_Events.FireNow(this, e);
            continue;
        }
        auto progress = [&](float p) {
            auto e = std::make_shared<LoadSceneUpdateEventArgs>();
            e->SceneAssetName = job.name;
            e->Progress = p;
            e->userData = job.userData;
            m_Events.FireNow(this, e);
        };
        // Successive calls report 0.3, 0.9 and 1.0 as the job goes through stages 0, 1 and 2.
        if (job.stage == 0) {
            std::string path = m_Loader.resolver().PathOf(job.name);
            std::string err;
            job.doc = path.empty() ? std::nullopt : ContentLoader::ReadJsonFile(path, &err);
            if (!job.doc) {
                Fail(job, path.empty() ? job.name + ": not a content asset name" : err);
                continue;
            }
            job.stage = 1;
            progress(0.3f);
        } else if (job.stage == 1) {
            job.scene = &m_Engine.CreateScene(job.name);
            ReadContext ctx(m_Loader.resolver().PathOf(job.name));
            job.built = m_Loader.BuildScene(*job.doc, *job.scene, ctx);
            job.doc.reset();
            // Content errors are recorded but do not fail the load: the job still moves on to
            // activation.
            for (auto& e : ctx.Errors()) {
                Log::Error("{}", e);
                m_ContentErrors.push_back(e);
            }
            job.stage = 2;
            progress(0.9f);
        } else {
            ContentLoader::ActivateRoots(job.built);
            // Recorded before the events fire, so their handlers already find the scene loaded.
            m_Loaded.push_back(job.name);
            progress(1.0f);
            auto e = std::make_shared<LoadSceneSuccessEventArgs>();
            e->SceneAssetName = job.name;
            // Counted from the LoadScene call, so the wait for the first Update is included.
            e->Duration = static_cast<float>(m_Engine.clock().Time() - job.startTime);
            e->userData = job.userData;
            m_Events.FireNow(this, e);
            continue;
        }
        keep.push_back(std::move(jp));
    }
    // Unfinished jobs stay ahead of those queued by handlers: if A is kept and its handler
    // requested B, the list becomes A, B.
    for (auto& j : m_Jobs) keep.push_back(std::move(j));
    m_Jobs = std::move(keep);
}

}  // namespace sk
