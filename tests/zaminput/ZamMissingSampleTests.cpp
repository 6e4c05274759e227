// A zone's user sample that is no longer where the sound expects it, as a
// musician meets it: the sound (a host's saved state) is loaded while the
// editor is open, or the editor is opened after it was loaded. The editor
// shows the missing-sample popup over everything, its row naming the path the
// sample was expected at; the row pointed at the file where it lies now makes
// the zone play it again, and the popup goes.
//
// The editor runs in a host window on the program's own X server (started for
// the whole program by the real-input cases). The server's pointer finds the
// row's LOCATE button; in one case it clicks it and answers the file dialog
// that opens (the toolkit's own, where no desktop dialog is installed), in
// the other the dialog's answer is handed to the popup.

#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"
#include "tests/zaminput/ZamHostedEditorFixture.h"

#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/SampleMissingPopup.h"
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"
#include "wrapperlib/interfaces/ParamValue.h"

#include "public.sdk/source/common/memorystream.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests
{
namespace
{
namespace fs = std::filesystem;
using JuceVelkaroLib::SampleMissingPopup;
using ZamTests::OnMessageThread;

// The popup's answer to a chosen file, as its file dialog hands it over.
struct CChosenFile : SampleMissingPopup
{
    using SampleMissingPopup::ApplyChosenFile;
};

struct SMissingCase
{
    const char* mLabel;
    // The editor is open before the sound is loaded (else opened after).
    bool mEditorFirst;
    // The row's LOCATE is clicked and the file dialog answered with the
    // server's pointer (else the dialog's answer is handed to the popup).
    bool mThroughTheDialog;
};

void PrintTo(const SMissingCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamMissingSample : public CZamProcessingEditor, public testing::WithParamInterface<SMissingCase>
{
protected:
    void TearDown() override
    {
        CZamProcessingEditor::TearDown();
        std::error_code ignored;
        fs::remove_all(mSamples, ignored);
    }

    // A sample of the musician's own in zone 1, and the host's saved state
    // of that sound.
    void SaveASoundWithAUserSample(Steinberg::MemoryStream& state)
    {
        mSamples = fs::path(GetUserSamplesRoot()) / "Missing";
        mSample = mSamples / "Own Pulse.wav";
        fs::create_directories(mSamples);
        voices_test::WritePulseWav(mSample.string(), 400, 24000);
        OnMessageThread(
            [&]
            {
                const std::string path = mSample.string();
                WrapperLib::ParamValue data(path.data(), path.size());
                ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), data));
            });
        ASSERT_EQ(SamplePathOf(1), mSample.string());
        ASSERT_EQ(mController->getComponentSideState(&state), Steinberg::kResultOk);
        state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    }

    void LoadState(Steinberg::MemoryStream& state)
    {
        OnMessageThread([&] { ASSERT_EQ(mController->setComponentSideState(&state), Steinberg::kResultOk); });
    }

    // The popup the editor shows over everything, with one row; null (and a
    // failure) when it never shows.
    SampleMissingPopup* WaitForThePopup()
    {
        SampleMissingPopup* shown = nullptr;
        std::string seenState = "no popup in the editor";
        const bool seen = Testing::WaitUntil(
            [&]
            {
                OnMessageThread(
                    [&]
                    {
                        auto* popup = dynamic_cast<SampleMissingPopup*>(
                            mController->GetUIBuilder(0)->FindComponent(SampleMissingPopup::kTitle));
                        if (popup == nullptr)
                            return;
                        bool visible = true;
                        for (juce::Component* c = popup; visible && c != nullptr && c != mRoot;
                             c = c->getParentComponent())
                            visible = c->isVisible();
                        seenState = std::to_string(popup->GetRows().size()) + " rows, " +
                                    (visible ? "shown" : "hidden");
                        shown = visible && !popup->GetRows().empty() ? popup : nullptr;
                    });
                return shown != nullptr;
            });
        EXPECT_TRUE(seen) << "the editor never showed the missing-sample popup: " << seenState;
        return shown;
    }

    // What the editor finds under the server's pointer on the centre of a
    // control of the popup.
    juce::Component* UnderThePointerOn(juce::Component& control)
    {
        juce::Point<int> local;
        OnMessageThread([&]
                        { local = mRoot->getLocalPoint(&control, control.getLocalBounds().getCentre()); });
        juce::Point<int> screen;
        EXPECT_TRUE(TopPointOnScreen(*mPointer, static_cast<unsigned long>(mWindow), *mRoot, local, screen));
        mPointer->MoveTo(screen.x, screen.y);
        juce::Component* found = nullptr;
        OnMessageThread([&] { found = mRoot->getComponentAt(local); });
        return found;
    }

    // A held note, once the last change has reached the engine.
    ZamTests::Stereo PlayHeld()
    {
        ZamTests::ZamPlay(*mController, {}, 0.1);
        return ZamTests::ZamPlay(*mController, {{60, 0.0, -1.0}}, 0.6);
    }

    fs::path mSamples;
    fs::path mSample;
};

