/*
 * Checks how a moved component's position is saved into a GUI file. Each test adds components with
 * known bounds to a parent, writes a GUI file into the resources, runs the saver and reads the
 * result back. The edit belongs in a per-user copy, so the tests look for it there and compare the
 * shipped file with its earlier bytes. Tables of cases cover the position forms, the files that
 * are refused and the states of a copy that already exists. The fixture remembers each file
 * written so that its copy can be deleted afterwards.
 */
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/ComponentPositionSaver.h"
#include "jucevelkarolib/src/declarativeui/GuiFileUserCopy.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "tests/jucevelkarolib/builder/BuilderTestSupport.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"

namespace
{

using BuilderTest::SmartComponent;
using BuilderTest::Xml;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ComponentPositionSaver;
namespace fs = std::filesystem;

// Reads the exact bytes, so that a comparison before and after a save notices any change. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Wraps the elements in a complete GUI file. The comment inside it lets a test see whether
// comments survive a save.
std::string Gui(const std::string& components)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n<!-- kept -->\n<components>\n" +
           components + "\n</components>\n</rootnode>\n";
}

// The attribute value of the first element titled title in a GUI file.
std::string AttributeOf(const fs::path& path, const std::string& title, const std::string& attribute)
{
    // Problems come back as marker texts instead of failures, so the comparison in the caller
    // prints what was missing.
    if (!fs::is_regular_file(path))
        return "<no file>";
    Xml xml(ReadAll(path));
    const BuilderTest::Node* found = nullptr;
    std::vector<const BuilderTest::Node*> stack{xml.Root()};
    while (!stack.empty() && found == nullptr)
    {
        // Depth-first search with an explicit stack. Children are pushed from last to first, so
        // the first child is popped next and elements are visited in document order.
        const BuilderTest::Node* node = stack.back();
        stack.pop_back();
        // RapidXML's last_node() may only be asked of a node that has children, hence the check of
        // first_node() before it.
        const BuilderTest::Node* last = node->first_node() != nullptr ? node->last_node() : nullptr;
        for (const BuilderTest::Node* child = last; child != nullptr; child = child->previous_sibling())
            if (child->type() == rapidxml::node_element)
                stack.push_back(child);
        if (const auto* t = node->first_attribute("title"); t != nullptr && t->value() == title)
            found = node;
    }
    if (found == nullptr)
        return "<no element>";
    const auto* value = found->first_attribute(attribute.c_str());
    // The text is copied into the returned string before xml, which holds the parsed nodes, is
    // destroyed.
    return value != nullptr ? value->value() : "<none>";
}

// A parent holding a previous sibling ("before") and the component moved.
class ComponentPositionSaverTest : public BuilderTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        mParent = std::make_unique<SmartComponent>("parent");
        mParent->setBounds(0, 0, 1000, 1000);
    }

    void TearDown() override
    {
        // The components go before the base fixture is torn down.
        mParent.reset();
        // The per-user root outlives the test: no copy is left for the next.
        for (const fs::path& file : mWritten)
            fs::remove(CopyOf(file));
        Fixture::TearDown();
    }

    // Where a save puts its edit of a resources file.
    static fs::path CopyOf(const fs::path& shipped)
    {
        return Velkaro::JuceVelkaroLib::DeclarativeUI::UserCopyOfGuiFile(shipped.string());
    }

    // Places a component in the parent and hands its ownership over. Calls add to the parent's
    // list in order, so the component added just before is the previous sibling that offsets are
    // measured from. The returned reference stays good while the parent keeps the child.
    SmartComponent& Add(const std::string& name, juce::Rectangle<int> bounds)
    {
        auto child = std::make_unique<SmartComponent>(name);
        SmartComponent& added = *child;
        mParent->addAndMakeVisible(added);
        added.setBounds(bounds);
        mParent->AttachComponent(std::move(child));
        return added;
    }

    // The name may contain a subfolder, as in "gui_xml/inner.xml". The path is remembered even if
    // no save follows; removing a copy that does not exist does no harm.
    fs::path Write(const std::string& name, const std::string& text)
    {
        BuilderTest::WriteFile(mResources / name, text);
        mWritten.push_back(mResources / name);
        return mResources / name;
    }

    std::unique_ptr<SmartComponent> mParent;
    // Paths of the shipped files, not of their copies; TearDown works out each copy with CopyOf.
    std::vector<fs::path> mWritten;
};

