#pragma once

#include "wrapperlib/src/params/ReservedParamNames.h"
#include "wrapperlib/src/vst3/collaborators/PreparedPrograms.h"
#include "wrapperlib/src/vst3/tables/FactoryPrograms.h"

#include "jucevelkarolib/src/preset/PresetData.h"

#include "basictools/ZeroedMemory.h"

#include "pluginterfaces/base/ftypes.h"

#include <boost/lockfree/spsc_queue.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

class InstrumentParamDescProxy;
class PresetManager;
class VstParam;

// The host's program list and its program changes: the factory presets in
// the order the host's list shows them, slot 0's program-change parameters
// (one a MIDI channel) that read as the program last chosen, a program
// change a host sent off the message thread, the program changes the host
// sent in its blocks, and whether a bank select came after the last program
// change. The waiting change and the bank-select mark are written by any
// host thread, the blocks' changes by the audio thread; the rest runs on the
// message thread.
class HostProgramChanges
{
public:
    // hostParams holds slot 0's host parameters by id (null for an id
    // without one); presets is the owner of the preset manager (empty before
    // initialize and after terminate); reserved holds slot 0's reserved rows.
    HostProgramChanges(const InstrumentParamDescProxy& descriptors, ReservedParamNames::ReservedRows reserved,
                       const std::vector<VstParam*>& hostParams,
                       const std::unique_ptr<PresetManager>& presets)
        : mDescriptors(descriptors), mReserved(reserved), mHostParams(hostParams), mPresets(presets)
    {
    }

    HostProgramChanges(const HostProgramChanges&) = delete;
    HostProgramChanges& operator=(const HostProgramChanges&) = delete;

    // Lists the factory presets under folder as the host's programs.
    const std::vector<FactoryProgram>& ListPrograms(const std::string& folder);
    const std::vector<FactoryProgram>& GetPrograms() const { return mPrograms; }
    // The value a program-change parameter has for the "Init" preset; none
    // without it or with fewer than two programs.
    std::optional<double> InitProgramValue() const;

    // A program-change parameter of slot 0, and the MIDI channel it stands for.
    bool IsProgramChangeParam(std::uint32_t tag, std::int32_t& channel) const;
    // The id of the first channel's program-change parameter, -1 when none.
    std::int32_t FirstProgramChangeParam() const;
    // Every channel's program-change parameter reads as value.
    void PublishProgramValue(double value);
    // A host writes value to the program-change parameter tag: every channel's
    // parameter reads as it, and the answer is whether it chooses a program
    // anew. A host restoring the controls it saved sends back the program it
    // read: that chooses nothing, unless a bank select came in between.
    bool TakeProgramValue(std::uint32_t tag, double value);
    // A program change: counted for the usage statistics; with a playlist of
    // entries it selects the entry of that program number, otherwise it
    // loads the factory preset of that place in the host's program list.
    // With engineHoldsIt the audio thread has already handed the engine
    // that factory preset (PreparedFor): the load only brings the plug-in
    // object, the editor, the host's values and the state to it. Message
    // thread.
    Steinberg::tresult SelectProgram(float value, bool engineHoldsIt = false);
    // A restored state whose preset is a factory program: the program-change
    // parameters read as that program, so a host that chooses again the
    // program it read when it saved (as it restores its session) loads
    // nothing over the restored sound. Message thread.
    void ShowProgramOfRestoredPreset(const JuceVelkaroLib::PresetDataId& id);

