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
// arrays the plan was made with (all of ours are 64-byte aligned).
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
        throw std::invalid_argument("RealFftPlan: length " + std::to_string(length) + " is not a power of two of at least 2");
    if (length > (std::size_t(1) << 30))
        throw std::invalid_argument("RealFftPlan: length " + std::to_string(length) + " is too large");

    mScratchA = MakeAlignedFloats(length + 2);
    mScratchB = MakeAlignedFloats(length + 2);
    mLength = length;

    const int n = static_cast<int>(length);
    float* a = mScratchA.get();
    float* b = mScratchB.get();
    // FFTW_ESTIMATE: no measurement, so set-up is fast and the chosen
    // algorithm (and thus every rounding) is the same on every run.
    // FFTW_DESTROY_INPUT is the c2r default; it is spelled out because the
    // inverse copies its input for that reason.
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        mForwardOutOfPlace = fftwf_plan_dft_r2c_1d(n, a, AsComplex(b), FFTW_ESTIMATE);
        mForwardInPlace = fftwf_plan_dft_r2c_1d(n, a, AsComplex(a), FFTW_ESTIMATE);
        mInverseOutOfPlace = fftwf_plan_dft_c2r_1d(n, AsComplex(a), b, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        mInverseInPlace = fftwf_plan_dft_c2r_1d(n, AsComplex(a), a, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    if (!mForwardOutOfPlace || !mForwardInPlace || !mInverseOutOfPlace || !mInverseInPlace)
    {
        Release();
        throw std::bad_alloc();
    }
    // Planning may have scribbled over the scratch arrays.
    ZeroFloats(a, length + 2);
    ZeroFloats(b, length + 2);
}

RealFftPlan::~RealFftPlan()
{
    Release();
}

RealFftPlan::RealFftPlan(RealFftPlan&& other) noexcept
    : mLength(std::exchange(other.mLength, 0)),
      mForwardOutOfPlace(std::exchange(other.mForwardOutOfPlace, nullptr)),
      mForwardInPlace(std::exchange(other.mForwardInPlace, nullptr)),
      mInverseOutOfPlace(std::exchange(other.mInverseOutOfPlace, nullptr)),
      mInverseInPlace(std::exchange(other.mInverseInPlace, nullptr)),
      mScratchA(std::move(other.mScratchA)),
      mScratchB(std::move(other.mScratchB))
{
}

RealFftPlan& RealFftPlan::operator=(RealFftPlan&& other) noexcept
{
    if (this != &other)
    {
        Release();
        mLength = std::exchange(other.mLength, 0);
        mForwardOutOfPlace = std::exchange(other.mForwardOutOfPlace, nullptr);
        mForwardInPlace = std::exchange(other.mForwardInPlace, nullptr);
        mInverseOutOfPlace = std::exchange(other.mInverseOutOfPlace, nullptr);
        mInverseInPlace = std::exchange(other.mInverseInPlace, nullptr);
        mScratchA = std::move(other.mScratchA);
        mScratchB = std::move(other.mScratchB);
    }
    return *this;
}

void RealFftPlan::Release() noexcept
{
    if (mForwardOutOfPlace || mForwardInPlace || mInverseOutOfPlace || mInverseInPlace)
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        for (void** plan : {&mForwardOutOfPlace, &mForwardInPlace, &mInverseOutOfPlace, &mInverseInPlace})
        {
            if (*plan)
                fftwf_destroy_plan(AsPlan(*plan));
            *plan = nullptr;
        }
    }
    mScratchA.reset();
    mScratchB.reset();
    mLength = 0;
}

void RealFftPlan::Forward(const float* input, float* spectrum) noexcept
{
    if (mLength == 0)
        return;
    // The r2c transform leaves its input alone (FFTW_PRESERVE_INPUT is the r2c
    // default for one-dimensional plans), so an aligned input is used directly.
    float* in = const_cast<float*>(input);
    if (!HasPlannedAlignment(in))
    {
        CopyFloats(input, mScratchA.get(), mLength);
        in = mScratchA.get();
    }
    if (HasPlannedAlignment(spectrum))
    {
        fftwf_execute_dft_r2c(AsPlan(mForwardOutOfPlace), in, AsComplex(spectrum));
    }
    else
    {
        fftwf_execute_dft_r2c(AsPlan(mForwardOutOfPlace), in, AsComplex(mScratchB.get()));
        CopyFloats(mScratchB.get(), spectrum, mLength + 2);
    }
}

void RealFftPlan::ForwardInPlace(float* data) noexcept
{
    if (mLength == 0)
        return;
    if (HasPlannedAlignment(data))
    {
        fftwf_execute_dft_r2c(AsPlan(mForwardInPlace), data, AsComplex(data));
        return;
    }
    float* scratch = mScratchA.get();
    CopyFloats(data, scratch, mLength);
    fftwf_execute_dft_r2c(AsPlan(mForwardInPlace), scratch, AsComplex(scratch));
    CopyFloats(scratch, data, mLength + 2);
}

void RealFftPlan::Inverse(const float* spectrum, float* output) noexcept
{
    if (mLength == 0)
        return;
    // c2r overwrites its input: work on a copy so the caller's spectrum stays.
    float* copy = mScratchA.get();
    CopyFloats(spectrum, copy, mLength + 2);
    if (HasPlannedAlignment(output))
    {
        fftwf_execute_dft_c2r(AsPlan(mInverseOutOfPlace), AsComplex(copy), output);
    }
    else
    {
        fftwf_execute_dft_c2r(AsPlan(mInverseOutOfPlace), AsComplex(copy), mScratchB.get());
        CopyFloats(mScratchB.get(), output, mLength);
    }
    ScaleFloats(output, 1.0f / static_cast<float>(mLength), mLength);
}

void RealFftPlan::InverseInPlace(float* data) noexcept
{
    if (mLength == 0)
        return;
    if (HasPlannedAlignment(data))
    {
        fftwf_execute_dft_c2r(AsPlan(mInverseInPlace), AsComplex(data), data);
    }
    else
    {
        float* scratch = mScratchA.get();
        CopyFloats(data, scratch, mLength + 2);
        fftwf_execute_dft_c2r(AsPlan(mInverseInPlace), AsComplex(scratch), scratch);
        CopyFloats(scratch, data, mLength);
    }
    ScaleFloats(data, 1.0f / static_cast<float>(mLength), mLength);
}

} // namespace Velkaro::Platform
