#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/actions/dispatch/DiscreteSignalConverter.h"

namespace Velkaro::JuceVelkaroLib
{

// "discrete_constant_converter": a signal converter with a fixed index
// ("constant", at most the number of children), whose entry it sends to its
// destination as soon as the destination is connected. GUI thread only.
class DiscreteConstantConverter : public DiscreteSignalConverter
{
public:
    DiscreteConstantConverter(const std::string& name, EType type, std::vector<SChildInfo> children,
                              std::int32_t constant);

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    bool ConnectDestination(DeclarativeUI::Slots& destination, const std::string& slotName) override;
    std::int32_t GetConstant() const noexcept { return mConstant; }

private:
    std::int32_t mConstant = -1;
};

} // namespace Velkaro::JuceVelkaroLib
