/*
 * Opens an SDL window with a GL context and drives the game through it by calling back into hooks.
 * init() builds the window, context, backend and renderer in that order, and must succeed before
 * run(), renderer() or the design-size calls, which use window_ without a null check. run() then
 * repeats one cycle: drain the events, draw a frame, read it back if asked, swap the buffers,
 * sleep to the deadline. Events change shared flags (paused_, mouseDown_, textInputActive_,
 * screenshotRequested_, quitRequested_) that later steps of the cycle act on.
 */
#include "engine/app/Application.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/render/GLRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace eng {
namespace {

constexpr float kDesignWidth = 750.f;
constexpr float kDesignHeight = 1334.f;
// Integer division drops the fraction: 16,666,666 ns a frame.
constexpr int64_t kFrameNanos = 1'000'000'000 / 60;

// Real time for pacing the loop, whatever the engine's clock does (a replay runs it by hand).
int64_t pacingNanos() {
    // The product is formed in double because it would soon leave 64-bit range: with a 1 GHz
    // counter, ticks times 1e9 overflows an unsigned 64-bit integer after about 18 seconds.
    return int64_t(double(SDL_GetPerformanceCounter()) * 1e9 / double(SDL_GetPerformanceFrequency()));
}

} // namespace

// Everything that lives as long as the window, gathered here so that the header needs no SDL
// types. An instance may be half built: init() drops it on failure, and the destructor copes with
// the members that are still null.
struct Application::Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GLRenderBackend> backend;
    std::unique_ptr<Renderer> renderer;
    // The statistics overlay: its text changes four times a second, so it is rasterised that often.
    RefPtr<LayerColor> overlayBackground;
    RefPtr<Label> overlayLabel;
    // Frames counted since overlaySince; with the sums below it gives the averages shown.
    int overlayFrames = 0;
    double overlayCpu = 0.0, overlayGpu = 0.0;
    int64_t overlaySince = 0;

    // Tears down in reverse order of dependence. The overlay nodes go first, then the renderer,
    // which was given a raw pointer to the backend, then the backend, all while the GL context
    // still exists. The context goes before its window, and the video subsystem last.
    ~Window() {
        overlayLabel = nullptr;
        overlayBackground = nullptr;
        renderer.reset();
        backend.reset();
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Defined here and not in the header because unique_ptr<Window> needs the complete Window type to
// delete it.
Application::Application() = default;
Application::~Application() = default;

// On failure window_ stays null, and the local Window undoes whatever was already opened.
bool Application::init(const Config& config) {
    screenshotDirectory_ = config.screenshotDirectory;
    paced_ = config.paced;
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // Mouse input makes no touch events, while a finger does make mouse events, so both reach
    // pumpEvents() through the same mouse cases and nothing is reported twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("window: SDL video failed: %s", SDL_GetError());
        return false;
    }
    // Created after the subsystem has started, because its destructor calls SDL_QuitSubSystem; the
    // early return above therefore has nothing to balance.
    auto window = std::make_unique<Window>();

    // SDL reads these attributes when it creates the window and the context, so they must all be
    // set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int width = config.windowWidth, height = config.windowHeight;
    // One missing dimension discards both, so a width given without a height has no effect.
    if (width <= 0 || height <= 0) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
            // Example: 1040 usable points give a height of 884 and a width of 884 * 750 / 1334 =
            // 497.
            height = int(std::lround(usable.h * 0.85));
            width = int(std::lround(height * kDesignWidth / kDesignHeight));
        } else {
            // Fallback of 375 x 667.
            width = int(kDesignWidth / 2);
            height = int(kDesignHeight / 2);
        }
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height, flags);
    if (!window->window) {
        logError("window: cannot open a %dx%d window: %s", width, height, SDL_GetError());
        return false;
    }
    window->context = SDL_GL_CreateContext(window->window);
    if (!window->context) {
        logError("window: no OpenGL ES 2 context: %s", SDL_GetError());
        return false;
    }
    // SDL starts text input with every window on the desktop; fields turn it on when they need it.
    SDL_StopTextInput();
    // The swap interval applies to the current context, and the backend is built for it too, so
    // this comes before both.
    SDL_GL_MakeCurrent(window->window, window->context);
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    window->backend = std::make_unique<GLRenderBackend>();
    RenderBackend::setCurrent(window->backend.get());
    window->renderer = std::make_unique<Renderer>(window->backend.get());
    // drawableSize() below reads window_, so ownership has to move first.
    window_ = std::move(window);

    int pw = 0, ph = 0;
    // Example: a 497 x 884 drawable gives a design size of about 750 x 1334. The max(1, pw) in the
    // division guards against a zero width.
    drawableSize(pw, ph);
    // The start-up rule may change the design size; until then it follows the window's aspect at the
    // design width.
    window_->renderer->setSurface(pw, ph,
                                  Size(kDesignWidth, kDesignWidth * float(ph) / float(std::max(1, pw))));
    return true;
}

