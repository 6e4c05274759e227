// Every class version a stored preset may carry, read by our reader and by
// the archive library's own, with the same result.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "ArchiveTextBuilder.h"
#include "BoostPresetReader.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetTextIArchive.h"

using namespace Velkaro::JuceVelkaroLib;
using Velkaro::Testing::ArchiveTextBuilder;
using Velkaro::Testing::ReadWithBoost;

namespace
{

// The identity fields of class version v, as that version stored them.
void AppendIdentity(ArchiveTextBuilder& b, unsigned v, bool firstOfItsTypes,
                    const std::string& metadataTags = "")
{
    // From version 1 on, fields are appended behind those of the version before, so each early
    // return marks where a version's identity ends. Version 0 has a layout of its own, and the
    // sample duration belongs to version 6 alone.
    b.Text("Lead");
    if (v == 0)
    {
        b.Text("Ann").Text("Brass").Number(1); // designer, legacy type, factory
        return;
    }
    // Pack name and instrument id are new in version 1; version 0 stores neither.
    b.Text("Pack").Number(53).Text("Ann").Text("Brass");
    b.ClassInfo(0).Number(1).Number(0).Text("warm"); // legacy characteristics, one name
    // The 1 is the favourite flag; the comment and the time of the last save follow.
    b.Number(0).Number(1).Text("note").Number(1600000000).Text("1.0");
    if (v == 1)
        return;
    b.Number(4).Number(5).Number(6).Number(1); // aux flags, mode
    // Versions 2 and 3 store the same identity. They differ in the record around it, where version
    // 3 adds a collection.
    if (v <= 3)
        return;
    b.Number(2); // variation
    if (v == 4)
        return;
    // This list has no class header: count 1, item version 0, then the single id 77.
    b.Number(1).Number(0).Number(77).Text("aux"); // product ids, aux text
    if (v == 5)
        return;
    if (v == 6)
    {
        b.Number(1500); // sample duration
        return;
    }
    // Metadata: "Subtype" and, when given, "Tags".
    if (firstOfItsTypes)
        b.ClassInfo(0);
    // The entry count must agree with the texts appended below: 1 for "Subtype" alone, 2 when tags
    // are given. The item version 0 follows it.
    b.Number(metadataTags.empty() ? 1 : 2).Number(0);
    b.ClassInfo(0).Text("Subtype").Text("Soft");
    if (!metadataTags.empty())
        b.Text("Tags").Text(metadataTags);
    if (v >= 8)
        b.Number(2).Number(0).Text("x").Text("y"); // explicit tags, list type seen before
    if (v == 9)
        b.Number(3); // playlist preset
}

std::string MakePresetArchive(unsigned v, const std::string& metadataTags = "")
{
    // Builds a whole record in stored order: header, identity, part slots, values, texts. The same
    // number serves as class version of the record and of the identity, so every version is tested
    // with its own identity layout.
    ArchiveTextBuilder b;
    b.ClassInfo(v);
    if (v == 0)
        b.Number(1).Number(2).Number(3).Number(5).Number(1); // preamble: three bytes, mode, unused bool
    b.ClassInfo(v);
    AppendIdentity(b, v, true, metadataTags);
    // No part slots.
    b.EmptyCollection(true, v);
    // Version 3 and later store one more collection, empty here, between the slots and the values.
    if (v >= 3)
        b.EmptyCollection(true);
    // Values, then string values; version 0 kept numbers as texts.
    b.ClassInfo(0).Number(1).Number(0).ClassInfo(0).Text("Cutoff").Raw("0.25");
    // An archive describes a type only where it first occurs. From version 7 on the metadata has
    // already used the text map and its entry type, so their headers must not be repeated here;
    // for older versions this is their first use.
    const bool stringMapSeen = v >= 7;
    if (!stringMapSeen)
        b.ClassInfo(0);
    b.Number(3).Number(0);
    if (!stringMapSeen)
        b.ClassInfo(0);
    // Three kinds of text for the version 0 conversion: a number, a number with trailing letters,
    // and no number at all.
    b.Text("A").Text("0.5").Text("B").Text("12abc").Text("C").Text("abc");
    return b.Str();
}

void ExpectVersionFields(const PresetData& p, unsigned v)
{
    // Both readers' results go through these checks. A field newer than version v has to show its
    // default, for example -1 for the variation index before version 4.
    const PresetDataId& id = p.mId;
    SCOPED_TRACE("class version " + std::to_string(v));
    EXPECT_EQ(id.mName, "Lead");
    EXPECT_EQ(id.mSoundDesigner, "Ann");
    EXPECT_EQ(id.mLegacyType, "Brass");
    // Reads as "version 0 implies factory"; for later versions nothing is claimed about the flag.
    EXPECT_TRUE(id.mIsFactory || v != 0);
    // Version 0 stores no pack name, so the reader derives it from the factory flag: 1 gives
    // "Factory", 0 gives "User".
    EXPECT_EQ(id.mPackName, v == 0 ? "Factory" : "Pack");
    EXPECT_EQ(id.mInstrumentId, v == 0 ? 0u : 53u);
    EXPECT_EQ(id.mIsFavorite, v >= 1);
    EXPECT_EQ(id.mComment, v >= 1 ? "note" : "");
    EXPECT_EQ(id.mLegacyCharacteristics,
              v >= 1 ? (std::vector<std::string>{"warm"}) : std::vector<std::string>{});
    EXPECT_EQ(id.mTimeLastSave, v >= 1 ? 1600000000u : 0u);
    if (v == 0)
    {
        // Preamble bytes land crosswise; mode 5 becomes multi.
        EXPECT_EQ(id.mAuxFlag2, 1);
        EXPECT_EQ(id.mAuxFlag1, 2);
        EXPECT_EQ(id.mAuxFlag3, 3);
        EXPECT_EQ(id.mMode, 1);
    }
    else
    {
        EXPECT_EQ(id.mAuxFlag1, v >= 2 ? 4 : 0);
        EXPECT_EQ(id.mAuxFlag3, v >= 2 ? 6 : 0);
        EXPECT_EQ(id.mMode, v >= 2 ? 1 : 0);
    }
    EXPECT_EQ(id.mVariationIndex, v >= 4 ? 2 : -1);
    EXPECT_EQ(id.mProductIds, v >= 5 ? (std::vector<int32_t>{77}) : std::vector<int32_t>{});
    EXPECT_EQ(id.mAuxText, v >= 5 ? "aux" : "");
    // The duration has no field of its own and ends up as a metadata entry.
    EXPECT_EQ(id.mMetadata.count("SampleDuration"), v == 6 ? 1u : 0u);
    EXPECT_EQ(id.mSubtype, v >= 7 ? "Soft" : "");
    EXPECT_EQ(id.mTags, v >= 8 ? (std::vector<std::string>{"x", "y"}) : std::vector<std::string>{});
    EXPECT_EQ(id.mPlaylistPreset, v == 9 ? 3 : 0);

    EXPECT_EQ(p.mParameterValues.at("Cutoff"), 0.25f);
    // Version 0 texts that start with a number become parameter values: "0.5" gives 0.5 and
    // "12abc" gives 12. "abc" does not convert and stays a text.
    if (v == 0)
    {
        EXPECT_EQ(p.mParameterValues.at("A"), 0.5f);
        EXPECT_EQ(p.mParameterValues.at("B"), 12.0f);
        EXPECT_EQ(p.mStringValues, (std::map<std::string, std::string>{{"C", "abc"}}));
    }
    else
    {
        // Later versions convert nothing: even "0.5" stays among the three texts, and "Cutoff" is
        // the only value.
        EXPECT_EQ(p.mStringValues.size(), 3u);
        EXPECT_EQ(p.mParameterValues.size(), 1u);
    }
}

TEST(PresetArchiveVersions, EveryClassVersionReadsTheSameThroughBothReaders)
{
    for (unsigned v = 0; v <= 9; ++v)
    {
        const std::string text = MakePresetArchive(v);
        PresetData ours;
        ASSERT_NO_THROW(ReadPresetDataFromString(ours, text)) << "version " << v << ": " << text;
        ExpectVersionFields(ours, v);
        // The same expectations applied to the archive library's reader, so a mistake in the
        // hand-built text cannot pass as agreement with our reader alone.
        ExpectVersionFields(ReadWithBoost<PresetData>(text), v);
    }
}

TEST(PresetArchiveVersions, IdentityOnlyReadStopsAfterTheIdentity)
{
    for (unsigned v = 0; v <= 9; ++v)
    {
        std::istringstream in(MakePresetArchive(v));
        PresetDataId id;
        ReadPresetIdFromStream(id, in);
        EXPECT_EQ(id.mName, "Lead") << v;
        // Version 0 takes its mode from the preamble, where 5 becomes 1, so this read has to
        // handle the preamble too. Version 1 stores no mode and gives 0.
        EXPECT_EQ(id.mMode, v == 0 || v >= 2 ? 1 : 0) << v;
    }
    // The values after the identity may be anything at all.
    const std::string text = MakePresetArchive(7);
    // The last " 0 0 0 7" is the empty slot list right behind the identity, with the class version
    // 7 as its item version. The search text therefore depends on the version passed above.
    const std::string cut = text.substr(0, text.rfind(" 0 0 0 7")) + " garbage";
    std::istringstream in(cut);
    PresetDataId id;
    EXPECT_NO_THROW(ReadPresetIdFromStream(id, in));
}

TEST(PresetArchiveVersions, VersionsAboveNineAreRefusedWithTheirText)
{
    struct Case
    {
        unsigned presetVersion;
        unsigned identityVersion;
        const char* message;
    };
    // The record and the identity are checked separately, each with its own message. 4000000000
    // lies above the signed 32-bit range and must neither turn negative in the comparison nor in
    // the text.
    const Case cases[] = {
        {10, 7, "PresetData version 10 is too high. Can't read preset."},
        {7, 10, "PresetDataId version 10 is too high. Can't read preset."},
        {4000000000u, 7, "PresetData version 4000000000 is too high. Can't read preset."},
    };
    for (const Case& c : cases)
    {
        ArchiveTextBuilder b;
        b.ClassInfo(c.presetVersion).ClassInfo(c.identityVersion);
        AppendIdentity(b, 7, true);
        const std::string text = b.Str();
        PresetData out;
        out.mId.mName = "kept";
        try
        {
            ReadPresetDataFromString(out, text);
            ADD_FAILURE() << "read " << c.message;
        }
        catch (const PresetArchiveError& e)
        {
            // The archive ends after the identity and could fail for that reason as well, so the
            // message is what proves that the version was refused.
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(out.mId.mName, "kept");
    }
}

TEST(PresetArchiveVersions, MetadataEntriesBecomeFields)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> metadata;
        std::function<void(const PresetDataId&)> check;
    };
    using M = std::vector<std::pair<std::string, std::string>>;
    // Each check runs on the results of both readers, so the parsing rules shown here hold for
    // either path.
    const Case cases[] = {
        {M{{"Tags", "|b||a|b|"}},
         [](const PresetDataId& id) {
             // Split at the bars, "|b||a|b|" gives b, a and b again; empty pieces are dropped,
             // duplicates merged and the rest sorted.
             EXPECT_EQ(id.mTags, (std::vector<std::string>{"a", "b"}));
         }},
        {M{{"PlaylistPreset", " 7x"}}, [](const PresetDataId& id) { EXPECT_EQ(id.mPlaylistPreset, 7); }},
        {M{{"PlaylistPresetMappingInitialized", "2"}},
         [](const PresetDataId& id) { EXPECT_TRUE(id.mPlaylistPresetMappingInitialized); }},
        {M{{"InstrumentPart1", "60"}, {"InstrumentPart2VariationIdx", "-4"}},
         [](const PresetDataId& id)
         {
             EXPECT_EQ(id.mInstrumentPart1, 60u);
             EXPECT_EQ(id.mInstrumentPart2VariationIdx, -4);
             // The entry for part 1 is absent, so its index keeps the default -1, while the stored
             // -4 is taken as it is.
             EXPECT_EQ(id.mInstrumentPart1VariationIdx, -1);
         }},
        {M{{"Characteristics", "Styles,;Moods,dark|bright;Moods,calm;,x"}},
         [](const PresetDataId& id)
         {
             // Groups are separated by semicolons, with the name before the comma and values
             // between bars. The second "Moods" replaces dark and bright with calm, "Styles," has
             // no values, and in ",x" the empty piece is skipped, so x becomes the name.
             const std::map<std::string, std::vector<std::string>> expected = {
                 {"Styles", {}}, {"Moods", {"calm"}}, {"x", {}}};
             EXPECT_EQ(id.mCharacteristics, expected);
         }},
        {M{{"Type", "Pad"}, {"OriginalPackName", "P"}, {"Other", "kept"}},
         [](const PresetDataId& id)
         {
             EXPECT_EQ(id.mType, "Pad");
             EXPECT_EQ(id.mOriginalPackName, "P");
             // A key without a field of its own remains readable in the metadata.
             EXPECT_EQ(id.mMetadata.at("Other"), "kept");
         }},
    };
    for (const Case& c : cases)
    {
        ArchiveTextBuilder b;
        // A version 7 identity written out by hand, in the field order of AppendIdentity, with
        // neutral values so that only the metadata can set the fields under test.
        b.ClassInfo(7).Text("n").Text("p").Number(0).Text("").Text("t").EmptyCollection(true);
        b.Number(0).Number(0).Text("").Number(0).Text("").Number(0).Number(0).Number(0).Number(0).Number(-1);
        b.Number(0).Number(0).Text("");
        b.ClassInfo(0).Number(static_cast<int64_t>(c.metadata.size())).Number(0);
        for (std::size_t i = 0; i < c.metadata.size(); ++i)
        {
            // The entry type is described once, ahead of the first entry.
            if (i == 0)
                b.ClassInfo(0);
            b.Text(c.metadata[i].first).Text(c.metadata[i].second);
        }
        std::istringstream in(b.Str());
        PresetDataId ours;
        PresetTextIArchive::Read(in, ours);
        c.check(ours);
        c.check(ReadWithBoost<PresetDataId>(b.Str()));
    }
}

