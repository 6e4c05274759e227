/*
 * Tests the debug toolbar and its two tools, one that moves a selected component and one that
 * edits the display name of its parameter. The toolbar tests attach it to a listening owner,
 * select components by Alt click and check that both tools follow the selection. The mover and
 * parameter editor tests leave the toolbar out: they set a target, call Refresh to fill the
 * fields, and then call the listener and text editor callbacks directly. Saved names are checked
 * by reading the contents file back from a temporary user root.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "basictools/Exception.h"
#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/debug/ComponentAttributeEditor.h"
#include "jucevelkarolib/src/widgets/debug/DebugToolbar.h"
#include "jucevelkarolib/src/widgets/debug/SmartComponentMover.h"
#include "jucevelkarolib/src/widgets/debug/SmartComponentParamEditor.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::DebugToolbar;
using Velkaro::JuceVelkaroLib::SmartComponentMover;
using Velkaro::JuceVelkaroLib::SmartComponentParamEditor;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// The root view's part: hears the toolbar's buttons.
class OwnerView : public UI::SmartComponent, public UI::ISmartComponentListener
{
public:
    OwnerView() : SmartComponent("owner"), ISmartComponentListener("owner") {}
    void ComponentClicked(UI::SmartComponent* component, const juce::MouseEvent&) override
    {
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
        mKnob->setBounds(10, 20, 30, 40);
        mLabel->setBounds(50, 60, 70, 80);
        mPanel.addAndMakeVisible(mKnob.get());
        mPanel.addAndMakeVisible(mLabel.get());
    }

    void TearDown() override
    {
        // The toolbar goes first, while the components it may have selected, and that its mover
        // may be listening to, still exist. The panel doesn't own the knob and the label, so they
        // are released here as well.
        mToolbar.reset();
        mKnob.reset();
        mLabel.reset();
        WidgetFixture::TearDown();
    }

    void AltClick(UI::SmartComponent& component)
    {
        // Calls the toolbar's listener method directly, so the component doesn't need the toolbar
        // among its listeners for a selection.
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
    // The first button ends at 900 + 100 = 1000, so there is a gap of 2 pixels before the second.
    EXPECT_EQ(mToolbar->GetButtons()[1]->getX(), 1002);
    ASSERT_NE(mToolbar->GetComponentMover(), nullptr);
    EXPECT_EQ(mToolbar->GetComponentMover()->getName(), "Component Mover");
    EXPECT_EQ(mToolbar->GetComponentMover()->getBounds(), juce::Rectangle<int>(0, 0, 700, 60));
    ASSERT_NE(mToolbar->GetParamEditor(), nullptr);
    EXPECT_EQ(mToolbar->GetParamEditor()->getName(), "Component Param Editor");
    EXPECT_EQ(mToolbar->GetParamEditor()->getBounds(), juce::Rectangle<int>(0, 30, 700, 30));

    // The owner hears the buttons too.
    auto& rebuild = *mToolbar->GetButtons()[1];
    // A press and a release on the same spot make one click, and the owner must hear it exactly
    // once.
    rebuild.mouseDown(MouseAt(rebuild, 5, 5));
    rebuild.mouseUp(MouseAt(rebuild, 5, 5));
    EXPECT_EQ(mOwner.clicked, std::vector<std::string>{"Rebuild_Button"});

    mOwner.removeChildComponent(mToolbar.get());
    EXPECT_TRUE(mToolbar->GetButtons().empty());
}

TEST_F(DebugToolbarTest, AltClickSelectsOutlinesAndTargetsTheTools)
{
    mOwner.addAndMakeVisible(mToolbar.get());
    SmartComponentMover& mover = *mToolbar->GetComponentMover();
    // FindItem gives null for an unknown name and the result is dereferenced here, so the name has
    // to be one of the mover's fields.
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
    // The mover registers itself on its target to hear the presses and drags there. It has to
    // leave the old target when the selection changes, or dragging the knob would still reach it.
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
    EXPECT_EQ(mLabel->getBounds(), juce::Rectangle<int>(10, 60, 100, 80));

    // The selection going leaves both tools without a target.
    mLabel->AddListener(mToolbar.get());
    mLabel.reset();
    EXPECT_EQ(mToolbar->GetSelectedComponent(), nullptr);
    EXPECT_EQ(mover.GetTarget(), nullptr);
    EXPECT_EQ(mToolbar->GetParamEditor()->GetTarget(), nullptr);
    EXPECT_EQ(field("title"), "Undefined");
}

TEST_F(DebugToolbarTest, FieldValuesAreTruncatedExpressions)
{
    SmartComponentMover mover("mover");
    struct Case
    {
        const char* text;
        std::int32_t value;
    };
    // Fractions are cut off, not rounded, so 3.9 gives 3, and an empty field counts as 0.
    for (const Case& c : {Case{"2*8", 16}, Case{"3.9", 3}, Case{"", 0}, Case{"(1+2)*-3", -9}})
    {
        mover.SetItemText("x", c.text);
        EXPECT_EQ(mover.GetItemValue("x"), c.value) << c.text;
    }
    // An unknown name reads as 0, and setting its text is ignored without creating a field. Text
    // that is no expression throws instead, so a caller can tell it from an empty field.
    EXPECT_EQ(mover.GetItemValue("nothing"), 0);
    mover.SetItemText("nothing", "12");
    EXPECT_EQ(mover.FindItem("nothing"), nullptr);
    mover.SetItemText("x", "abc");
    EXPECT_ANY_THROW(mover.GetItemValue("x"));
    // The row: "title" widened, four fields of 115.
    EXPECT_EQ(mover.getWidth(), 215 + 4 * 115);
    EXPECT_EQ(mover.FindItem("title")->GetField().getWidth(), 150);
    // The title takes the first 215 pixels and x the next 115, so y starts at 330.
    EXPECT_EQ(mover.FindItem("y")->getX(), 215 + 115);
    EXPECT_EQ(mover.FindItem("y")->GetLabel().GetText(), "y");
}

// The mover's own moves: drags with Alt and arrow keys keep the target in its
// parent and store the place in the parent's layout record.
class ComponentMoverTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mPanel.setBounds(0, 0, 400, 300);
        auto knob = std::make_unique<UI::SmartComponent>("knob");
        // The raw pointer is taken before ownership moves to the panel. AttachComponent makes the
        // layout record that GetAttachedEntry returns later, and addAndMakeVisible makes the knob
        // a child, whose parent then sets the limits for moves.
        mKnob = knob.get();
        mPanel.AttachComponent(std::move(knob));
        mPanel.addAndMakeVisible(mKnob);
        mKnob->setBounds(10, 20, 30, 40);
        mMover.SetTarget(mKnob);
        mMover.Refresh();
    }

    static juce::ModifierKeys Alt()
    {
        return juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    }

    // Press at (5, 5) and drag by (dx, dy) on the target.
    void Drag(float dx, float dy, juce::ModifierKeys modifiers)
    {
        // Both events are positioned relative to the knob. The press has to come first, because it
        // stores the origin from which the drag is measured.
        mMover.MousePressed(mKnob, MouseAt(*mKnob, 5, 5, modifiers));
        mMover.MouseDragged(mKnob, MouseAt(*mKnob, 5 + dx, 5 + dy, modifiers, 1, {5, 5}));
    }

    std::string Field(const char* name) const
    {
        return mMover.FindItem(name)->GetField().getText().toStdString();
    }

    UI::SmartComponent mPanel{"panel"};
    UI::SmartComponent* mKnob = nullptr;
    // Declared after the panel, so it is destroyed first, while its target still exists.
    SmartComponentMover mMover{"Component Mover"};
};

TEST_F(ComponentMoverTest, AltDragsMoveInsideTheParentAndUpdateItsRecord)
{
    struct Case
    {
        float dx, dy;
        juce::Point<int> expected;
    };
    // Moves start at (10, 20), round to the nearest pixel and stop at the parent's edges. 25.6 and
    // 7.4 give 35.6 and 27.4, so (36, 27). The panel is 400 by 300 and the knob 30 by 40, which
    // limits x to 370 and y to 260.
    for (const Case& c : {Case{25, 7, {35, 27}}, Case{25.6f, 7.4f, {36, 27}}, Case{1000, 0, {370, 20}},
                          Case{-1000, -1000, {0, 0}}, Case{0, 1000, {10, 260}}})
    {
        mKnob->setBounds(10, 20, 30, 40);
        Drag(c.dx, c.dy, Alt());
        EXPECT_EQ(mKnob->getPosition(), c.expected) << c.dx << "," << c.dy;
        EXPECT_EQ(mKnob->getWidth(), 30);
        EXPECT_EQ(Field("x"), std::to_string(c.expected.x)) << "a drag refreshes the fields";
        const auto* entry = mPanel.GetAttachedEntry(mKnob);
        ASSERT_NE(entry, nullptr);
        EXPECT_DOUBLE_EQ(entry->x, c.expected.x) << "unscaled bounds at scale 1";
        EXPECT_DOUBLE_EQ(entry->y, c.expected.y);
    }
    // The origin is the position at the press, not the current one: the last drag left the knob at
    // (10, 260).
    EXPECT_EQ(mMover.GetDragOrigin(), juce::Point<int>(10, 20));

    // A drag without Alt moves nothing, and the press hands the focus on.
    mKnob->setBounds(10, 20, 30, 40);
    Drag(50, 50, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(mKnob->getPosition(), juce::Point<int>(10, 20));
    EXPECT_FALSE(mMover.getWantsKeyboardFocus());
    mMover.MousePressed(mKnob, MouseAt(*mKnob, 5, 5, Alt()));
    EXPECT_TRUE(mMover.getWantsKeyboardFocus()) << "an Alt press takes the focus for the arrow keys";
}

TEST_F(ComponentMoverTest, ArrowKeysStepByOnePixelInsideTheParent)
{
    struct Case
    {
        juce::Rectangle<int> start;
        int key;
        juce::Point<int> expected;
    };
    // A step that would leave the parent is limited, as at x = 0 and at x = 400 - 30 = 370, but
    // the key still counts as used. The last knob is wider than its parent: the upper limit would
    // be 400 - 500 = -100, and the lower limit 0 wins, so a right key moves it from 5 to 0.
    const Case cases[] = {
        {{10, 20, 30, 40}, juce::KeyPress::upKey, {10, 19}},
        {{10, 20, 30, 40}, juce::KeyPress::downKey, {10, 21}},
        {{10, 20, 30, 40}, juce::KeyPress::rightKey, {11, 20}},
        {{0, 20, 30, 40}, juce::KeyPress::leftKey, {0, 20}},
        {{370, 20, 30, 40}, juce::KeyPress::rightKey, {370, 20}},
        {{5, 20, 500, 40}, juce::KeyPress::rightKey, {0, 20}},
    };
    for (const Case& c : cases)
    {
        mKnob->setBounds(c.start);
        // Fills the fields from the new start bounds. Without it the check of x below would
        // compare with the text of an earlier case.
        mMover.Refresh();
        EXPECT_TRUE(mMover.keyPressed(juce::KeyPress(c.key)));
        EXPECT_EQ(mKnob->getPosition(), c.expected) << c.start.toString();
        EXPECT_EQ(mKnob->getBounds().getWidth(), c.start.getWidth());
        EXPECT_EQ(Field("x"), std::to_string(c.start.getX())) << "keys leave the fields as they were";
        EXPECT_DOUBLE_EQ(mPanel.GetAttachedEntry(mKnob)->x, c.expected.x);
    }
    EXPECT_FALSE(mMover.keyPressed(juce::KeyPress('a')));
    mMover.SetTarget(nullptr);
    EXPECT_FALSE(mMover.keyPressed(juce::KeyPress(juce::KeyPress::leftKey))) << "no target, key not used";
}

// The parent here is a plain JUCE component, not a SmartComponent, so it has no layout record to
// update. The drag of 20 pixels to the right must leave x at 50, while an arrow key still moves
// the component.
TEST_F(ComponentMoverTest, APlainParentTakesKeysButNoDrags)
{
    juce::Component plain;
    plain.setBounds(0, 0, 200, 100);
    UI::SmartComponent loose("loose");
    loose.setBounds(50, 50, 20, 20);
    plain.addAndMakeVisible(loose);
    mMover.SetTarget(&loose);
    mMover.MousePressed(&loose, MouseAt(loose, 5, 5, Alt()));
    mMover.MouseDragged(&loose, MouseAt(loose, 25, 5, Alt(), 1, {5, 5}));
    EXPECT_EQ(loose.getPosition(), juce::Point<int>(50, 50));
    EXPECT_TRUE(mMover.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(loose.getPosition(), juce::Point<int>(50, 51));
    // Typed bounds are applied as typed, without limits.
    mMover.SetItemText("x", "10+5");
    mMover.SetItemText("y", "-4");
    mMover.SetItemText("w", "900");
    mMover.SetItemText("h", "20");
    mMover.textEditorReturnKeyPressed(mMover.FindItem("x")->GetField());
    EXPECT_EQ(loose.getBounds(), juce::Rectangle<int>(15, -4, 900, 20));
    // The mover belongs to the fixture and outlives the local component, so it has to let go of it
    // before the test returns.
    mMover.SetTarget(nullptr);
}

// The parameter tool shows the target's parameter, collects typed display
// names and writes them into the contents file of the resources folder.
class ComponentParamEditorTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[7] = WidgetParam{"filter_cutoff"};
        mTable.parameters[7].value = 0.5f;
        mTable.parameters[8] = WidgetParam{"filter_env_a"};
        mTable.parameters[9] = WidgetParam{"gain"};
        // The parameter names are chosen to match nested blocks in the contents file of the saving
        // test. The last button has no parameter and stands for a selection with nothing to name.
        ASSERT_TRUE(Build(R"(<buttoncontrolled title="cut" param="7" x="0" y="0" w="40" h="20"/>)"
                          R"(<buttoncontrolled title="att" param="8" x="50" y="0" w="40" h="20"/>)"
                          R"(<buttoncontrolled title="gain" param="9" x="100" y="0" w="40" h="20"/>)"
                          R"(<button title="free" x="150" y="0" w="40" h="20"/>)"))
            << mBuilder->GetLastError();
        mBound = Component("cut");
        ASSERT_NE(mBound, nullptr);
    }

    std::string Field(const char* name) const
    {
        return mEditor.FindItem(name)->GetField().getText().toStdString();
    }

    void Select(UI::SmartComponent* component)
    {
        // SetTarget and Refresh are separate steps: the first changes what an edit applies to, the
        // second what the fields show.
        mEditor.SetTarget(component);
        mEditor.Refresh();
    }

    void Type(const std::string& text)
    {
        juce::TextEditor& field = mEditor.FindItem("display_name")->GetField();
        field.setText(text);
        // Setting the text records nothing by itself. The Return callback takes it over as the
        // pending name of the target's parameter.
        mEditor.textEditorReturnKeyPressed(field);
    }

    static std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The edits land in the user's copy of the contents file.
    static std::filesystem::path UserCopy()
    {
        return std::filesystem::path(GetUserDataRoot()) / "Tavorin.xml";
    }
    static std::string ReadContents() { return ReadFile(UserCopy()); }

    // A user root of the test's own: the copy a save makes is gone after it.
    Velkaro::Testing::TempRoot mUserRoot{"tavorin-param-editor"};
    // Declared after the user root, so the root is in place before the editor is made and is
    // removed after it.
    SmartComponentParamEditor mEditor{"Component Param Editor"};
    UI::SmartComponent* mBound = nullptr;
};

TEST_F(ComponentParamEditorTest, ShowsTheParameterAndKeepsTypedNamesUntilSaved)
{
    // The three fields side by side in one row, each typing area inside its
    // field.
    EXPECT_EQ(mEditor.getLocalBounds(), juce::Rectangle<int>(0, 0, 215 + 115 + 365, 30));
    const struct
    {
        const char* field;
        juce::Rectangle<int> bounds;
        int editorWidth;
    } layout[] = {{"param", {0, 0, 215, 30}, 150}, {"display_name", {330, 0, 365, 30}, 315}};
    for (const auto& row : layout)
    {
        EXPECT_EQ(mEditor.FindItem(row.field)->getBounds(), row.bounds) << row.field;
        EXPECT_EQ(mEditor.FindItem(row.field)->GetField().getWidth(), row.editorWidth) << row.field;
    }
    EXPECT_EQ(mEditor.FindItem("val")->getBounds(), juce::Rectangle<int>(215, 0, 115, 30));

    Select(mBound);
    // With no pending name the display name field falls back to the parameter's own name. The
    // value 0.5 is shown with four decimals.
    EXPECT_EQ((std::vector<std::string>{Field("param"), Field("val"), Field("display_name")}),
              (std::vector<std::string>{"filter_cutoff", "0.5000", "filter_cutoff"}));
    Type("Cutoff");
    // Pending names are keyed by the full parameter name, not by the component, which is how they
    // survive a change of selection.
    EXPECT_EQ(mEditor.GetPendingNames().at("filter_cutoff"), "Cutoff");

    // Another selection, then back: the waiting name is shown.
    Select(Component("free"));
    EXPECT_EQ(Field("param"), "");
    EXPECT_EQ(Field("display_name"), "");
    Type("Stray");
    EXPECT_EQ(mEditor.GetPendingNames().size(), 1u) << "a component without a parameter names nothing";
    Select(mBound);
    EXPECT_EQ(Field("display_name"), "Cutoff");

    // Focus loss keeps the text as Return does.
    juce::TextEditor& field = mEditor.FindItem("display_name")->GetField();
    field.setText("Cut-off");
    mEditor.textEditorFocusLost(field);
    EXPECT_EQ(mEditor.GetPendingNames().at("filter_cutoff"), "Cut-off");
    // Without a selection nothing is recorded, even before the fields are
    // refreshed.
    mEditor.SetTarget(nullptr);
    Type("Gone");
    EXPECT_EQ(mEditor.GetPendingNames().at("filter_cutoff"), "Cut-off");

    // Neither the resources folder nor the user root holds a contents file at this point, so the
    // save has nothing to edit.
    EXPECT_FALSE(mEditor.SaveDisplayNames()) << "no contents file";
    EXPECT_EQ(mEditor.GetPendingNames().size(), 1u) << "the names wait for a file";
}

// A save that cannot write its file says so and keeps the typed names for
// the next one.
TEST_F(ComponentParamEditorTest, AFailedWriteKeepsTheNames)
{
    // The contents file itself is readable and contains the parameter, so the write is the step
    // that fails.
    ToolkitTest::WriteFile(mResources / "Tavorin.xml",
                           "<rootnode><vst><param name=\"filter_cutoff\"/></vst><internal/></rootnode>\n");
    // A folder where the file should go: nothing can be written there.
    std::filesystem::create_directories(UserCopy());
    Select(mBound);
    Type("Cutoff");
    EXPECT_FALSE(mEditor.SaveDisplayNames());
    EXPECT_EQ(mEditor.GetPendingNames().at("filter_cutoff"), "Cutoff");
    // The folder must still be there: a failed save may not remove or replace what stands in its
    // place.
    EXPECT_TRUE(std::filesystem::is_directory(UserCopy()));
}

TEST_F(ComponentParamEditorTest, SavingWritesDisplayNamesIntoBlocksAndParams)
{
    // A full parameter name joins the names of the enclosing blocks and the param with
    // underscores. "a" within "env" within "filter" is filter_env_a, and the first cutoff is
    // filter_cutoff, while the one directly under vst is plain cutoff and matches no typed name.
    // The gain in the internal section shows that both sections are searched.
    const std::string shipped =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
        "<vst>\n"
        "<block name=\"filter\"><param name=\"cutoff\" mapping=\"Exp\"/>"
        "<block name=\"env\"><param name=\"a\" display_name=\"Old\"/></block></block>\n"
        "<param name=\"cutoff\"/>\n<param display_name=\"nameless\"/>\n"
        "</vst>\n<internal><param name=\"gain\"/></internal>\n</rootnode>\n";
    ToolkitTest::WriteFile(mResources / "Tavorin.xml", shipped);
    // The type of the list is deduced from the first pair, which is why that one spells it out and
    // the others don't.
    for (const auto& [component, name] :
         {std::pair<const char*, const char*>{"cut", "Cutoff"}, {"att", "Attack"}, {"gain", "Level"}})
    {
        Select(Component(component));
        Type(name);
    }

    ASSERT_TRUE(mEditor.SaveDisplayNames());
    EXPECT_TRUE(mEditor.GetPendingNames().empty());
    const std::string text = ReadContents();
    EXPECT_NE(text.find(R"(<param name="cutoff" mapping="Exp" display_name="Cutoff")"), std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<param name="a" display_name="Attack")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<param name="gain" display_name="Level")"), std::string::npos) << text;
    EXPECT_EQ(text.find("Old"), std::string::npos) << "an existing display name is replaced";
    // The closing "/>" right after the name is part of the search, so it proves that no display
    // name was added there.
    EXPECT_NE(text.find(R"(<param name="cutoff"/>)"), std::string::npos)
        << "a top-level cutoff is not filter_cutoff: " << text;
    EXPECT_NE(text.find(R"(display_name="nameless")"), std::string::npos) << "a param without a name stays";
    EXPECT_EQ(ReadFile(mResources / "Tavorin.xml"), shipped)
        << "the installed contents file is never written";

    // A later save edits the user's copy further: the names saved before stay.
    Select(Component("gain"));
    // The first save emptied the pending names and just gain is typed again. "Cutoff" can
    // therefore only come from the user's copy: starting over from the installed file would lose
    // it.
    Type("Volume");
    ASSERT_TRUE(mEditor.SaveDisplayNames());
    const std::string again = ReadContents();
    EXPECT_NE(again.find(R"(<param name="gain" display_name="Volume")"), std::string::npos) << again;
    EXPECT_NE(again.find(R"(display_name="Cutoff")"), std::string::npos) << again;
    EXPECT_EQ(ReadFile(mResources / "Tavorin.xml"), shipped);
}

} // namespace
