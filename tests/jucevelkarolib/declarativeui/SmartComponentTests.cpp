/*
 * Checks SmartComponent through its public interface: layout, text, visibility, listeners, mouse
 * handling, signals and slots, painting and the attribute table. The fixture starts JUCE and holds
 * the journal; a test connects recorders to a component, calls toolkit entry points such as
 * setBounds or mouseDown directly, and compares the journal or the resulting state. Set-up calls
 * come before the recorders are connected, or the journal is cleared after them, so that only the
 * step under test leaves entries. Listeners are called in address order, which a test cannot
 * choose, so tests with several listeners either sort them or look only at the event part of an
 * entry.
 */
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/IRegisterSignalSlotListener.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "tests/jucevelkarolib/declarativeui/SmartComponentTestSupport.h"

namespace smartcomponent_test
{
namespace
{

using Velkaro::JuceVelkaroLib::VDrawable;

// Opaque colours written as ARGB, alpha first, so they compare directly with the getARGB values
// used below.
const juce::Colour kRed(0xFFFF0000u);
const juce::Colour kGreen(0xFF00FF00u);
const juce::Colour kBlue(0xFF0000FFu);

class SmartComponentTest : public ::testing::Test
{
protected:
    // GoogleTest calls this before it destroys the fixture's members, so the font singleton goes
    // while mJuce still keeps JUCE running, and no font state reaches the next test.
    void TearDown() override { CSingleton<Velkaro::JuceVelkaroLib::VFont>::DestroyInstance(); }

    // A parent with children a, b, c attached and in the toolkit tree.
    std::unique_ptr<SmartComponent> MakeFamily(std::vector<SmartComponent*>& children)
    {
        // The parent gets its size before anything is attached, because attaching stores each
        // child's place as fractions of that size. A child at (10, 10, 20, 20) in 200 × 100 is
        // stored as 0.05, 0.1, 0.1 and 0.2.
        auto parent = std::make_unique<SmartComponent>("panel");
        parent->setBounds(0, 0, 200, 100);
        for (const char* name : {"a", "b", "c"})
        {
            auto child = std::make_unique<SmartComponent>(name);
            child->setBounds(10, 10, 20, 20);
            // The toolkit tree takes a plain pointer and owns nothing; ownership passes to the
            // parent only with AttachComponent below.
            parent->addAndMakeVisible(child.get());
            // The pointer is saved before the move empties the unique_ptr. It stays usable only
            // while the parent, or whoever detaches the child, keeps it alive.
            children.push_back(child.get());
            parent->AttachComponent(std::move(child));
        }
        return parent;
    }

    // Declared first, so JUCE starts before the other members and stops after them. Each test gets
    // a new fixture object and with it an empty journal.
    juce::ScopedJuceInitialiser_GUI mJuce;
    Journal mJournal;
};

// ---------------------------------------------------------------- construction and layout

TEST_F(SmartComponentTest, FreshComponentHasItsDocumentedDefaults)
{
    SmartComponent component("knob");
    EXPECT_EQ(component.getName(), "knob");
    EXPECT_EQ(component.GetTitle(), "knob");
    EXPECT_EQ(component.GetResizeMode(), SmartComponent::kResizeRelative);
    EXPECT_TRUE(component.GetRequestedVisibility());
    EXPECT_TRUE(component.GetCheckBounds());
    EXPECT_TRUE(component.GetShouldSaveBounds());
    // 0.2509804 is 64 / 255, the same default that the attribute table reports further down.
    EXPECT_FLOAT_EQ(component.GetAlphaHitTestThreshold(), 0.2509804f);
    EXPECT_EQ(component.GetPopupPosition(), std::make_pair(2147483647, 2147483647));
    EXPECT_EQ(component.GetDisableColour().getARGB(), 0xD4555555u);
    // White with zero alpha is what a colour holds until it is set; the attribute table uses the
    // same value as its unset default.
    for (const juce::Colour* colour : {&component.GetBgDisableColour(), &component.GetForegroundColour(),
                                       &component.GetDisabledTextColour(), &component.GetEnabledTextColour(),
                                       &component.GetOpenGLOverlayColour()})
        EXPECT_EQ(colour->getARGB(), 0x00FFFFFFu);
    // Looked up in the palette instead of written as a number, so the check follows whatever
    // colour the palette gives.
    EXPECT_EQ(component.GetHoverColour(),
              CSingleton<Velkaro::JuceVelkaroLib::VColour>::GetInstance()->GetColour("sc-hover"));
}

// Puts one child of each resize mode under the same parent and resizes that parent, so the three
// rules can be compared side by side.
TEST_F(SmartComponentTest, ChildrenFollowTheirParentByResizeMode)
{
    // Declared before the parent so that it outlives it; the parent is given only its address.
    RenderContext context;
    context.scale = 2.0f;
    SmartComponent parent("panel");
    parent.SetRenderContext(&context);
    parent.setBounds(0, 0, 200, 100);

    auto relative = std::make_unique<SmartComponent>("relative");
    relative->setBounds(50, 25, 100, 50);
    auto fixed = std::make_unique<SmartComponent>("fixed");
    fixed->setBounds(5, 5, 10, 10);
    fixed->SetResizeMode(SmartComponent::kResizeFixed);
    auto scaled = std::make_unique<SmartComponent>("scaled");
    scaled->setBounds(10, 10, 20, 20);
    scaled->SetResizeMode(SmartComponent::kResizeScale);
    // The moves below empty the unique_ptrs, so plain pointers are kept for the later checks.
    SmartComponent* r = relative.get();
    SmartComponent* f = fixed.get();
    SmartComponent* s = scaled.get();
    for (auto* child : {r, f, s})
        parent.addAndMakeVisible(child);
    parent.AttachComponent(std::move(relative));
    parent.AttachComponent(std::move(fixed));
    parent.AttachComponent(std::move(scaled));

    // Attaching turned the bounds into fractions of 200 × 100: 50 / 200 and 25 / 100 give 0.25,
    // 100 / 200 and 50 / 100 give 0.5.
    const SmartComponent::AttachedComponentEntry* entry = parent.GetAttachedEntry(r);
    ASSERT_NE(entry, nullptr);
    EXPECT_DOUBLE_EQ(entry->relX, 0.25);
    EXPECT_DOUBLE_EQ(entry->relY, 0.25);
    EXPECT_DOUBLE_EQ(entry->relW, 0.5);
    EXPECT_DOUBLE_EQ(entry->relH, 0.5);
    EXPECT_EQ(parent.GetLastAttachedName(), "scaled");

    parent.setBounds(0, 0, 400, 200);
    // The fractions applied to 400 × 200: 0.25 × 400 = 100, 0.25 × 200 = 50, 0.5 × 400 = 200 and
    // 0.5 × 200 = 100.
    EXPECT_EQ(r->getBounds(), juce::Rectangle<int>(100, 50, 200, 100));
    // A fixed child ignores the parent's new size altogether.
    EXPECT_EQ(f->getBounds(), juce::Rectangle<int>(5, 5, 10, 10));
    // With a factor of 2 the original 10 and 20 become 20 and 40.
    EXPECT_EQ(s->getBounds(), juce::Rectangle<int>(20, 20, 40, 40));
    // Half a pixel rounds up.
    parent.setBounds(0, 0, 302, 150);
    // 0.25 × 302 = 75.5 becomes 76 and 0.25 × 150 = 37.5 becomes 38, while the size, 151 × 75,
    // comes out whole. The fractions are still those stored at attachment, so going through 400 ×
    // 200 first leaves no rounding behind.
    EXPECT_EQ(r->getBounds(), juce::Rectangle<int>(76, 38, 151, 75));
    parent.setBounds(0, 0, 400, 200);
    // The drawable takes the component's size.
    EXPECT_EQ(parent.GetHostBounds(), juce::Rectangle<int>(0, 0, 400, 200));
    parent.RemoveAllAttachedComponents();
}

// A parent of size 0 has no fractions to offer: dividing 5 by 0 would give infinity, which has no
// valid conversion to int. The child is expected to collapse to zero bounds and to stay there when
// the parent later gets a size.
TEST_F(SmartComponentTest, ChildAttachedToAnUnsizedParentGetsFiniteBounds)
{
    SmartComponent parent("panel");
    auto child = std::make_unique<SmartComponent>("child");
    child->setBounds(5, 5, 10, 10);
    SmartComponent* c = child.get();
    parent.addAndMakeVisible(c);
    parent.AttachComponent(std::move(child));
    parent.setBounds(0, 0, 100, 100);
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(0, 0, 0, 0));
}

// SetRotation takes degrees and the transform is checked only after UpdateChildBounds. The pivot
// (20, 10) is half of 40 × 20.
TEST_F(SmartComponentTest, RotationTurnsAboutTheCentreAndResetsToIdentity)
{
    SmartComponent component("dial");
    component.setBounds(0, 0, 40, 20);
    component.SetRotation(90.0f);
    component.UpdateChildBounds();
    const juce::AffineTransform expected =
        juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi, 20, 10);
    const juce::AffineTransform actual = component.getTransform();
    EXPECT_NEAR(actual.mat00, expected.mat00, 1e-5);
    EXPECT_NEAR(actual.mat01, expected.mat01, 1e-5);
    // The translation terms are about 30 and -10 where the rotation terms lie between -1 and 1, so
    // float error is larger here and the tolerance is ten times wider.
    EXPECT_NEAR(actual.mat02, expected.mat02, 1e-4);
    EXPECT_NEAR(actual.mat12, expected.mat12, 1e-4);
    component.SetRotation(0.0f);
    component.UpdateChildBounds();
    EXPECT_TRUE(component.getTransform().isIdentity());
}

