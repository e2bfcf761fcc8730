// Flights of packages and money, tips, the HUD money effects, the guide
// arrow, one-shot particles and the play-area boundary.
#include "support/Scratch.h"
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "game/characters/Customer.h"
#include "game/store/AutoDestoryParticle.h"
#include "game/store/CharacterComponent.h"
#include "game/store/FlyingEntities.h"
#include "game/store/HideByBoundary.h"
#include "game/store/ParticleManager.h"
#include "game/services/GameEntry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/framework/FormManager.h"
#include "engine/scene3d/ParticleSystem.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene3d/TextMesh.h"
#include "support/TestWorld.h"
#include "game/characters/EntityExtension.h"
#include "game/world/ShoppingGame.h"
#include "game/world/StoreFixture.h"

using namespace sk;
using namespace sk::game;
using nlohmann::json;
using sk::test::TestWorld;

namespace {

// A hundred frames to the second, so the frame counts below read as hundredths of a second: 30
// frames are 0.3 s.
constexpr float kFrame = 0.01f;

struct FlightTest : ::testing::Test {
    TestWorld w;
    Scene* scene = nullptr;
    void SetUp() override {
        // `Slot` is raised and turned so that a landing has both a height and a rotation to match.
        // `M1` starts hidden because the landing of a money flight is what shows it.
        scene = &w.LoadScene(R"({"objects": [
            {"name": "Slot", "position": [4, 1, 0], "rotation": [0, 90, 0]},
            {"name": "Pile", "children": [{"name": "M1", "active": false, "position": [0, 0, 5]}]}
        ]})");
    }
    GameObject* Find(const char* name) { return w.engine.Find(name); }
    // Starts a flight from the origin to `parent` and spends the first frame on it, so a test's
    // own frames count from 2. The callback writes through `landed`, which must outlive the
    // flight. The result is null if the entity is not there or is not a PackageEntity.
    PackageEntity* ShowPackage(GameObject* parent, int32_t flightCase, int* landed) {
        auto d = std::make_shared<PackageEntityData>(EntityExtension::GenerateSerialId(w.entities.get()));
        d->NewPosition = {0, 0, 0};
        d->Parent = parent;
        d->Case = flightCase;
        d->Callback = [landed] { ++*landed; };
        EntityExtension::ShowPackage(w.entities.get(), d);
        w.Step(1, kFrame);  // built and started in this frame
        return dynamic_cast<PackageEntity*>(w.entities->GetEntity(d->Id()));
    }
};

}  // namespace

