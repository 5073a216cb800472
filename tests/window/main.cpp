// The window tests share one application object, as the program does.
#include "widgets/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Listing the tests also starts Qt; without a display it must not fail.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    widgets::TApplication application;
    application.Initialize();
    return RUN_ALL_TESTS();
}
