#pragma once

#include "jucevelkarolib/src/widgets/sliders/ImageSlider.h"

namespace Velkaro::JuceVelkaroLib
{

// Shows the current item of a discrete parameter as a sign and up to two
// digits drawn from one strip used as a digit font (frames 0-9 the digits,
// 10 the minus sign or a lone "0..." item, 11 the blank).
class ImageTextSlider : public ImageSlider
{
public:
    using ImageSlider::ImageSlider;
    ~ImageTextSlider() override;

    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    void OnParamValueChanged(int paramId) override;
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;

    // The three frame numbers for an item text: sign, middle, last digit.
    static void ChooseFrames(const std::string& text, int& a, int& b, int& c);

    float mDigitHeightRatio = 1.0f;

private:
    void UpdateCursor();
};

} // namespace Velkaro::JuceVelkaroLib
