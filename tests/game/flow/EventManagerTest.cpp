/*
 * Exercises the static hub through its two kinds of member: events, which Raise to each attached
 * handler in turn, and queries, which Call the provider given last. Handlers append to one shared
 * list, so a test reads from it both who was reached and in what order. The hub outlives a test,
 * so the fixture clears it before and after each one. The cases run from plain ordering, through
 * lists changed in the middle of a raise, to components destroyed while still attached.
 */
#include "game/flow/EventManager.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace game;

namespace {

std::vector<std::string> calls;

// Being a component lets the hub notice when a listener is destroyed. It never detaches by itself,
// so tests that destroy one rely on the hub alone.
struct Listener : np::Component {
    std::string id;
    explicit Listener(std::string i) : id(std::move(i)) {}
    void Heard() { calls.push_back(id); }
    void Other() { calls.push_back(id + "-other"); }
    // The value is scaled and cut to a whole number so that the text compares exactly: 0.99f
    // becomes "a:99".
    void Fill(float f) { calls.push_back(id + ":" + std::to_string(int(f * 100))); }
    bool Touching() { return true; }
    np::Vec2 Direction() { return {0.5f, -1}; }
};

void Free() {
    calls.push_back("free");
}

struct Hub : ::testing::Test {
    np::Runtime rt;
    void SetUp() override {
        EventManager::Clear();
        calls.clear();
    }
    // This runs before rt is destroyed, so the hub holds no handler of a component when the
    // runtime takes its objects down.
    void TearDown() override { EventManager::Clear(); }
    Listener& Make(const std::string& id) { return rt.CreateObject(id).AddComponent<Listener>(id); }
};

} // namespace

TEST_F(Hub, RaiseWithNoHandlersDoesNothing) {
    EXPECT_FALSE(EventManager::OnGameStarted.HasHandlers());
    EventManager::OnGameStarted.Raise();
    EventManager::CollectCoin.Raise();
    EventManager::ChangeProgressBarFillAmount.Raise(0.5f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Hub, HandlersRunInAttachOrderAndTwiceWhenAttachedTwice) {
    Listener& a = Make("a");
    Listener& b = Make("b");
    EventManager::SwitchPlayerCanSway.Attach<&Listener::Heard>(&a);
    EventManager::SwitchPlayerCanSway.Attach<&Listener::Heard>(&b);
    EventManager::SwitchPlayerCanSway.Attach<&Listener::Heard>(&a);
    EventManager::SwitchPlayerCanSway.Attach(&Free);
    EventManager::SwitchPlayerCanSway.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "free"}));

    calls.clear();
    // The list is a, b, a, free. Taking the last match leaves a, b; taking the first would leave
    // b, a and change the order for the rest.
    EventManager::SwitchPlayerCanSway.Detach<&Listener::Heard>(&a); // the last of the two goes
    EventManager::SwitchPlayerCanSway.Detach(&Free);
    EventManager::SwitchPlayerCanSway.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Hub, DetachMatchesObjectAndMethodAndIgnoresWhatIsNotThere) {
    Listener& a = Make("a");
    Listener& b = Make("b");
    EventManager::StartLevel.Attach<&Listener::Heard>(&a);
    EventManager::StartLevel.Attach<&Listener::Other>(&a);
    EventManager::StartLevel.Detach<&Listener::Heard>(&b); // other object
    EventManager::StartLevel.Detach<&Listener::Other>(&b); // other object
    EventManager::StartLevel.Detach(&Free);                // never attached
    // A handler is identified by object and method together, so none of the three detaches finds a
    // match, and a miss is no error.
    EXPECT_EQ(EventManager::StartLevel.Count(), 2u);
    EventManager::StartLevel.Detach<&Listener::Heard>(&a);
    EventManager::StartLevel.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a-other"}));
}

TEST_F(Hub, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
    struct Detacher : np::Component {
        Listener* victim = nullptr;
        Listener* newcomer = nullptr;
        void Act() {
            calls.push_back("detacher");
            // Both changes are made while the event is being raised, with the victim still waiting
            // for its turn.
            EventManager::StarDrawAction.Detach<&Listener::Heard>(victim);
            EventManager::StarDrawAction.Attach<&Listener::Heard>(newcomer);
        }
    };
    Listener& victim = Make("victim");
    Listener& newcomer = Make("newcomer");
    auto& d = rt.CreateObject("d").AddComponent<Detacher>();
    d.victim = &victim;
    d.newcomer = &newcomer;
    EventManager::StarDrawAction.Attach<&Detacher::Act>(&d);
    EventManager::StarDrawAction.Attach<&Listener::Heard>(&victim);

    // A raise goes through the handlers present when it began. The victim is therefore still
    // called although already detached, and the newcomer is not.
    EventManager::StarDrawAction.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"detacher", "victim"}));
    calls.clear();
    // The detacher goes first, otherwise the second raise would run it again and attach the
    // newcomer a second time.
    EventManager::StarDrawAction.Detach<&Detacher::Act>(&d);
    EventManager::StarDrawAction.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"newcomer"}));
}

