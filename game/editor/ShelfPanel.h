#pragma once
// ShelfPanel is "My levels": the levels saved on this device's shelf (LevelShelf.h), a page of rows at
// a time, each to open in the editor, play, rename or delete. A file the shelf cannot read as a level
// is listed with the reason and can still be deleted; nothing of it is opened or played.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/UI.h"

#include <string>
#include <vector>

namespace np {
class ComponentRegistry;
}

namespace game::editor {

class LevelEditor;
class NameEntry;

class ShelfPanel : public np::Component {
  public:
    np::Handle<np::SceneObject> panel;
    std::vector<np::Handle<np::SceneObject>> rows;
    std::vector<np::Handle<np::TextLabel>> rowNames;
    std::vector<np::Handle<np::TextLabel>> rowDeletes; // the delete buttons' labels (they ask twice)
    np::Handle<np::TextLabel> pageText;
    np::Handle<np::TextLabel> noteText;
    np::Handle<LevelEditor> editor;
    np::Handle<NameEntry> nameEntry;
    int32_t page = 0;

    void Show();
    void Close();
    void PreviousPage();
    void NextPage();
    void OpenRow(int32_t row);
    void PlayRow(int32_t row);
    void RenameRow(int32_t row);
    void DeleteRow(int32_t row);

    static void Register(np::ComponentRegistry& registry);

  private:
    struct Entry {
        std::string id;
        std::string name; // the level's name, or why it cannot be read
        bool readable = false;
    };
    void Reload();
    void Fill();
    const Entry* At(int32_t row) const;
    void Note(const std::string& text);

    std::vector<Entry> entries_;
    std::string armedDelete_; // the id whose delete was pressed once
    std::string armedOpen_;   // the id whose open was pressed once over unsaved work
};

} // namespace game::editor
