// ctest-labels: tsan
#include <gtest/gtest.h>

#include "declarativeui/DeclarativeUITestSupport.h"
#include "declarativeui/OpenGLTestSupport.h"

namespace opengl_test
{
namespace
{

// Compares red, green and blue one by one and ignores alpha. With the default tolerance a green of
// 247 still matches 255, while 246 does not.
bool Near(juce::Colour a, juce::Colour b, int tolerance = 8)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

class OpenGLRenderingTest : public ::testing::Test
{
protected:
    // Sits in the base fixture, so it is destroyed after the members of derived fixtures and after
    // a test's locals; components must not outlive it.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

// ---------------------------------------------------------------- clip stacks (no OpenGL needed)

TEST_F(OpenGLRenderingTest, ClipsScaleOutwardAndNestByIntersection)
{
    RenderContext context;
    context.glScale = 2.0f;
    struct Case
    {
        juce::Rectangle<int> given;
        juce::Rectangle<int> viewport;
        juce::Rectangle<int> scissor;
    };
    // The clips are pushed on top of each other with no pop between, so the order of the rows
    // matters. With a scale of 2 the first row gives 10 * 2 = 20 and 5 * 2 = 10. The second covers
    // 40 to 60 while the scissor below it ends at 30, so its scissor is empty although its
    // viewport keeps the full scaled size.
    const Case cases[] = {
        {{10, 10, 5, 5}, {20, 20, 10, 10}, {20, 20, 10, 10}},
        {{20, 20, 10, 10}, {40, 40, 20, 20}, {0, 0, 0, 0}}, // no overlap with the clip above
        {{1, 1, 1, 1}, {2, 2, 2, 2}, {0, 0, 0, 0}},         // inside an empty clip stays empty
    };
    for (const Case& c : cases)
    {
        // BeginOpenGLClip overwrites its argument with the scaled viewport, so it gets a copy of
        // the table's rectangle.
        juce::Rectangle<int> r = c.given;
        SmartComponent::BeginOpenGLClip(context, r);
        EXPECT_EQ(r, c.viewport) << c.given.toString();
        EXPECT_EQ(context.viewportStack.back(), c.viewport);
        EXPECT_EQ(context.scissorStack.back(), c.scissor) << c.given.toString();
    }
    // One pop for each push above; both stacks must then be empty.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        SmartComponent::EndOpenGLClip(context);
    EXPECT_TRUE(context.scissorStack.empty());
    EXPECT_TRUE(context.viewportStack.empty());
    SmartComponent::EndOpenGLClip(context); // unpaired: nothing to pop, no crash
}

TEST_F(OpenGLRenderingTest, TreeWalkSkipsChildrenClippedAwayAndHidden)
{
    SmartComponent root("root");
    root.setBounds(0, 0, 100, 100);
    RenderContext context;
    context.root = &root;
    root.SetRenderContext(&context);

    auto panel = std::make_unique<SmartComponent>("panel");
    panel->setBounds(0, 0, 40, 40);
    auto inside = std::make_unique<SolidGLChild>("inside", kGreen);
    auto outside = std::make_unique<SolidGLChild>("outside", kGreen);
    auto hidden = std::make_unique<SolidGLChild>("hidden", kGreen);
    inside->setBounds(5, 5, 10, 10);
    outside->setBounds(60, 60, 10, 10); // beyond the panel: its scissor is empty
    hidden->setBounds(5, 20, 10, 10);
    // Raw pointers are taken before the unique_ptrs are moved into the tree, as the tests below
    // still need to reach the children.
    SolidGLChild* pInside = inside.get();
    SolidGLChild* pOutside = outside.get();
    SolidGLChild* pHidden = hidden.get();
    for (auto* child : {static_cast<SmartComponent*>(pInside), static_cast<SmartComponent*>(pOutside),
                        static_cast<SmartComponent*>(pHidden)})
        panel->addAndMakeVisible(child);
    // Has to come after addAndMakeVisible, which would show the child again.
    pHidden->setVisible(false);
    panel->AttachComponent(std::move(inside));
    panel->AttachComponent(std::move(outside));
    panel->AttachComponent(std::move(hidden));
    SmartComponent* pPanel = panel.get();
    root.addAndMakeVisible(pPanel);
    root.AttachComponent(std::move(panel));
    // Runs once the tree is joined up, with the panel ahead of its children. The checks that
    // follow expect the children's wish for OpenGL to have reached the shared context by then.
    for (SmartComponent* c : {pPanel, static_cast<SmartComponent*>(pInside),
                              static_cast<SmartComponent*>(pOutside), static_cast<SmartComponent*>(pHidden)})
        c->InheritRenderContext();

    EXPECT_TRUE(context.usesOpenGL);
    EXPECT_TRUE(root.NeedsOpenGLPass());
    // No OpenGL context is current here. DrawOpenGL counts the call and returns before it touches
    // OpenGL, so the walk can be tested without a display.
    root.RenderOpenGL({});
    EXPECT_EQ(pInside->draws.load(), 1);
    EXPECT_EQ(pOutside->draws.load(), 0);
    EXPECT_EQ(pHidden->draws.load(), 0);
    EXPECT_TRUE(context.scissorStack.empty()) << "every frame pushes and pops in pairs";
}

TEST_F(OpenGLRenderingTest, RotatedChildGetsAClipGrownByItsRotatedExtents)
{
    SmartComponent root("root");
    root.setBounds(0, 0, 100, 100);
    RenderContext context;
    context.root = &root;
    root.SetRenderContext(&context);

    // Records the scissor it is rendered under.
    struct Probe : SmartComponent
    {
        Probe() : SmartComponent("probe") { SetOpenGLRendered(true); }
        // While the probe draws, the top of the stack is its own clip, already grown for the
        // rotation.
        void DrawOpenGL() override { seen = GetRenderContext()->scissorStack.back(); }
        juce::Rectangle<int> seen;
    };
    auto probe = std::make_unique<Probe>();
    probe->setBounds(40, 30, 20, 10);
    // Counted from the bottom, the probe's centre is (50, 65). Turned, it is 10 x 20 and covers x
    // 45 to 55 and y 55 to 75. The expected clip, x 35 to 65 and y 45 to 85, contains that with
    // room to spare.
    probe->SetRotation(90.0f);
    Probe* p = probe.get();
    root.addAndMakeVisible(p);
    root.AttachComponent(std::move(probe));
    p->InheritRenderContext();
    root.RenderOpenGL({});
    // 20 x 10 turned by 90 degrees about its centre: the clip grows by
    // |cos t * w/2 - w/2 - sin t * h/2| = 5 across and
    // |cos t * h/2 - h/2 + sin t * w/2| = 15 along, on each side; the
    // child's own clip starts at (40, 100 - 30 - 10).
    EXPECT_EQ(p->seen, juce::Rectangle<int>(40 - 5, 60 - 15, 20 + 10, 10 + 30));
}

TEST_F(OpenGLRenderingTest, SnapshotOfASoftwareTreeHasNoOpenGLPass)
{
    SmartComponent root("root");
    root.setBounds(0, 0, 20, 20);
    root.SetBackgroundColour(kBlue);
    root.setBounds(0, 0, 21, 21);
    root.setBounds(0, 0, 20, 20);
    RenderContext context;
    // A context pointer is set, yet nothing in the tree asks for OpenGL, so the pointer alone must
    // not switch the pass on.
    juce::OpenGLContext unattached;
    context.root = &root;
    context.glContext = &unattached;
    root.SetRenderContext(&context);
    root.DeclareOpenGLUse();
    EXPECT_FALSE(context.usesOpenGL);
    EXPECT_FALSE(root.NeedsOpenGLPass());

    const juce::Image image = SmartComponent::CreateSnapshotImage(root);
    ASSERT_TRUE(image.isValid());
    EXPECT_TRUE(Near(image.getPixelAt(10, 10), kBlue));
}

TEST_F(OpenGLRenderingTest, SnapshotAreaOutsideTheTargetIsLoggedAndLeavesItAlone)
{
    declarativeui_test::LogCapture log;
    SmartComponent component("meter");
    component.setBounds(0, 0, 20, 20);
    juce::Image target(juce::Image::ARGB, 10, 10, false);
    // The image is created without being cleared, so it needs a known colour before the final
    // check can show that nothing was written.
    target.clear(target.getBounds(), kGreen);
    SmartComponent::CreateSnapshot(component, target, {50, 50, 5, 5});
    EXPECT_EQ(log.Count("gui", "error", "Could not create snapshot for component meter"), 1u);
    EXPECT_EQ(target.getPixelAt(3, 3), kGreen);
}

// ---------------------------------------------------------------- under a real OpenGL context

class OpenGLContextTest : public OpenGLRenderingTest
{
protected:
    // The child joins the tree before Start(), which pumps messages until a first frame has been
    // drawn. A skip here also keeps the test body from running, so the bodies can rely on a
    // working context.
    void SetUp() override
    {
        host = std::make_unique<OpenGLHost>();
        auto child = std::make_unique<SolidGLChild>("glchild", kGreen);
        child->setBounds(8, 8, 16, 16);
        glChild = child.get();
        host->root.addAndMakeVisible(glChild);
        host->root.AttachComponent(std::move(child));
        glChild->InheritRenderContext();
        if (!host->Start())
            GTEST_SKIP() << "no OpenGL context could be made here";
    }