// A hit leaves no "not found" line; a miss leaves exactly one. The 0 at the end of the message is
// the false passed as second argument.
TEST_F(SmartComponentTest, FindChildLogsOnlyAFruitlessTopLevelSearch)
{
    LogLines log("gui debug\n");
    std::vector<SmartComponent*> children;
    auto parent = MakeFamily(children);
    EXPECT_EQ(parent->FindChild("b", false, 0), children[1]);
    EXPECT_EQ(log.Count({"not found"}), 0u);
    EXPECT_EQ(parent->FindChild("zz", false, 0), nullptr);
    EXPECT_EQ(log.Count({"Child zz not found for component panel - recursive search : 0"}), 1u);
}

TEST_F(SmartComponentTest, DetachedChildLeavesTheOthersInOrderAndOutlivesTheParent)
{
    std::vector<SmartComponent*> children;
    auto parent = MakeFamily(children);
    // Ownership comes back to the caller here, which is why the child can outlive its parent
    // below.
    std::unique_ptr<SmartComponent> detached = parent->DetachComponent("b");
    EXPECT_EQ(detached.get(), children[1]);
    EXPECT_EQ(parent->GetAttachedComponent(0), children[0]);
    // The list closes up: "c" moves from index 2 to index 1, and index 2 then gives null instead
    // of failing. An unknown name also gives null.
    EXPECT_EQ(parent->GetAttachedComponent(1), children[2]);
    EXPECT_EQ(parent->GetAttachedComponent(2), nullptr);
    EXPECT_EQ(parent->DetachComponent("nobody"), nullptr);
    // If the parent still held the detached child in any list it owns, this would destroy it and
    // the name check below would read freed memory.
    parent.reset();
    EXPECT_EQ(detached->getName(), "b"); // still alive
}

// The position in the text comes from the arguments and the size from the component. The parent
// part is present only while the knob has a parent, so it disappears after the removal.
TEST_F(SmartComponentTest, DescriptionNamesComponentAndParent)
{
    SmartComponent panel("panel");
    panel.setBounds(0, 0, 400, 300);
    SmartComponent knob("knob");
    knob.setBounds(0, 0, 100, 20);
    panel.addChildComponent(knob);
    EXPECT_EQ(knob.GetDescription(3, 4), "Component knob (x:3,y:4)(w:100,h:20) Parent panel (w:400,h:300)");
    panel.removeChildComponent(&knob);
    EXPECT_EQ(knob.GetDescription(3, 4), "Component knob (x:3,y:4)(w:100,h:20)");
}

TEST_F(SmartComponentTest, AlphaReachesEveryChildOfTheList)
{
    std::vector<SmartComponent*> children;
    auto parent = MakeFamily(children);
    // The first argument carries the change on to the children. Reading back gives (255 − 127) /
    // 255, so the expected value is 128 / 255 and not 0.5.
    parent->SetAlpha(true, 0.5f);
    // 0.5 × 255 rounds to 128: the toolkit keeps 255 − 128 = 127.
    for (SmartComponent* c : {parent.get(), children[0], children[1], children[2]})
        EXPECT_FLOAT_EQ(c->getAlpha(), 128.0f / 255.0f);
}

// ---------------------------------------------------------------- text

TEST_F(SmartComponentTest, TextColourFillsTheDisabledOneOnlyOnce)
{
    SmartComponent component("label");
    // The disabled colour is still unset, so it takes the red as well. The second call finds it
    // set and changes the enabled colour only.
    component.SetTextColour(kRed);
    EXPECT_EQ(component.GetDisabledTextColour(), kRed);
    component.SetTextColour(kGreen);
    EXPECT_EQ(component.GetEnabledTextColour(), kGreen);
    EXPECT_EQ(component.GetDisabledTextColour(), kRed);
    EXPECT_EQ(component.GetTextColour(), kGreen);
}

TEST_F(SmartComponentTest, DisablingTheParentSwitchesTheChildTextColour)
{
    SmartComponent parent("panel");
    SmartComponent child("label");
    parent.addAndMakeVisible(child);
    child.SetTextColour(kGreen);
    child.SetDisabledTextColour(kRed);
    // The child's own enabled flag is not touched; it counts as disabled because its parent is,
    // and its text colour has to follow that inherited state both ways.
    parent.setEnabled(false);
    EXPECT_EQ(child.GetTextColour(), kRed);
    parent.setEnabled(true);
    EXPECT_EQ(child.GetTextColour(), kGreen);
    parent.removeChildComponent(&child);
}

TEST_F(SmartComponentTest, EnablementCycleKeepsATextColourSetOnlyOnTheDrawable)
{
    SmartComponent component("label");
    // Written through the table and not through SetTextColour, so the component's enabled text
    // colour stays unset. A cycle that copied the unset colour back on enabling would lose the
    // blue.
    component.GetAttributesMap().Get("text-color").setter(component, kBlue);
    component.setEnabled(false);
    component.setEnabled(true);
    EXPECT_EQ(component.GetTextColour(), kBlue);
}

// The second identical SetText must add no entry. One change fires the string signal first and the
// void one after it.
TEST_F(SmartComponentTest, SetTextSignalsOnlyChangesAndFitsTheWidth)
{
    RecordingSlots slots(mJournal);
    SmartComponent component("label");
    component.setBounds(0, 0, 10, 20);
    ASSERT_TRUE(Record(component, slots, "TextChanged"));
    ASSERT_TRUE(Record(component, slots, "TextChangedVoid"));
    component.SetFitWidthToText(true);
    component.SetText("hello");
    component.SetText("hello");
    EXPECT_EQ(mJournal, (Journal{"slot:TextTextChanged=hello", "slot:VoidTextChangedVoid"}));
    // The text is measured with one space on each side and rounded up, so a fraction of a pixel
    // never cuts the last letter.
    const int expected =
        static_cast<int>(std::ceil(component.GetScaledFont().getStringWidthFloat(" hello ")));
    EXPECT_EQ(component.getWidth(), expected);
}

// Switching either flag on clears the other, whichever was set first, so width and height are
// never both fitted to the text.
TEST_F(SmartComponentTest, FitFlagsExcludeEachOther)
{
    SmartComponent component("label");
    component.SetFitHeightToText(true);
    component.SetFitWidthToText(true);
    EXPECT_FALSE(component.GetFitHeightToText());
    component.SetFitHeightToText(true);
    EXPECT_FALSE(component.GetFitWidthToText());
}

