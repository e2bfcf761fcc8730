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
    if (SaveInterval > 0 && m_Tick % SaveInterval == 0) SaveUserData();
}

void AutoSaveComponent::SaveUserData() {
    ShoppingGame* game = GameEntry::ShoppingGame;
    if (!game || !GameEntry::Setting) return;
    std::vector<ItemCapacityModel> list;
    for (auto& shelfRef : game->Shelfs)
        if (ShelfComponent* shelf = shelfRef.Get()) list.push_back({shelf->Id, shelf->GoodsCount()});
    // A level without a checkstand has no desk money to keep.
    if (CheckstandComponent* desk = game->Checkstand.Get()) list.push_back({-game->Level, desk->Money});
    GameEntry::Setting->SetObject(FormatKey(Constant::Setting::ShelfData, game->Level), list);
}

}  // namespace sk::game
