#pragma once
// The one place that turns a level model into a scene: the format of the shipped levels (copies of the
// levelStage, route, gate, wall, coin and levelPanels templates, see assets/README.md), so that a saved
// level can be copied into assets/ and built in as it is. The same writer makes the scene the editor
// plays, with what a level made by a player must not do switched off: it advances no progress, counts
// no coins into the player's total and reports nothing to analytics, and its win and restart buttons
// lead back to where it was opened from (PlayedLevel).
//
// The reader takes back exactly what the writer writes, checked whole against the model's limits: a
// file edited by hand into something else is refused with a message naming the object and the field.
//
//   LevelSceneJson(model, use)       the scene as JSON
//   LevelSceneText(model, use)       the same as the text of a scene file
//   ReadLevelScene(text, file)       the model, or why the file is refused
#include "game/editor/LevelModel.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace game::editor {

enum class SceneUse {
    Shipped,        // a level of the game: what Save writes
    PlayFromEditor, // played from the editor: its buttons lead back to the editor
    PlayFromLink,   // opened from a shared link: its win button leads into the game
};

nlohmann::ordered_json LevelSceneJson(const LevelModel& model, SceneUse use);
std::string LevelSceneText(const LevelModel& model, SceneUse use);

struct ReadLevel {
    std::optional<LevelModel> level;
    std::string error; // "file: object "gate2", field "transform.position": not on the editor's grid"
};
ReadLevel ReadLevelScene(std::string_view text, const std::string& file);

// The template copy ids the writer gives pieces: "r1", "gate1", "wall1", "coin1" (numbered from 1).
std::string RouteId(int index);

} // namespace game::editor
