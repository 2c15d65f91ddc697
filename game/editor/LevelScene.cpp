/*
 * Writes a LevelModel as the JSON of a scene and reads such JSON back into a model. LevelSceneJson
 * builds an ordered tree from the stage, the pieces and the panels, converting grid steps to world
 * units, and LevelSceneText lays it out as text. Going back, ReadLevelScene parses the text,
 * SceneReader walks the tree and fills a model, and CheckLevel judges the result. The reader
 * refuses fields it does not know, so a field added to the Shipped form needs its counterpart
 * there; scenes written for play are refused. The first problem found ends the reading and becomes
 * the error text.
 */
#include "game/editor/LevelScene.h"

#include "game/puzzle/Gate.h"

#include <cmath>

namespace game::editor {

using OJson = nlohmann::ordered_json;

namespace {

// The enumerators as designer data names them (game/puzzle/Registration.cpp).
const char* const COLOR_NAMES[] = {"YELLOW", "GREEN", "PURPLE", "RED", "BLUE"};
// Indexed by the enumerator's value when writing and searched when reading, where the position
// found is cast back to the enumerator. The order must therefore match the enum, here as in
// COLOR_NAMES.
const char* const OPERATION_NAMES[] = {"ADD", "DEC", "MUL", "DIV"};
const char* const ROUTE_NAMES[] = {"Yellow route", "Green route", "Purple route", "Red route", "Blue route"};

// The sizes the gate and wall templates give their colliders and sprites across their length.
constexpr double GATE_COLLIDER_DEPTH = 0.6;
// These are doubles because the JSON prints them in full: 0.6 held as a float would come out as
// 0.6000000238418579.
constexpr double GATE_COLLIDER_HEIGHT = 1;
constexpr double GATE_SPRITE_DEPTH = 0.75;
constexpr double WALL_SIZE_ACROSS = 0.4;

// GRID_STEP is 0.5, which binary holds exactly, so no rounding creeps in: 3 steps give 1.5, and
// Steps turns 1.5 back into 3.
double Units(int32_t steps) {
    return double(steps) * double(GRID_STEP);
}

// The height 0.1 is also what SceneReader::Position insists on, so the two have to change
// together.
OJson Point(double x, double z) {
    return OJson::array({x, 0.1, z});
}

OJson At(GridPoint p) {
    return Point(Units(p.x), Units(p.z));
}

// A turn of 0 leaves the rotation out, and the reader takes a missing rotation as 0. A turn of 2
// is written as [0, 90, 0], and 90 / 45 gives 2 again.
OJson Transform(GridPoint p, int32_t turn) {
    OJson t;
    t["position"] = At(p);
    if (turn != 0) t["rotation"] = OJson::array({0, double(TurnDegrees(turn)), 0});
    return t;
}

OJson RouteCopy(const RoutePiece& r, int index) {
    // Worked out in doubles from whole tenths so that the text stays short: an end pad at z = 4
    // steps is at 2.0, and its number at 3.2 above it or 0.8 below.
    const double targetZ = Units(r.end.z) + (TargetAbove(r) ? 1 : -1) * double(TARGET_OFFSET_TENTHS) / 10;
    OJson o;
    o["id"] = RouteId(index);
    o["template"] = "route";
    o["name"] = ROUTE_NAMES[int32_t(r.color)];
    // ordered_json keeps an object's members in a vector, so adding a key to o may move them and
    // leave this reference dangling. Overrides therefore comes last, after the other keys of o.
    // The same holds in the other places that keep a reference into a tree.
    OJson& ov = o["overrides"];
    // Overrides are nested by the object's id inside the template, then the component, then the
    // field.
    ov["route"]["DrawManager"] = {{"startValue", r.startValue},
                                  {"targetValue", r.targetValue},
                                  {"lineColor", COLOR_NAMES[int32_t(r.color)]}};
    ov["start"]["transform"]["position"] = At(r.start);
    ov["end"]["transform"]["position"] = At(r.end);
    ov["target"]["transform"]["position"] = Point(Units(r.end.x), targetZ);
    // The mover waits on the start pad. Its position and the target number's are derived, so the
    // reader does not take them into the model.
    ov["mover"]["transform"]["position"] = At(r.start);
    return o;
}

OJson GateCopy(const GatePiece& g, int index) {
    // The width is measured before the turn, which the transform applies to the whole gate. The
    // default of 3 steps gives 1.5 units.
    const double w = Units(g.width);
    OJson o;
    o["id"] = "gate" + std::to_string(index + 1);
    o["template"] = "gate";
    // A label for people reading the file. The reader permits the field but takes the operation
    // and operand from the overrides.
    o["name"] = "Gate " + Gate::LabelText(g.operation, g.operand);
    o["transform"] = Transform(g.at, g.turn);
    OJson& gate = o["overrides"]["gate"];
    gate["Gate"] = {{"gateValue", g.operand}, {"transaction", OPERATION_NAMES[int32_t(g.operation)]}};
    // The width is the first entry in both sizes, and the reader demands that the two agree. The
    // depths differ between collider and sprite and are fixed.
    gate["BoxCollider"]["size"] = OJson::array({w, GATE_COLLIDER_HEIGHT, GATE_COLLIDER_DEPTH});
    gate["SpriteView"]["size"] = OJson::array({w, GATE_SPRITE_DEPTH});
    return o;
}

OJson WallCopy(const WallPiece& wall, int index) {
    const double l = Units(wall.length);
    OJson o;
    o["id"] = "wall" + std::to_string(index + 1);
    o["template"] = "wall";
    o["transform"] = Transform(wall.at, wall.turn);
    OJson& w = o["overrides"]["wall"];
    // An unturned wall runs along z, so its length is the last entry of both sizes: index 2 in the
    // collider, index 1 in the sprite. WallObject reads those same places.
    w["BoxCollider"]["size"] = OJson::array({WALL_SIZE_ACROSS, 1, l});
    w["SpriteView"]["size"] = OJson::array({WALL_SIZE_ACROSS, l});
    return o;
}

} // namespace

// Ids count from 1, so index 0 is "r1". They follow the place in the list, so removing a route
// renumbers the ones after it.
std::string RouteId(int index) {
    return "r" + std::to_string(index + 1);
}

// The model is taken as it is, without a check. Colours and operations index the name tables
// directly, so they must be valid enumerators.
OJson LevelSceneJson(const LevelModel& m, SceneUse use) {
    const bool played = use != SceneUse::Shipped;
    OJson scene;
    scene["name"] = m.name;
    OJson& objects = scene["objects"] = OJson::array();

    OJson stage = {{"id", "stage"}, {"template", "levelStage"}};
    // A level made by a player is played for itself: it neither advances the game's progress nor
    // reports to analytics, and its buttons do not lead into the game's level sequence.
    if (played)
        stage["overrides"]["managers"] = {{"GameManager", {{"enabled", false}}},
                                          {"LevelManager", {{"enabled", false}}},
                                          {"AnalyticManager", {{"enabled", false}}}};
    // This copies the stage, so its overrides have to be complete by now.
    objects.push_back(stage);

    // List order decides both the order in the file and the ids. The reader appends pieces in file
    // order, so a level read and written again keeps its indices.
    for (size_t i = 0; i < m.routes.size(); ++i) objects.push_back(RouteCopy(m.routes[i], int(i)));
    for (size_t i = 0; i < m.gates.size(); ++i) objects.push_back(GateCopy(m.gates[i], int(i)));
    for (size_t i = 0; i < m.walls.size(); ++i) objects.push_back(WallCopy(m.walls[i], int(i)));
    // A level without coins gets no coins object at all, which is why the reader does not miss
    // one.
    if (!m.coins.empty()) {
        // The inner braces of components make an array holding one object. The reader compares
        // this field as a whole, so a second component or an extra field here would make it refuse
        // the file.
        OJson coins = {
            {"id", "coins"}, {"name", "Coins"}, {"components", OJson::array({{{"type", "CoinManager"}}})}};
        OJson& children = coins["children"] = OJson::array();
        for (size_t i = 0; i < m.coins.size(); ++i)
            children.push_back({{"id", "coin" + std::to_string(i + 1)},
                                {"template", "coin"},
                                {"transform", {{"position", At(m.coins[i].at)}}}});
        objects.push_back(coins);
    }

    OJson panels = {{"id", "panels"}, {"template", "levelPanels"}};
    OJson& ov = panels["overrides"];
    // The name appears twice in the scene. The reader takes it from the scene's own name field and
    // does not look at this text.
    ov["startText"]["TextLabel"]["text"] = m.name;
    if (played) {
        // Coins of a player's level are not the game's to keep, and its progress is not the game's to
        // reset; the level number means nothing here.
        ov["coinPanel"]["active"] = false;
        ov["ui"]["UIManager"]["isShowProgress"] = false;
        if (use == SceneUse::PlayFromEditor) {
            // The pause panel's reset becomes the way back to the editor, without winning first.
            ov["reset"]["ButtonController"]["buttonTypes"] = "OpenNextLevel";
            ov["resetText"]["TextLabel"]["text"] = "Back to editor";
            ov["nextText"]["TextLabel"]["text"] = "Back to editor";
        } else {
            ov["reset"]["active"] = false;
            ov["nextText"]["TextLabel"]["text"] = "Play the game";
        }
    }
    objects.push_back(panels);

    // This object has neither a template nor the id "coins", so the reader would refuse it, as it
    // would the stage's overrides above.
    if (played)
        objects.push_back(
            {{"id", "played"},
             {"name", "Played level"},
             {"components",
              OJson::array({{{"type", "PlayedLevel"},
                             {"from", use == SceneUse::PlayFromEditor ? "Editor" : "Link"}}})}});
    return scene;
}

namespace {

// A number as a designer writes it: whole numbers without a fraction.
std::string NumberText(const OJson& v) {
    // Turns 2.0 into "2", where dump would give "2.0", and leaves 1.5 to dump. The bound of 1e9
    // keeps the cast well inside int64_t. The reader accepts both forms, as Number takes integers
    // and fractions alike.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::round(d) && std::fabs(d) < 1e9) return std::to_string(int64_t(d));
    }
    return v.dump();
}

// Gives the value on one line with a space after each comma and colon, which dump does not do.
// Keys go through dump as well, for their quotes and escapes.
std::string Inline(const OJson& v) {
    if (v.is_object()) {
        std::string out = "{";
        for (auto it = v.begin(); it != v.end(); ++it)
            out += (it == v.begin() ? "" : ", ") + OJson(it.key()).dump() + ": " + Inline(*it);
        return out + "}";
    }
    if (v.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + Inline(v[i]);
        return out + "]";
    }
    return v.is_number() ? NumberText(v) : v.dump();
}

// The layout of the files under assets/: what fits on a line stays on one, the rest opens up.
void Pretty(const OJson& v, size_t indent, std::string& out) {
    constexpr size_t WIDTH = 110;
    const std::string flat = Inline(v);
    // A value opens up only if it is a non-empty object or array and too wide. At indent 4, a flat
    // text of 106 characters stays on one line and one of 107 opens. The count covers the indent
    // and the value, not the key before it or the comma after it.
    if ((!v.is_object() && !v.is_array()) || v.empty() || indent + flat.size() <= WIDTH) {
        out += flat;
        return;
    }
    // The caller has already written the indent and key of the opening bracket, so only the
    // members are padded here, two deeper. The closing bracket goes back to the value's own
    // indent.
    const std::string pad(indent + 2, ' ');
    out += v.is_object() ? "{\n" : "[\n";
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
        out += pad;
        if (v.is_object()) out += OJson(it.key()).dump() + ": ";
        Pretty(*it, indent + 2, out);
        out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + (v.is_object() ? "}" : "]");
}

} // namespace

