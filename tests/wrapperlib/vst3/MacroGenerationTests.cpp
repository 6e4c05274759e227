// Generating the main slot's macros through the plug-in object: which
// macros get their default names, which one is left edited, and what is
// refused.

#include "tests/wrapperlib/EngineLoadParam.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/BaseController.h"

#include "basictools/Resources.h"
#include "basictools/Singleton.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParamMappingMgr;
using Velkaro::WrapperLib::ParamValue;

// Five macros of two destinations each, their name parameters and
// "Macro Edited".
constexpr int kNamedMacroCount = 5;

// The table is built once per process, inside a function-local static, and later calls get the
// same index. The array is a singleton shared by the whole program, so building the table per test
// would append another copy each time.
int32_t NamedMacrosInstrument()
{
    static const int32_t index = []
    {
        auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
        // Index 0 is kept free for the main instrument's own table. An empty array gives max(0, 1)
        // = 1 and grows to two entries; one that holds three gives 3 and grows to four.
        const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
        array->Resize(at + 1);
        auto& tables = array->GetAt(at);
        for (int n = 1; n <= kNamedMacroCount; ++n)
        {
            ParamDescriptor macro;
            macro.mName = macro.mDisplayName = "Macro" + std::to_string(n);
            macro.mMappable = true;
            macro.mMappingParamName = "Macro" + std::to_string(n) + "_Mapped1";
            macro.mNbMapping = 2;
            macro.mDefaultValue = ParamValue(0.0f);
            tables.AddVstDescriptor(macro, false);
        }
        // A row holds a parameter id as four raw bytes, and -1 stands for no destination.
        const int32_t none = -1;
        for (int n = 1; n <= kNamedMacroCount; ++n)
            for (int row = 1; row <= 2; ++row)
            {
                ParamDescriptor d;
                d.mName = d.mDisplayName = "Macro" + std::to_string(n) + "_Mapped" + std::to_string(row);
                d.mMappableParamName = "Macro" + std::to_string(n);
                d.mIsMappingParam = true;
                d.mDefaultValue = ParamValue(&none, sizeof none);
                tables.AddInternalDescriptor(d);
            }
        for (int n = 1; n <= kNamedMacroCount; ++n)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = "Macro" + std::to_string(n) + " Name";
            d.mIsMacroNameParam = true;
            d.mVariableSize = 1;
            // The length is given by hand, so the value is the four letters without a closing
            // zero. MacroNames() therefore has to build its strings from the stored size.
            d.mDefaultValue = ParamValue("Mine", 4);
            tables.AddInternalDescriptor(d);
        }
        ParamDescriptor edited;
        edited.mName = edited.mDisplayName = "Macro Edited";
        edited.mIsList = true;
        edited.mDefaultValue = ParamValue(0.0f);
        auto& items = edited.CreateItemList(tables).mItemNames;
        for (int n = 1; n <= kNamedMacroCount; ++n)
            items.push_back(std::to_string(n));
        tables.AddInternalDescriptor(edited);
        Velkaro::Testing::AddEngineLoadParam(tables);
        return static_cast<int32_t>(at);
    }();
    return index;
}

// A part instrument whose hardware controls 0..3 drive their rows; row 1
// can point at a proxy whose own row points at the part's cutoff.
namespace HardwarePartIds
{
// Each id is the position at which HardwarePartInstrument() adds the parameter. Visible ones count
// from 0: the cutoff, four hardware controls at 1 to 4, then the proxy at 5. Rows count separately
// with the top bit set, so the proxy's row, after rows 0 to 3, is 4. Reordering the builder means
// changing these constants.
constexpr uint32_t kCutoff = 0;
constexpr uint32_t kProxy = 5;
constexpr uint32_t kHardwareRow1 = 0x80000000u | 1;
constexpr uint32_t kProxyRow = 0x80000000u | 4;
} // namespace HardwarePartIds

int32_t HardwarePartInstrument()
{
    static const int32_t index = []
    {
        auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
        const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
        array->Resize(at + 1);
        auto& tables = array->GetAt(at);
        const auto visible = [&](const std::string& name, const std::string& mapping)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = ParamValue(0.0f);
            d.mMappable = !mapping.empty();
            d.mMappingParamName = mapping;
            d.mNbMapping = 1;
            tables.AddVstDescriptor(d, false);
        };
        visible("Part Cutoff", "");
        for (int k = 0; k < 4; ++k)
            visible("Hardware " + std::to_string(k), "__HW_Mapped__" + std::to_string(k));
        visible("Part Proxy", "__Mapped__1");
        const int32_t none = -1;
        const auto row = [&](const std::string& name)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mIsMappingParam = true;
            d.mDefaultValue = ParamValue(&none, sizeof none);
            tables.AddInternalDescriptor(d);
        };
        for (int k = 0; k < 4; ++k)
            row("__HW_Mapped__" + std::to_string(k));
        row("__Mapped__1");
        return static_cast<int32_t>(at);
    }();
    return index;
}

