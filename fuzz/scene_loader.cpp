// The scene and template loader takes any bytes: it builds the scene, or refuses it whole with an
// AssetError and leaves nothing behind. Either way the frames after it run safely.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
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
        np::Runtime rt;
        np::AssetLibrary lib(game->registry, "assets");
        try {
            lib.TemplateFromText(text, "fuzz");
        } catch (const np::AssetError&) {
        }
        rt.SetBuildList({{"Fuzz", [&](np::Runtime& r) { lib.BuildScene(r, text, "fuzz.json"); }}});
        rt.LoadScene(0);
        for (int i = 0; i < 3; ++i) rt.Step(1 / 60.f);
    }
    game::EventManager::Clear();
    np::Log::Clear();
    return 0;
}
