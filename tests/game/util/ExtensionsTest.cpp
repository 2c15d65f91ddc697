/*
 * Checks the small helpers for objects, transforms, colours, lists and screen positions against
 * the fixture's runtime. Time moves only when a test calls Frames, so a fade can be looked at
 * halfway and at its end. The screen tests lean on the fixture's camera: the middle pixel of its
 * screen, (270, 480), looks straight down at the origin from a height of 20.
 */
#include "game/util/ColorExtention.h"
#include "game/util/GameObjectExtention.h"
#include "game/util/ListExtention.h"
#include "game/util/TransformExtention.h"
#include "game/util/Utils.h"
#include "tests/game/util/UtilFixture.h"

using namespace util_test;
using game::GameObjectExtention;

namespace {
using Extensions = UtilFixture;
}

TEST_F(Extensions, ShowingWithoutAFadingGroupActivatesAtOnceAndWarnsOnce) {
    np::SceneObject& panel = rt.CreateObject("Panel");
    panel.SetActive(false);
    GameObjectExtention::SetActiveFade(panel, true, 0.5f);
    EXPECT_TRUE(panel.ActiveSelf());
    // SetUp clears the log as its last step, so this one warning must come from the call above.
    EXPECT_EQ(np::Log::Count(np::LogLevel::Warning), 1u);
    EXPECT_TRUE(np::Log::Contains("Panel has no fading group"));
    GameObjectExtention::SetActiveFade(panel, false, 0.5f);
    EXPECT_FALSE(panel.ActiveSelf()) << "hiding without a group is at once too";
}

TEST_F(Extensions, HidingFadesTheGroupOutAndDeactivatesAtTheEnd) {
    np::SceneObject& panel = rt.CreateObject("Panel");
    np::FadingGroup& group = panel.AddComponent<np::FadingGroup>();
    GameObjectExtention::SetActiveFade(panel, false, 0.5f);
    Frames(10); // 0.2 s
    EXPECT_TRUE(panel.ActiveSelf());
    EXPECT_GT(group.alpha, 0.0f);
    EXPECT_LT(group.alpha, 1.0f);
    // Together 26 frames, or 0.52 s: one frame more than the fade's 25, so rounding in the summed
    // time cannot leave it unfinished.
    Frames(16); // past 0.5 s
    EXPECT_EQ(group.alpha, 0.0f);
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(np::Log::Count(np::LogLevel::Warning), 0u);

    // Showing again fades in from the 0 it was left at, active from the start.
    GameObjectExtention::SetActiveFade(panel, true, 0.5f);
    EXPECT_TRUE(panel.ActiveSelf());
    // Read before any frame has run, so a show that jumped straight to full alpha would fail here.
    EXPECT_EQ(group.alpha, 0.0f);
    Frames(30);
    EXPECT_EQ(group.alpha, 1.0f);
    EXPECT_TRUE(panel.ActiveSelf());
}

TEST_F(Extensions, AFadeWhoseObjectIsDestroyedFinishesQuietly) {
    np::SceneObject& panel = rt.CreateObject("Panel");
    panel.AddComponent<np::FadingGroup>();
    GameObjectExtention::SetActiveFade(panel, false, 0.5f);
    Frames(2);
    rt.Destroy(panel);
    // The object goes 0.04 s into the fade, and these 0.8 s run well past its planned end, where
    // finishing would otherwise deactivate an object that is gone.
    Frames(40);
    EXPECT_EQ(rt.FindObject("Panel"), nullptr);
}

TEST_F(Extensions, ChildrenAreTheDirectOnesInOrder) {
    np::SceneObject& root = rt.CreateObject("root");
    np::SceneObject& a = rt.CreateObject("a", &root.GetTransform());
    np::SceneObject& b = rt.CreateObject("b", &root.GetTransform());
    // A grandchild made between b and c, which would turn up in the lists below if the search went
    // deeper than one level.
    rt.CreateObject("b1", &b.GetTransform());
    np::SceneObject& c = rt.CreateObject("c", &root.GetTransform());
    EXPECT_EQ(GameObjectExtention::GetChildren(root), (std::vector<np::SceneObject*>{&a, &b, &c}));
    EXPECT_EQ(game::TransformExtention::GetChildren(root.GetTransform()),
              (std::vector<np::Transform*>{&a.GetTransform(), &b.GetTransform(), &c.GetTransform()}));
    EXPECT_EQ(GameObjectExtention::GetChild(root, 1), &b);
    // With three children the last index is 2, so 3 is the first one out of range; it gives null,
    // as a negative index does.
    EXPECT_EQ(GameObjectExtention::GetChild(root, 3), nullptr);
    EXPECT_EQ(GameObjectExtention::GetChild(root, -1), nullptr);
    EXPECT_EQ(GameObjectExtention::GetChild(a, 0), nullptr);
    EXPECT_TRUE(GameObjectExtention::GetChildren(a).empty());
}

