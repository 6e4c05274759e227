/*
 * Changes the title and body items of one tutorial step and converts its zones between file
 * coordinates and the scaled overlay. A new title also reaches the XML element, whereas removing a
 * body item changes only the list held here.
 */
#include "jucevelkarolib/src/tutorials/TutoEditorStep.h"

#include <cmath>

namespace Velkaro::JuceVelkaroLib
{

void TutoEditorStep::SetTitle(const std::string& text, rapidxml::xml_document<char>& document)
{
    title = text;
    if (element == nullptr)
        return;
    // The text is copied into the document's pool because rapidxml stores only a pointer to it.
    // The copy includes the terminator; the length given to the attribute does not.
    if (auto* attribute = element->first_attribute("title"))
        attribute->value(document.allocate_string(text.c_str(), text.size() + 1), text.size());
}

void TutoEditorStep::RemoveBodyItem(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= body.size())
        return;
    body.erase(body.begin() + index);
}

juce::Rectangle<int> TutoEditorStep::ToOverlay(const juce::Rectangle<int>& zone, float s)
{
    const auto x = static_cast<float>(zone.getX());
    const auto y = static_cast<float>(zone.getY());
    const auto w = static_cast<float>(zone.getWidth());
    const auto h = static_cast<float>(zone.getHeight());
    const int x0 = static_cast<int>(std::floor(s * x));
    const int y0 = static_cast<int>(std::floor(s * y));
    // Edges are rounded outward, not sizes: x 3 and width 3 at scale 1.5 span 4.5 to 9, giving x 4
    // and width 5.
    return {x0, y0, static_cast<int>(std::ceil(s * (x + w))) - x0,
            static_cast<int>(std::ceil(s * (y + h))) - y0};
}

juce::Rectangle<int> TutoEditorStep::FromOverlay(const juce::Rectangle<int>& zone, float s)
{
    // Truncating s * x / s would turn 15 / 1.5 into 9.
    const float inverse = s > 0.0f ? 1.0f / s : 1.0f;
    const auto back = [inverse](int value)
    { return static_cast<int>(std::lround(static_cast<float>(value) * inverse)); };
    return {back(zone.getX()), back(zone.getY()), back(zone.getWidth()), back(zone.getHeight())};
}

} // namespace Velkaro::JuceVelkaroLib
