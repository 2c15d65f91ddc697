/*
 * Buys upgrades through simulated taps and checks the purse, the saved record, the labels and the
 * button's look, then tests the price tables and the number abbreviation on their own. A tap goes
 * through the input and UI systems to the button, whose click calls the upgrade; that checks the
 * price for its level, changes the game data, saves it and updates the labels. The fixture and the
 * component share one GameData, so tests set the purse before the first step and read it back
 * directly. A stored record, where there is one, replaces it on that first step.
 */
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameData.h"
#include "game/flow/SaveManager.h"
#include "game/flow/Scriptable.h"
#include "game/idle/AbbrevationUtility.h"
#include "game/idle/MoneyPanelUI.h"
#include "game/idle/PriceHolder.h"
#include "game/idle/UpgradeButton.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace game;

namespace {

const np::Color GREYED = np::Color::FromBytes(255, 255, 255, 150);

struct Upgrades : ::testing::Test {
    np::MemoryStore store;
    np::Runtime rt;
    // These refer to systems added to rt, so rt has to be declared before them: members are
    // initialized in order of declaration.
    np::Input& input = rt.AddSystem<np::Input>();
    np::UISystem& ui = rt.AddSystem<np::UISystem>(rt);
    std::shared_ptr<GameData> data = std::make_shared<GameData>();
    std::shared_ptr<PriceHolder> prices = std::make_shared<PriceHolder>();
    UpgradeButton* upgrade = nullptr;
    np::Button* button = nullptr;
    np::TextLabel* priceText = nullptr;
    np::TextLabel* levelText = nullptr;
    np::UIImage* moneyIcon = nullptr;
    np::UIImage* picture = nullptr;
    np::UIImage* levelBackground = nullptr;

