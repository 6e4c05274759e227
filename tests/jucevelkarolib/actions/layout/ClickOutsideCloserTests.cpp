/*
 * Builds a panel, a kept footer and some siblings from XML, then puts a table of pressed
 * components to the closer and compares the answers of Closes and Consumes. Components are passed
 * in directly, so no mouse event is simulated. After the table the panel is hidden and the same
 * questions are asked again. The answers depend on windows that really show, so root and a second
 * window are put on the desktop first and taken off at the end.
 */
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/actions/layout/ClickOutsideCloser.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::ClickOutsideCloser;

// A panel, a kept row with a button in it, and a control elsewhere: which
// presses close the panel.
TEST_F(WidgetFixture, APressOutsideThePanelAndItsKeptComponentsClosesIt)
{
    // Over covers the panel's corner from (50,50) to (100,100) and is declared later, so it lies
    // in front, while Elsewhere starts at x=200, clear of the panel. The keep list also names
    // Nobody, which no component has: an unknown kept name must not fail the build.
    ASSERT_TRUE(Build(R"(<smartcomponent title="Panel" x="0" y="0" w="100" h="100">
                           <smartcomponent title="Panel_Row" x="0" y="0" w="100" h="20"/>
                         </smartcomponent>
                         <smartcomponent title="Footer" x="0" y="300" w="600" h="40">
                           <smartcomponent title="Footer_Undo" x="0" y="0" w="60" h="40"/>
                         </smartcomponent>
                         <smartcomponent title="Elsewhere" x="200" y="0" w="100" h="100"/>
                         <smartcomponent title="Over" x="50" y="50" w="100" h="100"/>)",
                      R"(<close-on-click-outside title="c" component="Panel" keep="Footer, Nobody"/>)"))
        << mBuilder->GetLastError();
    auto* closer = dynamic_cast<ClickOutsideCloser*>(mBuilder->GetShared().mActions["c"]);
    ASSERT_NE(closer, nullptr);
    // The build and the cast above are still checked on a machine without a display.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: nothing shows";
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    // A top-level window outside mRoot's tree. It is neither the panel nor kept, and a press on it
    // must still leave the panel open.
    juce::Component otherWindow("other window");
    otherWindow.setBounds(0, 0, 50, 50);
    otherWindow.addToDesktop(0);
    otherWindow.setVisible(true);

    // A closing press ends there, but on a component that lies over the
    // panel (opened after it), whose press it is.
    const struct
    {
        juce::Component* pressed;
        bool closes;
        bool consumes;
    } cases[] = {
        {Component("Panel"), false, false},
        {Component("Panel_Row"), false, false},
        {Component("Footer"), false, false},
        {Component("Footer_Undo"), false, false},
        {Component("Elsewhere"), true, true},
        {mRoot.get(), true, true},
        {Component("Over"), true, false},
        {&otherWindow, false, false},
        {nullptr, false, false},
    };
    for (const auto& c : cases)
    {
        const std::string name =
            c.pressed != nullptr ? c.pressed->getName().toStdString() : std::string("nothing");
        EXPECT_EQ(closer->Closes(c.pressed), c.closes) << name;
        EXPECT_EQ(closer->Consumes(c.pressed), c.consumes) << name;
    }
    // While the panel shows, its catcher lies over the window.
    EXPECT_EQ(closer->GetCatcher().getParentComponent(), mRoot.get());

    // The catcher has to be gone as soon as setVisible returns, since no message loop runs between
    // this line and the checks.
    Component("Panel")->setVisible(false);
    EXPECT_FALSE(closer->Closes(Component("Elsewhere"))) << "a hidden panel has nothing to close";
    EXPECT_EQ(closer->GetCatcher().getParentComponent(), nullptr)
        << "a hidden panel leaves its catcher over the window";
    otherWindow.removeFromDesktop();
    mRoot->removeFromDesktop();
}

} // namespace
