#include "app/HeadlessRunner.h"

#include <fstream>
#include <iostream>

#include "app/InvariantChecker.h"
#include "app/Script.h"
#include "app/StateDump.h"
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
    if (run.seed) Extensions::SetSeed(*run.seed);
    else Extensions::ClearSeed();
    GameApp app(appOptions);
    if (!app.Boot(&error)) {
        Log::Error("{}", error);
        return 1;
    }
    if (scripted) script.ApplySettings(app.settings());
    // The wall clock moves with the frames, so a run is the same every time.
    auto wall = std::make_unique<ManualWallClock>();
    ManualWallClock* wallRaw = wall.get();
    app.engine().SetWallClock(std::move(wall));
    InvariantChecker checker;
    if (run.check) checker.AddStandardChecks();
    const float dt = 1.0f / run.fps;
    double wallMs = 0;
    int64_t frames = 0;
    int status = 0;
    for (int64_t i = 0; i < run.frames; ++i) {
        if (scripted) script.BeforeFrame(app, i, capture.Warnings());
        app.Frame(dt);
        frames = i + 1;
        wallMs += dt * 1000.0;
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
    app.Shutdown();
    if (!run.dumpPath.empty()) {
        std::ofstream out(run.dumpPath);
        if (!out) {
            Log::Error("cannot write the dump to {}", run.dumpPath);
            return 1;
        }
        out << MakeStateDump(app, frames, capture.Warnings()).dump(2) << "\n";
    }
    return status;
}

}  // namespace sk::game
