// The engine-side data the renderer draws: cameras, materials, mesh
// renderers, text labels and particle systems. No GPU needed.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene3d/Camera.h"
#include "engine/core/Engine.h"
#include "engine/scene3d/Material.h"
#include "engine/core/Matrix4.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/scene3d/TextMesh.h"

using namespace sk;

namespace {

// The tolerance holds for each axis by itself, not for the distance between the points.
void ExpectNear(const Vector3& a, const Vector3& b, float eps, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// The engine is declared before the scene because members are initialised in order and the scene
// is created from it. A camera made without a tag keeps the object's default one.
struct CameraFixture : ::testing::Test {
    Engine engine;
    Scene& scene = engine.CreateScene("s");
    Camera* MakeCamera(const char* name, Vector3 pos = {}, const char* tag = nullptr) {
        GameObject* go = scene.CreateGameObject(name);
        if (tag) go->SetTag(tag);
        go->transform().SetPosition(pos);
        return go->AddComponent<Camera>();
    }
};

}  // namespace

// A camera at the origin looking along +z, 60 degrees tall, 1280 x 720.
TEST_F(CameraFixture, WorldToScreenPointFollowsTheUsualConvention) {
    Camera* cam = MakeCamera("cam");
    // At distance d the view reaches t * d up and down and t * aspect * d to each side. The last
    // case sits at 2 of the 4 units of depth that would touch the left edge, so it lands halfway
    // between 640 and 0, at x = 320. Screen y grows upwards from the bottom, and z carries the
    // distance.
    const float t = std::tan(30 * kDeg2Rad), aspect = 1280.0f / 720.0f;
    struct Case {
        const char* what;
        Vector3 world;
        Vector3 screen;
    } cases[] = {
        {"straight ahead is the centre", {0, 0, 10}, {640, 360, 10}},
        {"top edge", {0, t * 10, 10}, {640, 720, 10}},
        {"bottom edge", {0, -t * 5, 5}, {640, 0, 5}},
        {"right edge", {t * aspect * 10, 0, 10}, {1280, 360, 10}},
        {"left half of the way", {-t * aspect * 2, 0, 4}, {320, 360, 4}},
    };
    for (const Case& c : cases) ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 0.05f, c.what);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -3}).z, 0) << "behind the camera";
}

TEST_F(CameraFixture, ScreenSizeAndPoseChangeTheProjection) {
    Camera* cam = MakeCamera("cam", {0, 10, -10});
    cam->transform().LookAt({0, 0, 0});
    cam->ScreenWidth = 800;
    cam->ScreenHeight = 600;
    // The target is 10 below and 10 ahead of the camera, so its distance is the square root of
    // 200, about 14.14. It appears in the middle of the new 800 x 600 screen.
    ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {400, 300, std::sqrt(200.0f)}, 0.05f);
    // Right of the target on screen is world +x for a camera looking down +z.
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, 400);
    // Farther along +z is higher on screen.
    EXPECT_GT(cam->WorldToScreenPoint({0, 0, 3}).y, 300);
    cam->FieldOfView = 30;
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x - 400, 0);
    float narrow = cam->WorldToScreenPoint({1, 0, 0}).x;
    cam->FieldOfView = 60;
    EXPECT_GT(narrow, cam->WorldToScreenPoint({1, 0, 0}).x) << "a narrower view magnifies";
}

TEST_F(CameraFixture, ScreenToWorldAndRaysInvertTheProjection) {
    // Both projections are tried because they build rays differently: perspective rays spread out
    // from the camera, orthographic ones run parallel.
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera("cam", {2, 8, -6});
        cam->Orthographic = ortho;
        cam->transform().SetEulerAngles({40, 15, 0});
        for (Vector3 p : {Vector3{0, 0, 0}, Vector3{3, 1, 2}, Vector3{-4, 0.5f, 7}}) {
            Vector3 s = cam->WorldToScreenPoint(p);
            ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f, ortho ? "ortho round trip" : "round trip");
            Ray r = cam->ScreenPointToRay(s);
            // Unit length matters for the next step: only then is the dot product the distance
            // along the ray that GetPoint expects.
            EXPECT_NEAR(r.Direction.Magnitude(), 1, 1e-5f);
            // The point lies on the ray through its own pixel.
            float along = Vector3::Dot(p - r.Origin, r.Direction);
            EXPECT_GT(along, 0);
            ExpectNear(r.GetPoint(along), p, 2e-3f, "on the ray");
        }
        // Destroying takes effect with the engine's frame, so one is run before the next camera is
        // made.
        Destroy(&cam->gameObject());
        engine.Frame(0.016f);
    }
}

