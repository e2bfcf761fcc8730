#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Bot.h"
#include "engine/ui/Joystick.h"
#include "game/characters/CharacterWorld.h"

// The built-in player serving at the till of level 1 while customers wait
// inside the serving zone, around its operating point.
namespace {
namespace fs = std::filesystem;

fs::path Folder(const std::string& name) { return sk::test::FreshScratchFolder("bot_till_" + name); }

int RunGame(const fs::path& dir, const std::string& args) {
    std::string cmd = "cd " + dir.string() + " && " + SHOPKEEPER_BINARY + " " + args + " >> run.log 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A level-1 store early on (shelves 1 and 3 stocked, the till and the first
// shelves bought, 20 in the purse), the save a restarted bot run began from.
// With seed 8, at 164 s, the second customer to queue reaches the till just
// as the player comes along the front of the desk from its west end: the
// two customers stand between the desk's end and the operating point, the
// floor's path to that point runs through them, and the player stayed
// wedged between the desk and a customer's back, a step outside the serving
// zone, for good. No money moved for 300 s and the money-flow check ended
// the run.
constexpr const char* kEarlyStore = R"({
  "Setting.CurrentLevel": {"type": "int", "value": 1},
  "Setting.GuideProgress": {"type": "int", "value": 1},
  "Setting.ShelfData1": {"type": "json", "value": [{"Capacity": 6, "Id": 1}, {"Capacity": 0, "Id": 2},
    {"Capacity": 1, "Id": 3}, {"Capacity": 0, "Id": 4}, {"Capacity": 0, "Id": 5}, {"Capacity": 0, "Id": 6},
    {"Capacity": 0, "Id": -1}]},
  "Setting.UnlockedFunctions1": {"type": "json", "value": [1, 3, 4, 30]},
  "Setting.UserMoney": {"type": "string", "value": "20"}
})";
}  // namespace

