// A host that renders offline (an export) and changes the program inside a
// block, at the frame its automation or its MIDI track puts the change: up
// to that frame the block plays the program it had, and from it on what a
// host would hear that cut the block at the change and chose the program in
// between.
#include "BundleHost.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kFrames = 40 * kBlock;
// The block the change falls into.
constexpr int kChangeBlockStart = 3 * kBlock;
// The engine's own blocks at this rate.
constexpr int kEngineBlock = 48;

// The rms of the difference of a and b over [from, to) against the louder.
double RelativeDifference(const SStereo& a, const SStereo& b, size_t from, size_t to)
{
    double difference = 0.0;
    double energyA = 0.0;
    double energyB = 0.0;
    for (const auto& [x, y] : {std::pair(&a.mLeft, &b.mLeft), std::pair(&a.mRight, &b.mRight)})
        for (size_t i = from; i < std::min({to, x->size(), y->size()}); ++i)
        {
            difference += (double((*x)[i]) - (*y)[i]) * (double((*x)[i]) - (*y)[i]);
            energyA += double((*x)[i]) * (*x)[i];
            energyB += double((*y)[i]) * (*y)[i];
        }
    const double energy = std::max(energyA, energyB);
    return energy > 0.0 ? std::sqrt(difference / energy) : 0.0;
}

struct SProgramChangeRow
{
    const char* mLabel;
    // Frames in the change's block.
    int mChangeAt;
    std::vector<int> mNotesAt;
};

void PrintTo(const SProgramChangeRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductOfflineProgramChange : public testing::TestWithParam<SProgramChangeRow>
{
};

TEST_P(ProductOfflineProgramChange, TheBlockPlaysEachProgramOnItsSideOfTheChange)
{
    const SProgramChangeRow& row = GetParam();
    Velkaro::Testing::TempRoot root("tavorin-offline-program");
    const int change = kChangeBlockStart + row.mChangeAt;
    // One render of an instance from the song's start: the notes of the row,
    // a program chosen at a frame (none when negative), the whole in one call
    // or cut at the change.
    const auto render = [&](int programAt, bool cutAtTheChange)
    {
        CVst3Instance instance;
        EXPECT_TRUE(instance.IsValid());
        EXPECT_TRUE(instance.Start(kRate, kBlock, Vst::kOffline));
        Vst::ParamID program = Vst::kNoParamId;
        double value = 0.0;
        for (const Vst::ParameterInfo& info : instance.Parameters())
            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0 && info.stepCount > 0)
            {
                program = info.id;
                value = 3.0 / info.stepCount;
            }
        EXPECT_NE(program, Vst::kNoParamId) << "no program change";
        std::vector<Vst::Event> notes;
        for (const int at : row.mNotesAt)
            notes.push_back(NoteOn(57, 0.8f, kChangeBlockStart + at));
        std::vector<CVst3Instance::SParamPoint> points;
        if (programAt >= 0)
            points.push_back({program, programAt, value});
        if (!cutAtTheChange)
        {
            const SStereo out = instance.Render(kFrames, kBlock, notes, points);
            EXPECT_TRUE(instance.AllProcessCallsSucceeded());
            return out;
        }
        std::vector<Vst::Event> before;
        std::vector<Vst::Event> after;
        for (Vst::Event note : notes)
        {
            if (note.sampleOffset < change)
                before.push_back(note);
            else
            {
                note.sampleOffset -= change;
                after.push_back(note);
            }
        }
        SStereo out = instance.Render(change, kBlock, before);
        const SStereo rest = instance.Render(kFrames - change, kBlock, after, {{program, 0, value}});
        out.mLeft.insert(out.mLeft.end(), rest.mLeft.begin(), rest.mLeft.end());
        out.mRight.insert(out.mRight.end(), rest.mRight.begin(), rest.mRight.end());
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
        return out;
    };
    const SStereo changed = render(change, false);
    {
        CVst3Instance instance;
        ASSERT_TRUE(instance.Start(kRate, kBlock, Vst::kOffline));
        ASSERT_EQ(instance.Processor()->getLatencySamples(), static_cast<uint32>(kEngineBlock));
    }
    const SStereo cut = render(change, true);
    const SStereo unchanged = render(-1, false);
    const SStereo loaded = render(0, false);
    const size_t end = static_cast<size_t>(kFrames);
    ASSERT_GT(Rms(unchanged.mLeft), 3e-3f) << "the notes are silent";
    ASSERT_GT(RelativeDifference(loaded, unchanged, 0, end), 0.1)
        << "the program does not change the notes' sound";

    // The engine hands its sound out one engine block late: the old program
    // sounds up to the change's frame plus that latency, the new one from
    // there.
    const size_t heardAt = static_cast<size_t>(change + kEngineBlock);
    if (row.mNotesAt.front() < row.mChangeAt)
    {
        EXPECT_LT(RelativeDifference(changed, unchanged, 0, heardAt), 1e-6)
            << "a note before the change does not play the program it had";
        EXPECT_GT(RelativeDifference(changed, unchanged, heardAt, heardAt + kEngineBlock), 0.1)
            << "the new program is not heard from the change on";
    }
    if (row.mChangeAt % kEngineBlock == 0)
    {
        EXPECT_LT(RelativeDifference(changed, cut, 0, end), 1e-4)
            << "the block does not sound as when cut at the change";
    }
    const size_t afterLastNote = static_cast<size_t>(kChangeBlockStart + row.mNotesAt.back() + kEngineBlock);
    EXPECT_LT(RelativeDifference(changed, cut, afterLastNote, end), 0.05)
        << "the note after the change does not play the new program";
}

// The change on the engine's block grid and inside one of its blocks, which
// then ends at the change; with notes on both sides of it.
INSTANTIATE_TEST_SUITE_P(Changes, ProductOfflineProgramChange,
                         testing::Values(SProgramChangeRow{"OnTheEnginesGrid", 288, {0, 384}},
                                         SProgramChangeRow{"InsideAnEngineBlock", 100, {0, 60, 101}}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
