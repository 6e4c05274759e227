#pragma once

// The engine side of one plug-in instance: the engine libraries named by the
// processor contents, the factories each yields, and up to three processor
// slots, each with one handler. Slot 0 plays the instrument itself; slots 1
// and 2 hold further instruments whose output feeds slot 0.
//
// Init, LoadPlugInsFactories, InitPlugin, BindParameters and destruction run
// on the controller (or message) thread; the caller locks the slot through
// the mixer around InitPlugin and the binding. RefreshSlotReadout runs on the
// audio thread, SwapReadoutLists on the message thread.

#include "basictools/DynamicLibrary.h"
#include "engine/processor/ProcessorRecords.h"
#include "wrapperlib/src/velkaroprocessor/IHostingParams.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/ProcessingLimits.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorSlot.h"
#include "wrapperlib/src/velkaroprocessor/SlotHandlerLookup.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

class IParametersModifier;

// One engine processor of the processor contents: its library file, its
// instance name (the processor's id throughout the plug-in), its position
// and whether it hosts the instrument's own parameters.
struct ProcessorEntry
{
    std::string mLibraryFile;
    std::string mInstanceName;
    int32_t mProcessorId = -1;
    bool mIsMain = false;
};

// One engine value the plug-in shows, read back from the engine.
struct ReadoutRecord
{
    enum Form : uint8_t
    {
        kInlineData = 0,
        kOwnedData = 1,
        kFloat = 2,
    };

    uint32_t mDescriptorId = 0; // within-slot id, bit 31 for internal
    uint32_t mEngineKey = 0;
    Form mForm = kFloat;
    float mValue = 0.0f;
    uint32_t mSize = 4;
    uint8_t mInline[16] = {};
    std::vector<uint8_t> mOwned; // capacity fixed at binding

    const void* GetData() const noexcept
    {
        return mForm == kOwnedData ? static_cast<const void*>(mOwned.data())
                                   : (mForm == kInlineData ? static_cast<const void*>(mInline) : &mValue);
    }
};

// A slot's read-backs in binding order. Nearly all are single numbers, so a
// list keeps each as a small entry and only a data value (bytes of its own)
// as a whole ReadoutRecord beside it: an instrument reads back thousands of
// numbers, and two lists of full records cost most of a megabyte.
struct SlotReadout
{
    struct Entry
    {
        static constexpr uint32_t kNumber = 0xFFFFFFFFu;

        uint32_t mDescriptorId = 0; // within-slot id, bit 31 for internal
        uint32_t mEngineKey = 0;
        float mValue = 0.0f;
        // The data value's index in mData, or kNumber.
        uint32_t mData = kNumber;
    };

    std::vector<Entry> mFirst;
    // Values refreshed only while the slot's editor is shown.
    std::vector<Entry> mSecond;
    std::vector<ReadoutRecord> mData;

    void Append(ReadoutRecord record, bool second);
    // The read-back an entry stands for, as a whole record.
    ReadoutRecord RecordOf(const Entry& entry) const
    {
        if (entry.mData != Entry::kNumber)
            return mData[entry.mData];
        ReadoutRecord number;
        number.mDescriptorId = entry.mDescriptorId;
        number.mEngineKey = entry.mEngineKey;
        number.mValue = entry.mValue;
        return number;
    }
    // Hands apply each read-back of the first list (and of the second with
    // `second`) in binding order, as a record.
    template <typename Apply> void ForEach(bool second, Apply&& apply) const
    {
        const auto each = [&](const std::vector<Entry>& entries)
        {
            for (const Entry& entry : entries)
            {
                if (entry.mData != Entry::kNumber)
                    apply(mData[entry.mData]);
                else
                    apply(static_cast<const ReadoutRecord&>(RecordOf(entry)));
            }
        };
        each(mFirst);
        if (second)
            each(mSecond);
    }
};
static_assert(sizeof(SlotReadout::Entry) == 16);

using ReadoutLists = std::vector<SlotReadout>;

