// The state dump takes whatever reached the game: the fuzz input is a scene file that is built (or
// refused, with its bytes quoted in the log), and its first bytes are also a stored key and value and
// a log line. The dump's text is always JSON that reads back, however deep the scene nests and whatever
// bytes the texts hold.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/headless/StateDump.h"
#include "game/flow/EventManager.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static app::Game* game = [] {
        np::Log::SetEcho(false);
        return new app::Game();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string head = text.substr(0, 32);
    {
        np::MemoryStore store;
        np::PreferenceStore::SetActive(&store);
        store.SetString(head, head);
        store.SetInt("k" + head, int32_t(size));
        np::Log::Error(head);
        np::Runtime rt;
        np::AssetLibrary lib(game->registry, "assets");
        rt.SetBuildList({{head, [&](np::Runtime& r) { lib.BuildScene(r, text, head + ".json"); }}});
        rt.LoadScene(0);
        rt.Step(1 / 60.f);
        const std::string dump = np::StateText(np::DumpState(rt, game->StateSources()));
        if (nlohmann::json::parse(dump, nullptr, false).is_discarded()) __builtin_trap();
        np::PreferenceStore::SetActive(nullptr);
    }
    game::EventManager::Clear();
    np::Log::Clear();
    return 0;
}
