#include "game/world/AutoSaveComponent.h"

#include "game/store/CheckstandComponent.h"
#include "game/store/ShelfComponent.h"
#include "game/services/GameEntry.h"
#include "engine/framework/SettingsStore.h"
#include "game/model/Constant.h"
#include "game/model/ItemCapacityModel.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

void AutoSaveComponent::LateUpdate() {
    ++m_Tick;
    if (SaveInterval > 0 && m_Tick % SaveInterval == 0) {
        SaveUserData();
        return;
    }
    // Desk money is money the save holds: a change goes into the same
    // end-of-frame commit as the purse change that collected it or the
    // customer payment that raised it, so a quit or a crash can neither
    // duplicate nor lose it.
    if (DeskMoneyChanged()) SaveUserData();
}

void AutoSaveComponent::Start() {
    // The desk as the level loaded it is what the save already holds.
    ShoppingGame* game = GameEntry::ShoppingGame;
    if (CheckstandComponent* desk = game ? game->Checkstand.Get() : nullptr) m_SavedDesk = desk->Money;
}

bool AutoSaveComponent::DeskMoneyChanged() const {
    ShoppingGame* game = GameEntry::ShoppingGame;
    CheckstandComponent* desk = game ? game->Checkstand.Get() : nullptr;
    if (!desk) return false;
    return m_SavedDesk ? *m_SavedDesk != desk->Money : desk->Money != 0;
}

void AutoSaveComponent::SaveUserData() {
    ShoppingGame* game = GameEntry::ShoppingGame;
    if (!game || !GameEntry::Setting.Need()) return;
    m_List.clear();
    for (auto& shelfRef : game->Shelfs)
        if (ShelfComponent* shelf = shelfRef.Get()) m_List.push_back({shelf->Id, shelf->GoodsCount()});
    // A level without a checkstand has no desk money to keep.
    if (CheckstandComponent* desk = game->Checkstand.Get()) {
        m_List.push_back({-game->Level, desk->Money});
        m_SavedDesk = desk->Money;
    }
    if (m_KeyLevel != game->Level) {
        m_Key = FormatKey(Constant::Setting::ShelfData, game->Level);
        m_KeyLevel = game->Level;
        m_HasWritten = false;
    }
    // Nothing changed since the last write (and the save still holds it):
    // writing the same text again would only cost a commit.
    SettingsStore& store = *GameEntry::Setting;
    if (m_HasWritten && m_List == m_Written && store.TypeOf(m_Key) == SettingsStore::ValueType::Json) return;
    store.SetObject(m_Key, m_List);
    m_Written = m_List;
    m_HasWritten = true;
}

}  // namespace sk::game
