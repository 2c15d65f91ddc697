// The layout check on a small level that is clean at every screen shape, and on copies of it that each
// add one kind of fault (and one that adds them all): each fault is found, named by its two things.
#include "game/layout/LayoutCheck.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UI.h"
#include "game/flow/EventManager.h"
#include "game/flow/Registration.h"
#include "game/puzzle/Registration.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using game::LayoutFault;
using game::LayoutFaultKind;
using nlohmann::json;

// The path is relative, so the tests have to be run from the directory that holds tests/. It
// serves both to open the level here and as the root given to CheckLayout.
const char* ROOT = "tests/fixtures/layout";

// GoogleTest builds a new fixture object for each test, so the registry and the parsed level start
// fresh. Tests still change a copy of base, since one test may need the unchanged level several
// times.
struct LayoutCheck : ::testing::Test {
    np::ComponentRegistry registry;
    json base;

    void SetUp() override {
        // The EventManager's handlers are static and outlive a test, so they are cleared on both
        // sides of it.
        game::EventManager::Clear();
        np::RegisterRenderComponents(registry);
        np::RegisterPhysicsComponents(registry);
        np::RegisterUIComponents(registry);
        game::RegisterFlowComponents(registry);
        game::RegisterPuzzleComponents(registry);
        // If the file can't be opened, the text stays empty and json::parse throws, so the test
        // fails here instead of running on an empty level.
        std::ifstream in(std::string(ROOT) + "/scenes/level.json");
        std::stringstream text;
        text << in.rdbuf();
        base = json::parse(text.str());
    }
    void TearDown() override { game::EventManager::Clear(); }

    // The scene goes in as text under the level's own path, although it may be a changed copy that
    // exists only in memory. "fixture" is the level name that comes back in each fault, and the
    // path is what a load error has to mention.
    std::vector<LayoutFault> Check(const json& scene, const game::LayoutShape& shape) {
        return game::CheckLayout(registry, ROOT, {"fixture", "scenes/level.json", scene.dump()}, shape);
    }
    // An unknown name throws, so a misspelt shape fails the test. The result refers into the list
    // from LayoutShapes, which therefore has to outlive this call.
    static const game::LayoutShape& Shape(const std::string& name) {
        for (const game::LayoutShape& s : game::LayoutShapes())
            if (s.name == name) return s;
        throw std::runtime_error("no shape " + name);
    }
};

std::string Messages(const std::vector<LayoutFault>& faults) {
    std::string out;
    for (const LayoutFault& f : faults) out += "\n  " + f.Message();
    return out;
}

// Both anchors are the same point, so the rectangle doesn't stretch with its parent: size is its
// full size and position is its offset from that point.
json Rect(json anchor, json position, json size) {
    return {{"type", "ScreenRect"},
            {"anchorMin", anchor},
            {"anchorMax", anchor},
            {"anchoredPosition", position},
            {"size", size}};
}
json Label(const std::string& text, float size = 50) {
    return {{"type", "TextLabel"}, {"text", text}, {"fontSize", size}, {"bold", true}};
}
// The rectangle is component 0 and the label component 1. The inner braces become a JSON array,
// not an object, because their elements are not pairs that start with a string.
json UIText(const std::string& id, const std::string& text, json anchor, json position, json size) {
    return {{"id", id}, {"name", id}, {"components", {Rect(anchor, position, size), Label(text)}}};
}

// Added UI goes where a designer would put a hint: before the panels, which draw over it.
void AddUnderPanels(json& scene, json object) {
    json& objects = scene["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]["id"] == "startPanel") {
            // The return has to follow the insert: startPanel has moved to i + 1, where the loop
            // would meet it again.
            objects.insert(objects.begin() + long(i), std::move(object));
            return;
        }
    // Without a start panel there is nothing to stay beneath, so the object simply goes last.
    objects.push_back(std::move(object));
}

// One added object (or one change) per kind of fault, as a designer might make it on a 540 x 960 screen.
struct Case {
    const char* name;
    LayoutFaultKind kind;
    // Changes the scene it is given in place, so the caller passes a copy of the base level.
    std::function<void(json& scene)> add;
    const char* first;  // part of the first thing's description
    const char* second; // part of the second's
};

