/*
 * Checks how a parameter record converts one value between a normalised and a plain form, and how
 * records alike share one pooled shape. Small factories build the records, and the table tests
 * make a fresh one for each case so that no state passes between cases. The tests go from single
 * conversions through lazy caching, re-shaping and pooled shapes to block conversion, and end with
 * a fixture that adds input samples to the normalised value before mapping it. The pool's shape
 * count covers the whole process, so tests compare it with a count taken at their own start.
 */
#include "dsplib/framework/ModuleParameter.h"

#include "basictools/Exception.h"
#include "dsplib/framework/AudioBuffer.h"
#include "dsplib/framework/ProcessBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Velkaro::dsp
{
namespace
{

// NaN compares false with everything, itself included, so a clamp written with the wrong
// comparison lets it through. The cases that use it expect the low end of the range.
constexpr float kModuleParameterNaN = std::numeric_limits<float>::quiet_NaN();

// The constructor overloads are told apart by their arguments: a float in third place gives a
// discrete record of count values, start, start + step and so on. A negative step makes the range
// descend.
ModuleParameter Discrete(uint32_t count, float start, float step)
{
    return ModuleParameter("d", count, start, step);
}

// The bool in third place selects the mapped constructor. Cases that name one curve parameter set
// a and leave b at 0.5.
ModuleParameter Mapped(uint32_t kind, bool inverted, float min, float max, float a = 1.0f, float b = 0.5f)
{
    return ModuleParameter("m", kind, inverted, min, max, a, b);
}

// The expected exponential curve, worked out in double apart from the class under test. It runs
// from 0 at x = 0 to 1 at x = 1, and a must not be 0, which would divide 0 by 0. With a = 3, x =
// 0.5 gives about 0.182, so 20..20000 reads about 3665 at its middle.
double ExpShape(double x, double a)
{
    return (std::exp(a * x) - 1.0) / (std::exp(a) - 1.0);
}

struct ForwardCase
{
    const char* what;
    // A factory rather than a record, so the table can describe differently built records and each
    // case starts from a new one.
    std::function<ModuleParameter()> make;
    float normalized;
    float plain;
};

TEST(ModuleParameter, ConvertsNormalisedToPlainByKind)
{
    // A discrete record splits 0..1 into count equal parts and takes the part's index, held to
    // count - 1: with 5 values 0.19 * 5 = 0.95 gives index 0, 0.2 gives 1, and 1.0 gives 5, held
    // to 4. Identity is the one kind here that does not clamp. Inversion turns n into 1 - n before
    // the curve is applied, which is why the inverted exponential at 0.25 expects the shape at
    // 0.75.
    const ForwardCase cases[] = {
        {"discrete 5 from 0: start of range", [] { return Discrete(5, 0, 1); }, 0.0f, 0.0f},
        {"discrete 5 from 0: just below 1/5", [] { return Discrete(5, 0, 1); }, 0.19f, 0.0f},
        {"discrete 5 from 0: at 1/5", [] { return Discrete(5, 0, 1); }, 0.2f, 1.0f},
        {"discrete 5 from 0: just below 1", [] { return Discrete(5, 0, 1); }, 0.99f, 4.0f},
        {"discrete 5 from 0: at 1", [] { return Discrete(5, 0, 1); }, 1.0f, 4.0f},
        {"discrete 5 from 0: beyond 1", [] { return Discrete(5, 0, 1); }, 3.0f, 4.0f},
        {"discrete: below 0 stays on the range", [] { return Discrete(5, 0, 1); }, -0.5f, 0.0f},
        {"discrete: NaN stays on the range", [] { return Discrete(5, 0, 1); }, kModuleParameterNaN, 0.0f},
        {"discrete step 0.5 from 1", [] { return Discrete(4, 1, 0.5f); }, 0.6f, 2.0f},
        {"descending discrete: 0 gives the start", [] { return Discrete(3, 10, -2); }, 0.0f, 10.0f},
        {"descending discrete: middle", [] { return Discrete(3, 10, -2); }, 0.5f, 8.0f},
        {"descending discrete: 1 gives the far end", [] { return Discrete(3, 10, -2); }, 1.0f, 6.0f},
        {"identity passes above 1", [] { return Mapped(0, false, 0, 1); }, 1.5f, 1.5f},
        {"identity passes below 0", [] { return Mapped(0, false, 0, 1); }, -0.25f, -0.25f},
        {"linear 0..100", [] { return Mapped(1, false, 0, 100); }, 0.25f, 25.0f},
        {"inverted linear 0..100", [] { return Mapped(1, true, 0, 100); }, 0.25f, 75.0f},
        {"linear clamps above 1", [] { return Mapped(1, false, 0, 100); }, 1.5f, 100.0f},
        {"linear clamps NaN to the low end", [] { return Mapped(1, false, 0, 100); }, kModuleParameterNaN,
         0.0f},
        {"linear -1..1 centre", [] { return Mapped(1, false, -1, 1); }, 0.5f, 0.0f},
        {"exponential curve 3 over 20..20000", [] { return Mapped(4, false, 20, 20000, 3.0f); }, 0.5f,
         static_cast<float>(20.0 + 19980.0 * ExpShape(0.5, 3.0))},
        {"inverted exponential", [] { return Mapped(4, true, 20, 20000, 3.0f); }, 0.25f,
         static_cast<float>(20.0 + 19980.0 * ExpShape(0.75, 3.0))},
        {"reverse curve", [] { return Mapped(13, false, 0, 10); }, 0.2f, 8.0f},
    };
    for (const auto& c : cases)
    {
        const ModuleParameter record = c.make();
        // The tolerance grows with the expected value, as float error does: 0.001 at 0, about
        // 0.026 at 25.
        EXPECT_NEAR(record.NormalizedToPlain(c.normalized), c.plain, 1e-3f * (1.0f + std::fabs(c.plain)))
            << c.what;
    }
}

struct BackwardCase
{
    const char* what;
    std::function<ModuleParameter()> make;
    float plain;
    float normalized;
};

TEST(ModuleParameter, ConvertsPlainToNormalisedByKind)
{
    // Discrete values go back as k / (count - 1), not as the start of their part, so the first
    // value sits at 0 and the last at 1. It still converts forward to the same value: 3 of 5 gives
    // 0.75, and 0.75 * 5 = 3.75 has index 3. With one value that divisor would be 0, and the
    // result must be 0. A falling range works through signed differences: (2.5 - 10) / (0 - 10) =
    // 0.75.
    const BackwardCase cases[] = {
        {"discrete value 3 of 5", [] { return Discrete(5, 0, 1); }, 3.0f, 0.75f},
        {"discrete value k maps to k/(count-1)", [] { return Discrete(4, 1, 0.5f); }, 2.0f, 2.0f / 3.0f},
        {"descending discrete", [] { return Discrete(3, 10, -2); }, 8.0f, 0.5f},
        {"descending discrete far end", [] { return Discrete(3, 10, -2); }, 6.0f, 1.0f},
        {"one-value discrete range sits at 0", [] { return Discrete(1, 7, 1); }, 7.0f, 0.0f},
        {"identity unclamped", [] { return Mapped(0, false, 0, 1); }, 1.5f, 1.5f},
        {"linear", [] { return Mapped(1, false, 0, 100); }, 25.0f, 0.25f},
        {"linear clamps into the range", [] { return Mapped(1, false, 0, 100); }, 150.0f, 1.0f},
        {"linear clamps NaN to the low end", [] { return Mapped(1, false, 0, 100); }, kModuleParameterNaN,
         0.0f},
        {"inverted linear", [] { return Mapped(1, true, 0, 100); }, 75.0f, 0.25f},
        {"linear over a falling range", [] { return Mapped(1, false, 10, 0); }, 2.5f, 0.75f},
        {"linear -1..1 neutral", [] { return Mapped(1, false, -1, 1); }, 0.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        const ModuleParameter record = c.make();
        EXPECT_NEAR(record.PlainToNormalized(c.plain), c.normalized, 1e-5f) << c.what;
    }
}

// Goes forward and back through each listed kind, so a curve and its inverse that disagree show up
// without the curve's formula being written here. Identity and discrete records are left out; a
// discrete one would return the same normalised value for a whole part of the range.
TEST(ModuleParameter, MappedKindsRoundTripThroughTheirInverse)
{
    const struct
    {
        uint32_t kind;
        float a;
        bool inverted;
    } cases[] = {{1, 1, false}, {2, 3, false}, {3, 2, false}, {4, 5, false},
                 {4, 5, true},  {5, 4, false}, {6, 2, false}, {13, 1, false}};
    for (const auto& c : cases)
    {
        const ModuleParameter record = Mapped(c.kind, c.inverted, 100, 5000, c.a);
        // Keeps off 0 and 1, where clamping to the range ends could hide a wrong inverse.
        for (float n = 0.05f; n < 1.0f; n += 0.1f)
            EXPECT_NEAR(record.PlainToNormalized(record.NormalizedToPlain(n)), n, 2e-4f)
                << "kind " << c.kind << " inverted " << c.inverted << " n " << n;
    }
}

// Setting one form marks the other stale; the getter of a stale form converts it, stores the
// result and makes the state valid. The state must therefore be read before the getter, since the
// getter changes it.
TEST(ModuleParameter, ConvertsLazilyAndStoresWhatItComputed)
{
    ModuleParameter record = Mapped(1, false, 0, 10);
    record.SetNormalizedValue(0.3f);
    EXPECT_EQ(record.GetState(), ModuleParameter::kStatePlainStale);
    EXPECT_FLOAT_EQ(record.GetPlainValue(), 3.0f);
    EXPECT_EQ(record.GetState(), ModuleParameter::kStateValid);

    record.SetPlainValue(8.0f);
    EXPECT_EQ(record.GetState(), ModuleParameter::kStateNormalizedStale);
    // The plain form is current: reading it converts nothing.
    EXPECT_FLOAT_EQ(record.GetPlainValue(), 8.0f);
    EXPECT_EQ(record.GetState(), ModuleParameter::kStateNormalizedStale);
    EXPECT_FLOAT_EQ(record.GetNormalizedValue(), 0.8f);
    EXPECT_EQ(record.GetState(), ModuleParameter::kStateValid);
}

// Setting a plain value does not clamp it. Over -40..40 the 55 reads back whole, while its
// normalised form is clamped to 1.
TEST(ModuleParameter, AValueSetOutsideTheMappedRangeIsKeptUntilRead)
{
    ModuleParameter record = Mapped(1, false, -40, 40);
    record.SetPlainValue(55.0f);
    EXPECT_FLOAT_EQ(record.GetPlainValue(), 55.0f);
    EXPECT_FLOAT_EQ(record.GetNormalizedValue(), 1.0f);
}

// Whatever the mapping, a fresh or re-shaped record's plain value is the one
// its normalised value maps to: what the host reads back is what the DSP uses.
TEST(ModuleParameter, FreshAndReshapedRecordsAgreeInBothForms)
{
    // A new or re-shaped record has normalised value 0, so its plain value is whatever 0 maps to,
    // not always the low end: 100 for inverted 0..100, 10 for the descending discrete one.
    // Identity over -1..1 starts at 0, because 0 passes through unchanged.
    const struct
    {
        const char* what;
        std::function<ModuleParameter()> make;
        float plain;
    } cases[] = {
        {"linear", [] { return Mapped(1, false, 2, 9); }, 2.0f},
        {"inverted linear starts at its top", [] { return Mapped(1, true, 0, 100); }, 100.0f},
        {"descending discrete starts at its start", [] { return Discrete(3, 10, -2); }, 10.0f},
        {"ascending discrete", [] { return Discrete(5, 1, 1); }, 1.0f},
        {"identity with a shifted range", [] { return Mapped(0, false, -1, 1); }, 0.0f},
        {"re-shaped to inverted",
         []
         {
             // The 0.4 must not outlive the new mapping. The normalised value goes back to 0,
             // which inverted over -60..0 is the top end, 0.
             ModuleParameter r = Mapped(1, false, 0, 1);
             r.SetPlainValue(0.4f);
             r.SetMapping(1, true, -60, 0);
             return r;
         },
         0.0f},
        {"re-shaped to descending discrete",
         []
         {
             // The earlier 0.7 is dropped in the same way, and the record starts at the first
             // discrete value, 3.
             ModuleParameter r = Mapped(1, false, 0, 1);
             r.SetNormalizedValue(0.7f);
             r.SetDiscrete(4, 3, -1);
             return r;
         },
         3.0f},
    };
    for (const auto& c : cases)
    {
        ModuleParameter record = c.make();
        // Checked before any getter runs, since reading a stale form would itself make the state
        // valid.
        EXPECT_EQ(record.GetState(), ModuleParameter::kStateValid) << c.what;
        EXPECT_FLOAT_EQ(record.GetNormalizedValue(), 0.0f) << c.what;
        EXPECT_FLOAT_EQ(record.GetPlainValue(), c.plain) << c.what;
        EXPECT_FLOAT_EQ(record.GetPlainValue(), record.NormalizedToPlain(record.GetNormalizedValue()))
            << c.what;
    }
}

// Low and high are in numeric order, whichever end the record starts from. Three values from 10 by
// -2 are 10, 8 and 6, so the low end is the last value; five from 2 by 0.5 end at 2 + 4 * 0.5 = 4.
TEST(ModuleParameter, DiscreteRangeEndsFollowTheStepDirection)
{
    const ModuleParameter up = Discrete(5, 2, 0.5f);
    EXPECT_FLOAT_EQ(up.GetLow(), 2.0f);
    EXPECT_FLOAT_EQ(up.GetHigh(), 4.0f);
    const ModuleParameter down = Discrete(3, 10, -2);
    EXPECT_FLOAT_EQ(down.GetLow(), 6.0f);
    EXPECT_FLOAT_EQ(down.GetHigh(), 10.0f);
    EXPECT_EQ(down.GetKind(), ModuleParameter::kDiscrete);
}

// A record given just a name is already complete: it has a mapping function and can convert. The
// record reports 2 steps while its mapping holds -1, so the two step counts are not
// interchangeable.
TEST(ModuleParameter, DefaultRecordIsIdentityOverTheUnitRange)
{
    ModuleParameter record("Gain");
    EXPECT_EQ(record.GetName(), "Gain");
    EXPECT_EQ(record.GetKind(), ModuleParameter::kIdentity);
    EXPECT_FALSE(record.IsInverted());
    EXPECT_FLOAT_EQ(record.GetLow(), 0.0f);
    EXPECT_FLOAT_EQ(record.GetHigh(), 1.0f);
    EXPECT_FLOAT_EQ(record.GetStepCount(), 2.0f);
    EXPECT_FLOAT_EQ(record.GetStep(), 1.0f);
    EXPECT_NE(record.GetMapping().mMapping, nullptr);
    EXPECT_EQ(record.GetMapping().mSteps, -1);
    EXPECT_FLOAT_EQ(record.GetPlainValue(), 0.0f);
}

// An unknown kind is refused both by the constructor and by SetMapping. The second part sets a
// known state first, so that it can tell whether a refused change altered the record.
TEST(ModuleParameter, UnknownMappingKindThrowsTheMappingsException)
{
    EXPECT_THROW(Mapped(17, false, 0, 1), CException);
    ModuleParameter record = Mapped(1, false, 0, 10);
    record.SetPlainValue(5.0f);
    try
    {
        record.SetMapping(40, false, 0, 100);
        FAIL() << "no exception";
    }
    catch (const CException& e)
    {
        // Finding the text at position 0 is a prefix test, so the message may go on after the
        // phrase.
        EXPECT_EQ(std::string(e.what()).rfind("Potard Mapping not found.", 0), 0u) << e.what();
    }
    // The failed set-up left the record as it was.
    EXPECT_EQ(record.GetKind(), 1u);
    // Both the range and the value would differ if the new range had been stored, or the value
    // reset, before the kind was looked up.
    EXPECT_FLOAT_EQ(record.GetHigh(), 10.0f);
    EXPECT_FLOAT_EQ(record.GetPlainValue(), 5.0f);
}

// The kind reads as kExplicitMapping even though the mapping came from a record of kind 4; the
// range, curve and direction come along with the mapping. Half way along 50..500 with a = 2 is
// about 171.
TEST(ModuleParameter, ExplicitMappingTakesItsRangeAndDirection)
{
    const ModuleParameter shaped = Mapped(4, false, 50, 500, 2.0f);
    MappingTools::ParamMapping mapping = shaped.GetMapping();
    ModuleParameter record("x");
    record.SetExplicitMapping(mapping);
    EXPECT_EQ(record.GetKind(), ModuleParameter::kExplicitMapping);
    EXPECT_FLOAT_EQ(record.GetLow(), 50.0f);
    EXPECT_FLOAT_EQ(record.GetHigh(), 500.0f);
    EXPECT_NEAR(record.NormalizedToPlain(0.5f), 50.0 + 450.0 * ExpShape(0.5, 2.0), 1e-2);

    // With the direction turned, the normalised value 0 that the set-up leaves behind reads as the
    // top end, 500.
    mapping.mInverted = true;
    record.SetExplicitMapping(mapping);
    EXPECT_TRUE(record.IsInverted());
    EXPECT_FLOAT_EQ(record.GetPlainValue(), 500.0f);
}

// Records alike share one shape of the process; a record re-shaped in any
// way takes another and leaves its former twin as it was.
TEST(ModuleParameter, RecordsAlikeShareOneShapeAndAReshapedRecordItsOwn)
{
    struct Case
    {
        const char* name;
        std::function<void(ModuleParameter&)> reshape;
    };
    // Each entry changes one thing that belongs to a shape. The name is one of them, and so is the
    // kind: the explicit entry puts back the record's own mapping and must still get another
    // shape. Since -0 == 0 is true for floats, telling those two apart takes more than an == on
    // the range.
    const Case cases[] = {
        {"renamed", [](ModuleParameter& r) { r.SetName("other"); }},
        {"another range", [](ModuleParameter& r) { r.SetMapping(1, false, 0.0f, 11.0f); }},
        {"inverted", [](ModuleParameter& r) { r.SetMapping(1, true, 0.0f, 10.0f); }},
        {"another curve", [](ModuleParameter& r) { r.SetMapping(4, false, 0.0f, 10.0f, 2.0f); }},
        // -0 and 0 give different texts and plain values below the range.
        {"negative zero", [](ModuleParameter& r) { r.SetMapping(1, false, -0.0f, 10.0f); }},
        {"discrete", [](ModuleParameter& r) { r.SetDiscrete(11, 0.0f, 1.0f); }},
        {"explicit", [](ModuleParameter& r) { r.SetExplicitMapping(r.GetMapping()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleParameter a("shared", 1, false, 0.0f, 10.0f);
        ModuleParameter b("shared", 1, false, 0.0f, 10.0f);
        const ModuleParameter copy = a;
        // Compares addresses: sharing means one and the same shape object, not two equal ones.
        EXPECT_EQ(&a.GetShape(), &b.GetShape());
        EXPECT_EQ(&a.GetShape(), &copy.GetShape());
        // Until here b uses the same shape as a and copy. A re-shape that wrote into that shape
        // instead of taking another would change a too, which the checks below would catch.
        c.reshape(b);
        EXPECT_NE(&a.GetShape(), &b.GetShape());
        EXPECT_EQ(a.GetName(), "shared");
        EXPECT_EQ(a.GetKind(), 1u);
        EXPECT_FALSE(a.IsInverted());
        EXPECT_FLOAT_EQ(a.NormalizedToPlain(0.5f), 5.0f);
        // Shaped back, it shares again.
        ModuleParameter again("shared", 1, false, 0.0f, 10.0f);
        EXPECT_EQ(&again.GetShape(), &a.GetShape());
    }
}

TEST(ModuleParameter, TheLastRecordOfAShapeFreesIt)
{
    // Records elsewhere in the process may hold shapes, so only the difference from this count
    // says anything.
    const std::size_t before = ModuleParameter::SharedShapeCount();
    {
        // Four copies of one record hold one shape, and the record added next brings the second,
        // hence before + 2.
        std::vector<ModuleParameter> records(4, ModuleParameter("only these", 1, false, -3.0f, 3.0f));
        records.emplace_back("only these too");
        EXPECT_EQ(ModuleParameter::SharedShapeCount(), before + 2);
        // Leaves one record of each name. A shape must last until its last record goes, so the
        // count stays the same.
        records.erase(records.begin(), records.begin() + 3);
        EXPECT_EQ(ModuleParameter::SharedShapeCount(), before + 2);
    }
    EXPECT_EQ(ModuleParameter::SharedShapeCount(), before);
}

// A later round's records hold the shape the pool gives for their value,
// whether or not they were made as the first round's were.
TEST(ModuleParameterShapeRounds, ALaterRoundsRecordsHoldTheShapesOfTheirOwnValues)
{
    using Maker = std::function<ModuleParameter()>;
    const Maker kick = [] { return ModuleParameter("kick", 1, false, 0.0f, 10.0f); };
    const Maker snare = [] { return ModuleParameter("snare", 5, 2.0f, 0.5f); };
    const Maker hat = [] { return ModuleParameter("hat"); };
    const Maker renamed = []
    {
        ModuleParameter record("kick", 1, false, 0.0f, 10.0f);
        record.SetName("tom");
        return record;
    };
    const Maker reshaped = []
    {
        ModuleParameter record("snare", 5, 2.0f, 0.5f);
        record.SetMapping(1, true, -1.0f, 1.0f);
        return record;
    };
    const Maker otherRange = [] { return ModuleParameter("kick", 1, false, 0.0f, 11.0f); };
    // The rounds after the first run these makers in order. The lists cover the same order, a
    // changed value, a shift in position, and fewer or more records than the first round made.
    struct Case
    {
        const char* what;
        std::vector<Maker> later;
    };
    const Case cases[] = {
        {"made as the first round", {kick, snare, hat}},
        {"one range differs", {otherRange, snare, hat}},
        {"one renamed after it was made", {kick, renamed, hat}},
        {"one reshaped after it was made", {kick, reshaped, hat}},
        {"one more at the start", {hat, kick, snare, hat}},
        {"one fewer", {kick, hat}},
        {"more than the first round", {kick, snare, hat, kick, otherRange}},
    };
    const std::vector<Maker> first = {kick, snare, hat};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared outside the block below, so the records outlive the rounds object and must keep
        // their shapes without it.
        std::vector<ModuleParameter> made;
        {
            ModuleParameter::ShapeRounds rounds;
            // Round 0 uses the first list, rounds 1 and 2 the later one. The second later round
            // shows that matching starts again from the beginning and not from where round 1
            // ended.
            for (std::size_t round = 0; round < 3; ++round)
            {
                rounds.StartRound(round);
                for (const Maker& make : round == 0 ? first : c.later)
                    made.push_back(make());
            }
        }
        // The same records in the same order, made with no rounds active. The earlier ones are
        // still alive, so the pool must give each of these the very shape its counterpart holds.
        std::vector<ModuleParameter> alone;
        for (const Maker& make : first)
            alone.push_back(make());
        for (int round = 0; round < 2; ++round)
            for (const Maker& make : c.later)
                alone.push_back(make());
        // Fatal, because the loop below indexes both lists with one counter.
        ASSERT_EQ(made.size(), alone.size());
        for (std::size_t i = 0; i < made.size(); ++i)
        {
            EXPECT_EQ(&made[i].GetShape(), &alone[i].GetShape()) << i << " " << alone[i].GetName();
            EXPECT_EQ(made[i].GetName(), alone[i].GetName()) << i;
            EXPECT_EQ(made[i].NormalizedToPlain(0.7f), alone[i].NormalizedToPlain(0.7f)) << i;
        }
    }
}

// Rounds within a later round of others (a cloner among the clones of
// another) leave the outer ones matching where they were.
TEST(ModuleParameterShapeRounds, InnerRoundsLeaveTheOuterOnesInStep)
{
    // Each outer round makes four records: outer a, inner twice, outer b. Outer b comes after the
    // inner rounds have ended, so it shows whether the outer rounds took up their place again.
    std::vector<ModuleParameter> made;
    ModuleParameter::ShapeRounds outer;
    for (std::size_t round = 0; round < 2; ++round)
    {
        outer.StartRound(round);
        made.emplace_back("outer a", 1, false, 0.0f, 2.0f);
        {
            ModuleParameter::ShapeRounds inner;
            for (std::size_t innerRound = 0; innerRound < 2; ++innerRound)
            {
                inner.StartRound(innerRound);
                made.emplace_back("inner", 3, 0.0f, 1.0f);
            }
        }
        made.emplace_back("outer b", 1, false, 0.0f, 4.0f);
    }
    const ModuleParameter outerA("outer a", 1, false, 0.0f, 2.0f);
    const ModuleParameter inner("inner", 3, 0.0f, 1.0f);
    const ModuleParameter outerB("outer b", 1, false, 0.0f, 4.0f);
    // The order within one outer round. With two rounds, i % 4 picks the entry: record 5 is an
    // inner one, and record 7 is outer b.
    const ModuleParameter* expected[] = {&outerA, &inner, &inner, &outerB};
    ASSERT_EQ(made.size(), 8u);
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(&made[i].GetShape(), &expected[i % 4]->GetShape()) << i;
}

// The rounds hold the first round's shapes while they live and no longer.
TEST(ModuleParameterShapeRounds, TheFirstRoundsShapesGoWithTheRoundsOrTheirLastRecord)
{
    const std::size_t before = ModuleParameter::SharedShapeCount();
    std::vector<ModuleParameter> kept;
    {
        ModuleParameter::ShapeRounds rounds;
        rounds.StartRound(0);
        {
            // Its record is gone at the end of this block, so from then on nothing but the rounds
            // keeps its shape in the pool.
            const ModuleParameter gone("made and dropped", 1, false, 0.0f, 3.0f);
        }
        kept.emplace_back("kept", 1, false, 0.0f, 3.0f);
        rounds.StartRound(1);
        kept.emplace_back("made and dropped", 1, false, 0.0f, 3.0f);
        // Dropped before the count is taken, so that no record holds this shape and the two
        // counted are the kept one and the one held by the rounds.
        kept.pop_back();
        EXPECT_EQ(ModuleParameter::SharedShapeCount(), before + 2) << "the rounds let a shape go early";
    }
    // With the rounds gone, the shape without a record goes as well, and the one still in kept
    // stays.
    EXPECT_EQ(ModuleParameter::SharedShapeCount(), before + 1);
    kept.clear();
    EXPECT_EQ(ModuleParameter::SharedShapeCount(), before);
}

// Converting a block must agree with converting its samples one by one. The records cover
// identity, inverted, curved and discrete forms, since a block routine could go wrong in one of
// them alone.
TEST(ModuleParameter, BlockConversionMatchesTheSingleConversion)
{
    const std::function<ModuleParameter()> makers[] = {
        [] { return Mapped(0, false, 0, 1); },
        [] { return Mapped(1, false, -3, 7); },
        [] { return Mapped(1, true, 0, 100); },
        [] { return Mapped(4, false, 20, 20000, 4.0f); },
        [] { return Mapped(5, false, -1, 1, 3.0f); },
        [] { return Mapped(2, true, 0, 1, 3.0f); },
        [] { return Discrete(7, 0, 1); },
        [] { return Discrete(3, 10, -2); },
    };
    std::vector<float> source;
    // Sixteen values from -0.1 to 1.1, so both ends lie outside 0..1 and the clamping, or for
    // identity the lack of it, is compared too.
    for (int i = 0; i < 16; ++i)
        source.push_back(-0.1f + 0.08f * static_cast<float>(i));
    for (std::size_t m = 0; m < std::size(makers); ++m)
    {
        const ModuleParameter record = makers[m]();
        std::vector<float> block(source.size());
        record.NormalizedBlockToPlain(block.data(), source.data(), static_cast<uint32_t>(source.size()));
        for (std::size_t i = 0; i < source.size(); ++i)
        {
            const float expected = record.NormalizedToPlain(source[i]);
            EXPECT_NEAR(block[i], expected, 1e-4f * (1.0f + std::fabs(expected)))
                << "maker " << m << " i " << i;
        }
        // In place gives the same.
        std::vector<float> inPlace = source;
        // Source and destination are the same array here, so no sample may be overwritten before
        // it has been read. The match is exact, as both runs do the same conversion.
        record.NormalizedBlockToPlain(inPlace.data(), inPlace.data(), static_cast<uint32_t>(inPlace.size()));
        EXPECT_EQ(inPlace, block) << "maker " << m;
    }
}

// Gives each modulation test a block of three inputs with eight frames and a linear record over
// 0..10 at its middle. Without modulation the record reads 5, and an offset of 0.1 moves the plain
// value by 1.
class ModulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mBuffers.Resize(3, 8);
        // The block points at the channels owned by mBuffers, so samples written later through
        // Fill are seen without setting the block up again.
        mBlock.mInputs = mBuffers.GetChannels();
        mBlock.mNumInputs = 3;
        mBlock.mNumFrames = 8;
        mRecord.SetNormalizedValue(0.5f);
    }

    // Writes from the first sample on and leaves the rest of the channel as it was. It does not
    // mark the channel connected, and it does not check the length, so pass no more than the eight
    // values a channel holds.
    void Fill(uint32_t channel, std::initializer_list<float> values)
    {
        float* data = mBuffers.GetChannel(channel);
        uint32_t i = 0;
        for (float v : values)
            data[i++] = v;
    }

    AudioBuffer mBuffers;
    ProcessBlock mBlock;
    ModuleParameter mRecord{"Cutoff", 1, false, 0.0f, 10.0f};
};

// Were the samples used, the results would be 8 and 0.8; the connected mark decides, not the
// content.
TEST_F(ModulationTest, AnInputWithAZeroMarkerIsIgnoredEvenWhenItCarriesSamples)
{
    Fill(1, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f});
    EXPECT_FLOAT_EQ(mRecord.GetModulatedValue(mBlock, 1), 5.0f);
    EXPECT_FLOAT_EQ(mRecord.GetModulatedNormalizedValue(mBlock, 1), 0.5f);
}

// The offset is added in normalised form and the sum is clamped before mapping: 0.5 + 0.3 gives 8,
// 0.5 + 0.9 stops at 1 and gives 10, and 0.5 - 0.9 stops at 0.
TEST_F(ModulationTest, AConnectedInputOffsetsTheNormalisedValue)
{
    Fill(1, {0.3f});
    mBuffers.SetConnected(1, true);
    EXPECT_FLOAT_EQ(mRecord.GetModulatedValue(mBlock, 1), 8.0f);
    EXPECT_FLOAT_EQ(mRecord.GetModulatedNormalizedValue(mBlock, 1), 0.8f);
    // The cached plain value is untouched by modulation.
    EXPECT_FLOAT_EQ(mRecord.GetPlainValue(), 5.0f);
    Fill(1, {0.9f});
    EXPECT_FLOAT_EQ(mRecord.GetModulatedValue(mBlock, 1), 10.0f);
    Fill(1, {-0.9f});
    EXPECT_FLOAT_EQ(mRecord.GetModulatedNormalizedValue(mBlock, 1), 0.0f);
}

// Input 2 stays marked connected throughout. It is first put out of reach by a count of 2, which
// leaves inputs 0 and 1, and later by a null channel pointer; both must read as the unmodulated 5.
TEST_F(ModulationTest, InputsBeyondTheCountOrNullAreNotConnected)
{
    mBuffers.SetConnected(2, true);
    Fill(2, {0.2f});
    mBlock.mNumInputs = 2;
    EXPECT_FLOAT_EQ(mRecord.GetModulatedValue(mBlock, 2), 5.0f);
    mBlock.mNumInputs = 3;
    EXPECT_FLOAT_EQ(mRecord.GetModulatedValue(mBlock, 2), 7.0f);
    float* table[3] = {mBuffers.GetChannel(0), mBuffers.GetChannel(1), nullptr};
    mBlock.mInputs = table;
    EXPECT_FLOAT_EQ(mRecord.GetModulatedValue(mBlock, 2), 5.0f);
    EXPECT_FLOAT_EQ(mRecord.GetModulatedValue(mBlock, 7), 5.0f);
}

TEST_F(ModulationTest, BlockModulationMapsEverySample)
{
    alignas(16) float out[8];
    // No input is connected yet, and the whole block must still be written with the unmodulated
    // value.
    mRecord.GetModulatedValueBlock(mBlock, 0, out);
    for (float v : out)
        EXPECT_FLOAT_EQ(v, 5.0f);

    Fill(0, {0.0f, 0.1f, -0.1f, 0.25f, 0.5f, 0.75f, -0.6f, 0.05f});
    mBuffers.SetConnected(0, true);
    mRecord.GetModulatedValueBlock(mBlock, 0, out);
    // Each sample is offset and clamped by itself: 0.5 + 0.25 gives 7.5, 0.5 + 0.75 stops at 10
    // and 0.5 - 0.6 stops at 0.
    const float expected[8] = {5.0f, 6.0f, 4.0f, 7.5f, 10.0f, 10.0f, 0.0f, 5.5f};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-5f) << i;
}

TEST_F(ModulationTest, ApplyModulationBringsAStaleNormalisedValueUpToDateFirst)
{
    // Plain 2 leaves the old normalised 0.5 stale. The right base is 0.2, so an offset of 0.1
    // gives 3; working from the stale 0.5 would give 6.
    mRecord.SetPlainValue(2.0f);
    EXPECT_FLOAT_EQ(mRecord.ApplyModulation(0.1f), 3.0f);
    EXPECT_FLOAT_EQ(mRecord.ApplyModulation(kModuleParameterNaN), 0.0f);
}

TEST_F(ModulationTest, ARepeatedModulationFollowsAReshapeOfTheRecord)
{
    // The same offset over the same knob position twice, with the range
    // changed in between: the second read maps through the new range.
    mRecord.SetNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(mRecord.ApplyModulation(0.25f), 5.0f);
    // Re-shaping sets the normalised value back to 0, so each step sets 0.25 again to repeat the
    // same sum of 0.5. That sum reads 50 here, then 3 as index 2 of the discrete values 1 to 4,
    // then 5 when inverted.
    mRecord.SetMapping(1, false, 0.0f, 100.0f);
    mRecord.SetNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(mRecord.ApplyModulation(0.25f), 50.0f);
    mRecord.SetDiscrete(4, 1.0f, 1.0f);
    mRecord.SetNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(mRecord.ApplyModulation(0.25f), 3.0f);
    mRecord.SetMapping(1, true, 0.0f, 10.0f);
    mRecord.SetNormalizedValue(0.25f);
    EXPECT_FLOAT_EQ(mRecord.ApplyModulation(0.25f), 5.0f);
    // Now the position changes and the offset does not: 0.5 + 0.25 = 0.75, which inverted over
    // 0..10 is 2.5.
    mRecord.SetNormalizedValue(0.5f);
    EXPECT_FLOAT_EQ(mRecord.ApplyModulation(0.25f), 2.5f);
}

} // namespace
} // namespace Velkaro::dsp
