/*
 * Runs level scenes by request and event. Load, Prelaod and Unload write a request into a slot and
 * hand the slot's address to the scene service; the handlers subscribed in Awake get it back with
 * the event, branch on its type, move the state on and run the delegates. A Load that comes during
 * an unload, or during a preload of the same scene, is parked in PlayScene and repeated by the
 * handler that ends the wait.
 */
#include "game/services/LevelSceneManager.h"

#include "game/services/GameEntry.h"
#include "engine/core/Log.h"
#include "engine/framework/SceneService.h"

namespace sk::game {

namespace {
// The pointer form of any_cast gives null on another type instead of throwing, so events carrying
// other user data are ignored.
LevelSceneInfo* InfoOf(const UserData& u) {
    if (auto* p = std::any_cast<LevelSceneInfo*>(&u)) return *p;
    return nullptr;
}
}  // namespace

void LevelSceneManager::Awake() {
    SingletonComponent::Awake();
    EventBus* bus = GameEntry::Event.Need();
    if (!bus) return;
    m_Success = bus->Subscribe(LoadSceneSuccessEventArgs::EventId(), [this](const void*, const EventArgs& e) {
        auto& ev = static_cast<const LoadSceneSuccessEventArgs&>(e);
        LevelSceneInfo* info = InfoOf(ev.userData);
        if (!info) return;
        if (info->SceneType() == LevelSceneType::Preload) {
            OnLevelScenePreload(ev.SceneAssetName, PreloadScene.UserData);
            PreloadScene.UserData.reset();
            // Set before the Load below, which delivers a preloaded scene at once only when it is
            // marked Loaded; while Loading it would park the request again.
            PreloadScene.State = LevelSceneState::Loaded;
            if (PlayScene.path == ev.SceneAssetName && PlayScene.State == LevelSceneState::WaitingForPreload)
                Load(ev.SceneAssetName, {});
        } else if (info->SceneType() == LevelSceneType::SimpleLoad) {
            LoadCallback(ev.SceneAssetName, PlayScene.UserData);
            PlayScene.State = LevelSceneState::Loaded;
            PlayScene.UserData.reset();
        }
    });
    m_Failure = bus->Subscribe(LoadSceneFailureEventArgs::EventId(), [](const void*, const EventArgs&) {});
    m_Unload = bus->Subscribe(UnloadSceneSuccessEventArgs::EventId(), [this](const void*, const EventArgs& e) {
        auto& ev = static_cast<const UnloadSceneSuccessEventArgs&>(e);
        LevelSceneInfo* info = InfoOf(ev.userData);
        if (!info || info->SceneType() != LevelSceneType::Unload) return;
        Log::Info("Level UnLoad");
        if (OnLevelSceneUnLoad.HasHandlers()) OnLevelSceneUnLoad(ev.SceneAssetName, UnloadScene.UserData);
        UnloadScene.path.clear();
        UnloadScene.State = LevelSceneState::Unloaded;
        UnloadScene.UserData.reset();
        // Runs after the state has become Unloaded, or Load would park the path again. Example:
        // Unload A, then Load B parks B; A's unload event then starts B.
        if (PlayScene.State == LevelSceneState::WaitingForUnload) Load(PlayScene.path, {});
    });
    m_Update = bus->Subscribe(LoadSceneUpdateEventArgs::EventId(), [this](const void*, const EventArgs& e) {
        auto& ev = static_cast<const LoadSceneUpdateEventArgs&>(e);
        Log::Info("LevelSceneManager::OnLoadSceneUpdate======  progress:{}", ev.Progress);
        LevelSceneInfo* info = InfoOf(ev.userData);
        // Preload progress is logged but not passed on.
        if (info && info->SceneType() == LevelSceneType::SimpleLoad)
            OnLevelSceneLoadUpdate(info->path, UserData(info), ev.Progress);
    });
}

// Handlers capture `this`, so they must leave the bus before the component goes.
void LevelSceneManager::OnDestroy() {
    if (EventBus* bus = GameEntry::Event.Need()) {
        bus->Unsubscribe(LoadSceneSuccessEventArgs::EventId(), m_Success);
        bus->Unsubscribe(LoadSceneFailureEventArgs::EventId(), m_Failure);
        bus->Unsubscribe(UnloadSceneSuccessEventArgs::EventId(), m_Unload);
        bus->Unsubscribe(LoadSceneUpdateEventArgs::EventId(), m_Update);
    }
}

// During an unload just the latest path is kept: a second Load replaces the first.
void LevelSceneManager::Load(const std::string& path, UserData userData) {
    if (UnloadScene.State == LevelSceneState::UnLoading) {
        PlayScene.path = path;
        PlayScene.State = LevelSceneState::WaitingForUnload;
        return;
    }
    if (PreloadScene.path != path) {
        PlainLoad(path, {});
        return;
    }
    if (PreloadScene.State == LevelSceneState::Loaded) {
        LoadCallback(path, userData);
        // A preload is handed over once; with the path cleared, the next Load of this scene is a
        // plain one.
        PreloadScene.path.clear();
        PreloadScene.State = LevelSceneState::None;
    } else if (PreloadScene.State == LevelSceneState::Loading) {
        PlayScene.path = PreloadScene.path;
        PlayScene.State = LevelSceneState::WaitingForPreload;
    }
}

void LevelSceneManager::PlainLoad(const std::string& path, UserData userData) {
    PlayScene.path = path;
    PlayScene.State = LevelSceneState::Loading;
    PlayScene.UserData = std::move(userData);
    // The slot is filled before the request, so an event sent during LoadScene already finds its
    // data.
    if (GameEntry::Scene.Need()) GameEntry::Scene->LoadScene(path, UserData(&PlayScene));
}

// A scene already loaded or loading leaves the slot untouched.
void LevelSceneManager::Prelaod(const std::string& path, UserData userData) {
    SceneService* scenes = GameEntry::Scene.Need();
    if (!scenes || scenes->SceneIsLoaded(path) || scenes->SceneIsLoading(path)) return;
    PreloadScene.path = path;
    PreloadScene.State = LevelSceneState::Loading;
    PreloadScene.UserData = std::move(userData);
    scenes->LoadScene(path, UserData(&PreloadScene));
}

void LevelSceneManager::Unload(const std::string& path, UserData userData) {
    UnloadScene.path = path;
    UnloadScene.State = LevelSceneState::UnLoading;
    UnloadScene.UserData = std::move(userData);
    if (GameEntry::Scene.Need()) GameEntry::Scene->UnloadScene(path, UserData(&UnloadScene));
}

// The time is only logged, as 0 when there is no engine.
void LevelSceneManager::LoadCallback(const std::string& path, const UserData& userData) {
    double t = Engine::TryGet() ? Engine::Get().clock().Time() : 0;
    Log::Info("Level Load >>>{}", t);
    if (OnLevelSceneLoad.HasHandlers()) OnLevelSceneLoad(path, userData);
}

}  // namespace sk::game
