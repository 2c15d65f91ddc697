// The editor's operations on a level model, with no screen: every edit leaves a sound level or none at
// all, and undo and redo walk back and forth over a table of edits.
#include "game/editor/EditOperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace game::editor;
using game::LineColor;
using game::Transactions;

namespace {

// Calls the edit functions directly on LevelModel values and looks at the model after each call.
// The helpers below name a piece by its kind and its place in the model's list. The edits report
// success in their result, and CheckLevel gives an empty string for a sound level. EditHistory is
// handed the model from before an edit, once that edit has succeeded, and Undo and Redo then
// overwrite the model passed to them. The LevelModel tests at the end turn to geometry, where
// lengths and positions in grid steps of half a unit meet points in world units.
PieceRef Gate(int i) {
    return {PieceKind::Gate, i};
}
PieceRef Wall(int i) {
    return {PieceKind::Wall, i};
}
// A route is one entry with two pads, so the part says which pad is meant. It matters for a move;
// deleting through either pad removes the whole route.
PieceRef Start(int i) {
    return {PieceKind::Route, i, RoutePart::Start};
}
PieceRef End(int i) {
    return {PieceKind::Route, i, RoutePart::End};
}

} // namespace

TEST(EditOperations, NewPiecesLandOnFreeSpotsOfTheBoard) {
    LevelModel m;
    ASSERT_TRUE(AddRoute(m));
    ASSERT_TRUE(AddGate(m, BOARD_MIDDLE));
    ASSERT_TRUE(AddGate(m, BOARD_MIDDLE));
    ASSERT_TRUE(AddCoin(m, BOARD_MIDDLE));
    EXPECT_EQ(CheckLevel(m), "");
    EXPECT_EQ(m.gates[0].at, BOARD_MIDDLE) << "the first gate takes the spot asked for";
    // Only the difference is checked, so the order in which free spots are searched may change
    // without breaking this test.
    EXPECT_NE(m.gates[1].at, m.gates[0].at) << "the second goes beside it";
    EXPECT_NE(m.coins[0].at, m.gates[0].at);
    EXPECT_EQ(m.routes[0].color, LineColor::YELLOW);
    EXPECT_LT(m.routes[0].start.z, m.routes[0].end.z) << "a new route runs up the board";
}

TEST(EditOperations, RoutesTakeEachColourOnceAndNoMoreThanFive) {
    LevelModel m;
    for (int i = 0; i < LevelLimits::MAX_ROUTES; ++i) ASSERT_TRUE(AddRoute(m)) << i;
    EXPECT_FALSE(AddRoute(m)) << "a sixth route has no colour left";
    // Colours are handed out in enum order, which makes the rest predictable: route 2 holds value
    // 2, so deleting it frees PURPLE.
    for (int i = 0; i < LevelLimits::MAX_ROUTES; ++i) EXPECT_EQ(int(m.routes[size_t(i)].color), i);
    EXPECT_FALSE(NextRouteColor(m, 0)) << "every other colour is taken";
    ASSERT_TRUE(DeletePiece(m, End(2))) << "deleting a pad deletes its route";
    EXPECT_EQ(m.routes.size(), 4u);
    // Value 1 is still held by another route, so stepping on from value 0 has to skip it and the
    // others in use until it reaches the free 2.
    ASSERT_TRUE(NextRouteColor(m, 0));
    EXPECT_EQ(m.routes[0].color, LineColor::PURPLE) << "the colour the deleted route freed";
    EXPECT_EQ(CheckLevel(m), "");
}

