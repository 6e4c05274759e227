#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "basictools/math/mapping/ParamMapping.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// The behaviour settings of a slider, read from its element (and its
// predefined style) before the view exists. Plain data: the view copies it.
struct ISliderAttribute
{
    enum DragDirection : std::int32_t
    {
        Vertical = 0,
        Horizontal = 1,
    };

    enum DragReleasePos : std::int32_t
    {
        Click = 0,
        Middle = 1,
        Value = 2,
        ClipToBounds = 3,
    };

    DragDirection mDragDirection = Vertical;
    MappingTools::ParamMapping mMapping;
    std::int32_t mPrecision = -1;
    std::int32_t mFinePrecision = -1;
    std::int32_t mAutomaticResetMs = -1;
    std::int32_t mDiscreteValueOffset = 0;
    bool mHoverAnimation = false;
    bool mUseOwnMapping = false;
    bool mHasPrecisionOverride = false;
    bool mFineTune = true;
    float mSensitivity = 0.004f;
    float mFineSensitivity = 0.00025f;
    bool mFollowMouse = false;
    bool mReverse = false;
    bool mValueWrap = false;
    bool mUseWheel = false;
    bool mDiscreteWheel = false;
    bool mUnboundedDrag = true;
    bool mMoveInParent = false;
    bool mSliderTooltip = true;
    std::string mStandardTooltip;
    DragReleasePos mDragReleasePos = Click;
};

// The record a slider factory starts from: the defaults above with a linear
// 0..1 display mapping of automatic decimals.
ISliderAttribute MakeDefaultSliderAttribute();

// Reads a slider element over the record; what the record holds on entry is
// the value of every attribute that is absent. Throws CException.
void GetISliderAttribute(const rapidxml::xml_node<char>* node, DeclarativeUI::SShared& shared,
                         ISliderAttribute& attributes);

// "click" 0, "middle" 1, "value" 2, "clip-to-bounds" 3; anything else throws.
ISliderAttribute::DragReleasePos ParseDragReleasePos(const std::string& text, const std::string& elementName);

// One of the eight slider element names, compared byte for byte.
bool IsSliderViewName(const std::string& elementName);

// A "+"-separated list of modifier and button words as juce::ModifierKeys
// flags; "cmd" is the command modifier (Ctrl on Linux, flag 8 as written).
std::int32_t ParseMouseModifiers(const std::string& text);

// The plain value rounded to the mapping's fine decimals minus the value
// rounded to its decimals, each read back from its printed text.
float FineTuneOffset(const MappingTools::ParamMapping& mapping, float plainValue);

// A colour slot's text read as hexadecimal ARGB (an optional "0x" prefix);
// text that does not convert gives transparent white, never an exception.
std::uint32_t ParseHexColourOrUnset(const std::string& text);
// The same reading; nothing when the text does not convert.
std::optional<std::uint32_t> ParseHexColour(const std::string& text);

namespace PotardMappingUtils
{
// A display mapping from a mapping name ("Exp(3)", "linear", ...) and a range;
// the curve is shared per name for the whole process. Unknown names throw
// "Potard Mapping not found " + name.
MappingTools::ParamMapping MapValue(const std::string& name, int decimals, float minimum, float maximum);
} // namespace PotardMappingUtils

// The attribute names read from the element and listed in its attribute map.
namespace SliderAttribute
{
inline constexpr const char* kHorizontal = "horizontal";
inline constexpr const char* kReverse = "reverse";
inline constexpr const char* kMappingPrecisionFinetune = "mapping-precision-finetune";
inline constexpr const char* kFineTune = "fine-tune";
inline constexpr const char* kShowStandardTooltip = "show-standard-tooltip";
inline constexpr const char* kFollowMouse = "follow-mouse";
inline constexpr const char* kUnboundedDrag = "unbounded-drag";
inline constexpr const char* kDragReleasePos = "drag-release-pos";
inline constexpr const char* kValueWrap = "value-wrap";
inline constexpr const char* kDiscreteValueOffset = "discrete-value-offset";
inline constexpr const char* kUseWheel = "use-wheel";
inline constexpr const char* kDiscreteWheel = "discrete-wheel";
inline constexpr const char* kSliderTooltip = "slider-tooltip";
} // namespace SliderAttribute

} // namespace Velkaro::JuceVelkaroLib
