#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velkaro::JuceVelkaroLib
{

// The bubble of the text tooltips when the GUI has no message manager: a
// word-wrapped text beside the component, always on top, faded out a little
// after the mouse left (a click on the bubble keeps it). GUI message thread.
class Tooltip : public juce::BubbleComponent, public juce::Timer
{
public:
    static constexpr int kTickMs = 77;

    Tooltip();
    ~Tooltip() override;

    // Lays the text out (at most 256 pixels wide) and opens the bubble
    // beside component; a hide still pending is cancelled.
    void ShowFor(juce::Component& component, const std::string& text);
    // Hides after delayMs; 0 or less cancels a pending hide.
    void HideAfter(int delayMs);

    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void timerCallback() override;

    std::uint32_t GetHideTime() const noexcept { return mHideTime; }
    const juce::TextLayout& GetLayout() const noexcept { return mLayout; }

private:
    juce::TextLayout mLayout;
    // Millisecond-counter time to hide at; 0: none.
    std::uint32_t mHideTime = 0;
};

} // namespace Velkaro::JuceVelkaroLib
