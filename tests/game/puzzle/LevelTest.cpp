// Puzzle levels played end to end: fixture scenes, the real frame loop and a scripted pointer.
#include "tests/game/puzzle/PuzzleWorld.h"

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/TextLabel.h"
#include "game/puzzle/CoinPanelUI.h"
#include "game/puzzle/Gate.h"
#include "game/puzzle/TutorialDrawer.h"
#include "game/puzzle/Wall.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace game;
using puzzle_test::Flat;
using puzzle_test::PuzzleWorld;

namespace {

int g_collisions = 0;
void CountCollision() {
    ++g_collisions;
}

struct PuzzleLevel : ::testing::Test {
    np::MemoryStore store;
    void SetUp() override {
        EventManager::Clear();
        np::Log::Clear();
        np::PreferenceStore::SetActive(&store);
        g_collisions = 0;
    }
    void TearDown() override {
        EventManager::Clear();
        np::PreferenceStore::SetActive(nullptr);
        DevGameManager::GAME_END = false;
    }
};

void ExpectAt(const Mover& m, np::Vec3 where, float tolerance = 0.05f) {
    const np::Vec3 p = m.GetTransform().Position();
    EXPECT_NEAR(p.x, where.x, tolerance);
    EXPECT_NEAR(p.z, where.z, tolerance);
}

} // namespace

TEST_F(PuzzleLevel, OneRouteIsWonByDrawingToItsEndPadThroughTheRightGate) {
    PuzzleWorld w("one_route");
    w.Frame({0, 0, -6}, false);
    DrawManager& route = w.Route();
    Mover& mover = w.MoverOf();
    EXPECT_EQ(w.Dev().drawCount, 1);
    EXPECT_EQ(route.targetValueText->text, "10");
    EXPECT_EQ(route.spriteRenderers[2]->sprite.name, "yellowEnd");
    EXPECT_EQ(w.rt.FindComponent<Gate>()->gateValueText->text, "x5");
    EXPECT_EQ(mover.valueTMP->text, "2");

    w.Press({0, 0, -6});
    EXPECT_TRUE(route.isDraw);
    w.DragTo({0, 0, 6});
    EXPECT_FALSE(route.isDraw) << "entering the end pad ends the drawing";
    EXPECT_TRUE(mover.trueEndPos);
    EXPECT_TRUE(mover.isMove);
    w.Release();

    const Line& line = *route._currentLine.Get();
    ASSERT_GE(line.GetPathCount(), 10);
    EXPECT_EQ(line._renderer->color.r, w.Dev().lineRendererColor[0].r);
    EXPECT_FLOAT_EQ(route.spriteRenderers[3]->color.a, 0.86f);

    ASSERT_TRUE(w.StepUntil([] { return puzzle_test::g_wins > 0; }));
    EXPECT_EQ(puzzle_test::g_wins, 1);
    EXPECT_EQ(mover.value, 10);
    EXPECT_EQ(mover.valueTMP->text, "10");
    EXPECT_TRUE(DevGameManager::GAME_END);
    EXPECT_EQ(route.spriteRenderers[2]->sprite.name, "yellowDone");
    w.Wait(0.3f);
    ExpectAt(mover, {0, 0, 6}); // stays on the end pad

    // After the win a press on the start pad starts nothing, and neither does one on a stop area.
    w.Release();
    w.Press({0, 0, -6});
    EXPECT_FALSE(route.isDraw);
    ExpectAt(mover, {0, 0, 6});
    w.Release();
    np::SceneObject& stop = *route.stopArea.Get();
    stop.SetActive(true);
    stop.GetTransform().SetPosition({0, 0.1f, 0});
    w.Press({0, 0, 0});
    EXPECT_FALSE(route.isDraw);
    w.Release();
    w.Wait(3);
    EXPECT_EQ(puzzle_test::g_wins, 1);
    ExpectAt(mover, {0, 0, 6});
}

