/*
 * Builds scenes and checks what their components hold after the first frame, with designer mode on
 * and off. Two of the three tests share one JSON scene: the fixture registers the component types,
 * Load hands two assets and the scene text to the asset library, and the runtime loads the scene
 * and steps once. In designer mode the arrangement fills in fields that the scene leaves out, such
 * as the stack's start point and the area's product list; otherwise they stay as loaded. The
 * preference store, the event hub and the log are global, so they are reset for each test.
 */
#include "engine/assets/AssetLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameData.h"
#include "game/idle/PriceHolder.h"
#include "game/idle/Product.h"
#include "game/idle/ProductArea.h"
#include "game/idle/Registration.h"
#include "game/idle/StackController.h"
#include "game/idle/UnloadArea.h"
#include "game/idle/UpgradeButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace game;

namespace {

// A "ref" is matched with an object's id, while the tests look objects up by name: {"ref":
// "front"} leads to the object named Front. "price" and "level" have no name and are found by
// their id. Neither products nor stackStartPoint is given, so a value found there later comes from
// the arrangement.
const char* const SCENE = R"({"name": "Stacking", "objects": [
    {"id": "player", "name": "Player", "components": [
        {"type": "StackController", "productCollectTime": 0.25, "productUnloadTime": 0.5, "stackSide": "Back",
         "frontSideStackPoint": {"ref": "front"}, "backSideStackPoint": {"ref": "back"}}],
     "children": [{"id": "front", "name": "Front"}, {"id": "back", "name": "Back"}]},
    {"id": "area", "name": "Area", "components": [
        {"type": "ProductArea", "productsParent": {"ref": "shelf"}}],
     "children": [{"id": "shelf", "name": "Shelf", "children": [
        {"id": "p1", "name": "P1", "components": [{"type": "Product"}]},
        {"id": "p2", "name": "P2", "components": [{"type": "Product"}]},
        {"id": "p3", "name": "P3", "components": [{"type": "Product"}]}]}]},
    {"id": "drop", "name": "Drop", "components": [
        {"type": "UnloadArea", "productType": "Type_2", "stackParent": {"ref": "foot"}}],
     "children": [{"id": "foot", "name": "Foot"}]},
    {"id": "shop", "name": "Shop", "components": [
        {"type": "Button", "onClick": [{"ref": "shop", "component": "UpgradeButton", "call": "ButtonAction"}]},
        {"type": "UIImage"},
        {"type": "UpgradeButton", "gameData": {"asset": "GameData"}, "priceHolder": {"asset": "Prices"},
         "upgradeButton": {"ref": "shop"}, "upgradeRequiredMoneyText": {"ref": "price"},
         "upgradeLevelText": {"ref": "level"}, "upgradeLevelBGImage": {"ref": "bg"},
         "upgradeMoneyImage": {"ref": "money"}, "upgradeImage": {"ref": "shop"}, "buttonIndex": 0}],
     "children": [
        {"id": "price", "components": [{"type": "TextLabel"}]},
        {"id": "level", "components": [{"type": "TextLabel"}]},
        {"id": "bg", "components": [{"type": "UIImage"}]},
        {"id": "money", "components": [{"type": "UIImage"}]}]}]})";

struct SceneFile : ::testing::Test {
    np::MemoryStore store;
    np::ComponentRegistry registry;
    void SetUp() override {
        np::PreferenceStore::SetActive(&store);
        EventManager::Clear();
        // Load expects an empty log, so entries left by an earlier test would fail this one.
        np::Log::Clear();
        np::RegisterRenderComponents(registry);
        np::RegisterPhysicsComponents(registry);
        np::RegisterUIComponents(registry);
        GameData::Register(registry);
        RegisterIdleComponents(registry);
    }
    void TearDown() override {
        // store is a member of this fixture and goes with it, so the global pointer to it has to
        // be dropped first.
        np::PreferenceStore::SetActive(nullptr);
        EventManager::Clear();
    }
    // The two assets are given before the scene is built, because its {"asset": "GameData"} and
    // {"asset": "Prices"} entries refer to them by those names.
    void Load(np::Runtime& rt, np::AssetLibrary& lib) {
        // 25 money pays for the first level at 20 but not for the second at 40.
        lib.AssetFromText("GameData",
                          R"({"levelLoopValue": 1, "totalMoneyAmount": 25, "upgradeValues": [{}]})",
                          "data/GameData.json");
        lib.AssetFromText("Prices",
                          R"({"type": "PriceHolder", "priceValues": [{"name": "Speed", "priceAndValueList": [
            {"requiredMoneyValue": 20, "upgradeAmount": 0.5}, {"requiredMoneyValue": 40, "upgradeAmount": 1}]}]})",
                          "data/Prices.json");
        // lib is captured by reference and used when LoadScene builds the scene, so it must still
        // be alive then.
        rt.SetBuildList(
            {{"Stacking", [&lib](np::Runtime& r) { lib.BuildScene(r, SCENE, "stacking.json"); }}});
        rt.LoadScene(0);
        rt.Step(1 / 60.f);
        // A failed ASSERT leaves Load but not the calling test. The message is evaluated on
        // failure alone, so front() is not called on an empty list.
        ASSERT_TRUE(np::Log::Entries().empty()) << np::Log::Entries().front().message;
    }
};