// A refused edit must do two things: return false and leave the model equal to what it was.
// Checking the result alone would miss an edit that changed something before it gave up.
TEST(EditOperations, EditsThatWouldSpoilTheLevelAreRefusedAndChangeNothing) {
    LevelModel m;
    ASSERT_TRUE(AddRoute(m));
    ASSERT_TRUE(AddGate(m, BOARD_MIDDLE));
    ASSERT_TRUE(AddWall(m, {-8, 0}));
    // The model holds one route, one gate and one wall, so index 0 is valid for each kind while
    // Gate(5) and Wall(-1) lie outside their lists.
    const LevelModel before = m;
    struct Case {
        const char* what;
        std::function<bool(LevelModel&)> edit;
    };
    const Case refused[] = {
        {"a gate moved off the board",
         [](LevelModel& x) {
             // The centre lands exactly on MAX_X, so the gate, having a width, reaches past it.
             return MovePiece(x, Gate(0), {LevelLimits::MAX_X, 0});
         }},
        {"a pad moved past the top",
         [](LevelModel& x) {
             return MovePiece(x, End(0), {0, LevelLimits::MAX_Z});
         }},
        {"a pad moved onto its own other pad",
         [](LevelModel& x) { return MovePiece(x, End(0), x.routes[0].start); }},
        {"a pad turned", [](LevelModel& x) { return TurnPiece(x, Start(0)); }},
        {"a piece that does not exist moved",
         [](LevelModel& x) {
             return MovePiece(x, Gate(5), {0, 0});
         }},
        {"a piece that does not exist deleted", [](LevelModel& x) { return DeletePiece(x, Wall(-1)); }},
        {"a move to where it already is", [](LevelModel& x) { return MovePiece(x, Gate(0), x.gates[0].at); }},
        {"a blank name", [](LevelModel& x) { return Rename(x, "   "); }},
        {"a name with a line break", [](LevelModel& x) { return Rename(x, "two\nlines"); }},
        {"a name that is not UTF-8", [](LevelModel& x) { return Rename(x, "caf\xE9"); }},
        {"a name too long",
         [](LevelModel& x) { return Rename(x, std::string(LevelLimits::MAX_NAME_BYTES + 1, 'a')); }},
    };
    for (const Case& c : refused) {
        // Each case starts from a fresh copy, so an edit that wrongly succeeds cannot affect the
        // cases after it.
        LevelModel x = before;
        EXPECT_FALSE(c.edit(x)) << c.what;
        EXPECT_EQ(x, before) << c.what;
    }

    // A long wall standing along the left edge cannot turn: its ends would swing off the board.
    ASSERT_TRUE(MovePiece(m, Wall(0), {-9, 0}));
    // Taken after the move, which succeeded and so changed the model; comparing with the earlier
    // copy would fail.
    const LevelModel atEdge = m;
    EXPECT_FALSE(TurnPiece(m, Wall(0)));
    EXPECT_EQ(m, atEdge);
    // The same wall and the same call, only the place differs, which shows that the refusal came
    // from the edge.
    ASSERT_TRUE(MovePiece(m, Wall(0), {0, 0}));
    EXPECT_TRUE(TurnPiece(m, Wall(0))) << "in the middle it can";
    EXPECT_EQ(CheckLevel(m), "");
}

TEST(EditOperations, NumbersStayInRangeAndADivisionNeverByZero) {
    LevelModel m;
    ASSERT_TRUE(AddRoute(m));
    ASSERT_TRUE(AddGate(m, BOARD_MIDDLE));
    // A step that is too large is clamped, not refused. It returns true because the value changed;
    // at the limit the clamped result equals the old value, so the next step returns false.
    EXPECT_TRUE(StepTargetValue(m, 0, 1000000));
    EXPECT_EQ(m.routes[0].targetValue, LevelLimits::MAX_VALUE);
    EXPECT_FALSE(StepTargetValue(m, 0, 1)) << "already at the top";
    // The most negative step there is: a plain 32-bit sum with a negative start value would wrap
    // round to a large positive number.
    EXPECT_TRUE(StepStartValue(m, 0, INT32_MIN));
    EXPECT_EQ(m.routes[0].startValue, -LevelLimits::MAX_VALUE) << "no overflow on the way down";

    // + then - then x then ÷, and round again.
    const Transactions order[] = {Transactions::DEC, Transactions::MUL, Transactions::DIV, Transactions::ADD};
    // Four steps lead from ADD back to ADD, so the gate leaves the loop with the operation it
    // began with, and the operand checks below rely on that.
    for (Transactions t : order) {
        ASSERT_TRUE(NextGateOperation(m, 0));
        EXPECT_EQ(m.gates[0].operation, t);
    }
    // A new gate has operand 1, so one step down gives 0.
    ASSERT_TRUE(StepGateOperand(m, 0, -1));
    EXPECT_EQ(m.gates[0].operand, 0) << "an addition of 0 is allowed";
    // Three steps go from ADD through DEC and MUL to DIV. The operand 0 is carried along and is
    // replaced only when the gate becomes a division.
    ASSERT_TRUE(NextGateOperation(m, 0));
    ASSERT_TRUE(NextGateOperation(m, 0));
    ASSERT_TRUE(NextGateOperation(m, 0));
    EXPECT_EQ(m.gates[0].operation, Transactions::DIV);
    EXPECT_EQ(m.gates[0].operand, 1) << "a division by 0 became one by 1";
    // 1 - 1 would be 0, so the step goes on to -1; the step back up skips 0 in the same way.
    ASSERT_TRUE(StepGateOperand(m, 0, -1));
    EXPECT_EQ(m.gates[0].operand, -1) << "a division steps over 0";
    ASSERT_TRUE(StepGateOperand(m, 0, 1));
    EXPECT_EQ(m.gates[0].operand, 1);
    EXPECT_EQ(CheckLevel(m), "");
}