// The name must be valid UTF-8, because dump throws on anything else. The text ends with one
// newline.
std::string LevelSceneText(const LevelModel& model, SceneUse use) {
    std::string out;
    Pretty(LevelSceneJson(model, use), 0, out);
    return out + "\n";
}

// ---- Reading ------------------------------------------------------------------------------------

namespace {

using Json = nlohmann::json;

// Carries a finished message from any depth of SceneReader to the catch in ReadLevelScene. It does
// not derive from std::exception, so a handler for that type would miss it.
struct Refusal {
    std::string message;
};

// Reads one scene and remembers what it has seen, so each file needs a new reader.
class SceneReader {
  public:
    explicit SceneReader(const std::string& file) : file_(file) {}

    // Throws a Refusal at the first problem. The stage and the panels are demanded because
    // LevelSceneJson writes them for any level, even an empty one. What concerns the level as a
    // whole is left to CheckLevel.
    LevelModel Read(const Json& root) {
        if (!root.is_object()) Fail("the file", "expected a scene: an object with a name and objects");
        Keys(root, "the scene", {"name", "objects"});
        LevelModel m;
        m.name = Text(Member(root, "name", "the scene"), "the scene", "name");
        const Json& objects = Member(root, "objects", "the scene");
        if (!objects.is_array()) Fail("the scene, field \"objects\"", "expected a list of objects");
        for (const Json& o : objects) Object(o, m);
        if (!sawStage_) Fail("the scene", "it has no copy of levelStage");
        if (!sawPanels_) Fail("the scene", "it has no copy of levelPanels");
        return m;
    }

