/*
 * Turns the JSON text of an input script into a checked list of events and plays that list into an
 * Input, one frame per call. Parse throws at the first thing it refuses, so a script that is
 * returned has its numbers in range and its events sorted by frame. ScriptPlayer relies on that
 * order: it holds one index into the list and moves it only forward. It must be called once for
 * each frame stepped, because its own count of calls is the frame number that events are compared
 * with.
 */
#include "engine/platform/headless/InputScript.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace np {

namespace {

using nlohmann::json;

// Indexed by the value of Key, so the names must stand in the order of the enum. Parse searches
// the same table, which makes a name's index its Key.
const char* const KEY_NAMES[] = {"Left", "Right", "Up",     "Down",  "A", "D", "W",
                                 "S",    "Space", "Escape", "Enter", "R", "N", "P"};
// Catches a key added on one side only. It compares counts, so two names in swapped places still
// compile.
static_assert(sizeof(KEY_NAMES) / sizeof(KEY_NAMES[0]) == size_t(Key::COUNT));

// Builds messages such as "run.json: event 2: needs exactly one of ...". It does not return, so
// the code after a failed check can rely on what was checked.
[[noreturn]] void Fail(const std::string& file, const std::string& where, const std::string& what) {
    throw std::runtime_error(file + ": " + where + ": " + what);
}

// A coordinate: a number that fits a float.
bool Coordinate(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // Written as a negated "within" so that a NaN, which compares false with everything, is
    // refused too. The limit also keeps the conversion to float below from overflowing.
    if (!(std::fabs(d) <= 1e9)) return false;
    out = float(d);
    return true;
}

// Tells a missing field from a wrong one, so that the message names the actual mistake.
float Number(const json& j, const char* field, const std::string& file, const std::string& where) {
    if (!j.contains(field)) Fail(file, where, std::string("\"") + field + "\" is missing");
    float f = 0;
    if (!Coordinate(j[field], f))
        Fail(file, where, std::string("\"") + field + "\" must be a number within ±1e9");
    return f;
}

// A member the script does not know is a mistake (a misspelt "frame", a "wrld"), refused as the
// unknown members of the top level are.
void OnlyMembers(const json& j, std::initializer_list<const char*> known, const std::string& file,
                 const std::string& where) {
    // `j` must be an object, since the iterator's key() throws on other JSON types. The callers
    // check that first.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool found = false;
        for (const char* k : known) found = found || it.key() == k;
        if (!found) Fail(file, where, "unknown member \"" + it.key() + "\"");
    }
}

// "world" wins when it is present, and x and y are then not read. Without it both x and y are
// required. The world pair is [x, z], so z is held in world.y until Resolve puts it back in place.
ScriptPosition Position(const json& j, const std::string& file, const std::string& where) {
    ScriptPosition p;
    if (j.contains("world")) {
        const json& w = j["world"];
        if (!w.is_array() || w.size() != 2 || !Coordinate(w[0], p.world.x) || !Coordinate(w[1], p.world.y))
            Fail(file, where, "\"world\" must be [x, z]");
        p.isWorld = true;
        return p;
    }
    p.screen = {Number(j, "x", file, where), Number(j, "y", file, where)};
    return p;
}

} // namespace

// There is no range check: the key must be below Key::COUNT. The text returned is static and is
// not to be freed.
const char* KeyName(Key key) {
    return KEY_NAMES[size_t(key)];
}

