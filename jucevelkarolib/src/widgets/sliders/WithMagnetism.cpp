/*
 * Gives the slider's travel sticky or stretched places: each zone ties a span of positions (from,
 * to) to one value or to a range of values. SetAttributes reads and sorts the zones, and the
 * lookups rely on that order. A drag turns its start value back into a position, adds the mouse
 * delta and maps the result to a value again, while OnMouseEventFeature tracks whether the value
 * has left the drag's start. The wheel jumps from zone to zone, and a zone's tooltip text can hold
 * expressions that are evaluated for the current value.
 */
#include "jucevelkarolib/src/widgets/sliders/WithMagnetism.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/StringUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

void WithMagnetism::SetAttributes(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                                  const Params&)
{
    mName = name;
    const SliderXmlReader read(node, shared);
    const std::string context = "zone (" + name + ")";
    const auto& constants = shared.mNumericConstants;
    const float kNoLimit = std::numeric_limits<float>::max();
    auto readZone = [&](const Node& zone)
    {
        MagnetZone z;
        z.mFrom =
            UIBuilderUtils::GetBoundedFloatAttribute("from", &zone, nullptr, constants, kNoLimit, context);
        z.mTo = UIBuilderUtils::GetBoundedFloatAttribute("to", &zone, nullptr, constants, kNoLimit, context);
        // The fallback of -100 marks an absent "val"; both "val-from" and "val-to" are then read
        // instead. A zone that writes val="-100" is therefore treated as having none.
        const float val = UIBuilderUtils::GetAttributeFloat("val", &zone, nullptr, -100.0f, constants);
        if (val == -100.0f)
        {
            z.mValueFrom = UIBuilderUtils::GetBoundedFloatAttribute("val-from", &zone, nullptr, constants,
                                                                    kNoLimit, context);
            z.mValueTo = UIBuilderUtils::GetBoundedFloatAttribute("val-to", &zone, nullptr, constants,
                                                                  kNoLimit, context);
        }
        else
            z.mValueFrom = z.mValueTo = val;
        if (const auto* skip = zone.first_attribute("skip-at-drag-start"))
            z.mSkipAtDragStart = xml_tools::GetBoolWithConstants(skip, "zone", constants);
        z.mTooltip = UIBuilderUtils::GetAttributeString("tooltip", &zone, nullptr, shared.mTextConstants, "");
        if (z.IsPoint() && z.IsRange())
            ThrowCException("(" + name + ") WithMagnetism: punctual zone can't have a val-from and a val-to",
                            {kFeaturesSource});
        if (z.mFrom > z.mTo)
            ThrowCException("(" + name +
                                ") WithMagnetism: zone attribute 'to' must be greater than attribute 'from'.",
                            {kFeaturesSource});
        if (z.IsRange() && z.mSkipAtDragStart)
            ThrowCException("(" + name +
                                ") WithMagnetism: skip-at-drag-start is only for zones with a single 'val'.",
                            {kFeaturesSource});
        mZones.push_back(std::move(z));
    };
    // Zones of the style are added to those of the node and do not replace them, so the two sets
    // share one sorted list.
    UIBuilderUtils::PreprocessXmlNode(*node, shared, "zone", readZone, 1);
    if (read.GetStyle() != nullptr)
        UIBuilderUtils::PreprocessXmlNode(*read.GetStyle(), shared, "zone", readZone, 1);
    // Sorted by start, then by end. FindZone needs the order to find neighbours, and the wrap
    // takes the last zone's end as its length. Being stable, the sort keeps identical spans in
    // reading order.
    std::stable_sort(mZones.begin(), mZones.end(),
                     [](const MagnetZone& a, const MagnetZone& b)
                     { return a.mFrom < b.mFrom || (a.mFrom == b.mFrom && a.mTo < b.mTo); });
    if (mZones.empty())
        ThrowCException("(" + name + ") WithMagnetism: need at least one <zone>.", {kFeaturesSource});
    const bool anyTooltip =
        std::any_of(mZones.begin(), mZones.end(), [](const MagnetZone& z) { return !z.mTooltip.empty(); });
    // A single zone with a tooltip is enough to switch the slider's own tooltip flag off.
    GetSlider().mSliderTooltip = !anyTooltip;
}

// Returns the first zone whose values hold v, lower bound included and upper bound excluded, else
// the nearest one. With single values 0.25 and 0.75, v = 0.6 finds the second, while the tie at
// 0.5 goes to the lower. The result is null just when there are no zones, so callers that need v
// inside the zone must test that themselves.
const MagnetZone* WithMagnetism::FindZone(float v) const
{
    if (mZones.empty())
        return nullptr;
    for (const MagnetZone& z : mZones)
        if (z.mValueFrom == v || (z.mValueFrom < v && v < z.mValueTo))
            return &z;
    const MagnetZone* below = nullptr;
    for (const MagnetZone& z : mZones)
    {
        if (z.mValueFrom < v)
            below = &z;
        else
        {
            // The value lies below the first zone, so there is no lower neighbour to compare with.
            if (below == nullptr)
                return &z;
            if (std::fabs(z.mValueFrom - v) < std::fabs(v - below->mValueTo))
                return &z;
        }
    }
    return below;
}

