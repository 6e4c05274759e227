// Bringing old presets up to date: the classification rewritten into the
// present taxonomy, versions ordered, values migrated per part, and the
// readers that apply it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/preset/PresetDataId.h"
#include "tests/support/TempRoot.h"

using namespace Velkaro::JuceVelkaroLib;

namespace
{

using Strings = std::vector<std::string>;

// One row pairs an id's stored fields with the type and subtype it must have after normalisation.
// Rows are filled by position and most neighbours are strings, so a field inserted in the middle
// would shift values into the wrong members while still compiling.
struct NormaliseCase
{
    const char* what;
    // Input.
    std::string name;
    std::string type;
    std::string legacyType;
    std::string subtype;
    Strings legacy;
    // Part of the input because it changes the result: a Pad with Dark and Soundtrack becomes
    // Atmosphere in a factory preset but Ambient Pad in a user's.
    bool factory;
    // Expected.
    std::string expectedType;
    std::string expectedSubtype;
};

// Each row goes through NormalisePresetTypes once, and the two results are compared with the texts
// of the present taxonomy.
TEST(PresetNormalisation, TypesAndSubtypesComeFromTheLegacyTypeAndCharacteristics)
{
    // The stored order of the characteristics decides between several matches: {"Quiet", "Hard"}
    // on a Lead gives Soft Lead from Quiet, although Hard alone would give Hard Lead. The name
    // counts too: "Big ARP Line" wins over the Noise characteristic, and a preset called Default
    // keeps the type Whatever instead of having it moved to the subtype under Custom.
    const NormaliseCase cases[] = {
        {"first listed characteristic wins",
         "Lead 1",
         "",
         "Lead",
         "",
         {"Quiet", "Hard"},
         false,
         "Synth Lead",
         "Soft Lead"},
        {"no listed characteristic", "Bass 1", "", "Bass", "", {"Weird"}, false, "Bass", ""},
        {"Default is not filled", "Default", "Whatever", "", "", {"Quiet"}, false, "Whatever", ""},
        {"arp in any case", "Big ARP Line", "", "Sequence", "", {"Noise"}, false, "Sequence", "Arpeggio"},
        {"noise sequence", "Line", "", "Sequence", "", {"Noise"}, false, "Sequence", "Noise Sequence"},
        {"brass", "Horns", "", "Brass", "", {"Any"}, false, "Brass & Winds", "Synth Brass"},
        {"funky keys", "Clav", "", "Keys", "", {"Funky"}, false, "Keys", "Plucked Keys"},
        {"sfx", "Boom", "", "SFX", "", {"Noise"}, false, "Sound Effects", "Noise"},
        {"unknown type moves to subtype", "Odd", "Mystery", "", "", {}, false, "Custom", "Mystery"},
        {"an unknown legacy type stays the type", "Odd", "", "Mystery", "", {}, false, "Mystery", ""},
        {"a set subtype is kept", "Pad", "", "Pad", "Mine", {"Dark"}, false, "Pad", "Mine"},
        {"factory ambient pad", "Pad", "", "Pad", "", {"Dark", "Soundtrack"}, true, "Pad", "Atmosphere"},
        {"factory ambient pad plain", "Pad", "", "Pad", "", {"Dark"}, true, "Pad", "Classic Synth Pad"},
        {"user ambient pad stays", "Pad", "", "Pad", "", {"Dark", "Soundtrack"}, false, "Pad", "Ambient Pad"},
        {"retired name renamed", "Kit", "Percussion", "Percussion", "x", {}, false, "Drums", "x"},
    };
    for (const NormaliseCase& c : cases)
    {
        // Normalising rewrites the id in place, so a row must not start from the one before it.
        PresetDataId id;
        // The instrument selects the taxonomy. With 24 in place of 53 a Lead would get no subtype
        // from its characteristics.
        id.mInstrumentId = 53;
        id.mName = c.name;
        id.mType = c.type;
        id.mLegacyType = c.legacyType;
        id.mSubtype = c.subtype;
        id.mLegacyCharacteristics = c.legacy;
        id.mIsFactory = c.factory;
        // The call must report true for rows that change nothing as well, such as the one named
        // Default.
        EXPECT_TRUE(id.NormalisePresetTypes());
        EXPECT_EQ(id.mType, c.expectedType) << c.what;
        EXPECT_EQ(id.mSubtype, c.expectedSubtype) << c.what;
    }
}

// Every row of the tables that rewrite stored classifications: a changed
// text would rewrite the musicians' stored presets differently.
TEST(PresetNormalisation, EveryTableRowRewritesItsStoredText)
{
    // Each row stores a single characteristic, so the expected subtype can come from that
    // characteristic alone. The lookup starts from the legacy type while the present type is
    // written in the same pass: Lead with Dark ends as Synth Lead and Soft Lead.
    const struct
    {
        const char* legacyType;
        const char* characteristic;
        const char* type;
        const char* subtype;
    } subtypes[] = {
        {"Bass", "Aggressive", "Bass", "Hard Bass"},
        {"Bass", "Dark", "Bass", "Sub Bass"},
        {"Bass", "Digital", "Bass", "Digital Bass"},
        {"Bass", "Hard", "Bass", "Hard Bass"},
        {"Bass", "Quiet", "Bass", "Sub Bass"},
        {"Bass", "Short", "Bass", "Plucked Bass"},
        {"Lead", "Aggressive", "Synth Lead", "Hard Lead"},
        {"Lead", "Ambient", "Synth Lead", "Soft Lead"},
        {"Lead", "Dark", "Synth Lead", "Soft Lead"},
        {"Lead", "Ensemble", "Synth Lead", "Poly Lead"},
        {"Lead", "Funky", "Synth Lead", "Solo Lead"},
        {"Lead", "Hard", "Synth Lead", "Hard Lead"},
        {"Lead", "Quiet", "Synth Lead", "Soft Lead"},
        {"Lead", "Short", "Synth Lead", "Plucked Lead"},
        {"Lead", "Simple", "Synth Lead", "Solo Lead"},
        {"Lead", "Soft", "Synth Lead", "Soft Lead"},
        {"Pad", "Acid", "Pad", "Bright Pad"},
        {"Pad", "Aggressive", "Pad", "Bright Pad"},
        {"Pad", "Ambient", "Pad", "Ambient Pad"},
        {"Pad", "Bizarre", "Pad", "Evolving Pad"},
        {"Pad", "Bright", "Pad", "Bright Pad"},
        {"Pad", "Complex", "Pad", "Evolving Pad"},
        {"Pad", "Dark", "Pad", "Ambient Pad"},
        {"Pad", "Digital", "Pad", "Bright Pad"},
        {"Pad", "Hard", "Pad", "Bright Pad"},
        {"Pad", "Long", "Pad", "Ambient Pad"},
        {"Pad", "Quiet", "Pad", "Ambient Pad"},
        {"Pad", "Simple", "Pad", "Ambient Pad"},
        {"Pad", "Soft", "Pad", "Ambient Pad"},
        {"Pad", "Soundtrack", "Pad", "Evolving Pad"},
        {"SFX", "Ambient", "Sound Effects", "Ambient SFX"},
        {"SFX", "Noise", "Sound Effects", "Noise"},
        {"SFX", "Soundtrack", "Sound Effects", "Soundtrack"},
        {"Strings", "Ensemble", "Strings", "String Ensemble"},
        {"Strings", "Long", "Strings", "Bowed Strings"},
        {"Strings", "Short", "Strings", "Plucked Strings"},
        {"Keys", "Dark", "Keys", "Classic Synth Keys"},
        {"Organ", "Dark", "Organ", "Synth Organ"},
    };
    for (const auto& row : subtypes)
    {
        PresetDataId id;
        // Any name would do that is neither Default, which turns the filling off, nor contains
        // "arp", which sets a subtype of its own on a Sequence.
        id.mName = "Stored";
        id.mInstrumentId = 53;
        id.mLegacyType = row.legacyType;
        id.mLegacyCharacteristics = {row.characteristic};
        id.NormalisePresetTypes();
        // The message carries the legacy type and the characteristic, because a characteristic
        // such as Dark appears under several types with different results.
        EXPECT_EQ(id.mType, row.type) << row.legacyType << " / " << row.characteristic;
        EXPECT_EQ(id.mSubtype, row.subtype) << row.legacyType << " / " << row.characteristic;
    }

    // Retired names that may already stand in the type field itself, as opposed to the legacy type
    // field. Several old names may lead to one present name, as Percussive and Percussion both
    // lead to Drums.
    const std::pair<const char*, const char*> typeRenames[] = {
        {"Percussive", "Drums"}, {"Percussion", "Drums"},  {"Brass", "Brass & Winds"},
        {"Lead", "Synth Lead"},  {"SFX", "Sound Effects"}, {"Guitar", "Keys"},
    };
    for (const auto& [retired, present] : typeRenames)
    {
        PresetDataId id;
        // The name Default keeps the legacy fields from filling anything, so the result shows the
        // rename of the stored type by itself.
        id.mName = "Default";
        id.mInstrumentId = 53;
        id.mType = retired;
        id.NormalisePresetTypes();
        EXPECT_EQ(id.mType, present) << retired;
    }

    // Pairs of a tag and the characteristic it becomes. Where both texts are equal the row still
    // matters: it shows that the tag is recognised and moved, not left among the tags.
    const std::pair<const char*, const char*> tagRenames[] = {
        {"Chiptune", "Chiptune"},
        {"Cinematic", "Cinematic"},
        {"Reversed", "Reversed"},
        {"Synthwave", "Synthwave"},
        {"Techno", "Techno"},
        {"Dubstep", "Dubstep"},
        {"Experimental", "Experimental"},
        {"Acoustic", "Acoustic"},
        {"Clean", "Clean"},
        {"Atmospheric", "Atmospheric"},
        {"Berlin", "Berlin"},
        {"Detroit", "Detroit"},
        {"Filtered", "Filtered"},
        {"Harsh", "Harsh"},
        {"Kick", "Kick"},
        {"Lofi", "Lofi"},
        {"Punchy", "Punchy"},
        {"Random", "Random"},
        {"Rise", "Rise"},
        {"Sad", "Sad"},
        {"Soundscapes", "Soundscapes"},
        {"60s", "60s"},
        {"80s", "80s"},
        {"90s", "90s"},
        {"70s", "70s"},
        {"Bass Music", "Bass Music"},
        {"Gated", "Gated"},
        {"Glitch", "Glitch"},
        {"Hoover", "Hoover"},
        {"Melodic", "Melodic"},
        {"Minimal", "Minimal"},
        {"Modern", "Modern"},
        {"Reese", "Reese"},
        {"Sharp", "Sharp"},
        {"Stab", "Stab"},
        {"Transient", "Transient"},
        {"Industrial", "Industrial"},
        {"Trap", "Hip Hop / Trap"},
        {"Arp", "Arpeggio"},
        {"Bladerunner", "Soundtrack"},
        {"Choir", "Synth Choir"},
        {"Noisy", "Noise"},
        {"Saturated", "Distorted"},
        {"Wind", "Woodwind"},
    };
    for (const auto& [tag, characteristic] : tagRenames)
    {
        PresetDataId id;
        id.mName = "Default";
        id.mInstrumentId = 53;
        // Homemade is in no row of the table. It has to survive, which shows that unrecognised
        // tags stay with the user's preset.
        id.mTags = {tag, "Homemade"};
        id.NormalisePresetTypes();
        EXPECT_EQ(id.mLegacyCharacteristics, Strings{characteristic}) << tag;
        // The recognised tag must be gone from the tags: it is moved, not copied.
        EXPECT_EQ(id.mTags, Strings{"Homemade"}) << tag;
    }

    // Clean-up of the characteristics of factory presets. An empty list means that the stored text
    // is dropped altogether, and the Warm row shows that a text outside the table passes
    // unchanged.
    const std::pair<const char*, Strings> factoryRenames[] = {
        {"Soundscapes", {"Soundscape"}},
        {"Sequence", {"Sequence/Loop"}},
        {"Overdrive", {"Distorted"}},
        {"Pop/Rock", {"Pop"}},
        {"Hip Hop / Trap", {"Hip Hop/Trap"}},
        {"Aggressive", {}},
        {"Arpeggio", {}},
        {"Kick", {}},
        {"Synth Choir", {}},
        {"Woodwind", {}},
        {"Initial", {}},
        {"Long", {}},
        {"Phase", {}},
        {"Quiet", {}},
        {"Warm", {"Warm"}},
    };
    for (const auto& [stored, cleaned] : factoryRenames)
    {
        PresetDataId id;
        id.mName = "Default";
        id.mInstrumentId = 53;
        // Without this flag the texts would stay: the tag rows above expect a user's preset to
        // keep Kick, Woodwind and Synth Choir.
        id.mIsFactory = true;
        id.mLegacyCharacteristics = {stored};
        id.NormalisePresetTypes();
        EXPECT_EQ(id.mLegacyCharacteristics, cleaned) << stored;
    }
}

// Covers how the steps combine on one id: moving tags, dropping duplicates and cleaning factory
// texts.
TEST(PresetNormalisation, TagsBecomeCharacteristicsAndFactoryCharacteristicsAreCleaned)
{
    PresetDataId user;
    // Trap becomes "Hip Hop / Trap" and Arp becomes Arpeggio. Arpeggio is already stored, so it
    // must not appear twice, and the moved text is added after the one that was there.
    user.mTags = {"Trap", "Homemade", "Arp"};
    user.mLegacyCharacteristics = {"Arpeggio"};
    user.NormalisePresetTypes();
    EXPECT_EQ(user.mLegacyCharacteristics, (Strings{"Arpeggio", "Hip Hop / Trap"}));
    EXPECT_EQ(user.mTags, Strings{"Homemade"});

    PresetDataId factory = PresetDataId();
    factory.mIsFactory = true;
    // The same input on a factory preset shows the order of the steps. Tags are moved first and
    // the result is cleaned afterwards: Trap turns into "Hip Hop / Trap" and then "Hip Hop/Trap",
    // while Arpeggio is dropped. Cleaning first would leave the spaced text behind.
    factory.mTags = {"Trap", "Homemade", "Arp"};
    factory.mLegacyCharacteristics = {"Arpeggio"};
    factory.NormalisePresetTypes();
    EXPECT_EQ(factory.mLegacyCharacteristics, Strings{"Hip Hop/Trap"});

    PresetDataId doubled;
    doubled.mIsFactory = true;
    // One of the two Soft entries must go. The survivor stands after Dark, so code that reads a
    // factory list cannot rely on the order in which it was stored.
    doubled.mLegacyCharacteristics = {"Soft", "Dark", "Soft"};
    doubled.NormalisePresetTypes();
    EXPECT_EQ(doubled.mLegacyCharacteristics, (Strings{"Dark", "Soft"}));
}

TEST(PresetNormalisation, CharacteristicsAreFiledByTypeOnlyWhenNoneAreFiledYet)
{
    PresetDataId fresh;
    // No type is set here, and both texts still find the Characteristics group, in their stored
    // order.
    fresh.mLegacyCharacteristics = {"Warm", "Dark"};
    fresh.NormalisePresetTypes();
    ASSERT_EQ(fresh.mCharacteristics.size(), 1u);
    EXPECT_EQ(fresh.mCharacteristics.at("Characteristics"), (Strings{"Warm", "Dark"}));

    // A characteristic that no type lists is filed under "Characteristics";
    // the others go under the type that lists them.
    PresetDataId unlisted;
    // Analog is taken out to Styles from between the other two, which keep their relative order.
    unlisted.mLegacyCharacteristics = {"Glassy", "Analog", "Hollow"};
    unlisted.NormalisePresetTypes();
    EXPECT_EQ(
        unlisted.mCharacteristics,
        (std::map<std::string, Strings>{{"Characteristics", {"Glassy", "Hollow"}}, {"Styles", {"Analog"}}}));

    PresetDataId filed;
    filed.mLegacyCharacteristics = {"Warm"};
    // A map that already holds something is taken as it is. Warm stays in the legacy list and is
    // not merged into it, so normalising cannot disturb a classification already made.
    filed.mCharacteristics = {{"Mood", {"Calm"}}};
    filed.NormalisePresetTypes();
    EXPECT_EQ(filed.mCharacteristics, (std::map<std::string, Strings>{{"Mood", {"Calm"}}}));

    // The helper takes the value first and the key second. A missing key starts a new list, and a
    // known one gets the value appended at its end.
    std::map<std::string, Strings> lists;
    AppendToStringListMap("a", "k", lists);
    AppendToStringListMap("b", "k", lists);
    AppendToStringListMap("c", "other", lists);
    EXPECT_EQ(lists, (std::map<std::string, Strings>{{"k", {"a", "b"}}, {"other", {"c"}}}));
}

// Effects of the family classify by their own types and characteristic
// types, and take nothing from the instruments' legacy-type fill.
TEST(PresetNormalisation, EffectsUseTheirOwnTaxonomyAndCharacteristicTypes)
{
    struct Case
    {
        uint32_t instrument;
        std::string type;
        std::string legacyType;
        Strings legacy;
        std::string expectedType;
        std::string expectedSubtype;
        // The whole map is compared, so a characteristic filed under an additional group fails the
        // row too.
        std::map<std::string, Strings> expectedCharacteristics;
    };
    // The rows set the same stored fields against instrument 24, an effect, and instrument 53.
    // Delay is a type for 24, but for 53 it moves to the subtype under Custom; Pad behaves the
    // other way round. Rhythmic and Analog swap groups: 24 files Rhythmic under Styles and Analog
    // under Characteristics, 53 the reverse.
    const Case cases[] = {
        {24, "", "Lead", {"Quiet"}, "Synth Lead", "", {{"Characteristics", {"Quiet"}}}},
        {53, "", "Lead", {"Quiet"}, "Synth Lead", "Soft Lead", {{"Characteristics", {"Quiet"}}}},
        {24, "Delay", "Unknown", {}, "Delay", "", {}},
        {53, "Delay", "Unknown", {}, "Custom", "Delay", {}},
        {24, "Pad", "Unknown", {}, "Custom", "Pad", {}},
        {24,
         "Delay",
         "Unknown",
         {"Rhythmic", "Analog"},
         "Delay",
         "",
         {{"Styles", {"Rhythmic"}}, {"Characteristics", {"Analog"}}}},
        {53,
         "Pad",
         "Unknown",
         {"Rhythmic", "Analog"},
         "Pad",
         "",
         {{"Characteristics", {"Rhythmic"}}, {"Styles", {"Analog"}}}},
    };
    for (const Case& c : cases)
    {
        PresetDataId id;
        id.mName = "Stored";
        id.mInstrumentId = c.instrument;
        id.mType = c.type;
        id.mLegacyType = c.legacyType;
        id.mLegacyCharacteristics = c.legacy;
        id.NormalisePresetTypes();
        // The instrument goes into the message because rows may differ in nothing else.
        const std::string what = std::to_string(c.instrument) + " " + c.type + "/" + c.legacyType;
        EXPECT_EQ(id.mType, c.expectedType) << what;
        EXPECT_EQ(id.mSubtype, c.expectedSubtype) << what;
        EXPECT_EQ(id.mCharacteristics, c.expectedCharacteristics) << what;
    }
}

TEST(PresetMigration, VersionsCompareNumberByNumber)
{
    // The first differing part decides, so 99 against 90 settles "0.99" over "0.90.1.B". A version
    // with a further part is the later one, leading zeros do not count, and letters are compared
    // as well. The thirty-digit number exceeds a 64-bit integer and must still compare as larger
    // than 9.
    const struct
    {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"0.99", "0.90.1.B", 1}, {"4.90.0.B", "4.90.0", 1},
        {"10.0", "9.0", 1},      {"1.1.0.1552", "1.1.0.1552", 0},
        {"1.01", "1.1", 0},      {"", "0.1", -1},
        {"1.0.B", "1.0.C", -1},  {"123456789012345678901234567890", "9", 1},
    };
    for (const auto& c : cases)
    {
        // The result is compared with exactly 1, 0 or -1, so returning some other number of the
        // right sign would fail.
        EXPECT_EQ(PresetData::CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result, which sorting by version depends on.
        EXPECT_EQ(PresetData::CompareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

// These two tests differ from CompareVersions on purpose of their byte order: "10.0" counts as
// before "9.0" because '1' sorts below '9'. Replacing one comparison with the other would change
// which stored presets a rule applies to.
TEST(PresetMigration, RulesTestTheStoredVersionAsAByteString)
{
    const struct
    {
        const char* stored;
        const char* threshold;
        // True for an equal version as well; this is the one point where it differs from the
        // strict test in the next field.
        bool upTo;
        bool before;
    } cases[] = {
        {"0.99", "0.90.1.B", false, false},
        {"4.90.0.B", "4.90.0", false, false},
        {"10.0", "9.0", true, true},
        {"4.90.0", "4.90.0", true, false},
        {"4.90.0", "4.90.0.B", true, true},
        {"1.01", "1.1", true, true},
        {"", "0.1", true, true},
        {"1.0.b", "1.0.B", false, false},
        {"1.1.0.1552", "1.1.0.999", true, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PresetData::StoredVersionUpTo(c.stored, c.threshold), c.upTo)
            << c.stored << " up to " << c.threshold;
        EXPECT_EQ(PresetData::StoredVersionBefore(c.stored, c.threshold), c.before)
            << c.stored << " before " << c.threshold;
    }
}

TEST(PresetMigration, ThisProductsPresetsPassUnchangedAndAMissingPartIsRefused)
{
    PresetData multi;
    // The preset and its parts carry different instruments, 60 and 53, so both are put through the
    // migration.
    multi.mId.mInstrumentId = 60;
    multi.mSlots.resize(2);
    multi.mSlots[0].mInstrumentId = 53;
    multi.mSlots[1].mInstrumentId = 53;
    multi.mParameterValues = {{"Cutoff", 0.3f}};
    multi.mStringValues = {{"Path", "x"}};
    for (const char* version : {"", "0.1", "1.1.0.1552", "99"})
    {
        multi.mId.mInstrumentVersion = version;
        // Migration works on the object itself, so a copy is needed to compare with.
        PresetData before = multi;
        // Slot 0 is the preset itself and parts count from 1, so two parts make 0, 1 and 2 valid.
        // The upper bound is therefore inclusive.
        for (uint32_t slot = 0; slot <= 2; ++slot)
            EXPECT_TRUE(multi.MigratePreset(slot));
        EXPECT_EQ(multi.mParameterValues, before.mParameterValues) << version;
        EXPECT_EQ(multi.mStringValues, before.mStringValues) << version;
    }
    // With two parts slot 3 names nothing. It is refused with an exception, not with a false
    // result.
    EXPECT_THROW(multi.MigratePreset(3), std::out_of_range);

    // The whole preset normalises its own identity and every part's.
    multi.mId.mLegacyType = "Lead";
    multi.mId.mLegacyCharacteristics = {"Quiet"};
    for (PresetDataId& part : multi.mSlots)
    {
        // The parts get other texts than the preset, so a part that took over the preset's result
        // would be noticed.
        part.mLegacyType = "Pad";
        part.mLegacyCharacteristics = {"Bizarre"};
    }
    EXPECT_TRUE(multi.NormaliseAndMigrate());
    EXPECT_EQ(multi.mId.mType, "Synth Lead");
    EXPECT_EQ(multi.mId.mSubtype, "Soft Lead");
    for (const PresetDataId& part : multi.mSlots)
    {
        EXPECT_EQ(part.mType, "Pad");
        EXPECT_EQ(part.mSubtype, "Evolving Pad");
    }
}

// Builds the stored form of an id: its four bytes in the machine's order. The length is passed
// explicitly because a small id such as 105 contains zero bytes, at which a plain C string would
// end.
std::string MappedId(uint32_t id)
{
    return std::string(reinterpret_cast<const char*>(&id), sizeof(id));
}

TEST(PresetMigration, MappingEntriesInTheRangeBecomeInternalIds)
{
    PresetData preset;
    // Besides ids inside the range there are ids just outside it at 99 and 201, the all-ones
    // value, a key without the prefix, and a text too short to hold four bytes. All but the first
    // entry must come through untouched.
    preset.mStringValues = {{"__Mapped__0", MappedId(105)}, {"__Mapped__1", MappedId(0xFFFFFFFFu)},
                            {"__Mapped__2", MappedId(99)},  {"__Mapped__3", MappedId(201)},
                            {"Other", MappedId(105)},       {"__Mapped__4", "ab"}};
    preset.RebaseMappedParameters(100, 200);
    // The new id is the distance from the start of the range with the top bit set: 105 - 100 = 5,
    // which gives 0x80000005.
    EXPECT_EQ(preset.mStringValues.at("__Mapped__0"), MappedId(0x80000005u));
    EXPECT_EQ(preset.mStringValues.at("__Mapped__1"), MappedId(0xFFFFFFFFu));
    EXPECT_EQ(preset.mStringValues.at("__Mapped__2"), MappedId(99));
    EXPECT_EQ(preset.mStringValues.at("__Mapped__3"), MappedId(201));
    EXPECT_EQ(preset.mStringValues.at("Other"), MappedId(105));
    EXPECT_EQ(preset.mStringValues.at("__Mapped__4"), "ab");
}

TEST(PresetMigration, TheFileReaderNormalisesOnlyWhenAskedAndTheIdentityReaderAlways)
{
    namespace fs = std::filesystem;
    const fs::path folder = Velkaro::Testing::ProgramTempRoot("tavorin-jucevelkarolib") / "preset-migration";
    const fs::path path = folder / "Pack" / "Old Lead";
    PresetData old;
    old.mId.mName = "Old Lead";
    old.mId.mPackName = "Pack";
    old.mId.mInstrumentId = 53;
    old.mId.mLegacyType = "Lead";
    old.mId.mLegacyCharacteristics = {"Quiet"};
    // The old fields are written as they stand. The first read below relies on this: had writing
    // normalised them, the subtype would not be empty.
    ASSERT_TRUE(IPresetManager::WritePresetFile(path.string(), old));

    PresetData plain;
    // The last argument asks for normalising. With false the caller sees the classification as
    // stored.
    ASSERT_TRUE(IPresetManager::ReadPresetFile(path.string(), plain, true, false));
    EXPECT_EQ(plain.mId.mSubtype, "");
    PresetData migrated;
    ASSERT_TRUE(IPresetManager::ReadPresetFile(path.string(), migrated, true, true));
    EXPECT_EQ(migrated.mId.mType, "Synth Lead");
    EXPECT_EQ(migrated.mId.mSubtype, "Soft Lead");
    PresetDataId identity;
    // This reader has no such switch, so its callers get the present taxonomy for the same file.
    ASSERT_TRUE(IPresetManager::ReadPresetId(path.string(), identity));
    EXPECT_EQ(identity.mSubtype, "Soft Lead");
}

} // namespace
