#pragma once
// A view into the scene. The camera looks along its object's forward (+z),
// with its up (+y) up on screen. Screen points are in pixels, x to the right
// and y up from the bottom-left corner, z the distance in front of the camera.
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene3d/Material.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Reflect.h"

namespace sk {

struct Ray {
    Vector3 Origin;
    Vector3 Direction;  // unit length
    Vector3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

class Camera : public Component {
public:
    float FieldOfView = 60;  // vertical, degrees
    float NearClip = 0.3f;
    float FarClip = 1000;
    bool Orthographic = false;
    float OrthographicSize = 5;  // half the view height in world units
    ::sk::Color BackgroundColor = ::sk::Color::Hex(0x9fc6e0);
    // Set by the window every frame; a headless run keeps these.
    int ScreenWidth = 1280;
    int ScreenHeight = 720;

    float Aspect() const;
    Matrix4 ViewMatrix() const;        // world to camera space
    Matrix4 ProjectionMatrix() const;  // camera space to clip space
    Matrix4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // Viewport point: x and y in 0..1 from the bottom-left, z as above.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // The world point `screen.z` units in front of the camera under the pixel.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // From the near plane through the pixel.
    Ray ScreenPointToRay(const Vector3& screen) const;

    // The first enabled camera tagged "MainCamera", else the first enabled
    // camera, else null.
    static Camera* Main();
    // Every enabled camera, in the order they were enabled.
    static const std::vector<Camera*>& AllCameras();

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

    const char* TypeName() const override { return "Camera"; }
    static void Reflect(FieldList<Camera>& f);
};

}  // namespace sk
