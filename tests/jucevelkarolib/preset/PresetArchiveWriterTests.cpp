// The pinned writer against hand-checked archives, and what it writes read
// back by the archive library's own reader and by ours.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "BoostPresetReader.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetTextOArchive.h"

using namespace Velkaro::JuceVelkaroLib;
using Velkaro::Testing::ReadWithBoost;

namespace
{

// Every token of the default identity after its class information, in
// writing order.
constexpr char kDefaultIdentityTokens[] =
    "0  0  0 0  7 Unknown 0 0 0 0 0 0 0  0 0  0 0 0 0 -1 0 0 0  0 0 0 0";

PresetData MakeFullPreset()
{
    PresetData preset;
    preset.mId.mName = "Init";
    preset.mId.mPackName = "User";
    preset.mId.mInstrumentId = 53;
    preset.mId.mSoundDesigner = "Ann";
    preset.mId.mTimeLastSave = 1700000000;
    preset.mId.mInstrumentVersion = "1.1.0.1552";
    preset.mId.mType = "Keys";
    preset.mId.mTags = {"b", "a"};
    preset.mId.mProductIds = {5, -2};
    PresetDataId part;
    part.mName = "S";
    preset.mSlots.push_back(part);
    preset.mParameterValues = {{"A", 0.1f},
                               {"B", std::numeric_limits<float>::quiet_NaN()},
                               {"C", 1.0f / 3.0f},
                               {"D", 1e-5f},
                               {"E", 123456792.0f}};
    preset.mStringValues = {{"P", "x y"}};
    return preset;
}

// Checked by hand against the container rules: header, class information
// once per type, texts as length + space + bytes, 8 significant digits.
const std::string kFullPresetArchive =
    "22 serialization::archive 10"
    " 0 7"                                    // PresetData
    " 0 7"                                    // PresetDataId
    " 4 Init 4 User 53 3 Ann 7 Unknown"       // name, pack, instrument, designer, legacy type
    " 0 0 0 0"                                // legacy characteristics: class info, count, item
    " 0 0 0  1700000000 10 1.1.0.1552"        // factory, favourite, comment, time, version
    " 0 0 0 0 -1"                             // aux flags, mode, variation
    " 2 0 5 -2"                               // product ids: bare list
    " 0 "                                     // aux text
    " 0 0 2 0 0 0 4 Tags 3 b|a 4 Type 4 Keys" // metadata, first entry with its class info
    " 0 0 1 7"                                // part slots: class info, count, item version 7
    " 1 S 0  0 0  7 Unknown 0 0 0 0 0  0 0  0 0 0 0 -1 0 0 0  0 0" // the part identity, no class info
    " 0 0 0 0"                                                     // slot preset lists
    " 0 0 5 0 0 0 1 A 0.1 1 B 0 1 C 0.33333334 1 D 9.9999997e-06 1 E 1.2345679e+08"
    " 1 0 1 P 3 x y" // string values: types seen before
    "\n";

TEST(PresetArchiveWriter, WritesTheHandCheckedArchives)
{
    struct Case
    {
        const char* name;
        PresetData preset;
        std::string expected;
    };
    const Case cases[] = {
        {"default", PresetData(),
         std::string("22 serialization::archive 10 0 7 0 7 ") + kDefaultIdentityTokens +
             " 0 0 0 7 0 0 0 0 0 0 0 0 0 0\n"},
        {"full", MakeFullPreset(), kFullPresetArchive},
    };
    for (Case c : cases)
        EXPECT_EQ(WritePresetDataToString(c.preset), c.expected) << c.name;
}

TEST(PresetArchiveWriter, ArchivesAreReadBackByTheArchiveLibraryAndByOurReader)
{
    PresetData written = MakeFullPreset();
    written.mId.mTags = {"a", "b"}; // stored tags read back sorted
    const std::string text = WritePresetDataToString(written);

    const PresetData boostRead = ReadWithBoost<PresetData>(text);
    PresetData ourRead;
    ReadPresetDataFromString(ourRead, text);

    for (const PresetData* read : {&boostRead, const_cast<const PresetData*>(&ourRead)})
    {
        EXPECT_TRUE(PresetDataId::IsEqual(read->mId, written.mId));
        EXPECT_EQ(read->mId.mMetadata, written.mId.mMetadata);
        EXPECT_EQ(read->mId.mProductIds, (std::vector<int32_t>{5, -2}));
        EXPECT_EQ(read->mParameterValues, written.mParameterValues);
        EXPECT_EQ(read->mStringValues, written.mStringValues);
        ASSERT_EQ(read->mSlots.size(), 1u);
        EXPECT_EQ(read->mSlots[0].mName, "S");
    }
}

TEST(PresetArchiveWriter, NonFiniteValuesAreWrittenAsZeroAndZeroedInTheRecord)
{
    PresetData preset;
    preset.mParameterValues = {{"inf", std::numeric_limits<float>::infinity()},
                               {"nan", std::numeric_limits<float>::quiet_NaN()},
                               {"neg", -std::numeric_limits<float>::infinity()},
                               {"ok", 0.25f}};
    const PresetData read = ReadWithBoost<PresetData>(WritePresetDataToString(preset));
    const std::map<std::string, float> expected = {
        {"inf", 0.0f}, {"nan", 0.0f}, {"neg", 0.0f}, {"ok", 0.25f}};
    EXPECT_EQ(read.mParameterValues, expected);
    EXPECT_EQ(preset.mParameterValues, expected);
}

TEST(PresetArchiveWriter, FloatsKeepEightSignificantDigits)
{
    // The nearest float to the 8-digit text can differ from the value in the
    // last bit; below that the value survives.
    struct Case
    {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0f, "1"},
        {0.5f, "0.5"},
        {-2.75f, "-2.75"},
        {0.123456789f, "0.12345679"},
        {16777216.0f, "16777216"},
        {1e20f, "1e+20"},
        {1.17549435e-38f, "1.1754944e-38"},
    };
    for (const Case& c : cases)
    {
        PresetData preset;
        preset.mParameterValues["v"] = c.value;
        const std::string text = WritePresetDataToString(preset);
        EXPECT_NE(text.find(std::string(" 1 v ") + c.text + " "), std::string::npos)
            << c.text << " in " << text;
        PresetData read;
        ReadPresetDataFromString(read, text);
        EXPECT_EQ(read.mParameterValues["v"], std::strtof(c.text, nullptr)) << c.text;
    }

