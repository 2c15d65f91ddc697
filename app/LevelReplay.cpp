#include "app/LevelReplay.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/headless/Headless.h"
#include "engine/platform/headless/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/PreferenceStore.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameData.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SaveManager.h"
#include "game/flow/Scriptable.h"
#include "game/puzzle/DevGameManager.h"
#include "game/services/Analytics.h"
#include "game/services/Services.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace app {

LevelSource LevelSource::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return {path, path, text.str()};
}

namespace {

// The process state a level touches, set aside for the level and put back after it.
class Isolation {
  public:
    Isolation()
        : store_(&np::PreferenceStore::Active()), gameEnd_(game::DevGameManager::GAME_END),
          gameData_(game::Scriptable::GameData), playerSettings_(game::Scriptable::PlayerSettings) {
        np::PreferenceStore::SetActive(&memory_);
        game::Services::Install(std::make_unique<game::FileAnalytics>(std::filesystem::path{}));
        game::EventManager::Clear();
        game::DevGameManager::GAME_END = false;
    }
    ~Isolation() {
        // The level's handlers left with its objects; its query answers would outlive them.
        game::EventManager::Clear();
        game::Scriptable::GameData = gameData_;
        game::Scriptable::PlayerSettings = playerSettings_;
        game::DevGameManager::GAME_END = gameEnd_;
        np::PreferenceStore::SetActive(store_);
    }
    Isolation(const Isolation&) = delete;
    Isolation& operator=(const Isolation&) = delete;

  private:
    np::PreferenceStore* store_;
    np::MemoryStore memory_;
    bool gameEnd_;
    std::function<game::GameData*()> gameData_;
    std::function<game::PlayerMovementSettings*()> playerSettings_;
};

// A runtime holding only the level, at build index 1 as in the game (so its level manager stays put).
// The level's start reads the store's progress record into the game's shared one: its values are put
// back after, so that the next level drawn starts from the same record.
class SharedRecordKept {
  public:
    explicit SharedRecordKept(Game& game) {
        try {
            shared_ = game.assets->Load<game::GameData>("GameData");
            kept_ = *shared_;
        } catch (const np::AssetError&) {
            // Assets without the record: a level shows no level number.
        }
    }
    ~SharedRecordKept() {
        if (shared_) *shared_ = kept_;
    }
    SharedRecordKept(const SharedRecordKept&) = delete;
    SharedRecordKept& operator=(const SharedRecordKept&) = delete;
    const game::GameData* Record() const { return shared_ ? &kept_ : nullptr; }

  private:
    np::AssetRef<game::GameData> shared_;
    game::GameData kept_;
};

class LevelRun {
  public:
    LevelRun(Game& game, const LevelSource& level) {
        Game::AddSystems(rt_);
        rt_.SetBuildList({{"Start", [](np::Runtime&) {}}, {level.name, [&game, level](np::Runtime& r) {
                                                               game.assets->BuildScene(r, level.text,
                                                                                       level.file);
                                                           }}});
    }
    ~LevelRun() { rt_.Shutdown(); }
    np::Runtime& Runtime() { return rt_; }

  private:
    np::Runtime rt_;
};

} // namespace

bool ReadLevelPuzzle(Game& game, const LevelSource& level, game::solver::PuzzleModel& out,
                     std::string& error) {
    Isolation isolation;
    LevelRun run(game, level);
    np::Runtime& rt = run.Runtime();
    // Built directly, so that a refused scene throws instead of loading empty.
    game.assets->BuildScene(rt, level.text, level.file);
    const bool ok = game::solver::ReadPuzzle(rt, out, error);
    if (ok && out.name.empty()) out.name = level.name;
    return ok;
}

ReplayOutcome ReplaySolution(Game& game, const LevelSource& level, const std::string& scriptText) {
    const np::InputScript script = np::InputScript::Parse(scriptText, level.name + " (solution)");
    int last = 0;
    for (const np::ScriptEvent& e : script.events) last = std::max(last, e.frame);

    ReplayOutcome outcome;
    const size_t logBefore = np::Log::Entries().size();
    Isolation isolation;
    LevelRun run(game, level);
    np::Runtime& rt = run.Runtime();
    np::Input& input = *rt.GetSystem<np::Input>();
    rt.LoadScene(1);
    // The headless runner's loop (engine/platform/headless/Headless.cpp), stopped once the level is won.
    input.SetScreenSize(np::HeadlessSettings{}.size);
    np::ApplyScreen(script, input);
    input.SetFeeder(np::ScriptPlayer(script, [&rt](np::Vec3 world) -> std::optional<np::Vec2> {
        np::Camera* camera = np::Camera::Main(rt);
        if (!camera) return std::nullopt;
        return np::Vec2(camera->WorldToScreen(world));
    }));
    // Ten seconds past the last event: every mover has arrived long before.
    const int limit = last + 600;
    for (; outcome.frames < limit && !game::DevGameManager::GAME_END; ++outcome.frames)
        rt.Step(np::HeadlessSettings::FRAME_TIME);
    input.SetFeeder({});
    outcome.won = game::DevGameManager::GAME_END;
    if (!outcome.won) {
        const std::vector<np::LogEntry>& log = np::Log::Entries();
        for (size_t i = logBefore; i < log.size() && outcome.problem.empty(); ++i)
            if (log[i].level == np::LogLevel::Error) outcome.problem = log[i].message;
        if (outcome.problem.empty())
            outcome.problem = "not won " + std::to_string(outcome.frames) + " frames after the level started";
    }
    return outcome;
}

game::solver::SolveResult SolveLevel(Game& game, const LevelSource& level,
                                     const game::solver::SolveLimits& limits) {
    game::solver::PuzzleModel model;
    std::string error;
    if (!ReadLevelPuzzle(game, level, model, error)) {
        game::solver::SolveResult r;
        r.status = game::solver::SolveStatus::Undecided;
        r.reason = level.name + ": " + error;
        return r;
    }
    return game::solver::Solve(model, limits, [&](const game::solver::SolveResult& result, std::string& why) {
        const ReplayOutcome o = ReplaySolution(game, level, result.script);
        why = o.problem;
        return o.won;
    });
}

void DrawLevel(Game& game, const LevelSource& level, np::Canvas& canvas, int frames,
               const std::function<void(np::Runtime&, np::Canvas&)>& over, int shownLevel) {
    Isolation isolation;
    SharedRecordKept kept(game);
    if (shownLevel > 0 && kept.Record()) {
        // The progress record of a player who has won every level before this one.
        np::PreferenceStore::Active().SetInt(game::LevelManager::FIRST_LAUNCH_KEY, 1);
        game::GameData record = *kept.Record();
        record.fakeLevelIndex = record.realLevelIndex = shownLevel - 1;
        game::SaveManager::SaveGameData(record);
    }
    LevelRun run(game, level);
    np::Runtime& rt = run.Runtime();
    rt.GetSystem<np::Input>()->SetScreenSize(canvas.Size());
    rt.LoadScene(1);
    for (int i = 0; i < frames; ++i) rt.Step(np::HeadlessSettings::FRAME_TIME);
    np::RenderSystem::Of(rt).DrawFrame(canvas);
    if (over) over(rt, canvas);
}

} // namespace app
