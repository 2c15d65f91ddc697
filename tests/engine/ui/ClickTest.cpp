/*
 * Feeds pointer and touch events to the input system, steps the runtime, and checks which button
 * ran its calls. Events set between two steps belong to the same frame, so where a test places its
 * `rt.Step` decides what it proves. Hit tests are asked directly and need no step in between once
 * the elements exist. The fixture's `clicks` counter is raised by the button made in `MakeButton`;
 * tests either zero it for each case or count on from the value before.
 */
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace np;

namespace {

constexpr float FRAME = 1 / 60.f;

// Records when it is told of a click compared with its own frame hook.
struct Target : Component {
    // Not owned. It has to be set before the first step or click, as both methods write through it
    // without checking.
    std::vector<std::string>* journal = nullptr;
    void Clicked() { journal->push_back("click"); }
    void OnFrame() override { journal->push_back("frame"); }
};

// `rt` comes first because the two systems are references into it: members are built in order of
// declaration, and `AddSystem` needs a finished runtime.
struct UIClicks : ::testing::Test {
    Runtime rt;
    Input& input = rt.AddSystem<Input>(); // screen 1080 x 1920: reference pixels are screen pixels
    UISystem& ui = rt.AddSystem<UISystem>(rt);
    int clicks = 0;

    // Anchors and pivot all sit in the parent's bottom-left corner, so (x, y) is simply the box's
    // own corner. A box at (10, 10) inside one at (100, 100) starts at (110, 110).
    SceneObject& Box(const std::string& name, float x, float y, float w, float h,
                     SceneObject* parent = nullptr) {
        SceneObject& o = rt.CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        ScreenRect& r = o.AddComponent<ScreenRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = {x, y};
        r.size = {w, h};
        return o;
    }
    // Every button made here already carries one counting call, so calls that a test adds run
    // beside it and `clicks` still moves.
    Button& MakeButton(const std::string& name = "button") {
        SceneObject& o = Box(name, 100, 100, 200, 100); // (100..300, 100..200)
        o.AddComponent<UIImage>();
        Button& b = o.AddComponent<Button>();
        b.AddClick([this] { ++clicks; });
        return b;
    }
    // Leaves the button held after the step. A test must call `Release` to finish the click.
    void Press(Vec2 at) {
        input.SetPointerPosition(at);
        input.SetButton(0, true);
        rt.Step(FRAME);
    }
    // The pointer moves before the button goes up, within one frame, so a release elsewhere acts
    // as a drag off the button.
    void Release(Vec2 at) {
        input.SetPointerPosition(at);
        input.SetButton(0, false);
        rt.Step(FRAME);
    }
    // Does not step, unlike `Press` and `Release`, so that several touch events can fall into one
    // frame. The caller steps when the frame is complete.
    void Finger(int id, TouchPhase phase, Vec2 at) { input.TouchEvent(id, phase, at); }
};

const Vec2 ON{150, 150}, OFF{700, 700};

} // namespace

// The boxes lie side by side so that each point meets one case: a label lets hits through, an
// image takes them, and a button takes them even without a graphic. The last point, at y = 500, is
// above all the boxes.
TEST_F(UIClicks, HitTestCountsGraphicsAndButtonsThatTakeHits) {
    SceneObject& label = Box("label", 0, 0, 100, 100);
    label.AddComponent<TextLabel>().text = "hi";
    SceneObject& image = Box("image", 200, 0, 100, 100);
    UIImage& img = image.AddComponent<UIImage>();
    Box("bare button", 400, 0, 100, 100).AddComponent<Button>();
    SceneObject& shade = Box("shade", 600, 0, 100, 100);
    shade.AddComponent<FadingGroup>().takesHits = false;
    // Lands at 600..700, as its parent starts there. An image takes hits by itself, so the miss at
    // (650, 50) has to come from the group above it.
    Box("under shade", 0, 0, 100, 100, &shade).AddComponent<UIImage>();

    struct Case {
        Vec2 point;
        bool over;
    } cases[] = {
        {{50, 50}, false}, {{250, 50}, true}, {{450, 50}, true}, {{650, 50}, false}, {{250, 500}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ui.IsOverUI(c.point), c.over) << c.point.x << "," << c.point.y;
        EXPECT_EQ(input.IsOverUI(c.point), c.over) << "the input asks the UI";
    }
    img.takesHits = false;
    EXPECT_FALSE(ui.IsOverUI({250, 50}));
    img.takesHits = true;
    image.SetActive(false);
    EXPECT_FALSE(ui.IsOverUI({250, 50}));
    // The image is disabled before its object is shown again, so the final miss is due to the
    // component's own switch and not to the hidden object.
    img.SetEnabled(false);
    image.SetActive(true);
    EXPECT_FALSE(ui.IsOverUI({250, 50}));
}

