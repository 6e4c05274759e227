#pragma once

#include "wrapperlib/src/vst3/BaseController.h"

#include <thread>

namespace Velkaro::WrapperLib
{

// While it lives, the values a preset load gives slot 0's parameters stay
// away from its engine (`holds`: the engine holds the program already) or
// reach it; the rule before it comes back after it. A load that the engine
// holds follows the program the engine plays for its whole length, also
// where an inner scope lets values of its own reach the engine: the blocks
// may hand the engine a later program meanwhile. Message thread.
class BaseController::EngineHoldsLoad
{
public:
    EngineHoldsLoad(BaseController& controller, bool holds);
    ~EngineHoldsLoad();
    EngineHoldsLoad(const EngineHoldsLoad&) = delete;
    EngineHoldsLoad& operator=(const EngineHoldsLoad&) = delete;

private:
    BaseController& mController;
    bool mHolds;
    bool mBefore;
    std::thread::id mBeforeThread;
    bool mFollowedBefore;
};

} // namespace Velkaro::WrapperLib
