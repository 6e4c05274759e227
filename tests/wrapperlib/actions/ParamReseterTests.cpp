/*
 * Checks the action that writes reset values to other parameters when a discrete source takes
 * another item. Build reads the XML into one list of resets per item and one for the "all"
 * elements; Set on the source then runs the chosen item's list and after it the "all" list. The
 * action remembers the source's last value, and most of its rules turn on that: the same value
 * again, a refresh, a preset load or a host write resets nothing but still counts as the last
 * value. Other tests follow the resets through the undo history and check how reset values are
 * read and refused.
 */
#include "actions/ActionsFixture.h"

#include "wrapperlib/src/actions/ParamReseter.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using Velkaro::Testing::ActionsFixture;
using Velkaro::Testing::FixtureIds;
using Velkaro::WrapperLib::ParamReseter;

// Every item k of n, written as a host writes it (k / (n - 1) in single
// precision), chooses item k: a product of (n - 1) x v would lose some to
// rounding just below k.
TEST(ParamReseterChoice, ChoosesTheWrittenItemForEveryCountBelow300)
{
    for (std::size_t n = 1; n < 300; ++n)
        for (std::size_t k = 0; k < n; ++k)
        {
            // One item has no k / (n - 1), as that would be 0 / 0, so its value is given as 0.
            const float v = n == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(n - 1);
            // An ASSERT ends the test at the first wrong pair, as the loops go through 44850 of
            // them.
            ASSERT_EQ(ParamReseter::ChooseItem(v, n), static_cast<int>(k)) << "n " << n << " k " << k;
        }
    // Without items there is nothing to choose and the answer is -1; with items, a value outside
    // 0..1 goes to the first or last one.
    EXPECT_EQ(ParamReseter::ChooseItem(0.5f, 0), -1);
    EXPECT_EQ(ParamReseter::ChooseItem(-0.2f, 4), 0);
    EXPECT_EQ(ParamReseter::ChooseItem(7.0f, 4), 3);
}

// Each child covers another kind of reset: a plain value, one above 1 that has to be held at 1, a
// range of parameters without values, and a data block filled by bytes. "Meter" is the name of the
// parameter with the id kNotInState, so its 0.1 shows whether the "all" list ran. The children
// have to name Wave's items and be as many as these, or the build is refused.
const char* const kWaveReseter = R"(<rootnode>
  <param_reseter src="Wave">
    <child name="Saw"><param name="Volume" defaultvalnorm="0.25"/></child>
    <child name="Square"><param name="Cutoff" defaultvalnorm="1.5"/></child>
    <child name="Triangle"><param first="Volume" nb="2"/></child>
    <child name="Noise"><param name="FixedData" datainitval="255" datainitype="byte"/></child>
    <all><param name="Meter" defaultvalnorm="0.1"/></all>
  </param_reseter>
</rootnode>)";

// Declares no members of its own, so a test that changes a descriptor has to put it back itself.
class ParamReseterTest : public ::testing::Test, public ActionsFixture
{
};

TEST_F(ParamReseterTest, ResetsTheChosenItemThenTheAllList)
{
    Build(kWaveReseter);
    ASSERT_EQ(Actions().size(), 1u);
    // The three start values differ from what the resets write, so a parameter left alone is seen
    // as such.
    Set(FixtureIds::kVolume, 0.6f);
    Set(FixtureIds::kCutoff, 0.7f);
    Set(FixtureIds::kNotInState, 0.9f);

    Set(FixtureIds::kWave, 1.0f / 3.0f); // Square
    // Square asks for 1.5, which is held at 1. Volume belongs to Saw and Triangle and keeps its
    // 0.6, while the "all" list brings the third parameter to 0.1.
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 1.0f) << "a reset value stays inside 0..1";
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.6f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kNotInState), 0.1f);

    // The range takes ids that follow one another, so two from Volume on are Volume and Cutoff. No
    // value is given, and each goes to its own default, 0.8 and 0.5.
    Set(FixtureIds::kWave, 2.0f / 3.0f); // Triangle: a range of two, to their starting values
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.8f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.5f);

    Set(FixtureIds::kWave, 1.0f); // Noise: every byte of the data block
    EXPECT_EQ(Velkaro::Testing::DataOf(Controller(), FixtureIds::kFixedData), std::string(4, '\xFF'));
}

