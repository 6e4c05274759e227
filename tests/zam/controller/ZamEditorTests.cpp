// The product's editor built in-process from the shipped GUI XML, through the
// real plug-in object: the views a host gets, the GUI they share, and the
// picture at every declared resolution.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "wrapperlib/src/GUI/JucedBaseView.h"
#include "wrapperlib/src/GUI/JucedViewComp.h"

#include "jucevelkarolib/src/DeclarativeUI/UIBuilder.h"

#include "tests/jucevelkarolib/support/SnapshotComparison.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Velkaro::ZamTests
{
namespace
{

using Steinberg::IPlugView;
using WrapperLib::JucedBaseView;

// Anti-aliased text may differ by this much per channel between runs.
constexpr int kPictureTolerance = 12;

class ZamEditor : public ZamControllerFixture
{
protected:
    juce::Image PaintGui()
    {
        juce::Image image;
        OnMessageThread(
            [&]
            {
                auto* view = mController->GetViewComp();
                ASSERT_NE(view, nullptr);
                image = juce::Image(juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
                juce::Graphics g(image);
                view->paintEntireComponent(g, true);
            });
        return image;
    }
};

TEST_F(ZamEditor, BuildsTheGuiOnTheFirstViewAndSharesItWithTheNextOnes)
{
    IPlugView* first = mController->createView("editor");
    ASSERT_NE(first, nullptr);
    auto* builder = mController->GetUIBuilder(0);
    auto* gui = mController->GetViewComp();
    ASSERT_NE(builder, nullptr);
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(builder->GetLastError(), "");
    EXPECT_NE(builder->FindComponent("PresetArea"), nullptr);
    first->release();
    EXPECT_EQ(mController->GetPlugView(), nullptr) << "a destroyed view is still known";

    for (int open = 0; open < 3; ++open)
    {
        IPlugView* next = mController->createView(nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(mController->GetUIBuilder(0), builder) << "the GUI was built again";
        EXPECT_EQ(mController->GetViewComp(), gui);
        Steinberg::ViewRect size;
        EXPECT_EQ(next->getSize(&size), Steinberg::kResultOk);
        EXPECT_EQ(size.getWidth(), gui->getWidth());
        EXPECT_EQ(size.getHeight(), gui->getHeight());
        next->release();
    }
}

TEST_F(ZamEditor, ViewsAcceptOnlyTheX11EmbeddingAndRefuseANullParent)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported(Steinberg::kPlatformTypeX11EmbedWindowID),
              Steinberg::kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("NSView"), Steinberg::kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), Steinberg::kResultFalse);
    EXPECT_EQ(view->attached(nullptr, Steinberg::kPlatformTypeX11EmbedWindowID), Steinberg::kResultFalse);
    EXPECT_EQ(view->canResize(), Steinberg::kResultFalse);
    EXPECT_EQ(view->getSize(nullptr), Steinberg::kResultFalse);
    view->release();
}

TEST_F(ZamEditor, AViewOutlivingTerminateLeavesNothingDangling)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(mController->terminate(), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetViewComp(), nullptr);
    Steinberg::ViewRect size;
    EXPECT_EQ(view->getSize(&size), Steinberg::kResultFalse);
    view->release();
}

TEST_F(ZamEditor, GuiVisibleFlagFollowsTheCallsAndReturnsThePreviousOne)
{
    EXPECT_FALSE(mController->SetGuiVisible(true));
    EXPECT_TRUE(mController->IsGuiVisible(0));
    EXPECT_TRUE(mController->SetGuiVisible(false));
    EXPECT_FALSE(mController->IsGuiVisible(0));
}

struct ResolutionCase
{
    const char* mLabel;
    const char* mName;
    int mWidth;
    int mHeight;
    const char* mPicture;
};

class ZamEditorResolution : public ZamEditor, public testing::WithParamInterface<ResolutionCase>
{
};

TEST_P(ZamEditorResolution, PaintsAsTheStoredPicture)
{
    const ResolutionCase& c = GetParam();
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    OnMessageThread([&] { mController->GetUIBuilder(0)->SetResolution(c.mName); });
    auto* gui = mController->GetViewComp();
    EXPECT_EQ(gui->getWidth(), c.mWidth);
    EXPECT_EQ(gui->getHeight(), c.mHeight);
    Steinberg::ViewRect size;
    ASSERT_EQ(view->getSize(&size), Steinberg::kResultOk);
    EXPECT_EQ(size.getWidth(), c.mWidth) << "the host would get a stale size";

    const juce::Image image = PaintGui();
    SnapshotComparison::ExpectMatchesStoredPicture(
        image, juce::File(juce::String(TAVORIN_TEST_DATA_DIR) + "/controller/golden/" + c.mPicture),
        std::string("zam_") + c.mPicture, kPictureTolerance);
    view->release();
}

const ResolutionCase kResolutions[] = {
    {"Size75", "75%", 975, 600, "ProductGui_75.png"},
    {"Size100", "100%", 1300, 800, "ProductGui_100.png"},
};

INSTANTIATE_TEST_SUITE_P(Declared, ZamEditorResolution, testing::ValuesIn(kResolutions),
                         [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
} // namespace Velkaro::ZamTests
