// ctest-labels: tsan
#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "basictools/Singleton.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/macros/PublishedMappings.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"

namespace
{

using Velkaro::WrapperLib::MappingFamily;
using Velkaro::WrapperLib::MappingLayoutItem;
using Velkaro::WrapperLib::MappingNameItem;
using Velkaro::WrapperLib::ParamMappingMgr;

// Throws instead of returning null, so a missing family ends the test with an exception that names
// it and callers can read members directly. The result refers to the family FindFamily found in
// the manager, so the manager has to stay alive as long as the reference is used.
const MappingFamily& FamilyNamed(const ParamMappingMgr& manager, const std::string& name)
{
    const MappingFamily* family = manager.FindFamily(name);
    if (family == nullptr)
        throw std::runtime_error("no family " + name);
    return *family;
}

// Both strings must occur in the same captured line, in either order and as plain substrings. A
// message that itself holds a line break cannot be found whole this way if the log splits it, and
// MacroCountsAndUnknownFamiliesAreTold checks such a message with LogCapture::Contains instead.
bool Logged(const Velkaro::Testing::LogCapture& log, const std::string& piece,
            const std::string& category = "parameters")
{
    for (const std::string& line : log.GetLines())
        if (line.find(category) != std::string::npos && line.find(piece) != std::string::npos)
            return true;
    return false;
}

TEST(ParamMappingMgr, NothingIsMappedBeforeMappingFamiliesExist)
{
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    // The starting value 77 is a marker: it is still there after both failed lookups, which shows
    // that a lookup returning false leaves its output argument as it was.
    uint32_t id = 77;
    EXPECT_FALSE(manager.FindMappingFamily(12, id));
    EXPECT_FALSE(manager.FindMappingTarget(12, id, 0));
    EXPECT_EQ(id, 77u);
    EXPECT_FALSE(manager.IsMacroMapped(0));
    // Only a mappable resolves, to a plain target or to none.
    EXPECT_FALSE(manager.IsResolvedParamPlain(12));
    // One entry is put in beforehand so that the test can tell untouched from cleared. Copying
    // base values with nothing mapped keeps that entry, while computing mapped values, further
    // down, empties the vector it is given.
    std::vector<ParamMappingMgr::BaseValue> base{{1, 0.5f}};
    manager.CopyBaseValues(base);
    EXPECT_EQ(base.size(), 1u);
    std::vector<ParamMappingMgr::MappedValue> mapped{{3, 0.1f}};
    manager.ComputeMappedValues(5, 0.7f, mapped);
    EXPECT_TRUE(mapped.empty());
}

TEST(ParamMappingMgr, ConfigIsReadOnceUntilShutdown)
{
    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nparameters debug\n");
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    EXPECT_TRUE(manager.LoadConfig(nullptr, 53, root.GetPath().string()));
    EXPECT_TRUE(Logged(log, "No param mapping file : "));
    // The first load already logged the missing file, so the capture is emptied here. An empty log
    // after the second load then proves that the second call returned true without looking for the
    // file again.
    log.Clear();
    EXPECT_TRUE(manager.LoadConfig(nullptr, 53, root.GetPath().string()));
    EXPECT_TRUE(log.GetLines().empty());
    // Shutdown drops the loaded state but the manager stays usable: the next LoadConfig looks for
    // the file once more and logs its absence a second time.
    manager.Shutdown();
    EXPECT_FALSE(manager.IsConfigLoaded());
    EXPECT_TRUE(manager.LoadConfig(nullptr, 53, root.GetPath().string()));
    EXPECT_TRUE(Logged(log, "No param mapping file : "));

    // Families read once stay; loading again declares none twice.
    ParamMappingMgr reloaded(nullptr, nullptr, nullptr);
    ASSERT_TRUE(reloaded.LoadConfig(nullptr, 53, TAVORIN_TEST_DATA_DIR "/macros/fixtures"));
    // The count is taken before the shutdown and compared after the second load of the same file.
    // If a reload appended instead of recognising the families it has, the second count would be
    // larger.
    const std::size_t families = reloaded.GetFamilies().size();
    reloaded.Shutdown();
    ASSERT_TRUE(reloaded.LoadConfig(nullptr, 53, TAVORIN_TEST_DATA_DIR "/macros/fixtures"));
    EXPECT_EQ(reloaded.GetFamilies().size(), families);
}

TEST(ParamMappingMgr, SlotSelectionAndEditFlags)
{
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    // Instrument id 0 selects 53, the id the manager also reports before any load has chosen
    // another, while a nonzero id such as 1 is taken as given.
    manager.SelectSlot(0, 0);
    EXPECT_EQ(manager.GetCurrentInstrumentId(), 53u);
    manager.SelectSlot(2, 1);
    EXPECT_EQ(manager.GetCurrentSlot(), 2u);
    EXPECT_EQ(manager.GetCurrentInstrumentId(), 1u);
    // Slot 3 is refused without an exception, and the whole selection stays: the current slot is
    // still 2 from the call before. InitializeSlot refuses slot 3 as well, by returning false.
    manager.SelectSlot(3, 60);
    EXPECT_EQ(manager.GetCurrentSlot(), 2u);

    EXPECT_FALSE(manager.IsAnyMappingEdit());
    manager.SetMappingEdit(1, true);
    EXPECT_TRUE(manager.IsMappingEdit(1));
    EXPECT_TRUE(manager.IsAnyMappingEdit());
    // An edit flag for a slot that does not exist is dropped when set and reads as false, so
    // callers need no range check of their own. Slot 1 still holds its flag at this point, and
    // ResetSlot(1) is what clears it.
    manager.SetMappingEdit(5, true);
    EXPECT_FALSE(manager.IsMappingEdit(5));
    manager.ResetSlot(1);
    EXPECT_FALSE(manager.IsAnyMappingEdit());
}

TEST(ParamMappingMgr, TransferredIdsAndTabGestures)
{
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    // The result tells whether the id was already there, the reverse of what an insert into a
    // standard set reports: false for the first 4, true for the second, and false again once the
    // ids are cleared.
    EXPECT_FALSE(manager.AddUniqueId(4));
    EXPECT_TRUE(manager.AddUniqueId(4));
    manager.ClearTransferIds();
    EXPECT_FALSE(manager.AddUniqueId(4));

    // Combined means at least two buttons held at once, so slot 1 alone is not enough and adding
    // slot 2 makes it true.
    manager.SetSlotButtonHeld(1, true);
    EXPECT_FALSE(manager.AreSlotButtonsCombined());
    manager.SetSlotButtonHeld(2, true);
    EXPECT_TRUE(manager.AreSlotButtonsCombined());
    EXPECT_TRUE(manager.IsSlotButtonHeld(2));
    manager.SetSlotButtonHeld(2, false);
    EXPECT_FALSE(manager.IsSlotButtonHeld(2));
}

TEST(ParamMappingMgr, MappingFileGivesFamiliesPagesEntriesAndDefaults)
{
    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nparameters debug\n");
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    // The expectations below follow the fixture file entry by entry, so a change to that file has
    // to be made together with this test.
    ASSERT_TRUE(manager.LoadConfig(nullptr, 53, TAVORIN_TEST_DATA_DIR "/macros/fixtures"));

    const MappingFamily& direct = FamilyNamed(manager, "__Mapped__");
    EXPECT_EQ(direct.mKind, MappingFamily::kSinglePage);
    EXPECT_EQ(direct.mDestinationSlot, MappingFamily::kCurrentSlot);
    EXPECT_EQ(direct.mBlockIndex, -1);
    EXPECT_TRUE(direct.mDefaultMapping);
    EXPECT_EQ(direct.mSlotPrefixes, (std::array<std::string, 3>{"Main ", "Part 1 ", ""}));
    ASSERT_EQ(direct.mPages.size(), 1u);
    ASSERT_EQ(direct.mPages[0].size(), 2u);
    const auto& cutoff = direct.mPages[0][0];
    EXPECT_EQ(cutoff.mName, "Cutoff");
    EXPECT_TRUE(cutoff.mSelectable);
    // Formulas are kept as text and evaluated later. Index 0 holds the lower bound and index 1 the
    // upper one, the same places that the min and max attributes fill in the condition tests
    // below.
    EXPECT_EQ(cutoff.mFormulas[0], "0.1");
    EXPECT_EQ(cutoff.mFormulas[1], "0.9");
    const auto& resonance = direct.mPages[0][1];
    EXPECT_FALSE(resonance.mSelectable);
    EXPECT_EQ(resonance.mDisplayName, "Reso");
    // The plain condition, then one per loop index with IDX and IDX2
    // replaced.
    ASSERT_EQ(resonance.mConditions.size(), 3u);
    EXPECT_EQ(resonance.mConditions[0].mIfParam, "Mode");
    EXPECT_EQ(resonance.mConditions[0].mDiscreteValue, 1.0f);
    // -1 marks a test the condition does not have. This condition tests a discrete value of 1, so
    // its continuous value stays at the marker; valid parameter values run from 0 to 1 and cannot
    // collide with it.
    EXPECT_EQ(resonance.mConditions[0].mValue, -1.0f);
    EXPECT_EQ(resonance.mConditions[0].mElseParam, "Resonance");
    EXPECT_EQ(resonance.mConditions[2].mIfParam, "Env2");
    EXPECT_EQ(resonance.mConditions[2].mParam, "Level20");
    EXPECT_EQ(resonance.mConditions[2].mGreaterThan, 0.5f);
    EXPECT_EQ(resonance.mLayout, (std::vector<MappingLayoutItem>{{"Keys61", "Drive"}}));

    const MappingFamily& hardware = FamilyNamed(manager, "__HW_Mapped__");
    EXPECT_EQ(hardware.mKind, MappingFamily::kPagePerSlot);
    EXPECT_EQ(hardware.mDestinationSlot, MappingFamily::kAnySlot);
    EXPECT_FALSE(hardware.mDefaultMapping);
    // Pages are found by position, page n for slot n, so a slot without an entry in the file still
    // takes a place in the vector. Here slots 0 and 2 have destinations and page 1 is an empty one
    // between them.
    ASSERT_EQ(hardware.mPages.size(), 3u);
    EXPECT_TRUE(hardware.mPages[1].empty());
    EXPECT_EQ(hardware.mPages[0][0].mSteps, (std::vector<std::string>{"0", "0.5", "1"}));
    EXPECT_EQ(hardware.mPages[2][0].mName, "Drive");

    // Blocks repeat their children under numbered names; one repetition
    // keeps the name, none defines nothing.
    EXPECT_EQ(FamilyNamed(manager, "Macro1_Extra").mBlockIndex, 0);
    // Numbers in names start at 1 and block indexes at 0, so Macro2 has index 1. Code that turns
    // an index into a name has to add one.
    EXPECT_EQ(FamilyNamed(manager, "Macro2_Extra").mBlockIndex, 1);
    EXPECT_EQ(FamilyNamed(manager, "Macro2_Extra").mDestinationSlot, 0);
    EXPECT_EQ(FamilyNamed(manager, "Single_Mapped").mBlockIndex, 0);
    EXPECT_EQ(manager.FindFamily("Nothing_Mapped"), nullptr);
    EXPECT_EQ(manager.FindFamily("ignored"), nullptr);
    // No descriptor declares a macro: no family is generated for one.
    EXPECT_EQ(manager.FindFamily("Macro1_Mapped"), nullptr);

    const MappingFamily& parts = FamilyNamed(manager, "Parts");
    EXPECT_EQ(parts.mKind, MappingFamily::kPagePerInstrument);
    // With one page per instrument the vector has a page for every table index, filled or not, so
    // an instrument id can be used as the index directly. The rejected names 0 and 67 are logged
    // and put nothing on page 0.
    ASSERT_EQ(parts.mPages.size(), ParamMappingMgr::kInstrumentCount);
    EXPECT_EQ(parts.mPages[53][0].mName, "Cutoff");
    EXPECT_TRUE(parts.mPages[0].empty());
    EXPECT_TRUE(Logged(log, "[XML] Mapping : bad instrument name found : 0"));
    EXPECT_TRUE(Logged(log, "[XML] Mapping : bad instrument name found : 67"));

    const auto& data = manager.GetInstrumentData(0);
    EXPECT_EQ(data.mNames, (std::vector<MappingNameItem>{{"Cutoff", "CutoffName"}}));
    // The loop's two displays (only the parameters take the index), then
    // what the destinations name.
    ASSERT_GE(data.mDisplays.size(), 2u);
    // This is the second pass of the loop, with index 2: Env and Mode received the number while
    // the display name still reads "Envelope IDX". The step is an integer here, not a normalised
    // value.
    EXPECT_EQ(data.mDisplays[1].mParam, "Env2");
    EXPECT_EQ(data.mDisplays[1].mDisplayName, "Envelope IDX");
    EXPECT_EQ(data.mDisplays[1].mConditionParam, "Mode2");
    EXPECT_EQ(data.mDisplays[1].mConditionStep, 1);
    EXPECT_EQ(data.mDisplays.back().mParam, "Resonance");
    EXPECT_EQ(data.mDisplays.back().mDisplayName, "Reso");
    EXPECT_EQ(data.mBipolarNames, (std::vector<std::string>{"Pan1", "Pan2"}));

    const auto& macros = manager.GetMacroDefaults(53);
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].mName, "Tone");
    ASSERT_EQ(macros[0].mEntries.size(), 2u);
    EXPECT_EQ(macros[0].mEntries[1].mName, "Resonance");
}

