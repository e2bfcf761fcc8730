/*
 * Each change is made to the in-memory record first and then passed to Save, which writes the
 * whole record to the settings store and can announce it on the event bus.
 */
#include "game/world/UserComponent.h"

#include "game/services/GameEntry.h"
#include "engine/framework/EventBus.h"
#include "engine/framework/SettingsStore.h"
#include "game/model/Constant.h"
#include "game/model/SaveReader.h"
#include "game/model/UserDataChangedEvent.h"

namespace sk::game {

UserSetting UserComponent::GetUser() const {
    // Without a settings store the caller gets a default record, not an error.
    if (GameEntry::Setting.Need()) return SaveReader::ReadUser(*GameEntry::Setting.Need(), Constant::Setting::UserSetting);
    return UserSetting{};
}

void UserComponent::OpenSound() {
    userSetting.IsSoundOn = true;
    Save(true);
}

void UserComponent::CloseSound() {
    userSetting.IsSoundOn = false;
    Save(true);
}

void UserComponent::Save(bool msg) {
    if (GameEntry::Setting.Need()) GameEntry::Setting->SetObject(Constant::Setting::UserSetting, userSetting);
    if (msg && GameEntry::Event.Need()) GameEntry::Event->Fire(this, std::make_shared<UserDataChangedEvent>());
}

void UserComponent::Clear() {
    userSetting = UserSetting{};
    // Passing false stores the reset record without firing UserDataChangedEvent.
    Save(false);
}

void UserComponent::SetOldPlayer() {
    userSetting.IsNewPlayer = false;
    Save(true);
}

}  // namespace sk::game
