// Root views: the fixture GUI built into a ViewComp inside a BaseView,
// resized through the resolutions, the build-error display and a clean
// tear-down (no listener, look and feel or render context left behind).

#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

#include "jucevelkarolib/src/declarativeui/BaseView.h"
#include "jucevelkarolib/src/declarativeui/ComponentPositionSaver.h"
#include "jucevelkarolib/src/declarativeui/GuiFileUserCopy.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/ViewComp.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/debug/DebugToolbar.h"
#include "platform/display/OpenGLDisplayProbe.h"
#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"
#include "tests/jucevelkarolib/declarativeui/DeclarativeUITestSupport.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/support/IgnoreXErrors.h"

namespace BuilderTest
{
namespace
{

using Velkaro::JuceVelkaroLib::DeclarativeUI::BaseView;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ISmartComponentListener;
using Velkaro::JuceVelkaroLib::DeclarativeUI::ViewComp;

// A toolbar of fixed height that, as the builder's global listener, sees
// every built component.
class FakeToolbar : public SmartComponent, public ISmartComponentListener
{
public:
    // Both bases take a name of their own. The height of 24 is what the tests expect the root view
    // to be pushed down by.
    FakeToolbar() : SmartComponent("toolbar"), ISmartComponentListener("toolbar") { setSize(40, 24); }
    void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
};

// Replaces the two decisions a base view leaves to its owner: rebuilding is only counted, and
// permission to render comes from a flag. The rest, such as the toolbar, the error display and the
// button handling, is the real BaseView under test.
class TestBaseView : public BaseView
{
public:
    using BaseView::BaseView;
    // Counting instead of rebuilding keeps the view and the builder alive, so a test can look at
    // them after the timer has fired.
    void Rebuild() override { ++mRebuilds; }
    bool MayRender() override { return mMayRender.load(); }
    // The toolbar's pick, unless a case names the current component itself.
    SmartComponent* GetToolbarCurrentComponent() const override
    {
        return mCurrent != nullptr ? mCurrent : BaseView::GetToolbarCurrentComponent();
    }
    int mRebuilds = 0;
    // Not owned. When set, it must outlive the next use of the toolbar's current component, and
    // null hands the question back to the real toolbar lookup.
    SmartComponent* mCurrent = nullptr;
    // Asked on the render thread.
    std::atomic<bool> mMayRender{true};
};

// Adds a real root view to the tree fixture. The builder, the ViewComp and the base view refer to
// one another, so the order in which they are made and destroyed matters to every test here.
class RootViewsTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        mView = std::make_unique<ViewComp>("View Component");
        // Has to come after the base class's SetUp, which provides the builder, and before a test
        // calls Build, so that the tree is built into this view.
        mBuilder->SetRootView(mView.get());
    }

    void TearDown() override
    {
        // The editor's order: the views go while the builder still lives.
        mBase.reset();
        // The base view goes before the view it was given a pointer to. Both resets are harmless
        // when a test has already destroyed them itself.
        mView.reset();
        TreeFixture::TearDown();
    }

    void MakeBaseView(bool toolbar = false)
    {
        // The flag is set before the base view is constructed, because the tests expect the
        // toolbar to be shown or hidden as soon as this returns.
        mBuilder->GetShared().mDebugToolbar = toolbar;
        mBase = std::make_unique<TestBaseView>(mView.get(), mBuilder.get(), true,
                                               std::make_unique<FakeToolbar>());
        // The link goes both ways: the base view got the view in its constructor, and the view
        // needs the base view to pass on size changes and to ask whether it may render.
        mView->SetBaseView(mBase.get());
    }

    // The base view with the developers' own toolbar shown; the view owns it.
    Velkaro::JuceVelkaroLib::DebugToolbar& MakeBaseViewWithDebugToolbar()
    {
        mBuilder->GetShared().mDebugToolbar = true;
        auto owned = std::make_unique<Velkaro::JuceVelkaroLib::DebugToolbar>();
        // The reference is taken before ownership moves into the base view, since owned is null
        // afterwards. It stays valid only as long as mBase lives.
        Velkaro::JuceVelkaroLib::DebugToolbar& toolbar = *owned;
        mBase = std::make_unique<TestBaseView>(mView.get(), mBuilder.get(), true, std::move(owned));
        mView->SetBaseView(mBase.get());
        return toolbar;
    }

