/*
 * Drives a kinematic player through trigger volumes and compares the hub events that
 * PlayerInteraction raises, as text and in order. Six handlers append a line each to one shared
 * list. StepAt moves the player, empties the list, runs one frame and returns what was heard, so
 * successive calls see entry, stay and exit separately.
 */
#include "game/player/PlayerInteraction.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "game/flow/EventManager.h"
#include "game/idle/Product.h"
#include "game/idle/ProductArea.h"
#include "game/idle/UnloadArea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace game;
using np::Vec3;

namespace {

// Global because the handlers are attached as plain function pointers and have no fixture to write
// to.
std::vector<std::string> g_heard;
void HeardWin() {
    g_heard.push_back("SetWin");
}
void HeardSway() {
    g_heard.push_back("SwitchPlayerCanSway");
}
// A null transform is logged as "none", so clearing the current product would show up in a
// comparison instead of crashing the handler.
void HeardProduct(np::Transform* t) {
    g_heard.push_back("SetCurrentProduct " + (t ? t->Object().name : std::string("none")));
}
void HeardUnload(ProductTypes type, UnloadArea* area) {
    g_heard.push_back("SetCurrentUnloadProduct " + std::to_string(int(type)) + " " +
                      (area ? area->Object().name : std::string("none")));
}
void HeardTake(bool b) {
    g_heard.push_back(std::string("PlayerCanTakeProduct ") + (b ? "true" : "false"));
}
void HeardUnloadStay(bool b) {
    g_heard.push_back(std::string("PlayerCanUnloadProduct ") + (b ? "true" : "false"));
}

struct PlayerInteractionTest : ::testing::Test {
    np::Runtime rt;
    np::SceneObject* player = nullptr;
    np::BoxCollider* playerCollider = nullptr;

    void SetUp() override {
        EventManager::Clear();
        np::Log::Clear();
        g_heard.clear();
        EventManager::SetWin.Attach(&HeardWin);
        EventManager::SwitchPlayerCanSway.Attach(&HeardSway);
        EventManager::SetCurrentProduct.Attach(&HeardProduct);
        EventManager::SetCurrentUnloadProduct.Attach(&HeardUnload);
        EventManager::PlayerCanTakeProduct.Attach(&HeardTake);
        EventManager::PlayerCanUnloadProduct.Attach(&HeardUnloadStay);
        player = &rt.CreateObject("Player");
        // Volumes are created at the origin, so the player starts 10 units away and the first
        // StepAt to the origin counts as an entry.
        player->GetTransform().SetPosition(Vec3(0, 0, -10));
        playerCollider = &player->AddComponent<np::BoxCollider>();
        // Kinematic, so the position is the one the test sets and no force moves the player
        // between steps.
        player->AddComponent<np::RigidBody>().isKinematic = true;
        player->AddComponent<PlayerInteraction>();
    }
    void TearDown() override { EventManager::Clear(); }