    // A program change sent off the message thread waits here (-1: none).
    // `stamp` marks the host values queued before it (HostValueQueue::Stamp).
    void Defer(float value, std::uint64_t stamp = 0)
    {
        mPendingStamp.store(stamp, std::memory_order_release);
        mPending.store(value, std::memory_order_release);
    }
    // The mark of the host values queued before the program changes that
    // wait (the deferred one and the blocks' requests not yet taken), none
    // when none waits: those values go before the load, which stands over
    // them.
    std::optional<std::uint64_t> StampBeforePrograms() const noexcept
    {
        std::optional<std::uint64_t> stamp;
        if (HasPending())
            stamp = mPendingStamp.load(std::memory_order_acquire);
        if (ToldChoiceWaits())
        {
            const std::uint64_t told = mToldStamp.load(std::memory_order_acquire);
            if (!stamp || told < *stamp)
                stamp = told;
        }
        if (HasAudioRequests())
        {
            const std::uint64_t requested = mRequestStamp.load(std::memory_order_acquire);
            if (requested != kNoStamp && (!stamp || requested < *stamp))
                stamp = requested;
        }
        return stamp;
    }
    bool HasPending() const { return mPending.load(std::memory_order_acquire) >= 0.0f; }
    // Message thread: the host's controller side chose value, the blocks
    // hand the engine its program themselves, and the controller loads it
    // without the engine: a block's request for it (the first one made from
    // now on) asks for no load unless its block could not hand it over.
    // Until that request is served the host values queued after `stamp`
    // wait, so that they reach the engine after the program.
    void NoteToldChoice(float value, std::uint64_t stamp) noexcept
    {
        mToldAfter.store(RequestedCount(), std::memory_order_relaxed);
        mToldStamp.store(stamp, std::memory_order_relaxed);
        mToldChoice.store(value, std::memory_order_release);
    }
    bool ToldChoiceWaits() const noexcept { return mToldChoice.load(std::memory_order_acquire) >= 0.0f; }
    // Message thread: a block's request for value asks for the load of the
    // told choice, although the parameter reads it already.
    bool IsToldChoice(float value) const noexcept;
    void ForgetToldChoice() noexcept { mToldChoice.store(-1.0f, std::memory_order_release); }
    // The waiting change, taken for its load: until the load is done (the
    // scope ends) it still counts as waiting for the blocks, which play
    // silence rather than the program it replaces. Message thread.
    class TakenPending
    {
    public:
        explicit TakenPending(HostProgramChanges& programs) noexcept : mPrograms(programs)
        {
            // Nothing waits: the blocks play on (a look that counted as a
            // load would silence a block that starts meanwhile).
            if (!mPrograms.HasPending())
                return;
            mPrograms.mLoadingPending.fetch_add(1, std::memory_order_acq_rel);
            mCounted = true;
            mValue = mPrograms.mPending.exchange(-1.0f, std::memory_order_acq_rel);
        }
        ~TakenPending()
        {
            if (mCounted)
                mPrograms.mLoadingPending.fetch_sub(1, std::memory_order_acq_rel);
        }
        TakenPending(const TakenPending&) = delete;
        TakenPending& operator=(const TakenPending&) = delete;
        // The program value, negative when none waited.
        float Value() const noexcept { return mValue; }

    private:
        HostProgramChanges& mPrograms;
        float mValue = -1.0f;
        bool mCounted = false;
    };
    // Any thread: a change sent off the message thread waits, or is being
    // loaded.
    bool PendingWaitsForLoad() const noexcept
    {
        return HasPending() || mLoadingPending.load(std::memory_order_acquire) > 0;
    }
    void DropPending() { mPending.store(-1.0f, std::memory_order_release); }
    // The waiting change itself, for the state, which drops it when it
    // replaces the parameters.
    std::atomic<float>& PendingProgram() { return mPending; }

