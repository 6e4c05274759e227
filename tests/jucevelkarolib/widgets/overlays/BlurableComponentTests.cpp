#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/overlays/BlurableComponent.h"
#include "tests/jucevelkarolib/declarativeui/OpenGLTestSupport.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::BlurableComponent;

class BlurableComponentTest : public WidgetFixture
{
protected:
    BlurableComponent* BuildBlurable()
    {
        if (!Build(R"(<blurable-component title="blur" x="0" y="0" w="40" h="30">
                        <smartcomponent title="inside" x="5" y="5" w="10" h="10" bg-color="ffff0000"/>
                      </blurable-component>)"))
            return nullptr;
        return Widget<BlurableComponent>("blur");
    }
};

TEST_F(BlurableComponentTest, BlurringSnapshotsAndHidesTheChildrenUntilSwitchedOff)
{
    BlurableComponent* blur = BuildBlurable();
    ASSERT_NE(blur, nullptr) << mBuilder->GetLastError();
    SmartComponent* inside = Component("inside");
    EXPECT_TRUE(blur->IsOpenGLRendered());
    EXPECT_EQ(blur->GetBlurMode(), BlurableComponent::kOff);

    blur->SetBlur(BlurableComponent::kOff, 5.0f);
    EXPECT_FALSE(blur->IsRedrawNeeded()) << "a size alone while off changes nothing";
    EXPECT_EQ(blur->GetBlurSize(), 0.0f);

    blur->SetBlur(BlurableComponent::kHorizontal, 4.0f);
    EXPECT_TRUE(blur->IsRedrawNeeded());
    EXPECT_TRUE(blur->IsSnapshotPending());
    bool self = true;
    bool children = true;
    blur->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    EXPECT_TRUE(inside->isVisible()) << "until the snapshot is taken";
    EXPECT_TRUE(PumpUntil([&] { return !blur->IsSnapshotPending(); })) << "the snapshot is taken later";
    EXPECT_TRUE(blur->GetSnapshot().isValid());
    EXPECT_FALSE(inside->isVisible());

    // Another direction keeps the snapshot; only a change from off takes one.
    blur->SetBlur(BlurableComponent::kVertical, 4.0f);
    EXPECT_FALSE(blur->IsSnapshotPending());
    EXPECT_TRUE(blur->IsRedrawNeeded());
    blur->SetBlur(BlurableComponent::kVertical, 4.0f);
    EXPECT_FALSE(blur->IsRedrawNeeded());
    blur->SetBlur(BlurableComponent::kVertical, 6.0f);
    EXPECT_TRUE(blur->IsRedrawNeeded()) << "a new size while blurring is drawn";
    EXPECT_EQ(blur->GetBlurSize(), 6.0f);
    EXPECT_FALSE(blur->IsSnapshotPending());

    blur->SetBlur(BlurableComponent::kOff, 0.0f);
    EXPECT_TRUE(inside->isVisible());
    blur->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_TRUE(children);

    // Switching off gives back the click settings blurring found.
    blur->setInterceptsMouseClicks(false, true);
    blur->SetBlur(BlurableComponent::kHorizontal, 4.0f);
    blur->SetBlur(BlurableComponent::kVertical, 4.0f);
    blur->SetBlur(BlurableComponent::kOff, 0.0f);
    blur->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
}

TEST_F(BlurableComponentTest, ABlurSwitchedOffBeforeItsSnapshotLeavesTheContentShown)
{
    // A slide can end (or be redirected) before the snapshot of its first
    // step was taken: the late snapshot must not hide what an unblurred
    // container shows.
    BlurableComponent* blur = BuildBlurable();
    ASSERT_NE(blur, nullptr) << mBuilder->GetLastError();
    SmartComponent* inside = Component("inside");
    blur->SetBlur(BlurableComponent::kHorizontal, 4.0f);
    blur->SetBlur(BlurableComponent::kOff, 0.0f);
    EXPECT_FALSE(blur->IsSnapshotPending());
    blur->RefreshSnapshots();
    EXPECT_TRUE(inside->isVisible()) << "the children of a container that is no longer blurred were hidden";
}

TEST_F(BlurableComponentTest, AComponentGoneBeforeItsSnapshotIsNotReached)
{
    BlurableComponent* blur = BuildBlurable();
    ASSERT_NE(blur, nullptr) << mBuilder->GetLastError();
    blur->SetBlur(BlurableComponent::kBoth, 2.0f);
    mRoot->RemoveAllAttachedComponents();
    Pump(20);
}

// Whether a snapshot of the container needs an OpenGL pass: without
// children its own drawing does; with children only theirs, a child a blur
// hid included.
TEST_F(BlurableComponentTest, ItNeedsAnOpenGLPassOnlyForChildrenDrawnThroughOpenGL)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<bool, bool>> children; // drawn through OpenGL, shown
        bool needs;
    };
    const Case cases[] = {
        {"no children", {}, true},
        {"a plain child", {{false, true}}, false},
        {"a hidden child drawn through OpenGL", {{false, true}, {true, false}}, true},
    };
    for (const Case& c : cases)
    {
        BlurableComponent blur("blur");
        int index = 0;
        for (const auto& [openGL, shown] : c.children)
        {
            auto child = std::make_unique<SmartComponent>("child" + std::to_string(index++));
            child->SetOpenGLRendered(openGL);
            blur.addChildComponent(child.get());
            child->setVisible(shown);
            blur.AttachComponent(std::move(child));
        }
        EXPECT_EQ(blur.NeedsOpenGLPass(), c.needs) << c.label;
    }
}

