// A multi preset saved by an older version: its identity has the older
// archive layout (no metadata, so no version stamp, or metadata with the
// version that last saved it) and its macro rows and its first assignable
// control store their targets in the older numbering, where index r of part
// n was n x 60000 + r, unless its stamp is 5.2.0 or later. Loaded through the
// remote console from the user's presets, a target of the main part drives
// its parameter, a part's target, which this instrument has no part for,
// drives nothing of the main part, and the host's state saved then keeps the
// assignable control's part target in the present numbering.

#include "HostReport.h"
#include "HostRunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace Velkaro::IntegrationTests
{
namespace
{

namespace fs = std::filesystem;

// A text of the archive: its byte length, a space, its bytes.
std::string Text(const std::string& bytes)
{
    return std::to_string(bytes.size()) + " " + bytes;
}

// A macro row's target as its data parameter stores it: four bytes, low
// byte first.
std::string TargetBytes(uint32_t id)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((id >> shift) & 0xFFu));
    return bytes;
}

// A multi preset (mode 1) of an older class version with the targets of two
// macro rows and of the first assignable control. From version 4 on the identity carries its variation,
// product ids and text, from 7 on its metadata (the instrument of part 1 and, when given, the version
// that last saved the preset); version 3 brought the part preset lists.
std::string OlderMultiPreset(int version, uint32_t firstMacroTarget, uint32_t secondMacroTarget,
                             uint32_t assignedTarget, const std::string& savedBy)
{
    const std::string v = std::to_string(version);
    std::vector<std::string> tokens = {"22", "serialization::archive", "10", "0", v, "0", v};
    const std::vector<std::string> identity = {
        Text("Older Multi"), Text("Older"), "53", Text(""), Text("Unknown"),
        // The first taxonomy's characteristics: class information, no item.
        "0", "0", "0", "0",
        // Factory, favourite, comment, time of the last save, version.
        "0", "0", Text(""), "0", Text("1.0.0"),
        // The three one-byte values and the mode: a multi.
        "0", "0", "0", "1"};
    tokens.insert(tokens.end(), identity.begin(), identity.end());
    // The metadata's map type is the string values' too: only its first
    // object carries the class information.
    bool mapTypeWritten = false;
    if (version >= 7)
    {
        // The map's entries in the order of their keys; only the first pair
        // carries the class information.
        std::vector<std::string> entries;
        if (!savedBy.empty())
            entries.insert(entries.end(), {Text("BSVersionLast"), Text(savedBy)});
        entries.insert(entries.end(), {Text("InstrumentPart1"), Text("22")});
        for (const std::string& token :
             {std::string("-1"), std::string("0"), std::string("0"), Text(""), std::string("0"),
              std::string("0"), std::to_string(entries.size() / 2), std::string("0"), std::string("0"),
              std::string("0")})
            tokens.push_back(token);
        tokens.insert(tokens.end(), entries.begin(), entries.end());
        mapTypeWritten = true;
    }
    // No part identity.
    for (const char* token : {"0", "0", "0", "7"})
        tokens.emplace_back(token);
    if (version >= 3)
        for (const char* token : {"0", "0", "0", "0"})
            tokens.emplace_back(token);
    // No parameter value.
    for (const char* token : {"0", "0", "0", "0"})
        tokens.emplace_back(token);
    std::vector<std::string> rows = {"3", "0"};
    if (!mapTypeWritten)
        rows = {"0", "0", "3", "0", "0", "0"};
    for (const std::string& token :
         {Text("Macro1_Mapped1"), Text(TargetBytes(firstMacroTarget)), Text("Macro2_Mapped1"),
          Text(TargetBytes(secondMacroTarget)), Text("__Mapped__0"), Text(TargetBytes(assignedTarget))})
        rows.push_back(token);
    tokens.insert(tokens.end(), rows.begin(), rows.end());
    std::string archive;
    for (const std::string& token : tokens)
        archive += (archive.empty() ? "" : " ") + token;
    return archive + "\n";
}

// Host-visible ids of the main part: the global vibrato and LFO delay.
constexpr uint32_t kVibrato = 15;
constexpr uint32_t kLfoDelay = 11;
// Part 1's LFO delay in the older numbering and in the present one.
constexpr uint32_t kOlderPartLfoDelay = 60000 + kLfoDelay;
constexpr uint32_t kPartLfoDelay = 1000000 + kLfoDelay;

