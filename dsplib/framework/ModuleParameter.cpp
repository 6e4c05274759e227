/*
 * Converts parameter values between normalised and plain form. The name, kind, curve, range and
 * steps behind a conversion sit in a constant shape that equal records can share, while a record
 * itself holds its two values and a state telling which of them is stale. Set-up calls copy the
 * shape, change the copy and pass it through Shared, which asks the thread's active ShapeRounds or
 * else the process-wide pool; all but a new name then restart the values at normalised 0.
 * Modulation is added in normalised terms, clamped and only then converted.
 */
#include "dsplib/framework/ModuleParameter.h"

#include "basictools/SharedValuePool.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "dsplib/framework/ProcessBlock.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace Velkaro::dsp
{

namespace
{

// NaN counts as 0, so a bad value never reaches a curve or a table index.
float ClampUnit(float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// Made once: every record starts from it, and the curve it points to lives
// as long as the process.
const MappingTools::ParamMapping& DefaultMapping()
{
    static const MappingTools::ParamMapping mapping = []
    {
        MappingTools::ParamMapping made;
        MappingTools::PotardMappingUtils::SetupMapping(made, MappingTools::PotardMappingType::Linear, -1,
                                                       0.0f, 1.0f, 1.0f, 0.5f);
        return made;
    }();
    return mapping;
}

// Shapes are compared and hashed by bit pattern, so a NaN equals itself, 0.0f and -0.0f stay
// apart, and equality and hash agree on what is the same.
std::uint32_t Bits(float value) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void MixInto(std::size_t& hash, std::size_t value) noexcept
{
    // The running hash is shifted into itself, so the order of the mixed values matters: ranges 0
    // to 1 and 1 to 0 do not simply cancel out to the same hash.
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
}

using ShapePool = SharedValuePool<ModuleParameter::Shape, ModuleParameter::Shape::Hash,
                                  std::equal_to<ModuleParameter::Shape>>;

// The rounds records of this thread are made in now, if any.
thread_local ModuleParameter::ShapeRounds* tRounds = nullptr;

std::shared_ptr<const ModuleParameter::Shape> Shared(ModuleParameter::Shape shape)
{
    if (tRounds != nullptr)
        return tRounds->Share(std::move(shape));
    return ShapePool::Process().Share(std::move(shape));
}

ModuleParameter::Shape DefaultShape(std::string name)
{
    ModuleParameter::Shape shape;
    shape.mMapping = DefaultMapping();
    shape.mName = std::move(name);
    return shape;
}

// The shape of a record made without a name, which a module's list of
// records starts from before it is filled: one for the process, outside the
// pool and never freed, so that making such a record takes no look-up.
const std::shared_ptr<const ModuleParameter::Shape>& UnnamedShape()
{
    // A record made with an explicit empty name goes through Shared instead, so equal shapes can
    // live at two addresses. Compare contents, not pointers.
    static const auto* const shape = new std::shared_ptr<const ModuleParameter::Shape>(
        std::make_shared<const ModuleParameter::Shape>(DefaultShape({})));
    return *shape;
}

} // namespace

// Curves are compared by address: two shapes are equal only if they point to the same curve
// object, however alike two curves may be.
bool ModuleParameter::Shape::operator==(const Shape& other) const noexcept
{
    const MappingTools::ParamMapping& a = mMapping;
    const MappingTools::ParamMapping& b = other.mMapping;
    return Bits(a.mMin) == Bits(b.mMin) && Bits(a.mMax) == Bits(b.mMax) && a.mSteps == b.mSteps &&
           a.mFineSteps == b.mFineSteps && a.mMapping == b.mMapping && a.mInverted == b.mInverted &&
           mKind == other.mKind && mInverted == other.mInverted &&
           Bits(mStepCount) == Bits(other.mStepCount) && Bits(mStep) == Bits(other.mStep) &&
           Bits(mLow) == Bits(other.mLow) && Bits(mHigh) == Bits(other.mHigh) && mName == other.mName;
}

// Each field mixed in here is also compared by operator==, so equal shapes hash alike. The fields
// left out, such as the inversions, can only cause collisions, which operator== settles. A field
// that equality ignores must not be added.
std::size_t ModuleParameter::Shape::Hash::operator()(const Shape& shape) const noexcept
{
    std::size_t hash = std::hash<std::string>{}(shape.mName);
    MixInto(hash, shape.mKind);
    MixInto(hash, std::hash<const void*>{}(shape.mMapping.mMapping));
    MixInto(hash, Bits(shape.mMapping.mMin));
    MixInto(hash, Bits(shape.mMapping.mMax));
    MixInto(hash, Bits(shape.mLow));
    MixInto(hash, Bits(shape.mHigh));
    MixInto(hash, Bits(shape.mStepCount));
    MixInto(hash, Bits(shape.mStep));
    return hash;
}

std::size_t ModuleParameter::SharedShapeCount()
{
    return ShapePool::Process().LiveCount();
}

// Scopes nest: the previous rounds object is remembered here and put back by the destructor. Since
// the pointer is per thread, an object must end on the thread it began on, innermost first.
ModuleParameter::ShapeRounds::ShapeRounds() : mOuter(tRounds)
{
    tRounds = this;
}

ModuleParameter::ShapeRounds::~ShapeRounds()
{
    tRounds = mOuter;
}

// Round 0 collects the shapes in the order the records are made; later rounds walk that list again
// from its start.
void ModuleParameter::ShapeRounds::StartRound(std::size_t round) noexcept
{
    mFirstRound = round == 0;
    mNext = 0;
}

std::shared_ptr<const ModuleParameter::Shape> ModuleParameter::ShapeRounds::Share(Shape shape)
{
    if (mFirstRound)
    {
        // The list holds its own references, so the shapes of the first round stay alive while
        // later rounds compare with them.
        mFirst.push_back(ShapePool::Process().Share(std::move(shape)));
        return mFirst.back();
    }
    // A record made out of step asks the pool; the next keeps its place.
    const std::size_t place = mNext++;
    // The contents are checked before the stored shape is reused, so position is only a hint. If
    // round 0 made A, B, C and this round makes A, X, C, then X goes to the pool and C still
    // matches at place 2.
    if (place < mFirst.size() && *mFirst[place] == shape)
        return mFirst[place];
    return ShapePool::Process().Share(std::move(shape));
}

ModuleParameter::ModuleParameter() : mShape(UnnamedShape()) {}

ModuleParameter::ModuleParameter(std::string name) : mShape(Shared(DefaultShape(std::move(name)))) {}

// The whole shape is made before it is shared: one look-up in the pool.
ModuleParameter::ModuleParameter(std::string name, uint32_t kind, bool inverted, float min, float max,
                                 float shapeA, float shapeB)
    : mShape(Shared(Mapped(DefaultShape(std::move(name)), kind, inverted, min, max, shapeA, shapeB)))
{
    RestartValues();
}

ModuleParameter::ModuleParameter(std::string name, uint32_t count, float start, float step)
    : mShape(Shared(Discrete(DefaultShape(std::move(name)), count, start, step)))
{
    // For either sign of the step, normalised 0 gives the start argument: count 3, start 5, step
    // -2 covers 1 to 5 and begins at 5.
    RestartValues();
}

void ModuleParameter::SetNormalizedValue(float normalized) noexcept
{
    // Stored as given, without clamping; the conversion to plain is put off, so several sets in a
    // row cost no curve evaluation.
    mNormalized = normalized;
    mState = kStatePlainStale;
}

void ModuleParameter::SetPlainValue(float plain) noexcept
{
    mPlain = plain;
    mState = kStateNormalizedStale;
}

bool ModuleParameter::UpdateNormalizedValue(float normalized) noexcept
{
    // Compared before the write, which would otherwise hide the change. A NaN differs from
    // everything and so counts as a change each time.
    const bool changed = normalized != GetNormalizedValue();
    SetNormalizedValue(normalized);
    return changed;
}

bool ModuleParameter::UpdatePlainValue(float plain) noexcept
{
    // False does not mean nothing moved. With four values 0 to 3, normalised 0.3 reads as plain 1;
    // setting plain 1 reports no change, yet the normalised value goes stale and PlainToNormalized
    // turns 1 into 1/3.
    const bool changed = plain != GetPlainValue();
    SetPlainValue(plain);
    return changed;
}

float ModuleParameter::DiscreteToPlain(float normalized) const noexcept
{
    // Value k for n in [k/count, (k+1)/count); n = 1 and above select the far
    // end. Below 0 (or NaN) selects the near end instead of running off the
    // range, which a table lookup by the plain value would not survive.
    const Shape& shape = *mShape;
    // With count 4, step 2 and range 10 to 16, 0.6 gives floor(2.4) = 2 steps, an offset of 4 and
    // plain 14; with step -2 it counts down from 16 to 12.
    float offset = std::fabs(shape.mStep) * std::floor(normalized * shape.mStepCount);
    const float span = shape.mHigh - shape.mLow;
    // At normalised 1 the same example yields floor(4) = 4 steps, an offset of 8, which is cut to
    // the span of 6 and lands on 16.
    offset = offset > 0.0f ? (offset < span ? offset : span) : 0.0f;
    return shape.mStep >= 0.0f ? shape.mLow + offset : shape.mHigh - offset;
}

float ModuleParameter::MappedToPlain(float normalized) const noexcept
{
    const Shape& shape = *mShape;
    const MappingTools::ParamMapping& mapping = shape.mMapping;
    // Inversion comes before the curve, so an inverted 0.25 enters it as 0.75. PlainToNormalized
    // undoes it after Unmap; the two orders must stay mirrored.
    const float n = ClampUnit(shape.mInverted ? 1.0f - normalized : normalized);
    const MappingTools::IPotardMapping* curve = mapping.mMapping;
    if (curve == nullptr)
        return mapping.mMin + (mapping.mMax - mapping.mMin) * n;
    const float y = curve->Map(n);
    // A curve that returns plain values has already applied the range; scaling its result again
    // would apply it twice.
    return curve->ReturnsPlainValues() ? y : mapping.mMin + (mapping.mMax - mapping.mMin) * y;
}

float ModuleParameter::NormalizedToPlain(float normalized) const noexcept
{
    switch (mShape->mKind)
    {
    case kIdentity:
        return normalized;
    case kDiscrete:
        return DiscreteToPlain(normalized);
    // Every mapping kind, the explicit one included, is handled here. Only the identity kind
    // passes values through unclamped.
    default:
        return MappedToPlain(normalized);
    }
}

float ModuleParameter::PlainToNormalized(float plain) const noexcept
{
    const Shape& shape = *mShape;
    if (shape.mKind == kIdentity)
        return plain;
    if (shape.mKind == kDiscrete)
    {
        const float span = shape.mHigh - shape.mLow;
        // A one-value range has nothing to choose: it sits at 0.
        if (span == 0.0f)
            return 0.0f;
        // Value k becomes k / (count - 1), which DiscreteToPlain maps back to k: of four values 0
        // to 3, plain 1 gives 1/3, and floor(1/3 x 4) is 1 again.
        return shape.mStep < 0.0f ? (shape.mHigh - plain) / span : (plain - shape.mLow) / span;
    }
    const MappingTools::IPotardMapping* curve = shape.mMapping.mMapping;
    float x = plain;
    if (curve == nullptr || !curve->ReturnsPlainValues())
    {
        const float min = shape.mMapping.mMin;
        const float max = shape.mMapping.mMax;
        // The range may run downwards, so the clamp needs its ends sorted while the division keeps
        // their direction: min 10, max 0 and plain 8 give (8 - 10) / (0 - 10) = 0.2.
        const float lower = min < max ? min : max;
        const float upper = min < max ? max : min;
        x = x > lower ? (x < upper ? x : upper) : lower;
        x = max == min ? 0.0f : (x - min) / (max - min);
    }
    float n = curve == nullptr ? x : curve->Unmap(x);
    if (shape.mInverted)
        n = 1.0f - n;
    return ClampUnit(n);
}

// Must give the same results as NormalizedToPlain for each value. dst may be the same buffer as
// src, as in GetModulatedValueBlock, because each element is read before its own place is written.
void ModuleParameter::NormalizedBlockToPlain(float* dst, const float* src, uint32_t count) const noexcept
{
    const Shape& shape = *mShape;
    switch (shape.mKind)
    {
    case kIdentity:
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = src[i];
        return;
    case kDiscrete:
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = DiscreteToPlain(src[i]);
        return;
    default:
        break;
    }
    // Works in groups of four, with the second test ending the last group early: a count of 6
    // covers 0 to 3, then 4 and 5.
    for (uint32_t i = 0; i < count; i += 4)
        for (uint32_t j = i; j < i + 4 && j < count; ++j)
            dst[j] = ClampUnit(shape.mInverted ? 1.0f - src[j] : src[j]);
    const MappingTools::IPotardMapping* curve = shape.mMapping.mMapping;
    if (curve != nullptr)
        curve->MapBlock(dst, count);
    if (curve == nullptr || !curve->ReturnsPlainValues())
    {
        const float min = shape.mMapping.mMin;
        const float scale = shape.mMapping.mMax - shape.mMapping.mMin;
        for (uint32_t i = 0; i < count; ++i)
            dst[i] = min + scale * dst[i];
    }
}

float ModuleParameter::GetModulatedNormalizedValue(const ProcessBlock& block, uint32_t input) noexcept
{
    // Only the block's first frame of modulation is read, so the result stands for the whole
    // block. Without a connection the value is returned unclamped.
    if (IsInputConnected(block, input))
        return ClampUnit(GetNormalizedValue() + block.mInputs[input][0]);
    return GetNormalizedValue();
}

float ModuleParameter::GetModulatedValue(const ProcessBlock& block, uint32_t input) noexcept
{
    if (IsInputConnected(block, input))
        return ApplyModulation(block.mInputs[input][0]);
    return GetPlainValue();
}

float ModuleParameter::ApplyModulation(float offset) noexcept
{
    const float position = ClampUnit(GetNormalizedValue() + offset);
    // The cache is keyed on the clamped position, so setters need not drop it, and a steady
    // modulator costs no curve evaluation. With a value of 0.9, offsets 0.3 and 0.5 both clamp to
    // 1 and share one result.
    if (!mModulatedValid || position != mModulatedPosition)
    {
        mModulatedPlain = NormalizedToPlain(position);
        mModulatedPosition = position;
        mModulatedValid = true;
    }
    return mModulatedPlain;
}

void ModuleParameter::GetModulatedValueBlock(const ProcessBlock& block, uint32_t input, float* out) noexcept
{
    const uint32_t frames = block.mNumFrames;
    if (IsInputConnected(block, input))
    {
        const float base = GetNormalizedValue();
        const float* modulation = block.mInputs[input];
        for (uint32_t i = 0; i < frames; ++i)
            out[i] = ClampUnit(base + modulation[i]);
        NormalizedBlockToPlain(out, out, frames);
        return;
    }
    const float plain = GetPlainValue();
    for (uint32_t i = 0; i < frames; ++i)
        out[i] = plain;
}

void ModuleParameter::RestartValues() noexcept
{
    // The plain value is derived from the normalised start value rather than
    // set to the low end: an inverted, descending or self-scaled mapping maps
    // normalised 0 elsewhere, and a read-back must give what the DSP uses.
    mNormalized = 0.0f;
    mPlain = NormalizedToPlain(0.0f);
    mState = kStateValid;
    // The same position can mean another plain value under a new shape, so the cached result must
    // go.
    mModulatedValid = false;
}

void ModuleParameter::Reshape(Shape shape)
{
    // The new shape has to be in place before the restart, which converts through it. Other
    // records holding the old shape are unaffected.
    mShape = Shared(std::move(shape));
    RestartValues();
}

void ModuleParameter::SetName(std::string name)
{
    // Values and state are kept, since a name plays no part in the conversion.
    Shape shape = *mShape;
    shape.mName = std::move(name);
    mShape = Shared(std::move(shape));
}

ModuleParameter::Shape ModuleParameter::Mapped(Shape shape, uint32_t kind, bool inverted, float min,
                                               float max, float shapeA, float shapeB)
{
    // Built aside first: an unknown kind throws and leaves the record as it was.
    MappingTools::ParamMapping mapping;
    MappingTools::PotardMappingUtils::SetupMapping(mapping, kind, -1, min, max, shapeA, shapeB);
    shape.mMapping = mapping;
    shape.mKind = kind;
    shape.mInverted = inverted;
    shape.mLow = min;
    shape.mHigh = max;
    return shape;
}

void ModuleParameter::SetMapping(uint32_t kind, bool inverted, float min, float max, float shapeA,
                                 float shapeB)
{
    Reshape(Mapped(*mShape, kind, inverted, min, max, shapeA, shapeB));
}

ModuleParameter::Shape ModuleParameter::Discrete(Shape shape, uint32_t count, float start, float step)
{
    shape.mKind = kDiscrete;
    shape.mStepCount = static_cast<float>(count);
    shape.mStep = step;
    // The test for 0 keeps count - 1 from wrapping round to a huge unsigned number; an empty set
    // gets a span of 0.
    const float span = count > 0 ? static_cast<float>(count - 1) * step : 0.0f;
    if (step >= 0.0f)
    {
        shape.mLow = start;
        shape.mHigh = start + span;
    }
    else
    {
        // The span is negative here, so the ends swap: count 3, start 5, step -2 gives low 1 and
        // high 5. DiscreteToPlain relies on low never exceeding high.
        shape.mLow = start + span;
        shape.mHigh = start;
    }
    return shape;
}

void ModuleParameter::SetDiscrete(uint32_t count, float start, float step)
{
    Reshape(Discrete(*mShape, count, start, step));
}

void ModuleParameter::SetExplicitMapping(const MappingTools::ParamMapping& mapping)
{
    Shape shape = *mShape;
    // The curve is copied as a pointer, so it has to outlive every record using this shape.
    shape.mMapping = mapping;
    shape.mKind = kExplicitMapping;
    // The record follows the mapping's own direction; dropping its inversion
    // would run the knob backwards.
    shape.mInverted = mapping.mInverted;
    shape.mLow = mapping.mMin;
    shape.mHigh = mapping.mMax;
    Reshape(std::move(shape));
}

} // namespace Velkaro::dsp
