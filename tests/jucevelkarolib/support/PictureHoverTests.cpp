// A picture of a window on screen shows no control hovered, whatever the
// pointer did before. The pointer events are sent to the window's peer by
// the test itself, so no real pointer movement is involved.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/jucevelkarolib/support/SnapshotComparison.h"
#include "tests/jucevelkarolib/support/ToolkitFixture.h"
#include "tests/support/IgnoreXErrors.h"

namespace
{

// Paints red while the pointer is over it, green otherwise.
class HoverPaintedControl : public juce::Component
{
public:
    void mouseEnter(const juce::MouseEvent&) override { mHovered = true; }
    void mouseExit(const juce::MouseEvent&) override { mHovered = false; }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(mHovered ? juce::Colours::red : juce::Colours::green);
    }
    bool mHovered = false;
};

void MovePointerTo(juce::ComponentPeer& peer, juce::Point<float> where)
{
    peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(),
                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                          juce::Time::currentTimeMillis());
}

using PictureWithNothingHovered = ToolkitTest::Fixture;

TEST_F(PictureWithNothingHovered, AControlLeftUnderThePointerInAWindowOnScreenPaintsUnhovered)
{
    // A bare X server without a window manager lacks atoms the toolkit sets
    // on desktop windows.
    Velkaro::Testing::IgnoreXErrors();
    juce::Component window("window");
    HoverPaintedControl control;
    control.setName("control");
    control.setBounds(10, 10, 20, 20);
    window.addAndMakeVisible(control);
    window.setBounds(0, 0, 40, 40);
    window.setVisible(true);
    window.addToDesktop(0);
    juce::ComponentPeer* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);

    MovePointerTo(*peer, {20.0f, 20.0f});
    ASSERT_TRUE(control.mHovered) << "the control has seen the pointer come in";

    // Inside the window and inside the control, each picture as the user
    // sees it with the pointer gone.
    struct Case
    {
        juce::Component* painted;
        juce::Point<int> control;
    };
    for (const Case& c : {Case{&window, {20, 20}}, Case{&control, {10, 10}}})
    {
        MovePointerTo(*peer, {20.0f, 20.0f});
        const juce::Image image = SnapshotComparison::PaintWithNothingHovered(*c.painted, true);
        EXPECT_EQ(image.getPixelAt(c.control.x, c.control.y), juce::Colour(juce::Colours::green))
            << c.painted->getName();
        EXPECT_FALSE(control.mHovered);
    }
}

} // namespace
