#pragma once
// Marks its object for the level designer with a unit cube in `_color`, drawn only in designer mode
// (engine/render/Gizmos.h): axis-aligned on the object's world position, whatever its rotation and
// scale. The unset colour is all zeros, so an unset cube is drawn fully transparent.
#include "engine/assets/Fields.h"
#include "engine/render/Gizmos.h"

#include <cstdint>

namespace np {
class ComponentRegistry;
}

namespace game {

// A colour in 8-bit channels, as designers pick them: [r, g, b, a] from 0 to 255.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    np::Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

class GizmoController : public np::GizmoSource {
  public:
    Color32 _color;

    void DrawGizmos(np::GizmoPainter& painter) override;

    static void Register(np::ComponentRegistry& registry);
};

} // namespace game

namespace np {
template <>
struct FieldCodec<game::Color32> {
    static bool Read(const Json& j, game::Color32& out, ReadContext& ctx);
    static void Write(const game::Color32& c, JsonWriter& w);
    static constexpr bool REFERENCES = false;
};
} // namespace np
