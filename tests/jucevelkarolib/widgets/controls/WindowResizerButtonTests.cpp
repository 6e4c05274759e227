/*
 * Tests buttons that enlarge the root view while they are on and shrink it again when off. The
 * fixture replaces the base fixture's builder with one that works on a ViewComp of 800 x 600,
 * since the buttons act on that view's size. The tests then toggle a button directly, or through
 * parameter 3 for the controlled kind, and read the view's width and requested height. The last
 * test covers a button that has no view yet and an extra size too large to accept.
 */
#include "jucevelkarolib/src/widgets/controls/WindowResizerButton.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/ViewComp.h"
#include "jucevelkarolib/src/widgets/controls/WindowResizerButtonControlled.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using Velkaro::JuceVelkaroLib::WindowResizerButton;
using Velkaro::JuceVelkaroLib::WindowResizerButtonControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ViewComp;

// The buttons in a root view of 800 x 600.
class WindowResizerTest : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The base fixture's builder is dropped before the new view and its own builder are made.
        mBuilder.reset();
        mView = std::make_unique<ViewComp>("view");
        mView->setBounds(0, 0, 800, 600);
        mView->SetSize(800, 600);
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mView.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mTable.parameters[3] = WidgetTest::WidgetParam{"Panel", {"off", "on"}};
    }

    void TearDown() override
    {
        // The builder holds a raw pointer to the view and therefore has to go before it.
        mBuilder.reset();
        mView.reset();
        WidgetFixture::TearDown();
    }

    std::unique_ptr<ViewComp> mView;
};

TEST_F(WindowResizerTest, TogglingAddsAndRemovesTheScaledExtraSize)
{
    struct Case
    {
        float scale;
        const char* sizes;
        int widthOn, heightOn, widthOff, heightOff;
    };
    // The extra size is multiplied by the scale: 300 * 0.75 = 225 gives 825. In the last case 101
    // * 0.5 = 50.5, so on gives 850.5, cut to 850, and off gives 850 - 50.5 = 799.5, cut to 799.
    const Case cases[] = {
        {1.0f, R"(width-resize="0" height-resize="300")", 800, 900, 800, 600},
        {0.75f, R"(width-resize="0" height-resize="300")", 800, 825, 800, 600},
        // Truncation toward zero makes a round trip drift.
        {0.5f, R"(width-resize="101" height-resize="0")", 850, 600, 799, 600},
    };
    for (const Case& c : cases)
    {
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mView.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        // A name of its own: the earlier cases' buttons stay in the view.
        const std::string name = "b" + std::to_string(&c - cases);
        ASSERT_TRUE(Build(R"(<windowresizerbutton title=")" + name + R"(" x="0" y="0" w="20" h="20" )" +
                          c.sizes + "/>"))
            << mBuilder->GetLastError();
        // Back to the base size, since the drifting case shows that switching off need not restore
        // it.
        mView->SetSize(800, 600);
        auto* button = Widget<WindowResizerButton>(name);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->GetRenderContext(), nullptr);
        button->GetRenderContext()->scale = c.scale;
        button->SetToggleState(true);
        EXPECT_EQ(mView->getWidth(), c.widthOn) << c.scale;
        EXPECT_EQ(mView->GetRequestedHeight(), c.heightOn) << c.scale;
        button->SetToggleState(false);
        EXPECT_EQ(mView->getWidth(), c.widthOff) << c.scale;
        EXPECT_EQ(mView->GetRequestedHeight(), c.heightOff) << c.scale;
        button->GetRenderContext()->scale = 1.0f;
    }
    // Three buttons were built, but each by a new builder, and the current one knows just its own.
    EXPECT_EQ(mBuilder->GetWindowResizers().size(), 1u);
}

TEST_F(WindowResizerTest, TheBoundButtonFollowsItsParameterAndANewResolution)
{
    // Set before the build, so that the button finds its parameter on when the GUI is made.
    mTable.parameters[3].value = 1.0f;
    ASSERT_TRUE(Build(R"(<windowresizerbuttoncontrolled title="b" param="3" x="0" y="0" w="20" h="20" )"
                      R"(height-resize="100"/>)"))
        << mBuilder->GetLastError();
    auto* button = Widget<WindowResizerButtonControlled>("b");
    ASSERT_NE(button, nullptr);
    // On from the start: the built GUI adds the extra size once.
    EXPECT_EQ(mView->GetRequestedHeight(), 700);
    mBuilder->Change(3, 0.0f);
    EXPECT_EQ(mView->GetRequestedHeight(), 600);
    mBuilder->Change(3, 1.0f);
    EXPECT_EQ(mView->GetRequestedHeight(), 700);
    // A new base size gets the extra part again.
    mView->SetSize(800, 500);
    // Setting the view's size replaces the enlarged height, so the button has to add its 100 once
    // more: 500 + 100 = 600.
    button->ApplyExtraSize();
    EXPECT_EQ(mView->GetRequestedHeight(), 600);
}

TEST_F(WindowResizerTest, AChangeBeforeTheRootViewExistsWaitsForTheTimer)
{
    WindowResizerButton button("alone", true, {0, 50});
    button.SetToggleState(true);
    button.AddListener(&button);
    // The button is its own listener and is activated by hand with no parent around it. With no
    // view to resize, it must remember the change and start its timer.
    button.ComponentActivated(&button);
    EXPECT_TRUE(button.IsPending());
    EXPECT_TRUE(button.isTimerRunning());
    button.RemoveListener(&button);

    // 2147483648 is one more than a 32-bit int can hold, so the build has to fail and name the
    // attribute.
    EXPECT_FALSE(
        Build(R"(<windowresizerbutton title="b" x="0" y="0" w="20" h="20" height-resize="2147483648"/>)"));
    EXPECT_NE(mBuilder->GetLastError().find("height-resize"), std::string::npos) << mBuilder->GetLastError();
}

} // namespace
