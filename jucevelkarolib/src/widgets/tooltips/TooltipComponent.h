#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The speech bubble of the message manager: a body with rounded corners and
// an arrow pointing at the hovered component, put on the desktop beside it.
// Its timer marks the delay during which the bubble may not open yet; the
// callback only stops it. GUI message thread only.
class TooltipComponent : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    explicit TooltipComponent(const std::string& name);

    // Places the bubble beside the anchor (or at its popup position when the
    // anchor component gave one), flipping to the left at the right edge of
    // the display that holds it.
    void UpdatePosition();
    void Paint(juce::Graphics& g) override;
    void timerCallback() override { stopTimer(); }
    void UpdateAfterChildrenLoading() override {}

    // Anchor bounds in screen coordinates.
    void SetAnchor(const juce::Rectangle<int>& screenBounds) noexcept { mAnchor = screenBounds; }
    const juce::Rectangle<int>& GetAnchor() const noexcept { return mAnchor; }
    void SetTargetPopupPosition(int x, int y) noexcept
    {
        mPopupPositionX = x;
        mPopupPositionY = y;
    }
    void SetOffsets(float left, float right, float y) noexcept
    {
        mOffsetLeft = left;
        mOffsetRight = right;
        mOffsetY = y;
    }
    void SetArrow(float height, float inset, float length) noexcept
    {
        mArrowHeight = height;
        mArrowInset = inset;
        mArrowLength = length;
    }
    float GetArrowHeight() const noexcept { return mArrowHeight; }
    float GetArrowInset() const noexcept { return mArrowInset; }
    float GetArrowLength() const noexcept { return mArrowLength; }
    bool IsFlipped() const noexcept { return mFlipped; }
    void SetFlipped(bool flipped) noexcept { mFlipped = flipped; }
    bool IsFirstText() const noexcept { return mFirstText; }
    void SetFirstText(bool first) noexcept { mFirstText = first; }
    const juce::Colour& GetOwnTextColour() const noexcept { return mOwnTextColour; }
    void SetOwnTextColour(const juce::Colour& colour) noexcept { mOwnTextColour = colour; }

private:
    juce::Colour mOwnTextColour{0xFFFFFFFFu};
    float mArrowHeight = 0.0f;
    float mArrowInset = 0.0f;
    float mArrowLength = 0.0f;
    juce::Rectangle<int> mAnchor;
    int mPopupPositionX = kPositionUnset;
    int mPopupPositionY = kPositionUnset;
    bool mFlipped = false;
    bool mFirstText = true;
    float mOffsetLeft = 0.0f;
    float mOffsetRight = 0.0f;
    float mOffsetY = 0.0f;
};

} // namespace Velkaro::JuceVelkaroLib