    // A left click at (2, 2) on the component, with the given modifiers.
    static void Click(SmartComponent& component, int modifiers = 0)
    {
        // The left button is always added, so a caller passes just the extra keys, such as Alt.
        const juce::ModifierKeys keys(modifiers | juce::ModifierKeys::leftButtonModifier);
        const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f}, keys,
                                     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                                     juce::Time::getCurrentTime(), {2.0f, 2.0f}, juce::Time::getCurrentTime(),
                                     1, false);
        // Handlers may act on the press or on the release, so both are sent, directly and without
        // the message loop. The effects can be checked as soon as Click returns.
        component.mouseDown(click);
        component.mouseUp(click);
    }

    std::unique_ptr<ViewComp> mView;
    // Declared after mView, so it would also be destroyed first if the members were left to their
    // destructors.
    std::unique_ptr<TestBaseView> mBase;
};

TEST_F(RootViewsTest, BuildsTheFixtureGuiAndFitsTheBaseViewToIt)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    MakeBaseView();
    EXPECT_EQ(mView->getParentComponent(), mBase.get());
    EXPECT_TRUE(mBase->IsErrorHandled());
    // With no outer context to inherit from, the root view draws with its own, and the components
    // built below it must share that one rather than have one each.
    EXPECT_EQ(mView->GetRenderContext(), &mView->GetOwnRenderContext());
    ASSERT_NE(Component("panel"), nullptr);
    EXPECT_EQ(Component("panel")->GetRenderContext(), mView->GetRenderContext());
    mView->SetSize(320, 200);
    // Only the view was resized, so the base view's new bounds come from the view telling it. With
    // no toolbar the two sizes are equal.
    EXPECT_EQ(mBase->getBounds(), juce::Rectangle<int>(0, 0, 320, 200));
    EXPECT_GT(mView->GetReferenceWidth(), 0.0f);
}

TEST_F(RootViewsTest, ResolutionsResizeTheRootAndTheBaseViewFollows)
{
    WriteGui("res_gui.xml",
             "<rootnode><resolutions><resolution name='50%' w='200' h='150'/>"
             "<resolution name='100%' w='400' h='300'/></resolutions>"
             "<components x='0' y='0' w='400' h='300'>"
             "<smartcomponent title='half' x='0' y='0' w='200' h='150'/></components></rootnode>");
    ASSERT_TRUE(Build("res_gui.xml")) << mBuilder->GetLastError();
    MakeBaseView();
    // Returning to 50% at the end checks that the base view shrinks again as well as grows.
    for (const char* name : {"50%", "100%", "50%"})
    {
        mBuilder->SetResolution(name);
        EXPECT_EQ(mBase->getWidth(), mView->getWidth()) << name;
        EXPECT_EQ(mBase->getHeight(), mView->getHeight()) << name;
    }
    EXPECT_EQ(mView->getWidth(), 200);
}

TEST_F(RootViewsTest, ToolbarPushesTheRootDownAndBecomesTheGlobalListener)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    MakeBaseView(true);
    ASSERT_TRUE(mBase->IsToolbarShown());
    EXPECT_EQ(mBase->GetToolbarHeight(), 24);
    EXPECT_EQ(mView->getY(), 24);
    mView->SetSize(300, 100);
    // The view's height plus the toolbar's: 100 + 24 = 124.
    EXPECT_EQ(mBase->getHeight(), 124);
    // Kept as a plain address, so that after the toolbar is hidden it can still be looked up in
    // the listener set.
    ISmartComponentListener* toolbar = mBuilder->GetGlobalListener();
    ASSERT_NE(toolbar, nullptr);
    // Build ran before there was a toolbar, so becoming the global listener also has to register
    // it with the components that already exist.
    EXPECT_EQ(Component("panel")->GetListeners().count(toolbar), 1u);

    mBase->ShowDebugToolbar(false);
    EXPECT_EQ(mBuilder->GetGlobalListener(), nullptr);
    // Hiding must undo the registration on each component as well as clear the builder's pointer,
    // or clicks would still reach the hidden toolbar.
    EXPECT_EQ(Component("panel")->GetListeners().count(toolbar), 0u);
    EXPECT_EQ(mBase->GetToolbarHeight(), 0);
}

// The developers' toolbar itself: shown, it belongs to the root view, whose
// rebuild its button starts, and Alt+clicks on built components reach it.
TEST_F(RootViewsTest, DebugToolbarAttachesToTheRootViewThatShowsIt)
{
    using Velkaro::JuceVelkaroLib::DebugToolbar;
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    DebugToolbar* toolbar = &MakeBaseViewWithDebugToolbar();
    ASSERT_TRUE(mBase->IsToolbarShown());
    EXPECT_EQ(mBase->GetToolbarHeight(), DebugToolbar::kHeight);
    ASSERT_EQ(toolbar->GetButtons().size(), 2u);

    SmartComponent* panel = Component("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetListeners().count(toolbar), 1u);
    // The click goes to the component, not to the toolbar. It arrives there only because the
    // toolbar listens to the panel, so this checks the whole route.
    Click(*panel, juce::ModifierKeys::altModifier);
    EXPECT_EQ(toolbar->GetSelectedComponent(), panel);

    // The second of the two buttons is the one that asks for a rebuild. The request starts a
    // timer, so it is pending at first and counted once the message loop has run.
    Click(*toolbar->GetButtons()[1]);
    EXPECT_TRUE(mBase->IsRebuildPending());
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !mBase->IsRebuildPending(); }))
        << "the rebuild timer never fired";
    EXPECT_EQ(mBase->mRebuilds, 1);

    mBase->ShowDebugToolbar(false);
    // Hiding does not destroy the toolbar: the base view still owns it, which is why the pointer
    // can be used here.
    EXPECT_TRUE(toolbar->GetButtons().empty()) << "hidden, it belongs to no view";
}

