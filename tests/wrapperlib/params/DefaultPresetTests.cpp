// Finding and reading a pack's default preset: the featured-presets file
// first, the pack's factory folder after it, and a record that a failed read
// leaves alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "wrapperlib/src/params/PluginParameterState.h"

using Velkaro::WrapperLib::PluginParameterState;
namespace fs = std::filesystem;

namespace
{

class ReadingModifier : public PluginParameterState
{
public:
    float GetParamValue(uint32_t) override { return -1.0f; }
    float GetParamValue(uint32_t, bool&) override { return -1.0f; }
    bool IsSlotDisplayActive(uint32_t) override { return false; }
};

class DefaultPreset : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        mFolder = Velkaro::Testing::ProgramTempRoot("tavorin-wrapperlib") /
                  ("default-preset-" + std::to_string(++counter));
        fs::create_directories(mFolder / "Tavorin");
    }

    void WriteFeatured(const std::string& items) const
    {
        std::ofstream(mFolder / "Tavorin" / "presets.featured.xml") << "<rootnode>" << items << "</rootnode>";
    }

    void WritePreset(const std::string& pack, const std::string& name) const
    {
        Velkaro::JuceVelkaroLib::PresetData preset;
        preset.mId.mName = name;
        preset.mId.mPackName = pack;
        preset.mId.mInstrumentId = 53;
        preset.mId.mLegacyType = "Lead";
        preset.mId.mLegacyCharacteristics = {"Quiet"};
        const fs::path path = mFolder / "Tavorin" / "Factory" / pack / name;
        ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::WritePresetFile(path.string(), preset));
    }

    std::string Find(const std::string& pack) const
    {
        return PluginParameterState::FindDefaultPresetPath(mFolder.string(), pack);
    }

    fs::path mFolder;
};