TEST_F(Extensions, ColoursCompareStrictlyPerChannel) {
    const np::Color c{0.2f, 0.4f, 0.6f, 1};
    // Even equal colours fail at tolerance 0, because a difference of 0 is not less than 0.
    EXPECT_FALSE(game::ColorExtention::CompareApproximately(c, c, 0));
    EXPECT_TRUE(game::ColorExtention::CompareApproximately(c, c, 0.01f));
    // Red is off by 0.005, within 0.01. In the next check alpha alone is off by 0.1, which shows
    // that alpha counts as well.
    EXPECT_TRUE(game::ColorExtention::CompareApproximately(c, {0.205f, 0.4f, 0.6f, 1}, 0.01f));
    EXPECT_FALSE(game::ColorExtention::CompareApproximately(c, {0.2f, 0.4f, 0.6f, 0.9f}, 0.01f));
}

TEST_F(Extensions, RandomPicksComeFromTheList) {
    EXPECT_EQ(game::ListExtention::GetRandom(std::vector<np::SceneObject*>{}), nullptr);
    // An empty list gives null for pointers and 0 for numbers, so a caller cannot tell this 0 from
    // a 0 that was in the list.
    EXPECT_EQ(game::ListExtention::GetRandom(std::vector<int>{}), 0);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(game::ListExtention::GetRandom(std::vector<int>{7}), 7);
    std::vector<int> seen(3, 0);
    // The values double as indexes into seen. With even draws, the chance that 300 of them miss
    // one of three values is far too small to make the test flaky.
    for (int i = 0; i < 300; ++i) ++seen[size_t(game::ListExtention::GetRandom(std::vector<int>{0, 1, 2}))];
    for (int n : seen) EXPECT_GT(n, 0);
}

TEST_F(Extensions, DirectionsAreUnitOrZero) {
    EXPECT_EQ(game::Utils::GetDirection({1, 2, 3}, {1, 2, 3}), np::Vec3(0));
    EXPECT_EQ(game::Utils::GetDirection({0, 0, 0}, {0, 0, 5}), np::Vec3(0, 0, 1));
    // The points differ by 0.000005, yet the result is zero and not a unit vector: lengths this
    // small count as no direction.
    EXPECT_EQ(game::Utils::GetDirection({0, 0, 0}, {0, 0.000005f, 0}), np::Vec3(0));
}

TEST_F(Extensions, ScreenPointsAtADepthBeyondTheNearPlane) {
    const np::Vec3 centre{270, 480, 0};
    np::Vec3 onNear = game::Utils::ScreenToWorldPosition(centre, 0);
    // Depth is measured from the near plane and not from the camera, so depth 0 lies nearClip
    // below the camera's height of 20, and depth 10 lies ten units lower still.
    EXPECT_NEAR(onNear.y, 20 - camera->nearClip, 1e-4f);
    EXPECT_EQ(game::Utils::ScreenToWorldPosition({270, 480, 35}, 0), onNear) << "the screen z is not used";
    EXPECT_EQ(game::Utils::ScreenToWorldPosition(centre, camera, 0), onNear);
    np::Vec3 deeper = game::Utils::ScreenToWorldPosition(centre, 10);
    EXPECT_NEAR(deeper.y, 20 - camera->nearClip - 10, 1e-4f);
    EXPECT_EQ(game::Utils::ScreenToWorldPosition(centre, nullptr, 10), np::Vec3(0));
}

TEST_F(Extensions, ScreenCastsFindTheObjectOrNothing) {
    np::SceneObject& block = rt.CreateObject("block");
    // Two units high around the origin, so its top face is at y = 1, where the ray from above is
    // expected to hit.
    block.AddComponent<np::BoxCollider>().size = {2, 2, 2};
    const np::Vec3 centre{270, 480, 0}, sky{5, 5, 0};
    EXPECT_EQ(game::Utils::ScreenToObject(centre), &block);
    EXPECT_EQ(game::Utils::ScreenToObject(centre, camera), &block);
    np::RayHit hit = game::Utils::ScreenToRay(centre);
    EXPECT_TRUE(hit.IsHit());
    EXPECT_NEAR(hit.point.y, 1, 1e-4f);
    EXPECT_GT(hit.distance, 0.0f);
    EXPECT_EQ(&hit.collider->Object(), &block);

    EXPECT_EQ(game::Utils::ScreenToObject(sky), nullptr);
    np::RayHit miss = game::Utils::ScreenToRay(sky, camera);
    EXPECT_FALSE(miss.IsHit());
    EXPECT_EQ(miss.point, np::Vec3(0));
    EXPECT_EQ(miss.normal, np::Vec3(0));
    EXPECT_EQ(miss.distance, 0.0f);
    EXPECT_FALSE(game::Utils::ScreenToRay(centre, nullptr).IsHit()) << "no camera, no cast";
}