TEST_F(CameraFixture, OrthographicSizeIsHalfTheViewHeight) {
    Camera* cam = MakeCamera("ui");
    cam->Orthographic = true;
    cam->OrthographicSize = 5;
    // A size of 5 puts y = 5 on the top edge, 720. For y = -2.5 the result is 360 - 2.5 / 5 * 360
    // = 180, and the depth of 100 changes nothing, as nothing shrinks with distance.
    ExpectNear(cam->WorldToScreenPoint({0, 5, 1}), {640, 720, 1}, 0.05f);
    ExpectNear(cam->WorldToScreenPoint({0, -2.5f, 100}), {640, 180, 100}, 0.05f);
}

TEST_F(CameraFixture, MainPrefersTheTaggedCameraAndSkipsDisabledOnes) {
    // The list of cameras is shared by the whole process, so this also shows that none is left
    // from an earlier test.
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = MakeCamera("first");
    Camera* tagged = MakeCamera("main", {}, "MainCamera");
    Camera* other = MakeCamera("other");
    EXPECT_EQ(Camera::Main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first) << "falls back to the first enabled camera";
    first->gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), other) << "an inactive object's camera does not count";
    // The tag counts again as soon as the camera is enabled, even though another one was main in
    // the meantime.
    tagged->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), tagged);
    Destroy(&tagged->gameObject());
    engine.Frame(0.016f);
    EXPECT_EQ(Camera::Main(), other) << "a destroyed camera is gone";
    // Only "other" remains: the tagged camera is destroyed, and "first" still exists but its
    // object is inactive, so it is not listed.
    EXPECT_EQ(Camera::AllCameras().size(), 1u);
}

TEST(Matrix4Test, PoseMatrixMatchesTheTransformAndInverts) {
    Engine engine;
    Scene& s = engine.CreateScene("s");
    GameObject* parent = s.CreateGameObject("p");
    GameObject* child = s.CreateGameObject("c", parent);
    parent->transform().SetLocalPosition({1, 2, 3});
    parent->transform().SetLocalEulerAngles({10, 70, -20});
    // The parent's scale is the same on all axes on purpose. An uneven one above a rotated child
    // would skew the child, and no matrix made of position, rotation and scale could match that.
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetLocalPosition({0.5f, -1, 4});
    child->transform().SetLocalEulerAngles({0, 30, 45});
    child->transform().SetLocalScale({1, 3, 0.5f});
    const Transform& t = child->transform();
    Matrix4 m = Matrix4::TRS(t.Position(), t.Rotation(), t.LossyScale());
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0.3f, -2, 5}}) {
        ExpectNear(m.MultiplyPoint3x4(p), t.TransformPoint(p), 1e-4f);
        ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f);
    }
    Matrix4 id = m * m.Inverse();
    // The diagonal of a 4 x 4 matrix sits at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id.m[i], (i % 5 == 0) ? 1 : 0, 1e-5f) << i;
}

TEST(MaterialTest, RendererValuesShadowTheSharedMaterial) {
    // Named materials outlive a single test, so the table is emptied first to keep earlier
    // definitions out.
    Materials::Clear();
    Engine engine;
    Scene& s = engine.CreateScene("s");
    auto ringMat = Materials::Define("Ring", Color::Hex(0x33cc33));
    auto* a = s.CreateGameObject("a")->AddComponent<MeshRenderer>();
    auto* b = s.CreateGameObject("b")->AddComponent<MeshRenderer>();
    a->SharedMaterial = b->SharedMaterial = ringMat;
    ringMat->SetFloat("_Angle", 200);

    // A value is looked up on the renderer first, then on its material, and only then is the
    // caller's default used. Here the material's 200 wins over the default 361.
    EXPECT_FLOAT_EQ(a->GetFloat("_Angle", 361), 200) << "the material's value shows through";
    a->SetFloat("_Angle", 90);
    EXPECT_FLOAT_EQ(a->GetFloat("_Angle", 361), 90);
    EXPECT_FLOAT_EQ(b->GetFloat("_Angle", 361), 200) << "one renderer's value is its own";
    EXPECT_FALSE(a->HasProperty("_Other"));
    EXPECT_FLOAT_EQ(a->GetFloat("_Other", 7), 7);
    // Clearing removes just the renderer's own values, so the material's 200 shows through again.
    a->ClearProperties();
    EXPECT_FLOAT_EQ(a->GetFloat("_Angle", 361), 200);

    EXPECT_EQ(a->EffectiveColor(), Color::Hex(0x33cc33));
    a->Color = Color{1, 0, 0, 1};
    EXPECT_EQ(a->EffectiveColor(), (Color{1, 0, 0, 1}));
    // A renderer with neither a colour of its own nor a material is drawn white.
    EXPECT_EQ(s.CreateGameObject("c")->AddComponent<MeshRenderer>()->EffectiveColor(), Color::White());

    // Recolouring a named material reaches every renderer holding it.
    Materials::Define("Ring", Color::Black());
    EXPECT_EQ(b->EffectiveColor(), Color::Black());
    // Defining a name again changes the existing material in place. Were a new one made, renderers
    // holding the old pointer would keep the old colour.
    EXPECT_EQ(Materials::Get("Ring"), ringMat);
    // Find reports an unknown name with null, while Get hands back a material that can be used at
    // once.
    EXPECT_EQ(Materials::Find("Nothing"), nullptr);
    EXPECT_EQ(Materials::Get("Nothing")->Color, Color::White()) << "an unknown name draws white";
}

