/*
 * Turns a puzzle model into the JSON text of a level scene. WriteLevel builds the tree from front
 * to back (stage, routes, gates, walls, coins, panels) and hands it to Pretty, which lays it out
 * as lines. The JSON type keeps keys in the order they were added, so the order of the statements
 * here is the order in the file. Positions pass through Point and Decimal, which round them and
 * put a board point's y into the scene's z. No state is kept between calls and nothing is written
 * to disk; the caller gets the text.
 */
#include "game/solver/LevelWriter.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace game::solver {

namespace {

using Json = nlohmann::ordered_json;

// Board positions are written to four decimals, which reads back as the same float.
double Decimal(float v) {
    // The division is done in double so that the number prints short: 1.6f widened as it is would
    // print as 1.600000023841858, while 16000 / 10000 prints as 1.6.
    const double r = std::round(double(v) * 10000.0) / 10000.0;
    // A small negative such as -0.00003 rounds to -0.0, which compares equal to 0 and so comes out
    // as plain 0.0.
    return r == 0 ? 0.0 : r; // no "-0"
}

Json Point(np::Vec2 p, float height) {
    return Json::array({Decimal(p.x), Decimal(height), Decimal(p.y)});
}

// One line per object, one per override: short containers stay on one line, as designers write them.
std::string Pretty(const Json& j, int indent, int width = 110) {
    const std::string one = j.dump(-1, ' ', false);
    std::string compact;
    // dump(-1) has no spaces after separators; the files keep one.
    bool inString = false;
    for (size_t i = 0; i < one.size(); ++i) {
        const char c = one[i];
        compact += c;
        if (c == '"' && (i == 0 || one[i - 1] != '\\')) inString = !inString;
        if (!inString && (c == ',' || c == ':')) compact += ' ';
    }
    // Scalars and empty containers have nothing to break, so they are returned whole however long
    // they are. Anything else must fit with its indent: an object at indent 2 stays on one line up
    // to 108 characters. The comma the caller puts after it is not counted.
    if ((!j.is_object() && !j.is_array()) || j.empty() || int(compact.size()) + indent <= width)
        return compact;
    const std::string pad(size_t(indent + 2), ' ');
    std::string out = j.is_object() ? "{\n" : "[\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        if (j.is_object()) {
            // The key shares the line with its value, so its length comes off the width. The
            // smaller width is handed down to all deeper levels too: inside "objects": with its
            // space (11 characters) the limit is 99 instead of 110.
            const std::string key = Json(it.key()).dump() + ": ";
            out += key + Pretty(*it, indent + 2, width - int(key.size()) + 0);
        } else {
            out += Pretty(*it, indent + 2, width);
        }
    }
    out += "\n" + std::string(size_t(indent), ' ') + (j.is_object() ? "}" : "]");
    return out;
}

// The names must match the enum's spelling, as they are written into the scene as text. A colour
// added to the enum needs a case here and in RouteName, or it is written as YELLOW.
const char* ColorName(LineColor c) {
    switch (c) {
    case LineColor::YELLOW:
        return "YELLOW";
    case LineColor::GREEN:
        return "GREEN";
    case LineColor::PURPLE:
        return "PURPLE";
    case LineColor::RED:
        return "RED";
    case LineColor::BLUE:
        return "BLUE";
    }
    return "YELLOW";
}

const char* TransactionName(Transactions t) {
    switch (t) {
    case Transactions::ADD:
        return "ADD";
    case Transactions::DEC:
        return "DEC";
    case Transactions::MUL:
        return "MUL";
    case Transactions::DIV:
        return "DIV";
    }
    return "ADD";
}

// The templates' own sizes: a copy that keeps them says nothing about them.
constexpr float GATE_WIDTH = 1.6f, GATE_DEPTH = 0.6f, GATE_PICTURE_DEPTH = 0.75f;
constexpr float TARGET_ABOVE_END = 1.2f; // the target number stands this far beyond its end pad

} // namespace

std::string RouteName(LineColor color) {
    switch (color) {
    case LineColor::YELLOW:
        return "Yellow route";
    case LineColor::GREEN:
        return "Green route";
    case LineColor::PURPLE:
        return "Purple route";
    case LineColor::RED:
        return "Red route";
    case LineColor::BLUE:
        return "Blue route";
    }
    return "Route";
}

