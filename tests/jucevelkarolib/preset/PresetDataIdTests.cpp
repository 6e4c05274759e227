// The identity's descriptions, its comparison, the packing of its
// metadata-held fields, and the part-slot helpers of the preset record.

#include <gtest/gtest.h>

#include <functional>

#include "BoostPresetReader.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"

using namespace Velkaro::JuceVelkaroLib;
using Velkaro::Testing::ReadWithBoost;

namespace
{

// Sends the identity through the archive's text form and back, with a preset around it because the
// archive stores whole presets. Some fields travel as text in the metadata map and are parsed
// again on reading, so the result can differ from the argument.
PresetDataId IdentityWriteAndReadBack(PresetDataId id)
{
    PresetData preset;
    preset.mId = std::move(id);
    PresetData read;
    ReadPresetDataFromString(read, WritePresetDataToString(preset));
    return read.mId;
}

TEST(PresetDataId, DefaultsMatchTheRecordsUsers)
{
    const PresetDataId id;
    EXPECT_EQ(id.mLegacyType, "Unknown");
    EXPECT_EQ(id.mCategory, "Custom");
    EXPECT_EQ(id.mInstrumentId, 0u);
    // 0 stands for no instrument but -1 for no variation, since 0 is a valid variation index.
    EXPECT_EQ(id.mVariationIndex, -1);
    EXPECT_EQ(id.mInstrumentPart1VariationIdx, -1);
    EXPECT_EQ(id.mInstrumentPart2VariationIdx, -1);

    // The arguments are pack, name, type, sound designer and mode. The first four are all strings,
    // so a swapped pair compiles and shows up only in checks like these.
    const PresetDataId made("Pack", "Name", "Keys", "Ann", 1);
    EXPECT_EQ(made.mPackName, "Pack");
    EXPECT_EQ(made.mName, "Name");
    EXPECT_EQ(made.mType, "Keys");
    EXPECT_EQ(made.mSoundDesigner, "Ann");
    EXPECT_EQ(made.mMode, 1);
    EXPECT_EQ(made.mInstrumentId, 0u);
}

TEST(PresetDataId, DescriptionsForLogsAndMessages)
{
    PresetDataId id("User", "Init", "Keys", "", 0);
    id.mInstrumentId = 99;
    // Instrument 99 has no name, so the text after i is empty and only the variation, -1, follows.
    // An empty subtype or sound designer likewise leaves its label with nothing behind it.
    EXPECT_EQ(PresetDataId::ToString(id),
              "p : Init sd :  pk : User i :  -1 t : Keys st :  m : Single c : [] (User)");
    EXPECT_EQ(PresetDataId::ToShortString(id), "Init [Keys][]");

    PresetDataId full("Factory", "Bells", "Keys", "Ann", 1);
    full.mInstrumentId = 53;
    full.mVariationIndex = 2;
    full.mSubtype = "Mallet";
    full.mIsFactory = true;
    // The lists print in key order, Moods before Styles, and an empty list still leaves its name
    // and a comma. The order of values within a list is kept, dark before calm.
    full.mCharacteristics = {{"Moods", {"dark", "calm"}}, {"Styles", {}}};
    EXPECT_EQ(PresetDataId::ToString(full),
              "p : Bells sd : Ann pk : Factory i : Tavorin 2 t : Keys st : Mallet m : Multi "
              "c : [ [Moods, dark, calm]  [Styles, ] ] (Factory)");
    EXPECT_EQ(PresetDataId::ToShortString(full), "Bells [Keys][Tavorin]");

    // Every mode but 0 is a multi, the two-part mode of the host included.
    for (const int mode : {2, -1})
    {
        PresetDataId multi("User", "Duo", "Keys", "", mode);
        EXPECT_NE(PresetDataId::ToString(multi).find(" m : Multi c : "), std::string::npos) << mode;
    }
}

TEST(PresetDataId, EqualityComparesTheStoredIdentityOnly)
{
    struct Case
    {
        const char* change;
        std::function<void(PresetDataId&)> apply;
        bool equal;
    };
    // The changes that leave two identities equal are metadata, variation index, part instrument,
    // host state flag, legacy type and product ids. A favourite mark or a new time of save does
    // make them differ, so IsEqual cannot find a preset again after such a change.
    const Case cases[] = {
        {"metadata", [](PresetDataId& id) { id.mMetadata["x"] = "y"; }, true},
        {"variation", [](PresetDataId& id) { id.mVariationIndex = 3; }, true},
        {"part instrument", [](PresetDataId& id) { id.mInstrumentPart1 = 60; }, true},
        {"host state flag", [](PresetDataId& id) { id.mFromHostState = true; }, true},
        {"time of save", [](PresetDataId& id) { id.mTimeLastSave = 1; }, false},
        {"name", [](PresetDataId& id) { id.mName += "x"; }, false},
        {"favourite", [](PresetDataId& id) { id.mIsFavorite = true; }, false},
        {"third flag", [](PresetDataId& id) { id.mAuxFlag3 = 1; }, false},
        {"tag order",
         [](PresetDataId& id) {
             // The same tags as in the base, in the other order: lists are compared element by
             // element, not as sets.
             id.mTags = {"b", "a"};
         },
         false},
        {"characteristic name",
         [](PresetDataId& id) {
             id.mCharacteristics["Moods"] = {"calm", "dark"};
         },
         false},
        {"subtype", [](PresetDataId& id) { id.mSubtype = "s"; }, false},
        {"sound designer", [](PresetDataId& id) { id.mSoundDesigner = "Bo"; }, false},
        {"pack", [](PresetDataId& id) { id.mPackName = "Other"; }, false},
        {"type", [](PresetDataId& id) { id.mType = "Pad"; }, false},
        {"instrument", [](PresetDataId& id) { id.mInstrumentId = 60; }, false},
        {"comment", [](PresetDataId& id) { id.mComment = "c"; }, false},
        {"factory flag", [](PresetDataId& id) { id.mIsFactory = true; }, false},
        {"instrument version", [](PresetDataId& id) { id.mInstrumentVersion = "1.1"; }, false},
        {"first flag", [](PresetDataId& id) { id.mAuxFlag1 = 1; }, false},
        {"second flag", [](PresetDataId& id) { id.mAuxFlag2 = 1; }, false},
        {"mode", [](PresetDataId& id) { id.mMode = 1; }, false},
        {"legacy type", [](PresetDataId& id) { id.mLegacyType = "Brass"; }, true},
        {"product ids", [](PresetDataId& id) { id.mProductIds = {7}; }, true},
    };
    PresetDataId base("Pack", "Name", "Keys", "Ann", 0);
    base.mTags = {"a", "b"};
    base.mCharacteristics = {{"Moods", {"dark", "calm"}}};
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that one change never hides behind an earlier one.
        PresetDataId changed = base;
        c.apply(changed);
        EXPECT_EQ(PresetDataId::IsEqual(base, changed), c.equal) << c.change;
    }
}

