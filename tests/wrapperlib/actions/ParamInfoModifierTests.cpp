/*
 * Checks the action that gives a destination parameter another name, unit, range and default when
 * a discrete source changes. After a good build from XML, a test writes the source Wave with Set,
 * which runs the action, and reads the outcome through the destination's interface and its
 * descriptor. Wave has four items, Saw, Square, Triangle and Noise, at 0, 1/3, 2/3 and 1, and the
 * children pair with them by position. Since a descriptor outlives the test that changes it, the
 * fixture class keeps a copy of Cutoff's.
 */
#include "actions/ActionsFixture.h"

#include "wrapperlib/src/actions/ParamInfoModifier.h"

#include <gtest/gtest.h>

#include "tests/support/CommaLocale.h"

namespace
{

using Velkaro::Testing::ActionsFixture;
using Velkaro::Testing::FixtureIds;
using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParamInfoModifier;

// Every item k of n, written as k / (n - 1) in single precision, chooses
// child k; values between items choose the lower one.
TEST(ParamInfoModifierChoice, ChoosesTheWrittenItemForEveryCountBelow300)
{
    for (std::size_t n = 1; n < 300; ++n)
        for (std::size_t k = 0; k < n; ++k)
        {
            // A single item would divide 0 by 0 and give NaN, for which ChooseChild answers -1, so
            // the only item is written as 0.
            const float v = n == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(n - 1);
            ASSERT_EQ(ParamInfoModifier::ChooseChild(v, n), static_cast<int>(k)) << "n " << n << " k " << k;
        }
    struct Case
    {
        float value;
        std::size_t items;
        int expected;
    };
    // With three items the steps lie at 0, 0.5 and 1, so 0.99 still belongs to item 1 and 0.49 to
    // item 0. Values outside 0..1 go to the nearest end: -0.2 gives 0, and 7 gives 3 of four. No
    // items, or a value that is not a number, gives -1, which must be tested before the result
    // serves as an index.
    const Case cases[] = {{0.5f, 3, 1},  {1.0f, 3, 2}, {0.99f, 3, 1}, {0.49f, 3, 0},
                          {-0.2f, 4, 0}, {7.0f, 4, 3}, {0.5f, 0, -1}, {std::nanf(""), 4, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ParamInfoModifier::ChooseChild(c.value, c.items), c.expected)
            << c.value << " of " << c.items;
}

// The children differ in what they leave out, since an absent attribute keeps what the previous
// child set. For reset_on_change its presence counts and not its text: "0" and "" both reset.
const char* const kCutoffInfo = R"(<rootnode>
  <param_info_modifier src="Wave" dest="Cutoff">
    <child name="Saw Cutoff"/>
    <child name="Square Cutoff" unit="Hz" mapping="linear" mapping-min="20" mapping-max="20000"
           mapping-flipped="1" defaultvalmapped="20" reset_on_change="0"/>
    <child name="Triangle Cutoff" defaultvalnorm="0.25" reset_on_change=""/>
    <child name="Noise Cutoff" mapping="linear" mapping-min="0" mapping-max="100" defaultvalmapped="150"/>
  </param_info_modifier>
</rootnode>)";

// The descriptors are the process's: what a case changes is put back.
class ParamInfoModifierTest : public ::testing::Test, public ActionsFixture
{
protected:
    ParamInfoModifierTest()
        : mDescriptor(Controller().GetDescriptorProxy().GetDescriptor(FixtureIds::kCutoff))
    {
        // A copy by value, taken before any Build can alter the descriptor through the reference.
        mSaved = mDescriptor;
    }
    // The members and the ActionsFixture base are still alive while this body runs, so the
    // reference can be written here.
    ~ParamInfoModifierTest() override { mDescriptor = mSaved; }

    const Velkaro::WrapperLib::BaseParameter& Cutoff()
    {
        return Controller().GetParamInterface(FixtureIds::kCutoff);
    }

    ParamDescriptor& mDescriptor;
    ParamDescriptor mSaved;
};

TEST_F(ParamInfoModifierTest, TheChosenChildRetitlesAndRescalesTheDestination)
{
    Build(kCutoffInfo);
    ASSERT_EQ(Actions().size(), 1u);
    // No child has 0.6 as its default, so a reset and a value left alone can be told apart below.
    Set(FixtureIds::kCutoff, 0.6f);

    Set(FixtureIds::kWave, 1.0f / 3.0f); // Square
    EXPECT_EQ(Cutoff().GetName(), "Square Cutoff");
    EXPECT_EQ(Cutoff().GetUnits(), "Hz");
    EXPECT_EQ(mDescriptor.mUnit, "Hz");
    EXPECT_FLOAT_EQ(mDescriptor.mMapping.mMax, 20000.0f);
    EXPECT_TRUE(mDescriptor.mMapping.mInverted);
    // 20 is the bottom of 20..20000 and so 0 before the flip, 1 - 0 = 1 after it.
    EXPECT_FLOAT_EQ(Cutoff().GetDefaultValue(), 1.0f) << "20 on a flipped 20..20000";
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 1.0f) << "reset_on_change=\"0\" still resets";