TEST(ParamMappingMgr, LinksOfAPageNeedTheirParameterAndValue)
{
    Velkaro::Testing::TempRoot root;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadConfig opens it. Of the three links the second has no linked_value and the
    // third no linked_param, so just the first is kept.
    std::ofstream(root.GetPath() / "mapping.pref.xml") << R"(<rootnode><param name="L" dest_slot="0">
        <dest name="A"/><link name="A" linked_param="B" linked_value="0.25" linked_if_value="0.5"/>
        <link name="A" linked_param="C"/><link name="A" linked_value="1"/></param></rootnode>)";
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    ASSERT_TRUE(manager.LoadConfig(nullptr, 53, root.GetPath().string()));
    // The family has no instrument element, so its links are found under instrument data 0,
    // although the file is loaded for instrument 53.
    const auto& links = manager.GetInstrumentData(0).mLinks;
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].mLinkedParam, "B");
    EXPECT_EQ(links[0].mLinkedValue, 0.25f);
    EXPECT_EQ(links[0].mLinkedIfValue, 0.5f);
    // The second pair was not written in the file, so these are its defaults: 1 for the value to
    // set and -1 for the value to test.
    EXPECT_EQ(links[0].mLinkedValue2, 1.0f);
    EXPECT_EQ(links[0].mLinkedIfValue2, -1.0f);
}

// A host may run with a locale whose decimal point is a comma: the mapping
// file's fractions read as they do in the "C" locale.
TEST(ParamMappingMgr, AMappingFileReadsItsFractionsUnderACommaLocale)
{
    Velkaro::Testing::TempRoot root;
    std::ofstream(root.GetPath() / "mapping.pref.xml") << R"(<rootnode><param name="L" dest_slot="0">
        <dest name="A"/><link name="A" linked_param="B" linked_value="0.25" linked_if_value="0.5"
        linked_param2="C" linked_value2="0.75"/></param></rootnode>)";
    // The locale object has to stay in scope across LoadConfig. A conversion that follows the
    // locale would stop at the point in "0.25" and give 0, which the comparisons below would show.
    Velkaro::Testing::CommaLocale comma;
    // A machine may have no locale with a decimal comma installed. The test is then reported as
    // skipped, because passing under the usual locale would prove nothing.
    if (!comma.Active())
        GTEST_SKIP() << Velkaro::Testing::CommaLocale::kSkipMessage;
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    ASSERT_TRUE(manager.LoadConfig(nullptr, 53, root.GetPath().string()));
    const auto& links = manager.GetInstrumentData(0).mLinks;
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].mLinkedValue, 0.25f);
    EXPECT_EQ(links[0].mLinkedIfValue, 0.5f);
    EXPECT_EQ(links[0].mLinkedValue2, 0.75f);
}

TEST(ParamMappingMgr, MalformedMappingFilesFailLoudly)
{
    // The attributes run from env_step1 to env_step32, one more than the limit of 31, so this is
    // the smallest list that is refused for its length.
    std::string steps;
    for (int step = 1; step <= 32; ++step)
        steps += " env_step" + std::to_string(step) + "=\"0\"";
    struct Case
    {
        std::string text;
        std::string message;
    };
    // Each text breaks one rule, and the message is the part of the error that identifies that
    // rule. Messages ending in a colon are followed by more text at run time, so the table holds
    // just their fixed beginning.
    const Case cases[] = {
        {"<rootnode><param", "Error on opening mapping XML file : "},
        {"<other/>", "Error on opening mapping XML file : "},
        {R"(<rootnode><param name="P" dest_slot="0"><dest name="A"/><slot id="0"/></param></rootnode>)",
         "Load mapped parameter failed on file : "},
        {R"(<rootnode><param name="P" dest_slot="0"/></rootnode>)",
         "Load mapped parameter failed on file : "},
        // The good family read before the failure goes with it.
        {R"(<rootnode><param name="Good" dest_slot="0"><dest name="A"/></param>
            <param name="P" dest_slot="0"/></rootnode>)",
         "Load mapped parameter failed on file : "},
        {"<rootnode><param name=\"P\" dest_slot=\"0\"><dest name=\"A\"" + steps + "/></param></rootnode>",
         "Does not support more than 31 steps"},
        {R"(<rootnode><param name="P" dest_slot="0"><dest name="A"/><dest name="B" env_step1="1"/></param></rootnode>)",
         "[Mapping] Cannot define a discrete parameter after a continuous parameter on mapping"},
        {R"(<rootnode><param dest_slot="0"><dest name="A"/></param></rootnode>)",
         "Attribute (param) required not defined"},
        {R"(<rootnode><param name="P"><dest name="A"/></param></rootnode>)",
         "Attribute (dest_slot) required not defined"},
        {R"(<rootnode><param name="P" dest_slot="0" default_mapping="yes"><dest name="A"/></param></rootnode>)",
         "Invalid argument for attribute default_mapping in node P: required 0 or 1 instead of : yes"},
        // A bad flag names the parameter by its full name, block prefix included.
        {R"(<rootnode><block name="Filter" nbblock="2"><param name="Cutoff" dest_slot="0" default_mapping="2">
            <dest name="A"/></param></block></rootnode>)",
         "in node Filter1_Cutoff: required 0 or 1 instead of : 2"},
        // A destination's flag is told under the word "selectable".
        {R"(<rootnode><param name="P" dest_slot="0"><dest name="Cutoff" selectable="yes"/></param></rootnode>)",
         "Invalid argument for attribute selectable in node selectable: required 0 or 1 instead of : yes"},
        {R"(<rootnode><param name="P" dest_slot="0"><dest name="A"><for from="1" to="1" idx2="IDX/0">
            <condition if="X" param="Y"/></for></dest></param></rootnode>)",
         "Invalid idx2 IDX/0"},
    };
    for (const Case& c : cases)
    {
        // Every case gets its own folder, so a file left from the case before cannot be read in
        // its place.
        Velkaro::Testing::TempRoot root;
        std::ofstream(root.GetPath() / "mapping.pref.xml") << c.text;
        ParamMappingMgr manager(nullptr, nullptr, nullptr);
        // The exception is caught by hand because its text is compared too. ADD_FAILURE is not
        // fatal, so a file that wrongly loads is reported and the remaining cases still run.
        try
        {
            manager.LoadConfig(nullptr, 53, root.GetPath().string());
            ADD_FAILURE() << "no exception for " << c.text;
        }
        catch (const Velkaro::CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // A failed load leaves nothing loaded and nothing half read: the
        // next load reads the file again and fails the same way.
        EXPECT_FALSE(manager.IsConfigLoaded());
        // For the text with the family Good this is the important check: that family was complete
        // before P failed, and it must be gone as well. A load therefore takes effect as a whole
        // or not at all.
        EXPECT_TRUE(manager.GetFamilies().empty());
        EXPECT_THROW(manager.LoadConfig(nullptr, 53, root.GetPath().string()), Velkaro::CException);
    }
    // A count that is not a number fails as the standard conversion does.
    Velkaro::Testing::TempRoot root;
    // The count "two" reaches the number conversion and raises std::invalid_argument, not the
    // CException of the cases above. Code that handles a failed load has to expect both types.
    std::ofstream(root.GetPath() / "mapping.pref.xml")
        << R"(<rootnode><block name="B" nbblock="two"><param name="P" dest_slot="0"><dest name="A"/></param></block></rootnode>)";
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    EXPECT_THROW(manager.LoadConfig(nullptr, 53, root.GetPath().string()), std::invalid_argument);
}