// Flights peak a little over the higher of their two ends, not metres over
// the landing point: a good leaving a tall stack or landing on a back shelf
// stays on screen.
TEST_F(FlightTest, APackageArcsJustOverItsHigherEndAndLandsAfterTheFlyInterval) {
    int landed = 0;
    PackageEntity* p = ShowPackage(Find("Slot"), 0, &landed);
    ASSERT_NE(p, nullptr);
    GameObject& box = p->gameObject();
    const Vector3 size = box.transform().LocalScale();
    float highest = -1;
    int highestFrame = 0;
    // The flight takes 0.3 s, so these frames cover it to just before the landing. Frame 15 is the
    // middle, where half of the way from x = 0 to x = 4 is 2.
    for (int frame = 2; frame <= 29; ++frame) {
        w.Step(1, kFrame);
        const float y = box.transform().Position().y;
        if (y > highest) {
            highest = y;
            highestFrame = frame;
        }
        if (frame == 15) {
            EXPECT_NEAR(box.transform().Position().x, 2.0f, 1e-3f);  // straight across, linear
        }
    }
    // The ends are at heights 0 and 1. The arc is added to the higher one, not to the start or to
    // the point halfway between them.
    EXPECT_NEAR(highest, 1.0f + PackageEntity::ArcHeight, 1e-3f);  // the slot is the higher end
    EXPECT_LT(PackageEntity::ArcHeight, 1.0f);
    EXPECT_NEAR(highestFrame, 15, 1);
    EXPECT_EQ(landed, 0);
    EXPECT_TRUE(p->Visible());
    // Frames 30 and 31. The second one leaves room for rounding in a sum of 0.01 s steps that
    // should come to 0.3 s.
    w.Step(2, kFrame);
    EXPECT_EQ(landed, 1);
    EXPECT_FALSE(p->Visible());
    // Hiding leaves the pose alone, so the landing can still be read here, with the slot's quarter
    // turn.
    const Vector3 at = box.transform().Position();
    EXPECT_NEAR(at.x, 4.0f, 1e-4f);
    EXPECT_NEAR(at.y, 1.0f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(box.transform().Rotation(), Find("Slot")->transform().Rotation()), 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(box.transform().LocalScale().x, size.x);
}

TEST_F(FlightTest, OnlyAShelfPackageShrinksToATenthAndThePoolGivesTheSizeBack) {
    int landed = 0;
    PackageEntity* p = ShowPackage(Find("Slot"), 2, &landed);
    ASSERT_NE(p, nullptr);
    const Vector3 full{0.45f, 0.22f, 0.35f};  // the package template's size
    w.Step(32, kFrame);
    ASSERT_EQ(landed, 1);
    // The scale ends at 0.1 itself, not at a tenth of the template's: x goes from 0.45 to 0.1, not
    // to 0.045.
    EXPECT_NEAR(p->transform().LocalScale().x, 0.1f, 1e-4f);
    EXPECT_NEAR(p->transform().LocalScale().y, 0.1f, 1e-4f);
    // The same pooled object flies again as an ordinary package.
    PackageEntity* again = ShowPackage(Find("Slot"), 0, &landed);
    // The same pointer shows that the object came out of the pool. Its last flight left it at 0.1,
    // so the full size checked below has to have been given back in between.
    ASSERT_EQ(again, p);
    w.Step(32, kFrame);
    EXPECT_EQ(landed, 2);
    EXPECT_NEAR(p->transform().LocalScale().x, full.x, 1e-4f);
    EXPECT_NEAR(p->transform().LocalScale().y, full.y, 1e-4f);
}

TEST_F(FlightTest, MoneyLandsAfterFourIntervalsAndShowsItsTarget) {
    GameObject* target = Find("M1");
    auto d = std::make_shared<MoneyData>(EntityExtension::GenerateSerialId(w.entities.get()));
    // `StillOnPile` is left unset, and the model is still shown at the landing: without a check,
    // the money counts as being on the pile.
    d->TargetObject = target;
    d->SetPosition({0, 1, 0});
    EntityExtension::ShowMoney(w.entities.get(), d);
    w.Step(1, kFrame);
    auto* money = w.entities->GetEntity(d->Id());
    ASSERT_NE(money, nullptr);
    // Money flies for four times 0.3 s, 1.2 s in all. With the frame above this is frame 59, one
    // short of the middle, so the height is checked less tightly than the package's.
    w.Step(58, kFrame);  // 0.59 s: at the top of its arc, over its start (the higher end)
    EXPECT_NEAR(money->transform().Position().y, 1.0f + MoneyEntity::ArcHeight, 0.01f);
    w.Step(59, kFrame);  // 1.18 s
    EXPECT_FALSE(target->ActiveSelf());
    EXPECT_TRUE(money->Visible());
    // Frame 122, past the 1.2 s. The model appears and the bundle goes, so the same money is not
    // seen twice.
    w.Step(4, kFrame);
    EXPECT_TRUE(target->ActiveSelf());
    EXPECT_FALSE(money->Visible());
    EXPECT_NEAR(money->transform().Position().z, 5.0f, 1e-4f);
}

TEST_F(FlightTest, MoneyCollectedWhileItFlewLandsWithoutShowingItsModel) {
    // The pile was emptied into the purse while this bundle was on its way:
    // a model appearing now would stand for money that is not there.
    for (bool stillOnPile : {true, false}) {
        SCOPED_TRACE(stillOnPile);
        GameObject* target = Find("M1");
        // The first round leaves the model shown, so it has to be hidden again for the second
        // round to mean anything.
        target->SetActive(false);
        auto d = std::make_shared<MoneyData>(EntityExtension::GenerateSerialId(w.entities.get()));
        d->TargetObject = target;
        d->SetPosition({0, 1, 0});
        d->StillOnPile = [stillOnPile] { return stillOnPile; };
        EntityExtension::ShowMoney(w.entities.get(), d);
        w.Step(130, kFrame);
        auto* money = w.entities->GetEntity(d->Id());
        // Either outcome will do after a landing: the manager may no longer know the entity, or
        // may keep it hidden.
        EXPECT_TRUE(!money || !money->Visible()) << "landed";
        EXPECT_EQ(target->ActiveSelf(), stillOnPile);
    }
}

TEST_F(FlightTest, AShowWithoutItsLandingNodeDoesNotFly) {
    int landed = 0;
    PackageEntity* p = ShowPackage(nullptr, 0, &landed);
    ASSERT_NE(p, nullptr);
    // 0.4 s is longer than a flight, so one that had started would have landed by now. Without a
    // parent there is no end point and the callback is not called, so a caller must not count on
    // it to go on.
    w.Step(40, kFrame);
    EXPECT_EQ(landed, 0);
    EXPECT_TRUE(p->Visible());
    EXPECT_FLOAT_EQ(p->transform().Position().x, 0.0f);
}

TEST_F(FlightTest, TheVipLabelFollowsItsCustomerUntilItStopsWorking) {
    GameObject* figure = scene->CreateGameObject("Vip");
    figure->transform().SetPosition({1, 0, 2});
    Customer* customer = figure->AddComponent<Customer>();
    // Has to be set before the label's first update, because a label whose customer is not working
    // is hidden.
    customer->Working = true;
    auto d = std::make_shared<VipLabelData>();
    d->Target = customer;
    EntityExtension::ShowVipLabel(w.entities.get(), d);
    w.Step(1, kFrame);
    EntityLogic* label = w.entities->GetEntity(d->Id());
    ASSERT_NE(label, nullptr);
    // The customer stands at height 0, so the label floats 3 above the figure's position.
    EXPECT_NEAR(label->transform().Position().y, 3.0f, 1e-4f);
    figure->transform().SetPosition({-2, 0, 7});
    w.Step(1, kFrame);
    EXPECT_NEAR(label->transform().Position().x, -2.0f, 1e-4f);
    EXPECT_NEAR(label->transform().Position().z, 7.0f, 1e-4f);
    EXPECT_TRUE(label->Visible());
    customer->Working = false;
    w.Step(1, kFrame);
    EXPECT_FALSE(label->Visible());
}

// ---------------------------------------------------------------------------
// The money HUD effects and the guide arrow.

namespace {

// Gives the HUD form a logic class and nothing more. The name must match in three places: here, in
// the registration and in the form's JSON, since the component is created from the JSON by name.
class TestMoneyForm : public FormLogic {
public:
    const char* TypeName() const override { return "TestMoneyForm"; }
};

// Screen positions of the counter's text and icon in the form built below. Screen y grows upward,
// so a label under the counter has the smaller y.
const Vector3 kCounterAt{200, 680, 0};
const Vector3 kIconAt{100, 680, 0};

// Gives each test a form manager that reads a small HUD form from disk. The resolver, the loader
// and the manager are declared in the order they depend on each other, so they are destroyed in
// reverse. `particles` belongs to the fixture, and the tests drive it themselves, through Frame or
// directly.
struct HudTest : ::testing::Test {
    TestWorld w;
    std::filesystem::path dir;
    std::unique_ptr<ContentResolver> resolver;
    std::unique_ptr<ContentLoader> loader;
    std::unique_ptr<FormManager> forms;
    ParticleManager particles;

    void SetUp() override {
        ComponentRegistry::Instance().Register<TestMoneyForm>("TestMoneyForm");
        // A folder named after the running test keeps tests that run side by side from reading or
        // deleting each other's form.
        dir = std::filesystem::path(sk::test::ScratchDir()) /
              ("hud_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir / "UI" / "UIForms");
        // The form has five children of its own, and the tests look for that number once the
        // effects are gone. The two templates are inactive, and the effects are added behind these
        // five.
        json form = {{"object",
                      {{"name", "UIMoneyForm"},
                       {"components", {{{"type", "TestMoneyForm"}}}},
                       {"children",
                        {{{"name", "MoneyIcon"}, {"position", {kIconAt.x, kIconAt.y, 0}}},
                         {{"name", "MoneyLabel"}, {"position", {kCounterAt.x, kCounterAt.y, 0}}, {"components", {{{"type", "TextMesh"}}}}},
                         {{"name", "MoneyTemplate"}, {"active", false}, {"components", {{{"type", "MeshRenderer"}, {"Mesh", "Quad"}}}}},
                         {{"name", "MoneyLabelTemplate"},
                          {"active", false},
                          {"children", {{{"name", "Text"}, {"components", {{{"type", "TextMesh"}}}}}}}},
                         {{"name", "GuideArrow"}, {"active", false}}}}}}};
        std::ofstream(dir / "UI" / "UIForms" / "UIMoneyForm.json") << form.dump();
        resolver = std::make_unique<ContentResolver>(dir.string());
        loader = std::make_unique<ContentLoader>(*resolver);
        forms = std::make_unique<FormManager>(w.engine, *loader, w.events);
        forms->AddUIGroup("Default", 0);
        // A global pointer to a manager that the fixture owns, so TearDown has to clear it before
        // `forms` is destroyed.
        GameEntry::UI = forms.get();
        // The camera is 10 up and 10 back and tilts 45 degrees down, so it looks straight at the
        // world origin. That makes (0, 0, 0) a point in the middle of the view, and the player
        // stands there too.
        w.LoadScene(R"({"objects": [
            {"name": "Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
             "components": [{"type": "Camera"}]},
            {"name": "Player"}
        ]})");
    }
    void TearDown() override {
        GameEntry::UI = nullptr;
        std::filesystem::remove_all(dir);
    }
    // Left out of SetUp because one test needs the world without a HUD. Hud and LastEffect may be
    // used only after this call.
    void OpenHud() { forms->OpenUIForm(ParticleManager::MoneyFormAssetName, "Default", 0, false); }
    // One frame as the store world runs it.
    void Frame() {
        // Update goes first, so an effect created in it already gets this frame's step.
        particles.Update();
        w.Step(1, 1.0f / 60.0f);
    }
    GameObject* Hud() { return &particles.UIMoneyForm()->gameObject(); }
    GameObject* LastEffect() {
        // New effects go to the end of the form's children, so the last child is the newest. With
        // nothing in flight it would be the form's own GuideArrow.
        Transform& t = Hud()->transform();
        return &t.GetChild(t.ChildCount() - 1)->gameObject();
    }
};

std::string LabelText(GameObject* label) { return label->GetComponentInChildren<TextMesh>(true)->Text; }

}  // namespace

