#include "actions/ActionsFixture.h"
#include "actions/PartSlotInstrument.h"

#include "wrapperlib/src/actions/PolyLimiter.h"

#include <gtest/gtest.h>

namespace
{

using Velkaro::Testing::ActionsFixture;
using Velkaro::WrapperLib::PolyLimiter;
using namespace Velkaro::Testing::PartSlotIds;

// Instrument 53 is this product ("Tavorin"); its name comes from the table.
const std::string kLimiter = R"(<poly_limiter slot_id="1">
  <instrument name="Tavorin" max_voices="8" poly_param="Polyphony" unison_param="Unison" unison_on_param="UnisonOn"/>
</poly_limiter>)";

class PolyLimiterTest : public ::testing::Test, public ActionsFixture
{
protected:
    PolyLimiterTest()
    {
        Controller().CreateAndAddAllParameters(1, Velkaro::Testing::PartSlotInstrumentIndex());
        Controller().GetSlot(1).mInstrumentId = 53;
    }
    PolyLimiter* Limiter() { return Controller().GetSlotActions(1).mPolyLimiter.get(); }
};

// Counts the limiter's own writes of one parameter.
class OwnWrites : public Velkaro::WrapperLib::IParamListener
{
public:
    explicit OwnWrites(std::int32_t origin) : mOrigin(origin) {}
    void ParamChanged(std::uint32_t, const Velkaro::WrapperLib::ParamValue& value,
                      std::int32_t origin) override
    {
        if (origin == mOrigin)
            mWritten.push_back(value.GetFloat());
    }
    std::vector<float> mWritten;

private:
    std::int32_t mOrigin;
};

TEST_F(PolyLimiterTest, KeepsPolyphonyTimesUnisonWithinTheMaximum)
{
    ASSERT_EQ(BuildPartSlot(kLimiter), "");
    ASSERT_NE(Limiter(), nullptr);
    Limiter()->SetInstrument(53);
    OwnWrites writes(Limiter()->GetOwnOrigin());
    Controller().FindParameter(kPolyphony)->AddListener(&writes);
    struct Case
    {
        float polyphony;
        float unison;
        float unisonOn;
        float limited;
        bool written; // the limiter wrote during the three changes
    };
    // Items: polyphony 1 2 4 8 16, unison 1 2 4; at most 8 voices.
    const Case cases[] = {
        {0.75f, 0.5f, 1.0f, 0.5f, true},   // 8 voices x 2: item 2 (4 voices) is the highest that fits
        {0.75f, 0.5f, 1.0f, 0.5f, false},  // the same again: nothing changes, nothing is written
        {0.75f, 0.5f, 0.4f, 0.75f, true},  // a unison switch below one half is off
        {0.75f, 0.5f, 0.5f, 0.5f, true},   // from one half on it is on
        {0.75f, 0.5f, 0.0f, 0.75f, true},  // unison off: 8 x 1 fits, the chosen 8 voices come back
        {1.0f, 1.0f, 1.0f, 0.25f, true},   // 16 x 4: only 2 voices fit
        {0.25f, 1.0f, 1.0f, 0.25f, false}, // 2 x 4 fits and is what was allowed already
    };
    for (const auto& c : cases)
    {
        writes.mWritten.clear();
        Set(kUnisonOn, c.unisonOn);
        Set(kUnison, c.unison);
        Set(kPolyphony, c.polyphony);
        const std::string what =
            std::to_string(c.polyphony) + " " + std::to_string(c.unison) + " " + std::to_string(c.unisonOn);
        // The parameter keeps the musician's choice; the limit is what goes to the engine.
        EXPECT_FLOAT_EQ(Value(kPolyphony), c.polyphony) << what;
        EXPECT_FLOAT_EQ(Limiter()->GetLimitedValue(), c.limited) << what;
        // A new limit writes the chosen value again, so it goes out limited.
        EXPECT_EQ(!writes.mWritten.empty(), c.written) << what;
    }
    Controller().FindParameter(kPolyphony)->RemoveListener(&writes);
}

TEST_F(PolyLimiterTest, WithoutAMaximumTheLimitFollowsThePolyphony)
{
    ASSERT_EQ(
        BuildPartSlot(
            R"(<poly_limiter slot_id="1"><instrument name="Tavorin" poly_param="Polyphony"/></poly_limiter>)"),
        "");
    Limiter()->SetInstrument(53);
    for (const float polyphony : {1.0f, 0.25f, 0.5f})
    {
        Set(kPolyphony, polyphony);
        EXPECT_FLOAT_EQ(Limiter()->GetLimitedValue(), polyphony);
        EXPECT_FLOAT_EQ(Value(kPolyphony), polyphony);
    }
}