// ---------------------------------------------------------------- visibility and listeners

TEST_F(SmartComponentTest, ShowAndHideFireTheirSignalsAndSwitchOnlyOnChange)
{
    RecordingSlots slots(mJournal);
    SmartComponent component("popup");
    // Done before the slots are connected, so this change leaves nothing in the journal.
    component.setVisible(true);
    for (const char* signal :
         {"IsVisible", "IsNotVisible", "VisibilityChanged", "SwitchToVisible", "SwitchToNotVisible"})
        ASSERT_TRUE(Record(component, slots, signal)) << signal;
    // The component is visible already: the state signals fire all the same, but no switch signal
    // follows.
    component.Show("");
    EXPECT_EQ(mJournal, (Journal{"slot:VoidIsVisible", "slot:IntVisibilityChanged=1"}));
    mJournal.clear();
    component.Hide("");
    // On a real change the order is the state signal, then VisibilityChanged with the new value,
    // then the switch signal. Repeating Hide below drops only the last one.
    EXPECT_EQ(mJournal, (Journal{"slot:VoidIsNotVisible", "slot:IntVisibilityChanged=0",
                                 "slot:VoidSwitchToNotVisible"}));
    mJournal.clear();
    component.Hide("");
    EXPECT_EQ(mJournal, (Journal{"slot:VoidIsNotVisible", "slot:IntVisibilityChanged=0"}));
    mJournal.clear();
    component.Show("");
    EXPECT_EQ(mJournal,
              (Journal{"slot:VoidIsVisible", "slot:IntVisibilityChanged=1", "slot:VoidSwitchToVisible"}));
}

TEST_F(SmartComponentTest, OneRefusalVetoesButEveryListenerIsAsked)
{
    SmartComponent component("popup");
    // Hidden before any listener is added, so no question is asked for this step.
    component.setVisible(false);
    JournalListener yes("yes", mJournal);
    JournalListener no("no", mJournal);
    no.mAllow = false;
    component.AddListener(&yes);
    component.AddListener(&no);
    // Both listeners are asked even though one refuses. The component stays hidden, yet the
    // request is remembered as true.
    component.setVisible(true);
    EXPECT_FALSE(component.isVisible());
    EXPECT_TRUE(component.GetRequestedVisibility());
    ASSERT_EQ(mJournal.size(), 2u);
    // Which listener is asked first depends on their addresses, so only the part after the name is
    // compared.
    for (const auto& line : mJournal)
        EXPECT_NE(line.find(":Allow1"), std::string::npos) << line;
    // Carries out the remembered request without asking again, so the refusal no longer counts.
    component.ApplyRequestedVisibility();
    EXPECT_TRUE(component.isVisible());
    EXPECT_EQ(mJournal.size(), 2u); // no notification for the forced change
}

// Off the desktop a component never shows, so the notification carries the
// toolkit's showing state, not the requested visibility.
TEST_F(SmartComponentTest, PlainListenerNeverBlocksAndHearsTheShowingState)
{
    // Implements the click callback alone, so everything else it does comes from the interface's
    // defaults. Those must include a permitting answer, or this listener would block the change.
    struct ClickOnly : ISmartComponentListener
    {
        ClickOnly() : ISmartComponentListener("plain") {}
        void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    };
    for (const bool requested : {true, false})
    {
        SCOPED_TRACE(requested);
        mJournal.clear();
        SmartComponent component("popup");
        // Starts from the opposite state before the listeners are added, so the later call is a
        // real change in both rounds.
        component.setVisible(!requested);
        ClickOnly plain;
        JournalListener journal("j", mJournal);
        component.AddListener(&plain);
        component.AddListener(&journal);
        component.setVisible(requested);
        EXPECT_EQ(component.isVisible(), requested);
        EXPECT_EQ(mJournal, (Journal{std::string("j:Allow") + (requested ? "1" : "0"), "j:Visibility0"}));
    }
}

// An exception from a listener counts as a refusal: the component stays visible, setVisible does
// not throw, and the exception's text is logged once.
TEST_F(SmartComponentTest, ListenerThatFailsToAnswerRefusesTheChange)
{
    LogLines log("gui debug\n");
    SmartComponent component("popup");
    component.setVisible(true);
    JournalListener failing("failing", mJournal);
    failing.mThrowOnAllow = true;
    component.AddListener(&failing);
    EXPECT_NO_THROW(component.setVisible(false));
    EXPECT_TRUE(component.isVisible());
    EXPECT_EQ(log.Count({"listener failed"}), 1u);
}

TEST_F(SmartComponentTest, VisibilityNotificationReachesVisibleChildren)
{
    std::vector<SmartComponent*> children;
    auto parent = MakeFamily(children);
    // This child is hidden before the parent, so hiding the parent changes nothing for it and its
    // listener must hear nothing.
    children[2]->setVisible(false);
    JournalListener a("a", mJournal);
    JournalListener c("c", mJournal);
    children[0]->AddListener(&a);
    children[2]->AddListener(&c);
    mJournal.clear();
    parent->setVisible(false);
    // The child's listener is notified but not asked; there is no "Allow" entry, since the
    // question concerns the component whose visibility was set.
    EXPECT_EQ(mJournal, (Journal{"a:Visibility0"}));
}

TEST_F(SmartComponentTest, ListenerAddedTwiceIsCalledOnceAndRemovedOnce)
{
    LogLines log("gui debug\n");
    SmartComponent component("c");
    JournalListener listener("twice", mJournal);
    component.AddListener(&listener);
    component.AddListener(&listener);
    // Each call to AddListener is logged, also the one that adds nothing new; the single "Resized"
    // entry below shows that the listener is held once.
    EXPECT_EQ(log.Count({"Add Listeners for widget c : twice"}), 2u);
    component.setBounds(0, 0, 10, 10);
    EXPECT_EQ(mJournal, (Journal{"twice:Resized"}));
    // One removal undoes both additions. Removing a listener that is not there is allowed and logs
    // nothing.
    component.RemoveListener(&listener);
    EXPECT_TRUE(component.GetListeners().empty());
    log.Clear();
    component.RemoveListener(&listener);
    EXPECT_EQ(log.Count({"Remove Listeners"}), 0u);
}

TEST_F(SmartComponentTest, ResizeSendsResizedAfterLayoutAndMoveSendsOnlyMoved)
{
    std::vector<SmartComponent*> children;
    auto parent = MakeFamily(children);
    JournalListener listener("l", mJournal);
    juce::Rectangle<int> childBoundsSeen;
    // Reads a child's bounds from inside the notification, which shows whether the layout was
    // finished before listeners were told.
    listener.mOnResized = [&](SmartComponent*) { childBoundsSeen = children[0]->getBounds(); };
    parent->AddListener(&listener);
    parent->setBounds(0, 0, 400, 200);
    // The stored 0.05, 0.1, 0.1 and 0.2 applied to 400 × 200 give 20, 20, 40 and 40.
    EXPECT_EQ(childBoundsSeen, juce::Rectangle<int>(20, 20, 40, 40));
    mJournal.clear();
    // Only the position changes here, so "Resized" must not appear.
    parent->setTopLeftPosition(5, 5);
    EXPECT_EQ(mJournal, (Journal{"l:PositionMoved"}));
}

