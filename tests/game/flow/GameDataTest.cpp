#include "game/flow/GameData.h"
#include "engine/assets/AssetLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/PreferenceStore.h"
#include "game/flow/EventManager.h"
#include "game/flow/SaveManager.h"
#include "game/flow/Scriptable.h"
#include "game/flow/ScriptableManager.h"

#include <gtest/gtest.h>

using namespace game;

namespace {

const char* const KEY = "GameData (GameData)";

struct GameDataTest : ::testing::Test {
    np::MemoryStore store;
    void SetUp() override {
        np::PreferenceStore::SetActive(&store);
        EventManager::Clear();
        Scriptable::Clear();
        np::Log::Clear();
    }
    void TearDown() override {
        np::PreferenceStore::SetActive(nullptr);
        EventManager::Clear();
        Scriptable::Clear();
    }
    static GameData Designed(int entries = 3) {
        GameData d;
        d.levelLoopValue = 10;
        d.restartLoopFrom = 3;
        d.finiteTutorial = true;
        d.tutorialLevelCount = 2;
        d.upgradeValues.resize(size_t(entries));
        return d;
    }
};

} // namespace

TEST_F(GameDataTest, TheStoredKeyIsTheNameABlankAndTheClassInParentheses) {
    GameData d;
    EXPECT_EQ(d.DisplayString(), KEY);
    d.name = "Other";
    EXPECT_EQ(d.DisplayString(), "Other (GameData)");
}

TEST_F(GameDataTest, FirstRunWritesTheRecordAndLeavesItUnchanged) {
    GameData d = Designed(1);
    d.upgradeValues[0].totalUpgradeGainValue = 0.1f;
    SaveManager::LoadGameData(d);
    EXPECT_EQ(d.levelLoopValue, 10);
    ASSERT_TRUE(store.HasKey(KEY));
    EXPECT_EQ(
        store.GetString(KEY),
        R"({"fakeLevelIndex":0,"realLevelIndex":0,"levelLoopValue":10,"restartLoopFrom":3,)"
        R"("isAllLevelsPlayed":false,"finiteTutorial":true,"tutorialLevelCount":2,"totalMoneyAmount":0,)"
        R"("upgradeValues":[{"currentUpgradeLevel":0,"totalUpgradeGainValue":0.1,"isMaximized":false}]})");
}

TEST_F(GameDataTest, TheStoredValueWinsOverTheDesignersChangedOne) {
    GameData d = Designed();
    SaveManager::SaveGameData(d);
    GameData redesigned = Designed();
    redesigned.levelLoopValue = 12;
    SaveManager::LoadGameData(redesigned);
    EXPECT_EQ(redesigned.levelLoopValue, 10);
}

TEST_F(GameDataTest, AShorterStoredListReplacesTheLongerOne) {
    GameData two = Designed(2);
    two.upgradeValues[1].currentUpgradeLevel = 4;
    SaveManager::SaveGameData(two);
    GameData three = Designed(3);
    SaveManager::LoadGameData(three);
    ASSERT_EQ(three.upgradeValues.size(), 2u);
    EXPECT_EQ(three.upgradeValues[1].currentUpgradeLevel, 4);
}

TEST_F(GameDataTest, AMissingMemberKeepsTheValueInMemory) {
    store.SetString(KEY, R"({"fakeLevelIndex":5,"levelLoopValue":10,"restartLoopFrom":3})");
    GameData d = Designed();
    d.totalMoneyAmount = 250;
    SaveManager::LoadGameData(d);
    EXPECT_EQ(d.fakeLevelIndex, 5);
    EXPECT_EQ(d.totalMoneyAmount, 250);
    EXPECT_EQ(d.upgradeValues.size(), 3u);
}

TEST_F(GameDataTest, ResetClearsTheProgressWipesTheStoreAndSaves) {
    GameData d = Designed();
    d.fakeLevelIndex = 14;
    d.realLevelIndex = 4;
    d.isAllLevelsPlayed = true;
    d.totalMoneyAmount = 99;
    d.upgradeValues[0] = {3, 1.5f, false};
    d.upgradeValues[1] = {7, 9.25f, true};
    d.upgradeValues[2] = {1, 0.5f, false};
    store.SetInt("FirstLaunch", 1);
    store.SetInt("COIN_COUNT", 40);
    d.ResetData();
    for (const IncrementalIdleValues& v : d.upgradeValues) {
        EXPECT_EQ(v.currentUpgradeLevel, 0);
        EXPECT_EQ(v.totalUpgradeGainValue, 0);
        EXPECT_FALSE(v.isMaximized);
    }
    EXPECT_EQ(d.levelLoopValue, 10) << "designer values stay";
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{KEY}));
    GameData stored;
    SaveManager::LoadGameData(stored);
    EXPECT_EQ(stored.fakeLevelIndex, 0);
    EXPECT_EQ(stored.realLevelIndex, 0);
    EXPECT_FALSE(stored.isAllLevelsPlayed);
    EXPECT_EQ(stored.totalMoneyAmount, 0);
    EXPECT_EQ(stored.upgradeValues.size(), 3u);
}

TEST_F(GameDataTest, SavingTheSameRecordTwiceStoresTheSameText) {
    GameData d = Designed();
    d.upgradeValues[2].totalUpgradeGainValue = 1.0f / 3.0f;
    SaveManager::SaveGameData(d);
    const std::string first = store.GetString(KEY);
    SaveManager::LoadGameData(d);
    SaveManager::SaveGameData(d);
    EXPECT_EQ(store.GetString(KEY), first);
}

