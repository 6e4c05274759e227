/*
 * Drives a FileDropTarget built from XML against real files on disk and checks which drags it
 * takes and what it sends on a drop. The fixture lays out a folder, plain files and symbolic
 * links, and the tests pass their full paths in a StringArray, as a drag would. Drag and drop
 * methods are called by hand, while lambdas on the target's signals record the order of events.
 * Tests with one build per case empty the root between builds, since the widget is looked up under
 * the same title again.
 */
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/overlays/FileDropTarget.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::FileDropTarget;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;
namespace fs = std::filesystem;

class FileDropTargetTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mDir = mResources / "drops";
        fs::create_directories(mDir / "Kit");
        for (const char* name : {"A.WAV", "b.aif", "c.wav.bak"})
            ToolkitTest::WriteFile(mDir / name, "x");
        // The links separate a name from its target: link.wav has a matching name but leads to a
        // .bak file, sample has no extension but leads to A.WAV, and device.wav leads to a device.
        fs::create_symlink(mDir / "c.wav.bak", mDir / "link.wav");
        fs::create_symlink(mDir / "A.WAV", mDir / "sample");
        fs::create_symlink("/dev/null", mDir / "device.wav");
    }

    // The attributes are pasted in as they are, so they must be well-formed XML. A failed build
    // gives nullptr without failing the test, which PatternErrorsStopTheBuild relies on.
    FileDropTarget* BuildTarget(const std::string& attributes)
    {
        if (!Build(
                R"(<filedroptarget title="drop" x="0" y="0" w="100" h="50" bg-color="FF202020" text="Drop here" )" +
                attributes + "/>"))
            return nullptr;
        return Widget<FileDropTarget>("drop");
    }

    std::string Path(const char* name) const { return (mDir / name).string(); }

    fs::path mDir;
};

