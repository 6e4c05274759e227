/*
 * Keeps a start and an end value in an 8-byte data parameter, paints the stretch between them and
 * lets the mouse move either end. The parameter is the source: editing reads it afresh, while
 * painting uses the copy in mRegionStart and mRegionEnd. Edits go through WriteRegion, which
 * updates the copy and then the parameter; other changes reach the copy through
 * OnParamValueChangedFeature. Both ends at -1 mean that there is no region. SetAttributes must
 * succeed first, since the other methods use the region's index without checking it.
 */
#include "jucevelkarolib/src/widgets/sliders/WithHighlightedRegion.h"

#include <cmath>
#include <cstring>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// One end at -1 is not enough to make a region undefined: (-1, 0.3) still counts as defined.
bool HighlightDefined(float start, float end)
{
    return start != -1.0f || end != -1.0f;
}

bool HighlightDiffers(float a, float b)
{
    // A comparison with NaN counts as equal, so a NaN region never loops.
    return a < b || a > b;
}
} // namespace

// The region parameter is required and its absence throws. The on, edit and hover parameters are
// optional; a negative index marks a missing one, and the methods below test for it before reading
// a switch.
void WithHighlightedRegion::SetAttributes(const Node* node, const std::string& name,
                                          DeclarativeUI::SShared& shared, const Params& params)
{
    const SliderXmlReader read(node, shared);
    mHighlightColour = read.Colour("highlight-color", mHighlightColour);
    mEditRange = read.Bool("highlight-edit-range", true);
    mRegionParamIdx = FindTitle(params, "highlighted-region");
    if (mRegionParamIdx < 0)
        ThrowCException("WithHighlightedRegion: Can't find highlighted-region parameter for component " +
                            name,
                        {kFeaturesSource});
    ISlider& slider = GetSlider();
    IParameterController* controller =
        slider.GetParameterController(static_cast<std::uint32_t>(IdAt(mRegionParamIdx)));
    std::size_t size = 0;
    // The comma expression makes GetDataView fill size before it is compared, and the short
    // circuit skips that call for a controller that holds no data. The 8 bytes are two 4-byte
    // floats.
    if (!controller->IsData() || (controller->GetDataView(size), size != 8))
        ThrowCException("WithHighlightedRegion: highlighted-region parameter must be a data of size 8. (min "
                        "value & max value)" +
                            name,
                        {kFeaturesSource});
    mOnParamIdx = FindTitle(params, "highlight-on");
    mEditParamIdx = FindTitle(params, "highlight-edit");
    mHoverParamIdx = FindTitle(params, "highlight-hover");
    // The safe pointer turns null when the slider is deleted, so a slot call that arrives later
    // does not touch this object.
    juce::Component::SafePointer<juce::Component> self(&slider);
    slider.RegisterSignal<void(int)>("HasHighlight", DeclarativeUI::e_void_int, &mHasHighlight);
    slider.RegisterSlot<void()>("RemoveHighlight", DeclarativeUI::e_void_void,
                                [this, self]()
                                {
                                    if (self != nullptr)
                                        ClearRegion();
                                });
}

void WithHighlightedRegion::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    using C = WithHighlightedRegion;
    map.DefReadWrite("highlight-color", &C::mHighlightColour, juce::Colour(0xFFFFFF00u))
        .DefReadWrite("highlight-edit-range", &C::mEditRange, true);
}

std::uint32_t WithHighlightedRegion::GetRegionParamId() const
{
    return GetSlider().GetParamIdFromIdx(mRegionParamIdx);
}

float WithHighlightedRegion::SwitchValue(int index) const
{
    // Every bound value is read the way the slider shows it: a reversed
    // slider mirrors its switches too.
    return ShownValue(IdAt(index));
}

// Without an on switch the region counts as shown. With one, either that switch or the hover
// switch must read above 0.5.
bool WithHighlightedRegion::IsShown() const
{
    return mOnParamIdx < 0 || SwitchValue(mOnParamIdx) > 0.5f ||
           (mHoverParamIdx >= 0 && SwitchValue(mHoverParamIdx) > 0.5f);
}

bool WithHighlightedRegion::IsEditing() const
{
    return IsShown() && mEditParamIdx >= 0 && SwitchValue(mEditParamIdx) > 0.5f;
}

// Any non-zero reading counts as hovered, unlike the 0.5 threshold in IsShown: a hover value of
// 0.3 is hovered here but does not by itself show the region.
bool WithHighlightedRegion::IsRegionHovered() const
{
    return mHoverParamIdx >= 0 && SwitchValue(mHoverParamIdx) != 0.0f;
}

bool WithHighlightedRegion::ReadRegion(float& start, float& end) const
{
    auto& slider = const_cast<ISlider&>(GetSlider());
    std::size_t size = 0;
    const std::uint8_t* data =
        slider.GetParameterController(static_cast<std::uint32_t>(IdAt(mRegionParamIdx)))->GetDataView(size);
    if (data == nullptr || size != 8)
    {
        // Callers that ignore the result still get the "no region" pair, so missing data behaves
        // like a cleared region.
        start = end = -1.0f;
        return false;
    }
    // Copying the bytes avoids reading floats through a pointer that may not be aligned for them.
    // The start comes first, as WriteRegion stores it.
    std::memcpy(&start, data, 4);
    std::memcpy(&end, data + 4, 4);
    return true;
}

