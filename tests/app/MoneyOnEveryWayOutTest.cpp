// The money the save holds, on every way a run can end: the desk money a
// player collects is in the same commit as the purse that received it, so a
// quit, a closed window or a stop signal can neither keep it twice nor lose it.
#include "support/Scratch.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/framework/SettingsStore.h"

namespace {
namespace fs = std::filesystem;

struct Saved {
    std::string purse;
    int64_t desk = -1;
};

// Reads the purse and the desk record from a save another process may be
// writing, without ever touching the file (no move aside, no write).
std::optional<Saved> Peek(const fs::path& save) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    sqlite3_busy_timeout(db, 2000);
    Saved out;
    bool ok = false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings WHERE key IN ('Setting.UserMoney','Setting.ShelfData1')",
                           -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            std::string value = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (key == "Setting.UserMoney") out.purse = value;
            else {
                auto list = nlohmann::json::parse(value, nullptr, false);
                for (auto& r : list)
                    if (r.value("Id", 0) == -1) out.desk = r.value("Capacity", -1);
            }
            ok = true;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (!ok) return std::nullopt;
    return out;
}

// A level-one save with 100 on the desk, and a script that walks onto the desk pile.
fs::path Prepare(const std::string& name) {
    fs::path dir = sk::test::FreshScratchFolder("wayout_" + name);
    {
        auto store = sk::SettingsStore::Open((dir / "save.db").string());
        store->SetInt("Setting.CurrentLevel", 1);
        store->SetJson("Setting.ShelfData1", nlohmann::json::parse(R"([{"Id":1,"Capacity":6},{"Id":-1,"Capacity":100}])"));
    }
    std::ofstream(dir / "collect.json") << R"({"steps": [
        {"wait_frames": 80}, {"walk_to": "desk_pile", "within": 0.4}, {"wait_frames": 10}]})";
    return dir;
}

std::string Command(const fs::path& dir, int64_t frames) {
    return std::string(SHOPKEEPER_BINARY) + " --headless --frames " + std::to_string(frames) + " --save " +
           (dir / "save.db").string() + " --script " + (dir / "collect.json").string();
}
}  // namespace

TEST(MoneyOnEveryWayOut, QuitSoonAfterCollectingTheDeskKeepsTheMoneyOnce) {
    // Well before the periodic shelf save of frame 300.
    fs::path dir = Prepare("quit");
    std::string cmd = Command(dir, 240) + " --dump " + (dir / "dump.json").string() + " > " +
                      (dir / "run.log").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    ASSERT_EQ(dump["player"]["temp_money"], 100) << "the walk reached the desk pile in time";
    EXPECT_EQ(dump["checkstand"]["money"], 0);
    auto saved = Peek(dir / "save.db");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->purse, "100");
    EXPECT_EQ(saved->desk, 0) << "the collected desk money must not come back on the next start";
}

TEST(MoneyOnEveryWayOut, StopSignalEndsTheRunCleanlyWithEverythingSaved) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        fs::path dir = Prepare("signal" + std::to_string(sig));
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string cmd = Command(dir, 1000000000) + " > " + (dir / "run.log").string() + " 2>&1";
            execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Every state of the save seen while the game runs: collected money is
        // never both in the purse and on the desk, nor in neither.
        bool collected = false;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!collected && std::chrono::steady_clock::now() < until) {
            if (auto s = Peek(dir / "save.db")) {
                if (s->purse == "100") {
                    EXPECT_EQ(s->desk, 0);
                    collected = true;
                } else {
                    EXPECT_EQ(s->desk, 100) << "purse " << s->purse;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(collected) << "the walk never reached the desk pile";
        ASSERT_TRUE(WIFEXITED(status)) << "the signal must stop the run, not kill it";
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
        auto saved = Peek(dir / "save.db");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->purse, "100");
        EXPECT_EQ(saved->desk, 0);
        std::ifstream log(dir / "run.log");
        std::string text((std::istreambuf_iterator<char>(log)), {});
        EXPECT_NE(text.find("stopped by signal"), std::string::npos) << text;
    }
}

TEST(MoneyOnEveryWayOut, KilledAtAnyMomentTheSaveOpensAndTheDeskMoneyIsThereOnce) {
    // SIGKILL gives the game no chance to save: whatever frame it dies in,
    // the last commit must hold the desk's 100 either on the desk or in the
    // purse, never in both and never in neither, and the save must open.
    fs::path dir = Prepare("kill");
    const fs::path pristine = dir / "pristine.db";
    fs::copy_file(dir / "save.db", pristine);
    auto launch = [&] {
        pid_t pid = fork();
        if (pid == 0) {
            std::string cmd = Command(dir, 400) + " > /dev/null 2>&1";
            execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    };
    auto reset = [&] {
        for (const char* ext : {"", "-wal", "-shm"}) fs::remove(dir / (std::string("save.db") + ext));
        fs::copy_file(pristine, dir / "save.db");
    };
    // How long a whole run takes here; the kills fall anywhere inside it.
    auto start = std::chrono::steady_clock::now();
    pid_t whole = launch();
    int status = 0;
    ASSERT_EQ(waitpid(whole, &status, 0), whole);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto span = std::chrono::steady_clock::now() - start;
    auto full = Peek(dir / "save.db");
    ASSERT_TRUE(full);
    ASSERT_EQ(full->purse, "100") << "an uninterrupted run collects the desk";

    std::mt19937 random(20261224);
    int collectedSeen = 0;
    for (int kill = 0; kill < 50; ++kill) {
        SCOPED_TRACE(kill);
        reset();
        pid_t pid = launch();
        std::uniform_int_distribution<int64_t> when(0, std::chrono::duration_cast<std::chrono::microseconds>(span).count());
        std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
        ::kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::string error;
        auto opened = sk::SettingsStore::OpenReadOnly((dir / "save.db").string(), &error);
        ASSERT_TRUE(opened) << error;
        auto s = Peek(dir / "save.db");
        ASSERT_TRUE(s);
        const int64_t purse = s->purse.empty() ? 0 : std::stoll(s->purse);
        EXPECT_EQ(purse + s->desk, 100) << "purse " << s->purse << ", desk " << s->desk;
        if (purse == 100) ++collectedSeen;
    }
    // Not a requirement of the game, a check that the kills were spread over the run.
    RecordProperty("killed_after_collecting", collectedSeen);
}

TEST(MoneyOnEveryWayOut, TheLedgerHoldsThroughTheScriptedLoops) {
    // Sales, the desk collected, a cashier hired, plates paid, a level left:
    // with --check every frame's money is accounted for.
    for (const char* name : {"first_loop", "cashier_hired", "upgrade_zone", "exit_to_level2"}) {
        SCOPED_TRACE(name);
        fs::path dir = sk::test::FreshScratchFolder(std::string("ledger_") + name);
        std::string script = std::string(SHOPKEEPER_CONTENT_DIR) + "/../scripts/play/" + name + ".json";
        std::string cmd = "cd " + dir.string() + " && " + SHOPKEEPER_BINARY +
                          " --headless --check --frames 4000 --save save.db --script " + script + " > run.log 2>&1";
        int rc = std::system(cmd.c_str());
        std::ifstream log(dir / "run.log");
        std::string text((std::istreambuf_iterator<char>(log)), {});
        EXPECT_EQ(WEXITSTATUS(rc), 0) << text.substr(0, 2000);
        EXPECT_EQ(text.find("money-ledger"), std::string::npos) << text.substr(0, 2000);
    }
}
