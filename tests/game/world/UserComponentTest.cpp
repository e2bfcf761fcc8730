/*
 * Takes one user record from first run through the sound switch, the new-player flag and a clear,
 * checking both the JSON kept under Setting.User and the number of change events.
 */
#include <gtest/gtest.h>

#include "game/services/GameEntry.h"
#include "support/TestWorld.h"
#include "game/world/UserComponent.h"
#include "game/model/UserDataChangedEvent.h"

using namespace sk;
using namespace sk::game;

TEST(UserRecord, FreshInstallThenSwitchesAndClear) {
    test::TestWorld w;
    GameObject* go = w.engine.PersistentScene().CreateGameObject("User");
    auto* user = go->AddComponent<UserComponent>();
    user->Init();
    EXPECT_TRUE(user->GetSoundSwitch());
    EXPECT_TRUE(user->IsNewPlayer());
    // Init serves the defaults without storing them, so the setting stays absent until a switch is
    // first changed.
    EXPECT_FALSE(w.settings->HasSetting("Setting.User"));

    int events = 0;
    w.events.Subscribe(UserDataChangedEvent::EventId(), [&](const void* sender, const EventArgs&) {
        EXPECT_EQ(sender, user);
        ++events;
    });
    user->CloseSound();
    EXPECT_EQ(*w.settings->GetJson("Setting.User"), (nlohmann::json{{"IsSoundOn", false}, {"IsNewPlayer", true}}));
    user->OpenSound();
    w.Step(1);
    EXPECT_EQ(events, 2);
    user->SetOldPlayer();
    user->Clear();  // the default record, written without an event
    w.Step(1);
    // Two events from closing and opening the sound plus one from SetOldPlayer make 3.
    EXPECT_EQ(events, 3);
    EXPECT_EQ(*w.settings->GetJson("Setting.User"), (nlohmann::json{{"IsSoundOn", true}, {"IsNewPlayer", true}}));

    // A record that does not read as one gives the default.
    w.settings->SetString("Setting.User", "not an object");
    EXPECT_TRUE(user->GetUser().IsNewPlayer);
}
