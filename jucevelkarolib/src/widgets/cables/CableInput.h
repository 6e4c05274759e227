#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "cableinput": the jack of one modulation destination. Its discrete
// parameter holds the item of the output it is plugged into.
class CableInput : public DeclarativeUI::SmartComponent
{
public:
    CableInput(const std::string& name, std::uint32_t paramId);

    // Reads "param" (required), "none-index" and "bypass-index" (element,
    // then style).
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    std::uint32_t GetParamId() const noexcept { return mParamId; }
    int GetNoneIndex() const noexcept { return mNoneIndex; }
    int GetBypassIndex() const noexcept { return mBypassIndex; }

protected:
    std::uint32_t mParamId;
    int mNoneIndex = -1;
    int mBypassIndex = -1;
};

} // namespace Velkaro::JuceVelkaroLib
