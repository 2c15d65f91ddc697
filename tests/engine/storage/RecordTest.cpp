/*
 * Turns small structs into JSON text and back through their layouts, and checks the text, the
 * values and the errors. A struct's Layout ties member names to fields; WriteRecord and ReadRecord
 * follow it, going down into lists of records that have layouts of their own. Reading works on an
 * object that already has values, so the tests start from a filled sample to see what is replaced
 * and what stays. Errors are looked for in the shared log.
 */
#include "engine/storage/Record.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using namespace np;

namespace {

// Stored as its number, so B is written as 1; renumbering would change what stored texts mean.
enum class Kind : int32_t { A = 0, B = 1 };

// The record inside a list. Its defaults matter: a member absent from a stored entry takes them.
struct Entry {
    int32_t level = 0;
    float gain = 0;
    bool done = false;
    static const RecordLayout& Layout() {
        // Built at the first call and shared from then on, so the reference returned stays valid.
        static const RecordLayout layout = LayoutOf<Entry>()
                                               .Field("level", &Entry::level)
                                               .Field("gain", &Entry::gain)
                                               .Field("done", &Entry::done);
        return layout;
    }
};

// Has a member of each sort that the tests store. The order of the Field calls below, not that of
// the members, is the order in the text.
struct Progress {
    int32_t wins = 0;
    std::string title;
    float ratio = 0;
    Kind kind = Kind::A;
    bool flag = false;
    std::vector<Entry> entries;
    static const RecordLayout& Layout() {
        static const RecordLayout layout = LayoutOf<Progress>()
                                               .Field("wins", &Progress::wins)
                                               .Field("title", &Progress::title)
                                               .Field("ratio", &Progress::ratio)
                                               .Field("kind", &Progress::kind)
                                               .Field("flag", &Progress::flag)
                                               .Field("entries", &Progress::entries);
        return layout;
    }
};

Progress Sample() {
    Progress p;
    p.wins = 12;
    // Quotes and a line break force the writer to escape.
    p.title = "a \"b\"\n";
    p.ratio = 0.1f;
    p.kind = Kind::B;
    p.flag = true;
    // One third has no short decimal form, which tests that the digits written are enough to read
    // the same float back.
    p.entries = {{1, 2.5f, false}, {3, 1.0f / 3.0f, true}};
    return p;
}

} // namespace

// JSON text is UTF-8 whatever the bytes of a text were: a stray, cut, overlong or surrogate sequence
// becomes U+FFFD, and what was well formed stays.
TEST(RecordText, TextsThatAreNotUtf8AreWrittenAsReplacementCharacters) {
    const std::string bad = "\xef\xbf\xbd";
    // One replacement stands for each bad byte, not for each bad sequence: the cut pair e2 82
    // gives two, and f4 90 80 80 gives four.
    const struct {
        std::string text, written;
    } cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},
        {"caf\xe9", "caf" + bad},
        {"\x80x", bad + "x"},
        {"\xe2\x82", bad + bad},
        {"\xc0\xaf", bad + bad},                     // an overlong '/'
        {"\xed\xa0\x80", bad + bad + bad},           // a surrogate
        {"\xf4\x90\x80\x80", bad + bad + bad + bad}, // past U+10FFFF
    };
    for (const auto& c : cases) {
        JsonWriter w;
        w.String(c.text);
        // The last argument turns exceptions off: text that does not parse gives a value that is
        // not a string, and the assertion shows it.
        const Json read = Json::parse(w.Text(), nullptr, false);
        ASSERT_TRUE(read.is_string()) << w.Text();
        EXPECT_EQ(read.get<std::string>(), c.written) << w.Text();
    }
}

TEST(RecordText, IsCompactInFieldOrderWithShortFloats) {
    // Floats take the fewest digits that read back the same: 0.1f is 0.1, and a third is
    // 0.33333334.
    EXPECT_EQ(
        WriteRecord(Sample()),
        R"({"wins":12,"title":"a \"b\"\n","ratio":0.1,"kind":1,"flag":true,)"
        R"("entries":[{"level":1,"gain":2.5,"done":false},{"level":3,"gain":0.33333334,"done":true}]})");
}

TEST(RecordText, ReadsBackToTheSameValues) {
    Progress p;
    ASSERT_TRUE(ReadRecord(WriteRecord(Sample()), p, "k"));
    // The structs have no comparison of their own, so their texts are compared.
    EXPECT_EQ(WriteRecord(p), WriteRecord(Sample()));
    EXPECT_EQ(p.entries[1].gain, 1.0f / 3.0f);
}

TEST(RecordText, OverwritesOnlyTheMembersPresentAndIgnoresUnknownOnes) {
    Progress p = Sample();
    ASSERT_TRUE(ReadRecord(R"({"wins":3,"fromANewerGame":[1,2],"entries":[{"level":9}]})", p, "k"));
    EXPECT_EQ(p.wins, 3);
    EXPECT_EQ(p.title, "a \"b\"\n") << "an absent member keeps its value";
    EXPECT_TRUE(p.flag);
    ASSERT_EQ(p.entries.size(), 1u) << "a stored list replaces the whole list";
    EXPECT_EQ(p.entries[0].level, 9);
    EXPECT_EQ(p.entries[0].gain, 0) << "a new entry starts from a new entry's values";
}

TEST(RecordText, WhatCannotBeReadIsKeptAndTheErrorNamesTheKey) {
    struct Case {
        std::string text;
        const char* logged;
    };
    // A member that is refused does not stop the reading: three of the texts have ratio after the
    // bad member, and it must still arrive.
    const Case cases[] = {
        {"not json at all", "Stored record \"GameData (GameData)\" is not a JSON object"},
        {"[1,2]", "Stored record \"GameData (GameData)\" is not a JSON object"},
        {R"({"wins":"many","ratio":0.5})", "member \"wins\": expected an integer, got \"many\""},
        {R"({"wins":1e10,"ratio":0.5})", "member \"wins\": expected an integer"},
        {R"({"entries":[{"level":1},{"done":3}],"ratio":0.5})",
         "member \"entries[1].done\": expected true or false"},
        // Nested 100,000 deep: the message shows the start of it (describing it whole overflowed the
        // stack at every launch).
        {R"({"ratio":0.5,"wins":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "member \"wins\": expected an integer, got [[[[["},
    };
    for (const Case& c : cases) {
        // Empties the log for each case, so that exactly one error is counted per text.
        Log::Clear();
        Progress p = Sample();
        EXPECT_FALSE(ReadRecord(c.text, p, "GameData (GameData)"));
        // The sample's 12 stays, whether wins is absent or unreadable.
        EXPECT_EQ(p.wins, 12) << c.text;
        EXPECT_EQ(p.entries.size(), 2u) << c.text;
        ASSERT_EQ(Log::Count(LogLevel::Error), 1u) << c.text;
        EXPECT_NE(Log::Entries().back().message.find(c.logged), std::string::npos)
            << Log::Entries().back().message;
        // The sample holds 0.1, so 0.5 can only have come from the text. Texts without a ratio are
        // passed over.
        if (std::string(c.text).find("ratio") != std::string::npos) {
            EXPECT_EQ(p.ratio, 0.5f) << "the members that do read are still read";
        }
    }
}
