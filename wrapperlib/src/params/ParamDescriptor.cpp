#include "wrapperlib/src/params/ParamDescriptor.h"

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"

namespace Velkaro::WrapperLib
{

ParamDescriptor::ParamDescriptor()
    : mSavedInState(1), mSavedInPreset(1), mSavedInPrefFile(0), mNotSetModified(0), mIgnoreOnLoad(0),
      mIsFileIndexer(0), mIsAudioSampleObject(0), mIsAudioSamplePath(0), mResetOnLoad(0), mVariableSize(0),
      mOptimizeSave(0), mOptimizeLoad(0), mHideOnMono(0), mHistoryIgnoreFromUI(0),
      mHistoryIgnoreFromProcessor(0), mSavedInPresetIfUserChangeMacro(0), mMidiAssignable(1), mRealtimeMidi(0)
{
    MappingTools::PotardMappingUtils::SetupMapping(mMapping, MappingTools::PotardMappingType::Linear, -1,
                                                   0.0f, 1.0f, 1.0f, 0.5f);
}

ItemList& ParamDescriptor::CreateItemList(ParameterDescriptors& tables)
{
    ItemList& list = tables.AddItemList();
    mItemList = &list;
    return list;
}

namespace
{
const std::vector<std::string>& EmptyDescriptorItemNames()
{
    static const std::vector<std::string> names;
    return names;
}
const std::vector<int32_t>& EmptyDescriptorItemValues()
{
    static const std::vector<int32_t> values;
    return values;
}
} // namespace

const std::vector<std::string>& ParamDescriptor::GetItemNames() const noexcept
{
    return mItemList != nullptr ? mItemList->mItemNames : EmptyDescriptorItemNames();
}

const std::vector<int32_t>& ParamDescriptor::GetItemProcessorValues() const noexcept
{
    return mItemList != nullptr ? mItemList->mProcessorValues : EmptyDescriptorItemValues();
}

uint64_t ParamDescriptor::GetFlagsWord() const noexcept
{
    return (uint64_t{mSavedInState} << 0) | (uint64_t{mSavedInPreset} << 1) |
           (uint64_t{mSavedInPrefFile} << 2) | (uint64_t{mNotSetModified} << 3) |
           (uint64_t{mIgnoreOnLoad} << 4) | (uint64_t{mIsFileIndexer} << 5) |
           (uint64_t{mIsAudioSampleObject} << 6) | (uint64_t{mIsAudioSamplePath} << 7) |
           (uint64_t{mResetOnLoad} << 8) | (uint64_t{mVariableSize} << 9) | (uint64_t{mOptimizeSave} << 10) |
           (uint64_t{mOptimizeLoad} << 11) | (uint64_t{mHideOnMono} << 12) |
           (uint64_t{mHistoryIgnoreFromUI} << 13) | (uint64_t{mHistoryIgnoreFromProcessor} << 14) |
           (uint64_t{mSavedInPresetIfUserChangeMacro} << 15) | (uint64_t{mMidiAssignable} << 16) |
           (uint64_t{mRealtimeMidi} << 17);
}

void ParamDescriptor::SetFlagsWord(uint64_t word) noexcept
{
    mSavedInState = (word >> 0) & 1u;
    mSavedInPreset = (word >> 1) & 1u;
    mSavedInPrefFile = (word >> 2) & 1u;
    mNotSetModified = (word >> 3) & 1u;
    mIgnoreOnLoad = (word >> 4) & 1u;
    mIsFileIndexer = (word >> 5) & 1u;
    mIsAudioSampleObject = (word >> 6) & 1u;
    mIsAudioSamplePath = (word >> 7) & 1u;
    mResetOnLoad = (word >> 8) & 1u;
    mVariableSize = (word >> 9) & 1u;
    mOptimizeSave = (word >> 10) & 1u;
    mOptimizeLoad = (word >> 11) & 1u;
    mHideOnMono = (word >> 12) & 1u;
    mHistoryIgnoreFromUI = (word >> 13) & 1u;
    mHistoryIgnoreFromProcessor = (word >> 14) & 1u;
    mSavedInPresetIfUserChangeMacro = (word >> 15) & 1u;
    mMidiAssignable = (word >> 16) & 1u;
    mRealtimeMidi = (word >> 17) & 1u;
}

} // namespace Velkaro::WrapperLib