// The toolbar's "Save" writes the position of the component its tools
// picked back into the GUI file the build read, in the XML's units.
TEST_F(RootViewsTest, SaveButtonWritesThePickedComponentsPositionIntoTheUsersCopyOfTheGuiFile)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    const auto& toolbar = MakeBaseViewWithDebugToolbar();

    SmartComponent* panel = Component("panel");
    ASSERT_NE(panel, nullptr);
    Click(*panel, juce::ModifierKeys::altModifier);
    ASSERT_EQ(toolbar.GetSelectedComponent(), panel);

    // Positions on screen are in scaled pixels and the file holds unscaled ones, so the save
    // divides by the scale: 60/2 = 30 and 44/2 = 22. Setting it after the build leaves the panel's
    // own layout as it was.
    mBuilder->GetShared().mScale = 2.0f;
    panel->setTopLeftPosition(60, 44);
    // OnClick recognises its buttons by name, so a bare component with the right name can play the
    // button.
    SmartComponent save("Save_Button");
    mBase->OnClick(&save);

    // Written into the user's copy of the GUI file, the bundle's left as it
    // was; the per-user root outlives the test, so the copy goes with it.
    const fs::path copy =
        Velkaro::JuceVelkaroLib::DeclarativeUI::UserCopyOfGuiFile((mResources / "tree_gui.xml").string());
    std::string text;
    {
        // An inner scope closes the file before it is removed, which matters on platforms that
        // refuse to delete an open file.
        std::ifstream file(copy, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    // Removed before the first assertion on its content, so that a failing test leaves nothing
    // behind either. A copy that was never written is not an error here and shows up as empty text
    // just below.
    fs::remove(copy, ignored);
    ASSERT_FALSE(text.empty()) << "no user's copy of the GUI file was written";
    rapidxml::xml_document<char> written;
    // rapidxml parses in place: it writes into the buffer, and the nodes point into it. The text
    // must therefore stay alive and unchanged for as long as the document is used.
    written.parse<0>(text.data());
    // The lookup starts at the components node and uses the same search the saver offers, so the
    // test does not rely on where in the file the panel stands.
    const auto* element = Velkaro::JuceVelkaroLib::DeclarativeUI::ComponentPositionSaver::FindComponentNode(
        *panel, *written.first_node("rootnode")->first_node("components"));
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->first_attribute("x")->value(), "30");
    EXPECT_STREQ(element->first_attribute("y")->value(), "22");
}

TEST_F(RootViewsTest, BaseViewLogsItsLifeAndASaveWithNothingPicked)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    // Capture begins after the build, so that the build's own messages don't appear in the lists
    // compared below.
    declarativeui_test::LogCapture log;
    MakeBaseViewWithDebugToolbar();
    SmartComponent save("Save_Button");
    mBase->OnClick(&save);
    // Destroyed while the capture still runs, because the DTOR line is one of the expected
    // messages.
    mBase.reset();

    struct Expected
    {
        const char* level;
        std::vector<std::string> messages;
    };
    const Expected expected[] = {
        {"notice", {"CTOR BaseView", "DTOR BaseView"}},
        {"error", {"Could not save the current component's position since no current component is set"}},
    };
    // Whole lists are compared, so an additional notice or error in this log also fails the test.
    for (const Expected& e : expected)
        EXPECT_EQ(log.Messages("gui", e.level), e.messages) << e.level;
}

TEST_F(RootViewsTest, TearDownLeavesNoListenerOnTheBuiltTree)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    MakeBaseView(true);
    SmartComponent* panel = Component("panel");
    ASSERT_NE(panel, nullptr);
    // Counted with the toolbar attached. Exactly one listener must go with the base view, and
    // those registered by others must stay.
    const std::size_t before = panel->GetListeners().size();
    ASSERT_GE(before, 1u);
    mBase.reset();
    EXPECT_EQ(mBuilder->GetGlobalListener(), nullptr);
    EXPECT_EQ(panel->GetListeners().size(), before - 1);
    EXPECT_EQ(mView->GetBaseView(), nullptr);
    // The view was a child of the base view and survives it, so both its parent and its back
    // pointer have to be cleared.
    EXPECT_EQ(mView->getParentComponent(), nullptr);
    EXPECT_FALSE(mView->HasOpenGLContext());
    mView->SetSize(100, 100); // must not reach the dead base view
}