// A data block is reset as floats unless told otherwise: every 4 bytes of it
// take the value; a type it does not know leaves the block at zero.
TEST_F(ParamReseterTest, FillsDataBlocksByTheirType)
{
    // Builds the expected block as raw bytes in the machine's own byte order. The string is made
    // with its length, because the bytes of a float such as 0.5 contain zeros that would end a C
    // string.
    const auto floats = [](float value, std::size_t count)
    {
        std::string bytes(4 * count, '\0');
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(bytes.data() + 4 * i, &value, 4);
        return bytes;
    };
    struct Case
    {
        const char* param;
        std::uint32_t id;
        const char* attributes;
        std::string expected;
    };
    // The value -2 comes through unchanged: block values are not held to 0..1 as defaultvalnorm
    // is. FixedData has room for one float and SamplePath for two, so 0.25 is expected twice
    // there.
    const Case cases[] = {
        {"FixedData", FixtureIds::kFixedData, R"(datainitval="0.5")", floats(0.5f, 1)},
        {"FixedData", FixtureIds::kFixedData, R"(datainitval="-2" datainitype="float")", floats(-2.0f, 1)},
        {"SamplePath", FixtureIds::kSamplePath, R"(datainitval="0.25")", floats(0.25f, 2)},
        {"FixedData", FixtureIds::kFixedData, R"(datainitval="7" datainitype="int")", std::string(4, '\0')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.param) + " " + c.attributes);
        ActionsFixture fixture;
        // The four empty children are there because their number has to match Wave's items. The
        // reset stands under "all", so it runs whichever item is chosen.
        fixture.Build(std::string(R"(<rootnode><param_reseter src="Wave"><child name="Saw"/>)"
                                  R"(<child name="Square"/><child name="Triangle"/><child name="Noise"/>)"
                                  R"(<all><param name=")") +
                      c.param + "\" " + c.attributes + "/></all></param_reseter></rootnode>");
        ASSERT_EQ(fixture.Actions().size(), 1u);
        fixture.Set(FixtureIds::kWave, 1.0f);
        EXPECT_EQ(Velkaro::Testing::DataOf(fixture.Controller(), c.id), c.expected);
    }
}

TEST_F(ParamReseterTest, ResetsOnceForTheSameValueAndOnlyRecordsRefreshes)
{
    Build(kWaveReseter);
    // Wave already stands at 0 in a new fixture, yet this first write resets, because the action
    // has not recorded a value before it.
    Set(FixtureIds::kWave, 0.0f); // Saw
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.25f);
    // A marker: a second run of Saw's list would bring Volume back to 0.25.
    Set(FixtureIds::kVolume, 0.9f);
    Set(FixtureIds::kWave, 0.0f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.9f) << "the same value again resets nothing";

    // A refresh records the value without resetting, so the next user
    // change to that same value resets nothing either.
    auto& reseter = *Actions().front();
    // Called on the action directly, so Wave itself stays at 0 and the Set below is a real change
    // of the parameter. Only the action's recorded value can stop that reset, which would have
    // brought Cutoff to 1.
    reseter.ParamChanged(FixtureIds::kWave, Velkaro::WrapperLib::ParamValue(1.0f / 3.0f), 1);
    Set(FixtureIds::kCutoff, 0.2f);
    Set(FixtureIds::kWave, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.2f);

    // While the editor is rebuilt, changes only record.
    Controller().GetSlot(0).mBuildingGui = true;
    // Triangle would bring Cutoff back to 0.5, so the 0.2 found below shows that nothing was
    // reset.
    Set(FixtureIds::kWave, 2.0f / 3.0f);
    Controller().GetSlot(0).mBuildingGui = false;
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.2f);
}

