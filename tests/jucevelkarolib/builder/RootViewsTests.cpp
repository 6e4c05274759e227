// Root views: the fixture GUI built into a ViewComp inside a BaseView,
// resized through the resolutions, the build-error display and a clean
// tear-down (no listener, look and feel or render context left behind).

#include "jucevelkarolib/src/DeclarativeUI/BaseView.h"
#include "jucevelkarolib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelkarolib/src/DeclarativeUI/SignalConnector.h"
#include "jucevelkarolib/src/DeclarativeUI/ViewComp.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/debug/DebugToolbar.h"
#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"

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
    FakeToolbar() : SmartComponent("toolbar"), ISmartComponentListener("toolbar") { setSize(40, 24); }
    void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
};

class TestBaseView : public BaseView
{
public:
    using BaseView::BaseView;
    void Rebuild() override { ++mRebuilds; }
    int mRebuilds = 0;
};

class RootViewsTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        mView = std::make_unique<ViewComp>("View Component");
        mBuilder->SetRootView(mView.get());
    }

    void TearDown() override
    {
        // The editor's order: the views go while the builder still lives.
        mBase.reset();
        mView.reset();
        TreeFixture::TearDown();
    }

    void MakeBaseView(bool toolbar = false)
    {
        mBuilder->GetShared().mDebugToolbar = toolbar;
        mBase = std::make_unique<TestBaseView>(mView.get(), mBuilder.get(), true,
                                               std::make_unique<FakeToolbar>());
        mView->SetBaseView(mBase.get());
    }

    static void RunMessageLoopFor(int milliseconds) { dialog_test::PumpMessages(milliseconds); }

    std::unique_ptr<ViewComp> mView;
    std::unique_ptr<TestBaseView> mBase;
};

TEST_F(RootViewsTest, BuildsTheFixtureGuiAndFitsTheBaseViewToIt)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    MakeBaseView();
    EXPECT_EQ(mView->getParentComponent(), mBase.get());
    EXPECT_TRUE(mBase->IsErrorHandled());
    EXPECT_EQ(mView->GetRenderContext(), &mView->GetOwnRenderContext());
    ASSERT_NE(Component("panel"), nullptr);
    EXPECT_EQ(Component("panel")->GetRenderContext(), mView->GetRenderContext());
    mView->SetSize(320, 200);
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
    EXPECT_EQ(mBase->getHeight(), 124);
    ISmartComponentListener* toolbar = mBuilder->GetGlobalListener();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(Component("panel")->GetListeners().count(toolbar), 1u);

    mBase->ShowDebugToolbar(false);
    EXPECT_EQ(mBuilder->GetGlobalListener(), nullptr);
    EXPECT_EQ(Component("panel")->GetListeners().count(toolbar), 0u);
    EXPECT_EQ(mBase->GetToolbarHeight(), 0);
}

// The developers' toolbar itself: shown, it belongs to the root view, whose
// rebuild its button starts, and Alt+clicks on built components reach it.
TEST_F(RootViewsTest, DebugToolbarAttachesToTheRootViewThatShowsIt)
{
    using Velkaro::JuceVelkaroLib::DebugToolbar;
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    mBuilder->GetShared().mDebugToolbar = true;
    auto owned = std::make_unique<DebugToolbar>();
    DebugToolbar* toolbar = owned.get();
    mBase = std::make_unique<TestBaseView>(mView.get(), mBuilder.get(), true, std::move(owned));
    mView->SetBaseView(mBase.get());
    ASSERT_TRUE(mBase->IsToolbarShown());
    EXPECT_EQ(mBase->GetToolbarHeight(), DebugToolbar::kHeight);
    ASSERT_EQ(toolbar->GetButtons().size(), 2u);

    SmartComponent* panel = Component("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetListeners().count(toolbar), 1u);
    const juce::ModifierKeys alt(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f}, alt, 0.0f,
                                 0.0f, 0.0f, 0.0f, 0.0f, panel, panel, juce::Time::getCurrentTime(),
                                 {2.0f, 2.0f}, juce::Time::getCurrentTime(), 1, false);
    panel->mouseDown(click);
    panel->mouseUp(click);
    EXPECT_EQ(toolbar->GetSelectedComponent(), panel);

    auto& rebuild = *toolbar->GetButtons()[1];
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), {2.0f, 2.0f},
                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &rebuild, &rebuild, juce::Time::getCurrentTime(), {2.0f, 2.0f},
                                 juce::Time::getCurrentTime(), 1, false);
    rebuild.mouseDown(press);
    rebuild.mouseUp(press);
    EXPECT_TRUE(mBase->IsRebuildPending());
    RunMessageLoopFor(3 * BaseView::kRebuildDelayMs);
    EXPECT_EQ(mBase->mRebuilds, 1);

    mBase->ShowDebugToolbar(false);
    EXPECT_TRUE(toolbar->GetButtons().empty()) << "hidden, it belongs to no view";
}

