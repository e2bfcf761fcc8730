/*
 * Runs a store level from start to teardown. Awake publishes the store, subscribes to unlock
 * events and calls Init, which restores the saved state and runs the fixture loaders; Update then
 * drives customers and particles, and OnDestroy withdraws what Awake published. UnlockedFunctions
 * and UpgradeItems are filled early and read by later loaders, so the order of calls in Init
 * matters. Unlocking during play goes through UnlockFunction, which records the id, saves the list
 * and plays the effects.
 */
#include "game/world/ShoppingGame.h"

#include "engine/nav/NavWorld.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "game/characters/CameraFollower.h"
#include "game/characters/CustomerManager.h"
#include "game/store/CashierComponent.h"
#include "game/store/CharacterComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/store/StorageComponent.h"
#include "game/store/ParticleManager.h"
#include "game/store/ShelfComponent.h"
#include "game/store/UnlockFunctionComponent.h"
#include "game/services/GameEntry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/framework/SettingsStore.h"
#include "game/services/Extensions.h"
#include "game/world/AutoSaveComponent.h"
#include "game/world/ChangeLevelComponent.h"
#include "game/model/FunctionUnlockedEvent.h"
#include "game/model/StoreLevel.h"
#include "engine/framework/EventBus.h"
#include "game/model/Constant.h"
#include "game/model/SaveReader.h"
#include "game/model/TierRules.h"

