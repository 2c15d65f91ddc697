// The shipped levels played the way a player meets them: from an empty store at the start-up scene,
// every puzzle level in order with its recorded solution, the next-level button tapped on each win
// panel, and the loop back to level 3 after the last one. A few plausible wrong lines must not win.
// On the screens of phones and tablets, notches and home bars included, every level shows its whole
// board, keeps its buttons and labels inside the safe area, and is still won by its solution.
#include "app/Game.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/headless/Headless.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/render/Views.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/flow/EventManager.h"
#include "game/flow/Scriptable.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/DrawManager.h"
#include "game/puzzle/Line.h"
#include "game/puzzle/TutorialDrawer.h"
#include "game/services/Services.h"
#include "game/services/SocialSdkInit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr float FRAME = 1 / 60.0f;
const np::Vec2 SCREEN{540, 960};

// The listener attached to SetWin is a plain function with no object to keep a count in, so the
// count is a global. SetUp zeroes it before each test, and Play compares it with its value at the
// start rather than with a fixed number.
int g_wins = 0;
void CountWin() {
    ++g_wins;
}

// Members are destroyed from last to first, so the runtime goes before the game, and both go
// before the store they ran on. TearDown keeps the same order by hand.
struct Levels : ::testing::Test {
    np::MemoryStore store;
    std::filesystem::path folder;
    std::unique_ptr<app::Game> game;
    std::unique_ptr<np::Runtime> rt;
    np::Input* input = nullptr;
    // screen and insets repeat what Input was told, because Tap lays its button out with them.
    // Change them through UseScreen, or taps will aim at the layout of another screen.
    np::Vec2 screen = SCREEN; // what the levels are played on
    np::SafeAreaInsets insets;

    // Clears the process-wide state first, as an earlier test in the same process may have left
    // some behind. The store is made active before the game loads its assets, and CountWin is
    // attached only after EventManager has been cleared. The folder carries the process id so that
    // runs side by side do not share it, and it is emptied first because ids are reused.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("numpaths-levels-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        game::EventManager::Clear();
        game::Scriptable::Clear();
        game::Services::Reset();
        game::Services::SetDataFolder(folder);
        game::SocialSdkInit::isSocialSdkInited = false;
        game::DevGameManager::GAME_END = false;
        np::Log::Clear();
        np::PreferenceStore::SetActive(&store);
        game = std::make_unique<app::Game>();
        rt = std::make_unique<np::Runtime>();
        app::Game::AddSystems(*rt);
        game->LoadAssets(*rt, "assets");
        input = rt->GetSystem<np::Input>();
        input->SetScreenSize(SCREEN);
        g_wins = 0;
        game::EventManager::SetWin.Attach(&CountWin);
    }
    // The feeder goes first, since a script player in it holds a raw pointer to the runtime. The
    // runtime is shut down and destroyed while the game still exists, and the active store is
    // unset before the fixture's own store dies. Passing an error code keeps a failed delete from
    // throwing.
    void TearDown() override {
        input->SetFeeder({});
        rt->Shutdown();
        rt.reset();
        game.reset();
        game::EventManager::Clear();
        game::Scriptable::Clear();
        game::Services::Reset();
        game::DevGameManager::GAME_END = false;
        np::PreferenceStore::SetActive(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    int Scene() const { return rt->ActiveScene().BuildIndex(); }
    // Time here is game time in fixed frames, not clock time: a limit of 2 seconds is about 120
    // steps. The condition is tested before each step, so one that already holds costs no frame,
    // and once more after the last step.
    bool StepUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < int(seconds / FRAME); ++i) {
            if (done()) return true;
            rt->Step(FRAME);
        }
        return done();
    }
    // The main camera is looked up at every call, so the projection stays right after another
    // scene is loaded. Without a camera the point has no screen position. The runtime is held by
    // raw pointer and must outlive the returned function.
    np::WorldToScreen Projection() {
        np::Runtime* r = rt.get();
        return [r](np::Vec3 world) -> std::optional<np::Vec2> {
            np::Camera* camera = np::Camera::Main(*r);
            if (!camera) return std::nullopt;
            return np::Vec2(camera->WorldToScreen(world));
        };
    }
    void UseScreen(np::Vec2 size, np::SafeAreaInsets safeArea = {}) {
        screen = size;
        insets = safeArea;
        input->SetScreenSize(size);
        input->SetSafeArea(safeArea);
    }
    // Plays a script from the next frame on, then waits for the movers: true when the level was won.
    // The script's board points are played on this fixture's screen, whatever screen it was made on.
    bool Play(np::InputScript script, float settleSeconds = 6) {
        // Remembering the count lets one test play many levels. A win that comes while the script
        // is still running counts as well.
        const int before = g_wins;
        script.screen.reset();
        script.safeArea.reset();
        // The feeder and the wait below must see the same player, so it is shared. A player
        // captured by value would advance as a copy, and this one would never report that it had
        // finished.
        auto player = std::make_shared<np::ScriptPlayer>(std::move(script), Projection());
        input->SetFeeder([player](np::Input& in) { (*player)(in); });
        // The 60 seconds are only a ceiling. Its result is ignored, because the win count alone
        // decides what Play returns.
        StepUntil([&] { return player->Finished(); }, 60);
        // Taken out before the wait, so the movers settle without scripted input and a later Tap
        // has the pointer to itself.
        input->SetFeeder({});
        StepUntil([&] { return g_wins > before; }, settleSeconds);
        return g_wins > before;
    }
    np::SceneObject* Named(const std::string& name) const {
        for (np::SceneObject* o : rt->Objects())
            if (o->name == name) return o;
        return nullptr;
    }
    // A real tap on a UI button, once the button is the one under the finger.
    void Tap(const std::string& name) {
        np::SceneObject* o = Named(name);
        ASSERT_NE(o, nullptr) << name;
        np::UISystem& ui = *rt->GetSystem<np::UISystem>();
        // The point is worked out once, before the wait, so the button has to stay where its
        // layout puts it while the frames pass.
        const np::Vec2 at = np::UISystem::LayoutOf(*o, screen, insets).Center();
        ASSERT_TRUE(StepUntil([&] { return ui.ButtonAt(at) == o->GetComponent<np::Button>(); }, 5))
            << name << " never became tappable";
        input->SetPointerPosition(at);
        // Press and release fall in separate frames, so one step sees the button down and the next
        // sees it up. Set both before a single step and the press would be gone by the time the
        // frame ran.
        input->SetButton(0, true);
        rt->Step(FRAME);
        input->SetButton(0, false);
        rt->Step(FRAME);
    }
    // A missing label gives a readable text, so a comparison fails with a message instead of a
    // null pointer being followed.
    std::string LevelLabel() const {
        np::SceneObject* o = Named("Level label");
        const np::TextLabel* t = o ? o->GetComponent<np::TextLabel>() : nullptr;
        return t ? t->text : std::string("(none)");
    }
};