// A user's choice and the resets it causes are one step of the history: the
// undo takes both back, and an undo under "bypass-on-undo-redo" resets
// nothing of its own.
TEST_F(ParamReseterTest, ResetsEnterTheHistoryWithTheEditThatCausedThem)
{
    struct Case
    {
        const char* bypass;
        float volumeAfterUndo; // Saw's reset, only when the undo resets
    };
    // Going back to Saw runs its list only when the bypass is off: Volume then ends at 0.25 and
    // not at the 0.6 it had before the edit.
    const Case cases[] = {{"1", 0.6f}, {"0", 0.25f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("bypass ") + c.bypass);
        ActionsFixture fixture;
        auto& proxy = fixture.Controller().GetDescriptorProxy();
        // The fixture's values become preset values for this case only.
        std::vector<std::pair<Velkaro::WrapperLib::ParamDescriptor*, Velkaro::WrapperLib::ParamDescriptor>>
            saved;
        for (std::uint32_t id :
             {FixtureIds::kVolume, FixtureIds::kCutoff, FixtureIds::kWave, FixtureIds::kNotInState})
        {
            // The change goes through a reference to the shared descriptor, so it would reach
            // later tests. The pointer and the copy kept here let the end of the case put the flag
            // back.
            auto& descriptor = proxy.GetDescriptor(id);
            saved.emplace_back(&descriptor, descriptor);
            descriptor.mSavedInPreset = 1;
        }
        std::string text = kWaveReseter;
        // The first src="Wave" in the text is 10 characters long; it is written back with the
        // bypass attribute after it.
        text.replace(text.find("src=\"Wave\""), 10,
                     std::string("src=\"Wave\" bypass-on-undo-redo=\"") + c.bypass + "\"");
        fixture.Build(text);
        fixture.Set(FixtureIds::kVolume, 0.6f);
        fixture.Set(FixtureIds::kCutoff, 0.7f);
        fixture.Set(FixtureIds::kNotInState, 0.9f);
        auto& undo = fixture.Controller().GetUndoSystem();
        ASSERT_EQ(undo.GetTransactionCount(), 0u) << "the plug-in's own writes are no steps";

        // The writes above pass no origin and leave the history empty; this one is passed with the
        // edit that has to become a step.
        constexpr std::uint32_t kEditorOrigin = 12;
        // The resets run inside the Set, before the transaction is closed, so they join the same
        // step as Wave. Had they come after it, the count would not be 1 or the undo would leave
        // Cutoff at 1.
        undo.BeginTransaction("", true);
        fixture.Set(FixtureIds::kWave, 1.0f / 3.0f, kEditorOrigin); // Square
        undo.EndTransaction(false);
        ASSERT_EQ(undo.GetTransactionCount(), 1u);
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kCutoff), 1.0f);
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kNotInState), 0.1f);

        undo.Undo();
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kWave), 0.0f);
        // Saw's list has no entry for Cutoff, so in both cases 0.7 can come only from the history.
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kCutoff), 0.7f) << "the reset goes back with its cause";
        // The "all" list runs for whichever item is chosen: without the bypass, the return to Saw
        // writes 0.1 over the 0.9 that the undo gives back.
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kNotInState), c.bypass[0] == '1' ? 0.9f : 0.1f);
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kVolume), c.volumeAfterUndo);

        undo.Redo();
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kWave), 1.0f / 3.0f);
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kCutoff), 1.0f);
        // Only the one field was changed, so only that field is taken from the copy.
        for (auto& [descriptor, before] : saved)
            descriptor->mSavedInPreset = before.mSavedInPreset;
    }
}