namespace sk::game {

// The customer manager exists from construction on, because LoadCustomer writes to it during Init
// and Update uses it unconditionally. The type needs the game:: prefix since the member has the
// same name.
ShoppingGame::ShoppingGame() : CustomerManager(std::make_unique<game::CustomerManager>()) {}
// Defaulted here and not in the header, since the unique_ptr members need the complete manager
// types to delete them.
ShoppingGame::~ShoppingGame() = default;

// Binds the level-data fields to their names. The fields filled while the level loads are left
// out, as the loaders set them.
void ShoppingGame::Reflect(FieldList<ShoppingGame>& f) {
    f("MainCharacterObject", &ShoppingGame::MainCharacterObject)("ActivityList", &ShoppingGame::ActivityList)(
        "UpgradeList", &ShoppingGame::UpgradeList)("OtherConfig", &ShoppingGame::OtherConfig)(
        "GoodsFlySpeed", &ShoppingGame::GoodsFlySpeed)("SingleMoneyPileAmount", &ShoppingGame::SingleMoneyPileAmount)(
        "MachineMoneySpeed", &ShoppingGame::MachineMoneySpeed)("UnlockParticle", &ShoppingGame::UnlockParticle)(
        "Level", &ShoppingGame::Level)("CustomerAnimationSpeed", &ShoppingGame::CustomerAnimationSpeed)(
        "GoodsPrice", &ShoppingGame::GoodsPrice)("PlayerMoveAnimationSpeed", &ShoppingGame::PlayerMoveAnimationSpeed)(
        "YanHua", &ShoppingGame::YanHua)("VipBagMaterial", &ShoppingGame::VipBagMaterial)(
        "BackPosition", &ShoppingGame::BackPosition)("StorageTriggerParticle", &ShoppingGame::StorageTriggerParticle);
}

void ShoppingGame::Awake() {
    // Both pointers are published before Init, so that components created by the loaders can
    // already reach the store.
    GameEntry::ShoppingGame = this;
    GameEntry::Store = this;
    StoreLevel::Open(*this, Level);
    m_ParticleManager = std::make_unique<game::ParticleManager>();
    // Hands over the transform the camera follows, or null when the camera has no follower or the
    // follower has no target.
    m_ParticleManager->FollowTargetOf = [](Camera& cam) -> Transform* {
        auto* follower = cam.GetComponent<CameraFollower>();
        GameObject* target = follower ? follower->Target.Get() : nullptr;
        return target ? &target->transform() : nullptr;
    };
    GameEntry::ParticleManager = m_ParticleManager.get();
    // The handler captures this, so OnDestroy has to unsubscribe with the token kept here.
    if (EventBus* events = GameEntry::Event.Need())
        m_UnlockToken = events->Subscribe<FunctionUnlockedEvent>(
            FunctionUnlockedEvent::EventId(),
            [this](const void*, const FunctionUnlockedEvent& e) { OnFunctionUnlocked(e.Target.Get()); });
    Init();
    if (!GetComponent<AutoSaveComponent>()) gameObject().AddComponent<AutoSaveComponent>();
}

void ShoppingGame::OnDestroy() {
    // A global pointer is cleared only while it still points at this store. If another store has
    // published itself in the meantime, its registration must survive this teardown.
    if (GameEntry::ShoppingGame == this) GameEntry::ShoppingGame = nullptr;
    if (GameEntry::Store == this) GameEntry::Store = nullptr;
    StoreLevel::Close(*this);
    if (m_UnlockToken != 0 && GameEntry::Event.Need()) GameEntry::Event->Unsubscribe(FunctionUnlockedEvent::EventId(), m_UnlockToken);
    m_UnlockToken = 0;
    if (GameEntry::ParticleManager == m_ParticleManager.get()) GameEntry::ParticleManager = nullptr;
}

// The order carries dependencies. LoadPlayer sets MainCharacter before LoadUserData fills its
// purse; LoadUserData reads the UpgradeItems that later loaders query; LoadLockedFunctions builds
// the list behind IsUnlocked, which the cashier and assistant loaders ask; and LoadCheckstand sets
// the desk that LoadCashier marks as staffed.
void ShoppingGame::Init() {
    IslandComponent::Init();
    if (GameEntry::Setting.Need()) GameEntry::Setting->SetInt(Constant::Setting::CurrentLevel, Level);
    // LoadAllAssistant takes three ids from upgrade records and adds these two, which are computed
    // from the level: level 3 gives 300001 and 300002.
    Assistant4Id = Level * 100000 + 1;
    Assistant5Id = Level * 100000 + 2;
    Constant::GameData::GenerateAssistantId();
    LoadPlayer();
    LoadUserData();
    LoadLockedFunctions();
    LoadStorage();
    LoadShelf(true);
    LoadVendingMachine();
    LoadUpgrade();
    LoadVipUpgrade();
    LoadCustomer();
    LoadCheckstand();
    LoadCashier();
    LoadAllAssistant();
    LoadChangeLevel();
    // Stays hidden until OnFunctionUnlocked sees the level exit open.
    if (GameObject* y = YanHua.Get()) y->SetActive(false);
    // The level's fixtures are all in place now: walk on a mesh baked from them,
    // not on one baked while the scene was still being built.
    if (NavWorld* nav = NavWorld::TryGet()) {
        std::string why;
        if (!nav->BakeLoadedScenes(&why)) Log::Warning("navigation: the level gives no mesh: {}", why);
    }
}

void ShoppingGame::Update() {
    CustomerManager->Update();
    if (GameEntry::ParticleManager) GameEntry::ParticleManager->Update();
}

void ShoppingGame::LoadPlayer() {
    GameObject* player = MainCharacterObject.Get();
    MainCharacter = player ? player->GetComponent<DefaultCharacter>() : nullptr;
    if (!MainCharacter) Log::Warning("The store world has no player with a DefaultCharacter (MainCharacterObject).");
    // Only an arrival from a higher-numbered level moves the player: entering level 1 from level 2
    // does, entering level 2 from level 1 keeps the scene's position.
    if (player && BackPosition && Level < GameEntry::FromLevel)
        player->transform().SetPosition(BackPosition->transform().Position());
}

const UpgradeConfig* ShoppingGame::FindUpgrade(const std::string& type) const {
    for (auto& u : UpgradeList)
        if (u.UpgradeType == type) return &u;
    return nullptr;
}

const ActivityConfig* ShoppingGame::FindActivity(const std::string& type) const {
    for (auto& a : ActivityList)
        if (a.ActivityType == type) return &a;
    return nullptr;
}

void ShoppingGame::LoadUserData() {
    SettingsStore* store = GameEntry::Setting.Need();
    if (!store) return;
    if (MainCharacter) {
        int64_t money = SaveReader::ReadMoney(*store, Constant::Setting::UserMoney);
        // A saved purse is applied only while the character has no money yet. TempMoney gets the
        // same amount, so the two start out equal.
        if (money > 0 && MainCharacter->Money == 0) {
            MainCharacter->Money = money;
            MainCharacter->TempMoney = money;
        }
    }
    // Read before the player check below, so the later loaders find the saved upgrades even in a
    // scene without a player.
    UpgradeItems = SaveReader::ReadUpgradeItems(*store, FormatKey(Constant::Setting::UpgradeItem, Level));
    if (!MainCharacter) return;
    float charge = SaveReader::ReadChargeSpeed(*store, Constant::Setting::ChargeSpeed);
    // Zero counts as nothing saved, here and for the capacity below, and the starting tier takes
    // its place.
    if (charge == 0) charge = TierRules::StartingChargeSpeed(FindUpgrade("Storage"));
    MainCharacter->ChargeSpeed = charge;
    int32_t capacity = SaveReader::ReadCapacity(*store, Constant::Setting::MaxCapacity);
    if (capacity == 0) capacity = TierRules::StartingPlayerCapacity(FindUpgrade("PlayerCapacity"));
    MainCharacter->MaxCapacity = capacity;
}

// The pointers refer to elements of ActivityList, so they hold only as long as that list is not
// changed.
std::vector<const ActivityConfig*> ShoppingGame::LockedFunctions() const {
    std::vector<const ActivityConfig*> out;
    for (auto& a : ActivityList)
        if (a.ActivityType == "LockedFunction") out.push_back(&a);
    return out;
}

bool ShoppingGame::IsUnlocked(int32_t id) const {
    return std::find(UnlockedFunctions.begin(), UnlockedFunctions.end(), id) != UnlockedFunctions.end();
}

// Works in two passes: the first completes the list of unlocked ids, the second sets each zone to
// match it. The second pass asks IsUnlocked, so the free functions have to be in the list by then.
void ShoppingGame::LoadLockedFunctions() {
    if (GameEntry::Setting.Need())
        UnlockedFunctions =
            SaveReader::ReadIdList(*GameEntry::Setting.Need(), FormatKey(Constant::Setting::UnlockedFunctions, Level));
    // A price of 0 means unlocked from the start. These ids are appended even if the saved list
    // has them, hence the duplicate removal: saved 5, 7 with a free 5 becomes 5, 7, 5 and then
    // holds 5 once.
    for (const ActivityConfig* a : LockedFunctions())
        if (a->HasLockedFunctionConfig && a->LockedFunctionConfig.Price == 0)
            UnlockedFunctions.push_back(a->LockedFunctionConfig.Id);
    SaveReader::RemoveDuplicates(UnlockedFunctions);

    for (const ActivityConfig* a : LockedFunctions()) {
        if (!a->HasLockedFunctionConfig) {
            Log::Warning("缺少解锁功能配置");
            continue;
        }
        const LockedFunctionConfig& cfg = a->LockedFunctionConfig;
        GameObject* zone = a->TargetObject.Get();
        if (zone) {
            for (BoxCollider* box : zone->GetComponents<BoxCollider>()) {
                // A trigger keeps its footprint and gets a height of 5, while a solid box is
                // switched off and so no longer collides.
                if (box->IsTrigger) box->Size = {box->Size.x, 5.0f, box->Size.z};
                else box->SetEnabled(false);
            }
            auto* unlock = zone->GetComponent<UnlockFunctionComponent>();
            if (!unlock) unlock = zone->AddComponent<UnlockFunctionComponent>();
            unlock->Id = cfg.Id;
            unlock->Price = cfg.Price;
            unlock->PriceLabel = cfg.PriceLabel;
        }
        // Hidden first and shown again only if unlocked, so the target of a locked function ends
        // up hidden whatever the scene had.
        if (GameObject* target = cfg.TargetObject.Get()) target->SetActive(false);
        if (IsUnlocked(cfg.Id)) {
            if (zone) zone->SetActive(false);
            if (GameObject* target = cfg.TargetObject.Get()) target->SetActive(true);
            for (auto& h : cfg.HideObjects)
                if (h) h->SetActive(false);
            // Runs for each unlocked zone in list order, so the last one with a usable marker
            // makes the final camera change.
            if (zone) ChangeCameraView(zone);
        } else {
            if (zone) zone->SetActive(true);
            for (auto& h : cfg.HideObjects)
                if (h) h->SetActive(true);
            if (TextMesh* label = cfg.PriceLabel.Get())
                label->Text = Extensions::FormatNumber(cfg.Price, 1) + Constant::GameData::DollarLabelText;
        }
    }
}

// Saves the id before looking for its record, so an id without one is still stored but has no
// visible effect. For a known id it spawns the particle, changes the camera view and fills the
// shelf carrying that id. The active state of the zone and the target is not touched here.
void ShoppingGame::UnlockFunction(int32_t id) {
    // A second call with the same id adds no duplicate, but it repeats the save and the effects.
    if (!IsUnlocked(id)) UnlockedFunctions.push_back(id);
    if (GameEntry::Setting.Need())
        GameEntry::Setting->SetObject(FormatKey(Constant::Setting::UnlockedFunctions, Level), UnlockedFunctions);
    const ActivityConfig* found = nullptr;
    for (const ActivityConfig* a : LockedFunctions())
        if (a->HasLockedFunctionConfig && a->LockedFunctionConfig.Id == id) {
            found = a;
            break;
        }
    if (!found) return;
    GameObject* target = found->LockedFunctionConfig.TargetObject.Get();
    if (UnlockParticle && target && GameEntry::Resource.Need()) {
        ContentLoader loader(*GameEntry::Resource.Need());
        if (GameObject* copy = loader.Clone(UnlockParticle.Get(), &target->transform()))
            copy->transform().SetPosition(target->transform().Position());
    }
    if (GameObject* zone = found->TargetObject.Get()) ChangeCameraView(zone);
    // LoadShelf gave each shelf the id of the locked function that guards it, which is what makes
    // this match possible.
    for (auto& shelfRef : Shelfs) {
        ShelfComponent* shelf = shelfRef.Get();
        if (!shelf || shelf->Id != id) continue;
        for (auto& g : shelf->GoodsList)
            if (g) g->SetActive(true);
        break;
    }
}

// Returns a snapshot: later changes to the store's fields do not reach a copy already handed out,
// so callers must ask again.
StoreTuning ShoppingGame::Tuning() const {
    StoreTuning t;
    t.Level = Level;
    t.GoodsFlySpeed = GoodsFlySpeed;
    t.SingleMoneyPileAmount = SingleMoneyPileAmount;
    t.MachineMoneySpeed = MachineMoneySpeed;
    t.GoodsPrice = GoodsPrice;
    t.ExtraMoney = ExtraMoney;
    t.VipTips = VipTips;
    t.CustomerAnimationSpeed = CustomerAnimationSpeed;
    t.PlayerMoveAnimationSpeed = PlayerMoveAnimationSpeed;
    t.CustomerSpeed = CustomerSpeed;
    t.CustomerCapacity = CustomerCapacity;
    t.AssistantSpeed = AssistantSpeed;
    t.AssistantCapacity = AssistantCapacity;
    return t;
}

DefaultCharacter* ShoppingGame::Player() const { return MainCharacter.Get(); }
CheckstandComponent* ShoppingGame::Desk() const { return Checkstand.Get(); }
CashierComponent* ShoppingGame::DeskCashier() const { return Cashier.Get(); }
StorageComponent* ShoppingGame::GoodsStorage() const { return Storage.Get(); }

const LockedFunctionConfig* ShoppingGame::FindLockedFunction(int32_t id) const {
    for (const ActivityConfig* a : LockedFunctions())
        if (a->HasLockedFunctionConfig && a->LockedFunctionConfig.Id == id) return &a->LockedFunctionConfig;
    return nullptr;
}

// Puts the level into the key before the lookup. Null means nothing is saved under it, and callers
// then use a starting tier or a default.
UpgradeItem* ShoppingGame::GetUpgradeItem(const std::string& key) {
    auto it = UpgradeItems.find(FormatKey(key, Level, Level));
    return it == UpgradeItems.end() ? nullptr : &it->second;
}

void ShoppingGame::SaveUpgradeItems() {
    if (GameEntry::Setting.Need()) GameEntry::Setting->SetObject(FormatKey(Constant::Setting::UpgradeItem, Level), UpgradeItems);
}

// Reads the view from the scene: the name of the first child under the "ChangeView" marker is the
// number. A child named "12.5" passes on 12.5; "12 far" passes on 12, since parsing stops at the
// first character that does not fit; "far" is reported and changes nothing.
void ShoppingGame::ChangeCameraView(GameObject* targetObject) {
    if (!targetObject) return;
    Transform* marker = Extensions::FindChildByChild(&targetObject->transform(), "ChangeView");
    if (!marker || marker->ChildCount() == 0) return;
    const std::string& text = marker->GetChild(0)->name();
    char* end = nullptr;
    float view = std::strtof(text.c_str(), &end);
    // strtof leaves end at the start of the text when it could read no number, which tells a
    // failed parse from a real 0.
    if (end == text.c_str()) {
        Log::Warning("The ChangeView marker of '{}' is not a number: '{}'.", targetObject->name(), text);
        return;
    }
    if (GameObject* cam = Engine::Get().FindWithTag("MainCamera"))
        if (auto* follower = cam->GetComponent<CameraFollower>()) follower->ChangeView(view);
}

// The level exit opening sets off the fireworks.
void ShoppingGame::OnFunctionUnlocked(const GameObject* target) {
    game::ChangeLevelComponent* exit = ChangeLevelComponent.Get();
    GameObject* fireworks = YanHua.Get();
    // The target is compared by address, so other unlocks pass without effect, as does an event
    // that comes before LoadChangeLevel has set the exit.
    if (!exit || !fireworks || target != &exit->gameObject()) return;
    fireworks->SetActive(true);
    if (fireworks->transform().ChildCount() > 0)
        if (auto* ps = fireworks->transform().GetChild(0)->gameObject().GetComponent<ParticleSystem>()) ps->Play();
}

// Switches off the pieces and not the pile itself, so that single pieces can be turned on again,
// as LoadCheckstand does.
void ShoppingGame::HideAllMoney() {
    if (GameObject* pile = MoneyPileOnDesk.Get())
        for (auto& ch : pile->Children()) ch->SetActive(false);
}

}  // namespace sk::game