TEST_F(RootViewsTest, AFailedBuildWithoutMessagePopupIsPaintedByTheBaseView)
{
    struct Case
    {
        const char* name;
        const char* gui;
        // Whether the error has been dealt with. False means the base view paints it itself, and a
        // build without an error counts as handled.
        bool handled;
    };
    const Case cases[] = {
        {"NoPopup",
         "<rootnode><components x='0' y='0' w='50' h='50'><bogus title='b'/></components></rootnode>", false},
        {"PopupThatIsNoMessagePopup",
         "<rootnode><components x='0' y='0' w='50' h='50'><smartcomponent title='MessagePopup' x='0' y='0' "
         "w='5' "
         "h='5'/><bogus title='b'/></components></rootnode>",
         false},
        // Its own build failed: it has no message to show the error in.
        {"MessagePopupWithoutItsMessage",
         "<rootnode><components x='0' y='0' w='50' h='50'><message-popup title='MessagePopup' x='0' y='0' "
         "w='40' h='40' hide='1'><button title='MessagePopup Title' x='0' y='0' w='40' h='10'/>"
         "</message-popup></components></rootnode>",
         false},
        {"SuccessfulBuild", "<rootnode><components x='0' y='0' w='50' h='50'/></rootnode>", true},
    };
    for (const Case& c : cases)
    {
        // A fresh builder per GUI, as the editor makes for every build.
        mBase.reset();
        // Replaces the old view while the old builder still exists, the same order as in TearDown.
        mView = std::make_unique<ViewComp>("View Component");
        mBuilder = std::make_unique<TestBuilder>(mView.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        WriteGui("case_gui.xml", c.gui);
        // The result is ignored on purpose, since three of these GUIs fail to build and one
        // succeeds. What matters is how the base view reacts.
        Build("case_gui.xml");
        // Without this check the case could pass simply because there was no popup at all, which
        // the first case already covers.
        if (std::string(c.name) == "MessagePopupWithoutItsMessage")
            ASSERT_NE(dynamic_cast<Velkaro::JuceVelkaroLib::MessagePopup*>(Component("MessagePopup")),
                      nullptr)
                << "the popup stays in the tree, its own build failed";
        MakeBaseView();
        EXPECT_EQ(mBase->IsErrorHandled(), c.handled) << c.name;
        // The error screen paints at any size, including none.
        for (int size : {0, 1, 3, 200})
        {
            mBase->setSize(size, size);
            // The component may have size 0, but an image needs at least one pixel each way to be
            // valid to paint into.
            juce::Image image(juce::Image::ARGB, std::max(1, size), std::max(1, size), true);
            juce::Graphics g(image);
            mBase->PaintDebugFrame(g);
        }
    }
}

TEST_F(RootViewsTest, AFailedBuildIsShownInTheGuisMessagePopup)
{
    WriteGui("popup_gui.xml", "<rootnode><components x='0' y='0' w='400' h='300'>"
                              "<message-popup title='MessagePopup' x='0' y='0' w='300' h='150' hide='1'>"
                              "<button title='MessagePopup Title' x='10' y='10' w='280' h='20'/>"
                              "<label title='MessagePopup Message' x='10' y='40' w='280' h='50'/>"
                              "<button title='MessagePopup Buttons 1' x='10' y='110' w='80' h='30'/>"
                              "</message-popup><bogus title='b'/></components></rootnode>");
    // The unknown element comes after the popup, so the popup is already complete and in the tree
    // when the build fails.
    EXPECT_FALSE(Build("popup_gui.xml"));
    const std::string error = mBuilder->GetLastError();
    ASSERT_FALSE(error.empty());
    auto* popup = dynamic_cast<Velkaro::JuceVelkaroLib::MessagePopup*>(Component("MessagePopup"));
    ASSERT_NE(popup, nullptr);
    // The GUI hides the popup, so it is creating the base view that makes it visible below.
    ASSERT_FALSE(popup->isVisible());

    MakeBaseView();
    EXPECT_TRUE(mBase->IsErrorHandled()) << "the popup shows it: no error screen";
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTitleWidget()->GetText(), "Error on GUI loading");
    // The full text of the builder's last error is shown unchanged, under a fixed title.
    EXPECT_EQ(popup->GetMessageWidget()->GetText(), error);
    // The GUI's only popup button stays hidden and clicks outside are ignored, so neither offers a
    // way to dismiss the error.
    EXPECT_FALSE(popup->GetButton(0)->isVisible());
    EXPECT_TRUE(popup->mIgnoreOutsideClick);
}

