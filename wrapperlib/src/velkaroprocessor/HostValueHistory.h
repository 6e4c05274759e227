#pragma once

// The last values the process call took for each host parameter from the
// host's parameter changes, newest known. A host also tells the controller
// side each value it automates, later and not always in order: a copy of a
// value the process call has already moved past is a late one, and the
// message thread applies the newest value in its place instead of setting
// the parameter (and what a macro drives from it) back.
//
// A fixed table, written without locks or allocation by the audio thread
// (the values the process call took) and by the message thread (the
// plug-in's own edits, which the host also tells back late); read and spent
// by the message thread. Two values of one parameter noted at the same
// moment from both threads may keep only one of them: a copy then judged
// against the other is applied as it comes, as before the edit was noted.
// A parameter that finds no free entry is not recorded: its controller-side
// values are then applied as they come, as for a host that tells only the
// controller side.

#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace Velkaro::WrapperLib
{

class HostValueHistory
{
public:
    static constexpr std::size_t kParameters = 256;
    static constexpr std::size_t kValues = 16;

    enum class Copy
    {
        // Not a value the process call took: the host tells the
        // controller side alone.
        kUnknown,
        // The newest value the process call took.
        kNewest,
        // A value the process call has since moved past.
        kOlder,
    };

    // Audio thread: the process call took `value` for `id`; message thread:
    // the plug-in's own edit sent `value` to the host.
    void Note(uint32_t id, float value) noexcept
    {
        Entry* entry = Find(id, true);
        if (entry == nullptr)
            return;
        const uint32_t at = entry->mCount.load(std::memory_order_relaxed);
        entry->mValues[at % kValues].store(value, std::memory_order_relaxed);
        entry->mCount.store(at + 1, std::memory_order_release);
    }

    // Message thread: what the controller side's `value` of `id` is to the
    // process call; for a late one, `newest` is the value to apply instead.
    // An older value is spent once matched (each value the host sent is
    // told to the controller side once at most); the newest stays, for the
    // older copies still to come.
    Copy Judge(uint32_t id, float value, float& newest) noexcept
    {
        Entry* entry = Find(id, false);
        if (entry == nullptr)
            return Copy::kUnknown;
        const uint32_t count = entry->mCount.load(std::memory_order_acquire);
        if (count == 0)
            return Copy::kUnknown;
        const std::size_t last = (count - 1) % kValues;
        newest = entry->mValues[last].load(std::memory_order_relaxed);
        if (std::isnan(newest))
            return Copy::kUnknown;
        if (newest == value)
            return Copy::kNewest;
        for (std::size_t k = 0; k < kValues; ++k)
        {
            if (k == last)
                continue;
            float held = value;
            if (entry->mValues[k].compare_exchange_strong(held, kNone, std::memory_order_acq_rel))
                return Copy::kOlder;
        }
        return Copy::kUnknown;
    }

    // Message thread: `id` was set from elsewhere than the process call
    // since, so what the process call took before no longer stands.
    void Forget(uint32_t id) noexcept
    {
        if (Entry* entry = Find(id, false))
            for (auto& value : entry->mValues)
                value.store(kNone, std::memory_order_relaxed);
    }

private:
    static constexpr uint32_t kFree = std::numeric_limits<uint32_t>::max();
    static constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

    struct Entry
    {
        Entry() noexcept
        {
            for (auto& value : mValues)
                value.store(kNone, std::memory_order_relaxed);
        }
        std::atomic<uint32_t> mId{kFree};
        std::atomic<uint32_t> mCount{0};
        std::array<std::atomic<float>, kValues> mValues;
    };

    // The entry of `id`; with `claim`, a free one is taken for it.
    Entry* Find(uint32_t id, bool claim) noexcept
    {
        if (id == kFree)
            return nullptr;
        const std::size_t start = (id * 2654435761u) % kParameters;
        for (std::size_t n = 0; n < kParameters; ++n)
        {
            Entry& entry = mEntries[(start + n) % kParameters];
            uint32_t held = entry.mId.load(std::memory_order_acquire);
            if (held == id)
                return &entry;
            if (held != kFree)
                continue;
            if (!claim)
                return nullptr;
            if (entry.mId.compare_exchange_strong(held, id, std::memory_order_acq_rel) || held == id)
                return &entry;
        }
        return nullptr;
    }

    std::array<Entry, kParameters> mEntries;
};

} // namespace Velkaro::WrapperLib
