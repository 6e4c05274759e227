// A VST2 host scans its own folder (~/.lxvst) for plug-in binaries. A link
// there to the installed bundle's binary is the whole plug-in; a lone copy of
// the binary cannot reach its bundle's resources and engine, and says so
// instead of loading with no parameters and playing silence.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "HostRunner.h"

namespace
{

namespace fs = std::filesystem;
using Velkaro::IntegrationTests::BesideTheBundle;
using Velkaro::IntegrationTests::CopyBundle;
using Velkaro::IntegrationTests::CScratchFolder;
using Velkaro::IntegrationTests::RunCommand;

struct SProbeRun
{
    int mExitCode = -1;
    std::string mOutput;
};

// Opens one VST2 effect of the binary, as a host scanning its folder does.
SProbeRun OpenThroughVst2(const CScratchFolder& home, const fs::path& binary)
{
    const std::string command = "TAVORIN_TEST=1 TAVORIN_ROOT='" + home.GetPath().string() + "' timeout 60 '" +
                                std::string(TAVORIN_EXIT_PROBE_PATH) + "' '" + binary.string() +
                                "' vst2 1 2>&1";
    SProbeRun run;
    run.mOutput = RunCommand(command, run.mExitCode);
    return run;
}

// The bundle installed where the plug-in's own installer puts it.
fs::path InstallBundle(const CScratchFolder& home)
{
    const fs::path installed = home / ".vst3/Tavorin.vst3";
    fs::create_directories(installed.parent_path());
    CopyBundle(TAVORIN_PRODUCT_BUNDLE_PATH, installed);
    return installed / "Contents/x86_64-linux/Tavorin.so";
}

fs::path Vst2Folder(const CScratchFolder& home)
{
    const fs::path folder = home / ".lxvst";
    fs::create_directories(folder);
    return folder;
}

int ParameterCount(const std::string& output)
{
    const std::string key = "params ";
    const auto at = output.find(key);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + key.size());
}

TEST(Vst2Folder, ALinkToTheInstalledBinaryLoadsWithItsParameters)
{
    CScratchFolder home(BesideTheBundle(TAVORIN_PRODUCT_BUNDLE_PATH));
    const fs::path binary = InstallBundle(home);
    const fs::path link = Vst2Folder(home) / "Tavorin.so";
    fs::create_symlink(binary, link);

    const SProbeRun run = OpenThroughVst2(home, link);
    ASSERT_EQ(run.mExitCode, 0) << run.mOutput;
    EXPECT_GT(ParameterCount(run.mOutput), 100) << run.mOutput;
}

TEST(Vst2Folder, ALoneCopyOfTheBinaryRefusesToLoadAndSaysWhatToDo)
{
    struct SCase
    {
        const char* mLabel;
        bool mBundleInstalled;
        const char* mAdvice;
    };
    const SCase cases[] = {
        {"installed bundle", true, "Replace the copy by a link to the installed bundle's binary: ln -sf "},
        {"no bundle", false, "Install the whole bundle (Tavorin.vst3)"},
    };
    for (const SCase& c : cases)
    {
        CScratchFolder home(BesideTheBundle(TAVORIN_PRODUCT_BUNDLE_PATH));
        const fs::path copy = Vst2Folder(home) / "Tavorin.so";
        if (c.mBundleInstalled)
            fs::create_hard_link(InstallBundle(home), copy);
        else
            fs::create_hard_link(fs::path(TAVORIN_PRODUCT_BUNDLE_PATH) / "Contents/x86_64-linux/Tavorin.so",
                                 copy);

        const SProbeRun run = OpenThroughVst2(home, copy);
        EXPECT_EQ(run.mExitCode, 3) << c.mLabel << ": the host must get no effect\n" << run.mOutput;
        EXPECT_NE(run.mOutput.find("lies outside its bundle"), std::string::npos) << c.mLabel << "\n"
                                                                                  << run.mOutput;
        EXPECT_NE(run.mOutput.find(c.mAdvice), std::string::npos) << c.mLabel << "\n" << run.mOutput;
        EXPECT_NE(run.mOutput.find(copy.string()), std::string::npos)
            << c.mLabel << ": the message names the binary\n"
            << run.mOutput;
    }
}

} // namespace