TEST_F(RootViewsTest, TearDownLeavesNoListenerOnTheBuiltTree)
{
    ASSERT_TRUE(Build()) << mBuilder->GetLastError();
    MakeBaseView(true);
    SmartComponent* panel = Component("panel");
    ASSERT_NE(panel, nullptr);
    const std::size_t before = panel->GetListeners().size();
    ASSERT_GE(before, 1u);
    mBase.reset();
    EXPECT_EQ(mBuilder->GetGlobalListener(), nullptr);
    EXPECT_EQ(panel->GetListeners().size(), before - 1);
    EXPECT_EQ(mView->GetBaseView(), nullptr);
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
        {"SuccessfulBuild", "<rootnode><components x='0' y='0' w='50' h='50'/></rootnode>", true},
    };
    for (const Case& c : cases)
    {
        // A fresh builder per GUI, as the editor makes for every build.
        mBase.reset();
        mView = std::make_unique<ViewComp>("View Component");
        mBuilder = std::make_unique<TestBuilder>(mView.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        WriteGui("case_gui.xml", c.gui);
        Build("case_gui.xml");
        MakeBaseView();
        EXPECT_EQ(mBase->IsErrorHandled(), c.handled) << c.name;
        // The error screen paints at any size, including none.
        for (int size : {0, 1, 3, 200})
        {
            mBase->setSize(size, size);
            juce::Image image(juce::Image::ARGB, std::max(1, size), std::max(1, size), true);
            juce::Graphics g(image);
            mBase->PaintDebugFrame(g);
        }
    }
}

TEST_F(RootViewsTest, SetBaseViewWithNullOnlyForgetsIt)
{
    MakeBaseView();
    mView->SetBaseView(nullptr);
    EXPECT_EQ(mView->GetBaseView(), nullptr);
    EXPECT_EQ(mView->getParentComponent(), mBase.get());
}

TEST_F(RootViewsTest, RenderingSlotSuspendsAndResumesFrames)
{
    for (const auto& [value, enabled] :
         std::vector<std::pair<int, bool>>{{1, false}, {0, true}, {-3, false}, {0, true}})
    {
        Velkaro::JuceVelkaroLib::DeclarativeUI::SignalSlotEntry entry;
        ASSERT_TRUE(mView->GetSlot("SetOpenGLRendering", entry));
        boost::any_cast<std::function<void(int)>>(entry.value)(value);
        EXPECT_EQ(mView->IsRenderingEnabled(), enabled) << value;
    }
}

TEST_F(RootViewsTest, FrameRateOfZeroIsReadAsOne)
{
    for (const auto& [asked, kept] : std::vector<std::pair<unsigned, unsigned>>{{0, 1}, {1, 1}, {60, 60}})
    {
        mView->SetFrameRate(asked);
        EXPECT_EQ(mView->GetFrameRate(), kept);
    }
}

TEST_F(RootViewsTest, RebuildButtonRebuildsOnceAfterTheDelayEvenWhenClickedTwice)
{
    MakeBaseView();
    SmartComponent rebuild("Rebuild_Button");
    SmartComponent other("Other_Button");
    mBase->OnClick(&other);
    EXPECT_FALSE(mBase->IsRebuildPending());
    mBase->OnClick(&rebuild);
    mBase->OnClick(&rebuild);
    EXPECT_EQ(mBase->mRebuilds, 0); // never inside the click
    RunMessageLoopFor(400);
    EXPECT_EQ(mBase->mRebuilds, 1);
    EXPECT_FALSE(mBase->IsRebuildPending());
}

} // namespace
} // namespace BuilderTest