namespace {

// The keyboard-play keys, as the game names them; kUnknown for any other.
KeyCode gameKey(SDL_Keycode key) {
    // These are key codes, not scan codes, so H and P follow the user's keyboard layout. Both
    // Return keys give kEnter.
    switch (key) {
    case SDLK_LEFT:
        return KeyCode::kLeft;
    case SDLK_RIGHT:
        return KeyCode::kRight;
    case SDLK_UP:
        return KeyCode::kUp;
    case SDLK_DOWN:
        return KeyCode::kDown;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::kEnter;
    case SDLK_SPACE:
        return KeyCode::kSpace;
    case SDLK_TAB:
        return KeyCode::kTab;
    case SDLK_BACKSPACE:
        return KeyCode::kBackspace;
    case SDLK_h:
        return KeyCode::kH;
    case SDLK_p:
        return KeyCode::kP;
    default:
        return KeyCode::kUnknown;
    }
}

} // namespace

// Returns true when the key belongs to text editing, even if no hook is set to hear it.
// pumpEvents() then stops there, which keeps Escape from also going back and the arrows from also
// playing.
bool Application::handleTextKey(int key, int modifiers) {
    static const std::pair<SDL_Keycode, TextKey> keys[] = {
        {SDLK_BACKSPACE, TextKey::kBackspace}, {SDLK_DELETE, TextKey::kDelete},
        {SDLK_LEFT, TextKey::kLeft},           {SDLK_RIGHT, TextKey::kRight},
        {SDLK_HOME, TextKey::kHome},           {SDLK_END, TextKey::kEnd},
        {SDLK_RETURN, TextKey::kReturn},       {SDLK_KP_ENTER, TextKey::kReturn},
        {SDLK_ESCAPE, TextKey::kEscape}};
    // Modifiers are not looked at here, so Shift+Left is reported as plain kLeft.
    for (auto [sdlKey, textKey] : keys) {
        if (sdlKey != key)
            continue;
        if (hooks_.textKey)
            hooks_.textKey(textKey);
        return true;
    }
    // KMOD_GUI makes Cmd+V paste as well as Ctrl+V.
    if (key == SDLK_v && (modifiers & (KMOD_CTRL | KMOD_GUI))) {
        // SDL hands over a copy that must be released with SDL_free. An empty clipboard sends no
        // text, but the key still counts as handled.
        if (char* clipboard = SDL_GetClipboardText()) {
            if (*clipboard && hooks_.textInput)
                hooks_.textInput(clipboard);
            SDL_free(clipboard);
        }
        return true;
    }
    return false;
}

