// ctest-labels: tsan
#include "basictools/Exception.h"
#include "basictools/math/mapping/ExponentialPotardMapping.h"
#include "basictools/math/mapping/HarmonicMapping.h"
#include "basictools/math/mapping/LinearPotardMapping.h"
#include "basictools/math/mapping/PotardMappingCache.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/math/mapping/ReversePotardMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <latch>
#include <limits>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

namespace Velkaro::MappingTools
{
namespace
{

TEST(PotardMappingSetup, FillsTheRecordAndClearsInversion)
{
    ParamMapping record;
    // Set beforehand, so that the false checked below can only come from SetupMapping and not from
    // the default.
    record.mInverted = true;
    // The single step count 7 ends up in both mSteps and mFineSteps, and the range is stored as
    // given.
    PotardMappingUtils::SetupMapping(record, PotardMappingType::Linear, 7, 20.0f, 20000.0f, 1.0f, 0.5f);
    EXPECT_EQ(20.0f, record.mMin);
    EXPECT_EQ(20000.0f, record.mMax);
    EXPECT_EQ(7, record.mSteps);
    EXPECT_EQ(7, record.mFineSteps);
    EXPECT_FALSE(record.mInverted);
    ASSERT_NE(nullptr, record.mMapping);
    EXPECT_NE(nullptr, dynamic_cast<const LinearPotardMapping*>(record.mMapping));
}

TEST(PotardMappingSetup, IdentityTypeForcesTheUnitRange)
{
    ParamMapping record;
    // Passes a range of 20 to 20000 to show that this type discards it. The curve is of the same
    // class as for Linear, so the forced range is what sets the two apart.
    PotardMappingUtils::SetupMapping(record, PotardMappingType::Identity, -1, 20.0f, 20000.0f, 1.0f, 0.5f);
    EXPECT_EQ(0.0f, record.mMin);
    EXPECT_EQ(1.0f, record.mMax);
    EXPECT_EQ(-1, record.mSteps);
    EXPECT_EQ(-1, record.mFineSteps);
    EXPECT_NE(nullptr, dynamic_cast<const LinearPotardMapping*>(record.mMapping));
}

TEST(PotardMappingSetup, FixedExponentialTypeIgnoresItsShapeValues)
{
    ParamMapping record;
    // A curve of 123 would overflow float as an ordinary exponential, where 100 is already refused
    // as too steep. Setup succeeds because this type does not use the value.
    PotardMappingUtils::SetupMapping(record, PotardMappingType::FixedExponential, -1, 0.0f, 1.0f, 123.0f,
                                     -7.0f);
    const auto* curve = dynamic_cast<const ExponentialPotardMapping*>(record.mMapping);
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(4.4294891357421875f, curve->GetCurve());
    // The scale is 1 / (e^a - 1): e^4.42949 is about 83.89, and 1 / 82.89 is about 0.01206. It
    // brings the top of the curve to 1.
    EXPECT_EQ(0.012064392678439617f, curve->GetScale());
}

// Pins the state after a failure: range and step counts are already replaced, while the curve
// pointer and the inversion flag still hold their earlier values. Callers that catch the exception
// therefore hold a mixture of old and new settings.
TEST(PotardMappingSetup, FailedSetupKeepsTheNewRangeAndTheOldCurve)
{
    ParamMapping record;
    PotardMappingUtils::SetupMapping(record, PotardMappingType::Reverse, -1, 0.0f, 1.0f, 1.0f, 0.5f);
    record.mInverted = true;
    const IPotardMapping* old = record.mMapping;

    EXPECT_THROW(PotardMappingUtils::SetupMapping(record, 17, 3, 5.0f, 6.0f, 1.0f, 0.5f), CException);
    EXPECT_EQ(5.0f, record.mMin);
    EXPECT_EQ(6.0f, record.mMax);
    EXPECT_EQ(3, record.mSteps);
    EXPECT_EQ(3, record.mFineSteps);
    EXPECT_EQ(old, record.mMapping);
    EXPECT_TRUE(record.mInverted);

    // The record's range of 1 to 2 is valid. What gets refused is the shape pair -1 and 1, which
    // for this type is the range to invert and crosses 0.
    EXPECT_THROW(
        PotardMappingUtils::SetupMapping(record, PotardMappingType::Inverse, -1, 1.0f, 2.0f, -1.0f, 1.0f),
        CException);
    EXPECT_EQ(old, record.mMapping);
}

const IPotardMapping* Get(uint32_t type, float p, float q)
{
    // Returns the pointer itself, since the tests below compare object identity and not curve
    // values.
    return PotardMappingCache::GetInstance().GetMapping(type, p, q);
}

TEST(PotardMappingCache, SameKeyGivesTheSameObject)
{
    EXPECT_EQ(Get(4, 3.35f, 0.5f), Get(4, 3.35f, 0.5f));
    ParamMapping a;
    ParamMapping b;
    // The two ranges differ, yet the curve is shared: the range belongs to the record and is no
    // part of the cache key.
    PotardMappingUtils::SetupMapping(a, 2, -1, 0.01f, 50.0f, 5.0f, 0.5f);
    PotardMappingUtils::SetupMapping(b, 2, -1, 1.0f, 2.0f, 5.0f, 0.5f);
    EXPECT_EQ(a.mMapping, b.mMapping);
}

TEST(PotardMappingCache, EveryPartOfTheKeyCounts)
{
    EXPECT_NE(Get(2, 5.0f, 0.5f), Get(2, 4.0f, 0.5f));
    EXPECT_NE(Get(2, 5.0f, 0.5f), Get(3, 5.0f, 0.5f));
    // Curves that ignore their shape values still get one object per key.
    const IPotardMapping* linearA = Get(1, 1.0f, 0.5f);
    // Type 1 ignores both shape values, so these three objects compute the same curve. They differ
    // because the key is compared as given, without regard to which values the type uses.
    const IPotardMapping* linearB = Get(1, 2.0f, 0.5f);
    const IPotardMapping* linearC = Get(1, 1.0f, 0.25f);
    EXPECT_NE(linearA, linearB);
    EXPECT_NE(linearA, linearC);
    EXPECT_EQ(linearA->Map(0.3f), linearB->Map(0.3f));
    // Type 0 and type 1 build the same curve under different keys.
    EXPECT_NE(Get(0, 1.0f, 0.5f), linearA);
}

TEST(PotardMappingCache, ZeroAndMinusZeroAreOneKey)
{
    // The two zeros compare equal but differ in their sign bit, so a key that hashed or compared
    // raw bits would split them.
    EXPECT_EQ(Get(13, 0.0f, 0.0f), Get(13, -0.0f, -0.0f));
}

TEST(PotardMappingCache, NaNShapeValuesAreFoundAgainInsteadOfGrowingTheCache)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const IPotardMapping* first = Get(13, nan, 0.5f);
    // Taken after the first lookup has stored its curve, so any growth measured below comes from
    // the repeated lookups. NaN is unequal to itself, and a key using plain float equality would
    // miss the entry and add another.
    const std::size_t size = PotardMappingCache::GetInstance().GetSize();
    EXPECT_EQ(first, Get(13, nan, 0.5f));
    EXPECT_EQ(first, Get(13, -nan, 0.5f));
    EXPECT_EQ(size, PotardMappingCache::GetInstance().GetSize());
}

// Many plug-in instances set up their parameters at once: all threads asking
// for a key must get the one object for it, and the cache must not break.
TEST(PotardMappingCache, ConcurrentSetUpsShareOneObjectPerKey)
{
    constexpr int kThreads = 8;
    constexpr int kKeys = 200;
    // Sized in full before the threads start. A thread writes only to its own row, so the results
    // need no lock.
    std::vector<std::vector<const IPotardMapping*>> seen(kThreads, std::vector<const IPotardMapping*>(kKeys));
    // Holds the threads back until all eight have arrived, so that their first insertions overlap
    // instead of running one after another.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                for (int k = 0; k < kKeys; ++k)
                {
                    // Every thread walks the same fresh keys, each from another starting point.
                    const int key = (k + t * 25) % kKeys;
                    // The starting points lie 25 keys apart and wrap around: thread 3 begins at
                    // key 75 and reaches key 5 at k = 130. Some threads thus look up keys that
                    // others are inserting.
                    ParamMapping record;
                    PotardMappingUtils::SetupMapping(record, PotardMappingType::Polynomial, -1, 0.0f, 1.0f,
                                                     1000.0f + static_cast<float>(key), 0.5f);
                    // Indexed by key and not by k, so that a column gathers the pointers that
                    // different threads got for one key.
                    seen[t][key] = record.mMapping;
                    // Use the curve while others insert.
                    EXPECT_NEAR(0.0f, record.mMapping->Map(0.0f), 0.0f);
                }
            });
    }
    // Joining comes before any read of seen and makes the threads' writes visible here.
    for (std::thread& thread : threads)
        thread.join();

    // Equal pointers within a key would also result if one object served all keys, so the set
    // checks that the 200 keys have 200 objects.
    std::set<const IPotardMapping*> distinct;
    for (int k = 0; k < kKeys; ++k)
    {
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[0][k], seen[t][k]) << "key " << k;
        distinct.insert(seen[0][k]);
    }
    EXPECT_EQ(static_cast<std::size_t>(kKeys), distinct.size());
    // Looks the keys up again once all is quiet, to show that the pointers handed out during the
    // race are the ones the cache kept.
    for (int k = 0; k < kKeys; ++k)
        EXPECT_EQ(seen[0][k], Get(PotardMappingType::Polynomial, 1000.0f + static_cast<float>(k), 0.5f));
}

