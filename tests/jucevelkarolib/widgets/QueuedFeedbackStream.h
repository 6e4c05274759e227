#pragma once

// A feedback stream for widget tests: its values are queued by the test and
// handed out in order, at a rate the test sets.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "wrapperlib/interfaces/IFeedbackStream.h"

namespace WidgetTest
{

class QueuedFeedbackStream : public Velkaro::WrapperLib::IFeedbackStream
{
public:
    explicit QueuedFeedbackStream(float rate = 1000.0f) : mRate(rate) {}
    float GetSampleRate() const noexcept override { return mRate; }
    std::size_t Pop(float* out, std::size_t maxCount) noexcept override
    {
        const std::size_t n = std::min(maxCount, mValues.size());
        for (std::size_t i = 0; i < n; ++i)
        {
            out[i] = mValues.front();
            mValues.pop_front();
        }
        return n;
    }
    std::size_t GetReadyCount() const noexcept override { return mValues.size(); }

    void SetRate(float rate) { mRate = rate; }
    void Push(float value, std::size_t count) { mValues.insert(mValues.end(), count, value); }
    void PushZeros(std::size_t count) { Push(0.0f, count); }
    // A sine that goes on where the previous one ended.
    void PushSine(float frequency, float amplitude, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i, ++mPhase)
            mValues.push_back(amplitude * static_cast<float>(std::sin(2.0 * M_PI * frequency *
                                                                      static_cast<double>(mPhase) / mRate)));
    }
    std::size_t Waiting() const { return mValues.size(); }

private:
    float mRate;
    std::deque<float> mValues;
    std::size_t mPhase = 0;
};

// What a stream's data parameter holds: the address of its interface.
inline std::vector<std::uint8_t> StreamAddress(Velkaro::WrapperLib::IFeedbackStream* stream)
{
    std::vector<std::uint8_t> data(sizeof stream);
    std::memcpy(data.data(), &stream, sizeof stream);
    return data;
}

} // namespace WidgetTest
