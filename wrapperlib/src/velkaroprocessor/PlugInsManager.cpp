/*
 * Loads the engine libraries of a list of processors, places running engines into slots and ties
 * plug-in parameters to engine keys. Control runs from Init through LoadPlugInsFactories to
 * InitPlugin, which fills a slot, and BindParameters, which looks up the keys and sends the
 * current values. Values the engine changes come back through two matching sets of lists:
 * RefreshSlotReadout writes the audio set and SwapReadoutLists exchanges it with the message set.
 * A slot's busy flag guards its handler, while its readout lock guards its lists.
 */
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "wrapperlib/interfaces/IParametersModifier.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"

#include <cstring>
#include <exception>
#include <thread>

namespace Velkaro::WrapperLib
{

namespace
{

// Picks the list a read-back value goes to. An internal parameter with none of the three flags
// goes to the second list, which is refreshed while the slot's display is shown; an internal one
// with kSavedInPreset set, or one that is not internal, goes to the first, which every full
// refresh reads.
bool SlotsUsesSecondList(const HostingParamInfo& info, uint32_t withinSlotId)
{
    return HostingIsInternalParam(withinSlotId) &&
           (info.flags & (HostingParamInfo::kSavedInState | HostingParamInfo::kSavedInPreset |
                          HostingParamInfo::kFlag4)) == 0;
}

} // namespace

PlugInsManager::PlugInsManager() = default;

// Tears down in dependency order: handlers first, then the factories that made their processors,
// then the libraries holding the code of both. Unloading a library earlier would leave the later
// destructor calls pointing at unmapped code.
PlugInsManager::~PlugInsManager()
{
    // Keeps the audio side out of every slot before any handler goes. A slot the control side
    // already holds is not locked a second time, and none is unlocked afterwards.
    for (ProcessorSlotFlags& flags : mSlotFlags)
        if (flags.mBusy.load(std::memory_order_acquire) != ProcessorSlotFlags::kControl)
            flags.LockForControl();
    for (std::size_t i = mPluginSlots.size(); i-- > 0;)
    {
        mPluginSlots[i].reset();
        if (i < mSlotFlags.size())
            mSlotFlags[i].NoteHandlerChange();
    }
    for (auto& [id, factories] : mPlugInFactories)
        DestroyProcessorFactories(factories);
    for (std::size_t i = mLibraries.size(); i-- > 0;)
        mLibraries[i].reset();
}

bool PlugInsManager::Init(IParametersModifier* owner)
{
    std::vector<ProcessorEntry> processors;
    for (const ProcessorDescriptor& descriptor : CSingleton<ProcessorDescriptors>::GetInstance()->GetAll())
        processors.push_back(
            ProcessorEntry{descriptor.mType, descriptor.mName, descriptor.mIndex, descriptor.mIsMain});
    return Init(owner, std::move(processors));
}

// Resets every slot and then checks the list, so a list that is refused still leaves the slots
// emptied. The locks are freed by plain stores, which means no other thread may be using the slots
// during this call.
bool PlugInsManager::Init(IParametersModifier* owner, std::vector<ProcessorEntry> processors)
{
    CLog& log = GetLogger();
    mOwner = owner;
    mLoaded = false;
    mProcessors = std::move(processors);
    const std::size_t count = mProcessors.size();
    // A single processor never shares the instance, so it gets one slot; any other count, zero
    // included, gets kProcessorSlotCount. The later range checks go by these table sizes.
    const std::size_t slots = count == 1 ? 1 : kProcessorSlotCount;
    // Resizing keeps the elements that still fit, so the old handlers have to be dropped first or
    // they would survive into the new list.
    for (std::unique_ptr<PlugInHandler>& handler : mPluginSlots)
        handler.reset();
    mPluginSlots.resize(slots);
    mSlotIdToProcessorIdCache.assign(slots, -1);
    mAudioReadout.assign(slots, SlotReadout{});
    mMessageReadout.assign(slots, SlotReadout{});
    for (ProcessorSlotFlags& flags : mSlotFlags)
    {
        flags.mBusy.store(ProcessorSlotFlags::kFree);
        flags.mReadoutLock.store(ProcessorSlotFlags::kFree);
        flags.mNeedsBinding.store(0);
        flags.NoteHandlerChange();
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        const ProcessorEntry& entry = mProcessors[i];
        // An entry's id must equal its position, because the same number indexes mLibraries and
        // keys mPlugInFactories. This also rules out two entries with one id.
        if (entry.mInstanceName.empty() || entry.mProcessorId != static_cast<int32_t>(i))
        {
            log.Log("description", CLog::Error, "one of the processor is bad");
            return false;
        }
        // Finds factories already stored under this index by an earlier load, since Init does not
        // clear that map.
        if (mPlugInFactories.count(static_cast<int32_t>(i)) != 0)
        {
            std::ostringstream state;
            for (std::size_t k = 0; k < count; ++k)
                state << "ProcessorDescriptor idx" << k << " Type:" << mProcessors[k].mLibraryFile
                      << " Name:" << mProcessors[k].mInstanceName << " Id:" << mProcessors[k].mProcessorId
                      << "\n";
            log.Log("description", CLog::Error, "twice the same ",
                    "\n[LOG] ## desc.mProcessorId = ", entry.mProcessorId,
                    "\n[LOG] ## desc.mProcessorInstanceName = ", entry.mInstanceName,
                    "\n ProcessorDescriptor state:\n ", state.str());
            return false;
        }
    }
    return true;
}

void PlugInsManager::SetLibraryFolders(std::vector<std::string> folders)
{
    // The search joins folder and file name by plain concatenation, so each folder needs its
    // closing slash. An empty string stays as it is.
    for (std::string& folder : folders)
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
    mLibraryFolders = std::move(folders);
}

// Looks in the given folders or, when there are none, through the Resources singleton. Returns
// false for an empty file name, and `path` is meant for use after a true result.
bool PlugInsManager::FindLibraryIn(const std::vector<std::string>& folders, const std::string& file,
                                   std::string& path)
{
    // Static callers may pass folders that never went through SetLibraryFolders, so the slash is
    // added here too, on a copy.
    std::vector<std::string> searched = folders;
    for (std::string& folder : searched)
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
    const auto search = [&searched](const std::string& name, std::string& out)
    {
        if (searched.empty())
            return CSingleton<Resources>::GetInstance()->FindFile(name, out);
        std::string folder;
        if (!Resources::SearchFile(name, folder, false, std::string(), searched))
            return false;
        // An absolute name is already the whole path; a relative one is joined to the folder in
        // which it was found.
        out = name.front() == '/' ? name : folder + name;
        return true;
    };
    if (file.empty())
        return false;
    if (search(file, path))
        return true;
    // A second try without the leading "./": "./lib/a.so" is searched again as "lib/a.so". The
    // size test keeps a bare "./" from becoming an empty name, on which the search's front() would
    // be undefined.
    return file.size() > 2 && file.compare(0, 2, "./") == 0 && search(file.substr(2), path);
}

bool PlugInsManager::FindLibrary(const std::string& file, std::string& path) const
{
    return FindLibraryIn(mLibraryFolders, file, path);
}

// Loads every processor's library in turn and starts the main one in slot 0. One failure does not
// stop the others: it is logged, turns the result false, and the loop goes on.
bool PlugInsManager::LoadPlugInsFactories()
{
    CLog& log = GetLogger();
    if (mLoaded)
    {
        log.Log("internal", CLog::Error, "Plugins already loaded, no need to reload");
        return true;
    }
    const std::size_t count = mProcessors.size();
    mLibraries.resize(count);
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i)
    {
        const ProcessorEntry& entry = mProcessors[i];
        bool loaded = false;
        // An exception from the search or the load counts as a failure of this one processor, so
        // it neither leaves the method nor costs the remaining engines their load.
        try
        {
            std::string path;
            if (entry.mLibraryFile.empty())
            {
                // Nothing to load.
            }
            else if (!FindLibrary(entry.mLibraryFile, path))
            {
                log.Log("process", CLog::Error, "unable to find lib: ", entry.mLibraryFile);
            }
            else
            {
                log.Log("process", CLog::Notice, "Loading PlugIn ", path, "...");
                mLibraries[i] = std::make_unique<DynamicLibrary>();
                ProcessorFactories factories = LoadProcessorFactories(*mLibraries[i], path);
                auto stored = mPlugInFactories.find(static_cast<int32_t>(i));
                if (stored != mPlugInFactories.end())
                    DestroyProcessorFactories(stored->second);
                mPlugInFactories[static_cast<int32_t>(i)] = factories;
                loaded = factories.processorFactory != nullptr;
            }
        }
        catch (const std::exception&)
        {
            log.Log("process", CLog::Error, "ERROR : exception caught");
            loaded = false;
        }
        if (!loaded)
        {
            log.Log("internal", CLog::Error, "could not load the engine ",
                    "\n[LOG] ## processor_name.c_str() = ", entry.mInstanceName);
            ok = false;
            continue;
        }
        // InitPlugin stands left of the && so that it runs even when an earlier processor failed.
        // Should several entries be marked main, each start replaces the one before it in slot 0.
        if (entry.mIsMain)
            ok = InitPlugin(static_cast<int32_t>(i), 0, kOwnInstrumentId) && ok;
    }
    mLoaded = true;
    return ok;
}

