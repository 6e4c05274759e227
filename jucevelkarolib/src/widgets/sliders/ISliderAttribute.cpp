#include "jucevelkarolib/src/widgets/sliders/ISliderAttribute.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/NamedPotardMapping.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kSliderAttributeSource = "jucevelkarolib/src/widgets/sliders/SliderViews";

using SliderAttrNode = rapidxml::xml_node<char>;
using SliderAttrAttribute = rapidxml::xml_attribute<char>;

std::string SliderAttrText(const SliderAttrAttribute* attribute)
{
    return xml_tools::ValueOf(*attribute);
}

void ReadSliderBool(const char* name, const UIBuilderUtils::ElementReader& element, bool& field)
{
    if (const SliderAttrAttribute* attribute = element.Find(name))
        field = xml_tools::GetBoolWithConstants(attribute, element.GetElementName(),
                                                element.GetShared().mNumericConstants);
}
} // namespace

ISliderAttribute MakeDefaultSliderAttribute()
{
    ISliderAttribute attributes;
    MappingTools::PotardMappingUtils::SetupMapping(
        attributes.mMapping, MappingTools::PotardMappingType::Linear, -1, 0.0f, 1.0f, 1.0f, 0.5f);
    return attributes;
}

ISliderAttribute::DragReleasePos ParseDragReleasePos(const std::string& text, const std::string& elementName)
{
    if (text == "click")
        return ISliderAttribute::Click;
    if (text == "middle")
        return ISliderAttribute::Middle;
    if (text == "value")
        return ISliderAttribute::Value;
    if (text == "clip-to-bounds")
        return ISliderAttribute::ClipToBounds;
    ThrowCException(elementName + ": unknown " + SliderAttribute::kDragReleasePos + " : '" + text + "'",
                    {kSliderAttributeSource});
}

bool IsSliderViewName(const std::string& elementName)
{
    static constexpr std::array<std::string_view, 8> kNames = {
        "slider",      "softbar",     "softknob",      "textslider",
        "slidingknob", "imageslider", "softimageknob", "imagetextslider"};
    for (const std::string_view name : kNames)
        if (elementName == name)
            return true;
    return false;
}

std::int32_t ParseMouseModifiers(const std::string& text)
{
    std::int32_t flags = 0;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t plus = text.find('+', start);
        const std::string word =
            text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        if (word == "shift")
            flags |= 1;
        else if (word == "ctrl")
            flags |= 2;
        else if (word == "alt")
            flags |= 4;
        else if (word == "cmd")
            flags |= 8;
        else if (word == "left")
            flags |= 16;
        else if (word == "right")
            flags |= 32;
        else if (word == "middle")
            flags |= 64;
        else if (word == "any")
            flags = 0;
        else
            ThrowCException("unknown mouse modifier '" + word + "'", {kSliderAttributeSource});
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    return flags;
}

float FineTuneOffset(const MappingTools::ParamMapping& mapping, float plainValue)
{
    const float fine = std::strtof(FloatToString(mapping.mFineSteps, plainValue).c_str(), nullptr);
    const float normal = std::strtof(FloatToString(mapping.mSteps, plainValue).c_str(), nullptr);
    return fine - normal;
}

std::optional<std::uint32_t> ParseHexColour(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 16);
    if (end == text.c_str() || errno == ERANGE)
        return std::nullopt;
    // The low 32 bits are the colour, as the standard conversion gives them.
    return static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
}

std::uint32_t ParseHexColourOrUnset(const std::string& text)
{
    return ParseHexColour(text).value_or(0x00FFFFFFu);
}

namespace PotardMappingUtils
{
MappingTools::ParamMapping MapValue(const std::string& name, int decimals, float minimum, float maximum)
{
    MappingTools::ParamMapping mapping;
    mapping.mMin = minimum;
    mapping.mMax = maximum;
    mapping.mSteps = decimals;
    mapping.mFineSteps = decimals;
    mapping.mMapping = MappingTools::PotardMappingUtils::GetNamedMapping(name);
    mapping.mInverted = false;
    return mapping;
}
} // namespace PotardMappingUtils

