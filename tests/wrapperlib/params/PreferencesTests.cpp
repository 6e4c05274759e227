// The preference store: what survives a save and a load, what a damaged or
// hostile file can do to it (nothing beyond a false answer), and where the
// file may go.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"
#include "wrapperlib/src/params/Preferences.h"

using Velkaro::WrapperLib::Preferences;
namespace fs = std::filesystem;

namespace
{

// Binary mode hands back the exact bytes, so tests can compare whole files. A file that cannot be
// opened reads as an empty string.
std::string ReadPrefFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every test gets its own temporary root and a store already pointed into it. No file or folder
// exists for the store until a test calls WriteRaw or Save.
class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is given the path of a resources folder and puts its file in a sibling:
        // "/A/B/resources/" becomes "/A/B/tmp/plugin.pref.xml". Here that is user/tmp below the
        // root, and the resources folder itself need not exist.
        ASSERT_TRUE(mPrefs.SetPrefFilePath((mRoot.GetPath() / "user" / "resources").string()));
    }

    void WriteRaw(const std::string& text)
    {
        // Only a save makes the folder, so a test that writes its file first needs it made here;
        // the stream would otherwise fail without a word.
        fs::create_directories(fs::path(mPrefs.GetFilePath()).parent_path());
        std::ofstream(mPrefs.GetFilePath(), std::ios::binary | std::ios::trunc) << text;
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-prefs"};
    Preferences mPrefs;
};

TEST_F(PreferencesTest, EverythingStoredComesBackAfterASaveAndALoad)
{
    const std::vector<uint8_t> bytes = {0, 1, 2, 250, 255, 7, 8};
    // Six significant digits would print this as 0.1 and read back as a different float, so the
    // writer has to keep more digits than that.
    const float awkward = 0.1f + 1e-7f;
    mPrefs.SetFloatPref("Volume", awkward);
    mPrefs.SetFloatPref("Tiny", 1e-7f);
    // Negative zero compares equal to zero, which is why the check after the load looks at the
    // sign bit instead of using ==.
    mPrefs.SetFloatPref("NegativeZero", -0.0f);
    mPrefs.SetDataPref("Blob", bytes.data(), bytes.size());
    // A null pointer is accepted with size 0, and the entry must come back as an empty one, not
    // disappear.
    mPrefs.SetDataPref("Empty", nullptr, 0);
    mPrefs.SetGuiFloatPref("zoom", 1.25f);
    // Quotes, ampersand and angle brackets must be escaped inside an XML attribute; the last two
    // bytes are one UTF-8 character and must survive unchanged.
    mPrefs.SetStringPref("MidiController", "Keys \"A\" & <B> \xC3\xA9");
    ASSERT_TRUE(mPrefs.Save());

    // A second store does the reading, so what it holds can only have come from the file.
    Preferences read;
    ASSERT_TRUE(read.SetPrefFilePath((mRoot.GetPath() / "user" / "resources").string()));
    ASSERT_TRUE(read.Load());
    ASSERT_EQ(read.mParamValues.size(), 3u);
    EXPECT_EQ(read.mParamValues[0].second, awkward) << "floats come back bit for bit";
    EXPECT_EQ(read.mParamValues[1].second, 1e-7f);
    EXPECT_TRUE(std::signbit(read.mParamValues[2].second));
    ASSERT_EQ(read.mParamData.size(), 2u);
    EXPECT_EQ(read.mParamData[0].second, bytes);
    EXPECT_TRUE(read.mParamData[1].second.empty());
    float zoom = 0.0f;
    EXPECT_TRUE(read.GetGuiFloatPref("zoom", zoom));
    EXPECT_EQ(zoom, 1.25f);
    std::string controller;
    EXPECT_TRUE(read.GetStringPref("MidiController", controller));
    EXPECT_EQ(controller, "Keys \"A\" & <B> \xC3\xA9");
}

TEST_F(PreferencesTest, TheFileIsPrivateAndItsFolderIsMadeWhenSaving)
{
    ASSERT_FALSE(fs::exists(fs::path(mPrefs.GetFilePath()).parent_path()));
    ASSERT_TRUE(mPrefs.Save());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(mPrefs.GetFilePath().c_str(), &info), 0);
    // The mask strips the file type bits. The match is exact: a file created under the common
    // umask 022 would be 0644 and fail here.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(fs::path(mPrefs.GetFilePath()).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Saving an empty store still writes a complete document with an empty root element.
    EXPECT_EQ(ReadPrefFile(mPrefs.GetFilePath()),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n</rootnode>\n");
}

