/*
 * Three slots, for play, preload and unload, each hold the path, state and caller's data of their
 * latest request. The public methods fill a slot and ask the scene service; its events, received
 * by handlers set up in Awake, finish the request and run the matching delegate.
 */
#pragma once
// Loads, preloads and unloads level scenes through the scene service, and
// chains an unload followed by a load so a new level starts loading only
// once the old one is gone.
#include <string>

#include "game/services/Delegate.h"
#include "game/services/SingletonComponent.h"

namespace sk::game {

// The two waiting states are used on PlayScene alone, for a load held back by an unload or a
// preload.
enum class LevelSceneState { None = 0, Loading = 1, Loaded = 2, UnLoading = 3, Unloaded = 4, WaitingForUnload = 5, WaitingForPreload = 6 };
enum class LevelSceneType { None = 0, SimpleLoad = 1, Preload = 2, Unload = 3 };

class LevelSceneInfo {
public:
    explicit LevelSceneInfo(LevelSceneType type) : m_SceneType(type) {}
    std::string path;
    LevelSceneState State = LevelSceneState::None;
    sk::UserData UserData;
    LevelSceneType SceneType() const { return m_SceneType; }

private:
    // Fixed at construction; the event handlers tell the slots apart by it.
    LevelSceneType m_SceneType;
};

using LevelSceneLoad = Delegate<const std::string&, const UserData&>;
using LevelSceneLoadUpate = Delegate<const std::string&, const UserData&, float>;

class LevelSceneManager : public SingletonComponent<LevelSceneManager> {
public:
    std::string CurLevelPath, NextLevelPath;
    LevelSceneLoad OnLevelSceneLoad;
    LevelSceneLoad OnLevelSceneUnLoad;
    LevelSceneLoad OnLevelScenePreload;
    LevelSceneLoadUpate OnLevelSceneLoadUpdate;
    // The addresses of these slots travel with the scene requests, so they must outlive them.
    LevelSceneInfo PlayScene{LevelSceneType::SimpleLoad};
    LevelSceneInfo PreloadScene{LevelSceneType::Preload};
    LevelSceneInfo UnloadScene{LevelSceneType::Unload};

    void Awake() override;
    void OnDestroy() override;
    void Load(const std::string& path, UserData userData);
    void Prelaod(const std::string& path, UserData userData);
    void Unload(const std::string& path, UserData userData);
    const char* TypeName() const override { return "LevelSceneManager"; }

private:
    void PlainLoad(const std::string& path, UserData userData);
    void LoadCallback(const std::string& path, const UserData& userData);
    // Subscription ids from Awake, given back in OnDestroy.
    int m_Success = 0, m_Failure = 0, m_Unload = 0, m_Update = 0;
};

}  // namespace sk::game
