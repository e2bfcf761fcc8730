/*
 * Answers show requests one frame after they are made and keeps hidden objects for reuse in pools
 * keyed by asset name. A request waits in m_Loading until Update takes an object from the pool or
 * instantiates one, gives it its logic, enters it in m_Loaded, runs the hooks and reports through
 * the event bus. The same Update then ticks the entities that are visible. Hiding cancels a
 * waiting request, or takes a loaded entity out of m_Loaded and pools its object. A group has to
 * be added before a show may name it.
 */
#include "engine/framework/EntityManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace sk {

// Drawn from the shared counter on the first call, so the number depends on the order of first use
// and may differ between runs.
int ShowEntitySuccessEventArgs::EventId() { static int id = EventIds::Next(); return id; }
int ShowEntityFailureEventArgs::EventId() { static int id = EventIds::Next(); return id; }

EntityManager::EntityManager(Engine& engine, ContentLoader& loader, EventBus& events)
    : m_Engine(engine), m_Loader(loader), m_Events(events) {
    m_Root = engine.PersistentScene().CreateGameObject("Entity Instances");
    // The callback holds this, so the token is kept for the destructor to take the system out
    // again.
    m_System = engine.AddSystem(FramePhase::Update, [this] { Update(); }, "entities");
}

EntityManager::~EntityManager() {
    // m_Engine is used only while TryGet still yields that same engine; otherwise the reference
    // may be stale.
    if (Engine::TryGet() == &m_Engine) m_Engine.RemoveSystem(m_System);
}

bool EntityManager::AddEntityGroup(const std::string& name) {
    // A second add under the same name keeps the existing root object and the entities below it.
    if (m_Groups.count(name)) return false;
    m_Groups[name] = Ref<GameObject>(m_Engine.PersistentScene().CreateGameObject("Entity Group - " + name, m_Root.Get()));
    return true;
}

// Null for an unknown group and also for one whose root object was destroyed.
GameObject* EntityManager::GroupRoot(const std::string& group) {
    auto it = m_Groups.find(group);
    return it == m_Groups.end() ? nullptr : it->second.Get();
}

// A refused request is logged but fires no event; the failure event is for objects that cannot be
// instantiated.
void EntityManager::ShowEntity(int entityId, const std::string& logicTypeName, LogicFactory factory,
                               const std::string& assetName, const std::string& group, int /*priority*/,
                               UserData userData) {
    // Two shows of id 7 made back to back leave one request: the second finds the first in
    // m_Loading.
    if (HasEntity(entityId) || IsLoadingEntity(entityId)) {
        Log::Error("Entity id '{}' is already exist.", entityId);
        return;
    }
    if (!HasEntityGroup(group)) {
        Log::Error("Entity group '{}' is not exist.", group);
        return;
    }
    m_Loading.push_back({entityId, logicTypeName, std::move(factory), assetName, group, std::move(userData),
                         m_Engine.clock().Time()});
}

bool EntityManager::IsLoadingEntity(int entityId) const {
    for (auto& p : m_Loading)
        if (p.id == entityId) return true;
    return false;
}

// Null for an id that is not loaded, and for an entry whose logic was destroyed meanwhile.
EntityLogic* EntityManager::GetEntity(int entityId) const {
    auto it = m_Loaded.find(entityId);
    return it == m_Loaded.end() ? nullptr : it->second.Get();
}

// The list comes in ascending id order, the order of the map, without destroyed entries.
std::vector<EntityLogic*> EntityManager::GetAllLoadedEntities() const {
    std::vector<EntityLogic*> out;
    for (auto& [id, ref] : m_Loaded)
        if (EntityLogic* l = ref.Get()) out.push_back(l);
    return out;
}

size_t EntityManager::PooledCount(const std::string& assetName) const {
    auto it = m_Pool.find(assetName);
    if (it == m_Pool.end()) return 0;
    size_t n = 0;
    // Objects destroyed while pooled leave empty refs behind until Update pops them, so the size
    // of the list could be too high.
    for (auto& r : it->second) n += r ? 1 : 0;
    return n;
}

