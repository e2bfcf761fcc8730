// The money the save holds, on every way a run can end: the desk money a
// player collects is in the same commit as the purse that received it, so a
// quit, a closed window or a stop signal can neither keep it twice nor lose it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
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
    fs::path dir = fs::path(::testing::TempDir()) / ("wayout_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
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
