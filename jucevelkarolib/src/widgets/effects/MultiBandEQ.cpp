/*
 * Computes and draws the combined frequency response of several filter bands and lets the user
 * edit them by dragging one handle per band. Create builds bands and handles in matching order, so
 * one index addresses both. UpdateChildBounds sets up one frequency per pixel column, which the
 * bands need before their responses have any content. A parameter change or a drag updates a band,
 * whose ComputeResponse calls back OnBandChanged to rebuild the total curve, move the handle and
 * repaint. User edits go through WriteValue, which groups them into edit gestures between press
 * and release.
 */
#include "jucevelkarolib/src/widgets/effects/MultiBandEQ.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Singleton.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/curves/DraggablePointAttributes.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

const std::vector<std::string>& EqualiserExpectedNames()
{
    static const std::vector<std::string> names{"EditedBand"};
    return names;
}

// The role ids of a band's binding, by name.
struct EqualiserRoles
{
    std::uint32_t frequency = DeclarativeUI::IViewControlled::kNoParamId;
    std::uint32_t gain = DeclarativeUI::IViewControlled::kNoParamId;
    std::uint32_t q = DeclarativeUI::IViewControlled::kNoParamId;
    std::uint32_t active = DeclarativeUI::IViewControlled::kNoParamId;
};

// Pairs ids with names up to the shorter list. Unknown names are ignored, a repeated name takes
// the last id, and a role that is not named stays kNoParamId.
EqualiserRoles EqualiserRolesOf(const std::vector<std::uint32_t>& ids, const std::vector<std::string>& names)
{
    EqualiserRoles roles;
    for (std::size_t i = 0; i < std::min(ids.size(), names.size()); ++i)
    {
        if (names[i] == "Freq")
            roles.frequency = ids[i];
        else if (names[i] == "Gain")
            roles.gain = ids[i];
        else if (names[i] == "Q")
            roles.q = ids[i];
        else if (names[i] == "Active")
            roles.active = ids[i];
    }
    return roles;
}

} // namespace

// ---------------------------------------------------------------- band

MultiBandEQ::Band::Band(MultiBandEQ* owner, Type type, std::size_t index,
                        DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<std::uint32_t>& ids, const std::vector<std::string>& names)
    : IViewControlled(generator, ids, owner), mOwner(owner), mType(type), mIndex(index)
{
    const EqualiserRoles roles = EqualiserRolesOf(ids, names);
    mFrequencyId = roles.frequency;
    mGainId = roles.gain;
    mQId = roles.q;
    mActiveId = roles.active;
    // Frequency and gain are used without a check, so both must be bound; Create refuses a band
    // lacking either. Q may be absent.
    mFrequencyMapping = GetParameterController(mFrequencyId)->GetMapping();
    mGainMapping = GetParameterController(mGainId)->GetMapping();
    if (mQId != kNoParamId)
        mQMapping = GetParameterController(mQId)->GetMapping();
}

void MultiBandEQ::Band::OnParameterChanged(std::uint32_t paramId)
{
    // kNoParamId asks for a reload of all bound roles. Past this block paramId is a real id, so an
    // unbound Q or Active role cannot match it by accident.
    if (paramId == kNoParamId)
    {
        for (const std::uint32_t id : {mFrequencyId, mGainId, mQId, mActiveId})
            if (id != kNoParamId)
                OnParameterChanged(id);
        return;
    }
    const float value = GetParameterController(paramId)->GetValue();
    float* target = nullptr;
    float plain = 0.0f;
    if (paramId == mFrequencyId)
    {
        target = &mFrequency;
        plain = mFrequencyMapping.NormalizedToPlain(value);
    }
    else if (paramId == mGainId)
    {
        target = &mGain;
        plain = mGainMapping.NormalizedToPlain(value);
    }
    else if (paramId == mQId)
    {
        target = &mQ;
        plain = mQMapping.NormalizedToPlain(value);
    }
    else if (paramId == mActiveId)
    {
        // The switch counts as on above the middle of the normalised range: 0.5 itself is off.
        const bool active = value > 0.5f;
        if (active == mActive)
            return;
        mActive = active;
        ComputeResponse(true);
        return;
    }
    // An unchanged value ends here, which spares a recalculation when a band's own write is
    // reported back to it.
    if (target == nullptr || *target == plain)
        return;
    *target = plain;
    ComputeResponse(true);
}