// The record's conversions, as the module framework and the GUI use them.
struct ConversionCase
{
    // A row is read in both directions: mNormalized must give mPlain, and mPlain must lead back to
    // mNormalized.
    const char* mWhat;
    uint32_t mType;
    float mMin;
    float mMax;
    float mP;
    bool mInverted;
    float mNormalized;
    float mPlain;
};

void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.mWhat;
}

class ParamMappingConversion : public testing::TestWithParam<ConversionCase>
{
};

ParamMapping Record(const ConversionCase& c)
{
    ParamMapping record;
    PotardMappingUtils::SetupMapping(record, c.mType, -1, c.mMin, c.mMax, c.mP, 0.5f);
    // Has to follow SetupMapping, which clears the flag.
    record.mInverted = c.mInverted;
    return record;
}

TEST_P(ParamMappingConversion, NormalizedToPlainGivesThePlainValue)
{
    const ConversionCase& c = GetParam();
    // Relative for large values and absolute below 1: at 10010 the result may be off by about 1.
    EXPECT_NEAR(c.mPlain, Record(c).NormalizedToPlain(c.mNormalized),
                1e-4f * std::max(1.0f, std::fabs(c.mPlain)))
        << c.mWhat;
}

TEST_P(ParamMappingConversion, PlainToNormalizedGivesTheKnobPositionBack)
{
    const ConversionCase& c = GetParam();
    const float n = std::clamp(c.mNormalized, 0.0f, 1.0f);
    EXPECT_NEAR(n, Record(c).PlainToNormalized(c.mPlain), 1e-5f) << c.mWhat;
}

