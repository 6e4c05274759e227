/*
 * Adds a two-state switch to a slider by driving a second parameter, found by the title "Switch",
 * from the mouse events of the main one. The mouse handler decides when the state flips, and
 * SetSwitch writes the parameter, the flag and the display mode together. Changes arriving through
 * the parameter itself come in by OnParamValueChangedFeature, which derives the flag from the
 * value and moves the main value to the matching end. Painting depends on that flag, while the
 * tooltip reads the parameter. SetAttributes must have found the parameter index before the other
 * handlers run.
 */
#include "jucevelkarolib/src/widgets/sliders/WithSwitch.h"

#include <cmath>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

void WithSwitch::SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                               const Params& params)
{
    ISlider& slider = GetSlider();
    const SliderXmlReader read(node, shared);
    if (const auto* image = read.Find("switch-img"))
    {
        const std::string text = xml_tools::ValueOf(*image);
        if (!slider.AddImage("switch-img", UIBuilderUtils::ResolveConstants(text, shared.mTextConstants),
                             true))
            ThrowCException("Can't find switch image " + text + " for component " + name, {kFeaturesSource});
    }
    if (read.Has("switch-on-min") && read.Has("switch-on-max"))
        ThrowCException("Can't have both switch-on-min & switch-on-max in Switch Slider " + name,
                        {kFeaturesSource});
    // The two attributes describe one flag from opposite sides, which is why giving both is
    // refused. switch-on-max="true" ends with mOnAtMin false, and with neither attribute the
    // member keeps its default.
    mOnAtMin = read.Bool("switch-on-min", mOnAtMin);
    if (read.Has("switch-on-max"))
        mOnAtMin = !read.Bool("switch-on-max", false);
    mOnValue = read.Float("switch-on-state", 1.0f);
    // The off value is derived as the opposite end: an on state of 1 gives 0, and an on state of 0
    // gives 1.
    mOffValue = mOnValue == 1.0f ? 0.0f : 1.0f;
    mSwitchSensitivity = read.Float("switch-sensitivity", 0.15f);
    mSwitchParamIdx = FindTitle(params, "Switch");
    // The feature can't work without its parameter, so a missing title stops loading here instead
    // of leaving index -1 for IdAt.
    if (mSwitchParamIdx < 0)
        ThrowCException("Can't find switch parameter for component " + name, {kFeaturesSource});
    if (read.Has("tooltip-on"))
        mTooltipOn = read.String("tooltip-on", "");
    if (read.Has("tooltip-off"))
        mTooltipOff = read.String("tooltip-off", "");
}

void WithSwitch::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    using C = WithSwitch;
    map.DefImage<ISlider>("switch-img")
        .DefReadWrite("switch-sensitivity", &C::mSwitchSensitivity, 0.0f)
        .DefReadWrite("switch-on-min", &C::mOnAtMin, true)
        .DefAccessors(
            "switch-on-state", [](const C& c) { return static_cast<double>(c.mOnValue); },
            [](C& c, bool on)
            {
                // Both values change together so that on and off stay opposite ends.
                c.mOnValue = on ? 1.0f : 0.0f;
                c.mOffValue = on ? 0.0f : 1.0f;
            },
            1.0)
        .DefReadWrite("tooltip-on", &C::mTooltipOn, std::string())
        .DefReadWrite("tooltip-off", &C::mTooltipOff, std::string());
}

// Screen coordinates along the drag direction. mDragOrigin is kept in the same coordinates, so the
// two can be subtracted directly.
float WithSwitch::Axis(const juce::MouseEvent& event) const
{
    const juce::Point<float> screen = event.getScreenPosition().toFloat();
    return GetSlider().GetDragDirection() == ISlider::Horizontal ? screen.x : screen.y;
}

// Moving the origin to the flip position makes the next flip need a full threshold of travel from
// there, so small movements around the flip point don't toggle the switch.
void WithSwitch::SetSwitch(bool on, float origin)
{
    ISlider& slider = GetSlider();
    mDragOrigin = origin;
    mIsOn = on;
    const int id = IdAt(mSwitchParamIdx);
    slider.SetNormalizedValue(id, slider.GetEffectiveMapping(id), false, on ? mOnValue : mOffValue);
    slider.mDisplayMode = on ? 1 : 0;
}

