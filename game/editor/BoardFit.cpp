#include "game/editor/BoardFit.h"

#include "engine/assets/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"
#include "game/editor/LevelModel.h"

#include <algorithm>

namespace game::editor {

void BoardFit::Fit() {
    np::Camera* cam = camera.Get();
    np::Input* input = Object().GetRuntime().GetSystem<np::Input>();
    if (!cam || !input) return;
    const np::Vec2 screen = input->ScreenSize();
    const np::Rect safe = np::UISystem::SafeRect(screen, input->SafeArea());
    const float scale = np::UISystem::LayoutScale({safe.width, safe.height});
    // The free band between the bars, in screen pixels from the bottom.
    const float bottom = safe.y + bottomReserve * scale, top = safe.y + safe.height - topReserve * scale;
    if (!(top - bottom > 1) || !(screen.x > 1) || !(screen.y > 1)) return;
    const float boardW = BoardArea::MAX_X - BoardArea::MIN_X + 2 * margin;
    const float boardH = BoardArea::MAX_Z - BoardArea::MIN_Z + 2 * margin;
    const float perUnit = std::min((top - bottom) / boardH, safe.width / boardW);
    cam->referenceAspect = 0; // the size below is the vertical extent on every screen
    cam->orthographicSize = screen.y / perUnit / 2;
    // The board's centre goes to the middle of the band (and of the safe area across).
    const float centreZ = (BoardArea::MAX_Z + BoardArea::MIN_Z) / 2;
    const float bandMiddle = (top + bottom) / 2, safeMiddle = safe.x + safe.width / 2;
    np::Transform& t = cam->GetTransform();
    const np::Vec3 p = t.Position();
    t.SetPosition(
        {-(safeMiddle - screen.x / 2) / perUnit, p.y, centreZ - (bandMiddle - screen.y / 2) / perUnit});
}

void BoardFit::Register(np::ComponentRegistry& registry) {
    registry.Component<BoardFit>("BoardFit")
        .Field("camera", &BoardFit::camera)
        .Field("topReserve", &BoardFit::topReserve)
        .Field("bottomReserve", &BoardFit::bottomReserve)
        .Field("margin", &BoardFit::margin);
}

} // namespace game::editor