TEST_P(ZamMissingSample, TheEditorAsksForTheMovedSampleAndTheZonePlaysItOnceLocated)
{
    Steinberg::MemoryStream state;
    ASSERT_NO_FATAL_FAILURE(SaveASoundWithAUserSample(state));
    // The musician moved the file into another folder.
    const fs::path moved = mSamples / "Moved" / mSample.filename();
    fs::create_directories(moved.parent_path());
    fs::rename(mSample, moved);

    if (GetParam().mEditorFirst)
    {
        ASSERT_NO_FATAL_FAILURE(OpenEditor());
        ASSERT_NO_FATAL_FAILURE(LoadState(state));
    }
    else
    {
        ASSERT_NO_FATAL_FAILURE(LoadState(state));
        ASSERT_NO_FATAL_FAILURE(OpenEditor());
    }
    EXPECT_EQ(SamplePathOf(1), "") << "a zone whose sample is missing stays silent";

    SampleMissingPopup* popup = WaitForThePopup();
    ASSERT_NE(popup, nullptr);
    std::string rowPath;
    std::string rowText;
    std::string caption;
    juce::Component* locate = nullptr;
    OnMessageThread(
        [&]
        {
            ASSERT_EQ(popup->GetRows().size(), 1u) << "one row for the one missing sample";
            rowPath = popup->GetRows()[0].path;
            rowText = popup->GetRowTextBox(0)->GetText();
            locate = popup->GetRowButton(0);
            caption = popup->GetRowButton(0)->GetText();
        });
    ASSERT_NE(locate, nullptr);
    EXPECT_EQ(rowPath, mSample.string()) << "the row names where the sound expects the sample";
    EXPECT_EQ(rowText, mSample.string());
    EXPECT_EQ(caption, "Locate");
    juce::Component* under = UnderThePointerOn(*locate);
    EXPECT_TRUE(under == locate || locate->isParentOf(under))
        << "the pointer on the row's LOCATE button reaches "
        << (under == nullptr ? std::string("nothing") : under->getName().toStdString());

    const ZamTests::Stereo silent = PlayHeld();

    // The file dialog's answer: the file where the musician moved it.
    if (GetParam().mThroughTheDialog)
    {
        ClickOnScreen(*locate);
        ASSERT_NO_FATAL_FAILURE(AnswerTheFileDialog("Open", moved.string(), "the row's LOCATE"));
        EXPECT_TRUE(WaitOnMessageThread([&] { return popup->GetRows().empty(); }))
            << "the dialog's answer never reached the popup";
    }
    else
    {
        OnMessageThread(
            [&]
            {
                const auto apply = &CChosenFile::ApplyChosenFile;
                (popup->*apply)(rowPath, juce::File(moved.string()));
            });
    }
    EXPECT_EQ(SamplePathOf(1), moved.string()) << "the zone plays the located file";
    const ZamTests::Stereo played = PlayHeld();
    EXPECT_GT(played.Rms(0, played.mLeft.size()), 2.0 * silent.Rms(0, silent.mLeft.size()) + 1e-4)
        << "the note sounds louder with the located sample than without it";
    bool hidden = false;
    bool empty = false;
    OnMessageThread(
        [&]
        {
            hidden = !popup->isVisible();
            empty = popup->GetRows().empty();
        });
    EXPECT_TRUE(empty) << "the located sample leaves the list";
    EXPECT_TRUE(hidden) << "the popup goes once nothing is missing";
}