InputScript InputScript::Parse(const std::string& text, const std::string& file) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) { // a parse error, or a number too large for any type
        // The library's exceptions do not derive from std::runtime_error. Rethrowing through Fail
        // gives callers one type to catch, with the file's name in it.
        Fail(file, "not valid JSON", e.what());
    }
    if (!root.is_object()) Fail(file, "top level", "must be an object");
    InputScript s;
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "screen" && it.key() != "touch" && it.key() != "safeArea" && it.key() != "events")
            Fail(file, "top level", "unknown member \"" + it.key() + "\"");
    if (root.contains("screen")) {
        const json& sc = root["screen"];
        // The type and size tests come first, as the reads after them depend on both. A size
        // written as 540.0 is not an integer to the library and is refused. The upper limit makes
        // the narrower get<int> below exact.
        if (!sc.is_array() || sc.size() != 2 || !sc[0].is_number_integer() || !sc[1].is_number_integer() ||
            sc[0].get<long long>() < 1 || sc[1].get<long long>() < 1 || sc[0].get<long long>() > 16384 ||
            sc[1].get<long long>() > 16384)
            Fail(file, "\"screen\"", "must be [width, height] in whole pixels from 1 to 16384");
        s.screen = {float(sc[0].get<int>()), float(sc[1].get<int>())};
    }
    if (root.contains("safeArea")) {
        const json& sa = root["safeArea"];
        if (!sa.is_object()) Fail(file, "\"safeArea\"", "must be an object of left, right, top and bottom");
        SafeAreaInsets insets;
        const std::pair<const char*, float*> sides[] = {{"left", &insets.left},
                                                        {"right", &insets.right},
                                                        {"top", &insets.top},
                                                        {"bottom", &insets.bottom}};
        for (auto it = sa.begin(); it != sa.end(); ++it) {
            // Points at the inset the member names, so one range check serves all four sides.
            // Sides left out keep the default of SafeAreaInsets.
            float* side = nullptr;
            for (const auto& [name, at] : sides)
                if (it.key() == name) side = at;
            if (!side) Fail(file, "\"safeArea\"", "unknown member \"" + it.key() + "\"");
            // Coordinate writes into the inset before the range is tested. That does no harm, as a
            // failure throws and `insets` reaches the script only after the loop.
            if (!Coordinate(*it, *side) || *side < 0 || *side > 16384)
                Fail(file, "\"safeArea\" \"" + it.key() + "\"", "must be a number of pixels from 0 to 16384");
        }
        s.safeArea = insets;
    }
    if (root.contains("touch")) {
        if (!root["touch"].is_boolean()) Fail(file, "\"touch\"", "must be true or false");
        s.touch = root["touch"].get<bool>();
    }
    // A script with no events is valid: it may only set the screen or the platform.
    if (!root.contains("events")) return s;
    const json& events = root["events"];
    if (!events.is_array()) Fail(file, "\"events\"", "must be a list");
    for (size_t i = 0; i < events.size(); ++i) {
        const json& e = events[i];
        // Counts from 0 in file order, before the sort, so "event 0" is the first one written in
        // the file.
        std::string where = "event " + std::to_string(i);
        if (!e.is_object()) Fail(file, where, "must be an object");
        ScriptEvent ev;
        if (!e.contains("frame") || !e["frame"].is_number_integer() || e["frame"].get<long long>() < 1 ||
            e["frame"].get<long long>() > 100000000)
            Fail(file, where, "\"frame\" must be a whole number from 1");
        ev.frame = e["frame"].get<int>();
        // Counts the kinds named: an event with both "pointer" and "key" gives 2, one with only a
        // "frame" gives 0, and both are refused. The branches below can then test in any order.
        int kinds = int(e.contains("pointer")) + int(e.contains("touch")) + int(e.contains("key")) +
                    int(e.contains("text"));
        if (kinds != 1) Fail(file, where, "needs exactly one of \"pointer\", \"touch\", \"key\" or \"text\"");
        if (e.contains("pointer")) {
            ev.kind = ScriptEvent::Kind::Pointer;
            const json& p = e["pointer"];
            if (!p.is_string() || (p != "down" && p != "move" && p != "up"))
                Fail(file, where, "\"pointer\" must be \"down\", \"move\" or \"up\"");
            ev.pointer = p.get<std::string>();
            OnlyMembers(e, {"frame", "pointer", "x", "y", "world"}, file, where);
            ev.position = Position(e, file, where);
        } else if (e.contains("touch")) {
            ev.kind = ScriptEvent::Kind::Touch;
            const json& t = e["touch"];
            if (!t.is_object())
                Fail(file, where, "\"touch\" must be an object with id, phase and a position");
            OnlyMembers(e, {"frame", "touch"}, file, where);
            OnlyMembers(t, {"id", "phase", "x", "y", "world"}, file, where + ", touch");
            if (!t.contains("id") || !t["id"].is_number_integer() || t["id"].get<long long>() < 0 ||
                t["id"].get<long long>() > 1000000)
                Fail(file, where, "touch \"id\" must be a whole number from 0 to 1000000");
            ev.fingerId = t["id"].get<int>();
            static const std::pair<const char*, TouchPhase> phases[] = {
                {"began", TouchPhase::Began},
                {"moved", TouchPhase::Moved},
                {"stationary", TouchPhase::Stationary},
                {"ended", TouchPhase::Ended},
                {"cancelled", TouchPhase::Cancelled}};
            bool found = false;
            // A missing phase, one that is not a text and an unknown name all leave `found` false
            // and share one message.
            if (t.contains("phase") && t["phase"].is_string())
                for (const auto& [name, phase] : phases)
                    if (t["phase"] == name) {
                        ev.phase = phase;
                        found = true;
                    }
            if (!found)
                Fail(file, where, "touch \"phase\" must be began, moved, stationary, ended or cancelled");
            ev.position = Position(t, file, where);
        } else if (e.contains("text")) {
            ev.kind = ScriptEvent::Kind::Text;
            const json& t = e["text"];
            constexpr size_t MAX_TEXT = 4096;
            // The limit is in bytes of UTF-8, not characters: 4096 ASCII letters fit, but only
            // 2048 letters of two bytes each.
            if (!t.is_string() || t.get_ref<const std::string&>().size() > MAX_TEXT)
                Fail(file, where, "\"text\" must be a text of at most 4096 bytes");
            ev.text = t.get<std::string>();
        } else {
            ev.kind = ScriptEvent::Kind::Key;
            const json& k = e["key"];
            bool found = false;
            if (k.is_string())
                for (size_t n = 0; n < size_t(Key::COUNT); ++n)
                    if (k == KEY_NAMES[n]) {
                        ev.key = Key(n);
                        found = true;
                    }
            if (!found)
                Fail(file, where, "\"key\" must name a key (Left, Right, Up, Down, A, D, W, S, Space, ...)");
            // A key event has no default for "down": a press and its release are two events, each
            // saying which it is.
            if (!e.contains("down") || !e["down"].is_boolean())
                Fail(file, where, "\"down\" must be true or false");
            OnlyMembers(e, {"frame", "key", "down"}, file, where);
            ev.down = e["down"].get<bool>();
        }
        s.events.push_back(ev);
    }
    // The sort must be stable, since a "down" and a "move" of the same frame mean something else
    // when swapped. Events of frames 9, 3, 3 become 3, 3, 9 with the two of frame 3 in file order.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return s;
}

