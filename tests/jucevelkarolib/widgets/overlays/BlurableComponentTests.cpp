#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/overlays/BlurableComponent.h"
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

} // namespace
