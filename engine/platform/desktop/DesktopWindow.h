#pragma once
// The desktop window: an SDL2 window that shows a cairo canvas, feeds mouse, touch and keyboard events
// into the input state, and paces frames at the runtime's target frame rate. The canvas is the whole
// window, pixel for pixel: a resized window gives the game a screen of its new shape at the next frame
// (the camera and the UI layout fit themselves to it).
//
// Frames are painted through a FramePainter: only what changed is drawn and sent to the window, and a
// frame that looks as the last one did costs neither drawing nor presenting.
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/FramePainter.h"
#include "engine/render/cairo/CairoCanvas.h"

#include <functional>
#include <memory>
#include <string>

namespace np {

struct WindowSettings {
    std::string title = "numpaths";
    int width = 540; // the window's size when it opens
    int height = 960;
    // An input script plays (the runtime's input has a feeder): the window's own mouse, touches and
    // keys are not fed, so a person at the window cannot change the run.
    bool scripted = false;
};

class DesktopWindow {
  public:
    DesktopWindow();
    // Opens the window; false (with the reason in the log) when no display can be had.
    bool Open(const WindowSettings& settings);
    ~DesktopWindow();

    // Runs frames until the window is closed, SIGINT or SIGTERM arrives, or `keepGoing` says stop.
    // `draw` draws one whole frame (after the runtime's step); the window's painter decides what of
    // it reaches the screen.
    void Run(Runtime& runtime, Input& input, const std::function<void(np::Canvas&)>& draw,
             const std::function<bool()>& keepGoing = {});
    CairoCanvas& Canvas() { return *canvas_; }
    // Puts text on the system's clipboard; false when there is no window system to hold it.
    static bool CopyText(const std::string& text);

    // A message the player must see before the game stops (no window of the game's own is needed);
    // false when there is no display to show it on.
    static bool ShowError(const std::string& title, const std::string& message);

  private:
    // Reads the events; answers whether the window needs the whole picture again (shown, uncovered).
    bool Pump(Input& input, bool& quit);
    Vec2 ToCanvas(float windowX, float windowY) const;
    // Sizes the canvas to the window's pixels, and tells the input.
    void Fit(Input& input);
    // Sends the canvas's changed areas (all of it when `areas` is null) to the window.
    void Present(const std::vector<PixelRect>* areas = nullptr);

    struct Sdl;
    std::unique_ptr<Sdl> sdl_;
    std::unique_ptr<CairoCanvas> canvas_;
    FramePainter painter_;
    WindowSettings settings_;
};

} // namespace np
