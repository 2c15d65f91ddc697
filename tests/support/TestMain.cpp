#include "engine/core/Log.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests read the log through Log::Entries(); echoing every expected error would only be noise.
    np::Log::SetEcho(false);
    return RUN_ALL_TESTS();
}