TEST_F(SceneFile, DesignerModeArrangesTheStackAnchor) {
    np::Runtime rt;
    // Set before Load, since the arrangement has run by the end of Load's single step.
    rt.designerMode = true;
    np::AssetLibrary lib(registry, "tests/fixtures/assets");
    Load(rt, lib);
    auto* stack = rt.FindComponent<StackController>();
    // stackSide is Back in the scene, so the start point is taken from backSideStackPoint.
    EXPECT_EQ(stack->stackStartPoint->Object().name, "Back");
    EXPECT_EQ(stack->stackSide, StackSides::Back);
    EXPECT_EQ(stack->productUnloadTime, 0.5f);
    std::vector<std::string> names;
    for (const np::TransformRef& p : rt.FindComponent<ProductArea>()->products)
        names.push_back(p->Object().name);
    EXPECT_EQ(names, (std::vector<std::string>{"P1", "P2", "P3"}));
}

// The area's type reaches its products only through the arrangement.
TEST_F(SceneFile, DesignerModeGathersTheAreasChildrenAndTypesThem) {
    // Products begin as Type_2 under a Type_3 area, so their type afterwards tells whether the
    // arrangement ran.
    for (bool designer : {true, false}) {
        np::Runtime rt;
        rt.designerMode = designer;
        rt.SetBuildList({{"Area", [](np::Runtime& r) {
                              np::SceneObject& o = r.CreateObject("Area");
                              np::SceneObject& shelf = r.CreateObject("Shelf", &o.GetTransform());
                              for (const char* n : {"P1", "P2", "P3"})
                                  r.CreateObject(n, &shelf.GetTransform()).AddComponent<Product>().type =
                                      ProductTypes::Type_2;
                              ProductArea& area = o.AddComponent<ProductArea>();
                              area.type = ProductTypes::Type_3;
                              area.productsParent.object = &shelf;
                              area.products.push_back({&shelf}); // a stale entry the arrangement drops
                          }}});
        rt.LoadScene(0);
        rt.Step(1 / 60.f);
        auto* area = rt.FindComponent<ProductArea>();
        std::vector<std::string> names;
        for (const np::TransformRef& p : area->products) names.push_back(p->Object().name);
        for (const char* n : {"P1", "P2", "P3"})
            EXPECT_EQ(rt.FindObject(n)->GetComponent<Product>()->type,
                      designer ? ProductTypes::Type_3 : ProductTypes::Type_2)
                << n;
        // Without the arrangement the list still holds its one hand-made entry, the shelf itself.
        const std::vector<std::string> expected =
            designer ? std::vector<std::string>{"P1", "P2", "P3"} : std::vector<std::string>{"Shelf"};
        EXPECT_EQ(names, expected);
    }
}

TEST_F(SceneFile, OutsideDesignerModeTheSceneKeepsWhatItHolds) {
    np::Runtime rt;
    np::AssetLibrary lib(registry, "tests/fixtures/assets");
    Load(rt, lib);
    // The scene names productsParent, but without the arrangement its children are not collected.
    EXPECT_TRUE(rt.FindComponent<ProductArea>()->products.empty());
    EXPECT_FALSE(rt.FindComponent<StackController>()->stackStartPoint);

    auto* drop = rt.FindComponent<UnloadArea>();
    EXPECT_EQ(drop->productType, ProductTypes::Type_2);
    EXPECT_EQ(drop->stackParent->Object().name, "Foot");

    // The shop reads the asset's table; its click, bound in the file, buys the first level.
    auto* upgrade = rt.FindComponent<UpgradeButton>();
    EXPECT_EQ(rt.FindObject("price")->GetComponent<np::TextLabel>()->text, "20");
    rt.FindObject("Shop")->GetComponent<np::Button>()->Click();
    // 25 - 20 = 5, and the gain is the 0.5 of the first price entry.
    EXPECT_EQ(upgrade->gameData->totalMoneyAmount, 5);
    EXPECT_EQ(upgrade->gameData->upgradeValues[0].totalUpgradeGainValue, 0.5f);
    EXPECT_EQ(rt.FindObject("level")->GetComponent<np::TextLabel>()->text, "Level 2");
    EXPECT_FALSE(rt.FindObject("Shop")->GetComponent<np::Button>()->interactable) << "5 is less than 40";
}

} // namespace