TEST(ParamMappingMgr, TrailingDigitsNameTheFamilyAndTheRow)
{
    struct Case
    {
        const char* text;
        const char* family;
        int64_t row;
    };
    // The digits count only at the very end: "Macro12_Mapped" keeps its 12 and has no row. A text
    // made of digits alone, such as "1234", stays whole as the name and still gives row 1234, so
    // the name never becomes empty in these cases.
    const Case cases[] = {{"Macro12_Mapped", "Macro12_Mapped", -1},
                          {"Macro1_Mapped10", "Macro1_Mapped", 10},
                          {"__Mapped__3", "__Mapped__", 3},
                          {"1234", "1234", 1234}};
    for (const Case& c : cases)
    {
        // Row starts at 0 and the first case expects -1, which shows that the function writes the
        // row also when there are no trailing digits. Callers can therefore use -1 as the sign of
        // a name without a row.
        int64_t row = 0;
        EXPECT_EQ(ParamMappingMgr::StripTrailingDigits(c.text, &row), c.family) << c.text;
        EXPECT_EQ(row, c.row) << c.text;
    }
}

TEST(ParamMappingMgr, PageOfAFamilyKindAndFormulas)
{
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    manager.SelectSlot(2, 7);
    // The page depends on the family kind and the selection: a single-page family uses page 0
    // whatever the slot, and a family with one page per slot uses the selected slot, here 2.
    EXPECT_EQ(manager.GetCurrentMappingPage(MappingFamily::kSinglePage), 0u);
    EXPECT_EQ(manager.GetCurrentMappingPage(MappingFamily::kPagePerSlot), 2u);
    EXPECT_THROW(manager.GetCurrentMappingPage(3), std::out_of_range);
    // The last argument is the fallback for an empty formula, so "" gives 0.5. A constant ignores
    // it, text that cannot be evaluated gives -1, which lies outside the parameter range, and
    // "_CUR_*2" with _CUR_ at 0.2 gives 0.4.
    EXPECT_EQ(manager.EvaluateFormula("", {}, 0.5f), 0.5f);
    EXPECT_EQ(manager.EvaluateFormula("0.25", {}, 0.5f), 0.25f);
    EXPECT_EQ(manager.EvaluateFormula("abc", {}, 0.5f), -1.0f);
    EXPECT_FLOAT_EQ(manager.EvaluateFormula("_CUR_*2", {{"_CUR_", 0.2}}, 0.0f), 0.4f);
}

// A main instrument with one macro of three rows, built from the names
// given: the macro's rows, then its companions.
int32_t MacroRowsInstrument(const std::vector<std::pair<std::string, int>>& internals)
{
    using Velkaro::WrapperLib::ParamDescriptor;
    // The array is one object for the whole process, so what earlier tests added is still in it.
    // Each test appends its own instrument and uses the index it got, which keeps the tests
    // independent of their order.
    auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
    // Index 0 is left alone even when the array is empty: a count of 0 gives index 1 and a size of
    // 2, a count of 5 gives index 5 and a size of 6. The table at this index exists only after the
    // Resize.
    const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
    array->Resize(at + 1);
    auto& tables = array->GetAt(at);
    ParamDescriptor macro;
    macro.mName = "Macro1";
    macro.mMappable = true;
    // The trailing 1 is the row and the rest the family name, so this macro belongs to
    // "Macro1_Mapped". With more than one mapping the parameter counts as a macro, and the manager
    // makes a family for it when the mapping file has none.
    macro.mMappingParamName = "Macro1_Mapped1";
    macro.mNbMapping = 3;
    tables.AddVstDescriptor(macro, false);
    // The kind sets exactly one of three flags: 0 makes a mapping row, 1 an amount, 2 an amount
    // envelope. All of them point back to Macro1 by name, and that name is what ties the
    // companions to their macro.
    for (const auto& [name, kind] : internals)
    {
        ParamDescriptor d;
        d.mName = name;
        d.mMappableParamName = "Macro1";
        d.mIsMappingParam = kind == 0;
        d.mIsMappingAmountParam = kind == 1;
        d.mIsMappingAmountEnvParam = kind == 2;
        tables.AddInternalDescriptor(d);
    }
    // This is a position in the descriptor array, to be given to SetInstrumentIndexForSlot. It is
    // not an instrument id such as 53.
    return static_cast<int32_t>(at);
}

// A slot whose macros and macro-name parameters do not pair up, and whose
// mappables name no family, is told so word by word.
TEST(ParamMappingMgr, MacroCountsAndUnknownFamiliesAreTold)
{
    auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
    const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
    array->Resize(at + 1);
    // Three macros face a single parameter that gives macro names, which produces the first
    // message. Their family, Nowhere_Mapped once the row digit is removed, is declared nowhere,
    // which produces the later ones.
    for (const char* name : {"MacroA", "MacroB", "MacroC"})
    {
        Velkaro::WrapperLib::ParamDescriptor macro;
        macro.mName = name;
        macro.mMappable = true;
        macro.mMappingParamName = "Nowhere_Mapped1";
        macro.mNbMapping = 2;
        array->GetAt(at).AddVstDescriptor(macro, false);
    }
    Velkaro::WrapperLib::ParamDescriptor names;
    names.mName = "MacroNames";
    names.mIsMacroNameParam = true;
    array->GetAt(at).AddInternalDescriptor(names);
    Velkaro::WrapperLib::InstrumentParamDescProxy proxy;
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(0, static_cast<int32_t>(at)));

    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nparameters debug\n");
    // The manager receives the address of the proxy. Because the proxy is declared first it is
    // destroyed last, so the pointer stays valid for the manager's whole life.
    ParamMappingMgr manager(nullptr, nullptr, &proxy);
    EXPECT_FALSE(manager.CheckMacroCount(0));
    EXPECT_TRUE(
        log.Contains("parameters", "error",
                     "There is 3 macro parameters, but there is 1 parameters to give the name of these "
                     "macros. These numbers should be equal."));
    // This message contains a line break and the log's own marker at the start of its second line,
    // so it is compared in one piece through Contains, together with its category and level.
    EXPECT_TRUE(
        log.Contains("parameters", "error",
                     "The parameter Macro Edited has 0 macros, but there are actually 3 macro parameters "
                     "defined in the XML.\n[LOG] ## (A macro is a param with mappable=\"1\" and "
                     "nb_mapping=\"X\", X > 1)"));
    // No configuration has been loaded, so there is no family to find. Each macro is dropped with
    // the first message, and since none remains the second message follows.
    manager.InitMappableParameters(0);
    EXPECT_TRUE(log.Contains("parameters", "error",
                             "Couldn't find parameter Nowhere_Mapped in the list of mapped parameters."));
    EXPECT_TRUE(log.Contains("parameters", "error",
                             "InitMappableParameters : Couldn't find any mappable parameters."));
}

TEST(ParamMappingMgr, APartsOldMacroTargetsMoveToItsCurrentMacros)
{
    auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
    const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
    array->Resize(at + 1);
    // The order of the names fixes the parameter ids used in the table below: Volume is 0, Pan is
    // 1, and __Macro1 to __Macro4 are 2 to 5.
    for (const char* name : {"Volume", "Pan", "__Macro1", "__Macro2", "__Macro3", "__Macro4"})
    {
        Velkaro::WrapperLib::ParamDescriptor d;
        d.mName = name;
        array->GetAt(at).AddVstDescriptor(d, false);
    }
    Velkaro::WrapperLib::InstrumentParamDescProxy proxy;
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(1, static_cast<int32_t>(at)));
    ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(2, static_cast<int32_t>(at)));
    const ParamMappingMgr manager(nullptr, nullptr, &proxy);
    // A stored target is the slot times 1000000 plus a parameter id. Ids 1180 to 1183 move to the
    // four current macros: 1181 is the second, so 1000000 + 1181 becomes 1000000 + 3. The
    // neighbours 1179 and 1184 stay, as do targets whose slot flag is off, targets without a slot
    // part, and negative values.
    const struct
    {
        int32_t stored;
        bool slot1;
        bool slot2;
        int32_t expected;
    } cases[] = {
        {1000000 + 1181, true, false, 1000000 + 3},
        {1000000 + 1180, true, false, 1000000 + 2},
        {1000000 + 1183, true, false, 1000000 + 5},
        {1000000 + 1184, true, false, 1000000 + 1184},
        {1000000 + 1179, true, false, 1000000 + 1179},
        {1000000 + 1181, false, true, 1000000 + 1181},
        {2000000 + 1182, false, true, 2000000 + 4},
        {2000000 + 1182, true, false, 2000000 + 1182},
        {1181, true, true, 1181},
        {static_cast<int32_t>(0x80000000u + 1000000u + 1181u), true, true,
         static_cast<int32_t>(0x80000000u + 1000000u + 1181u)},
        {-1, true, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.RemapOldMacroTarget(c.stored, c.slot1, c.slot2), c.expected)
            << c.stored << " " << c.slot1 << c.slot2;
    // Without "__Macro1" in the part the target stays.
    Velkaro::WrapperLib::InstrumentParamDescProxy bare;
    const ParamMappingMgr without(nullptr, nullptr, &bare);
    EXPECT_EQ(without.RemapOldMacroTarget(1000000 + 1181, true, true), 1000000 + 1181);
}