TEST_F(RootViewsTest, RenderContextClipEffectSizeAndOffscreenImage)
{
    auto& context = mView->GetOwnRenderContext();
    // An empty stack gives an empty rectangle instead of failing.
    EXPECT_EQ(context.GetClipRectangle(), juce::Rectangle<int>());
    context.scissorStack.push_back({1, 2, 3, 4});
    context.scissorStack.push_back({5, 6, 7, 8});
    // The rectangle pushed last is returned as it is, not intersected with the one below it.
    EXPECT_EQ(context.GetClipRectangle(), juce::Rectangle<int>(5, 6, 7, 8));
    context.scissorStack.clear();

    context.desktopScale = 2.0f;
    EXPECT_FLOAT_EQ(context.GetEffectSize(), 6.8f);
    context.effectFactor = 0.5f;
    // Half the factor gives half the size: 6.8 * 0.5 = 3.4.
    EXPECT_FLOAT_EQ(context.GetEffectSize(), 3.4f);

    // The cases run in order on one context, and each starts from the image the previous one left.
    // Reordering them changes what they test: the smaller bounds keep a 16x11 image only because
    // the case before made it.
    struct Case
    {
        const char* name;
        bool keep;
        juce::Rectangle<int> bounds;
        float scale;
        int width; // 0: no image
        int height;
    };
    // Edges rounded outward: ceil((x + w) * s) - floor(x * s).
    const Case cases[] = {
        {"NotKept", false, {0, 0, 10, 10}, 1.0f, 0, 0},
        {"Fractional", true, {3, 5, 10, 7}, 1.5f, 16, 11},
        {"SmallerKeepsTheImage", true, {0, 0, 4, 4}, 1.0f, 16, 11},
        {"LargerReplacesIt", true, {0, 0, 20, 10}, 2.0f, 40, 20},
        {"LetGoWhenNoLongerKept", false, {0, 0, 20, 10}, 2.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        context.keepOffscreenImage = c.keep;
        context.desktopScale = c.scale;
        // For {3, 5, 10, 7} at 1.5 the width is ceil(19.5) - floor(4.5) = 20 - 4 = 16, and the
        // height is ceil(18) - floor(7.5) = 18 - 7 = 11. Scaling the size alone would give a width
        // of 15 and lose a partly covered column.
        mView->setBounds(c.bounds);
        context.UpdateOffscreenImage();
        EXPECT_EQ(context.offscreenImage.isValid(), c.width > 0) << c.name;
        // The pixel access must come and go with the image, or it would refer to an image that has
        // been let go.
        EXPECT_EQ(context.offscreenPixels != nullptr, c.width > 0) << c.name;
        if (c.width > 0)
        {
            EXPECT_EQ(context.offscreenImage.getWidth(), c.width) << c.name;
            EXPECT_EQ(context.offscreenImage.getHeight(), c.height) << c.name;
            EXPECT_EQ(context.offscreenImage.getFormat(), juce::Image::ARGB) << c.name;
        }
    }
}

TEST_F(RootViewsTest, ADisplayChangeRefreshesTheRenderScaleAndTheOffscreenImage)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    MakeBaseView();
    mView->SetSize(120, 80);
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    // On a machine without a display there is no scale to compare with.
    if (displays.isEmpty())
        GTEST_SKIP() << "no display";
    auto& context = mView->GetOwnRenderContext();
    context.keepOffscreenImage = true;
    context.desktopScale = 7.0f; // as left by another display
    // Dropping the image makes the last check meaningful: a valid one afterwards can only have
    // been made by the update.
    context.offscreenImage = juce::Image();
    mBase->UpdateDisplayScale();
    // The expected display is the one under the centre of the view, which matters when several
    // displays have different scales.
    const auto* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(mView->getScreenBounds().getCentre());
    ASSERT_NE(display, nullptr);
    EXPECT_FLOAT_EQ(context.desktopScale, static_cast<float>(display->scale));
    EXPECT_TRUE(context.offscreenImage.isValid());
}

TEST_F(RootViewsTest, FramesRenderOnlyWhileTheBaseViewAllowsThem)
{
    // With nobody to ask, the answer is yes, so a view used without a base view still draws.
    EXPECT_TRUE(mView->MayRender()) << "no base view";
    MakeBaseView();
    for (bool allowed : {false, true})
    {
        mBase->mMayRender = allowed;
        EXPECT_EQ(mView->MayRender(), allowed);
    }
    EXPECT_FALSE(mBase->PaintsNatively()) << "only older macOS windows paint natively";
}