void WithHighlightedRegion::WriteRegion(float start, float end)
{
    // The comparison is with the local copy, not with the parameter, so the copy has to be kept in
    // step by OnParamValueChangedFeature.
    if (!HighlightDiffers(start, mRegionStart) && !HighlightDiffers(end, mRegionEnd))
        return;
    // The copy is set before the parameter, so that a change notification for this same write
    // finds no difference and asks for no further repaint.
    mRegionStart = start;
    mRegionEnd = end;
    std::vector<std::uint8_t> bytes(8);
    std::memcpy(bytes.data(), &start, 4);
    std::memcpy(bytes.data() + 4, &end, 4);
    ISlider& slider = GetSlider();
    slider.SetParamData(static_cast<std::uint32_t>(IdAt(mRegionParamIdx)), bytes, true);
    slider.repaint();
}

void WithHighlightedRegion::OnParamValueChangedFeature(int paramId)
{
    ISlider& slider = GetSlider();
    const int regionId = IdAt(mRegionParamIdx);
    if (paramId == regionId)
    {
        float start = -1.0f;
        float end = -1.0f;
        ReadRegion(start, end);
        if (HighlightDiffers(start, mRegionStart) || HighlightDiffers(end, mRegionEnd))
        {
            mRegionStart = start;
            mRegionEnd = end;
            slider.repaint();
        }
    }
    else if ((mOnParamIdx >= 0 && paramId == IdAt(mOnParamIdx)) ||
             (mHoverParamIdx >= 0 && paramId == IdAt(mHoverParamIdx)) ||
             (mEditParamIdx >= 0 && paramId == IdAt(mEditParamIdx)))
        slider.repaint();
    else
        return;
    // Reached for the region and its three switches alike, because a change in any of them can
    // alter whether a highlight is reported.
    float start = -1.0f;
    float end = -1.0f;
    ReadRegion(start, end);
    const bool report = (IsRegionHovered() || IsEditing()) && HighlightDefined(start, end);
    if (report != mHighlightReported)
    {
        // The signal fires on a change of state, not on each parameter update. The flag is stored
        // first, so a handler that leads back here sees the new state and does not fire it again.
        mHighlightReported = report;
        mHasHighlight(report ? 1 : 0);
    }
}

void WithHighlightedRegion::PaintFeature(juce::Graphics& g) const
{
    if (!IsShown() || (mRegionStart == -1.0f && mRegionEnd == -1.0f))
        return;
    // NaN compares unequal to -1 and so passes the test above; it needs a check of its own.
    if (std::isnan(mRegionStart) || std::isnan(mRegionEnd))
        return;
    GetSlider().PaintValueRange(g, mHighlightColour, juce::Colour(0x00FFFFFFu),
                                {IsEditing(), IsRegionHovered()}, mRegionStart, mRegionEnd);
}

bool WithHighlightedRegion::OnMouseEventFeature(int kind, const juce::MouseEvent& event, int& paramId)
{
    ISlider& slider = GetSlider();
    float start = -1.0f;
    float end = -1.0f;
    ReadRegion(start, end);
    // The event is left alone unless the region is shown, defined and being edited, and the event
    // is aimed at the painted parameter.
    if (!IsEditing() || !mEditRange || paramId != slider.GetPaintedParamId() || !HighlightDefined(start, end))
        return false;
    const int regionId = IdAt(mRegionParamIdx);
    // The modifier flags choose the end for each event: a flag within the mask selects the start,
    // otherwise the end is moved.
    const bool movesStart = (event.mods.getRawFlags() & 0x23) != 0;
    switch (kind)
    {
    case kSliderMouseDown:
        slider.MouseDownAt(event, regionId, movesStart ? start : end);
        mMovingStart = movesStart;
        return true;
    case kSliderMouseDrag:
    case kSliderMouseWheelDrag:
    {
        // The modifiers can change during a drag. Comparing with mMovingStart tells MouseDrag that
        // this event moves the other end than the last one did.
        const float newValue = slider.MouseDrag(event, regionId, false, movesStart != mMovingStart,
                                                movesStart ? start : end, 0.004f);
        if (movesStart)
        {
            start = newValue;
            // The ends stay 0.05 apart by pushing the other one along: with the end at 0.52, a
            // start dragged to 0.5 moves the end to 0.55. At the top the start gives way instead:
            // 0.97 becomes the region 0.95 to 1.
            if (newValue > end - 0.05f)
            {
                end = std::min(newValue + 0.05f, 1.0f);
                if (end == 1.0f)
                    start = 0.95f;
            }
        }
        else
        {
            end = newValue;
            // Mirror case: with the start at 0.28, an end dragged to 0.3 moves the start to 0.25.
            // An end dragged to 0.02 gives the region 0 to 0.05.
            if (newValue - 0.05f < start)
            {
                start = std::max(newValue - 0.05f, 0.0f);
                if (start == 0.0f)
                    end = 0.05f;
            }
        }
        WriteRegion(start, end);
        mMovingStart = movesStart;
        return true;
    }
    case kSliderMouseDoubleClick:
    {
        const float v = ShownValue(-1);
        const float e = std::min(v + 0.25f, 1.0f);
        WriteRegion(e < 1.0f ? v : 0.95f, e);
        return true;
    }
    default:
        // Other events are not consumed; they leave with the region's id in place of the painted
        // parameter's.
        paramId = regionId;
        return false;
    }
}

void WithHighlightedRegion::ShowDefaultRegion()
{
    float start = -1.0f;
    float end = -1.0f;
    ReadRegion(start, end);
    // An existing region is kept; the default is for an empty one.
    if (HighlightDefined(start, end))
        return;
    const float v = ShownValue(-1);
    // A value of 0.4 gives 0.4 to 0.65. Near the top the start is capped to keep some width: 0.98
    // gives 0.95 to 1.
    WriteRegion(std::min(v, 0.95f), std::min(v + 0.25f, 1.0f));
}

void WithHighlightedRegion::ClearRegion()
{
    if (mRegionStart == -1.0f && mRegionEnd == -1.0f)
        return;
    WriteRegion(-1.0f, -1.0f);
}

} // namespace Velkaro::JuceVelkaroLib
