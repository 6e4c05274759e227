// The host's program list over the factory presets, the program a host's
// normalised program change stands for, and a program-change parameter that
// chooses among that list.

#include "wrapperlib/src/vst3/tables/FactoryPrograms.h"

#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/VstParam.h"

#include "tests/support/HostParamText.h"
#include "tests/support/TempRoot.h"

#include "pluginterfaces/base/smartpointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{
namespace
{

using Testing::HostTextOf;
using Testing::HostValueOfText;

void WriteFactoryFile(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "preset";
}

// Packs and their presets come in name order; hidden files, folders inside
// a pack and files beside the packs are no presets.
TEST(FactoryPrograms, ListsEveryPackAndPresetInNameOrderAndNothingElse)
{
    const Testing::TempRoot root("tavorin-factory-programs");
    const std::filesystem::path factory = root.GetPath() / "Factory";
    for (const char* file : {"Pads/Warm Pad", "Basics/Init", "Basics/Eight-Bit Saw", "Pads/.hidden",
                             "Pads/Folder/Inside", "Basics/Raw Pulse"})
        WriteFactoryFile(factory / file);
    WriteFactoryFile(factory / "presets.featured.xml");
    std::filesystem::create_directories(factory / ".cache");
    WriteFactoryFile(factory / ".cache" / "Hidden Pack Preset");

    const std::vector<FactoryProgram> programs = ListFactoryPrograms(factory.string());
    const struct
    {
        const char* mName;
        const char* mPack;
        const char* mTitle;
    } expected[] = {
        {"Eight-Bit Saw", "Basics", "Eight-Bit Saw (Basics)"},
        {"Init", "Basics", "Init (Basics)"},
        {"Raw Pulse", "Basics", "Raw Pulse (Basics)"},
        {"Warm Pad", "Pads", "Warm Pad (Pads)"},
    };
    ASSERT_EQ(programs.size(), std::size(expected));
    for (std::size_t i = 0; i < programs.size(); ++i)
    {
        SCOPED_TRACE(expected[i].mTitle);
        EXPECT_EQ(programs[i].mName, expected[i].mName);
        EXPECT_EQ(programs[i].mPack, expected[i].mPack);
        EXPECT_EQ(programs[i].GetTitle(), expected[i].mTitle);
        EXPECT_EQ(programs[i].mPath, (factory / expected[i].mPack / expected[i].mName).string());
    }
}

TEST(FactoryPrograms, AMissingOrUnnamedFolderListsNone)
{
    const Testing::TempRoot root("tavorin-factory-programs");
    EXPECT_TRUE(ListFactoryPrograms((root.GetPath() / "absent").string()).empty());
    EXPECT_TRUE(ListFactoryPrograms("").empty());
}

// Hosts send program p of a list of n as p / (n - 1); without a list the
// value counts MIDI's 128 programs.
TEST(FactoryPrograms, AHostsValueNamesTheProgramOfItsList)
{
    const struct
    {
        double mValue;
        std::size_t mCount;
        std::int32_t mProgram;
    } cases[] = {
        {0.0, 34, 0},
        {1.0, 34, 33},
        {11.0 / 33.0, 34, 11},
        {32.0 / 33.0, 34, 32},
        {static_cast<float>(17.0 / 33.0), 34, 17},
        {5.0 / 127.0, 0, 5},
        {1.0, 0, 127},
        {0.7, 1, 0},
        {-0.5, 34, 0},
        {1.5, 34, 33},
        {std::numeric_limits<double>::quiet_NaN(), 34, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgramNumberOfValue(c.mValue, c.mCount), c.mProgram) << c.mValue << " of " << c.mCount;
}

// A program-change parameter as the contents read makes it: 128 items
// "0".."127", in the program unit.
Steinberg::IPtr<VstParam> MakeProgramChangeParam()
{
    std::vector<std::string> items;
    for (int item = 0; item < 128; ++item)
        items.push_back(std::to_string(item));
    return Steinberg::owned(new VstParam(0, true, "VST_ProgramChange0", "",
                                         ParamDescriptor::kVstIsProgramChange, 0.0f, items, 1, {}));
}

// Choosing among the program list, the parameter has one step a program:
// a host stepping it (or converting program numbers with its step count)
// sends p / (count - 1), which is the program its text names and the one
// the program change loads; a value between two steps reads as the program
// it loads too.
TEST(FactoryPrograms, AProgramChangeParameterStepsThroughTheListByItsTitles)
{
    const Testing::TempRoot root("tavorin-factory-programs");
    const std::filesystem::path factory = root.GetPath() / "Factory";
    for (const char* file :
         {"Basics/Init", "Basics/Raw Pulse", "Keys/E Piano", "Pads/Glass", "Pads/Warm Pad"})
        WriteFactoryFile(factory / file);
    const std::vector<FactoryProgram> programs = ListFactoryPrograms(factory.string());
    ASSERT_EQ(programs.size(), 5u);
    std::vector<std::string> titles;
    for (const FactoryProgram& program : programs)
        titles.push_back(program.GetTitle());

    auto param = MakeProgramChangeParam();
    ASSERT_EQ(param->GetInfo().stepCount, 127) << "the items before a list is chosen";
    param->ChooseAmong(titles);
    const Steinberg::Vst::ParameterInfo info = param->GetInfo();
    ASSERT_EQ(info.stepCount, 4);
    EXPECT_NE(info.flags & Steinberg::Vst::ParameterInfo::kIsList, 0);
    EXPECT_NE(info.flags & Steinberg::Vst::ParameterInfo::kIsProgramChange, 0);

    const struct
    {
        double mValue;
        std::int32_t mProgram;
    } values[] = {
        {0.0, 0},
        {0.25, 1},
        {0.5, 2},
        {0.75, 3},
        {1.0, 4},
        {0.1, 0},
        {0.13, 1},
        {0.6, 2},
        {0.63, 3},
        {static_cast<float>(0.75), 3},
        {-0.2, 0},
        {1.2, 4},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& v : values)
    {
        SCOPED_TRACE(v.mValue);
        ASSERT_EQ(ProgramNumberOfValue(v.mValue, programs.size()), v.mProgram);
        EXPECT_EQ(HostTextOf(*param, v.mValue), titles[static_cast<std::size_t>(v.mProgram)]);
        EXPECT_EQ(param->toPlain(v.mValue), v.mProgram);
    }

    for (std::int32_t step = 0; step <= info.stepCount; ++step)
    {
        SCOPED_TRACE(step);
        const double value = static_cast<double>(step) / info.stepCount;
        EXPECT_EQ(ProgramNumberOfValue(value, programs.size()), step);
        EXPECT_EQ(param->toNormalized(step), value);
        const std::string& title = titles[static_cast<std::size_t>(step)];
        double typed = -1.0;
        ASSERT_TRUE(HostValueOfText(*param, title, typed));
        EXPECT_EQ(typed, value);
        // By its number in the list as well, as the host's program menu counts.
        typed = -1.0;
        ASSERT_TRUE(HostValueOfText(*param, std::to_string(step), typed));
        EXPECT_EQ(typed, value);
    }
    double typed = -1.0;
    EXPECT_TRUE(HostValueOfText(*param, "warm pad (pads)", typed));
    EXPECT_EQ(typed, 1.0);
    EXPECT_FALSE(HostValueOfText(*param, "5", typed)) << "a number past the list";
    EXPECT_FALSE(HostValueOfText(*param, "Nowhere", typed));
    EXPECT_EQ(param->toNormalized(9), 1.0);

    // A list of one program (or none) keeps the items.
    auto lone = MakeProgramChangeParam();
    lone->ChooseAmong({titles.front()});
    EXPECT_EQ(lone->GetInfo().stepCount, 127);
    EXPECT_EQ(HostTextOf(*lone, 5.0 / 127.0), "5");
}

} // namespace
} // namespace Velkaro::WrapperLib
