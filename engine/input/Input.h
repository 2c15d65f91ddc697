#pragma once
// Input: the state of the pointer, the touches, the keys and the named axes for the current frame.
// Sources (the desktop window, a script, a test) write into the pending state at any time; the frame
// loop's input step makes it the current state and works out what went down or up since the last
// frame. Everything reads the current state, which stays fixed for the whole frame.
//
// Screen positions are in pixels with the origin at the bottom left (y up).
#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace np {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0};
    Vec2 deltaPosition{0};
};

// The strips along the screen's edges that the device keeps for itself (a notch, rounded corners, a
// home bar), in screen pixels. The UI keeps its buttons and labels out of them; the world and the
// backdrops of full-screen panels still draw beneath.
struct SafeAreaInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const SafeAreaInsets&) const = default;
};

enum class Key { Left, Right, Up, Down, A, D, W, S, Space, Escape, Enter, R, N, P, COUNT };

class Input : public FrameSystem {
  public:
    static constexpr int BUTTONS = 3; // 0 primary (left), 1 right, 2 middle

    // The input of the runtime that is current; null when the runtime has none.
    static Input* Current();

    // ---- Reading (the current frame) -------------------------------------------------------------
    Vec2 PointerPosition() const { return current_.pointer; }
    Vec2 PointerDelta() const { return current_.pointer - previous_.pointer; }
    bool ButtonHeld(int button = 0) const { return Valid(button) && current_.buttons[size_t(button)]; }
    // A press and a release that both arrive between two frames make one frame in which the button went
    // down and went up and is not held.
    bool ButtonWentDown(int button = 0) const { return Valid(button) && wentDown_[size_t(button)]; }
    bool ButtonWentUp(int button = 0) const { return Valid(button) && wentUp_[size_t(button)]; }
    const std::vector<Touch>& Touches() const { return touches_; }
    int TouchCount() const { return int(touches_.size()); }
    const Touch* GetTouch(int index) const {
        return index >= 0 && index < int(touches_.size()) ? &touches_[size_t(index)] : nullptr;
    }
    bool KeyHeld(Key k) const { return current_.keys[size_t(k)]; }
    bool KeyWentDown(Key k) const { return current_.keys[size_t(k)] && !previous_.keys[size_t(k)]; }
    // "Horizontal" (left/right arrows, A/D) and "Vertical" (down/up arrows, S/W): -1, 0 or 1.
    // Any other name reads 0.
    float GetAxisRaw(std::string_view name) const;
    Vec2 ScreenSize() const { return screenSize_; }
    SafeAreaInsets SafeArea() const { return safeArea_; }
    bool IsTouchPlatform() const { return touchPlatform_; }
    // Whether a screen point lies on an interactive UI element (false until the UI installs a test).
    bool IsOverUI(Vec2 screenPoint) const { return uiHitTest_ ? uiHitTest_(screenPoint) : false; }
    bool IsPointerOverUI() const { return IsOverUI(current_.pointer); }

    // ---- Feeding (the next frame) ---------------------------------------------------------------
    void SetPointerPosition(Vec2 p) { pending_.pointer = p; }
    // Changes arrive at any time; the next input step reports every edge they made since the last one.
    void SetButton(int button, bool held);
    void SetKey(Key k, bool held) { pending_.keys[size_t(k)] = held; }
    // Touch events: began adds a finger, moved changes its position, ended and cancelled lift it.
    void TouchEvent(int fingerId, TouchPhase phase, Vec2 position);
    void SetScreenSize(Vec2 size) { screenSize_ = size; }
    void SetSafeArea(SafeAreaInsets insets) { safeArea_ = insets; }
    void SetTouchPlatform(bool touch) { touchPlatform_ = touch; }
    void SetUIHitTest(std::function<bool(Vec2)> test) { uiHitTest_ = std::move(test); }

    // ---- Text entry: a line the player types (a level's name) ------------------------------------
    // A field opens an entry with its text and the most bytes it takes; the platform brings up a
    // keyboard (a desktop takes its keys, a phone's page its on-screen keyboard) and sends what is
    // typed. Typed text is appended, "\b" erases the last character, "\n" finishes the entry and
    // "\x1b" cancels it; a platform that edits in a field of its own replaces the whole text. Control
    // characters are never taken in, and the text is cut at a whole character to its limit. Finished
    // and cancelled are edges: true in the one frame after the player did so.
    void BeginTextEntry(std::string_view text, size_t maxBytes);
    void EndTextEntry();
    bool TextEntryOpen() const { return entryOpen_; }
    const std::string& EntryText() const { return entryText_; }
    bool EntryFinished() const { return entryFinished_; }
    bool EntryCancelled() const { return entryCancelled_; }
    void TypeText(std::string_view utf8);
    void ReplaceEntryText(std::string_view utf8);
    // The platform hears of each entry that opens (with its text and limit) and of its end.
    using TextEntryListener = std::function<void(bool open, const std::string& text, size_t maxBytes)>;
    void SetTextEntryListener(TextEntryListener listener) { entryListener_ = std::move(listener); }
    // Called at the start of each input step: the window polls its events, a script plays its frame.
    void SetFeeder(std::function<void(Input&)> feeder) { feeder_ = std::move(feeder); }

    void ReadInput() override;

  private:
    struct State {
        Vec2 pointer{0};
        std::array<bool, BUTTONS> buttons{};
        std::array<bool, size_t(Key::COUNT)> keys{};
    };
    static bool Valid(int button) { return button >= 0 && button < BUTTONS; }

    State current_, previous_, pending_;
    std::array<std::vector<bool>, BUTTONS> buttonChanges_;
    std::array<bool, BUTTONS> wentDown_{}, wentUp_{};
    std::vector<Touch> touches_;
    struct TouchChange {
        int fingerId;
        TouchPhase phase;
        Vec2 position;
    };
    std::vector<TouchChange> touchChanges_;
    Vec2 screenSize_{1080, 1920};
    SafeAreaInsets safeArea_;
    bool touchPlatform_ = false;
    std::function<bool(Vec2)> uiHitTest_;
    std::function<void(Input&)> feeder_;
    bool entryOpen_ = false;
    std::string entryText_;
    size_t entryMax_ = 0;
    bool entryFinishing_ = false, entryCancelling_ = false; // until the next input step
    bool entryFinished_ = false, entryCancelled_ = false;
    TextEntryListener entryListener_;
};

} // namespace np