// A reset that writes the source itself ends after the chosen value comes
// back once.
TEST_F(ParamReseterTest, AResetOfItsOwnSourceEndsTheChain)
{
    Build(R"(<rootnode><param_reseter src="Wave">
      <child name="Saw"/><child name="Square"/><child name="Triangle"/><child name="Noise"/>
      <all><param name="Wave" defaultvalnorm="0"/><param name="Cutoff" defaultvalnorm="0.3"/></all>
    </param_reseter></rootnode>)");
    // Noise runs the "all" list, which writes 0 to Wave and so starts a second round for Saw. That
    // round writes 0 again, which is no change by then, and the chain ends. Cutoff's entry comes
    // after Wave's and still has to be applied.
    Set(FixtureIds::kWave, 1.0f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kWave), 0.0f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.3f);
}

TEST_F(ParamReseterTest, RefusesBadElementsWithTheirTexts)
{
    struct Case
    {
        const char* body;
        const char* expected;
    };
    // An unknown source is refused with the same text as one that is not discrete. "Sine" stands
    // alone and still gets the text about names, so names are looked at before the number of
    // children. Items count from 0, so default_item 4 is the first one outside Wave's four.
    const Case cases[] = {
        {R"(<param_reseter src="Volume"/>)",
         "[ParamReseter] SrcParam must be discrete: Volume [param_reseter]"},
        {R"(<param_reseter src="NoSuchParam"/>)", "[ParamReseter] SrcParam must be discrete: "},
        {R"(<param_reseter src="Wave"><child name="Saw"/><child name="Square"/></param_reseter>)",
         "[ParamReseter] Number of child:  2 != Numbers of param values: 4"},
        {R"(<param_reseter src="Wave"><child name="Sine"/></param_reseter>)",
         "[ParamReseter] Child name:  Sine not in params names."},
        {R"(<param_reseter src="Wave"><child/></param_reseter>)", "Attribute (name) required not defined"},
        {R"(<param_reseter src="Wave"><rule/></param_reseter>)", "[ParamReseter] Unknown node rule"},
        {R"(<param_reseter src="Wave"><all><param name="Volume" first="Cutoff"/></all></param_reseter>)",
         "[ParamReseter] param must either have a \"name\" attribute, or have the \"first\" and \"nb\" "
         "attributes."},
        {R"(<param_reseter src="Wave"><all><param first="Volume"/></all></param_reseter>)",
         "[ParamReseter] param must either have a \"name\" attribute"},
        // The range after an unknown first name would run on from id 0.
        {R"(<param_reseter src="Wave"><all><param first="NoSuchParam" nb="3"/></all></param_reseter>)",
         "[ParamReseter] param first names no parameter: NoSuchParam"},
        {R"(<param_reseter src="Wave"><all><param name="FixedData" datainitval="256" datainitype="byte"/></all></param_reseter>)",
         "byte datainitval must be between 0 and 255."},
        {R"(<param_reseter src="Wave"><all><param name="FixedData" datainitval="-1" datainitype="byte"/></all></param_reseter>)",
         "byte datainitval must be between 0 and 255."},
        {R"(<param_reseter src="Wave"><all><param name="FixedData"/></all></param_reseter>)",
         "[ParamReseter] When using data, you must provide a data reset value."},
        {R"(<param_reseter src="Wave"><all><param name="Volume" defaultvalnorm="0" default_item="1"/></all></param_reseter>)",
         "[ParamReseter] param Volume: \"defaultvalnorm\", \"defaultvalmapped\", and \"default_item\" are "
         "exclusive."},
        {R"(<param_reseter src="Wave"><all><param name="Wave" default_item="4"/></all></param_reseter>)",
         "[ParamReseter] Wave: default_item 4 invalid. Parameter has 4 discrete values."},
        {R"(<param_reseter src="Wave" bypass-on-undo-redo="yes"><child name="Saw"/><child name="Square"/><child name="Triangle"/><child name="Noise"/></param_reseter>)",
         "Invalid argument for attribute bypass-on-undo-redo"},
    };
    for (const auto& c : cases)
    {
        ActionsFixture fixture;
        const std::string error = fixture.BuildError(std::string("<rootnode>") + c.body + "</rootnode>");
        // A find from the end limited to position 0 matches only at the start, so the text has to
        // open the message and not just occur in it.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.body << "\n gave: " << error;
        EXPECT_TRUE(fixture.Actions().empty());
        // The refusal must also reach the log, besides being returned to the caller.
        EXPECT_TRUE(fixture.Logged("description", "error", "[XML] Error on parse file ")) << c.body;
    }
}

