#pragma once
// What the numpaths executable does with its command line: parse the options, build the runtime with
// its systems, and run the frame loop in a window or headless until it is told to stop.
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    int frames = -1;        // frames to run; -1: until the window closes (headless: 600)
    std::string input;      // an input script to play (in the window too)
    std::string screenshot; // headless: PNG of the last frame
    std::string state;      // headless: JSON state at the end
    std::string audioOut;   // headless: WAV of the run's sound
    std::string prefs;      // the preference store's file; empty: the user's data folder
    std::string data;       // the folder of the run's analytics and device id; empty: beside prefs
    int scene = -1;         // build index to start at; -1: the start-up scene
    int width = 540, height = 960;
    bool designer = false;
    bool editor = false;    // start in the level editor
    std::string open;       // a shared level's code or link, played at once
    bool help = false;
    std::string error; // set when the command line could not be read
};

// Reads the arguments after the program name. Unknown options and bad values set `error`.
Options ParseArguments(const std::vector<std::string>& args);
const char* Usage();

// Runs the game as the options say; returns the process exit code (2 for bad input, or a store the
// game must not use: one another game holds, or another program's file).
int Run(const Options& options);

} // namespace app