    // Destroys the host while JUCE is still up; its destructor detaches the context and takes the
    // root off the desktop.
    void TearDown() override { host.reset(); }

    std::unique_ptr<OpenGLHost> host;
    // Belongs to the tree under host->root, so it dangles once TearDown has run.
    SolidGLChild* glChild = nullptr;
};

TEST_F(OpenGLContextTest, FrameDrawsTheOpenGLChildInsideItsOwnClip)
{
    std::vector<juce::uint8> pixels;
    std::atomic<bool> walked{false};
    ASSERT_TRUE(host->RenderFrame(
        [&]
        {
            using namespace juce::gl;
            // glClear obeys the scissor test. One left on by an earlier frame would confine the
            // clear and leave old pixels outside it.
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            walked = SmartComponent::RenderOpenGLFrame(host->root);
            pixels = OpenGLHost::ReadPixels();
        }));
    ASSERT_TRUE(walked.load());
    // The child spans x 8..23 and, counted from the bottom, rows 40..55.
    struct Case
    {
        int x;
        int row;
        bool inside;
    };
    // The child's top is at 8 in a window of 64, so its lowest row is 64 - 8 - 16 = 40. The points
    // take two opposite corners, the middle, then one pixel beyond each edge (7, 24, 39 and 56),
    // so a clip that is off by one shows up.
    const Case cases[] = {{8, 40, true},   {23, 55, true},  {15, 47, true},  {7, 47, false},
                          {24, 47, false}, {15, 39, false}, {15, 56, false}, {50, 10, false}};
    for (const Case& c : cases)
    {
        const juce::Colour colour = OpenGLHost::At(pixels, c.x, c.row);
        EXPECT_EQ(Near(colour, kGreen), c.inside) << c.x << "," << c.row << " is " << colour.toString();
    }
}

TEST_F(OpenGLContextTest, SnapshotCarriesTheOpenGLPartsTheRightWayUp)
{
    host->context.readbackImage = juce::Image(juce::Image::ARGB, OpenGLHost::kSize, OpenGLHost::kSize, true);
    ASSERT_TRUE(host->context.usesOpenGL);
    const juce::Image image = SmartComponent::CreateSnapshotImage(host->root);
    ASSERT_TRUE(image.isValid());
    ASSERT_EQ(image.getWidth(), OpenGLHost::kSize);
    // Image rows count from the top, so the child covers 8 to 23 both ways and these two points
    // lie inside it. A picture turned upside down would have it in rows 40 to 55, where (12, 40)
    // would be green.
    EXPECT_TRUE(Near(image.getPixelAt(12, 10), kGreen)) << image.getPixelAt(12, 10).toString();
    EXPECT_TRUE(Near(image.getPixelAt(20, 22), kGreen));
    EXPECT_FALSE(Near(image.getPixelAt(12, 40), kGreen)) << "not mirrored to the bottom";
    EXPECT_FALSE(Near(image.getPixelAt(40, 12), kGreen));
}

} // namespace
} // namespace opengl_test