class PlugInsManager final : public SlotHandlerLookup
{
public:
    PlugInsManager();
    ~PlugInsManager();
    PlugInsManager(const PlugInsManager&) = delete;
    PlugInsManager& operator=(const PlugInsManager&) = delete;

    // Keeps the owner, sizes the slots (1 for one processor, else 3) and
    // checks the processors: each needs an instance name and its own index
    // as id, and factories may not exist yet for it.
    bool Init(IParametersModifier* owner, std::vector<ProcessorEntry> processors);
    // The same over the processors the contents file described.
    bool Init(IParametersModifier* owner);
    // The descriptor tables the binding and the per-block code read.
    void SetHostingParams(IHostingParams* params) noexcept { mParams = params; }
    IHostingParams* GetHostingParams() const noexcept { return mParams; }
    // Where engine libraries are looked for; empty: the resource folders.
    void SetLibraryFolders(std::vector<std::string> folders);
    // The path of an engine library file as a manager with these folders
    // finds it (a leading "./" tried without); false when it is not found.
    static bool FindLibraryIn(const std::vector<std::string>& folders, const std::string& file,
                              std::string& path);

    // Opens every processor's library, creates its factories and puts the
    // main processor into slot 0. A library that is missing, cannot be
    // opened or yields no factory leaves its processor without factories,
    // logged, and the result false; the others still load.
    bool LoadPlugInsFactories();
    // Puts a new, initialised and set-up handler for the processor into the
    // slot, or with processor id -1 empties it. On failure the slot is left
    // empty: no half-initialised handler and no stale processor id stay.
    bool InitPlugin(int32_t processorId, uint32_t slot, int32_t instrumentId);

    PlugInHandler* GetHandler(uint32_t slot) const noexcept override;
    uint32_t GetSlotCount() const noexcept { return static_cast<uint32_t>(mPluginSlots.size()); }
    int32_t GetProcessorIdOfSlot(uint32_t slot) const noexcept;
    const std::vector<ProcessorEntry>& GetProcessors() const noexcept { return mProcessors; }

    bool CreateParameterPacket(uint32_t slot, const EngineParamRef& parameter,
                               Processor::ParamValueChange& packet, float value) const;

    // Engine sets from a controlling thread while the audio thread may run:
    // they take the slot's lock unless the caller already holds it.
    bool SetEngineParameter(uint32_t slot, uint32_t key, float value);
    bool SetEngineParameterData(uint32_t slot, uint32_t key, const void* data, uint32_t size);
    // Runs `set` on the slot's handler under the same lock; false without a
    // handler.
    bool SetEngineValueDirect(uint32_t slot, const std::function<bool(PlugInHandler&)>& set);

    // The set-up record every handler is set up with; the mixer writes the
    // sample rate.
    Processor::ProcessSetup& GetSetup() noexcept { return mSetup; }
    ProcessorSlotFlags& GetSlotFlags(uint32_t slot) noexcept
    {
        return mSlotFlags[slot < kProcessorSlotCount ? slot : 0];
    }

