#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "waveformdisplay": one period of a modulation waveform chosen by the
// parameter whose role is "WaveForm", shifted by the "Phase" parameter, as
// a glowing line with a tinted area below it over a horizontal (and, when
// centered, a vertical) axis. Display only: it never writes its parameters.
class WaveformDisplay : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/scopes/WaveformDisplay";

    enum Waveform : int
    {
        kSine = 0,
        kTriangle = 1,
        kRisingRamp = 2,
        kFallingRamp = 3,
        kSquare = 4,
    };

    WaveformDisplay(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::uint32_t>& paramIds, std::map<std::uint32_t, std::string> roles);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // An id that is not bound is ignored; kNoParamId re-reads every role.
    void OnParameterChanged(std::uint32_t paramId) override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;

    // One sample per column of a display width columns wide, in -1..1
    // (positive towards the bottom); empty for an unknown waveform.
    static std::vector<float> ComputeSamples(int waveform, int width, float phase, bool centered);

    int GetWaveform() const noexcept { return mWaveform; }
    float GetPhase() const noexcept { return mPhase; }
    bool IsCentered() const noexcept { return mCentered; }
    juce::Colour GetAxisColour() const noexcept { return mAxisColour; }
    juce::Colour GetWaveColour() const noexcept { return mWaveColour; }
    // Line and glow widths at the current height.
    float GetLineThickness() const noexcept { return 6.0f * HeightScale(); }
    float GetGlowWidth() const noexcept { return 32.0f * HeightScale(); }

private:
    void ReadRole(std::uint32_t paramId, const std::string& role);
    float HeightScale() const noexcept;

    std::map<std::uint32_t, std::string> mRoles;
    float mPhase = 0.0f;
    int mWaveform = kSine;
    juce::Colour mAxisColour{0xFF000000u};
    juce::Colour mWaveColour{0xFF7F0000u};
    bool mCentered = true;
    int mReferenceHeight = 0;
};

} // namespace Velkaro::JuceVelkaroLib
