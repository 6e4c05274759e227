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
        if (!mSample.empty())
            fs::remove_all(mSample.parent_path(), ignored);
    }

    // A pulse at 110 Hz of a quarter duty, unlike any shipped sample, as the
    // sample of zone 1, saved as the user preset "Own Pulse" of "My Sounds".
    void SaveAPresetWithAUserSample()
    {
        mSample = fs::path(GetUserSamplesRoot()) / "Transfer" / "Pulse.wav";
        fs::create_directories(mSample.parent_path());
        voices_test::WritePulseWav(mSample.string(), 436, 48000);
        WrapperLib::PresetManager* presets = mController->GetPresetManager();
        OnMessageThread(
            [&]
            {
                const std::string path = mSample.string();
                WrapperLib::ParamValue data(path.data(), path.size());
                ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), data));
                JuceVelkaroLib::PresetData target = presets->GetCurrentPreset();
                target.mId.mPackName = "My Sounds";
                target.mId.mName = "Own Pulse";
                target.mId.mIsFactory = false;
                ASSERT_TRUE(presets->SavePresetAs(target, 0, true));
            });
        ASSERT_EQ(SamplePathOf(1), mSample.string());
        mSaved = mPresets / "Tavorin" / "User" / "My Sounds" / "Own Pulse";
        ASSERT_TRUE(Testing::WaitUntil([&] { return fs::is_regular_file(mSaved); })) << "the preset is saved";
    }

    fs::path mSample;
    fs::path mSaved;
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

TEST_F(ZamPresetTransfer, APresetExportedThroughTheDialogPlaysItsSampleImportedIntoAFreshHome)
{
    ASSERT_NO_FATAL_FAILURE(SaveAPresetWithAUserSample());
    ASSERT_NO_FATAL_FAILURE(OpenEditor());

    // The export menu's choice opens the dialog; the musician types where
    // the file goes and confirms.
    CScratchFolder second;
    const fs::path documents = second / "Documents";
    fs::create_directories(documents);
    auto* toolbar = Find<JuceVelkaroLib::BrowserToolbarPreset>("PresetBrowser_Toolbar");
    ASSERT_NE(toolbar, nullptr);
    OnMessageThread([&] { toolbar->onExportPreset(); });
    juce::FileBrowserComponent* browser = nullptr;
    juce::Button* save = nullptr;
    ASSERT_TRUE(WaitOnMessageThread([&] { return FindTheDialog("Save", browser, save); }))
        << "the export opened no file dialog";
    OnMessageThread([&] { browser->setFileName((documents / "Own Pulse").string()); });
    ClickOnScreen(*save);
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
    const fs::path exported = written.front();
    EXPECT_EQ(exported.stem(), "Own Pulse") << exported;
    EXPECT_EQ(told, "Exported to " + exported.string());

    // The first machine: the preset and the sample where the product keeps
    // them.
    CScratchFolder first;
    const fs::path firstPreset =
        first / (kDataBelowHome / "Presets/Tavorin/User/My Sounds/Own Pulse").string();
    fs::create_directories(firstPreset.parent_path());
    fs::copy_file(mSaved, firstPreset);
    const fs::path relative = fs::relative(mSample, GetUserSamplesRoot());
    const fs::path firstSample = first / (kDataBelowHome / "Samples/Tavorin" / relative).string();
    fs::create_directories(firstSample.parent_path());
    fs::copy_file(mSample, firstSample);
    const std::string load = "load \"Own Pulse\" \"My Sounds\"";
    const IntegrationTests::SWavFile before = RenderAfter(first, {load}, "before.wav");
    const IntegrationTests::SWavFile plain = RenderAfter(first, {"load Init Basics"}, "plain.wav");

    // The second machine has neither; this process's sample is away too.
    fs::rename(mSample, mSample.string() + ".away");
    const IntegrationTests::SWavFile after =
        RenderAfter(second, {"import \"" + exported.string() + "\"", load}, "after.wav");

    ASSERT_GT(before.GetFrames(), 0u);
    ASSERT_EQ(after.GetFrames(), before.GetFrames());
    EXPECT_GT(Level(before), -40.0) << "the preset sounds where it was made";
    EXPECT_NE(before.mSamples[0], plain.mSamples[0]) << "the preset plays its own sample, not Init's";
    EXPECT_GT(Level(after), -40.0) << "the imported preset is not silent";
    double difference = 0.0;
    for (std::size_t frame = 0; frame < before.GetFrames(); ++frame)
        difference = std::max(difference, std::abs(after.mSamples[0][frame] - before.mSamples[0][frame]));
    EXPECT_LT(difference, 0.01) << "the imported preset plays the same sample";
    // The sample came with the preset into the second home's own folders.
    bool carried = false;
    for (const auto& item : fs::recursive_directory_iterator(second.GetPath()))
        carried = carried || (item.is_regular_file() && item.path().extension() == ".wav" &&
                              item.path().string().find(kDataBelowHome.string()) != std::string::npos);
    EXPECT_TRUE(carried) << "the imported sample lies in no folder of the second home's user data";
}

} // namespace
} // namespace Velkaro::ZamInputTests

#endif
