#pragma once
// DrawManager turns the player's finger into one route's path. While its route is being drawn it
// converts the pointer into a world point every frame, casts a ray straight down onto the board and
// appends the hit point to the route's line. The drawing ends when the finger enters the route's end
// pad or lifts; either way the whole level hears of it and every route with a path sends its mover.
// It also relays the collision code's requests to its mover and shows the route's colours.
#include "engine/assets/References.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Views.h"
#include "game/puzzle/PuzzleTypes.h"

#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game {

class Line;
class Mover;

class DrawManager : public np::Component {
  public:
    // The spacing of the player's path points.
    static constexpr float RESOLUTION = 1.0f;
    static constexpr float POINTER_DEPTH = 10.0f; // in front of the camera
    static constexpr float RAY_LENGTH = 100.0f;
    static constexpr float BOARD_HEIGHT = 0.1f;
    static constexpr float LINE_TINT_ALPHA = 0.86f;

    // Game Settings
    int32_t startValue = 0;
    int32_t targetValue = 10;
    LineColor lineColor = LineColor::YELLOW;
    // Dev Settings
    np::Handle<np::Camera> _cam;
    np::TemplateRef _linePrefab;
    bool isDraw = false;
    np::Handle<np::SceneObject> stopArea;
    np::Handle<Mover> mover;
    np::Handle<np::TextView> targetValueText;
    // 0 mover, 1 start pad, 2 end pad, 3 tinted with the route colour once the line exists.
    std::vector<np::Handle<np::SpriteView>> spriteRenderers;
    np::Handle<np::SceneObject> refMover;
    np::Handle<Line> _currentLine;
    np::RayHit hit;
    np::Vec3 mousePos{0};
    np::Vec3 direction{0, -1, 0};

    void DrawStart();
    void DrawEnd();
    void DrawContinue();
    void AgainDraw();
    void AddValueMover(int32_t val);
    int32_t GetMoverValue() const;
    np::Vec3 MoverCurrentDirection() const;
    void MoverCollisonStop();
    void SetEndValueComplateSprite();
    LineColor GetLineColor() const { return lineColor; }
    void StarDrawActionFunc();
    void EndDrawActionFunc();

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    np::SpriteView* Slot(size_t index) const;
    void CreateLine();
};

} // namespace game
