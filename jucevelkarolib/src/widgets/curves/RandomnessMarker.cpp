/*
 * Draws up to two pairs of fading wedges around an inner circle, showing one amount horizontally
 * and another vertically. The setters store a value and request a repaint, and Paint derives all
 * the geometry from the stored values and the current size.
 */
#include "jucevelkarolib/src/widgets/curves/RandomnessMarker.h"

namespace Velkaro::JuceVelkaroLib
{

RandomnessMarker::RandomnessMarker(const std::string& name, unsigned index, juce::Point<int> centre)
    : SmartComponent(name), mIndex(index)
{
    setBounds(centre.x - getWidth() / 2, centre.y - getHeight() / 2, getWidth(), getHeight());
    // Mouse events pass through to whatever lies beneath, for this component and its children.
    setInterceptsMouseClicks(false, false);
}

void RandomnessMarker::SetColour(std::uint32_t colour)
{
    if (colour == mColour)
        return;
    mColour = colour;
    repaint();
}

void RandomnessMarker::SetInnerDiameter(int diameter)
{
    mInnerDiameter = diameter;
    repaint();
}

void RandomnessMarker::SetFirstRandomness(float amount)
{
    mFirstRandomness = amount;
    repaint();
}

void RandomnessMarker::SetSecondRandomness(float amount)
{
    mSecondRandomness = amount;
    repaint();
}

void RandomnessMarker::SetSelected(bool selected)
{
    if (selected == mSelected)
        return;
    mSelected = selected;
    repaint();
}

void RandomnessMarker::Paint(juce::Graphics& g)
{
    if (mFirstRandomness == 0.0f && mSecondRandomness == 0.0f)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float d = static_cast<float>(mInnerDiameter);
    const float alpha = mSelected ? 0.5f : 0.3f;
    const juce::Colour base(mColour);
    // The factor just below 256 keeps an alpha of 1 at 255; here 0.5 gives 127 and 0.3 gives 76.
    const juce::Colour inner = base.withAlpha(static_cast<juce::uint8>(static_cast<int>(alpha * 255.996f)));
    const juce::Colour outer = base.withAlpha(static_cast<juce::uint8>(0));
    const juce::Point<float> centre(w / 2.0f, h / 2.0f);
    const float pi = juce::MathConstants<float>::pi;

    // Joins the apex to an arc of the inner circle and fades to transparent at the apex. The
    // gradient is radial about the centre, so it also fits the mirrored or rotated twin.
    auto wedge =
        [&](juce::Point<float> apex, float fromAngle, float toAngle, const juce::AffineTransform& twin)
    {
        juce::Path path;
        path.startNewSubPath(apex);
        path.addCentredArc(centre.x, centre.y, d / 2.0f, d / 2.0f, 0.0f, fromAngle, toAngle, false);
        path.closeSubPath();
        g.setGradientFill(juce::ColourGradient(inner, centre, outer, apex, true));
        g.fillPath(path);
        path.applyTransform(twin);
        g.fillPath(path);
    };

    // A wedge appears only when it reaches beyond the inner circle. With height 100 and amount 0.6
    // the apex is at y 20, drawn for diameter 40 but not 60. Angles run clockwise from the top.
    if (d < mSecondRandomness * h)
        wedge({w / 2.0f, (h - mSecondRandomness * h) / 2.0f}, -pi / 4.0f, pi / 4.0f,
              juce::AffineTransform::verticalFlip(h));
    if (d < mFirstRandomness * w)
        wedge({(w - mFirstRandomness * w) / 2.0f, h / 2.0f}, -3.0f * pi / 4.0f, -pi / 4.0f,
              juce::AffineTransform::rotation(pi, centre.x, centre.y));
}

} // namespace Velkaro::JuceVelkaroLib