TEST_F(ParamReseterTest, RangesAndItemsReadFromTheDescriptors)
{
    // A range with nb="0" is accepted and adds no entry, unlike a range without nb, which is
    // refused.
    Build(R"(<rootnode><param_reseter src="Wave">
      <child name="Saw"><param first="Volume" nb="0"/></child>
      <child name="Square"><param name="Wave" default_item="3"/></child>
      <child name="Triangle"/><child name="Noise"/>
    </param_reseter></rootnode>)");
    auto* reseter = dynamic_cast<ParamReseter*>(Actions().front().get());
    ASSERT_NE(reseter, nullptr);
    ASSERT_EQ(reseter->GetChildEntries().size(), 4u);
    EXPECT_TRUE(reseter->GetChildEntries()[0].mValueResets.empty());
    ASSERT_EQ(reseter->GetChildEntries()[1].mValueResets.size(), 1u);
    // Item 3 of Wave's four is stored as the value a host would write for it, 3 / (4 - 1) = 1.
    EXPECT_FLOAT_EQ(reseter->GetChildEntries()[1].mValueResets[0].second, 1.0f);
}

// A source set by a preset load or by the host only records its value: the
// next user change to that same value resets nothing either, and a change
// to another value resets again.
TEST_F(ParamReseterTest, PresetLoadsAndTheHostOnlyRecordTheSource)
{
    struct Case
    {
        const char* what;
        bool loadingPreset;
        std::uint32_t origin;
    };
    // The two cases reach the same rule by different ways: the first through the controller's
    // loading flag, the second through the origin alone.
    const Case cases[] = {{"preset load", true, 2}, {"host", false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ActionsFixture fixture;
        fixture.Build(kWaveReseter);
        fixture.Set(FixtureIds::kVolume, 0.9f);
        fixture.Controller().SetLoadingPreset(c.loadingPreset);
        // As the first write after Build this would have reset Volume to 0.25, had it been a
        // user's change.
        fixture.Set(FixtureIds::kWave, 0.0f, c.origin); // Saw
        // Cleared before the next writes, which have to count as ordinary changes in both cases.
        fixture.Controller().SetLoadingPreset(false);
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kVolume), 0.9f);
        fixture.Set(FixtureIds::kWave, 0.0f);
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kVolume), 0.9f) << "the recorded value is no change";
        // Wave has to leave Saw and come back, because only a value other than the recorded one
        // runs a list.
        fixture.Set(FixtureIds::kWave, 1.0f / 3.0f);
        fixture.Set(FixtureIds::kWave, 0.0f);
        EXPECT_FLOAT_EQ(fixture.Value(FixtureIds::kVolume), 0.25f);
    }
}

// Every "all" list is applied, in document order, after the chosen item's
// resets: the last write of a parameter wins.
TEST_F(ParamReseterTest, AllListsFollowTheItemInDocumentOrder)
{
    // Cutoff is written three times, with 0.2, 0.4 and 0.6, so its final value tells the order:
    // 0.2 would mean that the item came last, and 0.4 that the second list was skipped or ran
    // before the first.
    Build(R"(<rootnode><param_reseter src="Wave">
      <child name="Saw"><param name="Cutoff" defaultvalnorm="0.2"/></child>
      <child name="Square"/><child name="Triangle"/><child name="Noise"/>
      <all><param name="Cutoff" defaultvalnorm="0.4"/><param name="Volume" defaultvalnorm="0.3"/></all>
      <all><param name="Cutoff" defaultvalnorm="0.6"/></all>
    </param_reseter></rootnode>)");
    Set(FixtureIds::kWave, 0.0f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kCutoff), 0.6f);
    EXPECT_FLOAT_EQ(Value(FixtureIds::kVolume), 0.3f);
}

