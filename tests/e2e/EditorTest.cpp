// The level editor played as a person uses it, through the same frame loop as the game: levels built
// with the editor's operations save to the shelf, read back and play the same; the editor scene is
// driven by taps and drags on its buttons and its board; a played level returns to the editor and keeps
// the player's progress and coins as they were; shared levels open from their code and refuse bad
// ones; and a level saved by the editor, copied into an assets folder, plays as a shipped level.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Views.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/editor/EditOperations.h"
#include "game/editor/EditorSession.h"
#include "game/editor/LevelEditor.h"
#include "game/editor/LevelScene.h"
#include "game/editor/ShareCode.h"
#include "game/editor/SharePanel.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/Scriptable.h"
#include "game/layout/LayoutCheck.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/Mover.h"
#include "game/services/Services.h"
#include "game/services/SocialSdkInit.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace game::editor;

constexpr float FRAME = 1 / 60.0f;
const np::Vec2 SCREEN{540, 960};

// Raised by the handler below, which SetUp attaches to the win event. Draw compares it before and
// after a stroke, so several wins in one test are told apart.
int g_wins = 0;
void CountWin() {
    ++g_wins;
}

// One route from the bottom to the top through a wide +3 gate, with a coin on the way: 1 + 3 = 4.
LevelModel GateLevel() {
    // The steps are relative to what the editor puts down: a new route has target 2 and a new gate
    // adds 1, so two steps each give target 4 and a +3 gate. The gate and the coin lie on the
    // straight line from start to end, so StraightUp passes both.
    LevelModel m;
    // EXPECT and not ASSERT, here and below: ASSERT returns without a value and compiles only in a
    // void function.
    EXPECT_TRUE(AddRoute(m));
    EXPECT_TRUE(StepTargetValue(m, 0, 2));
    EXPECT_TRUE(AddGate(m, BOARD_MIDDLE));
    EXPECT_TRUE(StepGateOperand(m, 0, 2));
    EXPECT_TRUE(StepGateWidth(m, 0, 5));
    EXPECT_TRUE(AddCoin(m, {0, 4}));
    EXPECT_TRUE(Rename(m, "Plus three"));
    return m;
}

