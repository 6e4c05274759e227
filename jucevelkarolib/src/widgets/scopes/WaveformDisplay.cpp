/*
 * Shows one period of a waveform whose shape and phase come from bound parameters. Create pairs
 * each parameter id with a role name, and OnParameterChanged passes ids to ReadRole, which stores
 * the value in mWaveform or mPhase before a repaint is requested. Paint then computes the samples
 * afresh from that state and draws them, so no curve is kept between paints. The height at loading
 * serves as the reference by which line and glow widths scale.
 */
#include "jucevelkarolib/src/widgets/scopes/WaveformDisplay.h"

#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Singleton.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/GuiLogLocation.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

WaveformDisplay::WaveformDisplay(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<std::uint32_t>& paramIds,
                                 std::map<std::uint32_t, std::string> roles)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mRoles(std::move(roles))
{
}

std::unique_ptr<DeclarativeUI::SmartComponent>
WaveformDisplay::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for waveformdisplay " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // Ids and names are matched by index below, so unequal lists would read past the end of the
    // shorter one. If an id occurs twice, the later name wins.
    if (parameters.paramIds.size() != parameters.paramNames.size())
        ThrowCException("The lists of param id and param name must have the same size", {kSource});
    std::map<std::uint32_t, std::string> roles;
    for (std::size_t i = 0; i < parameters.paramIds.size(); ++i)
        roles[parameters.paramIds[i]] = parameters.paramNames[i];
    auto display =
        std::make_unique<WaveformDisplay>(name, shared.mGenerator, parameters.paramIds, std::move(roles));
    if (const auto* attribute = node->first_attribute("wave-color"))
        display->mWaveColour = VColour::GetColourFromAttribute(attribute, shared);
    if (const auto* attribute = node->first_attribute("centered"))
        display->mCentered = xml_tools::GetBool(attribute, name);
    if (const auto* attribute = node->first_attribute("axis-color"))
        display->mAxisColour = VColour::GetColourFromAttribute(attribute, shared);
    // Reads the current values at once, so that the first paint shows them and not the defaults.
    display->OnParameterChanged(kNoParamId);
    return display;
}

// Roles with other names return before the controller is asked for, so their parameters are not
// read here.
void WaveformDisplay::ReadRole(std::uint32_t paramId, const std::string& role)
{
    if (role != "WaveForm" && role != "Phase")
        return;
    const float value = GetParameterController(paramId)->GetValue();
    if (role == "WaveForm")
        mWaveform = static_cast<int>(value * 4.0f);
    else
        mPhase = value;
}

// The values are read inside the guard, while the repaint stands outside it and is requested for
// an unbound id as well.
void WaveformDisplay::OnParameterChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", this,
                                    [&]
                                    {
                                        if (paramId == kNoParamId)
                                        {
                                            for (const auto& entry : mRoles)
                                                ReadRole(entry.first, entry.second);
                                        }
                                        else if (const auto found = mRoles.find(paramId);
                                                 found != mRoles.end())
                                            ReadRole(found->first, found->second);
                                    });
    repaint();
}

void WaveformDisplay::UpdateAfterChildrenLoading()
{
    // Becomes the height at which HeightScale is 1. If it is 100, a later height of 150 scales the
    // line from 6 to 9 and the glow from 32 to 48.
    mReferenceHeight = getHeight();
    UpdateChildBounds();
}

float WaveformDisplay::HeightScale() const noexcept
{
    // Before loading there is no reference: the design size is the size.
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight)
                                : 1.0f;
}

