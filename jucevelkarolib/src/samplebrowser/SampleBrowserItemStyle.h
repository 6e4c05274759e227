#pragma once

#include <cstdint>

#include <juce_graphics/juce_graphics.h>

namespace Velkaro::JuceVelkaroLib
{

// The drawing attributes every row of a sample browser list shares, copied
// from the list's own attributes and applied to each row it lays out. Pixel
// fields are at the current render scale.
struct SampleBrowserItemStyle
{
    juce::Font mFont{15.0f};
    juce::Colour mTextColour{0xFFFFFFFFu};
    juce::Colour mSelectedTextColour{0xFFFFFFFFu};
    juce::Justification mJustification{juce::Justification::left};
    std::int32_t mTextMargin = 0;
    juce::Colour mHoverColour{0x00FFFFFFu};
    float mBorderThickness = 0.0f;
    juce::Colour mBorderColour{0x00FFFFFFu};
    juce::Colour mSelectedBorderColour{0x00FFFFFFu};
    float mCornerRadius = 0.0f;
    // Rows show the entry's file name; false: the name without its last
    // extension.
    bool mShowExtension = true;
};

} // namespace Velkaro::JuceVelkaroLib
