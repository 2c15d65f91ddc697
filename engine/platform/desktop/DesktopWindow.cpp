#include "engine/platform/desktop/DesktopWindow.h"

#include "engine/core/Log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <csignal>
#include <string>

namespace np {

namespace {
volatile std::sig_atomic_t g_stopRequested = 0;
void OnStopSignal(int) {
    g_stopRequested = 1;
}

bool MapKey(SDL_Keycode code, Key& out) {
    switch (code) {
    case SDLK_LEFT:
        out = Key::Left;
        return true;
    case SDLK_RIGHT:
        out = Key::Right;
        return true;
    case SDLK_UP:
        out = Key::Up;
        return true;
    case SDLK_DOWN:
        out = Key::Down;
        return true;
    case SDLK_a:
        out = Key::A;
        return true;
    case SDLK_d:
        out = Key::D;
        return true;
    case SDLK_w:
        out = Key::W;
        return true;
    case SDLK_s:
        out = Key::S;
        return true;
    case SDLK_SPACE:
        out = Key::Space;
        return true;
    case SDLK_ESCAPE:
        out = Key::Escape;
        return true;
    case SDLK_RETURN:
        out = Key::Enter;
        return true;
    case SDLK_r:
        out = Key::R;
        return true;
    case SDLK_n:
        out = Key::N;
        return true;
    case SDLK_p:
        out = Key::P;
        return true;
    default:
        return false;
    }
}
} // namespace

// The picture goes to the window's own surface, blitted by the CPU: the canvas is drawn by the CPU
// anyway, and only the changed areas travel (a GL renderer would composite the whole window every
// frame, which under a software GL costs more than drawing the game).
struct DesktopWindow::Sdl {
    SDL_Window* window = nullptr;
    SDL_Surface* canvas = nullptr; // the canvas's pixels, seen by SDL

    // Cairo's ARGB32 is SDL's ARGB8888; every pixel is opaque (frames start with the background), so
    // it is copied as it stands.
    bool Wrap(CairoCanvas& c) {
        if (canvas) SDL_FreeSurface(canvas);
        canvas = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(c.Pixels()), c.Width(),
                                                    c.Height(), 32, c.Stride(), SDL_PIXELFORMAT_ARGB8888);
        if (canvas) SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_NONE);
        return canvas != nullptr;
    }
};

bool DesktopWindow::Open(const WindowSettings& settings) {
    settings_ = settings;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing: the game would run on, unseen,
    // until killed. They count only when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        Log::Error("Cannot open a window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY leads to "
                   "one)");
        SDL_Quit();
        return false;
    }
    // Mouse and touch are fed separately; synthesised copies of each other would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The window's surface as plain memory (shared with the display server where it can be), not a
    // texture that a GL renderer composites whole at every update.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl_ = std::make_unique<Sdl>();
    sdl_->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    settings.width, settings.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!sdl_->window) {
        Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
        return false;
    }
    canvas_ = std::make_unique<CairoCanvas>(settings.width, settings.height);
    if (!SDL_GetWindowSurface(sdl_->window) || !sdl_->Wrap(*canvas_)) {
        Log::Error(std::string("Cannot draw into the window: ") + SDL_GetError());
        return false;
    }
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    return true;
}

DesktopWindow::DesktopWindow() = default;

bool DesktopWindow::ShowError(const std::string& title, const std::string& message) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

DesktopWindow::~DesktopWindow() {
    if (sdl_) {
        if (sdl_->canvas) SDL_FreeSurface(sdl_->canvas);
        if (sdl_->window) SDL_DestroyWindow(sdl_->window);
        SDL_Quit();
    }
}

// Window coordinates are points; the canvas has the drawable's pixels, more of them on a dense display.
Vec2 DesktopWindow::ToCanvas(float wx, float wy) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sdl_->window, &ww, &wh);
    if (ww <= 0 || wh <= 0) return {0, 0};
    const float x = wx * float(canvas_->Width()) / float(ww);
    const float y = wy * float(canvas_->Height()) / float(wh);
    return {x, float(canvas_->Height()) - y}; // the game's y runs up
}

void DesktopWindow::Fit(Input& input) {
    SDL_Surface* screen = SDL_GetWindowSurface(sdl_->window); // a new one after a resize
    if (screen && (screen->w != canvas_->Width() || screen->h != canvas_->Height())) {
        auto canvas = std::make_unique<CairoCanvas>(std::max(screen->w, 1), std::max(screen->h, 1));
        std::swap(canvas, canvas_);
        if (!sdl_->Wrap(*canvas_)) { // the old size stays: a smaller picture beats none
            std::swap(canvas, canvas_);
            sdl_->Wrap(*canvas_);
        }
    }
    input.SetScreenSize(canvas_->Size());
}

