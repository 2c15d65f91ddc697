/*
 * Puts the game together for whoever runs it and links it to state shared by the whole process.
 * The constructor fills the component registry and installs the editor's level checker; LoadAssets
 * and OpenStore then bring in the designer data and the progress store, in either order. The
 * registry serves twice: the asset library is built on it, and the state dump uses it to write
 * component fields. The checker and the active store both point back into the Game, so the
 * destructor withdraws them.
 */
#include "app/Game.h"

#include "app/LevelReplay.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Haptics.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/AnimationController.h"
#include "engine/render/BlendShapeMesh.h"
#include "engine/render/OnScreenJoystickView.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprites.h"
#include "engine/ui/UI.h"
#include "game/feedback/Registration.h"
#include "game/flow/ButtonController.h"
#include "game/editor/EditorSession.h"
#include "game/editor/LevelCheck.h"
#include "game/editor/Registration.h"
#include "game/flow/ButtonController.h"
#include "game/flow/Registration.h"
#include "game/flow/UIManager.h"
#include "game/idle/Registration.h"
#include "game/player/PlayerInteraction.h"
#include "game/player/Registration.h"
#include "game/puzzle/Registration.h"
#include "game/solver/Registration.h"
#include "game/services/Registration.h"
#include "game/services/Services.h"
#include "game/util/Registration.h"

#include <cstdlib>
#include <unistd.h>

#ifndef NUMPATHS_SOURCE_ASSETS
#define NUMPATHS_SOURCE_ASSETS "assets"
#endif