TEST(EditOperations, UndoAndRedoWalkBackAndForthOverATableOfEdits) {
    struct Edit {
        const char* what;
        std::function<bool(LevelModel&)> apply;
    };
    // The edits build on one another: Gate(0), Start(1) and the coin exist only because earlier
    // entries added them. An entry with two calls still counts as one step of the history.
    const std::vector<Edit> edits = {
        {"add a route", [](LevelModel& m) { return AddRoute(m).has_value(); }},
        {"add a second route", [](LevelModel& m) { return AddRoute(m).has_value(); }},
        {"add a gate", [](LevelModel& m) { return AddGate(m, BOARD_MIDDLE).has_value(); }},
        {"add a wall",
         [](LevelModel& m) {
             return AddWall(m, {6, 4}).has_value();
         }},
        {"add a coin",
         [](LevelModel& m) {
             return AddCoin(m, {-4, 6}).has_value();
         }},
        {"move the gate",
         [](LevelModel& m) {
             return MovePiece(m, Gate(0), {2, -3});
         }},
        {"move a start pad",
         [](LevelModel& m) {
             return MovePiece(m, Start(1), {-6, -10});
         }},
        {"turn the wall", [](LevelModel& m) { return TurnPiece(m, Wall(0)); }},
        {"turn the gate twice", [](LevelModel& m) { return TurnPiece(m, Gate(0)) && TurnPiece(m, Gate(0)); }},
        {"make the gate multiply",
         [](LevelModel& m) { return NextGateOperation(m, 0) && NextGateOperation(m, 0); }},
        {"raise its operand", [](LevelModel& m) { return StepGateOperand(m, 0, 2); }},
        {"widen it", [](LevelModel& m) { return StepGateWidth(m, 0, 2); }},
        {"shorten the wall", [](LevelModel& m) { return StepWallLength(m, 0, -3); }},
        {"set the numbers",
         [](LevelModel& m) { return StepStartValue(m, 0, 2) && StepTargetValue(m, 0, 7); }},
        {"recolour a route", [](LevelModel& m) { return NextRouteColor(m, 1); }},
        {"rename", [](LevelModel& m) { return Rename(m, "  Triple trouble "); }},
        {"delete the coin",
         [](LevelModel& m) {
             return DeletePiece(m, {PieceKind::Coin, 0});
         }},
        {"delete the first route", [](LevelModel& m) { return DeletePiece(m, Start(0)); }},
    };
    LevelModel model;
    EditHistory history;
    // states[i] is the model after i edits, with the empty level at 0, so the 18 edits give 19
    // states.
    std::vector<LevelModel> states = {model};
    for (const Edit& e : edits) {
        const LevelModel before = model;
        ASSERT_TRUE(e.apply(model)) << e.what;
        // An edit that changed nothing would make its undo check pass without proving anything.
        ASSERT_NE(model, before) << e.what;
        ASSERT_EQ(CheckLevel(model), "") << e.what;
        // The history takes the state before the edit, and only after the edit has succeeded;
        // recording a refused edit would add an undo step that does nothing.
        history.Record(before);
        states.push_back(model);
    }
    EXPECT_EQ(model.name, "Triple trouble") << "names are trimmed";

    // i is the number of edits still applied, so undoing edit i - 1 must give states[i - 1].
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(history.Undo(model)) << "undo of " << edits[i - 1].what;
        EXPECT_EQ(model, states[i - 1]) << "undo of " << edits[i - 1].what;
    }
    EXPECT_FALSE(history.Undo(model)) << "nothing before the first edit";
    EXPECT_EQ(model, states.front());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history.Redo(model)) << "redo of " << edits[i - 1].what;
        EXPECT_EQ(model, states[i]) << "redo of " << edits[i - 1].what;
    }
    EXPECT_FALSE(history.Redo(model)) << "nothing after the last edit";

    // Back three, then a new edit: what was undone cannot be redone any more.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(history.Undo(model));
    // Three undos from states[18] lead to states[15], the level just before the rename in the
    // table.
    const LevelModel before = model;
    ASSERT_TRUE(Rename(model, "Another"));
    history.Record(before);
    EXPECT_FALSE(history.CanRedo());
    ASSERT_TRUE(history.Undo(model));
    // 19 - 4 is 15: undoing the new edit returns to the state it branched from, not to one of the
    // undone states.
    EXPECT_EQ(model, states[states.size() - 4]);
}

