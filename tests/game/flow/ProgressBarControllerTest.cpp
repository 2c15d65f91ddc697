// ProgressBarController: the fraction of the way from the player's start to the finish line.
#include "game/flow/ProgressBarController.h"
#include "tests/game/flow/FlowFixture.h"

using namespace game;

namespace {

// Places tagged objects, moves the player and records each fill that ProgressBarController raises,
// so the tests can compare the list with the frames stepped. The list is global because a plain
// function fills it, and SetUp empties it because it outlives a test.
std::vector<float> g_fills;
void Record(float fill) {
    g_fills.push_back(fill);
}

struct ProgressBar : FlowFixture {
    void SetUp() override {
        FlowFixture::SetUp();
        g_fills.clear();
        EventManager::ChangeProgressBarFillAmount.Attach(&Record);
    }
    np::SceneObject& Tagged(const char* tag, np::Vec3 at) {
        np::SceneObject& o = rt.CreateObject(tag);
        o.tag = tag;
        o.GetTransform().SetPosition(at);
        return o;
    }
    void AddBar() { rt.CreateObject("UI").AddComponent<ProgressBarController>(); }
};

} // namespace

TEST_F(ProgressBar, FillsWithTheWayMadeAndStopsPastTheLine) {
    np::SceneObject& player = Tagged("Player", {0, 0, -50});
    Tagged("FinishLine", {0, 0, 0});
    AddBar();
    Step();
    EXPECT_EQ(g_fills, std::vector<float>{0});
    player.GetTransform().SetPosition({0, 0, -10});
    Step();
    ASSERT_EQ(g_fills.size(), 2u);
    // The start is 50 from the line and 10 remain, so the fill is 1 - 10 / 50 = 0.8.
    EXPECT_NEAR(g_fills[1], 0.8f, 1e-6f);
    player.GetTransform().SetPosition({0, 0, 1});
    Step(2);
    EXPECT_EQ(g_fills.size(), 2u) << "past the line: no further raises";
}

TEST_F(ProgressBar, APlayerOnTheLineStaysEmpty) {
    Tagged("Player", {2, 0, 5});
    Tagged("FinishLine", {2, 0, 5});
    AddBar();
    // The starting distance is 0, so dividing by it would give no usable fraction; a fill of 0 is
    // raised in each frame instead.
    Step(3);
    EXPECT_EQ(g_fills, (std::vector<float>{0, 0, 0}));
}

TEST_F(ProgressBar, WithoutAPlayerOrALineNothingIsRaised) {
    Tagged("FinishLine", {0, 0, 0});
    AddBar();
    Step(2);
    // The bar looked for its player in the first frame, so one added later is not picked up.
    np::SceneObject& player = Tagged("Player", {0, 0, -5});
    Step(2);
    EXPECT_TRUE(g_fills.empty()) << "measured once, at the first frame";
    rt.Destroy(player);
    Step();
    EXPECT_TRUE(g_fills.empty());
}

TEST_F(ProgressBar, ADestroyedPlayerEndsTheRaises) {
    np::SceneObject& player = Tagged("Player", {0, 0, -5});
    Tagged("FinishLine", {0, 0, 0});
    AddBar();
    Step();
    rt.Destroy(player);
    Step(2);
    EXPECT_EQ(g_fills.size(), 2u) << "the frame of the destruction still measures";
}
