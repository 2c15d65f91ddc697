// The in-game hint, played through the real levels and the frame loop: its button shows once the level
// has started; the first hint is free and draws the first route's winning path (the one a replay
// proves) as a ghost line that fades; later hints cost coins from the stored total, the next route
// each; a player without the coins is told so and pays nothing; the coins paid stay paid after a win.
#include "tests/e2e/Launch.h"

#include "app/LevelReplay.h"
#include "engine/render/Views.h"
#include "game/puzzle/CoinPanelUI.h"
#include "game/solver/HintButton.h"
#include "tests/game/solver/Fixtures.h"

#include <gtest/gtest.h>

namespace {

using e2e::FRAME;
using e2e::Launch;

struct Hint : ::testing::Test {
    np::MemoryStore store;
    void SetUp() override { e2e::ResetProcessState(); }
    void TearDown() override {
        e2e::ResetProcessState();
        np::PreferenceStore::SetActive(nullptr);
    }

    // The press's search bounded by its node count alone, as the proof is, whatever the machine's load.
    static game::HintButton* Hints(Launch& launch) {
        game::HintButton* hints = launch.rt.FindComponent<game::HintButton>();
        if (hints) hints->searchSeconds = 1e9f;
        return hints;
    }
    static np::PolylineView* Ghost(Launch& launch) {
        np::SceneObject* o = launch.Named("Hint line");
        return o && o->ActiveInHierarchy() ? o->GetComponent<np::PolylineView>() : nullptr;
    }
    // The ghost's corners, on the board.
    static std::vector<np::Vec2> Shown(const np::PolylineView& line) {
        std::vector<np::Vec2> out;
        for (const np::Vec3& p : line.Points()) out.push_back({p.x, p.z});
        return out;
    }
    // The level's solution as the replay proves it, from its scene file.
    static game::solver::SolveResult Proven(Launch& launch, int level) {
        const app::LevelSource source =
            app::LevelSource::FromFile("assets/scenes/level" + std::to_string(level) + ".json");
        game::solver::SolveResult r = app::SolveLevel(launch.game, source, solver_fixtures::NodeLimitsOnly());
        np::PreferenceStore::SetActive(nullptr); // the replay put back what it found
        return r;
    }
    // The first touch starts the level, as it does for a player.
    static void StartByTouch(Launch& launch) {
        np::Input& input = *launch.rt.GetSystem<np::Input>();
        input.SetPointerPosition({270, 480});
        input.SetButton(0, true);
        launch.rt.Step(FRAME);
        input.SetButton(0, false);
        launch.rt.Step(FRAME);
    }
};

TEST_F(Hint, TheFirstIsFreeAndShowsTheFirstRoutesProvenPathThenFades) {
    store.SetInt("FirstLaunch", 1); // a launch after the first: the store is not set up anew
    store.SetInt("COIN_COUNT", 4);
    Launch launch(store);
    const game::solver::SolveResult proven = Proven(launch, 82); // three routes
    ASSERT_TRUE(proven.proven) << proven.reason;
    np::PreferenceStore::SetActive(&store);
    launch.Start(82);
    ASSERT_NE(launch.Named("Hint button"), nullptr);
    EXPECT_FALSE(launch.Named("Hint button")->ActiveSelf()) << "not before the level has started";
    StartByTouch(launch);
    ASSERT_TRUE(launch.Named("Hint button")->ActiveSelf());
    EXPECT_EQ(launch.Text("Hint button/Price"), "free");

    ASSERT_NE(Hints(launch), nullptr);
    launch.Tap("Hint button");
    np::PolylineView* ghost = Ghost(launch);
    ASSERT_NE(ghost, nullptr) << "a press shows the ghost line";
    EXPECT_EQ(Shown(*ghost), proven.drawings[0].path) << "the first route's winning path";
    EXPECT_EQ(store.GetInt("COIN_COUNT"), 4) << "the first hint is free";
    EXPECT_EQ(launch.Text("Hint button/Price"), "10");
    EXPECT_GT(Hints(launch)->solveMilliseconds, 0);

    // It fades in, stays, fades out and goes.
    for (int i = 0; i < 30; ++i) launch.rt.Step(FRAME);
    ASSERT_NE(Ghost(launch), nullptr);
    EXPECT_GT(Ghost(launch)->color.a, 0.5f);
    for (int i = 0; i < int((Hints(launch)->showSeconds + 1) * 60); ++i) launch.rt.Step(FRAME);
    EXPECT_EQ(Ghost(launch), nullptr) << "the ghost line goes after a few seconds";
}

TEST_F(Hint, LaterHintsCostCoinsOrSaySoAndPaidCoinsStayPaidAfterTheWin) {
    struct Case {
        int coins;
        bool pays;
    } cases[] = {{25, true}, {9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins");
        e2e::ResetProcessState();
        store.DeleteAll();
        store.SetInt("FirstLaunch", 1);
        store.SetInt("COIN_COUNT", c.coins);
        Launch launch(store);
        const game::solver::SolveResult proven = Proven(launch, 82);
        np::PreferenceStore::SetActive(&store);
        launch.Start(82);
        StartByTouch(launch);
        ASSERT_NE(Hints(launch), nullptr);
        launch.Tap("Hint button");
        for (int i = 0; i < 20; ++i) launch.rt.Step(FRAME);
        launch.Tap("Hint button");
        game::HintButton* hints = Hints(launch);
        if (c.pays) {
            EXPECT_EQ(hints->hintsShown, 2);
            EXPECT_EQ(store.GetInt("COIN_COUNT"), 15);
            EXPECT_EQ(launch.Text("Coin text"), "15") << "the counter shows what is left";
            ASSERT_NE(Ghost(launch), nullptr);
            EXPECT_EQ(Shown(*Ghost(launch)), proven.drawings[1].path) << "the second route";
        } else {
            EXPECT_EQ(hints->hintsShown, 1);
            EXPECT_EQ(store.GetInt("COIN_COUNT"), 9) << "nothing paid";
            ASSERT_TRUE(launch.Named("Hint message")->ActiveSelf());
            EXPECT_EQ(launch.Text("Hint message/Text"), "A hint costs 10 coins");
            for (int i = 0; i < int((hints->messageSeconds + 0.5f) * 60); ++i) launch.rt.Step(FRAME);
            EXPECT_FALSE(launch.Named("Hint message")->ActiveSelf()) << "the message goes";
        }
        // Winning the level afterwards adds the run's coins to what is left.
        const int left = store.GetInt("COIN_COUNT");
        launch.Play("assets/solutions/level82.json", 900);
        ASSERT_TRUE(game::DevGameManager::GAME_END) << "the level is still won by its solution";
        const game::CoinPanelUI* panel = launch.rt.FindComponent<game::CoinPanelUI>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(store.GetInt("COIN_COUNT"), left + panel->tempCointCount);
        // After the win a press does nothing.
        const int shown = hints->hintsShown;
        hints->ShowHint();
        EXPECT_EQ(hints->hintsShown, shown);
    }
}

} // namespace

namespace {

// What the hint works out in a running level is what a replay has proven from the level's scene file,
// for every level shipped: the hint never shows a path that does not win.
TEST_F(Hint, EveryShippedLevelsHintIsItsProvenSolution) {
    Launch launch(store);
    for (int level = 1; level <= 100; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const game::solver::SolveResult proven = Proven(launch, level);
        ASSERT_TRUE(proven.proven) << proven.reason;
        np::PreferenceStore::SetActive(&store);
        e2e::ResetProcessState();
        launch.Start(level);
        launch.rt.Step(FRAME);
        game::HintButton* hints = Hints(launch);
        ASSERT_NE(hints, nullptr);
        const game::solver::SolveResult& answer = hints->Answer();
        ASSERT_EQ(answer.status, game::solver::SolveStatus::Solved) << answer.reason;
        ASSERT_EQ(answer.drawings.size(), proven.drawings.size());
        for (size_t r = 0; r < answer.drawings.size(); ++r)
            EXPECT_EQ(answer.drawings[r].path, proven.drawings[r].path);
    }
}

} // namespace
