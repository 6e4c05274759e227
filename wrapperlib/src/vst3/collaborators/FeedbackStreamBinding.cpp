// The stream parameters of a slot bound to the engine's feedback rings.
#include "wrapperlib/src/vst3/collaborators/FeedbackStreamBinding.h"

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/velkaroprocessor/FeedbackStreamBuffer.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/collaborators/ControllerProcessingObjects.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace Velkaro::WrapperLib
{

// Walks the slot's stream parameter ids, checks each against the descriptor tables and passes the
// matching ring, or null, to BindStreamParam. It works one parameter at a time, so an unknown
// index or a duplicate stream ends the pass with the earlier parameters already bound and the
// later ones untouched.
void FeedbackStreamBinding::SetupStreams(std::uint32_t slot)
{
    const ParameterDescriptors& tables = mDescriptors.GetInstrumentParamDesc(slot);
    std::set<std::int32_t> seen;
    for (const std::uint32_t index : tables.GetStreamParamIds())
    {
        const bool internal = ParameterIds::IsInternal(index);
        // The internal bit of an id picks the table and the other bits give the place in it, so
        // the bit is cleared before the bound check; with 10 internal parameters, positions 0 to 9
        // pass and 10 is refused.
        const std::uint32_t position = index & ~ParameterIds::kInternalBit;
        if (position >= (internal ? tables.GetInternalParamCount() : tables.GetVstParamCount()))
        {
            GetLogger().Log("parameters", CLog::Error, "Can't send engine value to controller: param ", index,
                            " doesn't exist in slot ", slot);
            return;
        }
        const ParamDescriptor& descriptor = tables.GetDescriptor(index);
        if (!seen.insert(descriptor.mStream).second)
            ThrowCException("Multiple streams define the same id for their \"stream\" attribute.");
        const std::uint32_t id = ParameterIds::FromIdInSlot(slot, index);
        // A stream beyond the engine's buffers is bound to nothing, so a
        // widget never keeps the address of a ring that is gone.
        IFeedbackStream* stream = nullptr;
        // A negative stream names no ring; testing it before the cast keeps -1 from turning into
        // 4294967295 as a ring number.
        if (mProcessing.GetProcessDataManager() != nullptr && descriptor.mStream >= 0)
            stream = mProcessing.GetProcessDataManager()->GetFeedbackStream(
                slot, static_cast<std::uint32_t>(descriptor.mStream));
        BindStreamParam(id, stream);
    }
}

// Reads the value, replaces its head and sets it again. With 8-byte pointers, a 24-byte value
// keeps its bytes 8 to 23, while an empty or 4-byte value grows to 8 bytes, all of them the
// address.
void FeedbackStreamBinding::BindStreamParam(std::uint32_t id, IFeedbackStream* stream)
{
    std::uint32_t size = 0;
    const void* data = nullptr;
    mParams.GetParamData(id, &size, &data);
    // The address fills the first bytes; the rest of the value stays.
    std::vector<std::uint8_t> bytes(std::max<std::size_t>(size, sizeof stream), 0);
    if (data != nullptr && size > 0)
        std::memcpy(bytes.data(), data, size);
    std::memcpy(bytes.data(), &stream, sizeof stream);
    ParamValue value(bytes.data(), bytes.size());
    mParams.SetParamValue(ProcessorOrigin, id, value);
}

void FeedbackStreamBinding::ResizeFeedbackStreams(std::uint32_t slot, std::uint32_t count, float sampleRate)
{
    if (mProcessing.GetProcessDataManager() == nullptr)
        return;
    // Widgets let go of the rings that are about to be freed, then every
    // stream parameter is bound to the rings that now exist.
    if (mDescriptors.IsSlotMapped(slot))
    {
        const ParameterDescriptors& tables = mDescriptors.GetInstrumentParamDesc(slot);
        for (const std::uint32_t index : tables.GetStreamParamIds())
        {
            const bool internal = ParameterIds::IsInternal(index);
            const std::uint32_t position = index & ~ParameterIds::kInternalBit;
            // An index outside the tables is only skipped here, so the remaining parameters still
            // let go of their rings; SetupStreams is the one that logs it.
            if (position >= (internal ? tables.GetInternalParamCount() : tables.GetVstParamCount()))
                continue;
            const ParamDescriptor* descriptor = &tables.GetDescriptor(index);
            // With count 2, streams 0 and 1 keep their value until SetupStreams sets it again,
            // while stream 2 and negative ones get null now.
            if (descriptor->mStream < 0 || static_cast<std::uint32_t>(descriptor->mStream) >= count)
                BindStreamParam(ParameterIds::FromIdInSlot(slot, index), nullptr);
        }
    }
    mProcessing.GetProcessDataManager()->SetFeedbackStreamCount(slot, count, sampleRate);
    // A slot without tables has no stream parameters to bind, and GetInstrumentParamDesc would
    // throw for it; its rings are resized all the same.
    if (mDescriptors.IsSlotMapped(slot))
        SetupStreams(slot);
}

} // namespace Velkaro::WrapperLib
