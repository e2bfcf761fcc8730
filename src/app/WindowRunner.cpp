#include "app/WindowRunner.h"
#include "app/StopSignal.h"

#include "game/services/ForAndroid.h"
#include "game/services/SimulatedAndroidHost.h"

#include "app/Bot.h"
#include "app/InputRouter.h"
#include "app/Script.h"
#include "app/SoundCues.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <thread>

#include "game/services/Extensions.h"
#include "game/services/GameEntry.h"
#include "engine/scene3d/Camera.h"
#include "engine/core/Engine.h"
#include "engine/framework/FormManager.h"
#include "engine/core/Log.h"
#include "engine/framework/Sound.h"
#include "engine/ui/UILayout.h"
#include "game/ui/BackgroundMusic.h"
#include "game/ui/SoundEffects.h"
#include "engine/nav/NavWorld.h"
#include "game/ui/GuiForm.h"
#include "game/ui/UITouchForm.h"

#ifdef SHOPKEEPER_HAS_WINDOW
#include "app/HostOverlay.h"
#include "render/ArtStyle.h"
#include "render/AudioMixer.h"
#include "render/DriverMemory.h"
#include "render/Renderer.h"
#include "render/UiRenderer.h"
#include "render/Window.h"
#endif

namespace sk::game {

#ifdef SHOPKEEPER_HAS_WINDOW
namespace {

// The sound service of a window run: the mixer, or silence without a device.
// A machine with no sound card and no sound server: asking the mixer would
// only fill the console with the audio library's complaints.
bool NoAudioAtAll() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists("/dev/snd", ec) || std::getenv("PULSE_SERVER")) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && (fs::exists(fs::path(runtime) / "pulse", ec) || fs::exists(fs::path(runtime) / "pipewire-0", ec)))
        return false;
    return true;
}

std::unique_ptr<SoundService> OpenSound(const ContentResolver& resolver) {
    std::string error = "no sound card or sound server";
    std::unique_ptr<SoundBackend> backend = NoAudioAtAll() ? nullptr : render::AudioMixer::Open(&error);
    if (!backend) {
        Log::Info("no audio device ({}); the game plays silently", error);
        backend = std::make_unique<SilentSoundBackend>();
    }
    auto sound = std::make_unique<SoundService>(resolver, std::move(backend));
    sound->LoadTables();
    return sound;
}

}  // namespace