TEST_F(SmartComponentTest, DestroyedComponentTellsItsListenersInAddressOrderAndIsForgotten)
{
    auto component = std::make_unique<SmartComponent>("doomed");
    std::vector<std::unique_ptr<JournalListener>> listeners;
    for (const char* name : {"x", "y", "z"})
        listeners.push_back(std::make_unique<JournalListener>(name, mJournal));
    for (auto& listener : listeners)
        component->AddListener(listener.get());
    std::vector<JournalListener*> byAddress;
    for (auto& listener : listeners)
        byAddress.push_back(listener.get());
    // Heap addresses need not follow the order of creation. std::less gives a total order over
    // unrelated pointers, which the plain < operator does not promise.
    std::sort(byAddress.begin(), byAddress.end(), std::less<>());
    component.reset();
    ASSERT_EQ(mJournal.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(mJournal[i], byAddress[i]->GetListenerName() + ":Deleted");
    // Each listener must also forget the component; otherwise its own destructor, which runs
    // later, would reach for an object that is gone.
    for (auto& listener : listeners)
        EXPECT_TRUE(listener->GetWatchedComponents().empty());
}

TEST_F(SmartComponentTest, DestroyedListenerIsNeverCalledAgain)
{
    SmartComponent component("c");
    component.setBounds(0, 0, 20, 20);
    {
        // The inner scope destroys the listener while the component lives on. Its destructor has
        // to take it off the component's list, or the resize and press below would call a dead
        // object.
        JournalListener shortLived("short", mJournal);
        component.AddListener(&shortLived);
    }
    EXPECT_TRUE(component.GetListeners().empty());
    component.setBounds(0, 0, 30, 30);
    component.mouseDown(MakeMouseEvent(component, {1, 1}));
    EXPECT_TRUE(mJournal.empty());
}

// Changes the listener list while it is being walked. The loop that notifies must cope with
// entries that vanish and must not call one that was destroyed a moment before.
TEST_F(SmartComponentTest, ListenersMayRemoveThemselvesOrOthersDuringANotification)
{
    SmartComponent component("c");
    component.setBounds(0, 0, 20, 20);
    auto first = std::make_unique<JournalListener>("first", mJournal);
    auto second = std::make_unique<JournalListener>("second", mJournal);
    // Address order is call order, so the lower one is certain to be called first and can act on
    // the other before its turn.
    JournalListener* lower = std::min(first.get(), second.get(), std::less<>());
    JournalListener* higher = std::max(first.get(), second.get(), std::less<>());
    component.AddListener(lower);
    component.AddListener(higher);
    // The one called first removes itself and destroys the other.
    lower->mOnResized = [&](SmartComponent* c)
    {
        // Only the higher listener is destroyed. The lower one owns the function that is running,
        // so it may be removed from the list but not deleted here.
        c->RemoveListener(lower);
        if (higher == first.get())
            first.reset();
        else
            second.reset();
    };
    component.setBounds(0, 0, 40, 40);
    EXPECT_EQ(mJournal, (Journal{lower->GetListenerName() + ":Resized"}));
    EXPECT_TRUE(component.GetListeners().empty());
}

// The component is deleted in the middle of its own setBounds, so nothing after the notification
// may touch it. Both listeners get the same hook, because either may be called first; a second
// reset on the empty pointer would do nothing.
TEST_F(SmartComponentTest, ListenerMayDestroyTheComponentItWatches)
{
    auto component = std::make_unique<SmartComponent>("c");
    component->setBounds(0, 0, 20, 20);
    JournalListener killer("killer", mJournal);
    JournalListener other("other", mJournal);
    component->AddListener(&killer);
    component->AddListener(&other);
    killer.mOnResized = [&](SmartComponent*) { component.reset(); };
    other.mOnResized = [&](SmartComponent*) { component.reset(); };
    component->setBounds(0, 0, 40, 40);
    EXPECT_EQ(component, nullptr);
    EXPECT_TRUE(killer.GetWatchedComponents().empty());
    EXPECT_TRUE(other.GetWatchedComponents().empty());
}

// ---------------------------------------------------------------- mouse

TEST_F(SmartComponentTest, PressAndReleaseGiveSignalsLogAndListenersInOrder)
{
    LogLines log("gui_event info\n");
    RecordingSlots slots(mJournal);
    SmartComponent component("button");
    component.setBounds(0, 0, 50, 20);
    JournalListener listener("l", mJournal);
    component.AddListener(&listener);
    for (const char* signal : {"MouseDown", "MouseDownVoid", "MouseUpVoid"})
        ASSERT_TRUE(Record(component, slots, signal));
    component.mouseDown(MakeMouseEvent(component, {3, 4}));
    // The number of matching log lines goes into the journal as text, so one comparison covers
    // signals, listeners and log. Both pieces must stand in the same line to count.
    mJournal.push_back(
        std::to_string(log.Count({"Down Component button (x:3,y:4)", " on component button"})));
    component.mouseUp(MakeMouseEvent(component, {3, 4}));
    mJournal.push_back(std::to_string(log.Count({"Up Component button (x:3,y:4)"})));
    EXPECT_EQ(mJournal, (Journal{"slot:TextMouseDown=button", "slot:VoidMouseDownVoid", "l:Pressed", "1",
                                 "slot:VoidMouseUpVoid", "l:Clicked", "l:Released", "1"}));
}

TEST_F(SmartComponentTest, ClickedOnPressMovesTheClickToThePress)
{
    SmartComponent component("key");
    // With this set the click belongs to the press, and the release must not send a second one.
    // Two listeners and three events make the six entries.
    component.SetClickedOnPress(true);
    JournalListener first("a", mJournal);
    JournalListener second("b", mJournal);
    component.AddListener(&first);
    component.AddListener(&second);
    component.mouseDown(MakeMouseEvent(component, {1, 1}));
    component.mouseUp(MakeMouseEvent(component, {1, 1}));
    ASSERT_EQ(mJournal.size(), 6u);
    // Every listener hears the click before any hears the press.
    EXPECT_NE(mJournal[0].find("Clicked"), std::string::npos);
    EXPECT_NE(mJournal[1].find("Clicked"), std::string::npos);
    EXPECT_NE(mJournal[2].find("Pressed"), std::string::npos);
    EXPECT_NE(mJournal[3].find("Pressed"), std::string::npos);
    EXPECT_NE(mJournal[4].find("Released"), std::string::npos);
    EXPECT_NE(mJournal[5].find("Released"), std::string::npos);
}

// Disabling the parent disables the child as well. Signals and log lines still come through, while
// the press, drag, move and release listeners and the URL do not.
TEST_F(SmartComponentTest, DisabledTreeStillSignalsButCallsNoListenerOrURL)
{
    LogLines log("gui_event info\n");
    RecordingSlots slots(mJournal);
    SmartComponent parent("panel");
    UrlRecordingComponent child("link", mJournal);
    parent.addAndMakeVisible(child);
    child.SetURL("https://example.org/");
    JournalListener listener("l", mJournal);
    child.AddListener(&listener);
    for (const char* signal : {"MouseDownVoid", "ComponentDraggedY", "MouseHover", "MouseDoubleClickVoid"})
        ASSERT_TRUE(Record(child, slots, signal));
    parent.setEnabled(false);
    child.mouseDown(MakeMouseEvent(child, {2, 7}));
    child.mouseDrag(MakeMouseEvent(child, {2, 7}));
    child.mouseMove(MakeMouseEvent(child, {2, 7}));
    child.mouseUp(MakeMouseEvent(child, {2, 7}));
    // The drag signal carries the event's y position, 7. The move and the release have no slot
    // connected here, so they leave no trace.
    EXPECT_EQ(mJournal, (Journal{"slot:VoidMouseDownVoid", "slot:IntComponentDraggedY=7"}));
    EXPECT_EQ(log.Count({"Down Component link"}), 1u);
    mJournal.clear();
    child.mouseEnter(MakeMouseEvent(child, {2, 7}));
    child.mouseExit(MakeMouseEvent(child, {2, 7}));
    child.mouseDoubleClick(MakeMouseEvent(child, {2, 7}, 2));
    // Enter, exit and double click do reach the listener in a disabled tree, each after its
    // signal.
    EXPECT_EQ(mJournal, (Journal{"slot:IntMouseHover=1", "l:Entered", "slot:IntMouseHover=0", "l:Exited",
                                 "slot:VoidMouseDoubleClickVoid", "l:DoubleClicked"}));
    parent.removeChildComponent(&child);
}

// Recording the URL in the journal the listener also writes to makes the order visible: the URL is
// opened first, then the press is reported.
TEST_F(SmartComponentTest, PressOpensTheURLBeforeAnyListener)
{
    UrlRecordingComponent component("link", mJournal);
    component.SetURL("https://example.org/help");
    JournalListener listener("l", mJournal);
    component.AddListener(&listener);
    component.mouseDown(MakeMouseEvent(component, {1, 1}));
    EXPECT_EQ(mJournal, (Journal{"url:https://example.org/help", "l:Pressed"}));
}

TEST_F(SmartComponentTest, URLsAShellCouldInterpretAreRefused)
{
    LogLines log("gui debug\n");
    // One case each for a bare path, a command substitution, backticks, another scheme, and a
    // quote with further commands. An https start is not enough when the rest holds such
    // characters.
    for (const char* url : {"/usr/bin/xterm", "http://x/$(touch pwned)", "https://x/`id`",
                            "file:///etc/passwd", "https://x/\"; rm -rf ~; \""})
    {
        // A plain SmartComponent is used so that its own URL handling runs. Each press logs one
        // refusal, hence five lines for five URLs.
        SmartComponent component("link");
        component.SetURL(url);
        component.mouseDown(MakeMouseEvent(component, {1, 1}));
    }
    EXPECT_EQ(log.Count({"refusing to open a URL"}), 5u);
}

TEST_F(SmartComponentTest, MouseEventsAreLoggedOnlyAtInfoOrBelow)
{
    SmartComponent component("c");
    {
        // The inner scope must end before the next LogLines starts, because its destructor clears
        // the logger's output. The "notice" level leaves out the move line that "info" lets
        // through.
        LogLines log("gui_event notice\n");
        component.mouseMove(MakeMouseEvent(component, {1, 1}));
        EXPECT_EQ(log.Count({"Move Component c"}), 0u);
    }
    LogLines log("gui_event info\n");
    component.mouseMove(MakeMouseEvent(component, {1, 1}));
    EXPECT_EQ(log.Count({"Move Component c"}), 1u);
}

TEST_F(SmartComponentTest, FailingSlotOrListenerNeverEscapesAMouseCallback)
{
    LogLines log("gui debug\n");
    RecordingSlots slots(mJournal);
    SmartComponent component("c");
    // Connected by hand because Record would choose a slot that only journals; "Throw" raises an
    // exception from inside the signal.
    ASSERT_TRUE(SignalConnector(&component, &slots).Connect("MouseDownVoid", "Throw"));
    EXPECT_NO_THROW(component.mouseDown(MakeMouseEvent(component, {1, 1})));
    // At least one line, not exactly one: what matters is that the exception's text reaches the
    // log and does not leave the callback.
    EXPECT_GE(log.Count({"slot failed"}), 1u);
}

// ---------------------------------------------------------------- signals and slots

TEST_F(SmartComponentTest, BuiltInSignalsAppearOnFirstRequestWithTheirKinds)
{
    // Nothing has asked this component for a signal yet, so each GetSignal below has to provide
    // the entry itself. The kind matters because a slot must match it.
    SmartComponent component("c");
    struct Expected
    {
        const char* name;
        FunctionType type;
    };
    for (const Expected& e :
         {Expected{"ComponentChanged", e_void_string}, Expected{"MouseDown", e_void_string},
          Expected{"MouseDownVoid", e_void_void}, Expected{"MouseUpVoid", e_void_void},
          Expected{"MouseDoubleClickVoid", e_void_void}, Expected{"MouseHover", e_void_int},
          Expected{"IsVisible", e_void_void}, Expected{"IsNotVisible", e_void_void},
          Expected{"VisibilityChanged", e_void_int}, Expected{"SwitchToVisible", e_void_void},
          Expected{"SwitchToNotVisible", e_void_void}, Expected{"HeightChanged", e_void_int},
          Expected{"WidthChanged", e_void_int}, Expected{"ComponentDraggedY", e_void_int},
          Expected{"TextChanged", e_void_string}, Expected{"TextChangedVoid", e_void_void},
          Expected{"NewTooltipMessage", e_void_string}})
    {
        SignalSlotEntry entry;
        ASSERT_TRUE(component.GetSignal(e.name, entry)) << e.name;
        EXPECT_EQ(entry.type, e.type) << e.name;
    }
    SignalSlotEntry entry;
    // Names are case-sensitive: the lower-case spelling finds nothing.
    EXPECT_FALSE(component.GetSignal("mousedown", entry));
}

TEST_F(SmartComponentTest, BuiltInSlotsAppearOnFirstRequestWithTheirKinds)
{
    // The same check for slots. The kind also tells which function signature is stored in the
    // entry, which CallSlot below relies on.
    SmartComponent component("c");
    struct Expected
    {
        const char* name;
        FunctionType type;
    };
    for (const Expected& e : {Expected{"SetSkin", e_void_string},
                              Expected{"SetImage", e_void_string},
                              Expected{"SetBackgroundImage", e_void_string},
                              Expected{"UpdateOnColorChanged", e_void_void},
                              Expected{"SetText", e_void_string},
                              Expected{"SetTextUpperCase", e_void_string},
                              Expected{"SetTextColor", e_void_string},
                              Expected{"SetTextDisableColor", e_void_string},
                              Expected{"SetBackgroundColor", e_void_string},
                              Expected{"SetBorderColor", e_void_string},
                              Expected{"DisplayBorder", e_void_int},
                              Expected{"SetForegroundColor", e_void_string},
                              Expected{"OpenComponent", e_void_string},
                              Expected{"CloseComponent", e_void_string},
                              Expected{"OpenComponentVoid", e_void_void},
                              Expected{"CloseComponentVoid", e_void_void},
                              Expected{"OpenOrCloseVoid", e_void_void},
                              Expected{"ToFrontVoid", e_void_void},
                              Expected{"OpenOrClose", e_void_int},
                              Expected{"CloseOrOpen", e_void_int},
                              Expected{"SetHeight", e_void_int},
                              Expected{"SetWidth", e_void_int},
                              Expected{"SimulateMouseDown", e_void_void},
                              Expected{"SetEnabled", e_void_int},
                              Expected{"SetDisabled", e_void_int},
                              Expected{"SetEnabledVoid", e_void_void},
                              Expected{"SetDisabledVoid", e_void_void},
                              Expected{"SetInterceptMouseClick", e_void_int},
                              Expected{"SetInterceptMouseClickAllowClickOnChildren", e_void_int},
                              Expected{"SetNotInterceptMouseClickAllowClickOnChildren", e_void_int},
                              Expected{"SetUnderlined", e_void_int}})
    {
        SignalSlotEntry entry;
        ASSERT_TRUE(component.GetSlot(e.name, entry)) << e.name;
        EXPECT_EQ(entry.type, e.type) << e.name;
    }
    SignalSlotEntry entry;
    // As with signals, a name in the wrong case is unknown.
    EXPECT_FALSE(component.GetSlot("settext", entry));
}

// Notes each name it is asked for, which shows when the component turns to its extension, and
// supplies one signal of its own.
class Extension : public IRegisterSignalSlotListener
{
public:
    bool onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name) override
    {
        mAsked.push_back("signal:" + name);
        // The name is compared first, so nothing is registered for other names. The component gets
        // the address of mSignal, which therefore has to live as long as the registration is in
        // use.
        return name == "ParameterValueChanged" && component->RegisterSignal(name, e_void_int, &mSignal);
    }
    bool onSmartComponentSlotRegistered(SmartComponent*, const std::string& name) override
    {
        mAsked.push_back("slot:" + name);
        return false;
    }
    SignalOf<e_void_int> mSignal;
    std::vector<std::string> mAsked;
};