    // A value that needs 9 digits reads back as the nearest float to its
    // 8-digit text, one step away.
    const float nine = std::nextafter(1000.0f, 2000.0f);
    PresetData preset;
    preset.mParameterValues["v"] = nine;
    const PresetData read = ReadWithBoost<PresetData>(WritePresetDataToString(preset));
    EXPECT_NE(read.mParameterValues.at("v"), nine);
    EXPECT_EQ(read.mParameterValues.at("v"), std::strtof("1000.0001", nullptr));
}

TEST(PresetArchiveWriter, TextsAreStoredRawWhateverBytesTheyHold)
{
    const std::string awkward[] = {"",
                                   " ",
                                   "two  spaces",
                                   "line\nbreak",
                                   std::string("nul\0byte", 8),
                                   "22 serialization::archive 10",
                                   "\xff\xfe"};
    for (const std::string& text : awkward)
    {
        PresetData preset;
        preset.mId.mName = text;
        preset.mStringValues[text] = text;
        const std::string archive = WritePresetDataToString(preset);
        for (const PresetData& read : {ReadWithBoost<PresetData>(archive), [&]
                                       {
                                           PresetData ours;
                                           ReadPresetDataFromString(ours, archive);
                                           return ours;
                                       }()})
        {
            EXPECT_EQ(read.mId.mName, text);
            EXPECT_EQ(read.mStringValues.at(text), text);
        }
    }
}

TEST(PresetArchiveWriter, SideFileAndBundleFileRecordsCarryTheirClassVersions)
{
    PresetDataFactoryModified favourite;
    favourite.mFavorite = true;
    std::ostringstream side;
    WriteFactoryModifiedToStream(side, favourite);
    EXPECT_EQ(side.str(), "22 serialization::archive 10 0 7 1\n");
    EXPECT_TRUE(ReadWithBoost<PresetDataFactoryModified>(side.str()).mFavorite);

    std::vector<FileToImport> files(2);
    files[0] = {"Samples/a.wav", "RIFF"};
    files[1] = {"b", ""};
    std::ostringstream bundle;
    WriteFilesToImportToStream(bundle, files);
    EXPECT_EQ(bundle.str(), "22 serialization::archive 10 0 0 2 1 0 1 13 Samples/a.wav 4 RIFF 1 b 0 \n");
    const auto read = ReadWithBoost<std::vector<FileToImport>>(bundle.str());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].mFilePath, "Samples/a.wav");
    EXPECT_EQ(read[0].mFileContent, "RIFF");
    EXPECT_EQ(read[1].mFileContent, "");
}

TEST(PresetArchiveWriter, AFailingStreamIsReported)
{
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    PresetData preset;
    EXPECT_THROW(WritePresetDataToStream(out, preset), PresetArchiveError);
}

} // namespace