// A drawn stroke through board points, a third of a unit a frame, as a finger would.
np::InputScript Strokes(const std::vector<std::vector<np::Vec2>>& strokes) {
    // Each stroke needs at least one point, as its first and last are read unchecked. The first
    // press waits until frame 5, which leaves the level a few untouched frames.
    np::InputScript s;
    int frame = 5;
    auto add = [&](const char* kind, np::Vec2 p) {
        np::ScriptEvent e;
        e.frame = frame;
        e.pointer = kind;
        // Points are in board units, and the player turns them into pixels through the projection.
        // The same stroke therefore fits any screen size.
        e.position.isWorld = true;
        e.position.world = p;
        s.events.push_back(e);
    };
    for (const auto& stroke : strokes) {
        add("down", stroke.front());
        for (size_t i = 1; i < stroke.size(); ++i) {
            const np::Vec2 a = stroke[i - 1], b = stroke[i];
            // From (-3.5, -2) to (-3.5, 2) is 4 units; 4 / 0.35 is 11.4, rounded up to 12 moves of
            // 0.33. Rounding up keeps each move within 0.35, and the minimum of 1 gives a repeated
            // point one resting frame.
            const int n = std::max(1, int(std::ceil(glm::length(b - a) / 0.35f)));
            for (int k = 1; k <= n; ++k) {
                ++frame;
                add("move", a + (b - a) * (float(k) / float(n)));
            }
        }
        ++frame;
        add("up", stroke.back());
        // Leaves a gap between strokes so that they stay separate. With the two lines of level 64,
        // the first is 13.8 units long and takes 40 moves: down at frame 5, moves at 6 to 45, up
        // at 46, and the second line goes down at 66.
        frame += 20;
    }
    return s;
}

} // namespace

