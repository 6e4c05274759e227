// The main of every test program: the test framework's, with the crash
// report installed before the first case, and every special folder re-rooted
// under a fresh temporary folder unless the caller chose one: a singleton
// made before a case sets its own root (the resources, the logger) then
// resolves its folders there, never in the real home.

#include "tests/support/CrashReport.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <stdlib.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Velkaro::Testing::InstallCrashReport();
    if (::getenv("TAVORIN_ROOT") == nullptr)
        Velkaro::Testing::ProgramTempRoot("tavorin-program");
    return RUN_ALL_TESTS();
}
