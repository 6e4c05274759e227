/*
 * Measures how long WriteFolder and Extract take on a folder of 128 generated XML presets plus a
 * small list file. Both benchmarks share one lazily built folder under the temporary directory,
 * but each writes an archive of its own there, so neither depends on the other having run. The
 * generated text is the same in each run, which keeps timings and archive sizes comparable.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ziptool/src/DeflatedArchive.h"

namespace
{

namespace fs = std::filesystem;

constexpr int kPresets = 128;
constexpr int kPresetParameters = 400; // about 16 KiB of XML per preset

// A folder of preset-sized XML files under /tmp, removed at exit.
struct PresetFolder
{
    PresetFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tavorin-bench-XXXXXX").string();
        mRoot = ::mkdtemp(pattern.data());
        fs::create_directories(mRoot / "bundle/Presets");
        // A fixed seed repeats the same values in each run; a varying one would change how well
        // the files compress.
        unsigned state = 12345;
        for (int preset = 0; preset < kPresets; ++preset)
        {
            std::ofstream out(mRoot / "bundle/Presets" / ("Preset " + std::to_string(preset) + ".xml"));
            out << "<preset name=\"Preset " << preset << "\">\n";
            for (int parameter = 0; parameter < kPresetParameters; ++parameter)
            {
                state = state * 1103515245u + 12345u;
                // The shift drops the low bits, which repeat in short cycles in this kind of
                // generator. A state of 12345 would print 48 / 100000 = 0.00048.
                out << "  <param id=\"" << parameter << "\" value=\"" << (state >> 8) % 100000 / 100000.0
                    << "\"/>\n";
            }
            out << "</preset>\n";
        }
        std::ofstream(mRoot / "bundle/list.xml") << "<playlist/>\n";
    }
    ~PresetFolder() { fs::remove_all(mRoot); }

    fs::path mRoot;
};

PresetFolder& Folder()
{
    // Built on first use, which both benchmarks reach before their timed loop, so generating the
    // files is not measured.
    static PresetFolder folder;
    return folder;
}

void BM_DeflatedArchiveWrite128Presets(benchmark::State& state)
{
    const fs::path archive = Folder().mRoot / "write.zip";
    for (auto _ : state)
    {
        if (!Velkaro::DeflatedArchive::WriteFolder((Folder().mRoot / "bundle").string(), archive.string()))
            state.SkipWithError("the archive was not written");
    }
    state.counters["archive_bytes"] = static_cast<double>(fs::file_size(archive));
}
BENCHMARK(BM_DeflatedArchiveWrite128Presets)->Unit(benchmark::kMillisecond);

void BM_DeflatedArchiveExtract128Presets(benchmark::State& state)
{
    const fs::path archive = Folder().mRoot / "read.zip";
    const fs::path target = Folder().mRoot / "extracted";
    if (!Velkaro::DeflatedArchive::WriteFolder((Folder().mRoot / "bundle").string(), archive.string()))
        state.SkipWithError("the archive was not written");
    for (auto _ : state)
    {
        if (!Velkaro::DeflatedArchive::Extract(archive.string(), target.string()))
            state.SkipWithError("the archive was not extracted");
        // Clearing the target stays out of the timing and lets the next pass extract into a
        // missing folder again.
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeflatedArchiveExtract128Presets)->Unit(benchmark::kMillisecond);

} // namespace
