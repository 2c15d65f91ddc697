// The framework's two example levels, each started directly at its build index and played with its
// recorded solution from assets/solutions/: the runner reaches the finish line and wins, the joystick
// level fills the stack at a product area, unloads it at the matching drop and buys an upgrade.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/headless/Headless.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Views.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManager.h"
#include "game/flow/UIManager.h"
#include "game/idle/ProductArea.h"
#include "game/idle/StackController.h"
#include "game/idle/UnloadArea.h"
#include "game/idle/UpgradeButton.h"
#include "game/player/ForwardMovement.h"
#include "game/player/HorizontalMovement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

using namespace np;

namespace {

constexpr int RUNNER_INDEX = 101;
constexpr int JOYSTICK_INDEX = 102;

struct FrameworkLevels : ::testing::Test {
    app::Game game; // before the runtime: the scenes go before the designer data
    MemoryStore store;
    Runtime rt;

    void SetUp() override {
        game::EventManager::Clear();
        Log::Clear();
        PreferenceStore::SetActive(&store);
        app::Game::AddSystems(rt);
        game.LoadAssets(rt, app::Game::DefaultAssetsRoot());
    }
    void TearDown() override {
        rt.GetSystem<Input>()->SetFeeder({});
        PreferenceStore::SetActive(nullptr);
        game::EventManager::Clear();
    }

    // Starts the level at its build index; a build list that does not reach it yet gets the file alone.
    void Start(int buildIndex, const std::string& file) {
        if (rt.SceneCount() > buildIndex) {
            rt.LoadScene(buildIndex);
        } else {
            rt.SetBuildList({game.assets->SceneFromFile(file)});
            rt.LoadScene(0);
        }
        rt.Step(FRAME);
    }
    static constexpr float FRAME = 1.0f / 60.0f;

    // Plays a solution for `frames` frames at 1/60 s, calling `watch` after each one.
    void Play(const std::string& solution, int frames, const std::function<void(int)>& watch = {}) {
        Input& input = *rt.GetSystem<Input>();
        input.SetScreenSize({540, 960});
        input.SetFeeder(ScriptPlayer(InputScript::Load(game.assets->Root() + "/" + solution),
                                     [this](Vec3 w) -> std::optional<Vec2> {
                                         Camera* c = Camera::Main(rt);
                                         if (!c) return std::nullopt;
                                         return Vec2(c->WorldToScreen(w));
                                     }));
        for (int f = 1; f <= frames; ++f) {
            rt.Step(FRAME);
            if (watch) watch(f);
        }
    }

    void ExpectNoErrors() {
        for (const LogEntry& e : Log::Entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
    }
};

// Even-odd rule.
bool Inside(const std::vector<Vec2>& polygon, Vec2 p) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2 a = polygon[i], b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) in = !in;
    }
    return in;
}

// Whether `c` is `base` under some flat shade (the shading scales all three channels alike).
bool Shaded(const Color& c, const Color& base) {
    const float s = c.r / base.r;
    return s > 0.55f && s < 1.01f && std::abs(c.g - s * base.g) < 0.01f && std::abs(c.b - s * base.b) < 0.01f;
}