TEST(ParamMappingMgr, SlotRowsPairAmountsWithEnvelopes)
{
    Velkaro::Testing::TempRoot root;
    // The file is valid but declares no family. Macro1_Mapped, looked up after the load, can
    // therefore only come from the macro descriptor of the instrument in slot 0.
    std::ofstream(root.GetPath() / "mapping.pref.xml") << "<rootnode/>";
    const std::vector<std::pair<std::string, int>> rows = {
        {"Macro1_Mapped1", 0}, {"Macro1_Mapped2", 0}, {"Macro1_Mapped3", 0}};
    struct Case
    {
        const char* label;
        std::vector<std::pair<std::string, int>> companions;
        bool throws;
    };
    // Amounts and envelopes must come in equal numbers. One of each is accepted even though there
    // are three rows, none at all is accepted too, and one amount without its envelope makes
    // InitializeSlot throw.
    const Case cases[] = {
        {"one amount with one envelope", {{"Macro1_Amount1", 1}, {"Macro1_Env1", 2}}, false},
        {"an amount without an envelope", {{"Macro1_Amount1", 1}}, true},
        {"no companions", {}, false},
    };
    for (const Case& c : cases)
    {
        std::vector<std::pair<std::string, int>> internals = rows;
        internals.insert(internals.end(), c.companions.begin(), c.companions.end());
        Velkaro::WrapperLib::InstrumentParamDescProxy proxy;
        // The slot needs its instrument before LoadConfig, because the load already reads the
        // descriptors: the generated family and the macro id of slot 0 are both checked before
        // InitializeSlot is called.
        ASSERT_TRUE(proxy.SetInstrumentIndexForSlot(0, MacroRowsInstrument(internals)));
        ParamMappingMgr manager(nullptr, nullptr, &proxy);
        ASSERT_TRUE(manager.LoadConfig(nullptr, 53, root.GetPath().string()));
        // The macro got its generated family and is a mappable of slot 0.
        ASSERT_NE(manager.FindFamily("Macro1_Mapped"), nullptr) << c.label;
        EXPECT_EQ(manager.GetSlotState(0).mMacroIds, std::vector<uint32_t>{0}) << c.label;
        // The load itself accepts the unpaired amount, and the mismatch shows only when the slot
        // is initialised. Nothing is expected of the slot's state after the exception, so the case
        // ends here.
        if (c.throws)
        {
            EXPECT_THROW(manager.InitializeSlot(0, 0), Velkaro::CException) << c.label;
            continue;
        }
        EXPECT_TRUE(manager.InitializeSlot(0, 0)) << c.label;
        // InitializeSlot was given instrument 0, which again stands for 53, as it does in
        // SelectSlot.
        EXPECT_EQ(manager.GetSlotState(0).mInstrumentId, 53u) << c.label;
        const auto& family = manager.GetSlotState(0).mFamilies.at("Macro1_Mapped");
        EXPECT_EQ(family.mMappingParams.size(), 3u) << c.label;
        // The three rows share one source, the macro with parameter id 0. The vectors of the
        // family run in parallel, so index i means the same row in mMappingParams, mSources,
        // mAmounts and mEnvelopes.
        EXPECT_EQ(family.mSources, (std::vector<int32_t>{0, 0, 0})) << c.label;
        // Every row has an amount entry and an envelope, -1 and empty when
        // the contents give it none.
        ASSERT_EQ(family.mAmounts.size(), 3u) << c.label;
        EXPECT_EQ(family.mEnvelopes.size(), 3u) << c.label;
        EXPECT_EQ(family.mAmounts[1], -1) << c.label;
    }
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    EXPECT_FALSE(manager.InitializeSlot(3, 0));
}

using Velkaro::WrapperLib::PublishedMappings;

// Builds a row for target 7 driven by source 3 that is not a proxy. The fields are set by
// position: target, source, proxy flag, amount, source position at publishing, switch flag, a
// value left at 0, and the number of envelope points. A change in the order of the struct has to
// be repeated in every list below.
PublishedMappings::Contribution MacroRow(float amount, bool switchTarget, uint32_t points)
{
    return {7, 3, false, amount, 0.0f, switchTarget, 0, points};
}

TEST(PublishedMappings, ContributionIsTheAmountTimesTheEnvelopeAtThePosition)
{
    // (0, 0), (0.5, 1), (1, 1) as (x, y) pairs.
    const float steps[] = {0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f};
    // (0, 0.2), (1, 0.6): a segment ending at the end of the source range.
    const float ramp[] = {0.0f, 0.2f, 1.0f, 0.6f};
    struct Case
    {
        const char* label;
        PublishedMappings::Contribution row;
        const float* points;
        float position;
        float expected;
    };
    // Without points the position itself is used, so 0.3 with amount -1 gives -0.3. A continuous
    // target interpolates: halfway between (0, 0) and (0.5, 1) it gets 0.5. A switch target holds
    // the last point reached, so 0.49 gives 0 and 0.5 gives 1. In the ramp, position 0.5 reads
    // 0.4, and half of that is 0.2.
    const Case cases[] = {
        {"identity, full positive amount", MacroRow(1.0f, false, 0), nullptr, 0.5f, 0.5f},
        {"identity, negative amount", MacroRow(-1.0f, false, 0), nullptr, 0.3f, -0.3f},
        {"a switch target steps, below the point", MacroRow(1.0f, true, 3), steps, 0.49f, 0.0f},
        {"a switch target steps, at the point", MacroRow(1.0f, true, 3), steps, 0.5f, 1.0f},
        {"a continuous target interpolates", MacroRow(1.0f, false, 3), steps, 0.25f, 0.5f},
        {"the end of the range takes the end value", MacroRow(1.0f, false, 2), ramp, 1.0f, 0.6f},
        {"inside the ramp", MacroRow(0.5f, false, 2), ramp, 0.5f, 0.2f},
        {"a proxy row adds nothing", {7, 3, true, 1.0f, 0.0f, false, 0, 0}, nullptr, 0.8f, 0.0f},
        {"a row without a source adds nothing", {7, -1, false, 1.0f, 0.0f, false, 0, 0}, nullptr, 0.8f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PublishedMappings::Contribute(c.row, c.points, c.position), c.expected) << c.label;
}

TEST(PublishedMappings, TargetsSumTheirRowsWithinRangeAndFollowChains)
{
    PublishedMappings published;
    PublishedMappings::Table table;
    // Macro 1 drives 10 and 11; 11 is itself a mappable driving 12; proxy 2
    // mirrors 10.
    table.lines = {{1, 0, 10}, {1, 1, 11}, {11, 0, 12}, {2, 0, 10}};
    table.contributions = {{10, 1, false, 1.0f, 0.0f, false, 0, 0},
                           {10, 2, true, 0.0f, 0.0f, false, 0, 0},
                           {11, 1, false, 1.0f, 0.0f, false, 0, 0},
                           {12, 11, false, -1.0f, 0.0f, false, 0, 0}};
    table.targets = {{10, 0.2f, false}, {11, 0.0f, true}, {12, 0.9f, false}};
    table.baseValues = {{12, 0.8f}};
    published.Publish(table);

    std::vector<PublishedMappings::Output> out;
    out.reserve(8);
    // Row 10 has the base 0.2 and gets 0.5 added. Target 11 is a mappable itself, so its new value
    // 0.5 is passed on to 12, where the amount -1 turns it into -0.5. The proxy 2 adds nothing to
    // 10 and is given the base of 10 instead. One call thus yields four outputs.
    published.ComputeMappedValues(1, 0.5f, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].paramId, 10u);
    EXPECT_FLOAT_EQ(out[0].value, 0.7f);
    EXPECT_EQ(out[1].paramId, 2u); // the proxy takes the base
    EXPECT_FLOAT_EQ(out[1].value, 0.2f);
    EXPECT_EQ(out[2].paramId, 11u);
    EXPECT_FLOAT_EQ(out[2].value, 0.5f);
    // The stored base wins over the published value; -0.5 takes it to 0.3.
    EXPECT_EQ(out[3].paramId, 12u);
    EXPECT_FLOAT_EQ(out[3].value, 0.3f);
    out.clear();
    // At full position the sum for target 10 would be 0.2 + 1.0 = 1.2, and the result is held at
    // 1.
    published.ComputeMappedValues(1, 1.0f, out);
    EXPECT_FLOAT_EQ(out[0].value, 1.0f) << "clamped to the range";

    uint32_t target = 0;
    // Macro 1 has the rows 0 and 1. Row 1 leads to target 11, and row 2 has no line in the table,
    // so the lookup returns false.
    EXPECT_TRUE(published.Find(1, 1, target));
    EXPECT_EQ(target, 11u);
    EXPECT_FALSE(published.Find(1, 2, target));
    // The vector starts without capacity on purpose. CopyBaseValues fills what the caller has
    // reserved and does not grow the vector, so a caller that forgets to reserve gets an empty
    // result, not an error.
    std::vector<PublishedMappings::BaseValue> bases;
    published.CopyBaseValues(bases);
    EXPECT_TRUE(bases.empty()) << "no room, nothing copied";
    bases.reserve(4);
    published.CopyBaseValues(bases);
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_EQ(bases[0].paramId, 12u);
}

TEST(PublishedMappings, AWatchedTargetsNewValueChangesOnlyItsBase)
{
    PublishedMappings published;
    PublishedMappings::Table table;
    // Macro 1 drives 10 (at 0.4 it adds 0.2) and 20; 20 has a stored base.
    table.lines = {{1, 0, 10}, {1, 1, 20}};
    // The fifth value, 0.4, is where macro 1 stood when the table was published. It is needed to
    // take a row's share back out of a target's value: the published 0.1 of target 10 already
    // includes 0.5 * 0.4 = 0.2.
    table.contributions = {{10, 1, false, 0.5f, 0.4f, false, 0, 0}, {20, 1, false, 1.0f, 0.4f, false, 0, 0}};
    table.targets = {{10, 0.1f, false}, {20, 0.0f, false}};
    table.baseValues = {{20, 0.3f}};
    published.Publish(table);

    // The host set 10 to 0.9: its base is 0.9 less the 0.2 its row adds.
    published.UpdateTargetValue(10, 0.9f);
    // Target 99 is not in the table and the update is ignored. Target 20 is, but the base stored
    // for it is used before any value given here, so setting it to 0 does not alter the outputs
    // below.
    published.UpdateTargetValue(99, 0.5f);
    published.UpdateTargetValue(20, 0.0f);
    std::vector<PublishedMappings::Output> out;
    out.reserve(8);
    // With macro 1 at 0.6, target 10 gets its new base 0.7 plus 0.5 * 0.6 = 0.3, which is 1.0.
    // Target 20 gets its stored base 0.3 plus 0.6, which is 0.9. The base is found by subtraction,
    // so both are compared with a small tolerance.
    published.ComputeMappedValues(1, 0.6f, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].paramId, 10u);
    EXPECT_NEAR(out[0].value, 0.7f + 0.3f, 1e-6f);
    // A stored base still wins.
    EXPECT_EQ(out[1].paramId, 20u);
    EXPECT_NEAR(out[1].value, 0.9f, 1e-6f);
    // The lines must survive an update of a target value: row 1 of macro 1 still leads to 20.
    uint32_t target = 0;
    EXPECT_TRUE(published.Find(1, 1, target));
    EXPECT_EQ(target, 20u);
}

