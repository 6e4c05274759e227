#pragma once

#include "basictools/math/mapping/ParamMapping.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::dsp
{

struct ProcessBlock;

// One parameter of a module: a normalised value (0..1, what the host speaks)
// and a plain value (the unit the DSP uses), converted lazily through the
// record's kind. Setting one form marks the other stale; reading a stale
// form computes it, stores it and marks the record valid again.
//
// Kinds: 0 identity (plain = normalised, unclamped); 1..16 a knob-value
// mapping type; 17 discrete range; 18 an explicit ParamMapping.
//
// Constructors and the mapping set-ups may throw (an unknown mapping type
// throws the mapping's CException "Potard Mapping not found."); everything
// else is noexcept and allocation-free, for the audio thread. A plain record:
// copied and moved with its module's parameter list, not thread-safe.
//
// What the record is (its name, kind, range and mapping: its Shape) is the
// same in every voice's copy of a module and in every instance of the
// instrument: it is held once per process (SharedValuePool), and a record
// keeps its values and a reference to it. Re-shaping a record shares
// another shape; the set-ups that do it run before any block.
class ModuleParameter
{
public:
    static constexpr uint32_t kIdentity = 0;
    static constexpr uint32_t kLinear = 1;
    static constexpr uint32_t kLastMappingKind = 16;
    static constexpr uint32_t kDiscrete = 17;
    static constexpr uint32_t kExplicitMapping = 18;

    static constexpr int32_t kStateValid = 0;
    static constexpr int32_t kStatePlainStale = 1;
    static constexpr int32_t kStateNormalizedStale = 2;

    struct Shape
    {
        MappingTools::ParamMapping mMapping;
        std::string mName;
        uint32_t mKind = kIdentity;
        bool mInverted = false;
        float mStepCount = 2.0f;
        float mStep = 1.0f;
        float mLow = 0.0f;
        float mHigh = 1.0f;

        // Bit for bit: two records share a shape only where they would
        // compute the same values.
        bool operator==(const Shape& other) const noexcept;
        struct Hash
        {
            std::size_t operator()(const Shape& shape) const noexcept;
        };
    };

    // Defaults: kind 0, linear mapping over 0..1 (shapes 1 and 0.5), not
    // inverted, discrete step count 2 and step 1, range 0..1, values 0.
    ModuleParameter();
    explicit ModuleParameter(std::string name);
    // A mapped range (kinds 0..16), starting at normalised 0.
    ModuleParameter(std::string name, uint32_t kind, bool inverted, float min, float max, float shapeA = 1.0f,
                    float shapeB = 0.5f);
    // A discrete range of `count` values from `start` in steps of `step`
    // (negative for a descending range), starting at normalised 0.
    ModuleParameter(std::string name, uint32_t count, float start, float step);

    void SetNormalizedValue(float normalized) noexcept;
    void SetPlainValue(float plain) noexcept;
    float GetNormalizedValue() noexcept;
    float GetPlainValue() noexcept;

    // Set with change detection: true when the value differs from the
    // current one of the same form (computed first when stale).
    bool UpdateNormalizedValue(float normalized) noexcept;
    bool UpdatePlainValue(float plain) noexcept;

    // The conversions of the record's kind; they leave the record unchanged.
    float NormalizedToPlain(float normalized) const noexcept;
    float PlainToNormalized(float plain) const noexcept;

    // count values (a multiple of 4) from normalised to plain; dst may be src.
    void NormalizedBlockToPlain(float* dst, const float* src, uint32_t count) const noexcept;

    // Modulation through input channel `input` of the block, when connected
    // (IsInputConnected): the channel carries a normalised offset per sample.
    float GetModulatedNormalizedValue(const ProcessBlock& block, uint32_t input) noexcept;
    float GetModulatedValue(const ProcessBlock& block, uint32_t input) noexcept;
    // Plain value at clamp(normalised + offset, 0, 1); the cached plain value
    // is not changed.
    float ApplyModulation(float offset) noexcept;
    // One plain value per frame into out (16-byte aligned, block frame count).
    void GetModulatedValueBlock(const ProcessBlock& block, uint32_t input, float* out) noexcept;

    // Re-shape an existing record (name kept). Values restart at normalised 0
    // and the plain value is derived from it, so both forms agree at once.
    void SetMapping(uint32_t kind, bool inverted, float min, float max, float shapeA = 1.0f,
                    float shapeB = 0.5f);
    void SetDiscrete(uint32_t count, float start, float step);
    void SetExplicitMapping(const MappingTools::ParamMapping& mapping);

    const std::string& GetName() const noexcept { return mShape->mName; }
    void SetName(std::string name);
    uint32_t GetKind() const noexcept { return mShape->mKind; }
    bool IsInverted() const noexcept { return mShape->mInverted; }
    const MappingTools::ParamMapping& GetMapping() const noexcept { return mShape->mMapping; }
    float GetLow() const noexcept { return mShape->mLow; }
    float GetHigh() const noexcept { return mShape->mHigh; }
    float GetStepCount() const noexcept { return mShape->mStepCount; }
    float GetStep() const noexcept { return mShape->mStep; }
    int32_t GetState() const noexcept { return mState; }
    // The process's shape of this record, shared with every record alike.
    const Shape& GetShape() const noexcept { return *mShape; }
    // Distinct shapes the records of the process hold now.
    static std::size_t SharedShapeCount();

    // Records made in rounds alike, such as a cloner's clones made one after
    // another from the same arguments: while one of these lives on a thread,
    // a record made there in a later round whose shape equals the one made at
    // its place in the first round holds that shape at once, without asking
    // the process's pool; any other record asks the pool as ever. Only the
    // newest one on a thread is followed (the outer one again once it goes).
    // Holds the first round's shapes until it goes. Set-up threads only.
    class ShapeRounds
    {
    public:
        ShapeRounds();
        ~ShapeRounds();
        ShapeRounds(const ShapeRounds&) = delete;
        ShapeRounds& operator=(const ShapeRounds&) = delete;

        // Round 0 is the first; each later one is matched against it from
        // its start.
        void StartRound(std::size_t round) noexcept;
        // The shape for a record made now.
        std::shared_ptr<const Shape> Share(Shape shape);

    private:
        std::vector<std::shared_ptr<const Shape>> mFirst;
        std::size_t mNext = 0;
        bool mFirstRound = true;
        ShapeRounds* mOuter;
    };

private:
    float DiscreteToPlain(float normalized) const noexcept;
    float MappedToPlain(float normalized) const noexcept;
    void RestartValues() noexcept;
    void Reshape(Shape shape);
    // shape with a mapped range or a discrete one in place of its own.
    static Shape Mapped(Shape shape, uint32_t kind, bool inverted, float min, float max, float shapeA,
                        float shapeB);
    static Shape Discrete(Shape shape, uint32_t count, float start, float step);

    std::shared_ptr<const Shape> mShape; // never null
    float mNormalized = 0.0f;
    float mPlain = 0.0f;
    int32_t mState = kStateValid;
    // The last modulated read: voices hold their modulation offsets for
    // many blocks, and a curve's Map is a pure function of the position.
    float mModulatedPosition = 0.0f;
    float mModulatedPlain = 0.0f;
    bool mModulatedValid = false;
};

// Read for every record of every voice in every block: inline, so that a
// valid value costs one compare and one load.
inline float ModuleParameter::GetNormalizedValue() noexcept
{
    if (mState == kStateNormalizedStale)
    {
        mNormalized = PlainToNormalized(mPlain);
        mState = kStateValid;
    }
    return mNormalized;
}

inline float ModuleParameter::GetPlainValue() noexcept
{
    if (mState == kStatePlainStale)
    {
        mPlain = NormalizedToPlain(mNormalized);
        mState = kStateValid;
    }
    return mPlain;
}

} // namespace Velkaro::dsp
