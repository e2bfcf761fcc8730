// The bot plays one save across many restarts, and every run ends with a
// SIGKILL at a random moment: while the game starts and opens the save, at a
// random frame, or right after a sale, a collection of the desk, a payment, an
// unlock or upgrade, or a level change. Each run writes its money trail (the
// money the save is about to hold, written just before each frame's commit),
// so after each kill the save is held against what the game had:
//  - the save opens read-only, and the next start moves nothing aside;
//  - the save is the state of the last frame the killed run began to commit,
//    or of the frame before (the kill fell inside that commit): the purse and
//    the desk of the level, the level, its unlocked functions and upgrades,
//    the carrying capacity and charge speed are all from one and the same frame, so nothing is in the save twice
//    (collected desk money in the purse and still on the desk, a function
//    unlocked and its price still in the purse) and at most the last frame's
//    change is lost;
//  - the next run starts from exactly that: its first frame holds the saved
//    purse, desk, functions and upgrades, nothing in the tills or plates;
//  - every run plays under --check, whose money ledger accounts for every
//    coin between frames; a ledger breach fails here (a breach of another
//    check ends that run early on its own: it is reported and play goes on).
#include "support/Scratch.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/framework/SettingsStore.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One line of the money trail (app/MoneyTrail.h).
struct Line {
    int64_t Frame = 0;
    int Level = 0;
    int64_t Purse = 0, Desk = 0, Tills = 0, Plates = 0, Net = 0;
    int Capacity = 0;
    float Charge = 0;
    std::string Unlocked;
    nlohmann::json Upgrades;
};

std::optional<Line> Parse(const std::string& text) {
    std::istringstream in(text);
    Line l;
    std::string charge, upgrades;
    if (!(in >> l.Frame >> l.Level >> l.Purse >> l.Desk >> l.Tills >> l.Plates >> l.Net >> l.Capacity >> charge >>
          l.Unlocked >> upgrades))
        return std::nullopt;
    l.Charge = std::strtof(charge.c_str(), nullptr);  // the shortest text that reads back to the same float
    l.Upgrades = nlohmann::json::parse(upgrades, nullptr, false);
    if (l.Upgrades.is_discarded()) return std::nullopt;
    return l;
}

// What the save holds of the same things.
struct Saved {
    bool HasLevel = false;
    int Level = 0;
    int64_t Purse = 0, Desk = 0;
    std::optional<std::string> Unlocked;  // none: the level never saved its list
    nlohmann::json Upgrades = nlohmann::json::object();
    // None: never bought, the run starts from the level's first tier.
    std::optional<int> Capacity;
    std::optional<float> Charge;

    std::string Text() const {
        return "level " + std::to_string(Level) + ", purse " + std::to_string(Purse) + ", desk " +
               std::to_string(Desk) + ", capacity " + (Capacity ? std::to_string(*Capacity) : "(none saved)") +
               ", charge " + (Charge ? std::to_string(*Charge) : "(none saved)") + ", unlocked " +
               Unlocked.value_or("(none saved)") + ", upgrades " + Upgrades.dump();
    }
};

std::string Key(const char* name, int level) { return std::string("Setting.") + name + std::to_string(level); }

Saved Read(const sk::SettingsStore& store) {
    Saved s;
    s.HasLevel = store.HasSetting("Setting.CurrentLevel");
    s.Level = store.GetInt("Setting.CurrentLevel", 0);
    s.Purse = std::stoll(store.GetString("Setting.UserMoney", "0"));
    if (auto shelves = store.GetJson(Key("ShelfData", s.Level)))
        for (auto& r : *shelves)
            if (r.value("Id", 0) == -s.Level) s.Desk = r.value("Capacity", int64_t{0});
    if (auto ids = store.GetJson(Key("UnlockedFunctions", s.Level))) {
        std::string text;
        for (auto& id : *ids) {
            if (!text.empty()) text += ',';
            text += std::to_string(id.get<int>());
        }
        s.Unlocked = text.empty() ? "-" : text;
    }
    if (auto up = store.GetJson(Key("UpgradeItem", s.Level))) s.Upgrades = *up;
    if (store.HasSetting("Setting.MaxCapacity")) s.Capacity = store.GetInt("Setting.MaxCapacity");
    if (store.HasSetting("Setting.ChargeSpeed")) s.Charge = store.GetFloat("Setting.ChargeSpeed");
    return s;
}

