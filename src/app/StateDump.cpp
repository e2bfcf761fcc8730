#include "app/StateDump.h"

#include "app/GameApp.h"
#include "characters/Assistant.h"
#include "characters/Customer.h"
#include "fixtures/CharacterComponent.h"
#include "fixtures/CheckstandComponent.h"
#include "fixtures/FlyingEntities.h"
#include "fixtures/OpenUIComponent.h"
#include "fixtures/ShelfComponent.h"
#include "fixtures/StorageComponent.h"
#include "fixtures/UnlockFunctionComponent.h"
#include "fixtures/VendingMachineComponent.h"
#include "flow/GameEntry.h"
#include "world/ShoppingGame.h"

namespace sk::game {

namespace {
nlohmann::json Vec(const Vector3& v) { return {v.x, v.y, v.z}; }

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
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const nlohmann::json& entry = it.value();
        settings[it.key()] = entry.is_object() && entry.contains("value") ? entry["value"] : entry;
    }
    d["settings"] = settings;

    ShoppingGame* game = GameEntry::ShoppingGame;
    d["level"] = game ? game->Level : 0;
    if (game && game->MainCharacter) {
        DefaultCharacter* p = game->MainCharacter;
        d["player"] = {{"money", p->Money},         {"temp_money", p->TempMoney},
                       {"capacity", p->Capacity},   {"max_capacity", p->MaxCapacity},
                       {"charge_speed", p->ChargeSpeed}, {"position", Vec(p->transform().Position())}};
    } else {
        d["player"] = nullptr;
    }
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
        for (const ActivityConfig& a : game->ActivityList) {
            GameObject* go = a.TargetObject.Get();
            if (!go) continue;
            if (a.ActivityType == "VendingMachine")
                if (auto* vm = go->GetComponent<VendingMachineComponent>()) {
                    auto* zone = go->GetComponent<OpenUIComponent>();
                    machines.push_back({{"id", zone ? zone->FunctionId : 0},
                                        {"money", vm->Money},
                                        {"capacity", vm->Capacity},
                                        {"speed", vm->Speed}});
                }
            if (a.ActivityType == "LockedFunction")
                if (auto* u = go->GetComponent<UnlockFunctionComponent>())
                    zones.push_back({{"id", u->Id}, {"price", u->Price}, {"shown", go->ActiveInHierarchy()}});
        }
    }
    d["vending_machines"] = machines;
    d["unlock_zones"] = zones;
    StorageComponent* storage = game ? game->Storage.Get() : nullptr;
    MeshRenderer* ring = storage ? storage->ProgressbarRenderer.Get() : nullptr;
    d["storage"] = storage ? nlohmann::json{{"angle", ring ? ring->GetFloat("_Angle") : 0.0f}} : nlohmann::json(nullptr);
    int packages = 0, money = 0;
    for (EntityLogic* l : app.entities().GetAllLoadedEntities()) {
        packages += dynamic_cast<PackageEntity*>(l) != nullptr;
        money += dynamic_cast<MoneyEntity*>(l) != nullptr;
    }
    d["in_flight"] = {{"packages", packages}, {"money", money}};
    d["warnings"] = warnings;
    return d;
}

}  // namespace sk::game