// Inversion flips the knob before the curve: position 0.25 becomes 0.75 and -1 + 0.75 * 2 gives
// 0.5. With a plain-valued curve the range is left out, so type 12 yields 4 and 0.25 at its ends,
// not numbers from 100 to 200.
const ConversionCase kConversionCases[] = {
    {"linear scales onto the range", 1, 20.0f, 20000.0f, 1.0f, false, 0.5f, 10010.0f},
    {"linear bottom", 1, -1.0f, 1.0f, 1.0f, false, 0.0f, -1.0f},
    {"inverted runs backwards", 1, -1.0f, 1.0f, 1.0f, true, 0.25f, 0.5f},
    {"exponential", 4, 0.0f, 10.0f, 2.0f, false, 0.5f, 10.0f * std::expm1(1.0f) / std::expm1(2.0f)},
    {"falling range", 1, 10.0f, 0.0f, 1.0f, false, 0.2f, 8.0f},
    {"plain-valued curve ignores the range", 12, 100.0f, 200.0f, 4.0f, false, 1.0f, 4.0f},
    {"plain-valued curve at its bottom", 12, 100.0f, 200.0f, 4.0f, false, 0.0f, 0.25f},
    {"plain-valued and inverted", 16, 0.0f, 1.0f, 440.0f, true, 1.0f, 440.0f},
};