void MultiBandEQ::Band::SetFrequencyAndGain(float frequency, float gain)
{
    // The bounds are sorted first because a mapping may run from high to low, and std::clamp
    // requires its lower bound not to exceed the upper.
    const auto clampTo = [](float v, const MappingTools::ParamMapping& m)
    { return std::clamp(v, std::min(m.mMin, m.mMax), std::max(m.mMin, m.mMax)); };
    // Both members are set before the writes, so a notification arriving during a write compares
    // against the new values.
    mFrequency = clampTo(frequency, mFrequencyMapping);
    mGain = clampTo(gain, mGainMapping);
    mOwner->WriteValue(*this, mFrequencyId, mFrequencyMapping.PlainToNormalized(mFrequency));
    mOwner->WriteValue(*this, mGainId, mGainMapping.PlainToNormalized(mGain));
    ComputeResponse(true);
}

void MultiBandEQ::Band::DragQ(float dy)
{
    if (mQId == kNoParamId)
        return;
    // A drag of 600 pixels covers the whole normalised range, so 60 pixels down add about 0.1. For
    // a negative gain the direction flips and the same drag subtracts 0.1.
    float delta = dy * 0.0016666667f;
    if (mGain < 0.0f)
        delta = -delta;
    const float normalised = std::clamp(mQMapping.PlainToNormalized(mQ) + delta, 0.0f, 1.0f);
    mOwner->WriteValue(*this, mQId, normalised);
    // Taken back from the clamped normalised value, so the drawn Q agrees with the one written,
    // also at the ends of the range.
    mQ = mQMapping.NormalizedToPlain(normalised);
    ComputeResponse(true);
}

void MultiBandEQ::Band::SetAxis(const std::vector<float>& axis)
{
    mAxis = axis;
}

// Linear magnitude at frequency f, not decibels. The band's frequency and Q are both divisors here
// and must not be zero.
float MultiBandEQ::Band::Magnitude(float f) const
{
    // This is the square root of the band's full linear gain: a gain of 12 gives a of about 1.995,
    // and a * a is about 3.98, or 12 dB.
    const double a = std::exp(static_cast<double>(mGain) * 0.057564627);
    const double q = static_cast<double>(mQ);
    const double ratio = static_cast<double>(f) / static_cast<double>(mFrequency);
    const double w = ratio * ratio;
    const double h = a / (q * q);
    double magnitude = 1.0;
    switch (mType)
    {
    // Far below the band's frequency w nears 0 and the result tends to a * a, the full gain; far
    // above it tends to 1. At the frequency itself w is 1, the root is 1 and a remains, half the
    // gain in decibels.
    case kLowShelf:
        magnitude = a * std::sqrt(((a - w) * (a - w) + h * w) / ((1.0 - a * w) * (1.0 - a * w) + h * w));
        break;
    // The mirror image of the low shelf, with the fraction inverted: 1 far below the frequency, a
    // * a far above.
    case kHighShelf:
        magnitude = a * std::sqrt(((1.0 - a * w) * (1.0 - a * w) + h * w) / ((a - w) * (a - w) + h * w));
        break;
    default:
    {
        // At the centre t is 0 and v cancels, leaving a * a. Far from it t * t dominates both sums
        // and the result returns to 1. A larger q shrinks v and so narrows the peak.
        const double v = w / (q * q);
        const double t = 1.0 - w;
        magnitude = std::sqrt((a * a * v + t * t) / (v / (a * a) + t * t));
        break;
    }
    }
    return static_cast<float>(magnitude);
}

void MultiBandEQ::Band::ComputeResponse(bool notify)
{
    mResponse.resize(mAxis.size());
    for (std::size_t i = 0; i < mAxis.size(); ++i)
        mResponse[i] = Magnitude(mAxis[i]);
    // Callers that refresh several bands pass false and rebuild the total once themselves.
    if (notify && mOwner != nullptr)
        mOwner->OnBandChanged(*this, mIndex);
}

// ---------------------------------------------------------------- widget

