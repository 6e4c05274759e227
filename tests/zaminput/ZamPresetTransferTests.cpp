// A preset of the musician's own that plays a sample of their own, exported
// from the preset browser's menu through the file dialog the editor opens
// (the toolkit's own, where no desktop dialog is installed, answered with the
// server's pointer), then imported on another machine: the test host, on the
// built bundle in a fresh home where neither the preset nor the sample is,
// imports the file through the remote console and plays the preset by name
// as a copy of the first machine plays it.

#if defined(TAVORIN_TESTHOST_PATH) && defined(TAVORIN_PRODUCT_BUNDLE_PATH)

#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/integration/HostRunner.h"
#include "tests/integration/WavFile.h"
#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zaminput/ZamHostedEditorFixture.h"

#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests
{
namespace
{
namespace fs = std::filesystem;
using IntegrationTests::CScratchFolder;
using ZamTests::OnMessageThread;

// Where the product keeps a user's data below the home folder.
const fs::path kDataBelowHome = fs::path(".local") / "share" / "Velkaro";

class ZamPresetTransfer : public CZamHostedPresets
{
protected:
    void TearDown() override
    {
        CZamHostedPresets::TearDown();
        std::error_code ignored;
        for (const fs::path& sample : mSamples)
            fs::remove_all(sample.parent_path(), ignored);
    }

    // A pulse at 110 Hz of a quarter duty, unlike any shipped sample, as the
    // sample of zone 1, saved as the user preset "Own Pulse" of "My Sounds".
    void SaveAPresetWithAUserSample() { SaveAPresetWithUserSamples({{1, "Transfer", 436}}); }

    // A zone's own pulse file: its folder below the user's samples and the
    // pulse's period in frames at 48 kHz.
    struct SZonePulse
    {
        int mZone;
        const char* mFolder;
        int mPeriod;
    };

    // Each pulse, a file "Pulse.wav" in its own folder, as its zone's sample;
    // a zone past the first is given the whole keyboard, every velocity and
    // its filter open, as Init gives zone 1 alone. Saved as the user preset
    // "Own Pulse" of "My Sounds".
    void SaveAPresetWithUserSamples(const std::vector<SZonePulse>& pulses)
    {
        for (const SZonePulse& pulse : pulses)
        {
            const fs::path file = fs::path(GetUserSamplesRoot()) / pulse.mFolder / "Pulse.wav";
            fs::create_directories(file.parent_path());
            voices_test::WritePulseWav(file.string(), pulse.mPeriod, 48000);
            mSamples.push_back(file);
        }
        WrapperLib::PresetManager* presets = mController->GetPresetManager();
        OnMessageThread(
            [&]
            {
                for (std::size_t i = 0; i < pulses.size(); ++i)
                {
                    const std::string zone = "KeyboardZone" + std::to_string(pulses[i].mZone);
                    const std::string path = mSamples[i].string();
                    WrapperLib::ParamValue data(path.data(), path.size());
                    ASSERT_TRUE(mController->SetParamValue(2, FullIdOf(zone + "_SamplePath"), data)) << zone;
                    WrapperLib::ParamValue top(1.0f);
                    for (const char* opened : {"_HighNote", "_HighVel", "_Owned_FilterFreq"})
                        if (pulses[i].mZone != 1)
                            ASSERT_TRUE(mController->SetParamValue(2, FullIdOf(zone + opened), top))
                                << zone << opened;
                }
                JuceVelkaroLib::PresetData target = presets->GetCurrentPreset();
                target.mId.mPackName = "My Sounds";
                target.mId.mName = "Own Pulse";
                target.mId.mIsFactory = false;
                ASSERT_TRUE(presets->SavePresetAs(target, 0, true));
            });
        for (std::size_t i = 0; i < pulses.size(); ++i)
            ASSERT_EQ(SamplePathOf(pulses[i].mZone), mSamples[i].string());
        mSaved = mPresets / "Tavorin" / "User" / "My Sounds" / "Own Pulse";
        ASSERT_TRUE(Testing::WaitUntil([&] { return fs::is_regular_file(mSaved); })) << "the preset is saved";
    }

    // The preset exported through the preset browser's menu and the file
    // dialog into the "Documents" folder of a home, made for it; the file the
    // export says it wrote.
    void ExportIntoDocumentsOf(const CScratchFolder& home, fs::path& exported)
    {
        const fs::path documents = home / "Documents";
        fs::create_directories(documents);
        auto* toolbar = Find<JuceVelkaroLib::BrowserToolbarPreset>("PresetBrowser_Toolbar");
        ASSERT_NE(toolbar, nullptr);
        OnMessageThread([&] { toolbar->onExportPreset(); });
        ASSERT_NO_FATAL_FAILURE(
            AnswerTheFileDialog("Save", (documents / "Own Pulse").string(), "the export"));
        std::string told;
        ASSERT_TRUE(WaitOnMessageThread(
            [&]
            {
                JuceVelkaroLib::MessagePopup* popup = toolbar->GetMessagePopup();
                told = popup != nullptr && popup->isVisible() && popup->GetMessageWidget() != nullptr
                           ? popup->GetMessageWidget()->GetText()
                           : std::string();
                // (While it writes, the popup asks to wait.)
                return told.rfind("Exported to ", 0) == 0;
            }))
            << "the export never said it was done; the popup shows \"" << told << "\"";
        // The export says where it wrote once it has written: the file is
        // looked for then, whole.
        std::vector<fs::path> written;
        for (const auto& item : fs::directory_iterator(documents))
            written.push_back(item.path());
        ASSERT_EQ(written.size(), 1u) << "the export wrote no file, or more than one, where the dialog said";
        exported = written.front();
        EXPECT_EQ(exported.stem(), "Own Pulse") << exported;
        EXPECT_EQ(told, "Exported to " + exported.string());
    }

    // The first machine: the preset and its samples where the product keeps
    // them, below the home.
    void PlaceAsTheFirstMachine(const CScratchFolder& first)
    {
        const fs::path preset =
            first / (kDataBelowHome / "Presets/Tavorin/User/My Sounds/Own Pulse").string();
        fs::create_directories(preset.parent_path());
        fs::copy_file(mSaved, preset);
        for (const fs::path& sample : mSamples)
        {
            const fs::path relative = fs::relative(sample, GetUserSamplesRoot());
            const fs::path placed = first / (kDataBelowHome / "Samples/Tavorin" / relative).string();
            fs::create_directories(placed.parent_path());
            fs::copy_file(sample, placed);
        }
    }

    // The saved preset exported from the editor into the second machine's
    // documents (mExported); the first machine holds it and its samples as
    // saved.
    void ExportFromTheFirstMachineToTheSecond()
    {
        ASSERT_NO_FATAL_FAILURE(OpenEditor());
        // The export menu's choice opens the dialog; the musician types where
        // the file goes and confirms.
        ASSERT_NO_FATAL_FAILURE(ExportIntoDocumentsOf(mSecond, mExported));
        PlaceAsTheFirstMachine(mFirst);
    }

    // This process's samples are away, as on a machine that never had them.
    void PutTheSamplesAway()
    {
        for (const fs::path& sample : mSamples)
            fs::rename(sample, sample.string() + ".away");
    }

    std::vector<fs::path> mSamples;
    fs::path mSaved;
    // The homes of the machine the preset is made on and of the one it is
    // imported into, and the file exported for the second.
    CScratchFolder mFirst;
    CScratchFolder mSecond;
    fs::path mExported;
};

// The test host's render of a note after the console lines, in a home.
IntegrationTests::SWavFile RenderAfter(const CScratchFolder& home, const std::vector<std::string>& lines,
                                       const std::string& out)
{
    std::vector<std::string> args = {"render", TAVORIN_PRODUCT_BUNDLE_PATH};
    for (const std::string& line : lines)
        args.insert(args.end(), {"--console", line});
    args.insert(args.end(), {"--notes", "48:0:0.5:100", "--duration", "1", "--out", out});
    const IntegrationTests::SHostRun run = IntegrationTests::RunHost(home, args);
    EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
    for (const std::string& line : lines)
    {
        const std::string reply = "console \"" + line.substr(0, line.find(' ')) + " ";
        const std::vector<std::string> replies = IntegrationTests::LinesStartingWith(run.mStdout, reply);
        EXPECT_FALSE(replies.empty()) << "no reply to " << line << "\n" << run.mStdout;
        for (const std::string& said : replies)
            EXPECT_EQ(said.find("Error"), std::string::npos) << said;
    }
    return IntegrationTests::ReadWavFile(home / out);
}

double Level(const IntegrationTests::SWavFile& wav)
{
    return IntegrationTests::RmsDecibels(wav.mSamples[0], 0, wav.GetFrames());
}

// The largest difference between two renders' left channels, frame by frame.
double LargestDifference(const IntegrationTests::SWavFile& a, const IntegrationTests::SWavFile& b)
{
    double difference = 0.0;
    for (std::size_t frame = 0; frame < std::min(a.GetFrames(), b.GetFrames()); ++frame)
        difference = std::max(difference, std::abs(a.mSamples[0][frame] - b.mSamples[0][frame]));
    return difference;
}

TEST_F(ZamPresetTransfer, APresetExportedThroughTheDialogPlaysItsSampleImportedIntoAFreshHome)
{
    ASSERT_NO_FATAL_FAILURE(SaveAPresetWithAUserSample());
    ASSERT_NO_FATAL_FAILURE(ExportFromTheFirstMachineToTheSecond());

    const std::string load = "load \"Own Pulse\" \"My Sounds\"";
    const IntegrationTests::SWavFile before = RenderAfter(mFirst, {load}, "before.wav");
    const IntegrationTests::SWavFile plain = RenderAfter(mFirst, {"load Init Basics"}, "plain.wav");

    // The second machine has neither; this process's sample is away too.
    PutTheSamplesAway();
    const IntegrationTests::SWavFile after =
        RenderAfter(mSecond, {"import \"" + mExported.string() + "\"", load}, "after.wav");

    ASSERT_GT(before.GetFrames(), 0u);
    ASSERT_EQ(after.GetFrames(), before.GetFrames());
    EXPECT_GT(Level(before), -40.0) << "the preset sounds where it was made";
    EXPECT_NE(before.mSamples[0], plain.mSamples[0]) << "the preset plays its own sample, not Init's";
    EXPECT_GT(Level(after), -40.0) << "the imported preset is not silent";
    EXPECT_LT(LargestDifference(after, before), 0.01) << "the imported preset plays the same sample";
    // The sample came with the preset into the second home's own folders.
    bool carried = false;
    for (const auto& item : fs::recursive_directory_iterator(mSecond.GetPath()))
        carried = carried || (item.is_regular_file() && item.path().extension() == ".wav" &&
                              item.path().string().find(kDataBelowHome.string()) != std::string::npos);
    EXPECT_TRUE(carried) << "the imported sample lies in no folder of the second home's user data";
}

// Two of the preset's samples are files of one name from two folders, and
// the second machine already has a third, other file of that name where the
// import would put the first. The export carries both files, the import
// keeps the file that was there, and each zone plays its own pulse there as
// on the first machine.
TEST_F(ZamPresetTransfer, TwoSamplesOfOneNameTravelAndEachZonePlaysItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(SaveAPresetWithUserSamples({{1, "Transfer A", 436}, {2, "Transfer B", 145}}));
    ASSERT_NO_FATAL_FAILURE(ExportFromTheFirstMachineToTheSecond());
    PutTheSamplesAway();
    // Where the second machine's user samples from "My Sounds" go, a file of
    // the same name that is neither pulse.
    const fs::path there = mSecond / (kDataBelowHome / "Samples/Tavorin/User/My Sounds/Pulse.wav").string();
    fs::create_directories(there.parent_path());
    voices_test::WritePulseWav(there.string(), 300, 48000);
    const std::string before = IntegrationTests::ReadWholeFile(there);

    // Each zone heard alone, the other one muted.
    const std::string load = "load \"Own Pulse\" \"My Sounds\"";
    const struct
    {
        const char* mZone;
        const char* mMuted;
        const char* mFile;
    } zones[] = {{"zone 1", "set KeyboardZone2_Mute 1n", "one.wav"},
                 {"zone 2", "set KeyboardZone1_Mute 1n", "two.wav"}};
    std::vector<IntegrationTests::SWavFile> made;
    std::vector<IntegrationTests::SWavFile> imported;
    for (const auto& zone : zones)
    {
        made.push_back(RenderAfter(mFirst, {load, zone.mMuted}, std::string("made-") + zone.mFile));
        // The second machine imports the file once, before its first render.
        std::vector<std::string> lines = {load, zone.mMuted};
        if (imported.empty())
            lines.insert(lines.begin(), "import \"" + mExported.string() + "\"");
        imported.push_back(RenderAfter(mSecond, lines, std::string("imported-") + zone.mFile));
    }
    ASSERT_GT(made[0].GetFrames(), 0u);
    for (std::size_t z = 0; z < std::size(zones); ++z)
        EXPECT_GT(Level(made[z]), -40.0) << zones[z].mZone << " is silent where it was made";
    EXPECT_GT(LargestDifference(made[0], made[1]), 0.1)
        << "the two zones play the same sound where they were made";
    for (std::size_t z = 0; z < std::size(zones); ++z)
    {
        SCOPED_TRACE(zones[z].mZone);
        EXPECT_GT(Level(imported[z]), -40.0) << "the imported zone is silent";
        EXPECT_LT(LargestDifference(imported[z], made[z]), 0.01) << "the imported zone plays another sample";
    }
    EXPECT_EQ(IntegrationTests::ReadWholeFile(there), before)
        << "the import wrote over a file of the same name";
    std::vector<fs::path> carried;
    for (const auto& item : fs::recursive_directory_iterator(mSecond / kDataBelowHome.string()))
        if (item.is_regular_file() && item.path().extension() == ".wav")
            carried.push_back(item.path());
    EXPECT_EQ(carried.size(), 3u) << "the import did not add the two pulses beside the file that was there";
}

} // namespace
} // namespace Velkaro::ZamInputTests

#endif
