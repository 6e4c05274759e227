#pragma once

#include "wrapperlib/src/params/ItemList.h"
#include "wrapperlib/src/params/ParamDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib
{

// The descriptor tables of one instrument: the host-visible and the internal
// descriptors, one name index over both, the item lists, the MIDI controller
// bindings and, once the engine is loaded, the engine bindings.
//
// Inside these tables a descriptor id is its host-visible index, or its
// internal index with bit 31 set; never a slot part (the proxy strips it).
// The tables are filled while the contents file is read and read without
// locks from every thread afterwards, so nothing but single descriptor fields
// changes once processing has started.
class ParameterDescriptors
{
public:
    static constexpr uint32_t kInternalBit = 0x80000000u;
    static constexpr uint32_t kUnsetIndex = 0xFFFFFFFFu;
    // Parameters that the content loader appends at the end of each list.
    static constexpr uint64_t kReservedInternalCount = 54;
    static constexpr uint64_t kReservedVstCount = 81;

    using ChannelController = std::pair<int32_t, int32_t>; // (channel, -1 any; controller)

    ParameterDescriptors();
    ParameterDescriptors(const ParameterDescriptors&) = delete;
    ParameterDescriptors& operator=(const ParameterDescriptors&) = delete;
    ~ParameterDescriptors();

    // Room for vstCount + internalCount descriptors and names, so that the
    // filling never reallocates.
    void Reserve(std::size_t vstCount, std::size_t internalCount);

    // Appends a descriptor and answers its id. The name enters the index first:
    // a duplicate throws CException "<name>: duplicate parameter name." and
    // appends nothing. The first descriptor added as a MIDI CC helper fixes
    // the index of the first helper.
    uint32_t AddVstDescriptor(const ParamDescriptor& descriptor, bool isMidiCCHelper);
    uint32_t AddVstDescriptor(ParamDescriptor&& descriptor, bool isMidiCCHelper);
    uint32_t AddInternalDescriptor(const ParamDescriptor& descriptor);
    uint32_t AddInternalDescriptor(ParamDescriptor&& descriptor);
    void AddToNameIndex(const std::string& name, uint32_t id);

    // A new, empty item list owned by the tables; its address never changes.
    ItemList& AddItemList();
    std::size_t GetItemListCount() const noexcept { return mItemLists.size(); }

    // Binds a host MIDI controller number (0..127 control changes, 128
    // aftertouch, 129 pitch bend) to the named parameter; a host-visible one
    // loses its automation flag and its MIDI-learn flag. Unknown names are
    // ignored.
    void AddReservedMidiControllerParam(const std::string& name, int32_t controller);
    void AddChannelMidiControllerParam(const std::string& name, int32_t channel, int32_t controller);
    void ClearMidiAssignable();

    void SetVersion(uint8_t major, uint8_t minor, uint8_t patch) noexcept;
    uint8_t GetVersionMajor() const noexcept { return mVersionMajor; }
    uint8_t GetVersionMinor() const noexcept { return mVersionMinor; }
    uint8_t GetVersionPatch() const noexcept { return mVersionPatch; }
    void SetInstrumentVersionGenerated(const std::string& version) { mInstrumentVersionGenerated = version; }
    const std::string& GetInstrumentVersionGenerated() const noexcept { return mInstrumentVersionGenerated; }

    // After the engine is loaded. Ids past their list log and answer false.
    bool SetDescriptorPlugInsBinding(uint32_t id, uint32_t engineParamIndex);
    bool SetShouldBeSentToEngine(uint32_t id, bool send);
    void AddStreamParamId(uint32_t id) { mStreamParamIds.insert(id); }
    const std::set<uint32_t>& GetStreamParamIds() const noexcept { return mStreamParamIds; }

    // A bad id logs and yields the default descriptor (empty name). The
    // changeable form hands a bad id a scratch descriptor, so a caller's write
    // never reaches the shared default.
    const ParamDescriptor& GetDescriptor(uint32_t id) const;
    ParamDescriptor& GetDescriptor(uint32_t id);
    // For the loader's completion of its mandatory parameters: a bad id throws
    // CException "GetDescriptorForVelkaroMandatoryParameter".
    ParamDescriptor& GetDescriptorForVelkaroMandatoryParameter(uint32_t id);
    bool IsValidId(uint32_t id) const noexcept;

    bool FindIdByName(std::string_view name, uint32_t& id) const;
    std::optional<uint32_t> GetIdByName(std::string_view name) const;

    std::size_t GetVstParamCount() const noexcept { return mVstParamDescriptors.size(); }
    std::size_t GetInternalParamCount() const noexcept { return mInternalParamDescriptors.size(); }
    const std::vector<ParamDescriptor>& GetVstDescriptors() const noexcept { return mVstParamDescriptors; }
    const std::vector<ParamDescriptor>& GetInternalDescriptors() const noexcept
    {
        return mInternalParamDescriptors;
    }

    // The first MIDI CC helper's host-visible index; logs an assertion and
    // answers kUnsetIndex when no helper was added.
    uint32_t GetFirstMIDICCHelperVstIndex() const;
    bool HasMIDICCHelpers() const noexcept { return mFirstMIDIHelper != kUnsetIndex; }

    // The last 54 internal and the 81 host-visible descriptors before the MIDI
    // CC helpers (or the end) are the loader's own.
    bool IsReservedParameter(uint32_t id) const noexcept;

    // 0 and the controller number bound to the host-visible index, or 1 with a
    // log: the host interface's success and false results.
    int32_t FindMidiControllerForParam(uint32_t vstIndex, int32_t& controller) const;
    const std::map<int32_t, uint32_t>& GetReservedMidiControllerParams() const noexcept
    {
        return mReservedMidiControllerParams;
    }
    const std::map<ChannelController, uint32_t>& GetChannelMidiControllerParams() const noexcept
    {
        return mChannelMidiControllerParams;
    }
    // Engine parameter index to descriptor id.
    const std::map<uint32_t, uint32_t>& GetProcessorParamToId() const noexcept { return mProcessorParamToId; }

private:
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept
        {
            return std::hash<std::string_view>{}(text);
        }
    };

    ParamDescriptor* FindDescriptor(uint32_t id) noexcept;
    const ParamDescriptor* FindDescriptor(uint32_t id) const noexcept;

    std::vector<ParamDescriptor> mVstParamDescriptors;
    std::map<int32_t, uint32_t> mReservedMidiControllerParams;
    std::map<ChannelController, uint32_t> mChannelMidiControllerParams;
    std::vector<ParamDescriptor> mInternalParamDescriptors;
    std::set<uint32_t> mStreamParamIds;
    std::vector<std::unique_ptr<ItemList>> mItemLists;
    std::string mInstrumentVersionGenerated;
    ParamDescriptor mDefaultDescriptor;
    ParamDescriptor mScratchDescriptor;
    uint32_t mFirstMIDIHelper = kUnsetIndex;
    uint8_t mVersionMajor = 0;
    uint8_t mVersionMinor = 0;
    uint8_t mVersionPatch = 0;
    std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> mNameToId;
    std::map<uint32_t, uint32_t> mProcessorParamToId;
};

} // namespace Velkaro::WrapperLib