TEST(BotAtTheTill, WalksRoundTheWaitingCustomersIntoTheServingZone) {
    fs::path dir = Folder("early_store");
    std::ofstream(dir / "save.json") << kEarlyStore;
    ASSERT_EQ(RunGame(dir, "save import save.json --save save.db"), 0) << Read(dir / "run.log");
    // 40,000 frames: 11 minutes of play, far past the moment it stalled.
    int rc = RunGame(dir, "--headless --bot --check --seed 8 --frames 40000 --save save.db --dump dump.json");
    std::string log = Read(dir / "run.log");
    size_t breach = log.rfind("check ");
    ASSERT_EQ(rc, 0) << (breach == std::string::npos ? log.substr(log.size() > 2000 ? log.size() - 2000 : 0)
                                                      : log.substr(breach));
    auto dump = nlohmann::json::parse(Read(dir / "dump.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    // Nobody waits at the till for long: the player comes and serves.
    if (!dump["checkstand"]["cashier_takeon"].get<bool>()) {
        for (auto& c : dump["customers"])
            EXPECT_FALSE(c["state"] == "CustomerWaitCheckoutState" && c["state_time"].get<double>() > 60) << c.dump();
    }
}

// The same arrangement in a small store with level 1's checkstand: three
// customers wait in a line from the desk's end toward the operating point,
// inside the serving zone, and the player stands at that end of the desk,
// against its front. The floor's path to the operating point runs into the
// first customer's back; the player has to go round the line.
namespace {
using sk::test::StoreLayout;

std::string TillScene(const StoreLayout& layout) {
    nlohmann::json scene = nlohmann::json::parse(sk::test::StoreSceneJson(layout));
    for (auto& o : scene["objects"]) {
        if (o["name"] == "Player") {
            o["position"] = {5.9, 0, -4.32};
            o["components"].push_back({{"type", "Animator"}});
            o["components"].push_back({{"type", "Player"}, {"MoveSpeed", 6}});
            o["components"].push_back(
                {{"type", "CharacterController"}, {"Center", {0, 1.3, 0}}, {"Radius", 0.4}, {"Height", 2.6}});
        }
        if (o["name"] == "Store")
            for (auto& f : o["children"])
                if (f["name"] == "Checkstand") {
                    // Level 1's: the zone on the checkstand, the solid desk a child before it.
                    f["components"] = nlohmann::json::array(
                        {{{"type", "BoxCollider"}, {"IsTrigger", true}, {"Size", {3, 2, 2.4}}, {"Center", {0, 1, 2.6}}}});
                    for (auto& ch : f["children"])
                        if (ch["name"] == "Op") ch["position"] = {0, 0, 2.2};
                    f["children"].push_back(
                        {{"name", "Counter"},
                         {"position", {0, 0.5, 0.8}},
                         {"components", {{{"type", "BoxCollider"}, {"Size", {3, 1, 1}}, {"Center", {0, 0, 0}}}}}});
                }
    }
    return scene.dump();
}
}  // namespace

TEST(BotAtTheTill, ServesPastCustomersStandingBetweenTheDeskEndAndTheOperatingPoint) {
    using namespace sk;
    using namespace sk::game;
    StoreLayout layout;
    layout.Shelves.push_back({{-6, 0, 6}, 6, 6});
    layout.Checkstand = {8, 0, -6};  // desk x 6.5..9.5, z -5.7..-4.7; zone z -4.6..-2.2; operating point (8, -3.8)
    sk::test::TestWorld w;
    auto clock = std::make_unique<ManualWallClock>();
    w.engine.SetWallClock(std::move(clock));
    NavWorld nav;
    nav.AttachTo(w.engine);
    nav.BakeFilter = StoreNavFilter();
    nav.BakeSettings = StoreNavSettings();
    w.LoadScene(TillScene(layout));
    ShoppingGame* world = GameEntry::ShoppingGame;
    ASSERT_NE(world, nullptr);
    world->CustomerSpeed = 4;
    world->CustomerCapacity = 3;
    world->GoodsPrice = 60;
    world->SingleMoneyPileAmount = 20;
    CheckstandComponent& desk = *world->Checkstand.Get();
    w.Step(2);
    ASSERT_FALSE(desk.PlayerTakeon);

    // Where they stood in level 1.
    for (Vector3 at : {Vector3{6.59f, 0, -4.02f}, Vector3{7.02f, 0, -3.44f}, Vector3{7.65f, 0, -2.82f}}) {
        int id = EntityExtension::GenerateSerialId(nullptr);
        auto data = std::make_shared<CustomerData>(id);
        data->SetPosition(at);
        data->BornPosition = {0, 0, -12};
        data->MoveSpeed = world->CustomerSpeed;
        EntityExtension::ShowCustomer(GameEntry::Entity, data);
        w.Step(1);
        auto* c = dynamic_cast<Customer*>(w.entities->GetEntity(id));
        ASSERT_NE(c, nullptr);
        c->Capacity = 2;  // two goods bought each
        c->Fsm->ChangeState<CustomerWaitCheckoutState>();
    }
    w.Step(30);
    int waiting = 0;
    for (EntityLogic* l : w.entities->GetAllLoadedEntities())
        if (auto* c = dynamic_cast<Customer*>(l); c && c->Fsm)
            waiting += dynamic_cast<CustomerWaitCheckoutState*>(c->Fsm->CurrentState()) != nullptr;
    ASSERT_EQ(waiting, 3);
    ASSERT_FALSE(desk.PlayerTakeon);

    Bot bot;
    int frame = 0;
    for (; frame < 60 * 20 && desk.Money == 0; ++frame) {
        bot.BeforeFrame(w.engine.clock().Time());
        w.Step(1);
    }
    Joystick::Get().Release();
    Vector3 p = world->MainCharacter->transform().Position();
    std::string states;
    for (EntityLogic* l : w.entities->GetAllLoadedEntities())
        if (auto* c = dynamic_cast<Customer*>(l); c && c->Fsm)
            states += c->Fsm->CurrentStateName() + " at " + std::to_string(c->transform().Position().x) + ", " +
                      std::to_string(c->transform().Position().z) + "; ";
    EXPECT_GT(desk.Money, 0) << "no customer paid in 20 s; the player stands at " << p.x << ", " << p.z
                             << (desk.PlayerTakeon ? ", counted at the till" : ", not counted at the till") << "; "
                             << states << " frame " << frame;
}
