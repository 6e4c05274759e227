/*
 * Pins down how a flat engine parameter index maps to an owning member and a local index inside
 * it. A table of literal indices drives Bands::Locate across the edges of members, while two plain
 * tests cover the bounds of a single ParameterBand and the comparison of a list of start offsets
 * with the expected layout. The indices in the table are written out rather than computed from
 * kBands, so a member that grows or shrinks fails here.
 */
#include "engine/fx/EngineParameterBands.h"

#include <gtest/gtest.h>

#include <array>

namespace Velkaro::Testing
{
namespace
{

namespace Bands = engine::EngineParameterBands;

struct LocateCase
{
    uint32_t index;
    uint32_t member; // ParameterLocation::kNone when nobody owns it
    uint32_t local;
};

class EngineParameterBandsLocate : public ::testing::TestWithParam<LocateCase>
{
};

TEST_P(EngineParameterBandsLocate, FindsTheOwningMemberAndLocalIndex)
{
    const LocateCase& c = GetParam();
    const engine::ParameterLocation location = Bands::Locate(c.index);
    EXPECT_EQ(location.mBand, c.member);
    if (location.IsFound())
    {
        EXPECT_EQ(location.mLocal, c.local);
    }
}

constexpr uint32_t kNone = engine::ParameterLocation::kNone;

// Zone 1 runs from 39 to 1500, which is 1462 parameters, so zone 8 starts at 39 + 7 * 1462 =
// 10273. Index 12529 is the first one past the last member.
INSTANTIATE_TEST_SUITE_P(
    EveryBoundary, EngineParameterBandsLocate,
    ::testing::Values(LocateCase{0, Bands::kGlobalParams, 0}, LocateCase{19, Bands::kGlobalParams, 19},
                      LocateCase{20, Bands::kArpSeq, 0}, LocateCase{38, Bands::kArpSeq, 18},
                      LocateCase{39, Bands::kKeyboardZone1, 0}, LocateCase{1500, Bands::kKeyboardZone1, 1461},
                      LocateCase{1501, Bands::kKeyboardZone2, 0}, LocateCase{10273, Bands::kKeyboardZone8, 0},
                      LocateCase{11734, Bands::kKeyboardZone8, 1461},
                      LocateCase{11735, Bands::kModulations, 0}, LocateCase{11854, Bands::kModulations, 119},
                      LocateCase{11855, Bands::kFXContainer, 0}, LocateCase{12528, Bands::kFXContainer, 673},
                      LocateCase{12529, kNone, 0}, LocateCase{12600, kNone, 0},
                      LocateCase{0xFFFFFFFFu, kNone, 0}));

TEST(EngineParameterBands, EmptyBandHoldsNothingAndABandBelowItsStartFails)
{
    constexpr engine::ParameterBand empty{10, 0};
    EXPECT_FALSE(empty.Contains(10));
    EXPECT_FALSE(empty.Contains(0));
    constexpr engine::ParameterBand band{10, 5};
    EXPECT_FALSE(band.Contains(9));
    EXPECT_TRUE(band.Contains(10));
    EXPECT_TRUE(band.Contains(14));
    EXPECT_FALSE(band.Contains(15));
}

TEST(EngineParameterBands, ContainerOffsetsMatchOnlyTheEngineLayout)
{
    std::array<uint32_t, Bands::kNumMembers + 1> offsets{};
    for (uint32_t b = 0; b < Bands::kNumMembers; ++b)
        offsets[b] = Bands::kBands[b].mFirst;
    // The extra entry marks where the last member ends; with the starts alone, a change in that
    // member's size would go unseen.
    offsets[Bands::kNumMembers] = Bands::kFirstSynthOwnIndex;
    EXPECT_TRUE(Bands::EngineBandsMatch(offsets));

    auto shifted = offsets;
    shifted[Bands::kModulations] += 1; // a zone with one parameter more
    EXPECT_FALSE(Bands::EngineBandsMatch(shifted));
    // The three starts are right, but a list of the wrong length must be refused too.
    EXPECT_FALSE(Bands::EngineBandsMatch(std::array<uint32_t, 3>{0, 20, 39}));
}

} // namespace
} // namespace Velkaro::Testing