// May be called again while input is on: the rectangle moves and SDL is not started a second time.
void Application::startTextInput(const Rect& fieldBox) {
    if (!window_)
        return;
    // Design points to window coordinates (origin top left), through the letterboxed viewport.
    const RenderTargetInfo& screen = window_->renderer->screenTarget();
    Size design = window_->renderer->designSize();
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_->window, &ww, &wh);
    drawableSize(pw, ph);
    // Two ratios multiplied: drawable pixels per design point, then window coordinates per pixel.
    // They differ on high-DPI screens, where the drawable is larger than the window.
    float sx = float(screen.viewportWidth) / std::max(1.f, design.width) * float(ww) / float(std::max(1, pw));
    float sy =
        float(screen.viewportHeight) / std::max(1.f, design.height) * float(wh) / float(std::max(1, ph));
    // Example: design 500 x 1000, window 500 x 1100, drawable 1000 x 2200, viewport 1000 x 2000 at
    // y 100. Both scales are 1. A 300 x 40 field at (50, 200) has left 50 and its bottom edge at
    // 1100 - (50 + 200) = 850 from the top, so the rectangle starts at y 810.
    float left = float(screen.viewportX) * float(ww) / float(std::max(1, pw)) + fieldBox.minX() * sx;
    float bottomFromTop =
        float(wh) - (float(screen.viewportY) * float(wh) / float(std::max(1, ph)) + fieldBox.minY() * sy);
    SDL_Rect rect{int(left), int(bottomFromTop - fieldBox.size.height * sy), int(fieldBox.size.width * sx),
                  int(fieldBox.size.height * sy)};
    SDL_SetTextInputRect(&rect);
    if (!textInputActive_)
        SDL_StartTextInput();
    textInputActive_ = true;
}

// Does nothing when input is already off, so callers need not track the state.
void Application::stopTextInput() {
    if (!textInputActive_)
        return;
    textInputActive_ = false;
    SDL_StopTextInput();
}

Renderer& Application::renderer() {
    return *window_->renderer;
}

// Restores the pair that belongs together: SDL's current context and the engine's current backend.
// Switching just one would leave the backend issuing calls into another context.
void Application::makeCurrent() {
    SDL_GL_MakeCurrent(window_->window, window_->context);
    RenderBackend::setCurrent(window_->backend.get());
}

// Falls back to the window's own size when SDL reports no usable drawable size.
void Application::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_->window, &width, &height);
    if (width <= 0 || height <= 0)
        SDL_GetWindowSize(window_->window, &width, &height);
}

// Passes the current pixel size along unchanged, since setSurface takes both sizes at once.
void Application::setDesignSize(Size designSize) {
    int pw = 0, ph = 0;
    drawableSize(pw, ph);
    window_->renderer->setSurface(pw, ph, designSize);
}

Size Application::designSize() const {
    return window_->renderer->designSize();
}

const FrameStats& Application::lastFrameStats() const {
    return window_->renderer->lastFrameStats();
}

void Application::setStatsOverlayVisible(bool visible) {
    overlayVisible_ = visible;
    Renderer& renderer = *window_->renderer;
    // Timing and pixel counting are switched together with the overlay, so they are off again once
    // it is hidden.
    renderer.setTimingEnabled(visible);
    renderer.setPixelCountingEnabled(visible);
    if (!visible) {
        renderer.setFrameOverlay(nullptr);
        return;
    }
    // The nodes are built on the first show and kept when hidden, so toggling does not rebuild
    // them.
    if (!window_->overlayLabel) {
        window_->overlayLabel = Label::createWithSystemFont("", "", 22.f);
        window_->overlayBackground = LayerColor::create(Color4B(0, 0, 0, 160), 10.f, 10.f);
    }
    // Starts a new measuring interval; otherwise the time spent hidden would count towards the
    // frame rate.
    window_->overlaySince = Clock::monotonicNanos();
    window_->overlayFrames = 0;
    renderer.setFrameOverlay([this](Renderer& r) { drawStatsOverlay(r); });
}

