// The UI's small motions play on real time and leave what they move as it was: a card that appears
// pops from small to its size (also while the game is paused), a decoration turns and breathes, a
// number label counts to its new number while its text already holds it.
#include "engine/core/Runtime.h"
#include "engine/ui/UI.h"
#include "game/flow/AppearMotion.h"
#include "game/flow/CountUpLabel.h"
#include "game/flow/LoopMotion.h"
#include "game/flow/PanelToggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float FRAME = 1 / 60.0f;

struct UIMotions : ::testing::Test {
    np::Runtime rt;
    // Rounds to the nearest whole number of frames: 0.2 s becomes 12 steps and 0.3 s becomes 18.
    // Without the added 0.5f, a quotient landing a hair under 12 would be cut to 11 and the test
    // would look a frame too early.
    void Step(float seconds) {
        for (int i = 0; i < int(seconds / FRAME + 0.5f); ++i) rt.Step(FRAME);
    }
};

TEST_F(UIMotions, ACardPopsInOnRealTimeEachTimeItIsShownAndRestsWhereItWasPut) {
    np::SceneObject& card = rt.CreateObject("card");
    np::ScreenRect& rect = card.AddComponent<np::ScreenRect>();
    rect.anchoredPosition = {0, 40};
    // Hidden before the motion is added, so the fields below are set by the time the card is
    // shown.
    card.SetActive(false);
    game::AppearMotion& pop = card.AddComponent<game::AppearMotion>();
    pop.fromScale = 0.5f;
    pop.fromOffset = {0, -200};
    pop.duration = 0.4f;
    rt.time.timeScale = 0; // shown over a paused game

    // The first round is cut off halfway through the 0.4 s; the second runs on to 0.5 s and must
    // end exactly at rest.
    for (int shown = 0; shown < 2; ++shown) {
        card.SetActive(true);
        EXPECT_FLOAT_EQ(card.GetTransform().LocalScale().x, 0.5f);
        // The offset is added to the resting place: 40 - 200 = -160.
        EXPECT_FLOAT_EQ(rect.anchoredPosition.y, -160);
        Step(0.2f);
        EXPECT_GT(card.GetTransform().LocalScale().x, 0.5f) << "under way although the time scale is 0";
        EXPECT_GT(rect.anchoredPosition.y, -160);
        if (shown == 0) {
            card.SetActive(false); // hidden halfway: the next showing starts over from whole
            EXPECT_FLOAT_EQ(card.GetTransform().LocalScale().x, 1);
            EXPECT_FLOAT_EQ(rect.anchoredPosition.y, 40);
            continue;
        }
        Step(0.3f);
        EXPECT_FLOAT_EQ(card.GetTransform().LocalScale().x, 1);
        EXPECT_FLOAT_EQ(rect.anchoredPosition.y, 40);
    }
}

TEST_F(UIMotions, ADecorationTurnsAndBreathesWhileShown) {
    np::SceneObject& rays = rt.CreateObject("rays");
    np::UIImage& image = rays.AddComponent<np::UIImage>();
    game::LoopMotion& loop = rays.AddComponent<game::LoopMotion>();
    // At 90 degrees a second, one second turns the image to about 90; the tolerance of 2 covers
    // one frame's 1.5 degrees. A breath of 2 s peaks at 1 + 0.1 after the first second and is back
    // at 1 after the next.
    loop.turnSpeed = 90;
    loop.breathe = 0.1f;
    loop.period = 2;
    rt.time.timeScale = 0;
    Step(1);
    EXPECT_NEAR(image.rotation, 90, 2);
    EXPECT_NEAR(rays.GetTransform().LocalScale().x, 1.1f, 0.01f) << "halfway through a breath: largest";
    Step(1);
    EXPECT_NEAR(rays.GetTransform().LocalScale().x, 1, 0.01f);
    rays.SetActive(false);
    EXPECT_FLOAT_EQ(rays.GetTransform().LocalScale().x, 1);
}

TEST_F(UIMotions, ANumberLabelCountsToItsNewNumberWhileItsTextHoldsIt) {
    np::SceneObject& counter = rt.CreateObject("coins");
    np::TextLabel& label = counter.AddComponent<np::TextLabel>();
    game::CountUpLabel& count = counter.AddComponent<game::CountUpLabel>();
    count.duration = 0.5f;
    label.text = "40";
    // Gives the label a frame to take 40 as its starting number; an empty shownText means that
    // text itself is drawn.
    Step(FRAME);
    EXPECT_EQ(label.shownText, "") << "the first number shows as it is";

    label.text = "50";
    std::vector<int> drawn;
    // 40 frames are about 0.67 s, longer than the 0.5 s count, so the last frames find shownText
    // empty again. Those are skipped below, since std::stoi throws on an empty string.
    for (int i = 0; i < 40; ++i) {
        rt.Step(FRAME);
        EXPECT_EQ(label.text, "50");
        if (!label.shownText.empty()) drawn.push_back(std::stoi(label.shownText));
    }
    ASSERT_FALSE(drawn.empty());
    EXPECT_GT(drawn.size(), 10u);
    // Equal neighbours are allowed: about 30 frames share the few whole numbers from 40 to 50.
    for (size_t i = 1; i < drawn.size(); ++i) EXPECT_LE(drawn[i - 1], drawn[i]);
    EXPECT_GE(drawn.front(), 40);
    EXPECT_EQ(label.shownText, "") << "done: the text itself is drawn";
    EXPECT_FLOAT_EQ(counter.GetTransform().LocalScale().x, 1) << "the hop has settled";

    label.text = "Level up";
    Step(0.2f);
    EXPECT_EQ(label.shownText, "") << "what is not a number is drawn as it is";
    label.text = "12";
    Step(0.2f);
    EXPECT_EQ(label.shownText, "") << "nor counted from";
}

} // namespace

namespace {

TEST_F(UIMotions, APanelToggleShowsAndHidesItsPanel) {
    np::SceneObject& shop = rt.CreateObject("Shop");
    shop.SetActive(false);
    game::PanelToggle& toggle = rt.CreateObject("Shop button").AddComponent<game::PanelToggle>();
    toggle.panel = &shop;
    toggle.Toggle();
    EXPECT_TRUE(shop.ActiveSelf());
    // Show on a shown panel and Hide on a hidden one must change nothing, unlike Toggle.
    toggle.Show();
    EXPECT_TRUE(shop.ActiveSelf());
    toggle.Toggle();
    EXPECT_FALSE(shop.ActiveSelf());
    toggle.Hide();
    EXPECT_FALSE(shop.ActiveSelf());
    rt.Destroy(shop);
    rt.Step(FRAME);
    toggle.Toggle(); // a panel that is gone: nothing to do
}

} // namespace