// Runs a whole game per test over a store in memory and a temporary data folder, moved on by
// stepping frames by hand. The session, services, events, log and active store are shared by the
// process, so SetUp clears them before it builds anything.
struct Editor : ::testing::Test {
    np::MemoryStore store;
    std::filesystem::path folder;
    std::unique_ptr<app::Game> game;
    std::unique_ptr<np::Runtime> rt;
    np::Input* input = nullptr;

    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("numpaths-editor-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        game::EventManager::Clear();
        game::Scriptable::Clear();
        game::Services::Reset();
        // Has to come before the shelf is opened below: saved levels are expected in the "levels"
        // folder under this one.
        game::Services::SetDataFolder(folder);
        game::SocialSdkInit::isSocialSdkInited = false;
        game::DevGameManager::GAME_END = false;
        EditorSession::Reset();
        np::Log::Clear();
        // Made active before the game is built, so loading already works on the memory store.
        np::PreferenceStore::SetActive(&store);
        game = std::make_unique<app::Game>();
        rt = std::make_unique<np::Runtime>();
        app::Game::AddSystems(*rt);
        // A relative path, so the tests have to be started from the folder that holds assets.
        game->LoadAssets(*rt, "assets");
        EditorSession::Get().SetShelf(app::OpenPlatformShelf());
        // A borrowed pointer into the runtime; a test that replaces the runtime has to fetch it
        // again.
        input = rt->GetSystem<np::Input>();
        // A fixed size makes layouts and projected points the same on each machine.
        input->SetScreenSize(SCREEN);
        g_wins = 0;
        game::EventManager::SetWin.Attach(&CountWin);
    }
    void TearDown() override {
        // A feeder set by Draw holds a raw pointer to the runtime, so it is dropped before the
        // runtime goes.
        input->SetFeeder({});
        rt->Shutdown();
        // The runtime is destroyed before the game that loaded its assets.
        rt.reset();
        game.reset();
        EditorSession::Reset();
        game::EventManager::Clear();
        game::Scriptable::Clear();
        game::Services::Reset();
        game::DevGameManager::GAME_END = false;
        // The active store is a member of this fixture; left in place, the pointer would dangle
        // once the test object is gone.
        np::PreferenceStore::SetActive(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    EditorSession& Session() { return EditorSession::Get(); }
    int Scene() const { return rt->ActiveScene().BuildIndex(); }
    // Asks before each step, so a condition that already holds costs no frame, and once more after
    // the last. The seconds are frames of game time, not of the clock: 2 is about 120 steps,
    // however fast they run.
    bool StepUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < int(seconds / FRAME); ++i) {
            if (done()) return true;
            rt->Step(FRAME);
        }
        return done();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Step(FRAME);
    }
    // Gives the first match that is active along with its parents, so null means hidden as well as
    // absent. The tests use this to see whether a panel is open.
    np::SceneObject* Named(const std::string& name) const {
        for (np::SceneObject* o : rt->Objects())
            if (o->name == name && o->ActiveInHierarchy()) return o;
        return nullptr;
    }
    template <class T>
    T* Find() const {
        return rt->FindComponent<T>();
    }
    np::Vec2 OnScreen(np::Vec2 board) const {
        np::Camera* camera = np::Camera::Main(*rt);
        // A board point's second coordinate is world z: (2, 3) becomes world (2, 0.1, 3) before
        // the camera projects it.
        return np::Vec2(camera->WorldToScreen({board.x, 0.1f, board.y}));
    }
    np::Vec2 OnScreen(GridPoint p) const {
        const np::Vec3 w = WorldOf(p);
        return OnScreen(np::Vec2(w.x, w.z));
    }
    // The active object of this name under another (a row's button).
    np::SceneObject* NamedIn(const std::string& parent, const std::string& name) const {
        return Under(Named(parent), name);
    }
    np::SceneObject* Under(np::SceneObject* p, const std::string& name) const {
        if (!p) return nullptr;
        // Walks up from each object to see whether it meets the parent, so deeper descendants
        // count as well as direct children.
        for (np::SceneObject* o : rt->Objects())
            for (const np::Transform* t = &o->GetTransform(); t; t = t->Parent())
                if (&t->Object() == p && o->name == name && o->ActiveInHierarchy()) return o;
        return nullptr;
    }
    // A real tap on a UI button, once the button is the one under the finger.
    void Tap(const std::string& name) { TapObject(Named(name), name); }
    void TapIn(const std::string& parent, const std::string& name) {
        TapObject(NamedIn(parent, name), parent + "/" + name);
    }
    void TapObject(np::SceneObject* o, const std::string& name) {
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(o, nullptr) << name;
        np::UISystem& ui = *rt->GetSystem<np::UISystem>();
        const np::Vec2 at = np::UISystem::LayoutOf(*o, SCREEN).Center();
        // Waits until the UI would give a press at this point to this very button, since one
        // covered by something else would not get the tap. The limit is five seconds of game time.
        ASSERT_TRUE(StepUntil([&] { return ui.ButtonAt(at) == o->GetComponent<np::Button>(); }, 5))
            << name << " never became tappable";
        input->SetPointerPosition(at);
        // Press and release fall in separate frames, so the game sees the button go down and then
        // up.
        input->SetButton(0, true);
        rt->Step(FRAME);
        input->SetButton(0, false);
        rt->Step(FRAME);
    }
    // A press, a drag in small steps and a release, in screen pixels.
    void Drag(np::Vec2 from, np::Vec2 to) {
        input->SetPointerPosition(from);
        input->SetButton(0, true);
        rt->Step(FRAME);
        const int steps = 12;
        // Each place is worked out from the start point, so rounding does not add up: a drag of
        // 120 pixels moves 10 a frame, and the twelfth step lands on the target.
        for (int k = 1; k <= steps; ++k) {
            input->SetPointerPosition(from + (to - from) * (float(k) / steps));
            rt->Step(FRAME);
        }
        input->SetButton(0, false);
        rt->Step(FRAME);
    }
    // Draws a route's path through board points, a third of a unit a frame, then waits for the movers:
    // the frame of the win (0 when it was not won).
    int64_t Draw(const std::vector<np::Vec2>& points, float settleSeconds = 8) {
        // Builds an input script with one event a frame, beginning at frame 5, and plays it
        // through the input's feeder. It then takes the feeder away and steps on until the win
        // counter rises or the settle time is over.
        np::InputScript s;
        int frame = 5;
        auto add = [&](const char* kind, np::Vec2 p) {
            np::ScriptEvent e;
            e.frame = frame++;
            e.pointer = kind;
            // World coordinates are turned into pixels only when the event plays, by the camera of
            // that moment, so the stroke follows the board wherever it is shown.
            e.position.isWorld = true;
            e.position.world = p;
            s.events.push_back(e);
        };
        add("down", points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            const np::Vec2 a = points[i - 1], b = points[i];
            // Rounded up so that no move is longer than 0.35: a segment of 11.5 gives 33 moves of
            // about 0.348. The lower bound of 1 gives two equal points one move as well.
            const int n = std::max(1, int(std::ceil(glm::length(b - a) / 0.35f)));
            for (int k = 1; k <= n; ++k) add("move", a + (b - a) * (float(k) / float(n)));
        }
        add("up", points.back());
        // Taken before the stroke begins, so a win that comes while it is still being drawn
        // counts.
        const int before = g_wins;
        np::Runtime* r = rt.get();
        // Shared, because the feeder and the wait below must look at the same player; a copy in
        // the feeder would advance while the one asked here never finished.
        auto player = std::make_shared<np::ScriptPlayer>(s, [r](np::Vec3 world) -> std::optional<np::Vec2> {
            np::Camera* camera = np::Camera::Main(*r);
            // Without a camera a world point has no place on the screen, and an empty result says
            // so.
            if (!camera) return std::nullopt;
            return np::Vec2(camera->WorldToScreen(world));
        });
        input->SetFeeder([player](np::Input& in) { (*player)(in); });
        StepUntil([&] { return player->Finished(); }, 30);
        // Hands the pointer back, so the taps that follow are not mixed with a script.
        input->SetFeeder({});
        if (!StepUntil([&] { return g_wins > before; }, settleSeconds)) return 0;
        return rt->time.frameCount;
    }
    // Gives just the two ends, as (x, z) pairs that Draw fills in. It wins only levels whose gates
    // lie on that line.
    std::vector<np::Vec2> StraightUp(const LevelModel& m, int route = 0) const {
        const np::Vec3 a = WorldOf(m.routes[size_t(route)].start), b = WorldOf(m.routes[size_t(route)].end);
        return {{a.x, a.z}, {b.x, b.z}};
    }
    int MoverValue() const {
        // Reads the first mover found, which is enough for levels with one route; -1 means there
        // is none.
        const game::Mover* mover = Find<game::Mover>();
        return mover ? mover->value : -1;
    }
    void OpenEditorScene() {
        ASSERT_TRUE(OpenEditor(*rt));
        // Leaves two frames for the scene change to take effect before the index is read.
        Frames(2);
        ASSERT_EQ(Scene(), Session().editorScene);
    }
};

} // namespace