struct SOlderMultiRow
{
    const char* mLabel;
    int mVersion;
    // The version the preset says last saved it; none when empty.
    const char* mSavedBy;
    // The second macro's stored target: an id of part 1, which this
    // instrument has no part for.
    uint32_t mPartTarget;
    // The assignable control's stored target: part 1's LFO delay in the
    // numbering the preset's version used.
    uint32_t mAssignedTarget;
};

void PrintTo(const SOlderMultiRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

// The target an assignable control's row keeps in a saved state: the four
// bytes after its name and their count, low byte first.
std::optional<uint32_t> SavedTargetOf(const std::string& state, const std::string& row)
{
    const std::string head = std::to_string(row.size()) + " " + row + " 4 ";
    const std::size_t at = state.find(head);
    if (at == std::string::npos || at + head.size() + 4 > state.size())
        return std::nullopt;
    uint32_t id = 0;
    for (int i = 3; i >= 0; --i)
        id = (id << 8) | static_cast<unsigned char>(state[at + head.size() + static_cast<std::size_t>(i)]);
    return id;
}

class ProductOlderMulti : public testing::TestWithParam<SOlderMultiRow>
{
};

TEST_P(ProductOlderMulti, MacrosDriveTheMainPartsTargetsOnly)
{
    const SOlderMultiRow& row = GetParam();
    CScratchFolder scratch;
    const fs::path preset = scratch / ".local/share/Velkaro/Presets/Tavorin/User/Older/Older Multi";
    fs::create_directories(preset.parent_path());
    WriteWholeFile(
        preset, OlderMultiPreset(row.mVersion, kVibrato, row.mPartTarget, row.mAssignedTarget, row.mSavedBy));

    const std::string read = "get GlobalParams_Vibrato GlobalParams_LFODelay";
    const SHostRun run =
        RunHost(scratch, {"render", TAVORIN_PRODUCT_BUNDLE_PATH, "--console", "load \"Older Multi\" Older",
                          "--console", read, "--console", "set Macro1 0.3n Macro2 0.6n Assign1 0.6n",
                          "--console", read, "--save-state", "saved.vstpreset", "--out", "older.wav"});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    EXPECT_EQ(ConsoleReply(run.mStdout, "load \"Older Multi\" Older"), "") << run.mStdout;
    EXPECT_TRUE(StateHoldsPreset(ReadWholeFile(scratch / "saved.vstpreset"), "Older Multi", "Older"))
        << "the older preset plays";
    const std::vector<std::string> replies = LinesStartingWith(run.mStdout, "console \"get ");
    ASSERT_EQ(replies.size(), 2u) << run.mStdout;
    EXPECT_NEAR(NormalisedIn(replies[1], "GlobalParams_Vibrato"), 0.3, 1e-6)
        << "the first macro's target of the main part is not driven";
    EXPECT_EQ(NormalisedIn(replies[1], "GlobalParams_LFODelay"),
              NormalisedIn(replies[0], "GlobalParams_LFODelay"))
        << "the second macro's or the assignable control's part target was taken as the main part's";
    const std::optional<uint32_t> saved =
        SavedTargetOf(ReadWholeFile(scratch / "saved.vstpreset"), "__Mapped__0");
    ASSERT_TRUE(saved.has_value()) << "the saved state holds no target of the assignable control";
    EXPECT_EQ(*saved, kPartLfoDelay) << "the assignable control's part target is saved in another numbering";
}

// Without metadata the preset has no version stamp; with part 1's instrument
// named in it, a part's macros of the older layout (indexes 1180 to 1183)
// would move to that part's present macros, had it any. A stamp is compared
// part by part as numbers: 5.10.0 is later than 5.2.0.
INSTANTIATE_TEST_SUITE_P(
    Versions, ProductOlderMulti,
    testing::Values(
        SOlderMultiRow{"WithoutMetadata", 2, "", kOlderPartLfoDelay, kOlderPartLfoDelay},
        SOlderMultiRow{"NamingPartOnesInstrument", 7, "", 1000000 + 1180, kOlderPartLfoDelay},
        SOlderMultiRow{"StampedBeforeTheNewNumbering", 7, "5.1.9", kOlderPartLfoDelay, kOlderPartLfoDelay},
        SOlderMultiRow{"StampedByAnOlderMajorVersion", 7, "4.12.3", kOlderPartLfoDelay, kOlderPartLfoDelay},
        SOlderMultiRow{"StampedWithTheNewNumbering", 7, "5.2.0", kPartLfoDelay, kPartLfoDelay},
        SOlderMultiRow{"StampedPastTheTenthMinorVersion", 7, "5.10.0", kPartLfoDelay, kPartLfoDelay}),
    [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
} // namespace Velkaro::IntegrationTests
