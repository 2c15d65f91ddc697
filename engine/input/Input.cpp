/*
 * Collects input between frames and turns it into one state per frame. Button and touch changes
 * queue up in order, while the pointer and keys keep just their latest pending value; ReadInput
 * runs the feeder, replays the queues onto the current state and empties them. Text entry edits
 * its string at once, but finish and cancel wait as pending flags until the next ReadInput, which
 * exposes them for one frame.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <unordered_map>

namespace np {

Input* Input::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->GetSystem<Input>() : nullptr;
}

void Input::SetButton(int button, bool held) {
    if (Valid(button)) buttonChanges_[size_t(button)].push_back(held);
}

void Input::TouchEvent(int fingerId, TouchPhase phase, Vec2 position) {
    touchChanges_.push_back({fingerId, phase, position});
}

float Input::GetAxisRaw(std::string_view name) const {
    auto held = [&](Key k) { return current_.keys[size_t(k)] ? 1.0f : 0.0f; };
    // Right and D together add up to 2 and are clamped to 1; opposite keys cancel out to 0.
    if (name == "Horizontal")
        return std::clamp(held(Key::Right) + held(Key::D) - held(Key::Left) - held(Key::A), -1.0f, 1.0f);
    if (name == "Vertical")
        return std::clamp(held(Key::Up) + held(Key::W) - held(Key::Down) - held(Key::S), -1.0f, 1.0f);
    return 0;
}

namespace {

// The length of the UTF-8 character that starts with this byte (1 for a stray continuation byte, so a
// cut never loops).
size_t CharacterLength(unsigned char lead) {
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Appends what fits of `text` to `into`, whole characters only, leaving out control characters.
void AppendWithin(std::string& into, std::string_view text, size_t maxBytes) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A character cut short at the end of the text counts as the bytes that remain, so the
        // step never passes the end.
        const size_t n = std::min(CharacterLength(c), text.size() - i);
        if (c < 0x20 || c == 0x7F) {
            i += 1;
            continue;
        }
        // Stops at the first character that does not fit: with 4 of 5 bytes used, a two-byte
        // character ends the copy even if a one-byte character follows.
        if (into.size() + n > maxBytes) break;
        into.append(text.substr(i, n));
        i += n;
    }
}

} // namespace

void Input::BeginTextEntry(std::string_view text, size_t maxBytes) {
    entryOpen_ = true;
    entryMax_ = maxBytes;
    entryText_.clear();
    AppendWithin(entryText_, text, maxBytes);
    entryFinishing_ = entryCancelling_ = false;
    if (entryListener_) entryListener_(true, entryText_, maxBytes);
}

void Input::EndTextEntry() {
    if (!entryOpen_) return;
    // Closed before the listener runs, so a nested EndTextEntry returns at once. The text itself
    // stays readable afterwards.
    entryOpen_ = false;
    entryFinishing_ = entryCancelling_ = false;
    if (entryListener_) entryListener_(false, entryText_, entryMax_);
}

void Input::TypeText(std::string_view utf8) {
    if (!entryOpen_) return;
    size_t start = 0;
    // Runs one step past the end so that the last stretch of plain text is flushed too. For
    // "ab\bc", the backspace first appends ab and then drops b, and the end appends c, leaving ac.
    for (size_t i = 0; i <= utf8.size(); ++i) {
        const char c = i < utf8.size() ? utf8[i] : '\0';
        if (i < utf8.size() && c != '\b' && c != '\n' && c != '\r' && c != '\x1b') continue;
        AppendWithin(entryText_, utf8.substr(start, i - start), entryMax_);
        start = i + 1;
        if (c == '\b') {
            // Back over one whole character, and its continuation bytes.
            while (!entryText_.empty() && (static_cast<unsigned char>(entryText_.back()) & 0xC0) == 0x80)
                entryText_.pop_back();
            if (!entryText_.empty()) entryText_.pop_back();
        } else if (c == '\n' || c == '\r') {
            entryFinishing_ = true;
        } else if (c == '\x1b') {
            entryCancelling_ = true;
        }
    }
}

void Input::ReplaceEntryText(std::string_view utf8) {
    if (!entryOpen_) return;
    entryText_.clear();
    TypeText(utf8);
}

void Input::ReadInput() {
    // Runs before anything is read, so what the feeder sends counts in this same step.
    if (feeder_) feeder_(*this);
    entryFinished_ = entryOpen_ && entryFinishing_;
    // Finishing wins when both arrived since the last step.
    entryCancelled_ = entryOpen_ && entryCancelling_ && !entryFinished_;
    entryFinishing_ = entryCancelling_ = false;

    previous_ = current_;
    current_.pointer = pending_.pointer;
    current_.keys = pending_.keys;
    for (size_t b = 0; b < size_t(BUTTONS); ++b) {
        wentDown_[b] = wentUp_[b] = false;
        // Replayed in order: for a button that was up, a queued press and release set both edges
        // and leave it not held. A repeat of the same state sets no edge.
        for (bool held : buttonChanges_[b]) {
            if (held && !current_.buttons[b]) wentDown_[b] = true;
            if (!held && current_.buttons[b]) wentUp_[b] = true;
            current_.buttons[b] = held;
        }
        buttonChanges_[b].clear();
    }

    // Fingers lifted last frame are gone; the others are stationary unless an event says otherwise.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
                                  }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
    }
    // By finger id: a frame may bring as many fingers as a script or a device cares to send.
    std::unordered_map<int, size_t> byFinger;
    byFinger.reserve(touches_.size() + touchChanges_.size());
    // Holds indices, not pointers, because push_back below may move the touches. It is filled
    // after the erase, which shifts positions.
    for (size_t i = 0; i < touches_.size(); ++i) byFinger.emplace(touches_[i].fingerId, i);
    for (const TouchChange& ch : touchChanges_) {
        const auto found = byFinger.find(ch.fingerId);
        Touch* it = found == byFinger.end() ? nullptr : &touches_[found->second];
        if (ch.phase == TouchPhase::Began) {
            if (!it) {
                byFinger.emplace(ch.fingerId, touches_.size());
                touches_.push_back({ch.fingerId, TouchPhase::Began, ch.position, Vec2(0)});
            } else {
                it->phase = TouchPhase::Began;
                it->position = ch.position;
            }
            continue;
        }
        if (!it) continue; // an event for a finger that never went down
        // Adds up over the frame: moves from 10 to 14 and then to 20 leave a delta of 10.
        it->deltaPosition += ch.position - it->position;
        it->position = ch.position;
        if (ch.phase == TouchPhase::Moved) {
            // A finger that lands and moves in one frame stays Began, or readers would miss the
            // landing.
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        } else if (ch.phase != TouchPhase::Stationary) {
            it->phase = ch.phase;
        }
    }
    touchChanges_.clear();
}

} // namespace np
