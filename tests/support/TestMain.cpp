// The main of every test program: the test framework's, with the crash
// report installed before the first case.

#include "tests/support/CrashReport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Velkaro::Testing::InstallCrashReport();
    return RUN_ALL_TESTS();
}