    // Square's reset left Cutoff at 1, so the marker value is written again before the next
    // change.
    Set(FixtureIds::kCutoff, 0.6f);
    Set(FixtureIds::kWave, 2.0f / 3.0f); // Triangle
    EXPECT_EQ(Cutoff().GetName(), "Triangle Cutoff");
    EXPECT_EQ(Cutoff().GetUnits(), "Hz") << "a child without a unit leaves it";
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.25f);

    Set(FixtureIds::kCutoff, 0.6f);
    Set(FixtureIds::kWave, 1.0f); // Noise: 150 lies past the range's top
    // 150 on 0..100 would be 1.5 and is held at 1. The default changes even though the current
    // value does not.
    EXPECT_FLOAT_EQ(Cutoff().GetDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.6f) << "no reset asked";

    Set(FixtureIds::kWave, 0.0f); // Saw: the title only
    EXPECT_EQ(Cutoff().GetName(), "Saw Cutoff");
    // This 1 is Noise's default carried over, because Saw gives none.
    EXPECT_FLOAT_EQ(Cutoff().GetDefaultValue(), 1.0f);

    Set(FixtureIds::kVolume, 0.3f);
    EXPECT_EQ(Cutoff().GetName(), "Saw Cutoff") << "other parameters change nothing";
}

TEST_F(ParamInfoModifierTest, ANormalisedDefaultStaysInsideTheRange)
{
    Build(R"(<rootnode><param_info_modifier src="Wave" dest="Cutoff">
      <child name="a" defaultvalnorm="1.5"/><child name="b" defaultvalnorm="-2"/>
    </param_info_modifier></rootnode>)");
    // The defaults are held to 0..1 while the XML is read, so they are looked at in the action
    // itself, before Wave has changed.
    auto* action = dynamic_cast<ParamInfoModifier*>(Actions().front().get());
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->GetChildren()[0].defaultValue, 1.0f);
    EXPECT_FLOAT_EQ(action->GetChildren()[1].defaultValue, 0.0f);
    // The item count comes from Wave and not from the list of children: 1.0 is item 3 of four,
    // which has no child here. Counted over the two children it would have chosen "b".
    Set(FixtureIds::kWave, 1.0f); // Noise: no child of its own
    EXPECT_EQ(Cutoff().GetName(), "Cutoff");
}

// A host may run with a locale whose decimal point is a comma: the actions
// file's defaults read as they do in the "C" locale.
TEST_F(ParamInfoModifierTest, DefaultsReadTheSameUnderACommaLocale)
{
    // Declared before Build, so that the numbers are read while the comma is the decimal point. A
    // reader that stopped at the point would take 0.25 as 0 and 2.5 as 2, which gives 0.2 on
    // 0..10.
    Velkaro::Testing::CommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << Velkaro::Testing::CommaLocale::kSkipMessage;
    Build(R"(<rootnode><param_info_modifier src="Wave" dest="Cutoff">
      <child name="a" defaultvalnorm="0.25"/><child name="b" mapping="linear" mapping-min="0" mapping-max="10"
      defaultvalmapped="2.5"/>
    </param_info_modifier></rootnode>)");
    auto* action = dynamic_cast<ParamInfoModifier*>(Actions().front().get());
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->GetChildren()[0].defaultValue, 0.25f);
    Set(FixtureIds::kWave, 1.0f / 3.0f); // Square: the second child
    EXPECT_FLOAT_EQ(Cutoff().GetDefaultValue(), 0.25f) << "2.5 on 0..10";
}

TEST_F(ParamInfoModifierTest, RefusesBadElementsWithTheirTexts)
{
    struct Case
    {
        const char* body;
        const char* expected;
    };
    // The bodies are put inside a rootnode below. A mapped default needs a mapping on the same
    // child here, while ParamReseter reads one through the target's descriptor.
    const Case cases[] = {
        {R"(<param_info_modifier src="Wave" dest="Cutoff"><item name="x"/></param_info_modifier>)",
         "[DISCRETE PARAM CONVERTER] Unknown node item"},
        {R"(<param_info_modifier src="Wave" dest="Cutoff"><child/></param_info_modifier>)",
         "Attribute (name) required not defined"},
        {R"(<param_info_modifier src="Wave" dest="Cutoff"><child name="x" defaultvalnorm="0" defaultvalmapped="1"/></param_info_modifier>)",
         "Param x: can't have both defaultvalnorm and defaultvalmapped."},
        {R"(<param_info_modifier src="Wave" dest="Cutoff"><child name="x" defaultvalmapped="1"/></param_info_modifier>)",
         "Param x: can't defaultvalmapped without a mapping."},
        {R"(<param_info_modifier src="Wave" dest="Cutoff"><child name="x" mapping-table="t" mapping="linear"/></param_info_modifier>)",
         "mapping-table is not compatible with mapping, mapping-min, and mapping-max."},
        {R"(<param_info_modifier src="NoSuch" dest="Cutoff"><child name="x"/></param_info_modifier>)",
         "ParamInterface "},
        {R"(<param_info_modifier src="Wave" dest="NoSuch"><child name="x"/></param_info_modifier>)",
         "ParamInterface "},
    };
    for (const auto& c : cases)
    {
        // A fixture for each case, so that no action or listener of one case can hide the result
        // of the next.
        ActionsFixture fixture;
        const std::string error = fixture.BuildError(std::string("<rootnode>") + c.body + "</rootnode>");
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.body << "\n gave: " << error;
        EXPECT_TRUE(fixture.Actions().empty());
        // A refused action must also leave the source without a listener, as the action it would
        // notify was not kept.
        EXPECT_FALSE(fixture.Controller().FindParameter(FixtureIds::kWave)->HasListeners()) << c.body;
    }
}

} // namespace
