#pragma once
// What the numpaths executable does with its command line: parse the options, build the runtime with
// its systems, and run the frame loop until it is told to stop.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    int frames = -1;   // headless: frames to run; -1 means until the game quits
    std::string error; // set when the command line could not be read
    bool help = false;
};

// Reads the arguments after the program name. Unknown options and bad values set `error`.
Options ParseArguments(const std::vector<std::string>& args);
const char* Usage();

// Runs the game as the options say; returns the process exit code.
int Run(const Options& options);

} // namespace app
