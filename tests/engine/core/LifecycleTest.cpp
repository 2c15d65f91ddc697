/*
 * Pins down when the runtime calls component hooks and when objects, scenes and routines come and
 * go. Make gives each object a Recorder that writes "id:hook" lines into one shared journal; a
 * test acts, calls Step, and compares the drained journal with the exact order it expects.
 * Creating and enabling are reported at once outside a build, while first-frame hooks, destruction
 * and scene loads wait for Step. Handles tell whether something destroyed is really gone, since a
 * plain pointer could not.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace np;
using testing_support::Journal;
using testing_support::Recorder;

namespace {

constexpr float FRAME = 0.02f; // one physics step per frame keeps journals short

// Swapping empties the journal while handing its lines over, so the next expectation sees just
// what happened since.
Journal Drain(Journal& j) {
    Journal out;
    out.swap(j);
    return out;
}

struct Fixture : ::testing::Test {
    Journal j; // declared first: the runtime's shutdown still writes to it
    Runtime rt;

    // With no build open, the created and enabled lines are written before this returns, which is
    // why many tests drain the journal right after it.
    SceneObject& Make(const std::string& id, Transform* parent = nullptr) {
        SceneObject& o = rt.CreateObject(id, parent);
        o.AddComponent<Recorder>(j, id);
        return o;
    }
};

} // namespace

TEST_F(Fixture, HooksOfOneFrameRunInTheFrameOrder) {
    rt.BeginBuild();
    Make("a");
    Make("b");
    EXPECT_TRUE(j.empty()) << "no hook may run while the scene is being built";
    rt.EndBuild();
    EXPECT_EQ(Drain(j), (Journal{"a:created", "a:enabled", "b:created", "b:enabled"}));

    rt.Step(FRAME);
    // A phase runs through all objects before the next phase starts, so "b:physics" comes before
    // "a:frame". Creation differs: there each object gets both its hooks before the next object.
    EXPECT_EQ(Drain(j), (Journal{"a:first", "b:first", "a:physics", "b:physics", "a:frame", "b:frame",
                                 "a:late", "b:late"}));
    rt.Step(FRAME);
    EXPECT_EQ(Drain(j), (Journal{"a:physics", "b:physics", "a:frame", "b:frame", "a:late", "b:late"}));
}

TEST_F(Fixture, CreationHookSeesTheWholeBuiltTree) {
    bool sawLater = false;
    rt.BeginBuild();
    SceneObject& a = Make("a");
    // Setting the hook after the component was added works because the open build holds creation
    // hooks back. "later" does not exist yet at this point, so a hook run too early would find
    // nothing.
    a.GetComponent<Recorder>()->onCreated = [&](Recorder&) { sawLater = rt.FindObject("later") != nullptr; };
    Make("later");
    rt.EndBuild();
    EXPECT_TRUE(sawLater);
}

TEST_F(Fixture, ComponentMadeDuringAFrameStartsAtTheNextFrame) {
    SceneObject& a = Make("a");
    a.GetComponent<Recorder>()->onFrame = [&](Recorder&) {
        // The frame hook runs again in the next frame; the lookup keeps it from making a second
        // object.
        if (!rt.FindObject("late-comer")) Make("late-comer");
    };
    Drain(j);
    rt.Step(FRAME);
    // The new object is created and enabled in the middle of the frame hook, but is left out of
    // the late phase that follows.
    EXPECT_EQ(Drain(j), (Journal{"a:first", "a:physics", "a:frame", "late-comer:created",
                                 "late-comer:enabled", "a:late"}));
    rt.Step(FRAME);
    EXPECT_EQ(Drain(j), (Journal{"late-comer:first", "a:physics", "late-comer:physics", "a:frame",
                                 "late-comer:frame", "a:late", "late-comer:late"}));
}

TEST_F(Fixture, ActivationCascadesAndHooksFireOnRealChangesOnly) {
    SceneObject& parent = Make("p");
    SceneObject& child = Make("c", &parent.GetTransform());
    Drain(j);

    parent.SetActive(false);
    // The parent's hook comes before the child's. The child's own flag is untouched by this, which
    // is what lets it come back with its parent.
    EXPECT_EQ(Drain(j), (Journal{"p:disabled", "c:disabled"}));
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());

    // Three changes that alter nothing effective, so no hook may run. They still count: the child
    // now has two reasons of its own to stay off when the parent returns.
    child.SetActive(false); // already off through its parent
    parent.SetActive(false);
    child.GetComponent<Recorder>()->SetEnabled(false);
    EXPECT_TRUE(Drain(j).empty());

    parent.SetActive(true); // child stays off: its own flag and its component
    EXPECT_EQ(Drain(j), (Journal{"p:enabled"}));
    child.SetActive(true);
    EXPECT_TRUE(Drain(j).empty()) << "the child's component is disabled";
    child.GetComponent<Recorder>()->SetEnabled(true);
    EXPECT_EQ(Drain(j), (Journal{"c:enabled"}));
}

TEST_F(Fixture, InactiveComponentGetsItsFirstFrameWhenFirstActive) {
    SceneObject& a = Make("a");
    a.SetActive(false);
    Drain(j);
    // A frame spent inactive must not use up the first-frame hook, which is still expected after
    // the object is switched on.
    rt.Step(FRAME);
    EXPECT_TRUE(Drain(j).empty());
    a.SetActive(true);
    rt.Step(FRAME);
    EXPECT_EQ(Drain(j), (Journal{"a:enabled", "a:first", "a:physics", "a:frame", "a:late"}));
    a.SetActive(false);
    a.SetActive(true);
    rt.Step(FRAME);
    EXPECT_EQ(Drain(j), (Journal{"a:disabled", "a:enabled", "a:physics", "a:frame", "a:late"}))
        << "the first-frame hook runs once in a component's life";
}

TEST_F(Fixture, DestructionWaitsForTheEndOfTheFrame) {
    SceneObject& a = Make("a");
    SceneObject& child = Make("child", &a.GetTransform());
    Make("b");
    Handle<SceneObject> ha(&a), hchild(&child);
    Handle<Recorder> hrec(a.GetComponent<Recorder>());
    // The object is destroyed from inside its own frame hook, so the runtime must keep it and its
    // child usable until the running phases are over.
    a.GetComponent<Recorder>()->onFrame = [&](Recorder& r) { rt.Destroy(r.Object()); };
    Drain(j);

    rt.Step(FRAME);
    // Child and parent still get their late hooks. Then both are disabled before either is
    // destroyed, so a disable hook can still reach the rest of its tree.
    EXPECT_EQ(Drain(j),
              (Journal{"a:first", "child:first", "b:first", "a:physics", "child:physics", "b:physics",
                       "a:frame", "child:frame", "b:frame", "a:late", "child:late", "b:late", "a:disabled",
                       "child:disabled", "a:destroyed", "child:destroyed"}));
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hchild);
    EXPECT_FALSE(hrec);
    // An emptied handle remembers that it once pointed at something, which tells a destroyed
    // object from a handle never filled.
    EXPECT_TRUE(ha.WasSet());
    EXPECT_EQ(rt.Objects().size(), 1u);
}

TEST_F(Fixture, DestroyingAChildKeepsTheParent) {
    SceneObject& a = Make("a");
    SceneObject& child = Make("child", &a.GetTransform());
    // Called between frames, this too is carried out by the next Step, and the parent's child list
    // must shrink with it.
    rt.Destroy(child);
    rt.Step(FRAME);
    EXPECT_EQ(a.GetTransform().ChildCount(), 0u);
    EXPECT_EQ(rt.Objects().size(), 1u);
}

// Objects and components taken out a few at a time, then a whole batch at once, in a shuffled order:
// after every frame the objects and components left are exactly the others, in creation order, with
// their trees and component lists as they were; what went reads as gone.
TEST_F(Fixture, TakingThingsOutOneAtATimeOrAllAtOnceLeavesTheRestAsItWas) {
    // What the test expects of one object, kept apart from the runtime so that the two can be
    // compared. The plain pointer may be followed only while `alive` is true; the handles can be
    // asked at any time.
    struct Thing {
        SceneObject* object;
        Handle<SceneObject> handle;
        Handle<Recorder> extra; // a second component, taken out on its own now and then
        bool alive = true, extraAlive = true;
        int parent = -1;
    };
    std::vector<Thing> things;
    for (int i = 0; i < 300; ++i) {
        // Object 4 hangs under 3, 9 under 8 and so on. A parent has a lower index than its child
        // and is no child itself, so trees are one level deep.
        const int parent = i % 5 == 4 ? i - 1 : -1; // some objects are children of the one before
        SceneObject& o = rt.CreateObject("o" + std::to_string(i),
                                         parent >= 0 ? &things[size_t(parent)].object->GetTransform() : nullptr);
        // The order of these two matters: the check below takes component 0 to be this one and
        // expects the extra after it.
        o.AddComponent<Recorder>(j, o.name);
        Recorder& extra = o.AddComponent<Recorder>(j, o.name + "+");
        things.push_back({&o, Handle<SceneObject>(&o), Handle<Recorder>(&extra), true, true, parent});
    }
    rt.Step(FRAME);
    std::vector<int> order(things.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    // A fixed seed repeats the same shuffle on each run, so a failure can be reproduced.
    std::mt19937 rng(9);
    std::shuffle(order.begin(), order.end(), rng);
    // Brings the expectations up to date, then compares. One forward pass is enough to carry a
    // parent's end to its child, because the parent comes first in the list.
    auto check = [&](size_t frame) {
        std::vector<SceneObject*> objects;
        std::vector<Recorder*> components;
        for (Thing& t : things) {
            // A child goes with its parent.
            if (t.parent >= 0 && !things[size_t(t.parent)].alive) t.alive = false;
            ASSERT_EQ(bool(t.handle), t.alive) << "frame " << frame;
            ASSERT_EQ(bool(t.extra), t.alive && t.extraAlive) << "frame " << frame;
            if (!t.alive) continue;
            objects.push_back(t.object);
            components.push_back(static_cast<Recorder*>(t.object->Components()[0].get()));
            if (t.extraAlive) components.push_back(t.extra.Get());
            ASSERT_EQ(t.object->Components().size(), t.extraAlive ? 2u : 1u);
        }
        for (size_t i = 0; i < things.size(); ++i) {
            if (!things[i].alive) continue;
            size_t children = 0;
            for (const Thing& u : things) children += u.parent == int(i) && u.alive;
            ASSERT_EQ(things[i].object->GetTransform().ChildCount(), children) << "frame " << frame;
        }
        // Comparing whole vectors checks the order as well as the members.
        ASSERT_EQ(rt.Objects(), objects) << "frame " << frame;
        ASSERT_EQ(rt.FindComponents<Recorder>(), components) << "frame " << frame;
    };
    size_t frame = 0;
    // A few a frame: an object, and another object's second component.
    for (size_t next = 0; next + 2 < 200; next += 2, ++frame) {
        Thing& gone = things[size_t(order[next])];
        // The object may already have gone with its parent in an earlier frame, and then its
        // pointer must not be followed.
        if (gone.alive) rt.Destroy(*gone.object);
        gone.alive = false;
        Thing& loses = things[size_t(order[next + 1])];
        // This object can be the child of the one just destroyed. It still exists until Step, so
        // the component may be queued on its own even though its whole tree is going.
        if (loses.alive && loses.extraAlive) {
            rt.Destroy(*loses.extra);
            loses.extraAlive = false;
        }
        rt.Step(FRAME);
        check(frame);
    }
    // All the rest in one frame, in the shuffled order.
    for (int k : order) {
        Thing& gone = things[size_t(k)];
        // A child can be queued after its parent in the same frame, so one object may be due for
        // removal twice over and must still go once.
        if (gone.alive) rt.Destroy(*gone.object);
        gone.alive = false;
    }
    rt.Step(FRAME);
    check(frame);
    EXPECT_TRUE(rt.Objects().empty());
}

TEST_F(Fixture, TimedDestructionFollowsScaledTime) {
    Handle<SceneObject> h(&Make("a"));
    // Four frames make 0.08 s, short of 0.09. The ten paused frames add nothing, and the fifth
    // running frame reaches 0.10 s.
    rt.Destroy(*h, 0.09f);
    for (int i = 0; i < 4; ++i) rt.Step(FRAME);
    EXPECT_TRUE(h);
    rt.time.timeScale = 0;
    for (int i = 0; i < 10; ++i) rt.Step(FRAME);
    EXPECT_TRUE(h) << "a paused game does not run timed destruction";
    rt.time.timeScale = 1;
    rt.Step(FRAME);
    EXPECT_FALSE(h);
}

TEST_F(Fixture, DestroyingOneComponentLeavesTheObject) {
    SceneObject& a = Make("a");
    auto& second = a.AddComponent<Recorder>(j, "second");
    Drain(j);
    rt.Destroy(second);
    rt.Step(FRAME);
    Journal got = Drain(j);
    // The frame's ordinary hooks come first in the journal, so just the last two lines are
    // compared.
    EXPECT_EQ(Journal(got.end() - 2, got.end()), (Journal{"second:disabled", "second:destroyed"}));
    EXPECT_EQ(a.Components().size(), 1u);
}

TEST_F(Fixture, FindsActiveObjectsByTagAndActiveComponentsByType) {
    SceneObject& a = Make("a");
    SceneObject& b = Make("b");
    a.tag = b.tag = "Gate";
    a.SetActive(false);
    EXPECT_EQ(rt.FindWithTag("Gate"), &b);
    EXPECT_EQ(rt.FindAllWithTag("Gate").size(), 1u);
    EXPECT_EQ(rt.FindWithTag("Wall"), nullptr);
    // One component, not two: the Recorder on the inactive object is passed over.
    EXPECT_EQ(rt.FindComponents<Recorder>().size(), 1u);
}

// The objects of a tag come in creation order, whatever order their tags were set in, and follow every
// change of tag, activity and destruction.
TEST_F(Fixture, FindingByTagFollowsRetaggingAndDestruction) {
    SceneObject& a = Make("a");
    SceneObject& b = Make("b");
    SceneObject& c = Make("c");
    c.tag = "Gate";
    a.tag = "Gate";
    // Copying a tag from another object must be noticed just like setting it from text, or the
    // lookup below would miss this object.
    b.tag = c.tag;
    EXPECT_EQ(rt.FindAllWithTag("Gate"), (std::vector<SceneObject*>{&a, &b, &c}));
    EXPECT_EQ(rt.FindWithTag("Gate"), &a);
    EXPECT_EQ(rt.FindAllWithTag("Untagged"), std::vector<SceneObject*>{});

    a.tag = "Wall";
    EXPECT_EQ(rt.FindAllWithTag("Gate"), (std::vector<SceneObject*>{&b, &c}));
    EXPECT_EQ(rt.FindWithTag("Wall"), &a);
    // After a change the tag still reads and compares as plain text.
    EXPECT_EQ(a.tag, "Wall");
    EXPECT_TRUE(a.CompareTag("Wall"));

    rt.Destroy(b);
    EXPECT_EQ(rt.FindWithTag("Gate"), &b) << "destroyed at the end of the frame, not before";
    rt.Step(FRAME);
    EXPECT_EQ(rt.FindAllWithTag("Gate"), std::vector<SceneObject*>{&c});
    SceneObject& child = rt.CreateObject("child", &c.GetTransform());
    child.tag = "Gate";
    c.SetActive(false);
    EXPECT_EQ(rt.FindWithTag("Gate"), nullptr) << "an inactive parent hides its child too";
    // Inactive objects are destroyed like active ones, and the child goes with its parent.
    rt.Destroy(c);
    rt.Step(FRAME);
    EXPECT_EQ(rt.FindWithTag("Gate"), nullptr);
    EXPECT_EQ(rt.FindAllWithTag("Wall"), std::vector<SceneObject*>{&a});
}

// The default tag is kept out of the index (most objects have it) but is found as any other tag.
TEST_F(Fixture, FindingTheDefaultTagFollowsRetaggingAndDestruction) {
    SceneObject& a = Make("a");
    SceneObject& b = Make("b");
    SceneObject& c = Make("c");
    EXPECT_EQ(rt.FindAllWithTag("Untagged"), (std::vector<SceneObject*>{&a, &b, &c}));
    a.tag = "Gate";
    EXPECT_EQ(rt.FindWithTag("Untagged"), &b);
    EXPECT_EQ(rt.FindWithTag("Gate"), &a);
    // Going back to the default tag puts the object in its old place, not behind those that kept
    // the tag.
    a.tag = "Untagged";
    EXPECT_EQ(rt.FindAllWithTag("Untagged"), (std::vector<SceneObject*>{&a, &b, &c})) << "creation order";
    EXPECT_EQ(rt.FindWithTag("Gate"), nullptr);
    // Two ways to drop out at once: one object is merely inactive, the other is destroyed.
    a.SetActive(false);
    rt.Destroy(b);
    rt.Step(FRAME);
    EXPECT_EQ(rt.FindAllWithTag("Untagged"), std::vector<SceneObject*>{&c});
    EXPECT_EQ(rt.FindWithTag("Untagged"), &c);
}

TEST_F(Fixture, ScenesLoadAfterTheFrameAndKeptObjectsSurvive) {
    // A scene's position in this list is its build index. The function beside the name makes the
    // objects each time the scene is loaded.
    rt.SetBuildList({{"Boot",
                      [&](Runtime&) {
                          Make("boot");
                          Make("keeper");
                      }},
                     {"Level 1", [&](Runtime&) { Make("level"); }}});
    ASSERT_TRUE(rt.LoadScene(0));
    rt.Step(FRAME);
    EXPECT_EQ(rt.ActiveScene().Name(), "Boot");
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 0);
    // Keeping is asked for an object that already exists, so the first scene has to be loaded by a
    // Step before this.
    rt.KeepAcrossLoads(*rt.FindObject("keeper"));
    Drain(j);

    rt.LoadScene(1);
    EXPECT_EQ(rt.ActiveScene().Name(), "Boot") << "a load takes effect at the start of the next frame";
    EXPECT_NE(rt.FindObject("boot"), nullptr);
    rt.Step(FRAME);
    Journal got = Drain(j);
    // The old scene is fully torn down before the new one is built, and the new object gets its
    // first-frame hook in the same Step. The kept object is absent from these lines because the
    // load does not touch it.
    EXPECT_EQ(Journal(got.begin(), got.begin() + 5),
              (Journal{"boot:disabled", "boot:destroyed", "level:created", "level:enabled", "level:first"}));
    EXPECT_EQ(rt.ActiveScene().Name(), "Level 1");
    EXPECT_EQ(rt.FindObject("boot"), nullptr);
    EXPECT_NE(rt.FindObject("keeper"), nullptr);
    EXPECT_NE(rt.FindObject("level"), nullptr);
}

TEST_F(Fixture, ReloadingTheSameSceneGivesFreshObjects) {
    rt.SetBuildList({{"Level", [&](Runtime&) { Make("level"); }}});
    rt.LoadScene(0);
    rt.Step(FRAME);
    Handle<SceneObject> first(rt.FindObject("level"));
    // Name and build index are the same after a reload; the load number is what tells the two
    // loads apart.
    int load = rt.ActiveScene().LoadNumber();
    rt.LoadScene(0);
    rt.Step(FRAME);
    EXPECT_FALSE(first);
    EXPECT_NE(rt.FindObject("level"), nullptr);
    EXPECT_GT(rt.ActiveScene().LoadNumber(), load);
}

TEST_F(Fixture, RefusedSceneLeavesNothingHalfBuiltAndSaysWhy) {
    // The log is shared by the whole process, so older messages must go before this test searches
    // it.
    Log::Clear();
    rt.SetBuildList({{"Broken", [&](Runtime&) {
                          // An object is made before the throw on purpose of the check below: a
                          // build that fails halfway has something to undo.
                          Make("half");
                          throw std::runtime_error("level.json: object \"gate\": unknown field \"valu\"");
                      }}});
    rt.LoadScene(0);
    rt.Step(FRAME);
    EXPECT_TRUE(j.empty()) << "no hook of a refused scene may run";
    EXPECT_TRUE(rt.Objects().empty());
    EXPECT_TRUE(Log::Contains("unknown field \"valu\""));
    // An index outside the list is refused by the call itself, with no need for a Step.
    EXPECT_FALSE(rt.LoadScene(7));
    EXPECT_TRUE(Log::Contains("build index 7"));
}

TEST_F(Fixture, RoutinesWaitInScaledTimeAndEndWithTheirOwner) {
    SceneObject& a = Make("a");
    Recorder& owner = *a.GetComponent<Recorder>();
    int steps = 0;
    rt.StartRoutine(owner, [&] {
        ++steps;
        // The wait of 0.05 s is over in the third frame: two frames give 0.04 s, three give 0.06
        // s. The second wait ends within the five frames further down, and Done removes the
        // routine.
        return steps < 3 ? Wait::Seconds(0.05f) : Wait::Done();
    });
    EXPECT_EQ(steps, 1) << "the first step runs at once";
    rt.Step(FRAME);
    rt.Step(FRAME);
    EXPECT_EQ(steps, 1);
    rt.Step(FRAME);
    EXPECT_EQ(steps, 2);
    for (int i = 0; i < 5; ++i) rt.Step(FRAME);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(rt.RoutineCount(), 0u);

    int ticks = 0;
    rt.StartRoutine(owner, [&] {
        ++ticks;
        return Wait::NextFrame();
    });
    rt.Step(FRAME);
    EXPECT_EQ(ticks, 2);
    a.SetActive(false);
    // Switching the owner on again does not bring its routine back, so the count stays at 2
    // through the next frame.
    a.SetActive(true);
    rt.Step(FRAME);
    EXPECT_EQ(ticks, 2) << "disabling the owner ends its routines";

    rt.StartRoutine(owner, [&] {
        ++ticks;
        return Wait::NextFrame();
    });
    rt.Destroy(a); // takes effect at the end of the frame, so the routine still runs once more
    rt.Step(FRAME);
    rt.Step(FRAME);
    // From 2, one step when the routine starts and one in the frame that ends with the
    // destruction. The last Step adds none.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(rt.RoutineCount(), 0u);
}

TEST_F(Fixture, TimeScaleStopsScaledTimeAndPhysicsSteps) {
    Make("a");
    rt.Step(FRAME);
    Drain(j);
    // Frames of 1/60 s are shorter than a physics step, so some frames hold no step and the
    // leftover time must carry over to the next.
    for (int i = 0; i < 60; ++i) rt.Step(1.0f / 60.0f);
    int physics = int(std::count(j.begin(), j.end(), "a:physics"));
    EXPECT_EQ(physics, 50) << "one second holds fifty steps of 0.02 s";
    // The frame of 0.02 s before the loop plus sixty frames that make one second.
    EXPECT_NEAR(rt.time.time, 1.02f, 1e-4f);

    Drain(j);
    rt.time.timeScale = 0;
    rt.Step(FRAME);
    EXPECT_EQ(rt.time.deltaTime, 0.0f);
    EXPECT_GT(rt.time.unscaledDeltaTime, 0.0f);
    // Frame and late hooks go on while paused, with a time step of zero; physics does not run.
    EXPECT_EQ(Drain(j), (Journal{"a:frame", "a:late"}));
    // One frame, then sixty, then the paused one: frames are counted whatever the time scale.
    EXPECT_EQ(rt.time.frameCount, 62);
}

TEST_F(Fixture, ShutdownDisablesAndDestroysEverything) {
    Make("a");
    // Being kept across loads gives no protection from a shutdown.
    rt.KeepAcrossLoads(Make("kept"));
    Drain(j);
    rt.Shutdown();
    // Everything is disabled before anything is destroyed, across separate trees as well.
    EXPECT_EQ(Drain(j), (Journal{"a:disabled", "kept:disabled", "a:destroyed", "kept:destroyed"}));
    EXPECT_TRUE(rt.Objects().empty());
}

TEST_F(Fixture, DesignerArrangementsRunOnlyInDesignerMode) {
    struct Arranger : Component {
        // The counter belongs to the test and outlives the component, so it can be read after a
        // reload has destroyed the first one.
        int* count;
        explicit Arranger(int* c) : count(c) {}
        void OnDesignerArrange() override { ++*count; }
    };
    int arranged = 0;
    rt.SetBuildList({{"Level", [&](Runtime& r) { r.CreateObject("a").AddComponent<Arranger>(&arranged); }}});
    rt.LoadScene(0);
    rt.Step(FRAME);
    EXPECT_EQ(arranged, 0);
    // The mode is set before the load, and the single call counted below comes from that second
    // load.
    rt.designerMode = true;
    rt.LoadScene(0);
    rt.Step(FRAME);
    EXPECT_EQ(arranged, 1);
}