bool WithSwitch::OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId)
{
    ISlider& slider = GetSlider();
    const int switchId = IdAt(mSwitchParamIdx);
    // Events already aimed at the switch parameter are left alone; the handling below is for the
    // main parameter.
    if (paramId == switchId)
        return false;
    const float p = Axis(event);
    const bool horizontal = slider.GetDragDirection() == ISlider::Horizontal;
    // Screen y grows downwards, so the vertical case is subtracted the other way round: a drag
    // from y 300 to 280 gives +20, an increase.
    const float offset = horizontal ? p - mDragOrigin : mDragOrigin - p;
    switch (kind)
    {
    case kSliderMouseDown:
        mDragOrigin = p;
        slider.BeginEditGesture(switchId);
        return false;
    case kSliderMouseUp:
        // A press and release without a drag turns the switch off. The write comes before
        // EndEditGesture so that it falls inside the gesture opened on mouse down.
        if (!event.mouseWasDraggedSinceMouseDown())
        {
            mIsOn = false;
            slider.SetNormalizedValue(switchId, slider.GetEffectiveMapping(switchId), false, mOffValue);
            slider.mDisplayMode = 0;
        }
        slider.EndEditGesture(switchId);
        return false;
    case kSliderMouseDrag:
    {
        const float v = ShownValue(paramId);
        const float d = slider.GetDragStep(event, paramId) * offset;
        const float n = std::max(0.0f, std::min(slider.ComputeDragValue(paramId, v, d).value, 1.0f));
        if (!mIsOn)
        {
            const float t = mOnAtMin ? 0.0f : 1.0f;
            // The value already rests at the switch end and the drag would keep it there. The
            // origin stays put in this case, so d grows with continued dragging: at a sensitivity
            // of 0.15, d = -0.10 leaves the switch off and -0.16 turns it on.
            if (n == t && v == t)
            {
                if (std::fabs(d) > mSwitchSensitivity)
                    SetSwitch(true, p);
            }
            else
                slider.SetNormalizedValue(paramId, slider.GetEffectiveMapping(paramId), false, n);
            // Restarting from p after a change keeps the next step relative; without it, travel
            // already applied to the value would be counted again.
            if (n != v)
                mDragOrigin = p;
        }
        else if ((mOnAtMin && d > mSwitchSensitivity) || (!mOnAtMin && -d > mSwitchSensitivity))
            SetSwitch(false, p);
        slider.repaint();
        return true;
    }
    case kSliderMouseDoubleClick:
        if (mIsOn)
        {
            mIsOn = false;
            // A gesture may still be open from the mouse down. Only one opened here is closed
            // here, so the begin and end calls stay paired.
            const bool ownGesture = !slider.IsGestureOpen(switchId);
            if (ownGesture)
                slider.BeginEditGesture(switchId);
            slider.SetNormalizedValue(switchId, slider.GetEffectiveMapping(switchId), false, mOffValue);
            if (ownGesture)
                slider.EndEditGesture(switchId);
        }
        return false;
    case kSliderMouseWheelDrag:
    {
        const float v = ShownValue(paramId);
        const float o = horizontal ? slider.AxisLocalOf(event) - slider.mDragAnchorLocal
                                   : slider.mDragAnchorLocal - slider.AxisLocalOf(event);
        if (!mIsOn)
        {
            // No overshoot threshold applies to this event kind: resting at the end with the
            // offset on its side is enough. An offset of exactly 0 counts for the minimum end but
            // not for the maximum.
            if ((mOnAtMin && v == 0.0f && o <= 0.0f) || (!mOnAtMin && v == 1.0f && o > 0.0f))
            {
                SetSwitch(true, p);
                return true;
            }
            return false;
        }
        // Once the value has left the switch end, for example 0.2 with the switch at the minimum,
        // the on state no longer fits and is dropped.
        if ((mOnAtMin && v != 0.0f) || (!mOnAtMin && v != 1.0f))
        {
            SetSwitch(false, p);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void WithSwitch::OnParamValueChangedFeature(int paramId)
{
    const int switchId = IdAt(mSwitchParamIdx);
    if (paramId != switchId)
        return;
    ISlider& slider = GetSlider();
    // The comparison is exact, so a value between the two states counts as off.
    mIsOn = ShownValue(switchId) == mOnValue;
    const float end = mOnAtMin ? 0.0f : 1.0f;
    const int painted = slider.GetPaintedParamId();
    // Being on implies that the main value sits at the switch end. The check avoids writing a
    // value that is already there.
    if (mIsOn && ShownValue(painted) != end)
        slider.SetNormalizedValue(painted, slider.GetEffectiveMapping(painted), false, end);
    slider.mDisplayMode = mIsOn ? 1 : 0;
    slider.repaint();
}

void WithSwitch::PaintFeature(juce::Graphics& g) const
{
    if (!mIsOn)
        return;
    const auto image = GetSlider().GetImage("switch-img");
    if (image != nullptr && image->isValid())
        g.drawImage(*image, GetSlider().getLocalBounds().toFloat());
}

void WithSwitch::CollectParamSnapshotFeature(std::vector<ParamTooltipEntry>& records)
{
    if (mTooltipOn.empty() && mTooltipOff.empty())
        return;
    ISlider& slider = GetSlider();
    const int switchId = IdAt(mSwitchParamIdx);
    const float s = ShownValue(switchId);
    const std::string& text = s != 0.0f ? mTooltipOn : mTooltipOff;
    if (text.empty())
        return;
    // The switch text takes the place of the last record collected so far. An empty text for the
    // current state has returned above, leaving the records as they were.
    if (!records.empty())
        records.pop_back();
    ParamTooltipEntry record;
    record.paramId = static_cast<std::uint32_t>(switchId);
    record.title = slider.GetParamName(static_cast<std::uint32_t>(switchId));
    record.text = text;
    record.kind = DefaultTooltipKind.load();
    records.push_back(std::move(record));
}

} // namespace Velkaro::JuceVelkaroLib
