// The solver on small boards held in memory, with answers known by hand: levels it must prove
// unwinnable (and say why), levels where the order of the gates decides, and routes that must keep
// apart in time. Each solution is also checked against the rules it claims to follow.
#include "game/solver/Solver.h"
#include "game/solver/Motion.h"
#include "tests/game/solver/Fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace solver_fixtures;

// What a solution claims, checked again from its drawings alone.
void ExpectConsistent(const PuzzleModel& m, const SolveResult& r) {
    // The sizes must match before drawings are indexed by route. A failed ASSERT leaves only this
    // helper, and the calling test carries on.
    ASSERT_EQ(r.drawings.size(), m.routes.size());
    std::vector<Run> runs;
    for (size_t i = 0; i < m.routes.size(); ++i) {
        const RouteDrawing& d = r.drawings[i];
        int32_t v = m.routes[i].startValue;
        // Feeds the start value through the gates in the order they are passed. On the first
        // ordered board, gates 1 and 0 take 2 to 2 + 3 = 5 and then to 5 * 2 = 10, the target.
        for (int g : d.gates) v = ApplyGate(m.gates[size_t(g)].transaction, m.gates[size_t(g)].value, v);
        EXPECT_EQ(v, m.routes[i].targetValue) << m.routes[i].name;
        // Draws the path again with the solution's own finger step, which must reach the end and
        // give a line of as many points as the one claimed.
        const Drawing drawn = DrawAlong(d.path, m.routes[i], m, d.fingerStep);
        EXPECT_TRUE(drawn.ended);
        EXPECT_EQ(drawn.line.size(), d.line.size());
        runs.push_back(Follow(d.line, m.routes[i], m));
        EXPECT_GE(runs.back().arrival, 0);
        // The distance is measured from the middle of the mover, so it must exceed the mover's
        // radius for its rim to stay clear.
        for (const PuzzleWall& w : m.walls)
            EXPECT_GT(Closest(runs.back(), w.box, w.round), m.routes[i].moverRadius) << "a wall is touched";
    }
    // Compares each pair of runs once, up to the end of the longer one. That is why it calls At(f)
    // and does not index at[f], which would run past the shorter run. ASSERT stops at the first
    // meeting instead of reporting each frame of it.
    for (size_t a = 0; a < runs.size(); ++a)
        for (size_t b = a + 1; b < runs.size(); ++b)
            for (size_t f = 0; f < std::max(runs[a].at.size(), runs[b].at.size()); ++f)
                ASSERT_GT(glm::length(runs[a].At(f) - runs[b].At(f)), 0.8f) << "movers meet at frame " << f;
    EXPECT_FALSE(r.script.empty());
}

class UnsolvableLevel : public ::testing::TestWithParam<Unsolvable> {};

