#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/widgets/cables/CableInput.h"
#include "jucevelkarolib/src/widgets/cables/IStackableCableIO.h"

namespace Velkaro::JuceVelkaroLib
{

// "stackable_cableinput": a cable input that holds at most one cable and
// draws a red ring while shown. Binds two parameters: the destination and a
// second one.
class StackableCableInput : public CableInput, public IStackableCableIO
{
public:
    StackableCableInput(const std::string& name, std::uint32_t paramId, std::uint32_t secondParamId);

    // Refuses an element with fewer than two parameters.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    int TakeCable() override;
    void ReleaseCable() override;
    bool CanTakeCable() const override { return mFree; }
    int GetCount() const override { return mFree ? 0 : 1; }
    void Paint(juce::Graphics& g) override;

    std::uint32_t GetSecondParamId() const noexcept { return mSecondParamId; }

private:
    bool mFree = true;
    std::uint32_t mSecondParamId;
};

} // namespace Velkaro::JuceVelkaroLib
