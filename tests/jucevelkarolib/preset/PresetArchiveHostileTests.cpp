// Archives from outside (host state, files, bundles) that lie about their
// lengths and counts, end early or hold the wrong tokens: refused, with the
// output record untouched and no allocation beyond what the bytes justify.

#include <gtest/gtest.h>

#include <sstream>

#include "ArchiveTextBuilder.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"

using namespace Velkaro::JuceVelkaroLib;
using Velkaro::Testing::ArchiveTextBuilder;

namespace
{

// Known content to put in an output record before a read that must fail; any change to it shows
// that the reader wrote before it had accepted the whole archive.
PresetData MakeKeptPreset()
{
    PresetData kept;
    kept.mId.mName = "kept";
    kept.mParameterValues["x"] = 1.0f;
    return kept;
}

void ExpectRefusedAndUntouched(const std::string& text, const std::string& what)
{
    PresetData out = MakeKeptPreset();
    EXPECT_THROW(ReadPresetDataFromString(out, text), std::exception) << what;
    EXPECT_EQ(out.mId.mName, "kept") << what;
    EXPECT_EQ(out.mParameterValues.size(), 1u) << what;
}

// The edits in the tests below search this archive for exact token runs such as "4 Lead", " 2 0 0
// 0 1 a" and "0.25". Changing a name, a value or the number of entries here means changing those
// search texts too.
std::string ValidHostileTestArchive()
{
    PresetData preset;
    preset.mId.mName = "Lead";
    preset.mId.mType = "Keys";
    preset.mParameterValues = {{"a", 0.5f}, {"b", 0.25f}};
    preset.mStringValues = {{"s", "text"}};
    // One default slot, so that the archive holds a slot count other than zero for the tests to
    // falsify.
    preset.mSlots.resize(1);
    return WritePresetDataToString(preset);
}

TEST(PresetArchiveHostile, EveryTruncationIsRefused)
{
    const std::string text = ValidHostileTestArchive();
    // Everything but the final newline is needed.
    for (std::size_t length = 0; length + 1 < text.size(); ++length)
        ExpectRefusedAndUntouched(text.substr(0, length), "first " + std::to_string(length) + " bytes");
}

TEST(PresetArchiveHostile, LiesAndWrongTokensAreRefused)
{
    const std::string valid = ValidHostileTestArchive();
    // Edits the first occurrence in a copy of the valid archive. If the searched text is gone, the
    // expectation fails and replace() then throws std::out_of_range, so a changed format cannot
    // leave a row testing an unedited archive.
    const auto replaced = [&valid](const std::string& from, const std::string& to)
    {
        std::string text = valid;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case
    {
        const char* what;
        std::string text;
    };
    // Each row breaks one thing. The counts and lengths include the extremes of their types,
    // 2^64-1 and 2^63-1, and 2^32, which would become 0 if cut to 32 bits. Others miss by one: a
    // signature length of 21 for 22 characters, or 3 values where 2 are stored. A length of
    // 4000000 is a harmless number that merely exceeds the bytes present.
    const Case cases[] = {
        {"empty", ""},
        {"not an archive", "hello world"},
        {"wrong signature", replaced("serialization::archive", "serialization::archivf")},
        {"signature length", replaced("22 serialization", "21 serialization")},
        {"newer library version", replaced("archive 10", "archive 11")},
        {"huge name length", replaced("4 Lead", "18446744073709551615 Lead")},
        {"name longer than the archive", replaced("4 Lead", "4000000 Lead")},
        {"huge value count", replaced(" 2 0 0 0 1 a", " 9223372036854775807 0 0 0 1 a")},
        {"value count beyond the bytes", replaced(" 2 0 0 0 1 a", " 3 0 0 0 1 a")},
        {"huge slot count", replaced(" 1 7", " 4294967296 7")},
        {"negative count", replaced(" 2 0 0 0 1 a", " -2 0 0 0 1 a")},
        {"float token", replaced("0.25", "0.25x")},
        {"bool token", replaced("7 Unknown 0 0 0 0 0 0", "7 Unknown 0 0 0 0 2 0")},
        {"tracked object", replaced("archive 10 0 7", "archive 10 1 7")},
        {"negative text length", replaced("4 Lead 0  0 0  7 Unknown", "4 Lead 0  0 -1  7 Unknown")},
        {"byte above 255", replaced(" 0 0 0 0 -1", " 256 0 0 0 -1")},
        {"overlong number token", replaced(" 2 0 0 0 1 a", " " + std::string(200, '1') + " 0 0 0 1 a")},
        {"trailing garbage", valid + "junk"},
    };
    for (const Case& c : cases)
        ExpectRefusedAndUntouched(c.text, c.what);
}

TEST(PresetArchiveHostile, AHugeTextLengthOnAnUnseekableStreamReadsOnlyWhatArrives)
{
    // A pipe-like stream cannot tell its size: the text is read in pieces and
    // the read fails at the real end instead of reserving the stated length.
    std::string text = ValidHostileTestArchive();
    text.replace(text.find("4 Lead"), 6, "1000000000000 Lead");
    std::stringbuf buffer(text);
    // Leaves seekoff and seekpos at the std::streambuf defaults, which report failure, so a reader
    // asking for the remaining size gets no answer.
    struct Unseekable : std::streambuf
    {
        explicit Unseekable(std::stringbuf& inner) : mInner(inner) {}
        int_type underflow() override { return mInner.sgetc(); }
        // This buffer has no get area of its own, so consuming a character must be forwarded too;
        // the inherited uflow would advance a pointer that was never set.
        int_type uflow() override { return mInner.sbumpc(); }
        std::streamsize xsgetn(char* s, std::streamsize n) override { return mInner.sgetn(s, n); }
        std::stringbuf& mInner;
    } unseekable(buffer);
    std::istream in(&unseekable);
    PresetData out = MakeKeptPreset();
    // The exact type matters: reserving 1000000000000 bytes up front would end in an allocation
    // error instead of the archive's own one.
    EXPECT_THROW(ReadPresetDataFromStream(out, in), PresetArchiveError);
    EXPECT_EQ(out.mId.mName, "kept");
}

// A stream read must stop at the end of its own archive and not swallow bytes beyond it, or the
// second reader would start in the middle of its data. Reading from a string differs: there,
// trailing text is refused.
TEST(PresetArchiveHostile, ASecondArchiveAfterTheFirstIsLeftForTheNextReader)
{
    PresetData preset;
    preset.mId.mName = "one";
    std::vector<FileToImport> files(1);
    files[0] = {"f", "content"};
    std::stringstream both;
    WritePresetDataToStream(both, preset);
    WriteFilesToImportToStream(both, files);

    PresetData first;
    ReadPresetDataFromStream(first, both);
    std::vector<FileToImport> second;
    ReadFilesToImportFromStream(second, both);
    EXPECT_EQ(first.mId.mName, "one");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].mFileContent, "content");
}