TEST_F(FrameworkLevels, TheRunnerSteersOverTheBridgeAndWinsAtTheFinishLine) {
    Start(RUNNER_INDEX, "scenes/runner.json");
    SceneObject* player = rt.FindWithTag("Player");
    SceneObject* finish = rt.FindWithTag("FinishLine");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(finish, nullptr);
    auto* manager = rt.FindComponent<game::GameManager>();
    ASSERT_NE(manager, nullptr);
    const float startZ = player->GetTransform().Position().z;

    // Every frame of the run is drawn: whatever the camera passes over on its way, the last shape
    // painted over the player's torso is the torso itself (a box partly behind the camera, projected
    // unclipped, once covered the whole view).
    SceneObject* torso = rt.FindObject("Torso");
    ASSERT_NE(torso, nullptr);
    const BoxView& torsoBox = *torso->GetComponent<BoxView>();
    RecordingCanvas canvas({540, 960});
    int hidden = 0;

    float left = 0, right = 0;
    int wonAt = -1;
    Play("solutions/runner.json", 600, [&](int frame) {
        const float x = player->GetTransform().Position().x;
        left = std::min(left, x);
        right = std::max(right, x);
        if (wonAt < 0 && manager->isGameCompleted) wonAt = frame;
        if (wonAt > 0) return; // the win panel covers the board
        canvas.Reset();
        RenderSystem::Of(rt).DrawFrame(canvas);
        const Vec2 at(Camera::Main(rt)->WorldToScreen(torso->GetTransform().TransformPoint(torsoBox.center),
                                                      {540, 960}));
        const RecordingCanvas::Op* top = nullptr;
        for (const auto& op : canvas.Ops())
            if (op.kind == RecordingCanvas::Kind::FillPolygon && Inside(op.points, at)) top = &op;
        if (!top || !Shaded(top->color, torsoBox.color)) {
            ++hidden;
            ADD_FAILURE() << "frame " << frame << ": the player's torso is painted over";
        }
    });
    EXPECT_EQ(hidden, 0);

    ASSERT_GT(wonAt, 0) << "the runner never won";
    EXPECT_LT(left, -1.5f) << "the solution steers left";
    EXPECT_GT(right, 1.5f) << "and right";
    const float z = player->GetTransform().Position().z;
    EXPECT_GT(z, startZ + 50) << "it ran forward";
    EXPECT_NEAR(z, finish->GetTransform().Position().z, 1.5f) << "and stopped at the line";
    EXPECT_FALSE(player->GetComponent<game::ForwardMovement>()->canControl) << "the win stops the run";
    EXPECT_TRUE(player->GetComponent<game::HorizontalMovement>()->canSway)
        << "the bridge's two stable areas switch the sway off and on again";
    SceneObject* winPanel = rt.FindObject("Win panel");
    ASSERT_NE(winPanel, nullptr) << "the win panel is shown";
    auto* ui = rt.FindComponent<game::UIManager>();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->progressPanel.fillImage1.Get(), nullptr);
    EXPECT_GE(ui->progressPanel.fillImage1->fillAmount, 0.9f) << "the progress bar filled on the way";
    ExpectNoErrors();
}

// Started at its own build index, outside the level loop: Restart on the pause panel plays the runner
// again from its start, running.
TEST_F(FrameworkLevels, TheRunnersPauseThenRestartPlaysItAgainFromTheStart) {
    Start(RUNNER_INDEX, "scenes/runner.json");
    const int firstLoad = rt.ActiveScene().LoadNumber();
    auto named = [this](const std::string& path) -> SceneObject& { // by the end of its path, inactive too
        for (SceneObject* o : rt.Objects()) {
            const std::string p = o->Path();
            if (p.size() >= path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0)
                return *o;
        }
        throw std::runtime_error("no object " + path);
    };
    auto centre = [&](const char* name) { return UISystem::LayoutOf(named(name), {540, 960}).Center(); };
    const Vec2 pause = centre("Pause button");
    Play("solutions/runner.json", 60);
    ASSERT_GT(rt.FindWithTag("Player")->GetTransform().Position().z, 1) << "running";

    auto click = [this](Vec2 at) { // a finger lifted, then pressed and lifted on `at`
        Input& input = *rt.GetSystem<Input>();
        for (bool down : {false, true, false}) {
            input.SetFeeder([at, down](Input& in) {
                in.SetPointerPosition(at);
                in.SetButton(0, down);
            });
            rt.Step(FRAME);
        }
        input.SetFeeder({});
    };
    click(pause);
    ASSERT_TRUE(named("Pause panel").ActiveSelf());
    EXPECT_EQ(rt.time.timeScale, 0.0f);
    click(centre("Pause panel/Restart button"));
    rt.Step(FRAME); // the load takes effect at the start of the next frame
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), RUNNER_INDEX);
    EXPECT_GT(rt.ActiveScene().LoadNumber(), firstLoad) << "the scene was loaded again";
    EXPECT_FALSE(named("Pause panel").ActiveSelf());
    EXPECT_EQ(rt.time.timeScale, 1.0f);
    EXPECT_NEAR(rt.FindWithTag("Player")->GetTransform().Position().z, 0, 1e-3f) << "back at the start";
}

