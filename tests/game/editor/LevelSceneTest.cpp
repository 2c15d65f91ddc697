// The scene file of a level made in the editor: written in the shipped levels' template form, read back
// into the same model, and refused when it was edited by hand into something the editor does not make.
#include "game/editor/LevelScene.h"
#include "game/editor/EditOperations.h"

#include <gtest/gtest.h>

#include <string>

using namespace game::editor;
using game::LineColor;
using game::Transactions;

namespace {

// Takes a level from LevelModel to scene JSON and back, then checks the form of the JSON and the
// messages for altered files. This sample feeds nearly all of it, and the tests search the written
// text for its numbers: a grid step is half a unit, so the gate at (-4, -3) appears as [-2, 0.1,
// -1.5] and its width of 7 as 3.5. Changing a value here means changing those searches too.
// Reading gives a ReadLevel, which holds a level on success and otherwise an error that starts
// with the file's name.
LevelModel Sample() {
    LevelModel m;
    // The quotes force the writer to escape the name and the reader to undo it.
    m.name = "Gates \"and\" walls";
    m.routes.push_back({LineColor::RED, {-6, -12}, {6, 12}, 5, 18});
    // This route ends one step further up than the first, at z 13, which is where its target
    // number no longer fits above the pad.
    m.routes.push_back({LineColor::BLUE, {6, -12}, {-6, 13}, -2, 0});
    m.gates.push_back({{-4, -3}, Transactions::DEC, 2, 7, 0});
    m.gates.push_back({{4, 5}, Transactions::DIV, -3, 3, 1});
    m.walls.push_back({{0, 0}, 6, 2});
    m.coins.push_back({{2, -8}});
    m.coins.push_back({{0, 2}});
    return m;
}

// The saved text with one piece of it replaced.
std::string Edited(const std::string& text, const std::string& from, const std::string& to) {
    // Only the first match is replaced. A gate's width is written for both its sprite and its
    // collider, so changing one match makes the two disagree.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // EXPECT_NE does not leave the function, and substr would throw at npos. The unchanged text is
    // returned instead, so the case also fails for being read as a good level.
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

} // namespace

TEST(LevelScene, ASavedLevelReadsBackAsTheSameLevel) {
    const LevelModel m = Sample();
    // Reading checks the level, so an unsound sample would fail below for a reason that has
    // nothing to do with the round trip.
    ASSERT_EQ(CheckLevel(m), "");
    const std::string text = LevelSceneText(m, SceneUse::Shipped);
    ReadLevel back = ReadLevelScene(text, "level.json");
    // Stops the test here on failure, because the next line dereferences the optional level.
    ASSERT_TRUE(back.level) << back.error;
    EXPECT_EQ(*back.level, m);
    // An unfinished level (no route yet) saves and reads too.
    LevelModel empty;
    back = ReadLevelScene(LevelSceneText(empty, SceneUse::Shipped), "empty.json");
    ASSERT_TRUE(back.level) << back.error;
    EXPECT_EQ(*back.level, empty);
}

TEST(LevelScene, TheSceneIsTheShippedLevelsTemplateForm) {
    const nlohmann::ordered_json s = LevelSceneJson(Sample(), SceneUse::Shipped);
    ASSERT_EQ(s["objects"].size(), 1u + 2 + 2 + 1 + 1 + 1);
    EXPECT_EQ(s["objects"].front()["template"], "levelStage") << "the stage first";
    EXPECT_EQ(s["objects"].back()["template"], "levelPanels") << "the panels last";
    // Pieces follow the stage in the order of the model's lists: the routes are at 1 and 2 and the
    // second gate is at 4.
    const auto& route = s["objects"][1];
    EXPECT_EQ(route["template"], "route");
    EXPECT_EQ(route["overrides"]["route"]["DrawManager"]["lineColor"], "RED");
    EXPECT_EQ(route["overrides"]["end"]["transform"]["position"],
              nlohmann::ordered_json::array({3.0, 0.1, 6.0}));
    // The end pad at step 12 is at z 6, and the number stands 1.2 above it at 7.2.
    EXPECT_EQ(route["overrides"]["target"]["transform"]["position"][2], 7.2)
        << "the target number above the pad";
    // The second route's pad is at step 13, z 6.5, so its number goes 1.2 the other way, to 5.3.
    EXPECT_EQ(s["objects"][2]["overrides"]["target"]["transform"]["position"][2], 5.3)
        << "below it where the board ends";
    const auto& gate = s["objects"][4];
    // The name joins the operation's sign, here the two UTF-8 bytes of ÷, and the operand.
    EXPECT_EQ(gate["name"], "Gate \xC3\xB7-3");
    // A turn counts steps of 45 degrees about the upright axis, so turn 1 is written as 45.
    EXPECT_EQ(gate["transform"]["rotation"], nlohmann::ordered_json::array({0, 45.0, 0}));
    const std::string text = s.dump();
    EXPECT_EQ(text.find("PlayedLevel"), std::string::npos) << "a shipped level leads on through the game";
    EXPECT_EQ(text.find("enabled"), std::string::npos);

    // dump() without an indent writes no blanks between tokens, so the strings searched for below
    // have none either.
    const std::string played = LevelSceneJson(Sample(), SceneUse::PlayFromEditor).dump();
    EXPECT_NE(played.find("\"GameManager\":{\"enabled\":false}"), std::string::npos);
    EXPECT_NE(played.find("Back to editor"), std::string::npos);
    EXPECT_NE(played.find("\"coinPanel\":{\"active\":false}"), std::string::npos);
}

TEST(LevelScene, FilesEditedIntoWhatTheEditorDoesNotMakeAreRefused) {
    // Each case changes one thing in this good text, so the message can only be about that change.
    const std::string text = LevelSceneText(Sample(), SceneUse::Shipped);
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    // The position cases show how the checks differ: -2.1 is not a multiple of half a unit and
    // fails as off the grid, while -20 is on the grid and is refused only for lying outside the
    // board. Replacing the stage with levelPanels gives two copies of the panels, and that is what
    // gets reported.
    const Case cases[] = {
        {"not JSON", "{\"name\": ", "not a scene file"},
        {"cut short", text.substr(0, text.size() / 2), "not a scene file"},
        {"a list", "[]", "expected a scene"},
        {"an unknown top-level member", Edited(text, "\"objects\"", "\"extra\": 1, \"objects\""),
         "\"extra\""},
        {"a position off the grid", Edited(text, "[-2, 0.1, -1.5]", "[-2.1, 0.1, -1.5]"), "grid"},
        {"a piece off the board", Edited(text, "[-2, 0.1, -1.5]", "[-20, 0.1, -1.5]"),
         "gate 1 is off the board"},
        {"a piece below the board", Edited(text, "[-2, 0.1, -1.5]", "[-2, -3, -1.5]"), "height 0.1"},
        {"a component slipped into a copy",
         Edited(text, "\"template\": \"route\",", "\"template\": \"route\", \"components\": [],"),
         "\"components\""},
        {"an object of its own",
         Edited(text, "{\"id\": \"stage\"", "{\"id\": \"x\", \"components\": []}, {\"id\": \"stage\""),
         "only copies of templates"},
        {"another template", Edited(text, "\"template\": \"wall\"", "\"template\": \"tutorial\""),
         "tutorial"},
        {"a file reference", Edited(text, "\"levelStage\"", "\"../../etc/passwd\""), "does not place copies"},
        {"an unknown colour", Edited(text, "\"RED\"", "\"PINK\""), "expected one of YELLOW"},
        {"a huge number", Edited(text, "\"targetValue\": 18", "\"targetValue\": 1e30"), "whole number"},
        {"a number past the limit", Edited(text, "\"targetValue\": 18", "\"targetValue\": 123456"),
         "from -9999"},
        {"a division by zero", Edited(text, "\"gateValue\": -3", "\"gateValue\": 0"), "divides by 0"},
        {"a gate whose sprite and collider differ", Edited(text, "[3.5, 0.75]", "[3, 0.75]"),
         "different widths"},
        {"a crooked turn", Edited(text, "[0, 45, 0]", "[0, 30, 0]"), "45, 90 or 135"},
        {"a level without its stage", Edited(text, "\"levelStage\"", "\"levelPanels\""), "second copy"},
        {"a name that is not text", Edited(text, "\"name\": \"Gates \\\"and\\\" walls\"", "\"name\": 5"),
         "field \"name\""},
    };
    for (const Case& c : cases) {
        const ReadLevel r = ReadLevelScene(c.text, "mine.json");
        EXPECT_FALSE(r.level) << c.what;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
        // rfind with position 0 can match only at the start, so this checks the prefix.
        EXPECT_EQ(r.error.rfind("mine.json: ", 0), 0u) << c.what << ": names the file: " << r.error;
    }
    LevelModel crowded;
    ASSERT_TRUE(AddRoute(crowded));
    // Every coin asks for the same spot; AddCoin finds a free one for each until the level holds
    // its full 24.
    for (int i = 0; i < LevelLimits::MAX_COINS; ++i) ASSERT_TRUE(AddCoin(crowded, {0, 0}));
    std::string many = LevelSceneText(crowded, SceneUse::Shipped);
    // The 25th coin is spliced in as text, so it is the reader's own count that is tested and not
    // AddCoin's.
    many = Edited(many, "{\"id\": \"coin1\"",
                  "{\"id\": \"extra\", \"template\": \"coin\", \"transform\": {\"position\": [0, 0.1, 0]}}, "
                  "{\"id\": \"coin1\"");
    const ReadLevel r = ReadLevelScene(many, "crowded.json");
    EXPECT_FALSE(r.level);
    EXPECT_NE(r.error.find("more than 24 coins"), std::string::npos) << r.error;
}