TEST_F(Editor, ALevelBuiltWithTheEditorsOperationsSavesReloadsAndPlaysIdentically) {
    const LevelModel built = GateLevel();
    // An empty text means no objection; otherwise it holds the reason.
    ASSERT_EQ(CheckPlayable(built), "");
    // Put into the session before the scene opens, so the editor comes up with this level on its
    // board.
    Session().model = built;
    OpenEditorScene();
    Find<LevelEditor>()->Save();
    ASSERT_EQ(Session().savedId, "plus-three") << "the file is named by the editor from the level's name";
    const std::filesystem::path file = folder / "levels" / "plus-three.json";
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "saved beside the run's data, not the user's";

    std::string error;
    const std::optional<std::string> text = Session().Shelf()->Read("plus-three", error);
    ASSERT_TRUE(text) << error;
    const ReadLevel back = ReadLevelScene(*text, file.string());
    ASSERT_TRUE(back.level) << back.error;
    // Compares the whole model, so a field lost in writing or reading fails here even if play
    // would not show it.
    EXPECT_EQ(*back.level, built);

    // Both play the same: won by the same stroke, in the same frame of the run, with the same number.
    std::vector<int64_t> wonAfter;
    std::vector<int> values;
    for (const LevelModel& level : {built, *back.level}) {
        ASSERT_TRUE(PlayLevel(*rt, level, SceneUse::PlayFromEditor));
        Frames(2);
        ASSERT_EQ(Scene(), Session().playScene);
        // The frame counter runs on through both passes, so each win is measured from its own
        // start: 400 with a start at 100 counts as 300.
        const int64_t start = rt->time.frameCount;
        const int64_t won = Draw(StraightUp(level));
        ASSERT_GT(won, 0) << "the level is won by a line through the gate";
        wonAfter.push_back(won - start);
        values.push_back(MoverValue());
    }
    EXPECT_EQ(wonAfter[0], wonAfter[1]);
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values[1], 4);
    // SetUp emptied the log, so an error found here was logged during this test.
    for (const np::LogEntry& e : np::Log::Entries()) EXPECT_NE(e.level, np::LogLevel::Error) << e.message;
}

