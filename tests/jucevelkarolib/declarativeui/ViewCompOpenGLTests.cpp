// ctest-labels: tsan
// The root view rendering a tree through a real OpenGL context: an
// OpenGL-drawn widget shows through its opaque parent, what lies above it
// still paints over it, and painting without the context is unchanged.

#include <gtest/gtest.h>
#include <string>

#include "declarativeui/OpenGLTestSupport.h"
#include "jucevelkarolib/src/declarativeui/BaseView.h"
#include "jucevelkarolib/src/declarativeui/ViewComp.h"

namespace opengl_test
{
namespace
{

bool NearColour(juce::Colour a, juce::Colour b)
{
    constexpr int kTolerance = 8;
    return std::abs(a.getRed() - b.getRed()) <= kTolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= kTolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= kTolerance;
}

// A plain smart component that fills itself with one colour.
class FilledBox : public SmartComponent
{
public:
    FilledBox(const std::string& name, juce::Colour colour) : SmartComponent(name), mColour(colour) {}
    void Paint(juce::Graphics& g) override { g.fillAll(mColour); }

private:
    juce::Colour mColour;
};

// An OpenGL-drawn widget that leaves its area undrawn.
class BlankGLChild : public SmartComponent
{
public:
    explicit BlankGLChild(const std::string& name) : SmartComponent(name) { SetOpenGLRendered(true); }
};

// A 64 x 64 root in a base view on the desktop. An opaque red panel holds,
// in z-order, the OpenGL-drawn green widget at (8, 8, 32, 16), a blue badge
// over its right half, (24, 8, 16, 16), and an OpenGL-drawn widget that
// draws nothing at (8, 40, 16, 16).
class ViewCompOpenGLTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        mView = std::make_unique<ViewComp>("view");
        mView->setSize(kSize, kSize);
        auto panel = std::make_unique<FilledBox>("panel", kRed);
        panel->setOpaque(true);
        panel->setBounds(0, 0, kSize, kSize);
        mPanel = panel.get();
        mView->addAndMakeVisible(mPanel);
        mView->AttachComponent(std::move(panel));
        mPanel->InheritRenderContext();

        auto widget = std::make_unique<SolidGLChild>("widget", kGreen);
        widget->setBounds(8, 8, 32, 16);
        mWidget = widget.get();
        mPanel->addAndMakeVisible(mWidget);
        mPanel->AttachComponent(std::move(widget));
        mWidget->InheritRenderContext();

        auto badge = std::make_unique<FilledBox>("badge", kBlue);
        badge->setBounds(24, 8, 16, 16);
        mPanel->addAndMakeVisible(badge.get());
        mPanel->AttachComponent(std::move(badge));

        auto blank = std::make_unique<BlankGLChild>("blank");
        blank->setBounds(8, 40, 16, 16);
        SmartComponent* blankWidget = blank.get();
        mPanel->addAndMakeVisible(blankWidget);
        mPanel->AttachComponent(std::move(blank));
        blankWidget->InheritRenderContext();

        mBase = std::make_unique<BaseView>(mView.get(), nullptr, true);
        mView->SetBaseView(mBase.get());
        mBase->setSize(kSize, kSize);
    }

    void TearDown() override
    {
        mBase.reset();
        mView.reset();
    }

    // False when this machine has no display.
    bool ShowOnDesktop()
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return false;
        IgnoreXErrors();
        mBase->addToDesktop(0);
        mBase->setVisible(true);
        return true;
    }

    // Shows the tree with its own OpenGL context and waits until the
    // context's version has been checked. Empty when it has, else why the
    // case cannot go on (a missing context fails the case).
    std::string StartCheckedContext()
    {
        if (!ShowOnDesktop())
            return "no display here";
        mView->InheritRenderContext();
        if (!mView->HasOpenGLContext())
        {
            ADD_FAILURE() << "the tree asked for its own context and has none";
            return "no context";
        }
        const bool checked = PumpMessagesUntil(
            [this] { return !mBase->GetOpenGLVersion().empty() || !mView->HasOpenGLContext(); });
        if (!checked || !mView->HasOpenGLContext())
            return "no OpenGL 2 context here";
        return {};
    }

    // The last frame, RGBA rows from the bottom. The software rasteriser
    // keeps it in the back buffer after the swap; empty when it did not.
    std::vector<juce::uint8> ReadShownFrame()
    {
        std::vector<juce::uint8> pixels;
        juce::OpenGLContext* context = mView->GetOwnRenderContext().glContext;
        if (context == nullptr)
            return pixels;
        context->executeOnGLThread(
            [&pixels](juce::OpenGLContext&)
            {
                using namespace juce::gl;
                pixels.resize(kSize * kSize * 4);
                glReadBuffer(GL_BACK);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                bool kept = false;
                for (std::size_t i = 3; i < pixels.size() && !kept; i += 4)
                    kept = pixels[i] != 0;
                if (!kept)
                    pixels.clear();
            },
            true);
        return pixels;
    }

    static juce::Colour At(const std::vector<juce::uint8>& pixels, int x, int y)
    {
        const juce::uint8* p = pixels.data() + ((kSize - 1 - y) * kSize + x) * 4;
        return juce::Colour(p[0], p[1], p[2], p[3]);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    std::unique_ptr<ViewComp> mView;
    std::unique_ptr<BaseView> mBase;
    SmartComponent* mPanel = nullptr;
    SolidGLChild* mWidget = nullptr;
};

struct PixelCase
{
    int x;
    int y;
    juce::Colour expected;
};

