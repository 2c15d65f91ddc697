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

struct DesktopWindow::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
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
    sdl_ = std::make_unique<Sdl>();
    sdl_->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    settings.width, settings.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!sdl_->window) {
        Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
        return false;
    }
    sdl_->renderer = SDL_CreateRenderer(sdl_->window, -1, 0);
    if (!sdl_->renderer) sdl_->renderer = SDL_CreateRenderer(sdl_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_->renderer) {
        Log::Error(std::string("Cannot draw into the window: ") + SDL_GetError());
        return false;
    }
    sdl_->texture = SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      settings.width, settings.height);
    canvas_ = std::make_unique<CairoCanvas>(settings.width, settings.height);
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    return sdl_->texture != nullptr;
}

DesktopWindow::DesktopWindow() = default;

DesktopWindow::~DesktopWindow() {
    if (sdl_) {
        if (sdl_->texture) SDL_DestroyTexture(sdl_->texture);
        if (sdl_->renderer) SDL_DestroyRenderer(sdl_->renderer);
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
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_->renderer, &w, &h);
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w != canvas_->Width() || h != canvas_->Height()) {
        SDL_Texture* texture =
            SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (texture) { // without a new texture the old size stays: a smaller picture beats none
            SDL_DestroyTexture(sdl_->texture);
            sdl_->texture = texture;
            canvas_ = std::make_unique<CairoCanvas>(w, h);
        }
    }
    input.SetScreenSize(canvas_->Size());
}

void DesktopWindow::Pump(Input& input, bool& quit) {
    SDL_Event e;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sdl_->window, &ww, &wh);
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit = true;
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
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key k;
            if (MapKey(e.key.keysym.sym, k)) input.SetKey(k, e.type == SDL_KEYDOWN);
            break;
        }
        default:
            break;
        }
    }
}

void DesktopWindow::Present() {
    SDL_UpdateTexture(sdl_->texture, nullptr, canvas_->Pixels(), canvas_->Stride());
    SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, nullptr);
    SDL_RenderPresent(sdl_->renderer);
}

void DesktopWindow::Run(Runtime& runtime, Input& input, const std::function<void(CairoCanvas&)>& draw,
                        const std::function<bool()>& keepGoing) {
    input.SetTouchPlatform(false);
    bool quit = false;
    Fit(input); // the first scene is laid out for the window as it opened
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    while (!quit && !g_stopRequested && (!keepGoing || keepGoing())) {
        Fit(input);
        Pump(input, quit);
        uint64_t now = SDL_GetPerformanceCounter();
        float dt = float(double(now - last) / freq);
        last = now;
        runtime.Step(dt);
        if (draw) draw(*canvas_);
        Present();
        int fps = runtime.time.targetFrameRate > 0 ? runtime.time.targetFrameRate : 60;
        double spent = double(SDL_GetPerformanceCounter() - now) / freq;
        double wait = 1.0 / fps - spent;
        if (wait > 0) SDL_Delay(uint32_t(wait * 1000.0));
    }
    if (g_stopRequested) Log::Info("Stopping on a signal");
}

} // namespace np