TEST_F(Editor, APlayedLevelLeadsBackToTheEditorAndLeavesTheGamesProgressAndCoinsAlone) {
    Session().model = GateLevel();
    // A copy to compare with later, since the session's own model is what play might have changed.
    const LevelModel edited = Session().model;
    OpenEditorScene();
    Tap("Play button");
    Frames(2);
    ASSERT_EQ(Scene(), Session().playScene);
    EXPECT_EQ(Named("Coin counter"), nullptr) << "a player's level counts no coins into the total";
    // Read once the level is loaded and before the stroke, so the comparison below shows only what
    // winning changes.
    const std::string progress = store.GetString("GameData (GameData)");
    ASSERT_GT(Draw(StraightUp(edited)), 0);
    EXPECT_FALSE(store.HasKey("COIN_COUNT")) << "its coin was not added to the player's total";
    EXPECT_TRUE(game::Services::Analytics().Events().empty()) << "nothing reported to analytics";
    EXPECT_EQ(store.GetString("GameData (GameData)"), progress) << "the level counter was not advanced";
    Tap("Next level button");
    Frames(2);
    ASSERT_EQ(Scene(), Session().editorScene)
        << "the win panel's button reads \"Back to editor\" and goes there";
    EXPECT_EQ(Session().model, edited) << "the level as it was";

    // The pause panel's way out leads back too, with time running again.
    Tap("Play button");
    Frames(2);
    ASSERT_EQ(Scene(), Session().playScene);
    Tap("Pause button");
    // Time stands still but frames are still stepped, so the next tap can reach its button during
    // the pause.
    EXPECT_EQ(rt->time.timeScale, 0);
    Tap("Reset progress button");
    Frames(2);
    ASSERT_EQ(Scene(), Session().editorScene);
    EXPECT_EQ(rt->time.timeScale, 1);
    EXPECT_EQ(Session().model, edited);
    EXPECT_FALSE(store.HasKey("FirstLaunch")) << "the button that reads \"Back to editor\" reset nothing";
}

TEST_F(Editor, TheEditorSceneBuildsALevelByTapsAndDragsAndUndoesThem) {
    OpenEditorScene();
    EXPECT_TRUE(Named("Palette"));
    // The board the pieces are checked against is the board the levels are played on.
    const np::SceneObject* board = Named("Board");
    ASSERT_NE(board, nullptr);
    const np::Vec3 centre = board->GetTransform().Position();
    const np::Vec2 size = board->GetComponent<np::SpriteView>()->size;
    // The sprite is measured from its centre, so half the size on each side gives its edges; its
    // height lies along world z.
    EXPECT_NEAR(centre.x - size.x / 2, BoardArea::MIN_X, 1e-3f);
    EXPECT_NEAR(centre.x + size.x / 2, BoardArea::MAX_X, 1e-3f);
    EXPECT_NEAR(centre.z - size.y / 2, BoardArea::MIN_Z, 1e-3f);
    EXPECT_NEAR(centre.z + size.y / 2, BoardArea::MAX_Z, 1e-3f);
    Tap("Add route button");
    ASSERT_EQ(Session().model.routes.size(), 1u);
    EXPECT_TRUE(Named("Route bar")) << "the new route is selected";
    Tap("Target up");
    Tap("Target up");
    // A new route asks for 2, and two presses make it 4.
    EXPECT_EQ(Session().model.routes[0].targetValue, 4);
    Tap("Route done button");
    EXPECT_TRUE(Named("Palette"));

    // Drag the end pad two units to the right: it lands on the grid.
    const GridPoint end = Session().model.routes[0].end;
    // Four grid steps are two world units, half a unit each. The exact comparison below also shows
    // that the drop snapped to the grid.
    Drag(OnScreen(end), OnScreen(GridPoint{end.x + 4, end.z}));
    EXPECT_EQ(Session().model.routes[0].end, (GridPoint{end.x + 4, end.z}));
    // The drag also selected the piece, down to which end of the route was held, though Done had
    // cleared the selection before.
    EXPECT_EQ(*Session().selection, (PieceRef{PieceKind::Route, 0, RoutePart::End}));
    // Off the board it stops at the edge.
    Drag(OnScreen(Session().model.routes[0].end), OnScreen(np::Vec2(9, 5.5f)));
    EXPECT_EQ(CheckLevel(Session().model), "");
    // The pad's rim has to stay on the board, not just its centre, hence the added radius.
    EXPECT_LE(WorldOf(Session().model.routes[0].end).x + PAD_RADIUS, BoardArea::MAX_X);

    Tap("Route done button");
    Tap("Add gate button");
    ASSERT_EQ(Session().model.gates.size(), 1u);
    Tap("Operation button");
    Tap("Number up");
    // One press turns the new gate from adding to subtracting, and the other raises its number
    // from 1 to 2.
    EXPECT_EQ(Session().model.gates[0].operation, game::Transactions::DEC);
    EXPECT_EQ(Session().model.gates[0].operand, 2);
    Tap("Turn gate button");
    EXPECT_EQ(Session().model.gates[0].turn, 1);

    const LevelModel full = Session().model;
    // Takes back the turn, the number and the operation, in that order. Adding the gate was a
    // fourth edit and stays, so index 0 is still valid below.
    for (int i = 0; i < 3; ++i) Tap("Undo button");
    EXPECT_EQ(Session().model.gates[0].operation, game::Transactions::ADD) << "three edits back";
    EXPECT_EQ(Session().model.gates[0].turn, 0);
    for (int i = 0; i < 3; ++i) Tap("Redo button");
    EXPECT_EQ(Session().model, full);

    Tap("Delete gate button");
    EXPECT_TRUE(Session().model.gates.empty());
    Tap("Undo button");
    // The gate has to come back with its operation, number and turn, not as a fresh one.
    EXPECT_EQ(Session().model, full);

    // Unsaved work goes only at a second press of New.
    Tap("New button");
    EXPECT_EQ(Session().model, full);
    EXPECT_NE(Named("Status")->GetComponent<np::TextLabel>()->text.find("press New again"),
              std::string::npos);
    Tap("New button");
    // Equal to a default model: the name is back to its default as well as the pieces gone.
    EXPECT_EQ(Session().model, LevelModel{});
    for (const np::LogEntry& e : np::Log::Entries()) EXPECT_NE(e.level, np::LogLevel::Error) << e.message;
}