// A 64 x 32 container, black, with a red 8 x 8 square at (28, 12), drawn
// blurred in the window's top half. Probes at 1, 5 and 11 pixels right of
// the square's right edge and 1 and 7 pixels below its bottom edge tell how
// far each axis spread: the pass's program and texel size, its radius
// (blur size + 1, or half the size + 1 in the first of two passes) and the
// cut of radii too small for one step.
TEST_F(BlurableComponentTest, TheBlurSpreadsAlongItsAxesAsFarAsItsSize)
{
    opengl_test::OpenGLHost host;
    if (!host.Start())
        GTEST_SKIP() << "no OpenGL context here";
    auto blur = std::make_unique<BlurableComponent>("blur");
    blur->setBounds(0, 0, 64, 32);
    blur->SetBackgroundColour(juce::Colours::black);
    auto square = std::make_unique<SmartComponent>("square");
    square->setBounds(28, 12, 8, 8);
    square->SetBackgroundColour(juce::Colours::red);
    blur->addAndMakeVisible(square.get());
    host.root.addAndMakeVisible(blur.get());
    blur->SetRenderContext(&host.context);

    struct Case
    {
        int mode;
        float size;
        bool right1, right5, right11, below1, below7;
    };
    const Case cases[] = {
        {BlurableComponent::kHorizontal, 8.0f, true, true, false, false, false},
        {BlurableComponent::kVertical, 8.0f, false, false, false, true, true},
        {BlurableComponent::kBoth, 8.0f, true, true, false, true, true},
        {BlurableComponent::kHorizontal, 0.3f, false, false, false, false, false},
        {BlurableComponent::kHorizontal, 0.6f, true, false, false, false, false},
        {BlurableComponent::kVertical, 0.6f, false, false, false, true, false},
        {BlurableComponent::kBoth, 0.6f, false, false, false, true, false},
    };
    // Rows from the window's bottom; the container's row y is 63 - y.
    const auto red = [](const std::vector<juce::uint8>& pixels, int x, int y)
    { return opengl_test::OpenGLHost::At(pixels, x, 63 - y).getRed(); };
    for (const Case& c : cases)
    {
        blur->SetBlur(BlurableComponent::kOff, 0.0f);
        blur->SetBlur(c.mode, c.size);
        blur->RefreshSnapshots();
        ASSERT_FALSE(square->isVisible());
        std::vector<juce::uint8> pixels;
        ASSERT_TRUE(host.RenderRoot(pixels));
        const std::string row = "mode " + std::to_string(c.mode) + " size " + std::to_string(c.size);
        EXPECT_GT(red(pixels, 31, 15), 60) << row;
        const auto spread = [&](int x, int y, bool expected)
        {
            const int level = red(pixels, x, y);
            if (expected)
                EXPECT_GE(level, 6) << row << " at " << x << ", " << y;
            else
                EXPECT_LE(level, 2) << row << " at " << x << ", " << y;
        };
        spread(36, 15, c.right1);
        spread(40, 15, c.right5);
        spread(46, 15, c.right11);
        spread(31, 20, c.below1);
        spread(31, 26, c.below7);
    }
    host.RunOnGL(
        [&]
        {
            blur->OpenGLContextClosing();
            host.context.ReleasePrograms();
        });
    blur->removeChildComponent(square.get());
}

} // namespace
