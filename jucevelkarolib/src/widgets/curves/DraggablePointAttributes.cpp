#include "jucevelkarolib/src/widgets/curves/DraggablePointAttributes.h"

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VColour.h"

namespace Velkaro::JuceVelkaroLib
{

void GetDraggablePointAttribute(DraggablePointAttributes& attributes, const rapidxml::xml_node<char>* node,
                                DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for the point attributes", {"GetDraggablePointAttribute"});
    const auto* style = UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                           shared.mStyles, shared.mTextConstants);
    const std::string element(node->name(), node->name_size());
    auto flag = [&](const char* name)
    {
        const auto* found = UIBuilderUtils::FindAttribute(name, node, style);
        return found != nullptr && xml_tools::GetBoolWithConstants(found, element, shared.mNumericConstants);
    };

    const std::string shape =
        UIBuilderUtils::GetAttributeString("pt-shape", node, style, shared.mTextConstants, "circle");
    if (shape == "circle")
        attributes.mShape = DraggablePointAttributes::Circle;
    else if (shape == "square")
        attributes.mShape = DraggablePointAttributes::Square;

    if (const auto* colour = UIBuilderUtils::FindAttribute("pt-color", node, style))
        attributes.mColour = VColour::GetColourFromAttribute(colour, shared).getARGB();
    if (const auto* colour = UIBuilderUtils::FindAttribute("pt-fill-color", node, style))
        attributes.mFillColour = VColour::GetColourFromAttribute(colour, shared).getARGB();
    attributes.mFlatDesign = flag("flat-design");
    attributes.mImage = UIBuilderUtils::GetAttributeString("pt-img", node, style, shared.mTextConstants, "");
    attributes.mFill = flag("pt-fill");
    attributes.mCircled = flag("circled-pt");
    attributes.mDisplayImage = flag("diplay-pt-img");
    attributes.mDisplayOnHover = flag("display-pt-on-hover");
    attributes.mDisplayShadow = flag("display-pt-shadow");
}

} // namespace Velkaro::JuceVelkaroLib