TEST_F(PuzzleLevel, APathEndingAtItsPadIsDrawnIntoThePadWhileTheMoverKeepsItsPoints) {
    PuzzleWorld w("one_route");
    w.Frame({0, 0, -6}, false);
    DrawManager& route = w.Route();
    w.Press({0, 0, -6});
    w.Press({0, 0, 5.1f}); // kept: 0.9 from the pad's middle, outside its edge
    w.Press({0, 0, 5.5f}); // inside the pad: the drawing ends
    ASSERT_FALSE(route.isDraw);
    w.Release();
    const Line& line = *route._currentLine.Get();
    const np::Vec3 last = line._renderer->Points().back();
    ASSERT_LT(np::Distance(last, {0, 0.1f, 6}), 1.0f) << "the pad's middle was too near to be a point";
    ASSERT_TRUE(line._renderer->HasDrawnEnd());

    np::RecordingCanvas canvas(np::Camera::ScreenSize(w.rt));
    np::RenderSystem::Of(w.rt).DrawFrame(canvas);
    const np::Vec2 pad = w.Screen({0, 0.1f, 6});
    bool reaches = false;
    for (const auto& op : canvas.Ops())
        if (op.kind == np::RecordingCanvas::Kind::StrokePolyline && op.source == &line.Object())
            reaches = np::Distance(op.points.back(), pad) < 1;
    EXPECT_TRUE(reaches) << "drawn into the pad";
    const std::vector<np::Vec3>& path = route._currentLine->GetPathPositon();
    EXPECT_EQ(path.back(), last) << "the mover follows the points alone";
    for (const np::Vec3& p : path) EXPECT_NE(p, np::Vec3(0, 0.1f, 6));

    w.Press({0, 0, -6}); // drawn again: the old end goes with the old path
    EXPECT_FALSE(route._currentLine->_renderer->HasDrawnEnd());
}

TEST_F(PuzzleLevel, TwoRoutesWinOnlyWhenBothSucceedInOneRun) {
    PuzzleWorld w("two_routes");
    w.Frame({-3, 0, -6}, false);
    DevGameManager& dev = w.Dev();
    Mover& a = w.MoverOf(0);
    Mover& b = w.MoverOf(1);
    EXPECT_EQ(dev.drawCount, 2);

    w.Press({-3, 0, -6});
    w.DragTo({-3, 0, 6});
    w.Release();
    ASSERT_TRUE(w.StepUntil([&] { return dev.trueDrawCounter == 1; }));
    w.Wait(1);
    EXPECT_EQ(puzzle_test::g_wins, 0) << "one route of two";
    EXPECT_FALSE(DevGameManager::GAME_END);

    w.Press({3, 0, -6});
    EXPECT_EQ(dev.trueDrawCounter, 0) << "a draw start is a new run";
    ExpectAt(a, {-3, 0, -6});
    w.DragTo({3, 0, 6});
    EXPECT_EQ(dev.trueDrawCounter, 0) << "the draw end is a new run again";
    EXPECT_TRUE(a.isMove) << "every route with a path starts again";
    EXPECT_TRUE(b.isMove);
    w.Release();
    ASSERT_TRUE(w.StepUntil([] { return puzzle_test::g_wins > 0; }));
    EXPECT_EQ(dev.trueDrawCounter, 2);
    w.Wait(0.5f);
    EXPECT_EQ(puzzle_test::g_wins, 1);
}

TEST_F(PuzzleLevel, ASendHomeDuringTheGlideCompletesItFirst) {
    PuzzleWorld w("one_route");
    w.Frame({0, 0, -6}, false);
    Mover& mover = w.MoverOf();
    w.Press({0, 0, -6});
    w.DragTo({0, 0, 6});
    w.Release();
    ASSERT_TRUE(w.StepUntil([&] { return mover.moveTween.IsPlaying(); }));
    mover.GoStartPos();
    EXPECT_EQ(puzzle_test::g_wins, 1) << "the right number succeeds before the mover goes home";
    EXPECT_EQ(w.Route().spriteRenderers[2]->sprite.name, "yellowDone");
    ExpectAt(mover, {0, 0, -6}, 1e-3f);
    w.Wait(0.3f);
    ExpectAt(mover, {0, 0, -6}, 1e-3f);
    EXPECT_EQ(mover.value, 2);
}

