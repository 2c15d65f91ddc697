/*
 * Works out the free band of the screen in pixels, derives one pixels-per-world-unit figure from
 * it, and sets both the camera's size and its position from that figure. No result is carried
 * between calls, so a changed screen, inset or reserve takes effect at the next one.
 */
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
    // The free part between the bars, in screen pixels from the bottom left.
    np::Rect band = safe;
    if (safe.width > safe.height) {
        band.x += sideReserve * scale;
        band.width -= 2 * sideReserve * scale;
    } else {
        band.y += bottomReserve * scale;
        band.height -= (bottomReserve + topReserve) * scale;
    }
    // Negated comparisons turn NaN away too; when the bars leave no room, the camera keeps its
    // last view.
    if (!(band.width > 1) || !(band.height > 1) || !(screen.x > 1) || !(screen.y > 1)) return;
    const float boardW = BoardArea::MAX_X - BoardArea::MIN_X + 2 * margin;
    const float boardH = BoardArea::MAX_Z - BoardArea::MIN_Z + 2 * margin;
    const float perUnit = std::min(band.height / boardH, band.width / boardW);
    cam->referenceAspect = 0; // the size below is the vertical extent on every screen
    // Half the screen's height in world units: 1920 pixels at 96 per unit show 20 units, giving
    // 10.
    cam->orthographicSize = screen.y / perUnit / 2;
    // The board's centre goes to the middle of the free part.
    const float centreZ = (BoardArea::MAX_Z + BoardArea::MIN_Z) / 2;
    const np::Vec2 middle = band.Center();
    np::Transform& t = cam->GetTransform();
    const np::Vec3 p = t.Position();
    // The camera moves opposite to the band's offset: a middle 40 pixels above the screen's
    // centre, at 80 per unit, lowers z by 0.5. The x term takes the board's centre as 0.
    t.SetPosition({-(middle.x - screen.x / 2) / perUnit, p.y, centreZ - (middle.y - screen.y / 2) / perUnit});
}

void BoardFit::Register(np::ComponentRegistry& registry) {
    registry.Component<BoardFit>("BoardFit")
        .Field("camera", &BoardFit::camera)
        .Field("topReserve", &BoardFit::topReserve)
        .Field("bottomReserve", &BoardFit::bottomReserve)
        .Field("sideReserve", &BoardFit::sideReserve)
        .Field("margin", &BoardFit::margin);
}

} // namespace game::editor