TEST(PresetArchiveHostile, ReadStreamToStringReadsTheWholeStreamFromItsStart)
{
    std::istringstream empty("");
    EXPECT_EQ(ReadStreamToString(empty), "");
    const std::string big(20000, 'z');
    std::istringstream in(big);
    // The read position is moved first: getting all 20000 characters back shows that the function
    // rewinds.
    in.seekg(100);
    EXPECT_EQ(ReadStreamToString(in), big);

    // A stream whose end lies past what it delivers: a file cut short while
    // it is read.
    struct ShortBuffer : std::stringbuf
    {
        ShortBuffer() : std::stringbuf("only ten b") {}
        pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
        {
            // tellg() is a seek by 0 from the current position, so after a seek to the end that
            // query has to repeat the false 100 until an absolute seek clears the flag.
            if (dir == std::ios_base::end || (dir == std::ios_base::cur && mAtEnd))
            {
                mAtEnd = true;
                return pos_type(100 + off);
            }
            return std::stringbuf::seekoff(off, dir, which);
        }
        pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
        {
            mAtEnd = false;
            return std::stringbuf::seekpos(pos, which);
        }
        bool mAtEnd = false;
    } shortBuffer;
    std::istream cut(&shortBuffer);
    // Caught by hand because the message is checked along with the type.
    try
    {
        ReadStreamToString(cut);
        ADD_FAILURE() << "a short read was accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Failed to read file.");
    }
}

} // namespace