// B stops short; A is drawn to its pad; during A's glide B's stop area is pressed and lifted. That
// draw end is a new run: A's glide, completed by it, belongs to the old one, so A's success there and
// A's success in the new run are not two routes. The same whether the coordinator hears the draw end
// before the routes (as it stands in the scene) or after them.
static void SuccessInItsOwnRun(bool coordinatorLast) {
    PuzzleWorld w("two_routes");
    w.Frame({3, 0, -6}, false);
    DevGameManager& dev = w.Dev();
    if (coordinatorLast) { // enabled again, its handlers come after every route's
        dev.SetEnabled(false);
        dev.SetEnabled(true);
    }
    Mover& a = w.MoverOf(0);
    Mover& b = w.MoverOf(1);
    np::SceneObject& stopB = *w.Route(1).stopArea.Get();

    w.Press({3, 0, -6});
    w.DragTo({3, 0, 0});
    w.Release();
    ASSERT_TRUE(stopB.ActiveSelf());
    w.Press({-3, 0, -6});
    w.DragTo({-3, 0, 6});
    w.Release();
    ASSERT_TRUE(w.StepUntil([&] { return a.moveTween.IsPlaying(); }));
    w.Press({3, 0, 0});
    ASSERT_TRUE(w.Route(1).isDraw) << "the stop area continues B's drawing";
    w.Release();
    EXPECT_EQ(dev.trueDrawCounter, 0) << "the glide's success was counted in the run it set out in";

    EXPECT_FALSE(w.StepUntil([] { return puzzle_test::g_wins > 0; }, 4));
    EXPECT_EQ(dev.trueDrawCounter, 1) << "A succeeds once in the new run";
    EXPECT_FALSE(DevGameManager::GAME_END);
    EXPECT_LT(b.GetTransform().Position().z, 1) << "B stopped short of its pad";
}

TEST_F(PuzzleLevel, ASuccessCountsOnlyInTheRunItsMoverSetOutIn) {
    for (const bool coordinatorLast : {false, true}) {
        SCOPED_TRACE(coordinatorLast ? "the coordinator hears the events last" : "the coordinator first");
        SuccessInItsOwnRun(coordinatorLast);
    }
}

TEST_F(PuzzleLevel, AReleaseShowsTheStopAreaAndAPressOnItContinuesTheSameLine) {
    PuzzleWorld w("one_route");
    w.Frame({0, 0, -6}, false);
    DrawManager& route = w.Route();
    Mover& mover = w.MoverOf();

    w.Press({0, 0, -6});
    w.DragTo({0, 0, -1.5f});
    w.Release();
    np::SceneObject& stop = *route.stopArea.Get();
    ASSERT_TRUE(stop.ActiveSelf());
    EXPECT_NEAR(stop.GetTransform().Position().z, -1.5f, 1e-3f);
    EXPECT_NEAR(stop.GetTransform().Position().y, 0.1f, 1e-5f);
    EXPECT_FALSE(route.isDraw);
    EXPECT_TRUE(mover.isMove) << "the partial path is run";
    EXPECT_FALSE(mover.trueEndPos);
    Line* line = route._currentLine.Get();
    const int before = line->GetPathCount();
    const np::Vec3 last = line->_renderer->GetPosition(before - 1);

    w.Wait(0.2f);
    w.Press({0, 0, -1.5f});
    EXPECT_TRUE(route.isDraw);
    EXPECT_FALSE(mover.isMove);
    ExpectAt(mover, {0, 0, -6});
    EXPECT_EQ(route._currentLine.Get(), line);
    EXPECT_EQ(line->GetPathCount(), before) << "the press point lies next to the old last point";
    EXPECT_TRUE(stop.ActiveSelf()) << "it stays until the drawing ends";

    w.DragTo({0, 0, 6});
    EXPECT_FALSE(stop.ActiveSelf());
    ASSERT_GT(line->GetPathCount(), before);
    EXPECT_GT(np::Distance(line->_renderer->GetPosition(before), last), 1.0f);
    w.Release();
    EXPECT_TRUE(w.StepUntil([] { return puzzle_test::g_wins == 1; }));
}