    // Binding of plug-in parameters to engine parameters by processor
    // parameter name, and the current values sent (flag word bit 1 <<
    // selector).
    bool BindParameters(uint32_t slot, uint32_t selector);
    // Binds one parameter and sends its value. sendable (when given) is set
    // false when the parameter is one the sending of current values skips
    // (not described, of another processor, not sent to the engine, or
    // ignored on load), so that BindParameters need not describe it again.
    bool InitBindingParamId(uint32_t paramId, uint32_t slot, uint32_t withinSlotId, bool* sendable = nullptr);
    // Audio thread: reads the engine's values of the slot's listened
    // parameters into the audio-side lists; a lock it cannot take postpones
    // the refresh (false). When the handler says nothing moved since the
    // last refresh (PlugInHandler::TakeReadbackMoved), nothing is read or
    // published and the refresh counts as done (true).
    bool RefreshSlotReadout(uint32_t slot) noexcept;
    // Message thread: the message-side lists, exchanged with the audio side
    // first when it holds new values.
    const ReadoutLists& SwapReadoutLists();
    // The audio thread published lists the message thread has not swapped in.
    bool HasNewReadouts() const noexcept { return mReadoutReady.load(std::memory_order_acquire); }
    // Any thread: the slot's editor is shown.
    bool IsSlotDisplayShown(uint32_t slot) noexcept;
    // Message thread, once the engine has been handed (or holds) the values
    // of a load or a state: what the audio side reads from here on counts
    // only when its block started after this call, and its next refresh
    // publishes every value whether or not the engine says one moved.
    void DropReadouts() noexcept { mDropSerial.fetch_add(1, std::memory_order_acq_rel); }
    // Audio thread, once it has handed the engine a whole program itself:
    // what it read before counts no more, and the refreshes after this
    // point (the rest of the block among them) count, since they read the
    // engine with the program in it.
    void DropReadoutsBeforeProgram() noexcept
    {
        mBlockSerial = mDropSerial.fetch_add(1, std::memory_order_acq_rel) + 1;
    }
    // The audio side published lists read in a block that started after the
    // last DropReadouts.
    bool HasReadoutsAfterDrop() const noexcept
    {
        return mReadoutReady.load(std::memory_order_acquire) &&
               mPublishedSerial.load(std::memory_order_acquire) ==
                   mDropSerial.load(std::memory_order_acquire);
    }
    // Message thread: the message-side lists (swapped in already) were read
    // after the last DropReadouts or DropReadoutsBeforeProgram.
    bool MessageReadoutsAfterDrop() const noexcept
    {
        return mMessageReadoutSwapped && mMessageReadoutSerial == mDropSerial.load(std::memory_order_acquire);
    }
    // Audio thread, as a block starts, before it takes the queued values:
    // the refreshes after it are made with what was handed to the engine
    // before this point.
    void NoteBlockStart() noexcept { mBlockSerial = mDropSerial.load(std::memory_order_acquire); }

private:
    bool FindLibrary(const std::string& file, std::string& path) const;
    void EmptySlot(uint32_t slot);
    bool SendBoundValue(PlugInHandler& handler, const HostingParamInfo& info, uint32_t paramId,
                        bool honourOptimize);
    void AppendReadout(uint32_t slot, const HostingParamInfo& info, uint32_t withinSlotId, uint32_t key,
                       uint32_t paramId);
    void LockAllReadouts(int32_t side);
    void UnlockAllReadouts();

    IParametersModifier* mOwner = nullptr;
    IHostingParams* mParams = nullptr;
    Processor::ProcessSetup mSetup{kDefaultSampleRate};
    std::vector<int32_t> mSlotIdToProcessorIdCache;
    bool mLoaded = false;
    std::vector<ProcessorEntry> mProcessors;
    std::map<int32_t, ProcessorFactories> mPlugInFactories;
    std::vector<std::unique_ptr<DynamicLibrary>> mLibraries;
    std::vector<std::unique_ptr<PlugInHandler>> mPluginSlots;
    std::vector<std::string> mLibraryFolders;
    std::array<ProcessorSlotFlags, kProcessorSlotCount> mSlotFlags;
    std::atomic<bool> mReadoutReady{false};
    ReadoutLists mAudioReadout;
    ReadoutLists mMessageReadout;
    // Per slot, under its readout lock: the lists were read since they were
    // last rebuilt (until then they are read whatever the engine says); the
    // last refresh read the second list.
    std::array<bool, kProcessorSlotCount> mReadoutCurrent{};
    std::array<bool, kProcessorSlotCount> mSecondListRead{};
    // Counts the drops; the count the running block started with (audio
    // thread), the one each slot's lists were last read with (under its
    // readout lock) and the one of the lists last published.
    std::atomic<uint32_t> mDropSerial{0};
    uint32_t mBlockSerial = 0;
    std::array<uint32_t, kProcessorSlotCount> mSlotReadSerial{};
    std::atomic<uint32_t> mPublishedSerial{0};
    // The serial the message-side lists were published with (message thread).
    uint32_t mMessageReadoutSerial = 0;
    bool mMessageReadoutSwapped = false;
};

} // namespace Velkaro::WrapperLib
