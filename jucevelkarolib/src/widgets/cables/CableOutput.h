#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "cableoutput": the jack of one modulation source, standing for the item
// "out-target" of the inputs' item list; its cables take "cable-color".
class CableOutput : public DeclarativeUI::SmartComponent
{
public:
    CableOutput(const std::string& name, std::string outTarget);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    const std::string& GetOutTarget() const noexcept { return mOutTarget; }
    juce::Colour GetCableColour() const noexcept { return mCableColour; }

protected:
    std::string mOutTarget;
    juce::Colour mCableColour{0x00000000u};
};

} // namespace Velkaro::JuceVelkaroLib
