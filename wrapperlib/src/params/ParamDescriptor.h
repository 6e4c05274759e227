#pragma once

#include "basictools/math/mapping/ParamMapping.h"
#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/params/ItemList.h"
#include "wrapperlib/src/params/PooledText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

class ParameterDescriptors;

// The item list or value mapping that a parameter had up to one instrument
// version, so that presets written by older versions can be converted.
struct VersionedItemList
{
    int32_t mMajor = 0;
    int32_t mMinor = 0;
    int32_t mPatch = 0;
    const ItemList* mItemList = nullptr; // owned by the instrument's tables; null for a mapping entry
    MappingTools::ParamMapping mMapping;
};

// The static description of one parameter of an instrument, filled by the
// content loader from the processor contents file and read by every part of
// the plug-in afterwards. Strings are UTF-8.
class ParamDescriptor
{
public:
    // Host parameter flags: the values the VST3 interface defines for them.
    static constexpr int32_t kVstCanAutomate = 1 << 0;
    static constexpr int32_t kVstIsReadOnly = 1 << 1;
    static constexpr int32_t kVstIsWrapAround = 1 << 2;
    static constexpr int32_t kVstIsList = 1 << 3;
    static constexpr int32_t kVstIsHidden = 1 << 4;
    static constexpr int32_t kVstIsProgramChange = 1 << 15;
    static constexpr int32_t kVstIsBypass = 1 << 16;
    // A meter: read-only for the host, plus the meter bit 0x20.
    static constexpr int32_t kVstMeterValue = kVstIsReadOnly | 0x20;

    // Bits of GetFlagsWord, in the order of the one-bit fields below.
    enum FlagBit : uint64_t
    {
        kSavedInState = 1ull << 0,
        kSavedInPreset = 1ull << 1,
        kSavedInPrefFile = 1ull << 2,
        kNotSetModified = 1ull << 3,
        kIgnoreOnLoad = 1ull << 4,
        kIsFileIndexer = 1ull << 5,
        kIsAudioSampleObject = 1ull << 6,
        kIsAudioSamplePath = 1ull << 7,
        kResetOnLoad = 1ull << 8,
        kVariableSize = 1ull << 9,
        kOptimizeSave = 1ull << 10,
        kOptimizeLoad = 1ull << 11,
        kHideOnMono = 1ull << 12,
        kHistoryIgnoreFromUI = 1ull << 13,
        kHistoryIgnoreFromProcessor = 1ull << 14,
        kSavedInPresetIfUserChangeMacro = 1ull << 15,
        kMidiAssignable = 1ull << 16,
        kRealtimeMidi = 1ull << 17,
    };
    static constexpr uint64_t kDefaultFlagsWord = kSavedInState | kSavedInPreset | kMidiAssignable;
    static constexpr uint32_t kNoParamId = 0xFFFFFFFFu;

    // Empty name, default value float 0.5, linear mapping on 0..1.
    ParamDescriptor();

    // Gives the descriptor a new, empty item list owned by the tables.
    ItemList& CreateItemList(ParameterDescriptors& tables);

    // The item texts and engine values of the item list; an empty list
    // (shared by every descriptor) when there is none.
    const std::vector<std::string>& GetItemNames() const noexcept;
    const std::vector<int32_t>& GetItemProcessorValues() const noexcept;
    std::size_t GetItemCount() const noexcept { return GetItemNames().size(); }

    // The host may automate it: bit 0 of mVstFlags, and at most one mapping.
    bool CanAutomate() const noexcept { return (mVstFlags & kVstCanAutomate) != 0 && mNbMapping < 2; }

    // The 18 one-bit flags as one word (bit n = FlagBit n), and back.
    uint64_t GetFlagsWord() const noexcept;
    void SetFlagsWord(uint64_t word) noexcept;
    bool HasAllFlags(uint64_t mask) const noexcept { return (GetFlagsWord() & mask) == mask; }

    // Members are ordered by size, so that the fifteen thousand descriptors
    // of an instrument carry no padding; the texts most descriptors leave
    // empty or share are pooled.
    std::string mName; // key of the name index; empty: never filled
    std::string mDisplayName;
    std::string mProcessorParamName;
    std::vector<VersionedItemList> mVersionedItemLists;
    MappingTools::ParamMapping mMapping;
    ParamValue mDefaultValue{0.5f};
    PooledText mMidiPrefixName;
    PooledText mMappingParamName;
    PooledText mMappableParamName;
    PooledText mUnit;
    PooledText mTextDesc;
    const ItemList* mItemList = nullptr; // owned by the instrument's tables

    uint64_t mSavedInState : 1;
    uint64_t mSavedInPreset : 1;
    uint64_t mSavedInPrefFile : 1;
    uint64_t mNotSetModified : 1;
    uint64_t mIgnoreOnLoad : 1;
    uint64_t mIsFileIndexer : 1;
    uint64_t mIsAudioSampleObject : 1;
    uint64_t mIsAudioSamplePath : 1;
    uint64_t mResetOnLoad : 1;
    uint64_t mVariableSize : 1;
    uint64_t mOptimizeSave : 1;
    uint64_t mOptimizeLoad : 1;
    uint64_t mHideOnMono : 1;
    uint64_t mHistoryIgnoreFromUI : 1;
    uint64_t mHistoryIgnoreFromProcessor : 1;
    uint64_t mSavedInPresetIfUserChangeMacro : 1;
    uint64_t mMidiAssignable : 1;
    uint64_t mRealtimeMidi : 1;

    int32_t mNbMapping = 1;
    int32_t mMappedSlot = -1;
    int32_t mMappingIndex = -1;
    // Written by the reversed linked-parameter action only: this parameter is
    // not sent to the engine itself but forwards 1 - value to the master's.
    uint32_t mReversedLinkMasterId = kNoParamId;
    float mRpnScaleFactor = 1.0f;
    float mResetValue = 0.5f;
    int32_t mVstFlags = kVstCanAutomate; // 0 for a parameter bound to a reserved MIDI controller
    int32_t mSingleId = -1;
    int32_t mVstUnitId = 0;
    // Rank of an automatable parameter in the host's list ("hostorder"):
    // lower ranks come first, equal ranks keep the table's order. The id
    // stays the position in the table whatever the rank.
    int32_t mHostOrder = 0;
    int32_t mStream = 0; // meaningful only with mHasStream
    int32_t mProcessorIndex = -1;
    int32_t mProcessorParamIndex = -1; // engine index once bound; -1 unbound

    bool mMappable = false;
    bool mMapAssignable = false;
    bool mIsMappingParam = false;
    bool mIsMappingAmountParam = false;
    bool mIsMappingAmountEnvParam = false;
    bool mIsMappingBaseValueParam = false;
    bool mIsMappingTotalValueParam = false;
    bool mIsMappingMinValueParam = false;
    bool mIsMappingMaxValueParam = false;
    bool mIsMacroNameParam = false;
    bool mIsList = false;
    bool mResetable = false;
    bool mEngineListener = false;
    bool mCanLoseMessageFromProcessor = false;
    bool mHasStream = false;
    bool mShouldBeSentToEngine = true;
};

} // namespace Velkaro::WrapperLib
