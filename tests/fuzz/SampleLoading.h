#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/voices/SampleManager.h"
#include "tests/fuzz/FuzzSupport.h"

// Drives a sample manager the way its owner does, but on one thread: the
// worker's Load is called directly and the harness then plays the audio
// thread's part (hand-overs, taking the new record), so an input runs
// synchronously and deterministically.
namespace Velkaro::Fuzz
{

template <typename Manager, typename Data> class SampleLoading
{
public:
    // Loads the known good file first, so that there is a previous sample
    // for the first refused input to leave in place.
    explicit SampleLoading(const std::string& goodPath)
    {
        mCurrent = LoadAndTake(goodPath);
        FUZZ_EXPECT(mCurrent != nullptr, "the known good sample does not load: " + goodPath);
    }

    // The record the path published, which is the previous sample from then
    // on, or null when it was refused; the previous sample must then still be
    // the manager's.
    const Data* Load(const std::string& path)
    {
        const Data* taken = LoadAndTake(path);
        if (taken == nullptr)
        {
            FUZZ_EXPECT(mManager.GetData().get() == mCurrent, "a refused file replaced the previous sample");
            return nullptr;
        }
        mCurrent = taken;
        return taken;
    }

private:
    const Data* LoadAndTake(const std::string& path)
    {
        const std::vector<char> bytes(path.begin(), path.end());
        mManager.Load(0, bytes);
        mManager.ProcessAudioCommands();
        const Data* taken = nullptr;
        if (!mManager.TakeNewData(taken))
            return nullptr;
        mManager.ServiceRequest(); // lets the replaced record go
        return taken;
    }

    Manager mManager;
    const Data* mCurrent = nullptr;
};

// Every frame a record offers the voices is a finite number.
template <typename Data> bool AllFramesFinite(const Data& record)
{
    for (int c = 0; c < record.mNumChannels; ++c)
    {
        const auto& channel = record.mChannels[static_cast<std::size_t>(c)];
        if (channel.size() < record.mNumFrames)
            return false;
        for (std::uint64_t i = 0; i < record.mNumFrames; ++i)
            if (!std::isfinite(channel[static_cast<std::size_t>(i)]))
                return false;
    }
    return true;
}

} // namespace Velkaro::Fuzz
