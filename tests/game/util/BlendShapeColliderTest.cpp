/*
 * Checks the components that resize a box or capsule collider to follow the weight of a mesh's
 * first blend shape. Each holds a list of points, a percentage with collider values, and blends
 * between the two points around the current weight. A test sets the weight, runs a frame and reads
 * the collider, so a change of weight shows only after Frames. Where the mesh is left unset, a
 * value written by hand stays until the code under test changes it.
 */
#include "game/util/BoxColliderResizeWithBlendShape.h"
#include "game/util/CapsuleColliderResizeWithBlendShape.h"
#include "tests/game/util/UtilFixture.h"

#include <cmath>
#include <limits>

using namespace util_test;
using Box = game::BoxColliderResizeWithBlendShape;
using Capsule = game::CapsuleColliderResizeWithBlendShape;

namespace {

struct BlendShapeCollider : UtilFixture {
    np::BlendShapeMesh* mesh = nullptr;
    void SetUp() override {
        UtilFixture::SetUp();
        np::SceneObject& o = rt.CreateObject("mesh");
        mesh = &o.AddComponent<np::BlendShapeMesh>();
        // The shape starts at weight 0 and has no vertex data, since the resizers are tested by
        // its weight alone.
        mesh->shapes.push_back({"Squash", 0, {}});
    }
    // Fills the list and the mesh before the first frame runs, so the component starts with both
    // in place. The collider it needs is added along with it.
    template <class C>
    C& Resizer(std::vector<typename C::Data> spectrum) {
        C& c = rt.CreateObject("resizer").AddComponent<C>();
        c.spectrum = std::move(spectrum);
        c.sMRenderer = mesh;
        return c;
    }
    // Uses one size for the three axes, so a single number describes the expected box.
    static Box::Data BoxPoint(int32_t percentage, float size, np::Vec3 center = np::Vec3(0)) {
        Box::Data d(center, np::Vec3(size));
        d.percentage = percentage;
        return d;
    }
    static Capsule::Data CapsulePoint(int32_t percentage, float radius, float height) {
        Capsule::Data d(np::Vec3(0), radius, height);
        d.percentage = percentage;
        return d;
    }
};

struct WeightCase {
    float weight;
    float size;
};

} // namespace

TEST_F(BlendShapeCollider, BoxFollowsTheFirstShapeBetweenItsBracketingPoints) {
    Box& resizer = Resizer<Box>({BoxPoint(0, 1), BoxPoint(50, 2), BoxPoint(100, 4)});
    np::BoxCollider* box = resizer.GetComponent<np::BoxCollider>();
    ASSERT_NE(box, nullptr) << "the required box collider is added";
    // The 50 point is passed over from 50 up to 51: there the line runs from the 0 point to the 100 one.
    const WeightCase table[] = {{0, 1}, {25, 1.5f}, {50, 2.5f}, {50.5f, 2.515f}, {51, 2.04f}, {100, 4}};
    // At 25 the size is 1 + 0.5 * (2 - 1) = 1.5. At 50.5 the line from 0 to 100 gives 1 + 0.505 *
    // 3 = 2.515, and at 51 the line from 50 to 100 gives 2 + 0.02 * 2 = 2.04, so the size drops
    // between the two.
    for (const WeightCase& c : table) {
        mesh->SetShapeWeight(0, c.weight);
        Frames(1);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(box->size[axis], c.size) << "weight " << c.weight;
        EXPECT_EQ(box->center, np::Vec3(0));
    }

    // The capsule twin, at 40 between (0: radius 0.5, height 2) and (100: radius 1, height 3).
    Capsule& capsule = Resizer<Capsule>({CapsulePoint(0, 0.5f, 2), CapsulePoint(100, 1, 3)});
    mesh->SetShapeWeight(0, 40);
    Frames(1);
    np::CapsuleCollider* c = capsule.GetComponent<np::CapsuleCollider>();
    EXPECT_FLOAT_EQ(c->radius, 0.7f);
    EXPECT_FLOAT_EQ(c->height, 2.4f);
}

TEST_F(BlendShapeCollider, AddRecentDataCapturesTheColliderAsItIs) {
    np::SceneObject& o = rt.CreateObject("capsule");
    np::CapsuleCollider& c = o.AddComponent<np::CapsuleCollider>();
    c.center = {0, 1, 0};
    c.radius = 0.5f;
    c.height = 2;
    // Added after the collider on purpose: the requirement is then already met, and no second
    // collider may appear.
    Capsule& resizer = o.AddComponent<Capsule>();
    EXPECT_EQ(o.GetComponents<np::CapsuleCollider>().size(), 1u) << "an existing collider is used";
    resizer.spectrum.push_back(CapsulePoint(100, 3, 9));
    resizer.AddRecentData();
    ASSERT_EQ(resizer.spectrum.size(), 2u);
    // The new point goes to the end of the list with percentage 0, even behind a point at 100: the
    // list is not sorted.
    const Capsule::Data& added = resizer.spectrum.back();
    EXPECT_EQ(added.percentage, 0);
    EXPECT_EQ(added.center, np::Vec3(0, 1, 0));
    EXPECT_EQ(added.radius, 0.5f);
    EXPECT_EQ(added.height, 2.0f);
}

