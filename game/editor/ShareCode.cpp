/*
 * Turns a level into a share code and back, and puts codes into links or takes them out. Encoding
 * checks the model, writes its pieces as bytes, appends a checksum and converts the result to
 * base64url. Decoding undoes this in reverse and stops at the first problem with a message.
 * ReadVersion1 and EncodeLevel must keep the same field order, since the bytes carry no field
 * names.
 */
#include "game/editor/ShareCode.h"

#include "game/editor/CodeBytes.h"

namespace game::editor {

namespace {

// Grid points travel as steps from the lowest one, so every coordinate is a small unsigned number.
uint32_t FromX(int32_t x) {
    // Needs x at or above MIN_X, as a lower one would wrap to a huge number; EncodeLevel checks
    // the model before any point is written.
    return uint32_t(x - LevelLimits::MIN_X);
}
uint32_t FromZ(int32_t z) {
    return uint32_t(z - LevelLimits::MIN_Z);
}
// The step number of the highest grid point, used as the upper limit when a coordinate is read
// back.
constexpr uint32_t X_STEPS = uint32_t(LevelLimits::MAX_X - LevelLimits::MIN_X);
constexpr uint32_t Z_STEPS = uint32_t(LevelLimits::MAX_Z - LevelLimits::MIN_Z);

void WritePoint(ByteWriter& w, GridPoint p) {
    w.Unsigned(FromX(p.x));
    w.Unsigned(FromZ(p.z));
}

bool ReadPoint(ByteReader& r, GridPoint& p) {
    uint32_t x, z;
    if (!r.Unsigned(x, X_STEPS) || !r.Unsigned(z, Z_STEPS)) return false;
    // p is assigned only after both coordinates have been read, so a failed read leaves it
    // unchanged.
    p = {int32_t(x) + LevelLimits::MIN_X, int32_t(z) + LevelLimits::MIN_Z};
    return true;
}

constexpr size_t CHECKSUM_BYTES = 4;

// Reads the pieces of format 1; on a failure says which part of the code it was reading.
bool ReadVersion1(ByteReader& r, LevelModel& m, std::string& where) {
    where = "its name";
    // where is set before each read, so on a false return it names the piece that failed: a bad
    // third route gives "route 3".
    if (!r.Text(m.name, size_t(LevelLimits::MAX_NAME_BYTES))) return false;
    uint32_t count;
    where = "its routes";
    // The count is limited before the loop, so a wrong one cannot make the model grow past its
    // maximum.
    if (!r.Unsigned(count, uint32_t(LevelLimits::MAX_ROUTES))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        where = "route " + std::to_string(i + 1);
        RoutePiece route;
        uint32_t color;
        // The reads run from left to right and stop at the first failure, so their order in this
        // condition is the byte order of the format.
        if (!r.Unsigned(color, uint32_t(LevelLimits::MAX_ROUTES - 1)) || !ReadPoint(r, route.start) ||
            !ReadPoint(r, route.end) || !r.Signed(route.startValue) || !r.Signed(route.targetValue))
            return false;
        route.color = LineColor(color);
        m.routes.push_back(route);
    }
    where = "its gates";
    if (!r.Unsigned(count, uint32_t(LevelLimits::MAX_GATES))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        where = "gate " + std::to_string(i + 1);
        GatePiece gate;
        uint32_t op, width, turn;
        // Operation is limited to 0 to 3 before it is cast to Transactions below. Width gets just
        // an upper limit here; the finished model still goes through CheckPlayable in DecodeLevel.
        if (!ReadPoint(r, gate.at) || !r.Unsigned(op, 3) || !r.Signed(gate.operand) ||
            !r.Unsigned(width, uint32_t(LevelLimits::MAX_GATE_WIDTH)) ||
            !r.Unsigned(turn, uint32_t(LevelLimits::TURNS - 1)))
            return false;
        gate.operation = Transactions(op);
        gate.width = int32_t(width);
        gate.turn = int32_t(turn);
        m.gates.push_back(gate);
    }
    where = "its walls";
    if (!r.Unsigned(count, uint32_t(LevelLimits::MAX_WALLS))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        where = "wall " + std::to_string(i + 1);
        WallPiece wall;
        uint32_t length, turn;
        if (!ReadPoint(r, wall.at) || !r.Unsigned(length, uint32_t(LevelLimits::MAX_WALL_LENGTH)) ||
            !r.Unsigned(turn, uint32_t(LevelLimits::TURNS - 1)))
            return false;
        wall.length = int32_t(length);
        wall.turn = int32_t(turn);
        m.walls.push_back(wall);
    }
    where = "its coins";
    if (!r.Unsigned(count, uint32_t(LevelLimits::MAX_COINS))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        where = "coin " + std::to_string(i + 1);
        CoinPiece coin;
        if (!ReadPoint(r, coin.at)) return false;
        m.coins.push_back(coin);
    }
    return true;
}

DecodedLevel Refused(std::string message) {
    DecodedLevel d;
    d.error = std::move(message);
    return d;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string EncodeLevel(const LevelModel& m) {
    // An empty result is how callers learn that the level cannot be shared; SharePanel relies on
    // it.
    if (!CheckPlayable(m).empty()) return {};
    ByteWriter w;
    w.Byte(SHARE_CODE_VERSION);
    w.Text(m.name);
    w.Unsigned(uint32_t(m.routes.size()));
    for (const RoutePiece& route : m.routes) {
        w.Unsigned(uint32_t(route.color));
        WritePoint(w, route.start);
        WritePoint(w, route.end);
        w.Signed(route.startValue);
        w.Signed(route.targetValue);
    }
    w.Unsigned(uint32_t(m.gates.size()));
    for (const GatePiece& gate : m.gates) {
        WritePoint(w, gate.at);
        w.Unsigned(uint32_t(gate.operation));
        w.Signed(gate.operand);
        w.Unsigned(uint32_t(gate.width));
        w.Unsigned(uint32_t(gate.turn));
    }
    w.Unsigned(uint32_t(m.walls.size()));
    for (const WallPiece& wall : m.walls) {
        WritePoint(w, wall.at);
        w.Unsigned(uint32_t(wall.length));
        w.Unsigned(uint32_t(wall.turn));
    }
    w.Unsigned(uint32_t(m.coins.size()));
    for (const CoinPiece& coin : m.coins) WritePoint(w, coin.at);
    // The checksum is computed before its own four bytes are appended, so it covers the version
    // byte and everything after it up to this point.
    w.Uint32LE(Crc32(w.Bytes().data(), w.Bytes().size()));
    return Base64UrlEncode(w.Bytes());
}

DecodedLevel DecodeLevel(std::string_view text) {
    // What a chat or a hand copying it adds around a code.
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    if (text.empty()) return Refused("The level code is empty.");
    // Checked before decoding, so an overlong paste costs no further work.
    if (text.size() > MAX_CODE_CHARS)
        return Refused("The level code is too long (" + std::to_string(text.size()) +
                       " characters; a level code has at most " + std::to_string(MAX_CODE_CHARS) + ").");
    size_t badAt = 0;
    std::optional<std::vector<uint8_t>> bytes = Base64UrlDecode(text, &badAt);
    // A place at or past the end means no single character can be blamed, so the message speaks of
    // damage in general.
    if (!bytes && badAt >= text.size())
        return Refused("The level code is damaged: it was cut short or changed on the way.");
    if (!bytes)
        return Refused("The level code has a character no level code has, at place " +
                       std::to_string(badAt + 1) + ".");
    // At least five bytes are needed, one for the version and four for the checksum. This also
    // keeps the subtraction below from wrapping around.
    if (bytes->size() < 1 + CHECKSUM_BYTES) return Refused("The level code is cut short.");
    const size_t body = bytes->size() - CHECKSUM_BYTES;
    uint32_t stored = 0;
    // Lowest byte first: 78 56 34 12 in hex gives 0x12345678.
    for (size_t k = 0; k < CHECKSUM_BYTES; ++k) stored |= uint32_t((*bytes)[body + k]) << (8 * k);
    // Compared before the version is looked at, so a damaged version byte is reported as damage
    // and not as a newer format.
    if (Crc32(bytes->data(), body) != stored)
        return Refused("The level code is damaged: it was cut short or changed on the way.");

    // The reader gets the body alone, so the checksum bytes cannot be taken for pieces or counted
    // as left over.
    ByteReader r(bytes->data(), body);
    uint8_t version = 0;
    // The result needs no test, because the length check above guarantees this byte.
    r.Byte(version);
    if (version != SHARE_CODE_VERSION)
        return Refused(version > SHARE_CODE_VERSION
                           ? "The level code was made by a newer version of numpaths (format " +
                                 std::to_string(version) + "); update the game to open it."
                           : "The level code is not one numpaths makes (format " + std::to_string(version) +
                                 ").");
    LevelModel m;
    m.name.clear();
    std::string where;
    if (!ReadVersion1(r, m, where)) return Refused("The level code cannot be read: " + where + " is wrong.");
    // A matching checksum does not prove that the counts fit the length, so leftover bytes are
    // refused too.
    if (r.Left() != 0)
        return Refused("The level code cannot be read: " + std::to_string(r.Left()) +
                       " bytes follow its last piece.");
    // Limits on single fields do not make a playable level. This is the same check EncodeLevel
    // makes, so both directions accept the same models.
    if (std::string e = CheckPlayable(m); !e.empty())
        return Refused("The level in this code is refused: " + e + ".");
    DecodedLevel d;
    d.level = std::move(m);
    return d;
}

std::string_view CodeOfLink(std::string_view text) {
    // The last '#' counts: "a#b#c" gives "c". The result is a view into text and must not outlive
    // it.
    const size_t hash = text.rfind('#');
    return hash == std::string_view::npos ? text : text.substr(hash + 1);
}

std::string LinkOf(std::string_view base, std::string_view code) {
    // Cutting at the first '#' replaces an old fragment: "page#old" with the code "xyz" becomes
    // "page#xyz".
    const size_t hash = base.find('#');
    std::string link(hash == std::string_view::npos ? base : base.substr(0, hash));
    link += '#';
    link += code;
    return link;
}

} // namespace game::editor