TEST_F(DefaultPreset, TheFeaturedFileChoosesByPackAndFallsBackToThePacksFactoryFolder)
{
    // An item of one piece, or of another product, never matches.
    WriteFeatured("<item path=\"Tavorin\"/><item path=\"Other/Factory/Stereo/X\"/>"
                  "<item path=\"Tavorin/Factory/Mono/A\"/><item path=\"/Tavorin//Factory/Stereo/B\"/>"
                  "<item path=\"Tavorin/Factory/Escape/../../../C\"/><item path=\"Tavorin/Factory/Solo\"/>");
    WritePreset("Bass", "Init");
    const struct
    {
        const char* pack;
        const char* found;
    } cases[] = {
        {"Stereo", "/Tavorin//Factory/Stereo/B"},
        {"", "Tavorin/Factory/Mono/A"},
        {"Bass", "Tavorin/Factory/Bass/Init"},
        {"Escape", ""},
        // Three pieces are enough when the third names the pack.
        {"Solo", "Tavorin/Factory/Solo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find(c.pack), c.found) << c.pack;
}

TEST_F(DefaultPreset, WithoutAFeaturedFileOrItsRootNothingIsFound)
{
    WritePreset("Bass", "Init");
    EXPECT_EQ(Find("Bass"), "") << "no featured file";
    std::ofstream(mFolder / "Tavorin" / "presets.featured.xml")
        << "<other><item path=\"Tavorin/F/Bass/Init\"/></other>";
    EXPECT_EQ(Find("Bass"), "") << "no rootnode";
}

TEST_F(DefaultPreset, WithoutAPackTheFactoryFolderOfThePackNamedFactoryIsSearched)
{
    WriteFeatured("<item path=\"Other/Factory/Bass/Init\"/>");
    WritePreset("Factory", "Init");
    EXPECT_EQ(Find(""), "Tavorin/Factory/Factory/Init");
}

TEST_F(DefaultPreset, HiddenFilesAndFoldersInTheFactoryFolderArePassedOver)
{
    WriteFeatured("");
    const fs::path pack = mFolder / "Tavorin" / "Factory" / "Keys";
    fs::create_directories(pack / "Sub");
    EXPECT_EQ(Find("Keys"), "") << "a folder holding only a subfolder";
    std::ofstream(pack / ".x") << "x";
    EXPECT_EQ(Find("Keys"), "") << "a hidden file of two characters";
    std::ofstream(pack / ".DS_Store") << "x";
    WritePreset("Keys", "Init");
    EXPECT_EQ(Find("Keys"), "Tavorin/Factory/Keys/Init");

    // A link counts for what it points at.
    const fs::path linked = mFolder / "Tavorin" / "Factory" / "Linked";
    fs::create_directories(linked);
    fs::create_symlink(mFolder / "nowhere", linked / "Dangling");
    EXPECT_EQ(Find("Linked"), "") << "a link to nothing";
    fs::remove(linked / "Dangling");
    fs::create_symlink(pack / "Init", linked / "Shared");
    EXPECT_EQ(Find("Linked"), "Tavorin/Factory/Linked/Shared");
}

TEST_F(DefaultPreset, ALoadReadsAndNormalisesAndAFailureKeepsTheRecord)
{
    ReadingModifier modifier;
    WriteFeatured("<item path=\"Tavorin/Factory/Good/Init\"/>");
    WritePreset("Good", "Init");
    ASSERT_TRUE(modifier.LoadDefaultPreset("Good", mFolder.string()));
    EXPECT_EQ(modifier.GetDefaultPresetRecord().mId.mName, "Init");
    EXPECT_EQ(modifier.GetDefaultPresetRecord().mId.mSubtype, "Soft Lead");

    fs::create_directories(mFolder / "Tavorin" / "Factory" / "Broken");
    std::ofstream(mFolder / "Tavorin" / "Factory" / "Broken" / "Init")
        << "22 serialization::archive 19 garbage";
    WriteFeatured("<item path=\"Tavorin/Factory/Broken/Init\"/>");
    EXPECT_FALSE(modifier.LoadDefaultPreset("Broken", mFolder.string()));
    EXPECT_FALSE(modifier.LoadDefaultPreset("Missing", mFolder.string()));
    EXPECT_EQ(modifier.GetDefaultPresetRecord().mId.mName, "Init") << "a failed read leaves the record";
}

TEST_F(DefaultPreset, AFailedLoadLogsWhatWasLookedForAndWhere)
{
    ReadingModifier modifier;
    fs::create_directories(mFolder / "Tavorin" / "Factory" / "Broken");
    std::ofstream(mFolder / "Tavorin" / "Factory" / "Broken" / "Init")
        << "22 serialization::archive 19 garbage";
    WriteFeatured("<item path=\"Tavorin/Factory/Broken/Init\"/>");
    const std::string folder = mFolder.string();
    const struct
    {
        const char* pack;
        std::string first;
        std::string rest;
    } cases[] = {
        // Nothing found: the preset path is the presets folder and a slash.
        {"Missing", "Load preset failed [File not found] ",
         "\n[LOG] ## initPresetPath = \n[LOG] ## path = " + folder + "/\n"},
        {"Broken", "Read preset failed : ",
         " \n[LOG] ## initPresetPath = Tavorin/Factory/Broken/Init\n[LOG] ## path = " + folder +
             "/Tavorin/Factory/Broken/Init\n"},
    };
    for (const auto& c : cases)
    {
        Velkaro::Testing::LogCapture log(mFolder, "LogInRelease 1\ninit error\n");
        EXPECT_FALSE(modifier.LoadDefaultPreset(c.pack, folder)) << c.pack;
        bool logged = false;
        for (const std::string& line : log.GetLines())
        {
            const std::size_t first = line.find(" | error  | " + c.first);
            logged = logged || (first != std::string::npos && line.size() >= c.rest.size() &&
                                line.compare(line.size() - c.rest.size(), c.rest.size(), c.rest) == 0);
        }
        EXPECT_TRUE(logged) << c.pack;
    }
}

} // namespace