struct AxisCase
{
    const char* name;
    // Pasted as it stands into the element, so it decides which position form the saver finds
    // there.
    std::string attributes;
    bool withSibling;
    juce::Rectangle<int> bounds;
    // Bounds are divided by this before they are written: x 100 at scale 2 is saved as 50.
    float scale;
    // attribute -> value expected afterwards
    std::vector<std::pair<std::string, std::string>> expected;
};

class ComponentPositionSaverAxisTest : public ComponentPositionSaverTest,
                                       public ::testing::WithParamInterface<AxisCase>
{
};

TEST_P(ComponentPositionSaverAxisTest, WritesThePositionInTheFormTheElementUses)
{
    const AxisCase& c = GetParam();
    // Added before the moved component so that it precedes it in the parent's list. Its right edge
    // is 20 + 100 = 120 and its bottom edge 40 + 30 = 70; offsets count from there.
    if (c.withSibling)
        Add("before", {20, 40, 100, 30});
    SmartComponent& moved = Add("moved", c.bounds);
    const fs::path gui =
        Write("gui.xml", Gui("<smartcomponent title=\"moved\" " + c.attributes + " w=\"77\"/>"));

    // Kept to show at the end that the shipped file itself was not touched.
    const std::string before = ReadAll(gui);

    ComponentPositionSaver saver(c.scale);
    ASSERT_TRUE(saver.SaveComponentBoundsInFile(moved, gui.string()));
    for (const auto& [attribute, value] : c.expected)
        EXPECT_EQ(AttributeOf(CopyOf(gui), "moved", attribute), value) << attribute;
    // Never the size.
    EXPECT_EQ(AttributeOf(CopyOf(gui), "moved", "w"), "77");
    EXPECT_EQ(ReadAll(gui), before);
}

