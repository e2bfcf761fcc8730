/*
 * Plays the game with a bot at a fixed 1/60 s step and turns what happened into a CSV, an SVG
 * chart and a printed summary. In each turn of the loop the bot acts, the game advances one frame,
 * the wall clock follows, and the ledger then compares the world with what it saw before. Sales,
 * purchases and served customers are found from those differences, so the ledger has to look after
 * every frame. Samples feed the CSV, the curve and the income figures; the purchase list supplies
 * the chart's marks and the summary's rows.
 */
#include "app/EconomyReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <vector>

#include "app/Bot.h"
#include "engine/core/Log.h"
#include "engine/framework/EntityManager.h"
#include "game/characters/Customer.h"
#include "game/characters/CustomerStates.h"
#include "game/services/Extensions.h"
#include "game/services/GameEntry.h"
#include "game/store/CharacterComponent.h"
#include "game/store/CheckstandComponent.h"
#include "game/world/ShoppingGame.h"

namespace sk::game {

namespace {

namespace fs = std::filesystem;

// Purse and Desk are the amounts at that moment, while Sales, Served, Vips and Bought are running
// totals over all levels, so subtracting two samples gives what happened between them.
struct Sample {
    double Time;
    int Level;
    int64_t Purse, Desk, Sales;
    int Served, Vips, Bought;
};

// Also holds arrivals in a new level, with nothing paid. Chart knows them by the leading word
// "arrived" in What, so that wording must stay the same in both places.
struct Purchase {
    double Time;
    int Level;
    std::string What;
    int64_t Paid;  // what the purse lost that frame (0 when it was free)
};

// Watches the game frame by frame and keeps the figures of the report.
class Ledger {
public:
    void AfterFrame(double now) {
        ShoppingGame* world = GameEntry::ShoppingGame;
        if (!world || !world->MainCharacter) return;
        int64_t desk = world->Checkstand ? world->Checkstand->Money : 0;
        int64_t purse = world->MainCharacter->TempMoney;
        // The first frame of a world only takes the baseline. Otherwise everything already
        // unlocked or owned there would be booked as bought on arrival.
        if (m_World.Get() != world) {
            // The run's first world is no arrival, as both fields are still empty then; m_Level
            // also remembers an earlier level should m_World no longer give one.
            if (m_World.Get() || m_Level) m_Purchases.push_back({now, world->Level, fmt::format("arrived in level {}", world->Level), 0});
            m_World = world;
            m_Level = world->Level;
            m_Known.clear();
            for (int32_t id : world->UnlockedFunctions) m_Known.insert(id);
            m_Items.clear();
            for (auto& [k, v] : world->UpgradeItems) m_Items[k] = v.Value;
            m_Desk = desk;
            m_Purse = purse;
            return;
        }
        // Only a rise is a sale; a fall means the pile was collected. Going from 50 to 80 adds 30,
        // and from 80 to 0 adds nothing.
        if (desk > m_Desk) m_Sales += desk - m_Desk;
        int64_t paid = std::max<int64_t>(0, m_Purse - purse);
        // The insert tests and remembers in one step, so an id is booked once per world.
        for (int32_t id : world->UnlockedFunctions)
            if (m_Known.insert(id).second) {
                // An unlock zone is paid over a second; its price is the configured one.
                int64_t price = paid;
                // If no activity carries this id, the purse's loss in this frame stays as the
                // price.
                for (const ActivityConfig& a : world->ActivityList)
                    if (a.HasLockedFunctionConfig && a.LockedFunctionConfig.Id == id) price = a.LockedFunctionConfig.Price;
                m_Purchases.push_back({now, world->Level, fmt::format("function {}", id), price});
                ++m_Bought;
            }
        for (auto& [k, v] : world->UpgradeItems) {
            auto it = m_Items.find(k);
            // A key not seen before and a changed value both count as a purchase.
            if (it == m_Items.end() || it->second != v.Value) {
                m_Purchases.push_back({now, world->Level, fmt::format("{} = {}", k, v.Value), paid});
                ++m_Bought;
                m_Items[k] = v.Value;
            }
        }
        // Moved on only after the comparisons above, which need the previous frame's amounts.
        m_Desk = desk;
        m_Purse = purse;
        // A customer served: it begins to pay.
        std::set<int> paying;
        if (GameEntry::Entity)
            for (EntityLogic* l : GameEntry::Entity->GetAllLoadedEntities())
                if (auto* c = dynamic_cast<Customer*>(l); c && c->Visible() && c->Fsm && !c->Fsm->IsDestroyed() &&
                                                          dynamic_cast<CustomerCheckoutState*>(c->Fsm->CurrentState())) {
                    paying.insert(c->EntityId());
                    // m_Paying still holds the previous frame's customers here, so one who stays
                    // in the checkout state for 200 frames is counted once, on entering it.
                    if (!m_Paying.count(c->EntityId())) {
                        ++m_Served;
                        m_Vips += c->IsVip();
                    }
                }
        // Replaced, not merged, so the ids of customers who left the state drop out.
        m_Paying = std::move(paying);
    }