MultiBandEQ::MultiBandEQ(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<std::uint32_t>& ids, const std::vector<std::string>& names)
    : SmartComponent(name),
      // Without "EditedBand" the binding holds one unbound entry.
      IViewControlledWithParamList(generator, this, 1, EqualiserExpectedNames(),
                                   ids.empty() ? std::vector<std::uint32_t>{kNoParamId} : ids, names)
{
    // Range of the vertical axis, shared by RowOfGain and GainAtRow. It is separate from the gain
    // mappings of the bands, so a curve may run beyond the widget's edges.
    mDisplayGain.mMin = -15.0f;
    mDisplayGain.mMax = 15.0f;
    RegisterSlot<void(const std::string&)>("SetPointsColor", DeclarativeUI::e_void_string,
                                           [this](const std::string& text)
                                           {
                                               // A text that is no hexadecimal number is logged and
                                               // leaves the colours as they are.
                                               DeclarativeUI::GuardGuiCallback(
                                                   "SetPointsColor", this, [&] { SetPointsColour(text); });
                                           });
}

MultiBandEQ::~MultiBandEQ()
{
    // Bands keep a raw pointer to this widget, so they go first, while it is still whole. Handles
    // are detached before they are freed, so the child list does not keep pointers to them.
    mBands.clear();
    for (auto& handle : mHandles)
        removeChildComponent(handle.get());
    mHandles.clear();
}

std::unique_ptr<DeclarativeUI::SmartComponent> MultiBandEQ::Create(const Node* node, const std::string& name,
                                                                   DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for multibandeq " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    auto eq =
        std::make_unique<MultiBandEQ>(name, shared.mGenerator, parameters.paramIds, parameters.paramNames);
    const UIBuilderUtils::ElementReader element(node, shared);
    if (const auto* grid = element.Find("grid-color"))
        eq->mGridColour = VColour::GetColourFromAttribute(grid, shared);
    GetDraggablePointAttribute(eq->mPointAttributes, node, shared);
    // Counts "band" elements rather than all child nodes, so that it equals the position in mBands
    // and mHandles.
    std::size_t index = 0;
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (std::string(child->name()) != "band")
            continue;
        const auto band = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*child, name, shared);
        const std::string typeText =
            UIBuilderUtils::GetRequiredAttributeString("type", child, nullptr, shared.mTextConstants, name);
        Band::Type type = Band::kPeak;
        if (typeText == "LowShelf")
            type = Band::kLowShelf;
        else if (typeText == "HiShelf")
            type = Band::kHighShelf;
        else if (typeText != "Peak")
            ThrowCException("[MultiBandEQ] Unknown band type : " + typeText + ".", {kSource});
        // At most one id for each of the four roles: Freq, Gain, Q and Active.
        std::vector<std::uint32_t> ids = band.ListedOrCurrentIds();
        if (ids.size() > 4)
            ThrowCException("[MultiBandEQ] Too many parameters for a band.", {kSource});
        const EqualiserRoles roles = EqualiserRolesOf(ids, band.paramNames);
        if (roles.frequency == kNoParamId)
            ThrowCException("[MultiBandEQ] Unable to find mandatory parameter(s) : Freq.", {kSource});
        if (roles.gain == kNoParamId)
            ThrowCException("[MultiBandEQ] Unable to find mandatory parameter(s) : Gain.", {kSource});
        // The raw owner pointer stays valid when eq is returned, because moving a unique_ptr does
        // not move the object.
        eq->mBands.push_back(
            std::make_unique<Band>(eq.get(), type, index, shared.mGenerator, ids, band.paramNames));
        auto handle = std::make_unique<DraggablePoint>(
            name + std::to_string(index), eq.get(), static_cast<unsigned>(index), juce::Point<int>(0, 0), 26);
        // Added without being made visible; PlacePoint shows the handle if its band is active.
        eq->addChildComponent(handle.get());
        eq->mHandles.push_back(std::move(handle));
        ++index;
    }
    // The item number of the edited parameter is used as a band index, so the two counts have to
    // agree.
    const std::uint32_t edited = eq->GetParamIdAt(0);
    if (edited != kNoParamId)
    {
        const int values = eq->GetParameterController(edited)->GetItemCount();
        if (values != static_cast<int>(eq->mBands.size()))
            ThrowCException("multibandeq " + name + ": the number of bands (" +
                                std::to_string(eq->mBands.size()) +
                                ") must match the number of values in the EditedBand param (" +
                                std::to_string(values) + ").",
                            {kSource});
    }
    // Runs after all bands and handles exist, because a changed value calls back into the widget,
    // which combines the bands and places the handle.
    for (auto& band : eq->mBands)
        band->OnParameterChanged(kNoParamId);
    eq->RefreshCircles();
    return eq;
}

