#include "dsplib/effects/SampleRateConverter.h"

#include <libresample.h>

#include <cmath>

namespace Velkaro::dsp
{

SampleRateConverter::~SampleRateConverter()
{
    Close();
}

bool SampleRateConverter::Open(int32_t quality)
{
    Close();
    mHighQuality = quality == kHighQuality;
    mFactor = 1.0;
    mFirstCall = true;
    mHandle = resample_open(mHighQuality ? 1 : 0, kMinFactor, kMaxFactor);
    return mHandle != nullptr;
}

void SampleRateConverter::Close() noexcept
{
    if (mHandle != nullptr)
    {
        resample_close(mHandle);
        mHandle = nullptr;
    }
}

bool SampleRateConverter::Reset()
{
    // The library has no way to clear a stream's history in place; a fresh
    // stream of the same quality is the same state. The old one is closed
    // first so two of these large states never exist at once.
    Close();
    mFirstCall = true;
    mHandle = resample_open(mHighQuality ? 1 : 0, kMinFactor, kMaxFactor);
    return mHandle != nullptr;
}

void SampleRateConverter::SetFactor(float factor) noexcept
{
    if (std::isnan(factor))
        return;
    const double wanted = factor;
    mFactor = wanted < kMinFactor ? kMinFactor : (wanted > kMaxFactor ? kMaxFactor : wanted);
}

bool SampleRateConverter::Process(const float* input, int32_t inputCount, float* output,
                                  int32_t outputCapacity, bool lastBlock, int32_t& inputUsed,
                                  int32_t& outputCount) noexcept
{
    inputUsed = 0;
    outputCount = 0;
    // A stream that failed to open would be dereferenced by the library.
    if (mHandle == nullptr)
        return false;
    const int32_t available = (input != nullptr && inputCount > 0) ? inputCount : 0;
    const int32_t capacity = (output != nullptr && outputCapacity > 0) ? outputCapacity : 0;
    int used = 0;
    // The library does not write through its input pointer; its interface
    // merely lacks the const.
    const int produced = resample_process(mHandle, mFactor, const_cast<float*>(input), available,
                                          lastBlock ? 1 : 0, &used, output, capacity);
    if (produced < 0)
        return false;
    inputUsed = used;
    outputCount = produced;
    return true;
}

} // namespace Velkaro::dsp