TEST_F(Levels, EveryPuzzleLevelIsWonWithItsSolutionInOrderAndTheLoopComesBackToLevelThree) {
    // Without this key the store counts as new, which is the state the start-up scene is meant to
    // be tested in.
    ASSERT_FALSE(store.HasKey("FirstLaunch"));
    rt->LoadScene(0);
    ASSERT_TRUE(StepUntil([&] { return Scene() == 1; }, 2)) << "the start-up scene leads into level 1";
    EXPECT_EQ(store.GetInt("FirstLaunch"), 1);

    // Wins 1 to 100 play levels 1 to 100; the 101st is played on level 3 (the loop leaves out the two
    // tutorial levels), after which comes level 4.
    std::vector<int> order;
    for (int level = 1; level <= 100; ++level) order.push_back(level);
    order.push_back(3);
    order.push_back(4);
    // The last entry is only a destination: order holds 102 levels, of which 101 are won, and the
    // final tap must lead to level 4.
    for (size_t win = 0; win + 1 < order.size(); ++win) {
        const int level = order[win];
        SCOPED_TRACE("win " + std::to_string(win + 1) + " on level " + std::to_string(level));
        ASSERT_EQ(Scene(), level);
        // The label follows the number of wins, not the build index. On the 101st round the scene
        // is level 3 again, yet the label must read "Lvl 101".
        EXPECT_EQ(LevelLabel(), "Lvl " + std::to_string(win + 1));
        const np::InputScript solution =
            np::InputScript::Load("assets/solutions/level" + std::to_string(level) + ".json");
        ASSERT_TRUE(Play(solution)) << "the solution of level " << level << " does not win it";
        EXPECT_EQ(g_wins, int(win + 1));
        Tap("Next level button");
        ASSERT_TRUE(StepUntil([&] { return Scene() == order[win + 1]; }, 2))
            << "after win " << win + 1 << " the game is on build index " << Scene();
    }
    RecordProperty("frames", int(rt->time.frameCount));
    EXPECT_GE(store.GetInt("COIN_COUNT"), 13) << "coins picked up on the way are kept";
    // SetUp clears the log, so these entries belong to this run, and a single error on the way
    // fails it even if every level was won.
    for (const np::LogEntry& e : np::Log::Entries()) EXPECT_NE(e.level, np::LogLevel::Error) << e.message;
}

// A tutorial shows how its level is won: the path its hand draws (along the board's middle, in the
// colour table's purple) is drawn in the colour of the route it stands for, and drawn by the player it
// wins the level.
TEST_F(Levels, EachTutorialsDemonstrationIsDrawnInItsRoutesColourAndWinsTheLevel) {
    int tutorials = 0;
    for (int level = 1; level < rt->SceneCount(); ++level) {
        // The flag is static and outlives a scene load, so it is put back before each level;
        // otherwise the end of the last one could carry over.
        game::DevGameManager::GAME_END = false;
        rt->LoadScene(level);
        rt->Step(FRAME);
        game::TutorialDrawer* hand = rt->FindComponent<game::TutorialDrawer>();
        if (!hand) continue;
        ++tutorials;
        SCOPED_TRACE("level " + std::to_string(level));
        const std::vector<game::DrawManager*> routes = rt->FindComponents<game::DrawManager>();
        ASSERT_EQ(routes.size(), 1u) << "a tutorial shows one route";
        // The end of one pass of the hand, before its path is cleared for the next.
        for (int f = 0; f < int(2.9f / FRAME); ++f) rt->Step(FRAME);
        const game::Line* demo = hand->_currentLine.Get();
        ASSERT_NE(demo, nullptr);
        const np::PolylineView& drawn = *demo->_renderer.Get();
        ASSERT_GE(drawn.PositionCount(), 2);
        const game::DevGameManager* dev = rt->FindComponent<game::DevGameManager>();
        ASSERT_NE(dev, nullptr);
        EXPECT_EQ(drawn.color, dev->GetLineRendererColor(routes[0]->GetLineColor()))
            << "the demonstration is drawn in another colour than its route's";
        // The points are copied out before Play, because the line belongs to the running scene and
        // may change as frames pass. The board lies in x and z, so the height y is dropped.
        std::vector<np::Vec2> stroke;
        for (int i = 0; i < drawn.PositionCount(); ++i)
            stroke.push_back({drawn.GetPosition(i).x, drawn.GetPosition(i).z});
        EXPECT_TRUE(Play(Strokes({stroke}))) << "the demonstrated path does not win the level";
    }
    EXPECT_GE(tutorials, 2) << "levels 1 and 2 teach with a tutorial";
}