// Offsets are the distance from the sibling's far edges: 130 - 120 = 10 and 80 - 70 = 10. The
// centre of a width of 5 at x 10 is 12.5, cut to 12. The plain form beats the others and an offset
// beats a centre, on each axis by itself: there x becomes 60 while center-x stays 5, and offset-y
// becomes 90 - 70 = 20 while center-y stays 4. A negative offset is cut toward zero: (115 - 120) /
// 2 = -2.5 gives -2.
INSTANTIATE_TEST_SUITE_P(
    Forms, ComponentPositionSaverAxisTest,
    ::testing::Values(AxisCase{"PlainXAtScaleTwo",
                               "x=\"1\" y=\"2\"",
                               false,
                               {100, 60, 10, 10},
                               2.0f,
                               {{"x", "50"}, {"y", "30"}}},
                      AxisCase{"OffsetFromThePreviousSibling",
                               "offset-x=\"0\" offset-y=\"0\"",
                               true,
                               {130, 80, 10, 10},
                               1.0f,
                               {{"offset-x", "10"}, {"offset-y", "10"}}},
                      AxisCase{"OffsetOfAFirstChildIsItsPosition",
                               "offset-x=\"0\" offset-y=\"0\"",
                               false,
                               {130, 80, 10, 10},
                               1.0f,
                               {{"offset-x", "130"}, {"offset-y", "80"}}},
                      AxisCase{"CentreOfAnOddWidthTruncates",
                               "center-x=\"0\" center-y=\"0\"",
                               false,
                               {10, 20, 5, 7},
                               1.0f,
                               {{"center-x", "12"}, {"center-y", "23"}}},
                      AxisCase{"PlainFormWinsOverTheOthers",
                               "x=\"1\" center-x=\"5\" offset-y=\"3\" center-y=\"4\"",
                               true,
                               {60, 90, 10, 10},
                               1.0f,
                               {{"x", "60"}, {"center-x", "5"}, {"offset-y", "20"}, {"center-y", "4"}}},
                      AxisCase{"NegativeValuesTruncateTowardZero",
                               "offset-x=\"0\"",
                               true,
                               {115, 0, 10, 10},
                               2.0f,
                               {{"offset-x", "-2"}}}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

// A component its parent never listed (added to it outside the builder)
// measures its offsets from the parent's last listed child.
TEST_F(ComponentPositionSaverTest, ComponentMissingFromItsParentsListFollowsTheLastEntry)
{
    Add("before", {20, 40, 100, 30});
    // Shown in the parent but not attached, so the parent does not own it and its list holds only
    // "before". The expected offsets are 130 - 120 and 80 - 70, both 10.
    SmartComponent moved("moved");
    mParent->addAndMakeVisible(moved);
    moved.setBounds(130, 80, 10, 10);
    const fs::path gui =
        Write("gui.xml", Gui("<smartcomponent title=\"moved\" offset-x=\"0\" offset-y=\"0\"/>"));
    ComponentPositionSaver saver(1.0f);
    ASSERT_TRUE(saver.SaveComponentBoundsInFile(moved, gui.string()));
    EXPECT_EQ(AttributeOf(CopyOf(gui), "moved", "offset-x"), "10");
    EXPECT_EQ(AttributeOf(CopyOf(gui), "moved", "offset-y"), "10");
}

TEST_F(ComponentPositionSaverTest, ElementWithoutPositionIsStillSavedAndKeepsComments)
{
    SmartComponent& moved = Add("moved", {5, 5, 10, 10});
    const fs::path gui = Write("gui.xml", Gui("<smartcomponent title=\"moved\" w=\"3\"/>"));
    ComponentPositionSaver saver(1.0f);
    // An element without a position attribute leaves nothing to rewrite, yet the save succeeds and
    // the copy is written.
    EXPECT_TRUE(saver.SaveComponentBoundsInFile(moved, gui.string()));
    const std::string text = ReadAll(CopyOf(gui));
    EXPECT_NE(text.find("<!-- kept -->"), std::string::npos) << text;
    EXPECT_EQ(AttributeOf(CopyOf(gui), "moved", "w"), "3");
}

TEST_F(ComponentPositionSaverTest, FirstElementInDocumentOrderIsRewritten)
{
    // Two elements share the title. The first in document order sits deeper, inside another
    // component and a "for", so a search level by level would pick the wrong one.
    SmartComponent& moved = Add("moved", {40, 0, 10, 10});
    const fs::path gui =
        Write("gui.xml", Gui("<smartcomponent title=\"outer\"><for src=\"I\" from=\"1\" to=\"1\">"
                             "<smartcomponent title=\"moved\" x=\"1\" tag=\"first\"/></for>"
                             "</smartcomponent><smartcomponent title=\"moved\" x=\"2\"/>"));
    ComponentPositionSaver saver(1.0f);
    ASSERT_TRUE(saver.SaveComponentBoundsInFile(moved, gui.string()));
    ASSERT_TRUE(fs::is_regular_file(CopyOf(gui)));
    Xml xml(ReadAll(CopyOf(gui)));
    const auto* components = xml.Root()->first_node("components");
    // Follows the nesting by hand: the outer component, its "for", then the element inside.
    const auto* nested = components->first_node()->first_node("for")->first_node();
    EXPECT_STREQ(nested->first_attribute("x")->value(), "40");
    EXPECT_STREQ(components->last_node()->first_attribute("x")->value(), "2");
}

TEST_F(ComponentPositionSaverTest, ComponentOfANestedIncludeRewritesOnlyTheInnermostFile)
{
    // The element sits two includes deep. Even in a file inside gui_xml, an include names its
    // target from the resources folder.
    SmartComponent& moved = Add("moved", {70, 0, 10, 10});
    const fs::path inner = Write("gui_xml/inner.xml", Gui("<smartcomponent title=\"moved\" x=\"1\"/>"));
    const fs::path middle =
        Write("gui_xml/middle.xml", Gui("<smartcomponent title=\"m\"><xmlfile_component "
                                        "filename=\"gui_xml/inner.xml\"/></smartcomponent>"));
    // The first include names a file that does not exist; the search must pass over it and go on
    // to the second.
    const fs::path gui = Write("gui.xml", Gui("<xmlfile_component filename=\"gui_xml/missing.xml\"/>"
                                              "<xmlfile_component filename=\"gui_xml/middle.xml\"/>"));
    const std::string guiBefore = ReadAll(gui);
    const std::string middleBefore = ReadAll(middle);
    const std::string innerBefore = ReadAll(inner);

    ComponentPositionSaver saver(1.0f);
    ASSERT_TRUE(saver.SaveComponentBoundsInFile(moved, gui.string()));
    EXPECT_EQ(AttributeOf(CopyOf(inner), "moved", "x"), "70");
    EXPECT_EQ(ReadAll(inner), innerBefore);
    EXPECT_EQ(ReadAll(gui), guiBefore);
    EXPECT_EQ(ReadAll(middle), middleBefore);
    // Files that were only searched on the way to the element get no copy.
    EXPECT_FALSE(fs::exists(CopyOf(gui)));
    EXPECT_FALSE(fs::exists(CopyOf(middle)));
}

TEST_F(ComponentPositionSaverTest, ComponentFoundNowhereWritesNothing)
{
    SmartComponent& moved = Add("moved", {70, 0, 10, 10});
    const fs::path gui = Write("gui.xml", Gui("<smartcomponent title=\"other\" x=\"1\"/>"));
    const std::string before = ReadAll(gui);
    // The time is compared as well as the bytes, so writing the same contents again could be
    // noticed too.
    const auto time = fs::last_write_time(gui);
    ComponentPositionSaver saver(1.0f);
    // A title that is found nowhere is reported by the return value, not by an exception.
    EXPECT_FALSE(saver.SaveComponentBoundsInFile(moved, gui.string()));
    EXPECT_EQ(ReadAll(gui), before);
    EXPECT_EQ(fs::last_write_time(gui), time);
}

TEST_F(ComponentPositionSaverTest, IncludeCycleEndsTheSearch)
{
    SmartComponent& moved = Add("moved", {70, 0, 10, 10});
    // Each file includes the other and neither holds the title, so following includes without a
    // check would not end. The search has to give up with false and log the cycle once.
    Write("a.xml", Gui("<xmlfile_component filename=\"b.xml\"/>"));
    Write("b.xml", Gui("<xmlfile_component filename=\"a.xml\"/>"));
    declarativeui_test::LogCapture log;
    ComponentPositionSaver saver(1.0f);
    EXPECT_FALSE(saver.SaveComponentBoundsInFile(moved, (mResources / "a.xml").string()));
    EXPECT_EQ(log.Count("gui", "error", "include cycle"), 1u);
}

struct RefusedCase
{
    const char* name;
    // The whole file, not wrapped by Gui(), because the damage lies in its outer structure.
    std::string text;
    // A part of the exception's text, searched for anywhere in it.
    std::string message;
};

class ComponentPositionSaverRefusalTest : public ComponentPositionSaverTest,
                                          public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(ComponentPositionSaverRefusalTest, RefusesTheFileAndLeavesItAsItWas)
{
    const RefusedCase& c = GetParam();
    SmartComponent& moved = Add("moved", {70, 0, 10, 10});
    const fs::path gui = Write("gui.xml", c.text);
    declarativeui_test::LogCapture log;
    ComponentPositionSaver saver(1.0f);
    try
    {
        // Reaching the line after this call means that nothing was thrown.
        saver.SaveComponentBoundsInFile(moved, gui.string());
        ADD_FAILURE() << "no exception";
    }
    catch (const Velkaro::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(ReadAll(gui), c.text);
    EXPECT_GE(log.Count("gui", "error", "gui.xml"), 1u);
    // The GUI file is the only entry in the folder, so the refused save left no temporary file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(mResources), fs::directory_iterator()), 1);
}

// The first two texts cannot be parsed at all; the third parses but has the wrong root element,
// which gives a different message.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, ComponentPositionSaverRefusalTest,
    ::testing::Values(
        RefusedCase{"TooManyClosingTags",
                    "<rootnode><components><smartcomponent title=\"moved\" x=\"1\"/>"
                    "</components></rootnode></rootnode>",
                    "Could not parse"},
        RefusedCase{"UnclosedElement", "<rootnode><components><smartcomponent title=\"moved\" x=\"1\">",
                    "Could not parse"},
        RefusedCase{"NoRootNode", "<other><components/></other>", "Node (rootnode) required not defined"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(ComponentPositionSaverTest, IncludeWithoutFileNameIsAnError)
{
    SmartComponent& moved = Add("moved", {70, 0, 10, 10});
    // Unlike an include whose file is missing, which is passed over, an include without a
    // "filename" attribute ends the search with an exception.
    const fs::path gui = Write("gui.xml", Gui("<xmlfile_component/>"));
    ComponentPositionSaver saver(1.0f);
    BuilderTest::ExpectFailure([&] { saver.SaveComponentBoundsInFile(moved, gui.string()); },
                               "Attribute (filename) required not defined", BuilderTest::kBuilderSource);
}

TEST_F(ComponentPositionSaverTest, RelativePathIsNeverLookedUpInTheWorkingFolder)
{
    SmartComponent& moved = Add("moved", {70, 0, 10, 10});
    const fs::path gui = Write("gui.xml", Gui("<smartcomponent title=\"moved\" x=\"1\"/>"));
    const std::string before = ReadAll(gui);
    const fs::path previous = fs::current_path();
    // The working folder now holds a file of exactly that name, so a lookup there would succeed
    // and the expected exception would be absent.
    fs::current_path(mResources);
    ComponentPositionSaver saver(1.0f);
    EXPECT_THROW(saver.SaveComponentBoundsInFile(moved, "gui.xml"), Velkaro::CException);
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow. The check above is an EXPECT, so this line is reached even when it fails.
    fs::current_path(previous);
    EXPECT_EQ(ReadAll(gui), before);
}

TEST_F(ComponentPositionSaverTest, ScaleThatIsNotPositiveWritesNothing)
{
    SmartComponent& moved = Add("moved", {70, 0, 10, 10});
    const fs::path gui = Write("gui.xml", Gui("<smartcomponent title=\"moved\" x=\"1\"/>"));
    // Positions are divided by the scale, so zero has no meaningful result and a negative one
    // would flip the signs. Both are turned down with false and no copy is made.
    for (const float scale : {0.0f, -1.0f})
    {
        ComponentPositionSaver saver(scale);
        EXPECT_FALSE(saver.SaveComponentBoundsInFile(moved, gui.string()));
    }
    EXPECT_EQ(AttributeOf(gui, "moved", "x"), "1");
    EXPECT_FALSE(fs::exists(CopyOf(gui)));
}

// Writes beyond a few bytes fail for as long as it lives (as a full disk
// would); even root cannot write past the limit.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error instead, so this must come before the limit is set.
        mOldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &mOld);
        // Only the soft limit is lowered. The hard one stays as it was, so the destructor can
        // raise the soft limit again.
        rlimit limit = mOld;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse: the signal is ignored until the limit has been lifted.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &mOld);
        ::signal(SIGXFSZ, mOldHandler);
    }

private:
    rlimit mOld{};
    sighandler_t mOldHandler;
};

TEST_F(ComponentPositionSaverTest, FailedWriteKeepsTheOldFileAndReportsFailure)
{
    SmartComponent& moved = Add("moved", {70, 0, 10, 10});
    const fs::path gui = Write("gui.xml", Gui("<smartcomponent title=\"moved\" x=\"1\"/>"));
    const std::string before = ReadAll(gui);
    // The capture has a per-user root of its own: the first copy goes there.
    declarativeui_test::LogCapture log;
    // A first save without a limit makes the copy with x 70, so the failing save below has older
    // contents to keep.
    ASSERT_TRUE(ComponentPositionSaver(1.0f).SaveComponentBoundsInFile(moved, gui.string()));
    const std::string copyBefore = ReadAll(CopyOf(gui));
    // Moved again, so that a second save that went through would leave different bytes in the
    // copy.
    moved.setTopLeftPosition(90, 0);
    // Starts as true so that the check below passes only if the save itself returned false.
    bool saved = true;
    {
        // Sixteen bytes are less than the GUI text needs. The inner block lifts the limit before
        // the checks, which read files and may write reports.
        const FileSizeLimit limit(16);
        ComponentPositionSaver saver(1.0f);
        saved = saver.SaveComponentBoundsInFile(moved, gui.string());
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(CopyOf(gui)), copyBefore);
    EXPECT_EQ(ReadAll(gui), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(mResources), fs::directory_iterator()), 1);
    EXPECT_EQ(log.Count("gui", "error", "keeps its previous contents"), 1u);
}

