/*
 * Draws a knob from two sets of frames, one for rest and one for hover, and reacts to the pointer
 * only inside a circle. Create loads both images before binding, because binding sizes the knob
 * through SizeFromImage. After that mCurrentImage is the state that links the parts: mouseEnter
 * and mouseExit set it, and Paint and GetFrameDestination read it to choose the picture and its
 * rectangle. Both sets are read at the same frame index, so hovering doesn't change the value
 * shown.
 */
#include "jucevelkarolib/src/widgets/sliders/HoverableSlider.h"

#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

HoverableSlider::HoverableSlider(const std::string& name, const SSliderAttribute& attributes,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 std::uint32_t paramId)
    : Slider(name, attributes, generator, paramId)
{
}

std::unique_ptr<DeclarativeUI::SmartComponent>
HoverableSlider::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const SliderElement read = ReadSliderElement(node, name, shared, "hoverable_knob");
    const SSliderAttribute& attributes = read.attributes;
    auto slider = std::make_unique<HoverableSlider>(name, attributes, shared.mGenerator, read.firstParamId);
    // A one-frame knob is a plain image, as the slider draws it.
    const auto load = [&](const char* imageName, const std::string& path)
    {
        return attributes.imageNb > 1 ? slider->SetImageStrip(imageName, path)
                                      : slider->AddImage(imageName, path, true);
    };
    if (!load(kImage, attributes.image))
        ThrowCException("Can't find image strip " + attributes.image + " for slider " + name, {kSource});

    const UIBuilderUtils::ElementReader element(node, shared);
    const auto* hover = element.Find(kHoverImage);
    // Has to stay ahead of hover->value(), since Find gives null for an absent attribute.
    UIBuilderUtils::CheckRequiredAttribute(hover, kSource, __LINE__, kHoverImage, name);
    const std::string hoverPath = UIBuilderUtils::ResolveConstants(hover->value(), shared.mTextConstants);
    if (!load(kHoverImage, hoverPath))
        ThrowCException("Can't find image strip " + hoverPath + " for slider " + name, {kSource});
    if (const auto* radius = element.Find("hit-radius"))
    {
        // Zero and negative values are ignored and leave the default of mHitRadius in force.
        const float value = Velkaro::NumberText::LeadingFloat(radius->value());
        if (value > 0.0f)
            slider->mHitRadius = value;
    }
    // Binding sizes the knob, now from both strips.
    slider->BindParameters(*node, name, shared, read.parameters);
    return slider;
}

bool HoverableSlider::FrameSize(const std::string& imageName, int& width, int& height) const
{
    return GetImageCount() > 1 ? GetStripFrameInfo(imageName, 1, width, height)
                               : GetImageInfo(imageName, width, height);
}

void HoverableSlider::SizeFromImage(const std::string&)
{
    if (getWidth() > 0 && getHeight() > 0)
        return;
    int normalWidth = 0;
    int normalHeight = 0;
    int hoverWidth = 0;
    int hoverHeight = 0;
    const bool normal = FrameSize(kImage, normalWidth, normalHeight);
    const bool hover = FrameSize(kHoverImage, hoverWidth, hoverHeight);
    // The wider picture sets the size, and the hover one wins a tie: 40 px normal and 50 px hover
    // give 50. The height comes from that same picture, even if the other is taller.
    const bool useNormal = normal && (!hover || hoverWidth < normalWidth);
    if (!normal && !hover)
        return;
    const int width = useNormal ? normalWidth : hoverWidth;
    const int height = useNormal ? normalHeight : hoverHeight;
    // Each dimension is filled in separately, so a width already set by the layout survives when
    // only the height is missing.
    setSize(getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

void HoverableSlider::mouseEnter(const juce::MouseEvent&)
{
    mCurrentImage = kHoverImage;
}

void HoverableSlider::mouseExit(const juce::MouseEvent&)
{
    mCurrentImage = kImage;
}

// The circle is centred in the knob and based on its width alone. mHitRadius scales the squared
// radius, so in a 50 px knob a value of 1 reaches 25 px and 0.25 reaches 12.5 px. A point exactly
// on the edge misses, and a point inside still needs the base class to agree.
bool HoverableSlider::hitTest(int x, int y)
{
    const float halfWidth = static_cast<float>(getWidth()) * 0.5f;
    const float dx = static_cast<float>(x) - halfWidth;
    const float dy = static_cast<float>(y) - static_cast<float>(getHeight()) * 0.5f;
    if (dx * dx + dy * dy >= halfWidth * halfWidth * mHitRadius)
        return false;
    return Slider::hitTest(x, y);
}

juce::Rectangle<int> HoverableSlider::GetFrameDestination() const
{
    const int width = getWidth();
    const int height = getHeight();
    if (mCurrentImage != kImage)
        return {0, 0, width, height};
    const auto frame = FrameImage(kImage, GetFrameIndex());
    const auto hoverFrame = FrameImage(kHoverImage, GetFrameIndex());
    if (frame == nullptr || hoverFrame == nullptr || !frame->isValid() || !hoverFrame->isValid() ||
        hoverFrame->getWidth() <= 0)
        return {0, 0, width, height};
    // The normal frame at its share k of the hover frame's size, centred:
    // k x W wide at x = (1 - k) x W / 2, in integers so that a 40 px frame
    // in a 50 px knob lands exactly at 5.
    const int shownWidth = frame->getWidth() * width / hoverFrame->getWidth();
    // Uses the ratio of widths again, so both directions shrink by the same share: a 40 px frame
    // against a 50 px hover frame in a 50 x 60 knob gives 40 x 48 at (5, 6). Multiplying before
    // dividing matters, as 40 / 50 alone would be 0 in integers.
    const int shownHeight = frame->getWidth() * height / hoverFrame->getWidth();
    return {(width - shownWidth) / 2, (height - shownHeight) / 2, shownWidth, shownHeight};
}

void HoverableSlider::Paint(juce::Graphics& g)
{
    const auto frame = FrameImage(mCurrentImage, GetFrameIndex());
    if (frame == nullptr || !frame->isValid())
        return;
    const juce::Rectangle<float> destination = GetFrameDestination().toFloat();
    g.drawImage(*frame, destination);
    // The last argument uses the frame as an alpha mask for the brush g holds after the overlay
    // call, so the tint follows the knob's outline. The foreground colour is set only afterwards
    // and would otherwise replace that brush.
    if (GetBindingCount() > 0 && GetBinding(0).midi.PaintLearnOverlay(g))
        g.drawImage(*frame, destination, juce::RectanglePlacement::stretchToFit, true);
    // An unset foreground colour is fully transparent and adds nothing.
    g.setColour(GetForegroundColour());
    g.drawImage(*frame, destination, juce::RectanglePlacement::stretchToFit, true);
}

} // namespace Velkaro::JuceVelkaroLib
