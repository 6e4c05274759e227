// Host processes of one user share the preset index file: an instance that
// starts while another process runs its pass over the presets finds the
// index's update claimed there, waits for it, and takes the other's end
// (the filter columns, the results, the playlists). A host's program change
// that comes once the other process has released the update takes that end
// at once: the program counts the entries of the open playlist, not the
// factory list. The other process is played here by the sqlite3 program on
// the shared file, claiming and releasing the update as a pass of the
// plug-in does; the instance's host drives the plug-in's message thread from
// its own run loop, as a Linux host's UI thread does, so no tick of the
// instance's watch on the file runs between the release and the change.
#include "BundleHost.h"
#include "KeyboardHost.h"
#include "OlderVersionPlaylist.h"
#include "RunLoopHost.h"

#include "tests/jucevelkarolib/presetbrowser/SqliteShell.h"
#include "tests/support/WaitUntil.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;
namespace fs = std::filesystem;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

fs::path DataFolder()
{
    return fs::path(std::getenv("TAVORIN_ROOT")) / ".local/share/Velkaro/Tavorin";
}

// The one preset index file under the program's root.
fs::path FindIndexFile()
{
    std::vector<fs::path> found;
    for (const auto& item : fs::recursive_directory_iterator(std::getenv("TAVORIN_ROOT")))
        if (item.is_regular_file() && item.path().filename() == "db.db3")
            found.push_back(item.path());
    return found.size() == 1 ? found.front() : fs::path();
}

// The update's claim as a starting pass of another process takes it: read
// and written under one write lock; the value it found.
std::string ClaimTheUpdate(const fs::path& index)
{
    return Velkaro::Testing::RunSqliteShell(index.string(),
                                            "BEGIN IMMEDIATE;\n"
                                            "SELECT value FROM Status WHERE name = 'DBUpdate';\n"
                                            "INSERT OR REPLACE INTO Status (name, value, timestamp) "
                                            "VALUES ('DBUpdate', '1', strftime('%s', 'now'));\n"
                                            "COMMIT;");
}

// The end of that pass over presets it found unchanged: the claim released,
// the log folded into the file. The claim's value as the pass found it
// before the release.
std::string ReleaseTheUpdate(const fs::path& index)
{
    const std::string output = Velkaro::Testing::RunSqliteShell(
        index.string(), "SELECT value FROM Status WHERE name = 'DBUpdate';\n"
                        "INSERT OR REPLACE INTO Status (name, value, timestamp) "
                        "VALUES ('DBUpdate', '0', strftime('%s', 'now'));\n"
                        "PRAGMA wal_checkpoint(PASSIVE);");
    return output.substr(0, output.find('\n'));
}

// The instance starts while another process's pass holds the update, so it
// waits; that process releases it, and the host's next step is a program
// change: the program plays the playlist's entry at its number, not the
// factory program there.
TEST(ProductSharedIndexProgram, AProgramChangeAfterAnotherProcessesPassPlaysThatEntryOfThePlaylist)
{
    ASSERT_FALSE(fs::exists(DataFolder() / "projects"))
        << "the program root has seen a first start: run each case in a process of its own";
    LeaveAnOlderVersionsPlaylist();
    {
        // The first start builds the index and takes the older playlist in.
        CVst3Instance first;
        ASSERT_TRUE(first.IsValid());
        ASSERT_TRUE(Velkaro::Testing::WaitUntil(
            [] { return !fs::exists(DataFolder() / "User/plugin.playlist.xml"); }))
            << "the older version's playlist was never taken in";
    }
    const fs::path index = FindIndexFile();
    ASSERT_FALSE(index.empty()) << "no preset index file";
    ASSERT_EQ(ClaimTheUpdate(index), "0") << "the update was not free for the other process";

    CRunLoopHost host;
    CVst3Instance instance(static_cast<Vst::IHostApplication*>(&host));
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(host.Drives()) << "the plug-in took no part of the host's run loop";
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    // The host's program menu: the instance's program list, and its first
    // program-change parameter, which takes program p of n as p / (n - 1).
    FUnknownPtr<Vst::IUnitInfo> units(instance.Controller());
    ASSERT_TRUE(units && units->getProgramListCount() > 0) << "no program list";
    Vst::ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    ASSERT_GT(list.programCount, 2);
    Vst::ParamID program = Vst::kNoParamId;
    for (const Vst::ParameterInfo& info : instance.Parameters())
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0 && program == Vst::kNoParamId)
            program = info.id;
    ASSERT_NE(program, Vst::kNoParamId) << "no program change";
    constexpr int kSecond = 1;
    Vst::String128 title{};
    ASSERT_EQ(units->getProgramName(list.id, kSecond, title), kResultOk);
    std::string factory;
    for (const Vst::TChar* c = title; *c != 0; ++c)
        factory += static_cast<char>(*c);
    ASSERT_EQ(factory.find("Square Bass"), std::string::npos)
        << "the factory program at the number is the playlist's entry: " << factory;
    ASSERT_NE(PresetOf(instance.GetState()).mName, "Square Bass");

    // Still the other process's: the instance waits for it, and has taken no
    // end yet, since only the run loop this thread pumps could bring a tick
    // of its watch.
    ASSERT_EQ(ReleaseTheUpdate(index), "1") << "the other process's claim did not hold";
    ASSERT_EQ(instance.Controller()->setParamNormalized(program, static_cast<double>(kSecond) /
                                                                     (list.programCount - 1)),
              kResultOk);
    std::string playing;
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            host.Pump();
            instance.Render(kBlock, kBlock, {});
            playing = PresetOf(instance.GetState()).mName;
            return playing == "Square Bass";
        }))
        << "program " << kSecond << " plays " << playing
        << ", not the playlist's second entry (factory: " << factory << ")";
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

} // namespace
