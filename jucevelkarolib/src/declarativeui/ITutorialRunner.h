#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// What the builder's tutorial check (UIBuilder::CheckTutorialsAreValid)
// needs of the tutorial action, so that the core walks every tutorial
// without including the tutorials' folder. GUI message thread only.
class ITutorialRunner
{
public:
    virtual ~ITutorialRunner() = default;

    virtual std::vector<std::string> GetTutorialNames() const = 0;
    virtual std::size_t GetTutorialStepCount(std::size_t index) const = 0;
    // Start shows step 0; each forward show moves one step on, and the one
    // past the last step closes the tutorial. Errors throw.
    virtual void StartTutorial(std::size_t index) = 0;
    virtual void ShowCurrentStep(int forward) = 0;
    virtual void StopTutorial() = 0;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
