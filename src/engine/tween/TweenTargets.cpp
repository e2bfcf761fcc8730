// The kinds of tween: transform properties and getter/setter values.
#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace sk {

namespace {

// Exactly `b` at the end: a + (b - a) * 1 can miss it in the last bit.
float Blend(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }
// Nothing clamps t, so an easing value past the ends carries on along the line: from 0 to 10 with
// t = 1.1 a component becomes 11. Only t == 1 returns b untouched.
Vector3 Blend(const Vector3& a, const Vector3& b, float t) {
    return t == 1.0f ? b : Vector3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Startup and Apply both switch on this without a default, so a new entry needs a case in each:
// one to capture the start value, one to write the blended value.
enum class Prop : uint8_t {
    Position,
    PositionX,
    PositionY,
    PositionZ,
    LocalPosition,
    LocalX,
    LocalY,
    LocalZ,
    Rotation,
    LocalRotation,
    LookAt,
    Scale,
    Jump,
    LocalJump,
};

// Tweens one property of a transform, chosen by Prop. Startup captures the start once and Apply
// blends from it to the end, so rounding does not build up from frame to frame. The end values are
// public because the shortcuts below fill them in after construction, before Start hands the tween
// over.
class TransformTween final : public detail::TweenCore {
public:
    TransformTween(Transform& t, Prop p) : m_T(&t), m_Prop(p) {}

    // The end value in the form the property needs: a point, a scale, or the world point to look
    // at. Single-axis properties use only x, whichever axis they move.
    Vector3 to{};
    Quaternion rotTo{};
    // Height of each arc above the eased path, reached halfway through a jump.
    float jumpPower = 0;
    int jumps = 0;

    // Has to run before the first Apply: until then the start values are zero or default, and the
    // blend would begin there instead of at the transform's present state.
    void Startup() override {
        Transform& t = *m_T;
        switch (m_Prop) {
            case Prop::Position:
            case Prop::Jump: m_From = t.Position(); break;
            // Single-axis starts go into m_From.x for every axis, matching the shortcuts that pass
            // {to, 0, 0}. Moving y from 2 to 5 blends the x fields, giving 3.5 at e = 0.5, and
            // SetAxis writes that to y.
            case Prop::PositionX: m_From.x = t.Position().x; break;
            case Prop::PositionY: m_From.x = t.Position().y; break;
            case Prop::PositionZ: m_From.x = t.Position().z; break;
            case Prop::LocalPosition:
            case Prop::LocalJump: m_From = t.LocalPosition(); break;
            case Prop::LocalX: m_From.x = t.LocalPosition().x; break;
            case Prop::LocalY: m_From.x = t.LocalPosition().y; break;
            case Prop::LocalZ: m_From.x = t.LocalPosition().z; break;
            case Prop::Rotation: m_RotFrom = t.Rotation(); break;
            case Prop::LocalRotation: m_RotFrom = t.LocalRotation(); break;
            case Prop::LookAt: StartLookAt(); break;
            case Prop::Scale: m_From = t.LocalScale(); break;
        }
    }

    // `e` is the eased progress and drives every property; `linear` is the progress before easing
    // and matters only to the two jumps.
    void Apply(float e, float linear) override {
        Transform& t = *m_T;
        switch (m_Prop) {
            case Prop::Position: t.SetPosition(Blend(m_From, to, e)); break;
            case Prop::PositionX: SetAxis(t, 0, Blend(m_From.x, to.x, e), false); break;
            case Prop::PositionY: SetAxis(t, 1, Blend(m_From.x, to.x, e), false); break;
            case Prop::PositionZ: SetAxis(t, 2, Blend(m_From.x, to.x, e), false); break;
            case Prop::LocalPosition: t.SetLocalPosition(Blend(m_From, to, e)); break;
            case Prop::LocalX: SetAxis(t, 0, Blend(m_From.x, to.x, e), true); break;
            case Prop::LocalY: SetAxis(t, 1, Blend(m_From.x, to.x, e), true); break;
            case Prop::LocalZ: SetAxis(t, 2, Blend(m_From.x, to.x, e), true); break;
            // The end rotation is written as it is when e reaches 1, since Slerp may miss it by
            // rounding, as Blend could.
            case Prop::Rotation: t.SetRotation(e == 1.0f ? rotTo : Quaternion::Slerp(m_RotFrom, rotTo, e)); break;
            case Prop::LocalRotation:
                t.SetLocalRotation(e == 1.0f ? rotTo : Quaternion::Slerp(m_RotFrom, rotTo, e));
                break;
            // The turn multiplies from the left, so it happens about world up after the starting
            // rotation, and the object's initial tilt is carried round with it. With m_Yaw at 0
            // this simply writes the starting rotation back.
            case Prop::LookAt: t.SetRotation(Quaternion::AngleAxis(m_Yaw * e, Vector3::Up()) * m_RotFrom); break;
            case Prop::Scale: t.SetLocalScale(Blend(m_From, to, e)); break;
            case Prop::Jump: t.SetPosition(JumpPoint(e, linear)); break;
            case Prop::LocalJump: t.SetLocalPosition(JumpPoint(e, linear)); break;
        }
    }

private:
    // Reads the present position each time and replaces one component, so the other two keep
    // whatever other code or another tween gave them. That lets an x and a z tween run together on
    // one transform.
    static void SetAxis(Transform& t, int axis, float v, bool local) {
        Vector3 p = local ? t.LocalPosition() : t.Position();
        p[axis] = v;
        local ? t.SetLocalPosition(p) : t.SetPosition(p);
    }

    // The signed turn about world up from the current facing to the point.
    void StartLookAt() {
        // The angle is measured once, here. If the object moves during the tween, the turn still
        // ends at the heading worked out from its starting position.
        m_RotFrom = m_T->Rotation();
        Vector3 dir = to - m_T->Position();
        Vector3 fwd = m_RotFrom * Vector3::Forward();
        // Dropping the height leaves only the headings on the ground plane, so a point above or
        // below the object does not make it pitch.
        dir.y = 0;
        fwd.y = 0;
        m_Yaw = 0;
        // A point straight above or below, or a facing that is straight up or down, has no heading
        // to measure. The yaw then stays 0 and the tween holds the starting rotation. The limit is
        // on squared length, so it means about 1e-6 units.
        if (dir.SqrMagnitude() < 1e-12f || fwd.SqrMagnitude() < 1e-12f) return;
        // atan2(x, z) gives a heading of 0 along +z, growing toward +x. The difference of two
        // headings can exceed half a turn, so the loops bring it into (-180, 180] to take the
        // shorter way: from -170 to 170 the raw 340 becomes -20.
        float yaw = (std::atan2(dir.x, dir.z) - std::atan2(fwd.x, fwd.z)) * kRad2Deg;
        while (yaw > 180.0f) yaw -= 360.0f;
        while (yaw <= -180.0f) yaw += 360.0f;
        m_Yaw = yaw;
    }

    // Eased travel from start to end, plus arcs timed by linear progress.
    Vector3 JumpPoint(float e, float linear) const {
        Vector3 p = Blend(m_From, to, e);
        // The arc is left out at both ends, so the first and last points are exactly the start and
        // the end. With no jumps this is a plain move.
        if (jumps > 0 && linear > 0.0f && linear < 1.0f) {
            // Splits the whole duration into equal jumps, with f running from 0 to 1 inside each.
            // With 2 jumps, linear 0.25 gives u = 0.5 and linear 0.75 gives u = 1.5; both have f =
            // 0.5, the top of their arc.
            float u = linear * static_cast<float>(jumps);
            float f = u - std::floor(u);
            // A parabola that is 0 at f = 0 and f = 1 and peaks at jumpPower at f = 0.5. With
            // jumpPower 3, f = 0.25 adds 3 * 4 * 0.25 * 0.75 = 2.25.
            p.y += jumpPower * 4.0f * f * (1.0f - f);
        }
        return p;
    }

    Transform* m_T;
    Prop m_Prop;
    Vector3 m_From{};
    Quaternion m_RotFrom{};
    float m_Yaw = 0;
};

// Tweens a value reached only through functions. The getter is called in Startup and the setter on
// every Apply, so whatever the two functions capture has to stay valid while the tween can still
// run. A type other than int64_t needs a Blend overload.
template <class T>
class ValueTween final : public detail::TweenCore {
public:
    ValueTween(std::function<T()> g, std::function<void(T)> s, T end)
        : m_Get(std::move(g)), m_Set(std::move(s)), m_To(end) {}

    void Startup() override { m_From = m_Get(); }
    void Apply(float e, float) override {
        // Integers take their own path because Blend works in float, which cannot hold large whole
        // numbers exactly. The end is set directly for the same reason: a double is exact only up
        // to 2^53.
        if constexpr (std::is_same_v<T, int64_t>) {
            if (e == 1.0f) {
                m_Set(m_To);
            } else {
                // Both ends are converted before subtracting, so a distance wider than int64_t
                // does not overflow here. llround rounds halves away from zero: from 0 to 5 at e =
                // 0.5 the setter gets 3.
                double span = static_cast<double>(m_To) - static_cast<double>(m_From);
                m_Set(m_From + static_cast<int64_t>(std::llround(span * e)));
            }
        } else {
            m_Set(Blend(m_From, m_To, e));
        }
    }

private:
    std::function<T()> m_Get;
    std::function<void(T)> m_Set;
    T m_From{};
    T m_To;
};

// Returns null after logging a warning when no manager exists; the shortcuts then hand back an
// empty Tween, so callers get a handle either way.
TweenManager* ManagerFor(const char* what) {
    TweenManager* m = TweenManager::Current();
    if (!m) Log::Warning("tween: no tween manager is running; {} does nothing", what);
    return m;
}

// The last step of every shortcut: fills in the shared fields, then gives ownership to the
// manager. The fields must be set before Add, because the core is moved away there. A negative
// duration becomes 0. Value tweens pass a null target and leave hasTarget unset.
Tween Start(std::unique_ptr<detail::TweenCore> core, float duration, TweenManager& m, const Object* target) {
    core->duration = std::max(0.0f, duration);
    if (target) {
        core->target = Ref<Object>(const_cast<Object*>(target));
        core->targetRaw = target;
        core->hasTarget = true;
    }
    return m.Add(std::move(core));
}

// For properties whose end fits in a Vector3. Rotations go through Rotate instead, because this
// leaves rotTo at its default.
Tween TransformShortcut(const char* what, Transform& t, Prop p, const Vector3& to, float duration) {
    TweenManager* m = ManagerFor(what);
    if (!m) return {};
    auto core = std::make_unique<TransformTween>(t, p);
    core->to = to;
    return Start(std::move(core), duration, *m, &t.gameObject());
}

template <class T>
Tween ValueShortcut(const char* what, std::function<T()> getter, std::function<void(T)> setter, T to,
                    float duration) {
    TweenManager* m = ManagerFor(what);
    if (!m) return {};
    // Checked up front because calling an empty std::function throws, and that would otherwise
    // surface later, in Startup or Apply, far from the call that caused it.
    if (!getter || !setter) {
        Log::Warning("tween: {} needs both a getter and a setter", what);
        return {};
    }
    return Start(std::make_unique<ValueTween<T>>(std::move(getter), std::move(setter), to), duration, *m,
                 nullptr);
}

Tween Jump(const char* what, Transform& t, Prop p, const Vector3& to, float power, int numJumps,
           float duration) {
    TweenManager* m = ManagerFor(what);
    if (!m) return {};
    auto core = std::make_unique<TransformTween>(t, p);
    core->to = to;
    core->jumpPower = power;
    // A negative count becomes 0, which JumpPoint treats as a move without arcs.
    core->jumps = std::max(0, numJumps);
    return Start(std::move(core), duration, *m, &t.gameObject());
}

Tween Rotate(const char* what, Transform& t, Prop p, const Quaternion& to, float duration) {
    TweenManager* m = ManagerFor(what);
    if (!m) return {};
    auto core = std::make_unique<TransformTween>(t, p);
    // Slerp expects unit quaternions, and Apply writes rotTo unchanged at the end, so it is
    // normalized once here.
    core->rotTo = to.Normalized();
    return Start(std::move(core), duration, *m, &t.gameObject());
}

}  // namespace

Tween DOMove(Transform& t, const Vector3& to, float d) { return TransformShortcut("DOMove", t, Prop::Position, to, d); }
Tween DOMoveX(Transform& t, float to, float d) { return TransformShortcut("DOMoveX", t, Prop::PositionX, {to, 0, 0}, d); }
Tween DOMoveY(Transform& t, float to, float d) { return TransformShortcut("DOMoveY", t, Prop::PositionY, {to, 0, 0}, d); }
Tween DOMoveZ(Transform& t, float to, float d) { return TransformShortcut("DOMoveZ", t, Prop::PositionZ, {to, 0, 0}, d); }
Tween DOLocalMove(Transform& t, const Vector3& to, float d) {
    return TransformShortcut("DOLocalMove", t, Prop::LocalPosition, to, d);
}
Tween DOLocalMoveX(Transform& t, float to, float d) {
    return TransformShortcut("DOLocalMoveX", t, Prop::LocalX, {to, 0, 0}, d);
}
Tween DOLocalMoveY(Transform& t, float to, float d) {
    return TransformShortcut("DOLocalMoveY", t, Prop::LocalY, {to, 0, 0}, d);
}
Tween DOLocalMoveZ(Transform& t, float to, float d) {
    return TransformShortcut("DOLocalMoveZ", t, Prop::LocalZ, {to, 0, 0}, d);
}
Tween DORotateQuaternion(Transform& t, const Quaternion& to, float d) {
    return Rotate("DORotateQuaternion", t, Prop::Rotation, to, d);
}
Tween DOLocalRotateQuaternion(Transform& t, const Quaternion& to, float d) {
    return Rotate("DOLocalRotateQuaternion", t, Prop::LocalRotation, to, d);
}
Tween DOLookAt(Transform& t, const Vector3& worldPoint, float d) {
    return TransformShortcut("DOLookAt", t, Prop::LookAt, worldPoint, d);
}
Tween DOScale(Transform& t, const Vector3& to, float d) { return TransformShortcut("DOScale", t, Prop::Scale, to, d); }
Tween DOScale(Transform& t, float to, float d) { return TransformShortcut("DOScale", t, Prop::Scale, {to, to, to}, d); }
Tween DOJump(Transform& t, const Vector3& to, float power, int n, float d) {
    return Jump("DOJump", t, Prop::Jump, to, power, n, d);
}
Tween DOLocalJump(Transform& t, const Vector3& to, float power, int n, float d) {
    return Jump("DOLocalJump", t, Prop::LocalJump, to, power, n, d);
}

// This and the field-of-view shortcut are ordinary float tweens; the name passed on only changes
// the warning text. What gets faded is up to the two functions.
Tween DOFade(std::function<float()> g, std::function<void(float)> s, float to, float d) {
    return ValueShortcut<float>("DOFade", std::move(g), std::move(s), to, d);
}
Tween DOFieldOfView(std::function<float()> g, std::function<void(float)> s, float to, float d) {
    return ValueShortcut<float>("DOFieldOfView", std::move(g), std::move(s), to, d);
}

namespace Tweens {
Tween To(std::function<float()> g, std::function<void(float)> s, float to, float d) {
    return ValueShortcut<float>("a float tween", std::move(g), std::move(s), to, d);
}
Tween ToInt64(std::function<int64_t()> g, std::function<void(int64_t)> s, int64_t to, float d) {
    return ValueShortcut<int64_t>("an integer tween", std::move(g), std::move(s), to, d);
}
Tween ToVector3(std::function<Vector3()> g, std::function<void(Vector3)> s, const Vector3& to, float d) {
    return ValueShortcut<Vector3>("a vector tween", std::move(g), std::move(s), to, d);
}
}  // namespace Tweens

}  // namespace sk