    // Reads purse and desk afresh and gives zeros for them, and for the level, while no world is
    // open; the totals are kept even then.
    Sample Now(double now) const {
        ShoppingGame* world = GameEntry::ShoppingGame;
        int64_t purse = world && world->MainCharacter ? world->MainCharacter->TempMoney : 0;
        int64_t desk = world && world->Checkstand ? world->Checkstand->Money : 0;
        return {now, world ? world->Level : 0, purse, desk, m_Sales, m_Served, m_Vips, m_Bought};
    }
    const std::vector<Purchase>& Purchases() const { return m_Purchases; }

private:
    Ref<ShoppingGame> m_World;
    int m_Level = 0;
    std::set<int32_t> m_Known;
    std::map<std::string, double> m_Items;
    // Desk and purse are the baseline and start over with each world; sales run on across levels.
    int64_t m_Desk = 0, m_Purse = 0, m_Sales = 0;
    int m_Served = 0, m_Vips = 0, m_Bought = 0;
    std::set<int> m_Paying;
    std::vector<Purchase> m_Purchases;
};

// Cuts off fractions and never turns minutes into hours: 125.9 gives 2:05 and 3725 gives 62:05.
std::string Clock(double seconds) {
    int s = static_cast<int>(seconds);
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

std::string Chart(const std::vector<Sample>& samples, const std::vector<Purchase>& purchases) {
    const double w = 900, h = 420, left = 70, right = 20, top = 20, bottom = 50;
    // The floor of 1 here and for pMax keeps the scales below from dividing by zero when there are
    // no samples or the purse stayed empty.
    double tMax = samples.empty() ? 1 : std::max(1.0, samples.back().Time);
    int64_t pMax = 1;
    for (const Sample& s : samples) pMax = std::max(pMax, s.Purse);
    auto x = [&](double t) { return left + (w - left - right) * t / tMax; };
    // SVG counts y downwards, hence the 1 minus: the highest purse lands at 20, the top margin,
    // and zero at 370, on the horizontal axis.
    auto y = [&](double v) { return top + (h - top - bottom) * (1 - v / static_cast<double>(pMax)); };
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" font-family=\"sans-serif\" font-size=\"11\">\n"
        "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n",
        w, h);
    svg += fmt::format("<line x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\" stroke=\"#888\"/>\n", left, h - bottom, w - right);
    svg += fmt::format("<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"#888\"/>\n", left, top, h - bottom);
    for (int i = 0; i <= 4; ++i) {
        double v = static_cast<double>(pMax) * i / 4;
        svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{:.0f}</text>\n", left - 6, y(v) + 4, v);
    }
    for (double t = 0; t <= tMax; t += 300)
        svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">{} min</text>\n", x(t), h - bottom + 16, static_cast<int>(t / 60));
    for (const Purchase& p : purchases) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        bool level = p.What.rfind("arrived", 0) == 0;
        svg += fmt::format("<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"{3}\" stroke-dasharray=\"3,3\"><title>{4} {5}</title></line>\n",
                           x(p.Time), top, h - bottom, level ? "#c0392b" : "#27ae60", Clock(p.Time), p.What);
    }
    std::string points;
    for (const Sample& s : samples) points += fmt::format("{:.1f},{:.1f} ", x(s.Time), y(static_cast<double>(s.Purse)));
    svg += "<polyline fill=\"none\" stroke=\"#2c3e50\" stroke-width=\"1.5\" points=\"" + points + "\"/>\n";
    svg += fmt::format("<text x=\"{}\" y=\"{}\">purse over game time; green: a purchase, red: a new level</text>\n", left, h - 12);
    return svg + "</svg>\n";
}

}  // namespace

