/*
 * Checks what the game sets up when it starts: the form of the ad key, the order of the ad
 * service's calls, the device id file, and which component instances live on. A test usually puts
 * a key in the environment, adds a component to an object in its own runtime, steps a frame and
 * reads what the recording services and the log kept. The key must be set before that step, since
 * the service reads it while starting. Services, log and data folder are shared by the whole
 * process, so the fixture resets them around each test.
 */
#include "engine/core/Runtime.h"
#include "game/services/DataFolder.h"
#include "game/services/SocialSdkInit.h"
#include "game/services/ZorviSdkSingleton.h"
#include "tests/game/services/ServiceFixture.h"

#include <cstdlib>
#include <optional>

using namespace game;

namespace {

constexpr float FRAME = 1 / 60.f;

// Repeats ten characters that cover lower case, upper case, digits and the underscore until the
// length is reached: for 86 that is eight full rounds and then "abcXYZ".
std::string ValidKey() {
    std::string key;
    const std::string alphabet = "abcXYZ019_";
    for (size_t i = 0; i < AD_KEY_LENGTH; ++i) key += alphabet[i % alphabet.size()];
    return key;
}

// Sets the key variable for one test and restores what was there.
struct KeyVariable {
    // Empty means the variable was not set at all, which is kept apart from being set to an empty
    // text.
    std::optional<std::string> saved;
    explicit KeyVariable(const std::optional<std::string>& value) {
        // The old value is copied into a string before the variable changes, because the pointer
        // from getenv may no longer hold after setenv or unsetenv.
        if (const char* v = std::getenv(AD_KEY_VARIABLE)) saved = v;
        value ? setenv(AD_KEY_VARIABLE, value->c_str(), 1) : unsetenv(AD_KEY_VARIABLE);
    }
    // Works as a destructor so that the old value also comes back when a failed ASSERT leaves the
    // test early.
    ~KeyVariable() { saved ? setenv(AD_KEY_VARIABLE, saved->c_str(), 1) : unsetenv(AD_KEY_VARIABLE); }
};

struct StartUp : ServiceFixture {
    np::Runtime rt;
    // Asks Services anew on each call rather than keeping a reference, so it stays right after a
    // Reset in the middle of a test. The cast is unchecked and relies on the service being the
    // recording one.
    RecordingAdMediation& Ads() { return static_cast<RecordingAdMediation&>(Services::AdMediation()); }
    std::vector<std::string> CallNames() {
        std::vector<std::string> out;
        for (const auto& c : Ads().Calls()) out.push_back(c.name);
        return out;
    }
    std::string AllCallText() {
        std::string out;
        for (const auto& c : Ads().Calls()) out += c.name + "(" + c.argument + ")";
        return out;
    }
    std::string AllLogText() {
        std::string out;
        for (const auto& e : np::Log::Entries()) out += e.message + "\n";
        return out;
    }
};

} // namespace

// Most bad keys here keep the full 86 bytes, by dropping as many characters as they add, so that
// the character check alone must refuse them. The shortened, lengthened and empty keys test the
// length.
TEST(AdKey, MustBe86LettersDigitsOrUnderscores) {
    const std::string good = ValidKey();
    struct Case {
        std::string key;
        bool valid;
    } cases[] = {
        {good, true},
        {good.substr(1), false},
        {good + "a", false},
        {"", false},
        {good.substr(1) + "-", false},
        {good.substr(1) + " ", false},
        {good.substr(2) + "\xc3\xa9", false}, // 86 bytes, one letter outside ASCII
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidAdKey(c.key), c.valid) << c.key;
}

TEST_F(StartUp, InitializationMakesTheCallsInOrderWithAValidKeyAndNoWarning) {
    KeyVariable key(ValidKey());
    rt.CreateObject("sdk").AddComponent<ZorviSdkSingleton>();
    rt.Step(FRAME);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"AddSdkInitializedHandler", "SetSdkKey", "SetUserId",
                                                     "SetVerboseLogging", "Initialize"}));
    // The recorder keeps a verdict on the key in place of the key itself, so the argument reads
    // "valid", "missing" or "malformed".
    EXPECT_EQ(Ads().Calls()[1].argument, "valid");
    EXPECT_EQ(Ads().Calls()[2].argument, Services::DeviceId());
    EXPECT_EQ(Ads().Calls()[3].argument, "true");
    EXPECT_EQ(Ads().Calls()[4].argument, "0 ad units");
    EXPECT_TRUE(Ads().Started());
    EXPECT_EQ(np::Log::Count(np::LogLevel::Warning), 0u);
    EXPECT_EQ(AllCallText().find(ValidKey()), std::string::npos) << "the key is never kept";
}

