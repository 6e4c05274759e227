#pragma once
// Which of three notes an instance of the bundle host plays, heard by the
// level of each note's fundamental in its render, and the instance started
// and edited as an offline host starts and edits it.
#include "BundleHost.h"
#include "ParameterTitles.h"

#include "tests/support/ToneLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::PluginChecks::HeardNotes
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Three notes none of whose fundamentals lies near another's low harmonics.
constexpr int kLow = 57;  // 220 Hz
constexpr int kMid = 62;  // 293.7 Hz
constexpr int kHigh = 66; // 370 Hz
constexpr int kNotes[] = {kLow, kMid, kHigh};

inline double NoteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

inline int Frame(double seconds)
{
    return static_cast<int>(seconds * kRate);
}

// The amplitude of the partial at `hz` in x[from, from + length).
inline double ToneLevel(const std::vector<float>& x, size_t from, size_t length, double hz)
{
    return Testing::ToneLevel(x, from, length, hz, kRate);
}

// The level of a note's fundamental from `from` to `to` seconds.
inline double LevelOf(const std::vector<float>& x, double from, double to, int note)
{
    return ToneLevel(x, static_cast<size_t>(Frame(from)), static_cast<size_t>(Frame(to - from)),
                     NoteHz(note));
}

// A stretch of the render and the notes that sound in it.
struct SHeard
{
    double mFrom;
    double mTo;
    std::set<int> mSounding;
};

// Each note of the three sounds in a stretch when its fundamental stands
// above a tenth of the first stretch's strongest, and is silent below a
// fiftieth of it.
inline void ExpectHeard(const std::vector<float>& out, const std::vector<SHeard>& heard)
{
    double reference = 0.0;
    for (const int note : kNotes)
        reference = std::max(reference, LevelOf(out, heard[0].mFrom, heard[0].mTo, note));
    ASSERT_GT(reference, 1e-3) << "the first stretch is silent";
    for (const SHeard& h : heard)
        for (const int note : kNotes)
        {
            const double level = LevelOf(out, h.mFrom, h.mTo, note) / reference;
            if (h.mSounding.count(note) != 0)
                EXPECT_GT(level, 0.1)
                    << "note " << note << " is not heard from " << h.mFrom << " s to " << h.mTo << " s";
            else
                EXPECT_LT(level, 0.02)
                    << "note " << note << " is heard from " << h.mFrom << " s to " << h.mTo << " s";
        }
}

// The instance made and started as an offline host starts it, in blocks of
// up to `block` frames; a case asserts on it.
inline ::testing::AssertionResult StartOffline(CVst3Instance& instance, int block = kBlock)
{
    if (!instance.IsValid())
        return ::testing::AssertionFailure() << "the bundle's VST3 entry made no instance";
    if (!instance.Start(kRate, block, Steinberg::Vst::kOffline))
        return ::testing::AssertionFailure()
               << "the instance did not start at " << kRate << " Hz in blocks of " << block;
    return ::testing::AssertionSuccess();
}

// The edits as a host makes them, by parameter title and plain value: the
// controller told, the values sent in a block of their own before the notes.
inline void Edit(CVst3Instance& instance, const std::vector<std::pair<std::string, double>>& plainByTitle)
{
    std::vector<CVst3Instance::SParamPoint> points;
    for (const auto& [title, value] : plainByTitle)
    {
        const Steinberg::Vst::ParamID id = IdOfTitle(instance, title);
        if (id == Steinberg::Vst::kNoParamId)
            continue;
        const double normalized = instance.Controller()->plainParamToNormalized(id, value);
        instance.Controller()->setParamNormalized(id, normalized);
        points.push_back({id, 0, normalized});
    }
    instance.Render(Frame(0.1), kBlock, {}, points);
}

} // namespace Velkaro::PluginChecks::HeardNotes