DragValue WithMagnetism::ComputeDragValueFeature(int paramId, float startValue, float delta) const
{
    if (paramId != GetSlider().GetPaintedParamId())
        return {-1.0f, false};
    // Only a zone that holds the start value shapes the drag: the nearest zone
    // of a value outside every zone would make the first pixel jump to it.
    const MagnetZone* z = FindZone(startValue);
    if (z != nullptr &&
        !(z->mValueFrom == startValue || (z->mValueFrom < startValue && startValue < z->mValueTo)))
        z = nullptr;
    float t = startValue + delta;
    // Finds the position that the start value stands for. In a range zone it is interpolated:
    // positions 0.2 to 0.6 with values 0 to 1 put a start value of 0.5 at 0.4. A single value
    // covers its whole span, so the drag starts from the middle, or with skip-at-drag-start from
    // the edge it moves towards: for 0.4 to 0.6, a delta of 0.01 gives 0.61 and is out at once
    // instead of 0.51.
    if (z != nullptr)
    {
        if (z->IsPoint())
            t = z->mFrom + delta;
        else if (z->IsRange())
            t = z->mFrom +
                (z->mTo - z->mFrom) * ((startValue - z->mValueFrom) / (z->mValueTo - z->mValueFrom)) + delta;
        else if (z->mSkipAtDragStart && (mAtDragStart || mLeftDragStart))
            t = (delta > 0.0f ? z->mTo : z->mFrom) + delta;
        else
            t = (z->mFrom + z->mTo) * 0.5f + delta;
    }
    if (GetSlider().mValueWrap)
    {
        const float L = mZones.back().mTo;
        // A zero length is skipped because fmod by zero yields NaN.
        if (L != 0.0f)
        {
            // fmod keeps the sign of t, hence the correction below: with L = 1, -0.1 becomes 0.9.
            t = std::fmod(t, L);
            if (t < 0.0f)
                t += L;
        }
    }
    // A position outside every zone is its own value. Where zones overlap, the first in sorted
    // order wins.
    float value = t;
    for (const MagnetZone& y : mZones)
        if (y.mFrom == t || (y.mFrom < t && t < y.mTo))
        {
            // The same interpolation the other way: position 0.5 in a zone from 0.2 to 0.6 with
            // values 0 to 1 gives 0.75.
            if (!y.IsPoint() && y.IsRange())
                value = y.mValueFrom + (y.mValueTo - y.mValueFrom) * ((t - y.mFrom) / (y.mTo - y.mFrom));
            else
                value = y.mValueFrom;
            break;
        }
    return {value, z != nullptr && z->mSkipAtDragStart && mLeftDragStart};
}

// Watches the mouse without consuming events, for the flags that ComputeDragValueFeature reads. An
// event for another parameter drops the remembered start value.
bool WithMagnetism::OnMouseEventFeature(int kind, const juce::MouseEvent&, int& paramId)
{
    ISlider& slider = GetSlider();
    const int painted = slider.GetPaintedParamId();
    if (paramId != painted)
    {
        mDragStartValue = -1.0f;
        return false;
    }
    const float x = ShownValue(painted);
    if (kind == kSliderMouseDown)
    {
        mDragStartValue = x;
        mAtDragStart = true;
        mLeftDragStart = false;
    }
    else if (kind == kSliderMouseDrag)
    {
        // This must come before mAtDragStart is updated, as it needs the old state. Press at 0.5,
        // then drag events showing 0.5, 0.6 and 0.7: mLeftDragStart is true for the 0.6 event
        // alone, and mAtDragStart is false from there on.
        mLeftDragStart = mAtDragStart && x != mDragStartValue;
        mAtDragStart = mAtDragStart && x == mDragStartValue;
    }
    return false;
}

