#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "reverb-screen": a room drawn as a front and a back rectangle in
// perspective, joined at the corners. The first bound parameter scales the
// room (half the component at 0, all of it at 1), the second makes its fill
// more opaque. Writes nothing.
class ReverbScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr std::uint32_t kDefaultColour = 0xff808080u;

    // Throws Velkaro::CException for fewer than two ids.
    ReverbScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds, std::uint32_t colour);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Re-reads both values and repaints.
    virtual void UpdateFromParameters();
    void OnParameterChanged(std::uint32_t paramId) override;
    void Paint(juce::Graphics& g) override;

    // The six shapes of the room for a component of width x height.
    static juce::Path RoomPath(int width, int height, float size);
    float GetSize() const noexcept { return mSize; }
    float GetFillAmount() const noexcept { return mFillAmount; }
    std::uint32_t GetColour() const noexcept { return mColour; }

private:
    float mSize = 0.0f;
    float mFillAmount = 0.0f;
    std::vector<std::uint32_t> mParamIds;
    std::uint32_t mColour = kDefaultColour;
};

} // namespace Velkaro::JuceVelkaroLib
