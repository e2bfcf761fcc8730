#include <gtest/gtest.h>

#ifdef SHOPKEEPER_HAS_WINDOW
#include "render/FigurePose.h"

using sk::render::PoseFor;

TEST(FigurePose, StatesMoveTheFigureTheirOwnWay) {
    // Walking bobs and leans forward; under a load it leans back.
    auto walk = PoseFor("Ani_GukeRun1", 0.25f);
    EXPECT_NEAR(walk.Offset.y, 0.08f, 1e-4);
    EXPECT_GT(walk.Tilt.EulerAngles().x, 0.0f);
    auto carry = PoseFor("Ani_NPCSRun1_1", 0.25f);
    EXPECT_GT(carry.Tilt.EulerAngles().x, 180.0f);  // a small negative angle
    // A bob touches down twice a second.
    EXPECT_NEAR(PoseFor("Ani_GukeRun1", 0.5f).Offset.y, 0.0f, 1e-4);
    // Paying nods, riding leans, standing barely moves.
    EXPECT_GT(sk::Quaternion::Angle(PoseFor("Ani_NPCPayUp1", 1.0f / 6).Tilt, {}), 5.0f);
    EXPECT_NEAR(sk::Quaternion::Angle(PoseFor("Ani_Zhujuepose_2", 0).Tilt, {}), 10.0f, 0.5f);
    EXPECT_LT(std::fabs(PoseFor("Ani_NPCStand1", 0.5f).Offset.y), 0.02f);
    EXPECT_EQ(PoseFor("", 1).Offset, sk::Vector3{});
}
#else
TEST(FigurePose, NeedsTheWindowRenderer) { GTEST_SKIP() << "built without the window renderer"; }
#endif
