/*
 * Fills the slider's area with a flat colour while the painted parameter sits at its default, no
 * mouse button is down on the slider and no child of it has the focus.
 */
#include "jucevelkarolib/src/widgets/sliders/WithHideOnDefaultValue.h"

#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

void WithHideOnDefaultValue::SetAttributes(const Node* node, const std::string&,
                                           DeclarativeUI::SShared& shared, const Params&)
{
    mHidingColour = SliderXmlReader(node, shared).Colour("hidding-color", mHidingColour);
}

void WithHideOnDefaultValue::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("hidding-color", &WithHideOnDefaultValue::mHidingColour, juce::Colour(0xFF555555u));
}

void WithHideOnDefaultValue::PaintFeature(juce::Graphics& g) const
{
    auto& slider = const_cast<ISlider&>(GetSlider());
    const int id = slider.GetPaintedParamId();
    const float v = ShownValue(id);
    // The default goes through ToView because v is a shown value too. The comparison is exact, so
    // the smallest deviation uncovers the slider.
    const float d = slider.ToView(slider.GetParamDefaultValue(static_cast<std::uint32_t>(id)));
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus on the slider itself does not count, but focus on a component nested at any depth
    // inside it does.
    const bool focusInside = focused != nullptr && focused != &slider && slider.isParentOf(focused);
    const juce::Colour colour =
        slider.isMouseButtonDown(false) || v != d || focusInside ? juce::Colour(0x00FFFFFFu) : mHidingColour;
    g.setColour(colour);
    const float inset = slider.HasBorder() ? slider.GetEffectiveBorderThickness() : 0.0f;
    const float radius = slider.GetCornerSize();
    // The border stays uncovered: 100 by 40 with a border of 2 leaves 96 by 36 at (2, 2).
    const juce::Rectangle<float> area(inset, inset, static_cast<float>(slider.getWidth()) - 2.0f * inset,
                                      static_cast<float>(slider.getHeight()) - 2.0f * inset);
    if (radius > 0.0f)
        g.fillRoundedRectangle(area, radius);
    else
        g.fillRect(area);
}

} // namespace Velkaro::JuceVelkaroLib