// Brings a slot back to the state of no engine: id -1, no handler, no binding due. The flags are
// indexed without a range check, so the caller must pass a slot below kProcessorSlotCount.
void PlugInsManager::EmptySlot(uint32_t slot)
{
    if (slot < mSlotIdToProcessorIdCache.size())
        mSlotIdToProcessorIdCache[slot] = -1;
    if (slot < mPluginSlots.size() && mPluginSlots[slot] != nullptr)
    {
        // A handler whose Initialize succeeded is terminated while it is still whole, before its
        // destructor runs.
        if (mPluginSlots[slot]->IsInitialized())
            mPluginSlots[slot]->Terminate();
        mPluginSlots[slot].reset();
    }
    mSlotFlags[slot].mNeedsBinding.store(0);
    mSlotFlags[slot].NoteHandlerChange();
}

// Replaces the engine of a slot, or empties it for processor id -1. It does not take the slot's
// busy flag itself, so the caller has to hold it wherever another thread may be using the slot.
// The new handler stays local until both of its set-up steps succeed, so a failure destroys it and
// leaves nothing behind in the slot.
bool PlugInsManager::InitPlugin(int32_t processorId, uint32_t slot, int32_t instrumentId)
{
    CLog& log = GetLogger();
    if (slot >= kProcessorSlotCount)
    {
        log.Log("process", CLog::Error, "invalid processor slot id:", slot);
        return false;
    }
    if (mOwner == nullptr)
        return false;
    // The first check protects mSlotFlags, while this one and the next go by the tables Init
    // sized. With one processor they have a single entry, so slot 1 is refused here even if it
    // passed the first check.
    if (slot >= mSlotIdToProcessorIdCache.size())
    {
        log.Log("process", CLog::Error, "invalid processor slot id:", slot,
                " (mSlotIdToProcessorIdCache Size:", mSlotIdToProcessorIdCache.size(), ")");
        return false;
    }
    if (slot >= mPluginSlots.size())
    {
        log.Log("process", CLog::Error, "invalid processor slot id:", slot,
                " (mPluginSlots Size:", mPluginSlots.size(), ")");
        return false;
    }
    if (processorId == -1)
    {
        EmptySlot(slot);
        return true;
    }
    // Every failure below leaves the slot empty: a slot never keeps a
    // handler or a processor id of a load that did not complete.
    auto found = mPlugInFactories.find(processorId);
    if (found == mPlugInFactories.end())
    {
        log.Log("process", CLog::Error, "invalid processorid ", processorId, " for mPlugInFactories");
        EmptySlot(slot);
        return false;
    }
    if (found->second.processorFactory == nullptr)
    {
        log.Log("process", CLog::Error, "invalid handler ", processorId, " for mPlugInFactories");
        EmptySlot(slot);
        return false;
    }
    const char* product = found->second.processorFactory->mProductNameText;
    // The length is bounded by the field size, so a product name that fills the whole field with
    // no closing zero is not read past its end.
    const std::string name(product, strnlen(product, Processor::kFactoryTextSize));
    // The old engine goes before the new one is made, so the two never exist side by side in this
    // slot.
    EmptySlot(slot);
    std::unique_ptr<PlugInHandler> handler = CreatePlugInHandler(name, found->second);
    if (!handler->Initialize(nullptr, instrumentId == kFirstFormInstrumentId))
    {
        log.Log("internal", CLog::Error, "could not init the engine ", name);
        return false;
    }
    // The engine gets the manager's current set-up before it is placed in the slot, so a handler
    // found there has already been prepared for processing.
    if (!handler->SetUpProcessing(mSetup))
    {
        log.Log("internal", CLog::Error, "could not set up the engine ", name);
        return false;
    }
    mPluginSlots[slot] = std::move(handler);
    mSlotIdToProcessorIdCache[slot] = processorId;
    // Leaves the parameter work to the next BindParameters, which sees this mark and looks up the
    // keys again: those of the previous engine mean nothing to the new one.
    mSlotFlags[slot].mNeedsBinding.store(1);
    mSlotFlags[slot].NoteHandlerChange();
    return true;
}

