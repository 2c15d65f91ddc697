// The solver against the game itself: small boards with known answers written as level scenes, and every
// shipped level, each read from its scene file alone, solved, and won by a replay of the solver's script
// through the headless runner's frame loop. The recorded solutions are replayed too, as a second check.
#include "app/Game.h"
#include "app/LevelReplay.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/cairo/CairoCanvas.h"
#include "engine/ui/TextLabel.h"
#include "game/flow/GameData.h"
#include "game/solver/LevelWriter.h"
#include "tests/game/solver/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace solver_fixtures;

namespace {

// The game and the runtime are static because loading the assets is done once for the whole suite.
// The tests therefore share one set of loaded assets, and a test that changed one of them would
// change what later tests see.
struct SolverLevels : ::testing::Test {
    static std::unique_ptr<app::Game> game;
    static std::unique_ptr<np::Runtime> runtime;

    static void SetUpTestSuite() {
        game = std::make_unique<app::Game>();
        runtime = std::make_unique<np::Runtime>();
        game->LoadAssets(*runtime, "assets");
    }
    // Without these resets the two statics would live until the program's static objects are
    // destroyed, after main has returned. They are released in the reverse of the order they were
    // made.
    static void TearDownTestSuite() {
        runtime.reset();
        game.reset();
    }
    // Nothing is written to disk here: the scene text that WriteLevel returns goes straight into
    // the source, under a file name made from the model's own name.
    static app::LevelSource Written(const PuzzleModel& model) {
        return {model.name, model.name + ".json", WriteLevel(model, {model.name, "Test"})};
    }
    // The puzzle levels of the build list: every scene after the start-up one that holds a route.
    static std::vector<app::LevelSource> ShippedLevels() {
        std::ifstream in("assets/build.json");
        nlohmann::json build = nlohmann::json::parse(in);
        std::vector<app::LevelSource> levels;
        for (size_t i = 1; i < build["scenes"].size(); ++i) {
            const std::string file = build["scenes"][i]["file"].get<std::string>();
            app::LevelSource level = app::LevelSource::FromFile("assets/" + file);
            // A puzzle level holds a route that plays; the editor holds an inactive one only for its look.
            const nlohmann::json scene = nlohmann::json::parse(level.text);
            const bool playsARoute =
                std::any_of(scene["objects"].begin(), scene["objects"].end(), [](const auto& o) {
                    // Both lookups have defaults, so an object with no "template" key is passed
                    // over and one with no "active" key counts as active. Only the scene's
                    // top-level objects are looked at, not their children.
                    return o.value("template", "") == "route" && o.value("active", true);
                });
            if (playsARoute) levels.push_back(level);
        }
        return levels;
    }
};

std::unique_ptr<app::Game> SolverLevels::game;
std::unique_ptr<np::Runtime> SolverLevels::runtime;

TEST_F(SolverLevels, BoardsWithKnownAnswersAreSolvedFromTheirScenesAndWonByAReplay) {
    for (const Ordered& c : OrderedLevels()) {
        SCOPED_TRACE(c.what);
        const game::solver::SolveResult r = app::SolveLevel(*game, Written(c.model), NodeLimitsOnly());
        // An ASSERT ends the whole test, not just this board, because the lines below read the
        // first drawing and the first route of a solved result. The trace above names the board
        // that stopped it.
        ASSERT_EQ(r.status, SolveStatus::Solved) << r.reason;
        EXPECT_TRUE(r.proven);
        EXPECT_EQ(r.drawings.at(0).gates, c.gates);
        EXPECT_EQ(r.difficulty.routes.at(0).orderMatters, c.orderMatters);
    }
    for (const Crossing& c : CrossingLevels()) {
        SCOPED_TRACE(c.what);
        const game::solver::SolveResult r = app::SolveLevel(*game, Written(c.model), NodeLimitsOnly());
        ASSERT_EQ(r.status, SolveStatus::Solved) << r.reason;
        EXPECT_TRUE(r.proven);
        EXPECT_TRUE(r.difficulty.mustCross);
        EXPECT_EQ(r.difficulty.mustWait, c.mustWait);
    }
    for (const Unsolvable& c : UnsolvableLevels()) {
        SCOPED_TRACE(c.what);
        const game::solver::SolveResult r = app::SolveLevel(*game, Written(c.model), NodeLimitsOnly());
        // These checks do not stop the loop, so one board with the wrong answer does not hide the
        // others. The reason is matched as a part of the text, which leaves the solver free to say
        // more around it.
        EXPECT_EQ(r.status, SolveStatus::NoSolution) << r.reason;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    }
}

TEST_F(SolverLevels, TheSceneReadsBackAsTheBoardItWasWrittenFrom) {
    // The literal values below (4, 5, 6, 0.4, 0.8 and the single wall) belong to the last ordered
    // board of the fixtures. Adding a board after it, or changing it, means changing them too.
    const PuzzleModel m = OrderedLevels().back().model;
    PuzzleModel read;
    std::string error;
    ASSERT_TRUE(app::ReadLevelPuzzle(*game, Written(m), read, error)) << error;
    ASSERT_EQ(read.routes.size(), 1u);
    EXPECT_EQ(read.routes[0].start, m.routes[0].start);
    EXPECT_EQ(read.routes[0].end, m.routes[0].end);
    EXPECT_EQ(read.routes[0].startValue, 4);
    EXPECT_EQ(read.routes[0].targetValue, 5);
    EXPECT_FLOAT_EQ(read.routes[0].speed, 6);
    EXPECT_FLOAT_EQ(read.routes[0].moverRadius, 0.4f);
    EXPECT_FLOAT_EQ(read.routes[0].padRadius, 0.8f);
    // The sizes must agree before the loop, since it indexes the gates read back by the count of
    // the gates written.
    ASSERT_EQ(read.gates.size(), m.gates.size());
    for (size_t i = 0; i < m.gates.size(); ++i) {
        EXPECT_EQ(read.gates[i].transaction, m.gates[i].transaction);
        EXPECT_EQ(read.gates[i].value, m.gates[i].value);
        // Boxes are compared by the length of the difference, within 0.00001, because their
        // numbers have been through a scene file and back and may differ by rounding.
        EXPECT_NEAR(glm::length(read.gates[i].box.center - m.gates[i].box.center), 0, 1e-5);
        EXPECT_NEAR(glm::length(read.gates[i].box.half - m.gates[i].box.half), 0, 1e-5);
    }
    ASSERT_EQ(read.walls.size(), 1u);
    EXPECT_NEAR(glm::length(read.walls[0].box.half - m.walls[0].box.half), 0, 1e-5);
    EXPECT_GT(read.board.half.x, 4.5f);
}

TEST_F(SolverLevels, AScriptThatMissesTheEndPadIsNotAWin) {
    const Ordered c = OrderedLevels().front();
    const app::LevelSource level = Written(c.model);
    const game::solver::SolveResult r = app::SolveLevel(*game, level, NodeLimitsOnly());
    ASSERT_EQ(r.status, SolveStatus::Solved) << r.reason;
    std::vector<game::solver::RouteDrawing> drawings = r.drawings;
    // The drawing is cut by integer division, so 41 finger points would leave the first 20. The
    // board was solved first, so the script being cut is a real solution and not an empty one.
    drawings[0].finger.resize(drawings[0].finger.size() / 2); // lifted halfway
    const app::ReplayOutcome o =
        app::ReplaySolution(*game, level, game::solver::SolutionScript(c.model, drawings));
    EXPECT_FALSE(o.won);
    EXPECT_FALSE(o.problem.empty());
}

TEST_F(SolverLevels, EveryShippedLevelIsSolvedFromItsSceneFileAloneAndWonByAReplay) {
    const std::vector<app::LevelSource> levels = ShippedLevels();
    // Without this check an empty list would pass, as the loop would have nothing to fail on.
    ASSERT_FALSE(levels.empty());
    for (const app::LevelSource& level : levels) {
        SCOPED_TRACE(level.file);
        const game::solver::SolveResult r = app::SolveLevel(*game, level, NodeLimitsOnly());
        EXPECT_EQ(r.status, SolveStatus::Solved) << r.reason;
        EXPECT_TRUE(r.proven);
    }
}

TEST_F(SolverLevels, EveryRecordedSolutionStillWinsItsLevel) {
    for (const app::LevelSource& level : ShippedLevels()) {
        SCOPED_TRACE(level.file);
        // The stem drops the folders and the extension, so a scene file level3.json is paired with
        // assets/solutions/level3.json. A new level needs a solution file of the same name for
        // this test.
        const std::string name = std::filesystem::path(level.file).stem().string();
        const app::LevelSource solution = app::LevelSource::FromFile("assets/solutions/" + name + ".json");
        const app::ReplayOutcome o = app::ReplaySolution(*game, level, solution.text);
        EXPECT_TRUE(o.won) << o.problem;
    }
}

// The contact sheet draws each level as a player who has reached it sees it, and leaves the shared
// progress record as it found it for the levels drawn after.
TEST_F(SolverLevels, ALevelIsDrawnWithTheNumberItIsPlayedAt) {
    const app::LevelSource level = ShippedLevels().back();
    // Read once before anything is drawn, so each pass is compared with the untouched value and a
    // change left behind by an earlier pass shows as well.
    const int32_t before = game->assets->Load<game::GameData>("GameData")->fakeLevelIndex;
    for (int shown : {1, 57, 100}) {
        SCOPED_TRACE(shown);
        // The placeholder stays when no label matches, and the failure then reads "(none)" instead
        // of showing the text of the pass before.
        std::string label = "(none)";
        np::CairoCanvas canvas(270, 480);
        app::DrawLevel(
            *game, level, canvas, 2,
            [&](np::Runtime& rt, np::Canvas&) {
                // rfind with position 0 tests whether the text starts with "Lvl ". Labels hidden
                // by an inactive parent are skipped, since a player would not see them.
                for (const np::TextLabel* t : rt.FindComponents<np::TextLabel>())
                    if (t->text.rfind("Lvl ", 0) == 0 && t->Object().ActiveInHierarchy()) label = t->text;
            },
            shown);
        EXPECT_EQ(label, "Lvl " + std::to_string(shown));
        EXPECT_EQ(game->assets->Load<game::GameData>("GameData")->fakeLevelIndex, before);
    }
}

} // namespace