TEST_F(HudTest, GainsCloseTogetherShowOneLabelUnderTheCounter) {
    OpenHud();
    particles.AddMoney(20);
    Frame();
    for (int i = 0; i < 5; ++i) Frame();
    particles.AddMoney(20);
    for (int i = 0; i < 6; ++i) Frame();
    particles.TempMoney += 40;  // fixtures also add directly
    for (int i = 0; i < 7; ++i) Frame();
    // 1 + 5 + 6 + 7 frames have passed since the first gain. The later gains neither restart the
    // wait nor get labels of their own: the twentieth Update shows 20 + 20 + 40 as one sum.
    EXPECT_EQ(particles.CreatedCount(), 0u);  // nineteen frames pending
    particles.Update();
    ASSERT_EQ(particles.CreatedCount(), 1u);
    EXPECT_EQ(particles.TempMoney, 0);
    GameObject* label = LastEffect();
    EXPECT_EQ(LabelText(label), "$80");
    EXPECT_NEAR(label->transform().Position().x, kCounterAt.x, 1e-3f);
    EXPECT_NEAR(label->transform().Position().y, kCounterAt.y - ParticleManager::PurseLabelDrop, 1e-3f);
    // It rises over a second toward the counter, stopping short of its digits
    // (a 40-line label, the counter box 36 below the counter's middle), then goes.
    w.Step(1, 1.0f / 60.0f);
    // With the step above these make 58 frames, just short of the one-second rise, so the label
    // still exists and is within 3 pixels of its highest point.
    for (int i = 0; i < 57; ++i) Frame();
    const float top = kCounterAt.y - ParticleManager::PurseLabelDrop + ParticleManager::PurseLabelRise;
    EXPECT_NEAR(label->transform().Position().y, top, 3.0f);
    EXPECT_LT(top + 20, kCounterAt.y - 36);
    w.Step(3);
    EXPECT_EQ(particles.CreatedCount(), 0u);
    // Nothing pending: the counter rests, so the next gain waits twenty frames again.
    const int counted = particles.FrameCounter();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(particles.FrameCounter(), counted);
}

