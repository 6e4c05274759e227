// Elements and sections the builder accepts, built as a new user's GUI file
// would use them: the missing-sample popup, the shared sections, and
// wildcard connections that reach only actions that have the slot.

#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/declarativeui/OpenGLTestSupport.h"

#include "jucevelkarolib/src/declarativeui/ColorSelector.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"
#include "jucevelkarolib/src/dialogs/SampleMissingPopup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::SampleMissingPopup;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ColorSelector;
using Velkaro::JuceVelkaroLib::DeclarativeUI::e_void_void;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ISmartComponentListener;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SignalOf;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry;
using Velkaro::JuceVelkaroLib::DeclarativeUI::Slots;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SShared;

// Extends the tree fixture with a button element, so that GUI files in these tests can hold real
// buttons. A test writes a GUI file, builds it by the same name, and then asks mBuilder for the
// result or for the last error.
class BuilderCompletion : public TreeFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs before the button is added to the registry it owns, and both are
        // done before a test calls Build.
        TreeFixture::SetUp();
        // The popup's buttons are plain buttons here; the button element
        // itself belongs to the controls' family.
        mComponents.Add("button", [](const Node*, const std::string& name, SShared&)
                        { return std::unique_ptr<SmartComponent>(std::make_unique<Button>(name, false)); });
    }
};

TEST_F(BuilderCompletion, TheMissingSamplePopupIsBuiltAndKeptByTheBuilder)
{
    // The inner titles matter: the popup finds its top part, bottom part and OK button by them.
    // The broken cases further down change one piece of this layout at a time and the build is
    // refused.
    WriteGui("popup_gui.xml",
             "<rootnode><components x='0' y='0' w='400' h='300'>"
             "<sample-missing-popup title='SampleMissingPopup' x='0' y='0' w='300' h='200'>"
             "<smartcomponent title='SampleMissingPopup Top' x='0' y='0' w='300' h='40'/>"
             "<smartcomponent title='SampleMissingPopup Bottom' x='0' y='160' w='300' h='40'>"
             "<button title='SampleMissingPopup Ok Button' x='10' y='5' w='60' h='30'/>"
             "</smartcomponent></sample-missing-popup>"
             "</components></rootnode>");
    ASSERT_TRUE(Build("popup_gui.xml")) << mBuilder->GetLastError();
    auto* popup = dynamic_cast<SampleMissingPopup*>(mBuilder->GetSampleMissingPopup());
    // An assertion that stops the test, because a null popup would make the comparison below
    // meaningless.
    ASSERT_NE(popup, nullptr);
    // The builder's popup is the very component in the tree, not a second one made for the
    // purpose.
    EXPECT_EQ(popup, Component("SampleMissingPopup"));

    // Destroys the component tree while the builder lives on. From here the local popup pointer
    // dangles, so only the builder's own answer is checked; it must have turned to null by itself.
    mRoot.reset();
    EXPECT_EQ(mBuilder->GetSampleMissingPopup(), nullptr) << "the builder kept a popup that is gone";
}

// One way to break the popup. Each row changes just one of title, top and okKind from the working
// layout, so the error can be traced to that change.
struct BrokenPopupCase
{
    const char* label;
    const char* title;  // the element's title
    const char* top;    // the top part's title
    const char* okKind; // the element of the OK button
    // Includes the source and line at the end, so a change to either in the popup's messages must
    // be matched here.
    const char* error;  // the whole build error, from the message to its site
};

// Takes the button registration from BuilderCompletion and the row from the parameter interface,
// so each row runs with a fresh fixture.
class BrokenMissingSamplePopup : public BuilderCompletion,
                                 public ::testing::WithParamInterface<BrokenPopupCase>
{
};

