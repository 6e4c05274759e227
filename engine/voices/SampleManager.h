#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "dsplib/framework/Command.h"
#include "dsplib/framework/ResourceManager.h"
#include "dsplib/framework/SampleData.h"
#include "engine/voices/SharedSampleRecords.h"
#include "engine/voices/ZamSampleData.h"
#include "sndfile/SndFile.h"

namespace Velkaro::engine
{

// Builds the record of one kind from a file's channel vectors. The plain
// and the raw kinds take the frames over as they are; the emulated kind
// passes them through the machine's converter.
template <typename Data>
std::shared_ptr<Data> MakeSampleRecord(simd::AlignedFloatVector& left, simd::AlignedFloatVector& right,
                                       std::int32_t channels, const dsp::SampleDescription& description,
                                       float rate)
{
    if constexpr (std::is_same_v<Data, ZamSampleData>)
    {
        if (channels == 1)
            return std::make_shared<Data>(left, description, rate);
        return std::make_shared<Data>(left, right, description, rate);
    }
    else
    {
        if (channels == 1)
            return std::make_shared<Data>(std::move(left), description, rate);
        return std::make_shared<Data>(std::move(left), std::move(right), description, rate);
    }
}

// Loads the sample of one record kind on the process's resource workers
// (its loads in order, one at a time) and hands the finished record to the
// audio thread.
//
// Audio thread, in each block the owner serves the manager: ProcessAudio-
// Commands() (runs the hand-overs: SetData, SetRefused), take mData when
// mNewData is set (TakeNewData), whether a load since gave nothing
// (TakeRefusal), then ServiceRequest() (turns the newest request into a load
// command). Worker thread: Load, and the collection of records nobody holds.
//
// The audio thread never allocates or frees here: the path vectors keep
// their reserved room, commands live in fixed rings, and a record it lets
// go is still held by the resource list (and, until the owner has taken a
// newer record, by mRetired), so its memory is freed on the worker; each
// reference it lets go of wakes a worker to look (NoteReleased).
//
// Only slot 0 exists; NumSlots and the third argument are kept for the
// owner's type names and change nothing.
template <typename Data, std::uint32_t NumSlots = 1, std::uint32_t Unused = 0> class SampleManager
{
    static_assert(NumSlots == 1, "one sample slot");

public:
    using Manager = SampleManager<Data, NumSlots, Unused>;
    using Resources = ResourceManager<64, 10>;
    using LoadCommand = Command<Manager, std::uint32_t, const std::vector<char>&>;
    using HandOverCommand = Command<Manager, std::uint32_t, std::shared_ptr<Data>>;
    static constexpr std::size_t kPathReserve = 256;
    static constexpr const char* kLogCategory = "audio_engine";

    SampleManager()
    {
        mLoadingPath.reserve(kPathReserve);
        mRequestedPath.reserve(kPathReserve);
        // Made here, never first on the audio thread (ServiceRequest reads it).
        SharedSampleRecords<Data>::Instance();
    }

    // Stops the worker first (a load in progress finishes, a queued one is
    // dropped), so nothing runs against a half-destroyed manager. A derived
    // manager whose Load uses its own members calls StopWorker() in its own
    // destructor, before those members go.
    virtual ~SampleManager() { StopWorker(); }

    SampleManager(const SampleManager&) = delete;
    SampleManager& operator=(const SampleManager&) = delete;

    // Audio thread. The newest request replaces one not yet taken. A path
    // longer than the reserved room is refused (logged nowhere: no logging
    // on this thread); it would make the vector allocate.
    bool RequestLoad(const char* path, std::size_t length) noexcept
    {
        if (length > kPathReserve || (length > 0 && path == nullptr))
            return false;
        mRequestedPath.assign(path, path + length);
        mRequestState = 1;
        return true;
    }
    bool RequestLoad(const std::vector<char>& path) noexcept { return RequestLoad(path.data(), path.size()); }

    // Audio thread: runs the hand-overs that have arrived.
    std::size_t ProcessAudioCommands() noexcept { return mResources.ProcessAudioCommands(); }

    // Audio thread: the record to give the voices when a new one has been
    // set (mNewData), clearing the flag; null and false otherwise. The
    // pointer stays valid until the owner has taken a newer record.
    bool TakeNewData(const Data*& data) noexcept
    {
        if (!mNewData)
            return false;
        mNewData = false;
        data = mData.get();
        return true;
    }

    // Audio thread, after TakeNewData: whether the newest load that has
    // ended published nothing, clearing the flag. The previous record stays
    // the manager's, but it is not the sample that was asked for: the owner
    // stops giving it to the voices.
    bool TakeRefusal() noexcept
    {
        const bool refused = mRefused;
        mRefused = false;
        return refused;
    }

    // Audio thread, after the hand-overs and after the owner took the record.
    void ServiceRequest() noexcept
    {
        // The owner has taken the newest record, so no player still reads the
        // one it replaced: drop that reference (never the last one).
        if (!mNewData && mRetired)
        {
            mRetired.reset();
            mResources.NoteReleased();
        }

        if (mRequestState != 1 || mLoading[0].load(std::memory_order_acquire) == 1)
            return;
        if (mRequestedPath.empty())
        {
            mLoadingPath.clear();
            ReplaceData(std::shared_ptr<Data>());
            mLoading[0].exchange(0, std::memory_order_acq_rel);
            mRequestState = 0;
            return;
        }
        // A kept factory sample is taken at once, in this block, when no
        // hand-over of an earlier load is still on its way (it would land
        // over it).
        if (mResources.GetAudioQueueSize() == 0)
            if (const std::shared_ptr<Data>* kept = SharedSampleRecords<Data>::Instance().FindKept(
                    mRequestedPath.data(), mRequestedPath.size(), mMaxLengthMs))
            {
                mLoadingPath.assign(mRequestedPath.begin(), mRequestedPath.end());
                ReplaceData(*kept);
                mRequestState = 0;
                return;
            }
        mLoadingPath.assign(mRequestedPath.begin(), mRequestedPath.end());
        // The flag is set before the command is queued: the worker may run the
        // whole load (and clear the flag) before the push returns, and a flag
        // set after that would stay set with no load running, holding every
        // later request back for good.
        mLoading[0].exchange(1, std::memory_order_acq_rel);
        if (mResources.PushToWorker(LoadCommand(this, &Manager::Load, 0u, mLoadingPath)))
            mRequestState = 0;
        else
            mLoading[0].exchange(0, std::memory_order_acq_rel); // a full queue: the request waits
    }

    // Worker thread: reads the file, builds the record, publishes it. Never
    // throws: a missing library, an unreadable file or a failed allocation
    // is logged, counted and publishes nothing; the previous record stays
    // the manager's and the owner is told the load gave nothing.
    virtual void Load(std::uint32_t slot, const std::vector<char>& path)
    {
        if (slot != 0)
            return;
        mPublished = false;
        const std::string text(path.begin(), path.end());
        try
        {
            LoadFile(text);
        }
        catch (const std::exception& error)
        {
            ReportFailure(text, error.what());
        }
        catch (...)
        {
            ReportFailure(text, "unknown error");
        }
        try
        {
            mFile.Close();
        }
        catch (...)
        {
        }
        EndLoad();
    }

    // Audio thread, run by the hand-over command.
    void SetData(std::uint32_t slot, std::shared_ptr<Data> data) noexcept
    {
        if (slot != 0 || !data)
            return;
        ReplaceData(std::move(data));
    }

    // Audio thread, run by the command a load that published nothing sends
    // in place of a hand-over (in the same queue, so in the order of the
    // loads).
    void SetRefused(std::uint32_t slot, std::shared_ptr<Data>) noexcept
    {
        if (slot == 0)
            mRefused = true;
    }

    // Longest part of a file to read, in milliseconds; 0 or less: all of it.
    // Set before loads are requested.
    void SetMaxLengthMs(std::int32_t ms) noexcept { mMaxLengthMs = ms; }

    void StopWorker() noexcept { mResources.Stop(); }

    // Any thread but the audio thread, before the blocks that play: makes
    // every factory sample of this kind ready for ServiceRequest to take at
    // once (the first call of the process builds them, the rest return).
    void PreloadFactorySet() noexcept
    {
        const auto build = [this](const std::string& path)
        {
            SndFile file;
            std::shared_ptr<Data> record;
            try
            {
                record = BuildRecord(file, path);
                file.Close();
            }
            catch (...)
            {
            }
            return record;
        };
        try
        {
            SharedSampleRecords<Data>::Instance().PreloadKeptFolder(mMaxLengthMs, build);
        }
        catch (...)
        {
            // Not ready ahead: those samples load as any other.
        }
    }

    // Any thread but the audio thread: whether PreloadFactorySet would
    // build anything, so that a further instance starts no build of its own.
    bool FactorySetNeedsBuilding() const noexcept
    {
        try
        {
            return SharedSampleRecords<Data>::Instance().NeedsPreload(mMaxLengthMs);
        }
        catch (...)
        {
            return true;
        }
    }

    // Any thread but the audio thread.
    std::uint32_t GetFailedLoadCount() const noexcept { return mFailedLoads.load(std::memory_order_acquire); }
    std::string GetLastLoadError() const
    {
        std::lock_guard<std::mutex> lock(mErrorMutex);
        return mLastError;
    }

    // Audio thread (the owner's view).
    const std::shared_ptr<Data>& GetData() const noexcept { return mData; }
    bool HasNewData() const noexcept { return mNewData; }
    std::int32_t GetRequestState() const noexcept { return mRequestState; }
    bool IsLoading() const noexcept { return mLoading[0].load(std::memory_order_acquire) == 1; }
    // Nothing left to do for the newest request: none waiting, no load
    // running, no record on its way from the worker or not yet taken. The
    // worker hands its record over before it clears the loading flag, so
    // the flag is read first.
    bool IsIdle() const noexcept
    {
        return !IsLoading() && mRequestState != 1 && mResources.GetAudioQueueSize() == 0 && !mNewData &&
               !mRefused;
    }
    Resources& GetResources() noexcept { return mResources; }

    std::int32_t mChangedSlot = 0;   // the slot of the newest record the owner took
    std::uint64_t mChangedSlots = 0; // slots whose record the owner took this block

protected:
    // Worker thread. Pushes the hand-over, waiting in 1 ms steps while the
    // audio-bound queue is full, so a loaded sample is never given up
    // silently; gives up only when the manager is being torn down (nobody
    // drains the queue any more). Returns whether it was handed over.
    bool Publish(const std::shared_ptr<Data>& record)
    {
        mResources.AddResource(record);
        mPublished = true;
        return PushToAudio(HandOverCommand(this, &Manager::SetData, 0u, record));
    }

    // Worker thread, at the end of every load of slot 0: a load that
    // published nothing tells the owner so (see TakeRefusal), then the
    // loading flag is cleared.
    void EndLoad()
    {
        if (!mPublished)
            PushToAudio(HandOverCommand(this, &Manager::SetRefused, 0u, std::shared_ptr<Data>()));
        mLoading[0].exchange(0, std::memory_order_acq_rel);
    }

    void ReportFailure(const std::string& path, const std::string& reason)
    {
        mFailedLoads.fetch_add(1, std::memory_order_acq_rel);
        try
        {
            {
                std::lock_guard<std::mutex> lock(mErrorMutex);
                mLastError = reason;
            }
            GetLogger().Log(kLogCategory, CLog::Error, "sample loader: cannot load ", path, ": ", reason);
        }
        catch (...)
        {
        }
    }

    std::shared_ptr<Data> mData;    // the record offered to the voices
    bool mPublished = false;        // worker: the running load has published its record
    std::vector<char> mLoadingPath; // the running load's path; the load command refers to it
    bool mNewData = false;
    bool mRefused = false; // audio thread: the newest ended load published nothing
    std::vector<char> mRequestedPath;
    std::int32_t mRequestState = 0; // 1: a request waits in mRequestedPath
    std::int32_t mMaxLengthMs = -1;
    SndFile mFile; // open only during Load
    // The record the owner may still have given to players after it was
    // replaced; released once the owner has taken a newer one.
    std::shared_ptr<Data> mRetired;
    std::atomic<std::uint32_t> mFailedLoads{0};
    mutable std::mutex mErrorMutex; // never taken by the audio thread
    std::string mLastError;
    Resources mResources; // last but the flags: its worker is stopped first
    std::atomic<std::int32_t> mLoading[NumSlots] = {};

private:
    // Worker thread: waits in 1 ms steps while the audio-bound queue is
    // full; false when the manager is being torn down.
    bool PushToAudio(HandOverCommand command)
    {
        while (!mResources.PushToAudio(std::move(command)))
        {
            if (mResources.IsStopping())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Audio thread. A record the owner has taken may still be read by the
    // players until the owner takes the next one, so it moves to mRetired.
    // One the owner never took (mNewData still set) was never given out.
    void ReplaceData(std::shared_ptr<Data> data) noexcept
    {
        mRefused = false;
        if (!mNewData)
            std::swap(mRetired, mData);
        const bool released = mData != nullptr;
        mData = std::move(data);
        mNewData = true;
        if (released)
            mResources.NoteReleased();
    }

    // The record comes from the process's shared records when another
    // loader already holds this file's (see SharedSampleRecords).
    void LoadFile(const std::string& path)
    {
        std::shared_ptr<Data> record = SharedSampleRecords<Data>::Instance().Find(
            path, mMaxLengthMs, [this, &path] { return BuildRecord(mFile, path); });
        if (record && record->mNumFrames > 0)
            Publish(record);
    }

    // Null when the file gives no playable record (reported where it is a fault).
    std::shared_ptr<Data> BuildRecord(SndFile& file, const std::string& path)
    {
        if (!file.Open(path, SFM_READ))
            return nullptr;
        const SF_INFO info = file.GetInfo();
        if (info.frames <= 0)
            return nullptr;
        const auto rate = static_cast<float>(info.samplerate);

        simd::AlignedFloatVector left;
        simd::AlignedFloatVector right;
        if (info.channels != 1 && info.channels != 2)
            return nullptr;
        // A file that delivers fewer frames than it claims is damaged: its
        // missing part would play as silence in place of the previous sample.
        if (!file.ReadAll(left, right, static_cast<std::uint64_t>(std::max(0, mMaxLengthMs))))
        {
            ReportFailure(path, file.GetReadError());
            return nullptr;
        }

        SF_INSTRUMENT instrument;
        file.GetInstrument(instrument);
        dsp::SampleDescription description;
        static_assert(sizeof(description.mBytes) == sizeof(instrument));
        std::memcpy(description.mBytes.data(), &instrument, sizeof(instrument));

        // Shorter than 1 ms: not a playable sample.
        const float frames = static_cast<float>(left.size());
        if (!(frames / (rate * 0.001f) >= 1.0f))
            return nullptr;

        std::shared_ptr<Data> record = MakeSampleRecord<Data>(left, right, info.channels, description, rate);
        // A record without frames (a failed conversion) would silence the
        // voices and replace a good sample: it is never published.
        if (!record || record->mNumFrames == 0)
        {
            ReportFailure(path, "the sample has no frames after conversion");
            return nullptr;
        }
        return record;
    }
};

} // namespace Velkaro::engine
