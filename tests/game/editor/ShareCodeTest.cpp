// The share code: levels round-trip through it unchanged, and codes that were cut, changed by hand or
// made to hold absurd levels are refused with a message before any level is built from them.
#include "game/editor/ShareCode.h"
#include "game/editor/CodeBytes.h"
#include "game/editor/EditOperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace game::editor;
using game::LineColor;
using game::Transactions;

namespace {

// Turns levels into share codes and back, and feeds the decoder damaged and hand-made codes. A
// code is a run of bytes (version, name, then routes, gates, walls and coins, each list led by its
// count), followed by a CRC-32 of those bytes and written as base64url. DecodeLevel gives either a
// level or an error. The helpers below make the smallest and the fullest level, and write bodies
// byte by byte with a matching checksum, so that a bad body is refused for its content and not as
// damaged.
LevelModel OneRoute() {
    LevelModel m;
    m.name = "One";
    m.routes.push_back({LineColor::GREEN, {0, -12}, {0, 12}, 3, 9});
    return m;
}

// As many pieces as a level may hold, each of the extremes somewhere.
LevelModel FullBoard() {
    LevelModel m;
    // The two signs take two and three bytes, so the name tests that its length is counted in
    // bytes, not in characters.
    m.name = std::string(LevelLimits::MAX_NAME_BYTES - 6, 'n') + "\xC3\xB7\xE2\x86\xBB"; // "÷↻"
    // Colours run backwards so that a route's colour differs from its index, except in the middle;
    // a decoder that took one for the other would be noticed.
    for (int i = 0; i < LevelLimits::MAX_ROUTES; ++i)
        m.routes.push_back({LineColor(4 - i),
                            {-8 + 4 * i, -13},
                            {-8 + 4 * i, 13},
                            i == 0 ? -LevelLimits::MAX_VALUE : i * 1000,
                            i == 1 ? LevelLimits::MAX_VALUE : -i});
    // Rows of five, three steps apart. No operand here is 0, so whichever gates divide are still
    // valid.
    for (int i = 0; i < LevelLimits::MAX_GATES; ++i)
        m.gates.push_back(
            {{-6 + (i % 5) * 3, -9 + (i / 5) * 4},
             Transactions(i % 4),
             i % 4 == 3 ? -(i + 1) : (i == 0 ? -LevelLimits::MAX_OPERAND : LevelLimits::MAX_OPERAND),
             LevelLimits::MIN_GATE_WIDTH + i % 3,
             i % 4});
    for (int i = 0; i < LevelLimits::MAX_WALLS; ++i)
        m.walls.push_back({{-4 + (i % 9), -2 + (i / 9)}, LevelLimits::MIN_WALL_LENGTH, i % 4});
    // Two rows of twelve: the first covers x -8 to 3 at z 8, the second x -4 to 7 at z 9, so no
    // two coins share a spot.
    for (int i = 0; i < LevelLimits::MAX_COINS; ++i)
        m.coins.push_back({{-8 + (i % 12) + (i / 12) * 4, 8 + i / 12}});
    return m;
}

// A code written byte by byte, with a good checksum: what someone who knows the format could make.
std::string Craft(const std::function<void(ByteWriter&)>& body) {
    ByteWriter w;
    body(w);
    // The checksum is computed before its own four bytes are added, so it covers the body alone.
    w.Uint32LE(Crc32(w.Bytes().data(), w.Bytes().size()));
    return Base64UrlEncode(w.Bytes());
}

void Header(ByteWriter& w, uint32_t routes) {
    w.Byte(SHARE_CODE_VERSION);
    w.Text("x");
    w.Unsigned(routes);
}

// Coordinates are written unsigned, shifted so that the lowest is 0: an x of 10 is the middle
// column, as 0 stands for -5 and a step is half a unit. The order is colour, start x and z, end x
// and z, then the start and target values.
void GoodRoute(ByteWriter& w, uint32_t color = 0) {
    w.Unsigned(color);
    w.Unsigned(10);
    w.Unsigned(4);
    w.Unsigned(10);
    w.Unsigned(28);
    w.Signed(1);
    w.Signed(2);
}

} // namespace