TEST_F(HudTest, WithoutTheHudTheEffectsAreSkippedSilently) {
    particles.ShowUIMoney({0, 0, 0});
    particles.ShowUIMoneyLabel({0, 0, 0}, 5);
    particles.AddMoney(30);
    // Twenty frames are the whole wait, so the 30 comes due although there is no form to show it
    // on. If it were kept, a HUD opened later would show an old gain.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(particles.CreatedCount(), 0u);
    EXPECT_EQ(particles.TempMoney, 0);  // the pending amount is spent all the same
    particles.ShowGuideArrow({-100, 0, 10});
    particles.HideAll();
    EXPECT_TRUE(w.log.Warnings().empty());
}

TEST_F(HudTest, IconsFlyToTheCounterIconAndLabelsRiseWhereMoneyWasGained) {
    OpenHud();
    particles.ShowUIMoney({0, 0, 0});
    ASSERT_EQ(particles.CreatedCount(), 1u);
    GameObject* icon = LastEffect();
    EXPECT_TRUE(icon->ActiveSelf());
    // The gain happens in the world but the icon lives on the form in screen pixels, so its start
    // goes through the main camera.
    const Vector3 start = particles.MainCamera->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(icon->transform().Position().x, start.x, 1e-3f);
    EXPECT_NEAR(icon->transform().Position().y, start.y, 1e-3f);
    particles.ShowUIMoneyLabel({0, 0, 0}, 12345);
    // 12345 is shortened to whole thousands: 12, with a K for the rest.
    EXPECT_EQ(LabelText(LastEffect()), "$12K");
    // Icons take 0.5 to 1.5 s; labels one second.
    w.Step(91, 1.0f / 60.0f);
    // 91 frames are about 1.52 s, just past the longest icon flight, so the result does not depend
    // on how long this icon takes.
    EXPECT_EQ(particles.CreatedCount(), 0u);
    w.Step(1);
    EXPECT_EQ(Hud()->transform().ChildCount(), 5);  // only the form's own parts are left
}

