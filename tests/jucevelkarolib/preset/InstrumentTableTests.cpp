// ctest-labels: tsan
// The fixed instrument catalogue: display names, reverse look-ups, kinds,
// the browser's instrument list and the part names of multi presets.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "jucevelkarolib/src/preset/InstrumentTable.h"

using namespace Velkaro::JuceVelkaroLib;

namespace
{

// Ids double as row indices, so id 0 lands on the blank row, whose version and kind are zero as
// well.
TEST(InstrumentTable, HoldsSixtySevenRowsWithAnEmptyFirstRow)
{
    // A fatal check: the lines below index rows 0 and 53, which a shorter table would not have.
    ASSERT_EQ(InstrumentTable().size(), 67u);
    const InstrumentInfo& none = InstrumentTable()[0];
    EXPECT_TRUE(none.mName.empty() && none.mSuffix.empty() && none.mWebSlug.empty());
    EXPECT_EQ(none.mVersion, 0u);
    EXPECT_EQ(none.mKind, 0);
    const InstrumentInfo& self = InstrumentTable()[53];
    EXPECT_EQ(self.mName, "Tavorin");
    EXPECT_EQ(self.mShortName, "zam");
    EXPECT_EQ(self.mKind, 1);
    EXPECT_EQ(self.mVersion, 1u);
}

// A display name is name plus suffix, plus the version number once it reaches 2. Rows 15, 22 and
// 60 leave the number out. An id past the last row, such as 67 or 4000000000, gives an empty name
// instead of reading beyond the table.
TEST(InstrumentTable, DisplayNamesAddTheGenerationFromTwoOn)
{
    struct Case
    {
        uint32_t id;
        std::string expected;
    };
    // Expected texts are mostly built from the row itself, so renaming a catalogue entry does not
    // break them. Row 26 must end in "2" and row 23 in "3", while row 22 stops after its suffix.
    const Case cases[] = {
        {0, ""},
        {53, "Tavorin"},
        {67, ""},
        {4000000000u, ""},
        {1, "Brimsel"},
        {60, "Brimsel"},                                                   // generation 2, never shown
        {15, InstrumentTable()[15].mName + InstrumentTable()[15].mSuffix}, // never shown
        {22, InstrumentTable()[22].mName + InstrumentTable()[22].mSuffix},
        {26, InstrumentTable()[26].mName + InstrumentTable()[26].mSuffix + "2"},
        {23, InstrumentTable()[23].mName + InstrumentTable()[23].mSuffix + "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetInstrumentName(c.id), c.expected) << c.id;
    // Every row from 1 to 66 other than those hiding it follows the rule.
    for (uint32_t id = 1; id < 67; ++id)
    {
        const InstrumentInfo& row = InstrumentTable()[id];
        // Has to match the ids whose number is hidden; giving another row version 2 or more makes
        // its name end in that number unless its id is added here.
        const bool hides = id == 15 || id == 22 || id == 60;
        const std::string expected =
            row.mName + row.mSuffix + (!hides && row.mVersion >= 2 ? std::to_string(row.mVersion) : "");
        EXPECT_EQ(GetInstrumentName(id), expected) << id;
    }
}

// Both look-ups answer 0 for no match, which is also the id of the blank row, so callers can treat
// 0 as "none".
TEST(InstrumentTable, ReverseLookupsTakeTheLowestMatchingId)
{
    EXPECT_EQ(GetInstrumentIdFromName("Tavorin"), 53u);
    EXPECT_EQ(GetInstrumentIdFromTableName("Tavorin"), 53u);
    EXPECT_EQ(GetInstrumentIdFromName(""), 0u);
    EXPECT_EQ(GetInstrumentIdFromTableName("No such product"), 0u);
    EXPECT_EQ(GetInstrumentIdFromName("tavorin"), 0u) << "case-sensitive";
    // The preset player's two generations share one name and one display name.
    EXPECT_EQ(GetInstrumentIdFromTableName("Brimsel"), 1u);
    EXPECT_EQ(GetInstrumentIdFromName("Brimsel"), 1u);
    for (uint32_t id = 1; id < 67; ++id)
    {
        // At most, not equal: a shared name resolves to its first row. Id 60 displays as
        // "Brimsel", which looks up as 1, and 1 <= 60.
        EXPECT_LE(GetInstrumentIdFromName(GetInstrumentName(id)), id);
        EXPECT_LE(GetInstrumentIdFromTableName(InstrumentTable()[id].mName), id);
    }
}

TEST(InstrumentTable, EffectProductsAreExactlyTheListedIds)
{
    // Vectors compare element by element, so the ids must come back in ascending order as well as
    // be complete.
    const std::vector<uint32_t> expected = {24, 29, 30, 31, 32, 33, 40, 41, 42, 43, 44,
                                            45, 46, 47, 49, 54, 55, 56, 61, 62, 63, 64};
    EXPECT_EQ(GetEffectInstrumentIds(), expected);
    // The running product has kind 1, like its own row 53, and so is no effect, whereas the effect
    // row 24 has kind 5. An id past the table has kind 0, the kind of the blank row.
    EXPECT_FALSE(IsEffectProduct());
    EXPECT_EQ(GetInstrumentKind(53), 1);
    EXPECT_EQ(GetInstrumentKind(24), 5);
    EXPECT_EQ(GetInstrumentKind(67), 0);
}

TEST(InstrumentTable, ProductTablesOfTheBrowser)
{
    EXPECT_EQ(ProductKind(), 1);
    EXPECT_EQ(PresetPlayerName(), "Brimsel");
    // Fatal, because front(), back() and index 8 below need the entries to exist.
    ASSERT_EQ(PresetTypeOrder().size(), 15u);
    EXPECT_EQ(PresetTypeOrder().front(), "Bass");
    EXPECT_EQ(PresetTypeOrder()[8], "Brass & Winds");
    EXPECT_EQ(PresetTypeOrder().back(), "Template");
    // Pairs two ids of the table: 1 and 60, for example, are the two rows that both display as
    // "Brimsel".
    const std::map<uint32_t, uint32_t> pairs = {{1, 60}, {7, 58}, {16, 28}, {17, 59}, {18, 38}};
    EXPECT_EQ(InstrumentIdPairs(), pairs);
}

TEST(InstrumentTable, WebAddressesAndThePlayersFactoryPack)
{
    EXPECT_EQ(GetInstrumentWebSlug(67), "");
    const std::string slug = GetInstrumentWebSlug(53);
    EXPECT_FALSE(slug.empty());
    const std::string resources = GetProductResourcesPageAddress(53);
    const std::string faq = GetProductFaqPageAddress(53);
    EXPECT_NE(resources.find(slug + "/resources"), std::string::npos);
    // Cutting "/resources" off one address and "/faq" off the other must leave the same base, so
    // the pages are compared without spelling out where they live.
    EXPECT_EQ(resources.substr(0, resources.size() - std::string("/resources").size()),
              faq.substr(0, faq.size() - std::string("/faq").size()));
    EXPECT_EQ(GetPlayerFactoryPackName(), "Brimsel Factory");
}

// The count starts at 1 even for an empty list. Each distinct non-zero id then adds one entry, or
// one per variation when its variations are enabled.
TEST(InstrumentTable, InstrumentListCountsVariationsAndDuplicatesOnce)
{
    const InstrumentVariationMap variations = {{20, {true, "V", {"a", "b", "c"}}},
                                               {30, {false, "V", {"x", "y"}}}};
    struct Case
    {
        std::vector<std::string> ids;
        int32_t count;
    };
    // The last row traced: 1 to start with, 1 for "53", 3 for the variations of 20 and 1 for "7x",
    // read as 7, make 6.
    const Case cases[] = {
        {{}, 1},
        {{"53", "53"}, 2},
        {{"0"}, 1},
        {{"20"}, 4},             // enabled variations
        {{"30"}, 2},             // disabled: one entry
        {{"53", "20", "7x"}, 6}, // trailing text after the number is ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountInstrumentListEntries(c.ids, variations), c.count);
    // Text is tolerated after the digits but not before them: "x7" has no leading number and
    // throws instead of being skipped.
    EXPECT_THROW(CountInstrumentListEntries({"x7"}), std::invalid_argument);
}

// Positions follow the ids, not the order of the list: 20 comes first although "53" is listed
// ahead of it. Its three variations fill positions 1 to 3, which pushes 53 to 4.
TEST(InstrumentTable, InstrumentListEntryPositionsAndLabels)
{
    const InstrumentVariationMap variations = {{20, {true, "V", {"a", "b", "c"}}}};
    const std::vector<std::string> ids = {"53", "20"};
    struct Case
    {
        uint32_t id;
        int32_t variation;
        int32_t position;
        std::string label;
    };
    // A variation index outside 0 to 2 falls back to the instrument's first position and its plain
    // name. Position 0 with an empty label means the id has no entry.
    const Case cases[] = {
        {53, 0, 4, "Tavorin"},
        {20, 0, 1, "a"},
        {20, 2, 3, "c"},
        {20, 3, 1, InstrumentTable()[20].mName}, // out of range: unchanged
        {20, -1, 1, InstrumentTable()[20].mName},
        {0, 0, 0, ""},
        {7, 0, 0, ""}, // not in the list
    };
    for (const Case& c : cases)
    {
        const InstrumentListEntry entry = GetInstrumentListEntry(ids, c.id, c.variation, variations);
        EXPECT_EQ(entry.mPosition, c.position) << c.id << "/" << c.variation;
        EXPECT_EQ(entry.mLabel, c.label) << c.id << "/" << c.variation;
    }
    // Without a variation map an instrument takes a single position, and the first one is 1.
    const InstrumentListEntry self = GetInstrumentListEntry({"53"}, 53, 0);
    EXPECT_EQ(self.mPosition, 1);
    EXPECT_EQ(self.mLabel, "Tavorin");
}

// The prefix and label of a part depend on the host id, and a part the host does not have gives
// two empty strings.
TEST(InstrumentTable, PartNamesDependOnTheHostInstrument)
{
    struct Case
    {
        uint32_t part;
        uint32_t host;
        std::string prefix;
        std::string label;
    };
    // Hosts 1, 50 and 60 number their parts from 1 in both texts, so part 0 has no name there.
    // Hosts 4, 13 and 26 count from 0 in the prefix but from 1 in the label: part 11 is "Voice11_"
    // and "Voice 12". Host 7 uses words for its labels.
    const Case cases[] = {
        {0, 60, "", ""},
        {1, 60, "_Slot1_", "Part 1"},
        {2, 60, "_Slot2_", "Part 2"},
        {1, 1, "_Slot1_", "Part 1"},
        {2, 50, "_Slot2_", "Part 2"},
        {3, 53, "", ""},
        {0, 53, "", ""},
        {0, 4, "Patch0_", "Patch 1"},
        {0, 7, "PROG0_", "Upper"},
        {1, 7, "PROG1_", "Lower"},
        {11, 13, "Voice11_", "Voice 12"},
        {0, 26, "Voice0_", "Voice 1"},
    };
    for (const Case& c : cases)
    {
        const SlotName name = GetSlotName(c.part, c.host);
        EXPECT_EQ(name.mPrefix, c.prefix) << c.part << "@" << c.host;
        EXPECT_EQ(name.mLabel, c.label) << c.part << "@" << c.host;
    }
}

// A host may exit with instances open, whose preset scans keep reading the
// table on their own threads while the process's statics are destroyed: the
// tables outlive that teardown. The child reads on a thread of its own until
// the end; a handler registered before the tables exist runs after their
// teardown and holds the exit, so a reader of freed tables is caught there
// (by the sanitizers, or a crash) before the process ends.
TEST(InstrumentTableDeathTest, ItStaysReadableWhileTheProcessExits)
{
    // This style starts the test binary afresh for the child, so tables built by earlier tests are
    // not inherited. The exit handler can then be registered ahead of them, and since handlers and
    // static destructors run in reverse order, it runs after their teardown.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
            std::thread(
                []
                {
                    // Loops until the process ends. An implausibly long name or an empty type list
                    // aborts, and death by signal fails the check for exit code 0.
                    for (;;)
                        for (uint32_t id = 1; id < InstrumentIds::kCount; ++id)
                            if (GetInstrumentName(id).size() > 1000 || PresetTypeOrder().empty())
                                std::abort();
                })
                .detach();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
