/*
 * Keeps one SDL window with an OpenGL ES 3.0 context, turns SDL's event queue into InputEvents and
 * saves frames as PNG. Open builds up in stages and records each one in a member as soon as it
 * exists, so that Close can undo a partial start as well as a full one. Two sizes are cached, the
 * window's and the drawable's in pixels; PollEvents uses their ratio to place the mouse, and
 * cameras and screenshots use the drawable one. They are refreshed on opening, on size events and
 * after a full screen switch.
 */
#include "render/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <vector>

#include "engine/scene3d/Camera.h"
#include "engine/core/Log.h"
#include "render/SystemLibraries.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace sk::render {

namespace {
// The header keeps the window as void* so that its users need no SDL headers; this casts it back.
SDL_Window* Sdl(void* w) { return static_cast<SDL_Window*>(w); }

// Keys outside this list become Unknown, which PollEvents drops, so a new key needs a case here
// before the game can see it.
Key MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_w: return Key::W;
        case SDLK_a: return Key::A;
        case SDLK_s: return Key::S;
        case SDLK_d: return Key::D;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_F11: return Key::F11;
        default: return Key::Unknown;
    }
}
}  // namespace

Window::~Window() { Close(); }

bool Window::Open(int width, int height, const char* title, std::string* error) {
    // The reason is built into a string before Close runs, so SDL calls made there cannot replace
    // the SDL_GetError text. `error` may be null.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Close();
        return false;
    };
    // A second call on an open window succeeds and leaves its size and title as they are.
    if (m_Window) return true;
    // A display is needed before SDL is asked: some video drivers abort
    // instead of failing when there is none.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable set to an empty string counts as unset.
    if ((!display || !*display) && (!wayland || !*wayland))
        return fail("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");

    // SDL can invent mouse events from touches and the reverse. With both off, one tap is not
    // reported twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("cannot start video: ") + SDL_GetError());
    // Set only after a successful start, so Close gives back exactly one SDL_InitSubSystem call.
    m_OwnsVideo = true;

    // SDL reads these attributes when it creates the window and context, so they must come first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    SDL_Window* w = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) return fail(std::string("cannot create the window: ") + SDL_GetError());
    // Stored before the context is tried, so a failure below still destroys the window.
    m_Window = w;
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) return fail(std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError());
    m_Context = ctx;
    if (SDL_GL_MakeCurrent(w, ctx) != 0) return fail(std::string("cannot use the GL context: ") + SDL_GetError());
    // epoxy gives ten times the major version plus the minor, so 30 is 3.0. It asks the current
    // context, hence the place after SDL_GL_MakeCurrent.
    if (epoxy_gl_version() < 30) return fail("the GL context is older than OpenGL ES 3.0");
    if (SDL_GL_SetSwapInterval(1) != 0) Log::Info("vsync is not available: {}", SDL_GetError());
    RefreshDrawableSize();
    KeepSystemLibrariesLoaded();
    Log::Info("window {}x{}, {}", m_DrawableWidth, m_DrawableHeight,
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

void Window::Close() {
    // The driver may have loaded more of itself while drawing.
    if (m_Window) KeepSystemLibrariesLoaded();
    // Taken down in reverse order of creation: context, window, then video. Each step clears its
    // member, so calling Close again, as the destructor may, does nothing.
    if (m_Context) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
        m_Context = nullptr;
    }
    if (m_Window) {
        SDL_DestroyWindow(Sdl(m_Window));
        m_Window = nullptr;
    }
    if (m_OwnsVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_OwnsVideo = false;
    }
}

void Window::RefreshDrawableSize() {
    if (!m_Window) return;
    SDL_GL_GetDrawableSize(Sdl(m_Window), &m_DrawableWidth, &m_DrawableHeight);
    SDL_GetWindowSize(Sdl(m_Window), &m_WindowWidth, &m_WindowHeight);
}