void GetISliderAttribute(const rapidxml::xml_node<char>* node, DeclarativeUI::SShared& shared,
                         ISliderAttribute& attributes)
{
    const std::string elementName = xml_tools::NameOf(*node);
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto& constants = shared.mNumericConstants;

    bool horizontal = false;
    ReadSliderBool(SliderAttribute::kHorizontal, element, horizontal);
    attributes.mDragDirection = horizontal ? ISliderAttribute::Horizontal : ISliderAttribute::Vertical;
    ReadSliderBool(SliderAttribute::kReverse, element, attributes.mReverse);
    ReadSliderBool(SliderAttribute::kFineTune, element, attributes.mFineTune);
    ReadSliderBool(SliderAttribute::kFollowMouse, element, attributes.mFollowMouse);
    attributes.mSensitivity = element.Float("sensitivity", 0.004f);
    attributes.mFineSensitivity = element.Float("fine-sensitivity", attributes.mSensitivity * 0.0625f);
    ReadSliderBool(SliderAttribute::kValueWrap, element, attributes.mValueWrap);
    ReadSliderBool(SliderAttribute::kUseWheel, element, attributes.mUseWheel);
    ReadSliderBool(SliderAttribute::kDiscreteWheel, element, attributes.mDiscreteWheel);
    attributes.mStandardTooltip =
        element.String(SliderAttribute::kShowStandardTooltip, attributes.mStandardTooltip);
    ReadSliderBool(SliderAttribute::kUnboundedDrag, element, attributes.mUnboundedDrag);
    attributes.mDragReleasePos =
        ParseDragReleasePos(element.String(SliderAttribute::kDragReleasePos, "click"), elementName);
    ReadSliderBool("move-in-parent", element, attributes.mMoveInParent);

    const SliderAttrAttribute* mapping = element.Find("mapping");
    const SliderAttrAttribute* minimum = element.Find("mapping-min");
    const SliderAttrAttribute* maximum = element.Find("mapping-max");
    if (mapping != nullptr || minimum != nullptr || maximum != nullptr)
    {
        UIBuilderUtils::CheckRequiredAttribute(minimum, kSliderAttributeSource, __LINE__, "mapping-min", "");
        UIBuilderUtils::CheckRequiredAttribute(maximum, kSliderAttributeSource, __LINE__, "mapping-max", "");
        const std::string name = mapping != nullptr ? SliderAttrText(mapping) : std::string("linear");
        attributes.mUseOwnMapping = true;
        // Plain C numbers: no constants, text that is no number reads as 0.
        const float low = Velkaro::NumberText::LeadingFloat(SliderAttrText(minimum));
        const float high = Velkaro::NumberText::LeadingFloat(SliderAttrText(maximum));
        attributes.mMapping = PotardMappingUtils::MapValue(name, -1, low, high);
    }

    const SliderAttrAttribute* precision = element.Find("mapping-precision");
    const SliderAttrAttribute* finePrecision = element.Find(SliderAttribute::kMappingPrecisionFinetune);
    attributes.mPrecision = precision != nullptr ? std::atoi(SliderAttrText(precision).c_str()) : -1;
    attributes.mFinePrecision =
        finePrecision != nullptr ? std::atoi(SliderAttrText(finePrecision).c_str()) : -1;
    attributes.mHasPrecisionOverride = precision != nullptr || finePrecision != nullptr;

    attributes.mAutomaticResetMs = element.Int("automatic-reset-ms", attributes.mAutomaticResetMs);
    if (const SliderAttrAttribute* hover = element.Find("hover-animation"))
        attributes.mHoverAnimation =
            UIBuilderUtils::EvaluateExpression(SliderAttrText(hover), constants) != 0.0;
    attributes.mDiscreteValueOffset =
        element.Int(SliderAttribute::kDiscreteValueOffset, attributes.mDiscreteValueOffset);
    ReadSliderBool(SliderAttribute::kSliderTooltip, element, attributes.mSliderTooltip);
}

} // namespace Velkaro::JuceVelkaroLib
