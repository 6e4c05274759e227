// The plug-in state: the present preset of slot 0 as one preset text
// archive, read back into a scratch record and applied only when whole.
#include "wrapperlib/src/vst3/collaborators/ControllerState.h"

#include "wrapperlib/src/actions/SamplesManager.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/midi/OutputHWDisplay.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/InternalParam.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/StartingValueChanges.h"
#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/vst3/collaborators/HostingParamViews.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/tables/ControllerSlot.h"
#include "wrapperlib/src/vst3/tables/ParameterNameIndex.h"

#include "jucevelkarolib/src/preset/PresetArchive.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/ProductVersion.h"
#include "basictools/UserDataRoot.h"

#include "pluginterfaces/base/ibstream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace Velkaro::WrapperLib
{
namespace
{

using namespace Steinberg;

// Reads what the stream holds from its position, in pieces, bounded by the
// bytes that actually arrive (never by a length the stream claims) and by
// the cap. false when the stream says more than the cap.
bool ReadWholeStream(IBStream* stream, std::string& out, std::size_t cap)
{
    out.clear();
    char piece[8192];
    for (;;)
    {
        int32 read = 0;
        if (stream->read(piece, static_cast<int32>(sizeof(piece)), &read) != kResultOk && read <= 0)
            break;
        if (read <= 0)
            break;
        if (out.size() + static_cast<std::size_t>(read) > cap)
            return false;
        out.append(piece, static_cast<std::size_t>(read));
        if (read < static_cast<int32>(sizeof(piece)))
            break;
    }
    return true;
}

// A state as a host hands it over: what the stream holds from its position
// (ReadWholeStream). When the stream tells a length that the bytes it handed
// over fall short of, the read is said to be short; what arrived is read all
// the same.
bool ReadStateStream(IBStream* stream, std::string& out, std::size_t cap)
{
    int64 position = 0;
    int64 end = -1;
    if (stream->tell(&position) != kResultOk || stream->seek(0, IBStream::kIBSeekEnd, &end) != kResultOk ||
        stream->seek(position, IBStream::kIBSeekSet, nullptr) != kResultOk)
        end = -1;
    if (!ReadWholeStream(stream, out, cap))
        return false;
    if (end > position && static_cast<std::uint64_t>(end - position) > out.size())
        GetLogger().Log("preset", CLog::Error, "error while reading in IBstream");
    return true;
}

// The debug copies of states are made only while the "state" category logs
// at debug level: a developer's look at what a host hands over.
bool StateDebugCopies()
{
    return GetLogger().IsEnabled("state", CLog::Debug);
}

// A file of the per-user root for a debug copy (never the resources
// folder: the installed bundle is not written); false (and nothing written)
// when the root is not known or the file cannot be opened.
bool WriteStateDebugFile(const std::string& fileName, const std::string& bytes)
{
    const std::string folder = GetUserDataRoot();
    if (folder.empty())
        return false;
    try
    {
        JuceVelkaroLib::IPresetManager::CreateFolders(folder);
    }
    catch (const std::exception&)
    {
        return false;
    }
    std::ofstream out(folder + fileName, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

void ControllerState::DumpStateForDebug(const JuceVelkaroLib::PresetData& preset, const std::string& fileName)
{
    if (!StateDebugCopies())
        return;
    // The archive writer takes its record as it would a preset being saved.
    JuceVelkaroLib::PresetData copy = preset;
    WriteStateDebugFile(fileName, JuceVelkaroLib::WritePresetDataToString(copy));
}

void ControllerState::DumpStreamForDebug(IBStream* state, std::int32_t count)
{
    if (!StateDebugCopies())
        return;
    int64 position = 0;
    state->tell(&position);
    int64 end = 0;
    state->seek(0, IBStream::kIBSeekEnd, &end);
    if (end <= 0)
    {
        GetLogger().Log("state", CLog::Error, "Error when writing file to stream");
        state->seek(position, IBStream::kIBSeekSet, nullptr);
        return;
    }
    state->seek(0, IBStream::kIBSeekSet, nullptr);
    std::string bytes;
    if (ReadWholeStream(state, bytes, kMaxStateBytes))
        WriteStateDebugFile("debug_setStateControllerIBStream" + std::to_string(count) + ".bin", bytes);
    // The state is read from where the host left it.
    state->seek(position, IBStream::kIBSeekSet, nullptr);
}

const ControllerState::NameIds& ControllerState::StateWriteOrder()
{
    const auto& tables = mDescriptors.GetInstrumentParamDesc(0);
    const auto& visibles = tables.GetVstDescriptors();
    const auto& internals = tables.GetInternalDescriptors();
    const std::size_t count = visibles.size() + internals.size();
    if (mStateWriteOrderTables == &tables && mStateWriteOrderCount == count)
        return mStateWriteOrder;
    mStateWriteOrder.clear();
    for (std::size_t j = 0; j < visibles.size(); ++j)
        if (visibles[j].mSavedInState && !visibles[j].mName.empty())
            mStateWriteOrder.emplace_back(visibles[j].mName,
                                          ParameterIds::Make(0, static_cast<std::uint32_t>(j), false));
    for (std::size_t i = 0; i < internals.size(); ++i)
        if (internals[i].mSavedInState && !internals[i].mName.empty())
            mStateWriteOrder.emplace_back(internals[i].mName,
                                          ParameterIds::Make(0, static_cast<std::uint32_t>(i), true));
    // Stable: of two parameters of one name, the later one's value stays.
    std::stable_sort(mStateWriteOrder.begin(), mStateWriteOrder.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    mStateWriteOrderTables = &tables;
    mStateWriteOrderCount = count;
    return mStateWriteOrder;
}

namespace
{

// Names arrive in order: a name is new at the end of its map, or the last
// one written again.
template <typename Map, typename Value> void WriteInOrder(Map& map, std::string_view name, Value&& value)
{
    if (!map.empty())
    {
        auto last = std::prev(map.end());
        if (last->first == name)
        {
            last->second = std::forward<Value>(value);
            return;
        }
    }
    map.emplace_hint(map.end(), std::string(name), std::forward<Value>(value));
}

} // namespace

float ControllerState::FloatDefaultOf(std::uint32_t id) const
{
    const ParamDescriptor& descriptor = mDescriptors.GetDescriptor(id);
    // A value the engine sets itself defaults to where a fresh instance has
    // it, the default the host is told.
    if (const VstParam* param = HostParam(id);
        param != nullptr && HostingParamViews::IsShownOnly(id, descriptor))
        return static_cast<float>(param->GetHostDefault());
    return descriptor.mDefaultValue.GetFloat();
}

JuceVelkaroLib::PresetData ControllerState::MakeStatePresetData()
{
    JuceVelkaroLib::PresetData data;
    if (mDescriptors.IsSlotMapped(0))
    {
        const auto& internals = mMainSlot.mInternalParameters;
        SamplesManager* samples = mSamples.get();
        // A value at its default is left out: a host state lacking a name
        // restores its default (ApplyStateValues).
        for (const auto& [name, id] : StateWriteOrder())
        {
            const ParamValue& standard = mDescriptors.GetDescriptor(id).mDefaultValue;
            if (!ParameterIds::IsInternal(id))
            {
                if (VstParam* param = HostParam(id))
                    if (const auto number = static_cast<float>(param->getNormalized());
                        !standard.IsFloat() || number != FloatDefaultOf(id))
                        WriteInOrder(data.mParameterValues, name, number);
                continue;
            }
            const std::uint32_t index = ParameterIds::GetIndex(id);
            if (index >= internals.size())
                continue;
            const ParamValue& value = internals[index]->GetValue();
            if (value.IsFloat())
            {
                if (!standard.IsFloat() || value.GetFloat() != standard.GetFloat())
                    WriteInOrder(data.mParameterValues, name, value.GetFloat());
                continue;
            }
            if (standard.IsData() && standard.GetSize() == value.GetSize() &&
                (value.GetSize() == 0 ||
                 std::memcmp(standard.GetData(), value.GetData(), value.GetSize()) == 0))
                continue;
            std::string text(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
            // Samples are named relative to their roots, never by where they
            // lie on this machine.
            if (samples != nullptr && !samples->MakePortableStateValue(id, text))
                continue;
            WriteInOrder(data.mStringValues, name, std::move(text));
        }
    }
    // The preset manager's identity of the present preset: a save under a
    // new name and info changes it without a load.
    PresetManager* presets = mPresets.get();
    data.mId = presets != nullptr ? presets->GetCurrentPresetRef().mId : mCurrentPresetId;
    if (data.mId.mName.empty() || data.mId.mPackName.empty())
    {
        data.mId.mName = "STATE";
        data.mId.mPackName = "STATE";
    }
    // The parts of a multi travel with the session.
    if (presets != nullptr)
    {
        const JuceVelkaroLib::PresetData& current = presets->GetCurrentPresetRef();
        data.mSlots = current.mSlots;
        data.mSlotPresetLists = current.mSlotPresetLists;
    }
    data.mStringValues[kStateModifiedKey] = mPresetModified ? "1" : "0";
    data.mStringValues[kStateBuildKey] = TAVORIN_VERSION_FULL;
    return data;
}

void ControllerState::WriteStateToStream(IBStream* state, JuceVelkaroLib::PresetData& data)
{
    std::string text = JuceVelkaroLib::WritePresetDataToString(data);
    int32 bytes = 0;
    state->write(text.data(), static_cast<int32>(text.size()), &bytes);
    if (bytes != static_cast<int32>(text.size()))
        GetLogger().Log("preset", CLog::Error, "error while writing in IBstream");
}

tresult ControllerState::getState(IBStream* state)
{
    GetLogger().Log("state", CLog::Info, "In : ", "BaseController", ":", __LINE__, " [ ", "getState", " ] ");
    if (state == nullptr)
        return kInvalidArgument;
    try
    {
        JuceVelkaroLib::PresetData data;
        // Parameter objects are read where they are written: the message
        // thread, or under its lock. A program the host's blocks chose is
        // loaded first, and a load made under the lock leaves the slot's
        // refresh (its macros among it) to the message thread: the state is
        // written once that has run, so that it is the whole sound the load
        // left, the same as the next call writes.
        // The values the engine derives from a program it was just handed
        // (the arpeggiator's from its switches) come back with its next
        // read-back: a state written before it would hold the last
        // program's, and the next state the new ones. While the host plays,
        // the state waits (once, bounded) for that read-back: the audio
        // thread never waits for the message thread in real time, so this
        // may wait on it too.
        constexpr int kRounds = 4;
        const bool mayWait = mCalls.mayAwaitMessageThread && mCalls.mayAwaitMessageThread();
        bool written = false;
        bool readoutsAwaited = false;
        for (int round = 0; round < kRounds && !written; ++round)
        {
            bool awaitReadouts = false;
            if (!mCalls.onMessageThread(
                    [&]
                    {
                        mCalls.applyQueuedHostValues();
                        if (mayWait && round + 1 < kRounds && mCalls.postedMessagesPending())
                            return;
                        if (round + 1 < kRounds && !readoutsAwaited && mCalls.engineReadoutsPending &&
                            mCalls.engineReadoutsPending())
                        {
                            awaitReadouts = true;
                            return;
                        }
                        mCalls.applyEngineReadouts();
                        data = MakeStatePresetData();
                        written = true;
                    }))
                return kResultFalse;
            if (written)
                break;
            if (awaitReadouts)
            {
                mCalls.awaitEngineReadouts();
                readoutsAwaited = true;
            }
            else
                mCalls.awaitPostedMessages();
        }
        WriteStateToStream(state, data);
        mCalls.written(data);
        DumpStateForDebug(data, "debug_getStateController.bin");
        return kResultOk;
    }
    catch (...)
    {
        GetLogger().Log("state", CLog::Error, "assert fail  => ", "false", "\n",
                        "at file : ", "BaseController", ":", __LINE__, "\n");
    }
    return kResultFalse;
}

std::int32_t ControllerState::readState(IBStream* state, JuceVelkaroLib::PresetData& out)
{
    GetLogger().Log("state", CLog::Info, "In : ", "BaseController", ":", __LINE__, " [ ", "readState", " ] ");
    if (state == nullptr)
    {
        GetLogger().Log("state", CLog::Notice, "Empty component state");
        return 2;
    }
    std::string text;
    if (!ReadStateStream(state, text, kMaxStateBytes))
    {
        GetLogger().Log("state", CLog::Error, "state refused: more than ", kMaxStateBytes, " bytes");
        return 1;
    }
    return readStateText(text, out);
}

std::int32_t ControllerState::readStateText(const std::string& text, JuceVelkaroLib::PresetData& out)
{
    try
    {
        if (text.empty())
        {
            GetLogger().Log("state", CLog::Notice, "Size null");
            return 2;
        }
        // Parse into a scratch record: a state that fails half-way must not
        // leave a half-read preset behind.
        JuceVelkaroLib::PresetData parsed;
        JuceVelkaroLib::ReadPresetDataFromString(parsed, text, TakeSpareState());
        parsed.NormaliseAndMigrate();
        parsed.mId.mFromHostState = true;
        parsed.mId.mHostStateText = mStatePresetData.mId.mHostStateText;
        out = std::move(parsed);
        return 0;
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("state", CLog::Error, "assert fail  => ", "false", "\n",
                        "at file : ", "BaseController", ":", __LINE__, "\n", error.what());
    }
    catch (...)
    {
        GetLogger().Log("state", CLog::Error, "assert fail  => ", "false", "\n",
                        "at file : ", "BaseController", ":", __LINE__, "\n");
    }
    return 1;
}

JuceVelkaroLib::PresetData ControllerState::TakeSpareState()
{
    JuceVelkaroLib::PresetData spare;
    const std::lock_guard<std::mutex> hold(mSpareStateLock);
    spare.mParameterValues.swap(mSpareState.mParameterValues);
    spare.mStringValues.swap(mSpareState.mStringValues);
    return spare;
}

void ControllerState::KeepSpareState(JuceVelkaroLib::PresetData&& replaced)
{
    const std::lock_guard<std::mutex> hold(mSpareStateLock);
    mSpareState.mParameterValues.swap(replaced.mParameterValues);
    mSpareState.mStringValues.swap(replaced.mStringValues);
}

tresult ControllerState::setState(IBStream* state)
{
    GetLogger().Log("state", CLog::Info, "In : ", "BaseController", ":", __LINE__, " [ ", "setState", " ] ");
    if (state == nullptr)
    {
        GetLogger().Log("state", CLog::Notice, "Empty state");
        return kResultOk;
    }
    try
    {
        ++mSetStateCount;
        DumpStreamForDebug(state, mSetStateCount);
        // The AAX wrapper sends every state twice: only the second of each
        // pair is applied.
        if (mCalls.sentTwice() && (mSetStateCount % 2) == 1)
        {
            GetLogger().Log("state", CLog::Notice,
                            "[PROTOOLS] Do not process this state (aax send states in double)");
            return kResultOk;
        }
        std::string text;
        if (!ReadStateStream(state, text, kMaxStateBytes))
        {
            GetLogger().Log("state", CLog::Error, "state refused: more than ", kMaxStateBytes, " bytes");
            return kResultFalse;
        }
        return setStateText(std::move(text));
    }
    catch (...)
    {
        GetLogger().Log("state", CLog::Error, "assert fail  => ", "false", "\n",
                        "at file : ", "BaseController", ":", __LINE__, "\n");
    }
    return kResultFalse;
}

tresult ControllerState::setControllerState(IBStream* state)
{
    // The whole state is the component's. Sessions saved before the
    // controller's state was left empty carry the same state there too: it
    // is applied again only when it is another one.
    if (state == nullptr)
        return kResultOk;
    try
    {
        std::string text;
        if (!ReadStateStream(state, text, kMaxStateBytes))
            return kResultFalse;
        // The copy follows the component's state it copies: only that one
        // call is passed over.
        const bool copy = text == mLastStateText;
        mLastStateText.clear();
        if (text.empty() || copy)
            return kResultOk;
        return setStateText(std::move(text));
    }
    catch (...)
    {
        GetLogger().Log("state", CLog::Error, "controller state refused");
    }
    return kResultFalse;
}

void ControllerState::KeepRestoredBuild(const JuceVelkaroLib::PresetData& parsed)
{
    const auto found = parsed.mStringValues.find(kStateBuildKey);
    std::string build = found != parsed.mStringValues.end() ? found->second : std::string();
    const std::lock_guard<std::mutex> hold(mRestoredBuildLock);
    mRestoredBuild = std::move(build);
}

bool ControllerState::RestoredStateSavedBefore(const std::string& version) const
{
    const std::lock_guard<std::mutex> hold(mRestoredBuildLock);
    return mRestoredBuild.has_value() &&
           (mRestoredBuild->empty() ||
            JuceVelkaroLib::PresetData::CompareVersions(*mRestoredBuild, version) < 0);
}

tresult ControllerState::setStateText(std::string text)
{
    try
    {
        JuceVelkaroLib::PresetData parsed;
        const std::int32_t result = readStateText(text, parsed);
        if (result == 2)
            return kResultOk;
        if (result != 0)
            return kResultFalse;
        KeepRestoredBuild(parsed);
        DumpStateForDebug(parsed, "debug_setStateController" + std::to_string(mSetStateCount) + ".bin");
        std::int32_t applied = 1;
        if (!mCalls.onMessageThread(
                [&]
                {
                    mPendingProgram.store(-1.0f, std::memory_order_release);
                    if (mCalls.dropProgramChanges)
                        mCalls.dropProgramChanges();
                    mCalls.applyQueuedHostValues();
                    std::swap(mStatePresetData, parsed);
                    if (mComponentStatePresetData.mId.mFromHostState)
                    {
                        for (const auto& [name, number] : mComponentStatePresetData.mParameterValues)
                            mStatePresetData.mParameterValues[name] = number;
                        mComponentStatePresetData = JuceVelkaroLib::PresetData();
                    }
                    mStateReceived = true;
                    if (PresetManager* presets = mPresets.get(); presets != nullptr)
                        presets->IncrementUsageStatistic("Session", "SetState");
                    applied = ApplyReceivedState();
                }))
            return kResultFalse;
        // The state replaced is the next one's spare.
        KeepSpareState(std::move(parsed));
        if (applied == 0)
            mLastStateText = std::move(text);
        return applied == 0 ? kResultOk : kResultFalse;
    }
    catch (...)
    {
        GetLogger().Log("state", CLog::Error, "assert fail  => ", "false", "\n",
                        "at file : ", "BaseController", ":", __LINE__, "\n");
    }
    return kResultFalse;
}

std::int32_t ControllerState::ApplyReceivedState()
{
    // The macros are not recomputed value by value while the state's values
    // arrive, and are rebuilt from the restored parameters once they all
    // have: a restored macro line drives its target from the base it kept.
    mMacros.SetUpdateHold(true);
    const std::int32_t applied = mCalls.apply(mStatePresetData, true);
    if (mHostName != kStandaloneHostName)
        mCalls.restoreController();
    mMacros.SetUpdateHold(false);
    mMacros.UpdateMacrosFromParameters(0);
    return applied;
}

tresult ControllerState::setComponentState(IBStream* state)
{
    // Processor and controller are one object with one state: setState
    // applies it. Only the audio-unit wrapper under one host sends a
    // component state of its own, merged into the next setState.
    if (mCalls.hostKind() != HostKind::FL || mHostName != kAudioUnitWrapperHostName)
        return kResultOk;
    JuceVelkaroLib::PresetData parsed;
    const std::int32_t result = readState(state, parsed);
    if (result == 0)
        mCalls.onMessageThread([&] { mComponentStatePresetData = std::move(parsed); });
    return result;
}

const ControllerState::NameIds& ControllerState::StateNameIndex()
{
    const auto& tables = mDescriptors.GetInstrumentParamDesc(0);
    const std::size_t count = tables.GetVstParamCount() + tables.GetInternalParamCount();
    if (!mStateNameIndex || mStateNameIndexTables != &tables || mStateNameIndexCount != count)
    {
        mStateNameIndex = ParameterNameIndex::Share(tables);
        mStateNameIndexTables = &tables;
        mStateNameIndexCount = count;
    }
    return mStateNameIndex->GetEntries();
}

const std::vector<std::uint8_t>& ControllerState::StateDefaultKinds()
{
    const NameIds& index = StateNameIndex();
    const SamplesManager* samples = mSamples.get();
    if (mStateDefaultKindsOf == &index && mStateDefaultKindsSamples == samples &&
        mStateDefaultKinds.size() == index.size())
        return mStateDefaultKinds;
    mStateDefaultKinds.assign(index.size(), kNoDefault);
    for (std::size_t k = 0; k < index.size(); ++k)
    {
        const std::uint32_t id = index[k].second;
        const ParamDescriptor& descriptor = mDescriptors.GetDescriptor(id);
        if (descriptor.mSavedInState && !descriptor.mName.empty() &&
            (samples == nullptr || !samples->MayBeLeftOutOfState(id)))
            mStateDefaultKinds[k] = descriptor.mDefaultValue.IsFloat() ? kFloatDefault : kDataDefault;
    }
    mStateDefaultKindsOf = &index;
    mStateDefaultKindsSamples = samples;
    return mStateDefaultKinds;
}

void ControllerState::ApplyStateValues(const JuceVelkaroLib::PresetData& preset)
{
    if (!mDescriptors.IsSlotMapped(0))
        return;
    // A host state leaves out what sits at its default: each value a state
    // would hold that it lacks is set to its default, at its place in the
    // order of names, as if the state held it. Sessions saved with every
    // value hold them all.
    const bool defaults = preset.mId.mFromHostState;
    const auto& kinds = StateDefaultKinds();
    // Both sides are in byte order of their names: one merged walk. The
    // names it passes over are those the values lack.
    const auto& index = StateNameIndex();
    const auto walk = [&](const auto& values, std::uint8_t kind, const auto& each, const auto& lacking)
    {
        auto at = index.begin();
        const auto passOver = [&]
        {
            if (defaults && kinds[static_cast<std::size_t>(at - index.begin())] == kind)
                lacking(at->second);
        };
        for (const auto& [name, value] : values)
        {
            // One three-way comparison per step: names are long and share
            // their beginnings, so each comparison costs.
            const std::string_view key(name);
            int order = -1;
            while (at != index.end() && (order = at->first.compare(key)) < 0)
            {
                passOver();
                ++at;
            }
            if (at == index.end())
                break;
            if (order == 0)
            {
                // Of two parameters of one name the first takes the value.
                each(at->second, name, value);
                while (at != index.end() && at->first == key)
                    ++at;
            }
        }
        for (; at != index.end(); ++at)
            passOver();
    };
    // The values are matched first and set after: each set reads its
    // parameter's descriptor and object, scattered in memory, which are asked
    // for a few values ahead of it.
    mStateFloatMatches.clear();
    walk(
        preset.mParameterValues, kFloatDefault,
        [&](std::uint32_t id, const std::string&, float number)
        {
            if (std::isfinite(number))
                mStateFloatMatches.emplace_back(id, number);
        },
        [&](std::uint32_t id) { mStateFloatMatches.emplace_back(id, FloatDefaultOf(id)); });
    constexpr std::size_t kAhead = 8;
    const std::size_t count = mStateFloatMatches.size();
    for (std::size_t i = 0; i < std::min(kAhead, count); ++i)
        mCalls.prefetchValue(mStateFloatMatches[i].first);
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i + kAhead < count)
            mCalls.prefetchValue(mStateFloatMatches[i + kAhead].first);
        mCalls.applyValue(mStateFloatMatches[i].first, ParamValue(mStateFloatMatches[i].second));
    }
    walk(
        preset.mStringValues, kDataDefault,
        [&](std::uint32_t id, const std::string& name, const std::string& text)
        {
            if (name != kStateModifiedKey && name != kStateBuildKey)
                mCalls.applyValue(id, ParamValue(text.data(), text.size()));
        },
        [&](std::uint32_t id) { mCalls.applyValue(id, mDescriptors.GetDescriptor(id).mDefaultValue); });
}

std::int32_t ControllerState::setStateFromPresetData(JuceVelkaroLib::PresetData& preset,
                                                     bool applyModifiedFlag)
{
    GetLogger().Log("state", CLog::Info, "In : ", "BaseController", ":", __LINE__, " [ ",
                    "setStateFromPresetData", " ] ");
    mApplying.store(true, std::memory_order_release);
    // Before the first value reaches the engine's queue: a block that takes
    // any of them sees the restore running.
    mRestores.fetch_add(1, std::memory_order_release);
    std::int32_t result = 0;
    try
    {
        // A session saved by an older build is given the values it was
        // heard with; converted, it names today's version, so that a
        // record applied again is not converted twice.
        if (mDescriptors.IsSlotMapped(0) && StartingValueChanges::Convert(preset, preset.mId, std::string()))
            preset.mId.mInstrumentVersion =
                mDescriptors.GetInstrumentParamDesc(0).GetInstrumentVersionGenerated();
        ApplyStateValues(preset);
        mCurrentPresetId = preset.mId;
        PresetManager* presets = mPresets.get();
        if (presets != nullptr && &presets->GetCurrentPresetRef() != &preset)
        {
            JuceVelkaroLib::PresetData& current = presets->GetCurrentPresetRef();
            current.mSlots = preset.mSlots;
            current.mSlotPresetLists = preset.mSlotPresetLists;
        }
        mDisplay.SendDisplayText("Preset:\n" + preset.mId.mName);
        mPresetModified = false;
        if (applyModifiedFlag)
        {
            const auto found = preset.mStringValues.find(kStateModifiedKey);
            if (found != preset.mStringValues.end() && found->second == "1")
                mPresetModified = true;
        }
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("state", CLog::Error, "setStateFromPresetData failed: ", error.what());
        result = 1;
    }
    catch (...)
    {
        GetLogger().Log("state", CLog::Error, "setStateFromPresetData failed: unknown exception");
        result = 1;
    }
    // The engine's "PresetLoading" marker raised and lowered behind the
    // values, in the same queue: the engine resets fully in the block that
    // takes them, so a restored state renders from the same start in every
    // instance.
    mCalls.pulsePresetLoading();
    mRestores.fetch_add(1, std::memory_order_release);
    mApplying.store(false, std::memory_order_release);
    if (result == 0)
        mCalls.restored(preset);
    mCalls.restartHost();
    GetLogger().Log("state", CLog::Info, "Out : ", "BaseController", ":", __LINE__, " [ ",
                    "setStateFromPresetData", " ] ");
    return result;
}

} // namespace Velkaro::WrapperLib
