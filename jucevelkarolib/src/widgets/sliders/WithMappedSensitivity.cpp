/*
 * Turns the slider's shown value into a drag sensitivity, so the same mouse travel can move the
 * value faster in some places than in others. SetAttributes builds the mapping from the
 * declarative attributes, and GetDragSensitivityFeature evaluates it for the value shown at the
 * time of the call.
 */
#include "jucevelkarolib/src/widgets/sliders/WithMappedSensitivity.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

WithMappedSensitivity::WithMappedSensitivity()
{
    MappingTools::PotardMappingUtils::SetupMapping(
        mSensitivityMapping, MappingTools::PotardMappingType::Linear, -1, 0.0f, 1.0f, 1.0f, 0.5f);
}

void WithMappedSensitivity::SetAttributes(const Node* node, const std::string& name,
                                          DeclarativeUI::SShared& shared, const Params&)
{
    const SliderXmlReader read(node, shared);
    const float minimum = read.Float("min-sensitivity", 0.004f);
    // Written as a negated test so that NaN is rejected along with zero and negative numbers.
    if (!(minimum > 0.0f))
        ThrowCException("(" + name + ") WithMappedSensitivity: Invalid min sensitivity", {kFeaturesSource});
    mSensitivityMapping.mMin = minimum;
    const float maximum = read.Float("max-sensitivity", 0.004f);
    if (!(maximum > 0.0f))
        ThrowCException("(" + name + ") WithMappedSensitivity: Invalid max sensitivity", {kFeaturesSource});
    mSensitivityMapping =
        PotardMappingUtils::MapValue(read.String("sensitivity-mapping", "linear"), -1, minimum, maximum);
    mBipolarSensitivity = read.Bool("bipolar-sensitivity", false);
}

void WithMappedSensitivity::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("bipolar-sensitivity", &WithMappedSensitivity::mBipolarSensitivity, false);
}

float WithMappedSensitivity::GetDragSensitivityFeature(const juce::MouseEvent& event, int paramId) const
{
    auto& slider = const_cast<ISlider&>(GetSlider());
    float d = ShownValue(paramId);
    IParameterController* controller = slider.GetParameterController(static_cast<std::uint32_t>(paramId));
    if (mBipolarSensitivity && controller->AllowsDoubleClickReset())
    {
        // The distance from the default is scaled by the room on its side, so both ends give 1.
        // With c = 0.25, d = 0.625 (0.375 / 0.75) and d = 0.125 (0.125 / 0.25) both become 0.5.
        const float c = slider.ToView(controller->GetDefaultValue());
        // At the default the distance is 0 on either side, also at the ends
        // where the formula would divide 0 by 0.
        if (d == c)
            d = 0.0f;
        else
            d = d >= c ? (d - c) / (1.0f - c) : (c - d) / c;
    }
    // Keeps the mapping's input within 0 to 1; a NaN fails the first test and becomes 0.
    d = d > 0.0f ? (d < 1.0f ? d : 1.0f) : 0.0f;
    float s = mSensitivityMapping.NormalizedToPlain(d);
    // One bit of the mask is enough to cut the sensitivity to a sixteenth: 0.004 becomes 0.00025.
    if ((event.mods.getRawFlags() & 0x22) != 0)
        s *= 0.0625f;
    return s;
}

} // namespace Velkaro::JuceVelkaroLib