TEST_F(SmartComponentTest, UnknownNamesGoToTheExtension)
{
    // Declared before the component and so destroyed after it, since the component is handed
    // pointers to the extension and to its signal.
    Extension extension;
    SmartComponent component("c");
    component.SetSignalSlotExtension(&extension);
    SignalSlotEntry entry;
    EXPECT_TRUE(component.GetSignal("ParameterValueChanged", entry));
    EXPECT_FALSE(component.GetSlot("Nothing", entry));
    EXPECT_TRUE(component.GetSignal("WidthChanged", entry)); // built in: not asked
    // Two entries for three lookups: the built-in WidthChanged is answered by the component
    // without asking.
    EXPECT_EQ(extension.mAsked, (std::vector<std::string>{"signal:ParameterValueChanged", "slot:Nothing"}));
    component.SetSignalSlotExtension(nullptr);
}

// The size does not change between the calls, yet both signals fire each time, height before
// width. A slot must therefore not take them as proof of a new size.
TEST_F(SmartComponentTest, LayoutFiresHeightAndWidthEveryTime)
{
    RecordingSlots slots(mJournal);
    SmartComponent component("c");
    component.setBounds(0, 0, 30, 10);
    ASSERT_TRUE(Record(component, slots, "HeightChanged"));
    ASSERT_TRUE(Record(component, slots, "WidthChanged"));
    component.UpdateChildBounds();
    component.UpdateChildBounds();
    EXPECT_EQ(mJournal, (Journal{"slot:IntHeightChanged=10", "slot:IntWidthChanged=30",
                                 "slot:IntHeightChanged=10", "slot:IntWidthChanged=30"}));
}

