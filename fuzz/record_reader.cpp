// The stored progress record takes any bytes: reading keeps what it cannot read, never crashes, and
// never leaves loop values that the level loop would divide by.
#include "engine/core/Log.h"
#include "engine/storage/Record.h"
#include "game/flow/GameData.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (np::Log::SetEcho(false), true);
    (void)quiet;
    game::GameData record; // as the designers ship it: ten levels, looping from the fourth
    record.levelLoopValue = 10;
    record.restartLoopFrom = 3;
    const game::GameData before = record;
    np::ReadRecord(std::string_view(reinterpret_cast<const char*>(data), size), record, "fuzz");
    record.KeepValidValues(before);
    if (!record.Validate().empty()) __builtin_trap();
    np::WriteRecord(record); // whatever was read writes back out
    np::Log::Clear();
    return 0;
}
