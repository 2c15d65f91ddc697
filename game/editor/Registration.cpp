/*
 * Hands one registry to the Register function of each editor component in turn, which makes their
 * names, fields and calls available to scene data; a new editor component needs its own line in
 * this list.
 */
#include "game/editor/Registration.h"

#include "game/editor/BoardFit.h"
#include "game/editor/EditorBoardView.h"
#include "game/editor/LevelEditor.h"
#include "game/editor/NameEntry.h"
#include "game/editor/PlayedLevel.h"
#include "game/editor/SharePanel.h"
#include "game/editor/ShelfPanel.h"

namespace game::editor {

void RegisterEditorComponents(np::ComponentRegistry& registry) {
    BoardFit::Register(registry);
    EditorBoardView::Register(registry);
    NameEntry::Register(registry);
    SharePanel::Register(registry);
    LevelEditor::Register(registry);
    ShelfPanel::Register(registry);
    PlayedLevel::Register(registry);
    EditorButton::Register(registry);
}

} // namespace game::editor
