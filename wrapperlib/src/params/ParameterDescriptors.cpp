/*
 * Keeps the descriptors in two vectors that only grow, so an id is a position that stays valid
 * once handed out. Each add puts the name into the index shared by both lists, then the descriptor
 * into its vector, and takes the name out again if the second step fails. Bindings by name look
 * the id up in that index, so their parameter must have been added before. Access by id goes
 * through FindDescriptor, which does the range check; its callers differ only in how they answer a
 * bad id: default, scratch, exception or false.
 */
#include "wrapperlib/src/params/ParameterDescriptors.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "wrapperlib/src/params/CheckLog.h"

namespace Velkaro::WrapperLib
{

ParameterDescriptors::ParameterDescriptors()
{
    // At a load factor of 1 the index needs one bucket for each name, so Reserve(2000, 300) asks
    // for at least 2300 buckets and no rehash happens while those names are added.
    mNameToId.max_load_factor(1.0f);
}

ParameterDescriptors::~ParameterDescriptors() = default;

void ParameterDescriptors::Reserve(std::size_t vstCount, std::size_t internalCount)
{
    mVstParamDescriptors.reserve(vstCount);
    mInternalParamDescriptors.reserve(internalCount);
    const std::size_t names = vstCount + internalCount;
    mNameToId.reserve(names);
}

void ParameterDescriptors::AddToNameIndex(const std::string& name, uint32_t id)
{
    // emplace leaves an existing entry alone, so on a duplicate the first owner of the name keeps
    // its id. The index covers both lists: a host-visible and an internal parameter cannot share a
    // name either.
    if (!mNameToId.emplace(name, id).second)
        ThrowCException(name + ": duplicate parameter name.");
}

uint32_t ParameterDescriptors::AddVstDescriptor(const ParamDescriptor& descriptor, bool isMidiCCHelper)
{
    // The copy is a temporary, which selects the rvalue overload below instead of calling this one
    // again.
    return AddVstDescriptor(ParamDescriptor(descriptor), isMidiCCHelper);
}

uint32_t ParameterDescriptors::AddVstDescriptor(ParamDescriptor&& descriptor, bool isMidiCCHelper)
{
    // Taken before the push_back, the size is the position the descriptor is about to get: with
    // three stored, the new id is 3.
    const auto id = static_cast<uint32_t>(mVstParamDescriptors.size());
    AddToNameIndex(descriptor.mName, id);
    try
    {
        mVstParamDescriptors.push_back(std::move(descriptor));
    }
    catch (...)
    {
        // A name without its descriptor would resolve to a missing entry; a
        // failed push_back leaves the descriptor as it was.
        mNameToId.erase(descriptor.mName);
        throw;
    }
    // Later helpers leave the index alone. IsReservedParameter takes it as the end of the ordinary
    // parameters, so the helpers have to be added after them.
    if (isMidiCCHelper && mFirstMIDIHelper == kUnsetIndex)
        mFirstMIDIHelper = id;
    return id;
}

uint32_t ParameterDescriptors::AddInternalDescriptor(const ParamDescriptor& descriptor)
{
    return AddInternalDescriptor(ParamDescriptor(descriptor));
}

uint32_t ParameterDescriptors::AddInternalDescriptor(ParamDescriptor&& descriptor)
{
    // The position is counted in the internal list alone: its third descriptor gets 2 with bit 31
    // set, 0x80000002, whatever the host-visible list holds.
    const uint32_t id = static_cast<uint32_t>(mInternalParamDescriptors.size()) | kInternalBit;
    AddToNameIndex(descriptor.mName, id);
    try
    {
        mInternalParamDescriptors.push_back(std::move(descriptor));
    }
    catch (...)
    {
        mNameToId.erase(descriptor.mName);
        throw;
    }
    return id;
}

ItemList& ParameterDescriptors::AddItemList()
{
    // The vector holds pointers, so its growth moves those and not the lists; references handed
    // out earlier stay valid.
    mItemLists.push_back(std::make_unique<ItemList>());
    return *mItemLists.back();
}

void ParameterDescriptors::AddReservedMidiControllerParam(const std::string& name, int32_t controller)
{
    uint32_t id = 0;
    if (!FindIdByName(name, id))
        return;
    // A second call for the same controller replaces the binding. The descriptor of the parameter
    // bound before is not touched and keeps its cleared flags.
    mReservedMidiControllerParams[controller] = id;
    if ((id & kInternalBit) == 0 && id < mVstParamDescriptors.size())
    {
        ParamDescriptor& descriptor = mVstParamDescriptors[id];
        // This clears the whole flag word, not a single bit. Internal parameters are bound above
        // but keep their flags.
        descriptor.mVstFlags = 0;
        descriptor.mMidiAssignable = 0;
    }
}

void ParameterDescriptors::AddChannelMidiControllerParam(const std::string& name, int32_t channel,
                                                         int32_t controller)
{
    uint32_t id = 0;
    // The key is the pair, so (2, 7) and (-1, 7) are separate entries. Unlike the reserved
    // binding, this one leaves the descriptor's flags as they are.
    if (FindIdByName(name, id))
        mChannelMidiControllerParams[ChannelController(channel, controller)] = id;
}

void ParameterDescriptors::ClearMidiAssignable()
{
    for (ParamDescriptor& descriptor : mVstParamDescriptors)
        descriptor.mMidiAssignable = 0;
}

void ParameterDescriptors::SetVersion(uint8_t major, uint8_t minor, uint8_t patch) noexcept
{
    mVersionMajor = major;
    mVersionMinor = minor;
    mVersionPatch = patch;
}

bool ParameterDescriptors::IsValidId(uint32_t id) const noexcept
{
    return FindDescriptor(id) != nullptr;
}

ParamDescriptor* ParameterDescriptors::FindDescriptor(uint32_t id) noexcept
{
    // Bit 31 picks the list and is then removed: 0x80000005 is internal index 5. kUnsetIndex also
    // has the bit set and becomes index 0x7FFFFFFF, past the end of the list, so it yields null.
    // The pointer leads into the vector and dies when an add makes that vector reallocate.
    if ((id & kInternalBit) != 0)
    {
        const uint32_t index = id & ~kInternalBit;
        return index < mInternalParamDescriptors.size() ? &mInternalParamDescriptors[index] : nullptr;
    }
    return id < mVstParamDescriptors.size() ? &mVstParamDescriptors[id] : nullptr;
}

const ParamDescriptor* ParameterDescriptors::FindDescriptor(uint32_t id) const noexcept
{
    // The cast only reuses the lookup, which changes nothing; the result is const again on return.
    return const_cast<ParameterDescriptors*>(this)->FindDescriptor(id);
}

namespace
{
void LogDescriptorsBadId(const char* file, int line, std::string_view operation, const char* category,
                         uint32_t id, std::size_t internalCount, std::size_t vstCount, bool bindingNames)
{
    // The index is printed without bit 31, so that it compares directly with the list size beside
    // it. bindingNames selects the wording of the two setters over that of GetDescriptor.
    if ((id & ParameterDescriptors::kInternalBit) != 0)
        LogCheck(category, CLog::Error, file, line, operation,
                 bindingNames ? "out of range internal param index " : "out of range internal param idx ",
                 {{bindingNames ? "param_index" : "param_idx",
                   std::to_string(id & ~ParameterDescriptors::kInternalBit)},
                  {"mInternalParamDescriptors.size()", std::to_string(internalCount)}});
    else
        LogCheck(category, CLog::Error, file, line, operation,
                 bindingNames ? "out of range vst param index " : "out of range vst param id ",
                 {{bindingNames ? "inParamId" : "inId", std::to_string(id)},
                  {"mVstParamDescriptors.size()", std::to_string(vstCount)}});
}
} // namespace

const ParamDescriptor& ParameterDescriptors::GetDescriptor(uint32_t id) const
{
    if (const ParamDescriptor* descriptor = FindDescriptor(id))
        return *descriptor;
    LogDescriptorsBadId(__FILE__, __LINE__, "GetDescriptor", "internal", id, mInternalParamDescriptors.size(),
                        mVstParamDescriptors.size(), false);
    return mDefaultDescriptor;
}

ParamDescriptor& ParameterDescriptors::GetDescriptor(uint32_t id)
{
    if (ParamDescriptor* descriptor = FindDescriptor(id))
        return *descriptor;
    LogDescriptorsBadId(__FILE__, __LINE__, "GetDescriptor", "internal", id, mInternalParamDescriptors.size(),
                        mVstParamDescriptors.size(), false);
    // Resetting on each bad id hides what an earlier caller wrote. All bad ids share this one
    // object, so a reference from a previous bad call sees the reset too.
    mScratchDescriptor = mDefaultDescriptor;
    return mScratchDescriptor;
}

ParamDescriptor& ParameterDescriptors::GetDescriptorForVelkaroMandatoryParameter(uint32_t id)
{
    if (ParamDescriptor* descriptor = FindDescriptor(id))
        return *descriptor;
    ThrowCException("GetDescriptorForVelkaroMandatoryParameter");
}

bool ParameterDescriptors::SetDescriptorPlugInsBinding(uint32_t id, uint32_t engineParamIndex)
{
    ParamDescriptor* descriptor = FindDescriptor(id);
    if (descriptor == nullptr)
    {
        LogDescriptorsBadId(__FILE__, __LINE__, "SetDescriptorPlugInsBinding", "parameters", id,
                            mInternalParamDescriptors.size(), mVstParamDescriptors.size(), true);
        return false;
    }
    // The binding is kept in both directions: the descriptor knows its engine index, and the map
    // leads from the engine index back to the id. Binding another id to the same engine index
    // takes over the map entry.
    descriptor->mProcessorParamIndex = static_cast<int32_t>(engineParamIndex);
    mProcessorParamToId[engineParamIndex] = id;
    return true;
}

bool ParameterDescriptors::SetShouldBeSentToEngine(uint32_t id, bool send)
{
    ParamDescriptor* descriptor = FindDescriptor(id);
    if (descriptor == nullptr)
    {
        LogDescriptorsBadId(__FILE__, __LINE__, "SetShouldBeSentToEngine", "parameters", id,
                            mInternalParamDescriptors.size(), mVstParamDescriptors.size(), true);
        return false;
    }
    descriptor->mShouldBeSentToEngine = send;
    return true;
}

bool ParameterDescriptors::FindIdByName(std::string_view name, uint32_t& id) const
{
    // The transparent hash and comparison let a string_view be looked up without building a
    // std::string. On a miss the caller's id keeps its value.
    const auto found = mNameToId.find(name);
    if (found == mNameToId.end())
        return false;
    id = found->second;
    return true;
}

std::optional<uint32_t> ParameterDescriptors::GetIdByName(std::string_view name) const
{
    uint32_t id = 0;
    if (FindIdByName(name, id))
        return id;
    return std::nullopt;
}

uint32_t ParameterDescriptors::GetFirstMIDICCHelperVstIndex() const
{
    // The assertion's log line only: the answer is checked by callers, and a
    // throwing assertion here could escape on the audio thread.
    if (mFirstMIDIHelper == kUnsetIndex)
        GetLogger().Log("internal", CLog::Error,
                        "assert fail  => mFirstMIDIHelper != static_cast<uint32_t>(~0)\n",
                        "at file : ", __FILE__, ":", __LINE__, "\n",
                        "[ GetFirstMIDICCHelperVstIndex ] First midi helper index is not initialized ");
    return mFirstMIDIHelper;
}

bool ParameterDescriptors::IsReservedParameter(uint32_t id) const noexcept
{
    if ((id & kInternalBit) != 0)
    {
        const uint64_t count = mInternalParamDescriptors.size();
        // The size test comes first because the unsigned subtraction would wrap for a list shorter
        // than 54. With 200 internal descriptors, indexes from 146 on are reserved.
        return count >= kReservedInternalCount &&
               uint64_t{id & ~kInternalBit} >= count - kReservedInternalCount;
    }
    const uint64_t end =
        mFirstMIDIHelper != kUnsetIndex ? uint64_t{mFirstMIDIHelper} : mVstParamDescriptors.size();
    // With the first helper at 500, ids from 419 on answer true. There is no upper limit, so the
    // helpers themselves count as reserved as well.
    return end >= kReservedVstCount && uint64_t{id} >= end - kReservedVstCount;
}

int32_t ParameterDescriptors::FindMidiControllerForParam(uint32_t vstIndex, int32_t& controller) const
{
    // The map is keyed by controller, so the search by parameter walks it in ascending order; of
    // several controllers bound to one parameter, the lowest number is answered.
    for (const auto& [number, id] : mReservedMidiControllerParams)
    {
        if (id == vstIndex)
        {
            controller = number;
            return 0;
        }
    }
    GetLogger().Log("midi", CLog::Info,
                    "BaseController::getMidiControllerAssignment : cannot found steinberg id for parameter",
                    "\n[LOG] ## inParamId = ", vstIndex);
    return 1;
}

} // namespace Velkaro::WrapperLib
