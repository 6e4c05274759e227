/*
 * Reads the colours, fonts and sizes of a result list from its element and the predefined style
 * that it names, and turns column fractions into pixel positions. GetResultListInfos fills one
 * struct through the two small readers above it, which share the element, the style and the name
 * used for errors. LayOutResultListColumns is independent of that and works on the columns in
 * place.
 */
#include "jucevelkarolib/src/widgets/info/SResultListInfos.h"

#include <limits>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VColour.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kResultListInfosSource = "jucevelkarolib/src/widgets/SResultListInfos";

juce::Colour RequiredListColour(const char* attribute, const rapidxml::xml_node<char>* node,
                                const rapidxml::xml_node<char>* style, const std::string& name,
                                DeclarativeUI::SShared& shared)
{
    // The attribute is looked up with both the element and its style at hand, so a list can leave
    // shared settings to the style. The check has to come before the colour is read from the
    // result.
    const auto* found = UIBuilderUtils::FindAttribute(attribute, node, style);
    UIBuilderUtils::CheckRequiredAttribute(found, kResultListInfosSource, __LINE__, attribute, name);
    return VColour::GetColourFromAttribute(found, shared);
}

float RequiredListFloat(const char* attribute, const rapidxml::xml_node<char>* node,
                        const rapidxml::xml_node<char>* style, const std::string& name,
                        DeclarativeUI::SShared& shared)
{
    // The bound is the largest float, so it sets no tighter limit of its own for these sizes.
    return UIBuilderUtils::GetBoundedFloatAttribute(attribute, node, style, shared.mNumericConstants,
                                                    std::numeric_limits<float>::max(), name);
}

} // namespace

SResultListInfos GetResultListInfos(const rapidxml::xml_node<char>* node, const std::string& name,
                                    DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for result list " + name, {kResultListInfosSource});
    const auto* style = UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                           shared.mStyles, shared.mTextConstants);
    SResultListInfos infos;
    infos.titleColour = RequiredListColour("title-color", node, style, name, shared);
    infos.headerColour = RequiredListColour("header-color", node, style, name, shared);
    infos.barColour = RequiredListColour("bar-color", node, style, name, shared);
    infos.font = UIBuilderUtils::GetRequiredAttributeString("font", node, style, shared.mTextConstants, name);
    // The title font falls back to the list font, so the font has to be read before it.
    infos.titleFont =
        UIBuilderUtils::GetAttributeString("font-title", node, style, shared.mTextConstants, infos.font);
    infos.titleFontSize = RequiredListFloat("fontsize-title", node, style, name, shared);
    infos.fontSize = RequiredListFloat("fontsize", node, style, name, shared);
    infos.scrollbarWidth = RequiredListFloat("scrollbar-width", node, style, name, shared);
    infos.rowHeight = RequiredListFloat("row-height", node, style, name, shared);
    infos.bgHoverColour = RequiredListColour("bg-hover-color", node, style, name, shared);
    infos.bgActiveColour = RequiredListColour("bg-active-color", node, style, name, shared);
    infos.textHoverColour = RequiredListColour("text-hover-color", node, style, name, shared);
    infos.textActiveColour = RequiredListColour("text-active-color", node, style, name, shared);
    infos.textGreyColour = RequiredListColour("text-color-grey", node, style, name, shared);
    // Padding and the icon are optional: they fall back to 0 and to an empty name.
    infos.padding =
        UIBuilderUtils::GetAttributeFloat("padding-x", node, style, 0.0f, shared.mNumericConstants);
    infos.nonClickableIcon =
        UIBuilderUtils::GetAttributeString("non-clickable-icon", node, style, shared.mTextConstants, "");
    // Read from the element alone, so a style can't set it; when absent, the struct's own default
    // stays. The element name is built with its length because rapidxml names need not end in a
    // zero.
    if (const auto* display = node->first_attribute("display-title"))
        infos.displayTitle = xml_tools::GetBool(display, std::string(node->name(), node->name_size()));
    return infos;
}

// Places the columns side by side from the left padding on. For width 420 and padding 10, 400
// pixels are usable: a first column of 0.25 with margin 0.125 starts at 10, is 100 wide and has
// its text at 60 with width 50. The next column starts at 110.
void LayOutResultListColumns(std::vector<SResultListColumn>& columns, int width, int padding)
{
    int x = padding;
    const int usable = width - 2 * padding;
    for (SResultListColumn& column : columns)
    {
        // Each width drops its fraction, so the columns can end a little short of the right
        // padding: three of 0.333 in 100 pixels take 99. The fractions aren't checked, and a sum
        // above 1 runs past the padding.
        column.pixelWidth = static_cast<int>(column.widthFraction * static_cast<float>(usable));
        column.pixelX = x;
        // The margin is a fraction of the whole usable width, not of the column, and is taken from
        // the column's own width.
        const int margin = static_cast<int>(column.marginFraction * static_cast<float>(usable));
        column.textX = x + margin;
        column.textWidth = column.pixelWidth - margin;
        x += column.pixelWidth;
    }
}

} // namespace Velkaro::JuceVelkaroLib