TEST_F(Editor, NamingTheLevelTakesTypedTextAndCancelKeepsTheOldName) {
    OpenEditorScene();
    Tap("Name field");
    ASSERT_TRUE(input->TextEntryOpen());
    // Eight backspaces clear the default name "My level", which has eight characters, before the
    // new one is typed.
    input->TypeText("\b\b\b\b\b\b\b\bFirst steps");
    Frames(1);
    EXPECT_EQ(input->EntryText(), "First steps");
    Tap("OK button");
    EXPECT_EQ(Session().model.name, "First steps");
    EXPECT_FALSE(input->TextEntryOpen());
    Tap("Name field");
    // The escape character, which cancels the entry.
    input->TypeText("\x1b");
    Frames(2);
    EXPECT_FALSE(input->TextEntryOpen());
    EXPECT_EQ(Session().model.name, "First steps");
    // One undo reaches past the cancelled entry to the rename, so cancelling left no step in the
    // history.
    Tap("Undo button");
    EXPECT_EQ(Session().model.name, "My level") << "a rename is an edit like any other";
}

TEST_F(Editor, MyLevelsOpensPlaysRenamesAndDeletesSavedLevels) {
    LevelModel a = GateLevel(), b = GateLevel();
    ASSERT_TRUE(Rename(b, "Another"));
    std::string error;
    ASSERT_TRUE(Session().Shelf()->Write("plus-three", LevelSceneText(a, SceneUse::Shipped), error));
    ASSERT_TRUE(Session().Shelf()->Write("another", LevelSceneText(b, SceneUse::Shipped), error));
    // Text cut off in the middle: a file that cannot be read has to be listed, so that the player
    // can delete it.
    ASSERT_TRUE(Session().Shelf()->Write("broken", "{\"name\": \"half a le", error));
    OpenEditorScene();
    Tap("My levels button");
    ASSERT_TRUE(Named("My levels panel"));
    std::vector<std::string> names;
    // Rows without a level are hidden, so Named gives null for them and they add no name.
    for (int r = 1; r <= 5; ++r)
        if (np::SceneObject* row = Named("Row " + std::to_string(r)))
            names.push_back(row->GetTransform().Children()[0]->Object().GetComponent<np::TextLabel>()->text);
    // Not the order of the file ids, by which "broken" would come before "plus-three".
    EXPECT_EQ(names, (std::vector<std::string>{"Another", "Plus three", "broken (cannot be read)"}));

    auto text = [&](const std::string& row, const std::string& child) {
        np::SceneObject* o = NamedIn(row, child);
        // A missing row gives this text, so the comparison fails with something readable where a
        // null pointer would crash.
        return o ? o->GetComponent<np::TextLabel>()->text : std::string("(none)");
    };

    TapIn("Row 1", "Rename button");
    ASSERT_TRUE(input->TextEntryOpen());
    EXPECT_EQ(input->EntryText(), "Another");
    // The line break at the end confirms the entry, as the OK button does.
    input->ReplaceEntryText("Renamed\n");
    Frames(2);
    EXPECT_FALSE(input->TextEntryOpen());
    const std::optional<std::string> renamed = Session().Shelf()->Read("another", error);
    ASSERT_TRUE(renamed) << error;
    EXPECT_EQ(ReadLevelScene(*renamed, "another").level->name, "Renamed") << "kept under the same file";
    // The list is put in order again after the rename: "Renamed" comes after "Plus three", so from
    // here on row 1 is the file plus-three and row 2 the file another.
    EXPECT_EQ(text("Row 2", "Name"), "Renamed");

    TapIn("Row 3", "Delete button");
    np::SceneObject* deleteLabel = Under(NamedIn("Row 3", "Delete button"), "Label");
    ASSERT_NE(deleteLabel, nullptr);
    EXPECT_EQ(deleteLabel->GetComponent<np::TextLabel>()->text, "Sure?") << "a delete asks once more";
    // The first press changed only the label; the file goes at the second.
    EXPECT_TRUE(std::filesystem::exists(folder / "levels" / "broken.json"));
    TapIn("Row 3", "Delete button");
    EXPECT_FALSE(std::filesystem::exists(folder / "levels" / "broken.json"));
    EXPECT_EQ(Named("Row 3"), nullptr);

    TapIn("Row 1", "Open button");
    EXPECT_EQ(Named("My levels panel"), nullptr);
    EXPECT_EQ(Session().model, a);
    EXPECT_EQ(Session().savedId, "plus-three");
    EXPECT_FALSE(Session().history.CanUndo()) << "an opened level starts its own history";

    Tap("My levels button");
    TapIn("Row 2", "Play button");
    Frames(2);
    ASSERT_EQ(Scene(), Session().playScene);
    // Row 2 is the file another, so its new name shows that the level was read again after the
    // rename.
    EXPECT_EQ(Session().played.name, "Renamed");
}

