/*
 * Drives a FileNavigator built from markup by calling OnChosen directly with chosen files, so no
 * native chooser has to open. The fixture makes a small sample folder on disk and a data parameter
 * with id 60. BuildNavigator then builds the widget and hooks its signals to one shared list. The
 * tests read back three things: the recorded signals, the folder bytes stored in the parameter,
 * and the table's log, which must stay empty when nothing may be written. Real files are needed
 * because a choice is refused when its path is missing or is of the wrong kind.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/controls/FileNavigator.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::FileNavigator;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

class FileNavigatorTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the lines below build on the mResources and mTable
        // members it shares with this class.
        WidgetFixture::SetUp();
        mFolder = mResources / "samples";
        // Creates samples and drums in one call, so the files written next already have their
        // folder.
        std::filesystem::create_directories(mFolder / "drums");
        ToolkitTest::WriteFile(mFolder / "kick.wav", "RIFF");
        ToolkitTest::WriteFile(mFolder / "snare.wav", "RIFF");
        WidgetParam folder{"Last folder"};
        folder.isData = true;
        mTable.parameters[60] = folder;
    }

    // Returns nullptr after recording the failure, since a gtest ASSERT cannot be used in a
    // function that returns a value; callers therefore check the pointer with ASSERT_NE. The
    // attributes go last in the tag, and an empty string leaves the navigator without a parameter.
    // Signals are connected only after the build, so the list holds nothing emitted while
    // building.
    FileNavigator* BuildNavigator(const std::string& attributes)
    {
        if (!Build(R"(<file_navigator title="f" x="0" y="0" w="20" h="20" )" + attributes + "/>"))
        {
            ADD_FAILURE() << mBuilder->GetLastError();
            return nullptr;
        }
        auto* navigator = Widget<FileNavigator>("f");
        for (const char* name : {"FileChanged", "MultiFileChanged", "FolderChanged"})
        {
            UI::SignalSlotEntry entry;
            EXPECT_TRUE(navigator->GetSignal(name, entry));
            // The cast must name the exact signal type, or boost::any_cast throws. Each entry
            // becomes the signal's name, a space and its text, so one list shows both the content
            // and the order of what was emitted.
            boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value)
                ->connect([this, name](const std::string& text)
                          { mSignals.push_back(std::string(name) + " " + text); });
        }
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(navigator->GetSignal("FileChangedVoid", entry));
        boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
            ->connect([this] { mSignals.push_back("void"); });
        return navigator;
    }

    std::string Path(const std::string& name) const { return (mFolder / name).string(); }
    // Reads the parameter as zero-terminated text: the bytes up to the first zero, or all of them
    // if there is none.
    std::string StoredFolder() const
    {
        const auto& data = mTable.parameters.at(60).data;
        return std::string(data.begin(), std::find(data.begin(), data.end(), 0));
    }

    std::filesystem::path mFolder;
    std::vector<std::string> mSignals;
};

TEST_F(FileNavigatorTest, AcceptedChoicesKeepTheirFolderAndSignal)
{
    FileNavigator* navigator = BuildNavigator(R"(param="60")");
    ASSERT_NE(navigator, nullptr);
    using Mode = FileNavigator::Mode;
    EXPECT_TRUE(navigator->OnChosen(Mode::kFile, {juce::File(Path("kick.wav"))}, true));
    EXPECT_EQ(StoredFolder(), mFolder.string());
    EXPECT_EQ(mTable.parameters[60].data.size(), 256u) << "the block a saved session holds keeps its size";
    // The order counts too: the signal with the path comes before the one without arguments.
    EXPECT_EQ(mSignals, (std::vector<std::string>{"FileChanged " + Path("kick.wav"), "void"}));
    EXPECT_EQ(navigator->GetStartFolder().getFullPathName().toStdString(), mFolder.string())
        << "the next chooser opens in the folder of the last choice";

    mSignals.clear();
    EXPECT_TRUE(navigator->OnChosen(Mode::kMultiFile,
                                    {juce::File(Path("kick.wav")), juce::File(Path("snare.wav"))}, true));
    // Several files travel in one string with a semicolon after each path, the last one included.
    // The current path then becomes the first file of the list.
    EXPECT_EQ(mSignals.front(), "MultiFileChanged " + Path("kick.wav") + ";" + Path("snare.wav") + ";");
    EXPECT_EQ(navigator->GetCurrentPath(), Path("kick.wav"));

    mSignals.clear();
    EXPECT_TRUE(navigator->OnChosen(Mode::kFolder, {juce::File(Path("drums"))}, true));
    EXPECT_EQ(mSignals.front(), "FolderChanged " + Path("drums"));
    // The signal carries drums itself, but the stored folder is samples, the one that contains it.
    EXPECT_EQ(StoredFolder(), mFolder.string());
    ExpectBalancedGestures(mTable.log);
}

TEST_F(FileNavigatorTest, RejectedChoicesWriteAndSignalNothing)
{
    FileNavigator* navigator = BuildNavigator(R"(param="60")");
    ASSERT_NE(navigator, nullptr);
    using Mode = FileNavigator::Mode;
    struct Case
    {
        const char* what;
        Mode mode;
        juce::Array<juce::File> results;
    };
    const std::vector<Case> cases = {
        {"cancelled", Mode::kFile, {}},
        {"a folder for a file", Mode::kFile, {juce::File(Path("drums"))}},
        {"a missing file", Mode::kFile, {juce::File(Path("missing.wav"))}},
        {"a folder among files", Mode::kMultiFile, {juce::File(Path("kick.wav")), juce::File(Path("drums"))}},
        {"a file for a folder", Mode::kFolder, {juce::File(Path("kick.wav"))}},
    };
    // The cases share one navigator, and signals and log are checked after the loop, so a single
    // write or signal from any case is enough to fail.
    for (const Case& c : cases)
        EXPECT_FALSE(navigator->OnChosen(c.mode, c.results, true)) << c.what;
    EXPECT_TRUE(mSignals.empty());
    EXPECT_TRUE(mTable.log.empty()) << "the folder is written only for an accepted choice";

    // A folder path that does not fit in the parameter is not kept.
    std::filesystem::path deep = mFolder;
    // The path grows by short names, because one name of 300 characters would be beyond what
    // common file systems accept. The choice is still accepted; only the storing is left out.
    while (deep.string().size() < 300)
        deep /= "a_rather_long_folder_name";
    std::filesystem::create_directories(deep);
    ToolkitTest::WriteFile(deep / "x.wav", "RIFF");
    EXPECT_TRUE(navigator->OnChosen(Mode::kFile, {juce::File((deep / "x.wav").string())}, true));
    EXPECT_TRUE(mTable.log.empty());

    // The path keeps its terminating zero: 255 bytes fit, 256 do not.
    for (const std::size_t length : {std::size_t{255}, std::size_t{256}})
    {
        // The 1 is the separator. With a samples path of 40 characters, 255 - 40 - 1 gives a name
        // of 214 letters, and 256 gives 215.
        const std::size_t name = length - mFolder.string().size() - 1;
        ASSERT_LT(name, 256u);
        const std::filesystem::path folder = mFolder / std::string(name, length == 255 ? 'd' : 'e');
        ASSERT_EQ(folder.string().size(), length);
        std::filesystem::create_directories(folder);
        ToolkitTest::WriteFile(folder / "x.wav", "RIFF");
        navigator->OnChosen(Mode::kFile, {juce::File((folder / "x.wav").string())}, true);
        // For 256 the folder stored in the previous round must remain, which is why the name is
        // one letter shorter and made of d. The different letters would also expose a path that
        // was cut to 255 characters and stored.
        EXPECT_EQ(StoredFolder(), (length == 255 ? folder : mFolder / std::string(name - 1, 'd')).string())
            << length;
    }
}

// A choice with an empty path is refused; for one file or a folder it also
// forgets the current path, several files leave it alone.
TEST_F(FileNavigatorTest, AnEmptyChosenPathForgetsTheCurrentPathExceptForSeveralFiles)
{
    FileNavigator* navigator = BuildNavigator(R"(param="60")");
    ASSERT_NE(navigator, nullptr);
    using Mode = FileNavigator::Mode;
    for (const Mode mode : {Mode::kMultiFile, Mode::kFile, Mode::kFolder})
    {
        // Each round starts from a known current path. The last argument is false here, and the
        // choice must then emit no signal, as the check after the loop confirms.
        ASSERT_TRUE(navigator->OnChosen(Mode::kFile, {juce::File(Path("kick.wav"))}, false));
        EXPECT_FALSE(navigator->OnChosen(mode, {juce::File()}, true));
        EXPECT_EQ(navigator->GetCurrentPath(), mode == Mode::kMultiFile ? Path("kick.wav") : std::string())
            << static_cast<int>(mode);
    }
    EXPECT_TRUE(mSignals.empty());
}

TEST_F(FileNavigatorTest, WithoutParamNothingIsWritten)
{
    FileNavigator* navigator = BuildNavigator("");
    ASSERT_NE(navigator, nullptr);
    // Parameter 0 exists so that a missing param attribute mistaken for id 0 would find something
    // to write to and show up in the log.
    mTable.parameters[0] = WidgetParam{"Zero"};
    EXPECT_TRUE(navigator->OnChosen(FileNavigator::Mode::kFile, {juce::File(Path("kick.wav"))}, true));
    EXPECT_TRUE(mTable.log.empty());
}

TEST_F(FileNavigatorTest, DefaultPathIsTheFirstThatExists)
{
    // The attribute is given twice, and the first path is never created, so the second one has to
    // be taken.
    FileNavigator* navigator =
        BuildNavigator("param=\"60\" default-path=\"" + (mResources / "nowhere").string() +
                       "\" default-path=\"" + mFolder.string() + "\"");
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(navigator->GetDefaultLocation().getFullPathName().toStdString(), mFolder.string());
    navigator->OnChosen(FileNavigator::Mode::kFolder, {juce::File(Path("drums"))}, false);
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(navigator->GetSlot("UseDefaultPath", entry));
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(entry.value)(1);
    EXPECT_EQ(navigator->GetStartFolder().getFullPathName().toStdString(), mFolder.string());
    mBuilder->Notify(60);
    boost::any_cast<UI::SlotFunctionOf<UI::e_void_int>>(entry.value)(0);
    EXPECT_EQ(navigator->GetStartFolder().getFullPathName().toStdString(), mFolder.string());
}

} // namespace
