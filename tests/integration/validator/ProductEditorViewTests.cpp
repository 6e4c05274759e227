// The editor's view as a host handles it once it is open in the host's
// window: a change of the display's content scale, the size checks a host
// makes before it resizes its window, and the view taken out of its window
// and attached again, there or in another. Needs an X server (xvfb-run).
#include "BundleHost.h"

#include "tests/support/WaitUntil.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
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

// The sizes of a window's mapped child windows, as the host's window
// manager sees what the editor put into it.
std::vector<std::pair<int, int>> ShownChildren(Display* display, Window parent)
{
    std::vector<std::pair<int, int>> sizes;
    XSync(display, False);
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0)
        return sizes;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable)
            sizes.emplace_back(attributes.width, attributes.height);
    }
    if (children != nullptr)
        XFree(children);
    return sizes;
}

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

// A host that takes the open editor out of its window and attaches it
// again, in another window and then in the first, as a host does that moves
// an editor between its windows or closes and reopens it without a new
// view: each time the editor shows in the window it was given and in no
// other, at the size the view reports, which stays the size at the
// display's scale; the size checks and a resize to that size are still
// answered with it.
TEST_F(ProductEditorView, AViewRemovedAndAttachedAgainShowsInItsNewWindowAtItsSize)
{
    FUnknownPtr<IPlugViewContentScaleSupport> scaling(mView);
    ASSERT_TRUE(scaling);
    const Window other =
        XCreateSimpleWindow(mDisplay.get(), DefaultRootWindow(mDisplay.get()), 0, 0, 1600, 1200, 0, 0, 0);
    XMapWindow(mDisplay.get(), other);
    XSync(mDisplay.get(), False);
    struct SWindowCloser
    {
        Display* mDisplay;
        Window mWindow;
        ~SWindowCloser() { XDestroyWindow(mDisplay, mWindow); }
    } closer{mDisplay.get(), other};

    for (const float factor : {1.0f, 1.5f})
    {
        SCOPED_TRACE("scale " + std::to_string(factor));
        ASSERT_EQ(scaling->setContentScaleFactor(factor), kResultTrue);
        const ViewRect own = SizeOf(*mView);
        const std::vector<std::pair<int, int>> shown{{own.getWidth(), own.getHeight()}};
        ASSERT_TRUE(
            Velkaro::Testing::WaitUntil([&] { return ShownChildren(mDisplay.get(), mParent) == shown; }))
            << "the open editor does not show in its window at " << own.getWidth() << "x" << own.getHeight();

        for (const Window next : {other, mParent})
        {
            SCOPED_TRACE(next == other ? "into another window" : "back into the first window");
            const Window previous = next == other ? mParent : other;
            ASSERT_EQ(mView->removed(), kResultOk);
            EXPECT_TRUE(
                Velkaro::Testing::WaitUntil([&] { return ShownChildren(mDisplay.get(), previous).empty(); }))
                << "the removed editor still shows in the window it left";
            ASSERT_EQ(mView->attached(reinterpret_cast<void*>(next), kPlatformTypeX11EmbedWindowID),
                      kResultTrue);
            const ViewRect now = SizeOf(*mView);
            EXPECT_EQ(now.getWidth(), own.getWidth());
            EXPECT_EQ(now.getHeight(), own.getHeight());
            EXPECT_TRUE(
                Velkaro::Testing::WaitUntil([&] { return ShownChildren(mDisplay.get(), next) == shown; }))
                << "the attached editor does not show in its new window at its size";
            EXPECT_TRUE(ShownChildren(mDisplay.get(), previous).empty());

            ViewRect wanted(0, 0, own.getWidth() + 100, own.getHeight() + 50);
            ASSERT_EQ(mView->checkSizeConstraint(&wanted), kResultTrue);
            EXPECT_EQ(wanted.getWidth(), own.getWidth());
            EXPECT_EQ(wanted.getHeight(), own.getHeight());
            EXPECT_EQ(mView->onSize(&wanted), kResultOk);
            EXPECT_EQ(SizeOf(*mView).getWidth(), own.getWidth());
            EXPECT_EQ(SizeOf(*mView).getHeight(), own.getHeight());
        }
    }
}

} // namespace