// The build error names the popup's own source and line, never the path of
// the machine the plug-in was built on.
TEST_P(BrokenMissingSamplePopup, IsRefusedWithItsMessageAndSite)
{
    const BrokenPopupCase& c = GetParam();
    // okKind goes into a self-closing tag, so the element name is needed once and no closing tag
    // has to match it. The bottom part and the OK button's title stay correct in each row.
    WriteGui("broken_popup_gui.xml", std::string("<rootnode><components x='0' y='0' w='400' h='300'>"
                                                 "<sample-missing-popup title='") +
                                         c.title +
                                         "' x='0' y='0' w='300' h='200'>"
                                         "<smartcomponent title='" +
                                         c.top +
                                         "' x='0' y='0' w='300' h='40'/>"
                                         "<smartcomponent title='SampleMissingPopup Bottom' x='0' y='160' "
                                         "w='300' h='40'><" +
                                         c.okKind +
                                         " title='SampleMissingPopup Ok Button' x='10' y='5' w='60' h='30'/>"
                                         "</smartcomponent></sample-missing-popup>"
                                         "</components></rootnode>");
    // Not a fatal check, so the error text below is still compared and printed if the build
    // unexpectedly succeeds.
    EXPECT_FALSE(Build("broken_popup_gui.xml")) << c.label;
    // Searches for the expected piece rather than comparing the whole, since the builder may put
    // other text around it.
    EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos)
        << c.label << ": " << mBuilder->GetLastError();
}

// The first row has sound parts under a wrong popup title. The second renames only the top part,
// and the message is the one shared by top and bottom. The third keeps the button's title but
// makes it a plain smartcomponent, which shows that the type is checked as well as the title.
INSTANTIATE_TEST_SUITE_P(
    Popups, BrokenMissingSamplePopup,
    ::testing::Values(BrokenPopupCase{"another title", "MissingSamples", "SampleMissingPopup Top", "button",
                                      "sample-missing-popup must have title=\"SampleMissingPopup\"."
                                      "(jucevelkarolib/src/dialogs/SampleMissingPopup:346)"},
                      BrokenPopupCase{"no top part", "SampleMissingPopup", "SampleMissingPopup Head",
                                      "button",
                                      "Missing mandatory Top and/or Bottom part in SampleMissingPopup"
                                      "(jucevelkarolib/src/dialogs/SampleMissingPopup:52)"},
                      BrokenPopupCase{"OK is no button", "SampleMissingPopup", "SampleMissingPopup Top",
                                      "smartcomponent",
                                      "Missing mandatory Ok Button in SampleMissingPopup"
                                      "(jucevelkarolib/src/dialogs/SampleMissingPopup:60)"}));

// A set of attributes for a popup whose layout is otherwise valid, so these attributes alone
// decide whether the build succeeds.
struct PopupAttributeCase
{
    const char* label;
    // Spliced into the opening tag between the title and the position, so it must be well-formed
    // attribute text or empty.
    const char* attributes; // on the popup element
    bool builds;
    // The expected IsReimportMode, compared only when the build succeeds; the failing rows leave
    // it false.
    bool reimport;
    // The failing rows give the name of the missing attribute; rows that build leave it empty and
    // it is not looked at.
    const char* error; // a piece of the build error when it fails
};

class MissingSamplePopupAttributes : public BuilderCompletion,
                                     public ::testing::WithParamInterface<PopupAttributeCase>
{
};

TEST_P(MissingSamplePopupAttributes, AreReadAsTheElementGivesThem)
{
    const PopupAttributeCase& c = GetParam();
    WriteGui("attributes_gui.xml", std::string("<rootnode><components x='0' y='0' w='400' h='300'>"
                                               "<sample-missing-popup title='SampleMissingPopup' ") +
                                       c.attributes +
                                       " x='0' y='0' w='300' h='200'>"
                                       "<smartcomponent title='SampleMissingPopup Top' x='0' y='0' w='300' "
                                       "h='40'/>"
                                       "<smartcomponent title='SampleMissingPopup Bottom' x='0' y='160' "
                                       "w='300' h='40'><button title='SampleMissingPopup Ok Button' x='10' "
                                       "y='5' w='60' h='30'/>"
                                       "</smartcomponent></sample-missing-popup>"
                                       "</components></rootnode>");
    const bool built = Build("attributes_gui.xml");
    // Covers both directions, an unexpected failure and an unexpected success, and prints the
    // builder's error for the first.
    ASSERT_EQ(built, c.builds) << c.label << ": " << mBuilder->GetLastError();
    if (!built)
    {
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos)
            << c.label << ": " << mBuilder->GetLastError();
        // A refused file leaves no popup to inspect, so a failing row ends after its error has
        // been checked.
        return;
    }
    auto* popup = dynamic_cast<SampleMissingPopup*>(mBuilder->GetSampleMissingPopup());
    ASSERT_NE(popup, nullptr) << c.label;
    // An absent copy-no-relocate counts the same as 0; only 1 turns the mode on in these rows.
    EXPECT_EQ(popup->IsReimportMode(), c.reimport) << c.label;
}