// Runs as the renderer's frame overlay. It adds the latest statistics to the running sums,
// rewrites the text when the interval is over, then places and draws the two nodes.
void Application::drawStatsOverlay(Renderer& renderer) {
    Window& w = *window_;
    const FrameStats& stats = renderer.lastFrameStats();
    ++w.overlayFrames;
    w.overlayCpu += stats.cpuMilliseconds;
    w.overlayGpu += stats.gpuMilliseconds;
    int64_t now = Clock::monotonicNanos();
    // The empty-text test fills the label on the very first call instead of showing a blank box
    // for a quarter of a second.
    if (now - w.overlaySince >= 250'000'000 || w.overlayLabel->getString().empty()) {
        // Divides by the time that really passed, not by the nominal 0.25 s: 15 frames in 0.25 s
        // show 60 fps, 15 frames in 0.3 s show 50.
        double seconds = double(now - w.overlaySince) / 1e9;
        int n = std::max(1, w.overlayFrames);
        char text[200];
        std::snprintf(text, sizeof text,
                      "%.0f fps  %d draws  %d quads\ncpu %.2f ms  gpu %.2f ms\n"
                      "covered %.2f  blended %.2f screens",
                      seconds > 0 ? w.overlayFrames / seconds : 0.0, stats.drawCalls, stats.quads,
                      w.overlayCpu / n, w.overlayGpu / n, stats.screensCovered, stats.screensBlended);
        w.overlayLabel->setString(text);
        w.overlaySince = now;
        w.overlayFrames = 0;
        w.overlayCpu = w.overlayGpu = 0.0;
    }
    Size design = renderer.designSize();
    Size box = w.overlayLabel->getContentSize();
    // Padding of 8 points at the sides and 4 above and below. With a 200 x 70 label and a design
    // height of 1334, the background is 216 x 78 at y 1256 and the label hangs from (8, 1330).
    w.overlayBackground->setContentSize(Size(box.width + 16.f, box.height + 8.f));
    w.overlayBackground->setPosition(0.f, design.height - box.height - 8.f);
    w.overlayLabel->setAnchorPoint({0.f, 1.f});
    w.overlayLabel->setPosition(8.f, design.height - 4.f);
    // The nodes are visited by hand with an identity parent transform, so their positions are
    // plain design points. The background goes first to lie under the text.
    w.overlayBackground->visit(renderer, AffineTransform::identity(), Node::kFlagTransformDirty);
    w.overlayLabel->visit(renderer, AffineTransform::identity(), Node::kFlagTransformDirty);
}

