#pragma once
// The level of a chord as the program-change cases hear it: the start-up
// program's notes struck together at the start of the next block for 0.3 s,
// then released and left to ring out.
#include "BundleHost.h"
#include "HeardNotes.h"
#include "ProgramParam.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Velkaro::PluginChecks::ChordLevels
{

// A program without samples, whose chord stands well above the start-up
// program's.
constexpr int kLouderProgram = 8;
inline const int kChordFrames = HeardNotes::Frame(0.3);

inline double Db(double level)
{
    return 20.0 * std::log10(std::max(level, 1e-12));
}

struct SChord
{
    double mDb = -1000.0;
    // Its first block is silent: it was struck while a program change was
    // loading, and what it plays after the wait is no whole chord of either
    // program.
    bool mStruckInSilence = false;
};

// A chord struck at the start of the next block, the host's points in its
// frames.
inline SChord Chord(CVst3Instance& instance, const std::vector<CVst3Instance::SParamPoint>& points = {})
{
    std::vector<Steinberg::Vst::Event> on;
    std::vector<Steinberg::Vst::Event> off;
    for (const int note : HeardNotes::kNotes)
    {
        on.push_back(NoteOn(note, 0.8f, 0));
        off.push_back(NoteOff(note, 0));
    }
    const SStereo out = instance.Render(kChordFrames, HeardNotes::kBlock, on, points);
    instance.Render(HeardNotes::Frame(0.5), HeardNotes::kBlock, off);
    const auto firstBlock = out.mLeft.begin() + std::min<std::size_t>(HeardNotes::kBlock, out.mLeft.size());
    const bool silentStart =
        std::all_of(out.mLeft.begin(), firstBlock, [](float sample) { return sample == 0.0f; });
    return {Db(Rms(out.mLeft)), silentStart};
}

inline double ChordLevel(CVst3Instance& instance, const std::vector<CVst3Instance::SParamPoint>& points = {})
{
    return Chord(instance, points).mDb;
}

// The level of the chord once it no longer changes from one chord to the
// next (a program's samples and values have all arrived).
inline double SettledChordLevel(CVst3Instance& instance)
{
    double last = -1000.0;
    double level = 0.0;
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            level = ChordLevel(instance);
            const bool settled = level > -200.0 && std::fabs(level - last) < 0.01;
            last = level;
            return settled;
        }))
        << "the chord never settles";
    return level;
}

// The settled chord of program index in a fresh instance that renders
// offline (it waits for the program's load and its samples).
inline double LoadedChordLevel(int index)
{
    CVst3Instance reference;
    EXPECT_TRUE(reference.Start(HeardNotes::kRate, HeardNotes::kBlock, Steinberg::Vst::kOffline));
    const SProgramParam program = ProgramParamOf(reference);
    EXPECT_NE(program.mId, Steinberg::Vst::kNoParamId) << "no program change";
    if (program.mId == Steinberg::Vst::kNoParamId)
        return -1000.0;
    reference.Render(HeardNotes::kBlock, HeardNotes::kBlock, {}, {{program.mId, 0, program.ValueOf(index)}});
    return SettledChordLevel(reference);
}

} // namespace Velkaro::PluginChecks::ChordLevels
