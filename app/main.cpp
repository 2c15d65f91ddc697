/*
 * Turns the command line into options, then prints help (exit 0), reports a bad argument (exit 2)
 * or returns the run's own code.
 */
#include "app/App.h"

#include <cstdio>

int main(int argc, char** argv) {
    app::Options options = app::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "numpaths: %s\n%s", options.error.c_str(), app::Usage());
        return 2;
    }
    return app::Run(options);
}
