/*
 * Shows a text bubble and hides it by polling a deadline. ShowFor and mouseDown clear mHideTime,
 * HideAfter sets it, and timerCallback compares it with the millisecond counter.
 */
#include "jucevelkarolib/src/widgets/tooltips/Tooltip.h"

#include <cmath>

namespace Velkaro::JuceVelkaroLib
{

Tooltip::Tooltip()
{
    setAlwaysOnTop(true);
    // The bubble's default drop shadow would be drawn outside the window.
    setComponentEffect(nullptr);
}

Tooltip::~Tooltip()
{
    stopTimer();
}

void Tooltip::ShowFor(juce::Component& component, const std::string& text)
{
    juce::AttributedString attributed;
    attributed.setText(juce::String::fromUTF8(text.c_str()));
    attributed.setFont(juce::Font(14.0f));
    attributed.setJustification(juce::Justification::centred);
    attributed.setWordWrap(juce::AttributedString::byWord);
    // The layout has to exist before setPosition, which asks getContentSize for the bubble's size.
    mLayout.createLayout(attributed, 256.0f);

    // Wanted again before the hide that leaving asked for: the bubble stays.
    mHideTime = 0;
    setPosition(&component);
    // False leaves the keyboard focus where it is, so a bubble opening does not interrupt typing.
    toFront(false);
    if (!isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    setVisible(true);
    repaint();
}

void Tooltip::HideAfter(int delayMs)
{
    // With the counter at 10000 and a delay of 200 the deadline is 10200; the bubble goes at the
    // first tick from then on, up to about one kTickMs later.
    mHideTime = delayMs > 0 ? juce::Time::getMillisecondCounter() + static_cast<std::uint32_t>(delayMs) : 0u;
    if (!isTimerRunning())
        startTimer(kTickMs);
}

void Tooltip::getContentSize(int& width, int& height)
{
    // Leaves 8 pixels around the centred text on each side.
    width = static_cast<int>(mLayout.getWidth() + 16.0f);
    height = static_cast<int>(mLayout.getHeight() + 16.0f);
}

void Tooltip::paintContent(juce::Graphics& g, int width, int height)
{
    g.setColour(findColour(juce::TooltipWindow::textColourId));
    mLayout.draw(g,
                 juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

void Tooltip::mouseDown(const juce::MouseEvent&)
{
    mHideTime = 0;
    if (!isTimerRunning())
        startTimer(kTickMs);
}

void Tooltip::timerCallback()
{
    if (mHideTime == 0 || juce::Time::getMillisecondCounter() < mHideTime)
        return;
    stopTimer();
    mHideTime = 0;
    if (isOnDesktop())
        juce::Desktop::getInstance().getAnimator().fadeOut(this, 150);
    setVisible(false);
}

} // namespace Velkaro::JuceVelkaroLib