TEST(CodeBytes, VarintsAndBase64UrlRoundTripAndTheChecksumIsTheStandardOne) {
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc32(check, sizeof check), 0xCBF43926u) << "the CRC-32 check value";
    // Lengths 0 to 7 cover each remainder by three, and so each way an unpadded text can end. The
    // first three bytes, F0 F7 FE, end in the six-bit value 62, which ordinary base64 writes as a
    // plus sign.
    for (size_t n = 0; n < 8; ++n) {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < n; ++i) bytes.push_back(uint8_t(0xF0 + i * 7));
        const std::string text = Base64UrlEncode(bytes);
        EXPECT_EQ(text.find_first_of("+/="), std::string::npos);
        EXPECT_EQ(Base64UrlDecode(text), bytes) << n;
    }
    ByteWriter w;
    // 63 and -64 are the ends of what seven bits hold with a sign, and 64 is the first value
    // beyond.
    const int32_t values[] = {0, 1, -1, 63, -64, 64, INT32_MAX, INT32_MIN};
    for (int32_t v : values) w.Signed(v);
    ByteReader r(w.Bytes().data(), w.Bytes().size());
    for (int32_t v : values) {
        // 7 is not among the values, so a read that reports success without storing anything is
        // caught.
        int32_t got = 7;
        ASSERT_TRUE(r.Signed(got));
        EXPECT_EQ(got, v);
    }
    EXPECT_EQ(r.Left(), 0u);
    // The top bit of a byte says that another follows; here five bytes in a row have it set.
    const uint8_t endless[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    uint32_t u = 0;
    ByteReader long_(endless, sizeof endless);
    EXPECT_FALSE(long_.Unsigned(u)) << "a varint longer than five bytes";
    // The low seven bits are 0 and the second byte adds 1 x 128, so the value is 128, one above
    // the limit given.
    const uint8_t big[] = {0x80, 0x01};
    ByteReader over(big, sizeof big);
    EXPECT_FALSE(over.Unsigned(u, 127)) << "a value above its limit";
}

TEST(ShareCode, LevelsRoundTripToTheSameLevel) {
    LevelModel built;
    ASSERT_TRUE(AddRoute(built));
    ASSERT_TRUE(AddRoute(built));
    ASSERT_TRUE(AddGate(built, BOARD_MIDDLE));
    ASSERT_TRUE(NextGateOperation(built, 0));
    ASSERT_TRUE(TurnPiece(built, {PieceKind::Gate, 0}));
    ASSERT_TRUE(AddWall(built, {5, 5}));
    ASSERT_TRUE(AddCoin(built, {-5, 3}));
    ASSERT_TRUE(Rename(built, "Made in the editor"));
    const LevelModel cases[] = {OneRoute(), FullBoard(), built};
    for (const LevelModel& m : cases) {
        // Stricter than CheckLevel: a level without a route is sound and can be saved, but it
        // cannot be played or shared.
        ASSERT_EQ(CheckPlayable(m), "") << m.name;
        const std::string code = EncodeLevel(m);
        ASSERT_FALSE(code.empty());
        EXPECT_LE(code.size(), MAX_CODE_CHARS);
        DecodedLevel back = DecodeLevel(code);
        ASSERT_TRUE(back.level) << back.error;
        EXPECT_EQ(*back.level, m);
        // As a link, and pasted with the blanks a chat adds.
        EXPECT_EQ(*DecodeLevel(CodeOfLink(LinkOf("https://example.org/play/#old", code))).level, m);
        EXPECT_EQ(*DecodeLevel("  " + code + "\n").level, m);
    }
    EXPECT_LT(EncodeLevel(OneRoute()).size(), 30u) << "a small level makes a short code";
    // Only noted in the test report; the limit itself is checked in the loop above.
    RecordProperty("fullBoardCodeLength", int(EncodeLevel(FullBoard()).size()));
    EXPECT_EQ(EncodeLevel(LevelModel{}), "") << "a level without a route has no code";
}

