/*
 * Reads the settings of a result list from one GUI element and computes the pixel geometry of its
 * columns. GetResultListInfos does the reading through one element reader, and its two small
 * helpers pass the list's name along so that an error can say which list it concerns.
 * LayOutResultListColumns is independent of that reading: it fills the pixel fields of columns
 * whose fractions the caller has already set.
 */
#include "jucevelkarolib/src/widgets/lists/SResultListInfos.h"

#include <limits>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kResultListInfosSource = "jucevelkarolib/src/widgets/lists/SResultListInfos";

juce::Colour RequiredListColour(const char* attribute, const UIBuilderUtils::ElementReader& element,
                                const std::string& name)
{
    // The check stands before the colour parse so that a missing attribute is reported under the
    // list's name.
    const auto* found = element.Find(attribute);
    UIBuilderUtils::CheckRequiredAttribute(found, kResultListInfosSource, __LINE__, attribute, name);
    return VColour::GetColourFromAttribute(found, element.GetShared());
}

float RequiredListFloat(const char* attribute, const UIBuilderUtils::ElementReader& element,
                        const std::string& name)
{
    // The largest finite float as the bound means that no practical upper limit applies to the
    // size.
    return element.BoundedFloat(attribute, std::numeric_limits<float>::max(), name);
}

} // namespace

SResultListInfos GetResultListInfos(const rapidxml::xml_node<char>* node, const std::string& name,
                                    DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for result list " + name, {kResultListInfosSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    SResultListInfos infos;
    infos.titleColour = RequiredListColour("title-color", element, name);
    infos.headerColour = RequiredListColour("header-color", element, name);
    infos.barColour = RequiredListColour("bar-color", element, name);
    infos.font = element.RequiredString("font", name);
    // The title font falls back to the list's font, so "font" has to be read first.
    infos.titleFont = element.String("font-title", infos.font);
    infos.titleFontSize = RequiredListFloat("fontsize-title", element, name);
    infos.fontSize = RequiredListFloat("fontsize", element, name);
    infos.scrollbarWidth = RequiredListFloat("scrollbar-width", element, name);
    infos.rowHeight = RequiredListFloat("row-height", element, name);
    infos.bgHoverColour = RequiredListColour("bg-hover-color", element, name);
    infos.bgActiveColour = RequiredListColour("bg-active-color", element, name);
    infos.textHoverColour = RequiredListColour("text-hover-color", element, name);
    infos.textActiveColour = RequiredListColour("text-active-color", element, name);
    infos.textGreyColour = RequiredListColour("text-color-grey", element, name);
    infos.padding = element.Float("padding-x", 0.0f);
    infos.nonClickableIcon = element.String("non-clickable-icon", "");
    // Without the attribute the struct's default of true stands and the title shows.
    if (const auto* display = node->first_attribute("display-title"))
        infos.displayTitle = xml_tools::GetBool(display, xml_tools::NameOf(*node));
    return infos;
}

// With width 500 and padding 10 the usable width is 480. Fractions 0.25 and 0.75 give columns of
// 120 and 360 pixels at x 10 and 130; a margin of 0.125 on the first is 60 pixels, so its text
// starts at 70 and is 60 wide.
void LayOutResultListColumns(std::vector<SResultListColumn>& columns, int width, int padding)
{
    int x = padding;
    const int usable = width - 2 * padding;
    for (SResultListColumn& column : columns)
    {
        // The cast drops the fraction of a pixel, so the columns together can end slightly short
        // of the right padding. The fractions are not normalised: a sum above 1 runs past it.
        column.pixelWidth = static_cast<int>(column.widthFraction * static_cast<float>(usable));
        column.pixelX = x;
        const int margin = static_cast<int>(column.marginFraction * static_cast<float>(usable));
        column.textX = x + margin;
        column.textWidth = column.pixelWidth - margin;
        x += column.pixelWidth;
    }
}

} // namespace Velkaro::JuceVelkaroLib