    // The program changes of the host's blocks. A host sends a program
    // change (its program list's parameter, or a MIDI program change it
    // maps there) to the processor in the block where it belongs, and tells
    // the controller about it later, on its own schedule: the block is where
    // it takes effect, and the controller's word is its echo.
    //
    // Message thread: the range of ids the audio thread looks for, taken
    // from slot 0's parameters as they are now.
    void RefreshAudioTags();
    // Audio thread: whether tag is a program-change parameter.
    bool IsAudioProgramTag(std::uint32_t tag) const noexcept
    {
        const std::int64_t first = mAudioFirstTag.load(std::memory_order_acquire);
        return first >= 0 && tag >= static_cast<std::uint64_t>(first) &&
               tag < static_cast<std::uint64_t>(first) + mAudioTagCount.load(std::memory_order_acquire);
    }
    // Audio thread: a block asks for program value on tag; the number of
    // requests made so far, this one included. `applied`: the block has
    // handed the engine the program itself (PreparedFor), and the load
    // only follows it. Never allocates or locks.
    std::uint64_t RequestFromAudio(std::uint32_t tag, float value, std::uint64_t stamp = kNoStamp,
                                   bool applied = false) noexcept;
    std::uint64_t RequestedCount() const noexcept { return mRequested.load(std::memory_order_acquire); }
    // Audio thread: whether a block's value on tag chooses another program
    // than the one playing (or comes after a bank select), so that the
    // blocks until its load play silence rather than the program it
    // replaces. The program playing is the one the blocks last handed the
    // engine themselves, until a choice of the message thread's own (the
    // host's controller, a restored state) replaces it; else the one the
    // parameter reads, which the message thread may not have brought up to
    // date yet. Never allocates or locks.
    bool ChangesProgram(std::uint32_t tag, float value) const noexcept;
    // Audio thread: the blocks handed the engine program value themselves.
    void NoteProgramHandedOver(float value) noexcept;
    // Audio thread: a block's value on tag asks for the program the blocks
    // last handed the engine themselves, which plays already: its load
    // only follows it, however far behind the parameter still reads.
    // Never allocates or locks.
    bool PlaysHandedOver(std::uint32_t tag, float value) const noexcept;
    // Any thread: a choice that does not go through the blocks' hand-over
    // (a program the message thread loads, a restored state): the
    // parameter tells the program playing again.
    void ForgetProgramHandedOver() noexcept { mHandedOver.store(-1, std::memory_order_release); }
    std::uint64_t ServedCount() const noexcept { return mServed.load(std::memory_order_acquire); }
    // Any thread: the value of the latest block request not yet served, so
    // that the program parameters read as the program the blocks chose
    // before the message thread has followed. Never allocates or locks.
    bool LatestUnservedRequest(float& value) const noexcept
    {
        if (!HasAudioRequests())
            return false;
        value = LowValue(mAudioLatest.load(std::memory_order_acquire));
        return value >= 0.0f && value <= 1.0f;
    }
    // Audio thread: the program a block's change on tag to value plays from
    // its frame on, handed to the engine by the block itself; null when the
    // change takes the message thread's road (a program not prepared yet, a
    // playlist or a bank select choosing it, a load of that road under way,
    // a channel the filter leaves out or one not known yet). Requests of
    // that road the message thread has not begun to load do not stand in
    // its way: the program handed over replaces them (TakeOverRoad).
    const EngineProgram* PreparedFor(std::uint32_t tag, float value) const noexcept
    {
        return RoadLoadUnderWay() ? nullptr : PreparedOnceLoaded(tag, value);
    }
    // Audio thread: the program PreparedFor finds once no load of the
    // message thread's road is under way.
    const EngineProgram* PreparedOnceLoaded(std::uint32_t tag, float value) const noexcept;
    // Any thread: a load of the message thread's road under way (or a
    // change sent off the message thread, still to load), which would land
    // over a program a block handed the engine.
    bool RoadLoadUnderWay() const noexcept
    {
        return PendingWaitsForLoad() || mRoadLoad.load(std::memory_order_acquire) > ServedCount();
    }
    // Audio thread, right before its block hands the engine a program
    // PreparedFor found: whether it may, so that no load of the message
    // thread's road begun meanwhile lands over it; a road request that has
    // not begun loading is then left unloaded (ClaimRoadLoad). Never
    // allocates or locks.
    bool TakeOverRoad() noexcept;
    // Message thread, before it loads the last request it took (`number`)
    // through its road: whether that load is still wanted, none of the
    // blocks having handed the engine a later program in the meantime.
    bool ClaimRoadLoad(std::uint64_t number) noexcept;
    // The number of the last request TakeAudioRequests handed on.
    std::uint64_t LastTakenNumber() const noexcept { return mLastTakenNumber; }
    PreparedPrograms& Prepared() noexcept { return mPrepared; }
    // Message thread: what PreparedFor needs to know of the message
    // thread's side: the MIDI channel filter's index (0: every channel), and
    // whether a program number chooses the factory preset at that place of
    // the host's list (no playlist of entries read so far stands in for
    // it; SelectProgram loads the playlist's entry over it otherwise).
    void PublishAudioChoice(std::int32_t channelFilter);
    bool HasAudioRequests() const noexcept { return ServedCount() < RequestedCount(); }
    // The audio thread of an offline render waits for its requests to be
    // served: the load then skips the wait for the audio to play out the
    // old sound, which the waiting thread could never play.
    void SetAudioWaiting(bool waiting) noexcept { mAudioWaiting.store(waiting, std::memory_order_release); }
    bool IsAudioWaiting() const noexcept { return mAudioWaiting.load(std::memory_order_acquire); }
    // Message thread: hands take(tag, value) every request not yet taken,
    // oldest first, and answers the count they reach, for MarkServed once
    // they have been acted on.
    // LastTakenWasApplied then tells whether the last of them was handed
    // to the engine by its block.
    template <typename Take> std::uint64_t TakeAudioRequests(Take&& take)
    {
        const std::uint64_t requested = mRequested.load(std::memory_order_acquire);
        mRequestStamp.store(kNoStamp, std::memory_order_release);
        AudioRequest request{};
        while (mAudioRequests.pop(request))
        {
            mLastTakenApplied = request.mApplied;
            mLastTakenNumber = request.mNumber;
            take(request.mTag, request.mValue);
        }
        // A queue that was full lost requests in the middle; the latest one
        // is kept apart and is the one that counts.
        if (mAudioOverflow.exchange(false, std::memory_order_acq_rel))
        {
            const std::uint64_t latest = mAudioLatest.load(std::memory_order_acquire);
            const float value = LowValue(latest);
            mLastTakenApplied = mLatestApplied.load(std::memory_order_acquire);
            mLastTakenNumber = mLatestNumber.load(std::memory_order_acquire);
            take(static_cast<std::uint32_t>(latest >> 32), value);
        }
        return requested;
    }
    bool LastTakenWasApplied() const noexcept { return mLastTakenApplied; }
    void MarkServed(std::uint64_t upTo) noexcept;
    // Message thread: the requests not yet taken count as served, unapplied
    // (a state replaces what they asked for).
    void DropAudioRequests()
    {
        ForgetToldChoice();
        mDrops.fetch_add(1, std::memory_order_acq_rel);
        ForgetProgramHandedOver();
        MarkServed(TakeAudioRequests([](std::uint32_t, float) {}));
    }
    // Any thread: how many times DropAudioRequests dropped the requests.
    std::uint64_t DropCount() const noexcept { return mDrops.load(std::memory_order_acquire); }
    // Host values a real-time block brings after a program change the
    // message thread has not loaded yet (in the change's block, those after
    // its frame): the load would replace them, so they are set again after
    // it. One entry per parameter id, the latest value, marked with the
    // request it follows. Audio thread: keeps value for tag after request;
    // an id beyond the ids the table was sized for is not kept.
    void KeepHostValue(std::uint32_t tag, float value, std::uint64_t request) noexcept
    {
        KeptValues* kept = mKept.load(std::memory_order_acquire);
        if (kept == nullptr || tag >= kept->mCount || request == 0)
            return;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        std::atomic_ref<std::uint64_t>(kept->mEntries[tag])
            .store((static_cast<std::uint64_t>(static_cast<std::uint32_t>(request)) << 32) | bits,
                   std::memory_order_release);
    }
    // Message thread, after the load that served requests up to `request`:
    // hands apply(tag, value) every value kept after that request (older
    // ones came before the program that loaded, newer ones wait for the
    // next load).
    template <typename Apply> void TakeHostValues(std::uint64_t request, Apply&& apply)
    {
        KeptValues* kept = mKept.load(std::memory_order_acquire);
        if (kept == nullptr || request == 0)
            return;
        const auto mark = static_cast<std::uint32_t>(request);
        for (std::size_t tag = 0; tag < kept->mCount; ++tag)
        {
            const std::uint64_t entry =
                std::atomic_ref<std::uint64_t>(kept->mEntries[tag]).load(std::memory_order_acquire);
            if (static_cast<std::uint32_t>(entry >> 32) != mark)
                continue;
            apply(static_cast<std::uint32_t>(tag), LowValue(entry));
        }
    }