TEST_F(PuzzleLevel, AWrongNumberGoesHomeFourTenthsOfASecondAfterTheGlide) {
    PuzzleWorld w("one_route");
    w.Route().targetValue = 11;
    w.Frame({0, 0, -6}, false);
    Mover& mover = w.MoverOf();
    w.Press({0, 0, -6});
    w.DragTo({0, 0, 6});
    w.Release();
    ASSERT_TRUE(w.StepUntil([&] { return mover.moveTween.IsActive(); }));
    ASSERT_TRUE(w.StepUntil([&] { return !mover.moveTween.IsActive(); }));
    const float glideEnd = w.rt.time.time;
    ExpectAt(mover, {0, 0, 6}, 1e-3f);
    EXPECT_EQ(mover.value, 10);

    w.StepUntil([&] { return w.rt.time.time >= glideEnd + 0.35f; });
    ExpectAt(mover, {0, 0, 6}, 1e-3f);
    w.StepUntil([&] { return w.rt.time.time >= glideEnd + 0.45f; });
    ExpectAt(mover, {0, 0, -6}, 1e-3f);
    EXPECT_EQ(mover.value, 2);
    EXPECT_EQ(mover.valueTMP->text, "2");
    EXPECT_EQ(puzzle_test::g_wins, 0);
    EXPECT_GT(w.Route()._currentLine->GetPathCount(), 0) << "the path stays drawn";

    // A drawing that ends within those 0.4 s starts a new run, which the old send-home leaves alone.
    w.Press({0, 0, -6});
    w.DragTo({0, 0, 6});
    w.Release();
    ASSERT_TRUE(w.StepUntil([&] { return mover.moveTween.IsActive(); }));
    ASSERT_TRUE(w.StepUntil([&] { return !mover.moveTween.IsActive(); }));
    const float again = w.rt.time.time;
    w.Press({0, 0, -6});
    w.DragTo({0, 0, 0}, 1.0f);
    w.Release();
    ASSERT_LT(w.rt.time.time, again + 0.4f);
    w.StepUntil([&] { return w.rt.time.time >= again + 1.2f; });
    EXPECT_GT(mover.GetTransform().Position().z, -3) << "on its new path, not sent home";
}

