#pragma once
// Points the services at a fresh folder of the test's own, so no test writes into the user's data
// folder, and puts the hub and the services back as at program start afterwards.
#include "engine/core/Log.h"
#include "game/flow/EventManager.h"
#include "game/services/Services.h"
#include "game/services/SocialSdkInit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

struct ServiceFixture : ::testing::Test {
    std::filesystem::path folder;

    void SetUp() override {
        static int counter = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("numpaths-services-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(folder);
        game::Services::Reset();
        game::Services::SetDataFolder(folder);
        game::EventManager::Clear();
        game::SocialSdkInit::isSocialSdkInited = false;
        np::Log::Clear();
    }
    void TearDown() override {
        game::EventManager::Clear();
        game::Services::Reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    static std::vector<std::string> Lines(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    static size_t LogCount(np::LogLevel level, const std::string& text) {
        size_t n = 0;
        for (const auto& e : np::Log::Entries())
            if (e.level == level && e.message.find(text) != std::string::npos) ++n;
        return n;
    }
};
