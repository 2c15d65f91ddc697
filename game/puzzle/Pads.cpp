/*
 * Passes pointer input on a route's pads to its DrawManager. The first accepted press on the start
 * pad begins a drawing and later ones redraw, entering the end pad finishes a drawing in progress,
 * and a press on a stop pad calls DrawContinue. A pad without a route ignores its input.
 */
#include "engine/assets/Registry.h"
#include "game/puzzle/DevGameManager.h"
#include "game/puzzle/DrawEndPos.h"
#include "game/puzzle/DrawManager.h"
#include "game/puzzle/DrawStartPos.h"
#include "game/puzzle/DrawStopPos.h"
#include "game/puzzle/Mover.h"

namespace game {

void DrawStartPos::OnPointerPressed() {
    DrawManager* route = _drawManager.Get();
    if (!route) return;
    // A press refused because of GAME_END leaves _isSelected false, so the next accepted press
    // still counts as the first.
    if (_isSelected) {
        if (!DevGameManager::GAME_END) route->AgainDraw();
    } else if (!DevGameManager::GAME_END) {
        _isSelected = true;
        route->DrawStart();
    }
    // Looked up again: the drawing's start was heard by the whole level.
    if (DrawManager* again = _drawManager.Get())
        if (Mover* m = again->mover.Get()) m->TwenStop();
}

void DrawStartPos::Register(np::ComponentRegistry& registry) {
    registry.Component<DrawStartPos>("DrawStartPos")
        .Field("_drawManager", &DrawStartPos::_drawManager)
        .Field("_isSelected", &DrawStartPos::_isSelected);
}

void DrawEndPos::OnPointerEntered() {
    DrawManager* route = _drawManager.Get();
    // The pointer may also cross the pad when nothing is being drawn; isDraw keeps that from
    // ending a drawing.
    if (route && route->isDraw) route->DrawEnd();
}

void DrawEndPos::Register(np::ComponentRegistry& registry) {
    registry.Component<DrawEndPos>("DrawEndPos").Field("_drawManager", &DrawEndPos::_drawManager);
}

void DrawStopPos::OnPointerPressed() {
    if (DrawManager* route = _drawManager.Get()) route->DrawContinue();
}

void DrawStopPos::Register(np::ComponentRegistry& registry) {
    registry.Component<DrawStopPos>("DrawStopPos").Field("_drawManager", &DrawStopPos::_drawManager);
}

} // namespace game