std::vector<InputEvent> Window::PollEvents() {
    std::vector<InputEvent> out;
    if (!m_Window) return out;
    // Window coordinates (y down) to drawable pixels with y up.
    auto fromWindow = [this](float x, float y, InputEvent& e) {
        // With a 1280x720 window and a 2560x1440 drawable both factors are 2: a click at (100, 50)
        // becomes (200, 1340). A size of zero falls back to a factor of 1 instead of dividing by
        // it.
        float sx = m_WindowWidth > 0 ? static_cast<float>(m_DrawableWidth) / m_WindowWidth : 1;
        float sy = m_WindowHeight > 0 ? static_cast<float>(m_DrawableHeight) / m_WindowHeight : 1;
        e.X = x * sx;
        e.Y = static_cast<float>(m_DrawableHeight) - y * sy;
    };
    // SDL gives finger positions as shares of the window, from 0 to 1 with y down, so only the
    // drawable size is needed: ny 0.25 on 1440 rows gives 1080.
    auto fromTouch = [this](float nx, float ny, InputEvent& e) {
        e.X = nx * static_cast<float>(m_DrawableWidth);
        e.Y = (1 - ny) * static_cast<float>(m_DrawableHeight);
    };
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        InputEvent e;
        // Inside this switch `break` hands the event on to the push below, while `continue` drops
        // it and polls the next one.
        switch (ev.type) {
            case SDL_QUIT:
                e.Type = InputEventType::Quit;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED || ev.window.event == SDL_WINDOWEVENT_HIDDEN) {
                    // Kept as state for IsMinimized; no event is sent for it.
                    m_Minimized = true;
                    continue;
                }
                if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                    ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    m_Minimized = false;
                    continue;
                }
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    e.Type = ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST ? InputEventType::FocusLost
                                                                          : InputEventType::FocusGained;
                    break;
                }
                if (ev.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) continue;
                // Refreshed here, so pointer events later in the same batch are already converted
                // with the new size.
                RefreshDrawableSize();
                e.Type = InputEventType::Resize;
                e.Width = m_DrawableWidth;
                e.Height = m_DrawableHeight;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) continue;
                e.Type = ev.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown : InputEventType::PointerUp;
                fromWindow(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y), e);
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) continue;
                e.Type = InputEventType::PointerMove;
                fromWindow(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y), e);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                e.Type = ev.type == SDL_FINGERDOWN ? InputEventType::PointerDown
                         : ev.type == SDL_FINGERUP ? InputEventType::PointerUp
                                                   : InputEventType::PointerMove;
                // The remainder keeps SDL's 64-bit finger id within an int, and adding 1 makes
                // finger id 0 into 1: 1000005 becomes 6.
                e.PointerId = static_cast<int>(ev.tfinger.fingerId % 1000000) + 1;
                fromTouch(ev.tfinger.x, ev.tfinger.y, e);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.Type = ev.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
                e.KeyCode = MapKey(ev.key.keysym.sym);
                e.Repeat = ev.key.repeat != 0;
                if (e.KeyCode == Key::Unknown) continue;
                break;
            default:
                continue;
        }
        out.push_back(e);
    }
    return out;
}

void Window::ToggleFullscreen() {
    if (!m_Window) return;
    // SDL's desktop full screen flag includes the plain full screen bit, so either kind counts as
    // full.
    bool full = (SDL_GetWindowFlags(Sdl(m_Window)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(Sdl(m_Window), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warning("cannot switch full screen: {}", SDL_GetError());
    // Updates the sizes at once instead of waiting for the size event to be polled.
    RefreshDrawableSize();
}

bool Window::IsFullscreen() const {
    return m_Window && (SDL_GetWindowFlags(Sdl(m_Window)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::SwapBuffers() {
    if (m_Window) SDL_GL_SwapWindow(Sdl(m_Window));
}

void Window::UpdateCameraScreens() const {
    for (Camera* c : Camera::AllCameras()) {
        c->ScreenWidth = m_DrawableWidth;
        c->ScreenHeight = m_DrawableHeight;
    }
}

bool Window::SaveScreenshot(const std::string& pngPath) const {
    if (!m_Window || m_DrawableWidth <= 0 || m_DrawableHeight <= 0) {
        Log::Warning("screenshot {}: no window", pngPath);
        return false;
    }
    int w = m_DrawableWidth, h = m_DrawableHeight;
    // Widened to size_t before multiplying, so a large picture does not overflow int.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    // Rows are read without padding, matching the width * 4 stride used below. The setting stays
    // in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up, PNG rows top-down; the alpha of the frame
    // buffer is not part of the picture.
    std::vector<unsigned char> flipped(pixels.size());
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        // Row 0 of the picture comes from the last GL row: with h = 720, y = 0 reads row 719 and y
        // = 719 reads row 0.
        const unsigned char* src = pixels.data() + static_cast<size_t>(h - 1 - y) * row;
        unsigned char* dst = flipped.data() + static_cast<size_t>(y) * row;
        for (size_t i = 0; i < row; i += 4) {
            dst[i] = src[i];
            dst[i + 1] = src[i + 1];
            dst[i + 2] = src[i + 2];
            dst[i + 3] = 255;
        }
    }
    if (!stbi_write_png(pngPath.c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
        Log::Warning("screenshot {}: cannot write the file", pngPath);
        return false;
    }
    return true;
}

}  // namespace sk::render
