// The command line parser takes any words: the options come back, or an error that says why.
#include "app/App.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Words are separated by NUL bytes, as argv would hold them.
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(char(data[i]));
    }
    app::Options o = app::ParseArguments(args);
    if (o.error.empty() && o.frames < -1) __builtin_trap();
    return 0;
}