TEST_F(Editor, TheStartPanelOpensTheEditorAndSharedCodesOpenTheirLevelOrSayWhyNot) {
    rt->LoadScene(0);
    // The start-up scene moves on to build index 1 by itself, a little later, so the test waits
    // for it.
    ASSERT_TRUE(StepUntil([&] { return Scene() == 1; }, 2));
    Tap("Editor button");
    Frames(2);
    ASSERT_EQ(Scene(), Session().editorScene);
    EXPECT_FALSE(Named("Start panel")) << "the editor is a scene of its own";

    // The call returns the reason for a refusal, and an empty text when the level opens.
    EXPECT_NE(OpenSharedLevel(*rt, "AAAA"), "") << "a code that is no level";
    // A real code without its first three characters, inside a link: finding the # is not enough,
    // what follows has to decode.
    EXPECT_NE(OpenSharedLevel(*rt, "http://127.0.0.1:8000/#" + EncodeLevel(GateLevel()).substr(3)), "");
    // A scene change asked for by mistake would show only after a step, so it gets two frames
    // before the scene is checked.
    Frames(2);
    EXPECT_EQ(Scene(), Session().editorScene) << "a bad code leaves the game where it was";

    const LevelModel shared = GateLevel();
    ASSERT_EQ(OpenSharedLevel(*rt, "https://example.org/numpaths/#" + EncodeLevel(shared)), "");
    Frames(2);
    ASSERT_EQ(Scene(), Session().playScene);
    EXPECT_EQ(Session().played, shared);
    ASSERT_GT(Draw(StraightUp(shared)), 0);
    Tap("Next level button");
    Frames(3);
    // The button that led back to the editor after a level played from there leads to build index
    // 1 after a shared one.
    EXPECT_EQ(Scene(), 1) << "\"Play the game\" leads into the game's own levels";
}