// A user copy already there when the GUI file is read and saved again.
struct CopyCase
{
    const char* name;
    // The copy's text; "%V" stands for the shipped file's version.
    std::string copy;
    bool read;         // the builder reads the copy, not the shipped file
    bool saved;        // a save succeeds
    std::string keptX; // afterwards, "x" of "other" in the copy
};

class ComponentPositionSaverCopyTest : public ComponentPositionSaverTest,
                                       public ::testing::WithParamInterface<CopyCase>
{
};

// Puts a copy in place before anything is saved, then checks which file is read, whether a save
// goes through and which of the two texts the save started from.
TEST_P(ComponentPositionSaverCopyTest, AReadableCopyIsEditedFurtherAnyOtherGivesWayToTheShippedFile)
{
    using Velkaro::JuceVelkaroLib::DeclarativeUI::GuiFileToRead;
    using Velkaro::JuceVelkaroLib::DeclarativeUI::ShippedGuiFileVersion;
    const CopyCase& c = GetParam();
    SmartComponent& moved = Add("moved", {70, 0, 10, 10});
    const fs::path gui =
        Write("gui_xml/part.xml",
              Gui("<smartcomponent title=\"moved\" x=\"1\"/><smartcomponent title=\"other\" x=\"2\"/>"));
    const std::string before = ReadAll(gui);
    std::string copy = c.copy;
    // The version is taken from the file just written, so this has to follow Write().
    if (const auto at = copy.find("%V"); at != std::string::npos)
        copy.replace(at, 2, ShippedGuiFileVersion(gui.string()));
    // The folder of the copy may not exist yet, because no save has run.
    fs::create_directories(CopyOf(gui).parent_path());
    BuilderTest::WriteFile(CopyOf(gui), copy);

    // Asked before the save, since a successful save changes the answer for two of the cases.
    EXPECT_EQ(GuiFileToRead(gui.string()), c.read ? CopyOf(gui).string() : gui.string());
    EXPECT_EQ(ComponentPositionSaver(1.0f).SaveComponentBoundsInFile(moved, gui.string()), c.saved);
    EXPECT_EQ(ReadAll(gui), before);
    if (!c.saved)
    {
        // A refused save leaves the damaged copy byte for byte as it was.
        EXPECT_EQ(ReadAll(CopyOf(gui)), copy);
        return;
    }
    EXPECT_EQ(AttributeOf(CopyOf(gui), "moved", "x"), "70");
    // "other" is not moved, so its x tells where the edit began: 33 comes from the old copy, 2
    // from the shipped file.
    EXPECT_EQ(AttributeOf(CopyOf(gui), "other", "x"), c.keptX);
    // Whatever it was, the copy now is the one the builder reads.
    EXPECT_EQ(GuiFileToRead(gui.string()), CopyOf(gui).string());
}

