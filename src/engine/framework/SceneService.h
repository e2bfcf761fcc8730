#pragma once
// Loads scene files additively, next to the scenes already there, over
// several frames: read, build, then bring to life. Reports progress,
// success, failure and unload through the event bus.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/framework/EventBus.h"

namespace sk {

class Engine;

struct LoadSceneSuccessEventArgs : EventArgs {
    static int EventId();
    int Id() const override { return EventId(); }
    std::string SceneAssetName;
    float Duration = 0;
    UserData userData;
};
struct LoadSceneFailureEventArgs : EventArgs {
    static int EventId();
    int Id() const override { return EventId(); }
    std::string SceneAssetName;
    std::string ErrorMessage;
    UserData userData;
};
struct LoadSceneUpdateEventArgs : EventArgs {
    static int EventId();
    int Id() const override { return EventId(); }
    std::string SceneAssetName;
    float Progress = 0;
    UserData userData;
};
struct UnloadSceneSuccessEventArgs : EventArgs {
    static int EventId();
    int Id() const override { return EventId(); }
    std::string SceneAssetName;
    UserData userData;
};

class SceneService {
public:
    SceneService(Engine& engine, ContentLoader& loader, EventBus& events);
    ~SceneService();

    void LoadScene(const std::string& sceneAssetName, UserData userData = {});
    void UnloadScene(const std::string& sceneAssetName, UserData userData = {});
    bool SceneIsLoaded(const std::string& sceneAssetName) const;
    bool SceneIsLoading(const std::string& sceneAssetName) const;
    bool SceneIsUnloading(const std::string& sceneAssetName) const;
    std::vector<std::string> GetLoadedSceneAssetNames() const;
    // Errors of the content of loaded scenes, for the validator and the dump.
    const std::vector<std::string>& ContentErrors() const { return m_ContentErrors; }

    // Frames a load takes from the request to the success event.
    static constexpr int kLoadFrames = 3;

private:
    void Update();
    struct Job {
        std::string name;
        UserData userData;
        int stage = 0;
        double startTime = 0;
        std::optional<nlohmann::json> doc;
        Scene* scene = nullptr;
        ContentLoader::Built built;
        bool unload = false;
    };
    void Fail(Job& job, const std::string& message);

    Engine& m_Engine;
    ContentLoader& m_Loader;
    EventBus& m_Events;
    int m_System = 0;
    std::vector<std::unique_ptr<Job>> m_Jobs;
    std::vector<std::string> m_Loaded;
    std::vector<std::string> m_ContentErrors;
};

}  // namespace sk
