/*
 * Limits a drag by two bounds cached from other parameters. OnParamValueChangedFeature refreshes a
 * bound when its parameter moves, and ComputeDragValueFeature clamps against the cached pair
 * without reading those parameters again.
 */
#include "jucevelkarolib/src/widgets/sliders/WithParamConstrainer.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

void WithParamConstrainer::SetAttributes(const Node* node, const std::string& name,
                                         DeclarativeUI::SShared& shared, const Params& params)
{
    mUpperParamIdx = FindTitle(params, "constrain-upper");
    mLowerParamIdx = FindTitle(params, "constrain-lower");
    // One of the two is enough; the bound of a missing one keeps its initial value, 1 above or 0
    // below.
    if (mUpperParamIdx == -1 && mLowerParamIdx == -1)
        ThrowCException(
            "(" + name +
                ") WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" "
                "or \"constrain-lower\"",
            {kFeaturesSource});
    const SliderXmlReader read(node, shared);
    mUpperMargin = read.Float("constrain-upper-margin", 0.0f);
    mLowerMargin = read.Float("constrain-lower-margin", 0.0f);
}

void WithParamConstrainer::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    using C = WithParamConstrainer;
    map.DefReadWrite("constrain-upper-margin", &C::mUpperMargin, 0.0f)
        .DefReadWrite("constrain-lower-margin", &C::mLowerMargin, 0.0f);
}

void WithParamConstrainer::OnParamValueChangedFeature(int paramId)
{
    const int u = IdAt(mUpperParamIdx);
    const int l = IdAt(mLowerParamIdx);
    // The -1 tests keep a missing parameter from matching a paramId of -1.
    if (u != -1 && paramId == u)
        mUpperBound = ShownValue(paramId) - mUpperMargin;
    else if (l != -1 && paramId == l)
        mLowerBound = ShownValue(paramId) + mLowerMargin;
}

DragValue WithParamConstrainer::ComputeDragValueFeature(int paramId, float start, float delta) const
{
    const int u = IdAt(mUpperParamIdx);
    const int l = IdAt(mLowerParamIdx);
    // The limiting parameters are not clamped by their own bounds.
    if ((u != -1 && paramId == u) || (l != -1 && paramId == l))
        return {-1.0f, false};
    // With the upper parameter at 0.8 and a margin of 0.1 the bound is 0.7, so start 0.6 plus
    // delta 0.2 ends at 0.7.
    float value = start + delta;
    if (value > mUpperBound)
        value = mUpperBound;
    // Tested last, so the lower bound wins if the two cross.
    if (value < mLowerBound)
        value = mLowerBound;
    return {value, false};
}

} // namespace Velkaro::JuceVelkaroLib