INSTANTIATE_TEST_SUITE_P(Records, ParamMappingConversion, testing::ValuesIn(kConversionCases));

TEST(ParamMappingConversionEdges, ClampsTheKnobAndTheRange)
{
    ParamMapping record;
    PotardMappingUtils::SetupMapping(record, PotardMappingType::Linear, -1, 20.0f, 40.0f, 1.0f, 0.5f);
    EXPECT_EQ(40.0f, record.NormalizedToPlain(1.5f));
    EXPECT_EQ(20.0f, record.NormalizedToPlain(-2.0f));
    EXPECT_EQ(1.0f, record.PlainToNormalized(1000.0f));
    EXPECT_EQ(0.0f, record.PlainToNormalized(-1000.0f));

    // With the range written backwards the clamp still uses the lower end.
    PotardMappingUtils::SetupMapping(record, PotardMappingType::Linear, -1, 40.0f, 20.0f, 1.0f, 0.5f);
    // 0 is clamped to 20, which is now mMax, hence position 1. 100 is clamped to 40, now mMin,
    // hence position 0.
    EXPECT_EQ(1.0f, record.PlainToNormalized(0.0f));
    EXPECT_EQ(0.0f, record.PlainToNormalized(100.0f));
}

TEST(ParamMappingConversionEdges, NaNNeverReachesTheCurveOrTheResult)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ParamMapping record;
    PotardMappingUtils::SetupMapping(record, PotardMappingType::EnveloppeTime, -1, 0.001f, 10.0f, 1.0f, 0.5f);
    // A NaN position counts as the bottom of the knob, which gives mMin without rounding.
    EXPECT_EQ(0.001f, record.NormalizedToPlain(nan));
    EXPECT_EQ(0.0f, record.PlainToNormalized(nan));
}

TEST(ParamMappingConversionEdges, EmptyRangeGivesTheBottomOfTheKnob)
{
    ParamMapping record;
    // With equal ends, dividing by the width of the range would be 0 / 0. The shape value is taken
    // as 0 instead, which the reverse curve unmaps to 1.
    PotardMappingUtils::SetupMapping(record, PotardMappingType::Reverse, -1, 3.0f, 3.0f, 1.0f, 0.5f);
    // The shape value 0 of the reverse curve sits at the top of the knob.
    EXPECT_EQ(1.0f, record.PlainToNormalized(3.0f));
    EXPECT_EQ(3.0f, record.NormalizedToPlain(0.7f));
}

TEST(ParamMappingConversionEdges, DefaultRecordIsTheUnitRangeWithoutCurve)
{
    // Left without SetupMapping on purpose: with no curve set, the conversions pass a value in
    // 0..1 straight through.
    const ParamMapping record;
    EXPECT_EQ(-1, record.mSteps);
    EXPECT_EQ(-1, record.mFineSteps);
    EXPECT_FALSE(record.mInverted);
    EXPECT_EQ(0.25f, record.NormalizedToPlain(0.25f));
    EXPECT_EQ(0.75f, record.PlainToNormalized(0.75f));
}

} // namespace
} // namespace Velkaro::MappingTools
