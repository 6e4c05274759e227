#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace Velkaro::engine
{

// The finished sample records of one kind that the loaders of a process
// share: the zones of one instance and every instance in the process ask
// for the same factory samples, and building a record (reading, and for the
// emulated kind converting through the machine's codec) costs far more than
// looking one up. A record is built from its file alone (its conversion's
// dither is seeded from the frames), so a shared record holds the same bits
// each loader would have built.
//
// A record is found again only while its file is unchanged (device, inode,
// size, modification and change times), and only while some loader still
// holds it (the list keeps weak references), except the records of the
// factory samples (files under the kept folder): those stay for the life of
// the process, so an instance started after the others have closed plays its
// default sample at once instead of converting it again. The factory set is
// small and fixed, so what they hold is bounded. Two loaders asking for one
// file at once build it once: the second waits for the first.
//
// Freeing stays where the loaders' resource lists put it: every loader gets
// a handle of its own count (ForOneLoader), so its list frees its handle as
// it frees a record of its own, and the record goes with the last handle, on
// a loader's worker, never on an audio thread (a weak reference owns
// nothing).
//
// The kept records are also listed where the audio thread can read them
// (FindKept): a loader asked for a factory sample takes its record at once,
// in the block that asks, without a load. The engine builds the whole
// factory set of each kind before its first instance plays
// (PreloadKeptFolder, which the processor's set-up starts on a thread of its
// own and its first offline block waits for), so a program change to any
// factory program finds its samples in memory.
//
// Threads: the loaders' worker threads and the preload's; FindKept and
// IsPreloading also the audio thread.

// The folder of the factory samples shipped beside the engine's library
// ("<bundle>/Contents/Resources/Samples/Factory/", ending with "/"), found
// once per process; empty when the library's own path is unknown.
const std::string& FactorySamplesFolder();

template <typename Data> class SharedSampleRecords
{
public:
    // Never destroyed: a host may exit with instances open, whose loader
    // workers can still be looking records up while the process's statics
    // are destroyed. What it holds at exit is weak references only.
    static SharedSampleRecords& Instance()
    {
        static SharedSampleRecords* const records = new SharedSampleRecords();
        return *records;
    }

    // The record of path read with option (a loader's setting that shapes
    // the record, such as its length limit), built by build() when no
    // loader holds one of the file as it is now. build returns a null or an
    // empty record when the file gives none; such a record is never shared.
    template <typename Build>
    std::shared_ptr<Data> Find(const std::string& path, std::int64_t option, Build&& build)
    {
        struct stat info = {};
        if (::stat(path.c_str(), &info) != 0)
            return build();
        const Key key{path,
                      option,
                      static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino),
                      static_cast<std::int64_t>(info.st_size),
                      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                      static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Entries whose records nobody holds any more go as new ones come.
            for (auto it = mEntries.begin(); it != mEntries.end();)
                if (it->second.use_count() == 1 && HoldsNoRecord(*it->second))
                    it = mEntries.erase(it);
                else
                    ++it;
            std::shared_ptr<Entry>& slot = mEntries[key];
            if (!slot)
                slot = std::make_shared<Entry>();
            entry = slot;
        }
        const bool kept = IsUnderKeptFolder(path);
        std::shared_ptr<Data> record;
        {
            std::lock_guard<std::mutex> building(entry->mBuildMutex);
            record = entry->mRecord.lock();
            if (!record)
            {
                record = build();
                if (!record || record->mNumFrames == 0)
                    return record;
                entry->mRecord = record;
                if (kept)
                {
                    entry->mKept = record;
                    List(path, option, record);
                }
            }
        }
        return ForOneLoader(std::move(record));
    }

    // Audio thread, or any: the kept record of the file requested by these
    // path bytes with option, or null when none is kept yet. The pointer
    // stays valid for the process's life; a copy of it never frees the
    // record. Never allocates or locks.
    const std::shared_ptr<Data>* FindKept(const char* path, std::size_t length,
                                          std::int64_t option) const noexcept
    {
        const std::size_t count = mKeptCount.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < count; ++i)
        {
            const KeptEntry& entry = mKeptList[i];
            if (entry.mOption == option && entry.mPath.size() == length &&
                (length == 0 || std::memcmp(entry.mPath.data(), path, length) == 0))
                return &entry.mRecord;
        }
        return nullptr;
    }

    // Any thread but the audio thread: builds every file of the kept
    // folder with option (build(path) as for Find, called on up to kMostBuilders
    // threads at once), once per option, so each factory sample is kept and
    // listed. The first caller builds them and returns when they are all
    // listed; a later one returns at once (IsPreloading tells it the first
    // is still building).
    template <typename Build> void PreloadKeptFolder(std::int64_t option, Build&& build)
    {
        std::string folder;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mKeptFolder.empty() || mPreloaded.count(option) != 0)
                return;
            mPreloaded[option] = true;
            // Counted under the lock that marks the option: a later caller
            // that finds it marked also finds the build counted.
            mPreloadsRunning.fetch_add(1, std::memory_order_acq_rel);
            folder = mKeptFolder;
        }
        struct EndOfPreload
        {
            std::atomic<int>& mRunning;
            ~EndOfPreload() { mRunning.fetch_sub(1, std::memory_order_acq_rel); }
        } ending{mPreloadsRunning};
        std::vector<std::string> paths;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            if (it->is_regular_file(error))
                paths.push_back(it->path().generic_string());
        std::atomic<std::size_t> next{0};
        const auto run = [&]
        {
            for (std::size_t i = next.fetch_add(1); i < paths.size(); i = next.fetch_add(1))
                Find(paths[i], option, [&build, &paths, i] { return build(paths[i]); });
        };
        std::vector<std::thread> helpers;
        // The set holds the first instance's start: as many builders as
        // the machine has cores, up to kMostBuilders, each with four files
        // or more to build.
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t helperCount = std::min({kMostBuilders - 1, cores - 1, paths.size() / 4});
        for (std::size_t h = 0; h < helperCount; ++h)
        {
            try
            {
                helpers.emplace_back(run);
            }
            catch (...)
            {
                break; // the threads there are do the rest
            }
        }
        run();
        for (std::thread& helper : helpers)
            helper.join();
    }

    // Any thread but the audio thread: whether a PreloadKeptFolder with
    // option would build anything (a kept folder is set and no call with
    // option came before).
    bool NeedsPreload(std::int64_t option)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return !mKeptFolder.empty() && mPreloaded.count(option) == 0;
    }

    // Any thread, an offline block's included: whether a PreloadKeptFolder
    // is still building its set, so that not every factory sample is listed
    // yet. Never locks.
    bool IsPreloading() const noexcept { return mPreloadsRunning.load(std::memory_order_acquire) != 0; }

    // Records of files under folder (a path ending with "/") are kept from
    // their next build on; an empty folder keeps none. The factory samples
    // folder until changed.
    void SetKeptFolder(std::string folder)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mKeptFolder = std::move(folder);
    }

