#include "engine/platform/web/WebLoop.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

namespace np {

namespace {
WebLoop* g_current = nullptr;
const char* const CANVAS = "#canvas";

// A frame after the tab was hidden can be seconds late: one long step would throw movers through
// walls, so a late frame counts as a short one.
constexpr float LONGEST_FRAME = 0.1f;

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto& input = *static_cast<Input*>(data);
    WebLoop* loop = WebLoop::Current();
    if (!loop) return EM_FALSE;
    input.SetPointerPosition(loop->FromPage(float(e->targetX), float(e->targetY)));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN || type == EMSCRIPTEN_EVENT_MOUSEUP) {
        int button = e->button == 0 ? 0 : e->button == 2 ? 1 : 2;
        input.SetButton(button, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
    }
    return EM_TRUE;
}

// A button released off the canvas must still come up, or the game would see it held for ever.
EM_BOOL OnWindowMouseUp(int, const EmscriptenMouseEvent* e, void* data) {
    auto& input = *static_cast<Input*>(data);
    int button = e->button == 0 ? 0 : e->button == 2 ? 1 : 2;
    if (input.ButtonHeld(button)) input.SetButton(button, false);
    return EM_FALSE;
}

// The first finger down is also the pointer, as on every phone: what reads the pointer (the drawing
// puzzle, presses on colliders) plays by touch, and fingers that join it stay touches only.
int g_pointerFinger = -1;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto& input = *static_cast<Input*>(data);
    WebLoop* loop = WebLoop::Current();
    if (!loop) return EM_FALSE;
    input.SetTouchPlatform(true);
    TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART    ? TouchPhase::Began
                       : type == EMSCRIPTEN_EVENT_TOUCHEND    ? TouchPhase::Ended
                       : type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? TouchPhase::Cancelled
                                                              : TouchPhase::Moved;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        int finger = int(t.identifier);
        Vec2 at = loop->FromPage(float(t.targetX), float(t.targetY));
        input.TouchEvent(finger, phase, at);
        if (phase == TouchPhase::Began && g_pointerFinger < 0) g_pointerFinger = finger;
        if (finger != g_pointerFinger) continue;
        input.SetPointerPosition(at);
        if (phase == TouchPhase::Began) input.SetButton(0, true);
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
            input.SetButton(0, false);
            g_pointerFinger = -1;
        }
    }
    // Taken: no scrolling, no zooming and no mouse events made up from the touch. A cancel cannot be
    // taken (the browser says so in the console when asked to).
    return type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? EM_FALSE : EM_TRUE;
}

// Hidden (another tab, the screen off, a call): the browser stops calling frames, and may end the
// page without another event. The sound's output is held until the page shows again.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    auto* loop = static_cast<WebLoop*>(data);
    loop->SetHidden(e->hidden != 0);
    if (e->hidden) loop->Interrupt();
    if (Audio* audio = Audio::Current()) audio->SetOutputPaused(e->hidden != 0);
    return EM_FALSE;
}

void FrameThunk(void* loop) {
    static_cast<WebLoop*>(loop)->Frame();
}

// clang-format off
EM_JS(int, np_web_touch_device, (), {
    return (("ontouchstart" in window) || (navigator.maxTouchPoints || 0) > 0) ? 1 : 0;
});

// The canvas's CSS size, for turning page points into device pixels.
EM_JS(void, np_web_canvas_css, (float* out), {
    const r = Module.npCanvas.getBoundingClientRect();
    HEAPF32[(out >> 2) + 0] = r.width;
    HEAPF32[(out >> 2) + 1] = r.height;
});

// The insets the browser keeps for a notch, rounded corners and a home bar (CSS pixels: left, right,
// top, bottom). Only CSS can read them, so a hidden element takes them as its padding.
EM_JS(void, np_web_safe_area, (float* out), {
    let probe = Module.npSafeAreaProbe;
    if (!probe) {
        probe = document.createElement("div");
        probe.setAttribute("aria-hidden", "true");
        probe.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;" +
            "pointer-events:none;padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) " +
            "env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)";
        document.body.appendChild(probe);
        Module.npSafeAreaProbe = probe;
        // New insets change the probe's padding, and with it its box: the next frame fits again.
        if (window.ResizeObserver)
            new ResizeObserver(function() { Module.npFitDue = true; }).observe(probe, { box: "border-box" });
    }
    const s = getComputedStyle(probe);
    HEAPF32[(out >> 2) + 0] = parseFloat(s.paddingLeft) || 0;
    HEAPF32[(out >> 2) + 1] = parseFloat(s.paddingRight) || 0;
    HEAPF32[(out >> 2) + 2] = parseFloat(s.paddingTop) || 0;
    HEAPF32[(out >> 2) + 3] = parseFloat(s.paddingBottom) || 0;
});

EM_JS(void, np_web_ready, (), {
    if (Module.onGameReady) Module.onGameReady();
});

// What a page or a benchmark measures the start-up by.
EM_JS(void, np_web_first_frame, (), {
    if (self.performance && performance.mark) performance.mark("numpaths-first-frame");
});

