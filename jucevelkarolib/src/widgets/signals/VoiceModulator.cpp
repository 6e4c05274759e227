/*
 * Lights child indicators in response to parameter changes and puts their colour back when a
 * shared one-shot timer runs out. OnParameterChanged maps the parameter to a child and calls Light
 * or Unlight, both of which keep mLit in step with the child's colour. The mLit vector gets its
 * size once the children are loaded, and until then changes are ignored.
 */
#include "jucevelkarolib/src/widgets/signals/VoiceModulator.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

VoiceModulator::VoiceModulator(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<std::uint32_t>& paramIds, juce::Colour activeColour)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mActiveColour(activeColour),
      mFirstParamId(paramIds.empty() ? 0 : paramIds.front())
{
}

VoiceModulator::~VoiceModulator()
{
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
VoiceModulator::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for voicemodulator " + name, {"VoiceModulator::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    // Without the attribute the active colour stays fully transparent.
    juce::Colour active(0x00000000u);
    if (const auto* colour = node->first_attribute("active-color"))
        active = VColour::GetColourFromAttribute(colour, shared);
    return std::make_unique<VoiceModulator>(name, shared.mGenerator, ids, active);
}

void VoiceModulator::UpdateAfterChildrenLoading()
{
    mLit.assign(GetAttachedComponentCount(), false);
}

void VoiceModulator::Light(std::size_t indicator)
{
    SmartComponent* child = GetAttachedComponent(static_cast<unsigned>(indicator));
    if (child == nullptr)
        return;
    // The normal colour has to be read before it is overwritten, since Unlight restores it from
    // mSavedColour.
    mSavedColour = child->GetForegroundColour();
    child->SetForegroundColour(mActiveColour);
    child->repaint();
    repaint();
    mLit[indicator] = true;
    mLastLit = static_cast<int>(indicator);
}

void VoiceModulator::Unlight(std::size_t indicator)
{
    mLit[indicator] = false;
    if (SmartComponent* child = GetAttachedComponent(static_cast<unsigned>(indicator)))
    {
        child->SetForegroundColour(mSavedColour);
        child->repaint();
    }
}

void VoiceModulator::OnParameterChanged(std::uint32_t paramId)
{
    // Without indicators there is nothing to light (and no index to reduce to).
    if (!isShowing() || mLit.empty())
        return;
    const float v = GetParameterController(paramId)->GetValue();
    // With first id 100 and 4 indicators, id 105 maps to 5 % 4 = 1.
    const std::size_t i = static_cast<std::uint32_t>(paramId - mFirstParamId) % mLit.size();
    if (v == 1.0f && !mLit[i])
    {
        stopTimer();
        Light(i);
        startTimer(kLightMs);
    }
    else if (static_cast<int>(i) == mLastLit)
    {
        stopTimer();
        startTimer(kLightMs);
    }
    else if (mLit[i])
        Unlight(i);
}

void VoiceModulator::timerCallback()
{
    // Stopping first makes the timer one-shot.
    stopTimer();
    for (std::size_t i = 0; i < mLit.size(); ++i)
        if (mLit[i])
            Unlight(i);
}

} // namespace Velkaro::JuceVelkaroLib
