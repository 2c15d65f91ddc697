/*
 * Follows a GameData record to and from the preference store: first save, loading over designer
 * values, reset, and recovery from damaged text. SaveManager works on whichever store is active,
 * so the tests plant text under the record's key, load, and then look at the fields, the store and
 * the log. Those services are static, so the fixture resets them around each test. The last group
 * loads the record through an AssetLibrary instead, where bad loop values stop the load rather
 * than being passed over, and a loaded record answers the reset event.
 */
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

#include <functional>

using namespace game;

namespace {

// Written out rather than taken from DisplayString(), so a change to the key's form fails a test.
// Saved progress is found under this exact text and would be lost to players if it changed.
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
    // A valid record to start from: restartLoopFrom must lie between 0 and levelLoopValue - 1, and
    // 3 is within 0 to 9.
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
    // 0.1f is not exactly a tenth, yet the text below must read 0.1 and not a longer run of
    // digits.
    d.upgradeValues[0].totalUpgradeGainValue = 0.1f;
    SaveManager::LoadGameData(d);
    EXPECT_EQ(d.levelLoopValue, 10);
    ASSERT_TRUE(store.HasKey(KEY));
    // The whole text is compared, so the names, their order and the number format are all part of
    // the stored form.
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
    // The stored text carries the loop of 10 and overwrites the 12. A designer's later change
    // therefore does not reach a player who already has a saved record.
    SaveManager::LoadGameData(redesigned);
    EXPECT_EQ(redesigned.levelLoopValue, 10);
}

TEST_F(GameDataTest, AShorterStoredListReplacesTheLongerOne) {
    GameData two = Designed(2);
    two.upgradeValues[1].currentUpgradeLevel = 4;
    SaveManager::SaveGameData(two);
    GameData three = Designed(3);
    // The stored list replaces the one in memory as a whole and is not merged by index: the third
    // entry disappears. Code that reads upgradeValues must go by its size.
    SaveManager::LoadGameData(three);
    ASSERT_EQ(three.upgradeValues.size(), 2u);
    EXPECT_EQ(three.upgradeValues[1].currentUpgradeLevel, 4);
}

TEST_F(GameDataTest, AMissingMemberKeepsTheValueInMemory) {
    // The money and the upgrade list are absent from this text, so loading must leave both alone
    // rather than reset them to zero.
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
    // The wipe has to come before the save, or the record's own key would go with the others.
    // Afterwards that key is the one left, and FirstLaunch and COIN_COUNT are gone.
    d.ResetData();
    for (const IncrementalIdleValues& v : d.upgradeValues) {
        EXPECT_EQ(v.currentUpgradeLevel, 0);
        EXPECT_EQ(v.totalUpgradeGainValue, 0);
        EXPECT_FALSE(v.isMaximized);
    }
    EXPECT_EQ(d.levelLoopValue, 10) << "designer values stay";
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{KEY}));
    // Loading into a blank record shows what was really written. Its three upgrade entries can
    // come from the stored text alone, so a reset zeroes the entries but keeps their number.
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
    // A third has no exact decimal form. If the text lost precision, the load would change the
    // value and the second save would differ from the first.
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
    // Each text breaks the loop rule: a loop of zero levels, a start equal to the length (5 - 5
    // leaves nothing to loop over), and a negative start. The two values are judged as a pair, so
    // in the second case the 5 is dropped as well and both 10 and 3 stay. The level index beside
    // them is still taken.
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
        // The loop's own error, and the text kept aside.
        EXPECT_EQ(np::Log::Count(np::LogLevel::Error), 2u) << text;
        EXPECT_TRUE(np::Log::Contains("cannot be read whole; its text is kept aside")) << text;
    }
}

