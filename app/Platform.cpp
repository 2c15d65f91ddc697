// The desktop's side of what the game asks of its platform: the SQLite store and cairo's PNG reader.
#include "app/Game.h"
#include "engine/render/cairo/CairoCanvas.h"
#include "engine/storage/sqlite/SqliteStore.h"

namespace app {

std::unique_ptr<np::PreferenceStore> OpenPlatformStore(const std::string& path) {
    return std::make_unique<np::SqliteStore>(path.empty() ? np::SqliteStore::DefaultPath() : path);
}

np::Image LoadPlatformPng(const std::string& path) {
    return np::CairoCanvas::LoadPng(path);
}

} // namespace app