TEST_F(PuzzleLevel, GatesOfEveryKindChangeTheNumberWithWrappingAndATruncatingDivide) {
    struct Case {
        Transactions op;
        int32_t operand, start, expected;
        const char* label;
    };
    const Case cases[] = {
        {Transactions::ADD, 3, 7, 10, "+3"},
        {Transactions::ADD, -3, 7, 4, "+-3"},
        {Transactions::DEC, 2, 7, 5, "-2"},
        {Transactions::DEC, -2, 7, 9, "--2"},
        {Transactions::MUL, 0, 7, 0, "x0"},
        {Transactions::MUL, -1, 7, -7, "x-1"},
        {Transactions::DIV, 2, 7, 3,
         "\xC3\xB7"
         "2"},
        {Transactions::DIV, 2, -7, -3,
         "\xC3\xB7"
         "2"},
        {Transactions::DIV, 2, 1, 0,
         "\xC3\xB7"
         "2"},
        // Outside the level data: dividing by 0 keeps the number, INT_MIN / -1 wraps to INT_MIN.
        {Transactions::DIV, 0, 7, 7,
         "\xC3\xB7"
         "0"},
        {Transactions::DIV, -1, INT_MIN, INT_MIN,
         "\xC3\xB7"
         "-1"},
        {Transactions::ADD, 1, INT_MAX, INT_MIN, "+1"},
        {Transactions::MUL, 2, INT_MAX, -2, "x2"},
        {Transactions::DEC, INT_MIN, 0, INT_MIN, "--2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " on " + std::to_string(c.start));
        PuzzleWorld w("gate");
        Gate& gate = *w.rt.FindComponent<Gate>();
        gate.transaction = c.op;
        gate.gateValue = c.operand;
        w.Route().startValue = c.start;
        w.Frame({0, 0, -3}, false);
        EXPECT_EQ(gate.gateValueText->text, c.label);
        EXPECT_EQ(gate.gateImage->sprite.name, w.Dev().gateSprite[size_t(c.op)].name);
        w.Press({0, 0, -3});
        w.DragTo({0, 0, 3});
        w.Release();
        Mover& mover = w.MoverOf();
        ASSERT_TRUE(w.StepUntil([&] { return mover.GetTransform().Position().z > 1.5f; }));
        EXPECT_EQ(mover.value, c.expected);
        EXPECT_EQ(mover.valueTMP->text, std::to_string(c.expected));
    }
}

// Only a mover that follows its path takes a gate's number: not one gliding into its end pad, nor one
// being knocked back through the gate it has just passed.
TEST_F(PuzzleLevel, AGateLeavesTheNumberAloneDuringAGlideAndAKnockBack) {
    {
        SCOPED_TRACE("a gate on the end pad, entered during the glide");
        PuzzleWorld w("gate");
        w.rt.FindComponent<Gate>()->GetTransform().SetPosition({0, 0.1f, 3}); // +3 would make the 10
        w.Frame({0, 0, -3}, false);
        Mover& mover = w.MoverOf();
        w.Press({0, 0, -3});
        w.DragTo({0, 0, 3});
        w.Release();
        ASSERT_TRUE(w.StepUntil([&] { return mover.moveTween.IsActive(); }));
        ASSERT_TRUE(w.StepUntil([&] { return !mover.moveTween.IsActive(); }));
        EXPECT_EQ(mover.value, 7);
        EXPECT_EQ(puzzle_test::g_wins, 0);
    }
    {
        SCOPED_TRACE("a wall behind the gate knocks the mover back through it");
        PuzzleWorld w("gate");
        np::SceneObject& wall = w.rt.CreateObject("Wall");
        wall.GetTransform().SetPosition({0, 0.1f, 1.5f});
        wall.AddComponent<np::BoxCollider>().size = {3, 1, 0.5f};
        wall.GetComponent<np::BoxCollider>()->isTrigger = true;
        wall.AddComponent<Wall>();
        w.Frame({0, 0, -3}, false);
        Mover& mover = w.MoverOf();
        w.Press({0, 0, -3});
        w.DragTo({0, 0, 3});
        w.Release();
        ASSERT_TRUE(w.StepUntil([&] { return mover.clashPower == 1; }));
        EXPECT_EQ(mover.value, 10) << "7 + 3 on the way";
        w.Wait(0.5f);
        EXPECT_LT(mover.GetTransform().Position().z, -0.7f) << "back through the gate";
        EXPECT_EQ(mover.value, 10);
    }
}

TEST_F(PuzzleLevel, AWallKnocksBackByTwoOneZeroAndMinusOneWithinOneRun) {
    PuzzleWorld w("wall");
    w.Frame({0, 0, -6}, false);
    Mover& mover = w.MoverOf();
    np::SceneObject& wall = *w.Named("Wall");
    np::SceneObject& retry = *w.Named("Retry button");
    EventManager::CollisonMover.Attach(&CountCollision);

    w.Press({0, 0, -6});
    w.DragTo({0, 0, 6});
    w.Release();
    np::Vec3 before = mover.GetTransform().Position();
    ASSERT_TRUE(w.StepUntil([&] {
        if (mover.clashPower == 2) before = mover.GetTransform().Position();
        return mover.clashPower == 1;
    }));
    EXPECT_FALSE(mover.isMove);
    w.Wait(0.5f);
    EXPECT_NEAR(mover.GetTransform().Position().z - before.z, -2, 1e-3f);
    EXPECT_NEAR(mover.GetTransform().Position().x, before.x, 1e-3f);
    EXPECT_TRUE(mover.startPointTween.IsPlaying()) << "the start pad bounces";
    ASSERT_NE(w.Named("Crash effect"), nullptr);

    // The same run: the wall comes to the mover again (it left, so the entry is new).
    for (float expected : {-1.0f, 0.0f, 1.0f}) {
        SCOPED_TRACE(expected);
        const int32_t power = mover.clashPower;
        wall.GetTransform().SetPosition({0, 0.1f, 50});
        w.Wait(0.1f);
        before = mover.GetTransform().Position();
        wall.GetTransform().SetPosition(before);
        w.Wait(0.6f);
        EXPECT_EQ(mover.clashPower, power - 1);
        EXPECT_NEAR(mover.GetTransform().Position().z - before.z, expected, 1e-3f);
    }
    EXPECT_EQ(g_collisions, 0) << "a wall crash is not a mover collision";
    EXPECT_FALSE(retry.ActiveSelf());
    EXPECT_TRUE(np::Log::Contains("Mover -- tween")) << "later crashes find the bounce running";

    w.Wait(2.1f);
    EXPECT_EQ(w.Named("Crash effect"), nullptr) << "crash effects go after 2 seconds";

    // A new drawing within the 0.4 s of a knock-back sends the mover home, and home it stays.
    wall.GetTransform().SetPosition({0, 0.1f, 50});
    w.Wait(0.1f);
    const int32_t power = mover.clashPower;
    wall.GetTransform().SetPosition(mover.GetTransform().Position());
    ASSERT_TRUE(w.StepUntil([&] { return mover.clashPower != power; }, 0.1f));
    w.Press({0, 0, -6});
    ExpectAt(mover, {0, 0, -6}, 1e-3f);
    w.Wait(0.5f);
    ExpectAt(mover, {0, 0, -6}, 1e-3f);
}

TEST_F(PuzzleLevel, TwoMoversCollidingShowTheRetryButtonAndItsPressSendsAllHomeWithoutMoving) {
    PuzzleWorld w("two_routes");
    w.Frame({-3, 0, -6}, false);
    Mover& a = w.MoverOf(0);
    Mover& b = w.MoverOf(1);
    np::SceneObject& retry = *w.Named("Retry button");
    EventManager::CollisonMover.Attach(&CountCollision);
    EXPECT_FALSE(retry.ActiveSelf());

    // Route A drawn across route B's start pad, where B's mover waits.
    w.Press({-3, 0, -6});
    w.DragTo({5, 0, -6});
    w.Release();
    ASSERT_TRUE(w.StepUntil([&] { return retry.ActiveSelf(); }));
    EXPECT_EQ(g_collisions, 2) << "each mover hears the contact";
    EXPECT_FALSE(a.isMove);
    const np::Vec3 aAt = a.GetTransform().Position();
    w.Wait(0.5f);
    ExpectAt(a, aAt, 1e-3f);        // pushed along B's direction, which B never had
    ExpectAt(b, {5, 0, -6}, 1e-3f); // pushed 2 along A's last segment
    EXPECT_FALSE(b.isMove);
    EXPECT_EQ(a.clashPower, 1) << "a crash between movers spends each one's power";
    EXPECT_EQ(b.clashPower, 1);

    const np::Vec2 button{100, 100};
    w.FrameAtScreen(button, true);
    w.FrameAtScreen(button, false);
    EXPECT_FALSE(retry.ActiveSelf());
    ExpectAt(a, {-3, 0, -6}, 1e-3f);
    ExpectAt(b, {3, 0, -6}, 1e-3f);
    w.Wait(1);
    ExpectAt(a, {-3, 0, -6}, 1e-3f);
    ExpectAt(b, {3, 0, -6}, 1e-3f);
    EXPECT_FALSE(a.isMove);
    EXPECT_GT(w.Route(0)._currentLine->GetPathCount(), 0) << "the path waits for the next draw end";
}

TEST_F(PuzzleLevel, CoinsCountPerRunComeBackOnANewRunAndAreBankedOnTheWinOnly) {
    store.SetInt(CoinPanelUI::COIN_COUNT_KEY, 5);
    PuzzleWorld w("one_route");
    w.Frame({0, 0, -6}, false);
    CoinPanelUI& panel = *w.rt.FindComponent<CoinPanelUI>();
    np::SceneObject& coin1 = *w.Named("Coin");
    Mover& mover = w.MoverOf();
    EXPECT_EQ(panel.coinText->text, "5");

    // A run that stops short of the end pad: both coins collected, nothing stored.
    w.Press({0, 0, -6});
    w.DragTo({0, 0, 4.8f});
    w.Release();
    ASSERT_TRUE(w.StepUntil([&] { return !mover.isMove; }));
    EXPECT_EQ(panel.tempCointCount, 2);
    EXPECT_EQ(panel.coinText->text, "7");
    EXPECT_FALSE(coin1.ActiveSelf());
    EXPECT_EQ(w.Dev().tempParticle.size(), 2u);
    EXPECT_NEAR(w.Dev().tempParticle[0]->GetTransform().Position().y, 1.0f, 1e-5f);
    EXPECT_EQ(store.GetInt(CoinPanelUI::COIN_COUNT_KEY), 5);

    // A new drawing puts the coins back at once; the count restarts when it ends.
    w.Press({0, 0, -6});
    EXPECT_TRUE(coin1.ActiveSelf());
    EXPECT_TRUE(w.Dev().tempParticle.empty());
    EXPECT_EQ(panel.coinText->text, "7") << "the run's count restarts at the draw end";
    w.DragTo({0, 0, 6});
    EXPECT_EQ(panel.tempCointCount, 0);
    EXPECT_EQ(panel.coinText->text, "5");
    w.Release();
    ASSERT_TRUE(w.StepUntil([] { return puzzle_test::g_wins == 1; }));
    EXPECT_EQ(panel.tempCointCount, 2);
    EXPECT_EQ(panel.coinText->text, "7");
    EXPECT_EQ(store.GetInt(CoinPanelUI::COIN_COUNT_KEY), 7);
}

// The demonstration path is drawn in the colour table's PURPLE entry whatever the route's own colour:
// a level shows it in its route's colour by making that route purple.
TEST_F(PuzzleLevel, TheDemonstrationPathIsPurpleWhateverTheRoutesColour) {
    PuzzleWorld w("one_route", [](nlohmann::json& scene) {
        for (nlohmann::json& o : scene["objects"])
            if (o.contains("components"))
                for (nlohmann::json& c : o["components"])
                    if (c["type"] == "DrawManager") c["lineColor"] = "GREEN";
    });
    w.Frame({0, 0, -6}, false);
    Line* demo = w.rt.FindComponent<TutorialDrawer>()->_currentLine.Get();
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->_renderer->color, w.Dev().lineRendererColor[size_t(LineColor::PURPLE)]);
    EXPECT_NE(demo->_renderer->color, w.Dev().lineRendererColor[size_t(LineColor::GREEN)]);
}

