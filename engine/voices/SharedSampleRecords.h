#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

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
// Threads: the loaders' worker threads; never the audio thread.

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
                    entry->mKept = record;
            }
        }
        return ForOneLoader(std::move(record));
    }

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

    using Key = std::tuple<std::string, std::int64_t, std::uint64_t, std::uint64_t, std::int64_t,
                           std::int64_t, std::int64_t>;
    struct Entry
    {
        std::mutex mBuildMutex; // held while the record is built
        std::weak_ptr<Data> mRecord;
        std::shared_ptr<Data> mKept; // a factory sample's record, never let go
    };

    SharedSampleRecords() : mKeptFolder(FactorySamplesFolder()) {}

    std::mutex mMutex; // guards mEntries and mKeptFolder, never held while a record is built
    std::map<Key, std::shared_ptr<Entry>> mEntries;
    std::string mKeptFolder;
};

} // namespace Velkaro::engine