// Lets t run over one period from the phase, the end excluded, and maps it to the shape. A
// triangle 4 columns wide at phase 0 gives -1, 0, 1, 0 when centered and 1, 0, -1, 0 when not.
// fmod keeps the sign of its argument, so the wrap into 0..1 needs a phase that is not negative.
std::vector<float> WaveformDisplay::ComputeSamples(int waveform, int width, float phase, bool centered)
{
    std::vector<float> samples;
    // Also protects the reserve below, where a negative width would become a huge size.
    if (waveform < kSine || waveform > kSquare || width <= 0)
        return samples;
    samples.reserve(static_cast<std::size_t>(width));
    // The triangle and square keep their phase when centered, the ramps
    // move by half a period: so each shape crosses the axis mid-display.
    const double halfWhenCentered = centered ? 0.5 : 0.0;
    const double halfWhenNot = centered ? 0.0 : 0.5;
    for (int i = 0; i < width; ++i)
    {
        const double t = static_cast<double>(i) / static_cast<double>(width) + static_cast<double>(phase);
        double v = 0.0;
        switch (waveform)
        {
        case kSine:
            // The sign flips with the mode: since positive values lie towards the bottom, the
            // centered sine first goes down and the other one first goes up.
            v = std::sin(t * 2.0 * juce::MathConstants<double>::pi * (centered ? 1.0 : -1.0));
            break;
        case kTriangle:
        {
            const double f = std::fmod(t + halfWhenNot, 1.0);
            // Two straight lines that meet at f = 0.5: from -1 up to 1, then back down to -1.
            v = f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f;
            break;
        }
        case kRisingRamp:
            v = 2.0 * std::fmod(t + halfWhenCentered, 1.0) - 1.0;
            break;
        case kFallingRamp:
            v = 1.0 - 2.0 * std::fmod(t + halfWhenCentered, 1.0);
            break;
        default:
            v = std::fmod(t + halfWhenNot, 1.0) < 0.5 ? 1.0 : -1.0;
            break;
        }
        samples.push_back(static_cast<float>(v));
    }
    return samples;
}

void WaveformDisplay::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    const juce::Graphics::ScopedSaveState saved(g);
    const int width = getWidth();
    const int height = getHeight();
    g.setColour(mAxisColour);
    if (width > 0)
        g.fillRect(0, height / 2, width, 1);
    if (mCentered && height > 0)
        g.fillRect(width / 2, 0, 1, height);

    const std::vector<float> samples = ComputeSamples(mWaveform, width, mPhase, mCentered);
    if (samples.empty())
        return;
    float largest = 0.0f;
    for (const float v : samples)
        largest = std::max(largest, std::abs(v));
    // Samples beyond 1 are scaled down to fit, but a smaller peak is not stretched to the full
    // height.
    const float divisor = largest > 1.0f ? largest : 1.0f;
    // Leaves 5 pixels free above and below: at a height of 110, -1 lands on 5, 0 on 55 and 1 on
    // 105.
    const float half = static_cast<float>(height - 10) * 0.5f;
    const auto y = [&](float v)
    { return static_cast<float>(static_cast<int>(v / divisor * half + half) + 5); };

    juce::Path path;
    // The path begins at the bottom, left of the display, so the line enters from outside and its
    // starting edge stays out of view.
    path.startNewSubPath(-100.0f, static_cast<float>(height));
    path.lineTo(-50.0f, y(samples.front()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        path.lineTo(static_cast<float>(i), y(samples[i]));
    g.setColour(mWaveColour);
    // Must come before the path gets its last corner, or the glow would also follow the right-hand
    // edge that serves the fill.
    CSingleton<VLookAndFeel>::GetInstance()->DrawPathWithGlow(g, path, mWaveColour, GetLineThickness(),
                                                              GetGlowWidth());
    // Adds the bottom right corner; filling closes the path along the bottom. The area is then
    // tinted at an alpha of 0x26, 38 of 255.
    path.lineTo(static_cast<float>(width), static_cast<float>(height));
    g.setColour(mWaveColour.withAlpha(static_cast<juce::uint8>(0x26)));
    if (!g.getClipBounds().isEmpty())
        g.fillPath(path);
}

} // namespace Velkaro::JuceVelkaroLib
