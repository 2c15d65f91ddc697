#include "app/App.h"

#include <gtest/gtest.h>

using app::ParseArguments;

TEST(CommandLine, ReadsEveryFlag) {
    app::Options o = ParseArguments({"--headless", "--frames", "120", "--input", "s.json", "--screenshot",
                                     "a.png", "--state", "s.out.json", "--prefs", "/tmp/p.db", "--scene", "3",
                                     "--size", "300x500", "--designer", "--audio-out", "run.wav"});
    ASSERT_EQ(o.error, "");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.input, "s.json");
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.state, "s.out.json");
    EXPECT_EQ(o.prefs, "/tmp/p.db");
    EXPECT_EQ(o.scene, 3);
    EXPECT_EQ(o.width, 300);
    EXPECT_EQ(o.height, 500);
    EXPECT_TRUE(o.designer);
    EXPECT_EQ(o.audioOut, "run.wav");
    // A script plays in the window too.
    EXPECT_EQ(ParseArguments({"--input", "s.json", "--frames", "60"}).error, "");
}

TEST(CommandLine, RefusesBadArgumentsWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-3"}, "not a whole number"},
        {{"--frames", "12x"}, "not a whole number"},
        {{"--size", "100"}, "WIDTHxHEIGHT"},
        {{"--size", "0x100"}, "WIDTHxHEIGHT"},
        {{"--scene", "one"}, "not a build index"},
        {{"--input", "--headless"}, "--input needs a value"},
        {{"--fast"}, "unknown option \"--fast\""},
        {{"--state", "x.json"}, "need --headless"},
        {{"--audio-out", "x.wav"}, "need --headless"},
        {{"--headless", "--audio-out"}, "--audio-out needs a value"},
    };
    for (const Case& c : cases) {
        app::Options o = ParseArguments(c.args);
        EXPECT_NE(o.error.find(c.says), std::string::npos) << c.args[0] << " -> " << o.error;
    }
}

TEST(CommandLine, BadScriptExitsWithTwo) {
    app::Options o = ParseArguments({"--headless", "--frames", "1", "--input", "/nonexistent/script.json"});
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(app::Run(o), 2);
}