PlugInHandler* PlugInsManager::GetHandler(uint32_t slot) const noexcept
{
    if (slot >= mPluginSlots.size())
        return nullptr;
    return mPluginSlots[slot].get();
}

int32_t PlugInsManager::GetProcessorIdOfSlot(uint32_t slot) const noexcept
{
    if (slot >= mSlotIdToProcessorIdCache.size())
        return -1;
    return mSlotIdToProcessorIdCache[slot];
}

// Uses the handler's logging form, so it is not for the audio thread. It takes no lock and returns
// false for an empty or unknown slot.
bool PlugInsManager::CreateParameterPacket(uint32_t slot, const EngineParamRef& parameter,
                                           Processor::ParamValueChange& packet, float value) const
{
    const PlugInHandler* handler = GetHandler(slot);
    return handler != nullptr && handler->CreateParameterPacket(parameter, packet, value);
}

// Runs `set` on the slot's handler under the control lock. The handler is read after the lock is
// taken, as it may be replaced before then. Returns false when the slot is empty, out of range, or
// `set` fails.
bool PlugInsManager::SetEngineValueDirect(uint32_t slot, const std::function<bool(PlugInHandler&)>& set)
{
    if (slot >= mPluginSlots.size())
        return false;
    ProcessorSlotFlags& flags = mSlotFlags[slot];
    // A caller that already holds the slot (an instrument being loaded) goes
    // on under its own lock.
    const bool take = flags.mBusy.load(std::memory_order_acquire) != ProcessorSlotFlags::kControl;
    if (take)
        flags.LockForControl();
    PlugInHandler* handler = mPluginSlots[slot].get();
    const bool result = handler != nullptr && set(*handler);
    if (take)
        flags.UnlockFromControl();
    return result;
}

