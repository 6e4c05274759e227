/*
 * Turns the distance between the slider's painted value and an origin into the alpha of its
 * background colour. SetAttributes checks the limits and derives the span that
 * OnParamValueChangedFeature divides by on each change of the painted parameter.
 */
#include "jucevelkarolib/src/widgets/sliders/WithVaryingColor.h"

#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

void WithVaryingColor::SetAttributes(const Node* node, const std::string& name,
                                     DeclarativeUI::SShared& shared, const Params&)
{
    const SliderXmlReader read(node, shared);
    mMinAlpha = read.Float("min-alpha", 0.5f);
    // Written as a negated range test so that NaN is rejected too.
    if (!(mMinAlpha >= 0.0f && mMinAlpha <= 1.0f))
        ThrowCException("(" + name + ") WithVaryingColor: Invalid min alpha", {kFeaturesSource});
    mMaxAlpha = read.Float("max-alpha", 1.0f);
    if (!(mMaxAlpha >= mMinAlpha && mMaxAlpha <= 1.0f))
        ThrowCException("(" + name + ") WithVaryingColor: Invalid max alpha", {kFeaturesSource});
    mAlphaOrigin = read.Float("alpha-origin", 0.5f);
    if (!(mAlphaOrigin >= 0.0f && mAlphaOrigin <= 1.0f))
        ThrowCException("(" + name + ") WithVaryingColor: Invalid alpha origin", {kFeaturesSource});
    const float above = mMaxAlpha - mAlphaOrigin;
    const float below = mAlphaOrigin - mMinAlpha;
    // The larger distance is the divisor. It can't be negative, since the two add up to max minus
    // min, but it is 0 when all three settings are equal.
    mAlphaSpan = below > above ? below : above;
}

void WithVaryingColor::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    using C = WithVaryingColor;
    map.DefReadWrite("min-alpha", &C::mMinAlpha, 0.5f)
        .DefReadWrite("max-alpha", &C::mMaxAlpha, 1.0f)
        .DefReadWrite("alpha-origin", &C::mAlphaOrigin, 0.5f);
}

void WithVaryingColor::OnParamValueChangedFeature(int paramId)
{
    ISlider& slider = GetSlider();
    if (paramId != slider.GetPaintedParamId())
        return;
    const float v = ShownValue(paramId);
    float t = std::fabs(v - mAlphaOrigin) / mAlphaSpan;
    // Also catches the NaN from 0/0 when the span is 0 and the value equals the origin.
    if (!(t >= 0.0f))
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    // With the defaults the span is 0.5, so a value of 0.75 gives t = 0.5, a = 0.75 and an alpha
    // byte of 191.
    const float a = mMinAlpha + (mMaxAlpha - mMinAlpha) * t;
    const juce::uint8 alpha = a <= 0.0f ? 0 : (a >= 1.0f ? 255 : static_cast<juce::uint8>(a * 255.996f));
    slider.SetBackgroundColour(slider.GetBackgroundColour().withAlpha(alpha));
    slider.repaint();
}

} // namespace Velkaro::JuceVelkaroLib