TEST(PublishedMappings, ACycleOfMappablesStopsAfterAFewLevels)
{
    PublishedMappings published;
    PublishedMappings::Table table;
    // Parameter 1 drives 2 and 2 drives 1, and both are marked as mappables below, so the chain
    // would be followed without end if its depth were not limited.
    table.lines = {{1, 0, 2}, {2, 0, 1}};
    table.targets = {{1, 0.0f, true}, {2, 0.0f, true}};
    published.Publish(table);
    std::vector<PublishedMappings::Output> out;
    // Room for 64 outputs is far above the 8 allowed below. It is therefore the limit on depth
    // that ends the chain and not a full vector.
    out.reserve(64);
    published.ComputeMappedValues(1, 0.5f, out);
    EXPECT_LE(out.size(), 8u);
    EXPECT_FALSE(out.empty());
}

// Readers on another thread see one whole table or the next, never a table
// being replaced or freed (run under the sanitizers).
// The audio thread reads while the message thread changes one target's
// entry, as a host's edits of a watched target do during a GUI rebuild: each
// read sees one whole table, the old or the new.
TEST(PublishedMappings, ReadersSeeAWholeTableWhileATargetChanges)
{
    PublishedMappings published;
    PublishedMappings::Table table;
    table.lines = {{5, 0, 10}};
    // The amount is 0, so macro 5 adds nothing and the output equals the target's base exactly.
    // That leaves two legal results, 0.2 and 0.6, and lets the reader compare floats without a
    // tolerance.
    table.contributions = {{10, 5, false, 0.0f, 0.0f, false, 0, 0}};
    table.targets = {{10, 0.2f, false}};
    published.Publish(table);
    std::atomic<bool> stop{false};
    // The reader counts bad results instead of asserting on its own thread, and the count is
    // checked once after the join. It is atomic, like the stop flag, because two threads use it.
    std::atomic<int> torn{0};
    std::thread reader(
        [&]
        {
            std::vector<PublishedMappings::Output> out;
            out.reserve(16);
            while (!stop.load())
            {
                out.clear();
                published.ComputeMappedValues(5, 0.5f, out);
                if (out.size() != 1 || (out[0].value != 0.2f && out[0].value != 0.6f))
                    torn.fetch_add(1);
            }
        });
    // Even rounds write 0.6 and odd rounds 0.2, so every update is a real change, and a reader
    // that mixed two tables would have a chance to show it.
    for (int round = 0; round < 4000; ++round)
        published.UpdateTargetValue(10, round % 2 == 0 ? 0.6f : 0.2f);
    // The flag has to be set before the join, or the reader would loop on and the join would not
    // return. The reader also refers to locals of this test, so it must have ended before they are
    // destroyed; a fatal assertion before the join would leave a running thread behind.
    stop.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(PublishedMappings, ReadersNeverMeetATableBeingReplaced)
{
    PublishedMappings published;
    std::atomic<bool> stop{false};
    std::thread reader(
        [&]
        {
            std::vector<PublishedMappings::Output> out;
            out.reserve(16);
            while (!stop.load())
            {
                // The reader starts before the first Publish and may find nothing yet, so a lookup
                // that returns false is accepted. Only a target that was found is checked.
                uint32_t target = 0;
                if (published.Find(5, 0, target))
                    EXPECT_EQ(target % 1000u, 5u);
                out.clear();
                // The result is not compared here. The call makes the reader walk a whole table
                // while others replace it, so that a sanitizer run can report an access to memory
                // already freed.
                published.ComputeMappedValues(5, 0.5f, out);
            }
        });
    for (uint32_t round = 0; round < 2000; ++round)
    {
        PublishedMappings::Table table;
        // Every round has its own target id, but all of them leave 5 when divided by 1000: round 3
        // gives 3005. A value read from a half replaced table would be likely to break that. The
        // largest, 1999005, fits easily in 32 bits.
        table.lines = {{5, 0, round * 1000u + 5u}};
        table.targets = {{round * 1000u + 5u, 0.1f, false}};
        published.Publish(table);
    }
    stop.store(true);
    reader.join();
}

TEST(ParamMappingMgr, AFailedLoadKeepsWhatWasLoadedBefore)
{
    // A multi-instrument host reads each instrument's default macros first;
    // a broken file further on must not leave the earlier ones behind.
    Velkaro::Testing::TempRoot root;
    // Builds the place where an instrument's own mapping file is looked for: a folder with the
    // instrument's table name, then "resources". The folders have to be created first, because a
    // file stream does not create them.
    const auto instrumentFile = [&root](uint32_t instrument)
    {
        const auto folder =
            root.GetPath() / Velkaro::JuceVelkaroLib::GetInstrumentRowName(instrument) / "resources";
        std::filesystem::create_directories(folder);
        return folder / "mapping.pref.xml";
    };
    std::ofstream(instrumentFile(10)) << R"(<rootnode><defaultmappingmacro><macro name="M">
        <dest name="A"/></macro></defaultmappingmacro></rootnode>)";
    // The file for 53 is cut off in the middle of an element and cannot be parsed, while those for
    // 10 and for the root are sound. The failure thus comes from one file among good ones.
    std::ofstream(instrumentFile(53)) << "<rootnode><defaultmappingmacro";
    std::ofstream(root.GetPath() / "mapping.pref.xml")
        << R"(<rootnode><param name="L" dest_slot="0"><dest name="A"/></param></rootnode>)";
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    // Loading for instrument 1 makes the manager read the files of the other instruments as well.
    // When one fails, the defaults of 10 are discarded and the current instrument stays 53, not
    // the requested 1.
    EXPECT_THROW(manager.LoadConfig(nullptr, 1, root.GetPath().string()), Velkaro::CException);
    EXPECT_FALSE(manager.IsConfigLoaded());
    EXPECT_TRUE(manager.GetMacroDefaults(10).empty());
    EXPECT_TRUE(manager.GetFamilies().empty());
    EXPECT_EQ(manager.GetCurrentInstrumentId(), 53u);

    // Mended, the next load reads everything once.
    std::ofstream(instrumentFile(53)) << "<rootnode/>";
    ASSERT_TRUE(manager.LoadConfig(nullptr, 1, root.GetPath().string()));
    // A size of 1 also shows that the failed attempt left no copy behind: had the macros of 10
    // survived it, this load could have added them a second time.
    EXPECT_EQ(manager.GetMacroDefaults(10).size(), 1u);
    EXPECT_EQ(manager.GetFamilies().size(), 1u);
    EXPECT_EQ(manager.GetCurrentInstrumentId(), 1u);
}

TEST(ParamMappingMgr, AnInstrumentsDefaultMacrosEndAtOneThatDoesNotRead)
{
    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nparameters debug\n");
    const auto folder = root.GetPath() / Velkaro::JuceVelkaroLib::GetInstrumentRowName(10) / "resources";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "mapping.pref.xml") << R"(<rootnode><defaultmappingmacro>
        <macro name="First"><dest name="A"/></macro><macro name="Empty"/>
        <macro name="After"><dest name="B"/></macro></defaultmappingmacro></rootnode>)";
    std::ofstream(root.GetPath() / "mapping.pref.xml")
        << R"(<rootnode><param name="L" dest_slot="0"><dest name="A"/></param></rootnode>)";
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    // A macro without destinations in an instrument's own file does not fail the load. This
    // differs from a defaultmappingmacro inside an instrument element of a family, where
    // BrokenSectionsFailTheLoad expects an exception.
    ASSERT_TRUE(manager.LoadConfig(nullptr, 1, root.GetPath().string()));
    const auto& defaults = manager.GetMacroDefaults(10);
    // The macro that does not read stays, without destinations; the ones
    // after it are not read.
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_EQ(defaults[0].mName, "First");
    EXPECT_EQ(defaults[1].mName, "Empty");
    EXPECT_TRUE(defaults[1].mEntries.empty());
    EXPECT_TRUE(Logged(log, "[XML] Mapping : instrument " +
                                Velkaro::JuceVelkaroLib::GetInstrumentRowName(10) + " not found."));
}

TEST(ParamMappingMgr, InstrumentIdsBeyondTheTableReadAsInstrumentZero)
{
    // Valid ids run from 0 to 66. The value just past the end, 67, and a negative one both give 0,
    // so the result can be used as a table index without a further check. The argument is 64 bits
    // wide and takes -1 as it is.
    const std::pair<int64_t, uint32_t> cases[] = {{-1, 0},  {0, 0},  {1, 1},   {53, 53},
                                                  {66, 66}, {67, 0}, {1000, 0}};
    for (const auto& [id, index] : cases)
        EXPECT_EQ(ParamMappingMgr::InstrumentIndex(id), index) << id;
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    // Addresses are compared, not contents: an id out of range gives the very same object as id 0,
    // and not merely an equal one.
    EXPECT_EQ(&manager.GetInstrumentData(67), &manager.GetInstrumentData(0));
    EXPECT_EQ(&manager.GetMacroDefaults(99), &manager.GetMacroDefaults(0));
}

