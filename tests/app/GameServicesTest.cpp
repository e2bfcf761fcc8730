// The one wiring: every slot the game reaches is filled, the registry is
// emptied again when the wiring ends, and a slot used while empty is loud.
#include <gtest/gtest.h>

#include <functional>

#include "app/GameServices.h"
#include "engine/core/Log.h"
#include "game/services/GameEntry.h"

using namespace sk;
using namespace sk::game;

namespace {

struct SlotCase {
    const char* name;
    std::function<bool()> filled;
};

// The slots of the services every run has; the open level's slots are not
// among them (see GameEntry.h).
const SlotCase kServiceSlots[] = {
    {"Base", [] { return GameEntry::Base != nullptr; }},
    {"DataTable", [] { return GameEntry::DataTable != nullptr; }},
    {"Entity", [] { return GameEntry::Entity != nullptr; }},
    {"Event", [] { return GameEntry::Event != nullptr; }},
    {"Fsm", [] { return GameEntry::Fsm != nullptr; }},
    {"Localization", [] { return GameEntry::Localization != nullptr; }},
    {"Procedure", [] { return GameEntry::Procedure != nullptr; }},
    {"Resource", [] { return GameEntry::Resource != nullptr; }},
    {"Scene", [] { return GameEntry::Scene != nullptr; }},
    {"Setting", [] { return GameEntry::Setting != nullptr; }},
    {"Sound", [] { return GameEntry::Sound != nullptr; }},
    {"UI", [] { return GameEntry::UI != nullptr; }},
    {"BuiltinData", [] { return GameEntry::BuiltinData != nullptr; }},
    {"User", [] { return GameEntry::User != nullptr; }},
    {"TaskManager", [] { return GameEntry::TaskManager != nullptr; }},
    {"AD", [] { return GameEntry::AD != nullptr; }},
    {"PlatformHelper", [] { return GameEntry::PlatformHelper != nullptr; }},
    {"PlatformComponent", [] { return GameEntry::PlatformComponent != nullptr; }},
    {"Native", [] { return GameEntry::Native != nullptr; }},
};

}  // namespace

TEST(GameServices, FillsEveryServiceSlotAndEmptiesThemWhenItEnds) {
    Log::SetConsoleEnabled(false);
    {
        GameServices services(SHOPKEEPER_CONTENT_DIR, nullptr);
        for (const SlotCase& c : kServiceSlots) EXPECT_TRUE(c.filled()) << c.name;
        EXPECT_EQ(GameEntry::Setting, services.settings.get());
        EXPECT_EQ(GameEntry::UI, services.forms.get());
        EXPECT_EQ(GameEntry::ShoppingGame, nullptr) << "no level is open yet";
    }
    for (const SlotCase& c : kServiceSlots) EXPECT_FALSE(c.filled()) << c.name;
    Log::SetConsoleEnabled(true);
}

TEST(GameServices, ASecondWiringUsesItsOwnServicesAndGivesTheFirstOnesBack) {
    Log::SetConsoleEnabled(false);
    {
        GameServices first(SHOPKEEPER_CONTENT_DIR, nullptr);
        ASSERT_EQ(GameEntry::Event, &first.events);
        {
            GameServices second(SHOPKEEPER_CONTENT_DIR, nullptr);
            EXPECT_EQ(GameEntry::Event, &second.events);
            EXPECT_EQ(GameEntry::Setting, second.settings.get());
        }
        EXPECT_EQ(GameEntry::Event, &first.events);
        EXPECT_EQ(GameEntry::Setting, first.settings.get());
    }
    EXPECT_EQ(GameEntry::Event, nullptr);
    Log::SetConsoleEnabled(true);
}

TEST(RegistrySlot, UsingAnEmptySlotIsLoggedOnceNamingItAndAssertsInDebugBuilds) {
    Log::SetConsoleEnabled(false);
    LogCapture log;
    RegistrySlot<EventBus> slot("Event");
    auto useTwice = [&] {
        slot.Need();
        slot.Need();
    };
    // Debug builds stop at the first use; the others log and go on.
    EXPECT_DEBUG_DEATH(useTwice(), "");
#ifdef NDEBUG
    int reports = 0;
    for (auto& line : log.Lines())
        if (line.text.find("GameEntry::Event is used while empty") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);

    // Filled, it is quiet; emptied again, the next use is a new fault.
    EventBus bus;
    slot = &bus;
    EXPECT_EQ(slot.Need(), &bus);
    EXPECT_EQ(slot.operator->(), &bus);
    slot = nullptr;
    slot.Need();
    reports = 0;
    for (auto& line : log.Lines())
        if (line.text.find("GameEntry::Event is used while empty") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 2);
#endif
    Log::SetConsoleEnabled(true);
}
