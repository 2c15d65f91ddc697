#pragma once
// The game assembled: every module's components registered, the designer data of assets/, the
// preference store, and the engine systems a run needs. The window, the headless runner and the
// end-to-end tests all start the game through this, so they play the same thing.
#include "engine/assets/AssetLibrary.h"
#include "engine/platform/headless/StateDump.h"
#include "engine/render/Canvas.h"
#include "engine/storage/PreferenceStore.h"
#include "game/editor/LevelShelf.h"

#include <memory>
#include <string>

namespace app {

// Every component, data asset and enumeration that designer data may name.
void RegisterAllComponents(np::ComponentRegistry& registry);

class Game {
  public:
    // The assets folder of this checkout (NUMPATHS_ASSETS overrides it).
    static std::string DefaultAssetsRoot();

    Game();
    ~Game();

    // Opens the preference store (a path, or the user's data folder when empty) and makes it the
    // game's. A file that cannot be used leaves the run on a memory store, with the reason logged.
    void OpenStore(const std::string& path);
    // Reads the sprite list, the sounds (making each one; with `sounds` false, LoadSounds does that
    // later) and the build list. Throws np::AssetError or std::runtime_error naming the file and what
    // is wrong. The runtime must go before this Game does.
    void LoadAssets(np::Runtime& runtime, const std::string& root, bool sounds = true);
    // Reads the sounds file and makes every sound; throws as LoadAssets does.
    void LoadSounds(np::Runtime& runtime, const std::string& root);
    // Adds the systems every run has (input, audio, haptics, UI, rendering) to a runtime.
    static void AddSystems(np::Runtime& runtime);

    // The player has been called away (the page hidden, the back button, a call): everything the
    // store holds is written out, the sounds stop, and a level in play pauses the way its pause button pauses it, so
    // the player comes back to the pause panel. Answers whether it paused the level (false when it
    // was paused already, or nothing can be paused).
    bool Interrupt(np::Runtime& runtime);

    // What the headless state dump reads: component fields by registered type, the store, analytics.
    np::StateSources StateSources() const;

    np::ComponentRegistry registry;
    std::unique_ptr<np::AssetLibrary> assets;
    std::unique_ptr<np::PreferenceStore> store;
};

// What each platform's build provides (app/Platform.cpp on the desktop, app/web/ in the browser): the
// store a run keeps its progress in (an empty path: the platform's usual place) and the PNG reader that
// sprites drawn from files use.
std::unique_ptr<np::PreferenceStore> OpenPlatformStore(const std::string& path);
// Where the player's own levels are kept: a folder beside the run's data on the desktop, local storage
// apart from the progress in the browser.
std::unique_ptr<game::editor::LevelShelf> OpenPlatformShelf();
np::Image LoadPlatformPng(const std::string& path);

} // namespace app