void MultiBandEQ::WriteValue(DeclarativeUI::IViewControlled& view, std::uint32_t id, float value)
{
    if (id == kNoParamId)
        return;
    const auto key = std::make_pair(&view, id);
    // A parameter's edit is opened at its first write in a gesture. Dragging a point through 50
    // moves therefore opens Freq and Gain once each, and parameters left alone are not opened. The
    // key includes the view, as the edit has to be ended through the same one.
    if (mInGesture && std::find(mGestures.begin(), mGestures.end(), key) == mGestures.end())
    {
        view.GetParameterController(id)->BeginEdit();
        mGestures.push_back(key);
    }
    view.SetParamValue(id, false, value);
}

void MultiBandEQ::EndGestures()
{
    // The state is reset and the list moved out before EndEdit is called, so code that reacts to
    // EndEdit cannot alter the list being walked or join the closing gesture.
    mInGesture = false;
    const auto open = std::move(mGestures);
    mGestures.clear();
    for (const auto& [view, id] : open)
        view->GetParameterController(id)->EndEdit();
}

void MultiBandEQ::SetPointsColour(const std::string& text)
{
    // stoul throws on unusable text before anything is changed. The slot registered in the
    // constructor relies on this to keep the old colours.
    const auto colour = static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    mPointAttributes.mColour = colour;
    for (auto& handle : mHandles)
    {
        if (handle->GetAppliedAttributes().mColour == colour)
            continue;
        // Starts from the handle's current attributes so that the colour alone changes.
        DraggablePointAttributes attributes = handle->GetAppliedAttributes();
        attributes.mColour = colour;
        handle->SetPointAttributes(attributes);
    }
}

// With a height of 301, gain 15 lands on row 0, gain 0 on row 150 and gain -15 on row 300. Gains
// outside the display range give rows outside the widget.
float MultiBandEQ::RowOfGain(float gain) const
{
    return static_cast<float>(getHeight() - 1) *
           (1.0f + (mDisplayGain.mMin - gain) / (mDisplayGain.mMax - mDisplayGain.mMin));
}

float MultiBandEQ::GainAtRow(float y) const
{
    // At least 1, so that a widget of height 0 or 1 does not divide by zero. Rows count downwards,
    // hence the 1 minus: with a height of 301, row 75 becomes 0.75 of the gain range.
    const float rows = static_cast<float>(std::max(getHeight() - 1, 1));
    return mDisplayGain.NormalizedToPlain(1.0f - std::clamp(y, 0.0f, rows) / rows);
}

void MultiBandEQ::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    const int size = static_cast<int>(64.0f * GetScale());
    for (auto& handle : mHandles)
        handle->setSize(size, size);
    const int n = std::max(getWidth(), 0);
    // The order from here on matters: axis, then band responses, then their total, then the
    // handles, each step using the one before.
    mAxis.assign(static_cast<std::size_t>(n), 0.0f);
    mMinorGrid.clear();
    mDecadeGrid.clear();
    float decade = 10.0f;
    float previous = 10.0f;
    for (int i = 0; i < n; ++i)
    {
        // A single column would give 0 / 0, so it is placed at the upper end instead.
        const float e =
            n > 1 ? std::clamp(static_cast<float>(i) / static_cast<float>(n - 1), 0.0f, 1.0f) : 1.0f;
        // Equal pixel steps multiply the frequency by an equal factor, which gives a logarithmic
        // axis starting from 10 before clamping.
        const float f = std::clamp(std::pow(10.0f, 1.0f + kDecades * e), kMinFrequency, kMaxFrequency);
        mAxis[static_cast<std::size_t>(i)] = f;
        // A line belongs where the leading digit changes. While decade is 10, passing 20, 30 and
        // so on up to 90 marks minor columns. At 100 the quotient reaches 10, so the column enters
        // both lists and the steps become hundreds.
        if (std::floor(f / decade) != std::floor(previous / decade))
        {
            mMinorGrid.push_back(i);
            if (f / decade >= 10.0f)
            {
                mDecadeGrid.push_back(i);
                decade *= 10.0f;
            }
        }
        previous = f;
    }
    for (auto& band : mBands)
    {
        band->SetAxis(mAxis);
        // No callback here, or the total would be rebuilt once per band while later bands still
        // had responses for the old width.
        band->ComputeResponse(false);
    }
    ComputeTotalResponse();
    for (std::size_t i = 0; i < mHandles.size(); ++i)
        PlacePoint(i);
}