bool PlugInsManager::SetEngineParameter(uint32_t slot, uint32_t key, float value)
{
    return SetEngineValueDirect(slot,
                                [&](PlugInHandler& handler) { return handler.SetParameter(key, value); });
}

bool PlugInsManager::SetEngineParameterData(uint32_t slot, uint32_t key, const void* data, uint32_t size)
{
    // The handler takes the size by reference and may change it; that reaches this method's own
    // copy, not the caller's.
    return SetEngineValueDirect(slot, [&](PlugInHandler& handler)
                                { return handler.SetParameterData(key, data, size); });
}

// Adds one engine value to the audio side's list, starting from the plug-in's current value so
// that the entry holds something sensible before the first refresh. The caller holds the readout
// locks.
void PlugInsManager::AppendReadout(uint32_t slot, const HostingParamInfo& info, uint32_t withinSlotId,
                                   uint32_t key, uint32_t paramId)
{
    ReadoutRecord record;
    record.mDescriptorId = withinSlotId;
    record.mEngineKey = key;
    if (info.floatValue)
    {
        float value = info.defaultValue;
        if (mOwner != nullptr)
        {
            // An internal parameter's number is kept as data, so it is read as four bytes and
            // copied out with memcpy, which needs no alignment. Another size, or no data, gives 0
            // and not the default.
            if (HostingIsInternalParam(paramId))
            {
                int32_t size = 0;
                const void* data = nullptr;
                mOwner->GetParamData(paramId, size, data);
                value = 0.0f;
                if (size == 4 && data != nullptr)
                    std::memcpy(&value, data, 4);
            }
            else
            {
                value = mOwner->GetParamValue(paramId);
            }
        }
        record.mForm = ReadoutRecord::kFloat;
        record.mValue = value;
        record.mSize = 4;
    }
    else
    {
        // The default size and data are what gets stored when there is no owner to ask. A negative
        // size counts as empty.
        int32_t size = static_cast<int32_t>(info.defaultSize);
        const void* data = info.defaultData;
        if (mOwner != nullptr)
            mOwner->GetParamData(paramId, size, data);
        const uint32_t bytes = size > 0 ? static_cast<uint32_t>(size) : 0;
        record.mSize = bytes;
        // Data that fits mInline needs no allocation of its own. Anything larger gets a buffer of
        // exactly this size, which later limits what a refresh can read from the engine.
        if (bytes <= sizeof(record.mInline))
        {
            record.mForm = ReadoutRecord::kInlineData;
            if (data != nullptr && bytes > 0)
                std::memcpy(record.mInline, data, bytes);
        }
        else
        {
            record.mForm = ReadoutRecord::kOwnedData;
            record.mOwned.assign(bytes, 0);
            if (data != nullptr)
                std::memcpy(record.mOwned.data(), data, bytes);
        }
    }
    mAudioReadout[slot].Append(std::move(record), SlotsUsesSecondList(info, withinSlotId));
}

