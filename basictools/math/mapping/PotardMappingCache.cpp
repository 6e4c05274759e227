#include "basictools/math/mapping/PotardMappingCache.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/BipolarExpPotardMapping.h"
#include "basictools/math/mapping/BipolarPolynomialPotardMapping.h"
#include "basictools/math/mapping/BipolarVariableCenterInvPowPotardMapping.h"
#include "basictools/math/mapping/EnveloppeTimeMapping.h"
#include "basictools/math/mapping/ExponentialPotardMapping.h"
#include "basictools/math/mapping/HarmonicMapping.h"
#include "basictools/math/mapping/InvPolynomialPotardMapping.h"
#include "basictools/math/mapping/InversePotardMapping.h"
#include "basictools/math/mapping/LinearPotardMapping.h"
#include "basictools/math/mapping/MixerTimeMapping.h"
#include "basictools/math/mapping/PiecewiseLinearPotardMapping.h"
#include "basictools/math/mapping/PolynomialPotardMapping.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/math/mapping/ReversePotardMapping.h"
#include "basictools/math/mapping/SemiToneToFreqMapping.h"
#include "basictools/math/mapping/VuMeterMapping.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>

namespace Velkaro::MappingTools
{

namespace
{

// The fixed curve of type 8, both in single precision: k is 1 / (e^a - 1) rounded.
constexpr float kFixedExponentialCurve = 4.4294891357421875f;
constexpr float kFixedExponentialScale = 0.012064392678439617f;

// The curve of the type table for (type, p, q); nullptr for an unknown type.
std::unique_ptr<const IPotardMapping> CreateMapping(uint32_t type, float p, float q)
{
    switch (type)
    {
    case PotardMappingType::Identity:
    case PotardMappingType::Linear:
        return std::make_unique<LinearPotardMapping>();
    case PotardMappingType::Polynomial:
        return std::make_unique<PolynomialPotardMapping>(p);
    case PotardMappingType::InvPolynomial:
        return std::make_unique<InvPolynomialPotardMapping>(p);
    case PotardMappingType::Exponential:
        return std::make_unique<ExponentialPotardMapping>(p);
    case PotardMappingType::BipolarExp:
        return std::make_unique<BipolarExpPotardMapping>(p);
    case PotardMappingType::BipolarPolynomial:
        return std::make_unique<BipolarPolynomialPotardMapping>(p);
    case PotardMappingType::BipolarVariableCenterInvPow:
        return std::make_unique<BipolarVariableCenterInvPowPotardMapping>(p, q);
    case PotardMappingType::FixedExponential:
        return std::make_unique<ExponentialPotardMapping>(kFixedExponentialCurve, kFixedExponentialScale);
    case PotardMappingType::EnveloppeTime:
        return std::make_unique<EnveloppeTimeMapping>();
    case PotardMappingType::MixerTime:
        return std::make_unique<MixerTimeMapping>();
    case PotardMappingType::VuMeter:
        return std::make_unique<VuMeterMapping>();
    case PotardMappingType::Harmonic:
        return std::make_unique<HarmonicMapping>(p);
    case PotardMappingType::Reverse:
        return std::make_unique<ReversePotardMapping>();
    case PotardMappingType::PiecewiseLinear:
        return std::make_unique<PiecewiseLinearPotardMapping>(p);
    case PotardMappingType::Inverse:
        return std::make_unique<InversePotardMapping>(p, q);
    case PotardMappingType::SemiToneToFreq:
        return std::make_unique<SemiToneToFreqMapping>(p, q);
    default:
        return nullptr;
    }
}

// The curves check their own shape values; this catches what those checks
// cannot see alone, such as a steep negative exponential curve whose Unmap
// reaches log(0) at the top of the knob. A parameter whose curve gave an
// infinity or a NaN would carry it into the audio path.
void CheckFiniteOnUnitRange(const IPotardMapping& mapping)
{
    constexpr int kProbeCount = 8;
    for (int i = 0; i <= kProbeCount; ++i)
    {
        const float x = static_cast<float>(i) / kProbeCount;
        const float y = mapping.Map(x);
        if (!std::isfinite(y) || !std::isfinite(mapping.Unmap(y)))
            ThrowCException("Potard Mapping shape gives infinite or NaN values.");
    }
}

std::size_t HashFloat(float value) noexcept
{
    // The hash must agree with KeyEqual: 0 and -0 are one key, all NaNs are one key.
    if (value == 0.0f)
        value = 0.0f;
    else if (std::isnan(value))
        value = std::numeric_limits<float>::quiet_NaN();
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return std::hash<uint32_t>{}(bits);
}

bool SameShapeValue(float a, float b) noexcept
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

std::size_t PotardMappingCache::KeyHash::operator()(const Key& key) const noexcept
{
    std::size_t hash = std::hash<uint32_t>{}(key.mType);
    hash = hash * 1000003u ^ HashFloat(key.mP);
    hash = hash * 1000003u ^ HashFloat(key.mQ);
    return hash;
}

bool PotardMappingCache::KeyEqual::operator()(const Key& a, const Key& b) const noexcept
{
    return a.mType == b.mType && SameShapeValue(a.mP, b.mP) && SameShapeValue(a.mQ, b.mQ);
}

PotardMappingCache::PotardMappingCache()
{
    mMappings.max_load_factor(1.0f);
}

PotardMappingCache& PotardMappingCache::GetInstance()
{
    // Never destroyed: see the class comment. Thread-safe one-time creation.
    static PotardMappingCache* const instance = new PotardMappingCache();
    return *instance;
}

const IPotardMapping* PotardMappingCache::GetMapping(uint32_t type, float p, float q)
{
    const Key key{type, p, q};
    {
        std::shared_lock lock(mMutex);
        const auto found = mMappings.find(key);
        if (found != mMappings.end())
            return found->second.get();
    }

    std::unique_lock lock(mMutex);
    // Another thread may have built the same curve while we waited.
    const auto found = mMappings.find(key);
    if (found != mMappings.end())
        return found->second.get();

    std::unique_ptr<const IPotardMapping> mapping = CreateMapping(type, p, q);
    if (!mapping)
        ThrowCException("Potard Mapping not found.");
    CheckFiniteOnUnitRange(*mapping);
    const IPotardMapping* result = mapping.get();
    mMappings.emplace(key, std::move(mapping));
    return result;
}

std::size_t PotardMappingCache::GetSize() const
{
    std::shared_lock lock(mMutex);
    return mMappings.size();
}

} // namespace Velkaro::MappingTools