// The font attribute decides whether the sizes are read. Without it even 'big' and an empty size
// pass unnoticed; with it both sizes are required, and leaving out either one fails the build with
// that attribute's name in the error.
INSTANTIATE_TEST_SUITE_P(
    Popups, MissingSamplePopupAttributes,
    ::testing::Values(
        PopupAttributeCase{"none", "", true, false, ""},
        PopupAttributeCase{"reimport", "copy-no-relocate='1'", true, true, ""},
        PopupAttributeCase{"no reimport", "copy-no-relocate='0'", true, false, ""},
        PopupAttributeCase{"sizes without a font are not read",
                           "sample-textbox-fontsize='big' sample-button-fontsize=''", true, false, ""},
        PopupAttributeCase{
            "a font with its sizes",
            "sample-font='<Sans-Serif>' sample-textbox-fontsize='12' sample-button-fontsize='10'", true,
            false, ""},
        PopupAttributeCase{"a font without its text-box size",
                           "sample-font='<Sans-Serif>' sample-button-fontsize='10'", false, false,
                           "sample-textbox-fontsize"},
        PopupAttributeCase{"a font without its button size",
                           "sample-font='<Sans-Serif>' sample-textbox-fontsize='12'", false, false,
                           "sample-button-fontsize"}));

// Only the first slot's GUI reads the look and feel: a broken one fails
// that build and no other.
TEST_F(BuilderCompletion, OnlyTheFirstSlotReadsTheLookAndFeel)
{
    // The colour has a value but no name. Reading the section therefore has to fail, which makes
    // it visible whether a slot read it at all.
    WriteGui("laf_gui.xml", "<rootnode><lookandfeel><colour value='ff000000'/></lookandfeel>"
                            "<components x='0' y='0' w='400' h='300'/></rootnode>");
    for (const int slot : {0, 1})
    {
        // Destroys the old builder first. Assigning over it would construct the new one while the
        // old was still alive, with both attached to the same root.
        mBuilder.reset();
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), slot);
        // The registries were given to the previous builder, so the replacement must receive them
        // before it builds.
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        const bool built = Build("laf_gui.xml");
        // Slot 0 must fail and slot 1 must succeed on the same file.
        EXPECT_EQ(built, slot != 0) << "slot " << slot << ": " << mBuilder->GetLastError();
        // Makes sure that slot 0 failed on the unnamed colour and not for some other reason.
        if (slot == 0)
            EXPECT_NE(mBuilder->GetLastError().find("Attribute (name) required not defined"),
                      std::string::npos)
                << mBuilder->GetLastError();
    }
}

TEST_F(BuilderCompletion, AGuiWithoutThePopupHasNone)
{
    // With no name given, Build uses the fixture's default GUI, which declares neither a popup nor
    // a window resizer.
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    EXPECT_EQ(mBuilder->GetSampleMissingPopup(), nullptr);
    EXPECT_TRUE(mBuilder->GetWindowResizers().empty());
}

TEST_F(BuilderCompletion, SharedSectionsWithoutTheirWidgetsBuildButSaySo)
{
    // Has to exist before Build runs, as the warnings are logged during the build.
    declarativeui_test::LogCapture log;
    WriteGui("shared_gui.xml",
             "<rootnode><sharedcomponents><text_tooltip/><messagemanager/></sharedcomponents>"
             "<components x='0' y='0' w='10' h='10'/></rootnode>");
    ASSERT_TRUE(Build("shared_gui.xml")) << mBuilder->GetLastError();
    // Each unavailable section is reported exactly once, and neither stops the build.
    EXPECT_EQ(log.Count("gui", "warning", "sharedcomponent text_tooltip is not available"), 1u);
    EXPECT_EQ(log.Count("gui", "warning", "sharedcomponent messagemanager is not available"), 1u);
    // The file has no color_selector section, so no selector is made on the side.
    EXPECT_EQ(mBuilder->GetColorSelector(), nullptr);
}

