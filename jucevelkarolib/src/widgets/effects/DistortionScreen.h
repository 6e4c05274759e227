#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "distortion-screen": the transfer curve tanh(gain x) of a distortion over
// its axes, the gain following one bound parameter. Writes nothing.
class DistortionScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // Gains at tenths of the drive, interpolated in between.
    static constexpr std::array<float, 11> kDistortionDriveTable = {1.0f, 1.2f, 1.5f, 1.8f,  2.1f, 2.6f,
                                                                    3.0f, 3.7f, 4.5f, 5.45f, 6.0f};

    DistortionScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     std::uint32_t paramId);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Re-reads the drive and repaints.
    virtual void UpdateFromParameters();
    void OnParameterChanged(std::uint32_t paramId) override;
    void Paint(juce::Graphics& g) override;
    void UpdateChildBounds() override;

    // 1 below a drive of 0, 6 from 1 on (and for a drive that is no number).
    static float GainOf(float drive);
    float GetDrive() const noexcept { return mDrive; }
    float GetLineThickness() const noexcept { return mLineThickness; }

private:
    std::uint32_t mParamId;
    float mLineThickness = 3.0f;
    float mDrive = 0.0f;
};

} // namespace Velkaro::JuceVelkaroLib