TEST_F(Hub, NestedRaiseOfTheSameEventIsSafe) {
    struct Reentrant : np::Component {
        int depth = 0;
        void Act() {
            calls.push_back("r" + std::to_string(depth));
            // The nested raise comes before the attach, so each level sees a list of one. The
            // calls are r0, r1, r2; then the attaches run from the innermost outwards and take the
            // count from 1 to 4.
            if (depth++ < 2) EventManager::EndDrawAction.Raise();
            EventManager::EndDrawAction.Attach<&Reentrant::Act>(this); // grows the list mid-raise
        }
    };
    auto& r = rt.CreateObject("r").AddComponent<Reentrant>();
    EventManager::EndDrawAction.Attach<&Reentrant::Act>(&r);
    EventManager::EndDrawAction.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"r0", "r1", "r2"}));
    EXPECT_EQ(EventManager::EndDrawAction.Count(), 4u);
}

TEST_F(Hub, ArgumentsArePassedUnchanged) {
    Listener& a = Make("a");
    EventManager::ChangeProgressBarFillAmount.Attach<&Listener::Fill>(&a);
    EventManager::ChangeProgressBarFillAmount.Raise(0.99f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:99"}));

    AnimationType gotType{};
    float gotSpeed = 0;
    static AnimationType* t = &gotType;
    static float* s = &gotSpeed;
    // The plus sign turns the lambda into a plain function pointer, the form in which a free
    // function is attached.
    EventManager::SetAnimation.Attach(+[](AnimationType type, float speed) {
        *t = type;
        *s = speed;
    });
    EventManager::SetAnimation.Raise(AnimationType::StartCarrying, 1.0f);
    EXPECT_EQ(gotType, AnimationType::StartCarrying);
    EXPECT_EQ(gotSpeed, 1.0f);
}

TEST_F(Hub, QueriesKeepTheLastProviderAndAnswerEmptyWithoutOne) {
    // Without a provider a query answers its type's empty value: false, a zero vector or a null
    // pointer. Callers of GetJoystick must therefore be ready for null.
    EXPECT_FALSE(EventManager::IsTouching.Call());
    EXPECT_EQ(EventManager::GetInput.Call(), np::Vec2(0));
    EXPECT_EQ(EventManager::GetJoystick.Call(), nullptr);
    EXPECT_FALSE(EventManager::GetJoystick.HasProvider());

    Listener& first = Make("first");
    Listener& second = Make("second");
    EventManager::GetInput.Provide<&Listener::Direction>(&first);
    EventManager::IsTouching.Provide<&Listener::Touching>(&first);
    EventManager::GetInput.Provide<&Listener::Direction>(&second);
    EXPECT_EQ(EventManager::GetInput.Call(), np::Vec2(0.5f, -1));
    second.SetEnabled(false); // a provider is never removed by being disabled
    EXPECT_TRUE(EventManager::IsTouching.Call());
    EXPECT_EQ(EventManager::GetInput.Call(), np::Vec2(0.5f, -1));
}

TEST_F(Hub, NothingReachesADestroyedComponent) {
    Listener& gone = Make("gone");
    Listener& stays = Make("stays");
    EventManager::SwitchPlayerCanControl.Attach<&Listener::Heard>(&gone);
    EventManager::SwitchPlayerCanControl.Attach<&Listener::Heard>(&stays);
    EventManager::IsTouching.Provide<&Listener::Touching>(&gone);
    rt.Destroy(gone.Object());
    // Destruction is complete once a step has run. Nothing has detached the listener, so the hub
    // itself must skip it.
    rt.Step(0.02f);

    EventManager::SwitchPlayerCanControl.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"stays"}));
    EXPECT_FALSE(EventManager::IsTouching.Call()) << "a destroyed provider answers the empty value";
    // The list still holds the dead handler and the live one. Attaching drops the first and adds a
    // third, which makes 2; without the drop it would be 3.
    EventManager::SwitchPlayerCanControl.Attach<&Listener::Other>(&stays);
    EXPECT_EQ(EventManager::SwitchPlayerCanControl.Count(), 2u) << "dead handlers are dropped on change";
}

TEST_F(Hub, ComponentsThatAttachOnEnableLeaveNothingBehind) {
    // Attaching and detaching are paired on enable and disable. Going inactive and active again
    // takes the count 1, 0, 1, where a missing detach would leave 2 and call Won twice.
    struct Polite : np::Component {
        void OnEnabled() override { EventManager::SetWin.Attach<&Polite::Won>(this); }
        void OnDisabled() override { EventManager::SetWin.Detach<&Polite::Won>(this); }
        void Won() { calls.push_back("won"); }
    };
    np::SceneObject& o = rt.CreateObject("p");
    o.AddComponent<Polite>();
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(EventManager::SetWin.Count(), 1u);
    EventManager::SetWin.Raise();
    rt.Destroy(o);
    rt.Step(0.02f);
    EXPECT_EQ(EventManager::SetWin.Count(), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"won"}));
}
