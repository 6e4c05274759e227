/*
 * Checks how hover texts reach the notification line, the popup and the bubble, mainly in
 * interfaces built from XML strings. A test sends mouseEnter to a component, or MouseEntered to
 * one of the two managers in the builder's shared state, and reads the text from the display the
 * manager feeds. Immediate effects are checked at once; those that wait for a refresh tick, a
 * delay or a fade need the message loop, so the test pumps it until they come. Parameters must be
 * filled in before the build, and tests that expect a popup window put the root on the desktop
 * first.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/widgets/info/ParamTextDisplay.h"
#include "jucevelkarolib/src/widgets/tooltips/GuiTooltips.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManager.h"
#include "jucevelkarolib/src/widgets/tooltips/MessageManagerControlled.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"
#include "jucevelkarolib/src/widgets/tooltips/TextTooltipManager.h"
#include "jucevelkarolib/src/widgets/tooltips/Tooltip.h"
#include "jucevelkarolib/src/widgets/tooltips/TooltipComponent.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using dialog_test::PumpUntil;
using Velkaro::JuceVelkaroLib::MessageManager;
using Velkaro::JuceVelkaroLib::MessageManagerControlled;
using Velkaro::JuceVelkaroLib::ParamMessage;
using Velkaro::JuceVelkaroLib::ParamTextDisplay;
using Velkaro::JuceVelkaroLib::ParamTooltipManager;
using Velkaro::JuceVelkaroLib::TextTooltipManager;
using Velkaro::JuceVelkaroLib::Tooltip;
using Velkaro::JuceVelkaroLib::TooltipComponent;

// A bound control whose tooltip records are given by the test.
class TwoRecordControl : public SmartComponent, public IViewControlled
{
public:
    // Binds itself to parameter 0, which has to exist in the builder before a control is made.
    explicit TwoRecordControl(
        Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator)
        : SmartComponent("two"), IViewControlled(generator, std::vector<std::uint32_t>{0}, this)
    {
    }
    void OnParameterChanged(std::uint32_t) override {}
    // The empty text of B is deliberate: it shows that a record without a value is written as its
    // title alone, with no colon after it.
    void CollectParamSnapshot(std::vector<ParamMessage>& entries) override
    {
        entries.push_back(Record("A", "1"));
        entries.push_back(Record("B", ""));
    }
    // Returns texts that differ from those of the value snapshot, so the built string reveals
    // which of the two snapshots was read, or that both were.
    void CollectParamTextSnapshot(std::vector<ParamMessage>& entries) override
    {
        entries.push_back(Record("A", "x"));
        entries.push_back(Record("B", "y"));
    }

private:
    static ParamMessage Record(const char* label, const char* text)
    {
        ParamMessage message;
        message.title = label;
        message.text = text;
        return message;
    }
};

class TooltipTest : public WidgetFixture
{
protected:
    MessageManager* Manager() { return Widget<MessageManager>("Message Manager"); }

    // A message manager bound to a request and an answer parameter, over a
    // "drive" text bound to parameter 9; null when the build failed.
    MessageManagerControlled* BuildBoundOverlayOverDrive()
    {
        // The order of the two multiple_params entries gives them their roles: parameter 1
        // receives the id of the hovered parameter and parameter 2 brings back the text for it.
        mBuilder->mParameters[1] = WidgetParam{"Request"};
        mBuilder->mParameters[2] = WidgetParam{"Answer"};
        mBuilder->mParameters[9] = WidgetParam{"Drive", {}, 0.25f, 0.0f, "25 %"};
        // A failed expectation does not leave this helper, so callers have to check the returned
        // pointer before they use it.
        EXPECT_TRUE(Build(R"(
            <messagemanager x="0" y="380" w="600" h="20" fontsize="12" popup-active="0">
              <multiple_params param="1"/><multiple_params param="2"/>
            </messagemanager>
            <paramtext title="drive" param="9" x="0" y="0" w="80" h="20"/>)"))
            << mBuilder->GetLastError();
        return Widget<MessageManagerControlled>("Message Manager");
    }
};

TEST_F(TooltipTest, ParameterTextFollowsTheDescriptionModeAndThePopup)
{
    struct Case
    {
        int mode;
        bool popup;
        bool controlled;
        const char* expected;
    };
    // Mode 0 reads the value snapshot, mode 1 the text snapshot, and mode 2 puts the texts in
    // brackets behind the values. An active popup reduces mode 0 to the titles, "A, B". A bound
    // manager in mode 2 gets the texts alone, "x, y", with neither titles nor values.
    const Case cases[] = {
        {0, false, false, "A: 1, B"},        {0, true, false, "A, B"}, {1, false, false, "A: x, B: y"},
        {2, false, false, "A: 1, B [x, y]"}, {2, false, true, "x, y"},
    };
    mBuilder->mParameters[0] = WidgetParam{"any"};
    TwoRecordControl control(mBuilder.get());
    std::vector<ParamMessage> scratch;
    // The scratch vector is shared by all the cases on purpose: records left over from one call
    // would turn up in the next string, for example as a second "A: 1".
    for (const Case& c : cases)
    {
        std::unique_ptr<MessageManager> manager =
            c.controlled ? std::make_unique<MessageManagerControlled>("m", mBuilder.get(),
                                                                      std::vector<std::uint32_t>{0})
                         : std::make_unique<MessageManager>("m");
        manager->SetDescriptionMode(c.mode);
        manager->SetPopupActive(c.popup);
        EXPECT_EQ(ParamTooltipManager::BuildText(control, *manager, scratch), c.expected)
            << "mode " << c.mode << " popup " << c.popup << " controlled " << c.controlled;
    }
}

TEST_F(TooltipTest, MessageManagerAfterATextTooltipIsRefused)
{
    // The text tooltip comes first, so the message manager is the element that finds the conflict
    // and makes the build fail.
    EXPECT_FALSE(Build(R"(<text_tooltip/><messagemanager x="0" y="380" w="600" h="20"/>)"));
    // Searches for the sentence instead of comparing the whole error, which leaves room for other
    // text around it.
    EXPECT_NE(mBuilder->GetLastError().find("Can't have both \"text_tooltip\" and \"messagemanager\"."),
              std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(TooltipTest, MessageManagerWithAnUnknownParentIsRefused)
{
    // The parent is looked up by title while the element is built, so a title that no component
    // has ends the build with an error that names both the title and the element.
    EXPECT_FALSE(Build(R"(<messagemanager parent="nowhere" x="0" y="0" w="100" h="20"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("Couldn't find component nowhere (parent of messagemanager)"),
              std::string::npos)
        << mBuilder->GetLastError();
}

TEST_F(TooltipTest, OnlyComponentsWithATooltipTextAreRegisteredAndHoverShowsTheirText)
{
    ASSERT_TRUE(Build(R"(
        <messagemanager x="0" y="380" w="600" h="20" fontsize="12"/>
        <smartcomponent title="tipped" x="0" y="0" w="50" h="50" tooltip="Opens the sample browser"/>
        <smartcomponent title="plain" x="60" y="0" w="50" h="50"/>)"))
        << mBuilder->GetLastError();
    auto& shared = mBuilder->GetShared();
    // One messagemanager element provides both managers, even though this interface has no bound
    // control.
    ASSERT_NE(shared.mTextTooltipManager, nullptr);
    ASSERT_NE(shared.mParamTooltipManager, nullptr);
    EXPECT_TRUE(shared.mTextTooltipManager->HasEntry(Component("tipped")));
    EXPECT_FALSE(shared.mTextTooltipManager->HasEntry(Component("plain")));

    MessageManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    // No parent is named in the XML, so the line is laid out against the root.
    EXPECT_EQ(manager->GetAnchor(), mRoot.get());
    // The handler is called directly and nothing is pumped before the checks: the line has to show
    // the text within mouseEnter itself, not at the next refresh.
    Component("tipped")->mouseEnter(MouseAt(*Component("tipped"), 5, 5));
    EXPECT_TRUE(manager->GetNotificationLine().isVisible());
    EXPECT_EQ(manager->GetNotificationLine().GetText(), "Opens the sample browser");
    Component("tipped")->mouseExit(MouseAt(*Component("tipped"), 5, 5));
    EXPECT_FALSE(manager->GetNotificationLine().isVisible());
    // Hiding alone is not enough; the text is cleared too, so the old one cannot reappear when the
    // line is next made visible.
    EXPECT_EQ(manager->GetNotificationLine().GetText(), "");

    // A hover the manager holds no entry for shows nothing and says so.
    declarativeui_test::LogCapture log;
    // Goes to the manager directly, because the aim is a component it has no entry for.
    shared.mTextTooltipManager->MouseEntered(Component("plain"), MouseAt(*Component("plain"), 5, 5));
    // Comparing the whole vector demands exactly one error, and the location in front of the
    // message counts as part of its text.
    EXPECT_EQ(log.Messages("gui", "error"),
              std::vector<std::string>{
                  "Tooltip:186 [ timerCallback ] Component plain not found in map, should never happen"});
    EXPECT_FALSE(manager->GetNotificationLine().isVisible());
    shared.mTextTooltipManager->RestartTimer(50);
}

TEST_F(TooltipTest, BoundWidgetShowsLabelAndValueAndADeletedWidgetLeavesNoEntry)
{
    mBuilder->mParameters[5] = WidgetParam{"Cutoff", {}, 0.5f, 0.0f, "1.2 kHz"};
    // The popup is switched off so that the line carries the value: with an active popup the text
    // would be the title alone, as the "A, B" case above shows. The third element is bound to the
    // same parameter and differs by param-tooltip="0", so that attribute alone keeps it from being
    // registered.
    ASSERT_TRUE(Build(R"(
        <messagemanager x="0" y="380" w="600" h="20" fontsize="12" popup-active="0"/>
        <paramtext title="cutoff" param="5" x="0" y="0" w="80" h="20"/>
        <paramtext title="silent" param="5" param-tooltip="0" x="0" y="30" w="80" h="20"/>)"))
        << mBuilder->GetLastError();
    auto* display = Widget<ParamTextDisplay>("cutoff");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetText(), "1.2 kHz");
    ParamTooltipManager* tips = mBuilder->GetShared().mParamTooltipManager;
    EXPECT_TRUE(tips->HasEntry(display));
    EXPECT_FALSE(tips->HasEntry(Component("silent")));

    display->mouseEnter(MouseAt(*display, 3, 3));
    EXPECT_EQ(Manager()->GetNotificationLine().GetText(), "Cutoff: 1.2 kHz");

    // The 50 ms refresh picks up a new value while the mouse stays.
    mBuilder->mParameters[5].valueText = "2.4 kHz";
    // Nothing calls Notify for parameter 5, so the new text can arrive only because the manager
    // reads the parameter again at its tick.
    EXPECT_TRUE(PumpUntil([&] { return Manager()->GetNotificationLine().GetText() == "Cutoff: 2.4 kHz"; }))
        << Manager()->GetNotificationLine().GetText();

    const std::size_t before = tips->GetEntryCount();
    // Detaching hands over ownership, and the reset after it destroys the widget while it is still
    // the hovered one. From there on display dangles, so the checks below ask the manager for its
    // count and its current component and never use that pointer.
    std::unique_ptr<SmartComponent> gone = mRoot->DetachComponent("cutoff");
    gone.reset();
    EXPECT_EQ(tips->GetEntryCount(), before - 1);
    EXPECT_EQ(tips->GetCurrent(), nullptr);
    Pump(120); // the refresh timer must not reach the dead widget
}

TEST_F(TooltipTest, TimedNotificationOutlivesOrdinaryTextsUntilItsInterval)
{
    ASSERT_TRUE(Build(R"(<messagemanager x="0" y="380" w="600" h="20" fontsize="12"/>)"))
        << mBuilder->GetLastError();
    MessageManager* manager = Manager();
    manager->ShowTimedNotification("Preset saved", 60);
    // An ordinary text sent while the timed one is running is dropped, not queued: once the 60 ms
    // are over the line hides and is empty, and "Volume: 3 dB" does not come up late.
    manager->ShowNotificationText("Volume: 3 dB");
    EXPECT_EQ(manager->GetNotificationLine().GetText(), "Preset saved");
    EXPECT_TRUE(PumpUntil([&] { return !manager->GetNotificationLine().isVisible(); }));
    EXPECT_EQ(manager->GetNotificationLine().GetText(), "");
}

TEST_F(TooltipTest, NotificationLineScalesWithTheAnchorWidthOnlyForANewText)
{
    ASSERT_TRUE(Build(R"(<messagemanager x="10" y="300" w="200" h="20" fontsize="12"/>)"))
        << mBuilder->GetLastError();
    MessageManager* manager = Manager();
    manager->ShowNotificationText("first");
    const juce::Rectangle<int> first = manager->GetNotificationLine().getBounds();
    const float firstHeight = manager->GetNotificationLine().GetFont().getHeight();
    // Doubles the width and leaves the height at 400, so a factor taken from the height would show
    // up as unchanged bounds below.
    mRoot->setSize(1200, 400);
    // A text that is already shown does not trigger a new layout, so the bounds keep the old scale
    // until a different text arrives.
    manager->ShowNotificationText("first");
    EXPECT_EQ(manager->GetNotificationLine().getBounds(), first);
    manager->ShowNotificationText("second");
    EXPECT_NEAR(manager->GetNotificationLine().GetFont().getHeight(), 2.0f * firstHeight, 0.01f);
    // The bounds are whole pixels, and scaling a rounded number can differ by one from rounding
    // the scaled number; hence the tolerance of 1 here and in the checks below.
    EXPECT_NEAR(manager->GetNotificationLine().getWidth(), 2 * first.getWidth(), 1);
    // The whole of the manager's bounds scales, its place too.
    EXPECT_NEAR(manager->GetNotificationLine().getX(), 2 * first.getX(), 1);
    EXPECT_NEAR(manager->GetNotificationLine().getY(), 2 * first.getY(), 1);
    EXPECT_NEAR(manager->GetNotificationLine().getHeight(), 2 * first.getHeight(), 1);
}

TEST_F(TooltipTest, PopupShowsThePrimaryMessageWithItsColourAndSizesToTheText)
{
    ASSERT_TRUE(
        Build(R"(<messagemanager x="0" y="380" w="600" h="20" fontsize="12" popup-text-color="FF00FF00"/>)"))
        << mBuilder->GetLastError();
    MessageManager* manager = Manager();
    manager->SetShowParamDetails(false);
    std::vector<ParamMessage> messages(2);
    messages[0].text = "first";
    messages[1].text = "second";
    // A record whose spare field is set counts as primary and is shown instead of the first one;
    // its kind field carries the text colour as ARGB bits. The cast only reinterprets those bits,
    // since an opaque colour is above the largest positive 32-bit signed number.
    messages[1].spare = 1;
    messages[1].kind = static_cast<std::int32_t>(0xFFFF0000u);

    // The popup needs a target before it takes a message. The same call is repeated after the
    // target is set, so the target is the only difference between the two results.
    manager->ShowPopupMessages(messages);
    EXPECT_EQ(manager->GetPopup().GetText(), "") << "no target: nothing shown";

    manager->SetPopupTargetSet(true);
    manager->ShowPopupMessages(messages);
    auto& popup = manager->GetPopup();
    EXPECT_EQ(popup.GetText(), "second");
    EXPECT_EQ(popup.GetTextColour(), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(popup.getHeight(), static_cast<int>(1.5f * popup.GetFont().getHeight()))
        << "one and a half font heights";
    const float h = static_cast<float>(popup.getHeight());
    const float textWidth = std::ceil(popup.GetScaledFont().getStringWidthFloat("second"));
    // The bubble is at least two heights wide, otherwise as wide as the text plus 0.7 of a height,
    // and the arrow adds a third of a height. With a height of 18 and a text of 40 that is max(36,
    // 52.6) + 6 = 58.6, cut to 58. The cut must come after the sum; cutting the parts first could
    // lose a pixel.
    EXPECT_EQ(popup.getWidth(), static_cast<int>(std::max(2.0f * h, 0.7f * h + textWidth) + h / 3.0f));
    EXPECT_FLOAT_EQ(popup.GetArrowLength(), h / 3.0f);
    EXPECT_FLOAT_EQ(popup.GetCornerSize(), 0.15f * h);

    // Transparent white: the popup's own colour; without primaries the first.
    messages[1].spare = 0;
    // With no primary record left the first one is chosen, and its unset colour makes the popup
    // use popup-text-color from the XML. The red of the record shown before must not remain.
    messages[0].kind = static_cast<std::int32_t>(MessageManager::kUnsetMessageColour);
    manager->ShowPopupMessages(messages);
    EXPECT_EQ(popup.GetText(), "first");
    EXPECT_EQ(popup.GetTextColour(), juce::Colour(0xFF00FF00u));

    manager->SetShowParamDetails(true);
    // The details are written as the display name, a colon and the value, in brackets after the
    // text.
    messages[0].value = "0.500000";
    messages[0].displayName = "Cutoff";
    manager->ShowPopupMessages(messages);
    EXPECT_EQ(popup.GetText(), "first [Cutoff:0.500000]");
    manager->HideDisplays();
}

// What the popup shows for one record, case by case: either popup flag
// alone lets it show; the parameter details follow the text only when the
// record has a value; a narrow text still gets a bubble two heights wide
// plus the arrow; an empty list changes nothing.
TEST_F(TooltipTest, PopupFlagsDetailsAndTheNarrowestBubble)
{
    struct Case
    {
        const char* what;
        bool popups;
        bool textPopups;
        bool details;
        std::size_t records;
        const char* value;
        const char* shown;
    };
    // Each of the first two rows turns on one flag and leaves the other off, so a popup that
    // needed both would fail. The third and fourth differ only in the value: the details stay out
    // when it is empty, even though the display name is set.
    const Case cases[] = {
        {"parameter popups alone", true, false, false, 1, "", "i"},
        {"text popups alone", false, true, false, 1, "", "i"},
        {"details without a value", true, false, true, 1, "", "i"},
        {"details with a value", true, false, true, 1, "0.5", "i [Cutoff:0.5]"},
        {"an empty list", true, false, false, 0, "", ""},
    };
    ASSERT_TRUE(Build(R"(<messagemanager x="0" y="380" w="600" h="20" fontsize="12"/>)"))
        << mBuilder->GetLastError();
    MessageManager* manager = Manager();
    auto& popup = manager->GetPopup();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Emptied before each case, because an "i" left from the previous one would hide a message
        // that was not shown, and the empty list is expected to leave exactly this empty text.
        popup.SetText("");
        manager->SetPopupActive(c.popups);
        manager->SetTextPopupActive(c.textPopups);
        manager->SetShowParamDetails(c.details);
        manager->SetPopupTargetSet(true);
        // Zero records give an empty vector, so the loop below does nothing and the manager
        // receives an empty list.
        std::vector<ParamMessage> messages(c.records);
        for (ParamMessage& message : messages)
        {
            message.text = "i";
            message.value = c.value;
            message.displayName = "Cutoff";
        }
        manager->ShowPopupMessages(messages);
        EXPECT_EQ(popup.GetText(), c.shown);
        if (std::string(c.shown) == "i")
        {
            const float h = static_cast<float>(popup.getHeight());
            // Makes sure the least width is what gets tested. With a height of 18 the text has to
            // stay below 36 - 12.6 = 23.4 pixels; the bubble is then 36 + 6 = 42 wide.
            ASSERT_LT(0.7f * h + std::ceil(popup.GetScaledFont().getStringWidthFloat("i")), 2.0f * h)
                << "the text is narrower than the bubble's least width";
            EXPECT_EQ(popup.getWidth(), static_cast<int>(2.0f * h + h / 3.0f));
        }
        manager->HideDisplays();
    }
}

// Without popup colours of its own the bubble is black and writes in the
// manager's text colour; a record without a colour of its own (transparent
// white, or 0 as records start) writes in that colour too.
TEST_F(TooltipTest, PopupColoursFallBackToBlackAndTheManagersTextColour)
{
    ASSERT_TRUE(
        Build(R"(<messagemanager x="0" y="380" w="600" h="20" fontsize="12" text-color="FF112233"/>)"))
        << mBuilder->GetLastError();
    MessageManager* manager = Manager();
    auto& popup = manager->GetPopup();
    EXPECT_EQ(popup.GetBackgroundColour(), juce::Colour(0xFF000000u));
    // The popup's own colour is the fallback and stays the same from record to record, while
    // GetTextColour, read in the loop, is the colour chosen for the message just shown.
    EXPECT_EQ(popup.GetOwnTextColour(), juce::Colour(0xFF112233u));
    struct Case
    {
        std::uint32_t recordColour;
        std::uint32_t shownColour;
    };
    // The first two rows are the two ways of having no colour; the last shows that a real colour
    // in the record wins over the fallback.
    const Case cases[] = {
        {MessageManager::kUnsetMessageColour, 0xFF112233u},
        {0u, 0xFF112233u},
        {0xFF00FF00u, 0xFF00FF00u},
    };
    // Set once for all the cases, so the target has to survive HideDisplays at the end of each
    // round, or the second record would not be shown.
    manager->SetPopupTargetSet(true);
    for (const Case& c : cases)
    {
        popup.SetText("");
        std::vector<ParamMessage> messages(1);
        messages[0].text = "hello";
        messages[0].kind = static_cast<std::int32_t>(c.recordColour);
        manager->ShowPopupMessages(messages);
        EXPECT_EQ(popup.GetTextColour(), juce::Colour(c.shownColour)) << std::hex << c.recordColour;
        manager->HideDisplays();
    }
}

// With text popups on, hovering a tipped component aims the popup at it and
// the refresh opens it with the tooltip text in the popup colour once the
// popup's delay is over; hovering something unregistered drops the target.
TEST_F(TooltipTest, TextTooltipOpensThePopupAfterItsDelay)
{
    ASSERT_TRUE(Build(R"(
        <messagemanager x="0" y="380" w="600" h="20" fontsize="12" popup-active="0" text-popup-active="1"
                        popup-text-color="FF00FF00"/>
        <smartcomponent title="tipped" x="0" y="0" w="50" h="50" tooltip="Loop start"/>
        <smartcomponent title="plain" x="60" y="0" w="50" h="50"/>)"))
        << mBuilder->GetLastError();
    MessageManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    manager->SetShowParamDetails(false);
    auto& popup = manager->GetPopup();
    SmartComponent* tipped = Component("tipped");
    // The popup opens only for a display that is on the screen, so the root needs a window before
    // the pointer arrives.
    mRoot->addToDesktop(0);
    tipped->mouseEnter(MouseAt(*tipped, 5, 5));
    // Aiming happens within mouseEnter, and so does the notification line; only the window waits
    // for the delay.
    EXPECT_TRUE(manager->IsPopupTargetSet());
    EXPECT_EQ(manager->GetNotificationLine().GetText(), "Loop start");
    EXPECT_FALSE(popup.isOnDesktop()) << "not before the popup's delay";
    // Two timers have to play together here: the delay must run out and a refresh tick must follow
    // it. Pumping until the window appears avoids relying on a fixed time.
    ASSERT_TRUE(PumpUntil([&] { return popup.isOnDesktop(); }));
    EXPECT_EQ(popup.GetText(), "Loop start");
    EXPECT_EQ(popup.GetTextColour(), juce::Colour(0xFF00FF00u));

    tipped->mouseExit(MouseAt(*tipped, 5, 5));
    // Leaving closes the window at once, without a pump, unlike opening it.
    EXPECT_FALSE(popup.isOnDesktop());
    auto* texts = mBuilder->GetShared().mTextTooltipManager;
    // The target is checked after entering a component that has no entry, so that the popup cannot
    // stay aimed at the component hovered before.
    texts->MouseEntered(Component("plain"), MouseAt(*Component("plain"), 5, 5));
    EXPECT_FALSE(manager->IsPopupTargetSet());
    texts->RestartTimer(50);
    mRoot->removeFromDesktop();
}

// A bound control with a tooltip text of its own keeps the bubble of that
// text when the parameter tooltips have a popup too but not for it, in
// whichever order the two managers hear the pointer come.
TEST_F(TooltipTest, ABoundControlsOwnTooltipKeepsItsBubbleWhateverManagerHearsItFirst)
{
    mBuilder->mParameters[5] = WidgetParam{"A/B", {}, 0.0f, 0.0f, "A"};
    ASSERT_TRUE(Build(R"(
        <messagemanager x="0" y="380" w="600" h="20" fontsize="12" popup-active="1" text-popup-active="1"/>
        <paramtext title="switch" param="5" x="0" y="0" w="80" h="20" tooltip="Compare"/>
        <paramtext title="value" param="5" x="0" y="30" w="80" h="20"/>)"))
        << mBuilder->GetLastError();
    MessageManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    ParamTooltipManager* params = mBuilder->GetShared().mParamTooltipManager;
    TextTooltipManager* texts = mBuilder->GetShared().mTextTooltipManager;
    SmartComponent* tipped = Component("switch");
    // Both registrations are required for the test to mean anything: with only one manager knowing
    // the control there would be no conflict over the popup target.
    ASSERT_TRUE(params->HasEntry(tipped));
    ASSERT_TRUE(texts->HasEntry(tipped));
    const juce::MouseEvent at = MouseAt(*tipped, 5, 5);
    for (const bool textFirst : {true, false})
    {
        SCOPED_TRACE(textFirst ? "the text tooltips first" : "the parameter tooltips first");
        // Cleared before each round, so that a target left by the first order cannot make the
        // second one pass.
        manager->SetPopupTargetSet(false);
        if (textFirst)
            texts->MouseEntered(tipped, at);
        // On its own this call drops the target when the parameter has no popup, as the "value"
        // control below shows. For a control with a tooltip text it must neither clear a target
        // set before it nor keep the text manager from setting one after it.
        params->MouseEntered(tipped, at);
        if (!textFirst)
            texts->MouseEntered(tipped, at);
        EXPECT_TRUE(manager->IsPopupTargetSet());
        texts->RestartTimer(50);
        params->RestartTimer(50);
    }
    // A bound control without a text of its own and without a popup of its
    // parameter opens no bubble.
    manager->SetPopupTargetSet(true);
    params->MouseEntered(Component("value"), MouseAt(*Component("value"), 5, 5));
    EXPECT_FALSE(manager->IsPopupTargetSet());
    params->RestartTimer(50);
}

// A display that is not on the screen keeps the popup off it, however long
// the pointer rests: the popup takes the text, nothing shows.
TEST_F(TooltipTest, TextTooltipOfADisplayOffTheScreenOpensNoPopup)
{
    ASSERT_TRUE(Build(R"(
        <messagemanager x="0" y="380" w="600" h="20" fontsize="12" popup-active="0" text-popup-active="1"/>
        <smartcomponent title="tipped" x="0" y="0" w="50" h="50" tooltip="Loop start"/>)"))
        << mBuilder->GetLastError();
    MessageManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    manager->SetShowParamDetails(false);
    auto& popup = manager->GetPopup();
    SmartComponent* tipped = Component("tipped");
    // Guards the premise: the root gets no window in this test, in contrast to the one where the
    // popup opens.
    ASSERT_FALSE(mRoot->isOnDesktop());
    tipped->mouseEnter(MouseAt(*tipped, 5, 5));
    // The popup counts its delay on its own timer, so a stopped timer means the delay no longer
    // holds the window back and only the missing screen can.
    ASSERT_TRUE(PumpUntil([&] { return !popup.isTimerRunning(); }));
    // The refresh after the popup's delay, which would open it.
    mBuilder->GetShared().mTextTooltipManager->timerCallback();
    // That the text arrived shows the message did reach the popup; without this check a hover that
    // did nothing at all would pass too.
    EXPECT_EQ(popup.GetText(), "Loop start");
    EXPECT_FALSE(popup.isOnDesktop());
    tipped->mouseExit(MouseAt(*tipped, 5, 5));
}

TEST_F(TooltipTest, PopupsAreOffWhenBothPopupFlagsAre)
{
    ASSERT_TRUE(
        Build(R"(<messagemanager x="0" y="380" w="600" h="20" popup-active="0" text-popup-active="0"/>)"))
        << mBuilder->GetLastError();
    MessageManager* manager = Manager();
    // With a target and a non-empty message in place, the two flags are the only thing left that
    // can keep the popup closed.
    manager->SetPopupTargetSet(true);
    std::vector<ParamMessage> messages(1);
    messages[0].text = "hello";
    manager->ShowPopupMessages(messages);
    EXPECT_FALSE(manager->GetPopup().isOnDesktop());
    // The flags stop the message before the popup takes its text, unlike a display off the screen,
    // where the text is taken and only the window stays away.
    EXPECT_EQ(manager->GetPopup().GetText(), "");
}

TEST_F(TooltipTest, BoundManagerAsksForTheHoveredParameterAndCompletesAnAnswerEndingWithAt)
{
    auto* manager = BuildBoundOverlayOverDrive();
    ASSERT_NE(manager, nullptr);
    Component("drive")->mouseEnter(MouseAt(*Component("drive"), 3, 3));
    EXPECT_EQ(manager->GetHoveredParamId(), 9);
    // The placeholder that stands until an answer for the new parameter arrives.
    EXPECT_EQ(manager->GetHoveredDescription(), "waitingforengine");
    // The id travels as the plain value of the request parameter and is written at a refresh tick,
    // not within mouseEnter, so the loop has to run first.
    EXPECT_TRUE(PumpUntil([&] { return mBuilder->mParameters[1].value == 9.0f; }))
        << "the request carries the hovered id";
    Pump(120); // more refresh ticks
    // The value alone could not show a repeated write, as it would stay 9; the log has a line for
    // each write. The 120 ms before leave room for two ticks of 50 ms.
    EXPECT_EQ(std::count(mBuilder->mLog.begin(), mBuilder->mLog.end(), "set 1 9.000"), 1)
        << "written once, not at every tick";

    // The answer comes as the text of parameter 2, and the manager takes it when it is notified. A
    // trailing @ marks it as open: the next ordinary text takes the place of the @ after a comma,
    // so "Adds harmonics@" and "25 %" become "Adds harmonics, 25 %".
    mBuilder->mParameters[2].valueText = "Adds harmonics@";
    mBuilder->Notify(2);
    EXPECT_EQ(manager->GetHoveredDescription(), "Adds harmonics@");
    manager->ShowNotificationText("25 %");
    // The completed text replaces the stored description as well, not just what the line displays.
    EXPECT_EQ(manager->GetHoveredDescription(), "Adds harmonics, 25 %");
    EXPECT_EQ(manager->GetNotificationLine().GetText(), "Adds harmonics, 25 %");

    Component("drive")->mouseExit(MouseAt(*Component("drive"), 3, 3));
    // -1 means that no parameter is hovered.
    EXPECT_EQ(manager->GetHoveredParamId(), -1);
    EXPECT_FALSE(manager->GetNotificationLine().isVisible());
}

// Over a complete answer an ordinary text is dropped in mode 0, shown alone
// in mode 1 and added to the answer in mode 2.
TEST_F(TooltipTest, TheDescriptionModeDecidesWhatATextDoesOverAnAnswer)
{
    auto* manager = BuildBoundOverlayOverDrive();
    ASSERT_NE(manager, nullptr);
    Component("drive")->mouseEnter(MouseAt(*Component("drive"), 3, 3));
    // Without an @ at its end the answer is complete, so it is shown behind the label of the
    // hovered parameter and the mode decides about further texts.
    mBuilder->mParameters[2].valueText = "Adds harmonics";
    mBuilder->Notify(2);
    const std::string answer = manager->GetHoveredLabel() + ": Adds harmonics";
    struct Case
    {
        int mode;
        const char* text;
        std::string line;
    };
    // All rows run within one hover, so the stored answer must outlive the text shown alone in
    // mode 1, or the mode 2 row after it could not show it again. An empty text adds nothing in
    // mode 2, not even a pair of empty brackets.
    const Case cases[] = {
        {0, "25 %", answer},
        {1, "25 %", "25 %"},
        {2, "25 %", answer + " [25 %]"},
        {2, "", answer},
    };
    for (const Case& c : cases)
    {
        manager->SetDescriptionMode(c.mode);
        // Nothing pumps the loop between this call and the check, so no refresh tick can write
        // another text to the line in between.
        manager->ShowNotificationText(c.text);
        EXPECT_EQ(manager->GetNotificationLine().GetText(), c.line)
            << "mode " << c.mode << ", text " << c.text;
    }
    Component("drive")->mouseExit(MouseAt(*Component("drive"), 3, 3));
}

TEST_F(TooltipTest, BoundManagerAsksAgainWhenTheMouseComesBackToTheSameParameter)
{
    auto* manager = BuildBoundOverlayOverDrive();
    ASSERT_NE(manager, nullptr);
    // Counts writes instead of reading parameter 1, because that parameter still holds 9 from the
    // first visit and could not show that a second request went out.
    const auto requests = [&]
    { return std::count(mBuilder->mLog.begin(), mBuilder->mLog.end(), "set 1 9.000"); };
    Component("drive")->mouseEnter(MouseAt(*Component("drive"), 3, 3));
    // The first request has to be out before the mouse leaves; otherwise a single late write could
    // not be told from a missing second one.
    ASSERT_TRUE(PumpUntil([&] { return requests() == 1; }));
    Component("drive")->mouseExit(MouseAt(*Component("drive"), 3, 3));

    // Back on the same control: the answer was forgotten on leaving, so the
    // request must go out again or "waitingforengine" would stay for good.
    Component("drive")->mouseEnter(MouseAt(*Component("drive"), 3, 3));
    EXPECT_EQ(manager->GetHoveredDescription(), "waitingforengine");
    EXPECT_TRUE(PumpUntil([&] { return requests() == 2; })) << "the request is written again";
    mBuilder->mParameters[2].valueText = "Adds harmonics";
    mBuilder->Notify(2);
    EXPECT_EQ(manager->GetHoveredDescription(), "Adds harmonics");
}

TEST_F(TooltipTest, BubbleHidesAfterTheMouseLeftUnlessItWasClicked)
{
    ASSERT_TRUE(Build(R"(<text_tooltip/>
        <smartcomponent title="tipped" x="0" y="0" w="50" h="50" tooltip="Loop start"/>)"))
        << mBuilder->GetLastError();
    auto* manager = mBuilder->GetShared().mTextTooltipManager;
    // The manager hands out its display through a general type; the cast gives null if the display
    // is not the bubble that this test needs.
    auto* bubble = dynamic_cast<Tooltip*>(manager->GetDisplay());
    ASSERT_NE(bubble, nullptr);
    SmartComponent* tipped = Component("tipped");
    mRoot->addToDesktop(0);
    tipped->mouseEnter(MouseAt(*tipped, 5, 5));
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_GT(bubble->GetLayout().getWidth(), 0.0f);

    tipped->mouseExit(MouseAt(*tipped, 5, 5));
    // Comes after the exit, when the hide is already wanted, so the click has to cancel a hide
    // that is under way. The pump after it must last longer than the hide delay for the check to
    // prove anything.
    bubble->mouseDown(MouseAt(*bubble, 1, 1));
    Pump(250);
    EXPECT_TRUE(bubble->isVisible()) << "a click on the bubble keeps it";

    // A new visit ends the hold that the click put on the bubble, so leaving hides it again.
    tipped->mouseEnter(MouseAt(*tipped, 5, 5));
    tipped->mouseExit(MouseAt(*tipped, 5, 5));
    EXPECT_TRUE(PumpUntil([&] { return !bubble->isVisible(); }));
    // The bubble can count as invisible while its fade is still running. The animator belongs to
    // the desktop object shared by the whole process, so the test waits until it has let go of the
    // bubble before the interface is torn down.
    EXPECT_TRUE(PumpUntil([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating(bubble); }))
        << "the fade ends";
    mRoot->removeFromDesktop();
}

// The mouse going from one tipped component to the next, or back onto the
// one it just left, wants the bubble again before the hide that leaving
// asked for has come: the bubble shows the new text and no hide is left
// pending to close it under the mouse.
TEST_F(TooltipTest, ABubbleWantedAgainBeforeItsHideStaysOpen)
{
    ASSERT_TRUE(Build(R"(<text_tooltip/>
        <smartcomponent title="start" x="0" y="0" w="50" h="50" tooltip="Loop start"/>
        <smartcomponent title="end" x="60" y="0" w="50" h="50" tooltip="Loop end"/>)"))
        << mBuilder->GetLastError();
    auto* bubble = dynamic_cast<Tooltip*>(mBuilder->GetShared().mTextTooltipManager->GetDisplay());
    ASSERT_NE(bubble, nullptr);
    SmartComponent* start = Component("start");
    SmartComponent* end = Component("end");
    mRoot->addToDesktop(0);
    // Both rows name the end component, and what makes them differ is where the mouse comes from:
    // the first goes from start to end, the second leaves end and enters end again.
    const struct
    {
        const char* mWhat;
        SmartComponent* mNext;
    } moves[] = {{"onto the next component", end}, {"back onto the same one", end}};
    SmartComponent* left = start;
    start->mouseEnter(MouseAt(*start, 5, 5));
    for (const auto& move : moves)
    {
        SCOPED_TRACE(move.mWhat);
        left->mouseExit(MouseAt(*left, 5, 5));
        // A hide time other than 0 means a hide is pending. It is required here, since the 0
        // checked after the next mouseEnter would otherwise hold without anything having been
        // cancelled. The loop is not pumped in between, so the hide cannot fire early.
        ASSERT_NE(bubble->GetHideTime(), 0u) << "leaving asks for a hide";
        move.mNext->mouseEnter(MouseAt(*move.mNext, 5, 5));
        EXPECT_EQ(bubble->GetHideTime(), 0u) << "a hide is left pending under the mouse";
        EXPECT_TRUE(bubble->isVisible());
        left = move.mNext;
    }
    // After the two moves left is the end component, the one the mouse is really on.
    left->mouseExit(MouseAt(*left, 5, 5));
    EXPECT_TRUE(PumpUntil([&] { return !bubble->isVisible(); })) << "leaving for good still hides it";
    EXPECT_TRUE(PumpUntil([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating(bubble); }))
        << "the fade ends";
    mRoot->removeFromDesktop();
}

// When something else takes over showing values (a controller keyboard's
// display), the GUI drops what it shows: the bubble goes, and the overlay
// forgets the hovered parameter so its next answer cannot bring it back.
TEST_F(TooltipTest, HidingAGuisTooltipsTakesTheBubbleAwayWhileTheMouseStays)
{
    namespace GuiTooltips = Velkaro::JuceVelkaroLib::GuiTooltips;
    ASSERT_TRUE(Build(R"(<text_tooltip/>
        <smartcomponent title="tipped" x="0" y="0" w="50" h="50" tooltip="Loop start"/>)"))
        << mBuilder->GetLastError();
    auto* bubble = dynamic_cast<Tooltip*>(mBuilder->GetShared().mTextTooltipManager->GetDisplay());
    ASSERT_NE(bubble, nullptr);
    mRoot->addToDesktop(0);
    Component("tipped")->mouseEnter(MouseAt(*Component("tipped"), 5, 5));
    ASSERT_TRUE(bubble->isVisible());
    // No mouseExit is sent, so this call is the only reason for the bubble to go.
    GuiTooltips::Hide(*mBuilder, GuiTooltips::kHideDelayMs);
    GuiTooltips::ReleaseOverlayParameter(*mBuilder); // no overlay: nothing to do
    ASSERT_TRUE(PumpUntil([&] { return !bubble->isVisible(); }));
    // Called by hand so that a tick surely runs after the hide; the component still counts as
    // hovered for the mouse, and the tick must not open the bubble again.
    mBuilder->GetShared().mTextTooltipManager->timerCallback(); // a refresh tick
    EXPECT_FALSE(bubble->isVisible()) << "no refresh brings it back while the mouse stays";
    EXPECT_TRUE(PumpUntil([&] { return !juce::Desktop::getInstance().getAnimator().isAnimating(bubble); }))
        << "the fade ends";
    mRoot->removeFromDesktop();
}

TEST_F(TooltipTest, HidingAGuisTooltipsMakesTheOverlayForgetTheHoveredParameter)
{
    namespace GuiTooltips = Velkaro::JuceVelkaroLib::GuiTooltips;
    auto* overlay = BuildBoundOverlayOverDrive();
    ASSERT_NE(overlay, nullptr);
    Component("drive")->mouseEnter(MouseAt(*Component("drive"), 3, 3));
    ASSERT_EQ(overlay->GetHoveredParamId(), 9);
    GuiTooltips::Hide(*mBuilder, GuiTooltips::kHideDelayMs);
    // Forgetting takes effect at once, while the line still waits for its delay, so the id is
    // checked directly and the line only after pumping.
    GuiTooltips::ReleaseOverlayParameter(*mBuilder);
    EXPECT_EQ(overlay->GetHoveredParamId(), -1);
    EXPECT_TRUE(PumpUntil([&] { return !overlay->GetNotificationLine().isVisible(); }))
        << "the line hides after the delay";
}

// A 100 x 30 bubble beside its anchor: at the anchor's popup position times
// the render scale when it has one; else 5 pixels right of the anchor,
// centred on its middle (in floats) plus the y offset, and 5 pixels left of
// it with the arrow on the right once it would pass the display's right edge
// (reaching the edge exactly still fits) or once it was flipped.
TEST_F(TooltipTest, TheBubbleSitsBesideItsAnchorAndFlipsAtTheScreensRightEdge)
{
    // A machine without a screen has no primary display; the expected positions depend on its
    // edges, so the test is skipped there.
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "no display here";
    const int right = display->userArea.getRight();
    const int top = display->totalArea.getY();
    constexpr int kUnset = SmartComponent::kPositionUnset;
    // The flipped field is the state before the update and flippedAfter the one expected from it.
    // The popup position counts from the anchor's top left corner, before scaling.
    struct Case
    {
        const char* what;
        juce::Rectangle<int> anchor;
        int popupX, popupY;
        float scale;
        bool flipped;
        juce::Rectangle<int> bounds;
        bool flippedAfter;
    };
    // Popup position: x is 100 + 10 * 2 = 120 and y is 200 + 20 * 2 = 240; the offsets do not
    // enter. Beside: x is 150 + 5 + 3 = 158, and y is 220.5 + 0.6 - 15 = 206.1, cut to 206, where
    // a middle rounded down to 220 would give 205. An anchor at right - 158 ends the bubble
    // exactly on the edge; one pixel further it flips to right - 157 - 5 - 2 - 100 = right - 264.
    // Flipped before: 100 - 107 = -7, not held at the screen's left edge.
    const Case cases[] = {
        {"popup position", {100, top + 200, 50, 41}, 10, 20, 2.0f, false, {120, top + 240, 100, 30}, false},
        {"beside", {100, top + 200, 50, 41}, kUnset, kUnset, 1.0f, false, {158, top + 206, 100, 30}, false},
        {"at the edge",
         {right - 158, top + 200, 50, 41},
         kUnset,
         kUnset,
         1.0f,
         false,
         {right - 100, top + 206, 100, 30},
         false},
        {"past the edge",
         {right - 157, top + 200, 50, 41},
         kUnset,
         kUnset,
         1.0f,
         false,
         {right - 264, top + 206, 100, 30},
         true},
        {"flipped before",
         {100, top + 200, 50, 41},
         kUnset,
         kUnset,
         1.0f,
         true,
         {-7, top + 206, 100, 30},
         true},
    };
    for (const Case& c : cases)
    {
        // The popup keeps working with a pointer to the context, so the context is declared first
        // and outlives it. A fresh popup for each case keeps a flip from carrying over.
        Velkaro::JuceVelkaroLib::DeclarativeUI::RenderContext context;
        context.scale = c.scale;
        TooltipComponent popup("popup");
        popup.SetRenderContext(&context);
        // The size must be set before UpdatePosition: the width decides whether the bubble passes
        // the edge and the height centres it.
        popup.setSize(100, 30);
        popup.SetAnchor(c.anchor);
        popup.SetTargetPopupPosition(c.popupX, c.popupY);
        // Left, right and y offsets; the y offset takes 220.5 to 221.1.
        popup.SetOffsets(-2.0f, 3.0f, 0.6f);
        popup.SetFlipped(c.flipped);
        popup.UpdatePosition();
        EXPECT_EQ(popup.getBounds(), c.bounds) << c.what;
        // The flag is both input and result: a bubble flipped once stays on the left, even where
        // the right side has room.
        EXPECT_EQ(popup.IsFlipped(), c.flippedAfter) << c.what;
    }
}

} // namespace