TEST_F(StartUp, AMissingOrMalformedKeyIsOneWarningWithoutTheKeyAndTheGamePlaysOn) {
    // 85 good characters and one "!" make the right length, so only the last character is wrong.
    const std::string almost = ValidKey().substr(1) + "!";
    struct Case {
        std::optional<std::string> value;
        const char* verdict;
        const char* warning;
    } cases[] = {{std::nullopt, "missing", "is missing"}, {almost, "malformed", "not 86 letters"}};
    for (const Case& c : cases) {
        // Each round needs a fresh recorder, or Calls()[1] would still be the first round's call.
        // The folder is set again after the Reset, which puts the services back as at program
        // start.
        Services::Reset();
        Services::SetDataFolder(folder);
        np::Log::Clear();
        KeyVariable key(c.value);
        ZorviSdkSingleton& sdk = rt.CreateObject("sdk").AddComponent<ZorviSdkSingleton>();
        rt.Step(FRAME);
        sdk.ZorviSdkInitialization(); // a second start: still one warning
        EXPECT_EQ(Ads().Calls()[1].argument, c.verdict);
        EXPECT_FALSE(Ads().Started());
        // The first count takes in each warning of the ad service, the second only the wording for
        // this case. Both being one means that the single warning is the right one.
        EXPECT_EQ(LogCount(np::LogLevel::Warning, "ad mediation:"), 1u) << c.verdict;
        EXPECT_EQ(LogCount(np::LogLevel::Warning, c.warning), 1u) << c.verdict;
        // Looks for the first 20 characters only, so a log line with a shortened key would be
        // caught too.
        EXPECT_EQ(AllLogText().find(almost.substr(0, 20)), std::string::npos)
            << "no part of the key is logged";
        EXPECT_EQ(AllCallText().find(almost.substr(0, 20)), std::string::npos);
        // The object goes at the end of a frame, hence the extra step: the next round must not
        // find this instance still there.
        rt.Destroy(sdk.Object());
        rt.Step(FRAME);
    }
}

TEST_F(StartUp, TheDeviceIdIsMadeOnceAndReadBackOnTheNextRun) {
    const std::string first = Services::DeviceId();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(Lines(folder / "device-id"), (std::vector<std::string>{first}));

    // Dropping the state in memory means the same id can now only come from the file.
    Services::Reset(); // the next run
    Services::SetDataFolder(folder);
    EXPECT_EQ(Services::DeviceId(), first);

    // The temporary stream closes at the end of this statement, so the bad text is on disk before
    // the id is asked for again.
    std::ofstream(folder / "device-id") << "not an id";
    Services::SetDataFolder(folder);
    const std::string replaced = Services::DeviceId();
    EXPECT_EQ(replaced.size(), 32u);
    EXPECT_NE(replaced, first);
    EXPECT_EQ(LogCount(np::LogLevel::Warning, "does not hold an id"), 1u);
    // Reading the folder directly gives the same id, which shows that the replacement was written
    // back to the file.
    EXPECT_EQ(LoadOrMakeDeviceId(folder), replaced);
}

TEST_F(StartUp, ACopyCreatedBesideTwoLevelManagersRemovesItsObject) {
    KeyVariable key(ValidKey());
    for (const char* name : {"manager a", "manager b"}) rt.CreateObject(name).tag = "LevelManager";
    np::SceneObject& copy = rt.CreateObject("copy");
    copy.AddComponent<ZorviSdkSingleton>();
    // A handle turns false once its object is destroyed, whereas the plain reference must not be
    // used after the step.
    np::Handle<np::SceneObject> handle(&copy);
    rt.Step(FRAME);
    EXPECT_FALSE(handle) << "destroyed by the end of the frame";
    EXPECT_TRUE(Ads().Calls().empty()) << "a copy on its way out does not start the service again";
}

TEST_F(StartUp, TheInstanceSurvivesSceneLoads) {
    KeyVariable key(ValidKey());
    rt.SetBuildList({{"Boot",
                      [](np::Runtime& r) {
                          np::SceneObject& o = r.CreateObject("LevelManager");
                          o.tag = "LevelManager";
                          o.AddComponent<ZorviSdkSingleton>();
                      }},
                     {"Level 1", [](np::Runtime&) {}}});
    rt.LoadScene(0);
    rt.Step(FRAME);
    ZorviSdkSingleton* sdk = rt.FindComponent<ZorviSdkSingleton>();
    ASSERT_NE(sdk, nullptr);
    np::Handle<ZorviSdkSingleton> handle(sdk);
    rt.LoadScene(1);
    rt.Step(FRAME);
    rt.LoadScene(1);
    rt.Step(FRAME);
    EXPECT_TRUE(handle);
    EXPECT_EQ(rt.ActiveScene().Name(), "Level 1");
    // One initialization makes five calls, so a second start during the later loads would show up
    // as more.
    EXPECT_EQ(Ads().Calls().size(), 5u) << "started once";
}

// Each of the three scenes brings its own component, so only the static flag, which the fixture
// clears beforehand, keeps the second and third from initializing again.
TEST_F(StartUp, TheSocialServiceStartsOnceAcrossThreeSceneLoads) {
    std::vector<np::SceneEntry> list;
    for (int i = 0; i < 3; ++i)
        list.push_back({"Scene " + std::to_string(i),
                        [](np::Runtime& r) { r.CreateObject("social").AddComponent<SocialSdkInit>(); }});
    rt.SetBuildList(std::move(list));
    for (int i = 0; i < 3; ++i) {
        rt.LoadScene(i);
        rt.Step(FRAME);
        EXPECT_EQ(rt.ActiveScene().BuildIndex(), i);
    }
    EXPECT_EQ(Services::Social().Calls(), (std::vector<ServiceCall>{{"Initialize", ""}}));
    EXPECT_TRUE(SocialSdkInit::isSocialSdkInited);
}