void EntityManager::HideEntity(int entityId, UserData userData) {
    for (auto it = m_Loading.begin(); it != m_Loading.end(); ++it)
        if (it->id == entityId) {
            // A cancelled request had no object yet, so no hook runs and nothing goes to the pool.
            m_Loading.erase(it);
            return;
        }
    auto it = m_Loaded.find(entityId);
    if (it == m_Loaded.end()) {
        Log::Error("Can not find entity '{}'.", entityId);
        return;
    }
    // The ref is copied before its entry is erased. With the entry gone first, OnHide already
    // finds the id free and may ask to show it again.
    Ref<EntityLogic> ref = it->second;
    m_Loaded.erase(it);
    EntityLogic* logic = ref.Get();
    if (!logic) return;
    logic->m_Visible = false;
    logic->OnHide(false, userData);
    if (!ref) return;  // destroyed by its own hide
    GameObject& go = logic->gameObject();
    go.SetActive(false);
    // With worldPositionStays false the local pose is kept. Without a live group root the object
    // goes to the scene's roots.
    go.transform().SetParent(GroupRoot(logic->m_Group) ? &GroupRoot(logic->m_Group)->transform() : nullptr, false);
    m_Pool[logic->m_Asset].push_back(Ref<GameObject>(&go));
}

void EntityManager::HideEntity(EntityLogic* entity, UserData userData) {
    if (entity) HideEntity(entity->m_Id, std::move(userData));
}

void EntityManager::HideAllLoadingEntities() { m_Loading.clear(); }

void EntityManager::HideAllLoadedEntities() {
    // The ids are copied because HideEntity erases from m_Loaded. The count check passes over
    // entities that an earlier OnHide has hidden, which would otherwise log an error.
    std::vector<int> ids;
    for (auto& [id, ref] : m_Loaded) ids.push_back(id);
    for (int id : ids)
        if (m_Loaded.count(id)) HideEntity(id);
}

void EntityManager::Update() {
    // Shows asked for last frame finish now; shows asked for during this pass wait a frame.
    // The batch keeps its room from frame to frame.
    std::vector<Pending>& loading = m_LoadingBatch;
    loading.clear();
    loading.swap(m_Loading);
    for (auto& p : loading) {
        GameObject* go = nullptr;
        auto& pool = m_Pool[p.asset];
        // The object pooled last is taken first. With a live A and a destroyed B in the list, B is
        // popped and yields null, then A is popped and used.
        while (!pool.empty() && !go) {
            go = pool.back().Get();
            pool.pop_back();
        }
        bool fresh = false;
        if (!go) {
            std::vector<std::string> errors;
            go = m_Loader.Instantiate(p.asset, m_Engine.PersistentScene(), GroupRoot(p.group), &errors);
            if (!go) {
                auto e = std::make_shared<ShowEntityFailureEventArgs>();
                e->EntityId = p.id;
                e->EntityAssetName = p.asset;
                e->EntityGroupName = p.group;
                e->ErrorMessage = errors.empty() ? "cannot instantiate" : errors.front();
                e->userData = p.userData;
                m_Events.FireNow(this, e);
                continue;
            }
            // Switched off so that a new object, like a pooled one, is inactive while its logic is
            // attached and OnInit runs.
            go->SetActive(false);
            fresh = true;
        }
        EntityLogic* logic = p.factory(*go);
        logic->m_Id = p.id;
        logic->m_Asset = p.asset;
        logic->m_Group = p.group;
        logic->m_LogicType = p.logicType;
        // Entered before the hooks run, so OnInit and OnShow can already find the entity by its
        // id.
        m_Loaded[p.id] = Ref<EntityLogic>(logic);
        // A pooled object can be given a logic component it did not have before; m_Inited is false
        // on that one, so it still gets its OnInit.
        if (fresh || !logic->m_Inited) {
            logic->m_Inited = true;
            logic->OnInit(p.userData);
        }
        go->SetActive(true);
        logic->m_Visible = true;
        logic->OnShow(p.userData);
        auto e = std::make_shared<ShowEntitySuccessEventArgs>();
        e->Entity = logic;
        // A request made at clock time 10.00 and finished at 10.02 reports 0.02.
        e->Duration = static_cast<float>(m_Engine.clock().Time() - p.requestTime);
        e->userData = p.userData;
        m_Events.FireNow(this, e);
    }
    float dt = m_Engine.clock().DeltaTime(), real = m_Engine.clock().UnscaledDeltaTime();
    // Releases the factories and user data of finished requests now, not at the next frame's
    // clear.
    loading.clear();
    // Updates may show or hide others: work from a list made first.
    m_UpdateBatch.clear();
    for (auto& [id, ref] : m_Loaded)
        if (EntityLogic* l = ref.Get()) m_UpdateBatch.push_back(l);
    // Visibility is tested just before the call, so an entity hidden by an earlier OnUpdate is
    // passed over. One shown above gets its first OnUpdate in this same frame.
    for (EntityLogic* l : m_UpdateBatch)
        if (l->m_Visible) l->OnUpdate(dt, real);
}

}  // namespace sk