// Three numbers or six hex digits leave alpha at 1; a fourth number or a fourth pair of digits
// sets it, so 80 gives 128 / 255, about 0.5. Short hex forms, colour names, lists of the wrong
// length and values of other types are refused.
TEST(MaterialTest, ColoursReadFromContent) {
    struct Case {
        const char* json;
        bool ok;
        Color expected;
    } cases[] = {
        {R"([0.5, 0.25, 1])", true, {0.5f, 0.25f, 1, 1}},
        {R"([0, 0, 0, 0.5])", true, {0, 0, 0, 0.5f}},
        {R"("#FF8000")", true, {1, 128 / 255.0f, 0, 1}},
        {R"("#00000080")", true, {0, 0, 0, 128 / 255.0f}},
        {R"("#FF80")", false, {}},
        {R"("red")", false, {}},
        {R"([1, 2])", false, {}},
        {R"([1, "x", 0])", false, {}},
        {R"(12)", false, {}},
    };
    for (const Case& c : cases) {
        // Each case gets its own context, so the count of one error below belongs to this value
        // alone.
        ReadContext ctx("palette.json");
        Color out;
        EXPECT_EQ(ReadValue(nlohmann::json::parse(c.json), out, ctx), c.ok) << c.json;
        if (c.ok) {
            EXPECT_NEAR(out.r, c.expected.r, 1e-6f) << c.json;
            EXPECT_NEAR(out.g, c.expected.g, 1e-6f) << c.json;
            EXPECT_NEAR(out.b, c.expected.b, 1e-6f) << c.json;
            EXPECT_NEAR(out.a, c.expected.a, 1e-6f) << c.json;
        } else {
            EXPECT_EQ(ctx.Errors().size(), 1u) << c.json;
        }
    }
}

TEST(MeshRendererTest, FieldsReadFromContentWithNamedErrors) {
    Materials::Clear();
    Engine engine;
    Scene& s = engine.CreateScene("s");
    auto* r = s.CreateGameObject("ring")->AddComponent<MeshRenderer>();
    ReadContext ctx("level.json");
    auto ok = ReadFields(nlohmann::json::parse(
                             R"({"Mesh": "Ring", "Material": "Progress", "Color": "#ffcc00",
                                 "CastShadows": false, "Floats": {"_Angle": 180}})"),
                         *r, ctx, "MeshRenderer");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ctx.Errors().empty());
    EXPECT_EQ(r->Mesh, PrimitiveShape::Ring);
    // The table was cleared above and nobody defined "Progress", so reading the field is what
    // entered the name there.
    EXPECT_EQ(r->SharedMaterial, Materials::Find("Progress"));
    EXPECT_FALSE(r->CastShadows);
    EXPECT_FLOAT_EQ(r->GetFloat("_Angle"), 180);
    ASSERT_TRUE(r->Color.has_value());
    // The green part cc is 204, and 204 / 255 = 0.8.
    EXPECT_FLOAT_EQ(r->Color->g, 0.8f);

    ReadContext bad("level.json");
    EXPECT_FALSE(ReadFields(nlohmann::json::parse(R"({"Mesh": "Donut", "Floats": {"_Angle": "full"}})"), *r, bad,
                            "MeshRenderer"));
    // Both faults are reported: reading goes on after the first bad field, so a content author
    // sees them together.
    ASSERT_EQ(bad.Errors().size(), 2u);
    // Both words must stand in the same message, so the path of one error cannot be paired with
    // the text of the other.
    auto hasError = [&](const std::string& a, const std::string& b) {
        for (const std::string& e : bad.Errors())
            if (e.find(a) != std::string::npos && e.find(b) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(hasError("$.Mesh", "Donut"));
    EXPECT_TRUE(hasError("$.Floats._Angle", "number"));
    EXPECT_EQ(r->Mesh, PrimitiveShape::Ring) << "a bad value leaves the field alone";

    // Goes from shape 0 up to Ring and checks that each name leads back to its shape. A shape
    // added after Ring would not be covered until this bound is moved.
    for (int i = 0; i <= static_cast<int>(PrimitiveShape::Ring); ++i) {
        auto shape = static_cast<PrimitiveShape>(i);
        EXPECT_EQ(PrimitiveShapeFromName(PrimitiveShapeName(shape)), shape);
    }
}

// The pivot is a share of the text block with y growing downwards, so Upper is 0 and Lower is 1.
// That is the opposite of the camera's screen, where y grows upwards.
TEST(TextMeshTest, AnchorPivotsAndNames) {
    struct Case {
        const char* name;
        TextAnchor anchor;
        Vector2 pivot;
    } cases[] = {
        {"UpperLeft", TextAnchor::UpperLeft, {0, 0}},
        {"UpperRight", TextAnchor::UpperRight, {1, 0}},
        {"MiddleCenter", TextAnchor::MiddleCenter, {0.5f, 0.5f}},
        {"LowerCenter", TextAnchor::LowerCenter, {0.5f, 1}},
        {"LowerRight", TextAnchor::LowerRight, {1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextAnchorFromName(c.name), c.anchor) << c.name;
        EXPECT_EQ(TextAnchorPivot(c.anchor), c.pivot) << c.name;
    }
    EXPECT_FALSE(TextAnchorFromName("Middle").has_value());
}

namespace {
struct ParticleFixture : ::testing::Test {
    Engine engine;
    Scene& scene = engine.CreateScene("s");
    ParticleSystem* Make(const char* name, GameObject* parent = nullptr) {
        auto* ps = scene.CreateGameObject(name, parent)->AddComponent<ParticleSystem>();
        return ps;
    }
    // Steps the engine until the time is used up: 0.5 seconds at 0.02 is 25 frames. The small
    // slack stops a sum that rounding left just short of the end from adding one more frame.
    // Particles move only through these frames.
    void Run(float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) engine.Frame(dt);
    }
};
}  // namespace

// Nobody calls Play here: a new system starts by itself. The seed of the third is changed before
// the first frame, so its whole run uses it.
TEST_F(ParticleFixture, TheSameSeedGivesTheSameParticles) {
    ParticleSystem* a = Make("a");
    ParticleSystem* b = Make("b");
    ParticleSystem* c = Make("c");
    c->Seed = 2;
    Run(0.5f);
    ASSERT_EQ(a->Particles().size(), b->Particles().size());
    ASSERT_FALSE(a->Particles().empty());
    bool anyDiffers = false;
    for (size_t i = 0; i < a->Particles().size(); ++i) {
        EXPECT_EQ(a->Particles()[i].Position, b->Particles()[i].Position) << i;
        // Another seed may also leave a different number of particles, so the index is checked
        // before the two are compared.
        if (i < c->Particles().size() && !(c->Particles()[i].Position == a->Particles()[i].Position)) anyDiffers = true;
    }
    EXPECT_TRUE(anyDiffers) << "another seed scatters differently";
    // A replay from a stopped state starts the sequence over.
    std::vector<Vector3> first;
    for (auto& p : a->Particles()) first.push_back(p.Position);
    // The order matters: stopping ends the run, clearing removes what still flies, and only then
    // does Play begin again from the seed. The false keeps each call to this one system, without
    // its children.
    a->Stop(false);
    a->Clear(false);
    a->Play(false);
    Run(0.5f);
    ASSERT_EQ(a->Particles().size(), first.size());
    EXPECT_EQ(a->Particles()[0].Position, first[0]);
}

TEST_F(ParticleFixture, EmissionRateBurstAndLifetime) {
    ParticleSystem* ps = Make("fx");
    // The system is already playing with its default values, so it is halted and emptied before
    // the new ones are set. Otherwise the counts below would include particles from the first
    // start.
    ps->Stop(false);
    ps->Clear(false);
    ps->EmissionRate = 50;
    ps->BurstCount = 7;
    // A lifetime of 10 seconds is longer than the whole test, so no particle dies and the counts
    // are purely what was emitted.
    ps->StartLifetime = 10;
    ps->Duration = 100;
    ps->Play(false);
    EXPECT_EQ(ps->Particles().size(), 7u) << "the burst comes at once";
    Run(1.0f);
    // 7 from the burst and 50 from one second of emission make 57. One either way is allowed for
    // how the rate falls on the frames.
    EXPECT_NEAR(static_cast<int>(ps->Particles().size()), 57, 1);
    ps->MaxParticles = 60;
    Run(1.0f);
    // Another second at the same rate would bring about 107, so the 60 can only come from the
    // limit.
    EXPECT_EQ(ps->Particles().size(), 60u) << "never more than MaxParticles";
    // Particles move away from the emitter along its up within the cone.
    for (const Particle& p : ps->Particles()) EXPECT_GT(p.Position.y, 0);
}

// Emission ends at 0.5 s and a particle lives 0.3 s, so the last one dies at about 0.8 s. The
// checks fall at 0.4, 0.6 and 0.9 s: while emitting, while only flying, and after the end.
TEST_F(ParticleFixture, OneShotReportsItsEndOnceAfterTheLastParticleDied) {
    ParticleSystem* ps = Make("unlock");
    ps->Loop = false;
    ps->Duration = 0.5f;
    ps->StartLifetime = 0.3f;
    int stopped = 0;
    ps->OnStopped = [&] { ++stopped; };
    Run(0.4f);
    EXPECT_TRUE(ps->IsPlaying());
    Run(0.2f);
    EXPECT_FALSE(ps->IsPlaying()) << "emission ends with the duration";
    EXPECT_TRUE(ps->IsAlive()) << "its last particles still fly";
    EXPECT_EQ(stopped, 0);
    Run(0.3f);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_EQ(stopped, 1);
    Run(1.0f);
    // The callback must not repeat while the finished system keeps getting frames.
    EXPECT_EQ(stopped, 1) << "reported once";
}

TEST_F(ParticleFixture, StopLetsParticlesFinishAndLoopingNeverEndsByItself) {
    ParticleSystem* ps = Make("loop");
    ps->StartLifetime = 0.5f;
    int stopped = 0;
    ps->OnStopped = [&] { ++stopped; };
    Run(3.0f);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(stopped, 0);
    // Stop ends emission but leaves the particles in flight. With a lifetime of 0.5 s some remain
    // after 0.2 s and none after 0.6 s, and only then is the end reported.
    ps->Stop();
    Run(0.2f);
    EXPECT_FALSE(ps->Particles().empty());
    EXPECT_EQ(stopped, 0);
    Run(0.4f);
    EXPECT_TRUE(ps->Particles().empty());
    EXPECT_EQ(stopped, 1);
}

TEST_F(ParticleFixture, PlayAndStopReachChildrenAndHidingEndsSilently) {
    ParticleSystem* root = Make("root");
    ParticleSystem* child = Make("child", &root->gameObject());
    ParticleSystem* grandchild = Make("grandchild", &child->gameObject());
    // Without an argument Stop and Play go down the whole tree, so the grandchild is reached
    // through the child. Play(false) starts the root alone.
    root->Stop();
    EXPECT_FALSE(child->IsPlaying());
    EXPECT_FALSE(grandchild->IsPlaying());
    root->Play(false);
    EXPECT_TRUE(root->IsPlaying());
    EXPECT_FALSE(child->IsPlaying());
    root->Play();
    EXPECT_TRUE(grandchild->IsPlaying());

    int stopped = 0;
    child->OnStopped = [&] { ++stopped; };
    Run(0.5f);
    // Hiding the root also empties the systems below it at once, before any frame is run. Code
    // that waits for OnStopped will not hear from an effect hidden this way.
    root->gameObject().SetActive(false);
    EXPECT_TRUE(child->Particles().empty());
    Run(1.0f);
    EXPECT_EQ(stopped, 0) << "a hidden effect is not reported as finished";
}

TEST_F(ParticleFixture, PausedGameTimeFreezesParticles) {
    ParticleSystem* ps = Make("fx");
    Run(0.3f);
    std::vector<Vector3> before;
    for (auto& p : ps->Particles()) before.push_back(p.Position);
    // The engine still gets its frames, but game time does not advance in them. So particles
    // neither move nor die, and none are added, which the equal count below checks before
    // positions are compared by index.
    engine.clock().SetTimeScale(0);
    Run(1.0f);
    ASSERT_EQ(ps->Particles().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ps->Particles()[i].Position, before[i]);
}
