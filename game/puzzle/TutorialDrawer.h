#pragma once
// TutorialDrawer moves the tutorial hand along the board, over and over, and draws a demonstration
// path beneath it (along x = 0, in the PURPLE route colour), cleared at every pass.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"

namespace np {
class ComponentRegistry;
}

namespace game {

class DevGameManager;
class Line;

class TutorialDrawer : public np::Component {
  public:
    static constexpr float SWEEP_END_Z = 9.0f;
    static constexpr float SWEEP_SECONDS = 3.0f;
    static constexpr float RAY_LENGTH = 100.0f;
    static constexpr float BOARD_HEIGHT = 0.1f;

    np::TemplateRef _linePrefab;
    np::Handle<DevGameManager> devGame;
    np::Handle<Line> _currentLine;
    np::RayHit hit;
    np::Vec3 mousePos{0};
    np::Vec3 direction{0, -1, 0};
    np::Tween tween;

    void KillDriver();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnCreated() override;
    void OnFirstFrame() override;

  private:
    void Probe();
};

} // namespace game