// The save holds the state of this trail line. `loaded` is the run's first
// line of the level: what the save stands for where it holds nothing of its
// own (a level's function list before its first unlock, tiers never bought).
bool Holds(const Saved& s, const Line& l, const Line& loaded) {
    return s.HasLevel && s.Level == l.Level && s.Purse == l.Purse && s.Desk == l.Desk &&
           s.Unlocked.value_or(loaded.Unlocked) == l.Unlocked && s.Upgrades == l.Upgrades &&
           s.Capacity.value_or(loaded.Capacity) == l.Capacity && s.Charge.value_or(loaded.Charge) == l.Charge;
}

// What a run is killed at.
enum Kind { Starting, AnyFrame, Sale, Collection, Payment, Purchase, NewLevel, KindCount };
const char* const kKindNames[KindCount] = {"starting", "any frame", "sale", "collection",
                                           "payment", "unlock or upgrade", "level change"};

// True when going from `a` to `b` is the kind of moment the run waits for.
bool IsMoment(Kind k, const Line& a, const Line& b) {
    switch (k) {
        case Sale: return b.Level == a.Level && b.Desk > a.Desk;
        case Collection: return b.Level == a.Level && b.Desk < a.Desk && b.Purse > a.Purse;
        case Payment: return b.Purse < a.Purse;
        case Purchase:
            return b.Unlocked != a.Unlocked || b.Upgrades != a.Upgrades || b.Capacity != a.Capacity ||
                   b.Charge != a.Charge;
        case NewLevel: return b.Level != a.Level;
        default: return false;
    }
}

struct Child {
    pid_t Pid = -1;
    fs::path Trail, Log;
};

Child Launch(const fs::path& dir, int index, const std::string& extra) {
    Child r;
    r.Trail = dir / ("trail-" + std::to_string(index) + ".txt");
    r.Log = dir / ("run-" + std::to_string(index) + ".log");
    const std::string cmd = std::string("exec ") + SHOPKEEPER_BINARY + " --headless --bot --check --seed " +
                            std::to_string(index + 1) + " --save " + (dir / "save.db").string() + " --money-trail " +
                            r.Trail.string() + " " + extra + " > " + r.Log.string() + " 2>&1";
    r.Pid = fork();
    if (r.Pid == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return r;
}

std::vector<Line> ReadTrail(const fs::path& path) {
    std::vector<Line> lines;
    std::ifstream in(path);
    std::string text;
    // A last line without its end was cut by the kill (it never is: one write each).
    while (std::getline(in, text)) {
        if (in.eof()) break;
        if (auto l = Parse(text)) lines.push_back(*l);
    }
    return lines;
}

std::string Tail(const fs::path& log) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

bool AnythingMovedAside(const fs::path& dir) {
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
}
}  // namespace