// On screen: a frame the base view does not allow draws nothing, and the
// frames after it draw again once it allows them.
TEST_F(RootViewsTest, AFrameTheBaseViewDoesNotAllowIsSkipped)
{
    if (!Velkaro::Platform::OpenGLDisplayProbe::DisplayOffersOpenGL())
        GTEST_SKIP() << "the display offers no OpenGL";
    Velkaro::Testing::IgnoreXErrors();
    MakeBaseView();
    // Cleared before the context is attached below, so that no frame can be drawn before the ban
    // takes effect.
    mBase->mMayRender = false;
    mBase->setBounds(0, 0, 200, 120);
    mView->setBounds(0, 0, 200, 120);
    mView->InheritRenderContext();
    mBase->addToDesktop(0);
    mBase->setVisible(true);
    // The repaint is asked for again on each poll, so the test does not depend on one request
    // arriving after the window is ready.
    ASSERT_TRUE(dialog_test::PumpUntil(
        [&]
        {
            mView->repaint();
            return mView->GetWithheldFrameCount() > 0;
        }))
        << "no frame came while rendering was withheld";
    // A withheld frame must not count as rendered, or code waiting for the first real frame would
    // go on too early.
    EXPECT_FALSE(mView->HasRenderedOnce());
    mBase->mMayRender = true;
    ASSERT_TRUE(dialog_test::PumpUntil(
        [&]
        {
            mView->repaint();
            return mView->HasRenderedOnce();
        }))
        << "no frame rendered once allowed";
    // The context is released while its window still exists, and before the fixture destroys the
    // views.
    mView->ReleaseOpenGLContext();
    mBase->removeFromDesktop();
}

// On screen: once the frames asked for have been drawn, one more follows by
// itself (a frame the toolkit drops is not left off the screen), and that one
// asks for none after it (an idle editor sleeps).
TEST_F(RootViewsTest, AFrameIsFollowedByOneMoreOnceQuietAndNoneAfterIt)
{
    if (!Velkaro::Platform::OpenGLDisplayProbe::DisplayOffersOpenGL())
        GTEST_SKIP() << "the display offers no OpenGL";
    Velkaro::Testing::IgnoreXErrors();
    MakeBaseView();
    mBase->setBounds(0, 0, 200, 120);
    mView->setBounds(0, 0, 200, 120);
    mView->InheritRenderContext();
    mBase->addToDesktop(0);
    mBase->setVisible(true);
    // Quiet means that at least one frame was drawn and no follow-up is due. Without the first
    // half it could already hold before drawing had begun.
    const auto quiet = [&] { return mView->HasRenderedOnce() && !mView->IsTrailingFrameDue(); };
    ASSERT_TRUE(dialog_test::PumpUntil(quiet)) << "the frames never went quiet";
    // Read only once the view is quiet, so the frames counted from here on belong to the repaint
    // below.
    const int before = mView->GetDrawnFrameCount();
    // Asked for once, outside the polling. Repeating it would produce additional frames and hide a
    // missing follow-up.
    mView->repaint();
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return mView->GetDrawnFrameCount() > before; }))
        << "no frame came for the repaint";
    ASSERT_TRUE(dialog_test::PumpUntil(quiet)) << "the frames never went quiet after the repaint";
    // One frame for the repaint itself and one that follows without being asked for.
    EXPECT_GE(mView->GetDrawnFrameCount(), before + 2) << "no frame followed the repaint's own";
    mView->ReleaseOpenGLContext();
    EXPECT_FALSE(mView->IsTrailingFrameDue()) << "a released context still waits for a frame";
    mBase->removeFromDesktop();
}

TEST_F(RootViewsTest, TheFrameRateIsTheRepaintPeriodOfTheAttachedContext)
{
    MakeBaseView();
    mView->SetFrameRate(60);
    // The rate is remembered, but there is no period until a context is attached.
    EXPECT_EQ(mView->GetRepaintPeriodMs(), 0) << "no context attached";
    // Set before attaching, so the 20 ms seen afterwards are 1000/50 and show that the remembered
    // rate is applied to the new context.
    mView->SetFrameRate(50);
    if (!Velkaro::Platform::OpenGLDisplayProbe::DisplayOffersOpenGL())
        GTEST_SKIP() << "the display offers no OpenGL";
    mView->InheritRenderContext();
    ASSERT_TRUE(mView->HasOpenGLContext());
    EXPECT_EQ(mView->GetRepaintPeriodMs(), 20) << "50 frames per second by default";
    // The period is 1000 divided by the rate, with the fraction cut off: 1000/60 = 16 and 1000/30
    // = 33. A rate of 0 counts as 1, so it gives 1000 and not a division by zero.
    for (const auto& [fps, period] :
         std::vector<std::pair<unsigned, int>>{{60, 16}, {120, 8}, {30, 33}, {1, 1000}, {0, 1000}})
    {
        mView->SetFrameRate(fps);
        EXPECT_EQ(mView->GetRepaintPeriodMs(), period) << fps;
    }
    mView->SetMultisampling(true); // re-attaches: the period stays
    // The loop ended with a rate of 0, read as 1, hence 1000.
    EXPECT_EQ(mView->GetRepaintPeriodMs(), 1000);
    mView->ReleaseOpenGLContext();
    EXPECT_EQ(mView->GetRepaintPeriodMs(), 0);
}