// NoSolution is a stronger answer than Undecided: the solver must rule the level out, not merely
// run into a limit. No drawing or script may come with it.
TEST_P(UnsolvableLevel, IsProvedUnwinnableWithTheReason) {
    const Unsolvable& c = GetParam();
    const SolveResult r = Solve(c.model);
    EXPECT_EQ(r.status, SolveStatus::NoSolution) << r.reason;
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << "reason: " << r.reason;
    EXPECT_TRUE(r.drawings.empty());
    EXPECT_TRUE(r.script.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, UnsolvableLevel, ::testing::ValuesIn(UnsolvableLevels()),
                         [](const ::testing::TestParamInfo<Unsolvable>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // description is converted, and two descriptions must not turn into
                             // the same name.
                             return TestName(info.param.what);
                         });

class OrderedLevel : public ::testing::TestWithParam<Ordered> {};

TEST_P(OrderedLevel, IsSolvedByTheOneOrderThatWins) {
    const Ordered& c = GetParam();
    const SolveResult r = Solve(c.model);
    // Must stop here on failure, because the checks below index the first drawing.
    ASSERT_EQ(r.status, SolveStatus::Solved) << r.reason;
    ExpectConsistent(c.model, r);
    // The numbers are places in the model's gate list, so {1, 0} enters the second gate first. On
    // the second board that gives 4 * 2 - 3 = 5, while the reverse gives (4 - 3) * 2 = 2.
    EXPECT_EQ(r.drawings[0].gates, c.gates);
    ASSERT_EQ(r.difficulty.routes.size(), 1u);
    const RouteMeasures& d = r.difficulty.routes[0];
    EXPECT_EQ(d.winningOrders, 1);
    EXPECT_EQ(d.orderMatters, c.orderMatters);
    EXPECT_EQ(d.gatesPassed, int(c.gates.size()));
    EXPECT_FALSE(r.proven) << "no prover was given";
}

INSTANTIATE_TEST_SUITE_P(Table, OrderedLevel, ::testing::ValuesIn(OrderedLevels()),
                         [](const ::testing::TestParamInfo<Ordered>& info) {
                             return TestName(info.param.what);
                         });

TEST(Solver, CountsTheOrdersAPlayerCouldTry) {
    const Ordered c = OrderedLevels().front();
    const SolveResult r = Solve(c.model);
    ASSERT_EQ(r.difficulty.routes.size(), 1u);
    EXPECT_EQ(r.difficulty.routes[0].orders, 5) << "none, either gate alone, and both in either order";
    // Both gates belong to the winning order, so neither is a decoy.
    EXPECT_EQ(r.difficulty.decoys, 0);
}

// Covers the edges of 32-bit arithmetic: the largest value plus 1 wraps to the smallest, -7 / 2 is
// cut towards zero to -3, and dividing by 0 leaves the value alone. The smallest value divided by
// -1 stays as it is, since its positive twin does not fit. It is written as -2147483647 - 1
// because 2147483648 is too large for an int literal.
TEST(Solver, ArithmeticWrapsAndDividesAsTheGameDoes) {
    struct Case {
        Transactions t;
        int32_t g, v, expected;
    } cases[] = {
        {Transactions::ADD, 1, 2147483647, -2147483647 - 1},
        {Transactions::MUL, 2, 1073741824, -2147483647 - 1},
        {Transactions::DIV, 2, -7, -3},
        {Transactions::DIV, 0, 9, 9},
        {Transactions::DIV, -1, -2147483647 - 1, -2147483647 - 1},
        {Transactions::DEC, -3, 4, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyGate(c.t, c.g, c.v), c.expected);
}

class CrossingLevel : public ::testing::TestWithParam<Crossing> {};

TEST_P(CrossingLevel, KeepsTheMoversApartInTime) {
    const Crossing& c = GetParam();
    const SolveResult r = Solve(c.model);
    ASSERT_EQ(r.status, SolveStatus::Solved) << r.reason;
    ExpectConsistent(c.model, r);
    EXPECT_TRUE(r.difficulty.mustCross);
    EXPECT_EQ(r.difficulty.mustWait, c.mustWait);
    // Holds in both directions: a waiting length appears on one of the two routes exactly when the
    // level is marked as needing a wait.
    EXPECT_EQ(r.drawings[1].waitLength > 0 || r.drawings[0].waitLength > 0, c.mustWait);
}

INSTANTIATE_TEST_SUITE_P(Table, CrossingLevel, ::testing::ValuesIn(CrossingLevels()),
                         [](const ::testing::TestParamInfo<Crossing>& info) {
                             return TestName(info.param.what);
                         });

// The board is solvable, so the ten nodes are what stops the search. That must be reported as
// undecided and not as a proof that no solution exists.
TEST(Solver, ALimitTooSmallLeavesTheLevelUndecidedNeverSolved) {
    const PuzzleModel m = OrderedLevels().front().model;
    SolveLimits limits;
    limits.nodes = 10;
    const SolveResult r = Solve(m, limits);
    EXPECT_EQ(r.status, SolveStatus::Undecided);
    EXPECT_NE(r.reason.find("limit"), std::string::npos) << r.reason;
    EXPECT_TRUE(r.drawings.empty());
}

TEST(Solver, AnAnswerTheProverRefusesDoesNotCount) {
    PuzzleModel m = Board("straight");
    // Start and target are both 3 and there are no gates or walls, so only the prover's refusal
    // can keep this from being solved.
    m.routes.push_back(Route(LineColor::YELLOW, {0, -6}, {0, 6}, 3, 3));
    int asked = 0;
    const SolveResult r = Solve(m, {}, [&](const SolveResult&, std::string& why) {
        ++asked;
        why = "not won";
        return false;
    });
    // The solver may offer more than one answer before it gives up, so the exact number of calls
    // is left open.
    EXPECT_GT(asked, 0);
    EXPECT_EQ(r.status, SolveStatus::Undecided);
    EXPECT_NE(r.reason.find("not won"), std::string::npos) << r.reason;
    EXPECT_FALSE(r.proven);
}

} // namespace