InputScript InputScript::Load(const std::string& path) {
    // The path doubles as the file name in Parse's messages.
    return Parse(ReadRegularFile(path, MAX_FILE_BYTES), path);
}

void ApplyScreen(const InputScript& script, Input& input) {
    if (script.screen) input.SetScreenSize(*script.screen);
    if (script.safeArea) input.SetSafeArea(*script.safeArea);
    // Unlike the two above, this is set whether or not the script names it: a script without
    // "touch" makes the input a non-touch platform.
    input.SetTouchPlatform(script.touch);
}

ScriptPlayer::ScriptPlayer(InputScript script, WorldToScreen project)
    : script_(std::move(script)), project_(std::move(project)) {}

std::optional<Vec2> ScriptPlayer::Resolve(const ScriptPosition& p) const {
    if (!p.isWorld) return p.screen;
    // Calling an empty std::function would throw, so a player without a projection answers as one
    // without a camera does.
    if (!project_) return std::nullopt;
    // The point is taken 0.1 above the plane y = 0: "world": [0.5, -6] is projected from (0.5,
    // 0.1, -6). This happens when the event is played, so the camera's state at that frame counts.
    return project_(Vec3(p.world.x, 0.1f, p.world.y));
}

void ScriptPlayer::operator()(Input& input) {
    ++frame_;
    // RunHeadless has applied the same settings before the first frame. Here they also reach the
    // input when a caller only installs the player.
    if (frame_ == 1) ApplyScreen(script_, input);
    // Takes every event that is due: with events at frames 3, 3 and 9, the third call plays two
    // and leaves next_ at 2, and the ninth plays the last.
    while (next_ < script_.events.size() && script_.events[next_].frame <= frame_) {
        // The index moves on before the event is handled, so each `continue` below has consumed
        // its event. One skipped for want of a camera is not tried again.
        const ScriptEvent& e = script_.events[next_++];
        if (e.kind == ScriptEvent::Kind::Key) {
            input.SetKey(e.key, e.down);
            continue;
        }
        if (e.kind == ScriptEvent::Kind::Text) {
            input.TypeText(e.text);
            continue;
        }
        std::optional<Vec2> at = Resolve(e.position);
        if (!at) {
            Log::Warning("Input script frame " + std::to_string(e.frame) +
                         ": no main camera to place a world point; the event is skipped");
            continue;
        }
        if (e.kind == ScriptEvent::Kind::Touch) {
            input.TouchEvent(e.fingerId, e.phase, *at);
            continue;
        }
        // The position goes first, so that a press or release happens where the event says and not
        // at the previous point. A "move" changes only the position.
        input.SetPointerPosition(*at);
        if (e.pointer == "down") input.SetButton(0, true);
        if (e.pointer == "up") input.SetButton(0, false);
    }
}

} // namespace np
