/*
 * Turns the values of a set of level parameters into a decibel text and decides when that text may
 * change. Parameter changes enter through OnParameterChanged and split into two paths: the mode
 * parameter sets the hold flag and time, while the others set mPeak. A near-full level is shown at
 * once, whereas a lower one under hold starts a timer whose callback reads the levels again and
 * shows their maximum. ShowPeak writes the text on every path, using mPeak and mShowUnit, so both
 * must be set before it is called.
 */
#include "jucevelkarolib/src/widgets/signals/VuMeterPeakDisplay.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr const char* kPeakDisplaySource = "jucevelkarolib/src/widgets/VuMeterPeakDisplay";

// Joins levels and mode into the one list the binding takes. The levels come by value, so the
// caller's list stays free of the mode id.
std::vector<std::uint32_t> PeakDisplayBinding(std::vector<std::uint32_t> levels, std::uint32_t mode)
{
    if (mode != DeclarativeUI::IViewControlled::kNoParamId)
        levels.push_back(mode);
    return levels;
}

} // namespace

// mLevelIds keeps the levels alone, so CurrentMaximum can't mistake the mode's value for a level.
// With mPeak still 0, the first text is "-inf".
VuMeterPeakDisplay::VuMeterPeakDisplay(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<std::uint32_t>& levelIds, std::uint32_t modeId)
    : SmartComponent(name), IViewControlled(generator, PeakDisplayBinding(levelIds, modeId), this),
      mLevelIds(levelIds), mModeId(modeId)
{
    ShowPeak();
}

// Ends the timer before the members go, since its callback reads mLevelIds.
VuMeterPeakDisplay::~VuMeterPeakDisplay()
{
    stopTimer();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
VuMeterPeakDisplay::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for vumeterpeak " + name, {kPeakDisplaySource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // The list gives the levels; a single parameter besides them is the
    // hold mode. Without a list the binding has no id and is refused.
    const std::vector<std::uint32_t>& levels = parameters.paramIds;
    std::uint32_t mode = kNoParamId;
    // With levels 5 and 6, a single parameter 9 becomes the mode, while 5 matches the first level
    // and leaves the mode unset. The sign test comes before the cast, which would turn -1 into a
    // large valid-looking id.
    if (!levels.empty() && parameters.currentParamId >= 0 &&
        static_cast<std::uint32_t>(parameters.currentParamId) != levels.front())
        mode = static_cast<std::uint32_t>(parameters.currentParamId);
    auto display = std::make_unique<VuMeterPeakDisplay>(name, shared.mGenerator, levels, mode);
    if (const auto* reset = node->first_attribute("reset-time"))
        display->mHoldTime = std::atoi(xml_tools::ValueOf(*reset).c_str());
    if (const auto* unit = node->first_attribute("display-dB"))
        display->SetShowUnit(
            xml_tools::GetBoolWithConstants(unit, xml_tools::NameOf(*node), shared.mNumericConstants));
    return display;
}

void VuMeterPeakDisplay::SetShowUnit(bool on)
{
    mShowUnit = on;
    ShowPeak();
}

// Converts amplitude to 20 * log10 with one decimal: 0.5 gives "-6.0 dB". The negated test also
// catches NaN, so the logarithm only sees positive numbers.
std::string VuMeterPeakDisplay::PeakText(float peak, bool withUnit)
{
    // A negative level is no level: it reads as silence, not as a number.
    if (!(peak > 0.0f))
        return "-inf";
    if (peak == 1.0f)
        return "CLIP";
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << 20.0 * std::log10(static_cast<double>(peak));
    if (withUnit)
        text << " dB";
    // The numeric text ends in a newline, which "-inf" and "CLIP" do not have; string comparisons
    // must allow for it.
    text << std::endl;
    return text.str();
}

void VuMeterPeakDisplay::ShowPeak()
{
    SetText(PeakText(mPeak, mShowUnit));
    repaint();
}

// Reads the controllers afresh instead of using mPeak. Ids without a controller are skipped, and
// starting from 0 keeps negative values and NaN out of the result.
float VuMeterPeakDisplay::CurrentMaximum()
{
    float peak = 0.0f;
    for (std::uint32_t id : mLevelIds)
        if (DeclarativeUI::IParameterController* controller = GetParameterController(id))
            peak = std::max(peak, controller->GetValue());
    return peak;
}

void VuMeterPeakDisplay::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

void VuMeterPeakDisplay::OnParamValueChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", this,
                                    [this, paramId]
                                    {
                                        DeclarativeUI::IParameterController* controller =
                                            GetParameterController(paramId);
                                        if (controller == nullptr)
                                            return;
                                        // A mode change ends here, so its item index never lands
                                        // in mPeak.
                                        if (paramId == mModeId)
                                        {
                                            switch (controller->GetItemIndex())
                                            {
                                            case 3:
                                                mHoldOn = true;
                                                mHoldTime = 3000;
                                                break;
                                            case 2:
                                                mHoldOn = true;
                                                mHoldTime = 1500;
                                                break;
                                            case 0:
                                                mHoldOn = false;
                                                mHoldTime = 0;
                                                stopTimer();
                                                break;
                                            // Other indices switch holding off but leave the hold
                                            // time and a running timer alone, unlike index 0.
                                            default:
                                                mHoldOn = false;
                                                break;
                                            }
                                            return;
                                        }
                                        mPeak = controller->GetValue();
                                        if (mPeak >= 0.999f)
                                        {
                                            // Cancels a pending reset so that it can't replace the
                                            // near-full reading. Under hold, the next lower value
                                            // starts the full hold time again; while that timer
                                            // runs, further changes don't restart it and so can't
                                            // postpone the reset.
                                            stopTimer();
                                            ShowPeak();
                                        }
                                        else if (mHoldOn && !isTimerRunning())
                                            startTimer(mHoldTime);
                                    });
}

void VuMeterPeakDisplay::ResetPeak()
{
    mPeak = CurrentMaximum();
    ShowPeak();
    // A JUCE timer repeats until stopped; this makes the hold a single shot.
    stopTimer();
}

void VuMeterPeakDisplay::timerCallback()
{
    DeclarativeUI::GuardGuiCallback("timerCallback", this, [this] { ResetPeak(); });
}

void VuMeterPeakDisplay::mouseDoubleClick(const juce::MouseEvent&)
{
    // A running hold timer is left alone here and will still refresh the text when it fires.
    DeclarativeUI::GuardGuiCallback("mouseDoubleClick", this,
                                    [this]
                                    {
                                        mPeak = CurrentMaximum();
                                        ShowPeak();
                                    });
}

} // namespace Velkaro::JuceVelkaroLib
