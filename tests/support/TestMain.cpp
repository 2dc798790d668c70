#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Debug.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test programs keep the debug log in memory; a failing test prints what it needs.
    engine::Debug::SetQuiet(true);
    // Scenes with the consent dialog schedule reminders; on a developer's desktop they must not
    // become real timers and notifications.
    ::setenv("MAKEOVER_DESKTOP_NOTIFICATIONS", "off", 1);
    return RUN_ALL_TESTS();
}
