#include "wrapperlib/src/vst3/collaborators/EngineReadouts.h"

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/vst3/collaborators/ControllerProcessingObjects.h"
#include "wrapperlib/src/vst3/collaborators/HostingParamViews.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace Velkaro::WrapperLib
{

void EngineReadouts::Apply()
{
    PlugInsManager* const manager = mProcessing.GetPlugInsManager();
    // A preset being loaded owns the values: the engine's read-backs of the
    // old ones wait for the next tick.
    if (mLoadingPreset.load(std::memory_order_acquire) || !manager)
        return;
    if (mReadoutsPredateState)
    {
        if (!ReadoutsAfterDrop(*manager))
            return;
        mReadoutsPredateState = false;
    }
    // The values the engine sets itself and the plug-in shows (its voice
    // chain as the zone settings drive it, its effects' mix, its meters...),
    // as the audio thread last read them back.
    const ReadoutLists& lists = manager->SwapReadoutLists();
    for (std::uint32_t slot = 0; slot < ParameterIds::kSlotCount; ++slot)
    {
        if (!mDescriptors.IsSlotMapped(slot))
            continue;
        if (manager->GetSlotCount() < slot + 1 || lists.size() < slot + 1)
        {
            GetLogger().Log("process", CLog::Error, "invalid processor slot id");
            continue;
        }
        const PlugInHandler* handler = manager->GetHandler(slot);
        if (handler == nullptr)
            continue;
        // Values only the editor shows are read back while it is open.
        lists[slot].ForEach(mGuiVisible[slot].load(std::memory_order_acquire),
                            [&](const ReadoutRecord& record) { ApplyValue(*handler, slot, record); });
    }
}

void EngineReadouts::ApplyValue(const PlugInHandler& handler, std::uint32_t slot, const ReadoutRecord& record)
{
    const std::uint32_t index = record.mDescriptorId;
    const bool internal = ParameterIds::IsInternal(index);
    const ParameterDescriptors& tables = mDescriptors.GetInstrumentParamDesc(slot);
    const std::uint32_t position = index & ~ParameterIds::kInternalBit;
    if (position >= (internal ? tables.GetInternalParamCount() : tables.GetVstParamCount()))
    {
        GetLogger().Log("parameters", CLog::Error, "Can't send engine value to controller: param ", index,
                        " doesn't exist in slot ", slot);
        return;
    }
    const std::uint32_t id = ParameterIds::FromIdInSlot(slot, index);
    if (record.mForm != ReadoutRecord::kFloat)
    {
        // Data the engine only repeats is not passed on: a value such as a
        // sample path would go back to the engine and reload it every tick.
        std::uint32_t size = 0;
        const void* data = nullptr;
        mParams.GetParamData(id, &size, &data);
        if (size == record.mSize &&
            (size == 0 || (data != nullptr && std::memcmp(data, record.GetData(), size) == 0)))
            return;
        ParamValue bytes(record.GetData(), record.mSize);
        mParams.SetParamValue(ProcessorOrigin, id, bytes);
        return;
    }
    // A list value comes back as the engine's own number for its item.
    float value = record.mValue;
    HostingParamInfo info;
    PlugInHandler::MappingFault fault;
    if (tables.GetDescriptor(index).mIsList && mHosting.Describe(id, info))
        value = handler.ScaleIProcessorValueToParam(info.engine, value, &fault);
    // Most values stand still: those cost one look.
    if (!internal && slot == 0)
        if (const VstParam* shown = id < mHostParams.size() ? mHostParams[id] : nullptr;
            shown != nullptr && shown->GetPublishedNormalized() == static_cast<double>(value))
            return;
    if (internal)
    {
        std::uint32_t size = 0;
        const void* data = nullptr;
        mParams.GetParamData(id, &size, &data);
        // An internal value that reports nothing is not overwritten.
        if (data == nullptr || size != sizeof(float))
            return;
        float present = 0.0f;
        std::memcpy(&present, data, sizeof present);
        if (present == value)
            return;
    }
    else
    {
        if (mParams.GetParamValue(id) == value)
            return;
    }
    // Read-outs repeat every tick: a value that maps to no item is logged
    // when it moves the parameter, not on every tick it stays.
    PlugInHandler::LogMappingFault(fault, info.name);
    ParamValue number(value);
    mParams.SetParamValue(ProcessorOrigin, id, number);
    // The host keeps what it shows of the sound (a read-only value too):
    // it reads them again.
    if (!internal && slot == 0 && id < mHostParams.size() && mHostParams[id] != nullptr)
        mHostValuesMoved = true;
}

void EngineReadouts::DropReadoutsBeforeState()
{
    if (mProcessing.GetPlugInsManager())
        mProcessing.GetPlugInsManager()->DropReadouts();
    mReadoutsPredateState = true;
}

bool EngineReadouts::ReadoutsAfterDrop(const PlugInsManager& manager) noexcept
{
    return manager.HasReadoutsAfterDrop() || manager.MessageReadoutsAfterDrop();
}

bool EngineReadouts::AwaitsReadoutsAfterState() const noexcept
{
    return mReadoutsPredateState && mProcessing.GetPlugInsManager() != nullptr &&
           !ReadoutsAfterDrop(*mProcessing.GetPlugInsManager());
}

bool EngineReadouts::AwaitReadoutsAfterState() const noexcept
{
    // The audio thread reads back every 30 ms of sound; a host that stopped
    // its blocks sends none, and the state is written as it stands.
    constexpr auto kBound = std::chrono::milliseconds(250);
    const PlugInsManager* const manager = mProcessing.GetPlugInsManager();
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (manager != nullptr && !ReadoutsAfterDrop(*manager))
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace Velkaro::WrapperLib