// Puts the named-macros table into slot 0 when the base class asks for its contents. The tests do
// not call LoadContents() themselves: initialize() has to run before IdOf() can find a name.
class NamedMacrosController final : public Velkaro::WrapperLib::BaseController
{
protected:
    bool LoadContents() override
    {
        return GetDescriptorProxy().SetInstrumentIndexForSlot(0, NamedMacrosInstrument());
    }
};

// Each test gets a fresh controller and its own resources folder. The folder setting belongs to a
// singleton, so SetUp() saves the old one and TearDown() puts it back once the controller is
// released; otherwise later tests would still point at this test's folder.
class MacroGenerationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Velkaro::Testing::ProgramTempRoot("tavorin-macros"); }

    void SetUp() override
    {
        auto* resources = CSingleton<Velkaro::Resources>::GetInstance();
        mPreviousResources = resources->GetResourcesFolder();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, ahead of initialize(). The two names are the prefixes of the part's row
        // names, as in __HW_Mapped__1 and __Mapped__1.
        std::ofstream(mRoot.GetPath() / "mapping.pref.xml")
            << R"(<rootnode><param name="__HW_Mapped__" dest_slot="any" default_mapping="0">
            <dest name="Part Cutoff"/></param>
            <param name="__Mapped__" dest_slot="current" default_mapping="0"><dest name="Part Cutoff"/></param>
            </rootnode>)";
        resources->SetResourcesFolder(mRoot.GetPath().string());
        mPlugin = new NamedMacrosController();
        ASSERT_EQ(mPlugin->initialize(nullptr), Steinberg::kResultOk);
    }
    void TearDown() override
    {
        mPlugin->terminate();
        mPlugin->release();
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(mPreviousResources);
    }

    // Searches slot 0, so a part's parameters are not found. An unknown name fails the test but
    // still returns 0, which is also Macro1's id; the ASSERT_ macros that would stop here cannot
    // be used in a function that returns a value.
    uint32_t IdOf(const std::string& name) const
    {
        uint32_t id = 0;
        EXPECT_TRUE(mPlugin->GetDescriptorProxy().FindFullParamIdByName(0, name, id)) << name;
        return id;
    }
    std::vector<std::string> MacroNames()
    {
        std::vector<std::string> names;
        for (int n = 1; n <= kNamedMacroCount; ++n)
        {
            const ParamValue& value =
                mPlugin->GetParamInterface(IdOf("Macro" + std::to_string(n) + " Name")).GetValue();
            names.emplace_back(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
        }
        return names;
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-macro-files"};
    std::string mPreviousResources;
    NamedMacrosController* mPlugin = nullptr;
};

// Runs the modes and macro indexes on one controller. Modes 0 and 1 rename the first four macros;
// mode 2 leaves the names alone yet still moves "Macro Edited". Macro indexes count from 0, so 1
// is Macro2.
TEST_F(MacroGenerationTest, TheFirstFourMacrosGetTheirDefaultNamesUnlessOnlyPart2IsSeeded)
{
    ASSERT_EQ(mPlugin->GetParamMappingMgr().GetSlotState(0).mMacroIds.size(),
              static_cast<std::size_t>(kNamedMacroCount));
    const std::vector<std::string> untouched(kNamedMacroCount, "Mine");
    struct Case
    {
        int32_t mode;
        uint32_t macro;
        bool single;
        // What GenerateMacros() returns. It is true even where no name changes, as for macro 4 and
        // kNoMacro; index 7, outside the five macros, gives false.
        bool generated;
        std::vector<std::string> names;
        // The item's index divided by 4: a full run ends on macro 3, so 3 / 4 = 0.75, and a single
        // run of macro 1 gives 1 / 4 = 0.25.
        float edited; // "Macro Edited" afterwards
    };
    const Case cases[] = {
        {0, 0, false, true, {"Brightness", "Timbre", "Time", "Movement", "Mine"}, 0.75f},
        {1, 0, false, true, {"Brightness", "Timbre", "Time", "Movement", "Mine"}, 0.75f},
        {2, 0, false, true, untouched, 0.75f},
        {1, 1, true, true, {"Mine", "Timbre", "Mine", "Mine", "Mine"}, 0.25f},
        // Beyond the fourth macro nothing is generated.
        {0, 4, true, true, untouched, 0.0f},
        {0, ParamMappingMgr::kNoMacro, true, true, untouched, 0.0f},
        {0, 7, true, false, untouched, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " macro " << c.macro << " single " << c.single);
        // The cases share one controller, so names from the case before have to be undone;
        // otherwise the cases that expect "Mine" would see "Brightness" or "Timbre".
        for (int n = 1; n <= kNamedMacroCount; ++n)
        {
            ParamValue mine("Mine", 4);
            mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin,
                                   IdOf("Macro" + std::to_string(n) + " Name"), mine);
        }
        ParamValue first(0.0f);
        mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, IdOf("Macro Edited"), first);
        // The GUI's tab and slot come back after generation.
        auto& mapping = mPlugin->GetParamMappingMgr();
        // Both differ from the tab 0 and slot 0 that each case ends with, so a generation that
        // switched either and did not switch back would show.
        mapping.SetCurrentTab(1);
        mapping.SelectSlot(2, 0);

        EXPECT_EQ(mPlugin->GenerateMacros(c.mode, c.macro, c.single), c.generated);
        EXPECT_EQ(MacroNames(), c.names);
        EXPECT_EQ(mPlugin->GetParamMappingMgr().GetSlotState(0).mMacroNames, c.names);
        EXPECT_FLOAT_EQ(mPlugin->GetParamValue(IdOf("Macro Edited")), c.edited);
        EXPECT_EQ(mapping.GetCurrentTab(), 1u);
        EXPECT_EQ(mapping.GetCurrentSlot(), 2u);
        mapping.SetCurrentTab(0);
        mapping.SelectSlot(0, 0);
    }
}