TEST_F(PolyLimiterTest, APolyphonyParameterThatIsNotDiscreteStaysUnbound)
{
    ASSERT_EQ(
        BuildPartSlot(
            R"(<poly_limiter slot_id="1"><instrument name="Tavorin" max_voices="8" poly_param="Level"/></poly_limiter>)"),
        "");
    Limiter()->SetInstrument(53);
    EXPECT_FALSE(Limiter()->GetPolyParam().has_value());
    EXPECT_FALSE(Controller().FindParameter(kLevel)->HasListener(Limiter()));
    EXPECT_TRUE(Logged("parameters", "error", "Polyphony parameter Level in slot 1 should be discrete"));
}

TEST_F(PolyLimiterTest, WritesTheReservedLimitForAnInstrumentWithoutPolyphony)
{
    ASSERT_EQ(BuildPartSlot(
                  R"(<poly_limiter slot_id="1"><instrument name="Tavorin" max_voices="32"/></poly_limiter>)"),
              "");
    Limiter()->SetInstrument(53);
    EXPECT_FLOAT_EQ(Value(kPolyLimiter), 0.0625f);
    // An instrument the table does not list has no limit: 0, not the last one.
    Limiter()->SetInstrument(7);
    EXPECT_FLOAT_EQ(Value(kPolyLimiter), 0.0f);
    Set(kPolyLimiter, 0.5f);
    Limiter()->SetInstrument(0);
    EXPECT_FLOAT_EQ(Value(kPolyLimiter), 0.5f) << "instrument 0 writes nothing";
}

TEST_F(PolyLimiterTest, IgnoresItsOwnWritesAndLeavesNoListenerBehind)
{
    ASSERT_EQ(BuildPartSlot(kLimiter), "");
    Limiter()->SetInstrument(53);
    auto* polyphony = Controller().FindParameter(kPolyphony);
    ASSERT_TRUE(polyphony->HasListener(Limiter()));
    Set(kUnison, 1.0f);
    Set(kPolyphony, 1.0f, static_cast<std::uint32_t>(Limiter()->GetOwnOrigin()));
    EXPECT_FLOAT_EQ(Value(kPolyphony), 1.0f) << "a write with the limiter's own origin is not limited";

    Limiter()->SetInstrument(0);
    for (const std::uint32_t id : {kPolyphony, kUnison, kUnisonOn})
        EXPECT_FALSE(Controller().FindParameter(id)->HasListener(Limiter())) << id;
    Limiter()->SetInstrument(53);
    Controller().GetSlotActions(1).mPolyLimiter.reset();
    for (const std::uint32_t id : {kPolyphony, kUnison, kUnisonOn})
        EXPECT_FALSE(Controller().FindParameter(id)->HasListeners()) << id;
}

TEST_F(PolyLimiterTest, KeepsTheFirstLimiterOfASlotAndRefusesBadElements)
{
    ASSERT_EQ(BuildPartSlot(kLimiter + std::string(R"(<poly_limiter slot_id="1"/>)")), "");
    ASSERT_NE(Limiter(), nullptr);
    EXPECT_EQ(Limiter()->GetInstrumentTable().size(), 1u);

    struct Case
    {
        const char* body;
        const char* expected;
    };
    const Case cases[] = {
        {R"(<poly_limiter slot_id="3"/>)", "poly_limiter: slot_id 3 out of range (0 to 2)"},
        {R"(<poly_limiter><instrument name="Nope"/></poly_limiter>)",
         "poly_limiter: Unknown instrument \"Nope\"."},
        {R"(<poly_limiter><instrument/></poly_limiter>)", "Attribute (name) required not defined"},
    };
    for (const auto& c : cases)
    {
        const std::string error = BuildPartSlot(c.body);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.body << "\n gave: " << error;
    }
}

TEST(PolyLimiterItems, ReadsLeadingNumbersOrTheProcessorValue)
{
    EXPECT_EQ(PolyLimiter::ItemNumbers({"8 voices", "Off", "-2", "99999999999"}, {0, 0, 0, 4}),
              (std::vector<std::int32_t>{8, 1, -2, 5}));
}

} // namespace
