/*
 * Builds one JSON object from the live game, reading the app's services, the open level and the
 * loaded entities in a single pass through MakeStateDump. The same top-level keys are written
 * whether or not a level is open: what is missing becomes null, zero or an empty list, so a reader
 * can tell absence from a renamed key. Small helpers turn state machines, vectors and entity types
 * into plain values. LevelAdFixtures gathers the advert objects for the dump and is also callable
 * on its own, because its order gives them their numbers.
 */
#include "app/StateDump.h"

#include "app/GameApp.h"
#include "game/characters/Assistant.h"
#include "game/characters/CameraFollower.h"
#include "game/characters/Customer.h"
#include "game/characters/CustomerManager.h"
#include "game/characters/Player.h"
#include "game/characters/PlayerMoveState.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/Camera.h"
#include "game/store/AdComponentBase.h"
#include "game/store/CharacterComponent.h"
#include "game/services/MyAndroid.h"
#include "game/services/SimulatedAndroidHost.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/FlyingEntities.h"
#include "game/store/OpenUIComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/store/StorageComponent.h"
#include "game/store/UnlockFunctionComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/services/GameEntry.h"
#include "engine/framework/FormManager.h"
#include "game/world/ShoppingGame.h"
#include "game/guide/NewPlayerGuideComponent.h"
#include "engine/framework/SettingsStore.h"
#include "game/model/Constant.h"

namespace sk::game {

namespace {
// Three bare numbers in braces make a JSON array, so a position reads as [x, y, z] and not as an
// object with named fields.
nlohmann::json Vec(const Vector3& v) { return {v.x, v.y, v.z}; }

// Keeps what follows the last "::", so "sk::game::IdleState" becomes "IdleState"; a name without a
// scope comes back unchanged.
std::string ShortName(std::string n) {
    if (auto c = n.rfind("::"); c != std::string::npos) n = n.substr(c + 2);
    return n;
}

// An empty string means the owner has no live state machine. The destroyed test comes before the
// name is asked for, since an owner can still hold a machine that has ended.
template <class T>
std::string StateOf(T* owner) {
    return owner->Fsm && !owner->Fsm->IsDestroyed() ? ShortName(owner->Fsm->CurrentStateName()) : std::string();
}

// Seconds of game time in the current state.
template <class T>
double StateTimeOf(T* owner) {
    // 0.0 is returned both for a state just entered and for an owner without a live machine; the
    // state name written beside it tells the two apart.
    return owner->Fsm && !owner->Fsm->IsDestroyed() ? owner->Fsm->CurrentStateTime() : 0.0;
}

// Tries the known entity classes one after another, because each keeps its own Data. The result is
// 0 both for a known class whose Data is not set and for a logic class not listed here, so a new
// entity type needs a line here to show its id.
int TypeIdOf(EntityLogic* l) {
    if (auto* c = dynamic_cast<Customer*>(l)) return c->Data ? c->Data->TypeId() : 0;
    if (auto* a = dynamic_cast<Assistant*>(l)) return a->Data ? a->Data->TypeId() : 0;
    if (auto* p = dynamic_cast<PackageEntity*>(l)) return p->Data ? p->Data->TypeId() : 0;
    if (auto* m = dynamic_cast<MoneyEntity*>(l)) return m->Data ? m->Data->TypeId() : 0;
    if (auto* t = dynamic_cast<Tips*>(l)) return t->Data ? t->Data->TypeId() : 0;
    if (auto* v = dynamic_cast<VipLabelEntity*>(l)) return v->Data ? v->Data->TypeId() : 0;
    return 0;
}
}  // namespace

nlohmann::json MakeStateDump(GameApp& app, int64_t frames, const std::vector<std::string>& warnings) {
    nlohmann::json d;
    d["frame"] = frames;
    d["game_time"] = app.engine().clock().Time();
    std::string proc = app.procedures().CurrentProcedureName();
    if (auto colon = proc.rfind("::"); colon != std::string::npos) proc = proc.substr(colon + 2);
    d["procedure"] = proc;
    d["scenes"] = app.scenes().GetLoadedSceneAssetNames();
    nlohmann::json settings = nlohmann::json::object();
    const nlohmann::json stored = app.settings().ToJson();
    // Stored settings may be wrapped in an object with a "value" field. Only that field is kept,
    // so {"value": 5} is dumped as 5, while an entry of another shape is copied whole.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const nlohmann::json& entry = it.value();
        settings[it.key()] = entry.is_object() && entry.contains("value") ? entry["value"] : entry;
    }
    d["settings"] = settings;