// Calls a built-in slot of a component by name with one argument.
template <typename... Args> void CallSlot(SmartComponent& component, const std::string& name, Args... args)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so the test carries on
    // after the failure is recorded.
    SignalSlotEntry entry;
    ASSERT_TRUE(component.GetSlot(name, entry)) << name;
    using Function = std::function<void(Args...)>;
    // String slots are stored as functions taking a const reference, but Args is deduced as
    // std::string by value. any_cast needs the exact stored type, so the general branch would
    // throw for them. Callers must pass a std::string and not a literal, which would be deduced as
    // const char*.
    if constexpr (sizeof...(Args) == 1 && (std::is_same_v<Args, std::string> && ...))
        boost::any_cast<std::function<void(const std::string&)>>(entry.value)(args...);
    else
        boost::any_cast<Function>(entry.value)(args...);
}

struct ColourCase
{
    const char* text;
    std::uint32_t argb;
};

class ColourSlotTest : public SmartComponentTest, public ::testing::WithParamInterface<ColourCase>
{
};

// Four slots read the same text and must agree on the result, so each row is checked four times on
// one component.
TEST_P(ColourSlotTest, ColourSlotsReadHexadecimalText)
{
    SmartComponent component("c");
    CallSlot(component, "SetTextColor", std::string(GetParam().text));
    EXPECT_EQ(component.GetTextColour().getARGB(), GetParam().argb);
    CallSlot(component, "SetBackgroundColor", std::string(GetParam().text));
    EXPECT_EQ(component.GetBackgroundColour().getARGB(), GetParam().argb);
    CallSlot(component, "SetForegroundColor", std::string(GetParam().text));
    EXPECT_EQ(component.GetForegroundColour().getARGB(), GetParam().argb);
    CallSlot(component, "SetBorderColor", std::string(GetParam().text));
    EXPECT_EQ(component.GetBorderColour().getARGB(), GetParam().argb);
}

// The rows cover plain digits, a 0x prefix, leading spaces with trailing junk, and too many
// digits: 1FF00FF00 keeps only its low 32 bits, FF00FF00. Text without any hexadecimal digit gives
// the unset colour.
INSTANTIATE_TEST_SUITE_P(Texts, ColourSlotTest,
                         ::testing::Values(ColourCase{"FF00FF00", 0xFF00FF00u},
                                           ColourCase{"0xFF00FF00", 0xFF00FF00u},
                                           ColourCase{"  ff0000ffjunk", 0xFF0000FFu},
                                           ColourCase{"1FF00FF00", 0xFF00FF00u},
                                           ColourCase{"zz", 0x00FFFFFFu}));

TEST_F(SmartComponentTest, DisableColourSlotSetsOnlyTheDisabledColour)
{
    SmartComponent component("c");
    CallSlot(component, "SetTextDisableColor", std::string("FFFF0000"));
    EXPECT_EQ(component.GetDisabledTextColour(), kRed);
    // Unlike SetTextColour, which fills an unset disabled colour, this slot leaves the enabled
    // colour alone. The red shows only once the component is disabled.
    EXPECT_TRUE(VDrawable::IsUnset(component.GetEnabledTextColour()));
    component.setEnabled(false);
    EXPECT_EQ(component.GetTextColour(), kRed);
}

TEST_F(SmartComponentTest, VisibilitySlotsShowAndHide)
{
    SmartComponent component("c");
    component.setVisible(true);
    // The void form toggles, so two calls return to visible.
    CallSlot(component, "OpenOrCloseVoid");
    EXPECT_FALSE(component.isVisible());
    CallSlot(component, "OpenOrCloseVoid");
    EXPECT_TRUE(component.isVisible());
    // The two int forms are mirror images: 1 closes with CloseOrOpen and opens with OpenOrClose.
    CallSlot(component, "CloseOrOpen", 1);
    EXPECT_FALSE(component.isVisible());
    CallSlot(component, "OpenOrClose", 1);
    EXPECT_TRUE(component.isVisible());
    CallSlot(component, "CloseComponentVoid");
    EXPECT_FALSE(component.isVisible());
    CallSlot(component, "OpenComponent", std::string("why"));
    EXPECT_TRUE(component.isVisible());
}

// Each call must replace both toolkit flags, the one for the component itself and the one for its
// children, whatever the call before it left. The steps run on one component for that reason.
TEST_F(SmartComponentTest, MouseClickSlotsSetTheToolkitFlags)
{
    SmartComponent component("c");
    bool self = false;
    bool children = false;
    // The argument is negated for this slot: 1 stops the component from taking clicks, 0 lets it
    // take them again. The children stay clickable both times.
    CallSlot(component, "SetNotInterceptMouseClickAllowClickOnChildren", 1);
    component.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
    CallSlot(component, "SetNotInterceptMouseClickAllowClickOnChildren", 0);
    component.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);
    // The plain form with 0 shuts the children off too, which sets it apart from the form below
    // that keeps them clickable.
    CallSlot(component, "SetInterceptMouseClick", 0);
    component.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    CallSlot(component, "SetInterceptMouseClickAllowClickOnChildren", 0);
    component.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
    CallSlot(component, "SetInterceptMouseClickAllowClickOnChildren", 1);
    component.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);
}

TEST_F(SmartComponentTest, EnablementSizeBorderAndTextSlotsDoWhatTheySay)
{
    SmartComponent component("c");
    component.setBounds(1, 2, 30, 40);
    CallSlot(component, "SetDisabled", 1);
    EXPECT_FALSE(component.isEnabled());
    CallSlot(component, "SetEnabled", 1);
    EXPECT_TRUE(component.isEnabled());
    CallSlot(component, "SetDisabledVoid");
    EXPECT_FALSE(component.isEnabled());
    CallSlot(component, "SetEnabledVoid");
    EXPECT_TRUE(component.isEnabled());
    CallSlot(component, "SetHeight", 55);
    CallSlot(component, "SetWidth", 66);
    // Setting one dimension leaves the other and the position alone: (1, 2) survives both calls.
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(1, 2, 66, 55));
    CallSlot(component, "DisplayBorder", 1);
    EXPECT_TRUE(component.HasBorder());
    CallSlot(component, "DisplayBorder", 0);
    EXPECT_FALSE(component.HasBorder());
    CallSlot(component, "SetText", std::string("plain"));
    EXPECT_EQ(component.GetText(), "plain");
    // The last letter takes two bytes in UTF-8 and its second byte changes from a9 to 89.
    // Upper-casing has to work on characters, since a byte-wise ASCII conversion would leave it as
    // it was.
    CallSlot(component, "SetTextUpperCase", std::string("caf\xc3\xa9"));
    EXPECT_EQ(component.GetText(), "CAF\xc3\x89");
    CallSlot(component, "SetUnderlined", 1);
    EXPECT_TRUE(component.GetScaledFont().isUnderlined());
}

