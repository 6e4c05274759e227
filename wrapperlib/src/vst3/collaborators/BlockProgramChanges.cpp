#include "wrapperlib/src/vst3/collaborators/BlockProgramChanges.h"

#include "wrapperlib/src/vst3/collaborators/HostProgramChanges.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Velkaro::WrapperLib
{
using namespace Steinberg;

namespace
{
// Tells the threads apart while they live: the thread's own pointer, read
// from its register, with no thread-local look-up or call on the audio path.
std::uintptr_t ThisThreadToken() noexcept
{
#if defined(__x86_64__) || defined(__aarch64__)
    return reinterpret_cast<std::uintptr_t>(__builtin_thread_pointer());
#else
    return static_cast<std::uintptr_t>(pthread_self());
#endif
}

// Calls visit(id, value) for each parameter of the block but the program's
// whose last point lies at or after frame `from`, until visit answers true;
// answers whether one did.
template <typename Visit>
bool VisitHostValuesFrom(Vst::IParameterChanges* changes, std::int32_t from,
                         const HostProgramChanges& programs, Visit visit) noexcept
{
    if (changes == nullptr)
        return false;
    const int32 count = changes->getParameterCount();
    for (int32 q = 0; q < count; ++q)
    {
        Vst::IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr || programs.IsAudioProgramTag(queue->getParameterId()))
            continue;
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        if (points > 0 && queue->getPoint(points - 1, offset, value) == kResultOk && offset >= from &&
            visit(queue->getParameterId(), value))
            return true;
    }
    return false;
}
} // namespace

void BlockProgramChanges::NoteRealTimeThread() noexcept
{
    // Written only when the host's thread changes: the line the message
    // thread reads stays unwritten block after block.
    if (const std::uintptr_t token = ThisThreadToken();
        mRealTimeThread.load(std::memory_order_relaxed) != token)
        mRealTimeThread.store(token, std::memory_order_relaxed);
}

bool BlockProgramChanges::IsRealTimeThread() const noexcept
{
    return mRealTimeThread.load(std::memory_order_relaxed) == ThisThreadToken();
}

BlockProgramChanges::Change BlockProgramChanges::Find(const HostProgramChanges& programs,
                                                      Vst::IParameterChanges* changes) noexcept
{
    Change change;
    if (changes == nullptr)
        return change;
    const int32 count = changes->getParameterCount();
    for (int32 q = 0; q < count; ++q)
    {
        Vst::IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr || !programs.IsAudioProgramTag(queue->getParameterId()))
            continue;
        // Of several changes in one block the last one is the one that
        // plays.
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        if (points > 0 && queue->getPoint(points - 1, offset, value) == kResultOk && std::isfinite(value) &&
            value >= 0.0 && value <= 1.0 && (!change || offset >= change.mFrame))
            change = Change{queue->getParameterId(), static_cast<float>(value), std::max(0, offset)};
    }
    return change;
}

void BlockProgramChanges::KeepHostValuesAfterProgramChange(Vst::IParameterChanges* changes, std::int32_t from,
                                                           std::uint64_t request) noexcept
{
    if (request == 0)
        return;
    // The values carried with a held change came before this block's.
    if (changes != &mCarried)
        KeepHostValuesAfterProgramChange(&mCarried, 0, request);
    VisitHostValuesFrom(changes, from, mPrograms,
                        [&](Vst::ParamID id, Vst::ParamValue value)
                        {
                            if (std::isfinite(value) && value >= 0.0 && value <= 1.0)
                                mPrograms.KeepHostValue(id, static_cast<float>(value), request);
                            return false;
                        });
}

void BlockProgramChanges::HoldForNextBlock(std::uint32_t tag, float value, std::uint64_t stamp) noexcept
{
    mCarried.Clear();
    mHeldChange = Change{tag, value, 0, true, stamp};
    mHeldDrops = mPrograms.DropCount();
}

void BlockProgramChanges::HoldWithHostValuesFrom(const Change& change, std::uint64_t stamp,
                                                 Vst::IParameterChanges* changes, std::int32_t from) noexcept
{
    mHeldChange = Change{change.mTag, change.mValue, 0, true, stamp};
    mHeldDrops = mPrograms.DropCount();
    VisitHostValuesFrom(changes, from, mPrograms,
                        [&](Vst::ParamID id, Vst::ParamValue value)
                        {
                            mCarried.Add(id, value);
                            return false;
                        });
}

void BlockProgramChanges::TellFromController(std::uint32_t tag, float value, std::uint64_t stamp) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    mToldStamp.store(stamp, std::memory_order_relaxed);
    mToldDrops.store(mPrograms.DropCount(), std::memory_order_relaxed);
    mTold.store((static_cast<std::uint64_t>(tag) << 32) | bits, std::memory_order_release);
}

namespace
{
BlockProgramChanges::Change ToldChange(std::uint64_t packed, std::uint64_t stamp) noexcept
{
    const auto bits = static_cast<std::uint32_t>(packed & 0xffffffffu);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return BlockProgramChanges::Change{static_cast<std::uint32_t>(packed >> 32), value, 0, true, stamp};
}
} // namespace

BlockProgramChanges::Change BlockProgramChanges::TakeToldBack() noexcept
{
    const std::uint64_t told = mTold.exchange(kNoTold, std::memory_order_acq_rel);
    if (told == kNoTold)
        return Change{};
    return ToldChange(told, mToldStamp.load(std::memory_order_relaxed));
}

BlockProgramChanges::Change BlockProgramChanges::TakeHeld() noexcept
{
    const Change held = std::exchange(mHeldChange, Change{});
    if (held && mPrograms.DropCount() == mHeldDrops)
        return held;
    mCarried.Clear();
    // Read before it is taken: a block with no program told leaves the line
    // the message thread writes unwritten.
    if (mTold.load(std::memory_order_acquire) == kNoTold)
        return Change{};
    const std::uint64_t toldBits = mTold.exchange(kNoTold, std::memory_order_acq_rel);
    if (toldBits == kNoTold)
        return Change{};
    // A state replaced what the controller side chose meanwhile.
    if (mPrograms.DropCount() != mToldDrops.load(std::memory_order_relaxed))
        return Change{};
    return ToldChange(toldBits, mToldStamp.load(std::memory_order_relaxed));
}

BlockProgramChanges::Change BlockProgramChanges::TakeForBlock(Vst::IParameterChanges* changes) noexcept
{
    // A block that brings no value, with no change held, none told and no
    // value carried, has no change to take: nothing is searched or written.
    if ((changes == nullptr || changes->getParameterCount() <= 0) && !mHeldChange && mCarried.IsEmpty() &&
        mTold.load(std::memory_order_acquire) == kNoTold)
        return Change{};
    Change change = Find(mPrograms, changes);
    const Change held = TakeHeld();
    if (held && !change)
        return held;
    ForgetCarriedHostValues();
    if (held && held.mTag == change.mTag && held.mValue == change.mValue)
    {
        change.mHeld = true;
        change.mStamp = held.mStamp;
    }
    return change;
}

void BlockProgramChanges::KeepHostValuesWhileAProgramWaits(const Vst::ProcessData& data,
                                                           const Change& change) noexcept
{
    if (data.processMode == Vst::kOffline || change || !mPrograms.HasAudioRequests())
        return;
    KeepHostValuesAfterProgramChange(data.inputParameterChanges, 0, mPrograms.RequestedCount());
}

} // namespace Velkaro::WrapperLib
