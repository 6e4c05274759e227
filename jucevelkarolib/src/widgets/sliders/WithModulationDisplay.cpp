/*
 * Draws a modulation amount as a span starting at the slider's value and lets the mouse edit that
 * amount in place of the main parameter. The amount is held as 0 to 1, with 0.5 meaning none.
 * Painting the span, its tooltip line and the mouse redirection do nothing until
 * SetModulationAssigned turns the display on. OnMouseEventFeature may then swap in the amount's
 * id, and the sensitivity and drag methods act on that id alone. Value changes return through
 * OnParamValueChangedFeature, which repaints and emits mHasModulation.
 */
#include "jucevelkarolib/src/widgets/sliders/WithModulationDisplay.h"

#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// Each pass clears the lowest set bit, so the loop runs once per set bit: 0x22 becomes 0x20, then
// 0, giving 2. The unsigned copy keeps the subtraction well defined for a mask with the sign bit
// set.
int ModulationBitCount(std::int32_t flags)
{
    int count = 0;
    for (std::uint32_t bits = static_cast<std::uint32_t>(flags); bits != 0; bits &= bits - 1)
        ++count;
    return count;
}
} // namespace

void WithModulationDisplay::SetAttributes(const Node* node, const std::string& name,
                                          DeclarativeUI::SShared& shared, const Params& params)
{
    WithFeedback::SetAttributes(node, name, shared, params);
    const SliderXmlReader read(node, shared);
    mModColour = read.Colour("mod-color", mModColour);
    mModInactiveColour = read.Colour("mod-inactive-color", mModInactiveColour);
    mModNoAmountColour = read.Colour("mod-no-amount-color", mModNoAmountColour);
    mModHoverColour = read.Colour("mod-hover-color", mModHoverColour);
    const std::string amountClick = read.String("mod-amount-click", "");
    // An absent or empty attribute keeps the current mask instead of parsing an empty string.
    if (!amountClick.empty())
        mAmountClickMods = ParseMouseModifiers(amountClick);
    const std::string baseClick = read.String("mod-base-click", "");
    if (!baseClick.empty())
        mBaseClickMods = ParseMouseModifiers(baseClick);
    mAmountParamIdx = FindTitle(params, "mod-amount");
    if (mAmountParamIdx < 0)
        ThrowCException("(" + name +
                            ") : WithModulationDisplay requires a multiple-param with title \"mod-amount\" ",
                        {kFeaturesSource});
    // Optional, unlike the amount: a negative index means there is no such parameter, and the
    // modulation then counts as activated.
    mActivatedParamIdx = FindTitle(params, "mod-activated");
    mModReverse = read.Bool("mod-reverse", mModReverse);
    mRangeMultiplier = read.Float("mod-range-multiplier", mRangeMultiplier);
    mDeadZone = read.Float("mod-dead-zone", mDeadZone);
    mShowEmptyAmount = read.Bool("show-empty-amount", mShowEmptyAmount);
    mUseDestIndexAsFeedbackOffset =
        read.Bool("use-dest-index-as-feedback-offset", mUseDestIndexAsFeedbackOffset);
    mAssignAlwaysOn = read.Bool("mod-assign-always-on", mAssignAlwaysOn);

    using namespace DeclarativeUI;
    ISlider& slider = GetSlider();
    // The slots below may be called after the slider is gone. They test this pointer first and
    // touch the captured this only when it is still set.
    juce::Component::SafePointer<juce::Component> self(&slider);
    slider.RegisterSignal<void(int)>("HasModulation", e_void_int, &mHasModulation);
    // A colour text that does not read keeps the colour.
    auto colourSlot = [this, self](juce::Colour WithModulationDisplay::*member)
    {
        return [this, self, member](const std::string& text)
        {
            if (self == nullptr)
                return;
            const auto colour = ParseHexColour(text);
            if (!colour)
                return;
            this->*member = juce::Colour(*colour);
            // The modulation colours are visible only while a modulation is assigned, so otherwise
            // storing the new one is enough.
            if (mModAssigned)
                GetSlider().repaint();
        };
    };
    slider.RegisterSlot<void(const std::string&)>("SetModColor", e_void_string,
                                                  colourSlot(&WithModulationDisplay::mModColour));
    slider.RegisterSlot<void(const std::string&)>("SetModHoverColor", e_void_string,
                                                  colourSlot(&WithModulationDisplay::mModHoverColour));
    // This slot and the next change only how the span is drawn, through the flag given to
    // PaintValueSpan; the amount itself stays as it is.
    slider.RegisterSlot<void()>("SetAmountUnipolar", e_void_void,
                                [this, self]()
                                {
                                    if (self == nullptr)
                                        return;
                                    mBipolar = false;
                                    if (mModAssigned)
                                        GetSlider().repaint();
                                });
    slider.RegisterSlot<void()>("SetAmountBipolar", e_void_void,
                                [this, self]()
                                {
                                    if (self == nullptr)
                                        return;
                                    mBipolar = true;
                                    if (mModAssigned)
                                        GetSlider().repaint();
                                });
    // Has to come last: when it switches the display on, it reads the amount through
    // mAmountParamIdx and emits mHasModulation, which is registered above.
    SetModulationAssigned(mAssignAlwaysOn);
}