// The period is kept by the refreshes each frame's swap waits for: over a
// stretch of frames they add up to the period at the display's rate, a
// frame rate between two whole divisions of the display's included (50
// frames a second on a 60 Hz display).
TEST(RootViewsRepaintPeriod, FramesComeOnceAPeriodAtTheDisplaysRate)
{
    // 20 ms at 60 Hz are 1.2 refreshes. The running total 1.2, 2.4, 3.6, 4.8, 6.0 passes 1, 2, 3,
    // 4 and then 6 whole refreshes, so the swaps are 1, 1, 1, 1, 2. At 33 ms the step is 1.98,
    // which gives 1 first and then 2. A swap never waits for less than one refresh, even with a
    // period of 0 or an unknown rate.
    const struct
    {
        int periodMs;
        double refreshHz;
        std::vector<int> swaps; // of the first frames
    } cases[] = {
        {20, 60.0, {1, 1, 1, 1, 2, 1, 1, 1, 1, 2}}, // 50 frames a second
        {16, 60.0, {1, 1, 1, 1, 1}},                // faster than the display: every refresh
        {33, 60.0, {1, 2, 2, 2, 2}},                // 30 frames a second
        {20, 100.0, {2, 2, 2}},
        {20, 144.0, {2, 3, 3, 3, 3}},
        {1000, 60.0, {60, 60}},
        {0, 60.0, {1, 1}},
        {20, 0.0, {1, 1}}, // a rate nobody knows
    };
    for (const auto& c : cases)
    {
        // The pacer carries the remainder from frame to frame, so each case needs its own. A
        // shared one would start with the previous case's remainder.
        Velkaro::JuceVelkaroLib::DeclarativeUI::FramePacer pacer;
        pacer.SetPeriod(c.periodMs, c.refreshHz);
        std::vector<int> swaps;
        for (std::size_t i = 0; i < c.swaps.size(); ++i)
            swaps.push_back(pacer.NextSwapInterval());
        EXPECT_EQ(swaps, c.swaps) << c.periodMs << " ms at " << c.refreshHz << " Hz";
    }
    // Over a second, 50 frames at 60 Hz take the display's 60 refreshes.
    Velkaro::JuceVelkaroLib::DeclarativeUI::FramePacer pacer;
    // 50 frames of 1.2 refreshes make 60. Rounding each frame separately would give 50 or 100 and
    // drift away from the wanted rate.
    pacer.SetPeriod(20, 60.0);
    int refreshes = 0;
    for (int frame = 0; frame < 50; ++frame)
        refreshes += pacer.NextSwapInterval();
    EXPECT_EQ(refreshes, 60);
}

TEST_F(RootViewsTest, SetBaseViewWithNullOnlyForgetsIt)
{
    MakeBaseView();
    mView->SetBaseView(nullptr);
    EXPECT_EQ(mView->GetBaseView(), nullptr);
    // Passing null clears the view's pointer but leaves it a child of the base view.
    EXPECT_EQ(mView->getParentComponent(), mBase.get());
}

TEST_F(RootViewsTest, RenderingSlotSuspendsAndResumesFrames)
{
    // Any value other than 0 suspends, a negative one included, and 0 resumes. Resuming in between
    // shows that the second suspension is not just left over from the first.
    for (const auto& [value, enabled] :
         std::vector<std::pair<int, bool>>{{1, false}, {0, true}, {-3, false}, {0, true}})
    {
        Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(mView->GetSlot("SetOpenGLRendering", entry));
        // The cast needs the exact stored type, std::function<void(int)>. A slot registered with
        // another signature would make it throw.
        boost::any_cast<std::function<void(int)>>(entry.value)(value);
        EXPECT_EQ(mView->IsRenderingEnabled(), enabled) << value;
    }
}

TEST_F(RootViewsTest, FrameRateOfZeroIsReadAsOne)
{
    for (const auto& [asked, kept] : std::vector<std::pair<unsigned, unsigned>>{{0, 1}, {1, 1}, {60, 60}})
    {
        mView->SetFrameRate(asked);
        // The getter returns the rate in use, so a rate of 0 reads back as 1.
        EXPECT_EQ(mView->GetFrameRate(), kept);
    }
}