void MultiBandEQ::ComputeTotalResponse()
{
    // Starts at 1, the neutral factor, so with no active band the curve is a flat line at 0 dB.
    mCurve.assign(mAxis.size(), 1.0f);
    for (const auto& band : mBands)
    {
        if (!band->IsActive())
            continue;
        const std::vector<float>& response = band->GetResponse();
        // Multiplying magnitudes adds their decibels: two bands of 2 at a column give 4, about 12
        // dB.
        for (std::size_t i = 0; i < std::min(mCurve.size(), response.size()); ++i)
            mCurve[i] *= response[i];
    }
    // From here mCurve holds pixel rows, not gains. The floor of 1e-6, or -120 dB, keeps log10
    // away from zero.
    for (float& v : mCurve)
        v = RowOfGain(20.0f * std::log10(std::max(v, 1e-6f)));
}

void MultiBandEQ::PlacePoint(std::size_t index)
{
    DraggablePoint& handle = *mHandles[index];
    Band& band = *mBands[index];
    handle.setVisible(band.IsActive());
    if (!band.IsActive())
        return;
    const int n = static_cast<int>(mAxis.size());
    // Reverses the axis formula of UpdateChildBounds: a frequency of 100 has log10 2 and lies 1 /
    // kDecades of the way across. Both must use the same limits, or handles would drift off the
    // curve.
    const float position = std::clamp(
        (std::log10(std::clamp(band.GetFrequency(), kMinFrequency, kMaxFrequency)) - 1.0f) / kDecades, 0.0f,
        1.0f);
    const int x = static_cast<int>(static_cast<float>(std::max(n - 1, 0)) * position);
    handle.SetPointPosition({x, static_cast<int>(RowOfGain(band.GetGain()))});
}

void MultiBandEQ::OnBandChanged(Band&, std::size_t index)
{
    ComputeTotalResponse();
    // Create adds a band before its handle, so a band may have no handle yet.
    if (index < mHandles.size())
        PlacePoint(index);
    repaint();
}

void MultiBandEQ::RefreshCircles()
{
    const std::uint32_t edited = GetParamIdAt(0);
    if (edited == kNoParamId)
        return;
    const int k = GetParameterController(edited)->GetItemIndex();
    // Touches just the handles whose state differs, normally the old and the new selection.
    for (std::size_t i = 0; i < mHandles.size(); ++i)
        if (mHandles[i]->IsCircled() != (static_cast<int>(i) == k))
            mHandles[i]->SetCircled(static_cast<int>(i) == k);
}

void MultiBandEQ::OnParamValueChanged(std::uint32_t paramId)
{
    const std::uint32_t edited = GetParamIdAt(0);
    if (edited != kNoParamId && (paramId == edited || paramId == kNoParamId))
        RefreshCircles();
}

void MultiBandEQ::PointPressed(DraggablePoint*, unsigned index, juce::Point<int>,
                               const juce::MouseEvent& event)
{
    // Set before the write below, so that selecting the band is part of the same gesture.
    mInGesture = true;
    // Measured in the widget's coordinates, as in PointDragged, so the two positions can be
    // subtracted.
    if (event.mods.isCtrlDown() || event.mods.isRightButtonDown())
        mQReferenceY = event.getEventRelativeTo(this).position.y;
    const std::uint32_t edited = GetParamIdAt(0);
    if (edited == kNoParamId)
        return;
    const int count = GetParameterController(edited)->GetItemCount();
    // Converts the index to a normalised value: with 5 bands, index 2 becomes 2 / 4 = 0.5. A
    // single band would divide by zero and is written as 0.
    WriteValue(*this, edited, count <= 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1));
    RefreshCircles();
}

void MultiBandEQ::PointReleased(DraggablePoint*, unsigned, juce::Point<int>, const juce::MouseEvent&)
{
    EndGestures();
}