TEST(PresetDataId, MetadataHeldFieldsSurviveTheArchive)
{
    // The member stored is the whole metadata map expected after the round trip, and check looks
    // at the fields parsed from it. Together they fix both the text format and its meaning.
    struct Case
    {
        const char* what;
        std::function<void(PresetDataId&)> set;
        std::map<std::string, std::string> stored;
        std::function<void(const PresetDataId&)> check;
    };
    const Case cases[] = {
        {"defaults store nothing and read back as defaults",
         [](PresetDataId&) {},
         {},
         [](const PresetDataId& id)
         {
             EXPECT_EQ(id.mPlaylistPreset, 0);
             EXPECT_FALSE(id.mPlaylistPresetMappingInitialized);
             EXPECT_EQ(id.mInstrumentPart1, 0u);
             EXPECT_EQ(id.mInstrumentPart2, 0u);
             EXPECT_EQ(id.mInstrumentPart1VariationIdx, -1);
             EXPECT_EQ(id.mInstrumentPart2VariationIdx, -1);
         }},
        {"tags are sorted and unique on the way back",
         [](PresetDataId& id) {
             // The text keeps order and duplicates, b|a|b; sorting and dropping happen on reading.
             // An identity with unsorted tags is therefore not IsEqual to its own copy from the
             // archive.
             id.mTags = {"b", "a", "b"};
         },
         {{"Tags", "b|a|b"}},
         [](const PresetDataId& id) {
             EXPECT_EQ(id.mTags, (std::vector<std::string>{"a", "b"}));
         }},
        {"a tag holding the separator splits",
         [](PresetDataId& id) { id.mTags = {"x|y"}; },
         {{"Tags", "x|y"}},
         [](const PresetDataId& id) {
             // Nothing escapes the bar, so the one tag x|y is stored as it is and comes back as
             // two, x and y.
             EXPECT_EQ(id.mTags, (std::vector<std::string>{"x", "y"}));
         }},
        {"playlist preset of 0 or below is not stored",
         [](PresetDataId& id) { id.mPlaylistPreset = -4; },
         {},
         [](const PresetDataId& id) { EXPECT_EQ(id.mPlaylistPreset, 0); }},
        {"part instruments and variations",
         [](PresetDataId& id)
         {
             // An instrument of 0 and a variation of -1 mean unset and are left out, whereas
             // variation 0 is a real value and is stored. It is stored here even though part 2 has
             // no instrument, so the two fields are written independently of each other.
             id.mInstrumentPart1 = 53;
             id.mInstrumentPart2VariationIdx = 0;
             id.mPlaylistPreset = 12;
             id.mPlaylistPresetMappingInitialized = true;
         },
         {{"InstrumentPart1", "53"},
          {"InstrumentPart2VariationIdx", "0"},
          {"PlaylistPreset", "12"},
          {"PlaylistPresetMappingInitialized", "1"}},
         [](const PresetDataId& id)
         {
             EXPECT_EQ(id.mInstrumentPart1, 53u);
             EXPECT_EQ(id.mInstrumentPart2, 0u);
             EXPECT_EQ(id.mInstrumentPart1VariationIdx, -1);
             EXPECT_EQ(id.mInstrumentPart2VariationIdx, 0);
             EXPECT_EQ(id.mPlaylistPreset, 12);
             EXPECT_TRUE(id.mPlaylistPresetMappingInitialized);
         }},
        {"characteristics, an empty list included",
         [](PresetDataId& id) {
             // Each entry is written as name, comma, values joined by bars and a closing
             // semicolon. With no values nothing stands between comma and semicolon, and the name
             // still comes back with an empty list.
             id.mCharacteristics = {{"Styles", {}}, {"Moods", {"a", "b"}}};
         },
         {{"Characteristics", "Moods,a|b;Styles,;"}},
         [](const PresetDataId& id)
         {
             EXPECT_EQ(id.mCharacteristics, (std::map<std::string, std::vector<std::string>>{
                                                {"Styles", {}}, {"Moods", {"a", "b"}}}));
         }},
        {"texts",
         [](PresetDataId& id)
         {
             // A text is stored only when it is not empty, so mBSVersionLast leaves no entry and
             // reads back empty.
             id.mBSVersionFirst = "1.0";
             id.mOriginalPresetName = "Orig";
             id.mType = "Pad";
         },
         {{"BSVersionFirst", "1.0"}, {"OriginalPresetName", "Orig"}, {"Type", "Pad"}},
         [](const PresetDataId& id)
         {
             EXPECT_EQ(id.mBSVersionFirst, "1.0");
             EXPECT_EQ(id.mOriginalPresetName, "Orig");
             EXPECT_EQ(id.mType, "Pad");
             EXPECT_EQ(id.mBSVersionLast, "");
         }},
        {"the other texts and the second part",
         [](PresetDataId& id)
         {
             id.mBSVersionLast = "2.0";
             id.mOriginalPackName = "Factory Keys";
             id.mSubtype = "Soft";
             id.mInstrumentPart2 = 7;
             id.mInstrumentPart1VariationIdx = 3;
         },
         {{"BSVersionLast", "2.0"},
          {"OriginalPackName", "Factory Keys"},
          {"Subtype", "Soft"},
          {"InstrumentPart2", "7"},
          {"InstrumentPart1VariationIdx", "3"}},
         [](const PresetDataId& id)
         {
             EXPECT_EQ(id.mBSVersionLast, "2.0");
             EXPECT_EQ(id.mOriginalPackName, "Factory Keys");
             EXPECT_EQ(id.mSubtype, "Soft");
             EXPECT_EQ(id.mInstrumentPart2, 7u);
             EXPECT_EQ(id.mInstrumentPart1VariationIdx, 3);
             EXPECT_EQ(id.mInstrumentPart1, 0u);
             EXPECT_EQ(id.mBSVersionFirst, "");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresetDataId id;
        id.mMetadata["Subtype"] = "stale"; // a key whose field is empty goes
        c.set(id);
        const PresetDataId read = IdentityWriteAndReadBack(id);
        // The full map is compared, so a key too many fails as surely as one too few.
        EXPECT_EQ(read.mMetadata, c.stored);
        c.check(read);
    }
}

TEST(PresetDataId, OnlyTheFirstHundredStoredTagsAreRead)
{
    PresetDataId id;
    // Starting at 1000 keeps every tag at four digits, so sorting as text gives the order of the
    // numbers and the hundredth is t1099. With t0 to t149, t10 would sort before t2.
    for (int i = 0; i < 150; ++i)
        id.mTags.push_back("t" + std::to_string(1000 + i));
    const PresetDataId read = IdentityWriteAndReadBack(id);
    ASSERT_EQ(read.mTags.size(), 100u);
    EXPECT_EQ(read.mTags.back(), "t1099");
}

TEST(PresetDataId, FilePathsKeepNameAndPackInsideTheirFolder)
{
    struct Case
    {
        // A std::string and not a character pointer, because one of the names holds a null
        // character, at which a pointer's text would end.
        std::string pack;
        std::string name;
        bool factory;
        std::string expected;
    };
    // Slashes, backslashes and null characters become underscores, which keeps each text a single
    // path element. An empty text becomes _, while . and .. get one in front. Dots inside a longer
    // text such as a_.._.._b stay, as they are no longer an element of their own.
    const Case cases[] = {
        {"Keys", "Strings 2", false, "/p/Tavorin/User/Keys/Strings 2"},
        {"Keys", "Strings 2", true, "/p/Tavorin/Factory/Keys/Strings 2"},
        {"..", "..", false, "/p/Tavorin/User/_../_.."},
        {"a/../../b", "../../etc/passwd", false, "/p/Tavorin/User/a_.._.._b/.._.._etc_passwd"},
        {"", ".", false, "/p/Tavorin/User/_/_."},
        {"back\\slash", std::string("nul\0x", 5), false, "/p/Tavorin/User/back_slash/nul_x"},
    };
    for (const Case& c : cases)
    {
        PresetDataId id(c.pack, c.name, "", "", 0);
        id.mIsFactory = c.factory;
        EXPECT_EQ(PresetDataId::GetFilePath(id, "/p/Tavorin"), c.expected);
    }
}

TEST(PresetData, PartSlotInstrumentsOfMultiPresets)
{
    PresetData multi;
    multi.mId.mInstrumentId = 60;
    PresetDataId part;
    part.mInstrumentId = 53;
    // -1 means no variation, but a slot with an instrument has one, so refreshing raises it to 0.
    part.mVariationIndex = -1;
    multi.mSlots.push_back(part);
    multi.RefreshPartInstruments();
    EXPECT_EQ(multi.mId.mInstrumentPart1, 53u);
    EXPECT_EQ(multi.mId.mInstrumentPart1VariationIdx, 0); // raised to at least 0
    EXPECT_EQ(multi.mId.mInstrumentPart2, 0u);
    EXPECT_EQ(multi.mId.mInstrumentPart2VariationIdx, -1);

    // Slot 0 asks for the host itself, 1 and up for the parts, and a slot beyond the list gives 0.
    EXPECT_EQ(multi.GetInstrumentOfSlot(0), 60u);
    EXPECT_EQ(multi.GetInstrumentOfSlot(1), 53u);
    EXPECT_EQ(multi.GetInstrumentOfSlot(2), 0u);

    // Every multi host refreshes both parts; a part's variation is kept from
    // 0 on.
    for (const uint32_t host : {1u, 50u, 60u})
    {
        PresetData both;
        both.mId.mInstrumentId = host;
        PresetDataId second;
        second.mInstrumentId = 7;
        second.mVariationIndex = 2;
        both.mSlots = {part, second};
        both.RefreshPartInstruments();
        EXPECT_EQ(both.mId.mInstrumentPart1, 53u) << host;
        EXPECT_EQ(both.mId.mInstrumentPart2, 7u) << host;
        EXPECT_EQ(both.mId.mInstrumentPart2VariationIdx, 2) << host;
        EXPECT_EQ(both.GetInstrumentOfSlot(2), 7u) << host;
        EXPECT_EQ(both.GetInstrumentOfSlot(3), 0u) << host;
    }

    PresetData single;
    single.mId.mInstrumentId = 53;
    single.mSlots.push_back(part);
    // 53 is no multi host, so its slot entry is ignored and the part fields keep their defaults.
    single.RefreshPartInstruments();
    EXPECT_EQ(single.mId.mInstrumentPart1, 0u) << "only multi hosts refresh";
}

TEST(PresetData, VariationIndexFromTheVariationParameter)
{
    const InstrumentVariationMap variations = {{7, {true, "Variation", {"a", "b", "c"}}},
                                               {20, {true, "Variation", {"a", "b", "c"}}}};
    struct Case
    {
        uint32_t instrument;
        bool hasParameter;
        float value;
        int32_t index;
        int32_t mode;
    };
    // With three names 0.6 gives index 1 and 1.0 the last, 2. 2.0 is held to 2 and -0.5 to 0, but
    // 1e30 gives 0. Instrument 7 also takes its mode from the index, 1 for 0.6 and 0 for 0.0,
    // unless the parameter is missing. A missing parameter or an instrument without variations
    // gives index 0.
    const Case cases[] = {
        {20, true, 0.6f, 1, 5},  {20, true, 2.0f, 2, 5},  {20, true, 1.0f, 2, 5},
        {20, true, -0.5f, 0, 5}, {20, true, 1e30f, 0, 5}, {7, true, 0.6f, 1, 1},
        {7, true, 0.0f, 0, 0},   {7, false, 0.6f, 0, 5},  {53, true, 0.9f, 0, 5},
    };
    for (const Case& c : cases)
    {
        PresetData preset;
        preset.mId.mInstrumentId = c.instrument;
        // The derivation sets no mode of 5 in these cases, so a 5 afterwards shows that the mode
        // was left alone.
        preset.mId.mMode = 5;
        if (c.hasParameter)
            preset.mParameterValues["Variation"] = c.value;
        PresetData::DeriveVariationIndex(preset, variations);
        EXPECT_EQ(preset.mId.mVariationIndex, c.index) << c.instrument << " " << c.value;
        EXPECT_EQ(preset.mId.mMode, c.mode) << c.instrument << " " << c.value;
    }
}

} // namespace