// What the store holds under "COIN_COUNT" is checked before it is counted on: a total at the largest
// int stays there however many coins come (it wrapped to a negative number), and what is no total (a
// text, a negative number) is kept aside rather than written over by the next win.
TEST_F(PuzzleLevel, TheStoredCoinTotalIsCheckedAndNeverWrapsAround) {
    const struct {
        const char* what;
        std::function<void(np::PreferenceStore&)> stored;
        const char* shown;
        int32_t banked; // after the win's two coins
        const char* kept;
    } cases[] = {
        {"the largest int", [](np::PreferenceStore& s) { s.SetInt(CoinPanelUI::COIN_COUNT_KEY, INT_MAX); },
         "2147483647", INT_MAX, ""},
        {"a text", [](np::PreferenceStore& s) { s.SetString(CoinPanelUI::COIN_COUNT_KEY, "12 coins"); }, "0",
         2, "12 coins"},
        {"a negative total", [](np::PreferenceStore& s) { s.SetInt(CoinPanelUI::COIN_COUNT_KEY, -4); }, "0",
         2, "-4"},
    };
    for (const auto& c : cases) {
        np::MemoryStore fresh;
        np::PreferenceStore::SetActive(&fresh);
        c.stored(fresh);
        PuzzleWorld w("one_route");
        w.Frame({0, 0, -6}, false);
        CoinPanelUI& panel = *w.rt.FindComponent<CoinPanelUI>();
        EXPECT_EQ(panel.coinText->text, c.shown) << c.what;
        EXPECT_EQ(fresh.KeptAside("unreadable COIN_COUNT"), c.kept) << c.what;
        w.Press({0, 0, -6});
        w.DragTo({0, 0, 6});
        w.Release();
        ASSERT_TRUE(w.StepUntil([] { return puzzle_test::g_wins == 1; })) << c.what;
        EXPECT_EQ(fresh.GetInt(CoinPanelUI::COIN_COUNT_KEY), c.banked) << c.what;
        EXPECT_EQ(fresh.KeptAside("unreadable COIN_COUNT"), c.kept) << c.what << ": still kept after the win";
        DevGameManager::GAME_END = false;
    }
    np::PreferenceStore::SetActive(&store);
}