    void SetUp() override {
        np::PreferenceStore::SetActive(&store);
        EventManager::Clear();
        Scriptable::Clear();
        np::Log::Clear();
        data->levelLoopValue = 1;
        data->upgradeValues.resize(1);
        // Add builds a default table: prices 10, 20, 30, 40, 50 with gains 1 to 5, the numbers
        // behind the tests below.
        prices->Add("Speed");

        np::SceneObject& root = rt.CreateObject("Upgrade");
        // Without the written return type the lambda would return a SceneObject by value, not the
        // object in the scene.
        auto child = [&](const char* name) -> np::SceneObject& {
            return rt.CreateObject(name, &root.GetTransform());
        };
        button = &root.AddComponent<np::Button>();
        picture = &root.AddComponent<np::UIImage>();
        np::SceneObject& price = child("Price");
        // A resting place that differs from (0, -100), where the price moves once the upgrade is
        // maximized.
        price.AddComponent<np::ScreenRect>().anchoredPosition = np::Vec2(0, 40);
        priceText = &price.AddComponent<np::TextLabel>();
        levelText = &child("Level").AddComponent<np::TextLabel>();
        levelBackground = &child("Level background").AddComponent<np::UIImage>();
        moneyIcon = &child("Money").AddComponent<np::UIImage>();

        upgrade = &root.AddComponent<UpgradeButton>();
        upgrade->gameData = np::AssetRef<GameData>(data);
        upgrade->priceHolder = np::AssetRef<PriceHolder>(prices);
        upgrade->upgradeButton = button;
        upgrade->upgradeRequiredMoneyText = priceText;
        upgrade->upgradeLevelText = levelText;
        upgrade->upgradeLevelBGImage = levelBackground;
        upgrade->upgradeMoneyImage = moneyIcon;
        upgrade->upgradeImage = picture;
        button->AddClick<&UpgradeButton::ButtonAction>(upgrade);
    }
    void TearDown() override {
        np::PreferenceStore::SetActive(nullptr);
        EventManager::Clear();
        Scriptable::Clear();
    }
    // A press and a release on the button, through the UI's click path, as a player's finger: a
    // passive button takes none.
    void Tap() {
        const np::Vec2 at = np::UISystem::LayoutOf(button->Object(), input.ScreenSize()).Center();
        // The press and the release get a frame each, so one Tap is two steps.
        for (bool down : {true, false}) {
            input.SetPointerPosition(at);
            input.SetButton(0, down);
            rt.Step(1 / 60.f);
        }
    }
    const IncrementalIdleValues& Progress() const { return data->upgradeValues[0]; }
    bool Passive() const {
        return !button->interactable && moneyIcon->color == GREYED && picture->color == GREYED &&
               levelBackground->color == GREYED;
    }
    GameData Stored() const {
        GameData stored;
        SaveManager::LoadGameData(stored);
        return stored;
    }
};

TEST_F(Upgrades, With100MoneyFourPurchasesEmptyThePurseAndTheButtonTurnsPassive) {
    data->totalMoneyAmount = 100;
    rt.Step(1 / 60.f);
    EXPECT_EQ(priceText->text, "10");
    EXPECT_EQ(levelText->text, "Level 1");
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(picture->color, np::Color::White());

    Tap();
    EXPECT_EQ(data->totalMoneyAmount, 90);
    // currentUpgradeLevel counts from 0 and the label adds one: level 1 is shown as "Level 2".
    EXPECT_EQ(Progress().currentUpgradeLevel, 1);
    EXPECT_EQ(Progress().totalUpgradeGainValue, 1);
    EXPECT_EQ(priceText->text, "20");
    EXPECT_EQ(levelText->text, "Level 2");
    EXPECT_EQ(Stored().totalMoneyAmount, 90) << "each purchase is saved at once";

    // The next three cost 20 + 30 + 40 = 90, the whole rest of the purse, and the gains add up to
    // 1 + 2 + 3 + 4 = 10.
    for (int i = 0; i < 3; ++i) Tap();
    EXPECT_EQ(data->totalMoneyAmount, 0);
    EXPECT_EQ(Progress().currentUpgradeLevel, 4);
    EXPECT_EQ(Progress().totalUpgradeGainValue, 10);
    EXPECT_FALSE(Progress().isMaximized);
    EXPECT_EQ(priceText->text, "50");
    EXPECT_EQ(levelText->text, "Level 5");
    EXPECT_TRUE(Passive()) << "0 is less than 50";
    EXPECT_EQ(priceText->color, np::Color::Black()) << "the labels keep their colour";
    EXPECT_TRUE(moneyIcon->Object().ActiveSelf());

    Tap();
    EXPECT_EQ(data->totalMoneyAmount, 0) << "a passive button takes no tap";
    // Called without a pointer, so this refusal does not depend on how the UI handles a tap.
    button->Click();
    EXPECT_EQ(data->totalMoneyAmount, 0) << "and an unaffordable purchase does nothing";
    EXPECT_EQ(Progress().currentUpgradeLevel, 4);
    const GameData stored = Stored();
    EXPECT_EQ(stored.upgradeValues[0].currentUpgradeLevel, 4);
    EXPECT_EQ(stored.upgradeValues[0].totalUpgradeGainValue, 10);
    EXPECT_TRUE(np::Log::Entries().empty());
}

TEST_F(Upgrades, TheMoneyCounterShowsWhatThePurseHoldsAfterEachPurchase) {
    np::SceneObject& counter = rt.CreateObject("Money");
    MoneyPanelUI& money = counter.AddComponent<MoneyPanelUI>();
    money.gameData = np::AssetRef<GameData>(data);
    money.moneyText = &counter.AddComponent<np::TextLabel>();
    data->totalMoneyAmount = 100;
    rt.Step(1 / 60.f);
    EXPECT_EQ(money.moneyText->text, "100");
    Tap();
    EXPECT_EQ(money.moneyText->text, "90");
}

TEST_F(Upgrades, With150StoredMoneyFivePurchasesMaximizeTheUpgrade) {
    data->totalMoneyAmount = 100;
    // Purse and record differ, 100 against 150, so the amount after the first step tells which one
    // counts.
    GameData saved = *data;
    saved.totalMoneyAmount = 150;
    SaveManager::SaveGameData(saved);
    rt.Step(1 / 60.f);
    EXPECT_EQ(data->totalMoneyAmount, 150) << "the first frame loads the stored record";

    for (int i = 0; i < 4; ++i) Tap();
    EXPECT_EQ(data->totalMoneyAmount, 50);
    EXPECT_EQ(priceText->text, "50");
    EXPECT_FALSE(Passive()) << "money equal to the price affords it";
    // The fifth purchase adds 5 to the gain, 10 + 5 = 15. The table has five entries, so index 4
    // is the last; the level cannot move on, and isMaximized marks the end instead.
    Tap();
    EXPECT_EQ(data->totalMoneyAmount, 0);
    EXPECT_EQ(Progress().totalUpgradeGainValue, 15);
    EXPECT_EQ(Progress().currentUpgradeLevel, 4) << "the level stays on the last index";
    EXPECT_TRUE(Progress().isMaximized);
    EXPECT_EQ(priceText->text, "MAX");
    EXPECT_EQ(levelText->text, "Level 5");
    EXPECT_EQ(priceText->Object().GetComponent<np::ScreenRect>()->anchoredPosition, np::Vec2(0, -100));
    EXPECT_FALSE(moneyIcon->Object().ActiveSelf()) << "the money icon is hidden";
    EXPECT_TRUE(Passive());

    const GameData stored = Stored();
    EXPECT_EQ(stored.totalMoneyAmount, 0);
    EXPECT_EQ(stored.upgradeValues[0].currentUpgradeLevel, 4);
    EXPECT_EQ(stored.upgradeValues[0].totalUpgradeGainValue, 15);
    EXPECT_TRUE(stored.upgradeValues[0].isMaximized);
}

TEST_F(Upgrades, AButtonIndexWithoutAnEntryIsAnErrorNamingTheListAndChangesNothing) {
    data->totalMoneyAmount = 100;
    // upgradeValues has one entry, so index 3 lies outside it. The error names the list, and the
    // price label is left unset.
    upgrade->Initialize(3);
    rt.Step(1 / 60.f);
    button->Click();
    EXPECT_EQ(data->totalMoneyAmount, 100);
    EXPECT_EQ(priceText->text, "");
    ASSERT_EQ(np::Log::Count(np::LogLevel::Error), 2u);
    EXPECT_TRUE(
        np::Log::Contains("UpgradeButton on \"Upgrade\", SetButtonValues: buttonIndex 3 has no entry in "
                          "upgradeValues of \"GameData\" (1 entries)"));

    // Cleared so that the next match cannot come from the earlier errors.
    np::Log::Clear();
    // Four entries let index 3 pass the first check, and the price list with its one table is the
    // next to fail.
    data->upgradeValues.resize(4);
    button->Click();
    EXPECT_TRUE(
        np::Log::Contains("ButtonAction: buttonIndex 3 has no entry in priceValues of \"PriceHolder\" "
                          "(1 entries)"));
    EXPECT_EQ(data->totalMoneyAmount, 100);
}

TEST(PriceTables, TheGeneratorRisesEvenlyAndWrapsIn32Bits) {
    struct Case {
        int32_t length, multiplier;
        std::vector<int32_t> prices;
    };
    // Price i is the multiplier times (i + 1) in 32 bits: 2 x INT_MAX = 4294967294 wraps to -2,
    // and a third INT_MAX brings it to INT_MAX - 2. Twice INT_MIN is -2^32, which wraps to 0. A
    // length of zero or less gives an empty table.
    const Case cases[] = {
        {5, 10, {10, 20, 30, 40, 50}}, {0, 10, {}}, {-3, 10, {}}, {3, INT_MAX, {INT_MAX, -2, INT_MAX - 2}},
        {2, INT_MIN, {INT_MIN, 0}},
    };
    for (const Case& c : cases) {
        PriceHolderStruct table("t", c.length, c.multiplier);
        EXPECT_EQ(table.name, "t");
        std::vector<int32_t> got;
        for (size_t i = 0; i < table.priceAndValueList.size(); ++i) {
            got.push_back(table.priceAndValueList[i].requiredMoneyValue);
            EXPECT_EQ(table.priceAndValueList[i].upgradeAmount, float(i + 1));
        }
        EXPECT_EQ(got, c.prices) << c.length << " x " << c.multiplier;
    }
}

TEST(PriceTables, RemoveDropsTheLastTableAndOnAnEmptyListOnlyLogs) {
    EventManager::Clear();
    np::Log::Clear();
    PriceHolder holder;
    holder.Add("Speed");
    holder.Add("Income");
    holder.Remove();
    ASSERT_EQ(holder.priceValues.size(), 1u);
    EXPECT_EQ(holder.priceValues[0].name, "Speed");
    holder.Remove();
    // Two tables were added, so this third Remove finds an empty list and logs the one error.
    holder.Remove();
    EXPECT_TRUE(holder.priceValues.empty());
    EXPECT_EQ(np::Log::Count(np::LogLevel::Error), 1u);
    EXPECT_TRUE(np::Log::Contains("PriceHolder \"PriceHolder\": Remove has no price table to delete"));
}

TEST(Abbreviation, TheWholeTable) {
    // The unit is chosen before rounding: 999.6 is under 1000, so it becomes "$1000" and not
    // "$1K". A negative number is scaled by its size, with the minus after the dollar sign.
    // 999999995904 is the float nearest to 10^12 and already gets the T.
    const std::pair<float, const char*> cases[] = {
        {950, "$950"},      {999.6f, "$1000"},          {1000, "$1K"},    {1500, "$1.5K"},
        {1234567, "$1.2M"}, {1200000, "$1M"},           {1500000, "$2M"}, {2000000000, "$2B"},
        {-1500, "$-1.5K"},  {999999995904.0f, "$1.0T"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(AbbrevationUtility::AbbreviateNumber(number), text) << number;
}

} // namespace