private:
    struct Entry;

    // Whether an entry that no look-up holds any more keeps no record. Its
    // record was stored under its build mutex, perhaps by another worker:
    // read under that mutex too, never waiting for it (an entry being built
    // is in use).
    static bool HoldsNoRecord(Entry& entry)
    {
        std::unique_lock<std::mutex> building(entry.mBuildMutex, std::try_to_lock);
        return building.owns_lock() && entry.mRecord.expired();
    }

    bool IsUnderKeptFolder(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return !mKeptFolder.empty() && path.size() > mKeptFolder.size() &&
               path.compare(0, mKeptFolder.size(), mKeptFolder) == 0;
    }

    // Each loader counts its own references, as its resource list expects
    // (it frees a record once its entry is the last reference): the handle
    // has its own count and holds the shared record until that count ends,
    // which happens on that loader's worker. Whichever handle ends last
    // frees the record.
    static std::shared_ptr<Data> ForOneLoader(std::shared_ptr<Data> shared)
    {
        Data* record = shared.get();
        return std::shared_ptr<Data>(record,
                                     [held = std::move(shared)](Data*) mutable noexcept { held.reset(); });
    }

    // Worker thread, under an entry's build mutex: lists a kept record for
    // the audio thread. Entries are written before the count that shows
    // them, and never change after.
    void List(const std::string& path, std::int64_t option, const std::shared_ptr<Data>& record)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const std::size_t count = mKeptCount.load(std::memory_order_relaxed);
        if (count == kKeptCapacity)
            return;
        KeptEntry& entry = mKeptList[count];
        entry.mPath = path;
        entry.mOption = option;
        entry.mRecord = record;
        mKeptCount.store(count + 1, std::memory_order_release);
    }

    using Key = std::tuple<std::string, std::int64_t, std::uint64_t, std::uint64_t, std::int64_t,
                           std::int64_t, std::int64_t>;
    struct Entry
    {
        std::mutex mBuildMutex; // held while the record is built
        std::weak_ptr<Data> mRecord;
        std::shared_ptr<Data> mKept; // a factory sample's record, never let go
    };

    SharedSampleRecords() : mKeptFolder(FactorySamplesFolder()) {}

    struct KeptEntry
    {
        std::string mPath;
        std::int64_t mOption = 0;
        std::shared_ptr<Data> mRecord;
    };
    // Threads building a kept folder at once, the caller's included.
    static constexpr std::size_t kMostBuilders = 8;
    // The factory set for a loader's one or two options, with room to spare.
    static constexpr std::size_t kKeptCapacity = 256;

    std::mutex mMutex; // guards mEntries, mKeptFolder and mPreloaded, never held while a record is built
    std::map<Key, std::shared_ptr<Entry>> mEntries;
    std::string mKeptFolder;
    std::map<std::int64_t, bool> mPreloaded; // the options whose kept folder was built
    std::array<KeptEntry, kKeptCapacity> mKeptList;
    std::atomic<std::size_t> mKeptCount{0};
    std::atomic<int> mPreloadsRunning{0}; // PreloadKeptFolder calls still building
};

} // namespace Velkaro::engine
