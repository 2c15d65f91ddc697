#pragma once
// EditorBoardView draws the level being edited on the real board, as it will look when it is played.
// The look is the pieces' own: the scene holds an inactive copy of each piece's template (route, gate,
// wall, coin), and for every piece of the model the view places that copy's renderers where the piece
// stands and has them draw themselves, with the art of the level's coordinator (`art`, the stage's
// DevGameManager) for the route colours and gate operations. So a change to a template's sprites, sizes
// or labels shows in the editor as it shows in the game. Under the pieces the snapping grid; over them
// the selected piece's outline and, once the solver has answered for the level as it stands, the
// winning path of every route as a faint ghost line, drawn by a copy of the in-game hint's line.
#include "engine/assets/References.h"
#include "engine/core/Handle.h"
#include "engine/render/Renderer.h"
#include "engine/render/Views.h"
#include "game/editor/LevelModel.h"
#include "game/puzzle/DevGameManager.h"

namespace np {
class ComponentRegistry;
}

namespace game::editor {

class EditorBoardView : public np::Renderer {
  public:
    EditorBoardView() { sortingOrder = -5; }

    np::Handle<DevGameManager> art;
    np::Handle<np::SpriteView> board; // the board the grid is drawn on (its rounded corners spared)
    // The renderers of the inactive template copies that draw each piece.
    np::Handle<np::SpriteView> startPad, endPad, mover, targetBadge, gate, wall, coin;
    np::Handle<np::TextView> moverNumber, targetNumber, gateLabel;
    np::Handle<np::PolylineView> ghost;
    float ghostAlpha = 0.6f; // as the hint shows it at full
    np::Color gridColor{0.2f, 0.22f, 0.28f, 0.16f};
    np::Color selectionColor{0.16f, 0.5f, 0.95f, 1};

    void Draw(np::RenderContext& context) override;
    float SortDepth(const np::RenderContext&) const override { return 0; }

    static void Register(np::ComponentRegistry& registry);

  protected:
    void OnCreated() override;

  private:
    void DrawGrid(np::RenderContext& context) const;
    void DrawPiece(np::RenderContext& context, const LevelModel& model, const PieceRef& piece);
    void DrawRoute(np::RenderContext& context, const RoutePiece& route);
    void DrawGhost(np::RenderContext& context, const LevelModel& model);
    void DrawSelection(np::RenderContext& context, const LevelModel& model, const PieceRef& piece) const;

    // The templates' own sizes, taken before the view first changes them.
    np::Vec2 gateSize_{1.6f, 0.75f}, wallSize_{0.4f, 4.5f};
};

} // namespace game::editor
