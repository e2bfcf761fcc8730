/*
 * Init loads the stored record into one member, and the accessors read that copy, so before Init
 * they report the defaults of UserSetting.
 */
#pragma once
// The user record, kept in memory and written at every change.
#include <optional>

#include "engine/core/Component.h"
#include "game/model/UserSetting.h"

namespace sk::game {

class UserComponent : public Component {
public:
    void Init() { userSetting = GetUser(); }
    // The reference is bound to the member itself, so it shows later changes too.
    const UserSetting& Data() const { return userSetting; }
    UserSetting GetUser() const;
    bool GetSoundSwitch() const { return userSetting.IsSoundOn; }
    void OpenSound();
    void CloseSound();
    void Save(bool msg);
    void Clear();
    bool IsNewPlayer() const { return userSetting.IsNewPlayer; }
    void SetOldPlayer();
    const char* TypeName() const override { return "UserComponent"; }

    UserSetting userSetting;
};

}  // namespace sk::game
