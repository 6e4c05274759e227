// The host's program list over the factory presets, and the program a
// host's normalised program change stands for.

#include "wrapperlib/src/vst3/tables/FactoryPrograms.h"

#include "tests/support/TempRoot.h"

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

} // namespace
} // namespace Velkaro::WrapperLib