// A plain reset value is brought into the parameter's range and through its
// mapping, flipped when the knob runs backwards; a data block whose size is
// no multiple of 4 takes no float value.
TEST_F(ParamReseterTest, ReadsResetValuesThroughTheTargetsDescriptor)
{
    struct Case
    {
        const char* attributes;
        bool inverted;
        float expected;
    };
    // On 0..100 the mapped 25 becomes 0.25, and flipped 1 - 0.25 = 0.75; 50 is the middle and
    // stays 0.5 either way. 150 and -5 are first brought to 100 and 0.
    const Case cases[] = {
        {R"(defaultvalmapped="50")", false, 0.5f},  {R"(defaultvalmapped="25")", false, 0.25f},
        {R"(defaultvalmapped="150")", false, 1.0f}, {R"(defaultvalmapped="-5")", false, 0.0f},
        {R"(defaultvalmapped="50")", true, 0.5f},   {R"(defaultvalmapped="25")", true, 0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + (c.inverted ? " flipped" : ""));
        ActionsFixture fixture;
        auto& descriptor = fixture.Controller().GetDescriptorProxy().GetDescriptor(FixtureIds::kCutoff);
        const auto before = descriptor.mMapping;
        // Set before Build, because the action turns the mapped value into its 0..1 form while it
        // reads the XML. With no mapping object the range is taken as linear.
        descriptor.mMapping.mMin = 0.0f;
        descriptor.mMapping.mMax = 100.0f;
        descriptor.mMapping.mMapping = nullptr;
        descriptor.mMapping.mInverted = c.inverted;
        fixture.Build(std::string(R"(<rootnode><param_reseter src="Wave"><child name="Saw"/>)"
                                  R"(<child name="Square"/><child name="Triangle"/><child name="Noise"/>)"
                                  R"(<all><param name="Cutoff" )") +
                      c.attributes + "/></all></param_reseter></rootnode>");
        // The action already holds the finished number, so the shared descriptor can go back at
        // once. Doing so before the ASSERTs keeps it right even when one of them ends the test.
        descriptor.mMapping = before;
        auto* reseter = dynamic_cast<ParamReseter*>(fixture.Actions().front().get());
        ASSERT_NE(reseter, nullptr);
        ASSERT_EQ(reseter->GetAllValueResets().size(), 1u);
        // Each entry pairs a parameter with its reset value in 0..1; the value is the second part.
        EXPECT_FLOAT_EQ(reseter->GetAllValueResets()[0].second, c.expected);
    }

    auto& data = Controller().GetDescriptorProxy().GetDescriptor(FixtureIds::kFixedData);
    const auto before = data.mDefaultValue;
    const std::uint8_t six[6] = {};
    // The block's size is read from the descriptor's default value, so six bytes there are enough
    // to make FixedData one float and a half.
    data.mDefaultValue.SetData(six, sizeof six);
    // No datainitype is given, so the block is filled as floats, and 6 is not a multiple of 4. The
    // four children are complete, which leaves the size as the only ground for a refusal.
    const std::string error = BuildError(
        R"(<rootnode><param_reseter src="Wave"><child name="Saw"/><child name="Square"/><child name="Triangle"/>)"
        R"(<child name="Noise"/><all><param name="FixedData" datainitval="1"/></all></param_reseter></rootnode>)");
    // Put back before the check, since the descriptor is shared with the tests that follow.
    data.mDefaultValue = before;
    EXPECT_EQ(error.rfind("When using datainitval, the datasize should be a multiple of 4", 0), 0u) << error;
}

} // namespace
