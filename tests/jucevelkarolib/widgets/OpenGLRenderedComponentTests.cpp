/*
 * Checks when an OpenGL component uploads its cached image as a texture, and how often an adapter
 * passes the context-created broadcast to a child. The first test takes one component through
 * opening, drawing, resizing, closing and reopening a context, reading the running upload count
 * after each draw. The second needs no real context, since it only counts the broadcasts a child
 * hears.
 */
#include <memory>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/VCachedComponentImage.h"
#include "jucevelkarolib/src/widgets/BaseViewOpenGLAdapter.h"
#include "jucevelkarolib/src/widgets/OpenGLRenderedSmartComponent.h"
#include "tests/jucevelkarolib/DeclarativeUI/OpenGLTestSupport.h"
#include "tests/jucevelkarolib/support/ToolkitFixture.h"

namespace
{

using Velkaro::JuceVelkaroLib::BaseViewOpenGLAdapter;
using Velkaro::JuceVelkaroLib::OpenGLRenderedSmartComponent;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

class OpenGLRenderedTest : public ToolkitTest::Fixture
{
};

// Counts the context-created broadcasts it hears.
class BroadcastCounter : public SmartComponent
{
public:
    BroadcastCounter() : SmartComponent("counter") {}
    void OpenGLContextCreated() override
    {
        ++created;
        SmartComponent::OpenGLContextCreated();
    }
    int created = 0;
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

    // The render context set above is not enough to draw with: the upload count stays 0 until this
    // broadcast has run.
    component->OpenGLContextCreated();
    ASSERT_NE(component->GetCachedImage(), nullptr);
    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_EQ(component->GetUploadCount(), 1);
    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_EQ(component->GetUploadCount(), 1) << "an unchanged image uploads nothing";

    component->setSize(40, 40);
    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_EQ(component->GetUploadCount(), 2) << "a resize renders and uploads again";

    // Closing drops the image and the texture but not the count, which goes on from 2 to 3 after
    // the reopening.
    host.RunOnGL([&] { component->OpenGLContextClosing(); });
    EXPECT_EQ(component->GetCachedImage(), nullptr);
    EXPECT_FALSE(component->HasTexture());
    component->OpenGLContextCreated();
    host.RunOnGL([&] { component->DrawOpenGL(); });
    EXPECT_EQ(component->GetUploadCount(), 3) << "a reopened context gets a new image and texture";
    // The root does not own the component. It is destroyed through RunOnGL, like the draws, while
    // the host still exists.
    host.RunOnGL([&] { component.reset(); });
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
    // The test owns the counter, so it is detached and deleted before the adapter leaves scope.
    adapter.removeChildComponent(counter);
    delete counter;
}

} // namespace
