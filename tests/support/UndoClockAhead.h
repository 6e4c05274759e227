#pragma once

#include "wrapperlib/src/params/UndoSystem.h"

#include <chrono>
#include <cstdint>

namespace Velkaro::Testing
{
// The undo system's clock runs ahead of the steady clock by ahead from now
// on: a case steps past a window (the quiet spell after a clear) without
// waiting it out.
inline void RunUndoClockAhead(WrapperLib::UndoSystem& undo, std::chrono::nanoseconds ahead)
{
    undo.SetClock(
        [ahead]
        {
            return static_cast<std::int64_t>((std::chrono::steady_clock::now().time_since_epoch() + ahead) /
                                             std::chrono::nanoseconds(1));
        });
}
} // namespace Velkaro::Testing