// Only a copy carrying the shipped file's version is edited further. With another version or none,
// the save starts from the shipped file and replaces the copy. The last copy has the right version
// but breaks off in the middle of a tag: the builder reads the shipped file, and a save is
// refused.
INSTANTIATE_TEST_SUITE_P(
    States, ComponentPositionSaverCopyTest,
    ::testing::Values(
        CopyCase{"MadeFromThisShippedFile",
                 "<rootnode shipped-version=\"%V\"><components><smartcomponent title=\"moved\" x=\"5\"/>"
                 "<smartcomponent title=\"other\" x=\"33\"/></components></rootnode>",
                 true, true, "33"},
        CopyCase{"MadeFromAnotherVersion",
                 "<rootnode shipped-version=\"0000000000000000\"><components>"
                 "<smartcomponent title=\"moved\" x=\"5\"/><smartcomponent title=\"other\" x=\"33\"/>"
                 "</components></rootnode>",
                 false, true, "2"},
        CopyCase{"WithoutVersion",
                 "<rootnode><components><smartcomponent title=\"moved\" x=\"5\"/>"
                 "<smartcomponent title=\"other\" x=\"33\"/></components></rootnode>",
                 false, true, "2"},
        CopyCase{"CutShort", "<rootnode shipped-version=\"%V\"><components><smartcomponent title=\"mo", false,
                 false, ""}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

} // namespace