TEST_F(FileDropTargetTest, WildcardsBecomeWholePathExpressions)
{
    // Checked against Python: re.fullmatch(r".*\.wav|.*\.aif", path, re.I).
    EXPECT_EQ(FileDropTarget::WildcardToRegex("*.wav;*.aif"), R"(.*\.wav|.*\.aif)");
    // A question mark turns into a dot, and parentheses are escaped so that they stay literal
    // instead of opening a group.
    EXPECT_EQ(FileDropTarget::WildcardToRegex("kick?(1).wav"), R"(kick.\(1\)\.wav)");
    FileDropTarget* target = BuildTarget(R"(wildcard="*.wav;*.aif")");
    ASSERT_NE(target, nullptr) << mBuilder->GetLastError();
    struct Case
    {
        const char* name;
        bool accepted;
    };
    // c.wav.bak contains ".wav" but fails because the whole path has to match. missing.wav fits
    // the pattern and is refused because nothing exists there.
    const Case cases[] = {
        {"A.WAV", true},  {"b.aif", true},       {"c.wav.bak", false}, {"missing.wav", false},
        {"Kit", false},   {"link.wav", false}, // the link's target does not match
        {"sample", true}, {"device.wav", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(target->isInterestedInFileDrag(juce::StringArray(Path(c.name).c_str())), c.accepted)
            << c.name;
    EXPECT_TRUE(target->isInterestedInFileDrag(juce::StringArray())) << "an empty drag";
    // The slash, kMaxMatchedLength letters and ".wav" make a path five characters longer than the
    // limit.
    const std::string longPath = "/" + std::string(FileDropTarget::kMaxMatchedLength, 'a') + ".wav";
    EXPECT_FALSE(target->isInterestedInFileDrag(juce::StringArray(longPath.c_str())));
}

TEST_F(FileDropTargetTest, FoldersAndMultipleDragsFollowTheirSwitches)
{
    struct Case
    {
        const char* attributes;
        std::vector<const char*> names;
        bool accepted;
    };
    // No pattern is set here, so the switches decide: two files need accept-multiple,
    // accept-folder lets a folder in whether or not accept-file is off, and accept-file="0"
    // refuses a plain file.
    const std::vector<Case> cases = {
        {"", {"A.WAV", "b.aif"}, false},
        {R"(accept-multiple="1")", {"A.WAV", "b.aif"}, true},
        {R"(accept-folder="1" accept-file="0")", {"Kit"}, true},
        {R"(accept-folder="1" accept-file="0")", {"A.WAV"}, false},
        {R"(accept-folder="1")", {"Kit"}, true},
        {R"(accept-file="0")", {"A.WAV"}, false},
    };
    for (const Case& c : cases)
    {
        FileDropTarget* target = BuildTarget(c.attributes);
        ASSERT_NE(target, nullptr) << mBuilder->GetLastError();
        juce::StringArray files;
        for (const char* name : c.names)
            files.add(Path(name));
        EXPECT_EQ(target->isInterestedInFileDrag(files), c.accepted)
            << c.attributes << " " << c.names.front();
        mRoot->RemoveAllAttachedComponents();
    }
}

TEST_F(FileDropTargetTest, ADropSendsEveryPathThenTheWholeList)
{
    FileDropTarget* target =
        BuildTarget(R"(accept-multiple="1" fg-color-drag="FFFF0000" drag-text="Release to load")");
    ASSERT_NE(target, nullptr) << mBuilder->GetLastError();
    std::vector<std::string> events;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(target->GetSignal("FileDropped", entry));
    // The entry holds a pointer to the signal in a boost::any, so the cast must name the exact
    // signal type; any other throws bad_any_cast.
    boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value)
        ->connect([&](const std::string& p) { events.push_back("file " + fs::path(p).filename().string()); });
    ASSERT_TRUE(target->GetSignal("FileDroppedCoords", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_string_int_int>*>(entry.value)
        ->connect([&](const std::string&, int x, int y)
                  { events.push_back("at " + std::to_string(x) + "," + std::to_string(y)); });
    ASSERT_TRUE(target->GetSignal("FileDroppedVoid", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
        ->connect([&] { events.push_back("dropped"); });
    ASSERT_TRUE(target->GetSignal("MultipleFilesDropped", entry));
    boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value)
        ->connect([&](const std::string& all) { events.push_back("all " + all); });

    juce::StringArray files;
    files.add(Path("A.WAV"));
    files.add(Path("b.aif"));
    target->fileDragEnter(files, 5, 6);
    EXPECT_EQ(target->GetSelectedColour(), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(target->GetText(), "Release to load");
    // No drag exit is sent, so the drop itself has to bring back the resting colour and text.
    target->filesDropped(files, 5, 6);
    EXPECT_EQ(target->GetSelectedColour(), juce::Colour(0xFF202020u));
    EXPECT_EQ(target->GetText(), "Drop here");
    // Both paths go out in list order, each followed by its coordinates, before the single
    // FileDroppedVoid and the joined list. The list keeps full paths; the "file" entries were cut
    // to the file name by the lambda.
    const std::vector<std::string> expected = {"file A.WAV", "at 5,6",
                                               "file b.aif", "at 5,6",
                                               "dropped",    "all " + Path("A.WAV") + ";" + Path("b.aif")};
    EXPECT_EQ(events, expected) << "the whole list is cut at \";\" by the sample browser's import slots";

    // A path holding the separator could not be cut back out of the list.
    const fs::path odd = mDir / "two;parts.wav";
    // The file is really created, so the refusal cannot come from a missing path.
    ToolkitTest::WriteFile(odd, "x");
    EXPECT_FALSE(target->isInterestedInFileDrag(juce::StringArray(odd.string().c_str())));
}

TEST_F(FileDropTargetTest, PatternErrorsStopTheBuild)
{
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // "*{.wav" turns into ".*{\.wav", where the brace opens a repeat count that has no number. The
    // message still quotes the wildcard as it was written.
    const Case cases[] = {
        {R"(wildcard="*.wav" regex=".*")", "filedroptarget: pattern and regex are mutually exclusive."},
        {R"(regex="(unclosed")", "Bad regex in filedroptarget: \"(unclosed\" : "},
        // A brace is no wildcard character: it reaches the expression as it is.
        {R"(wildcard="*{.wav")", "Bad wildcard in filedroptarget: \"*{.wav\" : "},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BuildTarget(c.attributes), nullptr);
        EXPECT_NE(mBuilder->GetLastError().find(c.message), std::string::npos) << mBuilder->GetLastError();
        mRoot->RemoveAllAttachedComponents();
    }
}

} // namespace