TEST_F(BlendShapeCollider, PreviewPastTheEndLogsOnceAndLeavesTheCollider) {
    Box& resizer = Resizer<Box>({BoxPoint(0, 1), BoxPoint(100, 4)});
    // Without a mesh no weight drives the box, so only the preview can change it.
    resizer.sMRenderer = nullptr;
    np::BoxCollider* box = resizer.GetComponent<np::BoxCollider>();
    box->size = np::Vec3(7);
    // The argument is a place in the list and not a percentage: with two points, 2 is the first
    // one past the end.
    resizer.PreviewData(2);
    EXPECT_EQ(Logged("Out of range!"), 1u);
    EXPECT_EQ(np::Log::Entries().back().level, np::LogLevel::Error);
    EXPECT_EQ(box->size, np::Vec3(7));
    resizer.PreviewData(-1); // would read before the list
    EXPECT_EQ(Logged("Out of range!"), 2u);
    resizer.PreviewData(1);
    EXPECT_EQ(box->size, np::Vec3(4));
}

TEST_F(BlendShapeCollider, FirstPointAppliedAtStartOnlyWhenThereIsOne) {
    Box& empty = Resizer<Box>({});
    empty.setFirstDataAtStart = true;
    // With no mesh to follow, a change during the frame can only come from applying the first
    // point at the start.
    empty.sMRenderer = nullptr;
    empty.GetComponent<np::BoxCollider>()->size = np::Vec3(3);
    Box& some = Resizer<Box>({BoxPoint(0, 2, {0, 1, 0}), BoxPoint(100, 4)});
    some.setFirstDataAtStart = true;
    some.sMRenderer = nullptr;
    Frames(1);
    EXPECT_EQ(empty.GetComponent<np::BoxCollider>()->size, np::Vec3(3));
    // An empty list is passed over silently, without the out of range error that a preview logs.
    EXPECT_TRUE(np::Log::Entries().empty());
    EXPECT_EQ(some.GetComponent<np::BoxCollider>()->size, np::Vec3(2));
    EXPECT_EQ(some.GetComponent<np::BoxCollider>()->center, np::Vec3(0, 1, 0));
}

struct BrokenCase {
    const char* what;
    std::vector<Box::Data> spectrum;
    float weight;
    float size; // what the box ends with (it starts at 9)
};

// Two points at 50 leave a span of zero to divide by, and the first one's size is expected. The
// last row spans 4294967295, more than an int32_t holds; weight 0 lies halfway, so the size is 8 /
// 2 = 4.
TEST_F(BlendShapeCollider, ListsThatDoNotBracketTheWeightHoldTheNearestEnd) {
    const BrokenCase table[] = {
        {"empty list: the collider keeps its values", {}, 50, 9},
        {"one point", {BoxPoint(30, 2)}, 80, 2},
        {"weight below the first point", {BoxPoint(20, 1), BoxPoint(100, 5)}, 10, 1},
        {"weight above the last point", {BoxPoint(0, 1), BoxPoint(60, 3)}, 90, 3},
        {"two points of one percentage", {BoxPoint(50, 2), BoxPoint(50, 6)}, 50, 2},
        {"far-apart percentages do not overflow",
         {BoxPoint(std::numeric_limits<int32_t>::min(), 0), BoxPoint(std::numeric_limits<int32_t>::max(), 8)},
         0,
         4},
    };
    for (const BrokenCase& c : table) {
        Box& resizer = Resizer<Box>(c.spectrum);
        np::BoxCollider* box = resizer.GetComponent<np::BoxCollider>();
        box->size = np::Vec3(9);
        mesh->SetShapeWeight(0, c.weight);
        Frames(1);
        // Checked apart from the size so that a division by zero is reported as such.
        EXPECT_TRUE(std::isfinite(box->size.x)) << c.what;
        EXPECT_NEAR(box->size.x, c.size, 1e-3f) << c.what;
        // Removes this row's resizer, with a frame for it to take effect, so that each row runs
        // with its own one alone.
        rt.Destroy(resizer.Object());
        Frames(1);
    }
}

TEST_F(BlendShapeCollider, AnUnsetOrDestroyedMeshLeavesTheColliderAlone) {
    Box& resizer = Resizer<Box>({BoxPoint(0, 1), BoxPoint(100, 4)});
    np::BoxCollider* box = resizer.GetComponent<np::BoxCollider>();
    // Shows first that the box does follow the mesh, or the unchanged size at the end would prove
    // nothing.
    mesh->SetShapeWeight(0, 100);
    Frames(1);
    EXPECT_EQ(box->size, np::Vec3(4));
    rt.Destroy(mesh->Object());
    Frames(1);
    // If the resizer still used the old weight of 100, the next frames would set this back to 4.
    // The fixture's mesh pointer must not be used from here on.
    box->size = np::Vec3(6);
    Frames(2);
    EXPECT_EQ(box->size, np::Vec3(6));
}

TEST_F(BlendShapeCollider, LoadsFromSceneData) {
    Build(R"({ "name": "Squash", "objects": [
      { "id": "mesh", "name": "Jelly", "components": [
        { "type": "BlendShapeMesh", "shapes": [ { "name": "Squash", "weight": 25 } ] } ] },
      { "id": "col", "name": "Collider", "components": [
        { "type": "BoxCollider" },
        { "type": "BoxColliderResizeWithBlendShape", "sMRenderer": { "ref": "mesh" },
          "spectrum": [ { "percentage": 0, "size": [1, 1, 1] }, { "percentage": 100, "size": [3, 1, 1] } ] } ] } ] })");
    Frames(1);
    np::BoxCollider* box = Find<np::BoxCollider>("Collider");
    ASSERT_NE(box, nullptr);
    // The weight of 25 gives 1 + 0.25 * (3 - 1) = 1.5. The fixture's own mesh stands at 0 and
    // would give 1, so the reference must have found the mesh in the scene data.
    EXPECT_FLOAT_EQ(box->size.x, 1.5f);
    EXPECT_FLOAT_EQ(box->size.y, 1.0f);
}