TEST_F(UIClicks, TheHitTestAsksAboutAFingerWhereItIs) {
    MakeButton();
    Finger(3, TouchPhase::Began, ON);
    Finger(4, TouchPhase::Began, OFF);
    rt.Step(FRAME);
    EXPECT_TRUE(ui.IsFingerOverUI(3));
    EXPECT_FALSE(ui.IsFingerOverUI(4));
    EXPECT_FALSE(ui.IsFingerOverUI(9)) << "a finger that is not down is over nothing";
}

// A click needs both ends on the button. (290, 190) is still inside the box ending at (300, 200),
// so moving within the button keeps the click.
TEST_F(UIClicks, PressAndReleaseOverTheSameButtonClickOnce) {
    MakeButton();
    struct Case {
        Vec2 press, release;
        int clicks;
    } cases[] = {{ON, ON, 1}, {ON, {290, 190}, 1}, {ON, OFF, 0}, {OFF, ON, 0}, {OFF, OFF, 0}};
    for (const Case& c : cases) {
        clicks = 0;
        Press(c.press);
        EXPECT_EQ(clicks, 0) << "nothing happens on the press alone";
        Release(c.release);
        // One more frame with nothing new: a click that was repeated or came late would show in
        // the count.
        rt.Step(FRAME);
        EXPECT_EQ(clicks, c.clicks) << c.press.x << " -> " << c.release.x;
    }
}

// The counter is never reset here, so it must stay 0 through every blocked case. The plain click
// at the end proves that the button still works and the zeros were not caused by the setup.
TEST_F(UIClicks, OnlyAnInteractableActiveAndEnabledButtonClicks) {
    Button& b = MakeButton();
    b.interactable = false;
    Press(ON);
    Release(ON);
    EXPECT_EQ(clicks, 0);

    b.interactable = true;
    b.SetEnabled(false);
    Press(ON);
    Release(ON);
    EXPECT_EQ(clicks, 0);

    b.SetEnabled(true);
    Press(ON);
    b.Object().SetActive(false); // hidden while held: the release finds nothing
    Release(ON);
    b.Object().SetActive(true);
    EXPECT_EQ(clicks, 0);

    Press(ON);
    Release(ON);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIClicks, APressGoesToTheButtonAboveWhatWasHitAndIsBlockedByWhatCoversIt) {
    Button& b = MakeButton();
    // Covers 110..160 on both axes, so (120, 120) hits the icon. It has no `Button` of its own,
    // and the press goes up to its parent's.
    SceneObject& icon = Box("icon", 10, 10, 50, 50, &b.Object()); // an image on the button
    icon.AddComponent<UIImage>();
    Press({120, 120});
    Release({120, 120});
    EXPECT_EQ(clicks, 1);

    SceneObject& cover = Box("cover", 0, 0, 1080, 1920); // a later root covers everything
    cover.AddComponent<UIImage>();
    Press(ON);
    Release(ON);
    EXPECT_EQ(clicks, 1);
    // The cover is hit first and neither it nor a parent has a button, so the answer is null
    // instead of the button underneath.
    EXPECT_EQ(ui.ButtonAt(ON), nullptr);

    cover.GetComponent<UIImage>()->takesHits = false;
    EXPECT_EQ(ui.ButtonAt(ON), &b);
}

