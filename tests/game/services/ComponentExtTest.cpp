/*
 * Checks ComponentExt::DelayRun, which calls a function once after a stretch of game time, counted
 * on behalf of a host component. The call depends on its host: deactivating, disabling or
 * destroying it cancels the call for good, and a host that is inactive or null is refused with a
 * warning and the result 0. Each test advances its own engine frame by frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/services/ComponentExt.h"

using namespace sk;
using namespace sk::game;

namespace {
struct Host : Component {};

// Members are initialised in the order declared, and each one needs the one above it, so the order
// must stay.
struct HostWorld {
    Engine engine;
    Scene& scene = engine.CreateScene("s");
    GameObject* go = scene.CreateGameObject("Splash");
    Host* host = go->AddComponent<Host>();
};
}  // namespace

TEST(ComponentExt, DelayRunCallsOnceAfterTheGameTime) {
    HostWorld w;
    std::vector<int64_t> calls;
    EXPECT_NE(ComponentExt::DelayRun(w.host, 1.0f, [&] { calls.push_back(Time::frameCount()); }), 0u);
    // At half speed a 0.25 s frame adds 0.125 s of game time, so the delay of 1 s ends on frame 8.
    // Unscaled time would end it on frame 4. The frames after the eighth show that it does not
    // repeat.
    w.engine.clock().SetTimeScale(0.5f);  // game time, not frame time
    for (int i = 0; i < 4; ++i) w.engine.Frame(0.25f);
    EXPECT_TRUE(calls.empty());
    for (int i = 0; i < 8; ++i) w.engine.Frame(0.25f);
    EXPECT_EQ(calls, std::vector<int64_t>{8});
}

TEST(ComponentExt, DelayRunDiesWithItsHost) {
    enum class End { Deactivated, Disabled, Destroyed };
    for (End end : {End::Deactivated, End::Disabled, End::Destroyed}) {
        SCOPED_TRACE(static_cast<int>(end));
        HostWorld w;
        int calls = 0;
        ComponentExt::DelayRun(w.host, 1.0f, [&] { ++calls; });
        // Half the delay has passed when the host is stopped, so a call is really under way.
        w.engine.Frame(0.5f);
        switch (end) {
            case End::Deactivated: w.go->SetActive(false); break;
            case End::Disabled: w.host->SetEnabled(false); break;
            case End::Destroyed: w.go->Destroy(); break;
        }
        w.engine.Frame(0.25f);
        // Coming back does not revive the call.
        if (end == End::Deactivated) w.go->SetActive(true);
        if (end == End::Disabled) w.host->SetEnabled(true);
        // Four more seconds are well past the delay, enough for a paused or restarted call to show
        // itself.
        for (int i = 0; i < 8; ++i) w.engine.Frame(0.5f);
        EXPECT_EQ(calls, 0);
    }
}

TEST(ComponentExt, DelayRunOnAnInactiveHostWarnsAndNeverCalls) {
    HostWorld w;
    w.go->SetActive(false);
    LogCapture log;
    int calls = 0;
    // The result 0 marks a refused call. Activating the host later does not start it.
    EXPECT_EQ(ComponentExt::DelayRun(w.host, 0.1f, [&] { ++calls; }), 0u);
    EXPECT_EQ(log.Warnings().size(), 1u);
    w.go->SetActive(true);
    for (int i = 0; i < 4; ++i) w.engine.Frame(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ComponentExt::DelayRun(nullptr, 0.1f, [&] { ++calls; }), 0u);
    EXPECT_EQ(log.Warnings().size(), 2u);
}
