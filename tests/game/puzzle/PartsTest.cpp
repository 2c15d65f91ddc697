// The puzzle's pieces on their own: the path line's spacing, the mover's direction outside its path,
// a redraw before any line exists, and the coordinator's class-wide reference and effects.
#include "tests/game/puzzle/PuzzleWorld.h"

#include "engine/render/Views.h"

#include <gtest/gtest.h>

using namespace game;
using puzzle_test::PuzzleWorld;

namespace {

// The event handlers and GAME_END are shared by the whole process, so they are reset on both sides
// of a test: a handler such as CountStart left attached would be called by raises in later tests.
struct Parts : ::testing::Test {
    void SetUp() override { EventManager::Clear(); }
    void TearDown() override {
        EventManager::Clear();
        DevGameManager::GAME_END = false;
    }
};

// A global because Attach is given a plain function, which can't capture a local counter; the test
// that reads it sets it to zero just before the call it measures.
int g_starts = 0;
void CountStart() {
    ++g_starts;
}

} // namespace

TEST_F(Parts, ALineTakesAPointOnlyBeyondTheSpacingFromItsLastPoint) {
    np::Runtime rt;
    np::SceneObject& o = rt.CreateObject("line");
    Line& line = o.AddComponent<Line>();
    line._renderer = &o.AddComponent<np::PolylineView>();

    EXPECT_TRUE(line.GetPathPositon().empty());
    line.SetPosition({40, 0.1f, 40}); // the first point is always taken
    line.SetPosition({41, 0.1f, 40}); // exactly 1.0: refused
    EXPECT_EQ(line.GetPathCount(), 1);
    // About 1.0001 from the first point, just over the spacing that the previous point only
    // equalled.
    line.SetPosition({41.0001f, 0.1f, 40});
    EXPECT_EQ(line.GetPathCount(), 2);
    line.SetPosition({40.5f, 0.1f, 40}); // far from the first, near the last: refused
    EXPECT_EQ(line.GetPathCount(), 2);
    line.TutorialSetPos({41.0001f, 0.1f, 40.1f}); // 0.1 on a demonstration path: refused
    // A step of 0.11 passes here although SetPosition would refuse it: the demonstration path has
    // its own spacing of 0.1.
    line.TutorialSetPos({41.0001f, 0.1f, 40.11f});
    EXPECT_EQ(line.GetPathCount(), 3);

    std::vector<np::Vec3>& path = line.GetPathPositon();
    EXPECT_EQ(&path, &line.GetPathPositon()) << "the same list, refilled";
    ASSERT_EQ(path.size(), 3u);
    // The count reads the line's own points, while pathList is a copy refilled by GetPathPositon.
    // Removing the line therefore drops the count to 0 and leaves the three copied points readable
    // through references handed out earlier.
    line.LineRemove();
    EXPECT_EQ(line.GetPathCount(), 0);
    EXPECT_EQ(line.pathList.size(), 3u) << "the copy stays until it is asked for again";
    // Only 0.0001 from the last point before the removal, yet accepted: an emptied line has no
    // last point to measure from.
    line.SetPosition({41, 0.1f, 40.11f});
    EXPECT_EQ(line.GetPathCount(), 1);
}

TEST_F(Parts, TheCurrentDirectionOutsideThePathIsThatOfTheNearestRealSegment) {
    np::Runtime rt;
    Mover& m = rt.CreateObject("mover").AddComponent<Mover>();
    EXPECT_EQ(m.GetCurrentDirection(), np::Vec3(0)) << "no path";
    m.MoveMover({{0, 0.1f, 0}});
    // One point makes no segment, so the result stays zero whatever the index says.
    m._lastIndex = 1;
    EXPECT_EQ(m.GetCurrentDirection(), np::Vec3(0)) << "one point";

    // The segments run 2 units along z and then 3 units along x. The expected values have length
    // 1, so the direction is normalised and doesn't depend on segment length.
    m.MoveMover({{0, 0.1f, 0}, {0, 0.1f, 2}, {3, 0.1f, 2}});
    // Index i stands for the segment from point i-2 to point i-1, so three points give a usable
    // range of 2 to 3. For example, 3 takes (0, 2) to (3, 2) and yields (1, 0, 0); lower values
    // act as 2 and higher ones as 3.
    const struct {
        int32_t lastIndex;
        np::Vec3 expected;
    } cases[] = {
        {-5, {0, 0, 1}}, {0, {0, 0, 1}},         {1, {0, 0, 1}}, // before the second point: the first segment
        {2, {0, 0, 1}},  {3, {1, 0, 0}},                         // inside the path
        {4, {1, 0, 0}},  {INT32_MAX, {1, 0, 0}},                 // left from a longer path: the last segment
    };
    for (const auto& c : cases) {
        m._lastIndex = c.lastIndex;
        EXPECT_EQ(m.GetCurrentDirection(), c.expected) << "_lastIndex " << c.lastIndex;
    }
}

