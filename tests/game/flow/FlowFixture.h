#pragma once
// What every game-flow test starts from: a memory preference store, an empty hub, services writing
// into a folder of the test's own, a registry with the engine's render and UI components and the flow
// components, and an asset library over tests/fixtures/flow (whose GameData loops 10 levels from 3).
// Scenes are added by build index as JSON text; Step() runs one frame of 0.1 s.
#include "engine/assets/AssetLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/UI.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameData.h"
#include "game/flow/Registration.h"
#include "game/flow/Scriptable.h"
#include "game/services/Registration.h"
#include "game/services/Services.h"
#include "game/services/SocialSdkInit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// A memory store that counts the writes of each key, to tell one save from two.
class CountingStore final : public np::PreferenceStore {
  public:
    int Writes(const std::string& key) const {
        int n = 0;
        for (const std::string& k : written_) n += k == key;
        return n;
    }
    void ForgetWrites() { written_.clear(); }

  protected:
    void Stored(const std::string& key, const np::PrefValue&) override { written_.push_back(key); }

  private:
    std::vector<std::string> written_;
};

struct FlowFixture : ::testing::Test {
    static constexpr const char* RECORD_KEY = "GameData (GameData)";
    static constexpr float FRAME = 0.1f;

    CountingStore store;
    std::filesystem::path folder;
    np::ComponentRegistry registry;
    std::unique_ptr<np::AssetLibrary> library;
    np::Runtime rt;
    std::vector<np::SceneEntry> scenes;

    void SetUp() override {
        static int counter = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("numpaths-flow-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(folder);
        np::PreferenceStore::SetActive(&store);
        game::EventManager::Clear();
        game::Scriptable::Clear();
        game::Services::Reset();
        game::Services::SetDataFolder(folder);
        game::SocialSdkInit::isSocialSdkInited = false;
        np::Log::Clear();
        np::RegisterRenderComponents(registry);
        np::RegisterUIComponents(registry);
        game::RegisterFlowComponents(registry);
        game::RegisterServiceComponents(registry);
        library = std::make_unique<np::AssetLibrary>(registry, "tests/fixtures/flow");
    }
    void TearDown() override {
        rt.Shutdown();
        library.reset();
        game::EventManager::Clear();
        game::Scriptable::Clear();
        game::Services::Reset();
        np::PreferenceStore::SetActive(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    game::GameData& Data() { return *library->Load<game::GameData>("GameData"); }

    // Adds a scene at the next build index, built from `objects` (the JSON array's contents).
    void AddScene(const std::string& name, const std::string& objects) {
        const std::string text = R"({"name": ")" + name + R"(", "objects": [)" + objects + "]}";
        np::AssetLibrary* lib = library.get();
        const std::string file = name + ".json";
        scenes.push_back({name, [lib, text, file](np::Runtime& r) { lib->BuildScene(r, text, file); }});
        rt.SetBuildList(scenes);
    }
    // The start-up scene and the ten levels of the loop, each with the record's managers.
    void AddStartAndLevels(const std::string& levelExtra = {}) {
        AddScene("Start", Managers());
        for (int i = 1; i <= 10; ++i) AddScene("Level " + std::to_string(i), Managers() + levelExtra);
    }
    static std::string Managers() {
        return R"({"id": "managers", "name": "Managers", "components": [
            {"type": "ScriptableManager", "gameData": {"asset": "GameData"}},
            {"type": "LevelManager", "gameData": {"asset": "GameData"}},
            {"type": "GameManager", "gameData": {"asset": "GameData"}}]})";
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt.Step(FRAME);
    }
    // The first error or warning logged, for a failure message.
    static std::string FirstProblem() {
        for (const auto& e : np::Log::Entries())
            if (e.level != np::LogLevel::Info) return e.message;
        return {};
    }
};