// Handles the waiting events and returns false when the loop should end. While paused it does not
// return for ordinary events, so no frame is drawn until the window comes back.
bool Application::pumpEvents() {
    SDL_Event event;
    // SDL reports the mouse in window coordinates, but the renderer converts from pixels: at a 2x
    // drawable, x 100 becomes pixel 200 first.
    auto designPoint = [this](int x, int y) {
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window_->window, &ww, &wh);
        drawableSize(pw, ph);
        Vec2 pixel{float(x) * float(pw) / float(std::max(1, ww)),
                   float(y) * float(ph) / float(std::max(1, wh))};
        return window_->renderer->windowPixelToDesign(pixel);
    };
    // The condition is evaluated afresh after each event: pausing switches to a blocking wait that
    // uses no processor time, and resuming goes back to draining the queue.
    while (paused_ ? SDL_WaitEvent(&event) : SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            // With a hook, quitting is its decision; if it calls quit(), the check after the
            // switch ends the loop.
            if (!hooks_.close)
                return false;
            hooks_.close();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // mouseDown_ pairs the phases: other buttons are ignored, moves count just during a
            // drag, and kEnded needs an earlier press.
            if (event.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                mouseDown_ = true;
                if (hooks_.touch)
                    hooks_.touch(TouchPhase::kBegan, designPoint(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_ && hooks_.touch)
                hooks_.touch(TouchPhase::kMoved, designPoint(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                if (hooks_.touch)
                    hooks_.touch(TouchPhase::kEnded, designPoint(event.button.x, event.button.y));
            }
            break;
        case SDL_KEYUP:
            if (KeyCode game = gameKey(event.key.keysym.sym);
                game != KeyCode::kUnknown && !textInputActive_ && hooks_.key)
                hooks_.key(game, false);
            break;
        case SDL_TEXTINPUT:
            if (textInputActive_ && hooks_.textInput)
                hooks_.textInput(event.text.text);
            break;
        case SDL_TEXTEDITING:
            if (textInputActive_ && hooks_.textEditing)
                hooks_.textEditing(event.edit.text);
            break;
        case SDL_KEYDOWN:
            if (textInputActive_ && handleTextKey(event.key.keysym.sym, event.key.keysym.mod))
                break;
            // While a text field types, its keys are text, not play.
            if (KeyCode game = gameKey(event.key.keysym.sym); game != KeyCode::kUnknown && !textInputActive_) {
                // Handled before the repeat test below, so a held play key keeps reporting while
                // Escape, F3 and F12 act once per press.
                if (hooks_.key)
                    hooks_.key(game, true);
                break;
            }
            if (event.key.repeat)
                break;
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
                if (hooks_.back)
                    hooks_.back();
            } else if (event.key.keysym.sym == SDLK_F3) {
                setStatsOverlayVisible(!overlayVisible_);
            } else if (event.key.keysym.sym == SDLK_F12) {
                // Just a request: run() takes the picture after the next frame is drawn and before
                // it is swapped.
                screenshotRequested_ = true;
            } else if ((event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) && hooks_.undoKey &&
                       (event.key.keysym.sym == SDLK_z || event.key.keysym.sym == SDLK_y)) {
                // The argument is true for redo: Y gives true, Z gives true with Shift and false
                // without.
                hooks_.undoKey(event.key.keysym.sym == SDLK_y || (event.key.keysym.mod & KMOD_SHIFT));
            }
            break;
        case SDL_DROPFILE:
            if (event.drop.file) {
                // SDL leaves the string to the receiver, so it is copied and freed before the hook
                // runs.
                const std::string path = event.drop.file;
                SDL_free(event.drop.file);
                if (hooks_.fileDropped)
                    hooks_.fileDropped(path);
            }
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                // Minimising can bring both events; the flag keeps the background hook to one call
                // per pause.
                if (!paused_) {
                    paused_ = true;
                    // The release may happen where this window does not see it, so the touch is
                    // cancelled now and the game is not left with a finger down.
                    if (mouseDown_ && hooks_.touch)
                        hooks_.touch(TouchPhase::kCancelled, {});
                    mouseDown_ = false;
                    if (hooks_.enterBackground)
                        hooks_.enterBackground();
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
                if (paused_) {
                    paused_ = false;
                    if (hooks_.enterForeground)
                        hooks_.enterForeground();
                }
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                int pw = 0, ph = 0;
                drawableSize(pw, ph);
                // The surface is updated before the hook runs, so a hook that picks another design
                // size starts from the new drawable.
                window_->renderer->setSurface(pw, ph, window_->renderer->designSize());
                if (hooks_.resized)
                    hooks_.resized(pw, ph);
                break;
            }
            default:
                break;
            }
            break;
        default:
            break;
        }
        // Tested after each event, so a quit() from a hook leaves the rest of the queue unhandled.
        if (quitRequested_)
            return false;
    }
    return !quitRequested_;
}

void Application::runOneFrame(float dt) {
    Renderer& renderer = *window_->renderer;
    if (hooks_.frame) {
        hooks_.frame(dt);
    } else {
        // Without a frame hook an empty frame is still drawn, so run() has something to read back
        // and swap.
        renderer.beginFrame();
        renderer.endFrame();
    }
}