TEST_F(UIClicks, FingersClickEachOnTheirOwnAndATapWithinOneFrameCounts) {
    MakeButton();
    Finger(1, TouchPhase::Began, ON);
    rt.Step(FRAME);
    Finger(2, TouchPhase::Began, OFF); // a second finger elsewhere changes nothing
    Finger(1, TouchPhase::Ended, ON);
    rt.Step(FRAME);
    EXPECT_EQ(clicks, 1);
    Finger(2, TouchPhase::Moved, ON);
    Finger(2, TouchPhase::Ended, ON); // pressed off the button
    rt.Step(FRAME);
    EXPECT_EQ(clicks, 1);

    // Both events arrive before a single step, so the finger is never seen as held between frames,
    // yet the tap must count.
    Finger(5, TouchPhase::Began, ON);
    Finger(5, TouchPhase::Ended, ON);
    rt.Step(FRAME);
    EXPECT_EQ(clicks, 2);

    Finger(6, TouchPhase::Began, ON);
    rt.Step(FRAME);
    Finger(6, TouchPhase::Cancelled, ON);
    rt.Step(FRAME);
    EXPECT_EQ(clicks, 2) << "a cancelled touch is no click";
}

// Presses are kept by finger: among twenty thousand fingers that come and go in the same frames,
// the one that pressed and lifted on the button clicks it, once.
TEST_F(UIClicks, OneFingerAmongThousandsClicksOnce) {
    MakeButton();
    const int fingers = 20000;
    for (int id = 0; id < fingers; ++id) Finger(id, TouchPhase::Began, id == 4321 ? ON : OFF);
    rt.Step(FRAME);
    // Lifts the even ids only. 4321 is odd and stays down, so no finger in this batch may click.
    for (int id = 0; id < fingers; id += 2)
        Finger(id, TouchPhase::Ended, ON); // lifted on it, not pressed on it
    rt.Step(FRAME);
    EXPECT_EQ(clicks, 0);
    // All 10,000 odd ids lift on the button, but just 4321 was pressed there, which gives exactly
    // one click.
    for (int id = 1; id < fingers; id += 2) Finger(id, TouchPhase::Ended, ON);
    rt.Step(FRAME);
    EXPECT_EQ(clicks, 1);
    rt.Step(FRAME);
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(UIClicks, ThePointerDoesNotPressOnTouchPlatformsOrWhileFingersAreDown) {
    MakeButton();
    input.SetTouchPlatform(true);
    Press(ON);
    Release(ON);
    EXPECT_EQ(clicks, 0);

    input.SetTouchPlatform(false);
    // The finger is held off the button, so it cannot click by itself. It lifts before the mouse
    // does, which shows that a mouse press ignored at its start does not become a click later.
    Finger(1, TouchPhase::Began, OFF); // a platform copying the finger to the mouse
    Press(ON);
    Finger(1, TouchPhase::Ended, OFF);
    Release(ON);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UIClicks, ClicksArriveBeforeTheFrameHooksAndSkipADestroyedTarget) {
    std::vector<std::string> journal;
    SceneObject& targetObject = rt.CreateObject("target");
    Target& target = targetObject.AddComponent<Target>();
    target.journal = &journal;
    Button& b = MakeButton();
    b.AddClick<&Target::Clicked>(&target);

    Press(ON);
    // The press frame has already logged a "frame"; clearing leaves the entries of the release
    // frame alone, where order matters.
    journal.clear();
    Release(ON);
    EXPECT_EQ(journal, (std::vector<std::string>{"click", "frame"}));

    rt.Destroy(targetObject);
    rt.Step(FRAME);
    // Emptied after the step that follows the destruction, so any later entry would mean that the
    // target was still being called.
    journal.clear();
    Press(ON);
    Release(ON);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(clicks, 2) << "the other bound call still runs";
}

// The first click adds 1 and appends a call that must not run yet. The second adds 1 and then 10,
// giving 12, and appends another call for a third click.
TEST_F(UIClicks, ACallAddedByAClickRunsFromTheNextClick) {
    Button& b = MakeButton();
    b.AddClick([&b, this] { b.AddClick([this] { clicks += 10; }); });
    b.Click();
    EXPECT_EQ(clicks, 1);
    b.Click();
    EXPECT_EQ(clicks, 12);
}

TEST_F(UIClicks, AClickWithinOneFrameAndAQuickRepressBothWork) {
    MakeButton();
    input.SetPointerPosition(ON);
    input.SetButton(0, true);
    input.SetButton(0, false);
    rt.Step(FRAME);
    EXPECT_EQ(clicks, 1) << "pressed and released between two frames";
    // Only starts a press, so the count stays at 1. The release and new press that follow share
    // one frame: the release makes it 2, and the new press needs its own release to reach 3.
    Press(ON);
    input.SetButton(0, false);
    input.SetButton(0, true);
    rt.Step(FRAME);
    EXPECT_EQ(clicks, 2) << "the release counted, and the new press is held";
    Release(ON);
    EXPECT_EQ(clicks, 3);
}

// The third inset is the top one: 100 pixels off 1920 leave the safe area ending at 1820. The
// button hangs from that edge, so y = 1790 is inside it and y = 1850 is above it, where only the
// backdrop is hit.
TEST_F(UIClicks, InsideTheInsetsAFullScreenBackdropStillTakesThePressAndButtonsMoveOutOfThem) {
    input.SetSafeArea({0, 0, 100, 0});
    SceneObject& panel = rt.CreateObject("panel");
    panel.AddComponent<ScreenRect>().Stretch();
    panel.AddComponent<UIImage>();
    SceneObject& top = rt.CreateObject("top button", &panel.GetTransform());
    ScreenRect& r = top.AddComponent<ScreenRect>();
    r.anchorMin = r.anchorMax = r.pivot = {0, 1};
    r.size = {200, 100};
    top.AddComponent<UIImage>();
    Button& button = top.AddComponent<Button>();

    EXPECT_TRUE(ui.IsOverUI({540, 1900})) << "the strip under the notch is the backdrop's";
    EXPECT_EQ(ui.ButtonAt({100, 1850}), nullptr) << "the button is no longer in the strip";
    EXPECT_EQ(ui.ButtonAt({100, 1790}), &button) << "it sits just below it";
}

TEST_F(UIClicks, ListenersHearEachPressedClickBeforeTheButtonsOwnCalls) {
    Button& b = MakeButton();
    std::vector<std::string> heard;
    b.AddClick([&] { heard.push_back("own"); });
    // The returned id is what `RemoveClickListener` takes later, so it has to be kept.
    const int id = ui.AddClickListener([&](Button& clicked) {
        EXPECT_EQ(&clicked, &b);
        heard.push_back("listener");
    });
    Press(ON);
    Release(ON);
    b.Click(); // a click from code is not a press: listeners hear only the player
    // The pressed click gives "listener" and "own"; the `Click()` from code adds just the second
    // "own".
    EXPECT_EQ(heard, (std::vector<std::string>{"listener", "own", "own"}));
    b.interactable = false;
    Press(ON);
    Release(ON);
    EXPECT_EQ(heard.size(), 3u) << "a button that does not click is not heard";
    b.interactable = true;
    ui.RemoveClickListener(id);
    Press(ON);
    Release(ON);
    // With the listener gone, a pressed click adds one entry, the button's own, to the three
    // already there.
    EXPECT_EQ(heard.size(), 4u);
}
