/*
 * Plays the game for a set number of frames with no window and turns the outcome into an exit
 * status. The script, the seed and the level set are dealt with before the app is built; the money
 * trail, the script's settings and a hand-driven clock are put in place after boot. In each frame
 * the script acts first, then the bot, then the game steps, and the invariants are checked last.
 * Shutdown and the state dump come after the loop, even when a breach or a stop signal ended it
 * early.
 */
#include "app/HeadlessRunner.h"

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/Bot.h"
#include "app/InvariantChecker.h"
#include "app/MoneyTrail.h"
#include "app/Script.h"
#include "app/StateDump.h"
#include "app/StopSignal.h"
#include "app/Validate.h"
#include "engine/ui/Joystick.h"
#include "engine/core/Log.h"
#include "game/services/Extensions.h"

namespace sk::game {

int RunHeadless(const AppOptions& appOptions, const HeadlessOptions& run) {
    LogCapture capture;
    std::string error;
    Script script;
    bool scripted = !run.scriptPath.empty();
    if (scripted && !script.Load(run.scriptPath, &error)) {
        Log::Error("{}", error);
        return 1;
    }
    // Without --seed the run still has one seed, said in the log, so a run
    // that shows something odd can be played again.
    Extensions::SetSeed(run.seed ? *run.seed : Extensions::EntropySeed());
    if (!run.seed) Log::Info("seed {}", Extensions::Seed());
    // A content set that cannot reach a level would run to the end with no world.
    if (std::vector<std::string> problems = CheckLevelSet(appOptions.contentDir); !problems.empty()) {
        Log::Error("no level can load: {}", problems.front());
        return 1;
    }
    GameApp app(appOptions);
    if (!app.Boot(&error)) {
        Log::Error("{}", error);
        return 1;
    }
    // No store is open yet: the trail misses nothing it would write.
    MoneyTrail trail;
    if (!run.moneyTrailPath.empty()) {
        if (!trail.Open(run.moneyTrailPath, &error)) {
            Log::Error("{}", error);
            return 1;
        }
        trail.AttachTo(app.settings());
    }
    if (scripted) script.ApplySettings(app.settings());
    // The wall clock moves with the frames, so a run is the same every time.
    auto wall = std::make_unique<ManualWallClock>();
    // The engine takes ownership of the clock, so this pointer is kept to advance it from the
    // loop. It may be used only while the app holds that clock.
    ManualWallClock* wallRaw = wall.get();
    app.engine().SetWallClock(std::move(wall));
    Bot bot;
    InvariantChecker checker;
    if (run.check) checker.AddStandardChecks();
    if (run.profile) app.engine().SetProfiling(true);
    const auto started = std::chrono::steady_clock::now();
    const float dt = 1.0f / run.fps;
    double wallMs = 0;
    int64_t frames = 0;
    int status = 0;
    // A stop request is looked at between frames, so a frame that has begun is finished.
    for (int64_t i = 0; i < run.frames && !StopRequested(); ++i) {
        // The trail and the checker count frames from 1, while the script gets the index from 0.
        trail.SetFrame(i + 1);
        if (scripted) script.BeforeFrame(app, i, capture.Warnings());
        if (run.bot) bot.BeforeFrame(app);
        app.Frame(dt);
        frames = i + 1;
        wallMs += dt * 1000.0;
        // The clock takes whole milliseconds, so the fraction is carried over. At 60 frames a
        // second a frame is 16.67 ms: the first three advance 16, 17 and 17, which makes 50.
        // Dropping the fraction would let the clock lag behind the game.
        int64_t whole = static_cast<int64_t>(wallMs);
        wallRaw->Advance(whole);
        wallMs -= static_cast<double>(whole);
        if (run.check)
            if (auto breach = checker.AfterFrame(&app, frames, app.engine().clock().Time())) {
                std::cerr << *breach << std::endl;
                status = kCheckFailedStatus;
                break;
            }
    }
    if (run.profile) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%s", app.engine().FormatProfile().c_str());
        std::printf("%lld frames of %.4f s in %.3f s: %.0f times real time\n", static_cast<long long>(frames), dt,
                    seconds, seconds > 0 ? static_cast<double>(frames) * dt / seconds : 0.0);
    }
    bool saved = app.Shutdown();
    // Detached only after Shutdown, so the trail is still attached while the last save is written.
    trail.Detach();
    if (!saved) Log::Error("the save {} could not be written", app.settings().Path());
    if (!run.dumpPath.empty()) {
        std::ofstream out(run.dumpPath);
        // The replace handler puts a substitute character for invalid UTF-8 where the default
        // handler would throw.
        if (out) out << MakeStateDump(app, frames, capture.Warnings()).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        // Flushing first brings a late write error, such as a full disk, into the stream state
        // tested below.
        out.flush();
        if (!out) {
            Log::Error("cannot write the dump to {}: {}", run.dumpPath, std::strerror(errno));
            return 1;
        }
    }
    // A signal outranks a breach or a failed save and follows the shell's convention: signal 15
    // gives status 143.
    if (StopRequested()) {
        Log::Info("stopped by signal {} after {} frames; the game was saved", StopSignal(), frames);
        return 128 + StopSignal();
    }
    // A failed save makes a good run end with 1 but does not hide the status of a breach.
    if (!saved && status == 0) status = 1;
    return status;
}

}  // namespace sk::game
