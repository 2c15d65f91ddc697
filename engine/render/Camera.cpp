// Camera conversions. A screen point becomes normalised coordinates in [-1, 1] on both axes; a perspective
// camera spreads them over tan(fov / 2) per unit of depth (times the aspect ratio sideways), an
// orthographic one over its fixed half height.
#include "engine/render/Camera.h"

#include "engine/assets/Json.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace np {

namespace {
Camera::ScreenSizeSource g_screenSource = nullptr;
constexpr Vec2 DEFAULT_SCREEN{1080, 1920};

Vec2 Sanitised(Vec2 size) {
    if (!(size.x >= 1)) size.x = 1; // NaN lands here too
    if (!(size.y >= 1)) size.y = 1;
    return size;
}
} // namespace

Camera* Camera::Main(const Runtime& runtime) {
    for (SceneObject* o : runtime.FindAllWithTag(MAIN_TAG))
        for (Camera* c : o->GetComponents<Camera>())
            if (c->IsActiveAndEnabled()) return c;
    return nullptr;
}

Camera* Camera::Main() {
    Runtime* rt = Runtime::Current();
    return rt ? Main(*rt) : nullptr;
}

void Camera::SetScreenSizeSource(ScreenSizeSource source) {
    g_screenSource = source;
}

Vec2 Camera::ScreenSize(const Runtime& runtime) {
    Vec2 s(0);
    if (g_screenSource)
        s = g_screenSource(runtime);
    else if (const Input* input = runtime.GetSystem<Input>())
        s = input->ScreenSize();
    if (!(s.x > 0 && s.y > 0)) s = DEFAULT_SCREEN;
    return s;
}

Vec2 Camera::ScreenSize() const {
    return ScreenSize(Object().GetRuntime());
}

float Camera::EffectiveFieldOfView() const {
    return std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
}

float Camera::EffectiveNear() const {
    return nearClip >= 0.001f && std::isfinite(nearClip) ? nearClip : 0.001f;
}

Camera::Frame Camera::ViewFrame(Vec2 screenSize) const {
    screenSize = Sanitised(screenSize);
    const Transform& t = GetTransform();
    Quat q = t.Rotation();
    Frame f;
    f.position = t.Position();
    f.right = q * axis::Right;
    f.up = q * axis::Up;
    f.forward = q * axis::Forward;
    float aspect = screenSize.x / screenSize.y;
    if (projection == CameraProjection::Orthographic) {
        const bool usable = orthographicSize >= 1e-4f && std::isfinite(orthographicSize);
        f.halfHeight = usable ? orthographicSize : 1e-4f;
        // Such a camera magnifies the world out of sight: a designer sees an empty screen, so say why,
        // once for the camera.
        if (!usable && !warnedSize_) {
            warnedSize_ = true;
            Log::Warning("Camera on \"" + Object().Path() + "\": orthographicSize " +
                         FormatFloat(orthographicSize) + " is not a size; it sees 0.0001 above and below");
        }
    } else {
        f.halfHeight = std::tan(EffectiveFieldOfView() * DEG2RAD * 0.5f);
    }
    // Narrower than the scene was made for: widen the view upwards so the reference width still shows.
    if (std::isfinite(referenceAspect) && referenceAspect > 0 && aspect < referenceAspect)
        f.halfHeight *= referenceAspect / aspect;
    f.halfWidth = f.halfHeight * aspect;
    return f;
}

Vec3 Camera::ScreenToWorld(const Vec3& screen, Vec2 screenSize) const {
    Frame f = ViewFrame(screenSize);
    screenSize = Sanitised(screenSize);
    float nx = 2 * screen.x / screenSize.x - 1, ny = 2 * screen.y / screenSize.y - 1;
    float depth = screen.z;
    float scale = projection == CameraProjection::Orthographic ? 1.0f : depth;
    return f.position + f.forward * depth + f.right * (nx * f.halfWidth * scale) +
           f.up * (ny * f.halfHeight * scale);
}

Vec3 Camera::WorldToScreen(const Vec3& world, Vec2 screenSize) const {
    Frame f = ViewFrame(screenSize);
    screenSize = Sanitised(screenSize);
    Vec3 v = world - f.position;
    float depth = glm::dot(v, f.forward);
    float scale = projection == CameraProjection::Orthographic ? 1.0f : depth;
    float nx = 0, ny = 0;
    if (scale != 0) {
        nx = glm::dot(v, f.right) / (f.halfWidth * scale);
        ny = glm::dot(v, f.up) / (f.halfHeight * scale);
    }
    return {(nx + 1) * 0.5f * screenSize.x, (ny + 1) * 0.5f * screenSize.y, depth};
}

Ray Camera::ScreenPointToRay(const Vec2& screen, Vec2 screenSize) const {
    Frame f = ViewFrame(screenSize);
    float nearDepth = EffectiveNear();
    Ray r;
    if (projection == CameraProjection::Orthographic) {
        r.origin = ScreenToWorld(Vec3(screen, nearDepth), screenSize);
        r.direction = f.forward;
        return r;
    }
    screenSize = Sanitised(screenSize);
    float nx = 2 * screen.x / screenSize.x - 1, ny = 2 * screen.y / screenSize.y - 1;
    Vec3 d = f.forward + f.right * (nx * f.halfWidth) + f.up * (ny * f.halfHeight);
    // d has depth 1, so the near plane lies at nearDepth * d.
    r.origin = f.position + d * nearDepth;
    r.direction = Normalized(d);
    return r;
}

} // namespace np
