#include "engine/render/FlatShading.h"

#include <algorithm>
#include <cmath>

namespace np {

namespace {

// The part of a convex face in front of the near plane (one Sutherland-Hodgman pass). A point behind
// the camera cannot be projected: its perspective divide flips it across the screen, and a face with
// one such corner would be painted over everything.
void ClipToNear(const std::vector<Vec3>& face, const std::vector<float>& depth, float near,
                std::vector<Vec3>& out) {
    out.clear();
    for (size_t i = 0; i < face.size(); ++i) {
        const size_t j = (i + 1) % face.size();
        const bool inI = depth[i] >= near, inJ = depth[j] >= near;
        if (inI) out.push_back(face[i]);
        if (inI != inJ)
            out.push_back(face[i] + (face[j] - face[i]) * ((near - depth[i]) / (depth[j] - depth[i])));
    }
}

} // namespace

void FillFlatShaded(RenderContext& ctx, const std::vector<Vec3>& points, const std::vector<Face>& faces,
                    Color color) {
    const Vec3 light = Normalized(Vec3(0.35f, 1.0f, -0.45f));
    const Vec3 eye = ctx.camera.GetTransform().Position();
    const bool ortho = ctx.camera.projection == CameraProjection::Orthographic;
    const Vec3 viewDir = ctx.camera.GetTransform().Forward();
    struct Visible {
        std::vector<Vec2> pts;
        float depth;
        float shade;
    };
    std::vector<Visible> visible;
    const float near = ctx.camera.EffectiveNear();
    std::vector<Vec3> corners, clipped;
    std::vector<float> depths;
    for (const Face& f : faces) {
        if (f.size() < 3) continue;
        bool inside =
            std::all_of(f.begin(), f.end(), [&](int32_t k) { return k >= 0 && size_t(k) < points.size(); });
        if (!inside) continue;
        Vec3 a = points[size_t(f[0])], b = points[size_t(f[1])], c = points[size_t(f[2])];
        Vec3 n = Normalized(glm::cross(b - a, c - a)); // outward, by the winding rule of the header
        Vec3 mid(0);
        for (int32_t k : f) mid += points[size_t(k)];
        mid /= float(f.size());
        float facing = ortho ? -glm::dot(n, viewDir) : glm::dot(n, eye - mid);
        if (!(facing > 1e-5f)) continue; // also drops faces collapsed to a line (a zero normal)
        corners.clear();
        depths.clear();
        for (int32_t k : f) {
            corners.push_back(points[size_t(k)]);
            depths.push_back(ctx.Project(corners.back()).z);
        }
        ClipToNear(corners, depths, near, clipped);
        if (clipped.size() < 3) continue;
        Visible v;
        Vec3 centre(0);
        for (const Vec3& p : clipped) {
            v.pts.push_back(Vec2(ctx.Project(p)));
            centre += p;
        }
        v.depth = ctx.Project(centre / float(clipped.size())).z;
        v.shade = 0.62f + 0.38f * std::max(0.0f, glm::dot(n, light));
        visible.push_back(std::move(v));
    }
    std::stable_sort(visible.begin(), visible.end(),
                     [](const Visible& x, const Visible& y) { return x.depth > y.depth; });
    for (const Visible& v : visible)
        ctx.canvas.FillPolygon(v.pts, {color.r * v.shade, color.g * v.shade, color.b * v.shade, color.a});
}

std::array<Vec3, 8> BoxCorners(const Vec3& center, const Vec3& size) {
    Vec3 h = size * 0.5f;
    std::array<Vec3, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[size_t(i)] = center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    return corners;
}

const std::vector<Face>& BoxFaces() {
    // -x, +x, -y, +y, -z, +z; each wound so that cross(b - a, c - a) points out of the box.
    static const std::vector<Face> faces = {{4, 6, 2, 0}, {3, 7, 5, 1}, {1, 5, 4, 0},
                                            {6, 7, 3, 2}, {2, 3, 1, 0}, {5, 7, 6, 4}};
    return faces;
}

} // namespace np