TEST(KilledBotPlay, FiftyKillsAtRandomMomentsLoseAtMostTheLastFrameAndDuplicateNothing) {
    const fs::path dir = sk::test::FreshScratchFolder("killed_bot");

    constexpr int kKills = 50;
    std::mt19937 random(20261224);
    std::optional<Saved> before;  // the save as the last kill left it
    std::array<int, KindCount> tried{}, hit{};
    int insideCommit = 0, levelsReached = 1, kills = 0;
    std::vector<std::string> otherBreaches;
    int64_t framesPlayed = 0;
    const auto started = Clock::now();

    for (int k = 0; kills < kKills; ++k) {
        ASSERT_LT(k, kKills + 10) << "too many runs ended before their kill";
        // The first runs start the save: the game's own start-up is killed too.
        const Kind kind = k == 0 ? Starting : static_cast<Kind>(std::uniform_int_distribution<int>(0, KindCount - 1)(random));
        const int64_t after = std::uniform_int_distribution<int64_t>(1, kind == AnyFrame ? 6000 : 3000)(random);
        const auto startDelay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 25000)(random));
        SCOPED_TRACE("kill " + std::to_string(k) + " (" + kKindNames[kind] + ")");
        ++tried[kind];

        Child run = Launch(dir, k, "--frames 1000000000");
        ASSERT_GT(run.Pid, 0);
        const auto launched = Clock::now();
        // Follow the trail as it grows and kill at the chosen moment.
        int fd = -1;
        std::string pending;
        std::optional<Line> first, last;
        bool exited = false, caught = false;
        int status = 0;
        while (true) {
            if (kind == Starting && Clock::now() - launched >= startDelay) break;
            if (waitpid(run.Pid, &status, WNOHANG) == run.Pid) {
                exited = true;
                break;
            }
            if (fd < 0) fd = ::open(run.Trail.c_str(), O_RDONLY | O_CLOEXEC);
            bool kill = false;
            if (fd >= 0) {
                char buf[1 << 16];
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) pending.append(buf, static_cast<size_t>(n));
                size_t end;
                while (!kill && (end = pending.find('\n')) != std::string::npos) {
                    auto line = Parse(pending.substr(0, end));
                    pending.erase(0, end + 1);
                    if (!line) continue;
                    if (!first) first = line;
                    const bool late = line->Frame >= first->Frame + after;
                    if (kind == AnyFrame && late) kill = caught = true;
                    if (kind > AnyFrame && late && last && IsMoment(kind, *last, *line)) kill = caught = true;
                    // A moment that does not come within a while: killed anyway.
                    // The first level change is worth the wait; later ones are not.
                    const int64_t wait = kind == NewLevel && hit[NewLevel] == 0 ? 200000 : 8000;
                    if (kind > AnyFrame && line->Frame >= first->Frame + after + wait) kill = true;
                    last = line;
                }
                if (kill) break;
                if (n > 0) continue;  // more may be waiting
            }
            // Near the moment, follow the trail without pausing: the kill then
            // often lands inside the commit that follows the line.
            const bool near = kind > AnyFrame && first && last && last->Frame + 50 >= first->Frame + after;
            if (!near) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (fd >= 0) ::close(fd);
        if (!exited) {
            ::kill(run.Pid, SIGKILL);
            ASSERT_EQ(waitpid(run.Pid, &status, 0), run.Pid);
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++kills;
        } else {
            // Only another check of --check may end a run before its kill (a
            // store where no money moved for minutes): it is reported, the run
            // saved on its way out, and the play goes on from there. Money
            // the ledger cannot account for fails here.
            const std::string log = Tail(run.Log);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status << ":\n" << log;
            ASSERT_EQ(log.find("check money-ledger"), std::string::npos) << log;
            const size_t at = log.find("check ");
            otherBreaches.push_back(at == std::string::npos ? log : log.substr(at, log.find('\n', at) - at));
            caught = false;
        }
        const std::vector<Line> trail = ReadTrail(run.Trail);
        if (kind == Starting && trail.empty()) caught = true;
        if (caught) ++hit[kind];
        if (!trail.empty()) framesPlayed += trail.back().Frame - trail.front().Frame;

        // (a) The save opens, read only, whatever the kill interrupted.
        std::string error;
        auto store = sk::SettingsStore::OpenReadOnly((dir / "save.db").string(), &error);
        ASSERT_TRUE(store) << error;
        ASSERT_FALSE(AnythingMovedAside(dir)) << "a start-up took the save for a damaged one";
        const Saved saved = Read(*store);

        // (b) The run started from the save the last kill left, nothing added.
        if (!trail.empty() && before && before->HasLevel) {
            const Line& f = trail.front();
            EXPECT_EQ(f.Level, before->Level);
            EXPECT_EQ(f.Purse, before->Purse) << "the purse as loaded";
            EXPECT_EQ(f.Desk, before->Desk) << "the desk as loaded";
            EXPECT_EQ(f.Tills + f.Plates + f.Net, 0) << "nothing in the tills or plates, nothing earned yet";
            if (before->Unlocked) {
                EXPECT_EQ(f.Unlocked, *before->Unlocked);
            }
            if (before->Capacity) {
                EXPECT_EQ(f.Capacity, *before->Capacity);
            }
            if (before->Charge) {
                EXPECT_EQ(f.Charge, *before->Charge);
            }
            EXPECT_EQ(f.Upgrades, before->Upgrades);
        }

        // (c) The save is the last frame the run began to commit, or the one before.
        if (trail.empty()) {
            // Killed before a store was open: the save is as it was.
            if (before) {
                EXPECT_EQ(saved.Text(), before->Text());
            }
        } else {
            std::map<int, Line> loaded;
            for (const Line& l : trail) loaded.emplace(l.Level, l);
            const Line& lastLine = trail.back();
            const bool atLast = Holds(saved, lastLine, loaded[saved.Level]);
            // The line before is the frame before, or the last frame of the
            // level before a level change (no store is open in between).
            const Line* prior = trail.size() >= 2 ? &trail[trail.size() - 2] : nullptr;
            const bool atBefore = !atLast && prior && (prior->Frame + 1 == lastLine.Frame || prior->Level != lastLine.Level) &&
                                  Holds(saved, *prior, loaded[saved.Level]);
            if (!atLast && !atBefore) {
                std::string seen;
                for (size_t i = trail.size() >= 3 ? trail.size() - 3 : 0; i < trail.size(); ++i)
                    seen += "\n  frame " + std::to_string(trail[i].Frame) + ": level " + std::to_string(trail[i].Level) +
                            ", purse " + std::to_string(trail[i].Purse) + ", desk " + std::to_string(trail[i].Desk) +
                            ", capacity " + std::to_string(trail[i].Capacity) + ", charge " +
                            std::to_string(trail[i].Charge) + ", unlocked " + trail[i].Unlocked + ", upgrades " +
                            trail[i].Upgrades.dump();
                ADD_FAILURE() << "the save holds " << saved.Text() << "\nbut the last frames of the run held:" << seen;
            }
            if (atBefore) ++insideCommit;
            levelsReached = std::max(levelsReached, lastLine.Level);
        }
        if (HasFailure()) {
            ADD_FAILURE() << "run log:\n" << Tail(run.Log);
            return;
        }
        before = saved;
    }

    // A last run from the final save plays on, with nothing to report.
    Child run = Launch(dir, kKills, "--frames 3000");
    int status = 0;
    ASSERT_EQ(waitpid(run.Pid, &status, 0), run.Pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Log);
    const std::vector<Line> trail = ReadTrail(run.Trail);
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.front().Purse, before->Purse);
    EXPECT_EQ(trail.front().Desk, before->Desk);
    EXPECT_FALSE(AnythingMovedAside(dir));

    // The kills were spread over what a player does: sales, collections and
    // payments come every few seconds, an unlock or upgrade every minute or
    // two, and the first run waiting for a level change plays until the bot
    // walks through an exit (level one's takes it about 80,000 frames).
    for (Kind k : {Sale, Collection, Payment, Purchase, NewLevel})
        EXPECT_GT(hit[k], 0) << "no kill right after a " << kKindNames[k];
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::string summary;
    for (int k = 0; k < KindCount; ++k)
        summary += std::string(" ") + kKindNames[k] + " " + std::to_string(hit[k]) + "/" + std::to_string(tried[k]) + ";";
    std::printf("%d kills in %.1f s, %lld frames of play, level %d reached, %d kills inside a commit; at the moment:%s\n",
                kKills, seconds, static_cast<long long>(framesPlayed), levelsReached, insideCommit, summary.c_str());
    RecordProperty("kills_inside_a_commit", insideCommit);
    RecordProperty("level_reached", levelsReached);
    for (const std::string& b : otherBreaches) std::printf("a run ended before its kill: %s\n", b.c_str());
    RecordProperty("runs_ended_by_another_check", static_cast<int>(otherBreaches.size()));
}