TEST_F(GameDataTest, AStoredTextThatIsNotJsonLeavesTheRecordAsItWas) {
    store.SetString(KEY, "{\"fakeLevelIndex\":");
    GameData d = Designed();
    d.fakeLevelIndex = 6;
    SaveManager::LoadGameData(d);
    EXPECT_EQ(d.fakeLevelIndex, 6);
    EXPECT_TRUE(np::Log::Contains("Stored record \"GameData (GameData)\""));
}

TEST_F(GameDataTest, StoredLoopValuesThatWouldDivideByZeroKeepTheValidOnes) {
    for (const char* text : {R"({"fakeLevelIndex":4,"levelLoopValue":0,"restartLoopFrom":0})",
                             R"({"fakeLevelIndex":4,"levelLoopValue":5,"restartLoopFrom":5})",
                             R"({"fakeLevelIndex":4,"restartLoopFrom":-2})"}) {
        np::Log::Clear();
        store.SetString(KEY, text);
        GameData d = Designed();
        SaveManager::LoadGameData(d);
        EXPECT_EQ(d.fakeLevelIndex, 4) << text;
        EXPECT_EQ(d.levelLoopValue, 10) << text;
        EXPECT_EQ(d.restartLoopFrom, 3) << text;
        EXPECT_EQ(np::Log::Count(np::LogLevel::Error), 1u) << text;
    }
}

// ---- As a data asset ----------------------------------------------------------------------------

struct GameDataAsset : GameDataTest {
    np::ComponentRegistry registry;
    void SetUp() override {
        GameDataTest::SetUp();
        GameData::Register(registry);
        ScriptableManager::Register(registry);
    }
};

TEST_F(GameDataAsset, TheDesignersFileLoadsAndAnswersResetProgressDataUntilUnloaded) {
    np::AssetLibrary lib(registry, "assets");
    lib.LoadBuildList();
    np::AssetRef<GameData> data = lib.Load<GameData>("GameData");
    EXPECT_EQ(data->levelLoopValue, 100);
    EXPECT_EQ(data->restartLoopFrom, 2);
    EXPECT_TRUE(data->upgradeValues.empty());
    EXPECT_EQ(EventManager::ResetProgressData.Count(), 1u);

    data->fakeLevelIndex = 8;
    store.SetInt("COIN_COUNT", 3);
    EventManager::ResetProgressData.Raise();
    EXPECT_EQ(data->fakeLevelIndex, 0);
    EXPECT_FALSE(store.HasKey("COIN_COUNT"));

    lib.UnloadAssets();
    EXPECT_EQ(EventManager::ResetProgressData.Count(), 0u);
    data->fakeLevelIndex = 8;
    EventManager::ResetProgressData.Raise();
    EXPECT_EQ(data->fakeLevelIndex, 8);
}

TEST_F(GameDataAsset, LoopValuesThatWouldDivideByZeroAreRefusedAtLoad) {
    np::AssetLibrary lib(registry, "tests/fixtures/gamedata");
    const std::pair<const char*, const char*> cases[] = {
        {"NoLoop",
         "data/NoLoop.json: data asset \"NoLoop\", field \"levelLoopValue\": must be at least 1, is 0"},
        {"LoopFromEnd",
         "data/LoopFromEnd.json: data asset \"LoopFromEnd\", field \"restartLoopFrom\": must be from "
         "0 to levelLoopValue - 1 (9), is 10"},
        {"NegativeLoopStart", "field \"restartLoopFrom\": must be from 0 to levelLoopValue - 1 (9), is -1"},
    };
    for (const auto& [name, message] : cases) {
        try {
            lib.LoadAsset(name);
            ADD_FAILURE() << name << " was accepted";
        } catch (const np::AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(lib.IsLoaded(name));
    }
    EXPECT_EQ(EventManager::ResetProgressData.Count(), 0u) << "a refused record never attaches";
}

TEST_F(GameDataAsset, ScriptableManagerLoadsTheRecordAtCreationAndPublishesIt) {
    np::AssetLibrary lib(registry, "assets");
    lib.LoadBuildList();
    store.SetString(KEY, R"({"fakeLevelIndex":7})");
    np::Runtime rt;
    rt.SetBuildList({{"Start", [&](np::Runtime& r) {
                          lib.BuildScene(r, R"({"objects": [{"id": "m", "name": "Managers", "components": [
                              {"type": "ScriptableManager", "gameData": {"asset": "GameData"}}]}]})",
                                         "start.json");
                      }}});
    rt.LoadScene(0);
    rt.Step(1 / 60.f);
    auto* manager = rt.FindComponent<ScriptableManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->GetGameData(), nullptr);
    EXPECT_EQ(manager->GetGameData()->fakeLevelIndex, 7) << "loaded from the store at creation";
    ASSERT_TRUE(Scriptable::GameData);
    EXPECT_EQ(Scriptable::GameData(), manager->GetGameData());
    EXPECT_EQ(Scriptable::PlayerSettings(), nullptr);

    rt.Destroy(manager->Object());
    rt.Step(1 / 60.f);
    EXPECT_EQ(Scriptable::GameData(), nullptr) << "an accessor never reaches a destroyed manager";
}
