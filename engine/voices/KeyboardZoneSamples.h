#pragma once

// The zone's sample: the path it is asked for, the loader serving that path,
// and taking a loaded sample in between blocks.

#include "engine/voices/KeyboardZoneDetail.h"

#include <type_traits>
#include <utility>

namespace Velkaro::Processor
{

template <class TZoneFX>
bool KeyboardZoneT<TZoneFX>::SetSamplePathData(const void* data, uint32_t* length) noexcept
{
    Touch();
    if (length == nullptr)
        return false;
    if (*length > KeyboardZoneTables::kMaxPathBytes)
    {
        *length = KeyboardZoneTables::kMaxPathBytes;
        return false;
    }
    const uint32_t count = *length;
    if (count > 0 && data == nullptr)
        return false;
    const char* bytes = static_cast<const char*>(data);

    // Both vectors keep their reserved room, so neither allocates.
    std::swap(mPreviousPath, mSamplePath);
    mSamplePath.assign(bytes, bytes + count);
    const bool changed = !(count != 0 && mPreviousPath == mSamplePath);

    const auto route = KeyboardZoneTables::ChooseSampleRoute(mSamplePath.data(), mSamplePath.size(),
                                                             Plain(KeyboardZoneTables::kDACMode));
    std::vector<char>& requested = mRequestedPaths[static_cast<uint32_t>(route)];
    if (requested == mSamplePath && !changed)
        return true;
    RequestCurrentPath();
    return true;
}

template <class TZoneFX> bool KeyboardZoneT<TZoneFX>::IsCurrentPathRequested() noexcept
{
    const auto route = KeyboardZoneTables::ChooseSampleRoute(mSamplePath.data(), mSamplePath.size(),
                                                             Plain(KeyboardZoneTables::kDACMode));
    return mRequestedPaths[static_cast<uint32_t>(route)] == mSamplePath;
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::RequestCurrentPath() noexcept
{
    const auto route = KeyboardZoneTables::ChooseSampleRoute(mSamplePath.data(), mSamplePath.size(),
                                                             Plain(KeyboardZoneTables::kDACMode));
    mRequestedPaths[static_cast<uint32_t>(route)].assign(mSamplePath.begin(), mSamplePath.end());
    switch (route)
    {
    case KeyboardZoneTables::SampleRoute::kRaw:
        mRawManager.RequestLoad(mSamplePath);
        break;
    case KeyboardZoneTables::SampleRoute::kPlain:
        mPlainManager.RequestLoad(mSamplePath);
        break;
    case KeyboardZoneTables::SampleRoute::kEmulated:
        mEmulatedManager.RequestLoad(mSamplePath);
        break;
    }
}

template <class TZoneFX> template <class F> void KeyboardZoneT<TZoneFX>::WithServingManager(F&& f) noexcept
{
    switch (KeyboardZoneTables::ChooseSampleRoute(mSamplePath.data(), mSamplePath.size(),
                                                  Plain(KeyboardZoneTables::kDACMode)))
    {
    case KeyboardZoneTables::SampleRoute::kRaw:
        f(mRawManager);
        break;
    case KeyboardZoneTables::SampleRoute::kPlain:
        f(mPlainManager);
        break;
    case KeyboardZoneTables::SampleRoute::kEmulated:
        f(mEmulatedManager);
        break;
    }
}

template <class TZoneFX> bool KeyboardZoneT<TZoneFX>::IsContentLoaded() noexcept
{
    // A load on any route silences the zone (see ProcessImpl); only the
    // serving manager's request and hand-over reach the voices.
    if (mPlainManager.IsLoading() || mEmulatedManager.IsLoading() || mRawManager.IsLoading())
        return false;
    switch (KeyboardZoneTables::ChooseSampleRoute(mSamplePath.data(), mSamplePath.size(),
                                                  Plain(KeyboardZoneTables::kDACMode)))
    {
    case KeyboardZoneTables::SampleRoute::kRaw:
        return mRawManager.IsIdle();
    case KeyboardZoneTables::SampleRoute::kPlain:
        return mPlainManager.IsIdle();
    case KeyboardZoneTables::SampleRoute::kEmulated:
        return mEmulatedManager.IsIdle();
    }
    return true;
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::AwaitContentOffline() noexcept
{
    TakeNewSample();
    if (IsContentLoaded())
    {
        mOfflineWaitSpent = false;
        return;
    }
    if (mOfflineWaitSpent)
        return;
    // The block's budget is shared with the other zones: eight zones
    // loading at once hold the block no longer than one.
    while (!IsContentLoaded())
    {
        if (!mOfflineBudget->Wait())
        {
            mOfflineWaitSpent = true;
            return;
        }
        TakeNewSample();
    }
}

template <class TZoneFX> void KeyboardZoneT<TZoneFX>::TakeNewSample() noexcept
{
    WithServingManager(
        [this](auto& manager)
        {
            manager.ProcessAudioCommands();
            manager.mChangedSlots = 0;
            this->TakeFrom(manager);
            manager.ServiceRequest();
            // A kept factory sample the request found is the manager's
            // already: it plays from this block.
            if (manager.HasNewData())
                this->TakeFrom(manager);
        });
}

template <class TZoneFX>
template <class Manager>
void KeyboardZoneT<TZoneFX>::TakeFrom(Manager& manager) noexcept
{
    using Data = typename std::remove_cvref_t<decltype(manager.GetData())>::element_type;
    const Data* data = nullptr;
    if (manager.TakeNewData(data))
    {
        manager.mChangedSlot = 0;
        manager.mChangedSlots = 1;
        this->ClearVoices();
        // A record without channels or frames has nothing to play: it
        // empties the players rather than reaching them.
        const dsp::SampleData* record =
            data != nullptr && data->mNumChannels > 0 && data->mNumFrames > 0 ? data : nullptr;
        ZoneSamplerCloner& sampler = this->template GetMember<kSampler>();
        for (uint32_t v = 0; v < kNumVoices; ++v)
        {
            ZoneSampler& player = sampler.GetClone(v);
            if (record == nullptr)
            {
                if (player.GetSlotData(0) != nullptr)
                    player.SetSlotData(0, nullptr);
                continue;
            }
            player.SetSlotData(0, record);
            if (player.GetSelectedSlot() == 0 && player.GetParamValue(ZoneSampler::kResetOnNewSample) == 1.0f)
                player.Reset(false);
        }
    }
    // The newest path gave nothing to play (an unreadable file, one
    // of more than two channels, one too short): the zone falls
    // silent rather than go on playing the sample of another path.
    if (manager.TakeRefusal())
    {
        this->ClearVoices();
        ZoneSamplerCloner& sampler = this->template GetMember<kSampler>();
        for (uint32_t v = 0; v < kNumVoices; ++v)
            if (sampler.GetClone(v).GetSlotData(0) != nullptr)
                sampler.GetClone(v).SetSlotData(0, nullptr);
    }
}

} // namespace Velkaro::Processor
