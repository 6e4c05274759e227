/*
 * Fills a handle attribute record from an XML element in one pass, using one reader for every name
 * and a local helper for the flags. What the record held before matters for the shape and the
 * colours, since these are assigned only when a usable value is found.
 */
#include "jucevelkarolib/src/widgets/curves/DraggablePointAttributes.h"

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

void GetDraggablePointAttribute(DraggablePointAttributes& attributes, const rapidxml::xml_node<char>* node,
                                DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for the point attributes", {"GetDraggablePointAttribute"});
    const UIBuilderUtils::ElementReader reader(node, shared);
    const std::string element = xml_tools::NameOf(*node);
    // An absent flag is written as false rather than skipped, so an element without
    // "display-pt-shadow" turns off the shadow that a new record starts with.
    auto flag = [&](const char* name)
    {
        const auto* found = reader.Find(name);
        return found != nullptr && xml_tools::GetBoolWithConstants(found, element, shared.mNumericConstants);
    };

    const std::string shape = reader.String("pt-shape", "circle");
    if (shape == "circle")
        attributes.mShape = DraggablePointAttributes::Circle;
    else if (shape == "square")
        attributes.mShape = DraggablePointAttributes::Square;

    if (const auto* colour = reader.Find("pt-color"))
        attributes.mColour = VColour::GetColourFromAttribute(colour, shared).getARGB();
    if (const auto* colour = reader.Find("pt-fill-color"))
        attributes.mFillColour = VColour::GetColourFromAttribute(colour, shared).getARGB();
    attributes.mFlatDesign = flag("flat-design");
    attributes.mImage = reader.String("pt-img", "");
    attributes.mFill = flag("pt-fill");
    attributes.mCircled = flag("circled-pt");
    // The name is matched exactly as spelled here; changing it would leave the flag false for
    // elements that use it.
    attributes.mDisplayImage = flag("diplay-pt-img");
    attributes.mDisplayOnHover = flag("display-pt-on-hover");
    attributes.mDisplayShadow = flag("display-pt-shadow");
}

} // namespace Velkaro::JuceVelkaroLib