// Points in the root's coordinates (y down).
const PixelCase kFramePixels[] = {
    {12, 12, kGreen}, // the widget, under nothing but its opaque parent
    {20, 20, kGreen}, //
    {30, 12, kBlue},  // the badge, painted above the widget
    {4, 4, kRed},     // the parent beside the widget
    {50, 40, kRed},   //
    {20, 30, kRed},   // just below the widget
    {16, 48, kRed},   // a widget that draws nothing shows what lies beneath
};

TEST_F(ViewCompOpenGLTest, AnOpenGLWidgetShowsThroughItsOpaqueParentAndUnderWhatLiesAbove)
{
    const std::string why = StartCheckedContext();
    if (!why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(PumpMessagesUntil([this] { return mWidget->draws.load() > 0; }));
    // The frame read is one drawn after the whole tree was painted.
    const int drawn = mWidget->draws.load();
    mBase->repaint();
    ASSERT_TRUE(PumpMessagesUntil([&] { return mWidget->draws.load() > drawn; }))
        << "the repaint draws a frame";

    const std::vector<juce::uint8> pixels = ReadShownFrame();
    if (pixels.empty())
        GTEST_SKIP() << "the frame is not kept after the swap here";
    for (const PixelCase& c : kFramePixels)
    {
        const juce::Colour colour = At(pixels, c.x, c.y);
        EXPECT_TRUE(NearColour(colour, c.expected))
            << c.x << "," << c.y << " is " << colour.toString() << ", wanted " << c.expected.toString();
    }

    // A snapshot is painted in software: nothing is left open in it.
    const juce::Image snapshot = mView->createComponentSnapshot(mView->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(NearColour(snapshot.getPixelAt(12, 12), kRed)) << snapshot.getPixelAt(12, 12).toString();
    EXPECT_TRUE(NearColour(snapshot.getPixelAt(30, 12), kBlue));
}

// Once the context's first frame has been checked on the message thread, a
// frame of the whole tree follows by itself: the first frame came before
// the painted image was brought up to date for the context, and in an editor
// where nothing else repaints (no audio, no meters moving) the window would
// keep showing it, the OpenGL-drawn views missing.
TEST_F(ViewCompOpenGLTest, TheCheckedContextDrawsAFrameWithoutARepaint)
{
    const std::string why = StartCheckedContext();
    if (!why.empty())
        GTEST_SKIP() << why;
    EXPECT_TRUE(PumpMessagesUntil([this] { return mView->HasDrawnAcceptedFrame(); }))
        << "no frame was drawn after the context's first frame was checked";
    EXPECT_GT(mWidget->draws.load(), 0);
}

TEST_F(ViewCompOpenGLTest, WithoutAnOpenGLContextTheTreePaintsEverything)
{
    const juce::Image image = mBase->createComponentSnapshot(mBase->getLocalBounds(), true, 1.0f);
    // The widget's OpenGL part cannot show; its parent's painting stays.
    EXPECT_TRUE(NearColour(image.getPixelAt(12, 12), kRed)) << image.getPixelAt(12, 12).toString();
    EXPECT_TRUE(NearColour(image.getPixelAt(30, 12), kBlue));
    EXPECT_TRUE(NearColour(image.getPixelAt(50, 40), kRed));
    EXPECT_FALSE(mView->HasOpenGLContext());
}

// Joining a window, the tree shows a software frame first: the context
// comes after it. A repaint of a part of the tree is no frame, and a context
// released before it comes stays away.
TEST_F(ViewCompOpenGLTest, ASoftwareFrameComesBeforeTheContextAskedForOnAttaching)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display here";
    mView->InheritRenderContextAfterFirstPaint();
    {
        juce::Image corner(juce::Image::ARGB, kSize, kSize, true);
        juce::Graphics g(corner);
        g.reduceClipRegion(0, 0, kSize / 4, kSize / 4);
        mView->paintEntireComponent(g, false);
    }
    bool posted = false;
    juce::Timer::callAfterDelay(ViewComp::kOpenGLAfterFirstFrameMs * 2, [&posted] { posted = true; });
    ASSERT_TRUE(PumpMessagesUntil([&] { return posted; }));
    EXPECT_FALSE(mView->HasOpenGLContext()) << "a repaint of a corner made the context";
    ASSERT_TRUE(ShowOnDesktop());
    EXPECT_FALSE(mView->HasOpenGLContext()) << "the context came before any frame";
    EXPECT_TRUE(mView->IsOpenGLContextAwaited());
    ASSERT_TRUE(PumpMessagesUntil([this] { return mView->HasOpenGLContext(); }))
        << "the window's software frame never asked for the context";
    EXPECT_FALSE(mView->IsOpenGLContextAwaited());

    for (const bool paintFirst : {false, true})
    {
        mView->InheritRenderContextAfterFirstPaint();
        EXPECT_FALSE(mView->HasOpenGLContext());
        if (paintFirst)
            static_cast<void>(mView->createComponentSnapshot(mView->getLocalBounds(), true, 1.0f));
        mView->ReleaseOpenGLContext();
        EXPECT_FALSE(mView->IsOpenGLContextAwaited()) << paintFirst;
        // Painting again, then waiting past the delay a frame's request
        // would have taken.
        static_cast<void>(mView->createComponentSnapshot(mView->getLocalBounds(), true, 1.0f));
        bool waited = false;
        juce::Timer::callAfterDelay(ViewComp::kOpenGLAfterFirstFrameMs * 2, [&waited] { waited = true; });
        ASSERT_TRUE(PumpMessagesUntil([&] { return waited; }));
        EXPECT_FALSE(mView->HasOpenGLContext()) << "a released request made a context (" << paintFirst << ")";
    }
}

} // namespace
} // namespace opengl_test