// Each entry must cause its own fault and no other when applied alone. It must also still be found
// when all entries are applied in this order to one scene, so a new entry must not hide or undo an
// earlier one.
const Case CASES[] = {
    {"a text half off the right edge", LayoutFaultKind::TextOffScreen,
     [](json& s) {
         // With an anchor x of 1 and no sideways offset, the 500-wide box is centred on the right
         // edge and 250 of it lies outside.
         AddUnderPanels(s, UIText("offEdge", "Off the edge", {1, 1}, {0, -250}, {500, 100}));
     },
     "\"Off the edge\"", "the screen"},
    {"a caption wider than its card", LayoutFaultKind::TextOutsideCard,
     [](json& s) {
         json card = {{"id", "card"},
                      {"name", "Small card"},
                      {"components", {Rect({0.5, 0.5}, {0, -250}, {240, 100}), {{"type", "UIImage"}}}}};
         // The caption's box is exactly as large as the card, 240 x 100, so the fault can come
         // only from the extent of the text itself.
         card["children"] = {UIText("cardText", "Far wider than its card", {0.5, 0.5}, {0, 0}, {240, 100})};
         AddUnderPanels(s, card);
     },
     "\"Far wider than its card\"", "Small card"},
    {"a hint across the board's bottom edge", LayoutFaultKind::TextAcrossBoard,
     [](json& s) {
         // The box is centred 288 above the bottom of the screen and is 100 high, so it reaches
         // from 238 to 338.
         AddUnderPanels(s, UIText("acrossEdge", "Across", {0.5, 0}, {300, 288}, {400, 100}));
     },
     "\"Across\"", "the board's edge"},
    {"a hint over the target number", LayoutFaultKind::TextsOverlap,
     [](json& s) {
         AddUnderPanels(s, UIText("overNumber", "Over it", {0.5, 1}, {0, -356}, {600, 100}));
     },
     "\"Over it\"", "Route/Target number"},
    {"a hint over the gate", LayoutFaultKind::TextCoversPiece,
     [](json& s) {
         AddUnderPanels(s, UIText("onGate", "Pass", {0.5, 0.5}, {120, 0}, {600, 100}));
     },
     "\"Pass\"", "gate (Gate)"},
    {"a hint over the start pad", LayoutFaultKind::TextCoversPiece,
     [](json& s) {
         AddUnderPanels(s, UIText("onPad", "Here", {0.5, 0.5}, {-90, -480}, {600, 100}));
     },
     "\"Here\"", "start pad (Route/Start pad)"},
    {"a gate at the board's side", LayoutFaultKind::PieceAcrossBoard,
     [](json& s) {
         // This changes the level's own gate rather than adding an object. The loop variable is a
         // reference, since a copy would leave the scene as it was.
         for (json& o : s["objects"])
             if (o["id"] == "gate") o["transform"]["position"] = {3, 0.1, 0};
     },
     "gate (Gate)", "the board's edge"},
    {"a card laid over the gate", LayoutFaultKind::CardCovers,
     [](json& s) {
         AddUnderPanels(s, {{"id", "cover"},
                            {"name", "Cover card"},
                            {"components", {Rect({0.5, 0.5}, {0, 0}, {200, 100}), {{"type", "UIImage"}}}}});
     },
     "card (Cover card)", "Gate"},
    {"a card laid over the start text", LayoutFaultKind::CardCovers,
     [](json& s) {
         // The badge becomes the panel's last child, so it is drawn over the panel's text.
         // AddUnderPanels would put it beneath the whole panel.
         for (json& o : s["objects"])
             if (o["id"] == "startPanel")
                 o["children"].push_back(
                     {{"id", "badge"},
                      {"name", "Badge"},
                      {"components", {Rect({0.5, 1}, {200, -60}, {160, 90}), {{"type", "UIImage"}}}}});
     },
     "card (Start panel/Badge)", "\"Draw to the ring\""},
    {"a button smaller than a finger", LayoutFaultKind::ButtonTooSmall,
     [](json& s) {
         // The centre is 100 from the right and bottom edges and half the button is 30, so 70
         // stays free on both sides and only the size is at fault.
         AddUnderPanels(
             s, {{"id", "tiny"},
                 {"name", "Tiny button"},
                 {"components",
                  {Rect({1, 0}, {-100, 100}, {60, 60}), {{"type", "UIImage"}}, {{"type", "Button"}}}}});
     },
     "Tiny button", "a finger"},
};