TEST_F(HudTest, RisingLabelsReadAtFullStrengthThenFadeOutBeforeTheyGo) {
    OpenHud();
    particles.ShowUIMoneyLabel({0, 0, 0}, 10);
    particles.ShowUIAmount(20);
    ASSERT_EQ(particles.CreatedCount(), 2u);
    const Transform& hud = Hud()->transform();
    // The label at the sale was made before the purse label, so they are the last two children in
    // that order.
    TextMesh* sale = hud.GetChild(hud.ChildCount() - 2)->gameObject().GetComponentInChildren<TextMesh>(true);
    TextMesh* purse = LastEffect()->GetComponentInChildren<TextMesh>(true);
    // The template is left as it was: the next label starts opaque again.
    Transform* kept = hud.Find("MoneyLabelTemplate");
    ASSERT_NE(kept, nullptr);
    const TextMesh* original = kept->gameObject().GetComponentInChildren<TextMesh>(true);
    struct Moment {
        int frames;  // since the labels appeared, at 60 per second
        float least, most;
    };
    int stepped = 0;
    // The frames count from the start, so the loop steps only the differences: 20, 9, 16 and 13.
    // The labels stay opaque for almost half their second and then fade gently at first: an even
    // fade over the second half would be at 0.5 by frame 45, under the 0.6 asked for here.
    for (const Moment& m : {Moment{20, 1.0f, 1.0f}, Moment{29, 0.95f, 1.0f}, Moment{45, 0.6f, 0.9f}, Moment{58, 0.0f, 0.2f}}) {
        w.Step(m.frames - stepped, 1.0f / 60.0f);
        stepped = m.frames;
        for (const TextMesh* label : {sale, purse}) {
            EXPECT_GE(label->Color.a, m.least - 1e-3f) << "frame " << m.frames;
            EXPECT_LE(label->Color.a, m.most + 1e-3f) << "frame " << m.frames;
        }
    }
    EXPECT_FLOAT_EQ(original->Color.a, 1.0f);
    w.Step(10, 1.0f / 60.0f);
    EXPECT_EQ(particles.CreatedCount(), 0u);
    EXPECT_TRUE(w.log.Warnings().empty());
}

TEST_F(HudTest, HideAllRemovesEveryEffectStillInFlight) {
    OpenHud();
    // Each icon carries 7, so 21 is on its way to the counter. With the two labels below there are
    // five effects.
    for (int i = 0; i < 3; ++i) particles.ShowUIMoney({0, 0, float(i)}, 7);
    EXPECT_EQ(particles.MoneyInFlight(), 21);
    particles.ShowUIMoneyLabel({0, 0, 0}, 10);
    particles.ShowUIAmount(10);
    w.Step(10);
    ASSERT_EQ(particles.CreatedCount(), 5u);
    particles.HideAll();
    EXPECT_EQ(particles.CreatedCount(), 0u);
    // The effects leave the manager's count at once. The form's children are counted one step
    // later, which gives the engine a frame to remove the objects.
    w.Step(1);
    EXPECT_EQ(Hud()->transform().ChildCount(), 5);
    // A landing still scheduled after HideAll would fire during these steps, and would add to
    // CoinsLanded or take its 7 off MoneyInFlight a second time.
    w.Step(120);  // the flights ended quietly with their objects
    EXPECT_EQ(particles.CreatedCount(), 0u);
    EXPECT_EQ(particles.MoneyInFlight(), 0) << "the purse on screen waits for no coin put away";
    EXPECT_EQ(particles.CoinsLanded(), 0u) << "and no coin rings that never landed";
}