// Binds one parameter: finds its engine key, records it, lists it for read-back and sends its
// value. Returns true without binding where there is nothing to connect, such as an empty slot or
// a parameter of another processor. False means a bad slot, a name the engine lacks, a key that
// could not be stored or a value that was not accepted. `sendable` may be null.
bool PlugInsManager::InitBindingParamId(uint32_t paramId, uint32_t slot, uint32_t withinSlotId,
                                        bool* sendable)
{
    bool ignored = false;
    bool& mayBeSent = sendable != nullptr ? *sendable : ignored;
    mayBeSent = false;
    CLog& log = GetLogger();
    if (slot >= mPluginSlots.size())
    {
        log.Log("parameters", CLog::Error, "InitBindingParamId: slot id out of range: ", slot);
        return false;
    }
    PlugInHandler* handler = mPluginSlots[slot].get();
    if (handler == nullptr || mParams == nullptr)
        return true;
    HostingParamInfo info;
    if (!mParams->Describe(paramId, info))
        return true;
    if (info.processorIndex != mSlotIdToProcessorIdCache[slot])
        return true;
    if (info.stream)
        mParams->AddStreamParam(slot, withinSlotId);
    if (!info.transmittedToProcessor)
        return true;
    mayBeSent = (info.flags & HostingParamInfo::kIgnoreOnLoad) == 0;
    if (info.processorParamName.empty())
    {
        log.Log("parameters", CLog::Error, "the parameter ", info.name,
                " did not provide processor_paramname informations and can't be connected");
        return true;
    }
    int32_t key = -1;
    if (!handler->GetParamIdFromName(info.processorParamName, key))
    {
        // A reserved parameter may be missing from the engine: it is marked as not to be sent, and
        // the binding still counts as good.
        if (mParams->IsReservedParam(slot, withinSlotId))
        {
            mParams->SetShouldBeSentToEngine(slot, withinSlotId, false);
            return true;
        }
        log.Log("parameters", CLog::Error, "param ", info.processorParamName, " not found in the engine ",
                handler->GetName(), ". Meaning VST not recognized");
        return false;
    }
    if (!mParams->SetEngineKey(slot, withinSlotId, static_cast<uint32_t>(key)))
    {
        log.Log("internal", CLog::Error, "could not set bindinginfo of the descriptor ");
        return false;
    }
    // `info` was filled before the key was known, so the key is also put into this copy, from
    // which SendBoundValue reads it.
    info.engine.engineKey = static_cast<uint32_t>(key);
    // Listed before the kIgnoreOnLoad return below, so a parameter that is not sent on load is
    // still read back.
    if (info.engineListener)
        AppendReadout(slot, info, withinSlotId, static_cast<uint32_t>(key), paramId);
    if ((info.flags & HostingParamInfo::kIgnoreOnLoad) != 0)
        return true;
    if (!SendBoundValue(*handler, info, paramId, false))
    {
        log.Log("parameters", CLog::Warning,
                info.floatValue ? "set parameter failed for param " : "set parameter data failed for param ",
                info.name, " param id ", paramId);
        return false;
    }
    return true;
}

// The plug-in's current value of a bound parameter, sent to the engine.
// With `honourOptimize`, a parameter marked for optimised loading is sent
// only when it was ever set.
bool PlugInsManager::SendBoundValue(PlugInHandler& handler, const HostingParamInfo& info, uint32_t paramId,
                                    bool honourOptimize)
{
    const uint32_t key = info.engine.engineKey;
    // Starts as true so that without an owner to say otherwise the value is sent.
    bool changed = true;
    if (info.floatValue)
    {
        float value = info.defaultValue;
        if (mOwner != nullptr)
        {
            if (HostingIsInternalParam(paramId))
            {
                int32_t size = 0;
                const void* data = nullptr;
                mOwner->GetParamData(paramId, size, data, changed);
                value = 0.0f;
                if (size == 4 && data != nullptr)
                    std::memcpy(&value, data, 4);
            }
            else
            {
                value = mOwner->GetParamValue(paramId, changed);
            }
        }
        // This skip covers number values; data further down is sent whether or not it was ever
        // set.
        if (honourOptimize && (info.flags & HostingParamInfo::kOptimizeLoad) != 0 && !changed)
            return true;
        // Bound on the message thread: a value the engine cannot take says why.
        Processor::ParamValueChange packet{};
        return handler.CreateParameterPacket(info.engine, packet, value, info.name) &&
               handler.SetParameter(key, packet.mValue);
    }
    int32_t size = static_cast<int32_t>(info.defaultSize);
    const void* data = info.defaultData;
    if (mOwner != nullptr)
        mOwner->GetParamData(paramId, size, data, changed);
    uint32_t bytes = size > 0 ? static_cast<uint32_t>(size) : 0;
    return handler.SetParameterData(key, data, bytes);
}

