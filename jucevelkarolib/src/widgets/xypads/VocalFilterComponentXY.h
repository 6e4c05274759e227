#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "vocalfilter": a round pad whose pin the pointer drags inside the ellipse
// of the pad; the first bound parameter gets the pin's x (0 left .. 1
// right), the second its height (0 bottom .. 1 top). Each press and release
// is one edit gesture on both.
class VocalFilterComponentXY : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // Throws Velkaro::CException for fewer than two ids.
    VocalFilterComponentXY(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds);
    ~VocalFilterComponentXY() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void Paint(juce::Graphics& g) override;
    void OnParameterChanged(std::uint32_t paramId) override;
    // The pad's own parameters, then those of its bound children.
    void ResetAllParams(bool notify) override;
    // A pad resting exactly in the middle (a fresh instrument) moves off it,
    // except while a preset loads.
    void InitCurrentXY();

    float GetX() const noexcept { return mX; }
    float GetY() const noexcept { return mY; }

private:
    std::vector<std::uint32_t> mParamIds;
    float mX = 0.5f;
    float mY = 0.5f;
    bool mDragging = false;
    int mReferenceHeight = 0;
    DeclarativeUI::IParameterControllerGenerator* mGenerator;
};

} // namespace Velkaro::JuceVelkaroLib