TEST_F(HudTest, TheGuideArrowPointsFromThePlayerTowardAnOffScreenTarget) {
    OpenHud();
    particles.Init();
    Transform* arrowAt = Hud()->transform().Find("GuideArrow");
    ASSERT_NE(arrowAt, nullptr);
    GameObject* arrow = &arrowAt->gameObject();
    // Shown by hand first, so that the hiding checked below is the call's own doing.
    arrow->SetActive(true);
    particles.ShowGuideArrow({0, 0, 0});  // on screen
    EXPECT_FALSE(arrow->ActiveSelf());

    particles.ShowGuideArrow({-100, 0, 10});  // far to the left
    EXPECT_TRUE(arrow->ActiveSelf());
    EXPECT_FLOAT_EQ(arrow->transform().Position().x, 50.0f);
    // At angle 0 the arrow points right, so the cosine of its turn is -1 for straight left and 1
    // for straight right. The limit of 0.7 allows about 45 degrees to either side.
    const float angle = arrow->transform().EulerAngles().z;
    EXPECT_LT(std::cos(angle * kDeg2Rad), -0.7f) << angle;  // pointing left

    particles.ShowGuideArrow({100, 0, 10});  // far to the right
    EXPECT_FLOAT_EQ(arrow->transform().Position().x, 1280.0f - 50.0f);
    EXPECT_GT(std::cos(arrow->transform().EulerAngles().z * kDeg2Rad), 0.7f);

    // Below the view, and in the strip the host's banner covers: the arrow
    // stands above the banner, inside the side margins.
    const float above = ParticleManager::GuideArrowBannerPixels + ParticleManager::GuideArrowEdgePixels;
    struct Case {
        Vector3 target;
        const char* where;
    };
    // Both points are in front of the camera but under its view: z = -9 is only 1 ahead of the
    // camera and 10 below it, far steeper than the 45 degree tilt.
    for (const Case& c : {Case{{0, 0, -9}, "just below"}, Case{{3, 0, -9}, "below and to the right"}}) {
        particles.ShowGuideArrow(c.target);
        EXPECT_TRUE(arrow->ActiveSelf()) << c.where;
        EXPECT_FLOAT_EQ(arrow->transform().Position().y, above) << c.where;
        EXPECT_GE(arrow->transform().Position().x, ParticleManager::GuideArrowEdgePixels) << c.where;
        EXPECT_LE(arrow->transform().Position().x, 1280.0f - ParticleManager::GuideArrowEdgePixels) << c.where;
    }
    // A point on screen but under the banner strip.
    Vector3 underBanner{0, 0, 0};
    // Looks for the spot instead of fixing it: the ground point moves toward the camera in steps
    // of 0.05 until its screen height falls inside the banner strip. Asking for y above 0 keeps it
    // on the screen, so the banner is the only reason left for showing the arrow.
    for (float z = 0; z > -40; z -= 0.05f) {
        const Vector3 p = particles.MainCamera->WorldToScreenPoint({0, 0, z});
        if (p.y > 0 && p.y < ParticleManager::GuideArrowBannerPixels) {
            underBanner = {0, 0, z};
            break;
        }
    }
    // A z of 0 here would mean that the search found no such point, and the check below would test
    // the origin instead.
    ASSERT_NE(underBanner.z, 0.0f);
    particles.ShowGuideArrow(underBanner);
    EXPECT_TRUE(arrow->ActiveSelf());
    EXPECT_FLOAT_EQ(arrow->transform().Position().y, above);

    particles.HideGuideArrow();
    EXPECT_FALSE(arrow->ActiveSelf());
}

