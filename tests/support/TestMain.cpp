#include <gtest/gtest.h>

#include "platform/Debug.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test programs keep the debug log in memory; a failing test prints what it needs.
    engine::Debug::SetQuiet(true);
    return RUN_ALL_TESTS();
}
