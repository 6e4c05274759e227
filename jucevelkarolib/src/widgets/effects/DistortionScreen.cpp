/*
 * Plots a tanh curve whose steepness follows one parameter. A change re-reads the drive and
 * repaints; Paint turns the drive into a gain through GainOf and samples the curve once per pixel
 * column.
 */
#include "jucevelkarolib/src/widgets/effects/DistortionScreen.h"

#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

DistortionScreen::DistortionScreen(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   std::uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, std::vector<std::uint32_t>{paramId}, this),
      mParamId(paramId)
{
    // Reads the drive at once, so the first paint shows the parameter's value. The call is
    // virtual, but during construction this class's version runs.
    UpdateFromParameters();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
DistortionScreen::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for distortion-screen " + name, {"DistortionScreen::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // A listed parameter wins over the current one, where -1 stands for none.
    std::uint32_t paramId = 0;
    if (!parameters.paramIds.empty())
        paramId = parameters.paramIds.front();
    else if (parameters.currentParamId != -1)
        paramId = static_cast<std::uint32_t>(parameters.currentParamId);
    else
        ThrowCException("distortion-screen " + name + " binds no parameter", {"DistortionScreen::Create"});
    return std::make_unique<DistortionScreen>(name, shared.mGenerator, paramId);
}

void DistortionScreen::UpdateFromParameters()
{
    mDrive = GetParameterController(mParamId)->GetValue();
    repaint();
}

void DistortionScreen::OnParameterChanged(std::uint32_t)
{
    UpdateFromParameters();
}

void DistortionScreen::UpdateChildBounds()
{
    // The scale is read only once there is a render context; until then the default thickness
    // stays.
    if (GetRenderContext() != nullptr)
        mLineThickness = 3.0f * GetScale();
}

float DistortionScreen::GainOf(float drive)
{
    if (drive < 0.0f)
        return 1.0f;
    if (!(drive < 1.0f))
        return kDistortionDriveTable.back();
    // The drive is in [0, 1) here, so i is at most 9 and i + 1 stays inside the table. A drive of
    // 0.25 gives x = 2.5, halfway between 1.5 and 1.8, so 1.65.
    const float x = 10.0f * drive;
    const int i = static_cast<int>(x);
    const float f = x - static_cast<float>(i);
    return (1.0f - f) * kDistortionDriveTable[static_cast<std::size_t>(i)] +
           f * kDistortionDriveTable[static_cast<std::size_t>(i + 1)];
}

void DistortionScreen::Paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float t = mLineThickness;
    // With a width of 203 and a thickness of 3, each quarter is 100 wide and leaves 3 pixels for
    // the axis.
    const float quarterW = (w - t) / 2.0f;
    const float quarterH = (h - t) / 2.0f;
    // Four quarters in the background colour; the uncovered cross between
    // them shows the axes.
    g.setColour(GetBackgroundColour());
    g.fillRect(0.0f, 0.0f, quarterW, quarterH);
    g.fillRect((w + t) / 2.0f, 0.0f, quarterW, quarterH);
    g.fillRect((w + t) / 2.0f, (h + t) / 2.0f, quarterW, quarterH);
    g.fillRect(0.0f, (h + t) / 2.0f, quarterW, quarterH);

    const int width = getWidth();
    if (width <= 0)
        return;
    const float gain = GainOf(mDrive);
    const float half = static_cast<float>(getHeight() - static_cast<int>(t)) / 2.0f;
    juce::Path curve;
    // A path stores three floats per line point: a marker, x and y.
    curve.preallocateSpace(3 * width);
    for (int i = 0; i < width; ++i)
    {
        // The input falls from 1 at the left edge towards -1 at the right. As y grows downwards,
        // the curve still rises from left to right, crossing the middle where the input is 0.
        const float y = (std::tanh((1.0f - (2.0f / w) * static_cast<float>(i)) * gain) + 1.0f) * half + t;
        if (i == 0)
            curve.startNewSubPath(0.0f, y);
        else
            curve.lineTo(static_cast<float>(i), y);
    }
    g.setColour(GetForegroundColour());
    g.strokePath(curve, juce::PathStrokeType(t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Velkaro::JuceVelkaroLib
