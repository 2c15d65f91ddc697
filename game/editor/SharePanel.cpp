/*
 * Fills the share panel with a level's code and, if the level is proven winnable, a link. Show
 * computes both texts and stores them whole; the labels get shortened forms, while CopyCode and
 * CopyLink pass on the stored ones.
 */
#include "game/editor/SharePanel.h"

#include "engine/assets/Registry.h"
#include "game/editor/ShareCode.h"

namespace game::editor {

// The appended bytes are one ellipsis character in UTF-8, so a limit of 30 shows at most 31
// characters.
std::string Shortened(const std::string& text, size_t characters) {
    // Codes and links are ASCII: a cut by bytes is a cut by characters.
    return text.size() <= characters ? text : text.substr(0, characters) + "\xE2\x80\xA6";
}

void SharePanel::Show(const LevelModel& level, const CheckResult& check) {
    code = EncodeLevel(level);
    // The check counts only if it was made on this very level; a result from before the latest
    // edit gives no link.
    const bool solvable = check.status == CheckResult::Status::Solvable && check.level == level;
    link = solvable && !code.empty() ? LinkOf(EditorSession::Get().linkBase, code) : std::string();
    if (np::TextLabel* t = codeText.Get()) t->text = Shortened(code, 30);
    if (np::TextLabel* t = linkText.Get())
        t->text = link.empty() ? "No link: only a level that can be won gets one" : Shortened(link, 34);
    if (np::Button* b = linkButton.Get()) b->interactable = !link.empty();
    // Without a link the note shows the check's own summary, which tells the player how the check
    // came out.
    Note(link.empty() ? check.summary : "Anyone who opens the link plays the level at once.");
    if (np::SceneObject* p = panel.Get()) p->SetActive(true);
}

void SharePanel::Close() {
    if (np::SceneObject* p = panel.Get()) p->SetActive(false);
}

void SharePanel::CopyCode() {
    const auto& copy = EditorSession::Get().copyText;
    if (code.empty()) return;
    // An unset copy function and one that returns false lead to the same message. With an empty
    // code the note stays as it was.
    Note(copy && copy(code) ? "The code is on the clipboard." : "This device has no clipboard to copy to.");
}

void SharePanel::CopyLink() {
    const auto& copy = EditorSession::Get().copyText;
    if (link.empty()) return;
    Note(copy && copy(link) ? "The link is on the clipboard." : "This device has no clipboard to copy to.");
}

void SharePanel::Note(const std::string& text) {
    if (np::TextLabel* t = noteText.Get()) t->text = text;
}

void SharePanel::Register(np::ComponentRegistry& registry) {
    registry.Component<SharePanel>("SharePanel")
        .Field("panel", &SharePanel::panel)
        .Field("codeText", &SharePanel::codeText)
        .Field("linkText", &SharePanel::linkText)
        .Field("noteText", &SharePanel::noteText)
        .Field("linkButton", &SharePanel::linkButton)
        .Field("code", &SharePanel::code)
        .Field("link", &SharePanel::link)
        .Call<&SharePanel::Close>("Close")
        .Call<&SharePanel::CopyCode>("CopyCode")
        .Call<&SharePanel::CopyLink>("CopyLink");
}

} // namespace game::editor
