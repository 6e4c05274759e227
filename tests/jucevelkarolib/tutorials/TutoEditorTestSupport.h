/*
 * Sets up what tests of the whole tutorial editor share: a preset manager that writes numbered
 * state files, and a fixture that builds a GUI with a tutorial engine over a folder of its own.
 * SetUp writes intro.xml and hands over the preset manager before the GUI is built, then fetches
 * the engine and the overlay from it and asks for the per-user folder. TearDown removes that
 * folder before the base fixture cleans up.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "jucevelkarolib/src/tutorials/TutoEditorController.h"
#include "jucevelkarolib/src/tutorials/TutoZoneSelection.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/jucevelkarolib/tutorials/TutorialTestSupport.h"

namespace TutorialTest
{

// A preset manager whose "current state" is a small file it writes into a
// temporary folder of the test, counting its saves.
class StepPresetManager final : public TutorialPresetManager
{
public:
    // The first call writes "state 1" into a file named state1, the second "state 2" into state2,
    // so a test can tell from a preset's content which save made it. The result is the stream's
    // state: a file that cannot be opened gives false.
    bool SaveCurrentPresetToTmp(std::string& path) override
    {
        path = (mTemporaryFolder / ("state" + std::to_string(++mStates))).string();
        fs::create_directories(mTemporaryFolder);
        std::ofstream out(path, std::ios::binary);
        out << "state " << mStates;
        return static_cast<bool>(out);
    }

    fs::path mTemporaryFolder;
    int mStates = 0;
};

// A GUI with the tutorial widgets, three buttons, the zone overlay and the
// tutorial engine over a tutorial folder of the test's own (so that its
// per-user copy, removed at the end, reaches no other test), holding
// "intro" with three steps.
class TutoEditorGuiFixture : public ActionTest::ActionFixture
{
protected:
    // The misspelt "wrld" is there for the spell check test. Tests compare this text byte for byte
    // with the file on disk, so it must stay exactly what SetUp writes.
    static constexpr const char* kIntro =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
        "\t<screen cond=\"next\" title=\"First\" components=\"a\">\n"
        "\t\t<body text=\"Hello wrld, again.\" style=\"header\"/>\n\t</screen>\n"
        "\t<screen cond=\"next\" title=\"Second\"/>\n"
        "\t<screen cond=\"next\" title=\"Third\"/>\n</rootnode>\n";

    void SetUp() override
    {
        ActionFixture::SetUp();
        // Static, so the number goes on rising over the tests of one process and no two of them
        // get the same folder name.
        static int counter = 0;
        mFolder = "tutoed" + std::to_string(++counter);
        fs::create_directories(mResources / mFolder);
        ToolkitTest::WriteFile(mResources / mFolder / "intro.xml", kIntro);
        mManager.mTemporaryFolder = mResources / "tmp";
        std::string gui = ReadText(FixturesFolder() / "tuto-gui.xml") + MessagePopupXml("", 100) +
                          MessagePopupXml("First Start ", 200);
        for (int i = 1; i <= 3; ++i)
            gui += "<button title=\"btn" + std::to_string(i) + "\" x=\"" + std::to_string(400 + 30 * i) +
                   "\" y=\"380\" w=\"20\" h=\"10\"/>";
        gui += R"(<tuto_zones_selection title="Zones" x="0" y="0" w="600" h="400"/>)";
        Reset();
        mBuilder->mPresetManager = &mManager;
        ASSERT_TRUE(Build(gui, "<probe title=\"probe\"/><tuto_action title=\"Tutorial\" param=\"7\" "
                               "tuto-folder=\"" +
                                   mFolder + "\"/>"))
            << mBuilder->GetLastError();
        mEngine = ActionAs<TutorialAction>("Tutorial");
        ASSERT_NE(mEngine, nullptr);
        mOverlay = Widget<Velkaro::JuceVelkaroLib::TutoZoneSelection>("Zones");
        ASSERT_NE(mOverlay, nullptr);
        mUserFolder = TutorialAction::GetUserTutorialFolder(mEngine->GetTutorialFolder());
        ASSERT_FALSE(mUserFolder.empty());
    }

    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload does not throw, and a folder that was never created is no error,
        // as in tests that save nothing.
        fs::remove_all(mUserFolder, ignored);
        ActionFixture::TearDown();
    }

    std::string IntroPath() const { return (mResources / mFolder / "intro.xml").string(); }

    // Button clicks and text changes in JUCE arrive as posted messages, so their handlers run only
    // once the message loop has been given some time.
    static void Pump(int milliseconds = 30) { dialog_test::PumpMessages(milliseconds); }

    std::string mFolder;
    std::string mUserFolder;
    StepPresetManager mManager;
    TutorialAction* mEngine = nullptr;
    Velkaro::JuceVelkaroLib::TutoZoneSelection* mOverlay = nullptr;
};

} // namespace TutorialTest
