// The data asset loader takes any bytes as a GameData file: the record loads and passes its own
// checks, or the file is refused with an AssetError.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "game/flow/EventManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static app::Game* game = [] {
        np::Log::SetEcho(false);
        return new app::Game();
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    {
        np::AssetLibrary lib(game->registry, "assets");
        try {
            lib.AssetFromText("GameData", text, "data/GameData.json");
        } catch (const np::AssetError&) {
        }
        lib.UnloadAssets();
    }
    game::EventManager::Clear();
    np::Log::Clear();
    return 0;
}
