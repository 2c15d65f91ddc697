/*
 * Builds small hierarchies in a fresh Runtime and checks how local values, parents and sibling
 * order turn into world poses, paths and active state. Every test has its own Runtime, so no
 * object carries over from one to the next. Poses pass through float and quaternion arithmetic and
 * are compared with a tolerance, while parents, indices and flags must match exactly.
 */
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace np;

namespace {
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Transform, WorldPoseComesFromTheParentChain) {
    Runtime rt;
    Transform& parent = rt.CreateObject("parent").GetTransform();
    Transform& child = rt.CreateObject("child", &parent).GetTransform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale(Vec3(2));
    child.SetLocalPosition({0, 0, 1});

    ExpectNear(child.Position(), {12, 0, 0}); // forward of a parent turned 90 degrees is +x, scaled by 2
    ExpectNear(child.Forward(), {1, 0, 0});
    ExpectNear(child.LossyScale(), Vec3(2));
    ExpectNear(child.InverseTransformPoint(child.Position()), Vec3(0));

    // Seen from the parent the target lies at (0, 0, -4) in world axes; undoing the turn gives (4,
    // 0, 0) and undoing the scale of 2 gives (2, 0, 0).
    child.SetPosition({10, 0, -4}); // the parent's local +x points to world -z
    ExpectNear(child.LocalPosition(), {2, 0, 0});
}

TEST(Transform, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    Runtime rt;
    Transform& a = rt.CreateObject("a").GetTransform();
    Transform& b = rt.CreateObject("b").GetTransform();
    Transform& t = rt.CreateObject("t").GetTransform();
    a.SetLocalPosition({5, 0, 0});
    a.SetLocalEulerAngles({0, 45, 0});
    a.SetLocalScale({2, 2, 2});
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalEulerAngles({10, 20, 30});

    Quat before = t.Rotation();
    // Keeping the world pose means new local values: under a's scale of 2 the local scale must
    // become one half for the world scale to stay 1.
    ASSERT_TRUE(t.SetParent(&a));
    ExpectNear(t.Position(), {1, 2, 3});
    EXPECT_LT(Angle(t.Rotation(), before), 0.01f);
    ExpectNear(t.LossyScale(), Vec3(1));
    EXPECT_EQ(a.ChildCount(), 1u);

    // With false the local values stay and the world pose may jump. b sits unturned at the origin,
    // so local and world position agree.
    ASSERT_TRUE(t.SetParent(&b, false));
    ExpectNear(t.Position(), t.LocalPosition());
    EXPECT_EQ(a.ChildCount(), 0u);
    EXPECT_EQ(t.Parent(), &b);
}

TEST(Transform, RefusesToBecomeItsOwnAncestor) {
    Runtime rt;
    Transform& a = rt.CreateObject("a").GetTransform();
    Transform& b = rt.CreateObject("b", &a).GetTransform();
    // a is already b's parent, so accepting would close a loop. A refused call must leave both
    // links as they were.
    EXPECT_FALSE(a.SetParent(&b));
    EXPECT_FALSE(a.SetParent(&a));
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(b.Parent(), &a);
}

TEST(Transform, ChildrenKeepTheirOrder) {
    Runtime rt;
    Transform& p = rt.CreateObject("p").GetTransform();
    Transform& c0 = rt.CreateObject("c0", &p).GetTransform();
    Transform& c1 = rt.CreateObject("c1", &p).GetTransform();
    Transform& c2 = rt.CreateObject("c2", &p).GetTransform();
    EXPECT_EQ(c1.SiblingIndex(), 1);
    // c2 goes from index 2 to 0 and the others move back by one, giving c2, c0, c1.
    c2.SetSiblingIndex(0);
    EXPECT_EQ(p.Child(0), &c2);
    EXPECT_EQ(p.Child(1), &c0);
    EXPECT_EQ(p.FindChild("c1"), &c1);
    EXPECT_EQ(c1.Object().Path(), "p/c1");
}

TEST(Transform, ParentingToAnInactiveObjectDisablesTheChild) {
    Runtime rt;
    SceneObject& off = rt.CreateObject("off");
    off.SetActive(false);
    SceneObject& o = rt.CreateObject("o");
    // Nothing here touches o's own active flag; the parent alone switches it off, so detaching it
    // brings it back.
    o.GetTransform().SetParent(&off.GetTransform());
    EXPECT_FALSE(o.ActiveInHierarchy());
    o.GetTransform().SetParent(nullptr);
    EXPECT_TRUE(o.ActiveInHierarchy());
}
