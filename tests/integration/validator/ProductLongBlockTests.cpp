// A host that hands blocks longer than the instrument's own buffers (an
// export at a large block size) and automates in them: each value lands at
// its frame, wherever in the long block it lies, so the render is the one of
// the same notes and values in short blocks.
#include "BundleHost.h"
#include "ParameterTitles.h"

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
constexpr float kOutputLimit = 8.0f;
constexpr double kAudibleRms = 3e-3;

// The largest difference of two channels, sample by sample.
float MaxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float most = 0.0f;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        most = std::max(most, std::fabs(a[i] - b[i]));
    return most;
}

struct SLongBlockRow
{
    const char* mLabel;
    int mLongBlock;
    // Frames of the points, counted from the render's start.
    std::vector<int> mFrames;
};

void PrintTo(const SLongBlockRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductLongBlock : public testing::TestWithParam<SLongBlockRow>
{
};

TEST_P(ProductLongBlock, AutomationInALongHostBlockLandsAtItsFrames)
{
    const SLongBlockRow& row = GetParam();
    constexpr int kShortBlock = 512;
    const int frames = 3 * row.mLongBlock;
    // Volume steps far apart, so a value a frame early or late, or lost, is
    // heard against the short blocks' render.
    const std::vector<double> values = {0.15, 0.95, 0.4, 1.0, 0.05, 0.7};
    std::vector<Vst::Event> chord;
    for (const int pitch : {48, 55, 60, 64})
        chord.push_back(NoteOn(pitch, 0.8f, 0));

    const auto render = [&](int maxBlock, int block, bool automated)
    {
        CVst3Instance instance;
        EXPECT_TRUE(instance.IsValid());
        EXPECT_TRUE(instance.Start(kRate, maxBlock, Vst::kOffline));
        const Vst::ParamID volume = IdOfTitle(instance, "Master Volume");
        double held = 0.0;
        for (const Vst::ParameterInfo& info : instance.Parameters())
            if (info.id == volume)
                held = info.defaultNormalizedValue;
        // A host's line between points: each step is held up to the frame
        // before it, so the line is the same however the blocks cut it.
        std::vector<CVst3Instance::SParamPoint> points;
        for (size_t i = 0; automated && i < row.mFrames.size(); ++i)
        {
            const int frame = row.mFrames[i];
            if (frame > 0 && (points.empty() || points.back().mFrame < frame - 1))
                points.push_back({volume, frame - 1, held});
            held = values[i % values.size()];
            points.push_back({volume, frame, held});
        }
        const SStereo out = instance.Render(frames, block, chord, points);
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
        return out;
    };
    const SStereo shortBlocks = render(kShortBlock, kShortBlock, true);
    const SStereo longBlocks = render(row.mLongBlock, row.mLongBlock, true);
    const SStereo still = render(row.mLongBlock, row.mLongBlock, false);

    ASSERT_TRUE(FiniteAndBounded(longBlocks.mLeft, kOutputLimit));
    ASSERT_TRUE(FiniteAndBounded(longBlocks.mRight, kOutputLimit));
    EXPECT_GT(Rms(shortBlocks.mLeft), kAudibleRms) << "the chord is silent";
    EXPECT_GT(MaxDifference(still.mLeft, shortBlocks.mLeft), 1e-2f) << "the automation changed nothing";
    EXPECT_LT(MaxDifference(longBlocks.mLeft, shortBlocks.mLeft), 1e-5f) << "left";
    EXPECT_LT(MaxDifference(longBlocks.mRight, shortBlocks.mRight), 1e-5f) << "right";
}

// The instrument's buffers hold 4096 frames: a longer block is rendered in
// pieces of that length, and the points fall into the first, a later and
// the last, shorter piece of their blocks, on a piece's first frame and
// just before a piece ends.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ProductLongBlock,
    testing::Values(SLongBlockRow{"TwoPieces", 8192, {1000, 4095, 4096, 6000, 9000, 15000, 20000}},
                    SLongBlockRow{"ThreeUnevenPieces", 10000, {700, 5000, 8192, 9999, 10000, 14100, 29000}}),
    [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