    // Makes a trigger box at the origin; a test that needs it elsewhere moves it through the
    // returned reference.
    np::SceneObject& Volume(const std::string& name, const std::string& tag = "Untagged") {
        np::SceneObject& o = rt.CreateObject(name);
        o.tag = tag;
        o.AddComponent<np::BoxCollider>().isTrigger = true;
        return o;
    }
    // One physics step per frame.
    std::vector<std::string> StepAt(Vec3 position) {
        player->GetTransform().SetPosition(position);
        // Emptied just before the step, so the result holds this frame's events alone.
        g_heard.clear();
        rt.Step(0.02f);
        return g_heard;
    }
    using Heard = std::vector<std::string>;
};

TEST_F(PlayerInteractionTest, TheFinishLineWinsOnceThenTheProductAreaAndTheColliderGoesOff) {
    // One volume carries both the finish tag and a product area, which shows that the win does not
    // stop the area lookup and that it is raised first.
    np::SceneObject& line = Volume("Finish", "FinishLine");
    ProductArea& area = line.AddComponent<ProductArea>();
    np::SceneObject& product = rt.CreateObject("Crate", &line.GetTransform());
    product.AddComponent<Product>();
    area.products.push_back({&product});

    EXPECT_EQ(StepAt(Vec3(0, 0, 0)),
              (Heard{"SetWin", "SetCurrentProduct Crate", "PlayerCanTakeProduct false"}))
        << "switching the collider off ends the contact at once";
    EXPECT_FALSE(playerCollider->Enabled());
    // The player leaves and comes back with its collider off, so neither the exit nor the second
    // entry is noticed.
    EXPECT_EQ(StepAt(Vec3(0, 0, -10)), Heard{});
    EXPECT_EQ(StepAt(Vec3(0, 0, 0)), Heard{}) << "no second win";
}

TEST_F(PlayerInteractionTest, AnEmptyProductAreaRaisesNothingOnEntryButItsStayStillRaisesTrue) {
    Volume("Area").AddComponent<ProductArea>();
    EXPECT_EQ(StepAt(Vec3(0, 0, 0)), Heard{});
    // A move of 0.1 keeps the boxes overlapping, so this frame is a stay and not a new entry. The
    // stay does not look at whether the area has products.
    EXPECT_EQ(StepAt(Vec3(0, 0, 0.1f)), (Heard{"PlayerCanTakeProduct true"}));
    EXPECT_EQ(StepAt(Vec3(0, 0, -10)), (Heard{"PlayerCanTakeProduct false"}));
}

TEST_F(PlayerInteractionTest, AreasAreFoundOnTheVolumeOrItsAncestorsAndAProductAreaWins) {
    struct Case {
        const char* name;
        bool product, unload, onParent;
        Heard enter, stay, exit;
    };
    const Case cases[] = {
        {"unload area",
         false,
         true,
         false,
         {"SetCurrentUnloadProduct 1 Zone"},
         {"PlayerCanUnloadProduct true"},
         {"PlayerCanUnloadProduct false"}},
        {"unload area above the volume",
         false,
         true,
         true,
         {"SetCurrentUnloadProduct 1 Zone"},
         {"PlayerCanUnloadProduct true"},
         {"PlayerCanUnloadProduct false"}},
        {"both on one chain",
         true,
         true,
         true,
         {"SetCurrentProduct Crate"},
         {"PlayerCanTakeProduct true"},
         {"PlayerCanTakeProduct false"}},
        {"neither", false, false, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        np::SceneObject& zone = rt.CreateObject("Zone");
        // With onParent the trigger sits on a child and the areas on Zone above it, so they can be
        // found only by walking up. Otherwise Zone is the trigger itself.
        np::SceneObject& volume = c.onParent ? Volume("Volume") : zone;
        if (c.onParent) {
            volume.GetTransform().SetParent(&zone.GetTransform());
        } else {
            zone.AddComponent<np::BoxCollider>().isTrigger = true;
        }
        // The handler logs the enum as a number, and Type_2 prints as 1, hence
        // "SetCurrentUnloadProduct 1 Zone".
        if (c.unload) zone.AddComponent<UnloadArea>().productType = ProductTypes::Type_2;
        if (c.product) {
            // In the row with both areas the two components sit on the same Zone, and the expected
            // lists hold product events only, for the entry, the stay and the exit.
            ProductArea& area = zone.AddComponent<ProductArea>();
            np::SceneObject& crate = rt.CreateObject("Crate", &zone.GetTransform());
            crate.GetTransform().SetLocalPosition(Vec3(5, 0, 0));
            area.products.push_back({&crate});
        }
        EXPECT_EQ(StepAt(Vec3(0, 0, 0)), c.enter) << c.name;
        EXPECT_EQ(StepAt(Vec3(0, 0, 0)), c.stay) << c.name;
        EXPECT_EQ(StepAt(Vec3(0, 0, -10)), c.exit) << c.name;
        rt.Destroy(zone);
        // A frame between rows, with the player already away, so the old zone is gone before the
        // next one is made at the same place.
        rt.Step(0.02f);
    }
}

TEST_F(PlayerInteractionTest, AStableAreaEnteredTwiceSwitchesTheSwayTwice) {
    Volume("Bridge", "StableArea");
    EXPECT_EQ(StepAt(Vec3(0, 0, 0)), Heard{"SwitchPlayerCanSway"});
    // The player has to leave first; without this step the next one would be a stay, which raises
    // no switch.
    StepAt(Vec3(0, 0, -10));
    EXPECT_EQ(StepAt(Vec3(0, 0, 0)), Heard{"SwitchPlayerCanSway"});
    // Placed at x = 20, clear of the bridge, so that an event heard there could come only from the
    // lower-case tag.
    Volume("Lower case", "stablearea").GetTransform().SetPosition(Vec3(20, 0, 0));
    EXPECT_EQ(StepAt(Vec3(20, 0, 0)), Heard{}) << "tags compare exactly";
}

} // namespace