// The guide asks for the arrow every frame with the same target; whatever
// changed in between (the camera, the screen, the arrow itself) must show.
TEST_F(HudTest, TheGuideArrowAskedAgainFollowsWhateverChangedSince) {
    OpenHud();
    particles.Init();
    Transform* arrowAt = Hud()->transform().Find("GuideArrow");
    ASSERT_NE(arrowAt, nullptr);
    GameObject* arrow = &arrowAt->gameObject();
    Camera* cam = particles.MainCamera.Get();
    ASSERT_NE(cam, nullptr);
    const Vector3 left{-100, 0, 10};
    particles.ShowGuideArrow(left);
    ASSERT_TRUE(arrow->ActiveSelf());
    // The answer for an arrow and a camera nobody has touched. After its undo, each case has to
    // come back to exactly this.
    const Vector3 at = arrow->transform().Position();
    const Quaternion turned = arrow->transform().Rotation();

    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Vector3 camAt = cam->transform().Position();
    // The arrow cases need no undo, because the next ShowGuideArrow has to put the arrow right by
    // itself. The camera is an input, so it must be restored. Moving it 150 to the left takes it
    // past the target at x = -100, so the target changes sides.
    const Case cases[] = {
        {"someone moved the arrow", [&] { arrow->transform().SetPosition({640, 360, 0}); }, [] {}},
        {"someone turned the arrow", [&] { arrow->transform().SetRotation(Quaternion::Identity()); }, [] {}},
        {"someone hid the arrow", [&] { arrow->SetActive(false); }, [] {}},
        {"the screen grew", [&] { cam->ScreenWidth = 1920; }, [&] { cam->ScreenWidth = 1280; }},
        {"the camera moved", [&] { cam->transform().SetPosition(camAt + Vector3{-150, 0, 0}); },
         [&] { cam->transform().SetPosition(camAt); }},
    };
    for (const Case& c : cases) {
        c.change();
        // What a first call with these inputs gives.
        ParticleManager fresh;
        // A manager without earlier calls has no old answer to reuse, so its result is the measure
        // for `particles`. It needs the same cameras and the same figure to follow, or the two
        // would be answering different questions.
        fresh.MainCamera = particles.MainCamera;
        fresh.UICamera = particles.UICamera;
        fresh.FollowTargetOf = particles.FollowTargetOf;
        particles.ShowGuideArrow(left);
        const bool shown = arrow->ActiveSelf();
        const Vector3 pos = arrow->transform().Position();
        const Quaternion rot = arrow->transform().Rotation();
        // Both managers move the same arrow. Its place and visibility are spoiled here so that
        // `fresh` has to set them itself, and what `particles` left behind cannot make the
        // comparison pass.
        arrow->SetActive(true);
        arrow->transform().SetPosition({1, 2, 0});
        fresh.ShowGuideArrow(left);
        EXPECT_EQ(arrow->ActiveSelf(), shown) << c.what;
        // The pose of a hidden arrow is not seen, so it is compared only when the arrow is shown.
        if (shown) {
            EXPECT_EQ(arrow->transform().Position(), pos) << c.what;
            EXPECT_EQ(arrow->transform().Rotation(), rot) << c.what;
        }
        c.undo();
        particles.ShowGuideArrow(left);
        EXPECT_TRUE(arrow->ActiveSelf()) << c.what;
        EXPECT_EQ(arrow->transform().Position(), at) << c.what;
        EXPECT_EQ(arrow->transform().Rotation(), turned) << c.what;
    }
    // The camera swinging round until the target is in view hides the arrow.
    cam->transform().SetPosition(left + Vector3{0, 5, -10});
    // The camera is now 5 above the target and 10 behind it with the same 45 degree tilt, which
    // puts the target about 18 degrees above the middle of the view.
    particles.ShowGuideArrow(left);
    EXPECT_FALSE(arrow->ActiveSelf());
    arrow->SetActive(true);  // someone shows it again: asked again, it hides
    particles.ShowGuideArrow(left);
    EXPECT_FALSE(arrow->ActiveSelf());
}

// ---------------------------------------------------------------------------
// Tips, the boundary and one-shot particles.

