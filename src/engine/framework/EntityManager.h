#pragma once
// Shows and hides pooled entities: moving figures and short-lived visuals.
// An entity is a template instance with a logic component; a hidden entity's
// object goes back to the pool of its template and is reused by the next show.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/framework/EventBus.h"

namespace sk {

class Engine;
class EntityManager;

class EntityLogic : public Component {
public:
    int EntityId() const { return m_Id; }
    const std::string& EntityAssetName() const { return m_Asset; }
    const std::string& EntityGroupName() const { return m_Group; }
    bool Visible() const { return m_Visible; }

    // Once per pooled object, before its first show.
    virtual void OnInit(const UserData&) {}
    virtual void OnShow(const UserData&) {}
    virtual void OnHide(bool /*isShutdown*/, const UserData&) {}
    // Every frame while shown.
    virtual void OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
    // The registered logic type name ("Customer", "PackageEntity", ...).
    const std::string& LogicTypeName() const { return m_LogicType; }

private:
    friend class EntityManager;
    int m_Id = 0;
    std::string m_Asset, m_Group, m_LogicType;
    bool m_Visible = false;
    bool m_Inited = false;
};

struct ShowEntitySuccessEventArgs : EventArgs {
    static int EventId();
    int Id() const override { return EventId(); }
    EntityLogic* Entity = nullptr;
    float Duration = 0;
    UserData userData;
};
struct ShowEntityFailureEventArgs : EventArgs {
    static int EventId();
    int Id() const override { return EventId(); }
    int EntityId = 0;
    std::string EntityAssetName, EntityGroupName, ErrorMessage;
    UserData userData;
};

class EntityManager {
public:
    using LogicFactory = std::function<EntityLogic*(GameObject&)>;

    EntityManager(Engine& engine, ContentLoader& loader, EventBus& events);
    ~EntityManager();

    bool AddEntityGroup(const std::string& name);
    bool HasEntityGroup(const std::string& name) const { return m_Groups.count(name) > 0; }

    template <class TLogic>
    void ShowEntity(int entityId, const std::string& logicTypeName, const std::string& assetName,
                    const std::string& group, int priority, UserData userData) {
        ShowEntity(entityId, logicTypeName,
                   [](GameObject& go) -> EntityLogic* {
                       if (auto* l = go.GetComponent<TLogic>()) return l;
                       return go.AddComponent<TLogic>();
                   },
                   assetName, group, priority, std::move(userData));
    }
    void ShowEntity(int entityId, const std::string& logicTypeName, LogicFactory factory,
                    const std::string& assetName, const std::string& group, int priority, UserData userData);

    bool HasEntity(int entityId) const { return m_Loaded.count(entityId) > 0; }
    bool IsLoadingEntity(int entityId) const;
    EntityLogic* GetEntity(int entityId) const;
    std::vector<EntityLogic*> GetAllLoadedEntities() const;
    size_t LoadingCount() const { return m_Loading.size(); }

    void HideEntity(int entityId, UserData userData = {});
    void HideEntity(EntityLogic* entity, UserData userData = {});
    void HideAllLoadingEntities();
    void HideAllLoadedEntities();

    // Objects waiting in the pool of a template (for tests and the dump).
    size_t PooledCount(const std::string& assetName) const;

private:
    void Update();
    struct Pending {
        int id;
        std::string logicType;
        LogicFactory factory;
        std::string asset, group;
        UserData userData;
        double requestTime;
    };
    GameObject* GroupRoot(const std::string& group);

    Engine& m_Engine;
    ContentLoader& m_Loader;
    EventBus& m_Events;
    int m_System = 0;
    std::map<std::string, Ref<GameObject>> m_Groups;
    Ref<GameObject> m_Root;
    std::vector<Pending> m_Loading;
    std::vector<Pending> m_LoadingBatch;     // the shows finished this frame
    std::vector<EntityLogic*> m_UpdateBatch; // the entities updated this frame
    std::map<int, Ref<EntityLogic>> m_Loaded;
    std::map<std::string, std::vector<Ref<GameObject>>> m_Pool;
};

}  // namespace sk