    // Message thread: a program a block chose, whose echo from the host's
    // controller side is still to come.
    void ExpectEcho(double value);
    // Message thread: whether value is the echo of a program a block chose
    // (it, and any older echo still expected, are then forgotten). Echoes
    // are expected for a few seconds only: a host that never sends them
    // leaves none behind for long.
    bool TakeEcho(double value);

    // A bank select came after the last program change: the next one loads
    // even when it names the same program. One that made one of the
    // playlists the current list (`choosesPlaylist`) also leaves the
    // prepared factory programs out until then: the next program is the
    // playlist's. One outside the playlists leaves the factory list
    // choosing, and the program it names plays prepared.
    void SetBankSelected(bool selected, bool choosesPlaylist = false)
    {
        mBankChoosesPlaylist.store(selected && choosesPlaylist, std::memory_order_release);
        mBankSelected.store(selected, std::memory_order_release);
    }
    bool IsBankSelected() const { return mBankSelected.load(std::memory_order_acquire); }
    bool BankChoosesPlaylist() const { return mBankChoosesPlaylist.load(std::memory_order_acquire); }

private:
    // The float whose bits are the low half of a packed entry (the high
    // half a tag or a request's mark).
    static float LowValue(std::uint64_t packed) noexcept
    {
        const auto bits = static_cast<std::uint32_t>(packed & 0xffffffffu);
        float value = 0.0f;
        static_assert(sizeof(value) == sizeof(bits));
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    VstParam* FindHostParam(std::uint32_t id) const noexcept
    {
        return id < mHostParams.size() ? mHostParams[id] : nullptr;
    }

    const InstrumentParamDescProxy& mDescriptors;
    ReservedParamNames::ReservedRows mReserved;
    const std::vector<VstParam*>& mHostParams;
    const std::unique_ptr<PresetManager>& mPresets;

    // A table is never freed while the instance lives: the audio thread
    // may still write to the one it read when a larger one replaces it.
    // One entry for each of the instrument's host parameters, of which a
    // program change's block keeps a few: the rest stay untouched zero
    // pages. Entries are read and written atomically.
    struct KeptValues
    {
        std::size_t mCount = 0;
        ZeroedArray<std::uint64_t> mEntries;
    };
    std::atomic<KeptValues*> mKept{nullptr};
    std::vector<std::unique_ptr<KeptValues>> mKeptTables;

    struct AudioRequest
    {
        std::uint32_t mTag;
        float mValue;
        bool mApplied;
        std::uint64_t mNumber;
    };
    static constexpr std::size_t kAudioRequestCapacity = 256;
    static constexpr std::uint64_t kNoStamp = ~std::uint64_t{0};
    static constexpr std::chrono::seconds kEchoWindow{5};
    // How long a program change waits for the preset index's start-up pass
    // before the playlists it counts.
    static constexpr std::chrono::seconds kPlaylistsWait{20};

    // The factory presets, in the order of the host's program list.
    std::vector<FactoryProgram> mPrograms;
    std::atomic<std::int64_t> mAudioFirstTag{-1};
    std::atomic<std::uint32_t> mAudioTagCount{0};
    boost::lockfree::spsc_queue<AudioRequest, boost::lockfree::capacity<kAudioRequestCapacity>>
        mAudioRequests;
    // The latest request as tag << 32 | the value's bits.
    std::atomic<std::uint64_t> mAudioLatest{0};
    std::atomic<bool> mAudioOverflow{false};
    std::atomic<bool> mLatestApplied{false};
    std::atomic<std::uint64_t> mLatestNumber{0};
    bool mLastTakenApplied = false;
    std::uint64_t mLastTakenNumber = 0;
    // The request whose load through the message thread's road has begun
    // (it is under way while it is not served), and the request a block
    // last handed the engine its program for, or was about to: each side
    // writes its own before it reads the other's (0: none yet).
    std::atomic<std::uint64_t> mRoadLoad{0};
    std::atomic<std::uint64_t> mTakenOver{0};
    std::atomic<std::uint64_t> mDrops{0};
    // The program number the blocks last handed the engine (-1: none, or a
    // later choice of the message thread's own).
    std::atomic<std::int32_t> mHandedOver{-1};
    std::atomic<std::int32_t> mAudioChannelFilter{-1};
    std::atomic<bool> mFactoryListChooses{false};
    PreparedPrograms mPrepared;
    std::atomic<std::uint64_t> mRequested{0};
    std::atomic<std::uint64_t> mServed{0};
    std::atomic<bool> mAudioWaiting{false};
    std::deque<std::pair<std::int32_t, std::chrono::steady_clock::time_point>> mEchoes;
    std::atomic<float> mPending{-1.0f};
    // Loads of a taken waiting change still under way.
    std::atomic<int> mLoadingPending{0};
    std::atomic<std::uint64_t> mPendingStamp{0};
    // The choice the controller side told the blocks (-1: none waits), the
    // host values' mark then, and the requests made before it.
    std::atomic<float> mToldChoice{-1.0f};
    std::atomic<std::uint64_t> mToldStamp{0};
    std::atomic<std::uint64_t> mToldAfter{0};
    // The mark of the host values queued before the oldest request not yet
    // taken (kNoStamp: none).
    std::atomic<std::uint64_t> mRequestStamp{kNoStamp};
    std::atomic<bool> mBankSelected{false};
    std::atomic<bool> mBankChoosesPlaylist{false};
};

} // namespace Velkaro::WrapperLib