// Takes every slot's lock in rising order, so two callers cannot each hold a lock the other waits
// for. It waits as long as needed, so it does not belong on the audio thread, which tries one lock
// once instead.
void PlugInsManager::LockAllReadouts(int32_t side)
{
    for (uint32_t i = 0; i < kProcessorSlotCount; ++i)
    {
        int32_t expected = ProcessorSlotFlags::kFree;
        while (!mSlotFlags[i].mReadoutLock.compare_exchange_weak(expected, side, std::memory_order_acq_rel))
        {
            // A failed exchange writes the value it found into `expected`. Without this reset the
            // next round could match a lock held by someone else and take it over.
            expected = ProcessorSlotFlags::kFree;
            std::this_thread::yield();
        }
    }
}

void PlugInsManager::UnlockAllReadouts()
{
    for (ProcessorSlotFlags& flags : mSlotFlags)
        flags.mReadoutLock.store(ProcessorSlotFlags::kFree, std::memory_order_release);
}

// Prepares a slot's engine for a loaded instrument: ends the running stream, raises the loading
// marker, silences the voices, binds if a new engine is waiting, sends the values `selector`
// picks, and lowers the marker. An empty slot returns true. The result reflects the binding pass;
// a value refused in the second sending does not change it.
bool PlugInsManager::BindParameters(uint32_t slot, uint32_t selector)
{
    CLog& log = GetLogger();
    if (mPluginSlots.empty() || slot >= mPluginSlots.size() || mPluginSlots[slot] == nullptr)
        return true;
    PlugInHandler& handler = *mPluginSlots[slot];
    if (mParams == nullptr || !mParams->SlotHasInstrument(slot))
    {
        log.Log("parameters", CLog::Error,
                "[XML] Binding between vst3 and engine parameters FAILED for slot ", slot);
        return false;
    }
    // Goes from a plug-in parameter name to its engine key, and is false as soon as one step finds
    // nothing. The keys start at -1 and are used after a true result, so that value is never sent
    // as a key.
    const auto engineKeyOf = [&](std::string_view name, int32_t& key)
    {
        uint32_t within = 0;
        HostingParamInfo info;
        return mParams->FindParamIdByName(slot, name, within) &&
               mParams->Describe(
                   HostingMakeParamId(slot, HostingIndexOfParam(within), HostingIsInternalParam(within)),
                   info) &&
               !info.processorParamName.empty() && handler.GetParamIdFromName(info.processorParamName, key);
    };
    // What the host has played so far sounds as it was played: the
    // engine's stream ends here, before any value of the load reaches it,
    // and keeps what it rendered due.
    handler.EndStream();
    int32_t loadingKey = -1;
    const bool loadingMarker = engineKeyOf("PresetLoading", loadingKey);
    if (loadingMarker)
        handler.SetParameter(static_cast<uint32_t>(loadingKey), 1.0f);
    int32_t soundsOffKey = -1;
    if (engineKeyOf("VST3_CtrlAllSoundsOff", soundsOffKey))
    {
        handler.SetParameter(static_cast<uint32_t>(soundsOffKey), 1.0f);
        handler.SetParameter(static_cast<uint32_t>(soundsOffKey), 0.0f);
    }

    const uint32_t internalCount = mParams->GetInternalParamCount(slot);
    const uint32_t vstCount = mParams->GetVstParamCount(slot);
    bool ok = true;
    // After a binding pass, only the parameters it found sendable are
    // described again below.
    bool bound = false;
    std::vector<uint32_t> sendableIds;
    // Reading and clearing the mark in one step makes the binding pass run once for each new
    // engine. The early returns above leave it set, so a call that came too soon does not use it
    // up.
    if (mSlotFlags[slot].mNeedsBinding.exchange(0) != 0)
    {
        bound = true;
        // SwapReadoutLists exchanges the lists of all slots at once, so holding this slot's lock
        // alone would not be enough while both of its lists are rebuilt.
        LockAllReadouts(ProcessorSlotFlags::kAudio);
        mAudioReadout[slot] = SlotReadout{};
        mMessageReadout[slot] = SlotReadout{};
        const auto bind = [&](uint32_t paramId, uint32_t withinSlotId)
        {
            bool sendable = false;
            // The call stands left of the && so that one failed parameter does not keep the rest
            // from being bound.
            ok = InitBindingParamId(paramId, slot, withinSlotId, &sendable) && ok;
            if (sendable)
                sendableIds.push_back(paramId);
        };
        for (uint32_t i = 0; i < internalCount; ++i)
            bind(HostingMakeParamId(slot, i, true), i | kInternalParamBit);
        for (uint32_t i = 0; i < vstCount; ++i)
            bind(HostingMakeParamId(slot, i, false), i);
        SlotReadout& bound = mAudioReadout[slot];
        bound.mFirst.shrink_to_fit();
        bound.mSecond.shrink_to_fit();
        bound.mData.shrink_to_fit();
        // Both sides get the same entries in the same order. A refresh overwrites values in place
        // and a swap exchanges whole lists, so the two must match in layout.
        mMessageReadout[slot] = bound;
        // The lists now hold plug-in values, so the next refresh must read the engine even if it
        // reports nothing moved.
        mReadoutCurrent[slot] = false;
        mSecondListRead[slot] = false;
        UnlockAllReadouts();
    }

    // The selector names one bit of the parameter flags, taken modulo 32: 3 gives mask 8, and 33
    // gives mask 2. The modulo keeps the shift within the width of the type, beyond which it would
    // be undefined.
    const uint32_t mask = 1u << (selector & 31u);
    // Sends one value if its flags carry the selector's bit. The binding pass sends without regard
    // to the selector or the optimised-loading mark, so just after it this can send a value again.
    const auto sendCurrent = [&](uint32_t paramId)
    {
        HostingParamInfo info;
        if (!mParams->Describe(paramId, info) || !info.transmittedToProcessor ||
            info.processorIndex != mSlotIdToProcessorIdCache[slot] ||
            (info.flags & HostingParamInfo::kIgnoreOnLoad) != 0 || (info.flags & mask) == 0)
            return;
        SendBoundValue(handler, info, paramId, true);
    };
    if (bound)
    {
        for (const uint32_t paramId : sendableIds)
            sendCurrent(paramId);
    }
    else
    {
        for (uint32_t i = 0; i < internalCount; ++i)
            sendCurrent(HostingMakeParamId(slot, i, true));
        for (uint32_t i = 0; i < vstCount; ++i)
            sendCurrent(HostingMakeParamId(slot, i, false));
    }

    if (loadingMarker)
        handler.SetParameter(static_cast<uint32_t>(loadingKey), 0.0f);
    if (ok)
        log.Log("parameters", CLog::Notice, "[XML] Binding between vst3 and engine parameters OK");
    else
        log.Log("parameters", CLog::Notice,
                "[XML] Binding between vst3 and engine parameters FAILED for slot ", slot);
    return ok;
}

