#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/widgets/cables/CableOutput.h"
#include "jucevelkarolib/src/widgets/cables/IStackableCableIO.h"

namespace Velkaro::JuceVelkaroLib
{

// "stackable_cableoutput": a cable output from which up to "stack-max"
// cables leave (1 by default); draws a green ring while shown.
class StackableCableOutput : public CableOutput, public IStackableCableIO
{
public:
    StackableCableOutput(const std::string& name, std::string outTarget, int stackMax);

    // Refuses an element without "out-target".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    int TakeCable() override { return mCount++; }
    void ReleaseCable() override { --mCount; }
    bool CanTakeCable() const override { return mCount < mStackMax; }
    void Paint(juce::Graphics& g) override;

    int GetCount() const override { return mCount; }
    int GetStackMax() const noexcept { return mStackMax; }

private:
    int mCount = 0;
    int mStackMax;
};

} // namespace Velkaro::JuceVelkaroLib