TEST(PresetArchiveVersions, AVersionSixSampleDurationIsKeptInTheMetadataUnlessZero)
{
    struct Case
    {
        uint64_t duration;
        std::map<std::string, std::string> metadata;
    };
    // A duration of 0 leaves no entry at all. The last row is 2^64-1, which must survive as
    // unsigned.
    const Case cases[] = {
        {0, {}},
        {1500, {{"SampleDuration", "1500"}}},
        {18446744073709551615u, {{"SampleDuration", "18446744073709551615"}}},
    };
    for (const Case& c : cases)
    {
        ArchiveTextBuilder b;
        b.ClassInfo(6).Text("n").Text("p").Number(0).Text("").Text("t").EmptyCollection(true);
        b.Number(0).Number(0).Text("").Number(0).Text("").Number(0).Number(0).Number(0).Number(0).Number(-1);
        // Written as raw digits because the largest duration does not fit a signed 64-bit number.
        b.Number(0).Number(0).Text("").Raw(std::to_string(c.duration));
        std::istringstream in(b.Str());
        PresetDataId ours;
        PresetTextIArchive::Read(in, ours);
        EXPECT_EQ(ours.mMetadata, c.metadata) << c.duration;
        EXPECT_EQ(ReadWithBoost<PresetDataId>(b.Str()).mMetadata, c.metadata) << c.duration;
    }
}

