/*
 * Paints a unit cube in a chosen colour at the object's position, and reads and writes that colour
 * as a JSON array of four integers.
 */
#include "game/util/GizmoController.h"

#include "engine/assets/Registry.h"

#include <string>

namespace game {

void GizmoController::DrawGizmos(np::GizmoPainter& painter) {
    painter.color = _color.ToColor();
    painter.SolidCube(GetTransform().Position(), np::Vec3(1));
}

void GizmoController::Register(np::ComponentRegistry& r) {
    r.Component<GizmoController>("GizmoController").Field("_color", &GizmoController::_color);
}

} // namespace game

namespace np {

bool FieldCodec<game::Color32>::Read(const Json& j, game::Color32& out, ReadContext& ctx) {
    if (!j.is_array() || j.size() != 4)
        return ctx.Fail("expected [r, g, b, a] from 0 to 255, got " + DescribeJson(j));
    // Collected here first so that `out` changes only when all four are valid: [10, 20, 300, 0]
    // fails at index 2 and leaves the old colour whole.
    uint8_t channels[4];
    for (size_t i = 0; i < 4; ++i) {
        int32_t v = 0;
        if (!detail::ReadInt32(j[i], v, ctx)) return ctx.Inside(detail::IndexStep(i));
        // Checked before narrowing to 8 bits, where 256 would wrap to 0.
        if (v < 0 || v > 255) {
            ctx.Fail("a channel runs from 0 to 255, got " + std::to_string(v));
            return ctx.Inside(detail::IndexStep(i));
        }
        channels[i] = uint8_t(v);
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// The order r, g, b, a must match the one Read assigns.
void FieldCodec<game::Color32>::Write(const game::Color32& c, JsonWriter& w) {
    w.BeginArray();
    w.Int(c.r);
    w.Int(c.g);
    w.Int(c.b);
    w.Int(c.a);
    w.EndArray();
}

} // namespace np
