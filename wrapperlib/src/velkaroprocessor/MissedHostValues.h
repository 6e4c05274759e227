#pragma once

// The host's parameter values of blocks a slot sat out (another thread held
// it): the host sends each value once, so the slot takes them, in the order
// they came, at the start of the next block it runs, before what the message
// thread queued since. Each value is the last point of its queue, at frame 0.
//
// Audio thread only; sized at construction, nothing allocates or locks
// afterwards. The kept values live on fresh zeroed pages, each point made
// where it is first kept: a slot that never sits a block out keeps none of
// them resident.

#include "basictools/ZeroedMemory.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace Velkaro::WrapperLib
{

class MissedHostValues final : public Steinberg::Vst::IParameterChanges
{
public:
    // Values kept from the blocks sat out; beyond them, only the newer values
    // of parameters already kept are taken.
    static constexpr std::size_t kCapacity = 2048;

    // Keeps the value each queue of `changes` ends on.
    void Keep(Steinberg::Vst::IParameterChanges* changes) noexcept
    {
        if (changes == nullptr)
            return;
        const Steinberg::int32 count = changes->getParameterCount();
        for (Steinberg::int32 q = 0; q < count; ++q)
        {
            Steinberg::Vst::IParamValueQueue* queue = changes->getParameterData(q);
            if (queue == nullptr)
                continue;
            const Steinberg::int32 points = queue->getPointCount();
            Steinberg::int32 offset = 0;
            Steinberg::Vst::ParamValue value = 0.0;
            if (points < 1 || queue->getPoint(points - 1, offset, value) != Steinberg::kResultOk)
                continue;
            Add(queue->getParameterId(), value);
        }
    }
    // Keeps value for id, after the values kept before.
    void Add(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) noexcept
    {
        if (mCount < kCapacity)
        {
            if (mCount == mMade)
            {
                new (mStorage.data() + mMade * sizeof(Point)) Point();
                ++mMade;
            }
            PointAt(mCount++)->Set(id, value);
            return;
        }
        // Full: a parameter kept before takes its newer value in place.
        for (std::size_t i = 0; i < mCount; ++i)
            if (PointAt(i)->GetId() == id)
            {
                PointAt(i)->Set(id, value);
                return;
            }
    }
    bool IsEmpty() const noexcept { return mCount == 0; }
    void Clear() noexcept { mCount = 0; }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(mCount); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index >= 0 && static_cast<std::size_t>(index) < mCount
                   ? PointAt(static_cast<std::size_t>(index))
                   : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&,
                                                                  Steinberg::int32&) override
    {
        return nullptr;
    }

private:
    class Point final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        void Set(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) noexcept
        {
            mId = id;
            mValue = value;
        }
        Steinberg::Vst::ParamID GetId() const noexcept { return mId; }
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
        {
            *object = nullptr;
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return 1; }
        Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                               Steinberg::Vst::ParamValue& value) override
        {
            if (index != 0)
                return Steinberg::kResultFalse;
            offset = 0;
            value = mValue;
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue,
                                               Steinberg::int32&) override
        {
            return Steinberg::kResultFalse;
        }

    private:
        Steinberg::Vst::ParamID mId = 0;
        Steinberg::Vst::ParamValue mValue = 0.0;
    };

    static_assert(std::is_trivially_destructible_v<Point>);

    Point* PointAt(std::size_t index) noexcept
    {
        return std::launder(reinterpret_cast<Point*>(mStorage.data() + index * sizeof(Point)));
    }

    // At least the mapping size, so that the storage is always fresh pages.
    ZeroedArray<std::byte> mStorage{std::max(kCapacity * sizeof(Point), zeroed_memory::kMappedBytes)};
    std::size_t mMade = 0; // points made on the storage, from its start
    std::size_t mCount = 0;
};

} // namespace Velkaro::WrapperLib