TEST(EditOperations, TheHistoryForgetsItsOldestEditsPastItsLimit) {
    LevelModel model;
    EditHistory history;
    ASSERT_TRUE(AddRoute(model));
    // The target value goes up by one each time and so marks which edit a state belongs to. LIMIT
    // + 10 steps must stay below MAX_VALUE, or a step would return false.
    for (size_t i = 0; i < EditHistory::LIMIT + 10; ++i) {
        const LevelModel before = model;
        ASSERT_TRUE(StepTargetValue(model, 0, 1));
        history.Record(before);
    }
    size_t undone = 0;
    while (history.Undo(model)) ++undone;
    EXPECT_EQ(undone, EditHistory::LIMIT);
    // A new route's target is 2. The ten oldest records are dropped, so the earliest state that
    // can be reached is the one after ten edits, with target 12.
    EXPECT_EQ(model.routes[0].targetValue, 2 + 10);
}

TEST(LevelModel, FootprintsTurnAsTheEngineTurnsObjects) {
    LevelModel m;
    m.walls.push_back({{0, 0}, 8, 0});
    Footprint f = FootprintOf(m, Wall(0));
    // Length 8 is in half-unit steps, so the wall is 4 units long and reaches 2 units from its
    // centre; 1.9 lies just inside.
    EXPECT_TRUE(f.Contains({0, 1.9f})) << "a wall of turn 0 runs along z";
    EXPECT_FALSE(f.Contains({1.9f, 0}));
    m.walls[0].turn = 2;
    // The footprint is a separate value that does not follow the model, so it is fetched again
    // after each turn.
    f = FootprintOf(m, Wall(0));
    EXPECT_TRUE(f.Contains({1.9f, 0})) << "turned a quarter, across the board";
    m.walls[0].turn = 1;
    f = FootprintOf(m, Wall(0));
    // A yaw of 45 degrees turns forward (+z) towards +x.
    EXPECT_TRUE(f.Contains({1.3f, 1.3f}));
    // The point (1.3, 1.3) is about 1.84 from the centre, within the 2-unit reach. Its mirror
    // image tells the two directions of turning apart, which a quarter turn could not.
    EXPECT_FALSE(f.Contains({-1.3f, 1.3f}));
}

TEST(LevelModel, PickingPrefersThePadOverTheGateItStandsOn) {
    LevelModel m;
    ASSERT_TRUE(AddRoute(m));
    // Pushed straight into the list, since AddGate would look for a free spot and not share the
    // pad's.
    m.gates.push_back({m.routes[0].start, Transactions::ADD, 1, 6, 0});
    const np::Vec3 at = WorldOf(m.routes[0].start);
    std::optional<PieceRef> hit = PieceAt(m, {at.x + 0.3f, at.z});
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, Start(0));
    // The pad reaches 0.8 from its centre and the gate, 6 steps wide, reaches 1.5, so 1.3 hits the
    // gate alone while 0.3 lies on both.
    hit = PieceAt(m, {at.x + 1.3f, at.z});
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, Gate(0)) << "beyond the pad the gate is hit";
    EXPECT_FALSE(PieceAt(m, {at.x, at.z + 3}));
}