// What a store altered from outside may hold under the record's key. Each is kept aside as it was,
// and the record falls back to the last text saved whole; the next save writes a whole one again.
TEST_F(GameDataTest, ARecordThatCannotBeReadWholeIsKeptAsideAndFallsBackToTheLastWholeOne) {
    // Each case damages the stored value in its own way, and `kept` is the text expected to be set
    // aside. A value of another type is kept in text form, so the integer 7 becomes "7".
    const struct {
        const char* what;
        std::function<void(np::PreferenceStore&)> damage;
        const char* kept;
    } cases[] = {
        {"truncated text",
         [](np::PreferenceStore& s) { s.SetString(KEY, R"({"fakeLevelIndex":7,"realLev)"); },
         R"({"fakeLevelIndex":7,"realLev)"},
        {"an array", [](np::PreferenceStore& s) { s.SetString(KEY, "[7, 7]"); }, "[7, 7]"},
        {"a number out of range",
         [](np::PreferenceStore& s) { s.SetString(KEY, R"({"fakeLevelIndex":1e12})"); },
         R"({"fakeLevelIndex":1e12})"},
        {"an index as a text", [](np::PreferenceStore& s) { s.SetString(KEY, R"({"fakeLevelIndex":"7"})"); },
         R"({"fakeLevelIndex":"7"})"},
        {"a number in place of the text", [](np::PreferenceStore& s) { s.SetInt(KEY, 7); }, "7"},
        {"a loop the build does not hold",
         [](np::PreferenceStore& s) { s.SetString(KEY, R"({"levelLoopValue":0})"); },
         R"({"levelLoopValue":0})"},
    };
    for (const auto& c : cases) {
        // A store for each case, so a whole text or a set-aside name from one case cannot answer
        // for the next.
        np::MemoryStore fresh;
        np::PreferenceStore::SetActive(&fresh);
        np::Log::Clear();
        GameData d = Designed();
        d.fakeLevelIndex = 5;
        d.totalMoneyAmount = 80;
        // This save must come before the damage, as it leaves the whole text that the load falls
        // back to.
        SaveManager::SaveGameData(d); // the last whole one
        c.damage(fresh);

        // The new record starts with index 0 and no money, so 5 and 80 can come from the fallback
        // alone. In the truncated case this also shows that the 7, though readable, is not taken.
        GameData loaded = Designed();
        SaveManager::LoadGameData(loaded);
        EXPECT_EQ(loaded.fakeLevelIndex, 5) << c.what;
        EXPECT_EQ(loaded.totalMoneyAmount, 80) << c.what;
        EXPECT_EQ(fresh.KeptAside(std::string("unreadable ") + KEY), c.kept) << c.what;
        EXPECT_TRUE(
            np::Log::Contains("kept aside as \"unreadable GameData (GameData)\" and the record is the last "
                              "one saved whole"))
            << c.what;
        // No save is made after the damage: the load itself has put the whole text back under the
        // key.
        EXPECT_EQ(fresh.GetString(KEY), np::WriteRecord(d)) << c.what << ": the key holds a whole text again";
    }
}

// With no whole text to fall back to (a store from before texts were kept), what can be read is read,
// and the rest keeps its value; the damaged text is kept aside all the same, once.
TEST_F(GameDataTest, WithoutAWholeTextTheRecordKeepsWhatCouldBeReadAndTheDamageIsKeptOnce) {
    // The index is readable, but the money is a text where a number belongs. The load takes 6 and
    // leaves the 12 in memory.
    store.SetString(KEY, R"({"fakeLevelIndex":6,"totalMoneyAmount":"lots"})");
    GameData d = Designed();
    d.totalMoneyAmount = 12;
    SaveManager::LoadGameData(d);
    // Loading a second time meets the same record again and must not add a second set-aside name.
    SaveManager::LoadGameData(d);
    EXPECT_EQ(d.fakeLevelIndex, 6);
    EXPECT_EQ(d.totalMoneyAmount, 12);
    EXPECT_EQ(store.KeptNames(), (std::vector<std::string>{std::string("unreadable ") + KEY}));
    EXPECT_TRUE(np::Log::Contains("and the record keeps what could be read"));
}

// A loop longer than the levels the build holds would load scenes that are not levels (the runner as
// a puzzle level) or none at all: the stored value is refused, while a shorter one is taken.
TEST_F(GameDataTest, AStoredLoopLongerThanTheBuildsIsRefused) {
    np::ComponentRegistry registry;
    GameData::Register(registry);
    np::AssetLibrary lib(registry, "tests/fixtures/flow");
    np::AssetRef<GameData> data = lib.Load<GameData>("GameData");
    ASSERT_EQ(data->BuildLevels(), data->levelLoopValue);
    const int32_t built = data->levelLoopValue;
    // With a build of 10 levels this stores 13, which is refused while the index next to it is
    // taken. Further down 9 is stored, which fits and is accepted.
    store.SetString(KEY, R"({"fakeLevelIndex":2,"levelLoopValue":)" + std::to_string(built + 3) + "}");
    SaveManager::LoadGameData(*data);
    EXPECT_EQ(data->levelLoopValue, built);
    EXPECT_EQ(data->fakeLevelIndex, 2);
    EXPECT_TRUE(np::Log::Contains("field \"levelLoopValue\": the build holds " + std::to_string(built) +
                                  " levels, not " + std::to_string(built + 3)));
    store.SetString(KEY, R"({"levelLoopValue":)" + std::to_string(built - 1) + "}");
    SaveManager::LoadGameData(*data);
    EXPECT_EQ(data->levelLoopValue, built - 1) << "a stored loop shorter than the designers' is the player's";
}

// ---- As a data asset ----------------------------------------------------------------------------

struct GameDataAsset : GameDataTest {
    // AssetLibrary uses this registry to turn the type names in asset and scene files into
    // objects, so SetUp fills it before a test creates a library.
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
    // Loading the asset is what attaches the record to the event; the test attaches nothing
    // itself.
    EXPECT_EQ(EventManager::ResetProgressData.Count(), 1u);

    data->fakeLevelIndex = 8;
    store.SetInt("COIN_COUNT", 3);
    EventManager::ResetProgressData.Raise();
    EXPECT_EQ(data->fakeLevelIndex, 0);
    EXPECT_FALSE(store.HasKey("COIN_COUNT"));

    // Unloading detaches the record, but `data` still holds it, so its fields can be used. The
    // next raise must leave the 8 untouched.
    lib.UnloadAssets();
    EXPECT_EQ(EventManager::ResetProgressData.Count(), 0u);
    data->fakeLevelIndex = 8;
    EventManager::ResetProgressData.Raise();
    EXPECT_EQ(data->fakeLevelIndex, 8);
}

TEST_F(GameDataAsset, LoopValuesThatWouldDivideByZeroAreRefusedAtLoad) {
    np::AssetLibrary lib(registry, "tests/fixtures/gamedata");
    // The messages are matched as fragments, so the last row can leave out the file name. With a
    // loop of 10 the allowed starts are 0 to 9, and the rows try 10 and -1, one step outside at
    // either end.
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
            // Reached just when the load did not throw, so an accepted bad record fails the test
            // instead of passing unnoticed.
            ADD_FAILURE() << name << " was accepted";
        } catch (const np::AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        // A failed load must not leave a half-made asset behind for a later Load to find.
        EXPECT_FALSE(lib.IsLoaded(name));
    }
    EXPECT_EQ(EventManager::ResetProgressData.Count(), 0u) << "a refused record never attaches";
}

TEST_F(GameDataAsset, ScriptableManagerLoadsTheRecordAtCreationAndPublishesIt) {
    np::AssetLibrary lib(registry, "assets");
    lib.LoadBuildList();
    // The text must be in the store before the scene is built, because the manager reads it at
    // creation. It holds the index alone; the other fields come from the asset.
    store.SetString(KEY, R"({"fakeLevelIndex":7})");
    np::Runtime rt;
    // The lambda keeps a reference to lib, which is declared before rt and so outlives the runtime
    // that calls it.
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
    // The accessor is itself a callable that may be unset, so it is tested before it is called. It
    // must give the manager's own record, not a copy.
    ASSERT_TRUE(Scriptable::GameData);
    EXPECT_EQ(Scriptable::GameData(), manager->GetGameData());
    EXPECT_EQ(Scriptable::PlayerSettings(), nullptr);

    rt.Destroy(manager->Object());
    rt.Step(1 / 60.f);
    // The library still holds the asset here. The null comes from the manager being gone, so
    // callers must expect it after a scene's managers are destroyed.
    EXPECT_EQ(Scriptable::GameData(), nullptr) << "an accessor never reaches a destroyed manager";
}