void WithModulationDisplay::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    WithFeedback::AddAttributesToMap(map);
    using C = WithModulationDisplay;
    auto parseModifiers = [](const std::string& text, const std::string&)
    { return static_cast<std::uint32_t>(ParseMouseModifiers(text)); };
    // The defaults repeat the member initialisers in the class, so a change to one needs the same
    // change in the other.
    map.DefReadWrite("mod-color", &C::mModColour, juce::Colour(0xFFE88723u))
        .DefReadWrite("mod-inactive-color", &C::mModInactiveColour, juce::Colour(0xFFA0A0A0u))
        .DefReadWrite("mod-no-amount-color", &C::mModNoAmountColour, juce::Colour(0xFFA0A0A0u))
        .DefReadWrite("mod-hover-color", &C::mModHoverColour, juce::Colour(0x00FFFFFFu))
        .DefReadWrite("mod-amount-click", &C::mAmountClickMods, 0, parseModifiers)
        .DefReadWrite("mod-base-click", &C::mBaseClickMods, 1, parseModifiers)
        .DefReadWrite("mod-reverse", &C::mModReverse, false)
        .DefReadWrite("mod-range-multiplier", &C::mRangeMultiplier, 1.0f)
        .DefReadWrite("mod-dead-zone", &C::mDeadZone, 0.075f)
        .DefReadWrite("show-empty-amount", &C::mShowEmptyAmount, false)
        .DefReadWrite("use-dest-index-as-feedback-offset", &C::mUseDestIndexAsFeedbackOffset, false)
        .DefReadWrite("mod-assign-always-on", &C::mAssignAlwaysOn, false);
}

void WithModulationDisplay::UpdateDisplayMode()
{
    GetSlider().mDisplayMode = mModAssigned ? 2 : ((mFeedbackShown && mHideMainParam) ? 2 : 0);
}

void WithModulationDisplay::SetModulationAssigned(bool on)
{
    // Repeated calls with the same state cause no repaint and no signal.
    if (on == mModAssigned)
        return;
    mModAssigned = on;
    GetSlider().repaint();
    // Switching off emits 0 whatever the amount; switching on emits 1 only if the amount is away
    // from its neutral 0.5.
    mHasModulation(on && ShownValue(IdAt(mAmountParamIdx)) != 0.5f ? 1 : 0);
    UpdateDisplayMode();
}

void WithModulationDisplay::SetDestIndex(std::size_t index)
{
    if (!mUseDestIndexAsFeedbackOffset)
        return;
    // Each destination owns a block of mDataSize entries after the base offset: with size 4 and
    // base 2, index 3 starts at 14.
    mDataOffset = index * mDataSize + mBaseDataOffset;
    // The collected history belongs to the previous offset and would otherwise mix with the new
    // destination's data.
    ClearHistory();
    if (mFeedbackShown)
        GetSlider().repaint();
}