TEST_F(Parts, ARedrawBeforeAnyLineExistsStartsTheDrawingAsAFirstPressWould) {
    PuzzleWorld w("one_route");
    w.Frame({0, 0, 0}, false);
    // Attached after the world is built, because the PuzzleWorld constructor clears all handlers.
    EventManager::StarDrawAction.Attach(&CountStart);
    g_starts = 0;
    DrawManager& route = w.Route();
    ASSERT_FALSE(route._currentLine);
    route.AgainDraw();
    EXPECT_EQ(g_starts, 1);
    EXPECT_TRUE(route.isDraw);
    EXPECT_TRUE(route.refMover->ActiveSelf());
    EXPECT_EQ(route.spriteRenderers[2]->sprite.name, "yellowEnd");
    w.Frame({0, 0, -3}, true);
    EXPECT_EQ(route._currentLine->GetPathCount(), 1) << "the first held frame makes the line";
}

TEST_F(Parts, TheCoordinatorPlacesEffectsAndIsForgottenWhenDestroyed) {
    PuzzleWorld w("two_routes");
    w.Frame({0, 0, 0}, false);
    DevGameManager& dev = w.Dev();
    EXPECT_EQ(DevGameManager::ins.Get(), &dev);
    EXPECT_EQ(w.rt.time.targetFrameRate, 60);

    dev.CollisionPlayParticle({1, 2, 3});
    dev.CollectCoinParticle({4, 5, 6});
    EXPECT_EQ(w.Named("Crash effect")->GetTransform().Position(), np::Vec3(1, 2, 3));
    // The coin effect keeps x and z but is placed at a height of 1, so 5 becomes 1; the crash
    // effect above keeps its full position.
    EXPECT_EQ(w.Named("Coin pickup effect")->GetTransform().Position(), np::Vec3(4, 1, 6));
    // Each burst starts where its effect was placed, not where the template stands.
    np::RecordingCanvas canvas(np::Camera::ScreenSize(w.rt));
    np::RenderSystem::Of(w.rt).DrawFrame(canvas);
    for (const np::Vec3 at : {np::Vec3(1, 2, 3), np::Vec3(4, 1, 6)}) {
        const np::Vec2 expected = w.Screen(at);
        // Counts the circles drawn within one pixel of the projected effect position. Particles
        // drawn around the template's position would leave this count too low.
        int near = 0;
        for (const auto& op : canvas.Ops())
            if (op.kind == np::RecordingCanvas::Kind::FillCircle && np::Distance(op.points[0], expected) < 1)
                ++near;
        EXPECT_GE(near, 14) << "particles drawn at (" << at.x << ", " << at.y << ", " << at.z << ")";
    }
    EXPECT_EQ(dev.GetLineRendererColor(LineColor(7)), np::Color::White()) << "no entry: white";
    EXPECT_FALSE(dev.GetStartSprite(LineColor(-1)));

    // Successes past the route count raise nothing more, and a won level is not won again in a
    // later run.
    dev.SuccessDrawActionFunc();
    dev.SuccessDrawActionFunc();
    dev.SuccessDrawActionFunc();
    EXPECT_EQ(puzzle_test::g_wins, 1);
    // Starting again resets the success counter: two more successes give 2, not 5. The count
    // reaches the route total a second time, but the win isn't raised again.
    dev.StartDrawActionFunc();
    dev.SuccessDrawActionFunc();
    dev.SuccessDrawActionFunc();
    EXPECT_EQ(dev.trueDrawCounter, 2);
    EXPECT_EQ(puzzle_test::g_wins, 1);

    // The class-wide reference outlives the object, so it has to read as empty afterwards. The
    // local dev reference must not be used past this point.
    w.rt.Destroy(dev.Object());
    w.Frame({0, 0, 0}, false);
    EXPECT_FALSE(DevGameManager::ins);
}

TEST_F(Parts, TheRouteCountTakesOnlyTheActiveDrawControllers) {
    np::ComponentRegistry registry;
    np::RegisterRenderComponents(registry);
    np::RegisterPhysicsComponents(registry);
    np::RegisterUIComponents(registry);
    RegisterPuzzleComponents(registry);
    np::AssetLibrary library(registry, "tests/fixtures/puzzle");
    np::Runtime rt;
    library.BuildScene(rt, R"({ "name": "count", "objects": [
        { "id": "a", "components": [ { "type": "DrawManager" } ] },
        { "id": "b", "active": false, "components": [ { "type": "DrawManager" } ] },
        { "id": "dev", "components": [ { "type": "DevGameManager" } ] } ] })",
                       "count.json");
    // No frame is stepped, so the count is already set when BuildScene returns. Two controllers
    // exist, but b sits on an inactive object, which leaves 1.
    EXPECT_EQ(rt.FindComponent<DevGameManager>()->drawCount, 1);
}
