/*
 * Checks the tutorial editor's step rows, the look and feel of its buttons and the rows of a
 * step's body, by bounds, painted pixels and simulated clicks. Tests of layout and painting build
 * rows with a null controller and touch nothing else. The fixture tests load a small tutorial into
 * a real controller: a click reaches the controller, its observer RowList is updated, and all rows
 * are built anew. Clicks travel through the message loop, so these tests pump until the effect
 * shows and then look the rows up again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/tutorials/TELookAndFeel.h"
#include "jucevelkarolib/src/tutorials/TutoEditorController.h"
#include "jucevelkarolib/src/tutorials/TutoStepItem.h"
#include "tests/jucevelkarolib/tutorials/TutorialTestSupport.h"

namespace
{

using namespace TutorialTest;
using Velkaro::JuceVelkaroLib::TutoCompObserver;
using Velkaro::JuceVelkaroLib::TutoEditorController;
using Velkaro::JuceVelkaroLib::TutoEditor::TELookAndFeel;
using Velkaro::JuceVelkaroLib::TutoEditor::TutoStepItem;

// Paints the component and its children into a transparent image of the component's own size, so
// the caller has to set a size first. Passing true paints it at full strength whatever its alpha
// level.
juce::Image Snapshot(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, true);
    return image;
}

TEST(TutoStepItem, ShowsTheStartOfTheTitleWithoutLineFeeds)
{
    struct Case
    {
        std::string title;
        int shown;
    };
    std::string accents;
    // Each round adds one character of two bytes, 120 bytes for 60 characters. A cut made after 50
    // bytes would show 25 characters, not the 50 expected below.
    for (int i = 0; i < 60; ++i)
        accents += "\xC3\xA9";
    // The second title has 20 + 1 + 20 + 1 + 8 = 50 characters; without its two line feeds 48 are
    // left to show.
    const Case cases[] = {
        {std::string(60, 'x'), 50},
        {std::string(20, 'x') + "\n" + std::string(20, 'y') + "\n" + std::string(8, 'z'), 48},
        {accents, 50},
        {"Short", 5},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TutoStepItem::ShownTitle(c.title).length(), c.shown) << c.title;
    EXPECT_EQ(TutoStepItem::ShownTitle(accents).toStdString().substr(0, 2), "\xC3\xA9")
        << "whole code points";
}

TEST(TutoStepItem, LaysItsChildrenOutOnTheRowsMiddleLine)
{
    struct Case
    {
        int width;
        int height;
        juce::Rectangle<int> title;
        juce::Rectangle<int> remove;
    };
    // The title is half the row wide up to 400: a row of 300 gives 150, one of 1000 gives 400 and
    // not 500. Remove starts 70 pixels before the right edge, and a height of 25 puts both at y =
    // 2, since (25 - 20) / 2 is truncated.
    const Case cases[] = {
        {100, 40, {90, 10, 50, 20}, {30, 10, 50, 20}},
        {1000, 40, {90, 10, 400, 20}, {930, 10, 50, 20}},
        {300, 25, {90, 2, 150, 20}, {230, 2, 50, 20}},
    };
    for (const Case& c : cases)
    {
        TutoStepItem item(nullptr, 0, 1, "Title", false);
        item.setSize(c.width, c.height);
        EXPECT_EQ(item.GetStepNumberLabel().getBounds(), juce::Rectangle<int>(20, c.title.getY(), 50, 20));
        EXPECT_EQ(item.GetStepTitleLabel().getBounds(), c.title) << c.width;
        EXPECT_EQ(item.GetRemoveButton().getBounds(), c.remove) << c.width;
    }
    // The id 7 and the number 3 differ, which shows that the name and the label are made from the
    // number.
    TutoStepItem item(nullptr, 7, 3, "Title", false);
    EXPECT_EQ(item.getName(), "Step 3");
    EXPECT_EQ(item.GetStepNumberLabel().getText(), "Step 3: ");
}

TEST(TutoStepItem, TheCurrentRowIsOutlinedAndTheHoveredOneLighter)
{
    const juce::uint32 background = 0xFF27272Du;
    const juce::uint32 selected = 0xFF007491u;
    const juce::uint32 hover = 0xFF47474Du;
    TutoStepItem current(nullptr, 0, 1, "Title", true);
    current.setSize(200, 40);
    juce::Image image = Snapshot(current);
    EXPECT_EQ(image.getPixelAt(0, 0).getARGB(), selected);
    EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), selected) << "an outline 2 pixels thick";
    EXPECT_EQ(image.getPixelAt(2, 2).getARGB(), background);
    EXPECT_EQ(image.getPixelAt(3, 3).getARGB(), background);

    TutoStepItem other(nullptr, 1, 2, "Title", false);
    other.setSize(200, 40);
    EXPECT_EQ(Snapshot(other).getPixelAt(0, 0).getARGB(), background) << "no outline";
    // The handlers are called directly, so the hover does not depend on where the real pointer is.
    // Pixel (3, 3) is read because it lies inside the outline's two pixels.
    other.mouseEnter(WidgetTest::MouseAt(other, 5, 5));
    EXPECT_EQ(Snapshot(other).getPixelAt(3, 3).getARGB(), hover);
    other.mouseExit(WidgetTest::MouseAt(other, 5, 5));
    EXPECT_EQ(Snapshot(other).getPixelAt(3, 3).getARGB(), background);

    // The Remove button is dark red, pressed or not.
    for (const int id : {juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId})
        EXPECT_EQ(other.GetRemoveButton().findColour(id), juce::Colour(0xFF8B0000u)) << id;
}

// Rebuilds the rows after every change, as the editor window does.
class RowList final : public TutoCompObserver
{
public:
    explicit RowList(TutoEditorController& controller) : mController(controller) { Update(); }
    // Destroys every row before making new ones, so a reference to a row taken before a change
    // must not be used after it. Numbers count from 1 in list order, whatever the steps' ids are.
    void Update() override
    {
        mRows.clear();
        int number = 0;
        for (const auto& step : mController.GetSteps())
        {
            // The current step is recognised by its address. The loop must therefore take the
            // steps by reference; the address of a copy would match none.
            mRows.push_back(std::make_unique<TutoStepItem>(&mController, step.id, ++number, step.title,
                                                           &step == mController.GetCurrentStep()));
            mRows.back()->setSize(300, 40);
            // A component without a parent starts hidden, and getComponentAt finds nothing on a
            // hidden one.
            mRows.back()->setVisible(true);
        }
    }
    TutoEditorController& mController;
    std::vector<std::unique_ptr<TutoStepItem>> mRows;
};

class TutoStepItemFixture : public ActionTest::ActionFixture
{
protected:
    // The file is loaded before RowList is made, because its constructor already builds the rows
    // from the controller's steps. A failed load ends the setup there, and the test body is not
    // run.
    void SetUp() override
    {
        ActionFixture::SetUp();
        ToolkitTest::WriteFile(mResources / "Steps.xml",
                               R"(<rootnode><screen title="One"/><screen title="Two"/>)"
                               R"(<screen title="Three"/></rootnode>)");
        mController = std::make_unique<TutoEditorController>(nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(mController->LoadTuto((mResources / "Steps.xml").string()));
        mRows = std::make_unique<RowList>(*mController);
        mController->AddObserver(mRows.get());
    }

    // The rows hold a pointer to the controller, so they are destroyed before it.
    void TearDown() override
    {
        mRows.reset();
        mController.reset();
        ActionFixture::TearDown();
    }

    std::unique_ptr<TutoEditorController> mController;
    std::unique_ptr<RowList> mRows;
};

TEST_F(TutoStepItemFixture, AClickOnTheRowSelectsAndRemoveRemovesItsStep)
{
    // This reference is good until the click below; the rebuild it causes destroys the row, hence
    // the fresh lookups after it.
    TutoStepItem& second = *mRows->mRows.at(1);
    const auto titleCentre = second.GetStepTitleLabel().getBounds().getCentre();
    EXPECT_EQ(second.getComponentAt(titleCentre), &second) << "a click on the title is the row's";
    second.triggerClick();
    // triggerClick posts a message instead of acting at once. The wait covers the rebuilt row too,
    // so the checks below do not run between the selection and the rebuild.
    ASSERT_TRUE(PumpUntil(
        [&] { return mController->GetCurrentStep() != nullptr && mRows->mRows.at(1)->IsSelected(); }))
        << "the click selects the row's step";
    EXPECT_EQ(mController->GetCurrentStep()->title, "Two");
    EXPECT_TRUE(mRows->mRows.at(1)->IsSelected()) << "the rebuilt row shows the selection";

    // The row that removes is destroyed by the rebuild it starts.
    mRows->mRows.at(2)->GetRemoveButton().triggerClick();
    ASSERT_TRUE(PumpUntil([&] { return mController->GetSteps().size() == 2u && mRows->mRows.size() == 2u; }))
        << "the step and its row go";
    ASSERT_EQ(mController->GetSteps().size(), 2u);
    EXPECT_EQ(mController->GetSteps().back().title, "Two");
    EXPECT_EQ(mController->GetCurrentStep()->title, "Two") << "removing does not select the removed step";
    ASSERT_EQ(mRows->mRows.size(), 2u);
}

TEST(TELookAndFeel, ButtonsAreSquareUnlessConnectedAndFadeWhenDisabled)
{
    TELookAndFeel look;
    const juce::Colour grey(0xFF808080u);
    struct Case
    {
        int flags;
        bool leftCorner;
        bool rightCorner;
    };
    // A corner is rounded only when the button is connected on the opposite side alone. With no
    // connection, or with both, the two corners checked are square.
    const Case cases[] = {
        {0, true, true},
        {juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, true, true},
        {juce::Button::ConnectedOnLeft, true, false},
        {juce::Button::ConnectedOnRight, false, true},
    };
    for (const Case& c : cases)
    {
        juce::TextButton button;
        button.setSize(40, 20);
        button.setConnectedEdges(c.flags);
        button.setColour(juce::ComboBox::outlineColourId, juce::Colours::red);
        juce::Image image(juce::Image::ARGB, 40, 20, true);
        juce::Graphics g(image);
        look.drawButtonBackground(g, button, grey, false, false);
        // Just inside a corner: covered when square, clear when rounded.
        EXPECT_EQ(image.getPixelAt(1, 1).getAlpha() > 0xC0, c.leftCorner) << c.flags;
        EXPECT_EQ(image.getPixelAt(38, 18).getAlpha() > 0xC0, c.rightCorner) << c.flags;
        // Rules out a half-covered pixel, so the comparisons with 0xC0 above really tell a square
        // corner from a round one.
        EXPECT_TRUE(image.getPixelAt(1, 1).getAlpha() > 0xC0 || image.getPixelAt(1, 1).getAlpha() < 0x40);
        EXPECT_EQ(image.getPixelAt(20, 10).getARGB(), grey.getARGB()) << c.flags;
    }

    juce::Component parent;
    juce::TextButton button;
    // Being enabled depends on the parents as well, so the button needs one for the last check:
    // half of 0xFF is 127.5, rounded to 0x80.
    parent.addAndMakeVisible(button);
    EXPECT_EQ(TELookAndFeel::BaseColour(button, grey, false, false).getAlpha(), 0xFF);
    EXPECT_EQ(TELookAndFeel::BaseColour(button, grey, true, false), grey.contrasting(0.05f));
    EXPECT_EQ(TELookAndFeel::BaseColour(button, grey, false, true), grey.contrasting(0.2f));
    parent.setEnabled(false);
    EXPECT_EQ(TELookAndFeel::BaseColour(button, grey, false, false).getAlpha(), 0x80)
        << "half inside a disabled parent";
}

} // namespace

#include "jucevelkarolib/src/tutorials/SubstepComponent.h"

namespace
{

using Velkaro::JuceVelkaroLib::TutoBodyItem;
using Velkaro::JuceVelkaroLib::TutoEditor::SubstepComponent;

// Of 160 pixels the text takes 140 and the two controls 10 each. The controls are 20 high and
// centred in the row: (40 - 20) / 2 = 10.
TEST(SubstepComponent, SplitsTheRowBetweenTextStyleAndRemove)
{
    SubstepComponent row(nullptr, 0);
    row.setSize(160, 40);
    EXPECT_EQ(row.GetTextEditor().getBounds(), juce::Rectangle<int>(0, 0, 140, 40));
    EXPECT_EQ(row.GetStyleChooser().getBounds(), juce::Rectangle<int>(140, 10, 10, 20));
    EXPECT_EQ(row.GetRemoveButton().getBounds(), juce::Rectangle<int>(150, 10, 10, 20));
    EXPECT_EQ(row.GetStyleChooser().getNumItems(), 9) << "styles 1 to 9, not the title";
    // getItemText counts from 0, so index 7 is the eighth style.
    EXPECT_EQ(row.GetStyleChooser().getItemText(7), "image");
}

TEST_F(TutoStepItemFixture, ABodyRowEditsItsItemOfTheCurrentStep)
{
    ToolkitTest::WriteFile(mResources / "Body.xml",
                           R"(<rootnode><screen title="One">)"
                           R"(<body style="body" text="First"/><body style="tips" text="Second"/>)"
                           R"(</screen></rootnode>)");
    ASSERT_TRUE(mController->LoadTuto((mResources / "Body.xml").string()));
    // Refers to the items inside the controller's current step, so edits made through the rows
    // show here without another lookup.
    auto& body = mController->GetCurrentStep()->body;
    SubstepComponent second(mController.get(), 1);
    second.SetContents("Second", 7);
    EXPECT_EQ(body[1].text, "Second") << "showing is no edit";
    second.GetTextEditor().setText("Edited", true);
    // The editor announces its change from the message loop.
    EXPECT_TRUE(PumpUntil([&] { return body[1].text == "Edited"; }));
    EXPECT_EQ(body[1], (TutoBodyItem{"Edited", 7}));
    // Sent synchronously, unlike the text edit above, so the new style can be checked without
    // pumping.
    second.GetStyleChooser().setSelectedId(8, juce::sendNotificationSync);
    EXPECT_EQ(body[1].style, 8);

    SubstepComponent outside(mController.get(), 5);
    outside.GetTextEditor().setText("Nowhere", true);
    // Gives the editor's posted change time to arrive; without it the check would pass before the
    // edit was handled.
    Pump(20);
    EXPECT_EQ(body.size(), 2u) << "an index past the items changes nothing";

    auto first = std::make_unique<SubstepComponent>(mController.get(), 0);
    first->GetRemoveButton().triggerClick();
    ASSERT_TRUE(PumpUntil([&] { return mController->GetCurrentStep()->body.size() == 1u; }))
        << "the item goes";
    ASSERT_EQ(mController->GetCurrentStep()->body.size(), 1u);
    // Item 0 was removed, so the edited second item has moved up to index 0.
    EXPECT_EQ(mController->GetCurrentStep()->body[0].text, "Edited");
}

} // namespace
