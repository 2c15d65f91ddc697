#pragma once
// Input scripts: what a headless run plays instead of a person. One JSON object:
//
//   { "screen": [540, 960], "touch": false, "safeArea": { "top": 88, "bottom": 68 },
//     "events": [ { "frame": 3,  "pointer": "down", "x": 270, "y": 180 },
//                 { "frame": 4,  "pointer": "move", "world": [0.5, -6] },
//                 { "frame": 9,  "pointer": "up",   "x": 270, "y": 600 },
//                 { "frame": 12, "touch": { "id": 0, "phase": "began", "x": 10, "y": 20 } },
//                 { "frame": 20, "key": "Left", "down": true },
//                 { "frame": 30, "text": "My level\n" } ] }
//
// Pointer and touch positions are screen pixels with y up, or "world": [x, z], a point on the board
// that the main camera of that frame projects to the screen. Frames count from 1 (the first frame the
// runtime steps). Events of one frame are applied in file order before that frame's input step.
// "screen" (the view's size) and "safeArea" (insets from the left, right, top and bottom edges, in
// pixels; each 0 when left out) apply from the first frame; without them the run's own settings hold.
// "text" is typed into the text entry that is open ("\b" erases a character, "\n" finishes the entry,
// "\u001b" cancels it); with none open it is lost, as keys would be.
#include "engine/input/Input.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace np {

struct ScriptPosition {
    bool isWorld = false;
    Vec2 screen{0};
    Vec2 world{0}; // x and z on the board
};

struct ScriptEvent {
    enum class Kind { Pointer, Touch, Key, Text };
    int frame = 1;
    Kind kind = Kind::Pointer;
    std::string pointer; // "down", "move", "up"
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    ScriptPosition position;
    Key key = Key::Left;
    bool down = false;
    std::string text;
};

struct InputScript {
    std::optional<Vec2> screen;
    std::optional<SafeAreaInsets> safeArea;
    bool touch = false;
    std::vector<ScriptEvent> events; // sorted by frame, file order kept within a frame

    // Reads a script; throws std::runtime_error naming the file, the event and the field on bad input.
    static InputScript Parse(const std::string& text, const std::string& fileName);
    // Reads a regular file of at most MAX_FILE_BYTES; throws std::runtime_error naming it.
    static InputScript Load(const std::string& path);
    static constexpr size_t MAX_FILE_BYTES = size_t(64) << 20;
};

// Projects a board point (x, z) to the screen; empty when there is no camera to do it.
using WorldToScreen = std::function<std::optional<Vec2>(Vec3 world)>;

// Gives the input the script's screen size and safe area, where the script names them, and whether it
// is a touch device. Before the first scene is built: components read the platform when created.
void ApplyScreen(const InputScript& script, Input& input);

// Feeds a script into the input state, frame by frame (install with Input::SetFeeder).
class ScriptPlayer {
  public:
    ScriptPlayer(InputScript script, WorldToScreen project);
    void operator()(Input& input);
    bool Finished() const { return next_ >= script_.events.size(); }
    int Frame() const { return frame_; }

  private:
    std::optional<Vec2> Resolve(const ScriptPosition& p) const;
    InputScript script_;
    WorldToScreen project_;
    size_t next_ = 0;
    int frame_ = 0;
};

const char* KeyName(Key key);

} // namespace np
