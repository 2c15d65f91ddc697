#pragma once
// The desktop window: an SDL2 window that shows a cairo canvas, feeds mouse, touch and keyboard events
// into the input state, and paces frames at the runtime's target frame rate. The view keeps the
// canvas's aspect when the window is resized (bars fill the rest).
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/cairo/CairoCanvas.h"

#include <functional>
#include <memory>
#include <string>

namespace np {

struct WindowSettings {
    std::string title = "numpaths";
    int width = 540; // the canvas size: the game's logical pixels
    int height = 960;
};

class DesktopWindow {
  public:
    DesktopWindow();
    // Opens the window; false (with the reason in the log) when no display can be had.
    bool Open(const WindowSettings& settings);
    ~DesktopWindow();

    // Runs frames until the window is closed, SIGINT or SIGTERM arrives, or `keepGoing` says stop.
    // `draw` paints one frame onto the canvas after the runtime's step.
    void Run(Runtime& runtime, Input& input, const std::function<void(CairoCanvas&)>& draw,
             const std::function<bool()>& keepGoing = {});
    CairoCanvas& Canvas() { return *canvas_; }

  private:
    void Pump(Input& input, bool& quit);
    Vec2 ToCanvas(float windowX, float windowY) const;
    void Present();

    struct Sdl;
    std::unique_ptr<Sdl> sdl_;
    std::unique_ptr<CairoCanvas> canvas_;
    WindowSettings settings_;
};

} // namespace np