// Older and newer builds read this file: parameter values in the order they
// were stored, GUI numbers and texts by key, parameter data last.
TEST_F(PreferencesTest, TheFileHoldsEachKindOfEntryInItsPlace)
{
    // Two bytes, 0x4D 0x61, split into the six-bit groups 19, 22 and 4, the last one filled up
    // with zero bits. That gives "TWE" and one padding sign.
    const std::vector<uint8_t> bytes = {'M', 'a'};
    // The calls run against the order of the file: data first, values last, and "zoom" before
    // "width". The expected text therefore shows that the writer sets the order of the kinds and
    // sorts GUI entries by key, while Volume and Cutoff keep the order of their calls.
    mPrefs.SetDataPref("Wave", bytes.data(), bytes.size());
    mPrefs.SetStringPref("view", "keys");
    mPrefs.SetGuiFloatPref("zoom", 2.0f);
    mPrefs.SetGuiFloatPref("width", 0.5f);
    mPrefs.SetFloatPref("Volume", 0.25f);
    mPrefs.SetFloatPref("Cutoff", -1.0f);
    ASSERT_TRUE(mPrefs.Save());
    EXPECT_EQ(ReadPrefFile(mPrefs.GetFilePath()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                                                  "\t<param name=\"Volume\" value=\"0.25\"/>\n"
                                                  "\t<param name=\"Cutoff\" value=\"-1\"/>\n"
                                                  "\t<gui name=\"width\" value=\"0.5\"/>\n"
                                                  "\t<gui name=\"zoom\" value=\"2\"/>\n"
                                                  "\t<guiStr name=\"view\" value=\"keys\"/>\n"
                                                  "\t<param name=\"Wave\" data=\"TWE=\"/>\n"
                                                  "</rootnode>\n");
}

TEST_F(PreferencesTest, ANameGivenTwiceKeepsItsLastValue)
{
    // "AAE=" decodes to {0, 1} and "Ag==" to {2}, so the check for {2} alone shows that the later
    // data replaces the earlier and is not appended to it.
    WriteRaw("<?xml version=\"1.0\"?><rootnode><param name=\"A\" value=\"0.25\"/><param name=\"A\" "
             "value=\"0.75\"/>"
             "<gui name=\"g\" value=\"1\"/><gui name=\"g\" value=\"2\"/>"
             "<guiStr name=\"s\" value=\"x\"/><guiStr name=\"s\" value=\"y\"/>"
             "<param name=\"D\" data=\"AAE=\"/><param name=\"D\" data=\"Ag==\"/></rootnode>");
    ASSERT_TRUE(mPrefs.Load());
    ASSERT_EQ(mPrefs.mParamValues.size(), 1u);
    EXPECT_EQ(mPrefs.mParamValues[0].second, 0.75f);
    EXPECT_EQ(mPrefs.mGuiValues.at("g"), 2.0f);
    EXPECT_EQ(mPrefs.mGuiTexts.at("s"), "y");
    ASSERT_EQ(mPrefs.mParamData.size(), 1u);
    EXPECT_EQ(mPrefs.mParamData[0].second, (std::vector<uint8_t>{2}));

    // Setting a name that came from the file must overwrite its entry; the number 1.0f is written
    // as "1".
    mPrefs.SetFloatPref("A", 1.0f);
    mPrefs.RemoveParamPref("D");
    ASSERT_TRUE(mPrefs.Save());
    const std::string text = ReadPrefFile(mPrefs.GetFilePath());
    EXPECT_NE(text.find("name=\"A\" value=\"1\""), std::string::npos) << text;
    EXPECT_EQ(text.find("name=\"D\""), std::string::npos) << "a removed entry is gone from the file";
}

TEST_F(PreferencesTest, DamagedFilesAnswerFalseAndKeepWhatWasReadBefore)
{
    // mValues and mData are the entry counts expected after the load, also when it fails. mText is
    // a std::string because one case contains a zero byte, at which a plain C string would end.
    struct Case
    {
        const char* mLabel;
        std::string mText;
        bool mLoads;
        std::size_t mValues;
        std::size_t mData;
    };
    // Two kinds of damage differ in what remains. Text cut in the middle is not well-formed, so
    // not even the complete entry A is kept. In a well-formed file entries are taken one by one,
    // so A stays when the entry after it lacks its name. The "D" case also shows that a data
    // attribute makes parameter data even on a gui element.
    const std::vector<Case> cases = {
        {"no rootnode", "<?xml version=\"1.0\"?><other/>", false, 0, 0},
        {"rootnode after another element", "<first/><rootnode><param name=\"A\" value=\"1\"/></rootnode>",
         true, 1, 0},
        {"cut in the middle", "<rootnode><param name=\"A\" value=\"1\"/><param name=\"B\" va", false, 0, 0},
        {"not xml at all", std::string("\x00\xff\xfe garbage", 11), false, 0, 0},
        {"entry without a name", "<rootnode><param name=\"A\" value=\"1\"/><param value=\"2\"/></rootnode>",
         false, 1, 0},
        {"unknown element without value",
         "<rootnode><param name=\"A\" value=\"1\"/><x name=\"b\"/></rootnode>", false, 1, 0},
        {"unknown element with a value is skipped", "<rootnode><x name=\"b\" value=\"1\"/></rootnode>", true,
         0, 0},
        {"a value that is no number reads as 0", "<rootnode><param name=\"A\" value=\"abc\"/></rootnode>",
         true, 1, 0},
        {"bad base64 keeps the bytes before it", "<rootnode><gui name=\"D\" data=\"AAE*AAA\"/></rootnode>",
         true, 0, 1},
        {"empty file", "", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        // A load must empty the store first, whether it succeeds or not. Were "Stale" to survive,
        // each count of values below would be one too high.
        mPrefs.SetFloatPref("Stale", 0.5f);
        WriteRaw(c.mText);
        EXPECT_EQ(mPrefs.Load(), c.mLoads);
        EXPECT_EQ(mPrefs.mParamValues.size(), c.mValues);
        EXPECT_EQ(mPrefs.mParamData.size(), c.mData);
    }
    // The loop compares only counts, so the content is checked here. "AAE" carries 18 bits, enough
    // for the bytes 0 and 1, before the '*' stops the decoding.
    WriteRaw("<rootnode><gui name=\"D\" data=\"AAE*AAA\"/></rootnode>");
    ASSERT_TRUE(mPrefs.Load());
    EXPECT_EQ(mPrefs.mParamData[0].second, (std::vector<uint8_t>{0, 1}))
        << "the bytes decoded before the bad character";

    // Only "gui" and "guiStr" elements make GUI entries.
    WriteRaw("<rootnode><x name=\"b\" value=\"1\"/></rootnode>");
    ASSERT_TRUE(mPrefs.Load());
    EXPECT_TRUE(mPrefs.mGuiValues.empty());
    EXPECT_TRUE(mPrefs.mGuiTexts.empty());
}

TEST_F(PreferencesTest, EachFailureIsLoggedWithThePath)
{
    const std::string path = mPrefs.GetFilePath();
    struct Case
    {
        const char* mLabel;
        const char* mText; // null: no file at all
        const char* mCategory;
        const char* mLevel;
        std::string mLine;
    };
    const std::vector<Case> cases = {
        {"missing file", nullptr, "gui", "notice", " xml pref file not found : " + path + "\n"},
        {"no rootnode", "<other/>", "gui", "error",
         " Error on opening preferences XML file : " + path + "\n"},
        {"entry without a name", "<rootnode><param value=\"2\"/></rootnode>", "gui", "error",
         "[XML] Error on parse preferences file " + path + " : Attribute (name) required not defined"},
        {"entry without a value", "<rootnode><gui name=\"zoom\"/></rootnode>", "gui", "error",
         "[XML] Error on parse preferences file " + path + " : Attribute (value) required not defined"},
        {"bad base64", "<rootnode><param name=\"D\" data=\"AA*A\"/></rootnode>", "Preferences ", "error",
         " Error while reading preference (bad data for data pref D)\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        // With an error code the removal reports failure through it instead of throwing. The first
        // round has no file to remove.
        std::error_code ignored;
        fs::remove(path, ignored);
        if (c.mText != nullptr)
            WriteRaw(c.mText);
        Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ngui debug\n");
        // The result is left unchecked because it differs between the cases: bad base64 is logged
        // as an error, yet the load still answers true.
        mPrefs.Load();
        EXPECT_TRUE(log.Contains(c.mCategory, c.mLevel, c.mLine));
    }

    // A folder that cannot be made: its parent is a file.
    std::ofstream(mRoot.GetPath() / "plain") << "x";
    Preferences blocked;
    // Setting the path succeeds although "plain" is a file, so the failure only shows when the
    // save tries to make the folder.
    ASSERT_TRUE(blocked.SetPrefFilePath((mRoot.GetPath() / "plain" / "resources").string()));
    Velkaro::Testing::LogCapture log(mRoot.GetPath(), "LogInRelease 1\ngui debug\n");
    EXPECT_FALSE(blocked.Save());
    EXPECT_TRUE(log.Contains("gui", "error", " Failed to save preferences on file " + blocked.GetFilePath()));
}

TEST_F(PreferencesTest, AMissingFileOrPathLeavesAnEmptyStore)
{
    const uint8_t byte = 1;
    mPrefs.SetFloatPref("Volume", 0.5f);
    mPrefs.SetDataPref("Blob", &byte, 1);
    mPrefs.SetGuiFloatPref("zoom", 2.0f);
    mPrefs.SetStringPref("view", "keys");
    // No file was ever written, and the failed load must still clear all four kinds of entry.
    EXPECT_FALSE(mPrefs.Load());
    EXPECT_TRUE(mPrefs.mParamValues.empty());
    EXPECT_TRUE(mPrefs.mParamData.empty());
    EXPECT_TRUE(mPrefs.mGuiValues.empty());
    EXPECT_TRUE(mPrefs.mGuiTexts.empty());

    // A store that was never given a path refuses both calls.
    Preferences unset;
    EXPECT_FALSE(unset.Load());
    EXPECT_FALSE(unset.Save());
}

TEST_F(PreferencesTest, APathWithoutAFolderIsRefused)
{
    Preferences prefs;
    // A bare name has no parent folder, and the parent of "/resources" is the filesystem root;
    // both are refused and leave the path empty.
    EXPECT_FALSE(prefs.SetPrefFilePath("resources"));
    EXPECT_FALSE(prefs.SetPrefFilePath("/resources"));
    EXPECT_TRUE(prefs.GetFilePath().empty()) << "never /tmp/plugin.pref.xml";
    // The trailing slash does not count as a further path level: the file still goes beside
    // resources, not inside it.
    EXPECT_TRUE(prefs.SetPrefFilePath("/A/B/resources/"));
    EXPECT_EQ(prefs.GetFilePath(), "/A/B/tmp/plugin.pref.xml");
}

TEST_F(PreferencesTest, OversizedDataIsCappedAndBytesFitTheirDescriptor)
{
    const std::vector<uint8_t> big(Preferences::kMaxDataBytes + 10, 1);
    // The cap applies when the data is stored, before any save: the first kMaxDataBytes bytes stay
    // and the ten beyond them are dropped.
    mPrefs.SetDataPref("Big", big.data(), big.size());
    EXPECT_EQ(mPrefs.mParamData[0].second.size(), Preferences::kMaxDataBytes);
    // Bytes beyond the wanted size are cut from the end, and missing ones are filled with zeros.
    EXPECT_EQ(Preferences::FitToSize({1, 2, 3}, 2), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(Preferences::FitToSize({1}, 3), (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(Preferences::EncodeBase64({'M', 'a'}), "TWE=");
}

// Data of every length comes back whole, the last byte of a whole
// three-byte group included.
TEST_F(PreferencesTest, DataOfEveryLengthDecodesWhole)
{
    // Lengths 0 to 7 cover no data, both padded endings and whole groups of three: 3 and 6 need no
    // padding, 1, 4 and 7 need two signs, 2 and 5 need one.
    const std::vector<uint8_t> all = {'M', 'a', 'n', 0, 255, 128, 7};
    for (std::size_t length = 0; length <= all.size(); ++length)
    {
        SCOPED_TRACE(length);
        const std::vector<uint8_t> bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(Preferences::DecodeBase64(Preferences::EncodeBase64(bytes), decoded, 64));
        EXPECT_EQ(decoded, bytes);
    }
    std::vector<uint8_t> man;
    // A fixed text checks the decoder by itself; a round trip alone would also pass if encoder and
    // decoder shared the same mistake.
    ASSERT_TRUE(Preferences::DecodeBase64("TWFu", man, 64));
    EXPECT_EQ(man, (std::vector<uint8_t>{'M', 'a', 'n'}));
}

} // namespace