    ShoppingGame* game = GameEntry::ShoppingGame;
    d["level"] = game ? game->Level : 0;
    // The player object is built from the character component first; movement and animation are
    // added only if the same object also has a Player component, so those three keys can be absent
    // from a player that is not null.
    if (game && game->MainCharacter.Get()) {
        DefaultCharacter* p = game->MainCharacter.Get();
        d["player"] = {{"money", p->Money},         {"temp_money", p->TempMoney},
                       {"capacity", p->Capacity},   {"max_capacity", p->MaxCapacity},
                       {"charge_speed", p->ChargeSpeed}, {"position", Vec(p->transform().Position())}};
        if (Player* pl = p->GetComponent<Player>()) {
            // The state is named through typeid on the object pointed to, so the pointer has to be
            // tested before it is dereferenced. No current state gives an empty string.
            d["player"]["move_state"] =
                pl->CurrentMoveState ? ShortName(DemangledName(typeid(*pl->CurrentMoveState).name())) : "";
            d["player"]["moving"] = pl->Moving;
            Animator* anim = pl->AnimationController.Get();
            d["player"]["animation"] = anim ? anim->CurrentState() : "";
        }
    } else {
        d["player"] = nullptr;
    }
    // References that no longer resolve are skipped, so a position in this array can differ from
    // the position in Shelfs; use the id to match them. Inactive shelves stay in the list with
    // "active" false.
    nlohmann::json shelves = nlohmann::json::array();
    if (game)
        for (auto& ref : game->Shelfs)
            if (ShelfComponent* s = ref.Get())
                shelves.push_back({{"id", s->Id},
                                   {"active", s->gameObject().ActiveInHierarchy()},
                                   {"goods", s->GoodsCount()},
                                   {"slots", s->Capacity()}});
    d["shelves"] = shelves;
    if (game && game->Checkstand) {
        CheckstandComponent* c = game->Checkstand.Get();
        d["checkstand"] = {{"money", c->Money}, {"cashier_takeon", c->CashierTakeon}, {"player_takeon", c->PlayerTakeon}};
    } else {
        d["checkstand"] = nullptr;
    }
    // Both branches of the conditional must have one type, hence the typed empty vector, which
    // becomes an empty JSON array.
    d["unlocked_functions"] = game ? game->UnlockedFunctions : std::vector<int32_t>{};
    nlohmann::json items = nlohmann::json::object();
    if (game)
        for (auto& [k, v] : game->UpgradeItems) items[k] = v.Value;
    d["upgrade_items"] = items;
    nlohmann::json entities = nlohmann::json::array();
    for (EntityLogic* l : app.entities().GetAllLoadedEntities())
        entities.push_back({{"id", l->EntityId()},
                            {"type_id", TypeIdOf(l)},
                            {"group", l->EntityGroupName()},
                            {"logic", l->LogicTypeName()}});
    d["entities"] = entities;
    nlohmann::json machines = nlohmann::json::array(), zones = nlohmann::json::array();
    if (game) {
        // Activities are told apart by their type string, and an entry is written only when its
        // object still exists and carries the matching component.
        for (const ActivityConfig& a : game->ActivityList) {
            GameObject* go = a.TargetObject.Get();
            if (!go) continue;
            if (a.ActivityType == "VendingMachine")
                if (auto* vm = go->GetComponent<VendingMachineComponent>()) {
                    auto* zone = go->GetComponent<OpenUIComponent>();
                    // The machine's id comes from the OpenUIComponent on the same object, not from
                    // the machine itself; without that component it is written as 0.
                    machines.push_back({{"id", zone ? zone->FunctionId : 0},
                                        {"money", vm->Money},
                                        {"capacity", vm->Capacity},
                                        {"speed", vm->Speed}});
                }
            // Zones are listed whether visible or not, and "shown" says which are active in the
            // hierarchy.
            if (a.ActivityType == "LockedFunction")
                if (auto* u = go->GetComponent<UnlockFunctionComponent>())
                    zones.push_back({{"id", u->Id}, {"price", u->Price}, {"shown", go->ActiveInHierarchy()}});
        }
    }
    d["vending_machines"] = machines;
    d["unlock_zones"] = zones;
    StorageComponent* storage = game ? game->Storage.Get() : nullptr;
    // The storage progress is read back from the ring's material value. A storage without a ring
    // renderer reports angle 0, while a level without a storage reports null.
    MeshRenderer* ring = storage ? storage->ProgressbarRenderer.Get() : nullptr;
    d["storage"] = storage ? nlohmann::json{{"angle", ring ? ring->GetFloat("_Angle") : 0.0f}} : nlohmann::json(nullptr);
    int packages = 0, money = 0;
    for (EntityLogic* l : app.entities().GetAllLoadedEntities()) {
        // The comparison yields 0 or 1, so each sum counts the loaded entities of that class.
        packages += dynamic_cast<PackageEntity*>(l) != nullptr;
        money += dynamic_cast<MoneyEntity*>(l) != nullptr;
    }
    d["in_flight"] = {{"packages", packages}, {"money", money}};
    if (Camera* cam = Camera::Main())
        d["camera"] = {{"position", Vec(cam->transform().Position())}, {"fov", cam->FieldOfView}};
    else
        d["camera"] = nullptr;
    nlohmann::json customers = nlohmann::json::array(), assistants = nlohmann::json::array();
    for (EntityLogic* l : app.entities().GetAllLoadedEntities()) {
        if (auto* c = dynamic_cast<Customer*>(l)) {
            // The target may be unset or gone, so it is resolved once and tested. Both branches
            // are wrapped as JSON because an integer and null share no common type.
            ShelfComponent* shelf = c->TargetShelf.Get();
            customers.push_back({{"id", c->EntityId()},
                                 {"vip", c->IsVip()},
                                 {"state", StateOf(c)},
                                 {"state_time", StateTimeOf(c)},
                                 {"capacity", c->Capacity},
                                 {"target_shelf", shelf ? nlohmann::json(shelf->Id) : nlohmann::json(nullptr)},
                                 {"position", Vec(c->transform().Position())}});
        } else if (auto* a = dynamic_cast<Assistant*>(l)) {
            assistants.push_back({{"id", a->EntityId()},
                                  {"state", StateOf(a)},
                                  {"state_time", StateTimeOf(a)},
                                  {"capacity", a->Capacity},
                                  {"position", Vec(a->transform().Position())}});
        }
    }
    d["customers"] = customers;
    d["assistants"] = assistants;
    nlohmann::json forms = nlohmann::json::array();
    if (GameEntry::UI.Need())
        for (FormLogic* f : GameEntry::UI->GetAllLoadedUIForms()) {
            std::string name = f->UIFormAssetName();
            // Keeps the part after the last slash, so "UI/Forms/Shop" becomes "Shop". When there
            // is no slash, npos + 1 wraps to 0 and the whole name is kept.
            forms.push_back(name.substr(name.rfind('/') + 1));
        }
    d["forms"] = forms;
    // The spawn tick and the wall-clock time of the last spawn tell a stalled
    // spawner (no free stocked shelf) from one that never ran.
    d["customer_manager"] = game ? nlohmann::json{{"vip_count", game->CustomerManager->VipCount},
                                                  {"tick", game->CustomerManager->Tick()},
                                                  {"last_spawn_time_ms", game->CustomerManager->LastRefreshTime()},
                                                  {"customers", game->CustomerManager->CustomerEntities.size()}}
                                 : nlohmann::json(nullptr);
    {
        // Progress comes from the saved settings and is reported even with no level open, whereas
        // the state, the running flag and the arrow need the guide component. Read "running"
        // together with "state": only the former asks for a live state machine.
        NewPlayerGuideComponent* guide = game ? game->GetComponent<NewPlayerGuideComponent>() : nullptr;
        nlohmann::json g;
        g["state"] = guide ? guide->FsmState : std::string();
        g["progress"] = app.settings().GetInt(Constant::Setting::GuideProgress, 0);
        g["running"] = guide && guide->LiveFsm() != nullptr;
        // Null means there is no guide or the guide points nowhere at present.
        g["arrow_target"] = guide && guide->ArrowTarget() ? Vec(*guide->ArrowTarget()) : nlohmann::json(nullptr);
        d["guide"] = g;
    }
    nlohmann::json ads = nlohmann::json::array();
    for (AdComponentBase* ad : LevelAdFixtures())
        ads.push_back({{"kind", ad->Kind()},
                       {"name", ad->gameObject().name()},
                       {"timer", ad->RequestTimer()},
                       {"resting", ad->Resting()},
                       {"shown", ad->Shown()}});
    d["ads"] = ads;
    nlohmann::json host = {{"kind", MyAndroid::Host().Name()},
                           {"pending_videos", MyAndroid::PendingReasons()},
                           {"last_calls", std::vector<std::string>(MyAndroid::LastCalls().begin(), MyAndroid::LastCalls().end())}};
    // The "simulated" key exists only when the app runs with a simulated host, so its absence is
    // meaningful. The page is an enum and is written as its number.
    if (SimulatedAndroidHost* sim = app.simulatedHost())
        host["simulated"] = {{"video_playing", sim->VideoPlaying()},
                             {"video_seconds_left", sim->VideoSecondsLeft()},
                             {"videos_watched", sim->VideosWatched()},
                             {"videos_closed_early", sim->VideosClosedEarly()},
                             {"banner", sim->BannerShown()},
                             {"dialog", sim->DialogShown()},
                             {"page", static_cast<int>(sim->OpenPage())}};
    d["host"] = host;
    d["warnings"] = warnings;
    return d;
}

// Goes through scenes and their roots in order and appends to one list, so adding, removing or
// reordering objects in a scene renumbers the adverts after them. Without an engine the list is
// empty.
std::vector<AdComponentBase*> LevelAdFixtures() {
    std::vector<AdComponentBase*> out;
    Engine* engine = Engine::TryGet();
    if (!engine) return out;
    for (Scene* s : engine->Scenes()) {
        // Objects in the persistent scene do not belong to the level, and counting them would
        // shift the numbering.
        if (s == &engine->PersistentScene()) continue;
        for (auto& root : s->RootObjects())
            if (root->IsAlive())
                root->GetComponentsInChildren<AdComponentBase>(out, true);
    }
    return out;
}

}  // namespace sk::game
