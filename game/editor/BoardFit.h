#pragma once
// BoardFit keeps the whole board as large as it can be between the editor's bars, on any screen: each
// frame it sets the main camera (looking straight down, orthographic) so that the board, with a margin
// around it, fills the part of the safe area that the bars leave free: above and below on a screen
// taller than wide, left and right on a wider one (where the bars stand as columns at its sides). The
// bars' sizes are in the UI's reference pixels, so they follow the UI's own scaling.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"

namespace np {
class ComponentRegistry;
}

namespace game::editor {

class BoardFit : public np::Component {
  public:
    np::Handle<np::Camera> camera;
    float topReserve = 400;    // reference pixels the top bars take below the safe area's top
    float bottomReserve = 470; // and the bottom bars above its bottom
    float sideReserve = 580;   // on a wider screen, what each column takes from its side
    float margin = 0.25f;      // world units kept free around the board

    void Fit();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnCreated() override { Fit(); }
    void OnFrame() override { Fit(); }
};

} // namespace game::editor