// Without an owner the display counts as hidden.
bool PlugInsManager::IsSlotDisplayShown(uint32_t slot) noexcept
{
    return mOwner != nullptr && mOwner->IsSlotDisplayActive(slot);
}

// Reads the engine's values into the audio side's lists and publishes them. Returns false when the
// slot is empty or its lists are locked, and true when they are up to date, even if nothing was
// read. The caller holds the slot.
bool PlugInsManager::RefreshSlotReadout(uint32_t slot) noexcept
{
    if (slot >= mPluginSlots.size() || mPluginSlots[slot] == nullptr)
        return false;
    ProcessorSlotFlags& flags = mSlotFlags[slot];
    int32_t expected = ProcessorSlotFlags::kFree;
    // One attempt without waiting, since the audio thread must not stall on the message thread. It
    // comes before TakeReadbackMoved, which clears its mark: giving up after that would lose the
    // change.
    if (!flags.mReadoutLock.compare_exchange_strong(expected, ProcessorSlotFlags::kAudio,
                                                    std::memory_order_acq_rel))
        return false;
    PlugInHandler& handler = *mPluginSlots[slot];
    // Nothing moved since the last refresh: the lists the message side
    // holds are still the engine's values, and nothing is published. The
    // second list is read once more when the slot's editor is shown and the
    // last refresh left it out.
    // The editor is asked about only where its answer matters: a second
    // list read at the last refresh stays read.
    const bool moved = handler.TakeReadbackMoved();
    // Even with nothing moved, the lists count as current only if this slot was last read at the
    // present block serial.
    const bool unchanged = !moved && mReadoutCurrent[slot] && mSlotReadSerial[slot] == mBlockSerial;
    const bool second = unchanged && mSecondListRead[slot] ? true : IsSlotDisplayShown(slot);
    // If nothing moved but the display has just been opened and the second list was left out last
    // time, this test fails and both lists are read.
    if (unchanged && (!second || mSecondListRead[slot]))
    {
        flags.mReadoutLock.store(ProcessorSlotFlags::kFree, std::memory_order_release);
        return true;
    }
    mReadoutCurrent[slot] = true;
    mSecondListRead[slot] = second;
    SlotReadout& lists = mAudioReadout[slot];
    const auto refresh = [&handler, &lists](std::vector<SlotReadout::Entry>& entries)
    {
        for (SlotReadout::Entry& entry : entries)
        {
            if (entry.mData == SlotReadout::Entry::kNumber)
            {
                float value = 0.0f;
                // When the engine refuses a key, the entry keeps its last value.
                if (handler.GetParameter(entry.mEngineKey, value))
                    entry.mValue = value;
                continue;
            }
            ReadoutRecord& record = lists.mData[entry.mData];
            switch (record.mForm)
            {
            case ReadoutRecord::kInlineData:
            {
                // The full capacity is offered each time, not record.mSize, so a short answer does
                // not limit a longer one later. The owned buffer below is handled alike.
                uint32_t size = sizeof(record.mInline);
                if (handler.GetParameterData(record.mEngineKey, record.mInline, size))
                    record.mSize = size;
                break;
            }
            case ReadoutRecord::kOwnedData:
            {
                uint32_t size = static_cast<uint32_t>(record.mOwned.size());
                if (handler.GetParameterData(record.mEngineKey, record.mOwned.data(), size))
                    record.mSize = size;
                break;
            }
            case ReadoutRecord::kFloat:
            {
                float value = 0.0f;
                if (handler.GetParameter(record.mEngineKey, value))
                {
                    record.mValue = value;
                    record.mSize = 4;
                }
                break;
            }
            }
        }
    };
    refresh(lists.mFirst);
    if (second)
        refresh(lists.mSecond);
    mSlotReadSerial[slot] = mBlockSerial;
    // The serial is stored before the ready flag, so a reader that sees the flag also sees this
    // serial or a later one.
    mPublishedSerial.store(mBlockSerial, std::memory_order_release);
    mReadoutReady.store(true, std::memory_order_release);
    flags.mReadoutLock.store(ProcessorSlotFlags::kFree, std::memory_order_release);
    return true;
}