TEST(PresetArchiveVersions, MetadataIntegersThatDoNotConvertFailTheWholeRead)
{
    // No digits, no text at all, and a number too large for 32 bits.
    for (const char* bad : {"abc", "", "99999999999"})
    {
        PresetData preset;
        preset.mId.mName = "P";
        // A non-zero value makes the writer store the entry that is edited below.
        preset.mId.mPlaylistPreset = 1;
        std::string text = WritePresetDataToString(preset);
        // Key length, key, value length, value: the 14 counts the letters of "PlaylistPreset".
        const std::string stored = "14 PlaylistPreset 1 1";
        const auto at = text.find(stored);
        ASSERT_NE(at, std::string::npos) << text;
        // The length is computed from the new text, as in "14 PlaylistPreset 3 abc", so the
        // archive stays well formed and the conversion is the only thing that can fail.
        text.replace(at, stored.size(),
                     "14 PlaylistPreset " + std::to_string(std::string(bad).size()) + " " + bad);
        PresetData out;
        out.mId.mName = "kept";
        EXPECT_ANY_THROW(ReadPresetDataFromString(out, text)) << bad;
        EXPECT_EQ(out.mId.mName, "kept");
    }
}

TEST(PresetArchiveVersions, ExplicitTagsOfVersionEightReplaceTheMetadataTags)
{
    PresetData read;
    ReadPresetDataFromString(read, MakePresetArchive(8, "m|n"));
    // Version 8 carries tags twice. The explicit list wins over "m|n", yet the metadata entry
    // itself stays as stored.
    EXPECT_EQ(read.mId.mTags, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(read.mId.mMetadata.at("Tags"), "m|n");
}

// Archive libraries up to version 3 wrote collections without the item
// version; from 4 on it follows the count.
TEST(PresetArchiveVersions, CollectionsCarryTheirItemVersionFromLibraryVersionFourOn)
{
    // 3 is the last library version without the item version and 4 the first with it.
    for (const unsigned library : {3u, 4u, 10u})
    {
        // Writes the class header and the count, adds the item version 0 when the library version
        // calls for it, and returns the builder so that the items can be chained on.
        const auto collection = [library](ArchiveTextBuilder& b, int64_t count) -> ArchiveTextBuilder&
        {
            b.ClassInfo(0).Number(count);
            return library > 3 ? b.Number(0) : b;
        };
        ArchiveTextBuilder b(library);
        // Record version 2 with identity version 1 keeps the text short: the extra collection
        // starts at record version 3, and the identity ends before the aux flags.
        b.ClassInfo(2).ClassInfo(1).Text("Lead").Text("Pack").Number(53).Text("Ann").Text("Brass");
        collection(b, 1).Text("warm");
        b.Number(0).Number(1).Text("").Number(0).Text("");
        collection(b, 0);                                                 // part slots
        collection(b, 1).ClassInfo(0).Text("Cutoff").Raw("0.25");         // values
        collection(b, 1).ClassInfo(0).Text("Path").Text("Samples/a.wav"); // texts
        for (const bool boost : {false, true})
        {
            SCOPED_TRACE("library version " + std::to_string(library) + (boost ? ", archive library" : ""));
            PresetData read;
            if (boost)
                read = ReadWithBoost<PresetData>(b.Str());
            else
                ASSERT_NO_THROW(ReadPresetDataFromString(read, b.Str())) << b.Str();
            EXPECT_EQ(read.mId.mLegacyCharacteristics, (std::vector<std::string>{"warm"}));
            EXPECT_TRUE(read.mId.mIsFavorite);
            EXPECT_EQ(read.mParameterValues, (std::map<std::string, float>{{"Cutoff", 0.25f}}));
            EXPECT_EQ(read.mStringValues, (std::map<std::string, std::string>{{"Path", "Samples/a.wav"}}));
        }
    }
}

TEST(PresetArchiveVersions, VersionZeroModeBelowTwoIsKept)
{
    struct Case
    {
        int32_t stored;
        int32_t read;
    };
    // Only modes from 2 up are mapped to 1; lower ones pass through unchanged, even a negative
    // one.
    for (const Case c : {Case{-3, -3}, Case{0, 0}, Case{1, 1}, Case{2, 1}})
    {
        ArchiveTextBuilder b;
        // The preamble holds three bytes, the mode and a bool that is not used.
        b.ClassInfo(0).Number(0).Number(0).Number(0).Number(c.stored).Number(0);
        b.ClassInfo(0).Text("n").Text("").Text("t").Number(0);
        // Slots, values and texts, all empty. Each has its class header, because none of these
        // types occurs earlier in a version 0 record.
        b.EmptyCollection(true, 0).EmptyCollection(true).EmptyCollection(true);
        PresetData read;
        ReadPresetDataFromString(read, b.Str());
        EXPECT_EQ(read.mId.mMode, c.read) << c.stored;
        EXPECT_EQ(read.mId.mPackName, "User");
        EXPECT_EQ(ReadWithBoost<PresetData>(b.Str()).mId.mMode, c.read) << c.stored;
    }
}

} // namespace
