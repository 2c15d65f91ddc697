#pragma once
// The browser's run loop: the browser calls one frame per display refresh; each runs the runtime's
// step with the real time since the last, then draws onto the page's canvas. Mouse and touch events
// on the canvas go into the input state in the game's screen pixels (device pixels, y up); the canvas
// fills the page, and the browser's safe-area insets reach the UI layout through the input; the first
// touch, or a device that reports touch points, makes this a touch platform; the first finger down is
// also the pointer. Touches on the canvas are the game's: the page does not scroll or zoom under a
// drawing finger. When the page is hidden the loop lets go of what was held and tells the game.
//
// Frames are painted through a FramePainter: only what changed is drawn on the page's canvas, and a
// frame that looks as the last one did makes no canvas call at all, so the browser has nothing to
// composite. While frames change nothing the loop runs on a timer instead of the display's refresh
// (the browser then skips its frame pipeline too), and goes back to the refresh at the first frame
// that changes something.
//
// A text entry is typed into a field the page shows over the canvas, so that a phone raises its keyboard
// for it.
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/web/WebCanvas.h"
#include "engine/render/FramePainter.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace np {

class WebLoop {
  public:
    WebLoop(Runtime& runtime, Input& input);
    ~WebLoop();
    WebLoop(const WebLoop&) = delete;
    WebLoop& operator=(const WebLoop&) = delete;

    // Hands the loop to the browser and never returns: the runtime, the input and this loop must live
    // on the caller's stack (or longer). `draw` draws one whole frame after the runtime's step; the
    // loop's painter decides what of it reaches the page.
    [[noreturn]] void Run(std::function<void(Canvas&)> draw);

    WebCanvas& Canvas() { return canvas_; }
    // The page was hidden, or the player asked to leave: held fingers and buttons are let go, then
    // `onInterrupt` runs (the game pauses there and writes out its store). Answers what it answers.
    bool Interrupt();
    std::function<bool()> onInterrupt;
    // Runs once, after the first frame has been shown and before the second one steps: start-up work
    // that the first frame does not need.
    std::function<void()> afterFirstFrame;

    // How long the last frames took, step and drawing, in milliseconds, oldest first (at most the
    // last FRAME_TIMES). The first drawn frame also leaves the mark "numpaths-first-frame" in the
    // page's performance timeline.
    static constexpr size_t FRAME_TIMES = 1024;
    void FrameTimes(std::vector<float>& out) const;

    // A page point (CSS pixels from the canvas's top left) in the game's screen pixels.
    Vec2 FromPage(float x, float y) const;
    // One frame, as the browser calls it.
    void Frame();
    // The page's own text field, for the input's text entry: its whole text, and whether the player
    // confirmed (1) or dropped (2) it.
    void TextEntry(const char* text, int done);

    // The loop that is running (there is one page and one loop); null before Run.
    static WebLoop* Current();

    // Frames run since the start, and whether the loop waits on its timer: the last frame changed
    // nothing on the page.
    size_t Frames() const { return frames_; }
    bool Still() const { return still_; }

    // The page was hidden or shown again.
    void SetHidden(bool hidden);

    // The timer's period while frames change nothing: the display's usual refresh, so that the
    // game's steps come as often as before.
    static constexpr int STILL_FRAME_MS = 16;

  private:
    void Fit();
    // Runs the loop on the display's refresh (false) or on the timer (true).
    void Pace(bool still);

    Runtime& runtime_;
    Input& input_;
    WebCanvas canvas_;
    FramePainter painter_;
    std::function<void(np::Canvas&)> draw_;
    double last_ = 0;
    bool still_ = false;  // on the timer
    bool hidden_ = false; // the page is hidden
    std::array<float, FRAME_TIMES> frameTimes_{};
    size_t frames_ = 0;
};

} // namespace np
