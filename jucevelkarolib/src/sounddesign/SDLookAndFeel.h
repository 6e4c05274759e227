#pragma once

#include <atomic>
#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/appearance/VLookAndFeel.h"

namespace Velkaro::JuceVelkaroLib
{

// The look of the sound-design window's controls: the GUI library's look
// with white scroll bars over a black track, flat button backgrounds
// (rounded only where a button joins a neighbour) and toggle buttons drawn
// as a white triangle that turns when on. Every view owns its own; the
// bottom bar's also points at the controller's progress and task state.
class SDLookAndFeel : public VLookAndFeel
{
public:
    // What drawScrollbar draws, worked out apart so that it can be checked.
    struct ScrollbarShape
    {
        int mSlotIndent = 0;
        int mThumbIndent = 0;
        juce::Rectangle<float> mTrack;
        float mTrackCorner = 0.0f;
        bool mHasThumb = false;
        juce::Rectangle<float> mThumb;
        float mThumbCorner = 0.0f;
    };
    static ScrollbarShape GetScrollbarShape(int x, int y, int width, int height, bool vertical,
                                            int thumbStart, int thumbSize);
    // The colour drawButtonBackground fills with.
    static juce::Colour GetButtonColour(juce::Colour base, bool focused, bool enabled, bool over, bool down);
    // The triangle of a toggle button w pixels wide.
    static juce::Path GetToggleTriangle(float width, bool on);

    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton,
                          bool isButtonDown) override;

    const std::atomic<double>* mProgressValue = nullptr;
    const std::atomic<int32_t>* mTaskStateValue = nullptr;
    juce::Colour mProgressColour;
};

} // namespace Velkaro::JuceVelkaroLib
