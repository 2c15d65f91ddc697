// The generator: the same seed gives the same level, a kept level asks for what its recipe teaches and
// passes the solver and the readability rule, and the rule refuses what a player could not read.
#include "game/solver/Generator.h"
#include "game/solver/LevelWriter.h"
#include "tests/game/solver/Fixtures.h"

#include <gtest/gtest.h>

using namespace solver_fixtures;

namespace {

// With time practically unlimited, a search ends by its node count, which does not depend on the
// speed of the machine. The test of equal seeds relies on this.
GenerateOptions Options() {
    GenerateOptions o;
    o.limits.seconds = 1e9; // only the node limit, as the command line does
    o.limits.nodes = 3000000;
    return o;
}

TEST(Generator, TheSameSeedGivesTheSameLevelAndAnotherSeedAnother) {
    Ideas ideas;
    ideas.subtract = true;
    const Recipe recipe = RecipeForBand(3, ideas);
    const Generated a = Generate(recipe, 7, Options());
    const Generated b = Generate(recipe, 7, Options());
    const Generated c = Generate(recipe, 8, Options());
    ASSERT_TRUE(a.found) << a.why;
    ASSERT_TRUE(b.found && c.found);
    // Both levels are written with the same labels, so a difference in the text can only come from
    // the model.
    EXPECT_EQ(WriteLevel(a.model, {"A", "x"}), WriteLevel(b.model, {"A", "x"}));
    EXPECT_EQ(a.result.script, b.result.script);
    EXPECT_NE(WriteLevel(a.model, {"A", "x"}), WriteLevel(c.model, {"A", "x"}));
}

// Each case switches on the ideas a level should teach and names the difficulty it aims for. The
// checks run one way: an idea asked for must be present, but one that was not asked for is not
// forbidden.
TEST(Generator, AKeptLevelAsksForItsIdeasWithinItsBand) {
    struct Case {
        const char* what;
        float band;
        Ideas ideas;
    };
    Ideas order;
    order.multiply = order.order = true;
    Ideas walls;
    walls.walls = true;
    Ideas divide;
    divide.divide = true;
    Ideas two;
    two.routes = 2;
    Ideas cross;
    cross.routes = 2;
    cross.cross = true;
    Ideas wait;
    wait.routes = 2;
    wait.wait = true;
    const Case cases[] = {{"order matters", 4.5f, order}, {"walls", 3.5f, walls}, {"divide", 5, divide},
                          {"two routes", 4.5f, two},      {"crossing", 6, cross}, {"waiting", 7.5f, wait}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Recipe recipe = RecipeForBand(c.band, c.ideas);
        int attempts = 0;
        Generated g;
        // A single seed may fail to give a level, so up to five are tried and the first success
        // ends the loop. If none succeeds, g holds the last failure and its reason.
        for (uint64_t seed = 1; seed < 6 && !g.found; ++seed) {
            g = Generate(recipe, seed, Options());
            attempts += g.attempts;
        }
        ASSERT_TRUE(g.found) << g.why;
        EXPECT_EQ(g.result.status, SolveStatus::Solved);
        std::string why;
        EXPECT_TRUE(LaidOutClearly(g.model, why)) << why;
        const Difficulty& d = g.result.difficulty;
        // The score may lie BAND_ROOM to either side of the band asked for, both ends included.
        EXPECT_GE(d.score, c.band - BAND_ROOM);
        EXPECT_LE(d.score, c.band + BAND_ROOM);
        EXPECT_EQ(int(g.model.routes.size()), c.ideas.routes);
        if (c.ideas.walls) {
            EXPECT_FALSE(g.model.walls.empty());
        }
        if (c.ideas.cross) {
            EXPECT_TRUE(d.mustCross);
        }
        if (c.ideas.wait) {
            EXPECT_TRUE(d.mustWait);
        }
        // One route whose gate order matters is enough, even on a board with several routes.
        bool anyOrder = false;
        for (const RouteMeasures& m : d.routes) anyOrder = anyOrder || m.orderMatters;
        if (c.ideas.order) {
            EXPECT_TRUE(anyOrder);
        }
        // The operation taught is in the answer.
        for (Transactions t : recipe.mustUse) {
            // Searches the gates that the solution passes, not those on the board, so a gate of
            // the right kind that no route enters does not count. The drawings hold indices into
            // the model's gates.
            bool used = false;
            for (const RouteDrawing& r : g.result.drawings)
                for (int gate : r.gates) used = used || g.model.gates[size_t(gate)].transaction == t;
            EXPECT_TRUE(used) << "operation " << int(t);
        }
    }
}

TEST(Generator, ABandNoLevelOfItsIdeasCanReachSaysWhy) {
    Ideas four;
    four.routes = 4;
    GenerateOptions o = Options();
    o.attempts = 30;
    const Generated g = Generate(RecipeForBand(1, four), 1, o); // four routes are never that easy
    EXPECT_FALSE(g.found);
    // The count equals the limit, so the generator used up its attempts before giving up.
    EXPECT_EQ(g.attempts, 30);
    EXPECT_FALSE(g.why.empty());
}

TEST(Generator, TheLayoutRuleRefusesWhatAPlayerCouldNotRead) {
    // Builds a new board on each call, so one case's change cannot leak into the next.
    auto base = [] {
        PuzzleModel m = Board("clear");
        m.routes.push_back(Route(LineColor::YELLOW, {0, -6.5f}, {0, 5.7f}, 2, 5));
        m.gates.push_back(Gate(Transactions::ADD, 3, {0, 0}));
        return m;
    };
    std::string why;
    // The plain board must pass first, otherwise a refusal below might not be due to the change.
    ASSERT_TRUE(LaidOutClearly(base(), why)) << why;
    struct Case {
        const char* what;
        void (*change)(PuzzleModel&);
        const char* reason;
    } cases[] = {
        {"a gate on a pad",
         [](PuzzleModel& m) {
             m.gates.push_back(Gate(Transactions::ADD, 1, {0, -5.6f}));
         },
         "lies on a pad"},
        {"two gates overlapping",
         [](PuzzleModel& m) {
             // The first gate covers x -0.8 to 0.8 and y -0.3 to 0.3, this one x 0.2 to 1.8 and y
             // 0 to 0.6, so they share a strip 0.6 wide and 0.3 high.
             m.gates.push_back(Gate(Transactions::MUL, 2, {1, 0.3f}));
         },
         "overlap"},
        {"a gate off the board",
         [](PuzzleModel& m) {
             // Half the gate's width is 0.8, so its right side reaches 5.6, while the board ends
             // at 5.2.
             m.gates.push_back(Gate(Transactions::ADD, 1, {4.8f, 2}));
         },
         "runs off the board"},
        {"a wall on a gate",
         [](PuzzleModel& m) {
             // The wall's lower edge, 0.5 - 0.2 = 0.3, just meets the gate's upper edge, so even
             // that contact is refused.
             m.walls.push_back(Wall({0, 0.5f}, {3, 0.4f}));
         },
         "a wall lies on"},
        {"a coin on a gate",
         [](PuzzleModel& m) {
             m.coins.push_back({{0.3f, 0}, 0.4f});
         },
         "a coin lies on"},
        {"a target too long to read", [](PuzzleModel& m) { m.routes[0].targetValue = 120; },
         "too long to read"},
        {"two pads on each other",
         [](PuzzleModel& m) {
             // The start pads are one unit apart but the end pads three, so the clash is at the
             // start.
             m.routes.push_back(Route(LineColor::GREEN, {1, -6.5f}, {3, 5.7f}, 1, 1));
         },
         "two pads overlap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleModel m = base();
        c.change(m);
        EXPECT_FALSE(LaidOutClearly(m, why));
        // Matching the reason keeps a board that was refused for some other cause from passing as
        // this case.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

} // namespace