  private:
    // The noreturn matters to the callers: Member dereferences its iterator after a failed search
    // has ended here, and Enumerator closes with this call instead of a return.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw Refusal{file_ + ": " + where + ": " + what};
    }

    // May be called before the type of o is known, since find on anything but an object gives
    // end().
    static std::string Label(const Json& o) {
        auto id = o.find("id");
        return id != o.end() && id->is_string() ? "object \"" + id->get<std::string>() + "\"" : "an object";
    }

    // The model has no place for a field it does not know, so saving the level again would drop
    // it; refusing the file avoids that loss. Callers check first that o is an object, because
    // asking an array's iterator for a key throws.
    void Keys(const Json& o, const std::string& where, std::initializer_list<const char*> allowed) const {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (const char* k : allowed) known = known || it.key() == k;
            if (!known) Fail(where + ", field \"" + it.key() + "\"", "the editor does not write this field");
        }
    }

    // The reference points into the parsed tree, so it is good for as long as the root that Read
    // was given.
    const Json& Member(const Json& o, const char* key, const std::string& where) const {
        auto it = o.find(key);
        if (it == o.end()) Fail(where, std::string("field \"") + key + "\" is missing");
        return *it;
    }

    std::string Text(const Json& v, const std::string& where, const char* field) const {
        if (!v.is_string()) Fail(where + ", field \"" + field + "\"", "expected a text");
        return v.get<std::string>();
    }

    // A fraction is refused even if it is whole, such as 5.0. The limits passed in must fit
    // int32_t, as the result is cast to it.
    int32_t Int(const Json& v, const std::string& where, int64_t lo, int64_t hi) const {
        if (!v.is_number_integer()) Fail(where, "expected a whole number");
        // JSON may hold unsigned numbers beyond int64_t. Cast directly, 18446744073709551615 would
        // become -1 and pass the range; clamped to INT64_MAX it fails against the upper limit.
        const int64_t i = v.is_number_unsigned() ? int64_t(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX))
                                                 : v.get<int64_t>();
        if (i < lo || i > hi)
            Fail(where, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return int32_t(i);
    }

    double Number(const Json& v, const std::string& where) const {
        if (!v.is_number()) Fail(where, "expected a number");
        const double d = v.get<double>();
        // A coarse bound far outside the board. It keeps the step count in Steps within 2000
        // either way, so the cast to int32_t cannot overflow; the exact board limits come later.
        if (!std::isfinite(d) || std::fabs(d) > 1000) Fail(where, "expected a number on the board");
        return d;
    }

    // Whole grid steps, or refused: the editor places every piece on its grid.
    int32_t Steps(const Json& v, const std::string& where) const {
        // The tolerance is a thousandth of a step, for fractions that decimal text does not hold
        // exactly. 1.5 gives 3 steps, while 1.3 gives 2.6 and is refused.
        const double d = Number(v, where) / double(GRID_STEP);
        const double r = std::round(d);
        if (std::fabs(d - r) > 1e-3) Fail(where, "not on the editor's grid (whole steps of 0.5)");
        return int32_t(r);
    }

    // Matches the text exactly, including its case, and returns the place in the table as the
    // enumerator. A value that is not a text falls through to the same message, which lists the
    // accepted names.
    template <class E, size_t N>
    E Enumerator(const Json& v, const char* const (&names)[N], const std::string& where) const {
        if (v.is_string())
            for (size_t i = 0; i < N; ++i)
                if (v.get<std::string>() == names[i]) return E(i);
        std::string all;
        for (size_t i = 0; i < N; ++i) all += (i ? ", " : "") + std::string(names[i]);
        Fail(where, "expected one of " + all);
    }

    GridPoint Position(const Json& transform, const std::string& where, int32_t* turn,
                       bool onGrid = true) const {
        if (!transform.is_object()) Fail(where, "expected an object");
        // A null turn stands for a piece that cannot turn, such as a pad or a coin. For those, a
        // rotation is an unknown field, even one of 0 degrees.
        Keys(transform, where,
             turn ? std::initializer_list<const char*>{"position", "rotation"}
                  : std::initializer_list<const char*>{"position"});
        const Json& p = Member(transform, "position", where);
        const std::string at = where + ", field \"position\"";
        if (!p.is_array() || p.size() != 3) Fail(at, "expected [x, y, z]");
        if (std::fabs(Number(p[1], at) - 0.1) > 1e-3) Fail(at, "a piece stands at height 0.1 on the board");
        // The target number may stand between grid points: 3.2 units are 6.4 steps. Such a
        // position is checked for being numbers, and the caller ignores the empty point returned.
        if (!onGrid) {
            Number(p[0], at);
            Number(p[2], at);
            return {};
        }
        GridPoint g{Steps(p[0], at), Steps(p[2], at)};
        if (turn) {
            *turn = 0;
            if (auto r = transform.find("rotation"); r != transform.end()) {
                const std::string rw = where + ", field \"rotation\"";
                if (!r->is_array() || r->size() != 3 || Number((*r)[0], rw) != 0 || Number((*r)[2], rw) != 0)
                    Fail(rw, "a piece only turns about the vertical: [0, degrees, 0]");
                const double deg = Number((*r)[1], rw);
                // Here 90 gives 2, and 50 gives 1.11, which is too far from a whole eighth. -45
                // and 180 are whole eighths, -1 and 4, but lie outside 0 to 3. 180 would look the
                // same as 0 on a box.
                const double eighth = std::round(deg / 45);
                if (std::fabs(deg / 45 - eighth) > 1e-3 || eighth < 0 || eighth >= LevelLimits::TURNS)
                    Fail(rw, "a piece turns by 0, 45, 90 or 135 degrees");
                *turn = int32_t(eighth);
            }
        }
        return g;
    }

    // An override of one object's position: {"transform": {"position": [...]}}.
    GridPoint OverridePosition(const Json& overrides, const char* id, const std::string& where,
                               bool onGrid = true) const {
        const std::string w = where + ", override \"" + id + "\"";
        const Json& o = Member(overrides, id, where + ", field \"overrides\"");
        if (!o.is_object()) Fail(w, "expected an object");
        Keys(o, w, {"transform"});
        return Position(Member(o, "transform", w), w + ", field \"transform\"", nullptr, onGrid);
    }

    // Sizes the writer gives a gate's or a wall's collider and sprite: [across, ..., along].
    int32_t SizeSteps(const Json& size, size_t count, size_t index, const std::string& where) const {
        // Only the entry at index enters the model. The writer fills the others with constants.
        if (!size.is_array() || size.size() != count)
            Fail(where, "expected " + std::to_string(count) + " numbers");
        return Steps(size[index], where);
    }

    // Sorts one entry of the scene by its template. The kinds may come in any order in the file,
    // since the pieces go to separate lists.
    void Object(const Json& o, LevelModel& m) {
        const std::string where = Label(o);
        if (!o.is_object()) Fail("the scene", "expected an object in \"objects\"");
        auto tmpl = o.find("template");
        if (tmpl == o.end()) {
            // The coins object is the one entry without a template, so its id is what tells it
            // apart.
            if (Text(Member(o, "id", where), where, "id") == "coins") return Coins(o, m);
            Fail(where, "the editor writes only copies of templates and the coins");
        }
        const std::string name = Text(*tmpl, where, "template");
        if (name == "levelStage") {
            // Overrides are not permitted here, though the writer adds them for play. That keeps a
            // played scene from being read as a level.
            Keys(o, where, {"id", "template"});
            if (sawStage_) Fail(where, "a second copy of levelStage");
            sawStage_ = true;
        } else if (name == "levelPanels") {
            Panels(o, where);
        } else if (name == "route") {
            Route(o, where, m);
        } else if (name == "gate") {
            GateObject(o, where, m);
        } else if (name == "wall") {
            WallObject(o, where, m);
        } else {
            Fail(where + ", field \"template\"", "the editor does not place copies of \"" + name + "\"");
        }
    }

    void Panels(const Json& o, const std::string& where) {
        Keys(o, where, {"id", "template", "overrides"});
        if (sawPanels_) Fail(where, "a second copy of levelPanels");
        sawPanels_ = true;
        // The overrides may be missing; if present, they may name startText and nothing else.
        if (auto ov = o.find("overrides"); ov != o.end()) {
            const std::string w = where + ", field \"overrides\"";
            if (!ov->is_object()) Fail(w, "expected an object");
            Keys(*ov, w, {"startText"});
        }
    }

    // Fills a route from its DrawManager fields and its two pads. Whether another route has the
    // same colour is not looked at here.
    void Route(const Json& o, const std::string& where, LevelModel& m) {
        Keys(o, where, {"id", "template", "name", "overrides"});
        const Json& ov = Member(o, "overrides", where);
        const std::string w = where + ", field \"overrides\"";
        if (!ov.is_object()) Fail(w, "expected an object");
        Keys(ov, w, {"route", "start", "end", "target", "mover"});
        RoutePiece r;
        const Json& route = Member(ov, "route", w);
        const std::string rw = where + ", override \"route\"";
        if (!route.is_object()) Fail(rw, "expected an object");
        Keys(route, rw, {"DrawManager"});
        const Json& dm = Member(route, "DrawManager", rw);
        const std::string dw = rw + ", DrawManager";
        if (!dm.is_object()) Fail(dw, "expected an object of fields");
        Keys(dm, dw, {"startValue", "targetValue", "lineColor"});
        r.startValue = Int(Member(dm, "startValue", dw), dw + ", field \"startValue\"",
                           -LevelLimits::MAX_VALUE, LevelLimits::MAX_VALUE);
        r.targetValue = Int(Member(dm, "targetValue", dw), dw + ", field \"targetValue\"",
                            -LevelLimits::MAX_VALUE, LevelLimits::MAX_VALUE);
        r.color =
            Enumerator<LineColor>(Member(dm, "lineColor", dw), COLOR_NAMES, dw + ", field \"lineColor\"");
        r.start = OverridePosition(ov, "start", where);
        r.end = OverridePosition(ov, "end", where);
        // The target number and the mover follow from the pads; the writer puts them there again.
        for (const char* follower : {"target", "mover"})
            if (ov.contains(follower)) OverridePosition(ov, follower, where, false);
        // Tested before the append, so the list stays within its limit: with five routes held, a
        // sixth is refused. Gates, walls and coins do the same.
        if (m.routes.size() >= size_t(LevelLimits::MAX_ROUTES))
            Fail(where, "more than " + std::to_string(LevelLimits::MAX_ROUTES) + " routes");
        m.routes.push_back(r);
    }

    void GateObject(const Json& o, const std::string& where, LevelModel& m) {
        Keys(o, where, {"id", "template", "name", "transform", "overrides"});
        GatePiece g;
        // Position sets both the point and, through the pointer, the turn.
        g.at = Position(Member(o, "transform", where), where + ", field \"transform\"", &g.turn);
        const Json& ov = Member(o, "overrides", where);
        const std::string w = where + ", field \"overrides\"";
        if (!ov.is_object()) Fail(w, "expected an object");
        Keys(ov, w, {"gate"});
        const Json& gate = Member(ov, "gate", w);
        const std::string gw = where + ", override \"gate\"";
        if (!gate.is_object()) Fail(gw, "expected an object");
        Keys(gate, gw, {"Gate", "BoxCollider", "SpriteView"});
        const Json& fields = Member(gate, "Gate", gw);
        const std::string fw = gw + ", Gate";
        if (!fields.is_object()) Fail(fw, "expected an object of fields");
        Keys(fields, fw, {"gateValue", "transaction"});
        g.operand = Int(Member(fields, "gateValue", fw), fw + ", field \"gateValue\"",
                        -LevelLimits::MAX_OPERAND, LevelLimits::MAX_OPERAND);
        g.operation = Enumerator<Transactions>(Member(fields, "transaction", fw), OPERATION_NAMES,
                                               fw + ", field \"transaction\"");
        const Json& box = Member(gate, "BoxCollider", gw);
        const Json& sprite = Member(gate, "SpriteView", gw);
        if (!box.is_object() || !sprite.is_object()) Fail(gw, "expected objects of fields");
        Keys(box, gw + ", BoxCollider", {"size"});
        Keys(sprite, gw + ", SpriteView", {"size"});
        g.width =
            SizeSteps(Member(box, "size", gw + ", BoxCollider"), 3, 0, gw + ", BoxCollider, field \"size\"");
        // The model holds one width for both sizes. If they differed, one of them would be lost on
        // saving, so the file is refused instead.
        if (SizeSteps(Member(sprite, "size", gw + ", SpriteView"), 2, 0,
                      gw + ", SpriteView, field \"size\"") != g.width)
            Fail(gw, "the gate's collider and sprite are of different widths");
        if (m.gates.size() >= size_t(LevelLimits::MAX_GATES))
            Fail(where, "more than " + std::to_string(LevelLimits::MAX_GATES) + " gates");
        m.gates.push_back(g);
    }

    void WallObject(const Json& o, const std::string& where, LevelModel& m) {
        Keys(o, where, {"id", "template", "name", "transform", "overrides"});
        WallPiece wall;
        wall.at = Position(Member(o, "transform", where), where + ", field \"transform\"", &wall.turn);
        const Json& ov = Member(o, "overrides", where);
        const std::string w = where + ", field \"overrides\"";
        if (!ov.is_object()) Fail(w, "expected an object");
        Keys(ov, w, {"wall"});
        const Json& fields = Member(ov, "wall", w);
        const std::string ww = where + ", override \"wall\"";
        if (!fields.is_object()) Fail(ww, "expected an object");
        Keys(fields, ww, {"BoxCollider", "SpriteView"});
        const Json& box = Member(fields, "BoxCollider", ww);
        const Json& sprite = Member(fields, "SpriteView", ww);
        if (!box.is_object() || !sprite.is_object()) Fail(ww, "expected objects of fields");
        Keys(box, ww + ", BoxCollider", {"size"});
        Keys(sprite, ww + ", SpriteView", {"size"});
        wall.length =
            SizeSteps(Member(box, "size", ww + ", BoxCollider"), 3, 2, ww + ", BoxCollider, field \"size\"");
        // As with a gate's width, collider and sprite must agree, here on the last entry of each.
        if (SizeSteps(Member(sprite, "size", ww + ", SpriteView"), 2, 1,
                      ww + ", SpriteView, field \"size\"") != wall.length)
            Fail(ww, "the wall's collider and sprite are of different lengths");
        if (m.walls.size() >= size_t(LevelLimits::MAX_WALLS))
            Fail(where, "more than " + std::to_string(LevelLimits::MAX_WALLS) + " walls");
        m.walls.push_back(wall);
    }

    void Coins(const Json& o, LevelModel& m) {
        const std::string where = Label(o);
        Keys(o, where, {"id", "name", "components", "children"});
        // The coins object may be absent but not repeated, so this flag is not asked for at the
        // end of Read as the other two are.
        if (sawCoins_) Fail(where, "a second object of coins");
        sawCoins_ = true;
        const Json& components = Member(o, "components", where);
        // Compares the whole value: one component, with its type and no further fields.
        if (components != Json::array({{{"type", "CoinManager"}}}))
            Fail(where + ", field \"components\"", "the coins carry one CoinManager and nothing else");
        const Json& children = Member(o, "children", where);
        if (!children.is_array()) Fail(where + ", field \"children\"", "expected a list of coins");
        for (const Json& c : children) {
            const std::string cw = Label(c);
            if (!c.is_object()) Fail(where, "expected coins among its children");
            Keys(c, cw, {"id", "template", "transform"});
            if (Text(Member(c, "template", cw), cw, "template") != "coin")
                Fail(cw + ", field \"template\"", "expected a copy of \"coin\"");
            if (m.coins.size() >= size_t(LevelLimits::MAX_COINS))
                Fail(cw, "more than " + std::to_string(LevelLimits::MAX_COINS) + " coins");
            // The null turn makes a rotation on a coin an unknown field.
            m.coins.push_back({Position(Member(c, "transform", cw), cw + ", field \"transform\"", nullptr)});
        }
    }

    // A reference, so the string has to outlive the reader. ReadLevelScene uses a temporary reader
    // within one statement, while its own parameter still lives.
    const std::string& file_;
    bool sawStage_ = false, sawPanels_ = false, sawCoins_ = false;
};

} // namespace

// Gives either a level or an error text. The level is set only once the walk and CheckLevel have
// both passed. CheckPlayable is not asked, so a level still without routes can be opened.
ReadLevel ReadLevelScene(std::string_view text, const std::string& file) {
    ReadLevel out;
    // A full board is a few tens of kilobytes; anything far larger was not written by the editor.
    constexpr size_t MAX_BYTES = 1 << 20;
    // Tested before parsing, so no tree is built from an oversized text. A text of exactly 1048576
    // bytes still passes.
    if (text.size() > MAX_BYTES) {
        out.error = file + ": too large for a level (" + std::to_string(text.size()) + " bytes)";
        return out;
    }
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw. Text
    // left over after the scene counts as such an error.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        out.error = file + ": not a scene file (not JSON, or cut short)";
        return out;
    }
    try {
        LevelModel m = SceneReader(file).Read(root);
        // The reader has checked single fields; this checks the finished model, including whether
        // each piece lies on the board.
        if (std::string e = CheckLevel(m); !e.empty()) {
            out.error = file + ": " + e;
            return out;
        }
        out.level = std::move(m);
    } catch (const Refusal& r) {
        // The message already begins with the file's name, which Fail put there.
        out.error = r.message;
    }
    return out;
}

} // namespace game::editor