// The slot needs no mouse event from the caller, yet the same signal fires as for a real press.
TEST_F(SmartComponentTest, SimulatedPressRunsTheMouseDownHandler)
{
    RecordingSlots slots(mJournal);
    SmartComponent component("c");
    ASSERT_TRUE(Record(component, slots, "MouseDownVoid"));
    CallSlot(component, "SimulateMouseDown");
    EXPECT_EQ(mJournal, (Journal{"slot:VoidMouseDownVoid"}));
}

// Destroys first the receiving end and then the sending end of a connection, and uses the survivor
// each time.
TEST_F(SmartComponentTest, ConnectionsEndWithEitherEnd)
{
    auto source = std::make_unique<SmartComponent>("button");
    auto target = std::make_unique<SmartComponent>("panel");
    target->setVisible(false);
    ASSERT_TRUE(SignalConnector(source.get(), target.get()).Connect("MouseDownVoid", "OpenComponentVoid"));
    source->mouseDown(MakeMouseEvent(*source, {1, 1}));
    EXPECT_TRUE(target->isVisible());
    target.reset();
    // The signal still exists but its only slot is gone; firing it must neither throw nor call
    // into the destroyed panel.
    EXPECT_NO_THROW(source->mouseDown(MakeMouseEvent(*source, {1, 1})));

    auto other = std::make_unique<SmartComponent>("other");
    ASSERT_TRUE(SignalConnector(source.get(), other.get()).Connect("MouseDownVoid", "CloseComponentVoid"));
    source.reset();
    other->setVisible(true);
    // The surviving target's own slot must still work when called directly after the source has
    // gone.
    CallSlot(*other, "CloseComponentVoid");
    EXPECT_FALSE(other->isVisible());
}

// ---------------------------------------------------------------- painting

struct PaintCase
{
    const char* name;
    bool disabled;
    // The unset colour in this field means that no foreground is drawn and the background shows.
    juce::uint32 foreground;
    // Expected colour at the centre and at a point inside the excluded region.
    juce::uint32 centre;
};

class SmartComponentPaintTest : public SmartComponentTest, public ::testing::WithParamInterface<PaintCase>
{
};

TEST_P(SmartComponentPaintTest, PaintsTheStateFillAndLeavesTheExcludedRegionOut)
{
    const PaintCase& c = GetParam();
    SmartComponent parent("panel");
    SmartComponent component("c");
    parent.addAndMakeVisible(component);
    component.setBounds(0, 0, 100, 40);
    component.SetBackgroundColour(kBlue);
    component.SetBgDisableColour(kGreen);
    component.SetForegroundColour(juce::Colour(c.foreground));
    // The region is given in fractions of the size: 0.25 × 100 = 25 and 0.25 × 40 = 10, hence a
    // strip of 25 × 10 pixels at the top left.
    component.SetExcludedRegion({0.0f, 0.0f, 0.25f, 0.25f});
    // Disabled through the parent, so the painting has to use the inherited state and not only the
    // component's own flag.
    parent.setEnabled(!c.disabled);
    // The last argument clears the image, so a pixel with alpha 0 is one that the painting left
    // alone.
    juce::Image image(juce::Image::ARGB, 100, 40, true);
    {
        // The graphics context lives in its own block, so that drawing has ended before the pixels
        // are read.
        juce::Graphics g(image);
        component.paint(g);
    }
    EXPECT_EQ(image.getPixelAt(50, 20).getARGB(), c.centre) << c.name;
    EXPECT_EQ(image.getPixelAt(5, 5).getAlpha(), 0) << c.name; // inside (0, 0, 25, 10)
    // Level with the excluded strip but to the right of its edge at 25, so the fill must be back
    // here.
    EXPECT_EQ(image.getPixelAt(30, 5).getARGB(), c.centre) << c.name;
    parent.removeChildComponent(&component);
}

// The developer frame: a red outline 3 pixels wide over a translucent red
// fill.
TEST_F(SmartComponentTest, TheDeveloperFrameIsAThreePixelRedOutlineOverATranslucentFill)
{
    SmartComponent component("c");
    component.setBounds(0, 0, 40, 20);
    component.SetDebugFrameVisible(true);
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(image);
        component.paintOverChildren(g);
    }
    // The outline covers columns 0 to 2, so column 2 is its last solid pixel and column 3 the
    // first with only the fill. 0x33 is 51 of 255, one fifth opaque.
    EXPECT_EQ(image.getPixelAt(2, 10).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(3, 10).getAlpha(), 0x33);
    EXPECT_EQ(image.getPixelAt(20, 10).getAlpha(), 0x33);
}

// The background must lose to the disable colour in the second row and to the foreground in the
// third. The last argument puts the row's name into the test name, so names must be unique and
// contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(States, SmartComponentPaintTest,
                         ::testing::Values(PaintCase{"enabled", false, 0x00FFFFFFu, 0xFF0000FFu},
                                           PaintCase{"disabled", true, 0x00FFFFFFu, 0xFF00FF00u},
                                           PaintCase{"foreground", false, 0xFFFF0000u, 0xFFFF0000u}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- attribute table

TEST_F(SmartComponentTest, AttributeTableExtendsTheDrawableTable)
{
    SmartComponent component("c");
    const AttributesMap& map = component.GetAttributesMap();
    EXPECT_EQ(map.GetElementName(), "smartcomponent");
    // The drawable's share is read at run time, so only the component's additions are fixed here;
    // a new attribute name in the component's table has to raise the 33.
    EXPECT_EQ(map.GetEntries().size(), VDrawable::GetDrawableAttributesMap().GetEntries().size() + 33);
    // Asked through the base class, the component must still give its own table, or code that
    // knows only drawables would miss the additions.
    const VDrawable& drawable = component;
    EXPECT_EQ(&drawable.GetAttributesMap(), &map);
    map.Get("title").setter(component, "renamed");
    EXPECT_EQ(component.getName(), "renamed");
    EXPECT_EQ(component.GetTitle(), "renamed");
    // Flags are bits, so the test masks out the one it wants. This bit is what keeps a title from
    // being copied to another component.
    EXPECT_NE(map.Get("title").flags & AttributesMap::NonCopyable, 0u);
}

// What the table reports of each of its own entries: kind and default.
TEST_F(SmartComponentTest, AttributeTableReportsEachKindAndDefault)
{
    using K = AttributeKind;
    const juce::Colour unset(0x00FFFFFFu);
    // The default here is what the table reports, which need not be what a getter returns on a
    // fresh component; those values are checked separately at the top.
    const struct
    {
        const char* name;
        AttributeKind kind;
        AttributeValue defaultValue;
    } entries[] = {
        {"title", K::String, ""},
        {"x", K::Int, 0},
        {"y", K::Int, 0},
        {"w", K::Int, 0},
        {"h", K::Int, 0},
        {"bg-image", K::String, ""},
        {"bg-image-hover", K::String, ""},
        {"bg-image-corners", K::Bool, false},
        {"fg-color", K::Colour, unset},
        {"hover-color", K::Colour, unset},
        {"disable", K::Bool, false},
        {"disable-color", K::Colour, juce::Colour(0xD4555555u)},
        {"bg-disable-color", K::Colour, unset},
        {"text-disable-color", K::Colour, unset},
        {"bg-gradient", K::Bool, false},
        {"fg-gradient", K::Bool, false},
        {"url", K::String, ""},
        {"tooltip", K::String, ""},
        {"check-bounds", K::Bool, true},
        {"should-save-bounds", K::Bool, true},
        {"alpha-hit-test", K::Bool, true},
        {"alpha-hit-test-threshold", K::Double, 64.0f / 255.0f},
        {"intercept-mouse", K::Bool, true},
        {"allow-click-on-children", K::Bool, false},
        {"hide", K::Bool, false},
        {"dropshadow", K::Bool, false},
        {"ellipsize", K::Bool, false},
        {"is-resizing", K::Bool, true},
        {"using-scale", K::Bool, false},
        {"using-desktop-scale", K::Bool, false},
        {"save-buffer-to-image", K::Bool, false},
        {"is-opaque", K::Bool, false},
        {"fit-height-to-text", K::Bool, false},
        {"fit-width-to-text", K::Bool, false},
    };
    SmartComponent component("c");
    const AttributesMap& map = component.GetAttributesMap();
    for (const auto& e : entries)
    {
        EXPECT_EQ(map.Get(e.name).kind, e.kind) << e.name;
        // Values are compared without a tolerance. The threshold row is therefore written as a
        // float quotient, since 64.0 / 255.0 in double differs from it in the later digits.
        EXPECT_EQ(map.Get(e.name).defaultValue, e.defaultValue) << e.name;
    }
}

// Three switches share one resize mode, so the order in which they are set decides the result.
TEST_F(SmartComponentTest, ResizeModeAttributesFollowTheirRules)
{
    SmartComponent component("c");
    const AttributesMap& map = component.GetAttributesMap();
    map.Get("using-scale").setter(component, true);
    EXPECT_EQ(component.GetResizeMode(), SmartComponent::kResizeScale);
    // Switching the scale off does not bring an earlier mode back; the component stays in scale
    // mode until another attribute chooses a mode.
    map.Get("using-scale").setter(component, false);
    EXPECT_EQ(component.GetResizeMode(), SmartComponent::kResizeScale);
    map.Get("is-resizing").setter(component, false);
    EXPECT_EQ(component.GetResizeMode(), SmartComponent::kResizeFixed);
    // Turning the desktop scale on also leaves the fixed mode set just before, which is why
    // is-resizing reads true again.
    map.Get("using-desktop-scale").setter(component, true);
    EXPECT_TRUE(map.Get("is-resizing").getter(component).ToBool());
    EXPECT_TRUE(map.Get("using-desktop-scale").getter(component).ToBool());
}

TEST_F(SmartComponentTest, AttributeAccessorsActOnTheComponent)
{
    SmartComponent parent("panel");
    SmartComponent component("c");
    parent.addAndMakeVisible(component);
    const AttributesMap& map = component.GetAttributesMap();
    // Each setter changes one part of the bounds and keeps the others, so x = 7 and w = 30 leave y
    // and the height at 0.
    map.Get("x").setter(component, 7);
    map.Get("w").setter(component, 30);
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(7, 0, 30, 0));
    parent.setEnabled(false);
    // The getter reports the effective state: the component was never disabled itself, only its
    // parent.
    EXPECT_TRUE(map.Get("disable").getter(component).ToBool());
    parent.setEnabled(true);
    map.Get("hide").setter(component, true);
    EXPECT_FALSE(component.isVisible());
    map.Get("alpha-hit-test").setter(component, false);
    EXPECT_FALSE(component.GetAlphaHitTest());
    EXPECT_NEAR(map.Get("alpha-hit-test-threshold").getter(component).ToDouble(), 64.0 / 255.0, 1e-7);
    // 1e300 is a finite double but far above the largest float, about 3.4e38. The setter has to
    // refuse it, as a plain conversion could not hold the value.
    EXPECT_THROW(map.Get("alpha-hit-test-threshold").setter(component, 1e300), std::out_of_range);
    map.Get("intercept-mouse").setter(component, false);
    map.Get("allow-click-on-children").setter(component, true);
    // Both start at the opposite of what is expected, so a call that left them alone would be
    // noticed.
    bool self = true;
    bool children = false;
    component.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
    map.Get("dropshadow").setter(component, true);
    EXPECT_TRUE(component.HasDropShadow());
    map.Get("dropshadow").setter(component, false);
    // The shadow is held as the component's toolkit effect, so switching it off must leave no
    // effect behind.
    EXPECT_EQ(component.getComponentEffect(), nullptr);
    parent.removeChildComponent(&component);
}

