#pragma once
// The game's window: an OpenGL ES 3.0 context with vsync, resizable, and the
// user's input as plain events. Without a display Open fails with a reason
// instead of crashing, so a headless machine can still run everything else.
#include <string>
#include <vector>

#include "render/InputEvent.h"

namespace sk {
class Camera;
}

namespace sk::render {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False with a one-line reason in `error` when no window can be made.
    bool Open(int width, int height, const char* title, std::string* error);
    void Close();
    bool IsOpen() const { return m_Window != nullptr; }

    // Everything that happened since the last call, oldest first.
    std::vector<InputEvent> PollEvents();
    void SwapBuffers();
    // Between the desktop's full screen and a window (F11).
    void ToggleFullscreen();
    bool IsFullscreen() const;
    // Minimized or hidden: nothing on screen to draw for.
    bool IsMinimized() const { return m_Minimized; }

    // Size of the picture in pixels (differs from the window size on high-DPI screens).
    int DrawableWidth() const { return m_DrawableWidth; }
    int DrawableHeight() const { return m_DrawableHeight; }
    // Gives every enabled camera the drawable size.
    void UpdateCameraScreens() const;

    // Writes what was drawn into the current frame (call before SwapBuffers)
    // as a PNG file.
    bool SaveScreenshot(const std::string& pngPath) const;

private:
    void RefreshDrawableSize();

    void* m_Window = nullptr;   // SDL_Window
    void* m_Context = nullptr;  // SDL_GLContext
    int m_DrawableWidth = 0, m_DrawableHeight = 0;
    int m_WindowWidth = 0, m_WindowHeight = 0;
    bool m_OwnsVideo = false;
    bool m_Minimized = false;
};

}  // namespace sk::render