TEST_F(BuilderCompletion, TheColourSelectorSectionOpensTheSelectorAsItsOwnWindow)
{
    // The selector is a desktop window of its own. Xvfb runs without a
    // window manager, so the window-manager atoms the toolkit sets on a new
    // window (WM_PROTOCOLS) do not exist there and the request fails; a
    // plug-in leaves X errors to its host, and Xlib's default handler would
    // end the program. The test plays host and lets them pass.
    opengl_test::IgnoreXErrors();
    // The section carries no attributes or children, so the name, the single entry and the colour
    // checked below are the defaults.
    WriteGui("colour_gui.xml", "<rootnode><sharedcomponents><color_selector/></sharedcomponents>"
                               "<components x='0' y='0' w='10' h='10'/></rootnode>");
    ASSERT_TRUE(Build("colour_gui.xml")) << mBuilder->GetLastError();
    auto* selector = dynamic_cast<ColorSelector*>(mBuilder->GetColorSelector());
    // Stops here on null, since the checks that follow go through the pointer.
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isOnDesktop());
    EXPECT_TRUE(selector->isVisible());
    EXPECT_EQ(selector->getName(), "Color Selector : MyColor");
    ASSERT_EQ(selector->GetEntries().size(), 1u);
    // Opaque red: the first two hex digits are the alpha.
    EXPECT_EQ(selector->GetColourSelector().getCurrentColour(), juce::Colour(0xFFFF0000u));
}

// An action that may or may not have a "Ping" slot, and counts its calls.
class PingAction : public ISmartComponentListener, public Slots
{
public:
    // The same class plays both roles: with withSlot false the action is identical except that
    // Ping is never registered, so any difference in the test comes from the slot alone.
    PingAction(const std::string& name, bool withSlot) : ISmartComponentListener(name)
    {
        // The slot type must agree with the signature, here no result and no argument. The lambda
        // holds this, so the slot may not be called once the action is gone.
        if (withSlot)
            RegisterSlot<void()>("Ping", e_void_void, [this] { ++mPings; });
    }
    void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    // Grows only through the slot, so it counts the signals that really arrived.
    int mPings = 0;
};

TEST_F(BuilderCompletion, WildcardConnectionsReachOnlyActionsThatHaveTheSlot)
{
    // Two element names over one class let the GUI file choose whether an action has the slot.
    mActions.Add(
        "pingable", [](const Node*, const std::string& name, SShared&)
        { return std::unique_ptr<ISmartComponentListener>(std::make_unique<PingAction>(name, true)); });
    mActions.Add(
        "silent", [](const Node*, const std::string& name, SShared&)
        { return std::unique_ptr<ISmartComponentListener>(std::make_unique<PingAction>(name, false)); });
    declarativeui_test::LogCapture log;
    // With subname='1' the dest is matched as part of an action's title. The text ping_ fits
    // ping_a and ping_b but not other, so the connection meets one action with the slot and one
    // without.
    WriteGui("wild_gui.xml",
             "<rootnode><components x='0' y='0' w='10' h='10'>"
             "<smartcomponent title='source' x='0' y='0' w='5' h='5'/></components>"
             "<actions><pingable title='ping_a'/><silent title='ping_b'/><silent title='other'/>"
             "<connect title='some' src='source' signal='MouseDownVoid' slot='Ping' dest='ping_' "
             "subname='1'/></actions></rootnode>");
    ASSERT_TRUE(Build("wild_gui.xml")) << mBuilder->GetLastError();
    // A lookup of a missing slot would log this warning, so a count of zero proves that ping_b was
    // passed over before it was asked.
    EXPECT_EQ(log.Count("internal", "warning", "this slot has not been created: Ping"), 0u)
        << "an action without the slot (ping_b) was asked for it";

    // The at call throws when the title is unknown, so a missing action ends the test instead of
    // adding a null entry to the map.
    auto* pingable = dynamic_cast<PingAction*>(mBuilder->GetShared().mActions.at("ping_a"));
    ASSERT_NE(pingable, nullptr);
    // GetSignal fills this entry. Its value holds a pointer to the signal, and the any_cast below
    // must name exactly that pointer type or it throws; calling the signal then stands in for a
    // mouse press.
    SignalSlotEntry entry;
    ASSERT_TRUE(Component("source")->GetSignal("MouseDownVoid", entry));
    (*boost::any_cast<SignalOf<e_void_void>*>(entry.value))();
    // Exactly one call: the wildcard connected ping_a, and did so once.
    EXPECT_EQ(pingable->mPings, 1);
}

} // namespace
} // namespace BuilderTest
