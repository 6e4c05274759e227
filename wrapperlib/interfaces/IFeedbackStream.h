#pragma once

#include <cstddef>

namespace Velkaro::WrapperLib
{

// The editor's side of one engine feedback stream: the views pull the
// stream's values, oldest first, on the message thread. The plug-in puts the
// address of this interface into the stream's data parameter.
class IFeedbackStream
{
public:
    virtual ~IFeedbackStream() = default;

    // The rate of the values; not positive before the stream was sized.
    virtual float GetSampleRate() const noexcept = 0;
    // Takes up to maxCount values; never blocks.
    virtual std::size_t Pop(float* out, std::size_t maxCount) noexcept = 0;
    // Values waiting to be taken.
    virtual std::size_t GetReadyCount() const noexcept = 0;
};

} // namespace Velkaro::WrapperLib
