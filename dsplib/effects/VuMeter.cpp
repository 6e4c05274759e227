#include "dsplib/effects/VuMeter.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/effects/common/DenormalFlush.h"
#include "dsplib/effects/common/PlainClamp.h"
#include "dsplib/generators/PlainIndex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

namespace Velkaro::dsp
{

namespace
{

constexpr float kRateToK = 0.13028835f;     // 1 / (pi x 2.4431 Hz): K = fs / (pi x fc)
constexpr float kMeanSquareFloor = 1e-14f;  // -140 dB: the log never sees 0
constexpr float kSineOffsetDb = 3.0103f;    // 10 log10 2: a full-scale sine reads 0 dB
constexpr float kDefaultReference = -18.0f; // dB, until "Calibration" is applied

std::vector<std::string> VuMeterParameterNames()
{
    return {"Calibration", "Output"};
}

bool IsSilentBlock(const float* in, uint32_t frames) noexcept
{
    // The bits without the sign, so that -0 counts as silence too and the
    // scan needs no float compare.
    uint32_t bits = 0;
    for (uint32_t i = 0; i < frames; ++i)
        bits |= std::bit_cast<uint32_t>(in[i]) << 1;
    return bits == 0;
}

} // namespace

VuMeter::VuMeter(std::vector<float> calibrationTable)
    : UnitModule("VuMeter", 1, 0, VuMeterParameterNames()), mCalibration(std::move(calibrationTable)),
      mReference(kDefaultReference), mFloorDb(10.0f * std::log10(kMeanSquareFloor))
{
    const uint32_t entries = mCalibration.empty() ? 1u : static_cast<uint32_t>(mCalibration.size());
    SetParameterDiscrete(kCalibration, entries, 0.0f, 1.0f);
    SetParameterMapping(kOutput, MappingTools::PotardMappingType::Linear, false, kLowestReading,
                        kHighestReading);
    MarkParameterChanged(kCalibration);
    MarkParameterChanged(kOutput);
}

VuMeter::~VuMeter() = default;

void VuMeter::SetSampleRateImpl(float rate)
{
    const float k = rate * kRateToK;
    mB0 = 1.0f / (1.0f + k);
    mB1 = mB0;
    mA1 = (1.0f - k) / (1.0f + k);
}

void VuMeter::ResetImpl(bool) noexcept
{
    mState = 0.0f;
}

bool VuMeter::Prepare(ProcessBlock&) noexcept
{
    if (IsParameterChanged(kCalibration) && !mCalibration.empty())
    {
        // The plain value can be set to anything: it is held to the table.
        const int32_t last = static_cast<int32_t>(mCalibration.size()) - 1;
        mReference = mCalibration[static_cast<size_t>(PlainToIndex(GetParamValue(kCalibration), last))];
    }
    return true;
}

bool VuMeter::ProcessImpl(ProcessBlock& block) noexcept
{
    const float* in = block.mInputs != nullptr && block.mNumInputs > 0 ? block.mInputs[0] : nullptr;
    float y = 0.0f;
    // A resting meter fed silence stays at rest (the integrator holds 0 and
    // so does the reading): silent zones skip the serial loop.
    if (in != nullptr && !(mState == 0.0f && IsSilentBlock(in, block.mNumFrames)))
    {
        for (uint32_t i = 0; i < block.mNumFrames; ++i)
        {
            const float q = in[i] * in[i];
            y = mB0 * q + mState;
            mState = FlushTiny(mB1 * q - mA1 * y);
        }
        // An infinite or NaN input would otherwise stick in the integrator
        // and the meter would never read again.
        if (!std::isfinite(mState) || !std::isfinite(y))
        {
            mState = 0.0f;
            y = 0.0f;
        }
    }
    const float power = y > kMeanSquareFloor ? 10.0f * std::log10(y) : mFloorDb;
    const float db = power + kSineOffsetDb - mReference;
    GetParameterRecord(kOutput).SetPlainValue(ClampPlain(db, kLowestReading, kHighestReading));
    return true;
}

} // namespace Velkaro::dsp
