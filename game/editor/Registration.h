#pragma once
// The editor's components, for designer data: the editor scene's LevelEditor, EditorBoardView,
// ShelfPanel and SharePanel, the start panel's EditorButton, and the PlayedLevel of a played level.
namespace np {
class ComponentRegistry;
}

namespace game::editor {
void RegisterEditorComponents(np::ComponentRegistry& registry);
}