bool WithMagnetism::OnMouseWheelFeature(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel,
                                        int&)
{
    // Momentum events that follow a trackpad swipe would otherwise carry the value on through
    // further zones.
    if (wheel.isInertial)
        return false;
    // With shift as the sole modifier the horizontal delta is read, since some platforms report a
    // shifted scroll that way.
    const float d =
        event.mods.getRawFlags() == juce::ModifierKeys::shiftModifier ? wheel.deltaX : wheel.deltaY;
    if (d == 0.0f)
        return false;
    ISlider& slider = GetSlider();
    const float v = ShownValue(-1);
    const MagnetZone* z = FindZone(v);
    if (z == nullptr)
        return false;
    // Inside a range the wheel makes no jump. It does so at an end of the range when turned
    // outwards: for values 0.2 to 0.8, at 0.8 upwards or at 0.2 downwards.
    if (z->IsRange() && !((v == z->mValueFrom && d < 0.0f) || (v == z->mValueTo && d > 0.0f)))
        return false;
    const MagnetZone* target = nullptr;
    // Looks for the closest zone lying wholly beyond this one in the wheel's direction. Distances
    // are between positions, not values, and a zone that overlaps the current one is passed over.
    for (const MagnetZone& other : mZones)
    {
        if (&other == z)
            continue;
        if (d > 0.0f && other.mFrom >= z->mTo &&
            (target == nullptr || other.mFrom - z->mTo < target->mFrom - z->mTo))
            target = &other;
        if (d < 0.0f && other.mTo <= z->mFrom &&
            (target == nullptr || z->mFrom - other.mTo < z->mFrom - target->mTo))
            target = &other;
    }
    // At the outermost zone the event is still reported as handled, though the value stays put.
    if (target == nullptr)
        return true;
    const int id = slider.GetCurrentParamId();
    // A wheel jump is a gesture of its own.
    slider.BeginEditGesture(id);
    // The target is entered at its near side: a zone with values 0.6 to 0.9 gives 0.6 when coming
    // from below and 0.9 from above.
    slider.SetNormalizedValue(id, slider.GetEffectiveMapping(id), false,
                              d > 0.0f ? target->mValueFrom : target->mValueTo);
    slider.EndEditGesture();
    return true;
}

// Replaces each {expression} or {expression:decimals} by its value: with nval = 0.5,
// "{nval*100:1}" evaluates to 50 and is formatted with a decimals argument of 1. Without a colon
// that argument is -1. An opening brace that is never closed leaves the rest of the text as it is.
std::string WithMagnetism::ExpandTooltip(const std::string& tooltip,
                                         const std::map<std::string, double>& constants)
{
    std::string text = tooltip;
    std::size_t position = 0;
    while (true)
    {
        const std::size_t open = text.find('{', position);
        if (open == std::string::npos)
            break;
        const std::size_t close = text.find('}', open);
        if (close == std::string::npos)
            break;
        const std::size_t colon = text.find(':', open);
        int decimals = -1;
        std::size_t exprEnd = close;
        // A colon after the closing brace belongs to later text and must not cut this expression.
        if (colon != std::string::npos && colon < close)
        {
            decimals = std::atoi(text.substr(colon + 1, close - colon - 1).c_str());
            exprEnd = colon;
        }
        const double value =
            UIBuilderUtils::EvaluateExpression(text.substr(open + 1, exprEnd - open - 1), constants);
        const std::string inserted = FloatToString(decimals, static_cast<float>(value));
        text.replace(open, close - open + 1, inserted);
        // The search resumes behind the inserted text, so a result is not scanned again and the
        // loop moves forward.
        position = open + inserted.size();
    }
    return text;
}

void WithMagnetism::CollectParamSnapshotFeature(std::vector<ParamTooltipEntry>& records)
{
    ISlider& slider = GetSlider();
    const float v = ShownValue(-1);
    const MagnetZone* z = FindZone(v);
    if (z == nullptr || z->mTooltip.empty())
        return;
    std::map<std::string, double> constants;
    constants["nval"] = v;
    // zval is the place within the zone's range: v = 0.3 in values 0.2 to 0.6 gives 0.25. A
    // single-value zone has no width to divide by and uses 1.
    constants["zval"] = z->IsRange() ? (v - z->mValueFrom) / (z->mValueTo - z->mValueFrom) : 1.0;
    const int current = slider.GetCurrentParamId();
    IParameterController* controller = slider.GetParameterController(static_cast<std::uint32_t>(current));
    const int n = controller->GetItemCount();
    // For a parameter with items, mval is the item's index plus the display offset. The clamp
    // matters at the top: 4 items at v = 1 would give index 4 and are held at 3. Without items it
    // is the plain value.
    if (n >= 1)
        constants["mval"] = std::max(0, std::min(static_cast<int>(static_cast<float>(n) * v), n - 1)) +
                            slider.mDiscreteValueOffset;
    else
        constants["mval"] = slider.GetEffectiveMapping(current).NormalizedToPlain(controller->GetValue());
    ParamTooltipEntry record;
    try
    {
        record.text = ExpandTooltip(z->mTooltip, constants);
    }
    catch (const CException&)
    {
        // An expression that fails with a CException costs this one tooltip record and leaves a
        // log entry; the exception does not reach the caller.
        GetLogger().Log("gui", CLog::Error, mName, "Failed to evaluate expression ", z->mTooltip);
        return;
    }
    record.paramId = static_cast<std::uint32_t>(slider.GetPaintedParamId());
    record.title = slider.GetDisplayName(IViewControlled::kNoParamId);
    record.kind = DefaultTooltipKind.load();
    records.push_back(std::move(record));
}

} // namespace Velkaro::JuceVelkaroLib