TEST_F(PuzzleLevel, TheTutorialDrawsAlongTheMiddleAndEndsAtTheFirstDrawStart) {
    PuzzleWorld w("one_route");
    w.Frame({0, 0, -6}, false);
    TutorialDrawer& drawer = *w.rt.FindComponent<TutorialDrawer>();
    np::SceneObject& hint = *w.Named("Hint panel");
    EXPECT_TRUE(hint.ActiveSelf());
    w.Wait(1.5f);
    Line* demo = drawer._currentLine.Get();
    ASSERT_NE(demo, nullptr);
    ASSERT_GT(demo->GetPathCount(), 5);
    for (const np::Vec3& p : demo->_renderer->Points()) EXPECT_EQ(p.x, 0.0f) << "the hand stands at x = 2";
    EXPECT_FLOAT_EQ(demo->_renderer->color.b, w.Dev().lineRendererColor[2].b);
    w.Wait(2.0f);
    EXPECT_LT(demo->GetPathCount(), 40) << "each pass draws anew";

    // Everything of the tutorial goes at the end of the frame: hold handles, not references.
    const np::Handle<TutorialDrawer> hand(&drawer);
    const np::Handle<Line> path(demo);
    const np::Handle<np::SceneObject> panel(&hint);
    w.Press({0, 0, -6});
    EXPECT_EQ(w.Named("Tutorial"), nullptr);
    EXPECT_FALSE(hand);
    EXPECT_FALSE(panel);
    EXPECT_FALSE(path) << "its path is removed too, though it lies outside the tutorial";
    w.Wait(0.5f);
    EXPECT_TRUE(w.Route().isDraw) << "the drawing itself goes on";
}

// A line template that is the drawer itself, or two drawers whose templates name each other, would
// copy without end at creation: each such copy is refused once, named in the log, and the level runs.
TEST_F(PuzzleLevel, ATutorialWhoseLineTemplateCopiesItselfIsRefusedAndTheLevelRuns) {
    PuzzleWorld w("tutorial_loops");
    w.Wait(0.5f);
    EXPECT_TRUE(np::Log::Contains("templates/selfDrawer.json: template \"selfDrawer\" is copied again"));
    EXPECT_TRUE(np::Log::Contains("templates/drawerA.json: template \"drawerA\" is copied again"));
    // The scene's two hands, one copy of the self-drawing hand, and the pair's two copies.
    EXPECT_EQ(w.rt.FindComponents<TutorialDrawer>().size(), 5u);
}
