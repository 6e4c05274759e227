/*
 * Turns each parameter change into a hand angle and draws the recent angles as a clock face.
 * OnParamValueChanged puts the newest angle at the front of a bounded history and keeps that
 * history in falling order; Paint relies on this order when it fills the slices between
 * neighbouring angles.
 */
#include "jucevelkarolib/src/widgets/info/LiveClock.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kLiveClockSource = "jucevelkarolib/src/widgets/info/LiveClock";
// Serves both as the scale from value to angle and as the step for unwrapping; the two must be
// equal for the trail to join up.
constexpr float kLiveClockTurn = juce::MathConstants<float>::twoPi;
} // namespace

LiveClock::LiveClock(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     std::uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

LiveClock::~LiveClock() = default;

std::unique_ptr<DeclarativeUI::SmartComponent> LiveClock::Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared)
{
    // The node is dereferenced just below, so a missing one is reported here with the element's
    // name.
    if (node == nullptr)
        ThrowCException("No element for liveclock " + name, {kLiveClockSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // Only the first parameter drives the hand.
    std::uint32_t id = kNoParamId;
    // Falls back to the current parameter when the list is empty, and to kNoParamId when that is
    // -1 too.
    if (!parameters.paramIds.empty())
        id = parameters.paramIds.front();
    else if (parameters.currentParamId != -1)
        id = static_cast<std::uint32_t>(parameters.currentParamId);
    return std::make_unique<LiveClock>(name, shared.mGenerator, id);
}

// Forwards to the virtual method, so a subclass can override the value handling alone.
void LiveClock::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

void LiveClock::OnParamValueChanged(std::uint32_t paramId)
{
    // Any drop in value counts as passing twelve. Going from 0.95 to 0.05 gives angles 5.97 and
    // 0.31; the older one becomes -0.31, so the slice between them is short. All older angles
    // shift together, which keeps their spacing.
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", this,
                                    [this, paramId]
                                    {
                                        mAngles.push_front(GetParamValue(paramId) * kLiveClockTurn);
                                        if (mAngles.size() > kHistory)
                                            mAngles.pop_back();
                                        // Keep the trail monotonic across twelve o'clock.
                                        if (mAngles.size() >= 2 && mAngles[0] < mAngles[1])
                                            for (std::size_t i = 1; i < mAngles.size(); ++i)
                                                mAngles[i] -= kLiveClockTurn;
                                    });
    repaint();
}

// Paints back to front: disc, twelve o'clock tick, trail, hand. Before the first value only the
// disc and tick appear.
void LiveClock::Paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Colour disc = GetBackgroundColour();
    g.setColour(disc);
    g.fillEllipse(0.0f, 0.0f, w, h);
    const juce::PathStrokeType stroke(0.11f * w, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    {
        juce::Path tick;
        tick.startNewSubPath(w / 2.0f, 1.0f);
        tick.lineTo(w / 2.0f, h / 2.0f);
        constexpr float kDarker = 0.71428573f;
        g.setColour(juce::Colour::fromRGBA(static_cast<juce::uint8>(disc.getRed() * kDarker),
                                           static_cast<juce::uint8>(disc.getGreen() * kDarker),
                                           static_cast<juce::uint8>(disc.getBlue() * kDarker),
                                           disc.getAlpha()));
        g.strokePath(tick, stroke);
    }
    const std::size_t n = mAngles.size();
    const juce::Colour fg = GetForegroundColour();
    // Runs from the oldest pair to the newest, so newer slices cover older ones. Opacity grows
    // with i / n: with 16 angles and an opaque colour, alpha goes from 16 to 239. A single angle
    // makes no slice.
    for (std::size_t i = 1; i < n; ++i)
    {
        juce::Path slice;
        slice.addPieSegment(0.1f * w, 0.1f * w, 0.8f * w, h - 0.2f * w, mAngles[n - i], mAngles[n - i - 1],
                            0.0f);
        const int alpha = std::min(255, static_cast<int>(std::lround(fg.getAlpha() * static_cast<double>(i) /
                                                                     static_cast<double>(n))));
        g.setColour(fg.withAlpha(static_cast<juce::uint8>(alpha)));
        g.fillPath(slice);
    }
    if (n >= 1)
    {
        // Stored angles run clockwise from twelve, while cos and sin expect counter-clockwise from
        // three o'clock.
        const float a = juce::MathConstants<float>::halfPi - mAngles[0];
        juce::Path hand;
        hand.startNewSubPath(w / 2.0f, h / 2.0f);
        // The tip stays 0.1 * w inside the bounds, like the slices. Value 0 puts it at (w / 2, 0.1
        // * w), value 0.25 at (0.9 * w, h / 2).
        hand.lineTo(w / 2.0f + 0.4f * w * std::cos(a), h / 2.0f + (0.1f * w - h / 2.0f) * std::sin(a));
        g.setColour(fg);
        g.strokePath(hand, stroke);
    }
}

const DeclarativeUI::AttributesMap& LiveClock::GetAttributesMap() const
{
    // Built on the first call and shared by all clocks, so the returned reference stays valid.
    static const DeclarativeUI::AttributesMap table("liveclock",
                                                    SmartComponent::GetSmartComponentAttributesMap());
    return table;
}

} // namespace Velkaro::JuceVelkaroLib
