// Knob-value curves through the parameter set-up. Input: type (byte), steps
// (byte), range min and max (raw floats), shape p (the top 12 bits of a
// float: every exponent, NaN and the infinities, 3 bits of mantissa), shape q
// (a byte into a table, for the three types that read it), then knob
// positions as raw floats. Oracles: a refused shape leaves the record's curve
// and flag as they were; an accepted curve maps every position in 0..1 to a
// finite value, and MapBlock maps every position, at any alignment, within
// 1e-5 of Map (relative for plain values). p and q are coarse on purpose: the process-wide curve
// cache keeps every curve ever built, so its key space must stay small for a
// long run. Allocation cap and time bound: -rss_limit_mb=2048
// -malloc_limit_mb=512 -timeout=300.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "basictools/Exception.h"
#include "basictools/math/mapping/ParamMapping.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{

using namespace Velkaro::MappingTools;

class MappingInput
{
public:
    MappingInput(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    std::uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    float Float()
    {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = (bits << 8) | Byte();
        return std::bit_cast<float>(bits);
    }
    float CoarseFloat()
    {
        const std::uint32_t high = (static_cast<std::uint32_t>(Byte()) << 8) | Byte();
        return std::bit_cast<float>((high & 0xFFF0u) << 16);
    }
    bool AtEnd() const { return mPos >= mSize; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
};

// Centres, range ends and step counts the q-reading curves are given.
constexpr float kShapeQ[] = {0.0f,  0.001f, 0.1f,    0.3f,     0.5f,  0.7f,  0.999f, 1.0f,   2.0f,  12.0f,
                             25.0f, 89.0f,  1501.0f, 20000.0f, -1.0f, -2.0f, -0.5f,  1e-30f, 1e30f, 3e38f};

bool UsesQ(std::uint32_t type)
{
    return type == PotardMappingType::BipolarVariableCenterInvPow || type == PotardMappingType::Inverse ||
           type == PotardMappingType::SemiToneToFreq;
}

bool NearlySame(float expected, float actual)
{
    if (std::isnan(expected) || std::isnan(actual))
        return std::isnan(expected) && std::isnan(actual);
    if (expected == actual)
        return true;
    // Shape values span 0..1, so 1e-5 of that range (or 1e-5 of a plain
    // value) is the bound: it holds where the four-wide exp meets the
    // cancellation near the ends of a steep bipolar curve (a few 1e-6 there)
    // and still catches a curve that turns into steps.
    return std::fabs(expected - actual) <= 1e-5f * std::max(1.0f, std::fabs(expected));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MappingInput input(data, size);
    const std::uint32_t type = input.Byte() % (PotardMappingType::Count + 1);
    const int32_t steps = static_cast<int32_t>(input.Byte()) - 1;
    const float min = input.Float();
    const float max = input.Float();
    const float p = input.CoarseFloat();
    const std::uint8_t qIndex = input.Byte();
    const float q = UsesQ(type) ? kShapeQ[qIndex % std::size(kShapeQ)] : 0.5f;

    ParamMapping record;
    PotardMappingUtils::SetupMapping(record, PotardMappingType::Linear, -1, 0.0f, 1.0f, 1.0f, 0.5f);
    record.mInverted = true;
    const IPotardMapping* before = record.mMapping;
    try
    {
        PotardMappingUtils::SetupMapping(record, type, steps, min, max, p, q);
    }
    catch (const Velkaro::CException&)
    {
        FUZZ_EXPECT(record.mMapping == before && record.mInverted,
                    "a refused shape changed the record's curve");
        return 0;
    }
    const IPotardMapping* curve = record.mMapping;
    FUZZ_EXPECT(curve != nullptr, "an accepted shape gave no curve");

    std::vector<float> positions;
    for (int i = 0; i <= 64; ++i)
        positions.push_back(static_cast<float>(i) / 64.0f);
    while (!input.AtEnd() && positions.size() < 1024)
        positions.push_back(input.Float());

    for (float x : positions)
        if (x >= 0.0f && x <= 1.0f)
            FUZZ_EXPECT(std::isfinite(curve->Map(x)), "type " + std::to_string(type) + " p " +
                                                          std::to_string(p) + " q " + std::to_string(q) +
                                                          " maps " + std::to_string(x) + " to " +
                                                          std::to_string(curve->Map(x)));

    for (std::size_t offset = 0; offset < 4; ++offset)
    {
        std::vector<float> block(offset, 0.0f);
        block.insert(block.end(), positions.begin(), positions.end());
        curve->MapBlock(block.data() + offset, static_cast<uint32_t>(positions.size()));
        for (std::size_t i = 0; i < positions.size(); ++i)
        {
            const float expected = curve->Map(positions[i]);
            FUZZ_EXPECT(NearlySame(expected, block[offset + i]),
                        "type " + std::to_string(type) + " p " + std::to_string(p) + " q " +
                            std::to_string(q) + ": MapBlock gives " + std::to_string(block[offset + i]) +
                            " for " + std::to_string(positions[i]) + ", Map " + std::to_string(expected));
        }
    }
    return 0;
}
