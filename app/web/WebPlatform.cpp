// The browser's side of what the game asks of its platform: local storage for the preferences. PNG
// sprites are not read in the browser yet: the shipped sprites are all vector shapes.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/platform/web/LocalStorageStore.h"

namespace app {

namespace {
constexpr const char* LEVELS_STORE = "numpaths-levels"; // its items "numpaths-levels:" + id
}

std::unique_ptr<np::PreferenceStore> OpenPlatformStore(const std::string& path) {
    if (!path.empty())
        np::Log::Warning("The browser keeps preferences in local storage; \"" + path + "\" is not used");
    return std::make_unique<np::LocalStorageStore>();
}

std::unique_ptr<game::editor::LevelShelf> OpenPlatformShelf() {
    // Apart from the progress, which a reset wipes: a player's levels outlive it.
    return std::make_unique<game::editor::StoreShelf>(std::make_unique<np::LocalStorageStore>(LEVELS_STORE));
}

np::Image LoadPlatformPng(const std::string& path) {
    np::Log::Error("The browser build cannot read the picture \"" + path + "\": draw it as a vector sprite");
    return {};
}

} // namespace app