TEST_F(Editor, CheckAsksTheSolverAndShareGivesALinkOnlyToALevelThatCanBeWon) {
    Session().model = GateLevel();
    OpenEditorScene();
    Tap("Check button");
    np::TextLabel* status = Named("Status")->GetComponent<np::TextLabel>();
    // The two frames of the tap show only this message; the solver's answer comes in the three
    // frames after it.
    EXPECT_EQ(status->text, "Checking\xE2\x80\xA6") << "said before the screen holds still for the solver";
    Frames(3);
    ASSERT_TRUE(Session().check);
    EXPECT_EQ(Session().check->status, CheckResult::Status::Solvable) << Session().check->summary;
    // A search that may match only at position 0, so it tests how the text begins and leaves the
    // difficulty open.
    EXPECT_EQ(status->text.rfind("Solvable. Difficulty ", 0), 0u) << status->text;
    ASSERT_EQ(Session().check->paths.size(), 1u) << "the winning path of the route, for the ghost line";
    EXPECT_GE(Session().check->paths[0].size(), 2u);
    {
        // The ghost line is the in-game hint's own line, laid along the winning path.
        np::RecordingCanvas canvas(SCREEN);
        np::RenderSystem::Of(*rt).DrawFrame(canvas);
        const np::SceneObject* look = nullptr;
        // Searched by hand because Named skips inactive objects, and this one is wanted whether or
        // not it is active.
        for (const np::SceneObject* o : rt->Objects())
            if (o->name == "Look of a ghost line") look = o;
        ASSERT_NE(look, nullptr);
        const np::PolylineView* line = look->GetComponentInChildren<np::PolylineView>(true);
        ASSERT_NE(line, nullptr);
        const std::vector<np::Vec2>& path = Session().check->paths[0];
        ASSERT_EQ(line->Points().size(), path.size());
        EXPECT_NEAR(line->Points().back().x, path.back().x, 1e-4f);
        // A path point is (x, z), so its y is compared with the line's z.
        EXPECT_NEAR(line->Points().back().z, path.back().y, 1e-4f);
        EXPECT_LT(line->color.a, 1.0f) << "faint";
    }

    Tap("Share button");
    ASSERT_TRUE(Named("Share panel")) << "the check is for this very level: no second one";
    const SharePanel* share = Find<SharePanel>();
    EXPECT_EQ(share->code, EncodeLevel(Session().model));
    EXPECT_EQ(share->link, LinkOf(Session().linkBase, share->code));
    // The full way round: the link gives up its code, and the code decodes to the level it was
    // made from.
    EXPECT_EQ(DecodeLevel(CodeOfLink(share->link)).level, Session().model);
    Tap("Close share button");

    // 1 can never become 5 without a gate: no link for that one, and the solver says why.
    Session().model.gates.clear();
    // One step up from the target of 4, while the route still starts at 1.
    ASSERT_TRUE(StepTargetValue(Session().model, 0, 1));
    // The model was changed directly and not through the editor's buttons, so the screen has to be
    // told to follow.
    Find<LevelEditor>()->Refresh();
    // The earlier check was made for another level, so sharing has to ask the solver again, which
    // takes the frames below.
    Tap("Share button");
    Frames(3);
    ASSERT_TRUE(Session().check);
    EXPECT_EQ(Session().check->status, CheckResult::Status::Unsolvable);
    ASSERT_TRUE(Named("Share panel"));
    EXPECT_EQ(share->link, "");
    EXPECT_NE(share->code, "") << "the code is still there to send";
    EXPECT_FALSE(Named("Copy link button")->GetComponent<np::Button>()->interactable);
    EXPECT_EQ(status->text.rfind("Cannot be won: ", 0), 0u) << status->text;
}