// A macro the main slot does not have is refused with its index named.
TEST_F(MacroGenerationTest, GeneratingAMissingMacroNamesItsIndex)
{
    Velkaro::Testing::TempRoot logRoot{"tavorin-macro-log"};
    // Opened before the call so that its message is caught, and declared after logRoot so that it
    // is destroyed first.
    Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\ncommon debug\n");
    EXPECT_FALSE(mPlugin->GenerateMacros(0, 7, true));
    const auto lines = log.GetLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line)
                            {
                                return line.find("common") != std::string::npos &&
                                       line.find("Trying to generate macro at 7") != std::string::npos;
                            }))
        << lines.size() << " lines";
}

// The manager's name list follows the name parameters, cut at a zero
// byte; a change while the editor is built is taken once it is built.
TEST_F(MacroGenerationTest, RenamedMacrosUpdateTheNameListOutsideEditorBuilds)
{
    auto& mapping = mPlugin->GetParamMappingMgr();
    struct Case
    {
        // Keeps its own length, because one case contains a zero byte: "Lead", the zero and "xyz"
        // make 4 + 1 + 3 = 8 bytes. Without the explicit 8 the string would end at "Lead" and the
        // cut would go untested.
        std::string data;
        bool building;
        // Can depend on the case before: while "Pads" is held back, the list still shows "Lead",
        // so the order of the cases matters.
        std::string listed;  // right after the change
        std::string rebuilt; // once the editor is built
    };
    const Case cases[] = {
        {"Bass", false, "Bass", "Bass"},
        {std::string("Lead\0xyz", 8), false, "Lead", "Lead"},
        {"Pads", true, "Lead", "Pads"},
        {"", false, "", ""},
    };
    for (const Case& c : cases)
    {
        mapping.ApplyModeToAllMappings(c.building);
        ParamValue name(c.data.data(), c.data.size());
        mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, IdOf("Macro2 Name"), name);
        EXPECT_EQ(mapping.GetSlotState(0).mMacroNames.at(1), c.listed) << c.data;
        mapping.ApplyModeToAllMappings(false);
        EXPECT_EQ(mapping.GetSlotState(0).mMacroNames.at(1), c.rebuilt) << c.data;
    }
}

// Reads a row's raw id. It gives -2 if the value is not four bytes long, so a wrongly sized value
// is not mistaken for the -1 of an empty row.
int32_t StoredTarget(NamedMacrosController& plugin, uint32_t id)
{
    const ParamValue& value = plugin.GetParamInterface(id).GetValue();
    int32_t target = -2;
    if (value.GetSize() == sizeof target)
        std::memcpy(&target, value.GetData(), sizeof target);
    return target;
}

