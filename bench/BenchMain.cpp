// The main of every benchmark program: the library's own steps, with every
// special folder re-rooted under a fresh temporary folder unless the caller
// chose one, so that the instances a benchmark makes (their preset
// database, playlists, preferences) never write into the real home.

#include "tests/support/TempRoot.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

int main(int argc, char** argv)
{
    if (::getenv("TAVORIN_ROOT") == nullptr)
        Velkaro::Testing::ProgramTempRoot("tavorin-bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
