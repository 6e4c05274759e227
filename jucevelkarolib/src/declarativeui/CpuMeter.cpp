/*
 * Shows a parameter value as percentage text. Create turns an element's attributes into parameter
 * ids and the constructor passes them on to IViewControlled together with the component itself. A
 * change then arrives in OnParameterChanged, which compares it with the last percentage and, when
 * it differs, stores it, sets the text and asks for a repaint. Paint runs later and draws the
 * background and border before handing over to VDrawable.
 */
#include "jucevelkarolib/src/declarativeui/CpuMeter.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
constexpr const char* kCpuMeterSource = "jucevelkarolib/src/declarativeui/CpuMeter";

// Truncated toward zero; a value outside 0..1 (or not a number) cannot come
// from a normalised parameter and is held to the meter's range.
int ToPercentage(float normalised)
{
    // NaN would pass through std::clamp unchanged, and converting it to int is undefined. Positive
    // infinity also gives 0 here, not 100.
    if (!std::isfinite(normalised))
        return 0;
    // 0.426 gives 42, and 1.7 is clamped to 1 and gives 100.
    return static_cast<int>(std::clamp(normalised, 0.0f, 1.0f) * 100.0f);
}
} // namespace

// SmartComponent is the first base of the class, so it is already built when this is handed to
// IViewControlled.
CpuMeter::CpuMeter(const std::string& name, IParameterControllerGenerator* generator,
                   const std::vector<std::uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
}

std::unique_ptr<SmartComponent> CpuMeter::Create(const Node* node, const std::string& name, SShared& shared)
{
    // The node is dereferenced just below, so null has to be refused first.
    if (node == nullptr)
        ThrowCException("No element for cpumeter " + name, {kCpuMeterSource});
    const ParametersAttributes attributes =
        ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // A single "param" reference is the current id; lists come from
    // "multi-param" and "multiple_params".
    std::vector<std::uint32_t> ids = attributes.ListedOrCurrentIds();
    return std::make_unique<CpuMeter>(name, shared.mGenerator, ids);
}

void CpuMeter::OnParameterChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", this,
                                    [&]
                                    {
                                        const int percentage = ToPercentage(GetParamValue(paramId));
                                        // Values of 0.421 and 0.428 both give 42, so moving
                                        // between them costs no repaint.
                                        if (percentage == mLastPercentage)
                                            return;
                                        mLastPercentage = percentage;
                                        SetText(std::to_string(percentage) + "%");
                                        repaint();
                                    });
}

void CpuMeter::Paint(juce::Graphics& g)
{
    // The fill covers the whole bounds, so it has to come before the border and VDrawable's
    // drawing.
    g.setColour(GetBackgroundColour());
    g.fillRect(getLocalBounds());
    if (HasBorder())
    {
        g.setColour(GetBorderColour());
        g.drawRect(getLocalBounds().toFloat(), GetEffectiveBorderThickness());
    }
    VDrawable::Paint(g);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