void WithModulationDisplay::OnParamValueChangedFeature(int paramId)
{
    WithFeedback::OnParamValueChangedFeature(paramId);
    if (mAssignedParamIdx != -1)
        UpdateDisplayMode();
    if (!mModAssigned)
        return;
    const int amountId = IdAt(mAmountParamIdx);
    const int activatedId = mActivatedParamIdx >= 0 ? IdAt(mActivatedParamIdx) : -2;
    if (paramId != amountId && paramId != activatedId)
        return;
    GetSlider().repaint();
    const bool activated = mActivatedParamIdx < 0 || ShownValue(activatedId) > 0.5f;
    mHasModulation(ShownValue(amountId) != 0.5f && activated ? 1 : 0);
}

void WithModulationDisplay::PaintFeature(juce::Graphics& g) const
{
    // mFeedbackOverModulation picks the layer: the feedback is painted either here, beneath the
    // span, or at the end, above it.
    if (!mFeedbackOverModulation)
        WithFeedback::PaintFeature(g);
    if (!mModAssigned)
        return;
    const ISlider& slider = GetSlider();
    const int amountId = IdAt(mAmountParamIdx);
    // Unfolds 0 to 1 into -1 to 1: 0.75 becomes 0.5, or -0.5 when reversed, and 0.5 becomes 0.
    float amount = 2.0f * ShownValue(amountId) - 1.0f;
    if (mModReverse)
        amount = -amount;
    if (std::isnan(amount) || (amount == 0.0f && !mShowEmptyAmount))
        return;
    const bool activated = mActivatedParamIdx < 0 || ShownValue(IdAt(mActivatedParamIdx)) > 0.5f;
    // Order of precedence: inactive beats hover, and hover beats the normal colour. A hover colour
    // with zero alpha, the default, switches hovering off. The initial colour remains only for a
    // zero amount, which gets this far when mShowEmptyAmount is set.
    juce::Colour colour = mModNoAmountColour;
    if (!activated)
        colour = mModInactiveColour;
    else if (mModHoverColour.getAlpha() != 0 && slider.IsHovered())
        colour = mModHoverColour;
    else if (amount != 0.0f)
        colour = mModColour;
    slider.PaintValueSpan(g, colour, slider.GetLearnColour(amountId), mBipolar, ShownValue(-1),
                          amount * mRangeMultiplier);
    if (mFeedbackOverModulation)
        WithFeedback::PaintFeature(g);
}

void WithModulationDisplay::CollectParamSnapshotFeature(std::vector<ParamTooltipEntry>& records)
{
    if (!mModAssigned)
        return;
    ISlider& slider = GetSlider();
    const int amountId = IdAt(mAmountParamIdx);
    ParamTooltipEntry record;
    record.paramId = static_cast<std::uint32_t>(amountId);
    record.title = slider.GetParamName(static_cast<std::uint32_t>(amountId));
    record.text = slider.GetParamValueText(static_cast<std::uint32_t>(amountId));
    // The amount's line is shown in the modulation colour; it is never the
    // active entry.
    record.kind = static_cast<std::int32_t>(mModColour.getARGB());
    record.spare = 0;
    // Flips the sign in the text to match the reversed span: "-12" becomes "12" and "12" becomes
    // "-12". Text that starts with no number reads as 0 in strtod and stays unchanged, as does a
    // zero.
    if (mModReverse && !record.text.empty())
    {
        if (record.text[0] == '-')
            record.text.erase(0, 1);
        else if (std::strtod(record.text.c_str(), nullptr) > 0.0)
            record.text.insert(0, "-");
    }
    records.push_back(std::move(record));
}

void WithModulationDisplay::OnMouseEventFeature(const juce::MouseEvent& event, int& paramId)
{
    if (!mModAssigned)
        return;
    const std::int32_t mods = event.mods.getRawFlags();
    // All bits of the amount mask must be held; a mask of 0 accepts any event.
    if ((mAmountClickMods & ~mods) != 0)
        return;
    // When both masks match, the one with more bits wins and a tie goes to the main parameter.
    // With the defaults, 1 for base and 0 for amount, an event with bit 1 keeps paramId and others
    // move to the amount. With base 1 and amount 3, holding both bits selects the amount.
    if ((mods & mBaseClickMods) == mBaseClickMods &&
        ModulationBitCount(mBaseClickMods) >= ModulationBitCount(mAmountClickMods))
        return;
    const int amountId = IdAt(mAmountParamIdx);
    if (amountId != -1)
        paramId = amountId;
}

