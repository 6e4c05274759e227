/*
 * Swaps the controller's load flags on construction and puts the previous values back on
 * destruction, so scopes must end in reverse order of their start.
 */
#include "wrapperlib/src/vst3/EngineHoldsLoad.h"

namespace Velkaro::WrapperLib
{

BaseController::EngineHoldsLoad::EngineHoldsLoad(BaseController& controller, bool holds)
    : mController(controller), mHolds(holds),
      mBefore(controller.mEngineHoldsLoad.exchange(holds, std::memory_order_acq_rel)),
      mBeforeThread(
          controller.mEngineHoldsLoadThread.exchange(std::this_thread::get_id(), std::memory_order_acq_rel)),
      mFollowedBefore(holds ? controller.mLoadFollowsEngine.exchange(true, std::memory_order_acq_rel) : false)
{
}

BaseController::EngineHoldsLoad::~EngineHoldsLoad()
{
    // The thread id goes back before the flag, so an acquire read that sees the restored flag also
    // sees its thread.
    mController.mEngineHoldsLoadThread.store(mBeforeThread, std::memory_order_release);
    mController.mEngineHoldsLoad.store(mBefore, std::memory_order_release);
    if (mHolds)
        mController.mLoadFollowsEngine.store(mFollowedBefore, std::memory_order_release);
}

} // namespace Velkaro::WrapperLib
