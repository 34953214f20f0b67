#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/FrameStats.h"
#include "engine/scene/Event.h"

#include <functional>
#include <memory>
#include <string>

namespace eng {

class Image;
class Renderer;

// The desktop application: an SDL2 window with an OpenGL ES 2 context (8-bit RGBA, 24-bit depth, 8-bit
// stencil, no multisampling), the renderer drawing into it, and the frame loop at a steady 60 frames per
// second. Mouse input is a single touch, Escape is the back key; minimising pauses the loop and calls the
// background hook, restoring resumes it and calls the foreground hook. F3 toggles the frame statistics
// overlay, F12 writes a screenshot into the screenshot directory.
class Application {
public:
    enum class TouchPhase { kBegan, kMoved, kEnded, kCancelled };
    // Keys that edit text, reported instead of their usual meaning while text input is on.
    enum class TextKey { kBackspace, kDelete, kLeft, kRight, kHome, kEnd, kReturn, kEscape };

    struct Config {
        std::string title = "Tessaly";
        // Window size in screen coordinates; 0 = about 85 % of the display's height at the 750 x 1334
        // aspect (half the design size when the display's size is unknown).
        int windowWidth = 0;
        int windowHeight = 0;
        bool hidden = false;
        bool vsync = true;
        // Sleeps to a steady 60 frames per second; off, frames run as fast as they draw (a timedemo).
        bool paced = true;
        std::string screenshotDirectory; // where F12 writes
    };

    // What the loop calls. `frame` advances the game by `dt` seconds and draws it (the director's main
    // loop, which brackets its visit with the renderer's beginFrame and endFrame).
    struct Hooks {
        std::function<void(float dt)> frame;
        std::function<void(TouchPhase, Vec2 designPoint)> touch;
        std::function<void()> back;
        // The other keys the game hears (arrows, Return, Space, Tab, Backspace, H, P), pressed (with the
        // keyboard's repeats) and released, while no text field has the focus.
        std::function<void(KeyCode key, bool pressed)> key;
        std::function<void()> enterBackground;
        std::function<void()> enterForeground;
        // The window was asked to close. Without this hook the loop ends; with it the hook decides (and
        // calls quit() to end the loop).
        std::function<void()> close;
        // The drawable changed size; the design area stays whole (letterboxed) unless this changes it.
        std::function<void(int pixelWidth, int pixelHeight)> resized;
        // While text input is on: committed text (typed, pasted with Ctrl+V or from the IME), the IME's
        // composition (empty when it ends), and the edit keys.
        std::function<void(const std::string& utf8)> textInput;
        std::function<void(const std::string& utf8)> textEditing;
        std::function<void(TextKey)> textKey;
        // Ctrl+Z (undo), Ctrl+Shift+Z and Ctrl+Y (redo), outside text input.
        std::function<void(bool redo)> undoKey;
        // A file dropped on the window, by its path.
        std::function<void(const std::string& path)> fileDropped;
    };

    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Opens the window and the context; false (logged) when either fails.
    bool init(const Config& config);
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    Renderer& renderer();
    // The window's drawable size in pixels (larger than the window on high-DPI screens).
    void drawableSize(int& width, int& height) const;
    // Sets the design resolution; the renderer scales it to fit the drawable whole.
    void setDesignSize(Size designSize);
    Size designSize() const;

    // Runs frames until quit() or the window closes, or `maxFrames` frames when it is not negative. With a
    // screenshot path, the last frame is read back and written there as PNG. Returns the exit status. A
    // quit() asked for before run() does not count.
    int run(int maxFrames = -1, const std::string& screenshotPath = "");
    // Appends one line per frame drawn by run() to `path`: the frame number and a 64-bit FNV-1a hash of
    // the frame as read back (empty: none). To compare two builds' drawing frame by frame.
    void setFrameHashPath(const std::string& path) { frameHashPath_ = path; }
    void quit() { quitRequested_ = true; }
    bool isPaused() const { return paused_; }

    // Makes the window's GL context current again (after another context was used on this thread).
    void makeCurrent();
    // Reads back what the last frame drew into the window (call after a frame, before the next).
    bool captureFrame(Image& out);
    // Text input (the IME included) for a field whose box in design points is `fieldBox`, so the IME's
    // candidate window opens next to it. Off at start; Escape and Return then reach textKey.
    void startTextInput(const Rect& fieldBox);
    void stopTextInput();
    bool isTextInputActive() const { return textInputActive_; }
    void setStatsOverlayVisible(bool visible);
    bool isStatsOverlayVisible() const { return overlayVisible_; }
    const FrameStats& lastFrameStats() const;

private:
    struct Window;
    bool pumpEvents();
    // An edit key (or Ctrl+V) while text input is on; false for other keys.
    bool handleTextKey(int key, int modifiers);
    void drawStatsOverlay(Renderer& renderer);
    void runOneFrame(float dt);
    void writeScreenshotToDirectory();
    bool appendFrameHash(int frame);

    std::unique_ptr<Window> window_;
    Hooks hooks_;
    bool quitRequested_ = false;
    bool paced_ = true;
    bool paused_ = false;
    bool overlayVisible_ = false;
    bool mouseDown_ = false;
    bool screenshotRequested_ = false;
    bool textInputActive_ = false;
    std::string screenshotDirectory_;
    std::string frameHashPath_;
};

} // namespace eng
