/*
 * Lists the shelf's levels page by page and carries out what a row's buttons ask. Reload reads the
 * entries into entries_, sorts them by name and hands over to Fill, which draws the current page;
 * At finds the entry behind a row through that same page, so an action meets the level that is on
 * the screen. Opening, renaming and deleting also keep the EditorSession's savedId and savedModel
 * in step with the shelf. Show has to come first: until entries are loaded, At gives null and the
 * row actions return without doing anything.
 */
#include "game/editor/ShelfPanel.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "game/editor/EditorSession.h"
#include "game/editor/LevelEditor.h"
#include "game/editor/NameEntry.h"

#include <algorithm>

namespace game::editor {

namespace {

// Reads one shelf entry as a level; the reason when it is not one.
std::optional<LevelModel> ReadEntry(const LevelShelf& shelf, const std::string& id, std::string& error) {
    std::optional<std::string> text = shelf.Read(id, error);
    if (!text) return std::nullopt;
    // The shelf gives the reason when the text cannot be had, the scene reader when the text is
    // not a level. Callers look at error only when no level comes back.
    ReadLevel r = ReadLevelScene(*text, shelf.Where(id));
    if (!r.level) error = r.error;
    return r.level;
}

} // namespace

// Both armed ids are cleared, so a first press from an earlier visit cannot count as the
// confirmation in this one. The note depends on entries_ and so comes after Reload.
void ShelfPanel::Show() {
    page = 0;
    armedDelete_.clear();
    armedOpen_.clear();
    Reload();
    Note(entries_.empty() ? "No levels saved yet: Save keeps the one you are making." : "");
    if (np::SceneObject* p = panel.Get()) p->SetActive(true);
}

void ShelfPanel::Close() {
    if (np::SceneObject* p = panel.Get()) p->SetActive(false);
}

void ShelfPanel::Reload() {
    entries_.clear();
    const LevelShelf* shelf = EditorSession::Get().Shelf();
    if (!shelf) return;
    for (const std::string& id : shelf->Ids()) {
        Entry e;
        e.id = id;
        std::string error;
        // The name is inside the level's own text, so each entry is read in full just to list it.
        // One that fails keeps its id in place of a name and stays unreadable, which RenameRow
        // checks.
        if (std::optional<LevelModel> m = ReadEntry(*shelf, id, error)) {
            e.name = m->name;
            e.readable = true;
        } else {
            e.name = id + " (cannot be read)";
        }
        entries_.push_back(std::move(e));
    }
    // Levels with the same name keep the order in which the shelf gave their ids.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });
    Fill();
}

void ShelfPanel::Fill() {
    // At least 1, so that a panel with no rows does not divide by zero below.
    const int32_t perPage = int32_t(std::max<size_t>(1, rows.size()));
    // Rounds up: 11 entries on 5 rows give (11 + 4) / 5 = 3 pages. No entries give 0, raised to 1,
    // so the text reads "1 / 1".
    const int32_t pages = std::max<int32_t>(1, (int32_t(entries_.size()) + perPage - 1) / perPage);
    // The one place that keeps page in range: the page buttons step without a check, and a delete
    // may empty the last page.
    page = std::clamp(page, 0, pages - 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        const Entry* e = At(int32_t(r));
        if (np::SceneObject* row = rows[r].Get()) row->SetActive(e != nullptr);
        // The label lists may be shorter than rows; a row without a label is still shown or
        // hidden.
        if (r < rowNames.size())
            if (np::TextLabel* t = rowNames[r].Get()) t->text = e ? e->name : "";
        if (r < rowDeletes.size())
            if (np::TextLabel* t = rowDeletes[r].Get())
                t->text = e && e->id == armedDelete_ ? "Sure?" : "Delete";
    }
    if (np::TextLabel* t = pageText.Get()) t->text = std::to_string(page + 1) + " / " + std::to_string(pages);
}

const ShelfPanel::Entry* ShelfPanel::At(int32_t row) const {
    // Page 2 with 5 rows and row 3 gives entry 2 * 5 + 3 = 13. A negative row wraps round here,
    // but the test of row comes before the index is used. The pointer leads into entries_ and is
    // good only until the next Reload.
    const size_t i = size_t(page) * rows.size() + size_t(row);
    return row >= 0 && size_t(row) < rows.size() && i < entries_.size() ? &entries_[i] : nullptr;
}

void ShelfPanel::Note(const std::string& text) {
    if (np::TextLabel* t = noteText.Get()) t->text = text;
}

void ShelfPanel::PreviousPage() {
    // May go to -1; Fill brings it back to 0. A delete asked for once is disarmed, because its row
    // leaves the screen with the page.
    --page;
    armedDelete_.clear();
    Fill();
}

void ShelfPanel::NextPage() {
    ++page;
    armedDelete_.clear();
    Fill();
}

void ShelfPanel::OpenRow(int32_t row) {
    const Entry* e = At(row);
    EditorSession& s = EditorSession::Get();
    if (!e || !s.Shelf()) return;
    std::string error;
    // The shelf is read again, as the listing keeps only names. An entry that fails here returns
    // before the level in the editor is touched.
    std::optional<LevelModel> m = ReadEntry(*s.Shelf(), e->id, error);
    if (!m) return Note(error);
    // The level in the editor is dropped only on a second press when it holds unsaved work.
    if (s.HasUnsavedChanges() && e->id != s.savedId && armedOpen_ != e->id) {
        // Pressing Open on another row moves the question to that one, so the two presses must be
        // for the same level.
        armedOpen_ = e->id;
        return Note("The level in the editor has changes that are not saved: press Open again to open this "
                    "one anyway.");
    }
    armedOpen_.clear();
    s.NewLevel();
    s.model = std::move(*m);
    s.savedId = e->id;
    // Copied from the session's model, since the line above that moved *m has left it without its
    // contents.
    s.savedModel = s.model;
    Close();
    if (LevelEditor* ed = editor.Get()) {
        ed->Say("Opened \"" + s.model.name + "\".");
        ed->Refresh();
    }
}

void ShelfPanel::PlayRow(int32_t row) {
    const Entry* e = At(row);
    EditorSession& s = EditorSession::Get();
    if (!e || !s.Shelf()) return;
    std::string error;
    std::optional<LevelModel> m = ReadEntry(*s.Shelf(), e->id, error);
    if (!m) return Note(error);
    // An empty answer means that the level can be played; otherwise it is the reason, shown in the
    // note.
    if (const std::string why = CheckPlayable(*m); !why.empty()) return Note("Cannot play it: " + why + ".");
    PlayLevel(Object().GetRuntime(), *m, SceneUse::PlayFromEditor);
}

void ShelfPanel::RenameRow(int32_t row) {
    const Entry* e = At(row);
    NameEntry* entry = nameEntry.Get();
    if (!e || !e->readable || !entry) return;
    // The callback may run after entries_ has been rebuilt or the panel has gone, so it holds a
    // copy of the id and a handle, not the entry or a bare pointer.
    const std::string id = e->id;
    np::Handle<ShelfPanel> self(this);
    entry->Begin("Rename the level", e->name, [self, id](const std::string& name) {
        ShelfPanel* panel = self.Get();
        EditorSession& s = EditorSession::Get();
        if (!panel || !s.Shelf()) return;
        std::string error;
        std::optional<LevelModel> m = ReadEntry(*s.Shelf(), id, error);
        if (!m) return panel->Note(error);
        if (!Rename(*m, name)) return panel->Note("That name cannot be used: " + CheckName(name) + ".");
        // Written under the same id, so a rename changes the name within the level and savedId
        // still fits.
        if (!s.Shelf()->Write(id, LevelSceneText(*m, SceneUse::Shipped), error)) return panel->Note(error);
        // The level open in the editor is this one: it has the new name too.
        if (s.savedId == id) {
            // Only the name is set, which leaves unsaved edits in the editor alone. The saved copy
            // gets it too, so the rename itself does not make the two differ.
            s.model.name = m->name;
            if (s.savedModel) s.savedModel->name = m->name;
        }
        if (LevelEditor* ed = panel->editor.Get()) ed->Refresh();
        // Read again rather than patched, because the new name may sort to another place.
        panel->Reload();
        panel->Note("Renamed.");
    });
}

void ShelfPanel::DeleteRow(int32_t row) {
    const Entry* e = At(row);
    EditorSession& s = EditorSession::Get();
    if (!e || !s.Shelf()) return;
    // A second press on the same row's button deletes: a single slip of the finger loses nothing.
    if (armedDelete_ != e->id) {
        armedDelete_ = e->id;
        Fill();
        return;
    }
    // Copied because Reload empties entries_, and the note below still needs the name.
    const std::string id = e->id, name = e->name;
    armedDelete_.clear();
    std::string error;
    if (!s.Shelf()->Remove(id, error)) return Note(error);
    // The level stays in the editor, but it no longer stands for anything on the shelf.
    if (s.savedId == id) {
        s.savedId.clear();
        s.savedModel.reset();
    }
    Reload();
    Note("Deleted \"" + name + "\".");
}

void ShelfPanel::Register(np::ComponentRegistry& registry) {
    registry.Component<ShelfPanel>("ShelfPanel")
        .Field("panel", &ShelfPanel::panel)
        .Field("rows", &ShelfPanel::rows)
        .Field("rowNames", &ShelfPanel::rowNames)
        .Field("rowDeletes", &ShelfPanel::rowDeletes)
        .Field("pageText", &ShelfPanel::pageText)
        .Field("noteText", &ShelfPanel::noteText)
        .Field("editor", &ShelfPanel::editor)
        .Field("nameEntry", &ShelfPanel::nameEntry)
        .Field("page", &ShelfPanel::page)
        .Call<&ShelfPanel::Show>("Show")
        .Call<&ShelfPanel::Close>("Close")
        .Call<&ShelfPanel::PreviousPage>("PreviousPage")
        .Call<&ShelfPanel::NextPage>("NextPage")
        .Call<&ShelfPanel::OpenRow>("OpenRow")
        .Call<&ShelfPanel::PlayRow>("PlayRow")
        .Call<&ShelfPanel::RenameRow>("RenameRow")
        .Call<&ShelfPanel::DeleteRow>("DeleteRow");
}

} // namespace game::editor
