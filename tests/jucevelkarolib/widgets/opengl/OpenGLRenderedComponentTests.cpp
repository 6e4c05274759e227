// ctest-labels: tsan
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/appearance/VCachedComponentImage.h"
#include "jucevelkarolib/src/widgets/opengl/BaseViewOpenGLAdapter.h"
#include "jucevelkarolib/src/widgets/opengl/OpenGLRenderedSmartComponent.h"
#include "tests/jucevelkarolib/declarativeui/OpenGLTestSupport.h"
#include "tests/jucevelkarolib/support/ToolkitFixture.h"

namespace
{

using Velkaro::JuceVelkaroLib::BaseViewOpenGLAdapter;
using Velkaro::JuceVelkaroLib::OpenGLRenderedSmartComponent;
using Velkaro::JuceVelkaroLib::VCachedComponentImage;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

class OpenGLRenderedTest : public ToolkitTest::Fixture
{
};

// Counts the context broadcasts it hears.
class BroadcastCounter : public SmartComponent
{
public:
    BroadcastCounter() : SmartComponent("counter") {}
    void OpenGLContextCreated() override
    {
        ++created;
        SmartComponent::OpenGLContextCreated();
    }
    void OpenGLContextClosing() override
    {
        ++closed;
        SmartComponent::OpenGLContextClosing();
    }
    int created = 0;
    int closed = 0;
};

TEST_F(OpenGLRenderedTest, TextureIsUploadedOnlyWhenTheImageChanged)
{
    opengl_test::OpenGLHost host;
    if (!host.Start())
        GTEST_SKIP() << "no OpenGL context here";
    auto component = std::make_unique<OpenGLRenderedSmartComponent>("overlay");
    component->setBounds(0, 0, 32, 32);
    component->SetBackgroundColour(juce::Colours::red);
    host.root.addAndMakeVisible(component.get());
    component->SetRenderContext(&host.context);

    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_EQ(component->GetUploadCount(), 0) << "nothing before the context-created broadcast";

    component->OpenGLContextCreated();
    ASSERT_NE(component->GetCachedImage(), nullptr);
    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_EQ(component->GetUploadCount(), 1);
    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_EQ(component->GetUploadCount(), 1) << "an unchanged image uploads nothing";

    component->UpdateChildBounds();
    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_EQ(component->GetUploadCount(), 2) << "a new layout draws the whole image again";

    component->setSize(40, 40);
    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_EQ(component->GetUploadCount(), 3) << "a resize renders and uploads again";

    host.RunOnGL([&] { component->OpenGLContextClosing(); });
    EXPECT_EQ(component->GetCachedImage(), nullptr);
    EXPECT_FALSE(component->HasTexture());
    component->OpenGLContextCreated();
    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_EQ(component->GetUploadCount(), 4) << "a reopened context gets a new image and texture";

    const VCachedComponentImage* before = component->GetCachedImage();
    host.context.desktopScale = 2.0f;
    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_NE(component->GetCachedImage(), before) << "a new display scale starts from a fresh image";
    EXPECT_EQ(component->GetUploadCount(), 5);
    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_EQ(component->GetUploadCount(), 5) << "the same scale keeps the image";
    host.RunOnGL([&] { component.reset(); });
}

// The snapshot reaches the screen through the texture shader, whatever the
// current colour, and the fixed pipeline is selected again afterwards.
TEST_F(OpenGLRenderedTest, FrameDrawsTheSnapshotThroughTheTextureShader)
{
    opengl_test::OpenGLHost host;
    if (!host.Start())
        GTEST_SKIP() << "no OpenGL context here";
    auto component = std::make_unique<OpenGLRenderedSmartComponent>("overlay");
    component->setBounds(8, 8, 16, 16);
    component->SetBackgroundColour(juce::Colours::red);
    host.root.addAndMakeVisible(component.get());
    component->SetRenderContext(&host.context);
    component->OpenGLContextCreated();

    std::vector<juce::uint8> pixels;
    int kindAfter = -1;
    bool textureProgram = false;
    ASSERT_TRUE(host.RenderFrame(
        [&]
        {
            using namespace juce::gl;
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            SmartComponent::RenderOpenGLFrame(host.root);
            pixels = opengl_test::OpenGLHost::ReadPixels();
            kindAfter = host.context.GetCurrentShaderKind();
            host.context.UseShader(OpenGLRenderedSmartComponent::kTextureShader);
            textureProgram = host.context.GetCurrentProgram() != nullptr;
            host.context.UseShader(0);
        }));
    EXPECT_EQ(component->GetUploadCount(), 1);
    EXPECT_EQ(kindAfter, 0);
    EXPECT_TRUE(textureProgram) << "compiled once, kept for the next frames";
    // The component spans x 8..23 and, counted from the bottom, rows 40..55.
    EXPECT_EQ(opengl_test::OpenGLHost::At(pixels, 15, 47), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(opengl_test::OpenGLHost::At(pixels, 40, 10), juce::Colour(0xFF000000u));
    host.RunOnGL(
        [&]
        {
            component.reset();
            host.context.ReleasePrograms();
        });
}

// A tree that draws through OpenGL: a green OpenGL child at (8, 8, 16, 16)
// and, added after it, a component drawn from its cached image at
// (16, 8, 24, 16): transparent where it lies over the green child, red where
// its own child (24, 8, 16, 16) paints.
class CachedTreeTest : public OpenGLRenderedTest
{
protected:
    void SetUp() override
    {
        OpenGLRenderedTest::SetUp();
        host = std::make_unique<opengl_test::OpenGLHost>();
        auto child = std::make_unique<opengl_test::SolidGLChild>("glchild", juce::Colours::lime);
        child->setBounds(8, 8, 16, 16);
        glChild = child.get();
        host->root.addAndMakeVisible(glChild);
        // Owned by the root, so that the root's snapshot knows it needs an
        // OpenGL pass.
        host->root.AttachComponent(std::move(child));
        glChild->InheritRenderContext();
        cached = std::make_unique<OpenGLRenderedSmartComponent>("cached");
        cached->setBounds(16, 8, 24, 16);
        auto red = std::make_unique<SmartComponent>("red");
        red->setBounds(8, 0, 16, 16);
        red->SetBackgroundColour(juce::Colours::red);
        cached->addAndMakeVisible(red.get());
        cached->AttachComponent(std::move(red));
        host->root.addAndMakeVisible(cached.get());
        cached->InheritRenderContext();
        started = host->Start();
        if (!started)
            GTEST_SKIP() << "no OpenGL context here";
    }

    void TearDown() override
    {
        if (started)
            host->RunOnGL(
                [&]
                {
                    cached.reset();
                    host->context.ReleasePrograms();
                });
        cached.reset();
        host.reset();
        OpenGLRenderedTest::TearDown();
    }

    std::unique_ptr<opengl_test::OpenGLHost> host;
    opengl_test::SolidGLChild* glChild = nullptr;
    std::unique_ptr<OpenGLRenderedSmartComponent> cached;
    bool started = false;
};

// The cached image is brought up to date inside the frame: its snapshot must
// neither clear the window under the parts already drawn (the green child
// shows through the cached image's transparent part) nor walk the tree again.
TEST_F(CachedTreeTest, AFrameKeepsWhatItDrewBeforeACachedImageUpdates)
{
    ASSERT_TRUE(host->context.usesOpenGL);
    cached->OpenGLContextCreated();
    std::vector<juce::uint8> pixels;
    ASSERT_TRUE(host->RenderFrame(
        [&]
        {
            using namespace juce::gl;
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            SmartComponent::RenderOpenGLFrame(host->root);
            pixels = opengl_test::OpenGLHost::ReadPixels();
        }));
    EXPECT_EQ(glChild->draws.load(), 1) << "the tree is walked once a frame";
    EXPECT_EQ(cached->GetUploadCount(), 1);
    // All span rows 40..55 counted from the bottom.
    struct Case
    {
        int x;
        juce::uint32 colour;
    };
    for (const Case c : {Case{12, 0xFF00FF00u}, Case{20, 0xFF00FF00u}, Case{30, 0xFFFF0000u}})
        EXPECT_EQ(opengl_test::OpenGLHost::At(pixels, c.x, 47), juce::Colour(c.colour)) << c.x;
    EXPECT_TRUE(host->context.scissorStack.empty());
}

// Drawn outside a frame, the snapshot's own OpenGL pass draws the component,
// which asks for its image again: one update, one upload.
TEST_F(CachedTreeTest, DrawingOutsideAFrameRendersAndUploadsOnce)
{
    cached->OpenGLContextCreated();
    host->RunOnGL([&] { cached->DrawOpenGL(); });
    EXPECT_EQ(cached->GetUploadCount(), 1);
    host->RunOnGL([&] { cached->DrawOpenGL(); });
    EXPECT_EQ(cached->GetUploadCount(), 1) << "nothing changed";
    cached->GetCachedImage()->invalidate({10, 2, 4, 4});
    host->RunOnGL([&] { cached->DrawOpenGL(); });
    EXPECT_EQ(cached->GetUploadCount(), 2) << "one changed area";
    EXPECT_TRUE(cached->GetCachedImage()->GetDirtyRegion().isEmpty());
}

// Brought up to date outside a frame, the cached image of a tree carries the
// parts that only OpenGL draws.
TEST_F(CachedTreeTest, TheCachedImageOfATreeCarriesItsOpenGLParts)
{
    host->context.readbackImage =
        juce::Image(juce::Image::ARGB, opengl_test::OpenGLHost::kSize, opengl_test::OpenGLHost::kSize, true);
    VCachedComponentImage cache(&host->root);
    ASSERT_TRUE(cache.UpdateCache());
    const juce::Image& image = cache.GetImage();
    ASSERT_TRUE(image.isValid());
    auto isGreen = [](juce::Colour c) { return c.getGreen() > 240 && c.getRed() < 16 && c.getBlue() < 16; };
    EXPECT_TRUE(isGreen(image.getPixelAt(12, 12))) << image.getPixelAt(12, 12).toString();
    EXPECT_FALSE(isGreen(image.getPixelAt(12, 40))) << "the child drawn the right way up";
}

// Two popups drawn from their cached images, the second laid over part of the
// first: the first's image, brought up to date inside a frame, holds its
// whole picture. Leaving the second's area open in it (as the window's own
// painted image is left open) would show black there, or what lies beneath
// where the second is see-through.
TEST_F(OpenGLRenderedTest, APopupUnderAnotherKeepsItsWholePicture)
{
    opengl_test::OpenGLHost host;
    auto lower = std::make_unique<OpenGLRenderedSmartComponent>("lower");
    lower->setBounds(8, 8, 32, 16);
    lower->SetBackgroundColour(juce::Colours::red);
    host.root.addAndMakeVisible(lower.get());
    lower->InheritRenderContext();
    // See-through: only the lower popup can colour the pixels it covers.
    auto upper = std::make_unique<OpenGLRenderedSmartComponent>("upper");
    upper->setBounds(24, 8, 32, 16);
    host.root.addAndMakeVisible(upper.get());
    upper->InheritRenderContext();
    if (!host.Start())
        GTEST_SKIP() << "no OpenGL context here";
    lower->OpenGLContextCreated();
    upper->OpenGLContextCreated();
    std::vector<juce::uint8> pixels;
    ASSERT_TRUE(host.RenderRoot(pixels));
    // Rows 40..55 counted from the bottom; x 8..23 the lower popup alone,
    // 24..39 under the upper one.
    for (const int x : {12, 28, 36})
        EXPECT_EQ(opengl_test::OpenGLHost::At(pixels, x, 47), juce::Colour(0xFFFF0000u)) << x;
    host.RunOnGL(
        [&]
        {
            lower.reset();
            upper.reset();
            host.context.ReleasePrograms();
        });
}

// Kinds outside the shader table change nothing; 0 is the fixed pipeline.
TEST_F(OpenGLRenderedTest, ShaderKindsOutsideTheTableAreIgnored)
{
    opengl_test::OpenGLHost host;
    if (!host.Start())
        GTEST_SKIP() << "no OpenGL context here";
    std::vector<int> kinds;
    host.RunOnGL(
        [&]
        {
            for (int kind : {3, 6, 0, 9})
            {
                host.context.UseShader(kind);
                kinds.push_back(host.context.GetCurrentShaderKind());
            }
            host.context.ReleasePrograms();
        });
    EXPECT_EQ(kinds, (std::vector<int>{3, 3, 0, 0}));
}

// The component's own image and texture come and go with the context; its
// children hear both broadcasts as well.
TEST_F(OpenGLRenderedTest, ContextBroadcastsReachTheChildren)
{
    OpenGLRenderedSmartComponent component("overlay");
    auto* counter = new BroadcastCounter();
    component.addAndMakeVisible(counter);
    component.OpenGLContextCreated();
    EXPECT_EQ(counter->created, 1);
    EXPECT_NE(component.GetCachedImage(), nullptr);
    component.OpenGLContextClosing();
    EXPECT_EQ(counter->closed, 1);
    EXPECT_EQ(component.GetCachedImage(), nullptr);
    component.removeChildComponent(counter);
    delete counter;
}

TEST_F(OpenGLRenderedTest, AdapterForwardsTheContextOnceAtItsFirstPaint)
{
    BaseViewOpenGLAdapter adapter("Slot 0 View Comp");
    auto* counter = new BroadcastCounter();
    adapter.addAndMakeVisible(counter);
    adapter.DrawOpenGL();
    adapter.DrawOpenGL();
    EXPECT_TRUE(adapter.HasSeenContext());
    EXPECT_EQ(counter->created, 1);
    adapter.removeChildComponent(counter);
    delete counter;
}

} // namespace