int RunEconomyReport(const AppOptions& appOptions, const ReportOptions& report) {
    std::error_code ec;
    fs::create_directories(report.outDir, ec);
    AppOptions options = appOptions;
    // Replaces the caller's save path, so the run never plays on the player's own save.
    options.savePath = (fs::path(report.outDir) / "report.db").string();
    // SQLite keeps its -wal and -shm files beside the database; they go too, so nothing of an
    // earlier run remains. With an error code given, a missing file does not throw.
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(options.savePath + ext, ec);
    Log::SetConsoleEnabled(false);
    Extensions::SetSeed(report.seed);
    GameApp app(options);
    std::string error;
    if (!app.Boot(&error)) {
        Log::SetConsoleEnabled(true);
        Log::Error("{}", error);
        return 1;
    }
    auto wall = std::make_unique<ManualWallClock>();
    // The engine takes ownership of the clock; this pointer stays behind so the loop can advance
    // it.
    ManualWallClock* wallRaw = wall.get();
    app.engine().SetWallClock(std::move(wall));
    Bot bot;
    Ledger ledger;
    std::vector<Sample> samples;
    const float dt = 1.0f / 60;
    const int64_t frames = static_cast<int64_t>(report.minutes * 60 * 60);
    double wallMs = 0;
    for (int64_t i = 0; i < frames; ++i) {
        bot.BeforeFrame(app);
        app.Frame(dt);
        wallMs += dt * 1000.0;
        // The clock takes whole milliseconds, and a frame lasts about 16.67. Carrying the
        // remainder makes the steps 16, 17, 17, which is 50 ms after three frames; dropping it
        // would let the clock fall behind.
        auto whole = static_cast<int64_t>(wallMs);
        wallRaw->Advance(whole);
        wallMs -= static_cast<double>(whole);
        double now = app.engine().clock().Time();
        ledger.AfterFrame(now);
        // 600 frames of 1/60 s make 10 s. Counting from i + 1 puts the first sample after a full
        // interval, so a shorter run has none.
        if ((i + 1) % 600 == 0) samples.push_back(ledger.Now(now));
    }
    app.Shutdown();
    Log::SetConsoleEnabled(true);

    std::ofstream csv(fs::path(report.outDir) / "report.csv");
    csv << "time_s,level,purse,desk,sales,customers_served,vips,unlocks_bought\n";
    for (const Sample& s : samples)
        csv << fmt::format("{:.0f},{},{},{},{},{},{},{}\n", s.Time, s.Level, s.Purse, s.Desk, s.Sales, s.Served, s.Vips, s.Bought);
    std::ofstream(fs::path(report.outDir) / "purse.svg") << Chart(samples, ledger.Purchases());

    std::cout << fmt::format("economy report: {:.0f} minutes of game time, seed {}\n", report.minutes, report.seed);
    double phaseStart = 0;
    int64_t salesAtStart = 0;
    // Sales at the last sample not later than t, or 0 before the first: a purchase at 95 s reads
    // the sample of 90 s. It relies on the samples being in time order.
    auto salesAt = [&](double t) {
        int64_t v = 0;
        for (const Sample& s : samples)
            if (s.Time <= t + 1e-6) v = s.Sales;
        return v;
    };
    for (const Purchase& p : ledger.Purchases()) {
        int64_t sales = salesAt(p.Time);
        double minutes = (p.Time - phaseStart) / 60;
        // Purchases in the same frame leave no time between them and show 0 instead of dividing by
        // zero. Sales rising from 100 to 400 over 2 minutes show 150.
        double perMinute = minutes > 0 ? static_cast<double>(sales - salesAtStart) / minutes : 0;
        std::cout << fmt::format("  {:>6}  level {}  {:<40} paid {:>6}   income before it {:>7.0f}/min\n", Clock(p.Time),
                                 p.Level, p.What, p.Paid, perMinute);
        // Every row starts a new phase, arrivals in a level included.
        phaseStart = p.Time;
        salesAtStart = sales;
    }
    if (!samples.empty()) {
        const Sample& last = samples.back();
        double minutes = (last.Time - phaseStart) / 60;
        std::cout << fmt::format("  {:>6}  end: level {}, purse {}, sales {}, {} customers served ({} VIPs), {} purchases; "
                                 "income since the last purchase {:.0f}/min\n",
                                 Clock(last.Time), last.Level, last.Purse, last.Sales, last.Served, last.Vips, last.Bought,
                                 minutes > 0 ? static_cast<double>(last.Sales - salesAtStart) / minutes : 0);
    }
    std::cout << "  written: " << (fs::path(report.outDir) / "report.csv").string() << ", "
              << (fs::path(report.outDir) / "purse.svg").string() << "\n";
    return 0;
}

}  // namespace sk::game