TEST(ParamMappingMgr, TheShippedMappingFileDeclaresTheMacrosAndControls)
{
    const std::string resources = std::string(TAVORIN_SOURCE_DIR) + "/resources";
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    ASSERT_TRUE(manager.LoadConfig(nullptr, 53, resources));
    // Every destination names a parameter of the shipped contents file.
    std::ifstream contents(resources + "/Tavorin.xml");
    // The contents file is searched as plain text and is not parsed. A parameter therefore counts
    // as declared only if "name" is its first attribute, after a single space. If the file could
    // not be opened the text is empty and every destination is reported.
    const std::string text((std::istreambuf_iterator<char>(contents)), std::istreambuf_iterator<char>());
    const auto declared = [&text](const std::string& name)
    { return text.find("<param name=\"" + name + "\"") != std::string::npos; };
    for (const char* name :
         {"Macro1_Mapped", "Macro2_Mapped", "Macro3_Mapped", "Macro4_Mapped", "__Mapped__", "__HW_Mapped__"})
    {
        SCOPED_TRACE(name);
        const MappingFamily& family = FamilyNamed(manager, name);
        ASSERT_FALSE(family.mPages.empty());
        ASSERT_FALSE(family.mPages[0].empty());
        for (const auto& entry : family.mPages[0])
            EXPECT_TRUE(declared(entry.mName)) << entry.mName;
    }
    // The four macros use block indexes 0 to 3, and the lookup of a fifth shows that the block is
    // repeated no further.
    EXPECT_EQ(FamilyNamed(manager, "Macro4_Mapped").mBlockIndex, 3);
    EXPECT_EQ(manager.FindFamily("Macro5_Mapped"), nullptr);
    const auto& defaults = manager.GetMacroDefaults(53);
    ASSERT_EQ(defaults.size(), 4u);
    // The names are compared by position, so the order of the macros in the shipped file matters
    // too. The assertion on the size above keeps the index inside this array.
    const char* const names[] = {"Brightness", "Timbre", "Time", "Movement"};
    for (std::size_t i = 0; i < defaults.size(); ++i)
    {
        EXPECT_EQ(defaults[i].mName, names[i]);
        ASSERT_FALSE(defaults[i].mEntries.empty());
        for (const auto& entry : defaults[i].mEntries)
            EXPECT_TRUE(declared(entry.mName)) << entry.mName;
    }
}

// Loads a mapping file made of text into a fresh manager for instrument 53.
// The file is read while the call runs; a failed load throws.
std::unique_ptr<ParamMappingMgr> LoadMapping(const std::string& text)
{
    Velkaro::Testing::TempRoot root;
    std::ofstream(root.GetPath() / "mapping.pref.xml") << text;
    auto manager = std::make_unique<ParamMappingMgr>(nullptr, nullptr, nullptr);
    // LoadConfig can also report failure by returning false. Turning that into an exception gives
    // callers a single way to see a failed load, and lets LoadFailure return a message for it.
    if (!manager->LoadConfig(nullptr, 53, root.GetPath().string()))
        throw std::runtime_error("not loaded");
    return manager;
}