// Of a box only the centre and the half sizes are written, not its axes, so gates and walls must
// already lie along x and z.
std::string WriteLevel(const PuzzleModel& model, const LevelTexts& texts) {
    const float y = model.boardHeight;
    Json objects = Json::array();
    objects.push_back({{"id", "stage"}, {"template", "levelStage"}});
    for (size_t i = 0; i < model.routes.size(); ++i) {
        const PuzzleRoute& r = model.routes[i];
        Json overrides;
        // In the overrides the first key names a piece inside the template and the next one a
        // component or the transform of that piece. An empty Json turns into an object at the
        // first use of [].
        overrides["route"]["DrawManager"] = {
            {"startValue", r.startValue}, {"targetValue", r.targetValue}, {"lineColor", ColorName(r.color)}};
        overrides["start"] = {{"transform", {{"position", Point(r.start, y)}}}};
        overrides["end"] = {{"transform", {{"position", Point(r.end, y)}}}};
        // Beyond means toward larger z: an end pad at z 3.5 puts its target number at z 4.7.
        overrides["target"] = {
            {"transform", {{"position", Point(r.end + np::Vec2(0, TARGET_ABOVE_END), y)}}}};
        // The mover has its own position in the template, so it has to be moved to the start pad
        // along with the pad itself.
        overrides["mover"] = {{"transform", {{"position", Point(r.start, y)}}}};
        objects.push_back({{"id", "r" + std::to_string(i + 1)},
                           {"template", "route"},
                           {"name", r.name.empty() ? RouteName(r.color) : r.name},
                           {"overrides", overrides}});
    }
    for (size_t i = 0; i < model.gates.size(); ++i) {
        const PuzzleGate& g = model.gates[i];
        const float width = 2 * g.box.half.x, depth = 2 * g.box.half.y;
        Json gate;
        gate["Gate"] = {{"gateValue", g.value}, {"transaction", TransactionName(g.transaction)}};
        // The width is twice a half size that may come from float arithmetic, so it is compared
        // with a tolerance. If either side differs, both sides are written, and for the collider
        // and the picture alike, so the two cannot drift apart.
        if (std::fabs(width - GATE_WIDTH) > 1e-4f || std::fabs(depth - GATE_DEPTH) > 1e-4f) {
            gate["BoxCollider"] = {{"size", Json::array({Decimal(width), 1, Decimal(depth)})}};
            // The picture is deeper than the collider by a fixed 0.15, whatever the gate's size: a
            // gate 1.0 deep gets a picture 1.15 deep.
            gate["SpriteView"] = {
                {"size", Json::array({Decimal(width), Decimal(depth + GATE_PICTURE_DEPTH - GATE_DEPTH)})}};
        }
        objects.push_back({{"id", "gate" + std::to_string(i + 1)},
                           {"template", "gate"},
                           {"name", "Gate " + GateText(g)},
                           {"transform", {{"position", Point(g.box.center, y)}}},
                           {"overrides", {{"gate", gate}}}});
    }
    for (size_t i = 0; i < model.walls.size(); ++i) {
        const PuzzleWall& w = model.walls[i];
        const float width = 2 * w.box.half.x, depth = 2 * w.box.half.y;
        // Unlike a gate, a wall always states its size, and its picture covers exactly the
        // collider.
        Json wall;
        wall["BoxCollider"] = {{"size", Json::array({Decimal(width), 1, Decimal(depth)})}};
        wall["SpriteView"] = {{"size", Json::array({Decimal(width), Decimal(depth)})}};
        objects.push_back({{"id", "wall" + std::to_string(i + 1)},
                           {"template", "wall"},
                           {"transform", {{"position", Point(w.box.center, y)}}},
                           {"overrides", {{"wall", wall}}}});
    }
    Json coins = Json::array();
    for (size_t i = 0; i < model.coins.size(); ++i)
        coins.push_back({{"id", "coin" + std::to_string(i + 1)},
                         {"template", "coin"},
                         {"transform", {{"position", Point(model.coins[i].at, y)}}}});
    // The group and its CoinManager are written even for a level without coins; only the list of
    // children is left out then.
    Json coinGroup = {
        {"id", "coins"}, {"name", "Coins"}, {"components", Json::array({{{"type", "CoinManager"}}})}};
    if (!coins.empty()) coinGroup["children"] = coins;
    objects.push_back(coinGroup);
    objects.push_back({{"id", "panels"},
                       {"template", "levelPanels"},
                       {"overrides", {{"startText", {{"TextLabel", {{"text", texts.caption}}}}}}}});
    const Json scene = {{"name", texts.name.empty() ? model.name : texts.name}, {"objects", objects}};
    return Pretty(scene, 0) + "\n";
}

} // namespace game::solver