TEST(ShareCode, BadCodesAreRefusedWithAMessage) {
    const std::string good = EncodeLevel(OneRoute());
    std::string flipped = good;
    // Picks a letter that is sure to differ from the one already there.
    flipped[5] = flipped[5] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string code;
        const char* says;
    };
    // The cases go inward, from the text through the checksum and the version to the pieces. The
    // lone last character case pads the code until its length is one more than a multiple of four,
    // which no whole number of bytes can give: a length of 22 gets three more, making 25.
    const Case cases[] = {
        {"empty", "", "empty"},
        {"blank", "   \n", "empty"},
        {"too long", std::string(MAX_CODE_CHARS + 1, 'A'), "too long"},
        {"a character outside base64url", good.substr(0, 4) + "+" + good.substr(5), "character"},
        {"a lone last character", good + std::string((5 - good.size() % 4) % 4, 'A'), "damaged"},
        {"cut to a few characters", good.substr(0, 4), "cut short"},
        {"cut short", good.substr(0, good.size() - 3), "damaged"},
        {"one character changed", flipped, "damaged"},
        {"a later format", Craft([](ByteWriter& w) { w.Byte(2); }), "newer version"},
        {"format 0", Craft([](ByteWriter& w) { w.Byte(0); }), "not one numpaths makes"},
        {"no pieces after the name", Craft([](ByteWriter& w) {
             // The body ends after the name, so reading the number of routes is the first thing
             // that fails.
             w.Byte(1);
             w.Text("x");
         }),
         "its routes"},
        {"a name longer than names are", Craft([](ByteWriter& w) {
             w.Byte(1);
             w.Text(std::string(LevelLimits::MAX_NAME_BYTES + 1, 'a'));
         }),
         "its name"},
        {"a name length past the end", Craft([](ByteWriter& w) {
             w.Byte(1);
             // Promises 40 bytes of name and writes none.
             w.Unsigned(40);
         }),
         "its name"},
        {"six routes", Craft([](ByteWriter& w) { Header(w, 6); }), "its routes"},
        {"a colour past the last", Craft([](ByteWriter& w) {
             Header(w, 1);
             // The five colours are numbered 0 to 4, so 5 is the first number without one.
             GoodRoute(w, 5);
         }),
         "route 1"},
        {"a pad off the grid's range", Craft([](ByteWriter& w) {
             Header(w, 1);
             w.Unsigned(0);
             w.Unsigned(200);
         }),
         "route 1"},
        {"a pad half off the board", Craft([](ByteWriter& w) {
             Header(w, 1);
             w.Unsigned(0);
             // The coordinate itself can be written in the format; what is refused is the pad's
             // reach of 0.8 beyond it.
             w.Unsigned(0); // x -5: the pad's edge at -5.8
             w.Unsigned(10);
             w.Unsigned(10);
             w.Unsigned(28);
             w.Signed(1);
             w.Signed(2);
             // Counts of zero for gates, walls and coins complete the body, so only the check of
             // the finished level can object.
             for (int k = 0; k < 3; ++k) w.Unsigned(0);
         }),
         "off the board"},
        {"two routes of one colour", Craft([](ByteWriter& w) {
             Header(w, 2);
             GoodRoute(w, 1);
             GoodRoute(w, 1);
             for (int k = 0; k < 3; ++k) w.Unsigned(0);
         }),
         "second green"},
        {"no route at all", Craft([](ByteWriter& w) {
             Header(w, 0);
             for (int k = 0; k < 3; ++k) w.Unsigned(0);
         }),
         "no route"},
        {"absurd numbers", Craft([](ByteWriter& w) {
             Header(w, 1);
             w.Unsigned(0);
             w.Unsigned(10);
             w.Unsigned(4);
             w.Unsigned(10);
             w.Unsigned(28);
             // It reads back as a valid 32-bit number, so the refusal has to come from the level's
             // own limits.
             w.Signed(INT32_MIN);
             w.Signed(2);
             for (int k = 0; k < 3; ++k) w.Unsigned(0);
         }),
         "numbers must lie"},
        {"a division by zero", Craft([](ByteWriter& w) {
             Header(w, 1);
             GoodRoute(w);
             // One gate: x, z, operation, operand 0, width and turn, followed by empty lists of
             // walls and coins.
             w.Unsigned(1);
             w.Unsigned(10);
             w.Unsigned(16);
             w.Unsigned(3);
             w.Signed(0);
             w.Unsigned(3);
             w.Unsigned(0);
             w.Unsigned(0);
             w.Unsigned(0);
         }),
         "divides by 0"},
        {"25 gates", Craft([](ByteWriter& w) {
             Header(w, 1);
             GoodRoute(w);
             // No gate follows the count; 25 is one more than a level may hold.
             w.Unsigned(25);
         }),
         "its gates"},
        {"a million coins", Craft([](ByteWriter& w) {
             Header(w, 1);
             GoodRoute(w);
             w.Unsigned(0);
             w.Unsigned(0);
             w.Unsigned(1000000);
         }),
         "its coins"},
        {"bytes after the last piece", Craft([](ByteWriter& w) {
             Header(w, 1);
             GoodRoute(w);
             for (int k = 0; k < 3; ++k) w.Unsigned(0);
             // Craft includes this byte in the checksum, so the code is not damaged, merely longer
             // than its contents.
             w.Byte(7);
         }),
         "follow its last piece"},
    };
    for (const Case& c : cases) {
        const DecodedLevel d = DecodeLevel(c.code);
        EXPECT_FALSE(d.level) << c.what;
        EXPECT_NE(d.error.find(c.says), std::string::npos) << c.what << ": " << d.error;
    }
    // Every cut of a good code is refused, none crashes.
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(DecodeLevel(good.substr(0, n)).level) << n;
}
