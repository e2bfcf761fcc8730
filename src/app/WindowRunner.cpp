#include "app/WindowRunner.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "platform/Camera.h"
#include "platform/Log.h"
#include "ui/GuiForm.h"

#ifdef SHOPKEEPER_HAS_WINDOW
#include "render/Renderer.h"
#include "render/Window.h"
#endif

namespace sk::game {

namespace {
// Every mode of the program (play, headless, validate) reads the form
// templates, so their component types are known before main() runs.
const bool kUiTypesRegistered = (RegisterUiForms(), true);
}  // namespace

#ifdef SHOPKEEPER_HAS_WINDOW
int RunWindow(const AppOptions& options, const WindowOptions& run) {
    render::Window window;
    std::string error;
    if (!window.Open(1280, 720, "Shopkeeper", &error)) {
        std::cerr << "shopkeeper: no window could be opened (" << error << "); try --headless\n";
        return 1;
    }
    render::Renderer renderer;
    if (!renderer.Init(&error)) {
        std::cerr << "shopkeeper: the renderer did not start (" << error << "); try --headless\n";
        return 1;
    }
    GameApp app(options);
    if (!app.Boot(&error)) {
        std::cerr << "shopkeeper: " << error << "\n";
        return 1;
    }
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    bool running = true;
    for (int64_t frame = 1; running; ++frame) {
        for (const render::InputEvent& e : window.PollEvents())
            if (e.Type == render::InputEventType::Quit) running = false;
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (dt > 0.1f) dt = 0.1f;  // a stall is not a leap in game time
        app.Frame(dt);
        window.UpdateCameraScreens();
        if (Camera* cam = Camera::Main()) renderer.DrawWorld(app.engine(), *cam);
        if (run.frames > 0 && frame >= run.frames) {
            running = false;
            auto st = renderer.LastStats();
            Log::Info("last frame: {} meshes, {} shadows, {} glyphs, {} draw calls", st.Meshes, st.Shadows, st.Glyphs, st.DrawCalls);
            if (!run.screenshotPath.empty() && !window.SaveScreenshot(run.screenshotPath))
                std::cerr << "shopkeeper: cannot write the screenshot " << run.screenshotPath << "\n";
        }
        window.SwapBuffers();
        // Without vsync (a virtual display) the loop would spin; hold 60 frames a second.
        auto spent = clock::now() - now;
        auto budget = std::chrono::microseconds(16667);
        if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
    app.Shutdown();
    renderer.Shutdown();
    return 0;
}
#else
int RunWindow(const AppOptions&, const WindowOptions&) {
    std::cerr << "shopkeeper: this build has no window front end; run with --headless\n";
    return 1;
}
#endif

}  // namespace sk::game
