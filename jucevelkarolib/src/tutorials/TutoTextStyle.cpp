/*
 * Fills a table of text styles from the child elements of an XML node, one child per style name.
 * ReadTextStyles walks the table by style number, and the two helpers turn a missing attribute
 * into an exception that names it. Styles are stored one at a time, so an exception leaves those
 * stored earlier in the same call changed.
 */
#include "jucevelkarolib/src/tutorials/TutoTextStyle.h"

#include <limits>
#include <string>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

using Node = rapidxml::xml_node<char>;
using Attribute = rapidxml::xml_attribute<char>;

constexpr const char* kTutoTextStyleSource = "jucevelkarolib/src/tutorials/TutoTextStyle";

// Never returns null: an attribute that is not found throws. The result can therefore be passed
// straight on, as is done for the colour.
const Attribute* RequiredStyleAttribute(const char* name, const UIBuilderUtils::ElementReader& element)
{
    const Attribute* attribute = element.Find(name);
    if (attribute == nullptr)
        ThrowCException(std::string("Attribute (") + name + ") required not defined", {kTutoTextStyleSource});
    return attribute;
}

float RequiredStyleNumber(const char* name, const UIBuilderUtils::ElementReader& element)
{
    // Called for its check alone, so a missing number gives the same message as other missing
    // attributes.
    RequiredStyleAttribute(name, element);
    return static_cast<float>(element.UInt(name, 0, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

void ReadTextStyles(const Node& element, TutoTextStyles& styles, bool withTextX,
                    DeclarativeUI::SShared& shared)
{
    for (std::size_t k = 0; k < kTutoTextStyleCount; ++k)
    {
        const char* styleName = TutorialTextStyleName(static_cast<TutorialTextStyle>(k));
        // first_node gives the first child of that name; further children with the same name are
        // ignored.
        const Node* child = element.first_node(styleName);
        if (child == nullptr)
            continue;
        const UIBuilderUtils::ElementReader reader(child, shared);
        // Read into a copy: a style element that fails leaves the style as it was.
        TutoTextStyle read = styles[k];
        // Checked before the string is read, so a missing font is reported by name and no font is
        // looked up for it.
        RequiredStyleAttribute("font", reader);
        const std::string font = reader.String("font");
        read.mFont = CSingleton<VFont>::GetInstance()->GetFont(font);
        read.mSize = RequiredStyleNumber("fontsize", reader);
        read.mColour = VColour::GetColourFromAttribute(RequiredStyleAttribute("text-color", reader), shared);
        read.mTextY = RequiredStyleNumber("text-y", reader);
        if (withTextX)
            read.mTextX = RequiredStyleNumber("text-x", reader);
        // Reached only when all required attributes were read. If the fourth style throws, the
        // first three keep their new values and the rest their old ones.
        styles[k] = read;
    }
}

} // namespace Velkaro::JuceVelkaroLib
