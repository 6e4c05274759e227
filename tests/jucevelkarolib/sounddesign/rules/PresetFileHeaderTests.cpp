// The first-line check of preset files: our writer's own file passes and
// states its class version; other archives and short or unreadable files
// are reported and give no version rather than a character read past the
// line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>

#include "RuleTestSupport.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetFileHeader.h"

namespace PresetFileHeaderTest
{

using namespace Velkaro::JuceVelkaroLib::SoundDesign;
using namespace SoundDesignRulesTest;
namespace fs = std::filesystem;

// Runs CheckPresetFileHeader on files whose first line is under the test's control and checks the
// class version it returns together with the findings it adds. The fixture supplies a scratch
// folder and Write, which turns a string into a file and returns its path. Two tests use real
// output, from the preset writer and from Boost's own text archive, and a table of short texts
// covers the variations. A header that passes gives a version and no finding, and one that fails
// gives no version and a code 27 finding quoting the line.
class SoundDesignPresetFileHeader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("sounddesign_header_" + std::to_string(::getpid()));
        fs::create_directories(mFolder);
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // Binary mode keeps "\n" and "\r\n" as given on every platform, which the line-end rows depend
    // on. The temporary stream closes before the path is returned, so the content can be read at
    // once.
    std::string Write(const std::string& name, const std::string& content)
    {
        const fs::path path = mFolder / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    fs::path mFolder;
};

TEST_F(SoundDesignPresetFileHeader, OurWritersFileStatesItsClassVersion)
{
    PresetData preset = MakePreset(53, {{"Volume", 0.5f}});
    const std::string path = (mFolder / "Bright Keys").string();
    ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::WritePresetFile(path, preset));
    PresetCheckResultContainer errors;
    // 7 is the class version the writer currently stores; the last argument is the preset index,
    // which matters only when a finding is added.
    EXPECT_EQ(CheckPresetFileHeader(errors, path, 4), std::optional<int32_t>(7));
    EXPECT_TRUE(errors.Empty());
}

TEST_F(SoundDesignPresetFileHeader, AnArchiveOfTheSystemLibraryIsNotOurs)
{
    // What the archive library itself writes carries its own, newer
    // library version, which released readers refuse.
    std::ostringstream text;
    {
        // The scope destroys the archive before the stream is read, so the text below is its
        // complete output.
        boost::archive::text_oarchive archive(text);
        const std::map<std::string, float> values = {{"Volume", 0.5f}};
        archive << values;
    }
    const std::string path = Write("boost", text.str());
    PresetCheckResultContainer errors;
    EXPECT_EQ(CheckPresetFileHeader(errors, path, 2), std::nullopt);
    // Mirrors how the finding quotes a file: up to the first newline and then at most 32
    // characters.
    const std::string firstLine = text.str().substr(0, text.str().find('\n')).substr(0, 32);
    EXPECT_EQ(AllFindings(errors), (Findings{{27, path + " : " + firstLine}}));
    // Searching backwards from position 0 can match only at the start. The signature is therefore
    // present, and the refusal comes from what follows it.
    EXPECT_NE(firstLine.rfind("22 serialization::archive ", 0), std::string::npos);
    EXPECT_EQ(errors.results.at(27).front().presetIndex, 2);
}

// One file content with its expected outcome. Each row of the table sets either mVersion or
// mQuoted, never both.
struct HeaderCase
{
    const char* mName;
    std::string mContent;
    std::optional<int32_t> mVersion;
    // The quoted line of the code 27 finding; none when the header passes.
    std::optional<std::string> mQuoted;
};

void PrintTo(const HeaderCase& c, std::ostream* out)
{
    *out << c.mName;
}

// Adds parameters to the existing fixture through WithParamInterface, so the rows can use its
// folder and Write.
class SoundDesignPresetFileHeaderLines : public SoundDesignPresetFileHeader,
                                         public ::testing::WithParamInterface<HeaderCase>
{
};

TEST_P(SoundDesignPresetFileHeaderLines, ParseTheTokensOfTheFirstLine)
{
    const HeaderCase& c = GetParam();
    const std::string path = Write("preset", c.mContent);
    PresetCheckResultContainer errors;
    EXPECT_EQ(CheckPresetFileHeader(errors, path, 0), c.mVersion);
    Findings expected;
    // Tests whether a quote is set, not whether it is empty: the "EmptyFile" row sets an empty
    // string and still expects a finding ending in " : ".
    if (c.mQuoted)
        expected.emplace_back(27, path + " : " + *c.mQuoted);
    EXPECT_EQ(AllFindings(errors), expected);
}

// Versions 8 and 12 pass, as this check reads the number without judging it. Quotes end after 32
// characters, so 1234567890 is shown as "1", but parsing goes further: 12 is read whole although
// its second digit lies past that limit. The ten-digit version is refused even though it would fit
// an int32_t, and two blanks in a row are not taken as one separator.
const HeaderCase kLines[] = {
    {"NewerPresetFormat", "22 serialization::archive 10 0 8 3 x", 8, std::nullopt},
    {"ClassVersionOfTwoDigits", "22 serialization::archive 10 0 12 0", 12, std::nullopt},
    {"HeaderAloneOnItsLine", "22 serialization::archive 10 0 7\n1 2 3", 7, std::nullopt},
    {"WindowsLineEnd", "22 serialization::archive 10 0 7\r\n", 7, std::nullopt},
    {"OtherLibraryVersion", "22 serialization::archive 17 0 7 0", std::nullopt,
     "22 serialization::archive 17 0 7"},
    {"EmptyFile", "", std::nullopt, ""},
    {"ShortLine", "22 serialization::archive 10 0", std::nullopt, "22 serialization::archive 10 0"},
    {"ShortFirstLineOfALongerFile", "22 serialization::archive\n10 0 7 0 0", std::nullopt,
     "22 serialization::archive"},
    {"VersionOfTenDigits", "22 serialization::archive 10 0 1234567890 0", std::nullopt,
     "22 serialization::archive 10 0 1"},
    {"VersionThatIsNoNumber", "22 serialization::archive 10 0 x 0", std::nullopt,
     "22 serialization::archive 10 0 x"},
    {"OtherTrackingLevel", "22 serialization::archive 10 1 7 0", std::nullopt,
     "22 serialization::archive 10 1 7"},
    {"TwoBlanks", "22 serialization::archive 10  0 7", std::nullopt, "22 serialization::archive 10  0 "},
    {"NotAnArchive", "<?xml version=\"1.0\"?>", std::nullopt, "<?xml version=\"1.0\"?>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SoundDesignPresetFileHeaderLines, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.mName; });

TEST_F(SoundDesignPresetFileHeader, AFileThatCannotBeOpenedIsInvalidAndUnknown)
{
    const std::string path = (mFolder / "absent").string();
    PresetCheckResultContainer errors;
    EXPECT_EQ(CheckPresetFileHeader(errors, path, 1), std::nullopt);
    // A file that cannot be opened gives two findings: the file itself as invalid, and a header
    // finding whose quoted line is empty.
    EXPECT_EQ(AllFindings(errors), (Findings{{23, path}, {27, path + " : "}}));
    // No preset was read, so neither finding may claim a preset path.
    for (const auto& [code, list] : errors.results)
    {
        EXPECT_TRUE(list.front().filePath.empty());
        EXPECT_TRUE(list.front().originalFilePath.empty());
    }
}

} // namespace PresetFileHeaderTest
