// A process that dies — killed mid-commit or leaving without committing —
// never leaves a half-written store behind.
#include <gtest/gtest.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "engine/core/Log.h"
#include "engine/framework/SettingsStore.h"

using namespace sk;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/sk-settings-crash-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

// Runs `body` in a child process; the child leaves with _exit, skipping
// every destructor, as a crash would.
pid_t Spawn(const std::function<void()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        Log::SetConsoleEnabled(false);
        body();
        _exit(0);
    }
    return pid;
}

int WaitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// How many keys "k0", "k1", ... the store holds, failing unless they are
// exactly a prefix of that stream with the payload each was written with.
int CountPrefix(const SettingsStore& s, const std::string& payload) {
    std::vector<std::string> names = s.GetAllSettingNames();
    std::set<std::string> have(names.begin(), names.end());
    int n = 0;
    while (have.count(fmt::format("k{}", n))) {
        EXPECT_EQ(s.GetString(fmt::format("k{}", n)), payload + std::to_string(n));
        ++n;
    }
    EXPECT_EQ(int(names.size()), n) << "keys beyond an unbroken prefix";
    return n;
}

}  // namespace

TEST(SettingsStoreCrash, KilledWriterLeavesACleanPrefix) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    // Large values make each commit span many pages, so the kill is likely
    // to land inside one.
    const std::string payload(3000, 'p');
    int total = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        int pipeFd[2];
        ASSERT_EQ(pipe(pipeFd), 0);
        pid_t pid = Spawn([&] {
            close(pipeFd[0]);
            auto s = SettingsStore::Open(path);
            int start = int(s->Count());
            for (int i = start; i < start + 100000; ++i) {
                s->SetString(fmt::format("k{}", i), payload + std::to_string(i));
                if (!s->Commit()) _exit(3);
                if (write(pipeFd[1], &i, sizeof i) != sizeof i) _exit(4);
            }
            _exit(5);  // never reached within the test's patience
        });
        ASSERT_GT(pid, 0);
        close(pipeFd[1]);

        // Let it commit a varying number of keys, then kill it without warning.
        const int wanted = 40 + round * 37;
        int lastCommitted = -1, reports = 0;
        pollfd pfd{pipeFd[0], POLLIN, 0};
        while (reports < wanted && poll(&pfd, 1, 10000) > 0) {
            int i;
            if (read(pipeFd[0], &i, sizeof i) != sizeof i) break;
            lastCommitted = i;
            ++reports;
        }
        kill(pid, SIGKILL);
        int status = WaitExit(pid);
        close(pipeFd[0]);
        ASSERT_EQ(reports, wanted) << "the writer stopped early";
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCapture log;
        auto s = SettingsStore::Open(path);
        EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
        EXPECT_FALSE(s->IsInMemory());
        int n = CountPrefix(*s, payload);
        EXPECT_GT(n, lastCommitted) << "a committed key was lost";
        EXPECT_GE(n, total + wanted);
        total = n;
    }
    for (auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
}

TEST(SettingsStoreCrash, LeavingWithoutCommitKeepsOnlyWhatWasCommitted) {
    TempDir dir;
    const std::string path = dir.File("settings.db");
    pid_t pid = Spawn([&] {
        auto s = SettingsStore::Open(path);
        s->SetInt("Setting.CurrentLevel", 2);
        s->SetString("Setting.UserMoney", "500");
        if (!s->Commit()) _exit(3);
        s->SetString("Setting.UserMoney", "900");  // changed in the frame that crashed
        s->SetInt("Setting.GuideProgress", 4);
        s->RemoveSetting("Setting.CurrentLevel");
        _exit(0);
    });
    ASSERT_GT(pid, 0);
    int status = WaitExit(pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto s = SettingsStore::Open(path);
    EXPECT_EQ(s->GetInt("Setting.CurrentLevel"), 2);
    EXPECT_EQ(s->GetString("Setting.UserMoney"), "500");
    EXPECT_FALSE(s->HasSetting("Setting.GuideProgress"));
}

TEST(SettingsStoreCrash, KilledWhileMakingANewSaveLeavesNoSaveOrAWholeOne) {
    // The first moments of a first run: the file is made, its log mode set,
    // its table created. A kill anywhere in there must leave either no save
    // or one every reader opens, the read-only tools included (they may not
    // roll back a half-written first page).
    TempDir dir;
    const std::string path = dir.File("settings.db");
    auto make = [&] {
        auto s = SettingsStore::Open(path);
        s->SetInt("Setting.CurrentLevel", 1);
        if (!s->Commit()) _exit(3);
    };
    const auto t0 = std::chrono::steady_clock::now();
    make();
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    std::mt19937 random(11);
    std::uniform_int_distribution<int64_t> when(0, std::max<int64_t>(span.count() * 3 / 2, 300));
    int whole = 0, none = 0;
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        for (auto& e : fs::directory_iterator(dir.path)) fs::remove(e.path());
        pid_t pid = Spawn([&] {
            make();
            pause();  // made: wait for the kill
        });
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
        kill(pid, SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(WaitExit(pid)));

        std::string error;
        auto read = SettingsStore::OpenReadOnly(path, &error);
        ASSERT_TRUE(read) << error;
        if (read->Count() == 0) {
            ++none;
        } else {
            EXPECT_EQ(read->GetInt("Setting.CurrentLevel"), 1);
            ++whole;
        }
        LogCapture log;
        auto s = SettingsStore::Open(path);
        EXPECT_FALSE(s->IsInMemory());
        EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
        EXPECT_EQ(s->Count(), read->Count());
        s.reset();
        // Nothing is left beside the save but its own log files.
        for (auto& e : fs::directory_iterator(dir.path)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "settings.db" || name == "settings.db-wal" || name == "settings.db-shm") << name;
        }
    }
    RecordProperty("killed_before_the_save_was_whole", none);
    RecordProperty("killed_after", whole);
}
