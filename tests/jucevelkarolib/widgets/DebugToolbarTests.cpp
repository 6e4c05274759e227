/*
 * Drives a debug toolbar and its two tools, a mover and a parameter editor, with made-up mouse
 * events and checks the state they end in. The fixture keeps the toolbar apart from the components
 * it inspects: tests add it to a listening owner view, while the knob and label sit in a separate
 * panel. Attaching creates the buttons and tools, so it has to come before a tool is fetched. An
 * Alt click then passes the selection on to both tools, and text typed into the mover's fields
 * changes the target's bounds.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/actions/SmartComponentMover.h"
#include "jucevelkarolib/src/actions/SmartComponentParamEditor.h"
#include "jucevelkarolib/src/widgets/Button.h"
#include "jucevelkarolib/src/widgets/ComponentAttributeEditor.h"
#include "jucevelkarolib/src/widgets/DebugToolbar.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::DebugToolbar;
using Velkaro::JuceVelkaroLib::SmartComponentMover;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// The root view's part: hears the toolbar's buttons.
class OwnerView : public UI::SmartComponent, public UI::ISmartComponentListener
{
public:
    OwnerView() : SmartComponent("owner"), ISmartComponentListener("owner") {}
    void ComponentClicked(UI::SmartComponent* component, const juce::MouseEvent&) override
    {
        // Names are kept in click order, so comparing the whole vector also catches a click that
        // is reported twice.
        clicked.push_back(component->getName().toStdString());
    }
    std::vector<std::string> clicked;
};

class DebugToolbarTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mToolbar = std::make_unique<DebugToolbar>();
        mKnob = std::make_unique<UI::SmartComponent>("knob");
        mLabel = std::make_unique<UI::SmartComponent>("label");
        mPanel.setBounds(0, 0, 400, 300);
        // The eight bounds values of knob and label all differ, so a swapped field or a stale
        // target shows up in the checks.
        mKnob->setBounds(10, 20, 30, 40);
        mLabel->setBounds(50, 60, 70, 80);
        mPanel.addAndMakeVisible(mKnob.get());
        mPanel.addAndMakeVisible(mLabel.get());
    }

    void TearDown() override
    {
        // The toolbar goes first, while the components it may have selected still exist, and all
        // three go before the base fixture is torn down.
        mToolbar.reset();
        mKnob.reset();
        mLabel.reset();
        WidgetFixture::TearDown();
    }

    void AltClick(UI::SmartComponent& component)
    {
        // Calls the handler directly, so the component needs no listener registration for the
        // toolbar to see the click.
        mToolbar->ComponentClicked(&component,
                                   MouseAt(component, 1, 1,
                                           juce::ModifierKeys(juce::ModifierKeys::altModifier |
                                                              juce::ModifierKeys::leftButtonModifier)));
    }

    OwnerView mOwner;
    UI::SmartComponent mPanel{"panel"};
    std::unique_ptr<DebugToolbar> mToolbar;
    std::unique_ptr<UI::SmartComponent> mKnob;
    std::unique_ptr<UI::SmartComponent> mLabel;
};

TEST_F(DebugToolbarTest, AttachingMakesTheButtonsAndToolsDetachingDropsTheButtons)
{
    EXPECT_EQ(mToolbar->getWidth(), DebugToolbar::kWidth);
    EXPECT_EQ(mToolbar->getHeight(), DebugToolbar::kHeight);
    EXPECT_TRUE(mToolbar->GetButtons().empty());

    mOwner.addAndMakeVisible(mToolbar.get());
    ASSERT_EQ(mToolbar->GetButtons().size(), 2u) << "attached by being shown in a listening view";
    EXPECT_EQ(mToolbar->GetButtons()[0]->getName(), "Save_Button");
    EXPECT_EQ(mToolbar->GetButtons()[0]->getBounds(), juce::Rectangle<int>(900, 0, 100, 60));
    EXPECT_EQ(mToolbar->GetButtons()[1]->getName(), "Rebuild_Button");
    // The first button ends at 900 + 100 = 1000, which leaves a gap of 2.
    EXPECT_EQ(mToolbar->GetButtons()[1]->getX(), 1002);
    ASSERT_NE(mToolbar->GetComponentMover(), nullptr);
    EXPECT_EQ(mToolbar->GetComponentMover()->getName(), "Component Mover");
    EXPECT_EQ(mToolbar->GetComponentMover()->getBounds(), juce::Rectangle<int>(0, 0, 700, 60));
    ASSERT_NE(mToolbar->GetParamEditor(), nullptr);
    EXPECT_EQ(mToolbar->GetParamEditor()->getName(), "Component Param Editor");
    EXPECT_EQ(mToolbar->GetParamEditor()->getBounds(), juce::Rectangle<int>(0, 30, 700, 30));

    // The owner hears the buttons too.
    auto& rebuild = *mToolbar->GetButtons()[1];
    // A click takes both the press and the release, each at a point inside the button.
    rebuild.mouseDown(MouseAt(rebuild, 5, 5));
    rebuild.mouseUp(MouseAt(rebuild, 5, 5));
    EXPECT_EQ(mOwner.clicked, std::vector<std::string>{"Rebuild_Button"});

    // The parent does not own the toolbar, so it can still be queried after removal.
    mOwner.removeChildComponent(mToolbar.get());
    EXPECT_TRUE(mToolbar->GetButtons().empty());
}

TEST_F(DebugToolbarTest, AltClickSelectsOutlinesAndTargetsTheTools)
{
    mOwner.addAndMakeVisible(mToolbar.get());
    SmartComponentMover& mover = *mToolbar->GetComponentMover();
    // FindItem returns null for an unknown name, so pass only names of existing fields.
    const auto field = [&mover](const char* name)
    { return mover.FindItem(name)->GetField().getText().toStdString(); };
    EXPECT_EQ(field("title"), "Undefined");
    EXPECT_EQ(field("x"), "");

    mToolbar->ComponentClicked(mKnob.get(), MouseAt(*mKnob, 1, 1));
    EXPECT_EQ(mToolbar->GetSelectedComponent(), nullptr) << "a click without Alt selects nothing";

    AltClick(*mKnob);
    EXPECT_EQ(mToolbar->GetSelectedComponent(), mKnob.get());
    EXPECT_TRUE(mKnob->IsDebugFrameVisible());
    EXPECT_EQ(mover.GetTarget(), mKnob.get());
    EXPECT_EQ(mToolbar->GetParamEditor()->GetTarget(), mKnob.get());
    EXPECT_EQ((std::vector<std::string>{field("title"), field("x"), field("y"), field("w"), field("h")}),
              (std::vector<std::string>{"knob", "10", "20", "30", "40"}));
    // The mover listens to its target only while it is selected; the count drops to 0 once the
    // label is chosen.
    EXPECT_EQ(mKnob->GetListeners().count(&mover), 1u);

    AltClick(*mLabel);
    EXPECT_FALSE(mKnob->IsDebugFrameVisible()) << "the outline moves to the new selection";
    EXPECT_EQ(mKnob->GetListeners().count(&mover), 0u);
    EXPECT_TRUE(mLabel->IsDebugFrameVisible());
    EXPECT_EQ(field("title"), "label");

    // Typed bounds move the target on Return.
    mover.SetItemText("x", "5*2");
    mover.SetItemText("w", "100");
    mover.textEditorReturnKeyPressed(mover.FindItem("x")->GetField());
    // Return in the x field applies w as well: x is 5*2 = 10 and w is 100, while y 60 and h 80
    // keep the label's values.
    EXPECT_EQ(mLabel->getBounds(), juce::Rectangle<int>(10, 60, 100, 80));

    // The selection going leaves both tools without a target.
    mLabel->AddListener(mToolbar.get());
    // Destroys the label while it is still selected; the later reset in TearDown then finds an
    // empty pointer.
    mLabel.reset();
    EXPECT_EQ(mToolbar->GetSelectedComponent(), nullptr);
    EXPECT_EQ(mover.GetTarget(), nullptr);
    EXPECT_EQ(mToolbar->GetParamEditor()->GetTarget(), nullptr);
    EXPECT_EQ(field("title"), "Undefined");
}

TEST_F(DebugToolbarTest, FieldValuesAreTruncatedExpressions)
{
    // This mover stands alone, with no toolbar or target, so only its text handling is tested.
    SmartComponentMover mover("mover");
    struct Case
    {
        const char* text;
        std::int32_t value;
    };
    // 3.9 gives 3, which tells truncation from rounding, and empty text counts as 0.
    for (const Case& c : {Case{"2*8", 16}, Case{"3.9", 3}, Case{"", 0}, Case{"(1+2)*-3", -9}})
    {
        mover.SetItemText("x", c.text);
        EXPECT_EQ(mover.GetItemValue("x"), c.value) << c.text;
    }
    // An unknown name reads as 0, and setting its text creates no item.
    EXPECT_EQ(mover.GetItemValue("nothing"), 0);
    mover.SetItemText("nothing", "12");
    EXPECT_EQ(mover.FindItem("nothing"), nullptr);
    mover.SetItemText("x", "abc");
    // Text that is not an expression throws, unlike empty text or an unknown name.
    EXPECT_ANY_THROW(mover.GetItemValue("x"));
    // The row: "title" widened, four fields of 115.
    EXPECT_EQ(mover.getWidth(), 215 + 4 * 115);
    // The x field starts at 215 and is 115 wide, so y starts at 330.
    EXPECT_EQ(mover.FindItem("y")->getX(), 215 + 115);
    EXPECT_EQ(mover.FindItem("y")->GetLabel().GetText(), "y");
}

} // namespace