void MultiBandEQ::PointDragged(DraggablePoint*, unsigned index, juce::Point<int> position,
                               const juce::MouseEvent& event)
{
    if (index >= mBands.size())
        return;
    Band& band = *mBands[index];
    // The left button is tested first, so it moves frequency and gain even while Ctrl is held.
    if (event.mods.isLeftButtonDown())
    {
        if (mAxis.empty())
            return;
        // Dragging past an edge keeps the outermost frequency. The empty axis is ruled out above
        // because the upper bound would then be -1, below the lower one.
        const int x = std::clamp(position.x, 0, static_cast<int>(mAxis.size()) - 1);
        band.SetFrequencyAndGain(mAxis[static_cast<std::size_t>(x)],
                                 GainAtRow(static_cast<float>(position.y)));
        return;
    }
    if (!event.mods.isCtrlDown() && !event.mods.isRightButtonDown())
        return;
    const float y = event.getEventRelativeTo(this).position.y;
    const float dy = y - mQReferenceY;
    // The reference follows the pointer, so each event adds just its own step: positions 100, 103
    // and 107 give 3 and then 4. Left at 100, the second event would add 7.
    mQReferenceY = y;
    band.DragQ(dy);
}

void MultiBandEQ::PointDoubleClicked(DraggablePoint*, unsigned index, const juce::MouseEvent&)
{
    if (index >= mBands.size())
        return;
    // If no gesture is running, this call opens one and closes it again. Otherwise the edits join
    // the current one, which PointReleased ends.
    const bool open = !mInGesture;
    mInGesture = true;
    mBands[index]->SetFrequencyAndGain(mBands[index]->GetFrequency(), 0.0f);
    if (open)
        EndGestures();
}

void MultiBandEQ::Paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    g.setColour(GetBackgroundColour());
    g.fillRect(0.0f, 0.0f, w, h);
    g.setColour(mGridColour);
    // The middle of the height is gain 0 on the display range.
    g.fillRect(0.0f, h / 2.0f - 1.0f, w, 2.0f);
    // Without columns there is no first point to start the path from.
    if (mCurve.empty())
        return;
    juce::Path path;
    path.startNewSubPath(0.0f, mCurve[0]);
    const juce::Colour minorColour = mGridColour.withAlpha(
        static_cast<juce::uint8>(std::min(255.0f, std::round(mGridColour.getAlpha() * 0.5f))));
    // Both grid lists are in ascending order, so one cursor in each is enough for a single pass
    // over the columns.
    std::size_t decade = 0;
    std::size_t minor = 0;
    for (std::size_t i = 1; i < mCurve.size(); ++i)
    {
        const int column = static_cast<int>(i);
        if (decade < mDecadeGrid.size() && mDecadeGrid[decade] == column)
        {
            g.setColour(mGridColour);
            g.fillRect(static_cast<float>(i), 0.0f, 1.0f, h);
            ++decade;
            // A decade column is in the minor list too. Without this step the minor cursor would
            // stay on that column and no later minor line would be drawn.
            if (minor < mMinorGrid.size())
                ++minor;
        }
        else if (minor < mMinorGrid.size() && mMinorGrid[minor] == column)
        {
            g.setColour(minorColour);
            g.fillRect(static_cast<float>(i), 0.0f, 1.0f, h);
            ++minor;
        }
        path.lineTo(static_cast<float>(i), mCurve[i]);
    }
    const juce::Colour foreground = GetForegroundColour();
    g.setColour(foreground);
    // Stroked before the path is closed, so the edges added for the fill get no outline.
    g.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // Closing along the middle fills the area between the curve and 0 dB, above it for a boost and
    // below it for a cut.
    path.lineTo(w, h / 2.0f);
    path.lineTo(0.0f, h / 2.0f);
    path.closeSubPath();
    juce::ColourGradient gradient(foreground.withAlpha(static_cast<juce::uint8>(0x66)), 0.0f, 0.0f,
                                  foreground.withAlpha(static_cast<juce::uint8>(0x66)), 0.0f, h, false);
    // Transparent in the middle and strongest at top and bottom, so the fill grows denser the
    // further the curve is from 0 dB.
    gradient.addColour(0.5, foreground.withAlpha(static_cast<juce::uint8>(0)));
    g.setGradientFill(gradient);
    g.fillPath(path);
}

} // namespace Velkaro::JuceVelkaroLib