// A text entry opened or closed: the page shows a field of its own for it, so that a phone raises its
// keyboard, and sends the field's text back as it changes (numpaths_text_entry).
EM_JS(void, np_web_text_entry, (int open, const char* text, int maxBytes), {
    if (Module.npTextEntry) Module.npTextEntry(open !== 0, UTF8ToString(text), maxBytes);
});
// clang-format on
} // namespace

// The page's text field changed (done 0), was confirmed (1) or dropped (2).
extern "C" EMSCRIPTEN_KEEPALIVE void numpaths_text_entry(const char* text, int done) {
    WebLoop* loop = WebLoop::Current();
    if (!loop || !text) return;
    loop->TextEntry(text, done);
}

void WebLoop::TextEntry(const char* text, int done) {
    input_.ReplaceEntryText(text);
    if (done == 1) input_.TypeText("\n");
    if (done == 2) input_.TypeText("\x1b");
}

WebLoop* WebLoop::Current() {
    return g_current;
}

WebLoop::WebLoop(Runtime& runtime, Input& input) : runtime_(runtime), input_(input) {
    g_current = this;
    input_.SetTextEntryListener([](bool open, const std::string& text, size_t maxBytes) {
        np_web_text_entry(open ? 1 : 0, text.c_str(), int(maxBytes));
    });
    input_.SetTouchPlatform(np_web_touch_device() != 0);
    Fit();
    emscripten_set_mousedown_callback(CANVAS, &input_, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback(CANVAS, &input_, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(CANVAS, &input_, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &input_, EM_FALSE, OnWindowMouseUp);
    emscripten_set_touchstart_callback(CANVAS, &input_, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(CANVAS, &input_, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(CANVAS, &input_, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(CANVAS, &input_, EM_FALSE, OnTouch);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
}

bool WebLoop::Interrupt() {
    // Whatever the player held is let go: the lift will never be seen.
    input_.SetButton(0, false);
    for (const Touch& t : input_.Touches()) input_.TouchEvent(t.fingerId, TouchPhase::Cancelled, t.position);
    g_pointerFinger = -1;
    last_ = 0; // the first frame back is an ordinary one, not the length of the absence
    return onInterrupt ? onInterrupt() : false;
}

void WebLoop::FrameTimes(std::vector<float>& out) const {
    out.clear();
    const size_t count = std::min(frames_, frameTimes_.size());
    for (size_t i = frames_ - count; i < frames_; ++i) out.push_back(frameTimes_[i % frameTimes_.size()]);
}

WebLoop::~WebLoop() {
    if (g_current == this) g_current = nullptr;
}

void WebLoop::SetHidden(bool hidden) {
    hidden_ = hidden;
    // A hidden page's timers still fire (slowly); its display refreshes do not, and the loop waits.
    if (hidden_) Pace(false);
}

void WebLoop::Pace(bool still) {
    if (still == still_) return;
    still_ = still;
    if (still_)
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, STILL_FRAME_MS);
    else
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

void WebLoop::Fit() {
    // A new backing size wipes the canvas: the painter sees the new size and draws everything.
    if (!canvas_.FitDue()) return;
    canvas_.Fit();
    input_.SetScreenSize(canvas_.Size());
    float css[2] = {1, 1}, insets[4] = {0, 0, 0, 0};
    np_web_canvas_css(css);
    np_web_safe_area(insets);
    const float sx = css[0] > 0 ? canvas_.Size().x / css[0] : 1,
                sy = css[1] > 0 ? canvas_.Size().y / css[1] : 1;
    input_.SetSafeArea({insets[0] * sx, insets[1] * sx, insets[2] * sy, insets[3] * sy});
}

Vec2 WebLoop::FromPage(float x, float y) const {
    float css[2] = {1, 1};
    np_web_canvas_css(css);
    Vec2 size = canvas_.Size();
    float sx = css[0] > 0 ? size.x / css[0] : 1, sy = css[1] > 0 ? size.y / css[1] : 1;
    return {x * sx, size.y - y * sy};
}

void WebLoop::Frame() {
    if (frames_ == 1 && afterFirstFrame) {
        std::function<void()> work = std::move(afterFirstFrame);
        afterFirstFrame = nullptr;
        work();
        last_ = 0; // the time it took is not the game's
    }
    Fit(); // a turned phone or a resized window takes effect at the next frame
    double now = emscripten_get_now();
    float dt = last_ > 0 ? float((now - last_) / 1000.0) : 1.0f / 60.0f;
    last_ = now;
    runtime_.Step(std::clamp(dt, 0.0f, LONGEST_FRAME));
    // A frame that changed nothing on the page leaves the browser nothing to composite; asking for
    // the next one at the display's refresh would still make it run its whole frame pipeline each
    // time, so until something changes the loop steps on a timer of the same rate.
    const bool still = draw_ && painter_.Paint(canvas_, draw_).empty();
    Pace(still && !hidden_);
    if (frames_ == 0) np_web_first_frame();
    frameTimes_[frames_++ % frameTimes_.size()] = float(emscripten_get_now() - now);
}

void WebLoop::Run(std::function<void(np::Canvas&)> draw) {
    draw_ = std::move(draw);
    np_web_ready();
    // 0: at the display's own rate; the browser paces frames better than a timer would.
    emscripten_set_main_loop_arg(FrameThunk, this, 0, 1);
    __builtin_unreachable();
}

} // namespace np