TEST_F(Levels, PlausibleWrongLinesDoNotWin) {
    struct Case {
        int level;
        const char* why;
        std::vector<std::vector<np::Vec2>> strokes;
    } cases[] = {
        {1, "around the gate", {{{0, -6}, {-3.5f, -2}, {-3.5f, 2}, {0, 6}}}},
        {27,
         "multiply before adding",
         {{{0, -6.5f}, {2.5f, -3.5f}, {2.5f, -0.5f}, {-2.5f, 1.2f}, {-2.5f, 3.8f}, {0, 6.3f}}}},
        {64, "two straight lines crash in the middle", {{{-3, -6.3f}, {3, 6.1f}}, {{3, -6.3f}, {-3, 6.1f}}}},
        {31, "straight into the wall", {{{-2.5f, -6.5f}, {-2.5f, 6.3f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ": " + c.why);
        game::DevGameManager::GAME_END = false;
        rt->LoadScene(c.level);
        rt->Step(FRAME);
        ASSERT_EQ(Scene(), c.level);
        // A wrong line takes the whole settle time, since only a win ends the wait early. The
        // hidden win panel is checked as a second sign, independent of the event.
        EXPECT_FALSE(Play(Strokes(c.strokes)));
        EXPECT_FALSE(Named("Win panel")->ActiveSelf());
    }
}

namespace {

struct Shape {
    const char* name;
    np::Vec2 size;
    np::SafeAreaInsets insets;
};
// Phones upright and turned, a tablet, and phones whose notch, rounded corners and home bar take
// strips of the screen (in device pixels).
const Shape SHAPES[] = {
    {"540x960", {540, 960}, {}},
    {"390x844", {390, 844}, {}},
    {"844x390", {844, 390}, {}},
    {"768x1024", {768, 1024}, {}},
    {"1080x1920", {1080, 1920}, {}},
    {"1170x2532 with a notch", {1170, 2532}, {0, 0, 141, 102}},
    {"2532x1170 with a notch", {2532, 1170}, {141, 141, 0, 63}},
};

// Edges that touch count as inside. On a screen 540 wide a right edge at 540.005 passes and one at
// 540.02 does not.
bool Inside(const np::Rect& inner, const np::Rect& outer) {
    constexpr float SLACK = 0.01f; // a pixel's hundredth for rounding
    return inner.x >= outer.x - SLACK && inner.y >= outer.y - SLACK &&
           inner.x + inner.width <= outer.x + outer.width + SLACK &&
           inner.y + inner.height <= outer.y + outer.height + SLACK;
}

std::string Describe(const np::Rect& r) {
    return "[" + std::to_string(r.x) + ", " + std::to_string(r.y) + " " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + "]";
}

} // namespace

TEST_F(Levels, EveryScreenShowsTheWholeBoardAndKeepsTheUIInsideTheSafeArea) {
    for (const Shape& shape : SHAPES) {
        // Set before the scenes load, so that even their first frame runs at this size.
        UseScreen(shape.size, shape.insets);
        const np::Rect whole{0, 0, shape.size.x, shape.size.y};
        const np::Rect safe = np::UISystem::SafeRect(shape.size, shape.insets);
        for (int index = 0; index < rt->SceneCount(); ++index) {
            SCOPED_TRACE(std::string(shape.name) + ", build index " + std::to_string(index));
            game::DevGameManager::GAME_END = false;
            rt->LoadScene(index);
            rt->Step(FRAME);
            ASSERT_EQ(Scene(), index);
            np::Camera* camera = np::Camera::Main(*rt);
            ASSERT_NE(camera, nullptr);
            // Scenes without a board skip this part. The corners are held to the whole screen, not
            // the safe area, so the board may reach under a notch while buttons and labels may
            // not.
            if (np::SceneObject* board = Named("Board")) {
                const np::SpriteView* sprite = board->GetComponent<np::SpriteView>();
                ASSERT_NE(sprite, nullptr);
                const np::Vec3 centre = board->GetTransform().Position();
                // The two halves give all four corners. The sprite's height runs along world z, as
                // the board lies flat.
                for (float sx : {-0.5f, 0.5f})
                    for (float sz : {-0.5f, 0.5f}) {
                        const np::Vec3 corner =
                            centre + np::Vec3(sx * sprite->size.x, 0, sz * sprite->size.y);
                        const np::Vec3 at = camera->WorldToScreen(corner, shape.size);
                        EXPECT_TRUE(whole.Contains({at.x, at.y}))
                            << "a corner of the board is off the screen, at " << at.x << ", " << at.y;
                    }
            }
            // Objects also lists inactive ones, so buttons and labels on panels still hidden are
            // checked too.
            for (np::SceneObject* o : rt->Objects()) {
                if (!o->GetComponent<np::Button>() && !o->GetComponent<np::TextLabel>()) continue;
                const np::Rect r = np::UISystem::LayoutOf(*o, shape.size, shape.insets);
                EXPECT_TRUE(Inside(r, safe))
                    << o->name << " at " << Describe(r) << " leaves the safe area " << Describe(safe);
            }
            // The test is turned round here: the screen must fit inside the backdrop, strips
            // outside the safe area included.
            if (np::SceneObject* pause = Named("Pause panel")) {
                const np::Rect cover = np::UISystem::CoverOf(*pause, shape.size, shape.insets);
                EXPECT_TRUE(Inside(whole, cover))
                    << "the pause panel's backdrop covers only " << Describe(cover);
            }
        }
    }
}

TEST_F(Levels, APhoneWithANotchPlaysLevelOneAndItsPauseButtonAnswersInsideTheSafeArea) {
    UseScreen({1170, 2532}, {0, 0, 141, 102});
    rt->LoadScene(1);
    rt->Step(FRAME);
    ASSERT_EQ(Scene(), 1);
    Tap("Pause button");
    ASSERT_TRUE(Named("Pause panel")->ActiveSelf()) << "the pause button answers where it is drawn";
    // A time scale of 0 stops game time, but Step still runs the frame, which is why the tap on
    // the resume button can work.
    EXPECT_EQ(rt->time.timeScale, 0);
    Tap("Resume button");
    ASSERT_FALSE(Named("Pause panel")->ActiveSelf());
    EXPECT_EQ(rt->time.timeScale, 1);
    EXPECT_TRUE(Play(np::InputScript::Load("assets/solutions/level1.json")))
        << "the solution's board points still land on the board";
}

TEST_F(Levels, AnInterruptionPausesALevelInPlayAsItsPauseButtonDoesAndNothingElse) {
    rt->LoadScene(0);
    rt->Step(FRAME);
    EXPECT_FALSE(game->Interrupt(*rt)) << "the start-up scene has nothing to pause";

    rt->LoadScene(1);
    rt->Step(FRAME);
    ASSERT_EQ(Scene(), 1);
    np::Audio& audio = *rt->GetSystem<np::Audio>();
    auto device = std::make_unique<np::RecordingDevice>(false);
    // The reference is taken before the device is handed over to the audio system. Use it only
    // until CloseDevice.
    np::RecordingDevice& speaker = *device;
    ASSERT_TRUE(audio.OpenDevice(std::move(device)));
    ASSERT_TRUE(audio.Play("draw"));
    speaker.Pump(480);
    ASSERT_EQ(audio.GetMixer().ActiveVoices(), 1);
    EXPECT_TRUE(game->Interrupt(*rt));
    speaker.Pump(4800);
    EXPECT_EQ(audio.GetMixer().ActiveVoices(), 0) << "the sounds stop";
    audio.CloseDevice();
    EXPECT_TRUE(Named("Pause panel")->ActiveSelf());
    EXPECT_EQ(rt->time.timeScale, 0);
    EXPECT_FALSE(game->Interrupt(*rt)) << "a second interruption leaves the pause as it is";
    // A further frame shows that the pause holds and was not merely left untouched by the call.
    rt->Step(FRAME);
    EXPECT_TRUE(Named("Pause panel")->ActiveSelf());
    EXPECT_EQ(rt->time.timeScale, 0);
    Tap("Resume button");
    EXPECT_FALSE(Named("Pause panel")->ActiveSelf()) << "one tap resumes";
    EXPECT_EQ(rt->time.timeScale, 1);

    ASSERT_TRUE(Play(np::InputScript::Load("assets/solutions/level1.json")));
    // Play returns as soon as the win is counted, and the panel may open some frames later.
    ASSERT_TRUE(StepUntil([&] { return Named("Win panel")->ActiveSelf(); }, 2));
    EXPECT_FALSE(game->Interrupt(*rt)) << "a won level is not paused";
    EXPECT_FALSE(Named("Pause panel")->ActiveSelf());
}