int RunWindow(const AppOptions& options, const WindowOptions& run) {
    Extensions::SetSeed(run.seed ? *run.seed : Extensions::EntropySeed());
    render::Window window;
    std::string error;
    if (!window.Open(1280, 720, "Shopkeeper", &error)) {
        std::cerr << "shopkeeper: no window could be opened (" << error << "); try --headless\n";
        return 1;
    }
    // Each step of the start leaves the driver's compiler pages and freed
    // heap behind; they go before the next step adds its own.
    render::MemoryKeeper memory;
    memory.Now();
    render::Renderer renderer;
    if (!renderer.Init(&error)) {
        std::cerr << "shopkeeper: the renderer did not start (" << error << "); try --headless\n";
        return 1;
    }
    memory.Now();
    GameApp app(options);
    if (!app.Boot(&error)) {
        std::cerr << "shopkeeper: " << error << "\n";
        return 1;
    }
    ContentResolver resolver(options.contentDir);
    namespace fs = std::filesystem;
    if (!BackgroundMusic::EnsureWav((fs::path(options.contentDir) / "Music" / "bgm_1.wav").string()))
        Log::Warning("the background music cannot be written under {}", options.contentDir);
    if (!SoundEffects::EnsureWavs((fs::path(options.contentDir) / "Sounds").string()))
        Log::Warning("the sound effects cannot be written under {}", options.contentDir);
    std::unique_ptr<SoundService> sound = OpenSound(resolver);
    GameEntry::Sound = sound.get();
    SoundCues cues;

    render::UiRenderer ui;
    ui.Init((fs::path(options.contentDir) / "UI" / "Sprites").string());
    render::ArtStyle style;
    if (!style.Load((fs::path(options.contentDir) / "Art" / "Style.json").string(), &error))
        Log::Warning("the store's look cannot be read ({}); plain shapes are drawn", error);
    renderer.SetStyle(style);
    InputRouter input;
    memory.Now();

    Script script;
    bool scripted = !run.scriptPath.empty();
    ManualWallClock* wall = nullptr;
    if (scripted) {
        if (!script.Load(run.scriptPath, &error)) {
            std::cerr << "shopkeeper: " << error << "\n";
            return 1;
        }
        script.ApplySettings(app.settings());
        auto clockOwned = std::make_unique<ManualWallClock>();
        wall = clockOwned.get();
        app.engine().SetWallClock(std::move(clockOwned));
    }
    // Played by a person: a level's navigation mesh is baked beside the
    // frames, so a level load has no long frame. A scripted run keeps the
    // bake in the frame and stays the same frame for frame.
    if (!scripted)
        if (NavWorld* nav = NavWorld::TryGet()) nav->BakeInBackground = true;
    const std::vector<std::string> noWarnings;
    // In a window the player closes the host's dialogs and pages.
    if (SimulatedAndroidHost* sim = app.simulatedHost()) sim->AutoClose = false;
    HostOverlay hostOverlay(app.simulatedHost());
    // The demo: the built-in player plays while the window shows it.
    std::unique_ptr<Bot> bot = run.bot ? std::make_unique<Bot>() : nullptr;

    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    double drawSeconds = 0, wallMs = 0;
    int64_t drawnFrames = 0;
    std::vector<Scene*> shownScenes;
    bool running = true;
    // The user interface as it was last drawn: presses are tested against
    // what the player saw, and the UI is laid out once a frame.
    UiFrame shown = CollectUi(app.engine(), UiScreen::ForPixels(window.DrawableWidth(), window.DrawableHeight()), false);
    for (int64_t frame = 1; running && !StopRequested(); ++frame) {
        for (const render::InputEvent& e : window.PollEvents()) {
            if (e.Type == render::InputEventType::Quit) running = false;
            if (e.Type == render::InputEventType::KeyDown && e.KeyCode == render::Key::F11 && !e.Repeat)
                window.ToggleFullscreen();
            if (e.Type == render::InputEventType::FocusLost || e.Type == render::InputEventType::FocusGained) {
                ForAndroid::OnApplicationPause(e.Type == render::InputEventType::FocusLost);
                continue;
            }
            if (hostOverlay.Handle(e)) continue;
            input.Handle(e, shown);
        }
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (window.IsMinimized() && !scripted) {
            // Nothing is on screen: the game waits, its time does not run.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            --frame;
            continue;
        }
        if (dt > 0.1f) dt = 0.1f;  // a stall is not a leap in game time
        if (bot) bot->BeforeFrame(app);
        if (scripted) {
            dt = 1.0f / 60;
            script.BeforeFrame(app, frame - 1, noWarnings);
            wallMs += dt * 1000.0;
            auto whole = static_cast<int64_t>(wallMs);
            wall->Advance(whole);
            wallMs -= static_cast<double>(whole);
        }
        app.Frame(dt);
        cues.Update(dt);
        window.UpdateCameraScreens();
        UiScreen screen = UiScreen::ForPixels(window.DrawableWidth(), window.DrawableHeight());

        auto drawStart = clock::now();
        render::Overlay& overlay = renderer.overlay();
        if (Camera* cam = Camera::Main()) {
            ui.BeforeWorld(app.engine());
            renderer.DrawWorld(app.engine(), *cam);
            overlay.Begin(window.DrawableWidth(), window.DrawableHeight());
            ui.AfterWorld(*cam, overlay);
        } else {
            overlay.Begin(window.DrawableWidth(), window.DrawableHeight());
        }
        shown = CollectUi(app.engine(), screen);
        ui.Draw(shown, overlay);
        hostOverlay.Draw(overlay, window.DrawableWidth(), window.DrawableHeight());
        overlay.End();

        bool lastFrame = run.frames > 0 && frame >= run.frames;
        if (lastFrame && !run.screenshotPath.empty() && !window.SaveScreenshot(run.screenshotPath))
            std::cerr << "shopkeeper: cannot write the screenshot " << run.screenshotPath << "\n";
        // The swap is part of the frame's cost: the software rasteriser
        // finishes its work there.
        window.SwapBuffers();
        drawSeconds += std::chrono::duration<double>(clock::now() - drawStart).count();
        ++drawnFrames;
        // A new set of scenes (the first level, a level change) compiles the
        // driver's pipelines for what it shows over its first frames.
        if (std::vector<Scene*> scenes = app.engine().Scenes(); scenes != shownScenes) {
            shownScenes = std::move(scenes);
            memory.LevelLoaded();
        }
        memory.AfterFrame();
        if (lastFrame) {
            running = false;
            auto st = renderer.LastStats();
            Log::Info("last frame: {} meshes, {} shadows, {} glyphs, {} draw calls", st.Meshes, st.Shadows, st.Glyphs, st.DrawCalls);
            Log::Info("drawing took {:.2f} ms a frame on average over {} frames (buffer swap included)",
                      1000 * drawSeconds / drawnFrames, drawnFrames);
            Log::Info("memory: {:.1f} MB resident, at most {:.1f} MB; {:.1f} MB given back in {} turns",
                      render::ProcessResident() / 1048576.0, render::ProcessPeakResident() / 1048576.0,
                      memory.Released() / 1048576.0, memory.Releases());
        }
        // Without vsync (a virtual display) the loop would spin; hold 60
        // frames a second. A scripted run keeps its own time and need not wait.
        if (scripted) continue;
        auto spent = clock::now() - now;
        auto budget = std::chrono::microseconds(16667);
        if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
    GameEntry::Sound = nullptr;
    bool saved = app.Shutdown();
    if (!saved) std::cerr << "shopkeeper: the save " << app.settings().Path() << " could not be written\n";
    ui.Shutdown();
    renderer.Shutdown();
    if (StopRequested()) return 128 + StopSignal();
    return saved ? 0 : 1;
}
#else
int RunWindow(const AppOptions&, const WindowOptions&) {
    std::cerr << "shopkeeper: this build has no window front end; run with --headless\n";
    return 1;
}
#endif

}  // namespace sk::game