// The message a failed load throws; empty when it loads.
std::string LoadFailure(const std::string& text)
{
    try
    {
        // The manager is dropped at once, since only the outcome matters. The handler takes
        // std::exception, so that the errors of the standard number conversions are returned as
        // text too.
        LoadMapping(text);
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return {};
}

// One "dest" named D in a single-page family: its destination.
Velkaro::WrapperLib::MappingEntry OneDestination(const std::string& dest)
{
    const auto manager =
        LoadMapping(R"(<rootnode><param name="P" dest_slot="0">)" + dest + "</param></rootnode>");
    const MappingFamily& family = FamilyNamed(*manager, "P");
    // Checks the shape before indexing, so that a file which yields no destination, or more than
    // one, ends in an exception and not in a read past the end.
    if (family.mPages.size() != 1 || family.mPages[0].size() != 1)
        throw std::runtime_error("not one destination");
    // The entry is returned by value because the manager that owns the family is destroyed when
    // this function returns.
    return family.mPages[0][0];
}

// An envelope holds up to 31 steps (32 points); one more refuses the file.
TEST(MappingDestinationLists, AnEnvelopeTakesAtMost31Steps)
{
    // Gives every step its own number as its value, so the last value tells which step was read
    // last: "31" can only come from env_step31.
    const auto withSteps = [](int count)
    {
        std::string dest = R"(<dest name="D")";
        for (int step = 1; step <= count; ++step)
            dest += " env_step" + std::to_string(step) + "=\"" + std::to_string(step) + "\"";
        return dest + "/>";
    };
    const auto entry = OneDestination(withSteps(31));
    ASSERT_EQ(entry.mSteps.size(), 31u);
    EXPECT_EQ(entry.mSteps.back(), "31");
    EXPECT_NE(
        LoadFailure(R"(<rootnode><param name="P" dest_slot="0">)" + withSteps(32) + "</param></rootnode>")
            .find("Does not support more than 31 steps (e.g 32 points) on envelopes - you must modify both "
                  "gui-macro.xml and macro-internal-params.xml"),
        std::string::npos);
}

TEST(MappingDestinationLists, ConditionsKeepTheirFirstTestAndDropWhatGivesNone)
{
    using Velkaro::WrapperLib::MappingCondition;
    // Cases that expect no condition leave mCheck empty. The loop tests it before the call,
    // because calling an empty std::function throws and there would be no first condition to pass.
    struct Case
    {
        const char* mName;
        std::string mDest;
        std::size_t mCount;
        // Checks the first condition.
        std::function<void(const MappingCondition&)> mCheck = nullptr;
    };
    const Case cases[] = {
        {"AlwaysHoldsWithIfOne", R"(<dest name="D" if="1" param="P1"/>)", 1,
         [](const MappingCondition& c)
         {
             EXPECT_EQ(c.mIfParam, "1");
             EXPECT_EQ(c.mParam, "P1");
             EXPECT_EQ(c.mValue, -1.0f);
             EXPECT_FALSE(c.mSampleActive);
         }},
        // Without a test only "1" makes a condition, on the dest as on a child.
        {"NoTestOnANamedParameterGivesNone", R"(<dest name="D" if="Mode" param="P1"/>)", 0},
        {"NoTestInAChildGivesNone", R"(<dest name="D"><condition if="Mode" param="P1"/></dest>)", 0},
        {"NoTestInALoopGivesNone",
         R"(<dest name="D"><for from="1" to="2"><condition if="ModeIDX" param="P1"/></for></dest>)", 0},
        {"NoParamGivesNone", R"(<dest name="D"><condition if="1"/></dest>)", 0},
        {"DiscreteValueBeforeValue",
         R"(<dest name="D"><condition if="M" value="0.5" discrete_value="2" param="P"/></dest>)", 1,
         [](const MappingCondition& c)
         {
             // The value attribute is written first in the file and is still dropped. The choice
             // between several tests follows a fixed precedence and not the order of the
             // attributes, and a test that loses keeps its marker -1.
             EXPECT_EQ(c.mDiscreteValue, 2.0f);
             EXPECT_EQ(c.mValue, -1.0f);
         }},
        {"GreaterThanBeforeLessThan",
         R"(<dest name="D"><condition if="M" less_than="0.2" greater_than="0.7" param="P"/></dest>)", 1,
         [](const MappingCondition& c)
         {
             // The same precedence between bounds: greater_than 0.7 is taken and less_than 0.2 is
             // dropped, although it is written first. A range cannot be expressed with the first
             // test alone.
             EXPECT_EQ(c.mGreaterThan, 0.7f);
             EXPECT_EQ(c.mLessThan, -1.0f);
         }},
        {"SampleActiveOnlyWithoutAnotherTest",
         R"(<dest name="D"><condition if="S" sample_active="x" param="P"/></dest>)", 1,
         [](const MappingCondition& c) { EXPECT_TRUE(c.mSampleActive); }},
        {"And2WithoutAndIsIgnored",
         R"(<dest name="D"><condition if="M" value="1" param="P" and2_if="N" and2_value="0.5" and_value="0.25"/></dest>)",
         1,
         [](const MappingCondition& c)
         {
             // The additional tests hang on and_if. Without it the second one is ignored although
             // its own parameter N is given, and and_value is dropped as well.
             EXPECT_EQ(c.mAnd2IfParam, "");
             EXPECT_EQ(c.mAnd2Value, -1.0f);
             EXPECT_EQ(c.mAndValue, -1.0f);
         }},
        {"AndTestsAllRead",
         R"(<dest name="D"><condition if="M" value="1" param="P" and_if="N" and_value="0.25" and_less_than="0.5" and2_if="O" and2_not_value="0.75"/></dest>)",
         1,
         [](const MappingCondition& c)
         {
             // Unlike the first test, the additional ones are all kept side by side: and_value
             // 0.25 and and_less_than 0.5 are both set for N, and the second addition reads its
             // own parameter O.
             EXPECT_EQ(c.mAndIfParam, "N");
             EXPECT_EQ(c.mAndValue, 0.25f);
             EXPECT_EQ(c.mAndLessThan, 0.5f);
             EXPECT_EQ(c.mAnd2IfParam, "O");
             EXPECT_EQ(c.mAnd2NotValue, 0.75f);
         }},
        {"ElseDisplayNameFollowsTheDisplayName",
         R"(<dest name="D"><condition if="M" value="1" param="P" display_name="Shown" else_param="Q"/></dest>)",
         1, [](const MappingCondition& c) { EXPECT_EQ(c.mElseDisplayName, "Shown"); }},
        {"NoElseParamNoElseDisplayName",
         R"(<dest name="D"><condition if="M" value="1" param="P" display_name="Shown"/></dest>)", 1,
         [](const MappingCondition& c) { EXPECT_EQ(c.mElseDisplayName, ""); }},
        {"GivenElseDisplayNameWins",
         R"(<dest name="D"><condition if="M" value="1" param="P" display_name="Shown" else_param="Q" else_display_name="Other"/></dest>)",
         1, [](const MappingCondition& c) { EXPECT_EQ(c.mElseDisplayName, "Other"); }},
        {"AConditionAddsItsStepsToTheDestinations",
         R"(<dest name="D" env_step1="0" env_step2="1" min="0.1"><condition if="1" param="P" env_step1="0.5" max="0.9"/></dest>)",
         1,
         [](const MappingCondition& c)
         {
             // A condition starts from its destination: the steps "0" and "1" are taken over and
             // its own "0.5" is appended, not put in place of the first. The lower formula comes
             // from the destination and the upper one from the condition itself.
             EXPECT_EQ(c.mSteps, (std::vector<std::string>{"0", "1", "0.5"}));
             EXPECT_EQ(c.mFormulas[0], "0.1");
             EXPECT_EQ(c.mFormulas[1], "0.9");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const auto entry = OneDestination(c.mDest);
        ASSERT_EQ(entry.mConditions.size(), c.mCount);
        if (c.mCheck)
            c.mCheck(entry.mConditions[0]);
    }
}

TEST(MappingDestinationLists, LoopsReplaceTheSecondIndexFirst)
{
    struct Case
    {
        const char* mFor;
        const char* mAttribute;
        std::vector<std::string> mExpected;
    };
    // With idx2 given, IDX2 must be replaced before IDX; the other way round, "Mod_IDX2_IDX" at
    // index 0 would become "Mod_02_0" instead of "Mod_1_0". Without idx2, IDX2 is just IDX
    // followed by a 2, which gives 12, 22 and 32. A loop from 5 to 4 runs no pass.
    const Case cases[] = {
        {R"(from="1" to="3")", R"(param="Osc_IDX_Level")", {"Osc_1_Level", "Osc_2_Level", "Osc_3_Level"}},
        {R"(from="1" to="3")", R"(param="IDX2")", {"12", "22", "32"}},
        {R"(from="0" to="1" idx2="IDX*2+1")", R"(param="Mod_IDX2_IDX")", {"Mod_1_0", "Mod_3_1"}},
        // A second index of 0 is an index like any other.
        {R"(from="1" to="2" idx2="IDX-1")", R"(param="Mod_IDX2_IDX")", {"Mod_0_1", "Mod_1_2"}},
        {R"(from="5" to="4")", R"(param="P")", {}},
    };
    for (const Case& c : cases)
    {
        const auto entry = OneDestination(std::string(R"(<dest name="D"><for )") + c.mFor +
                                          R"(><condition if="1" )" + c.mAttribute + "/></for></dest>");
        std::vector<std::string> params;
        for (const auto& condition : entry.mConditions)
            params.push_back(condition.mParam);
        EXPECT_EQ(params, c.mExpected) << c.mFor << " " << c.mAttribute;
    }
    // A loop without both bounds is told and skipped; the rest is read.
    Velkaro::Testing::TempRoot logRoot;
    Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\nparameters debug\n");
    const auto entry = OneDestination(R"(<dest name="D"><for from="1"><condition if="1" param="Lost"/></for>
        <for from="2" to="2"><condition if="1" param="Kept_IDX"/></for></dest>)");
    // The first loop has no "to" and adds nothing, but the one after it is still read. A badly
    // formed loop costs its own conditions and not the destination.
    ASSERT_EQ(entry.mConditions.size(), 1u);
    EXPECT_EQ(entry.mConditions[0].mParam, "Kept_2");
    EXPECT_TRUE(Logged(log, "[XML] Mapping : For Node bad formed (from and to are mandatory)"));

    // A loop ending at the largest int runs its last index once and stops.
    const auto last = OneDestination(R"(<dest name="D"><for from="2147483646" to="2147483647">
        <condition if="1" param="P_IDX"/></for></dest>)");
    // An int counter that was increased after 2147483647 would overflow, and a test for "not above
    // the end" would hold for every int. Exactly two conditions show that the loop stops at its
    // last index.
    ASSERT_EQ(last.mConditions.size(), 2u);
    EXPECT_EQ(last.mConditions[1].mParam, "P_2147483647");
    const auto bipolar = LoadMapping(R"(<rootnode><param name="P" dest_slot="0"><dest name="A"/>
        <for from="2147483647" to="2147483647"><bipolar name="Pan_IDX"/></for></param></rootnode>)");
    EXPECT_EQ(bipolar->GetInstrumentData(0).mBipolarNames, (std::vector<std::string>{"Pan_2147483647"}));
    // A second index beyond what an int holds is refused, not wrapped.
    EXPECT_NE(
        LoadFailure(R"(<rootnode><param name="P" dest_slot="0"><dest name="A"><for from="1" to="1")"
                    R"( idx2="IDX+3000000000"><condition if="1" param="Y"/></for></dest></param></rootnode>)")
            .find("Invalid idx2 IDX+3000000000 in mapping file"),
        std::string::npos);
}

TEST(MappingDestinationLists, EnvelopeStepsEndAtTheFirstGap)
{
    // All 31 steps in a row are read. In the second list env_step2 is missing, so reading stops
    // after the first step and env_step3 is left out without an error.
    std::string steps;
    for (int step = 1; step <= 31; ++step)
        steps += " env_step" + std::to_string(step) + "=\"0\"";
    EXPECT_EQ(OneDestination("<dest name=\"D\"" + steps + "/>").mSteps.size(), 31u);
    EXPECT_EQ(OneDestination(R"(<dest name="D" env_step1="0" env_step3="1"/>)").mSteps,
              (std::vector<std::string>{"0"}));
}

TEST(MappingDestinationLists, DiscreteDestinationsComeFirst)
{
    // A destination with envelope steps counts as discrete and one without as continuous. Discrete
    // ones may follow each other, but none may come after a continuous one. In the last case the
    // first destination has no name and does not count, so the discrete one after it is accepted.
    const struct
    {
        const char* mDests;
        bool mLoads;
    } cases[] = {
        {R"(<dest name="A" env_step1="0"/><dest name="B" env_step1="0"/><dest name="C"/>)", true},
        {R"(<dest name="C"/><dest name="A" env_step1="0"/>)", false},
        {R"(<dest name=""/><dest name="A" env_step1="0"/>)", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadFailure(std::string(R"(<rootnode><param name="P" dest_slot="0">)") + c.mDests +
                              "</param></rootnode>")
                      .empty(),
                  c.mLoads)
            << c.mDests;
}

TEST(MappingDestinationLists, LinksKeepTheirSecondPairOnlyWhole)
{
    const auto manager = LoadMapping(R"(<rootnode><param name="L" dest_slot="0"><dest name="A"/>
        <link name="A" linked_param="B" linked_value="0.25" linked_param2="C" linked_if_value2="0.5"/>
        <link name="A" linked_param="B" linked_value="0.25" linked_param2="C" linked_value2="0.75" linked_if_value2="0.5"/>
        <link linked_param="B" linked_value="0.25"/></param></rootnode>)");
    const auto& links = manager->GetInstrumentData(0).mLinks;
    ASSERT_EQ(links.size(), 2u) << "a link needs its name";
    // The first link names a second parameter but gives no linked_value2. The second pair is then
    // dropped whole, including the linked_if_value2 of 0.5 that was written, and all three fields
    // show their defaults.
    EXPECT_EQ(links[0].mLinkedParam2, "");
    EXPECT_EQ(links[0].mLinkedValue2, 1.0f);
    EXPECT_EQ(links[0].mLinkedIfValue2, -1.0f);
    EXPECT_EQ(links[1].mLinkedParam2, "C");
    EXPECT_EQ(links[1].mLinkedValue2, 0.75f);
    EXPECT_EQ(links[1].mLinkedIfValue2, 0.5f);
}

TEST(MappingDestinationLists, DisplaysAreTheElementsThenTheLoopsThenWhatTheDestinationsName)
{
    const auto manager = LoadMapping(R"(<rootnode><param name="P" dest_slot="0">
        <dest name="Cut" display_name="Cutoff"><condition if="M" value="1" param="Drive" display_name="Drive Amount" else_param="Tone"/></dest>
        <for from="1" to="2"><display param="EnvIDX" display_name="Env IDX" cond_param="ModeIDX" cond_discrete_value="3"/></for>
        <display param="Pan" display_name="Panorama" cond_param="" cond_discrete_value="0"/>
        <display param="Incomplete" display_name="Shown"/>
        </param></rootnode>)");
    std::vector<std::string> displays;
    // Each display becomes one string, parameter, shown name, condition parameter and step, so
    // that a single comparison covers both the fields and the order.
    for (const auto& display : manager->GetInstrumentData(0).mDisplays)
        displays.push_back(display.mParam + "=" + display.mDisplayName + "|" + display.mConditionParam + "|" +
                           std::to_string(display.mConditionStep));
    // Pan comes first although the loop stands before it in the file. The destinations' names come
    // last, those of a condition before the destination's own, with step -1 for no condition.
    // Tone, the else parameter, shares the name of Drive. The display without a condition
    // parameter and step is left out, while an empty one that is written counts.
    EXPECT_EQ(displays, (std::vector<std::string>{"Pan=Panorama||0", "Env1=Env IDX|Mode1|3",
                                                  "Env2=Env IDX|Mode2|3", "Drive=Drive Amount||-1",
                                                  "Tone=Drive Amount||-1", "Cut=Cutoff||-1"}));
}

TEST(MappingFileSections, FamiliesFollowTheirElements)
{
    EXPECT_TRUE(LoadMapping("<rootnode/>")->GetFamilies().empty());
    // The destination slot is kept as read, for one list as for one list
    // per instrument.
    EXPECT_EQ(
        FamilyNamed(
            *LoadMapping(R"(<rootnode><param name="P" dest_slot="any"><dest name="A"/></param></rootnode>)"),
            "P")
            .mDestinationSlot,
        MappingFamily::kAnySlot);
    EXPECT_EQ(
        FamilyNamed(
            *LoadMapping(
                R"(<rootnode><param name="P" dest_slot="any"><instrument name="Tavorin"><dest name="A"/></instrument></param></rootnode>)"),
            "P")
            .mDestinationSlot,
        MappingFamily::kAnySlot);
    // An instrument by its display name as well as by its table name.
    const auto manager = LoadMapping(R"(<rootnode><param name="P" dest_slot="current">
        <instrument name="Velkaro Voices V2"><dest name="A"/></instrument>
        <instrument name="Velkaro Voices"><dest name="B"/></instrument></param></rootnode>)");
    const MappingFamily& family = FamilyNamed(*manager, "P");
    // The two display names differ only in the ending "V2" and lead to different pages, 26 and 13.
    // The whole name is therefore compared; a match on its beginning would confuse them.
    ASSERT_EQ(family.mPages.at(26).size(), 1u);
    EXPECT_EQ(family.mPages[26][0].mName, "A");
    EXPECT_EQ(family.mPages.at(13).at(0).mName, "B");

    // An unknown instrument is logged and skipped; the others still load.
    Velkaro::Testing::TempRoot logRoot;
    Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\nparameters debug\n");
    // An id is taken only from 1 to 66.
    for (const std::string bad : {"Nobody", "0", "67"})
    {
        SCOPED_TRACE(bad);
        const auto skipping = LoadMapping(R"(<rootnode><param name="P" dest_slot="current">
            <instrument name=")" + bad + R"("><dest name="A"/></instrument>
            <instrument name="Tavorin"><dest name="B"/></instrument></param></rootnode>)");
        EXPECT_TRUE(Logged(log, "[XML] Mapping : bad instrument name found : " + bad));
        const MappingFamily& family = FamilyNamed(*skipping, "P");
        // The name Tavorin stands for instrument 53, so its destination is on that page, and the
        // rejected entry before it did not stop the reading.
        EXPECT_EQ(family.mPages.at(53).at(0).mName, "B");
        // Page 0 stays empty: a rejected name or id is not sent to instrument 0, unlike in
        // InstrumentIndex, which maps ids out of range to 0.
        EXPECT_TRUE(family.mPages.at(0).empty());
    }
    EXPECT_EQ(FamilyNamed(*LoadMapping(R"(<rootnode><param name="P" dest_slot="current">
            <instrument name="66"><dest name="A"/></instrument></param></rootnode>)"),
                          "P")
                  .mPages.at(66)
                  .at(0)
                  .mName,
              "A");
}

TEST(MappingFileSections, BlocksNameTheirParamsAndPagesFollowTheirIds)
{
    // Names are built from the outside in, each prefix followed by an underscore. The number is
    // added only when a block is repeated, so a count of 1 gives "Filter_Cutoff". In nested blocks
    // the index is that of the innermost one: both Attack families have 0, because Env runs once
    // in each Osc.
    const struct
    {
        const char* mText;
        std::vector<std::pair<std::string, int32_t>> mFamilies; // name, block index
    } blocks[] = {
        {R"(<block name="Filter" nbblock="2"><param name="Cutoff" dest_slot="0"><dest name="A"/></param></block>)",
         {{"Filter1_Cutoff", 0}, {"Filter2_Cutoff", 1}}},
        {R"(<block name="Filter" nbblock="1"><param name="Cutoff" dest_slot="0"><dest name="A"/></param></block>)",
         {{"Filter_Cutoff", 0}}},
        {R"(<block name="Filter" nbblock="0"><param name="Cutoff" dest_slot="0"><dest name="A"/></param></block>)",
         {}},
        // A nameless param takes the block's prefix alone.
        {R"(<block name="Filter" nbblock="1"><param name="" dest_slot="0"><dest name="A"/></param></block>)",
         {{"Filter", 0}}},
        {R"(<block name="Osc" nbblock="2"><block name="Env" nbblock="1"><param name="Attack" dest_slot="0"><dest name="A"/></param></block></block>)",
         {{"Osc1_Env_Attack", 0}, {"Osc2_Env_Attack", 0}}},
    };
    for (const auto& c : blocks)
    {
        SCOPED_TRACE(c.mText);
        const auto manager = LoadMapping(std::string("<rootnode>") + c.mText + "</rootnode>");
        std::vector<std::pair<std::string, int32_t>> families;
        // Families with a single empty page are left out of the comparison. Those with other kinds
        // of pages are kept whatever they hold.
        for (const MappingFamily& family : manager->GetFamilies())
            if (family.mKind != MappingFamily::kSinglePage || !family.mPages[0].empty())
                families.emplace_back(family.mName, family.mBlockIndex);
        EXPECT_EQ(families, c.mFamilies);
    }

    // Slot ids 0 and 2 give three pages, the one between staying empty.
    const auto slots = LoadMapping(R"(<rootnode><param name="P" dest_slot="current">
        <slot id="2"><dest name="C"/></slot><slot id="0"><dest name="A"/></slot></param></rootnode>)");
    // The file lists slot 2 before slot 0, and the pages still follow the ids and not the order of
    // the elements.
    const MappingFamily& paged = FamilyNamed(*slots, "P");
    ASSERT_EQ(paged.mPages.size(), 3u);
    EXPECT_EQ(paged.mPages[0].at(0).mName, "A");
    EXPECT_TRUE(paged.mPages[1].empty());
    EXPECT_EQ(paged.mPages[2].at(0).mName, "C");
    // A slot id no slot can have is refused rather than grown into.
    EXPECT_NO_THROW(LoadMapping(
        R"(<rootnode><param name="P" dest_slot="0"><slot id="999"><dest name="A"/></slot></param></rootnode>)"));
    // The id becomes a position in the page vector, so a large one would make the vector large
    // too. The bound lies between 999, which loads, and 1000, which is refused with the family's
    // name in the message.
    EXPECT_NE(
        LoadFailure(
            R"(<rootnode><param name="P" dest_slot="0"><slot id="1000"><dest name="A"/></slot></param></rootnode>)")
            .find("Invalid slot id 1000 in mapping family P"),
        std::string::npos);

    // The second preset player (its names are the first one's, so it goes
    // by its id) without destinations ends the family's instruments and the
    // load goes on.
    const auto stopped = LoadMapping(R"(<rootnode><param name="P" dest_slot="current">
        <instrument name="60"><link name="A" linked_param="B" linked_value="1"/></instrument>
        <instrument name="Tavorin"><dest name="B"/></instrument></param>
        <param name="Q" dest_slot="0"><dest name="A"/></param></rootnode>)");
    // Instrument 60 is an exception to the rule that an instrument without destinations fails the
    // load, a rule BrokenSectionsFailTheLoad checks with Tavorin. Here the rest of family P is
    // skipped, so page 53 stays empty, and reading goes on with Q.
    EXPECT_TRUE(FamilyNamed(*stopped, "P").mPages.at(53).empty());
    EXPECT_EQ(FamilyNamed(*stopped, "Q").mPages.at(0).at(0).mName, "A");

    // Default macros at the root are those of the instrument being loaded,
    // and a later element for it replaces the earlier one's list.
    const auto macros = LoadMapping(R"(<rootnode>
        <defaultmappingmacro name="D"><macro name="First"><dest name="X"/></macro></defaultmappingmacro>
        <defaultmappingmacro name="D"><macro name="Second" display_param_name="N"><dest name="Y"/></macro></defaultmappingmacro>
        <ignored name="any"/></rootnode>)");
    const auto& defaults = macros->GetMacroDefaults(53);
    // A size of 1 shows that the later list replaced the earlier one and was not appended to it.
    // The unknown element named ignored does no harm to the load.
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0].mName, "Second");
    EXPECT_EQ(defaults[0].mDisplayParamName, "N");
    EXPECT_EQ(defaults[0].mEntries.at(0).mName, "Y");
}

TEST(MappingFileSections, BrokenSectionsFailTheLoad)
{
    Velkaro::Testing::TempRoot logRoot;
    // One capture serves the whole table and is not emptied between cases, so lines of earlier
    // cases stay in it. A repeated text, such as the one about the kinds of children, may
    // therefore be found from an earlier case.
    Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\nparameters debug\n");
    // The thrown text is part of the exception, and the logged text is the detail that goes to the
    // log alone. An empty logged text means that nothing is checked there. For many cases the
    // exception names only the file, so the log is where the cause is told.
    const struct
    {
        const char* mText;
        const char* mThrown;
        const char* mLogged;
    } cases[] = {
        {R"(<rootnode><unknown/></rootnode>)", "Attribute (unknown) required not defined", ""},
        {R"(<rootnode><param dest_slot="0"><dest name="A"/></param></rootnode>)",
         "Attribute (param) required not defined", ""},
        {R"(<rootnode><block name="B"><param name="P" dest_slot="0"><dest name="A"/></param></block></rootnode>)",
         "Attribute (nbblock) required not defined", ""},
        {R"(<rootnode><param name="P" dest_slot="0"><slot><dest name="A"/></slot></param></rootnode>)",
         "Attribute (id) required not defined", ""},
        {R"(<rootnode><param name="P" dest_slot="0"><instrument><dest name="A"/></instrument></param></rootnode>)",
         "Attribute (name) required not defined", ""},
        {R"(<rootnode><param name="P" dest_slot="0"><dest name="A"/><instrument name="Tavorin"><dest name="A"/></instrument></param></rootnode>)",
         "Load mapped parameter failed on file : ", "'param' node must have either 'instrument' or 'slot'"},
        {R"(<rootnode><param name="P" dest_slot="0"><instrument name="Tavorin"><link name="A" linked_param="B" linked_value="1"/></instrument></param></rootnode>)",
         "Load mapped parameter failed on file : ", "[XML] Mapping : instrument Tavorin not found."},
        {R"(<rootnode><param name="P" dest_slot="0"><instrument name="Tavorin"><dest name="A"/><defaultmappingmacro><macro name="M"/></defaultmappingmacro></instrument></param></rootnode>)",
         "Load mapped parameter failed on file : ", "[XML] Macro Mapping : instrument Tavorin invalid."},
        {R"(<rootnode><param name="P" dest_slot="0"><slot id="0"><link name="A" linked_param="B" linked_value="1"/></slot></param></rootnode>)",
         "Load mapped parameter failed on file : ", ""},
        {R"(<rootnode><param name="P" dest_slot="0"><bipolar name="A"/></param></rootnode>)",
         "Load mapped parameter failed on file : ", "'param' node must have either 'instrument' or 'slot'"},
        // The kind of children is checked before the param's attributes.
        {R"(<rootnode><param name="P"/></rootnode>)",
         "Load mapped parameter failed on file : ", "'param' node must have either 'instrument' or 'slot'"},
        {R"(<rootnode><param name="P" dest_slot="0" default_mapping="2"/></rootnode>)",
         "Load mapped parameter failed on file : ", "'param' node must have either 'instrument' or 'slot'"},
        // Every slot's id is read before any slot's destinations.
        {R"(<rootnode><param name="P" dest_slot="0"><slot id="0"><dest name="C"/><dest name="A" env_step1="0"/></slot><slot/></param></rootnode>)",
         "Attribute (id) required not defined", ""},
        // A negative count is no count, rather than a near endless one.
        {R"(<rootnode><block name="B" nbblock="-1"><param name="P" dest_slot="0"><dest name="A"/></param></block></rootnode>)",
         "Invalid nbblock -1 in mapping block B", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mText);
        const std::string failure = LoadFailure(c.mText);
        EXPECT_NE(failure.find(c.mThrown), std::string::npos) << failure;
        if (*c.mLogged != '\0')
            EXPECT_TRUE(Logged(log, c.mLogged));
    }
    // The manager tells a param of no single kind in its located form.
    const std::regex located(
        R"(\| ParamMappingMgr:[0-9]+ \[ LoadMappedParams \] mapping file: 'param' node must )"
        R"(have either 'instrument' or 'slot' or 'default_param_name' as children\n?$)");
    // The lines are kept in one variable so that begin and end belong to the same container, even
    // if GetLines returns a new one on each call.
    const auto lines = log.GetLines();
    // A search is used and not a full match, since the log puts its own text before the located
    // part. The pattern takes any digits after the class name, so the check does not depend on
    // where in the source the message is written.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&located](const std::string& line)
                            { return std::regex_search(line, located); }));
}

} // namespace
