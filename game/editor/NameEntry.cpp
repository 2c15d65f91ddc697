/*
 * Runs one typing session at a time on top of the text entry of np::Input. Begin keeps the
 * callback and opens the entry, OnFrame then polls it and either redraws the text or ends the
 * session, and Confirm and Cancel both finish through Close. open_ marks a running session, and
 * the callback is called only from Confirm.
 */
#include "game/editor/NameEntry.h"

#include "engine/assets/Registry.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "game/editor/LevelModel.h"

#include <cmath>

namespace game::editor {

void NameEntry::Begin(const std::string& title, const std::string& text,
                      std::function<void(const std::string&)> done) {
    np::Input* input = np::Input::Current();
    // Without an input no session starts, and done is dropped without being called.
    if (!input) return;
    done_ = std::move(done);
    open_ = true;
    if (np::TextLabel* t = titleText.Get()) t->text = title;
    if (np::SceneObject* p = panel.Get()) p->SetActive(true);
    input->BeginTextEntry(text, size_t(LevelLimits::MAX_NAME_BYTES));
}

void NameEntry::OnFrame() {
    if (!open_) return;
    np::Input* input = np::Input::Current();
    // Something else has ended the text entry, so the session closes without handing on a name.
    if (!input || !input->TextEntryOpen()) return Close();
    if (input->EntryFinished()) return Confirm();
    if (input->EntryCancelled()) return Cancel();
    // A caret that blinks twice a second, drawn after the text so it never moves the text about.
    const bool caret = std::fmod(Object().GetRuntime().time.unscaledTime, 1.0f) < 0.5f;
    // A space replaces the hidden caret, which keeps the label's character count steady.
    if (np::TextLabel* t = entryText.Get()) t->text = input->EntryText() + (caret ? "|" : " ");
}

void NameEntry::Confirm() {
    if (!open_) return;
    np::Input* input = np::Input::Current();
    const std::string text = input ? input->EntryText() : std::string();
    // Text and callback are taken out before Close clears them. The callback runs last, so it may
    // call Begin again without Close undoing the new session.
    std::function<void(const std::string&)> done = std::move(done_);
    Close();
    if (done) done(text);
}

void NameEntry::Cancel() {
    Close();
}

void NameEntry::Close() {
    open_ = false;
    done_ = {};
    if (np::Input* input = np::Input::Current()) input->EndTextEntry();
    if (np::SceneObject* p = panel.Get()) p->SetActive(false);
}

void NameEntry::OnDisabled() {
    // A scene that goes while the keyboard is up must not leave it up.
    if (open_) {
        open_ = false;
        done_ = {};
        if (np::Input* input = np::Input::Current()) input->EndTextEntry();
    }
}

void NameEntry::Register(np::ComponentRegistry& registry) {
    registry.Component<NameEntry>("NameEntry")
        .Field("panel", &NameEntry::panel)
        .Field("titleText", &NameEntry::titleText)
        .Field("entryText", &NameEntry::entryText)
        .Call<&NameEntry::Confirm>("Confirm")
        .Call<&NameEntry::Cancel>("Cancel");
}

} // namespace game::editor
