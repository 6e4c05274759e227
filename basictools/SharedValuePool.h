#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velkaro
{

// One immutable copy per process of each distinct value asked for: records
// that every instance of the instrument holds alike (the shape of each
// module parameter of every voice) are kept once, reference-counted, and
// freed with their last holder. The pool keeps only weak references.
//
// Any thread may share a value, also while another drops the last holder of
// an equal one: it then gets that value whole, or a fresh copy. A pool must
// outlive every value it gave out; Process() gives one made once and never
// destroyed, so values still held while the module's statics go are freed
// as they should be. Not for the audio thread (a lock, an allocation).
template <class T, class Hash = std::hash<T>, class Equal = std::equal_to<T>> class SharedValuePool
{
public:
    static SharedValuePool& Process()
    {
        static auto* const pool = new SharedValuePool();
        return *pool;
    }

    // The live value of the pool equal to value, or value itself made the
    // pool's.
    std::shared_ptr<const T> Share(T value)
    {
        const std::size_t hash = Hash{}(value);
        // The holders looked at under the lock are let go after it: one of
        // them may have become the last meanwhile, and its release takes
        // the lock itself.
        std::vector<std::shared_ptr<const T>> lookedAt;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (std::shared_ptr<const T> held = FindLocked(hash, value, lookedAt))
                return held;
        }
        // Made outside the lock: T's own members may come from pools too.
        const T* made = new T(std::move(value));
        std::shared_ptr<const T> shared(made, Release{this, hash});
        std::lock_guard<std::mutex> lock(mMutex);
        // Another thread may have shared an equal value meanwhile.
        if (std::shared_ptr<const T> held = FindLocked(hash, *made, lookedAt))
            return held;
        mEntries.emplace(hash, Entry{made, shared});
        return shared;
    }

    // Distinct values held now.
    std::size_t LiveCount() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::size_t count = 0;
        for (const auto& entry : mEntries)
            count += entry.second.mHeld.expired() ? 0 : 1;
        return count;
    }

private:
    struct Entry
    {
        const T* mValue;
        std::weak_ptr<const T> mHeld;
    };

    // Under mMutex: the live value equal to value, or null. Entries whose
    // last holder is going are dropped (their release finds them gone);
    // the live values that differ are kept in lookedAt.
    std::shared_ptr<const T> FindLocked(std::size_t hash, const T& value,
                                        std::vector<std::shared_ptr<const T>>& lookedAt)
    {
        auto [it, end] = mEntries.equal_range(hash);
        while (it != end)
        {
            std::shared_ptr<const T> held = it->second.mHeld.lock();
            if (!held)
            {
                it = mEntries.erase(it);
                continue;
            }
            if (Equal{}(*held, value))
                return held;
            lookedAt.push_back(std::move(held));
            ++it;
        }
        return nullptr;
    }

    // The last holder's release: the value's entry goes, then the value.
    struct Release
    {
        SharedValuePool* mPool;
        std::size_t mHash;

        void operator()(const T* value) const
        {
            {
                std::lock_guard<std::mutex> lock(mPool->mMutex);
                auto [it, end] = mPool->mEntries.equal_range(mHash);
                for (; it != end; ++it)
                    if (it->second.mValue == value)
                    {
                        mPool->mEntries.erase(it);
                        break;
                    }
            }
            delete value;
        }
    };

    mutable std::mutex mMutex;
    std::unordered_multimap<std::size_t, Entry> mEntries;
};

} // namespace Velkaro
