#pragma once

#include <array>
#include <cstddef>

#include <juce_graphics/juce_graphics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/tutorials/Tutorial.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
} // namespace DeclarativeUI

// One text style of the tutorial widgets: the look of the items of one body
// style. Sizes and offsets are unscaled GUI pixels.
struct TutoTextStyle
{
    juce::Font mFont;
    float mSize = 26.0f;
    juce::Colour mColour{0xFFFFFFFFu};
    float mTextY = 8.0f;
    // Read by the tutorial list only.
    float mTextX = 0.0f;
};

// One style per body style, indexed by its number.
inline constexpr std::size_t kTutoTextStyleCount = 10;
using TutoTextStyles = std::array<TutoTextStyle, kTutoTextStyleCount>;

// Reads the styles from the children of element named after the body styles
// ("title", "header", ... "maintitle"); a style without such a child keeps
// what it has. Each attribute is looked up on the child, then on its
// predefined style. "font", "fontsize", "text-color" and "text-y" are
// required, and "text-x" too when withTextX: a missing one throws CException
// "Attribute (name) required not defined".
void ReadTextStyles(const rapidxml::xml_node<char>& element, TutoTextStyles& styles, bool withTextX,
                    DeclarativeUI::SShared& shared);

inline const TutoTextStyle& StyleOf(const TutoTextStyles& styles, TutorialTextStyle style)
{
    const auto index = static_cast<std::size_t>(style);
    return styles[index < kTutoTextStyleCount ? index : static_cast<std::size_t>(TutorialTextStyle::kBody)];
}

} // namespace Velkaro::JuceVelkaroLib