// Gives the message side the newest published lists, or the ones it already has when nothing was
// published. The reference is to the member itself, so its contents change with a later swap.
const ReadoutLists& PlugInsManager::SwapReadoutLists()
{
    if (mReadoutReady.load(std::memory_order_acquire))
    {
        LockAllReadouts(ProcessorSlotFlags::kControl);
        // Exchanges the vectors' storage for all slots without copying a record. The audio side
        // gets the older lists back and overwrites their values at its next full read.
        std::swap(mAudioReadout, mMessageReadout);
        mMessageReadoutSerial = mPublishedSerial.load(std::memory_order_acquire);
        mMessageReadoutSwapped = true;
        // Cleared while the locks are still held, so a refresh cannot publish in between and have
        // its flag wiped.
        mReadoutReady.store(false, std::memory_order_release);
        UnlockAllReadouts();
    }
    return mMessageReadout;
}

// Stores a number directly in its entry, while data goes to mData with the entry keeping its
// index: with two records already there, the next entry points to 2. Indices stay valid because
// this only ever adds at the end.
void SlotReadout::Append(ReadoutRecord record, bool second)
{
    Entry entry;
    entry.mDescriptorId = record.mDescriptorId;
    entry.mEngineKey = record.mEngineKey;
    if (record.mForm == ReadoutRecord::kFloat)
        entry.mValue = record.mValue;
    else
    {
        entry.mData = static_cast<uint32_t>(mData.size());
        mData.push_back(std::move(record));
    }
    (second ? mSecond : mFirst).push_back(entry);
}

} // namespace Velkaro::WrapperLib
