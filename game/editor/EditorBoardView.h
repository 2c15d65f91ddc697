#pragma once
// EditorBoardView draws the level being edited on the real board, as the level will look when it is
// played: each route's start pad with its mover and start number, its end pad with the target number,
// the gates with their labels, the walls and the coins, in the art of the level's own coordinator
// (`art`, the stage's DevGameManager). Under them the snapping grid; over them the selected piece's
// outline and, once the solver has answered for the level as it stands, the winning path of every
// route as a faint ghost line.
#include "engine/assets/References.h"
#include "engine/core/Handle.h"
#include "engine/render/Renderer.h"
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
    np::SpriteRef wallSprite;
    np::SpriteRef coinSprite;
    np::Color gridColor{0.2f, 0.22f, 0.28f, 0.16f};
    np::Color selectionColor{0.16f, 0.5f, 0.95f, 1};

    void Draw(np::RenderContext& context) override;
    float SortDepth(const np::RenderContext&) const override { return 0; }

    static void Register(np::ComponentRegistry& registry);

  private:
    void DrawGrid(np::RenderContext& context) const;
    void DrawPiece(np::RenderContext& context, const LevelModel& model, const PieceRef& piece) const;
    void DrawRoute(np::RenderContext& context, const RoutePiece& route) const;
    void DrawGhost(np::RenderContext& context, const LevelModel& model) const;
    void DrawSelection(np::RenderContext& context, const LevelModel& model, const PieceRef& piece) const;
};

} // namespace game::editor