TEST_F(FrameworkLevels, TheJoystickLevelFillsTheStackUnloadsItAndBuysAnUpgrade) {
    Start(JOYSTICK_INDEX, "scenes/joystick.json");
    auto* stack = rt.FindComponent<game::StackController>();
    ASSERT_NE(stack, nullptr);
    game::ProductArea* orange = rt.FindObject("Orange crates")->GetComponent<game::ProductArea>();
    game::UnloadArea* drop = rt.FindObject("Orange drop")->GetComponent<game::UnloadArea>();
    ASSERT_EQ(orange->products.size(), 6u);
    // The shop opens from its button: its upgrades are there, though not shown yet.
    game::UpgradeButton* speed = nullptr;
    for (SceneObject* o : rt.Objects())
        if (o->name == "Speed upgrade") speed = o->GetComponent<game::UpgradeButton>();
    ASSERT_NE(speed, nullptr);
    const int32_t money = speed->gameData->totalMoneyAmount;
    ASSERT_GE(money, 50) << "the shop's record has money to spend";

    size_t most = 0;
    Play("solutions/joystick.json", 620, [&](int) { most = std::max(most, stack->stack.size()); });

    EXPECT_EQ(most, 6u) << "every orange crate was carried at once";
    EXPECT_TRUE(orange->products.empty());
    EXPECT_TRUE(stack->stack.empty()) << "the stack was unloaded";
    EXPECT_EQ(drop->_stack.size(), 6u) << "onto the orange drop";
    EXPECT_EQ(rt.FindObject("Blue drop")->GetComponent<game::UnloadArea>()->_stack.size(), 0u);
    EXPECT_EQ(speed->gameData->totalMoneyAmount, money - 50) << "the first speed level was bought";
    EXPECT_EQ(speed->gameData->upgradeValues[0].currentUpgradeLevel, 1);
    EXPECT_TRUE(rt.FindComponent<game::GameManager>()->isGameStarted);
    ExpectNoErrors();
}

// Before the first touch the joystick level's opening title and hint stand between the player and the
// stick: on no screen do they lie over the player's feet (the lowest point of the player on the screen).
TEST_F(FrameworkLevels, TheJoystickLevelsOpeningCardsLeaveThePlayerInSightAtEveryScreenShape) {
    Start(JOYSTICK_INDEX, "scenes/joystick.json");
    auto named = [this](const std::string& name) -> SceneObject& {
        for (SceneObject* o : rt.Objects())
            if (o->name == name) return *o;
        throw std::runtime_error("no object " + name);
    };
    SceneObject* player = rt.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    const Vec2 shapes[] = {{540, 960}, {390, 844}, {768, 1024}, {1080, 1920}, {844, 390}};
    for (const Vec2 shape : shapes) {
        SCOPED_TRACE(std::to_string(int(shape.x)) + "x" + std::to_string(int(shape.y)));
        const Vec2 feet = Vec2(Camera::Main(rt)->WorldToScreen(player->GetTransform().Position(), shape));
        ASSERT_TRUE(feet.x > 0 && feet.x < shape.x && feet.y > 0 && feet.y < shape.y)
            << "the player is on screen";
        for (const char* card : {"Start title", "Joystick tutorial"}) {
            const Rect r = UISystem::LayoutOf(named(card), shape);
            EXPECT_FALSE(r.Contains(feet)) << card << " lies over the player";
        }
    }
}

