// ButtonController: what each button type raises, and the start button's touch-to-start.
#include "game/flow/ButtonController.h"
#include "engine/ui/UI.h"
#include "tests/game/flow/FlowFixture.h"

using namespace game;

namespace {

// The handlers attached below are lambdas without captures, so what they hear goes into a
// file-level list. It outlives a test and is emptied in SetUp.
std::vector<std::string> g_raised;
bool g_touching = false;
bool Touching() {
    return g_touching;
}

struct Buttons : FlowFixture {
    // The base SetUp must run first: it clears the hub, and handlers attached before it would be
    // lost.
    void SetUp() override {
        FlowFixture::SetUp();
        g_raised.clear();
        g_touching = false;
        EventManager::StartLevel.Attach([] { g_raised.push_back("StartLevel"); });
        EventManager::RestartLevel.Attach([] { g_raised.push_back("RestartLevel"); });
        EventManager::OpenNextLevel.Attach([] { g_raised.push_back("OpenNextLevel"); });
        EventManager::SwitchPauseLevel.Attach([] { g_raised.push_back("SwitchPauseLevel"); });
        EventManager::ResetProgressData.Attach([] { g_raised.push_back("ResetProgressData"); });
    }
    // The type is set after AddComponent returns but before any step, so the first frame already
    // sees it.
    ButtonController& Make(ButtonTypes type) {
        auto& b = rt.CreateObject("button").AddComponent<ButtonController>();
        b.buttonTypes = type;
        return b;
    }
};

} // namespace

TEST_F(Buttons, EachTypeRaisesItsEvents) {
    using V = std::vector<std::string>;
    // The reset row fixes an order as well: the progress is cleared before the level restarts.
    // ButtonTypes(9) is outside the values listed here and must raise nothing.
    const std::pair<ButtonTypes, V> cases[] = {
        {ButtonTypes::StartLevel, {"StartLevel"}},
        {ButtonTypes::RestartLevel, {"RestartLevel"}},
        {ButtonTypes::OpenNextLevel, {"OpenNextLevel"}},
        {ButtonTypes::PauseLevel, {"SwitchPauseLevel"}},
        {ButtonTypes::ResetProgressData, {"ResetProgressData", "RestartLevel"}},
        {ButtonTypes(9), {}},
    };
    for (const auto& [type, expected] : cases) {
        g_raised.clear();
        Make(type).ButtonClicked();
        EXPECT_EQ(g_raised, expected) << int(type);
    }
}

TEST_F(Buttons, TheStartButtonFiresOnTheFirstTrackedTouchOnly) {
    EventManager::IsTouching.Provide(&Touching);
    ButtonController& start = Make(ButtonTypes::StartLevel);
    // This second button is a control: it sees the same touch but must not raise RestartLevel.
    Make(ButtonTypes::RestartLevel);
    Step(2);
    EXPECT_TRUE(g_raised.empty());
    g_touching = true;
    Step();
    EXPECT_EQ(g_raised, std::vector<std::string>{"StartLevel"});
    EXPECT_TRUE(start.once);
    Step(3);
    EXPECT_EQ(g_raised.size(), 1u) << "later touches raise nothing more, and never for RestartLevel";
    // The once flag holds back the touch path alone. ButtonClicked does not consult it, so the
    // count goes from 1 to 2.
    start.ButtonClicked();
    EXPECT_EQ(g_raised.size(), 2u) << "a press still raises it";
}

TEST_F(Buttons, WithoutATouchProviderNothingStarts) {
    // The fixture has emptied the hub, so the touch query has no provider and answers false on
    // each frame.
    Make(ButtonTypes::StartLevel);
    Step(3);
    EXPECT_TRUE(g_raised.empty());
}

TEST_F(Buttons, AButtonPressInTheSceneReachesTheController) {
    // The onClick entry names its target by scene id and component type, and the controller is
    // listed after the button that refers to it. The reference must therefore resolve whatever the
    // order of the components.
    AddScene("Level", R"({"id": "next", "name": "Next", "components": [
        {"type": "Button", "onClick": [{"ref": "next", "component": "ButtonController", "call": "ButtonClicked"}]},
        {"type": "ButtonController", "buttonTypes": "OpenNextLevel"}]})");
    rt.LoadScene(0);
    Step();
    np::SceneObject* next = rt.FindObject("Next");
    ASSERT_NE(next, nullptr) << FirstProblem();
    // Click() is called directly, so no pointer or screen layout is involved, just the wiring from
    // the scene text to the controller.
    next->GetComponent<np::Button>()->Click();
    EXPECT_EQ(g_raised, std::vector<std::string>{"OpenNextLevel"});
}
