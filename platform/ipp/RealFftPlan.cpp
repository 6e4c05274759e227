#include "platform/ipp/RealFftPlan.h"

#include <fftw3.h>

#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/ipp/VectorOps.h"

namespace Velkaro::Platform
{
namespace
{

// FFTW's planner and plan destruction share global state and are not thread
// safe; executing an existing plan on new arrays is. Every plan of the process
// is made and destroyed under this one lock.
std::mutex& PlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

fftwf_plan AsPlan(void* plan) noexcept
{
    return static_cast<fftwf_plan>(plan);
}

fftwf_complex* AsComplex(float* data) noexcept
{
    return reinterpret_cast<fftwf_complex*>(data);
}

// The new-array execute functions require the same SIMD alignment as the
// arrays the plan was made with (ours are 64-byte aligned).
bool HasPlannedAlignment(const float* data) noexcept
{
    return fftwf_alignment_of(const_cast<float*>(data)) == 0;
}

} // namespace

RealFftPlan::RealFftPlan(std::size_t length)
{
    if (length == 0)
        return;
    if (length < 2 || (length & (length - 1)) != 0)
        throw std::invalid_argument("RealFftPlan: length " + std::to_string(length) +
                                    " is not a power of two of at least 2");
    if (length > (std::size_t(1) << 30))
        throw std::invalid_argument("RealFftPlan: length " + std::to_string(length) + " is too large");

    mScratchA = MakeAlignedFloats(length + 2);
    mScratchB = MakeAlignedFloats(length + 2);
    mLength = length;

    const int n = static_cast<int>(length);
    float* a = mScratchA.get();
    float* b = mScratchB.get();
    // FFTW_ESTIMATE: no measurement, so set-up is fast and the chosen
    // algorithm (and thus every rounding) is the same on every run. The r2c
    // plan keeps its input (FFTW's default for it); the c2r plan may destroy
    // its input, which every inverse below allows for.
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        mForwardPlan = fftwf_plan_dft_r2c_1d(n, a, AsComplex(b), FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
        mInversePlan = fftwf_plan_dft_c2r_1d(n, AsComplex(a), b, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    if (!mForwardPlan || !mInversePlan)
    {
        Release();
        throw std::bad_alloc();
    }
}

RealFftPlan::~RealFftPlan()
{
    Release();
}

RealFftPlan::RealFftPlan(RealFftPlan&& other) noexcept
    : mLength(std::exchange(other.mLength, 0)), mForwardPlan(std::exchange(other.mForwardPlan, nullptr)),
      mInversePlan(std::exchange(other.mInversePlan, nullptr)), mScratchA(std::move(other.mScratchA)),
      mScratchB(std::move(other.mScratchB))
{
}

RealFftPlan& RealFftPlan::operator=(RealFftPlan&& other) noexcept
{
    if (this != &other)
    {
        Release();
        mLength = std::exchange(other.mLength, 0);
        mForwardPlan = std::exchange(other.mForwardPlan, nullptr);
        mInversePlan = std::exchange(other.mInversePlan, nullptr);
        mScratchA = std::move(other.mScratchA);
        mScratchB = std::move(other.mScratchB);
    }
    return *this;
}

void RealFftPlan::Release() noexcept
{
    if (mForwardPlan || mInversePlan)
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        if (mForwardPlan)
            fftwf_destroy_plan(AsPlan(mForwardPlan));
        if (mInversePlan)
            fftwf_destroy_plan(AsPlan(mInversePlan));
    }
    mForwardPlan = nullptr;
    mInversePlan = nullptr;
    mScratchA.reset();
    mScratchB.reset();
    mLength = 0;
}

void RealFftPlan::Forward(const float* input, float* spectrum) noexcept
{
    if (mLength == 0)
        return;
    float* in = const_cast<float*>(input); // the plan preserves its input
    if (!HasPlannedAlignment(in))
    {
        CopyFloats(input, mScratchA.get(), mLength);
        in = mScratchA.get();
    }
    if (HasPlannedAlignment(spectrum))
    {
        fftwf_execute_dft_r2c(AsPlan(mForwardPlan), in, AsComplex(spectrum));
    }
    else
    {
        fftwf_execute_dft_r2c(AsPlan(mForwardPlan), in, AsComplex(mScratchB.get()));
        CopyFloats(mScratchB.get(), spectrum, mLength + 2);
    }
}

void RealFftPlan::ForwardInPlace(float* data) noexcept
{
    if (mLength == 0)
        return;
    float* in = data;
    if (!HasPlannedAlignment(data))
    {
        CopyFloats(data, mScratchA.get(), mLength);
        in = mScratchA.get();
    }
    fftwf_execute_dft_r2c(AsPlan(mForwardPlan), in, AsComplex(mScratchB.get()));
    CopyFloats(mScratchB.get(), data, mLength + 2);
}

void RealFftPlan::Inverse(const float* spectrum, float* output) noexcept
{
    if (mLength == 0)
        return;
    const float scale = 1.0f / static_cast<float>(mLength);
    // Work on a copy: the transform overwrites its input, and the caller's
    // spectrum must survive.
    float* copy = mScratchA.get();
    CopyFloats(spectrum, copy, mLength + 2);
    if (HasPlannedAlignment(output))
    {
        fftwf_execute_dft_c2r(AsPlan(mInversePlan), AsComplex(copy), output);
        ScaleFloats(output, scale, output, mLength);
    }
    else
    {
        fftwf_execute_dft_c2r(AsPlan(mInversePlan), AsComplex(copy), mScratchB.get());
        ScaleFloats(mScratchB.get(), scale, output, mLength);
    }
}

void RealFftPlan::InverseInPlace(float* data) noexcept
{
    if (mLength == 0)
        return;
    // The caller's spectrum is about to be overwritten anyway, so the
    // transform may consume it directly when its alignment allows.
    float* in = data;
    if (!HasPlannedAlignment(data))
    {
        CopyFloats(data, mScratchA.get(), mLength + 2);
        in = mScratchA.get();
    }
    fftwf_execute_dft_c2r(AsPlan(mInversePlan), AsComplex(in), mScratchB.get());
    ScaleFloats(mScratchB.get(), 1.0f / static_cast<float>(mLength), data, mLength);
}

} // namespace Velkaro::Platform
