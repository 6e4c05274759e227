#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The levels of N bands as one smooth closed curve around the centre: each
// band pushes the curve out at its angle; the inside is filled with a
// radial gradient and the curve stroked, both as strong as the overall
// level. The curve is rebuilt on the message thread when a level or the
// size changes; the OpenGL pass draws it.
class CircularBandsViewer : public DeclarativeUI::SmartComponent,
                            public DeclarativeUI::IViewControlledWithParamList
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/signals/CircularBandsViewer";

    CircularBandsViewer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        std::size_t bands, const std::vector<std::string>& expectedNames,
                        const std::vector<std::uint32_t>& paramIds,
                        const std::vector<std::string>& boundNames, juce::Colour colour);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void DrawOpenGL() override;
    void UpdateChildBounds() override;
    virtual void OnParamValueChanged(std::uint32_t paramId);
    void OnParameterChanged(std::uint32_t paramId) override;

    // Rebuilds the curve from the current levels and size.
    void RebuildCurve();

    float GetOverallLevel() const noexcept { return mOverallLevel; }
    const std::vector<float>& GetAngles() const noexcept { return mAngles; }
    const std::vector<juce::Point<float>>& GetBandPoints() const noexcept { return mBandPoints; }
    const std::vector<float>& GetCurveStrip() const noexcept { return mCurve; }
    juce::Colour GetCurveColour() const noexcept { return mColour; }

private:
    std::vector<float> mCurve;
    std::vector<juce::Point<float>> mBandPoints;
    float mOverallLevel = 0.0f;
    juce::Colour mColour;
    std::size_t mBandCount;
    std::vector<float> mAngles;
};

} // namespace Velkaro::JuceVelkaroLib