INSTANTIATE_TEST_SUITE_P(Loads, ZamMissingSample,
                         testing::Values(SMissingCase{"StateLoadedWithTheEditorOpen", true, true},
                                         SMissingCase{"EditorOpenedAfterTheLoad", false, false}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A sound saved on another machine names its sample relative to a samples
// folder this machine's tables do not know. The popup's row names the sample
// as the sound does; LOCATE opens the file dialog in the user's samples
// folder, a place the musician can pick from (a relative path is none), and
// the file picked there is what the zone plays.
using ZamMissingRelativeSample = ZamMissingSample;

TEST_F(ZamMissingRelativeSample, LocateStartsInTheSamplesFolderAndTheZonePlaysThePick)
{
    const std::string named = "Another Machine/Own Pulse.wav";
    mSamples = fs::path(GetUserSamplesRoot()) / "Relative";
    const fs::path kept = mSamples / "Own Pulse.wav";
    fs::create_directories(mSamples);
    voices_test::WritePulseWav(kept.string(), 400, 24000);
    Steinberg::MemoryStream state;
    OnMessageThread(
        [&]
        {
            // Numbered by the other machine's tables: none of this one's.
            const std::string record =
                JuceVelkaroLib::ISamplesManager::AudioSample(named, 4242, 0).Serialize();
            WrapperLib::ParamValue data(record.data(), record.size());
            ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_UserSample"), data));
            ASSERT_EQ(mController->getComponentSideState(&state), Steinberg::kResultOk);
        });
    state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_NO_FATAL_FAILURE(LoadState(state));

    SampleMissingPopup* popup = WaitForThePopup();
    ASSERT_NE(popup, nullptr);
    std::string rowPath;
    juce::Component* locate = nullptr;
    OnMessageThread(
        [&]
        {
            ASSERT_EQ(popup->GetRows().size(), 1u);
            rowPath = popup->GetRows()[0].path;
            locate = popup->GetRowButton(0);
        });
    ASSERT_NE(locate, nullptr);
    EXPECT_EQ(rowPath, named) << "the row names the sample as the sound does";
    const ZamTests::Stereo silent = PlayHeld();

    ClickOnScreen(*locate);
    juce::FileBrowserComponent* browser = nullptr;
    juce::Button* open = nullptr;
    ASSERT_TRUE(WaitOnMessageThread([&] { return FindTheDialog("Open", browser, open); }))
        << "the row's LOCATE opened no file dialog";
    std::string startsIn;
    OnMessageThread([&] { startsIn = browser->getRoot().getFullPathName().toStdString(); });
    std::error_code unknown;
    EXPECT_TRUE(fs::equivalent(startsIn, GetUserSamplesRoot(), unknown))
        << "the dialog starts in \"" << startsIn << "\", not in " << GetUserSamplesRoot();
    OnMessageThread([&] { browser->setFileName(kept.string()); });
    ClickOnScreen(*open);
    EXPECT_TRUE(WaitOnMessageThread([&] { return popup->GetRows().empty(); }))
        << "the dialog's answer never reached the popup";
    EXPECT_EQ(SamplePathOf(1), kept.string()) << "the zone plays the file picked";
    const ZamTests::Stereo played = PlayHeld();
    EXPECT_GT(played.Rms(0, played.mLeft.size()), 2.0 * silent.Rms(0, silent.mLeft.size()) + 1e-4)
        << "the note sounds louder with the picked sample than without it";
}

} // namespace
} // namespace Velkaro::ZamInputTests
