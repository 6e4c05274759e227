/*
 * Turns a component's painting by a fixed angle per timer tick. The timer runs only while the
 * spinner is both switched on and visible, so SetSpinning and visibilityChanged each check the
 * other's condition before starting it. Each tick advances the angle, and Paint applies it.
 */
#include "jucevelkarolib/src/widgets/info/Spinner.h"

#include <cmath>
#include <functional>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

Spinner::Spinner(const std::string& name, float periodSeconds) : SmartComponent(name)
{
    // Written as a negation so that a NaN period is refused too.
    if (!(periodSeconds > 0.0f))
        ThrowCException(name + " : the spinner period must be above 0", {kSource});
    // One tick every kTickMs: period * 1000 / kTickMs ticks make one turn.
    mStep = static_cast<float>(2.0 * juce::MathConstants<double>::pi * kTickMs /
                               (static_cast<double>(periodSeconds) * 1000.0));
    RegisterSlot<void(int)>("SetSpinning", DeclarativeUI::e_void_int,
                            [this](int value) { SetSpinning(value); });
}

Spinner::~Spinner()
{
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent> Spinner::Create(const Node* node, const std::string& name,
                                                               DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for spinner " + name, {kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    bool spinning = true;
    if (const auto* attribute = element.Find("spinning"))
        spinning = xml_tools::GetBool(attribute, name);
    const auto* period = element.Find("period");
    UIBuilderUtils::CheckRequiredAttribute(period, kSource, __LINE__, "period", name);
    const double seconds = UIBuilderUtils::EvaluateExpression(period->value(), shared.mNumericConstants);
    auto spinner = std::make_unique<Spinner>(name, static_cast<float>(seconds));
    // The constructor starts no timer, so the initial state goes through SetSpinning.
    spinner->SetSpinning(spinning ? 1 : 0);
    return spinner;
}

void Spinner::SetSpinning(int value)
{
    if (value == 0)
    {
        mSpinning = false;
        stopTimer();
        // Stopping returns to the upright position, whereas hiding keeps the angle and carries on
        // from it.
        mAngle = 0.0;
        return;
    }
    mSpinning = true;
    // A running timer is left alone, so repeated calls don't delay the next tick. If the spinner
    // is hidden, only the flag is set and visibilityChanged starts the timer later.
    if (isVisible() && !isTimerRunning())
        startTimer(kTickMs);
}

void Spinner::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (mSpinning && isVisible())
        startTimer(kTickMs);
    else
        stopTimer();
}

void Spinner::timerCallback()
{
    // Wrapping at a full turn keeps the angle small, so it loses no precision over a long run.
    mAngle = std::fmod(mAngle + static_cast<double>(mStep), 2.0 * juce::MathConstants<double>::pi);
    repaint();
}

void Spinner::Paint(juce::Graphics& g)
{
    // The transform affects only what is drawn after it, so it must precede the base painting.
    if (mAngle != 0.0)
        g.addTransform(juce::AffineTransform::rotation(static_cast<float>(mAngle),
                                                       static_cast<float>(getWidth()) * 0.5f,
                                                       static_cast<float>(getHeight()) * 0.5f));
    SmartComponent::Paint(g);
}

} // namespace Velkaro::JuceVelkaroLib