// A reader handed the last record's maps as spares reads what a reader
// without them reads, whatever the spares held; a refused archive leaves the
// output untouched with spares as without.
TEST(PresetArchiveHostile, SpareMapsChangeNothingOfWhatIsRead)
{
    PresetData preset;
    preset.mId.mName = "Lead";
    // The long name and the text of 300 characters do not fit a typical small-string buffer, so
    // recycled entries also involve strings with heap storage.
    preset.mParameterValues = {{"a", 0.5f}, {"bb", 0.25f}, {"c_long_name_of_a_parameter", 0.75f}};
    preset.mStringValues = {{"s", "text"}, {"t", std::string(300, 'x')}};
    const std::string text = WritePresetDataToString(preset);
    PresetData alone;
    ReadPresetDataFromString(alone, text);

    // The same keys with stale values: an entry reused without being overwritten would show up as
    // -1 or "old".
    PresetData sameNames = alone;
    for (auto& [name, value] : sameNames.mParameterValues)
        value = -1.0f;
    for (auto& [name, value] : sameNames.mStringValues)
        value = "old";
    // More entries than the archive holds; the surplus must not end up in the output.
    PresetData more = alone;
    for (int i = 0; i < 20; ++i)
        more.mParameterValues["z" + std::to_string(i)] = 2.0f;
    more.mStringValues["u"] = std::string(1000, 'y');
    PresetData fewer;
    fewer.mParameterValues = {{"zz", 3.0f}};
    const struct
    {
        const char* what;
        PresetData spare;
    } rows[] = {
        {"no spare", PresetData()}, {"same names", sameNames}, {"more entries", more}, {"fewer", fewer}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The read takes the maps out of its spare, so it gets a copy and the row stays whole for
        // the truncation loop below.
        PresetData spare = row.spare;
        PresetData out;
        ReadPresetDataFromString(out, text, std::move(spare));
        EXPECT_EQ(out.mParameterValues, alone.mParameterValues);
        EXPECT_EQ(out.mStringValues, alone.mStringValues);
        EXPECT_EQ(out.mId.mName, "Lead");
        // Looked at after the move on purpose: both spare maps must be left empty, including
        // entries the archive had no use for.
        EXPECT_TRUE(spare.mParameterValues.empty());
        EXPECT_TRUE(spare.mStringValues.empty());

        // Samples every seventh prefix. Each attempt gets a fresh copy of the spare, since even a
        // refused read may have used it up.
        for (std::size_t length = 0; length + 1 < text.size(); length += 7)
        {
            PresetData kept = MakeKeptPreset();
            EXPECT_THROW(ReadPresetDataFromString(kept, text.substr(0, length), PresetData(row.spare)),
                         std::exception);
            EXPECT_EQ(kept.mParameterValues, MakeKeptPreset().mParameterValues);
        }
    }
}

// A key stored twice keeps its first value, read with spares or without.
TEST(PresetArchiveHostile, AKeyStoredTwiceKeepsItsFirstValue)
{
    PresetData preset;
    preset.mParameterValues = {{"a", 0.5f}, {"b", 0.25f}};
    std::string text = WritePresetDataToString(preset);
    const auto at = text.find(" 1 b ");
    ASSERT_NE(at, std::string::npos);
    // The replacement has the same length and the count stays 2, so the archive remains well
    // formed and only the key repeats: "a" with 0.5, then "a" with 0.25.
    text.replace(at, 5, " 1 a ");
    PresetData spare;
    spare.mParameterValues = {{"p", 1.0f}, {"q", 1.0f}, {"r", 1.0f}};
    // The spare is moved from in the second pass alone, so one object is enough. Its three entries
    // outnumber the single one that results, and none of p, q or r may remain.
    for (const bool withSpare : {false, true})
    {
        PresetData out;
        if (withSpare)
            ReadPresetDataFromString(out, text, std::move(spare));
        else
            ReadPresetDataFromString(out, text);
        EXPECT_EQ(out.mParameterValues, (std::map<std::string, float>{{"a", 0.5f}})) << withSpare;
    }
}