int Application::run(int maxFrames, const std::string& screenshotPath) {
    quitRequested_ = false;
    int frames = 0;
    // Two clocks are in use: the engine's clock measures dt, while pacingNanos() times the sleep.
    int64_t last = Clock::monotonicNanos();
    int64_t nextDeadline = pacingNanos() + kFrameNanos;
    while (maxFrames < 0 || frames < maxFrames) {
        bool wasPaused = paused_;
        if (!pumpEvents())
            break;
        int64_t now = Clock::monotonicNanos();
        if (wasPaused && !paused_) {
            // Time spent minimised does not count as a frame's delta.
            last = now - kFrameNanos;
            nextDeadline = pacingNanos();
        }
        float dt = float(double(now - last) / 1e9);
        last = now;
        // A long stall is cut to 0.1 s, so a 2 s hitch advances the game by a tenth of a second
        // instead of one huge step.
        runOneFrame(std::min(dt, 0.1f));
        ++frames;
        bool lastFrame = maxFrames >= 0 && frames == maxFrames;
        // All readbacks come before the swap, because the back buffer's contents are undefined
        // afterwards. A failure here ends the run with status 1.
        if (!frameHashPath_.empty() && !appendFrameHash(frames)) {
            logError("frame hash not written: %s", frameHashPath_.c_str());
            return 1;
        }
        if (lastFrame && !screenshotPath.empty()) {
            Image image;
            if (!captureFrame(image) || !image.save(screenshotPath, Image::Format::kPNG)) {
                logError("screenshot failed: %s", screenshotPath.c_str());
                return 1;
            }
            log("screenshot written: %s", screenshotPath.c_str());
        }
        if (screenshotRequested_) {
            screenshotRequested_ = false;
            writeScreenshotToDirectory();
        }
        SDL_GL_SwapWindow(window_->window);
        // Steady pacing: sleep to the next 1/60 s deadline; when late, start counting again from now
        // instead of rushing frames to catch up.
        if (!paced_)
            continue;
        now = pacingNanos();
        if (now < nextDeadline) {
            // Rounds down to whole milliseconds: 10.6 ms left sleeps for 10. The next deadline is
            // counted from the old one, not from the wake-up time, so such errors do not add up.
            SDL_Delay(Uint32((nextDeadline - now) / 1'000'000));
            nextDeadline += kFrameNanos;
        } else {
            nextDeadline = now + kFrameNanos;
        }
    }
    return 0;
}

bool Application::appendFrameHash(int frame) {
    Image image;
    if (!captureFrame(image))
        return false;
    // The FNV-1a start value; each byte is XORed in before the multiplication, which wraps modulo
    // 2^64 by design. The bytes come from captureFrame(), so alpha is a constant 255 and does not
    // affect comparisons.
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t byte : image.pixels())
        hash = (hash ^ byte) * 1099511628211ull;
    // Frame 1 replaces an older file and later frames append. Closing the file after each line
    // keeps the lines already written if the program stops midway.
    FILE* file = std::fopen(frameHashPath_.c_str(), frame == 1 ? "w" : "a");
    if (!file)
        return false;
    std::fprintf(file, "%d %016llx\n", frame, static_cast<unsigned long long>(hash));
    // Buffered output may fail as late as the flush, so the result of fclose decides.
    return std::fclose(file) == 0;
}

bool Application::captureFrame(Image& out) {
    const RenderTargetInfo& screen = window_->renderer->screenTarget();
    std::vector<uint8_t> rgba;
    // Takes the size from the renderer's screen target, so the picture covers the whole drawable,
    // letterbox bars included.
    if (!window_->backend->readPixels(0, 0, 0, screen.pixelWidth, screen.pixelHeight, rgba))
        return false;
    // The window is opaque; whatever alpha the blending left is not part of the picture.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    out = Image(screen.pixelWidth, screen.pixelHeight, std::move(rgba), false);
    return true;
}

void Application::writeScreenshotToDirectory() {
    std::string directory = screenshotDirectory_.empty() ? "." : screenshotDirectory_;
    std::error_code error;
    // The error_code overload does not throw. The result is not tested here, since a missing
    // directory shows up as a failed save below.
    std::filesystem::create_directories(directory, error);
    std::time_t seconds = std::time_t(Clock::nowSeconds());
    std::tm utc{};
    // UTC, so file names do not depend on the machine's time zone.
    gmtime_r(&seconds, &utc);
    // The formatted name takes 30 characters for a four-digit year, well within the buffer.
    char name[64];
    std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S.png", &utc);
    std::string path = (std::filesystem::path(directory) / name).string();
    Image image;
    if (captureFrame(image) && image.save(path, Image::Format::kPNG))
        log("screenshot written: %s", path.c_str());
    else
        logError("screenshot failed: %s", path.c_str());
}

} // namespace eng
