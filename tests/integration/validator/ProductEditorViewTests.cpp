// The editor's view as a host handles it once it is open in the host's
// window: a change of the display's content scale, and the size checks a
// host makes before it resizes its window. Needs an X server (xvfb-run).
#include "BundleHost.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

// Last: Xlib's macros would rename what the headers above declare.
#include <X11/Xlib.h>

// The view interfaces' ids: the SDK part the checks link holds none of them.
namespace Steinberg
{
DEF_CLASS_IID(IPlugFrame)
DEF_CLASS_IID(IPlugViewContentScaleSupport)
} // namespace Steinberg

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

// The host's frame: it records each resize the view asks for and grants
// it, as a host resizes its window and then tells the view.
class CRecordingFrame final : public IPlugFrame
{
public:
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        mAsked.push_back(*newSize);
        view->onSize(newSize);
        return kResultTrue;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::vector<ViewRect> mAsked;
};

// A host's X error handler: Xlib's own ends the process at the first error,
// and on a server without a window manager the toolkit's window-manager
// property lookups meet unknown atoms.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

struct SDisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};

ViewRect SizeOf(IPlugView& view)
{
    ViewRect size{};
    EXPECT_EQ(view.getSize(&size), kResultTrue);
    return size;
}

class ProductEditorView : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0')
            GTEST_SKIP() << "no X server (DISPLAY is not set): run under xvfb-run";
        XSetErrorHandler(IgnoreXError);
        mDisplay.reset(XOpenDisplay(nullptr));
        ASSERT_NE(mDisplay, nullptr) << "cannot open X display " << name;
        // The host's window the editor opens in.
        mParent =
            XCreateSimpleWindow(mDisplay.get(), DefaultRootWindow(mDisplay.get()), 0, 0, 1600, 1200, 0, 0, 0);
        XMapWindow(mDisplay.get(), mParent);
        XSync(mDisplay.get(), False);
        ASSERT_TRUE(mInstance.IsValid());
        mView = owned(mInstance.Controller()->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(mView);
        ASSERT_EQ(mView->setFrame(&mFrame), kResultTrue);
        ASSERT_EQ(mView->attached(reinterpret_cast<void*>(mParent), kPlatformTypeX11EmbedWindowID),
                  kResultTrue);
    }

    void TearDown() override
    {
        if (mView)
        {
            mView->removed();
            mView->setFrame(nullptr);
            mView = nullptr;
        }
        if (mDisplay != nullptr && mParent != 0)
            XDestroyWindow(mDisplay.get(), mParent);
    }

    CVst3Instance mInstance;
    CRecordingFrame mFrame;
    IPtr<IPlugView> mView;
    std::unique_ptr<Display, SDisplayCloser> mDisplay;
    Window mParent = 0;
};

// A host that moves the open editor to a display of another scale: the view
// asks the host for its size at that scale and reports it; back at the
// first scale it is its first size again. Factors a view cannot take are
// refused and change nothing.
TEST_F(ProductEditorView, AContentScaleChangeOfTheOpenViewResizesTheHostWindow)
{
    FUnknownPtr<IPlugViewContentScaleSupport> scaling(mView);
    ASSERT_TRUE(scaling) << "the view offers no content scale support";
    const ViewRect first = SizeOf(*mView);
    ASSERT_GT(first.getWidth(), 0);
    ASSERT_GT(first.getHeight(), 0);

    for (const float factor : {1.25f, 0.75f, 2.0f})
    {
        SCOPED_TRACE("scale " + std::to_string(factor));
        mFrame.mAsked.clear();
        ASSERT_EQ(scaling->setContentScaleFactor(factor), kResultTrue);
        ASSERT_EQ(mFrame.mAsked.size(), 1u) << "the view did not ask the host for its new size";
        const ViewRect asked = mFrame.mAsked.back();
        EXPECT_NEAR(asked.getWidth(), first.getWidth() * factor, 1.0);
        EXPECT_NEAR(asked.getHeight(), first.getHeight() * factor, 1.0);
        const ViewRect now = SizeOf(*mView);
        EXPECT_EQ(now.getWidth(), asked.getWidth());
        EXPECT_EQ(now.getHeight(), asked.getHeight());
    }
    ASSERT_EQ(scaling->setContentScaleFactor(1.0f), kResultTrue);
    EXPECT_EQ(SizeOf(*mView).getWidth(), first.getWidth());
    EXPECT_EQ(SizeOf(*mView).getHeight(), first.getHeight());

    for (const float refused : {0.0f, -1.0f, 100.0f, std::nanf("")})
    {
        mFrame.mAsked.clear();
        EXPECT_NE(scaling->setContentScaleFactor(refused), kResultTrue) << refused;
        EXPECT_TRUE(mFrame.mAsked.empty()) << refused;
        EXPECT_EQ(SizeOf(*mView).getWidth(), first.getWidth()) << refused;
    }
}

// The editor keeps its size: a host that asks whether another size would do
// is answered with the view's own size, at whatever scale it is shown.
TEST_F(ProductEditorView, ASizeCheckAnswersTheViewsOwnSize)
{
    FUnknownPtr<IPlugViewContentScaleSupport> scaling(mView);
    ASSERT_TRUE(scaling);
    EXPECT_NE(mView->canResize(), kResultTrue);
    EXPECT_NE(mView->checkSizeConstraint(nullptr), kResultTrue);
    for (const float factor : {1.0f, 1.5f})
    {
        SCOPED_TRACE("scale " + std::to_string(factor));
        ASSERT_EQ(scaling->setContentScaleFactor(factor), kResultTrue);
        const ViewRect own = SizeOf(*mView);
        for (const ViewRect wanted : {ViewRect(10, 20, 110, 120), ViewRect(0, 0, 4000, 3000)})
        {
            ViewRect answer = wanted;
            ASSERT_EQ(mView->checkSizeConstraint(&answer), kResultTrue);
            EXPECT_EQ(answer.left, wanted.left);
            EXPECT_EQ(answer.top, wanted.top);
            EXPECT_EQ(answer.getWidth(), own.getWidth());
            EXPECT_EQ(answer.getHeight(), own.getHeight());
        }
    }
}

} // namespace
