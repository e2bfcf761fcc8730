// Fixture loading of the store world: each loader takes the records of one
// kind of fixture, puts its component on the configured object and restores
// what was saved.
#include <algorithm>
#include <type_traits>

#include "game/model/SaveReader.h"
#include "game/characters/CustomerManager.h"
#include "game/store/CashierComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/MoneyPileComponent.h"
#include "game/store/OpenUIComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/store/StorageComponent.h"
#include "game/store/VendingMachineComponent.h"
#include "game/world/ChangeLevelComponent.h"
#include "game/services/GameEntry.h"
#include "engine/content/Localization.h"
#include "engine/core/Log.h"
#include "engine/framework/SettingsStore.h"
#include "game/model/Constant.h"
#include "game/characters/EntityExtension.h"
#include "game/model/ItemCapacityModel.h"
#include "game/world/ShoppingGame.h"
#include "game/model/TierRules.h"
#include "game/model/UIFormId.h"

namespace sk::game {

namespace {

// The level's saved upgrade value under `key` (formatted with the level),
// else the starting tier of `family`, read by `start`. A level without that
// family is a configuration error: it is reported and `fallback` is used.
template <class T, class Start>
T SavedOrStartingTier(ShoppingGame& game, const char* key, const char* family, Start start, T fallback) {
    // A saved value wins before the family is looked up, so a missing family is reported only when
    // nothing is saved.
    if (UpgradeItem* saved = game.GetUpgradeItem(key)) {
        // Integer targets go through AsWhole, floating-point ones cast Value directly; if
        // constexpr keeps only the branch that fits T.
        if constexpr (std::is_integral_v<T>) return static_cast<T>(saved->AsWhole());
        else return static_cast<T>(saved->Value);
    }
    const UpgradeConfig* f = game.FindUpgrade(family);
    if (!f) {
        TierRules::ReportMissing(family);
        return fallback;
    }
    return start(*f);
}

}  // namespace

namespace {
// Reuses a component that the object already has, for instance one placed in the scene, so a
// loader does not add a second one beside it.
template <class T>
T* AddOrGet(GameObject& go) {
    if (T* t = go.GetComponent<T>()) return t;
    return go.AddComponent<T>();
}
// The name this engine gives the type of scene objects, used in two warnings.
constexpr const char* kObjectTypeName = "GameObject";
}  // namespace

// One saved list serves two loaders: LoadShelf matches entries by shelf id, LoadCheckstand looks
// for the id -Level. An empty list means nothing saved to both.
std::vector<ItemCapacityModel> ShoppingGame::ReadShelfData() const {
    if (!GameEntry::Setting.Need()) return {};
    return SaveReader::ReadCapacityList(*GameEntry::Setting.Need(), FormatKey(Constant::Setting::ShelfData, Level));
}

// Walks all Storage records, so the Storage member ends up at the last one with both an object and
// an operating position. A record without the position keeps its component, but the member is not
// pointed at it.
void ShoppingGame::LoadStorage() {
    bool any = false;
    for (auto& a : ActivityList) {
        if (a.ActivityType != "Storage") continue;
        any = true;
        GameObject* go = a.TargetObject.Get();
        if (!go) continue;
        auto* storage = AddOrGet<StorageComponent>(*go);
        storage->SourceGoods = a.StorageOutPosition;
        if (!a.StorageOperatePosition) {
            Log::Warning("缺少仓库操作点位配置");
            continue;
        }
        storage->OperatePosition = a.StorageOperatePosition->transform().Position();
        storage->ProgressbarTransform = a.ChargeProgressbar;
        // Without a progress bar this is an empty Ref, and the angle below is then skipped.
        storage->ProgressbarRenderer =
            a.ChargeProgressbar ? Ref<MeshRenderer>(a.ChargeProgressbar->GetComponent<MeshRenderer>()) : Ref<MeshRenderer>();
        if (MeshRenderer* r = storage->ProgressbarRenderer.Get()) r->SetFloat("_Angle", 361);
        Storage = storage;
    }
    if (!any) Log::Warning("缺少仓库触发区域配置");
}

// Per shelf the order is fixed: take the id, hide the goods, show the saved number. The id must be
// known before the saved entries are searched, and hiding must come before showing or the restored
// goods would vanish again.
void ShoppingGame::LoadShelf(bool firstInit) {
    bool any = false;
    auto saved = ReadShelfData();
    for (auto& a : ActivityList) {
        if (a.ActivityType != "Shelf") continue;
        any = true;
        GameObject* go = a.TargetObject.Get();
        if (!go) {
            Log::Warning("缺少展台{}", kObjectTypeName);
            continue;
        }
        auto* shelf = AddOrGet<ShelfComponent>(*go);
        shelf->GoodsList = a.ShelfConfig.GoodsList;
        // The record is not asked for an id; the shelf takes that of the locked function whose
        // target is this same object. If none points here, the component keeps the id it had.
        for (const ActivityConfig* lf : LockedFunctions())
            if (lf->HasLockedFunctionConfig && lf->LockedFunctionConfig.TargetObject.Get() == go) {
                shelf->Id = lf->LockedFunctionConfig.Id;
                break;
            }
        if (firstInit)
            for (auto& g : shelf->GoodsList)
                if (g) g->SetActive(false);
        if (a.ShelfConfig.OperatePosition) shelf->OperatePosition = a.ShelfConfig.OperatePosition->transform().Position();
        shelf->EmptyIcon = a.ShelfConfig.EmptyIcon;
        if (GameObject* icon = shelf->EmptyIcon.Get()) icon->SetActive(false);
        shelf->CapacityLabel = a.ShelfConfig.CapacityLabel;
        if (TextMesh* label = shelf->CapacityLabel.Get()) label->gameObject().SetActive(false);
        for (auto& m : saved)
            if (m.Id == shelf->Id) {
                // Limited to the pieces the shelf has: 8 saved with 6 pieces shows 6, while 3
                // saved shows the first 3. A saved number of zero or less shows none.
                int n = std::min<int>(m.Capacity, static_cast<int>(shelf->GoodsList.size()));
                for (int i = 0; i < n; ++i)
                    if (auto& g = shelf->GoodsList[static_cast<size_t>(i)]) g->SetActive(true);
                break;
            }
        Shelfs.push_back(Ref<ShelfComponent>(shelf));
    }
    if (!any) Log::Warning("缺少展台配置");
    // In levels 1 and 5 the first shelf starts full, whatever was saved for it.
    if ((Level == 1 || Level == 5) && !Shelfs.empty())
        if (ShelfComponent* first = Shelfs.front().Get())
            for (auto& g : first->GoodsList)
                if (g) g->SetActive(true);
}

// Fills in each machine's parts first, then its speed, capacity and panel, which need the id of
// the locked function guarding it. Without the upgrade family no machine is set up at all.
void ShoppingGame::LoadVendingMachine() {
    const UpgradeConfig* family = FindUpgrade("VendingMachineUpgrade");
    if (!family) {
        Log::Warning("缺少自动售货机升级配置");
        return;
    }
    for (auto& a : ActivityList) {
        if (a.ActivityType != "VendingMachine") continue;
        GameObject* go = a.TargetObject.Get();
        if (!go) continue;
        auto* machine = AddOrGet<VendingMachineComponent>(*go);
        machine->MoneyPile = a.VendingMachineConfig.Money;
        if (GameObject* pileObj = machine->MoneyPile.Get()) {
            // The link goes both ways: the machine holds the pile object, and the pile points back
            // to its machine.
            auto* pile = pileObj->AddComponent<MoneyPileComponent>();
            pile->VendingMachineComponent = machine;
        }
        machine->MoneyLabel = a.VendingMachineConfig.Label;
        machine->FullIcon = a.VendingMachineConfig.FullIcon;
        // Without a localization service the key itself is shown as the title.
        if (TextMesh* title = a.VendingMachineConfig.TitleLabel.Get())
            title->Text = GameEntry::Localization.Need() ? GameEntry::Localization->GetString("VendingMachine.Title")
                                                  : std::string("VendingMachine.Title");
        machine->ResetMoney();
        const ActivityConfig* guard = nullptr;
        for (const ActivityConfig* lf : LockedFunctions())
            if (lf->HasLockedFunctionConfig && lf->LockedFunctionConfig.TargetObject.Get() == go) {
                guard = lf;
                break;
            }
        // Saved upgrades are kept per function id, so a machine without a guarding function has no
        // key to look up and gets no upgrade panel either.
        if (!guard) continue;
        int32_t fid = guard->LockedFunctionConfig.Id;
        // Without a save the two values start at opposite ends of the tiers: speeds 1 and 2 with
        // capacities 50 and 100 give a speed of 2 and a capacity of 50.
        const auto& tiers = family->VendingMachineUpgradeConfig;
        if (UpgradeItem* s = GetUpgradeItem(FormatKey(Constant::Setting::VendingMachineSpeed, Level, fid)))
            machine->Speed = static_cast<float>(s->Value);
        else
            machine->Speed = TierRules::LargestValue(tiers, "Speed");
        if (UpgradeItem* c = GetUpgradeItem(FormatKey(Constant::Setting::VendingMachineCapacity, Level, fid)))
            machine->Capacity = c->AsWhole();
        else
            machine->Capacity = static_cast<int64_t>(TierRules::SmallestValue(tiers, "Capacity"));
        auto* zone = AddOrGet<OpenUIComponent>(*go);
        zone->FormId = UIFormId::VendingMachineForm;
        zone->FunctionId = fid;
    }
}

// Makes the target of the first record of this type open the given form. Null means that the
// record or its object is missing; TitlePad accepts that, so the two calls can be chained.
OpenUIComponent* ShoppingGame::TriggerUIForm(const std::string& activityType, int32_t formId) {
    const ActivityConfig* a = FindActivity(activityType);
    if (!a || !a->TargetObject) return nullptr;
    auto* zone = AddOrGet<OpenUIComponent>(*a->TargetObject.Get());
    zone->FormId = formId;
    return zone;
}

namespace {
// A panel's pad says what it opens: its "Label" child shows the panel's title
// (a bare coloured square on the floor told a new player nothing).
void TitlePad(OpenUIComponent* zone, const char* titleKey) {
    if (!zone) return;
    Transform* label = zone->transform().Find("Label");
    // Both the child and its text are optional, and a pad without them keeps its look.
    TextMesh* text = label ? label->gameObject().GetComponent<TextMesh>() : nullptr;
    if (!text) return;
    text->Text = GameEntry::Localization.Need() ? GameEntry::Localization->GetString(titleKey) : std::string(titleKey);
}
}  // namespace

void ShoppingGame::LoadUpgrade() { TitlePad(TriggerUIForm("Upgrade", UIFormId::UpgradeForm), "UI.Upgrade.Title"); }

// Extra money has no tier to start from and defaults to 0. The tips fall back to the smallest
// tier, and to 0 only if the level has no such family.
void ShoppingGame::LoadVipUpgrade() {
    TitlePad(TriggerUIForm("VipUpgrade", UIFormId::VipUpgradeForm), "UI.VipUpgrade.Title");
    UpgradeItem* extra = GetUpgradeItem(Constant::Setting::ExtraMoney);
    ExtraMoney = extra ? extra->AsWhole() : 0;
    VipTips = SavedOrStartingTier<int64_t>(
        *this, Constant::Setting::VipTips, "VipTips",
        [](const UpgradeConfig& f) { return TierRules::SmallestAmount(f.VipTipsConfig, "VipTips"); }, 0);
}

// The fallbacks of 1 apply only if there is neither a saved value nor the upgrade family.
void ShoppingGame::LoadCustomer() {
    CustomerCapacity = SavedOrStartingTier<int32_t>(
        *this, Constant::Setting::CustomerCapacity, "CustomerCapacity",
        [](const UpgradeConfig& f) { return TierRules::SmallestCapacity(f.CustomerCapacityConfig, "CustomerCapacity"); }, 1);
    CustomerSpeed = SavedOrStartingTier<float>(
        *this, Constant::Setting::CustomerSpeed, "CustomerSpeed",
        [](const UpgradeConfig& f) { return TierRules::SmallestSpeed(f.CustomerSpeedConfig, "CustomerSpeed"); }, 1.0f);
    // With nothing saved, the manager keeps the count it already has.
    if (UpgradeItem* vip = GetUpgradeItem(Constant::Setting::VipPopularity))
        CustomerManager->VipCount = static_cast<int32_t>(vip->AsWhole());
}

// Restores the desk and the money lying on it. Checkstand and MoneyPileOnDesk are set before the
// operating position is checked, so the store can reach the desk even if the record stops there;
// restoring the money needs that position.
void ShoppingGame::LoadCheckstand() {
    bool any = false;
    auto saved = ReadShelfData();
    for (auto& a : ActivityList) {
        if (a.ActivityType != "Checkstand") continue;
        any = true;
        GameObject* go = a.TargetObject.Get();
        if (!go) {
            Log::Warning("缺少收银台{}配置", kObjectTypeName);
            continue;
        }
        auto* desk = AddOrGet<CheckstandComponent>(*go);
        Checkstand = desk;
        MoneyPileOnDesk = a.CheckstandConfig.MoneyPileOnDesk;
        MoneyPileComponent* pile = nullptr;
        if (GameObject* pileObj = MoneyPileOnDesk.Get()) {
            pile = pileObj->AddComponent<MoneyPileComponent>();
            pile->CheckstandComponent = desk;
        }
        if (!a.CheckstandConfig.OperatePosition) {
            Log::Warning("缺少收银台操作点位配置");
            continue;
        }
        // All pieces go off first, so exactly the restored number shows, or none when nothing was
        // saved.
        HideAllMoney();
        desk->OperatePosition = a.CheckstandConfig.OperatePosition->transform().Position();
        if (saved.empty()) continue;
        // The desk's entry uses the negated level as its id, which in level 2 is -2; positive ids
        // are thus left to the shelves.
        auto it = std::find_if(saved.begin(), saved.end(), [&](const ItemCapacityModel& m) { return m.Id == -Level; });
        if (it == saved.end()) continue;
        desk->Money = it->Capacity;
        // Whole division: 95 saved at 20 per piece gives 4 pieces, and the remaining 15 show only
        // in the desk's Money. The test for 0 avoids a division by zero.
        int32_t n = SingleMoneyPileAmount != 0 ? it->Capacity / SingleMoneyPileAmount : 0;
        if (GameObject* pileObj = MoneyPileOnDesk.Get()) {
            const auto& pieces = pileObj->Children();
            // Stops at the pieces the pile has, while MoneyIndex below still takes the full count:
            // with n at 30 and 24 pieces, 24 light up and the index is 30.
            for (int32_t i = 0; i < n && i < static_cast<int32_t>(pieces.size()); ++i)
                pieces[static_cast<size_t>(i)]->SetActive(true);
        }
        // A negative saved amount must not lead to a negative index: -30 at 20 per piece gives -1,
        // which becomes 0.
        if (pile) pile->MoneyIndex = n < 0 ? 0 : n;
    }
    if (!any) Log::Warning("缺少收银台触发区域配置");
}

// Shows the cashier if the post is free or its id is unlocked, and hides the figure otherwise. The
// desk is marked as staffed only if LoadCheckstand has set it before.
void ShoppingGame::LoadCashier() {
    for (auto& u : UpgradeList) {
        if (u.UpgradeType != "Cashier") continue;
        if (!u.HasCashierConfig) {
            Log::Warning("缺少收银员配置");
            continue;
        }
        const CashierConfig& c = u.CashierConfig;
        GameObject* figure = c.TargetObject.Get();
        if (c.Price == 0 || IsUnlocked(c.Id)) {
            if (!figure) continue;
            figure->SetActive(true);
            Cashier = AddOrGet<CashierComponent>(*figure);
            if (CheckstandComponent* desk = Checkstand.Get()) desk->CashierTakeon = true;
        } else if (figure) {
            figure->SetActive(false);
        }
    }
}

// Capacity and speed are settled before the first assistant is shown, so Tuning already reports
// them when the characters appear.
void ShoppingGame::LoadAllAssistant() {
    AssistantCapacity = SavedOrStartingTier<int32_t>(
        *this, Constant::Setting::AssistantCapacity, "AssistantCapacity",
        [](const UpgradeConfig& f) { return TierRules::SmallestCapacity(f.AssistantCapacityConfig, "AssistantCapacity"); }, 1);
    AssistantSpeed = SavedOrStartingTier<float>(
        *this, Constant::Setting::AssistantSpeed, "AssistantSpeed",
        [](const UpgradeConfig& f) { return TierRules::SmallestSpeed(f.AssistantSpeedConfig, "AssistantSpeed"); }, 1.0f);
    std::vector<int32_t> ids;
    const UpgradeConfig* a1 = FindUpgrade("Assistant1");
    const UpgradeConfig* a2 = FindUpgrade("Assistant2");
    const UpgradeConfig* a3 = FindUpgrade("Assistant3");
    // Each family keeps its id in its own config block, so the number of the block has to match
    // that of the family. A family the level lacks is left out without a warning.
    if (a1) ids.push_back(a1->AssistantConfig1.Id);
    if (a2) ids.push_back(a2->AssistantConfig2.Id);
    if (a3) ids.push_back(a3->AssistantConfig3.Id);
    ids.push_back(Assistant4Id);
    ids.push_back(Assistant5Id);
    for (int32_t id : ids) LoadAssistant(id);
}

// Two kinds of id meet here: the function id tells whether the assistant is unlocked, the entity
// id which entity is shown. ShowAssistant marks the entity id as used, so each one is shown before
// the next is fetched.
void ShoppingGame::LoadAssistant(int32_t functionId) {
    if (!IsUnlocked(functionId)) return;
    int32_t entityId = Constant::GameData::GetAssistantId();
    // 0 counts as no id, and the assistant is then not shown.
    if (entityId == 0) return;
    auto data = std::make_shared<AssistantData>(entityId);
    // Every assistant starts at the position from AssistantConfig1, whichever function id it
    // belongs to.
    if (GameObject* born = OtherConfig.AssistantConfig1.BornPosition.Get()) data->SetPosition(born->transform().Position());
    EntityExtension::ShowAssistant(GameEntry::Entity.Need(), data);
}

// With several exits the last one stays in ChangeLevelComponent, and only its opening sets off the
// fireworks in OnFunctionUnlocked.
void ShoppingGame::LoadChangeLevel() {
    for (auto& a : ActivityList) {
        if (a.ActivityType != "ChangeLevel") continue;
        GameObject* go = a.TargetObject.Get();
        if (!go) continue;
        auto* exit = go->AddComponent<game::ChangeLevelComponent>();
        exit->TargetLevel = a.ChangeLevelConfig.TargetLevel;
        ChangeLevelComponent = exit;
    }
}

}  // namespace sk::game