// Each entry writes the component's own state, which its accessor then shows.
TEST_F(SmartComponentTest, AttributeSettersReachTheComponentsOwnState)
{
    const juce::Colour colour(0xFF123456u);
    // The third field reads the state through the component's own accessor. Comparing with the
    // attribute's getter alone would let a setter and a getter that share the same mistake agree
    // with each other.
    const struct
    {
        const char* name;
        AttributeValue written;
        std::function<AttributeValue(SmartComponent&)> state;
    } entries[] = {
        {"y", 9, [](SmartComponent& c) { return AttributeValue(c.getY()); }},
        {"h", 12, [](SmartComponent& c) { return AttributeValue(c.getHeight()); }},
        {"bg-image-corners", true, [](SmartComponent& c) { return AttributeValue(c.GetBgImageCorners()); }},
        {"fg-color", colour, [](SmartComponent& c) { return AttributeValue(c.GetForegroundColour()); }},
        {"hover-color", colour, [](SmartComponent& c) { return AttributeValue(c.GetHoverColour()); }},
        {"disable", true, [](SmartComponent& c) { return AttributeValue(!c.isEnabled()); }},
        {"disable-color", colour, [](SmartComponent& c) { return AttributeValue(c.GetDisableColour()); }},
        {"bg-disable-color", colour,
         [](SmartComponent& c) { return AttributeValue(c.GetBgDisableColour()); }},
        {"text-disable-color", colour,
         [](SmartComponent& c) { return AttributeValue(c.GetDisabledTextColour()); }},
        {"bg-gradient", true, [](SmartComponent& c) { return AttributeValue(c.GetBgGradient()); }},
        {"fg-gradient", true, [](SmartComponent& c) { return AttributeValue(c.GetFgGradient()); }},
        {"url", "https://a.example", [](SmartComponent& c) { return AttributeValue(c.GetURL()); }},
        {"tooltip", "tip", [](SmartComponent& c) { return AttributeValue(c.GetTooltip()); }},
        {"check-bounds", false, [](SmartComponent& c) { return AttributeValue(c.GetCheckBounds()); }},
        {"should-save-bounds", false,
         [](SmartComponent& c) { return AttributeValue(c.GetShouldSaveBounds()); }},
        {"ellipsize", true, [](SmartComponent& c) { return AttributeValue(c.GetEllipsize()); }},
        {"save-buffer-to-image", true,
         [](SmartComponent& c) { return AttributeValue(c.getCachedComponentImage() != nullptr); }},
        {"is-opaque", true, [](SmartComponent& c) { return AttributeValue(c.isOpaque()); }},
        {"fit-height-to-text", true,
         [](SmartComponent& c) { return AttributeValue(c.GetFitHeightToText()); }},
        {"fit-width-to-text", true, [](SmartComponent& c) { return AttributeValue(c.GetFitWidthToText()); }},
    };
    for (const auto& e : entries)
    {
        // A new component for each row, since some attributes influence others: fitting the height
        // to the text, for example, switches fitting the width off.
        SmartComponent component("c");
        const AttributesMap& map = component.GetAttributesMap();
        map.Get(e.name).setter(component, e.written);
        EXPECT_EQ(e.state(component), e.written) << e.name;
        EXPECT_EQ(map.Get(e.name).getter(component), e.written) << e.name;
    }

    // The title takes text only.
    SmartComponent component("c");
    // A number is refused for a text attribute, and the name must be unchanged after the
    // exception.
    EXPECT_THROW(component.GetAttributesMap().Get("title").setter(component, 5), std::invalid_argument);
    EXPECT_EQ(component.getName(), "c");
}

// The title is marked as not copyable, so the target keeps its identity while everything else
// compared here comes across.
TEST_F(SmartComponentTest, CopyingAttributesSkipsTheTitle)
{
    SmartComponent source("source");
    source.setBounds(3, 4, 50, 60);
    source.SetBgGradient(true);
    source.SetBackgroundColour(kRed);
    SmartComponent target("target");
    // The target comes first, the source second.
    AttributesHolder::CopyAttributes(target, source);
    EXPECT_EQ(target.getName(), "target");
    // Position and size travel as the x, y, w and h attributes, so copying also moves and resizes
    // the target.
    EXPECT_EQ(target.getBounds(), juce::Rectangle<int>(3, 4, 50, 60));
    EXPECT_TRUE(target.GetBgGradient());
    // The background colour is not among the component's own entries listed above, so the copy
    // must also cover those taken over from the drawable.
    EXPECT_EQ(target.GetBackgroundColour(), kRed);
}

} // namespace
} // namespace smartcomponent_test
