// The main of every test program: the test framework's, with the crash
// report installed before the first case, every scratch folder of the
// program kept in one folder of its own, whatever a case left there named
// with its case and failing the program (tests/support/ScratchLeftovers.h),
// and every special folder re-rooted under a fresh temporary folder unless
// the caller chose one: a singleton made before a case sets its own root
// (the resources, the logger) then resolves its folders there, never in the
// real home.

#include "tests/support/CrashReport.h"
#include "tests/support/ScratchLeftovers.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <stdlib.h>

namespace
{

// Made before any other object of the program, so that its exit handlers
// run after theirs: the folder is checked and goes after the cases, and
// after whatever the program's singletons still write into the folders they
// resolved while a case ran. Its name is short: a socket's path inside it
// must fit in 107 characters.
struct ProgramScratchFolder
{
    ProgramScratchFolder() { Velkaro::Testing::UseWatchedProgramScratchFolder("tvp"); }
};
__attribute__((init_priority(101))) const ProgramScratchFolder kProgramScratchFolder;

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Velkaro::Testing::InstallCrashReport();
    if (::getenv("TAVORIN_ROOT") == nullptr)
        Velkaro::Testing::ProgramTempRoot("tavorin-program");
    Velkaro::Testing::WatchScratchLeftovers();
    return RUN_ALL_TESTS();
}
