/*
 * Turns text tags such as "Exp(3)" into mapping curves and checks each stage. The numbers are
 * parsed first, then the type name and numbers select a curve, which must match the one the
 * mapping cache gives for the same kind and parameters. Bad tags throw CException. The last test
 * stores a named curve with its range and steps in a record.
 */
#include <string>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "basictools/math/mapping/NamedPotardMapping.h"
#include "basictools/math/mapping/PotardMappingCache.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

namespace
{

using namespace Velkaro::MappingTools;

TEST(NamedPotardMapping, ReadsOrderAndCenter)
{
    struct Case
    {
        const char* tag;
        float order;
        float center;
    };
    // The numbers come from the last opening parenthesis on, so "a(b)(4)" gives order 4. The
    // center follows the last comma, so the 3 in "X(2,3,0.25)" is ignored. Without numbers the
    // order is 1 and the center 0.5.
    for (const Case c :
         {Case{"Exp", 1.0f, 0.5f}, Case{"Exp(3)", 3.0f, 0.5f}, Case{"X(2,0.25)", 2.0f, 0.25f},
          Case{"X( 2 , -1.5)", 2.0f, -1.5f}, Case{"X(2))", 2.0f, 0.5f}, Case{"a(b)(4)", 4.0f, 0.5f},
          Case{"X(2,3,0.25)", 2.0f, 0.25f}, Case{"X(\t2,\t0.25)", 2.0f, 0.25f}})
    {
        // No row expects 0 for either output, so one that is left unwritten shows up.
        float order = 0.0f;
        float center = 0.0f;
        PotardMappingUtils::ParsePotardMapping(c.tag, order, center);
        EXPECT_EQ(order, c.order) << c.tag;
        EXPECT_EQ(center, c.center) << c.tag;
    }
    // An infinite or undefined order would give a curve of no values.
    for (const char* malformed : {"Exp()", "Exp(2", "Exp(x)", "Exp(1,)", "Exp(1e99)", "Exp(inf)", "X(2,nan)"})
    {
        float order = 0.0f;
        float center = 0.0f;
        // Covers empty, unclosed, non-numeric and missing numbers, as well as 1e99, which is
        // beyond the float range.
        EXPECT_THROW(PotardMappingUtils::ParsePotardMapping(malformed, order, center), Velkaro::CException)
            << malformed;
    }
}

TEST(NamedPotardMapping, TagsGiveTheCurvesOfTheirKind)
{
    struct Case
    {
        const char* tag;
        uint32_t kind;
        float p;
        float q;
    };
    // Some kinds take no numbers from the tag: "linear(2)" and "EnveloppeTime(3)" still expect 1
    // and 0.5, and "PotA(junk)" and "VuMeter(" are accepted although their brackets hold no valid
    // number. For Inverse the two numbers are the ends of its range.
    for (const Case c : {Case{"linear", PotardMappingType::Linear, 1.0f, 0.5f},
                         Case{"linear(2)", PotardMappingType::Linear, 1.0f, 0.5f},
                         Case{"reverse", PotardMappingType::Reverse, 1.0f, 0.5f},
                         Case{"Exp(3)", PotardMappingType::Exponential, 3.0f, 0.5f},
                         Case{"InvX(2)", PotardMappingType::InvPolynomial, 2.0f, 0.5f},
                         Case{"BipolarVariableCenterInvPow(2,0.3)",
                              PotardMappingType::BipolarVariableCenterInvPow, 2.0f, 0.3f},
                         Case{"PotA(junk)", PotardMappingType::FixedExponential, 1.0f, 0.5f},
                         Case{"VuMeter(", PotardMappingType::VuMeter, 1.0f, 0.5f},
                         Case{"Harmonic(4)", PotardMappingType::Harmonic, 4.0f, 0.5f},
                         Case{"X(3)", PotardMappingType::Polynomial, 3.0f, 0.5f},
                         Case{"BipolarX(3)", PotardMappingType::BipolarPolynomial, 3.0f, 0.5f},
                         Case{"BipolarExp(2)", PotardMappingType::BipolarExp, 2.0f, 0.5f},
                         Case{"PiecewiseLinear(0.25)", PotardMappingType::PiecewiseLinear, 0.25f, 0.5f},
                         Case{"StToFreq(2,3)", PotardMappingType::SemiToneToFreq, 2.0f, 3.0f},
                         Case{"Inverse(1,10)", PotardMappingType::Inverse, 1.0f, 10.0f},
                         Case{"MixerTime", PotardMappingType::MixerTime, 1.0f, 0.5f},
                         Case{"EnveloppeTime(3)", PotardMappingType::EnveloppeTime, 1.0f, 0.5f}})
    {
        const IPotardMapping* named = PotardMappingUtils::GetNamedMapping(c.tag);
        const IPotardMapping* direct = PotardMappingCache::GetInstance().GetMapping(c.kind, c.p, c.q);
        // Curves are compared by value, as the two lookups need not return the same object. The
        // inner positions matter because different curves can agree at 0 and 1.
        for (const float x : {0.0f, 0.3f, 0.7f, 1.0f})
            EXPECT_FLOAT_EQ(named->Map(x), direct->Map(x)) << c.tag << " at " << x;
        EXPECT_EQ(PotardMappingUtils::GetNamedMapping(c.tag), named) << "cached by its text";
    }
}

TEST(NamedPotardMapping, UnknownTypesAndBadRangesFail)
{
    struct Case
    {
        const char* tag;
        const char* message;
    };
    // "Foo(x)" shows that the numbers are checked before an unknown type is reported. "Exp (2)"
    // fails because the space stays part of the type. Plain "Inverse" gets the defaults 1 and 0.5
    // as its range, so its maximum lies below its minimum.
    for (const Case c : {Case{"Foo(2)", "Potard Mapping not found Foo(2)"},
                         Case{"Exp (2)", "Potard Mapping not found Exp (2)"},
                         // The type ends at the last parenthesis.
                         Case{"Exp((2)", "Potard Mapping not found Exp((2)"},
                         Case{"Foo(x)", "Not well formed mapping tag Foo(x)"},
                         Case{"Inverse", "Max value must be bigger than min value"},
                         Case{"Inverse(-1,1)", "Inverse Mapping range should not cross 0 value"}})
    {
        try
        {
            PotardMappingUtils::GetNamedMapping(c.tag);
            // Records the failure without leaving the test, so the remaining tags are still tried.
            ADD_FAILURE() << c.tag << " accepted";
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(NamedPotardMapping, SetsUpARecordFromAName)
{
    ParamMapping record;
    // Set beforehand so that the check below proves the call clears it.
    record.mInverted = true;
    // The one step count, 2, goes into both mSteps and mFineSteps.
    PotardMappingUtils::SetupMappingFromName(record, "Exp(3)", 2, 20.0f, 400.0f);
    EXPECT_EQ(record.mMapping, PotardMappingUtils::GetNamedMapping("Exp(3)"));
    EXPECT_EQ(record.mMin, 20.0f);
    EXPECT_EQ(record.mMax, 400.0f);
    EXPECT_EQ(record.mSteps, 2);
    EXPECT_EQ(record.mFineSteps, 2);
    EXPECT_FALSE(record.mInverted);

    // An unknown name fails and leaves the record as it was.
    try
    {
        // The steps and range differ from those stored, so a write made before the name lookup
        // fails would be noticed.
        PotardMappingUtils::SetupMappingFromName(record, "Nowhere", -1, 0.0f, 1.0f);
        ADD_FAILURE() << "an unknown name is refused";
    }
    catch (const Velkaro::CException& error)
    {
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix and allows more text after it.
        EXPECT_EQ(std::string(error.what()).rfind("Potard Mapping not found Nowhere", 0), 0u) << error.what();
    }
    EXPECT_EQ(record.mMin, 20.0f);
    EXPECT_EQ(record.mSteps, 2);
}

} // namespace
