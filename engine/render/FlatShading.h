#pragma once
// Flat-shaded solids: polygons lit by one fixed light, back faces culled and the rest painted from far
// to near. The blend-shape mesh and the designer gizmos draw through it, and it shades the way the box
// renderer of Views.h does, so solids of every kind sit together on the board.
//
//   FillFlatShaded(context, points, faces, color)   faces index into points (world space); a face's
//                                                    first three points a, b, c are wound so that
//                                                    cross(b - a, c - a) points out of the solid
//   BoxCorners(center, size) / BoxFaces()           the eight corners and six faces of an axis box
#include "engine/render/Renderer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace np {

using Face = std::vector<int32_t>;

// A face with fewer than three points, or an index outside `points`, is skipped.
void FillFlatShaded(RenderContext& context, const std::vector<Vec3>& points, const std::vector<Face>& faces,
                    Color color);

std::array<Vec3, 8> BoxCorners(const Vec3& center, const Vec3& size);
const std::vector<Face>& BoxFaces();

} // namespace np
