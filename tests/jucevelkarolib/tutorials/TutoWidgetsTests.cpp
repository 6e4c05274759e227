/*
 * Checks the widgets around a running tutorial: the list of tutorials, the text display, the focus
 * frame that dims all but its highlight, and the overlay on which zones are drawn. The fixtures
 * build a small GUI from XML, fetch widgets by title and compare their bounds, texts and rectangle
 * lists. TutoWidgetsFixture adds text styles and a folder of tutorials, and the fixtures for the
 * single widgets derive from it. Tutorial files must be written before the build or the reload
 * that reads them. Each rebuild starts with a Reset, after which widgets are looked up again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "basictools/Resources.h"
#include "jucevelkarolib/src/actions/layout/AnimationClock.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/tutorials/TutoFocusComponent.h"
#include "jucevelkarolib/src/tutorials/TutoListComponent.h"
#include "jucevelkarolib/src/tutorials/TutoTextDisplay.h"
#include "jucevelkarolib/src/tutorials/TutoZoneSelection.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"
#include "tests/jucevelkarolib/tutorials/TutorialTestSupport.h"

namespace
{

using namespace TutorialTest;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::TutoFocusComponent;
using Velkaro::JuceVelkaroLib::TutoListComponent;
using Velkaro::JuceVelkaroLib::TutorialTextStyle;
using Velkaro::JuceVelkaroLib::TutorialZone;
using Velkaro::JuceVelkaroLib::TutoTextDisplay;
using Velkaro::JuceVelkaroLib::TutoZoneSelection;
using Velkaro::JuceVelkaroLib::ZoomableComponent;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;
using Rect = juce::Rectangle<int>;
using Rects = std::vector<Rect>;

// The action in BuildTutorials carries the same number as the literal param="7", so the two must
// change together.
constexpr std::uint32_t kWidgetsHostParam = 7;

// Keeps the list's own cutting and order, so a comparison of the result checks the pieces as well
// as the area. SameArea is for cases where the cutting does not matter.
Rects RectsOf(const juce::RectangleList<int>& list)
{
    return Rects(list.begin(), list.end());
}

// Whether the list covers exactly the area of the rectangles, however it is
// cut into pieces.
bool SameArea(const juce::RectangleList<int>& list, const Rects& rects)
{
    juce::RectangleList<int> expected;
    for (const Rect& r : rects)
        expected.add(r);
    // Subtracts in both directions: what the list has too much, and what it lacks. One direction
    // alone would accept a list that covers just a part of the expected area.
    juce::RectangleList<int> extra(list);
    extra.subtract(expected);
    juce::RectangleList<int> missing(expected);
    missing.subtract(list);
    return extra.isEmpty() && missing.isEmpty();
}

std::string ListRects(const Rects& rects)
{
    std::string text;
    for (const Rect& r : rects)
        text += "(" + r.toString().toStdString() + ") ";
    return text;
}

// Presses and releases at the same point by calling the handlers directly. Nothing is posted by
// the helper itself, so the tests check the result on the next line without pumping.
void ClickOn(juce::Component& component)
{
    component.mouseDown(WidgetTest::MouseAt(component, 2, 2));
    component.mouseUp(WidgetTest::MouseAt(component, 2, 2));
}

// Within this list each text-x differs from the others, and so does each text-y, so a wrong offset
// in the layout tests tells which style it was taken from. There is no tips element, which leaves
// that style at its defaults.
constexpr const char* kListStyles =
    R"(<maintitle font="Inter-Regular.ttf" fontsize="20" text-color="FFFFFFFF" text-y="6" text-x="3"/>)"
    R"(<header font="Inter-Regular.ttf" fontsize="14" text-color="FFEEEEEE" text-y="5" text-x="2"/>)"
    R"(<body font="Inter-Regular.ttf" fontsize="12" text-color="FF112233" text-y="8" text-x="10"/>)";
// Carries no text-x, which the display does not ask for while the list does.
constexpr const char* kDisplayStyles =
    R"(<title font="Inter-Regular.ttf" fontsize="18" text-color="FFFFFF00" text-y="4"/>)"
    R"(<body font="Inter-Regular.ttf" fontsize="12" text-color="FF00FF00" text-y="8"/>)";

// The tutorial GUI of the fixtures with text styles for the list and the
// display, built over a folder of tutorials of the test's own.
class TutoWidgetsFixture : public ActionTest::ActionFixture
{
protected:
    void SetUp() override
    {
        ActionFixture::SetUp();
        // The three items are spread evenly over the parameter's range: 0 is the first, 0.5 the
        // second and 1 the third. ShowHost is called with these values.
        mTable.parameters[kWidgetsHostParam].name = "Host";
        mTable.parameters[kWidgetsHostParam].items = {"Ableton Live 11 Suite", "Cakewalk by Steinberg",
                                                      "Bitwig Studio"};
        Reset();
    }

    // Sets the preset manager again each time the base fixture is reset. Tests in this file
    // rebuild through this method and not through the base's, which would leave that step out.
    void Reset()
    {
        ActionFixture::Reset();
        mBuilder->mPresetManager = &mManager;
    }

    // Replaces the first match only. The ASSERT needs a void function, hence the text changed in
    // place; on a miss it marks the test as failed and leaves this function, while the caller goes
    // on with the text unchanged.
    static void Replace(std::string& text, const std::string& from, const std::string& to)
    {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }

    // Takes the GUI of the fixtures and swaps its childless list and display for ones that hold
    // the given styles. The elements are found by their exact text, so a changed attribute or even
    // a changed space in tuto-gui.xml has to be repeated here.
    std::string Gui(const std::string& listStyles = kListStyles,
                    const std::string& displayStyles = kDisplayStyles)
    {
        std::string gui = ReadText(FixturesFolder() / "tuto-gui.xml");
        Replace(gui, R"(<tuto-list title="Tuto_List" x="0" y="20" w="200" h="150"/>)",
                R"(<tuto-list title="Tuto_List" x="0" y="20" w="200" h="150">)" + listStyles +
                    "</tuto-list>");
        Replace(gui, R"(<tuto_text_display title="Tutorial_TextDisplay" x="0" y="0" w="200" h="150"/>)",
                R"(<tuto_text_display title="Tutorial_TextDisplay" x="0" y="0" w="200" h="150">)" +
                    displayStyles + "</tuto_text_display>");
        return gui + MessagePopupXml("", 100) + MessagePopupXml("First Start ", 200);
    }

    // The name without its extension is the one the tutorial is later found by. The file goes into
    // the folder mFolder names at the time of the call, so a test that wants another folder sets
    // mFolder first.
    void WriteTutorial(const std::string& name, const std::string& content)
    {
        ToolkitTest::WriteFile(mResources / mFolder / (name + ".xml"),
                               "<?xml version=\"1.0\"?>\n<rootnode>" + content + "</rootnode>\n");
    }

    bool BuildTutorials(const std::string& gui)
    {
        Reset();
        // Tests of the styles write no tutorials, so the folder is created here for the action to
        // find.
        fs::create_directories(mResources / mFolder);
        return Build(gui, "<tuto_action title=\"Tutorial\" param=\"7\" tuto-folder=\"" + mFolder + "\"/>");
    }

    // This and the next accessor dereference the lookup's result at once, so they need a build
    // that succeeded.
    TutorialAction& Tuto() { return *ActionAs<TutorialAction>("Tutorial"); }
    TutoListComponent& List() { return *Widget<TutoListComponent>("Tuto_List"); }

    // Collects the shown texts of headers and entries together, from top to bottom, so one
    // comparison checks the grouping, the order and the names.
    std::vector<std::string> RowTexts()
    {
        std::vector<std::string> rows;
        for (const SmartComponent* row : List().GetRows())
            rows.push_back(row->GetText());
        return rows;
    }

    std::string mFolder = "tutos";
    TutorialPresetManager mManager;
};

// ---- Text styles --------------------------------------------------------------

TEST_F(TutoWidgetsFixture, TextStylesAreReadFromTheElementsChildren)
{
    ASSERT_TRUE(BuildTutorials(Gui())) << mBuilder->GetLastError();
    const auto& list = List().GetStyles();
    const auto& body = list[static_cast<std::size_t>(TutorialTextStyle::kBody)];
    EXPECT_FLOAT_EQ(body.mSize, 12.0f);
    EXPECT_EQ(body.mColour, juce::Colour(0xFF112233u));
    EXPECT_FLOAT_EQ(body.mTextY, 8.0f);
    EXPECT_FLOAT_EQ(body.mTextX, 10.0f);
    // kListStyles has no tips element, so these are the values a style starts with and not ones
    // read from the XML.
    const auto& tips = list[static_cast<std::size_t>(TutorialTextStyle::kTips)];
    EXPECT_FLOAT_EQ(tips.mSize, 26.0f) << "a style without an element keeps its defaults";
    EXPECT_EQ(tips.mColour, juce::Colour(0xFFFFFFFFu));
    EXPECT_FLOAT_EQ(tips.mTextY, 8.0f);

    const auto& display = Widget<TutoTextDisplay>("Tutorial_TextDisplay")->GetStyles();
    EXPECT_FLOAT_EQ(display[static_cast<std::size_t>(TutorialTextStyle::kTitle)].mSize, 18.0f);
    EXPECT_FLOAT_EQ(display[static_cast<std::size_t>(TutorialTextStyle::kTitle)].mTextX, 0.0f)
        << "the display reads no text-x";
}

TEST_F(TutoWidgetsFixture, AStyleWithoutARequiredAttributeFailsTheBuild)
{
    struct Case
    {
        bool list;
        std::string style;
        const char* missing;
    };
    const std::string full = R"(font="Inter-Regular.ttf" fontsize="12" text-color="FF000000" text-y="8")";
    // Cuts one attribute out, from its name to its closing quote: the inner find gives the opening
    // quote, the outer one the next after it. Searching for the name with its "=" keeps font from
    // matching fontsize. Without fontsize, for example, the font, the colour and text-y remain.
    const auto without = [&](const std::string& attribute)
    {
        std::string text = full;
        const auto at = text.find(attribute + "=");
        const auto end = text.find('"', text.find('"', at) + 1);
        text.erase(at, end + 1 - at);
        return text;
    };
    // The list additionally needs text-x, so the complete text that the display accepts is itself
    // a failing case for the list. The display's cases drop one of the four common attributes
    // each.
    const Case cases[] = {
        {false, "<tips " + without("text-y") + "/>", "text-y"},
        {false, "<body " + without("font") + "/>", "font"},
        {false, "<header " + without("fontsize") + "/>", "fontsize"},
        {false, "<image " + without("text-color") + "/>", "text-color"},
        {true, "<body " + full + "/>", "text-x"},
        {true, "<maintitle " + without("text-y") + " text-x=\"0\"/>", "text-y"},
    };
    for (const Case& c : cases)
    {
        // Only one of the two widgets gets the incomplete style; the other keeps its complete set,
        // so the error can come from nowhere else.
        const std::string gui = c.list ? Gui(c.style, kDisplayStyles) : Gui(kListStyles, c.style);
        EXPECT_FALSE(BuildTutorials(gui)) << c.style;
        EXPECT_NE(
            mBuilder->GetLastError().find(std::string("Attribute (") + c.missing + ") required not defined"),
            std::string::npos)
            << c.style << ": " << mBuilder->GetLastError();
    }
    EXPECT_TRUE(BuildTutorials(Gui(kListStyles, "<tips " + full + "/>"))) << "the display needs no text-x";
}

// ---- Text display -------------------------------------------------------------

class TutoTextDisplayFixture : public TutoWidgetsFixture
{
protected:
    void SetUp() override
    {
        TutoWidgetsFixture::SetUp();
        // A failed build ends the setup, so no test body runs with a null display.
        ASSERT_TRUE(BuildTutorials(Gui())) << mBuilder->GetLastError();
        mDisplay = Widget<TutoTextDisplay>("Tutorial_TextDisplay");
        ASSERT_NE(mDisplay, nullptr);
    }

    // Encodes a plain red picture in memory and writes it to the folder from which the display
    // loads its pictures by name.
    void WritePng(const std::string& name, int width, int height)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        juce::Graphics(image).fillAll(juce::Colours::red);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        // The length is passed along because PNG data contains zero bytes; a string made from the
        // pointer alone would end at the first of them.
        ToolkitTest::WriteFile(mResources / "bitmap" / "tutorials" / name,
                               std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
    }

    void Show(std::vector<Velkaro::JuceVelkaroLib::TutorialText> texts)
    {
        mDisplay->SetContent(std::move(texts));
    }

    TutoTextDisplay* mDisplay = nullptr;
};

TEST_F(TutoTextDisplayFixture, ItemsStackFromTheTopAndTheDisplayTakesTheirHeight)
{
    const std::string paragraph = "A paragraph long enough to wrap over more than one line of the display.";
    Show({{TutorialTextStyle::kTitle, "Welcome"}, {TutorialTextStyle::kBody, paragraph}});
    const auto& items = mDisplay->GetItems();
    ASSERT_EQ(items.size(), 2u);
    // An item's name is put together from its style and its index in the content.
    EXPECT_EQ(items[0]->getName(), "TutoTextDisplay_title_0");
    EXPECT_EQ(items[1]->getName(), "TutoTextDisplay_body_1");
    EXPECT_EQ(items[0]->getY(), 0);
    EXPECT_EQ(items[1]->getY(), items[0]->getBottom()) << "the second starts right below the first";
    EXPECT_EQ(mDisplay->getHeight(), items[0]->getHeight() + items[1]->getHeight());
    EXPECT_EQ(items[1]->getWidth(), mDisplay->getWidth());

    const auto& body = mDisplay->GetStyles()[static_cast<std::size_t>(TutorialTextStyle::kBody)];
    // Measures the paragraph as the display should: at font size 12 and over the display's full
    // width of 200.
    const float text = TutoTextDisplay::TextHeight(paragraph, body.mFont.withHeight(12.0f), 200.0f,
                                                   juce::Justification::horizontallyJustified);
    // One line at size 12 is lower than 20 pixels, so a larger height means at least two lines.
    EXPECT_GT(text, 20.0f) << "the paragraph wraps";
    // The sum is truncated to whole pixels; the margins add 2 * 8 = 16 to the text's height.
    EXPECT_EQ(items[1]->getHeight(), static_cast<int>(text + 2.0f * 8.0f)) << "text-y above and below";
    EXPECT_FLOAT_EQ(items[1]->GetFont().getHeight(), 12.0f);
    EXPECT_EQ(items[1]->GetTextColour(), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(items[1]->GetText(), paragraph);
}

// At a render scale both the font and the room above and below the text grow.
TEST_F(TutoTextDisplayFixture, AtARenderScaleTheFontAndTheTextsMarginsGrowWithIt)
{
    Velkaro::JuceVelkaroLib::DeclarativeUI::RenderContext context;
    context.scale = 1.5f;
    mDisplay->SetRenderContext(&context);
    const std::string paragraph = "A paragraph long enough to wrap over more than one line of the display.";
    Show({{TutorialTextStyle::kBody, paragraph}});
    // The context is a local variable and the display outlives it, so the pointer is taken back
    // before the test ends. The items already laid out keep their scaled font.
    mDisplay->SetRenderContext(nullptr);
    const auto& items = mDisplay->GetItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0]->GetFont().getHeight(), 18.0f) << "size 12 times 1.5";
    // Measured with the item's own font, which is already scaled to 18, so only the margins still
    // need the factor: 2 * 8 * 1.5 = 24.
    const float text =
        TutoTextDisplay::TextHeight(paragraph, items[0]->GetFont(), static_cast<float>(mDisplay->getWidth()),
                                    juce::Justification::horizontallyJustified);
    EXPECT_EQ(items[0]->getHeight(), static_cast<int>(text + 24.0f)) << "text-y 8 times 1.5, above and below";
}

TEST_F(TutoTextDisplayFixture, AnImageTakesTheDisplaysWidthAndAMissingOneNoRoom)
{
    WritePng("wide.png", 400, 200);
    // The missing picture stands between two other items, so the position of the last one shows
    // that it left no gap: 100 + 0 = 100.
    Show({{TutorialTextStyle::kImage, "wide.png"},
          {TutorialTextStyle::kImage, "missing.png"},
          {TutorialTextStyle::kTitle, "After"}});
    const auto& items = mDisplay->GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->getBounds(), Rect(0, 0, 200, 100)) << "400 x 200 in a display 200 wide";
    EXPECT_EQ(items[1]->getHeight(), 0) << "a picture that cannot be loaded takes no room";
    EXPECT_EQ(items[2]->getY(), 100);
}

TEST_F(TutoTextDisplayFixture, AStepWithoutItemsLeavesThePreviousStepsItems)
{
    Show({{TutorialTextStyle::kTitle, "Step one"}});
    ASSERT_EQ(mDisplay->GetItems().size(), 1u);
    const int height = mDisplay->getHeight();
    // Empty content is ignored instead of clearing the display, so items, height and attached
    // components all stay as they were.
    Show({});
    ASSERT_EQ(mDisplay->GetItems().size(), 1u) << "the previous step's text stays on screen";
    EXPECT_EQ(mDisplay->GetItems()[0]->GetText(), "Step one");
    EXPECT_EQ(mDisplay->getHeight(), height);
    EXPECT_EQ(mDisplay->GetAttachedComponentCount(), 1u);
    // Content that is not empty replaces the old items: the count stays 1 instead of growing to 2.
    Show({{TutorialTextStyle::kBody, "Step three"}});
    ASSERT_EQ(mDisplay->GetItems().size(), 1u);
    EXPECT_EQ(mDisplay->GetItems()[0]->GetText(), "Step three");
}

TEST_F(TutoTextDisplayFixture, AResizeLaysTheItemsOutAgainAtTheNewWidth)
{
    const std::string paragraph = "A paragraph long enough to wrap over more than one line of the display.";
    Show({{TutorialTextStyle::kBody, paragraph}});
    // The height is copied before the resize, because the layout that follows changes it. The
    // items are then read from the display again.
    const int narrow = mDisplay->GetItems().at(0)->getHeight();
    mDisplay->setSize(400, mDisplay->getHeight());
    ASSERT_EQ(mDisplay->GetItems().size(), 1u);
    EXPECT_EQ(mDisplay->GetItems()[0]->getWidth(), 400);
    EXPECT_LT(mDisplay->GetItems()[0]->getHeight(), narrow) << "fewer lines at the larger width";
}

// ---- Tutorial list ------------------------------------------------------------

class TutoListFixture : public TutoWidgetsFixture
{
protected:
    void SetUp() override
    {
        TutoWidgetsFixture::SetUp();
        WriteGroupTutorials();
    }

    // A category opens a group, and the files after it in name order that have none join that
    // group: Effects goes with the main panel, the second host's file with the routing help. The
    // second screen of the first file is the one with a waiting time, which the click test relies
    // on.
    void WriteGroupTutorials()
    {
        WriteTutorial("01_Getting Started", R"(<category title="Main Panel"/>)"
                                            R"(<screen cond="next" title="One"/>)"
                                            R"(<screen cond="next" title="Two" waiting-time="500"/>)"
                                            R"(<screen cond="next" title="Three"/>)");
        WriteTutorial("02_Effects", R"(<screen cond="next" title="Fx"/>)");
        WriteTutorial("Ableton Live", R"(<category title="Routing Help"/><screen cond="next" title="A"/>)");
        WriteTutorial("Cakewalk", R"(<screen cond="next" title="C"/>)");
    }

    // Holds the help for a host that has no file of its own. It is written only where a test asks
    // for it, as its absence is a case too.
    void WriteUnknownHost() { WriteTutorial("Unknown Host", R"(<screen cond="next" title="U"/>)"); }

    // The engine learns the host from a change of its parameter.
    void ShowHost(float value)
    {
        // Moves the parameter to another value first, so that the second call is a real change
        // even when the parameter already had the wanted value. For 0 it goes to 1 and back; for
        // 0.5 and 1 it comes from 0.
        mBuilder->Change(kWidgetsHostParam, value > 0.25f ? 0.0f : 1.0f);
        mBuilder->Change(kWidgetsHostParam, value);
    }

    // Finds an entry by the tutorial's full name with its number, not by the shown text, and
    // returns null when the list has none.
    Button* Entry(const std::string& name)
    {
        for (const auto& group : List().GetGroups())
            for (Button* button : group.mButtons)
                if (button->getName() == juce::String(name))
                    return button;
        return nullptr;
    }
};

TEST_F(TutoListFixture, GroupsShowTheirHeaderAndTheDisplayNamesOfTheirTutorials)
{
    ASSERT_TRUE(BuildTutorials(Gui())) << mBuilder->GetLastError();
    ShowHost(0.0f);
    // The prefixes 01_ and 02_ are not shown. The second host's file is missing from the rows
    // because the first host is set.
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Main Panel", "Getting Started", "Effects",
                                                    "Routing Help", "Ableton Live"}));
    ASSERT_NE(Entry("01_Getting Started"), nullptr) << "an entry is named after its tutorial";
    EXPECT_EQ(List().GetTitle()->GetText(), Tuto().GetListTitle());
}

TEST_F(TutoListFixture, TheRoutingHelpListsOnlyTheHelpOfTheHost)
{
    struct Case
    {
        float host;
        bool unknownHostFile;
        std::vector<std::string> help;
    };
    // The last two cases share the host, whose help has no file of its own: with the fallback file
    // that help is listed, without it the whole group goes, header included.
    const Case cases[] = {
        {0.0f, false, {"Routing Help", "Ableton Live"}},
        {0.5f, false, {"Routing Help", "Cakewalk"}},
        {1.0f, true, {"Routing Help", "Unknown Host"}},
        {1.0f, false, {}},
    };
    for (const Case& c : cases)
    {
        // Each case gets a folder of its own. The suffix keeps the last two cases apart, which
        // have the same host value; otherwise the last one would still find the fallback file of
        // the one before.
        mFolder = "tutos" + std::to_string(c.host) + (c.unknownHostFile ? "u" : "");
        WriteGroupTutorials();
        if (c.unknownHostFile)
            WriteUnknownHost();
        ASSERT_TRUE(BuildTutorials(Gui())) << mBuilder->GetLastError();
        ShowHost(c.host);
        std::vector<std::string> rows = RowTexts();
        // The first three rows are the main group, the same for every host, and are dropped so
        // that the help alone is compared. The check makes sure there are three rows to erase.
        ASSERT_GE(rows.size(), 3u);
        rows.erase(rows.begin(), rows.begin() + 3);
        EXPECT_EQ(rows, c.help) << "host " << c.host;
    }
}

TEST_F(TutoListFixture, EntriesAreLaidOutBelowTheTitleWithTheStylesGaps)
{
    ASSERT_TRUE(BuildTutorials(Gui())) << mBuilder->GetLastError();
    ShowHost(0.0f);
    const SmartComponent* title = List().GetTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPosition(), juce::Point<int>(3, 0));
    // In order: a header, its two entries, the second header and its one entry.
    const auto rows = List().GetRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]->getY(), title->getHeight() + 6) << "maintitle text-y below the title";
    EXPECT_EQ(rows[0]->getX(), 2) << "header text-x";
    EXPECT_EQ(rows[1]->getY(), rows[0]->getBottom() + 8) << "body text-y below a header";
    EXPECT_EQ(rows[1]->getX(), 10) << "body text-x";
    EXPECT_EQ(rows[2]->getY(), rows[1]->getBottom() + 8) << "body text-y between entries";
    // A group ends with the body's gap of its last entry, and twice the header's gap is added to
    // it: 8 + 10 = 18 pixels before the next header.
    EXPECT_EQ(rows[3]->getY(), rows[2]->getBottom() + 8 + 2 * 5) << "twice the header text-y after a group";
    EXPECT_GT(rows[1]->getHeight(), 0);
}

// At a render scale the offsets and the heights grow with it, the gaps
// between the rows do not; the entries' text is the body colour, and a
// lighter shade of it when pressed or under the pointer.
TEST_F(TutoListFixture, AtARenderScaleOnlyOffsetsAndHeightsGrowAndEntriesTakeTheBodyColour)
{
    ASSERT_TRUE(BuildTutorials(Gui())) << mBuilder->GetLastError();
    ShowHost(0.0f);
    // Taken at scale 1 before the context is set, as the measure for the doubled height below.
    const int plainHeight = List().GetRows().at(1)->getHeight();
    Velkaro::JuceVelkaroLib::DeclarativeUI::RenderContext context;
    context.scale = 2.0f;
    List().SetRenderContext(&context);
    // The layout is asked for after the context is set, since the scale is read while the rows are
    // placed.
    List().Layout();
    const SmartComponent* title = List().GetTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getX(), 6) << "maintitle text-x times the scale";
    const auto rows = List().GetRows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]->getX(), 4) << "header text-x times the scale";
    EXPECT_EQ(rows[0]->getY(), title->getHeight() + 6) << "maintitle text-y as it stands";
    EXPECT_EQ(rows[1]->getX(), 20) << "body text-x times the scale";
    EXPECT_EQ(rows[2]->getY(), rows[1]->getBottom() + 8) << "body text-y as it stands, not 16";
    EXPECT_EQ(rows[3]->getY(), rows[2]->getBottom() + 8 + 2 * 5) << "header text-y as it stands";
    // Heights are whole pixels, so the rounding at scale 1 is doubled here; a difference of one
    // pixel is allowed for it.
    EXPECT_NEAR(rows[1]->getHeight(), 2 * plainHeight, 1) << "a line's height times the scale";
    // The list lives on after this test's local context, so it must not keep the pointer.
    List().SetRenderContext(nullptr);

    Button* entry = Entry("02_Effects");
    ASSERT_NE(entry, nullptr);
    const juce::Colour body(0xFF112233);
    EXPECT_EQ(entry->GetTextColourInactive(), body);
    // An alpha of 0xCC is 204 of 255, so the colour stays the same at 80 per cent opacity.
    EXPECT_EQ(entry->GetTextColourActive(), body.withAlpha(static_cast<juce::uint8>(0xCC)));
    EXPECT_EQ(entry->GetTextColourHover(), body.withAlpha(static_cast<juce::uint8>(0xCC)));
}

TEST_F(TutoListFixture, ARebuildReusesHeadersAndKeepsGroupsThatAreGone)
{
    ASSERT_TRUE(BuildTutorials(Gui())) << mBuilder->GetLastError();
    ShowHost(0.0f);
    ASSERT_EQ(List().GetGroups().size(), 2u);
    // Kept for their addresses: after the reload, equal pointers prove that the headers were
    // reused and not built again.
    const SmartComponent* mainHeader = List().GetGroups().at(0).mHeader;
    const SmartComponent* helpHeader = List().GetGroups().at(1).mHeader;
    // Both help files go, so no tutorial of the second group is left for the engine. The new file
    // has no category and joins the main group.
    fs::remove(mResources / mFolder / "Ableton Live.xml");
    fs::remove(mResources / mFolder / "Cakewalk.xml");
    WriteTutorial("03_Filters", R"(<screen cond="next" title="F"/>)");
    Tuto().ReloadTutorials(mBuilder->GetShared());
    ASSERT_EQ(List().GetGroups().size(), 2u) << "a group the engine no longer has stays on screen";
    EXPECT_EQ(List().GetGroups()[0].mHeader, mainHeader) << "a group that stays keeps its header";
    EXPECT_EQ(List().GetGroups()[1].mHeader, helpHeader);
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Main Panel", "Getting Started", "Effects", "Filters",
                                                    "Routing Help", "Ableton Live"}))
        << "the engine's groups get their new entries, the gone group keeps its own";
    // Reused, new and left-over rows alike must still be children of the list, or they would not
    // be drawn.
    for (const SmartComponent* row : List().GetRows())
        EXPECT_EQ(row->getParentComponent(), &List());

    // The entry of the vanished group can still be found and clicked, so the click has to cope
    // with a tutorial that no longer exists.
    Button* stale = Entry("Ableton Live");
    ASSERT_NE(stale, nullptr);
    ClickOn(*stale);
    EXPECT_FALSE(Tuto().IsRunning()) << "an entry whose tutorial is gone starts nothing";
}

TEST_F(TutoListFixture, ClicksStartMoveAndCloseTheTutorial)
{
    ASSERT_TRUE(BuildTutorials(Gui())) << mBuilder->GetLastError();
    // No host is set here; the entries of the main group do not depend on it.
    Button* entry = Entry("01_Getting Started");
    ASSERT_NE(entry, nullptr);
    ClickOn(*entry);
    ASSERT_TRUE(Tuto().IsRunning());
    EXPECT_EQ(Tuto().GetTutorial(Tuto().GetRunningTutorialIndex())->mName, "01_Getting Started");
    EXPECT_EQ(Component("tuto_TextBox_Steps")->GetText(), "1/3");

    ClickOn(*Component("tuto_TextBox_Next"));
    EXPECT_EQ(Component("tuto_TextBox_Steps")->GetText(), "2/3") << "no waiting time: at once";
    // The clock holds still while the step is asked for, so that the whole
    // waiting time is left whatever the machine's pace.
    using Velkaro::JuceVelkaroLib::AnimationClock;
    // The plus turns the lambda into a plain function pointer, which works because it captures
    // nothing.
    AnimationClock::SetSource(+[]() -> std::int64_t { return 1'000'000; });
    ClickOn(*Component("tuto_TextBox_Next"));
    EXPECT_EQ(Component("tuto_TextBox_Steps")->GetText(), "2/3") << "a waiting time of 500 ms holds the step";
    EXPECT_TRUE(Tuto().IsStepTimerRunning());
    // Both values come from the clock held at a fixed time, so the difference is exactly the
    // waiting time and not a little less.
    EXPECT_EQ(Tuto().GetStepTimerDeadline() - AnimationClock::NowMs(), 500);
    // Gives the clock its normal source back; left in place, the fixed time would reach the tests
    // that follow. Between setting and restoring it there are only EXPECTs, which do not leave the
    // test early.
    AnimationClock::SetSource(nullptr);

    // The step timer is still pending at this point, so closing is also checked while a step is
    // being held back.
    ClickOn(*Component("tuto_TextBox_Close"));
    EXPECT_FALSE(Tuto().IsRunning());
}

TEST_F(TutoListFixture, ADestroyedButtonIsForgotten)
{
    ASSERT_TRUE(BuildTutorials(Gui())) << mBuilder->GetLastError();
    // Both calls after this act on the Next button, so the list must have noticed its destruction.
    // The test passes by getting through them and the second Destroy without a crash.
    Destroy("tuto_TextBox_Next");
    List().ShowNextButton(true);
    List().SetNextIsClose(true);
    Destroy("tuto_TextBox_Close");
    SUCCEED() << "the list holds no dangling button";
}

// ---- Focus frame --------------------------------------------------------------

class TutoFocusFixture : public TutoWidgetsFixture
{
protected:
    // Builds a frame over the whole 600 x 400 root with the targets t0, t1,
    // ... at the given bounds.
    bool BuildFrame(const Rects& targets, const std::string& extra = "", const std::string& attributes = "")
    {
        std::string gui = extra;
        for (std::size_t i = 0; i < targets.size(); ++i)
        {
            const Rect& r = targets[i];
            gui += "<smartcomponent title=\"t" + std::to_string(i) + "\" x=\"" + std::to_string(r.getX()) +
                   "\" y=\"" + std::to_string(r.getY()) + "\" w=\"" + std::to_string(r.getWidth()) +
                   "\" h=\"" + std::to_string(r.getHeight()) + "\"/>";
        }
        // The frame is written after the targets and the extra elements, so what its attributes
        // refer to, such as a viewport, comes before it in the XML.
        gui +=
            "<tuto_focus_component title=\"Frame\" x=\"0\" y=\"0\" w=\"600\" h=\"400\" " + attributes + "/>";
        Reset();
        return Build(gui);
    }

    std::vector<SmartComponent*> Targets(std::size_t count)
    {
        std::vector<SmartComponent*> targets;
        for (std::size_t i = 0; i < count; ++i)
            targets.push_back(Component("t" + std::to_string(i)));
        return targets;
    }

    TutoFocusComponent& Frame() { return *Widget<TutoFocusComponent>("Frame"); }

    // Adds up the rectangles one by one, which gives the covered area only if they do not overlap.
    // That holds for the pieces of a RectangleList and for the expected highlights below.
    static std::int64_t Area(const Rects& rects)
    {
        std::int64_t area = 0;
        for (const Rect& r : rects)
            area += static_cast<std::int64_t>(r.getWidth()) * r.getHeight();
        return area;
    }
};

TEST_F(TutoFocusFixture, TheHighlightFollowsTheStepsComponentsAndZones)
{
    struct Case
    {
        const char* name;
        Rects targets;
        bool single;
        bool split;
        std::vector<TutorialZone> zones;
        Rects highlight;
    };
    // Near the border the highlight stays 4 pixels inside the 600 x 400 frame: a target ending at
    // (600, 400) is cut at (596, 396). Joined targets give the rectangle around them, so 10 to 60
    // and 100 to 150 become 10 to 150. The two touching zones come back as three pieces: rows 30
    // to 50 run across both, and the rest of the taller zone lies above and below.
    const Case cases[] = {
        {"single at the top-left corner", {{0, 0, 200, 100}}, true, false, {}, {{4, 4, 196, 96}}},
        {"single at the bottom-right corner", {{300, 300, 300, 100}}, true, false, {}, {{300, 300, 296, 96}}},
        {"two joined", {{10, 10, 50, 50}, {100, 10, 50, 50}}, false, false, {}, {{10, 10, 140, 50}}},
        {"two split",
         {{10, 10, 50, 50}, {100, 10, 50, 50}},
         false,
         true,
         {},
         {{10, 10, 50, 50}, {100, 10, 50, 50}}},
        {"zones beside each other",
         {},
         false,
         false,
         {{20, 30, 100, 20}, {120, 20, 50, 100}},
         {{20, 30, 150, 20}, {120, 20, 50, 10}, {120, 50, 50, 70}}},
        {"a component and a zone",
         {{10, 10, 50, 50}},
         true,
         false,
         {{300, 200, 20, 20}},
         {{10, 10, 50, 50}, {300, 200, 20, 20}}},
        {"nothing", {}, false, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(BuildFrame(c.targets)) << mBuilder->GetLastError();
        const auto targets = Targets(c.targets.size());
        Frame().SetZones(c.zones);
        // A single target takes the other entry point, which has no split flag.
        if (c.single)
            Frame().SetFocusComponent(targets.at(0));
        else
            Frame().SetFocusComponents(targets, c.split);
        const Rects highlight = RectsOf(Frame().GetHighlight());
        EXPECT_EQ(highlight, c.highlight) << c.name << ": " << ListRects(highlight);
        const Rects dim = RectsOf(Frame().GetDimRegion());
        // Together with the check that no dim piece meets the highlight, the area proves that the
        // two make up the frame without a gap. For the first case that is 240000 - 196 * 96 =
        // 221184.
        EXPECT_EQ(Area(dim), 600 * 400 - Area(c.highlight)) << c.name;
        for (const Rect& d : dim)
            for (const Rect& h : c.highlight)
                EXPECT_FALSE(d.intersects(h)) << c.name << ": the highlight is not dimmed";
        EXPECT_EQ(Frame().GetOutlines().empty(), c.highlight.empty()) << c.name;
        for (const Rect& h : c.highlight)
        {
            EXPECT_FALSE(Frame().hitTest(h.getX(), h.getY())) << c.name << ": a click inside passes";
            // The right and bottom edges are exclusive, so the last pixel inside is one less on
            // both axes.
            EXPECT_FALSE(Frame().hitTest(h.getRight() - 1, h.getBottom() - 1)) << c.name;
        }
        // The highlight keeps 4 pixels away from the border, so this corner pixel is outside it in
        // each case, even for the target in that corner.
        EXPECT_TRUE(Frame().hitTest(599, 399)) << c.name << ": a click outside is taken";
    }
}

TEST_F(TutoFocusFixture, TheOutlineIsOneClosedPathAroundJoinedRectangles)
{
    ASSERT_TRUE(BuildFrame({}));
    Frame().SetZones({{20, 30, 100, 20}, {120, 20, 50, 100}});
    // The highlight consists of several pieces here, yet their shared edges must not be drawn,
    // which leaves one path.
    ASSERT_EQ(Frame().GetOutlines().size(), 1u);
    const auto& outline = Frame().GetOutlines()[0];
    ASSERT_GT(outline.size(), 10u) << "rounded corners are flattened into several points";
    EXPECT_EQ(outline.front(), outline.back()) << "closed";
    const juce::Rectangle<float> bounds =
        juce::Rectangle<float>::findAreaContainingPoints(outline.data(), static_cast<int>(outline.size()));
    // The zones reach from 20 to 170 across and from 20 to 120 down.
    EXPECT_EQ(bounds, juce::Rectangle<float>(20.0f, 20.0f, 150.0f, 100.0f));

    Frame().SetZones({{20, 20, 40, 40}, {40, 40, 40, 40}});
    const Rects cut = RectsOf(Frame().GetHighlight());
    // Compares the area and not the pieces, since the same shape can be cut in several ways. The
    // overlap of 20 x 20 counts once: 1600 + 1600 - 400 = 2800.
    EXPECT_TRUE(SameArea(Frame().GetHighlight(), {{20, 20, 40, 40}, {60, 40, 20, 20}, {40, 60, 40, 20}}))
        << "overlapping zones are cut into disjoint pieces: " << ListRects(cut);
    EXPECT_EQ(Area(cut), 40 * 40 * 2 - 20 * 20);
    EXPECT_EQ(Frame().GetOutlines().size(), 1u) << ListRects(cut);
}

TEST_F(TutoFocusFixture, AHiddenTargetIsNotHighlightedAndShowingItRebuilds)
{
    ASSERT_TRUE(BuildFrame({{10, 10, 50, 50}, {100, 10, 50, 50}}));
    const auto targets = Targets(2);
    // Hidden before the targets are set, so the joined rectangle must leave it out from the start.
    // The later changes are checked without a call to UpdateFocus, because the frame has to follow
    // its targets by itself.
    targets[1]->setVisible(false);
    Frame().SetFocusComponents(targets, false);
    EXPECT_EQ(RectsOf(Frame().GetHighlight()), (Rects{{10, 10, 50, 50}}));
    targets[1]->setVisible(true);
    EXPECT_EQ(RectsOf(Frame().GetHighlight()), (Rects{{10, 10, 140, 50}})) << "rebuilt as it shows";
    targets[1]->setTopLeftPosition(200, 10);
    // The joined rectangle now runs from 10 to 250, the right edge of the moved target.
    EXPECT_EQ(RectsOf(Frame().GetHighlight()), (Rects{{10, 10, 240, 50}})) << "rebuilt as it moves";
}

TEST_F(TutoFocusFixture, DestroyedTargetsAndFocusAreForgotten)
{
    ASSERT_TRUE(BuildFrame({{10, 10, 50, 50}, {100, 10, 50, 50}}));
    Frame().SetFocusComponents(Targets(2), false);
    Destroy("t1");
    // The frame has to drop the pointer when the component is destroyed, before any rebuild reads
    // it.
    EXPECT_EQ(Frame().GetFramedComponents(), Targets(1));
    Frame().UpdateFocus();
    EXPECT_EQ(RectsOf(Frame().GetHighlight()), (Rects{{10, 10, 50, 50}}));

    // The same check for the single focus component, which the frame hands out separately from the
    // list of framed ones.
    Frame().SetFocusComponent(Component("t0"));
    Destroy("t0");
    EXPECT_EQ(Frame().GetFocusedComponent(), nullptr) << "a destroyed focus component is not used";
    Frame().UpdateFocus();
    // With no target and no zones left nothing is highlighted.
    EXPECT_TRUE(Frame().GetHighlight().isEmpty());
}

TEST_F(TutoFocusFixture, ZonesFollowTheMainViewportsScroll)
{
    const std::string viewport =
        R"(<zoomablecomponent title="Main" attached_comp="Content" x="0" y="0" w="600" h="400" zooming="0">)"
        R"(<smartcomponent title="Content" x="0" y="0" w="600" h="400"/></zoomablecomponent>)";
    ASSERT_TRUE(BuildFrame({}, viewport, "viewport=\"Main\"")) << mBuilder->GetLastError();
    // The content has to be taller than the viewport's 400 pixels, or there would be nothing to
    // scroll.
    Component("Content")->setSize(600, 1000);
    ASSERT_NE(Frame().GetViewport(), nullptr);
    Frame().GetViewport()->SetViewPosition(0, 120);
    Frame().SetZones({{20, 300, 100, 50}});
    // Zones are given in the content's coordinates, so scrolling by 120 shows this one at 300 -
    // 120 = 180.
    EXPECT_EQ(RectsOf(Frame().GetHighlight()), (Rects{{20, 180, 100, 50}}));
    Frame().GetViewport()->SetViewPosition(0, 0);
    // Lets any messages posted by the scrolling be handled before the frame is rebuilt.
    dialog_test::PumpMessages(20);
    Frame().UpdateFocus();
    EXPECT_EQ(RectsOf(Frame().GetHighlight()), (Rects{{20, 300, 100, 50}}));
}

TEST_F(TutoFocusFixture, ZonesFollowARenderScaleChange)
{
    ASSERT_TRUE(BuildFrame({})) << mBuilder->GetLastError();
    Frame().SetZones({{10, 10, 11, 11}});
    EXPECT_EQ(RectsOf(Frame().GetScaledZones()), (Rects{{10, 10, 11, 11}}));
    Velkaro::JuceVelkaroLib::DeclarativeUI::RenderContext context;
    context.scale = 1.5f;
    Frame().SetRenderContext(&context);
    // Changing the width by one pixel causes a resize, and with it the zones are scaled again from
    // their unscaled values.
    Frame().setSize(599, 400);
    // The zone reaches from 10 to 21, scaled from 15 to 31.5. Rounded outwards it ends at 32,
    // which makes it 17 wide.
    EXPECT_EQ(RectsOf(Frame().GetScaledZones()), (Rects{{15, 15, 17, 17}})) << "covering every pixel touched";
    EXPECT_TRUE(Frame().IsDirty()) << "rebuilt before the next drawing";
    Frame().SetZones({{10, 10, 11, 11}});
    // Here position and size are truncated each on their own: 11 * 1.5 = 16.5 becomes 16. The same
    // zone can thus differ by a pixel between being set and being rescaled.
    EXPECT_EQ(RectsOf(Frame().GetScaledZones()), (Rects{{15, 15, 16, 16}}))
        << "a new step's zones, truncated";
    // The frame must not keep a pointer to the local context.
    Frame().SetRenderContext(nullptr);
}

TEST_F(TutoFocusFixture, TheMainViewportsScrollBarTakesItsClicks)
{
    const std::string viewport =
        R"(<zoomablecomponent title="Main" attached_comp="Content" x="0" y="0" w="600" h="400" zooming="0">)"
        R"(<smartcomponent title="Content" x="0" y="0" w="600" h="400"/></zoomablecomponent>)";
    ASSERT_TRUE(BuildFrame({}, viewport, "viewport=\"Main\"")) << mBuilder->GetLastError();
    Component("Content")->setSize(600, 1000);
    juce::ScrollBar& bar = Frame().GetViewport()->GetVerticalScrollBar();
    ASSERT_TRUE(bar.isVisible()) << "the content is taller than the viewport";
    // hitTest takes the frame's own coordinates, so the bar's centre is converted from the bar's
    // to the frame's.
    const auto centre = Frame().getLocalArea(&bar, bar.getLocalBounds()).getCentre();
    EXPECT_FALSE(Frame().hitTest(centre.x, centre.y)) << "the scroll bar stays usable";
    // Sixty pixels to the left is beside the bar, and without a highlight the frame takes that
    // click.
    EXPECT_TRUE(Frame().hitTest(centre.x - 60, centre.y));
}

TEST_F(TutoFocusFixture, TheKeyboardIsDimmedWhileTheFrameShows)
{
    ASSERT_TRUE(BuildFrame(
        {}, R"(<smartcomponent title="Keyboard" x="0" y="300" w="600" h="100" bg-color="FF336699"/>)"))
        << mBuilder->GetLastError();
    SmartComponent* keyboard = Component("Keyboard");
    ASSERT_EQ(keyboard->GetBackgroundColour(), juce::Colour(0xFF336699u));
    // Hiding comes first, to show that it leaves the colour alone when nothing has been dimmed.
    // Showing then replaces the colour, and hiding again must bring the original back, which the
    // frame therefore has to remember.
    Frame().setVisible(false);
    EXPECT_EQ(keyboard->GetBackgroundColour(), juce::Colour(0xFF336699u));
    Frame().setVisible(true);
    EXPECT_EQ(keyboard->GetBackgroundColour(), juce::Colour(0x7D000000u)) << "the dim: black at alpha 0x7D";
    Frame().setVisible(false);
    EXPECT_EQ(keyboard->GetBackgroundColour(), juce::Colour(0xFF336699u));
}

TEST_F(TutoFocusFixture, TheSidePanelTabsStayClickableWithoutAnOutline)
{
    ASSERT_TRUE(
        BuildFrame({{10, 10, 50, 50}},
                   R"(<smartcomponent title="SidePanel Tabs Container" x="550" y="100" w="50" h="200"/>)"))
        << mBuilder->GetLastError();
    Frame().SetFocusComponent(Component("t0"));
    // The point lies in the tabs' container, which spans 550 to 600 across and 100 to 300 down. It
    // is no target of the frame, but clicks on it pass all the same.
    EXPECT_FALSE(Frame().hitTest(560, 150));
    ASSERT_EQ(Frame().GetOutlines().size(), 1u) << "the tabs get no outline";
}

TEST_F(TutoFocusFixture, AFocusColourIsRead)
{
    ASSERT_TRUE(BuildFrame({}, "", "focus-color=\"FF00FFFF\"")) << mBuilder->GetLastError();
    EXPECT_EQ(Frame().GetFocusColour(), juce::Colour(0xFF00FFFFu));
    ASSERT_TRUE(BuildFrame({})) << mBuilder->GetLastError();
    EXPECT_EQ(Frame().GetFocusColour(), juce::Colour(0xFFFFFF00u)) << "yellow by default";
}

// ---- Viewport attribute of both overlays ---------------------------------------

TEST_F(TutoWidgetsFixture, AMissingViewportFailsTheBuildAndAPlainOneOnlyWarns)
{
    for (const char* element : {"tuto_focus_component", "tuto_zones_selection"})
    {
        // Each build starts from a fresh state, so the error text read below belongs to this
        // element.
        Reset();
        EXPECT_FALSE(
            Build(std::string("<") + element + R"( title="O" x="0" y="0" w="10" h="10" viewport="Nope"/>)"))
            << element;
        EXPECT_NE(mBuilder->GetLastError().find("O: viewport comp Nope not found."), std::string::npos)
            << mBuilder->GetLastError();
        Reset();
        // The named component exists but is no viewport, and that is enough for the build to go
        // through.
        EXPECT_TRUE(Build(std::string(R"(<smartcomponent title="Plain" x="0" y="0" w="10" h="10"/><)") +
                          element + R"( title="O" x="0" y="0" w="10" h="10" viewport="Plain"/>)"))
            << element << ": " << mBuilder->GetLastError();
    }
}

// ---- Zone selection -----------------------------------------------------------

class TutoZoneFixture : public TutoWidgetsFixture
{
protected:
    // An ASSERT that fails in here leaves only this helper, so a caller that depends on the
    // overlay checks HasFatalFailure afterwards. The content is made taller than the viewport for
    // tests that scroll.
    void BuildOverlay(bool withViewport = false)
    {
        Reset();
        const std::string viewport =
            R"(<zoomablecomponent title="Main" attached_comp="Content" x="0" y="0" w="600" h="400" zooming="0">)"
            R"(<smartcomponent title="Content" x="0" y="0" w="600" h="400"/></zoomablecomponent>)";
        ASSERT_TRUE(Build((withViewport ? viewport : std::string()) +
                          R"(<tuto_zones_selection title="Zones" x="0" y="0" w="600" h="400")" +
                          (withViewport ? R"( viewport="Main")" : "") + "/>"))
            << mBuilder->GetLastError();
        mOverlay = Widget<TutoZoneSelection>("Zones");
        ASSERT_NE(mOverlay, nullptr);
        if (withViewport)
            Component("Content")->setSize(600, 1000);
    }

    // Plays a gesture of one press, one drag and one release. The drag and the release also carry
    // the point of the press, from which the distance is measured.
    void Drag(juce::Point<int> from, juce::Point<int> to,
              juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> down = from.toFloat();
        mOverlay->mouseDown(WidgetTest::MouseAt(*mOverlay, down.x, down.y, buttons));
        mOverlay->mouseDrag(WidgetTest::MouseAt(*mOverlay, static_cast<float>(to.x), static_cast<float>(to.y),
                                                buttons, 1, down));
        mOverlay->mouseUp(WidgetTest::MouseAt(*mOverlay, static_cast<float>(to.x), static_cast<float>(to.y),
                                              buttons, 1, down));
    }

    TutoZoneSelection* mOverlay = nullptr;
};

TEST_F(TutoZoneFixture, GesturesDrawMoveAndResizeZones)
{
    struct Case
    {
        const char* name;
        Rects before;
        juce::Point<int> from;
        juce::Point<int> to;
        Rects after;
    };
    const Rect zone(10, 10, 50, 30);
    // An edge can be caught from a few pixels on either side: 62 takes the right edge at 60, and 8
    // the left one at 10. Moving an edge ignores the other axis, so the 5 pixels downwards change
    // nothing for the right edge. In the flip the right edge goes from 60 by -70 to -10, and the
    // zone then spans -10 to 10. The last case draws 40 to 90 by 20 to 60 and loses the part
    // inside the old zone.
    const Case cases[] = {
        {"draw", {}, {10, 10}, {60, 40}, {{10, 10, 50, 30}}},
        {"draw backwards", {}, {60, 40}, {10, 10}, {{10, 10, 50, 30}}},
        {"a release where it was pressed draws nothing", {}, {10, 10}, {10, 10}, {}},
        {"a line draws nothing", {}, {10, 10}, {60, 10}, {}},
        {"move", {zone}, {30, 20}, {37, 23}, {{17, 13, 50, 30}}},
        {"the right edge past the left one flips", {zone}, {60, 20}, {-10, 20}, {{-10, 10, 20, 30}}},
        {"right edge", {zone}, {62, 20}, {72, 25}, {{10, 10, 60, 30}}},
        {"bottom edge", {zone}, {30, 40}, {35, 50}, {{10, 10, 50, 40}}},
        {"top edge", {zone}, {30, 12}, {30, 2}, {{10, 0, 50, 40}}},
        {"left edge", {zone}, {8, 30}, {18, 30}, {{20, 10, 40, 30}}},
        {"a press inside moves instead of drawing", {zone}, {40, 20}, {90, 60}, {{60, 50, 50, 30}}},
        {"a new zone keeps off the old one",
         {zone},
         {90, 60},
         {40, 20},
         {zone, {60, 20, 30, 20}, {40, 40, 50, 20}}},
    };
    for (const Case& c : cases)
    {
        // A new overlay for each case, so no zone or drag of the previous one is left.
        BuildOverlay();
        juce::RectangleList<int> before;
        for (const Rect& r : c.before)
            before.add(r);
        mOverlay->SetZones(before);
        Drag(c.from, c.to);
        const Rects after = RectsOf(mOverlay->GetZones());
        EXPECT_TRUE(SameArea(mOverlay->GetZones(), c.after)) << c.name << ": " << ListRects(after);
        // After the release the overlay is back in its idle state, drawing with no zone in hand,
        // even when the gesture moved or resized one.
        EXPECT_EQ(mOverlay->GetDragMode(), TutoZoneSelection::kDrawing) << c.name;
        EXPECT_FALSE(mOverlay->GetEditedZone().has_value()) << c.name;
    }
}

TEST_F(TutoZoneFixture, HoverAndPressPickTheEdgesInTheirOwnOrder)
{
    BuildOverlay();
    juce::RectangleList<int> zones;
    zones.add(Rect(10, 10, 50, 30));
    mOverlay->SetZones(zones);
    struct Case
    {
        juce::Point<int> at;
        juce::MouseCursor::StandardCursorType cursor;
        TutoZoneSelection::DragMode press;
    };
    // At (12, 12) both the left and the top edge are within reach: the cursor looks at the left
    // edge first, the press at the top one. At (5, 20) the point is 5 pixels outside the zone and
    // still takes its edge.
    const Case cases[] = {
        {{30, 20}, juce::MouseCursor::DraggingHandCursor, TutoZoneSelection::kMove},
        {{30, 12}, juce::MouseCursor::TopEdgeResizeCursor, TutoZoneSelection::kTopEdge},
        {{12, 12}, juce::MouseCursor::LeftEdgeResizeCursor, TutoZoneSelection::kTopEdge},
        {{60, 20}, juce::MouseCursor::RightEdgeResizeCursor, TutoZoneSelection::kRightEdge},
        {{30, 42}, juce::MouseCursor::BottomEdgeResizeCursor, TutoZoneSelection::kBottomEdge},
        {{5, 20}, juce::MouseCursor::LeftEdgeResizeCursor, TutoZoneSelection::kLeftEdge},
        {{200, 200}, juce::MouseCursor::NormalCursor, TutoZoneSelection::kDrawing},
    };
    for (const Case& c : cases)
    {
        // Declared inside the loop, so a zone found for one point cannot pass for the next. It is
        // filled exactly when the press catches a zone.
        std::optional<int> zone;
        EXPECT_EQ(mOverlay->CursorAt(c.at.x, c.at.y), c.cursor) << c.at.toString();
        EXPECT_EQ(mOverlay->PressModeAt(c.at.x, c.at.y, zone), c.press) << c.at.toString();
        EXPECT_EQ(zone.has_value(), c.press != TutoZoneSelection::kDrawing) << c.at.toString();
    }
}

TEST_F(TutoZoneFixture, TheRightButtonOffersDeleteOnlyOverAZone)
{
    BuildOverlay();
    juce::RectangleList<int> zones;
    zones.add(Rect(10, 10, 50, 30));
    zones.add(Rect(100, 100, 40, 40));
    mOverlay->SetZones(zones);
    const auto right = juce::ModifierKeys::rightButtonModifier;
    mOverlay->mouseDown(WidgetTest::MouseAt(*mOverlay, 300.0f, 300.0f, right));
    EXPECT_FALSE(mOverlay->IsMenuOpen()) << "no menu outside every zone";
    mOverlay->mouseDown(WidgetTest::MouseAt(*mOverlay, 30.0f, 20.0f, right));
    EXPECT_TRUE(mOverlay->IsMenuOpen());
    EXPECT_EQ(RectsOf(mOverlay->GetZones()).size(), 2u) << "nothing changes before the choice";
    // The menu's answer arrives through the message loop, so the overlay counts it as open until
    // the messages have been pumped.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return !mOverlay->IsMenuOpen(); }))
        << "the dismissal is answered";
    EXPECT_EQ(RectsOf(mOverlay->GetZones()).size(), 2u) << "a dismissed menu deletes nothing";

    // Hands the choice over directly, without a menu. The rectangle says which area to delete.
    mOverlay->HandleMenuChoice(Rect(10, 10, 50, 30), TutoZoneSelection::kDeleteItem);
    EXPECT_EQ(RectsOf(mOverlay->GetZones()), (Rects{{100, 100, 40, 40}}));
    // The area from 90 to 110 covers just a corner of the remaining zone, which begins at 100.
    // That corner goes, while the point (130, 130) stays covered.
    mOverlay->HandleMenuChoice(Rect(90, 90, 20, 20), TutoZoneSelection::kDeleteItem);
    EXPECT_FALSE(mOverlay->GetZones().containsPoint(juce::Point<int>(105, 105)))
        << "deleting cuts the zones it overlaps";
    EXPECT_TRUE(mOverlay->GetZones().containsPoint(juce::Point<int>(130, 130)));
}

TEST_F(TutoZoneFixture, ZonesAreKeptOnTheScrolledContent)
{
    BuildOverlay(true);
    // BuildOverlay may have failed in its own ASSERT, which does not end this test by itself.
    ASSERT_FALSE(HasFatalFailure());
    auto* viewport = Widget<ZoomableComponent>("Main");
    viewport->SetViewPosition(0, 100);
    ASSERT_EQ(mOverlay->ScrollOffset(), 100);
    Drag({10, 10}, {60, 40});
    // Drawn at y = 10 on screen and stored at 10 + 100 = 110 on the content, so the zone stays
    // with what it was drawn on.
    EXPECT_EQ(RectsOf(mOverlay->GetZones()), (Rects{{10, 110, 50, 30}}));
    // The point is in the overlay's coordinates; with the scroll it is (30, 120) on the content,
    // inside the stored zone.
    EXPECT_EQ(mOverlay->CursorAt(30, 20), juce::MouseCursor::DraggingHandCursor) << "shown at (10, 10)";
    const Rects dim = RectsOf(mOverlay->GetDimRegion());
    std::int64_t area = 0;
    for (const Rect& r : dim)
    {
        area += static_cast<std::int64_t>(r.getWidth()) * r.getHeight();
        EXPECT_FALSE(r.intersects(Rect(10, 10, 50, 30))) << "the zone is not dimmed where it shows";
    }
    const Rect visible = viewport->GetViewArea();
    // Uses the viewport's visible area instead of 600 x 400, since a scroll bar can take part of
    // the width.
    EXPECT_EQ(area, static_cast<std::int64_t>(visible.getWidth()) * visible.getHeight() - 50 * 30)
        << "the viewport's visible area, less the zone";
}

// The popups the frame tracks are the top-level components among a tree's
// children in the order they were added; below the first level only when
// asked, and then below any kind of component, each child's popups before
// the next child.
TEST(TutoFocusTargets, PopupsAreCollectedInChildOrderAndBelowTheFirstLevelOnlyWhenAsked)
{
    using Velkaro::JuceVelkaroLib::VTopLevelComponent;
    SmartComponent root("root");
    auto plain = std::make_unique<SmartComponent>("plain");
    auto inPlain = std::make_unique<VTopLevelComponent>("inPlain", 0u);
    // The plain pointers are taken before the components are moved into their parents, as the
    // unique pointers are empty afterwards.
    SmartComponent* inPlainAt = inPlain.get();
    plain->AttachComponent(std::move(inPlain));
    auto popup = std::make_unique<VTopLevelComponent>("popup", 0u);
    auto inPopup = std::make_unique<VTopLevelComponent>("inPopup", 0u);
    SmartComponent* popupAt = popup.get();
    SmartComponent* inPopupAt = inPopup.get();
    popup->AttachComponent(std::move(inPopup));
    auto last = std::make_unique<VTopLevelComponent>("last", 0u);
    SmartComponent* lastAt = last.get();
    root.AttachComponent(std::move(plain));
    root.AttachComponent(std::move(popup));
    root.AttachComponent(std::move(last));

    std::vector<SmartComponent*> deep;
    TutoFocusComponent::CollectTargets(root, deep, true);
    // The plain component is not in the result, but what lies below it is. The popup comes before
    // its own child, and both before the next child of the root.
    EXPECT_EQ(deep, (std::vector<SmartComponent*>{inPlainAt, popupAt, inPopupAt, lastAt}));
    // Starts with an entry already in the list, which shows that collecting adds to it and does
    // not clear it.
    std::vector<SmartComponent*> shallow{&root};
    TutoFocusComponent::CollectTargets(root, shallow, false);
    EXPECT_EQ(shallow, (std::vector<SmartComponent*>{&root, popupAt, lastAt}))
        << "appended to what the list held";
}

// ---- Factories ----------------------------------------------------------------

TEST(TutorialFactories, TheStyledWidgetsAndTheZoneOverlayBuildNoChildren)
{
    using namespace Velkaro::JuceVelkaroLib::DeclarativeUI;
    ComponentFactoryRegistry components;
    RegisterLibraryComponentFactories(components);
    for (const char* name : {"tuto-list", "tuto_text_display", "tuto_zones_selection"})
    {
        // The option tells the builder to leave an element's children alone. The list and the
        // display read theirs as text styles, so the builder must not look for components in them.
        const auto* entry = components.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_NE(entry->options & ComponentFactoryRegistry::kChildrenNotWalked, 0u) << name;
    }
    const auto* frame = components.Find("tuto_focus_component");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->options & ComponentFactoryRegistry::kChildrenNotWalked, 0u)
        << "the frame's children build";
}

} // namespace

namespace
{

TEST_F(TutoListFixture, EditedTutorialsUnderThePerUserRootReplaceTheShippedOnes)
{
    // A folder of its own: its per-user copy must not reach the other tests.
    static int counter = 0;
    // The counter gives each run of this test in the same process a new folder name, so a repeated
    // run does not meet files of an earlier one.
    mFolder = "tutos-edited" + std::to_string(++counter);
    WriteGroupTutorials();
    ASSERT_TRUE(BuildTutorials(Gui())) << mBuilder->GetLastError();
    const std::string user = TutorialAction::GetUserTutorialFolder(Tuto().GetTutorialFolder());
    // Removes the per-user copy however the test ends, also when an ASSERT returns early. The
    // error code overload keeps remove_all from throwing inside a destructor, and an empty path is
    // skipped.
    struct RemoveAtEnd
    {
        std::string folder;
        ~RemoveAtEnd()
        {
            std::error_code ignored;
            if (!folder.empty())
                fs::remove_all(folder, ignored);
        }
    } cleanup{user};
    ASSERT_FALSE(user.empty());
    const char* root = std::getenv("TAVORIN_ROOT");
    // The variable has to be set by the environment the tests run in; without it there is no root
    // to compare with, and the test stops before it writes any file under the per-user folder.
    ASSERT_NE(root, nullptr);
    // rfind with position 0 can match only at the start, so a result of 0 means that the path
    // begins with the root.
    ASSERT_EQ(user.rfind(root, 0), 0u) << "under the test's own root, never the real home: " << user;
    EXPECT_NE(user.find("/Velkaro/Tavorin/"), std::string::npos) << user;
    EXPECT_EQ(user.find(mResources.string()), std::string::npos) << "never inside the bundle: " << user;

    ToolkitTest::WriteFile(
        fs::path(user) / "01_Getting Started.xml",
        R"(<rootnode><category title="Main Panel"/><screen cond="next" title="Edited"/></rootnode>)");
    ToolkitTest::WriteFile(fs::path(user) / "04_Mine.xml",
                           R"(<rootnode><screen cond="next" title="Mine"/></rootnode>)");
    Tuto().ReloadTutorials(mBuilder->GetShared());
    const int edited = Tuto().FindTutorialByName("01_Getting Started");
    ASSERT_GE(edited, 0);
    EXPECT_EQ(Tuto().GetTutorial(edited)->mPath.rfind(user, 0), 0u) << "the user's copy is read";
    // The shipped file has three screens and the edited one has one, so the count tells which of
    // them was read.
    EXPECT_EQ(Tuto().GetTutorial(edited)->mSteps.size(), 1u);
    EXPECT_GE(Tuto().FindTutorialByName("04_Mine"), 0) << "a tutorial only the user has is listed";
    EXPECT_GE(Tuto().FindTutorialByName("02_Effects"), 0) << "the shipped ones the user did not edit stay";
    const auto names = Tuto().GetTutorialNames();
    // The name exists in both folders and must still appear once, since the edited file takes the
    // place of the shipped one.
    EXPECT_EQ(std::count(names.begin(), names.end(), "01_Getting Started"), 1) << "listed once";

    // A copy broken by hand gives way to the shipped file: the tutorials
    // still read, and the shipped steps are back.
    ToolkitTest::WriteFile(fs::path(user) / "01_Getting Started.xml",
                           R"(<rootnode><screen cond="next" title="Cut)");
    // The file just written ends in the middle of an attribute and cannot be parsed. The reload
    // has to survive that and go on to the shipped file.
    ASSERT_NO_THROW(Tuto().ReloadTutorials(mBuilder->GetShared()));
    const int shipped = Tuto().FindTutorialByName("01_Getting Started");
    ASSERT_GE(shipped, 0);
    // npos means that the path does not begin with the per-user folder.
    EXPECT_EQ(Tuto().GetTutorial(shipped)->mPath.rfind(user, 0), std::string::npos)
        << "the shipped file is read in its place";
    // One broken file does not affect the others in the same folder.
    EXPECT_GE(Tuto().FindTutorialByName("04_Mine"), 0);

    EXPECT_EQ(TutorialAction::GetUserTutorialFolder("/elsewhere/tutorials"), "")
        << "only folders of the bundle";
    // This path starts with the text of the resources folder and leaves it through its two steps
    // upwards, so comparing the beginnings alone would let it pass.
    EXPECT_EQ(TutorialAction::GetUserTutorialFolder(
                  CSingleton<Velkaro::Resources>::GetInstance()->GetResourcesFolder() + "../../escape"),
              "")
        << "a folder climbing out of the bundle has no per-user copy";
}

} // namespace
