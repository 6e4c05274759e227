/*
 * Reads the font, size, colour and text position of the tutorial text styles from the child
 * elements named after them. Each attribute is looked up with both the child and its predefined
 * style. Results go into the caller's array, where a style without a child element keeps its
 * values.
 */
#include "jucevelkarolib/src/Tutorials/TutoTextStyle.h"

#include <limits>
#include <string>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

constexpr const char* kTutoTextStyleSource = "jucevelkarolib/src/Tutorials/TutoTextStyle";

// Throws when the attribute is missing, so callers can use the result without a null check.
const Attribute* RequiredStyleAttribute(const char* name, const Node* node, const Node* style)
{
    const Attribute* attribute = UIBuilderUtils::FindAttribute(name, node, style);
    if (attribute == nullptr)
        ThrowCException(std::string("Attribute (") + name + ") required not defined", {kTutoTextStyleSource});
    return attribute;
}

float RequiredStyleNumber(const char* name, const Node* node, const Node* style,
                          const DeclarativeUI::SShared& shared)
{
    // Called only for its check: a missing number throws here and is not read as some fallback
    // value.
    RequiredStyleAttribute(name, node, style);
    return static_cast<float>(UIBuilderUtils::GetAttributeUInt(name, node, style, 0, shared.mNumericConstants,
                                                               std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

void ReadTextStyles(const Node& element, TutoTextStyles& styles, bool withTextX,
                    DeclarativeUI::SShared& shared)
{
    // k serves both as the enum value and as the index into styles, so the styles must be numbered
    // from 0 without gaps. Only the first child of each name is read.
    for (std::size_t k = 0; k < kTutoTextStyleCount; ++k)
    {
        const char* styleName = TutorialTextStyleName(static_cast<TutorialTextStyle>(k));
        const Node* child = element.first_node(styleName);
        if (child == nullptr)
            continue;
        const Node* predefined = UIBuilderUtils::GetPredefinedStyle(
            child->first_attribute("predefined-style"), shared.mStyles, shared.mTextConstants);
        // Read into a copy: a style element that fails leaves the style as it was.
        TutoTextStyle read = styles[k];
        RequiredStyleAttribute("font", child, predefined);
        const std::string font =
            UIBuilderUtils::GetAttributeString("font", child, predefined, shared.mTextConstants, "");
        read.mFont = CSingleton<VFont>::GetInstance()->GetFont(font);
        read.mSize = RequiredStyleNumber("fontsize", child, predefined, shared);
        read.mColour =
            VColour::GetColourFromAttribute(RequiredStyleAttribute("text-color", child, predefined), shared);
        read.mTextY = RequiredStyleNumber("text-y", child, predefined, shared);
        // When withTextX is false, text-x is not required and mTextX keeps its earlier value.
        if (withTextX)
            read.mTextX = RequiredStyleNumber("text-x", child, predefined, shared);
        // Stored one style at a time: if the third style read throws, the first two stay updated.
        styles[k] = read;
    }
}

} // namespace Velkaro::JuceVelkaroLib