TEST_F(Editor, ALevelSavedByTheEditorAndCopiedIntoAnAssetsFolderPlaysAsAShippedLevel) {
    Session().model = GateLevel();
    OpenEditorScene();
    Find<LevelEditor>()->Save();
    const std::filesystem::path saved = folder / "levels" / "plus-three.json";
    ASSERT_TRUE(std::filesystem::is_regular_file(saved));

    // A designer's copy of assets/ with the saved file in scenes/ and in the build list as its first
    // level, before the levels it ships.
    const std::filesystem::path assets = folder / "assets";
    std::filesystem::copy("assets", assets, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(saved, assets / "scenes" / "plus-three.json");
    nlohmann::json build = nlohmann::json::parse(std::ifstream(assets / "build.json"), nullptr, false);
    ASSERT_TRUE(build.is_object());
    nlohmann::json& scenes = build["scenes"];
    ASSERT_TRUE(scenes.is_array());
    // Position 0 stays the start-up scene. The new level takes index 1, and the shipped ones each
    // move up by one.
    scenes.insert(scenes.begin() + 1,
                  nlohmann::json::object({{"name", "Plus three"}, {"file", "scenes/plus-three.json"}}));
    std::ofstream(assets / "build.json") << build.dump(2);

    input->SetFeeder({});
    // The whole game is taken down and built again so that it loads the changed build list. The
    // memory store is kept, and this test has not yet played anything that would write progress to
    // it.
    rt->Shutdown();
    rt.reset();
    game.reset();
    EditorSession::Reset();
    // This also drops the win handler attached in SetUp, so it is attached again below; without
    // that, Draw would never see the win.
    game::EventManager::Clear();
    game = std::make_unique<app::Game>();
    rt = std::make_unique<np::Runtime>();
    app::Game::AddSystems(*rt);
    game->LoadAssets(*rt, assets.string());
    // The old pointer went with the old runtime.
    input = rt->GetSystem<np::Input>();
    input->SetScreenSize(SCREEN);
    game::EventManager::SetWin.Attach(&CountWin);

    rt->LoadScene(0);
    ASSERT_TRUE(StepUntil([&] { return Scene() == 1; }, 2)) << "the start-up scene leads into it as level 1";
    EXPECT_EQ(rt->ActiveScene().Name(), "Plus three");
    ASSERT_GT(Draw(StraightUp(GateLevel())), 0);
    const game::GameManager* manager = Find<game::GameManager>();
    ASSERT_NE(manager, nullptr) << "a shipped level keeps the game's own managers";
    EXPECT_TRUE(manager->isGameCompleted);
    EXPECT_NE(store.GetString("GameData (GameData)").find("\"fakeLevelIndex\":1"), std::string::npos)
        << "its win counts in the game's progress";
    // The level holds one coin and the stroke passes over it, so the total goes from nothing to 1.
    EXPECT_EQ(store.GetInt("COIN_COUNT"), 1) << "and its coin in the player's total";
    for (const np::LogEntry& e : np::Log::Entries()) EXPECT_NE(e.level, np::LogLevel::Error) << e.message;
}

// The editor's own screens go through the layout check the shipped levels do: each bar a selection
// brings up, with the longest line the editor says, at every screen shape, pieces on the board.
TEST_F(Editor, EveryBarOfTheEditorPassesTheLayoutCheckAtEveryScreenShape) {
    LevelModel m = GateLevel();
    ASSERT_TRUE(AddWall(m, {-6, 0}));
    // Steps are relative, so the present value is subtracted: from 1 the step is -9992, which ends
    // at -9991. The gate below goes from 3 by -1002 to -999.
    ASSERT_TRUE(StepStartValue(m, 0, -1 - m.routes[0].startValue - 9990)) << "the widest numbers";
    ASSERT_TRUE(StepGateOperand(m, 0, -999 - m.gates[0].operand));
    Session().model = m;
    OpenEditorScene();
    LevelEditor* editor = Find<LevelEditor>();
    ASSERT_NE(editor, nullptr);
    // With nothing selected the palette shows; the others pick the first piece of each kind, which
    // the level above has to contain.
    const std::optional<PieceRef> selections[] = {
        std::nullopt,
        PieceRef{PieceKind::Route, 0, RoutePart::Start},
        PieceRef{PieceKind::Gate, 0},
        PieceRef{PieceKind::Wall, 0},
        PieceRef{PieceKind::Coin, 0},
    };
    std::string report;
    size_t count = 0;
    for (const game::LayoutShape& shape : game::LayoutShapes()) {
        input->SetScreenSize(shape.size);
        input->SetSafeArea(shape.insets);
        for (const std::optional<PieceRef>& selected : selections) {
            Session().selection = selected;
            // The selection was set directly, so the bar that belongs to it appears only after a
            // refresh.
            editor->Refresh();
            editor->Say("Solvable. Difficulty 10.5: 12 of 120 gate orders win.");
            Frames(3);
            const std::string screen = selected ? "bar of piece kind " + std::to_string(int(selected->kind))
                                                : std::string("palette");
            // Faults are gathered and not asserted one by one, so a single run names each screen
            // and shape that fails.
            for (const game::LayoutFault& f : game::CheckScreen(*rt, "Editor", shape, screen)) {
                report += "\n  " + f.Message();
                ++count;
            }
        }
    }
    EXPECT_EQ(count, 0u) << count << " layout faults:" << report;
}