bool DesktopWindow::Pump(Input& input, bool& quit) {
    SDL_Event e;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sdl_->window, &ww, &wh);
    bool showAgain = false;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit = true;
        // Uncovered or shown again: the window's own copy of the picture may be gone.
        if (e.type == SDL_WINDOWEVENT)
            showAgain = showAgain || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED;
        if (settings_.scripted) continue;
        switch (e.type) {
        case SDL_MOUSEMOTION:
            input.SetPointerPosition(ToCanvas(float(e.motion.x), float(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            input.SetPointerPosition(ToCanvas(float(e.button.x), float(e.button.y)));
            int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            input.SetButton(button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Vec2 p = ToCanvas(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            input.TouchEvent(int(e.tfinger.fingerId), phase, p);
            break;
        }
        case SDL_TEXTINPUT:
            input.TypeText(e.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // While a text entry is open the keys edit it (and paste into it) instead of playing.
            if (input.TextEntryOpen()) {
                if (e.type != SDL_KEYDOWN) break;
                const SDL_Keycode key = e.key.keysym.sym;
                if (key == SDLK_BACKSPACE) input.TypeText("\b");
                if (key == SDLK_RETURN || key == SDLK_KP_ENTER) input.TypeText("\n");
                if (key == SDLK_ESCAPE) input.TypeText("\x1b");
                if (key == SDLK_v && (e.key.keysym.mod & KMOD_CTRL)) {
                    if (char* pasted = SDL_GetClipboardText()) {
                        input.TypeText(pasted);
                        SDL_free(pasted);
                    }
                }
                break;
            }
            Key k;
            if (MapKey(e.key.keysym.sym, k)) input.SetKey(k, e.type == SDL_KEYDOWN);
            break;
        }
        default:
            break;
        }
    }
    return showAgain;
}

bool DesktopWindow::CopyText(const std::string& text) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0;
}

void DesktopWindow::Present(const std::vector<PixelRect>* areas) {
    SDL_Surface* screen = SDL_GetWindowSurface(sdl_->window);
    // Resized since this frame was fitted: the next frame has the new size.
    if (!screen || screen->w != canvas_->Width() || screen->h != canvas_->Height()) return;
    canvas_->Pixels(); // cairo's drawing is finished before SDL reads it
    if (!areas) {
        SDL_BlitSurface(sdl_->canvas, nullptr, screen, nullptr);
        SDL_UpdateWindowSurface(sdl_->window);
        return;
    }
    std::vector<SDL_Rect> rects;
    for (const PixelRect& a : *areas) {
        // The canvas's y runs up, the window's rows run down.
        SDL_Rect r{a.x0, canvas_->Height() - a.y1, a.x1 - a.x0, a.y1 - a.y0};
        SDL_Rect to = r;
        SDL_BlitSurface(sdl_->canvas, &r, screen, &to);
        rects.push_back(r);
    }
    SDL_UpdateWindowSurfaceRects(sdl_->window, rects.data(), int(rects.size()));
}

void DesktopWindow::Run(Runtime& runtime, Input& input, const std::function<void(np::Canvas&)>& draw,
                        const std::function<bool()>& keepGoing) {
    input.SetTouchPlatform(false);
    bool quit = false;
    Fit(input); // the first scene is laid out for the window as it opened
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    while (!quit && !g_stopRequested && (!keepGoing || keepGoing())) {
        Fit(input);
        bool showAgain = Pump(input, quit);
        uint64_t now = SDL_GetPerformanceCounter();
        float dt = float(double(now - last) / freq);
        last = now;
        runtime.Step(dt);
        const std::vector<PixelRect>& changed = painter_.Paint(*canvas_, draw);
        if (showAgain)
            Present();
        else if (!changed.empty())
            Present(&changed);
        int fps = runtime.time.targetFrameRate > 0 ? runtime.time.targetFrameRate : 60;
        double spent = double(SDL_GetPerformanceCounter() - now) / freq;
        double wait = 1.0 / fps - spent;
        if (wait > 0) SDL_Delay(uint32_t(wait * 1000.0));
    }
    if (g_stopRequested) Log::Info("Stopping on a signal");
}

} // namespace np
