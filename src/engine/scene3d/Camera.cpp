/*
 * Converts points between world, viewport and screen, and keeps the list of enabled cameras. World
 * points go through the view matrix, then the projection, then the divide by w; ScreenToWorldPoint
 * undoes this directly from the field of view or orthographic size, without inverting a matrix.
 * OnEnable and OnDisable maintain the list that Main and AllCameras read.
 */
#include "engine/scene3d/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace sk {

namespace {
// The list holds plain pointers and owns nothing, which is why the destructor removes the camera
// as well as OnDisable.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cams;
    return cams;
}
void Forget(Camera* c) {
    auto& v = EnabledCameras();
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}
}  // namespace

float Camera::Aspect() const {
    return ScreenHeight > 0 ? static_cast<float>(ScreenWidth) / static_cast<float>(ScreenHeight) : 1.0f;
}

Matrix4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // The inverse of the camera's pose without scale: a scaled camera object
    // must not stretch the picture.
    Quaternion inv = t.Rotation().Inverse();
    // The translation applies first, moving the camera to the origin, and only then the rotation;
    // swapped, the offset would not be turned into camera axes.
    return Matrix4::Rotation(inv) * Matrix4::Translation(-t.Position());
}

Matrix4 Camera::ProjectionMatrix() const {
    // These limits keep the near plane above zero and the far plane beyond it, so the projection
    // never divides by a zero depth range.
    float nearClip = std::max(NearClip, 1e-4f);
    float farClip = std::max(FarClip, nearClip + 1e-3f);
    if (Orthographic) {
        float h = OrthographicSize, w = h * Aspect();
        return Matrix4::Orthographic(-w, w, -h, h, nearClip, farClip);
    }
    float fov = std::clamp(FieldOfView, 1e-3f, 179.0f);
    return Matrix4::Perspective(fov, Aspect(), nearClip, farClip);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 view = ViewMatrix().MultiplyPoint3x4(world);
    Vector4 clip = ProjectionMatrix() * Vector4{view.x, view.y, view.z, 1};
    float w = clip.w;
    // A point level with the camera has w near 0 in perspective; a tiny value of the same sign
    // avoids dividing by zero.
    if (std::fabs(w) < 1e-12f) w = w < 0 ? -1e-12f : 1e-12f;
    // Clip x / w of -1, 0 and 1 become 0, 0.5 and 1. The z returned is the camera-space distance,
    // the form ScreenToWorldPoint takes back.
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * ScreenWidth, v.y * ScreenHeight, v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    // Pixel 960 of 1280 becomes 0.5, halfway from the centre to the right edge.
    float nx = ScreenWidth > 0 ? screen.x / ScreenWidth * 2 - 1 : 0;
    float ny = ScreenHeight > 0 ? screen.y / ScreenHeight * 2 - 1 : 0;
    Vector3 view;
    if (Orthographic) {
        float h = OrthographicSize, w = h * Aspect();
        view = {nx * w, ny * h, screen.z};
    } else {
        // The half height of the view at distance z is tan(fov / 2) * z: at 90 degrees and z 10 it
        // is 10 units.
        float ty = std::tan(std::clamp(FieldOfView, 1e-3f, 179.0f) * kDeg2Rad * 0.5f);
        view = {nx * ty * Aspect() * screen.z, ny * ty * screen.z, screen.z};
    }
    const Transform& t = transform();
    return t.Position() + t.Rotation() * view;
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    // Two points under the same pixel, one unit apart in depth, give the direction in both
    // projections.
    Vector3 a = ScreenToWorldPoint({screen.x, screen.y, NearClip});
    Vector3 b = ScreenToWorldPoint({screen.x, screen.y, NearClip + 1});
    return {a, (b - a).Normalized()};
}

Camera* Camera::Main() {
    const auto& cams = EnabledCameras();
    for (Camera* c : cams)
        if (c->gameObject().CompareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

// This is the live list, so enabling or disabling a camera while looping over it invalidates the
// loop.
const std::vector<Camera*>& Camera::AllCameras() { return EnabledCameras(); }

void Camera::OnEnable() {
    // Removing first prevents a double entry if the camera is already listed.
    Forget(this);
    EnabledCameras().push_back(this);
}

void Camera::OnDisable() { Forget(this); }

Camera::~Camera() { Forget(this); }

void Camera::Reflect(FieldList<Camera>& f) {
    f("FieldOfView", &Camera::FieldOfView)("NearClip", &Camera::NearClip)("FarClip", &Camera::FarClip)(
        "Orthographic", &Camera::Orthographic)("OrthographicSize", &Camera::OrthographicSize)(
        "BackgroundColor", &Camera::BackgroundColor);
}

}  // namespace sk