TEST(TipsTest, ATipJumpsToItsSpotAndPaysThePlayerWhoWalksIntoIt) {
    TestWorld w;
    json doc = sk::test::StoreScene(sk::test::StoreLayout{});
    // Relies on the player being the first object of the scene. The start is far from the tip, so
    // the tip can land before anyone touches it.
    doc["objects"][0]["position"] = {30, 0, 30};
    doc["objects"][0]["components"].push_back({{"type", "BoxCollider"}, {"Size", {0.6, 2, 0.6}}, {"Center", {0, 1, 0}}});
    w.LoadScene(doc.dump());
    ShoppingGame* game = GameEntry::ShoppingGame;
    // A tip of 0 would make a missing payment look the same as a correct one, so the amount has to
    // be above zero.
    ASSERT_TRUE(game && game->MainCharacter && game->VipTips > 0);
    CharacterComponent* player = game->MainCharacter.Get();
    const int64_t before = player->TempMoney;

    auto d = std::make_shared<TipsData>();
    d->SetPosition({3, 1, 3});
    d->Center = {6, 0, 3};
    EntityExtension::ShowTips(w.entities.get(), d);
    w.Step(1, 0.02f);
    auto* tip = w.entities->GetEntity(d->Id());
    ASSERT_NE(tip, nullptr);
    auto* pickup = tip->gameObject().AddComponent<SphereCollider>();
    // The tip is picked up by overlap, and this sphere is what lets the physics step report the
    // player's box.
    pickup->IsTrigger = true;
    // With the first frame this makes 0.32 s, enough for the jump from x = 3 to x = 6. Landing
    // alone pays nothing, so the balance has not moved yet.
    w.Step(15, 0.02f);
    EXPECT_NEAR(tip->transform().Position().x, 6.0f, 1e-3f);
    EXPECT_TRUE(tip->Visible());
    EXPECT_EQ(player->TempMoney, before);

    w.engine.Find("Player")->transform().SetPosition({6, 0, 3});
    w.Step(2, 0.02f);
    EXPECT_FALSE(tip->Visible());
    EXPECT_EQ(player->TempMoney, before + game->VipTips);
    // The tip goes straight to the balance and leaves no amount waiting for a HUD label.
    EXPECT_EQ(GameEntry::ParticleManager->TempMoney, 0);
}

TEST(BoundaryTest, WhatLeavesThePlayAreaIsPutAway) {
    TestWorld w;
    w.LoadScene(R"({"objects": [
        {"name": "Area", "components": [{"type": "BoxCollider", "IsTrigger": true, "Size": [20, 20, 20]}]},
        {"name": "Stray", "components": [{"type": "BoxCollider"}]},
        {"name": "Parked", "components": [{"type": "BoxCollider"}]}
    ]})");
    // The area's box reaches 10 from the origin on each side, so the objects start inside it and a
    // move to 40 is well outside.
    w.engine.Find("Area")->AddComponent<HideByBoundary>();
    auto d = std::make_shared<PackageEntityData>(EntityExtension::GenerateSerialId(w.entities.get()));
    EntityExtension::ShowPackage(w.entities.get(), d);
    w.Step(1, 0.02f);
    EntityLogic* package = w.entities->GetEntity(d->Id());
    ASSERT_NE(package, nullptr);
    package->gameObject().AddComponent<BoxCollider>();
    // An object has to be known as inside before it can be seen to leave, so these steps come
    // before anything is moved.
    w.Step(2, 0.02f);

    // Switched off inside the area is not leaving it.
    w.engine.Find("Parked")->SetActive(false);
    w.Step(2, 0.02f);
    EXPECT_NE(w.engine.Find("Parked"), nullptr);

    package->transform().SetPosition({40, 0, 0});
    w.engine.Find("Stray")->transform().SetPosition({0, 0, 40});
    w.Step(2, 0.02f);
    // The package is an entity, so it is hidden and goes back to its pool for another flight.
    // `Stray` is not one, so it is destroyed, with a single warning that names it.
    EXPECT_FALSE(package->Visible());
    EXPECT_EQ(w.entities->PooledCount(package->EntityAssetName()), 1u);
    EXPECT_EQ(w.engine.Find("Stray"), nullptr);
    EXPECT_EQ(w.log.CountWarning("Unknown object 'Stray', only entities may leave the play area."), 1);
    EXPECT_TRUE(w.log.Errors().empty());
}

TEST(OneShotParticleTest, PlaysOnceAndRemovesItsObject) {
    TestWorld w;
    Scene& s = w.LoadScene(R"({"objects": [
        {"name": "Burst", "components": [
            {"type": "ParticleSystem", "Loop": true, "Duration": 0.2, "BurstCount": 5, "StartLifetime": 0.3}]}
    ]})");
    (void)s;
    GameObject* burst = w.engine.Find("Burst");
    burst->AddComponent<AutoDestoryParticle>();
    w.Step(1, 0.02f);
    // The scene asks for a loop and the component turns it off in its first frame. A system that
    // kept looping would not run out, and its object would stay.
    EXPECT_FALSE(burst->GetComponent<ParticleSystem>()->Loop);
    // Emission lasts 0.2 s and a particle 0.3 s, so everything is over by 0.5 s. These steps reach
    // 0.42 s, still before that, and the 30 after them reach 1.02 s, well past it.
    w.Step(20, 0.02f);
    EXPECT_NE(w.engine.Find("Burst"), nullptr);  // particles still live
    w.Step(30, 0.02f);
    EXPECT_EQ(w.engine.Find("Burst"), nullptr);
}