// Generation maps onto the first macro what part 1's second hardware control
// drives, through the proxy it points at; part 2 has none to give.
TEST_F(MacroGenerationTest, TheFirstMacroTakesWhatAPartsHardwareControlDrives)
{
    auto& part = mPlugin->GetSlot(1);
    part.mInstrumentId = 1;
    ASSERT_TRUE(mPlugin->CreateAndAddAllParameters(1, HardwarePartInstrument()));
    // Ids in slot 1 are the table's ids plus this stride. Generation is expected to store the full
    // id, the stride plus 0 for the cutoff.
    const uint32_t slot1 = Velkaro::WrapperLib::ParameterIds::kSlotStride;
    const uint32_t cutoff = slot1 + HardwarePartIds::kCutoff;
    const uint32_t macroRow1 = IdOf("Macro1_Mapped1");
    const uint32_t macroRow2 = IdOf("Macro1_Mapped2");
    struct Case
    {
        int32_t mode;
        bool wired; // hardware control 1 points at the proxy
        int32_t row1;
        int32_t row2;
    };
    // The cases build on one another, for the macro's rows are not reset between them. The first
    // two must leave both rows at -1, the third fills row 1, and the fourth finds the cutoff there
    // and leaves row 2 empty.
    const Case cases[] = {
        {2, true, -1, -1},
        {1, false, -1, -1},
        {1, true, static_cast<int32_t>(cutoff), -1},
        {0, true, static_cast<int32_t>(cutoff), -1}, // already there: not twice
    };
    const int32_t none = -1;
    const int32_t proxy = static_cast<int32_t>(slot1 + HardwarePartIds::kProxy);
    // The proxy's row holds an id within its own slot, while the hardware row holds a full id.
    // Hardware row 1 gives stride + 5, the proxy; the proxy's row gives 0, which becomes stride +
    // 0, the cutoff.
    const int32_t localCutoff = static_cast<int32_t>(HardwarePartIds::kCutoff);
    ParamValue toCutoff(&localCutoff, sizeof localCutoff);
    mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, slot1 + HardwarePartIds::kProxyRow, toCutoff);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " wired " << c.wired);
        ParamValue hardware(c.wired ? &proxy : &none, sizeof none);
        mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, slot1 + HardwarePartIds::kHardwareRow1,
                               hardware);
        EXPECT_TRUE(mPlugin->GenerateMacros(c.mode, 0, true));
        EXPECT_EQ(StoredTarget(*mPlugin, macroRow1), c.row1);
        EXPECT_EQ(StoredTarget(*mPlugin, macroRow2), c.row2);
    }
}

// Every macro "Macro Edited" lists must have a destination, in either of
// its rows, for all of them to count as mapped.
TEST_F(MacroGenerationTest, AllMacrosAreMappedOnlyWhenEachListedMacroHasADestination)
{
    struct Case
    {
        std::vector<int> mappedRows; // per macro: 0 none, else the row holding a destination
        bool allMapped;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, false}, {{1, 1, 1, 0, 1}, false}, {{1, 2, 1, 1, 0}, false},
        {{0, 1, 1, 1, 1}, false}, {{1, 2, 1, 2, 1}, true},
    };
    const int32_t none = -1;
    // Id 0 is a real target, so a row counts as filled by differing from -1, not by being nonzero.
    const int32_t destination = 0;
    for (const Case& c : cases)
    {
        for (int n = 1; n <= kNamedMacroCount; ++n)
            for (int row = 1; row <= 2; ++row)
            {
                // Both rows of every macro are written in each case, so nothing remains from the
                // one before. A 2 for macro 2 puts 0 in Macro2_Mapped2 and -1 in Macro2_Mapped1; a
                // 0 matches neither row and empties both.
                ParamValue value(row == c.mappedRows[static_cast<std::size_t>(n - 1)] ? &destination : &none,
                                 sizeof none);
                mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin,
                                       IdOf("Macro" + std::to_string(n) + "_Mapped" + std::to_string(row)),
                                       value);
            }
        Velkaro::WrapperLib::IBaseController& controller = *mPlugin;
        EXPECT_EQ(controller.AreAllMacrosMapped(), c.allMapped) << testing::PrintToString(c.mappedRows);
    }
}

} // namespace
