/*
 * Plans the transform, and keeps the existing plan when the requested length is unchanged.
 */
#include "dsplib/effects/convolution/RealFFT.h"

namespace Velkaro::dsp
{

RealFFT::RealFFT(std::size_t length) : mPlan(length) {}

void RealFFT::Resize(std::size_t length)
{
    if (length == mPlan.GetLength())
        return;
    mPlan = Platform::RealFftPlan(length);
}

} // namespace Velkaro::dsp