namespace app {

void RegisterAllComponents(np::ComponentRegistry& registry) {
    np::RegisterRenderComponents(registry);
    np::RegisterPhysicsComponents(registry);
    np::RegisterUIComponents(registry);
    np::RegisterBlendShapeComponents(registry);
    np::RegisterAnimationComponents(registry);
    np::RegisterJoystickComponents(registry);
    game::RegisterFlowComponents(registry);
    game::RegisterServiceComponents(registry);
    game::RegisterUtilComponents(registry);
    game::RegisterIdleComponents(registry);
    game::RegisterPlayerComponents(registry);
    game::PlayerInteraction::Register(registry);
    game::RegisterPuzzleComponents(registry);
    game::RegisterSolverComponents(registry);
    game::RegisterFeedbackComponents(registry);
    game::editor::RegisterEditorComponents(registry);
}

// A variable that is set but empty counts as not set, so it cannot turn the root into an empty
// path.
std::string Game::DefaultAssetsRoot() {
    const char* env = std::getenv("NUMPATHS_ASSETS");
    return env && *env ? std::string(env) : std::string(NUMPATHS_SOURCE_ASSETS);
}

Game::Game() {
    RegisterAllComponents(registry);
    // The editor's check asks the solver, whose answer counts once a replay of this game has won it.
    game::editor::SetLevelChecker([this](const game::editor::LevelModel& level) {
        // The level is written out as scene text, and its quoted name stands in for a file name in
        // messages. SolveLevel builds that text through assets, so a check needs LoadAssets to
        // have run.
        const LevelSource source{level.name, "the edited level \"" + level.name + "\"",
                                 game::editor::LevelSceneText(level, game::editor::SceneUse::Shipped)};
        // A level that cannot be built throws; the exception becomes the summary of a failed
        // check, so it does not escape into the editor.
        try {
            return game::editor::CheckFromSolver(
                level, SolveLevel(*this, source, game::editor::EditorSolveLimits()));
        } catch (const std::exception& e) {
            game::editor::CheckResult r;
            r.level = level;
            r.summary = std::string("Cannot check: ") + e.what();
            return r;
        }
    });
}

// The checker goes first because it holds this Game's address. The active store is cleared only if
// it is still this one, so a store that someone else has made active since then stays in place.
Game::~Game() {
    game::editor::SetLevelChecker({});
    if (assets) assets->UnloadAssets();
    if (store && &np::PreferenceStore::Active() == store.get()) np::PreferenceStore::SetActive(nullptr);
}

void Game::OpenStore(const std::string& path) {
    store = OpenPlatformStore(path);
    np::PreferenceStore::SetActive(store.get());
    game::editor::EditorSession::Get().SetShelf(OpenPlatformShelf());
}

void Game::AddSystems(np::Runtime& runtime) {
    np::AddUI(runtime);
    np::Audio::Of(runtime);
    np::Haptics::Of(runtime);
}

void Game::LoadAssets(np::Runtime& runtime, const std::string& root, bool sounds) {
    // A build may ship no sprite list or sounds; one that is there but cannot be read is refused.
    const std::string sprites = root + "/sprites.json";
    if (::access(sprites.c_str(), F_OK) == 0)
        np::SpriteLibrary::Shared().Load(np::ReadRegularFile(sprites, np::AssetLibrary::MAX_FILE_BYTES),
                                         sprites, root, &LoadPlatformPng);
    if (sounds) LoadSounds(runtime, root);
    assets = std::make_unique<np::AssetLibrary>(registry, root);
    // Set before the build list is read. The check asks the shared sprite library at the moment of
    // the call, which is why the sprite list is loaded further up.
    assets->SetSpriteCheck(
        [](std::string_view name) { return np::SpriteLibrary::Shared().Has(std::string(name)); });
    runtime.SetBuildList(assets->LoadBuildList());
    game::editor::InstallEditorScenes(runtime, *assets);
}

void Game::LoadSounds(np::Runtime& runtime, const std::string& root) {
    // Every sound is made now, from its recipe: a cue never waits for one to be made.
    const std::string sounds = root + "/sounds.json";
    if (::access(sounds.c_str(), F_OK) == 0)
        np::Audio::Of(runtime).LoadSounds(np::ReadRegularFile(sounds, np::AssetLibrary::MAX_FILE_BYTES),
                                          sounds);
}

bool Game::Interrupt(np::Runtime& runtime) {
    // A phone may end a hidden page without another word: nothing may wait for a later frame.
    if (store) store->Save();
    if (np::Audio* audio = runtime.GetSystem<np::Audio>()) audio->StopAll();
    // An open pause panel means the level is paused already, so a second interruption saves and
    // silences again but presses nothing.
    for (const game::UIManager* ui : runtime.FindComponents<game::UIManager>())
        if (const np::SceneObject* panel = ui->pausePanel.Get(); panel && panel->ActiveSelf()) return false;
    // The pause button's own path (its press raises the hub's pause switch), where the level offers
    // one now: not on a win or fail panel, nor in a scene without a pause button.
    for (game::ButtonController* controller : runtime.FindComponents<game::ButtonController>()) {
        if (controller->buttonTypes != game::ButtonTypes::PauseLevel || !controller->IsActiveAndEnabled())
            continue;
        // A controller without a Button on its object may still be used. One whose Button is
        // disabled or not interactable is passed over, as the player could not press it either.
        const np::Button* button = controller->Object().GetComponent<np::Button>();
        if (button && !(button->interactable && button->IsActiveAndEnabled())) continue;
        controller->ButtonClicked();
        return true;
    }
    return false;
}

// The component source keeps a pointer to this Game's registry, so the result must not outlive the
// Game. The other two look up the active store and the analytics when called, and so report what
// is current at that moment.
np::StateSources Game::StateSources() const {
    np::StateSources s;
    const np::ComponentRegistry* reg = &registry;
    // typeid on the reference gives the object's real class, not Component. A class that was not
    // registered yields nothing.
    s.component = [reg](const np::Component& c) -> std::optional<std::pair<std::string, nlohmann::json>> {
        const np::ComponentType* type = reg->Find(typeid(c));
        if (!type) return std::nullopt;
        np::JsonWriter w;
        np::detail::WriteRecord(type->fields, type->selfConst(c), w);
        // The record is written as text and parsed back into a JSON value. The last argument turns
        // parse exceptions off, so malformed text gives a discarded value instead of ending the
        // dump.
        return std::make_pair(type->name, nlohmann::json::parse(w.Text(), nullptr, false));
    };
    s.prefs = [] {
        nlohmann::json out = nlohmann::json::object();
        const np::PreferenceStore& store = np::PreferenceStore::Active();
        for (const std::string& key : store.Keys()) {
            const np::PrefValue* v = store.Find(key);
            if (!v) continue;
            if (v->kind == np::PrefValue::Kind::Int)
                out[key] = v->i;
            else if (v->kind == np::PrefValue::Kind::Float)
                out[key] = v->f;
            else
                out[key] = v->s;
        }
        return out;
    };
    s.analytics = [] {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& e : game::Services::Analytics().Events())
            out.push_back({{"status", game::ProgressionStatusName(e.status)}, {"name", e.name}});
        return out;
    };
    return s;
}

} // namespace app
