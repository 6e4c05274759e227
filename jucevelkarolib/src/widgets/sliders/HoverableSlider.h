#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/widgets/sliders/Slider.h"

namespace Velkaro::JuceVelkaroLib
{

// "hoverable_knob": an image-strip knob with a second, larger strip shown
// while the pointer is over it, so the knob seems to grow under the
// pointer; clicks count only inside the circle the knob is drawn in.
// Dragging, wheel and parameter editing are the plain slider's.
class HoverableSlider : public Slider
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/HoverableSlider";
    static constexpr const char* kImage = "image";
    static constexpr const char* kHoverImage = "hover-image";

    HoverableSlider(const std::string& name, const SSliderAttribute& attributes,
                    DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Only switch the strip; the next paint shows it.
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    // Sizes an unsized knob to the larger of the two strips' frames.
    void SizeFromImage(const std::string& imageName) override;
    void Paint(juce::Graphics& g) override;

    const std::string& GetCurrentImage() const noexcept { return mCurrentImage; }
    float GetHitRadius() const noexcept { return mHitRadius; }
    // Where the current strip's frame is drawn.
    juce::Rectangle<int> GetFrameDestination() const;

private:
    bool FrameSize(const std::string& imageName, int& width, int& height) const;

    std::string mCurrentImage = kImage;
    float mHitRadius = 1.0f;
};

} // namespace Velkaro::JuceVelkaroLib
