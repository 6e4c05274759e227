#pragma once

#include <cstdint>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// Shows how far a point may move at random: soft wedges left and right as
// far as its time randomness (a fraction of the marker's width) and above
// and below as far as its level randomness (of the height), around an empty
// disc. It only draws; clicks go to whatever lies below it.
class RandomnessMarker : public DeclarativeUI::SmartComponent
{
public:
    RandomnessMarker(const std::string& name, unsigned index, juce::Point<int> centre);

    unsigned GetIndex() const noexcept { return mIndex; }
    void SetIndex(unsigned index) noexcept { mIndex = index; }
    void SetColour(std::uint32_t colour);
    void SetInnerDiameter(int diameter);
    void SetFirstRandomness(float amount);
    void SetSecondRandomness(float amount);
    void SetSelected(bool selected);
    void SetMarkerPosition(juce::Point<int> centre)
    {
        setBounds(centre.x - getWidth() / 2, centre.y - getHeight() / 2, getWidth(), getHeight());
    }

    bool IsSelected() const noexcept { return mSelected; }
    float GetFirstRandomness() const noexcept { return mFirstRandomness; }
    float GetSecondRandomness() const noexcept { return mSecondRandomness; }
    int GetInnerDiameter() const noexcept { return mInnerDiameter; }

    // Attached components stay where they are.
    void UpdateChildBounds() override {}
    void Paint(juce::Graphics& g) override;

private:
    unsigned mIndex;
    bool mSelected = false;
    std::uint32_t mColour = 0xFFFFFFFFu;
    int mInnerDiameter = 0;
    float mFirstRandomness = 0.0f;
    float mSecondRandomness = 0.0f;
};

} // namespace Velkaro::JuceVelkaroLib