// Compares by substring, so a case gives only the telling part of each description. Two
// overlapping texts have no fixed roles, so for TextsOverlap the pair may also come the other way
// round: "Route/Target number" first and "Over it" second still matches.
bool Names(const LayoutFault& f, const Case& c) {
    auto in = [](const std::string& thing, const char* part) {
        return thing.find(part) != std::string::npos;
    };
    return f.kind == c.kind &&
           ((in(f.first, c.first) && in(f.second, c.second)) ||
            (c.kind == LayoutFaultKind::TextsOverlap && in(f.first, c.second) && in(f.second, c.first)));
}

// The other tests lean on this one: a fault already in the base level would show up among theirs.
TEST_F(LayoutCheck, TheFixtureLevelIsCleanAtEveryShape) {
    for (const game::LayoutShape& shape : game::LayoutShapes()) {
        const std::vector<LayoutFault> faults = Check(base, shape);
        EXPECT_TRUE(faults.empty()) << shape.name << ":" << Messages(faults);
    }
}

TEST_F(LayoutCheck, EachKindOfFaultIsFoundAndNamed) {
    for (const Case& c : CASES) {
        json scene = base;
        c.add(scene);
        const std::vector<LayoutFault> faults = Check(scene, Shape("540x960"));
        // The loop below passes on an empty list, so finding nothing has to be ruled out first.
        ASSERT_FALSE(faults.empty()) << c.name;
        for (const LayoutFault& f : faults) {
            EXPECT_TRUE(Names(f, c)) << c.name << ": only its own fault is expected:" << Messages(faults);
            EXPECT_EQ(f.level, "fixture");
            EXPECT_EQ(f.shape, "540x960");
        }
    }
}

TEST_F(LayoutCheck, AFixtureWithEveryFaultFailsOnEachOfThem) {
    json scene = base;
    // The changes pile up in one scene. Faults that arise from their combination are tolerated
    // here, as only the presence of each expected one is checked.
    for (const Case& c : CASES) c.add(scene);
    const std::vector<LayoutFault> faults = Check(scene, Shape("540x960"));
    for (const Case& c : CASES)
        EXPECT_TRUE(
            std::any_of(faults.begin(), faults.end(), [&](const LayoutFault& f) { return Names(f, c); }))
            << c.name << " not found among:" << Messages(faults);
}

TEST_F(LayoutCheck, WhatAPanelHidesIsNotLookedAtButThePanelIs) {
    // A hint over the gate, and a win card whose caption runs out of it: under the win panel's dim the
    // hint no longer counts, the caption does.
    json scene = base;
    AddUnderPanels(scene, UIText("onGate", "On the gate", {0.5, 0.5}, {0, 0}, {600, 100}));
    for (json& o : scene["objects"])
        if (o["id"] == "winPanel")
            o["children"][0]["children"][0]["components"][1]["text"] = "Well done, you two!";
    const std::vector<LayoutFault> faults = Check(scene, Shape("540x960"));
    for (const LayoutFault& f : faults) {
        // Together the two conditions tie the caption fault and the win screen to each other. The
        // hint may be reported on other screens, but not on this one.
        if (f.screen == "win") {
            EXPECT_EQ(f.kind, LayoutFaultKind::TextOutsideCard) << f.Message();
        }
        if (f.kind == LayoutFaultKind::TextOutsideCard) {
            EXPECT_EQ(f.screen, "win") << f.Message();
        }
    }
    // The loop above would also pass with no faults at all, so the caption's fault is asked for by
    // its text.
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [](const LayoutFault& f) {
        return f.screen == "win" && f.first.find("Well done, you two!") != std::string::npos;
    })) << Messages(faults);
}

TEST_F(LayoutCheck, ASceneThatCannotBeBuiltIsRefusedWithItsFile) {
    json scene = base;
    // Assigning through operator[] adds the key if it is absent, so the component gets one field
    // it doesn't know.
    scene["objects"][0]["components"][0]["orthographicSiz"] = 10;
    try {
        Check(scene, Shape("540x960"));
        // Reached only if Check returned normally. FAIL records the failure and returns from the
        // test.
        FAIL() << "the misspelt field was taken";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("scenes/level.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("orthographicSiz"), std::string::npos) << e.what();
    }
}

} // namespace