// A bought-out upgrade's "MAX" is moved by the shop to a fixed place in its card; the cards are laid
// out so that it lands on the row where the price stood, inside the card, clear of the level badge.
TEST_F(FrameworkLevels, ABoughtOutUpgradeShowsMaxOnItsPriceRowAtEveryScreenShape) {
    Start(JOYSTICK_INDEX, "scenes/joystick.json");
    std::vector<game::UpgradeButton*> upgrades;
    for (SceneObject* o : rt.Objects())
        if (auto* u = o->GetComponent<game::UpgradeButton>()) upgrades.push_back(u);
    ASSERT_EQ(upgrades.size(), 3u);
    struct Row {
        game::UpgradeButton* upgrade;
        Vec2 priceCentre[4];
    };
    const Vec2 shapes[] = {{540, 960}, {390, 844}, {844, 390}, {768, 1024}};
    std::vector<Row> rows;
    for (game::UpgradeButton* u : upgrades) {
        Row row{u, {}};
        for (size_t s = 0; s < 4; ++s)
            row.priceCentre[s] =
                UISystem::LayoutOf(u->upgradeRequiredMoneyText->Object(), shapes[s]).Center();
        rows.push_back(row);
    }
    for (const Row& row : rows) {
        game::UpgradeButton& u = *row.upgrade;
        SCOPED_TRACE(u.Object().name);
        u.gameData->upgradeValues[size_t(u.buttonIndex)].isMaximized = true;
        u.SetButtonValues();
        const np::TextLabel& max = *u.upgradeRequiredMoneyText.Get();
        ASSERT_EQ(max.text, "MAX");
        EXPECT_FALSE(u.upgradeMoneyImage->Object().ActiveSelf()) << "the coin before the price goes";
        for (size_t s = 0; s < 4; ++s) {
            SCOPED_TRACE(std::to_string(int(shapes[s].x)) + "x" + std::to_string(int(shapes[s].y)));
            const Rect at = UISystem::LayoutOf(max.Object(), shapes[s]);
            const Rect card = UISystem::LayoutOf(u.Object(), shapes[s]);
            const Rect badge = UISystem::LayoutOf(u.upgradeLevelBGImage->Object(), shapes[s]);
            EXPECT_NEAR(at.Center().y, row.priceCentre[s].y, 0.5f) << "on the price's row";
            EXPECT_NEAR(at.Center().x, card.Center().x, 0.5f) << "in the middle of its card";
            EXPECT_GE(at.y, card.y) << "not below its card";
            EXPECT_LE(at.y + at.height, badge.y) << "below the level badge, not over it";
        }
    }
}

// The level's win comes from the flow's own pieces: every crate delivered fills the progress bar, and
// a full bar wins. The player is set down in each area in turn (the walking is the solution's test).
TEST_F(FrameworkLevels, TheJoystickLevelIsWonWhenEveryCrateIsDelivered) {
    Start(JOYSTICK_INDEX, "scenes/joystick.json");
    SceneObject* player = rt.FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* ui = rt.FindComponent<game::UIManager>();
    auto* manager = rt.FindComponent<game::GameManager>();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(manager, nullptr);
    game::EventManager::StartLevel.Raise();
    auto standIn = [&](const char* area, const std::function<bool()>& done) {
        const Vec3 at = rt.FindObject(area)->GetTransform().Position();
        for (int i = 0; i < 600 && !done(); ++i) {
            player->GetTransform().SetPosition(at);
            rt.Step(FRAME);
        }
        EXPECT_TRUE(done()) << area;
    };
    auto* stack = rt.FindComponent<game::StackController>();
    for (const char* colour : {"Orange", "Blue"}) {
        SCOPED_TRACE(colour);
        auto* crates = rt.FindObject(std::string(colour) + " crates")->GetComponent<game::ProductArea>();
        auto* drop = rt.FindObject(std::string(colour) + " drop")->GetComponent<game::UnloadArea>();
        standIn((std::string(colour) + " crates").c_str(), [&] { return crates->products.empty(); });
        EXPECT_FALSE(manager->isGameCompleted) << "half the crates win nothing";
        standIn((std::string(colour) + " drop").c_str(), [&] { return drop->_stack.size() == 6; });
        EXPECT_TRUE(stack->stack.empty());
    }
    for (int i = 0; i < 120 && !manager->isGameCompleted; ++i) rt.Step(FRAME);
    EXPECT_TRUE(manager->isGameCompleted) << "the last crate filled the bar and won";
    EXPECT_GE(ui->progressPanel.fillImage1->fillAmount, 0.99f);
    for (int i = 0; i < 120; ++i) rt.Step(FRAME);
    ASSERT_NE(rt.FindObject("Win panel"), nullptr) << "the win panel is shown";
    ExpectNoErrors();
}

} // namespace
