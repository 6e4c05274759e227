/*
 * Paints the span between the slider's shown value and its ghost value, and asks for a repaint on
 * each set value so that the span follows.
 */
#include "jucevelkarolib/src/widgets/sliders/WithGhost.h"

#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

void WithGhost::SetAttributes(const Node* node, const std::string&, DeclarativeUI::SShared& shared,
                              const Params&)
{
    mGhostColour = SliderXmlReader(node, shared).Colour("ghost-color", mGhostColour);
}

void WithGhost::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("ghost-color", &WithGhost::mGhostColour, juce::Colour(0x3FFFFFFFu));
}

void WithGhost::OnSetParamValueFeature(float)
{
    GetSlider().repaint();
}

void WithGhost::PaintFeature(juce::Graphics& g) const
{
    const ISlider& slider = GetSlider();
    const float h = slider.mGhostValue;
    // The negated comparison rejects NaN as well as negative ghosts; a ghost of 0 is still drawn.
    if (!(h >= 0.0f))
        return;
    const float v = ShownValue(-1);
    // The length is signed: v = 0.7 and h = 0.4 give -0.3.
    slider.PaintValueSpan(g, mGhostColour, slider.GetLearnColour(-1), false, v, h - v);
}

} // namespace Velkaro::JuceVelkaroLib