float WithModulationDisplay::GetDragSensitivityFeature(const juce::MouseEvent& event, int paramId) const
{
    if (!mModAssigned || paramId != IdAt(mAmountParamIdx))
        return ISlider::kNoOverride;
    if ((event.mods.getRawFlags() & 0x22) != 0)
        return mModReverse ? -ISlider::kNoOverride : ISlider::kNoOverride;
    // The negative value under mModReverse matches the sign that PaintFeature flips.
    return mModReverse ? -1.0f / 375.0f : 1.0f / 375.0f;
}

DragValue WithModulationDisplay::ComputeDragValueFeature(int paramId, float v, float d) const
{
    // Makes the drag stick at the neutral amount and where base plus amount meets 0 or 1. For
    // other parameters, or a zero width, it returns -1, which lies outside the value range,
    // instead of a position.
    const float z = mDeadZone;
    if (paramId != IdAt(mAmountParamIdx) || z == 0.0f)
        return {-1.0f, false};
    const float n = v + d;
    float r = n;
    bool reanchor = false;
    bool centre = true;
    if (v > 0.5f && n <= 0.5f)
    {
        // Holds the amount at 0.5 until the drag has gone z beyond it. With z = 0.075 and v = 0.6,
        // n = 0.45 gives 0.5, while n = 0.4 gives 0.475 and raises reanchor.
        r = std::min(n + z, 0.5f);
        reanchor = r < 0.49f;
    }
    else if (v < 0.5f && n >= 0.5f)
    {
        r = std::max(n - z, 0.5f);
        reanchor = r > 0.51f;
    }
    else if (v == 0.5f)
        reanchor = std::fabs(d) > 0.01f;
    else
        centre = false;
    const float b = ShownValue(-1);
    // With the base this close to an end, the point where the sum meets that end nearly coincides
    // with the neutral amount, so a second dead zone would pile onto the first.
    if (centre && (b < 0.02f || b > 0.98f))
        return {r, reanchor};
    // m and o are base plus unfolded amount, before and after the move. Leaving or re-entering 0
    // to 1 is detected by comparing them.
    const float m = b + 2.0f * v - 1.0f;
    const float o = b + 2.0f * r - 1.0f;
    bool lowFlag = o < 0.0f;
    bool highFlag = o > 1.0f;
    if (m >= 0.0f && o < 0.0f)
    {
        // The second argument is the amount at which the sum is exactly 0. With b = 0.3, v = 0.4,
        // r = 0.3 and z = 0.075, m is 0.1 and o is -0.1, so r becomes min(0.375, 0.35) = 0.35.
        r = std::min(r + z, 0.5f - b / 2.0f);
        // Using 0.98 instead of 1 means the sum must fall more than 0.02 below 0 to count as
        // outside; the other branches shift their limits by the same 0.02.
        lowFlag = b + 2.0f * r - 0.98f < 0.0f;
    }
    else if (o >= 0.0f && m < 0.0f)
    {
        r = std::max(r - z, 0.5f - b / 2.0f);
        lowFlag = b + 2.0f * r - 1.02f < 0.0f;
    }
    else if (m <= 1.0f && o > 1.0f)
    {
        r = std::max(r - z, 1.0f - b / 2.0f);
        highFlag = b + 2.0f * r - 1.02f > 1.0f;
    }
    else if (o <= 1.0f && m > 1.0f)
    {
        r = std::min(r + z, 1.0f - b / 2.0f);
        highFlag = b + 2.0f * r - 0.98f > 1.0f;
    }
    // Reanchors only if the sum really changed sides after the sticking, so a value held at the
    // limit does not.
    if ((m < 0.0f) != lowFlag || (m > 1.0f) != highFlag)
        reanchor = true;
    return {r, reanchor};
}

} // namespace Velkaro::JuceVelkaroLib
