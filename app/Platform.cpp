// The desktop's side of what the game asks of its platform: the SQLite store and cairo's PNG reader.
#include "app/Game.h"
#include "engine/render/cairo/CairoCanvas.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "game/services/Services.h"

namespace app {

std::unique_ptr<np::PreferenceStore> OpenPlatformStore(const std::string& path) {
    return std::make_unique<np::SqliteStore>(path.empty() ? np::SqliteStore::DefaultPath() : path);
}

std::unique_ptr<game::editor::LevelShelf> OpenPlatformShelf() {
    // Beside the run's analytics and device id: the user's data folder, or what --prefs and --data
    // chose for this run.
    const std::filesystem::path& folder = game::Services::DataFolder();
    if (folder.empty()) return nullptr;
    return std::make_unique<game::editor::FolderShelf>(folder / "levels");
}

np::Image LoadPlatformPng(const std::string& path) {
    return np::CairoCanvas::LoadPng(path);
}

} // namespace app
