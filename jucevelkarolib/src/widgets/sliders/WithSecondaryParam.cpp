/*
 * Lets one slider control two parameters, with modifier bits choosing the second.
 * OnMouseEventFeature latches the choice in mSecondaryActive at mouse-down and swaps paramId for
 * the events that follow. The latch also marks the tooltip entry, and without mShowBothParams the
 * slider is switched to paint the parameter being edited.
 */
#include "jucevelkarolib/src/widgets/sliders/WithSecondaryParam.h"

#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// One of these bits is enough to select the secondary parameter.
constexpr int kSecondaryModifiers = 0x23;
}

void WithSecondaryParam::SetAttributes(const Node* node, const std::string& name,
                                       DeclarativeUI::SShared& shared, const Params& params)
{
    mSecondaryParamIdx = FindTitle(params, "secondary");
    if (mSecondaryParamIdx < 0)
        ThrowCException("(" + name +
                            ") WithSecondaryParam requires a multiple-param with title \"secondary\" ",
                        {kFeaturesSource, 299});
    const SliderXmlReader read(node, shared);
    // The current member value is the fallback, so an absent attribute changes nothing.
    mHideSecondaryTooltip = read.Bool("hide-secondary-tooltip", mHideSecondaryTooltip);
    mShowBothParams = read.Bool("show-both-params", mShowBothParams);
    mSecondaryColour = read.Colour("secondary-color", mSecondaryColour);
}

void WithSecondaryParam::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    using C = WithSecondaryParam;
    map.DefReadWrite("show-both-params", &C::mShowBothParams, false)
        .DefReadWrite("secondary-color", &C::mSecondaryColour, juce::Colour(0xFFFFFFFFu))
        .DefReadWrite("hide-secondary-tooltip", &C::mHideSecondaryTooltip, false);
}

void WithSecondaryParam::PaintFeature(juce::Graphics& g) const
{
    // Without both shown, the secondary appears through SetParamIdxToPaint instead of a mark.
    if (!mShowBothParams)
        return;
    const ISlider& slider = GetSlider();
    const int secondary = IdAt(mSecondaryParamIdx);
    slider.PaintValueMark(g, mSecondaryColour, slider.GetLearnColour(secondary), secondary,
                          ShownValue(secondary));
}

void WithSecondaryParam::OnParamValueChangedFeature(int paramId)
{
    const int secondary = IdAt(mSecondaryParamIdx);
    if (paramId != secondary || !mShowBothParams)
        return;
    const float v = ShownValue(secondary);
    // Phrased so that NaN returns here as well as an unchanged value; a stored NaN would make
    // every later comparison fail.
    if (!(v < mLastSecondaryValue || v > mLastSecondaryValue))
        return;
    // Needs the old value as well as the new one, so that the previous mark is erased; the member
    // is updated only afterwards.
    GetSlider().RepaintValueArea(mLastSecondaryValue, v);
    mLastSecondaryValue = v;
}

void WithSecondaryParam::CollectParamSnapshotFeature(std::vector<ParamTooltipEntry>& records)
{
    if (mHideSecondaryTooltip)
        return;
    ISlider& slider = GetSlider();
    const int secondary = IdAt(mSecondaryParamIdx);
    ParamTooltipEntry record;
    record.paramId = static_cast<std::uint32_t>(secondary);
    record.title = slider.GetParamName(static_cast<std::uint32_t>(secondary));
    record.text = slider.GetParamValueText(static_cast<std::uint32_t>(secondary));
    record.kind = DefaultTooltipKind.load();
    // Flags this line as the active one while a drag is editing the secondary.
    record.spare = mSecondaryActive ? 1 : 0;
    records.push_back(std::move(record));
}

bool WithSecondaryParam::OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId)
{
    ISlider& slider = GetSlider();
    // Only events aimed at the first parameter are redirected; an id already changed to something
    // else is left alone.
    if (paramId != IdAt(0))
        return false;
    const bool modifier = (event.mods.getRawFlags() & kSecondaryModifiers) != 0;
    if (kind == kSliderMouseUp)
    {
        // Undoes the switch made at mouse-down, and has to run before the latch is cleared.
        if (mSecondaryActive && !mShowBothParams)
            slider.SetParamIdxToPaint(0);
        mSecondaryActive = false;
        if (modifier)
            paramId = IdAt(mSecondaryParamIdx);
        return false;
    }
    if (kind == kSliderMouseDown && modifier)
    {
        // Latched for the whole drag, so letting go of the modifier midway does not jump back to
        // the first parameter.
        mSecondaryActive = true;
        if (!mShowBothParams)
            slider.SetParamIdxToPaint(mSecondaryParamIdx);
    }
    // A double-click is judged by its own modifier and needs no latch.
    if (mSecondaryActive || (kind == kSliderMouseDoubleClick && modifier))
        paramId = IdAt(mSecondaryParamIdx);
    return false;
}

float WithSecondaryParam::GetDragSensitivityFeature(const juce::MouseEvent& event, int paramId) const
{
    // The secondary moves at the slider's plain sensitivity; with Ctrl held, or for another
    // parameter, this feature gives no override.
    if (paramId == IdAt(mSecondaryParamIdx) && !event.mods.isCtrlDown())
        return GetSlider().mSensitivity;
    return ISlider::kNoOverride;
}

} // namespace Velkaro::JuceVelkaroLib