TEST_F(RootViewsTest, RebuildButtonRebuildsOnceAfterTheDelayEvenWhenClickedTwice)
{
    MakeBaseView();
    SmartComponent rebuild("Rebuild_Button");
    SmartComponent other("Other_Button");
    // A button with another name must not start the timer.
    mBase->OnClick(&other);
    EXPECT_FALSE(mBase->IsRebuildPending());
    mBase->OnClick(&rebuild);
    // The second click arrives while the first is still pending and must not lead to a second
    // rebuild.
    mBase->OnClick(&rebuild);
    EXPECT_EQ(mBase->mRebuilds, 0); // never inside the click
    // The timer stops when it fires: once it no longer runs, no later
    // rebuild can come.
    ASSERT_TRUE(dialog_test::PumpUntil([&] { return !mBase->IsRebuildPending(); }))
        << "the rebuild timer never fired";
    EXPECT_EQ(mBase->mRebuilds, 1);
}

// Every file below folder with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& folder)
{
    // Keyed by path and holding the bytes, so comparing two snapshots finds added, removed and
    // changed files alike.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
        {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return files;
}

TEST_F(RootViewsTest, SaveButtonLeavesTheResourcesAsTheyWereAndTheNextBuildPlacesTheComponentWhereItWasSaved)
{
    // The second component lives in a file of its own, so its save must go to the copy of that
    // file and not to the copy of the GUI that includes it.
    WriteGui("parts/panel.xml",
             "<rootnode><components><smartcomponent title='inner' x='5' y='6' w='20' h='10'/>"
             "</components></rootnode>");
    WriteGui("save_gui.xml", "<rootnode><components x='0' y='0' w='400' h='300'>"
                             "<smartcomponent title='moved' x='10' y='20' w='30' h='30'/>"
                             "<xmlfile_component title='part' filename='parts/panel.xml'/>"
                             "</components></rootnode>");
    const auto copies = [this]
    {
        std::vector<fs::path> paths;
        for (const char* name : {"save_gui.xml", "parts/panel.xml"})
            paths.emplace_back(Velkaro::JuceVelkaroLib::DeclarativeUI::UserCopyOfGuiFile(GuiPath(name)));
        return paths;
    }();
    // The per-user root outlives the test: no copy is left for the next.
    struct RemoveCopies
    {
        // Refers to the vector declared just above, which therefore outlives this guard.
        const std::vector<fs::path>& paths;
        // Runs however the test ends, including the early return of a failed ASSERT. A copy that
        // was never made is not an error for fs::remove.
        ~RemoveCopies()
        {
            for (const fs::path& path : paths)
                fs::remove(path);
        }
    } removeCopies{copies};
    ASSERT_TRUE(Build("save_gui.xml")) << mBuilder->GetLastError();
    MakeBaseView(true);
    // Taken after the GUI files are written and built, so a difference later can only come from
    // the saving.
    const auto shipped = FilesBelow(mResources);
    SmartComponent save("Save_Button");
    for (const auto& [name, x, y] :
         std::vector<std::tuple<const char*, int, int>>{{"moved", 70, 45}, {"inner", 8, 9}})
    {
        SmartComponent* component = Component(name);
        ASSERT_NE(component, nullptr) << name;
        component->setTopLeftPosition(x, y);
        // Names the component directly instead of picking it with an Alt+click, since the fake
        // toolbar does not act on clicks.
        mBase->mCurrent = component;
        mBase->OnClick(&save);
    }
    // Compares the whole folder, so a stray file next to the originals would fail it as well as a
    // changed one.
    EXPECT_EQ(FilesBelow(mResources), shipped);
    for (const fs::path& copy : copies)
        EXPECT_TRUE(fs::is_regular_file(copy)) << copy;

    // The first tree is torn down before the second build, so the positions found later can only
    // come from the saved copies and not from components still in memory.
    mBase.reset();
    mView.reset();
    auto root = std::make_unique<SmartComponent>("root");
    auto builder = std::make_unique<TestBuilder>(root.get(), 0);
    builder->SetFactoryRegistries(&mComponents, &mActions);
    // Builds from the same shipped path as before. That the saved positions appear shows the
    // builder prefers the user's copy, for the main file and for the included one.
    ASSERT_TRUE(builder->BuildUI(GuiPath("save_gui.xml"), "", true)) << builder->GetLastError();
    for (const auto& [name, x, y] :
         std::vector<std::tuple<const char*, int, int>>{{"moved", 70, 45}, {"inner", 8, 9}})
    {
        SmartComponent* component = builder->FindComponent(name);
        ASSERT_NE(component, nullptr) << name;
        EXPECT_EQ(component->getPosition(), juce::Point<int>(x, y)) << name;
    }
    // The builder goes before the root it was given a pointer to.
    builder.reset();
    root.reset();
}

} // namespace
} // namespace BuilderTest
