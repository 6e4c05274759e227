// A multi preset saved by an older version: its identity has the older
// archive layout (no metadata, so no version stamp) and its macro rows store
// their targets in the older numbering, where index r of part n was
// n x 60000 + r. Loaded through the remote console from the user's presets,
// a target of the main part drives its parameter, and a part's target, which
// this instrument has no part for, drives nothing of the main part.

#include "HostRunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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

// Version 2 of the preset and of its identity: the identity ends with the
// three one-byte values and the mode, the part preset lists do not exist yet.
std::string OlderMultiPreset(uint32_t firstMacroTarget, uint32_t secondMacroTarget)
{
    std::vector<std::string> tokens = {"22", "serialization::archive", "10", "0", "2", "0", "2"};
    const std::vector<std::string> identity = {
        Text("Older Multi"), Text("Older"), "53", Text(""), Text("Unknown"),
        // The first taxonomy's characteristics: class information, no item.
        "0", "0", "0", "0",
        // Factory, favourite, comment, time of the last save, version.
        "0", "0", Text(""), "0", Text("1.0.0"),
        // The three one-byte values and the mode: a multi.
        "0", "0", "0", "1"};
    tokens.insert(tokens.end(), identity.begin(), identity.end());
    // No part identity, no parameter value.
    for (const char* token : {"0", "0", "0", "7", "0", "0", "0", "0"})
        tokens.emplace_back(token);
    // Two macro rows' targets, the first entry with its class information.
    const std::vector<std::string> rows = {"0",
                                           "0",
                                           "2",
                                           "0",
                                           "0",
                                           "0",
                                           Text("Macro1_Mapped1"),
                                           Text(TargetBytes(firstMacroTarget)),
                                           Text("Macro2_Mapped1"),
                                           Text(TargetBytes(secondMacroTarget))};
    tokens.insert(tokens.end(), rows.begin(), rows.end());
    std::string archive;
    for (const std::string& token : tokens)
        archive += (archive.empty() ? "" : " ") + token;
    return archive + "\n";
}

double NormalisedIn(const std::string& report, const std::string& name)
{
    const std::regex value(name + ": [-0-9.]+\\(([-0-9.]+)\\)");
    std::smatch match;
    if (!std::regex_search(report, match, value))
    {
        ADD_FAILURE() << "no value of " << name << " in\n" << report;
        return -1.0;
    }
    return std::stod(match[1].str());
}

TEST(ProductOlderMulti, MacrosDriveTheTargetsTheOlderNumberingNames)
{
    CScratchFolder scratch;
    // Host-visible ids of the main part: the global vibrato and LFO delay.
    constexpr uint32_t kVibrato = 15;
    constexpr uint32_t kLfoDelay = 11;
    const fs::path preset = scratch / ".local/share/Velkaro/Presets/Tavorin/User/Older/Older Multi";
    fs::create_directories(preset.parent_path());
    WriteWholeFile(preset, OlderMultiPreset(kVibrato, 60000 + kLfoDelay));

    const std::string read = "get GlobalParams_Vibrato GlobalParams_LFODelay";
    const SHostRun run =
        RunHost(scratch, {"info", TAVORIN_PRODUCT_BUNDLE_PATH, "--console", "load \"Older Multi\" Older",
                          "--console", read, "--console", "set Macro1 0.3n Macro2 0.6n", "--console", read});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    EXPECT_NE(run.mStdout.find("reply \"Loaded " + preset.string() + "\""), std::string::npos) << run.mStdout;
    const std::vector<std::string> replies = LinesStartingWith(run.mStdout, "console \"get ");
    ASSERT_EQ(replies.size(), 2u) << run.mStdout;
    EXPECT_NEAR(NormalisedIn(replies[1], "GlobalParams_Vibrato"), 0.3, 1e-6)
        << "the first macro's target of the main part is not driven";
    EXPECT_EQ(NormalisedIn(replies[1], "GlobalParams_LFODelay"),
              NormalisedIn(replies[0], "GlobalParams_LFODelay"))
        << "the second macro's part target was taken as the main part's";
}

} // namespace
} // namespace Velkaro::IntegrationTests
