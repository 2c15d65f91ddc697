#pragma once
// A puzzle written as a level scene file: its board only, every piece a copy of the shared templates
// (assets/README.md, "What a puzzle level needs"), so the file reads as a designer would have written
// it and holds nothing the templates already say.
#include "game/solver/PuzzleModel.h"

#include <string>

namespace game::solver {

struct LevelTexts {
    std::string name;    // the scene's name ("Level 14")
    std::string caption; // the line under the board at the start ("Add first, then multiply")
};

// The scene file's text. Gates lie across the board (their long side along x) and walls are boxes;
// the model's routes keep their order, so the drawing order of a solution stays the same.
std::string WriteLevel(const PuzzleModel& model, const LevelTexts& texts);

// The route's name for its colour ("Yellow route").
std::string RouteName(LineColor color);

} // namespace game::solver
