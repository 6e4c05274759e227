/*
 * Runs one audio engine, or two behind a single key space, for a host that delivers blocks of its
 * own size. Initialize collects the engine's parameters into a table and copies its info record,
 * SetUpProcessing fixes sample rate and block size, and Process passes the host's record to a
 * rebufferizer, which calls back into EngineBinding for the engine's blocks. Output lists are then
 * fetched from the engine and linked into the host's record. Setup and processing are refused
 * until initialization has succeeded. With two engines, keys below mKeyOffset belong to the first
 * and the rest to the second.
 */
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "platform/ipp/DenormalGuard.h"
#include "wrapperlib/src/velkaroprocessor/ProcessingLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>

namespace Velkaro::WrapperLib
{

using Processor::IProcessor;
using Processor::IProcessor_V2;
using Processor::IProcessor_V3;
using Processor::IProcessor_V4;
using Processor::IProcessor_V5;
using Processor::ParameterInfo;
using Processor::ParamValueChange;
using Processor::ProcessorInfo;
using Processor::VelkaroProcessData;

namespace
{

// A processor that claims more feedback streams than any engine has would
// otherwise make the handler allocate without bound.
constexpr uint32_t kHandlerMaxFeedbackStreams = 64;

} // namespace

// Adapter through which a rebufferizer drives one engine. It is built on the stack for a single
// Process or EndStream call, borrows the interface pointers, and gathers over the blocks of that
// call whether read-back values may have changed.
class PlugInHandler::EngineBinding final : public Rebufferizer::Engine
{
public:
    explicit EngineBinding(const EngineInterfaces& interfaces) noexcept
        : mV2(interfaces.mV2), mV3(interfaces.mV3), mV4(interfaces.mV4)
    {
    }

    // GetValue and RunBlock use mV2 without a null check, and RunBlock falls back to mV3 when mV4
    // is null. Callers must therefore test this before they hand the binding to a rebufferizer.
    bool IsUsable() const noexcept { return mV2 != nullptr && (mV3 != nullptr || mV4 != nullptr); }
    IProcessor_V2* GetV2() const noexcept { return mV2; }

    float GetValue(uint32_t id) noexcept override
    {
        float value = 0.0f;
        return mV2->GetParameter(id, &value) ? value : 0.0f;
    }

    bool RunBlock(VelkaroProcessData& blockRecord) noexcept override
    {
        // The guard lives until the function returns, so it covers the parameter and event calls
        // as well as the processing itself.
        Platform::DenormalGuard flushDenormals;
        // Parameters and events always go in through the V2 calls, even when V4 does the
        // processing. The parameter list is closed before the first event is added, and both are
        // complete before the block runs.
        mV2->BeginBlock();
        for (uint32_t i = 0; i < blockRecord.mParamChangeCount; ++i)
            mV2->SetParameter(blockRecord.mParamChanges[i].mId, blockRecord.mParamChanges[i].mValue);
        mV2->EndParameterChanges();
        for (uint32_t i = 0; i < blockRecord.mEventCount; ++i)
            mV2->AddEvent(&blockRecord.mEvents[i]);
        // The caller wrote the block's own bits; the engine's start clear.
        blockRecord.mBlockFlags &= ~Processor::kOutputFlagReadbackUnchanged;
        const bool result = mV4 != nullptr ? mV4->Process(&blockRecord) : mV3->ProcessV3(&blockRecord);
        // An engine that does not set the flag is taken to have moved something, so one that knows
        // nothing of the flag still gets its values read again. The member only goes from false to
        // true: one such block among several marks the whole call.
        if ((blockRecord.mBlockFlags & Processor::kOutputFlagReadbackUnchanged) == 0)
            mAnyBlockMoved = true;
        return result;
    }

    // Some block since the binding was made may have moved a value the
    // read-back lists hold.
    bool ReadbackMoved() const noexcept { return mAnyBlockMoved; }

private:
    IProcessor_V2* mV2;
    IProcessor_V3* mV3;
    IProcessor_V4* mV4;
    bool mAnyBlockMoved = false;
};

// A dynamic_cast of a null pointer gives null, so a processor that could not be created yields
// three null interfaces. Casting once here keeps the casts out of the block processing path.
PlugInHandler::EngineInterfaces PlugInHandler::EngineInterfaces::Of(IProcessor* processor) noexcept
{
    return {dynamic_cast<IProcessor_V2*>(processor), dynamic_cast<IProcessor_V3*>(processor),
            dynamic_cast<IProcessor_V4*>(processor)};
}

PlugInHandler::PlugInHandler(std::string name, Processor::IProcessorFactory* factory) : mName(std::move(name))
{
    if (factory != nullptr)
    {
        // A factory that throws a standard exception does not make construction fail. The handler
        // exists with a null processor, and Initialize later logs that and returns false.
        try
        {
            mProcessor = factory->CreateProcessor();
        }
        catch (const std::exception&)
        {
            mProcessor = nullptr;
        }
    }
    mInterfaces = EngineInterfaces::Of(mProcessor);
}

PlugInHandler::~PlugInHandler()
{
    if (mInitialized)
    {
        GetLogger().Log("process", CLog::Info, "Dtor (call terminate) for plugins ", mName, "...");
        // The qualified name fixes the call to this class's version, which touches just the
        // handler's own processor. A derived part has already been destroyed by now. The engine is
        // terminated before it is deleted, and it is deleted whatever Terminate returns, because
        // the handler owns it.
        PlugInHandler::Terminate();
    }
    delete mProcessor;
}

void PlugInHandler::LogMessage(const char* text, int32_t type)
{
    const int level = type == 2 ? CLog::Error : (type == 1 ? CLog::Warning : CLog::Notice);
    GetLogger().Log("external", level, text != nullptr ? text : "");
}

void PlugInHandler::DumpData(const void* data, uint32_t size)
{
    const std::time_t now = std::time(nullptr);
    std::string name = std::ctime(&now);
    // std::ctime separates its fields with spaces and ends the text with a newline; both are
    // removed so the file name is one unbroken word.
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\n'; }),
               name.end());
    name += ".dumplog";
    GetLogger().Log("external", CLog::Notice, "Dump data in file ", name);
    std::FILE* file = std::fopen(name.c_str(), "w");
    if (file == nullptr)
    {
        GetLogger().Log("external", CLog::Error, "File failed to open", name);
        return;
    }
    if (data != nullptr && size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// Drops what the rebufferizer holds without running the engine, unlike EndStream, which lets the
// rebufferizer call the engine once more where it can.
void PlugInHandler::ClearBuffers() noexcept
{
    NoteReadbackMoved();
    mRebufferizer.Reset();
}

void PlugInHandler::EndStream() noexcept
{
    NoteReadbackMoved();
    EndStreamWith(mRebufferizer, mProcessor, mInterfaces);
}

void PlugInHandler::EndStreamWith(Rebufferizer& rebufferizer, IProcessor* processor,
                                  const EngineInterfaces& interfaces) noexcept
{
    EngineBinding engine(interfaces);
    // This mirrors the routing in Process: engines below version 3 never go through the
    // rebufferizer, so there is nothing for them to finish and a reset is enough. The same reset
    // serves an uninitialized handler or an engine that lacks the needed interfaces.
    if (mInitialized && mInfo.mVersion >= 3 && processor != nullptr && engine.IsUsable())
    {
        rebufferizer.EndStream(engine);
        if (engine.ReadbackMoved())
            NoteReadbackMoved();
    }
    else
        rebufferizer.Reset();
}

void PlugInHandler::AlignNextBlock() noexcept
{
    mRebufferizer.AlignNextBlock();
}

void PlugInHandler::EndBlockWithNextCall() noexcept
{
    mRebufferizer.EndBlockWithNextCall();
}

bool PlugInHandler::Initialize(void*, bool v1Info)
{
    if (mProcessor == nullptr)
    {
        GetLogger().Log("process", CLog::Error, "Processor has not been initialized");
        return false;
    }
    // The last argument makes the parameter table start afresh with key offset 0, so initializing
    // again does not append to an earlier table.
    return InitProcessor(mProcessor, mRebufferizer, v1Info, true);
}

// Starts one processor and takes over its description: the parameter table, mInfo, the feedback
// buffers and the rebufferizer's setup. mInfo and the feedback buffers are shared by the handler
// and rewritten at each call, so after two processors have been started they describe the one
// started last.
bool PlugInHandler::InitProcessor(IProcessor* processor, Rebufferizer& rebufferizer, bool v1Info,
                                  bool clearMaps)
{
    NoteReadbackMoved();
    CLog& log = GetLogger();
    if (!processor->Init(this))
    {
        log.Log("process", CLog::Error, "Processor init failed");
        return false;
    }
    std::vector<EngineParameterTable::Report> reports;
    // A second processor is added behind the first one's records, with its ids shifted by the key
    // count so far. If that count is 100, id 5 of the second processor is stored under key 105,
    // and MultiPlugInHandler subtracts the 100 again before it calls that engine.
    if (clearMaps || !mTable)
    {
        mKeyOffset = 0;
    }
    else
    {
        reports = mTable->GetReports();
        mKeyOffset = static_cast<uint32_t>(mTable->GetKeyCount());
    }
    // Marks where this processor's records begin in the combined list. The duplicate loop below
    // needs it to skip older entries and to turn a combined index back into the processor's own.
    const std::size_t firstOwn = reports.size();

    const ProcessorInfo* reported = processor->GetInfo();
    const int32_t count = reported != nullptr ? reported->mParameterNumber : 0;
    const uint32_t keyOffset = mKeyOffset;
    std::shared_ptr<const EngineParameterTable> table = EngineParameterTable::ShareRead(
        std::move(reports), static_cast<std::size_t>(std::max(0, count)),
        [processor, keyOffset, &log](std::size_t index, EngineParameterTable::Report& report)
        {
            ParameterInfo& info = report.mInfo;
            // Zeroing first and then setting defaults means that an engine which fills in just
            // part of the record leaves an empty name and a range of 0 to 1, not stale bytes.
            std::memset(&info, 0, sizeof(info));
            info.mMin = 0.0f;
            info.mMax = 1.0f;
            info.mKind = Processor::kParameterKindValue;
            uint32_t id = kNoParamId;
            if (!processor->GetParameterInfo(static_cast<uint32_t>(index), &id, &info))
            {
                log.Log("process", CLog::Error,
                        "ERROR : Processor Parameters info can not be accessed for idx ", index);
                return false;
            }
            report.mKey = keyOffset + id;
            return true;
        });
    if (!table)
        return false;
    // The member is replaced only once the new table exists, so a failed read leaves the earlier
    // table in place. The local reports vector was moved from, which is why the loop below reads
    // the records through mTable.
    mTable = std::move(table);
    // Duplicates are logged but do not stop initialization. With 40 records from an earlier
    // processor, a duplicate at combined index 43 is reported as idx 3.
    for (const EngineParameterTable::Duplicate& duplicate : mTable->GetDuplicates())
    {
        if (duplicate.mIndex < firstOwn)
            continue; // logged when the earlier processor's records came in
        const EngineParameterTable::Report& report = mTable->GetReports()[duplicate.mIndex];
        const std::string name = EngineParameterTable::NameOf(report.mInfo);
        const std::size_t index = duplicate.mIndex - firstOwn;
        if (duplicate.mSameName)
            log.Log("process", CLog::Error, "Duplicate param name: ", name, ", idx: ", index,
                    ", paramId:", report.mKey);
        else
            log.Log("process", CLog::Error, "Duplicate param id: ", report.mKey, " for param: ", name,
                    ", idx: ", index);
    }
    // An empty parameter list is logged as an error, yet initialization goes on. A null info
    // record ends up here too, since its count is taken as 0.
    if (count == 0)
        log.Log("process", CLog::Error,
                "assert fail  => inProcessor.GetInfo().mParameterNumber != 0\nat file : ", "PlugInHandler +",
                __LINE__, "\nERROR : inProcessor.GetInfo().mParameterNumber empty !");

    mInfo = ProcessorInfo{};
    if (reported != nullptr)
    {
        // The engine's record may be shorter than ProcessorInfo, so no more is copied than its
        // declared version covers, and the fields beyond keep the values set by the reset above.
        // Without the V2 interface, or when the caller asks for it, the copy stops at the version
        // 1 size.
        if (!v1Info && dynamic_cast<IProcessor_V2*>(processor) != nullptr)
            std::memcpy(&mInfo, reported, Processor::ProcessorInfoSize(reported->mVersion));
        else
            std::memcpy(&mInfo, reported, Processor::kProcessorInfoSizeV1);
    }

    uint32_t streams = mInfo.mAuxOutputChannels;
    if (streams > kHandlerMaxFeedbackStreams)
    {
        log.Log("process", CLog::Error, "Too many feedback streams declared by the processor: ", streams);
        streams = kHandlerMaxFeedbackStreams;
        // The reduced number is written back so that mInfo agrees with the buffers allocated
        // below. A processor declaring 100 streams is treated as having 64.
        mInfo.mAuxOutputChannels = streams;
    }
    mFeedbackBuffers.resize(streams);
    for (std::vector<float>& buffer : mFeedbackBuffers)
        buffer.resize(kChannelBufferFrames, 0.0f);
    // The pointers are collected after the buffers have their final size, because resizing a
    // vector may move its storage. Any later resize would need this table rebuilt.
    mFeedbackPointers.resize(streams);
    for (uint32_t i = 0; i < streams; ++i)
        mFeedbackPointers[i] = mFeedbackBuffers[i].data();

    if (mInfo.mVersion > 1 && !rebufferizer.Init(mInfo))
    {
        log.Log("process", CLog::Error, "Rebufferizer init failed");
        return false;
    }
    // Set last, so the processing and parameter calls, which test it, keep refusing until every
    // step above has succeeded.
    mInitialized = true;
    mUntouchedSinceSetUp.store(false, std::memory_order_relaxed);
    return true;
}

// Skips a repeated setup when the engine has not been used since the last one. After a setup at
// 48000, another request for 48000 returns true at once; after a processed block or a parameter
// change the same request runs the full setup again. Sanitized rates are compared, so two requests
// that sanitize to the same rate count as equal.
bool PlugInHandler::SetUpProcessing(const Processor::ProcessSetup& setup)
{
    NoteReadbackMoved();
    const float rate = SanitizeSampleRate(setup.mSampleRate);
    if (mInitialized && mProcessor != nullptr && mUntouchedSinceSetUp.load(std::memory_order_acquire) &&
        rate == mUntouchedSetUpRate)
        return true;
    // Lowered before the engine is touched, so a setup that fails cannot leave the shortcut armed
    // for the next call.
    mUntouchedSinceSetUp.store(false, std::memory_order_relaxed);
    if (!SetUpOwnProcessor(setup))
        return false;
    mUntouchedSetUpRate = rate;
    // Stored after the rate with release order. The acquire load above then guarantees that
    // whoever sees true also sees the matching rate.
    mUntouchedSinceSetUp.store(true, std::memory_order_release);
    return true;
}

bool PlugInHandler::SetUpOwnProcessor(const Processor::ProcessSetup& requested)
{
    CLog& log = GetLogger();
    if (!mInitialized || mProcessor == nullptr)
    {
        log.Log("init", CLog::Error, "PlugInHandler : audio engine not yet initialized");
        return false;
    }
    const Processor::ProcessSetup setup{SanitizeSampleRate(requested.mSampleRate)};
    if (mInfo.mVersion > 1)
    {
        auto* v2 = dynamic_cast<IProcessor_V2*>(mProcessor);
        // The engine is asked for the block size it wants at this rate, so the answer may differ
        // from one setup to the next. Without the V2 interface the latency from its info record is
        // used.
        const uint32_t blockSize = v2 != nullptr ? v2->GetBlockSize(setup.mSampleRate) : mInfo.mLatency;
        // Checked before anything is written into the processor's record, so
        // a refused size leaves the processor as it was.
        if (blockSize == 0 || blockSize > kMaxEngineBlockFrames)
        {
            log.Log("process", CLog::Error, "New buffer size (", blockSize, ") is bigger than max allowed (",
                    kChannelBufferFrames, ")");
            return false;
        }
        // From version 4 on, the chosen size is also written into the engine's own info record
        // before SetUp is called, so the engine can read it there. A V5 engine gets the whole
        // record; a V4 engine gets only as many bytes as its shorter record holds, since a full
        // copy would run past its end.
        if (mInfo.mVersion >= 4)
        {
            mInfo.mLatency = blockSize;
            auto* v5 = dynamic_cast<IProcessor_V5*>(mProcessor);
            auto* v4 = dynamic_cast<IProcessor_V4*>(mProcessor);
            if (mInfo.mVersion >= 5 && v5 != nullptr)
                v5->mInfoV5 = mInfo;
            else if (v4 != nullptr)
                std::memcpy(&v4->mInfoV4, &mInfo, Processor::kProcessorInfoSizeV4);
        }
        mRebufferizer.SetBlockSize(blockSize);
        log.Log("process", CLog::Notice, "Changed rebufferized buffer size to ", blockSize, " samples");
    }
    log.Log("process", CLog::Notice, "SetUpProcessing to audio engine, samplerate=", setup.mSampleRate);
    return mProcessor->SetUp(&setup);
}

bool PlugInHandler::Process(VelkaroProcessData* data) noexcept
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    mUntouchedSinceSetUp.store(false, std::memory_order_relaxed);
    // Engines from version 3 on get blocks of their own size through the rebufferizer. Older ones
    // receive the host's record directly, and as no flag tells whether they moved a value, a move
    // is always noted.
    if (mInfo.mVersion >= 3)
        return ProcessWith(mRebufferizer, mProcessor, mInterfaces, data);
    NoteReadbackMoved();
    return mProcessor->ProcessLegacy(data);
}

// Uses plain atomic stores and no logging, so it suits the audio thread. Channel -1 stands for a
// missing channel array, as opposed to a null entry within it. The counter is raised last with
// release order, which publishes the two details stored before it.
void PlugInHandler::NoteMissingOutputs(int32_t channel, uint32_t channelCount) noexcept
{
    mMissingOutputChannel.store(channel, std::memory_order_relaxed);
    mMissingOutputChannelCount.store(channelCount, std::memory_order_relaxed);
    mMissingOutputBlocks.fetch_add(1, std::memory_order_release);
}

PlugInHandler::MissingOutputs PlugInHandler::GetMissingOutputs() const noexcept
{
    MissingOutputs missing;
    // The counter must be read first: its acquire load makes the details at least as recent as the
    // count. They may already belong to a later block if another miss arrives in between.
    missing.mBlocks = mMissingOutputBlocks.load(std::memory_order_acquire);
    missing.mChannel = mMissingOutputChannel.load(std::memory_order_relaxed);
    missing.mChannelCount = mMissingOutputChannelCount.load(std::memory_order_relaxed);
    return missing;
}

bool PlugInHandler::ProcessPreProcessor(VelkaroProcessData*) noexcept
{
    return false;
}

// Runs one host record through the given engine and rebufferizer; both engines of a two-engine
// handler share this path. The output channels are checked before anything reaches the engine, so
// a refused record changes no engine state.
bool PlugInHandler::ProcessWith(Rebufferizer& rebufferizer, IProcessor* processor,
                                const EngineInterfaces& interfaces, VelkaroProcessData* data) noexcept
{
    if (processor == nullptr || data == nullptr)
        return false;
    EngineBinding engine(interfaces);
    if (!engine.IsUsable())
        return false;
    // A record without its output channels is refused; the line saying so
    // is written off the audio thread (GetMissingOutputs).
    if (data->mOutputs == nullptr)
    {
        NoteMissingOutputs(-1, data->mOutputChannelCount);
        return false;
    }
    for (uint32_t ch = 0; ch < data->mOutputChannelCount; ++ch)
        if (data->mOutputs[ch] == nullptr)
        {
            NoteMissingOutputs(static_cast<int32_t>(ch), data->mOutputChannelCount);
            return false;
        }
    // Data changes are applied straight to the processor ahead of the audio instead of being
    // passed on block by block. The size is copied to a local because SetParameterData takes a
    // pointer to it, which keeps the host's record unchanged.
    if (data->mDataChanges != nullptr)
    {
        if (data->mDataChangeCount != 0)
            NoteReadbackMoved();
        for (uint32_t i = 0; i < data->mDataChangeCount; ++i)
        {
            const Processor::ParamDataChange& change = data->mDataChanges[i];
            uint32_t size = static_cast<uint32_t>(change.mSize);
            mHeldData.Note(change.mId, change.mData, size);
            processor->SetParameterData(change.mId, change.mData, &size);
        }
    }
    const bool result = rebufferizer.Process(*data, engine, kBlockOutputMidiCapacity);
    if (engine.ReadbackMoved())
        NoteReadbackMoved();

    IProcessor_V2* v2 = engine.GetV2();
    ParamValueChange* values = nullptr;
    int32_t count = 0;
    // The record is given the engine's own list pointers, not copies. When the engine has nothing
    // to report, the fields keep whatever the caller or the rebufferizer put there, so an empty
    // result does not clear them. The same holds for notifications and events below.
    if (v2->GetOutputParameterChanges(&values, &count) && count > 0)
    {
        data->mOutputParamChanges = values;
        data->mOutputParamChangeCount = static_cast<uint32_t>(count);
    }
    Processor::ParamDataChange* notifications = nullptr;
    count = 0;
    if (v2->GetOutputNotifications(&notifications, &count) && count > 0)
    {
        data->mOutputNotifications = notifications;
        data->mOutputNotificationCount = static_cast<uint32_t>(count);
    }
    // With this flag set, the events already in the record are the result, and fetching them here
    // would replace that list.
    if (!mInfo.mOutputEventsInProcessData)
    {
        Processor::VelkaroMIDIPacket* events = nullptr;
        count = 0;
        if (v2->GetOutputEvents(&events, &count) && count > 0)
        {
            data->mOutputEvents = events;
            data->mOutputEventCount = static_cast<uint32_t>(count);
        }
    }
    return result;
}

bool PlugInHandler::Terminate()
{
    return TerminateOwnProcessor();
}

// Split from Terminate so that MultiPlugInHandler can stop its second engine first and then reuse
// this. A rebufferizer failure is only logged, but if the engine refuses to stop, the table and
// mInitialized stay as they are, and a later call or the destructor tries again.
bool PlugInHandler::TerminateOwnProcessor()
{
    CLog& log = GetLogger();
    if (!mInitialized)
    {
        log.Log("process", CLog::Error, "ERROR : Handler is not initialized, always call initialize first");
        return false;
    }
    if (mInfo.mVersion > 1 && !mRebufferizer.Terminate())
        log.Log("process", CLog::Error, "Rebufferizer Terminate failed");
    if (mProcessor == nullptr || !mProcessor->Terminate())
        return false;
    mTable.reset();
    mInitialized = false;
    mUntouchedSinceSetUp.store(false, std::memory_order_relaxed);
    return true;
}

// The key plays no part: with one engine every key goes to it, and the engine itself decides
// whether it knows the key.
bool PlugInHandler::ForwardsToFirst(uint32_t) const noexcept
{
    return mInitialized && mProcessor != nullptr;
}

bool PlugInHandler::SetParameter(uint32_t key, float value) noexcept
{
    mUntouchedSinceSetUp.store(false, std::memory_order_relaxed);
    NoteReadbackMoved();
    return ForwardsToFirst(key) && mProcessor->SetParameter(key, value);
}

bool PlugInHandler::GetParameter(uint32_t key, float& value) noexcept
{
    return ForwardsToFirst(key) && mProcessor->GetParameter(key, &value);
}

bool PlugInHandler::SetParameterData(uint32_t key, const void* data, uint32_t& size) noexcept
{
    mUntouchedSinceSetUp.store(false, std::memory_order_relaxed);
    NoteReadbackMoved();
    // Noted before the engine is called, and therefore also when the engine is unavailable or
    // rejects the data.
    mHeldData.Note(key, data, size);
    return ForwardsToFirst(key) && mProcessor->SetParameterData(key, data, &size);
}

bool PlugInHandler::GetParameterData(uint32_t key, void* buffer, uint32_t& size) noexcept
{
    return ForwardsToFirst(key) && mProcessor->GetParameterData(key, buffer, &size);
}

uint32_t PlugInHandler::GetLatency() const noexcept
{
    // A V4 engine is asked directly, so its answer can change while it runs. For the others the
    // figure is the one from the info record.
    if (mInfo.mVersion > 3)
        if (mInterfaces.mV4 != nullptr)
            return mInterfaces.mV4->GetLatency();
    return mInfo.mLatency;
}

bool PlugInHandler::GetParamIdFromName(std::string_view name, int32_t& key) const
{
    uint32_t found = 0;
    // On failure the caller's key is left untouched, so the return value has to be checked before
    // the key is used.
    if (!mTable || !mTable->FindKey(name, found))
        return false;
    key = static_cast<int32_t>(found);
    return true;
}

const ParameterInfo* PlugInHandler::FindParameterInfo(uint32_t key) const noexcept
{
    return mTable ? mTable->Find(key) : nullptr;
}

// Maps a value from 0 to 1 onto what the engine expects, without logging, and describes a failure
// through the status and the optional fault. The id and offset are filled in before any check,
// while mValue is written only when the result is Ok.
PlugInHandler::PacketStatus PlugInHandler::MakeParameterPacket(const EngineParamRef& parameter,
                                                               ParamValueChange& packet, float value,
                                                               MappingFault* fault) const noexcept
{
    packet.mId = parameter.engineKey;
    packet.mSampleOffset = 0;
    if (!mInitialized)
        return PacketStatus::NotInitialised;
    const EngineParameterTable::KeyFacts facts =
        mTable ? mTable->GetFacts(parameter.engineKey) : EngineParameterTable::KeyFacts{};
    if (!facts.mKnown)
        return PacketStatus::UnknownKey;
    if (!facts.mNamed)
        return PacketStatus::UnnamedKey;
    // NaN and infinities become 0, because std::clamp would let NaN through and converting it to
    // an integer below is undefined.
    const float x = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    if (!parameter.isList)
    {
        packet.mValue = x;
        return PacketStatus::Ok;
    }
    const int64_t items = parameter.itemCount;
    // An engine that declares no number of values is assumed to have as many as the list has
    // items.
    const int64_t values = facts.mValuesNb != 0 ? facts.mValuesNb : items;
    if (items < 1)
    {
        if (fault != nullptr)
            *fault = MappingFault{
                MappingFault::Kind::NoItem, parameter.engineKey, 0, items, 0, facts.mValuesNb, values};
        return PacketStatus::UnmappableValue;
    }
    // Splits the range into equal parts: with 4 items, 0.5 gives item 2, while 1.0 gives 4 and is
    // clamped to item 3.
    const int64_t item =
        std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(items) * x), 0, items - 1);
    const int64_t processorValue = parameter.ProcessorValueAt(static_cast<uint32_t>(item));
    if (processorValue < 0 || processorValue >= values)
    {
        if (fault != nullptr)
            *fault = MappingFault{MappingFault::Kind::ItemValueOutside,
                                  parameter.engineKey,
                                  item,
                                  items,
                                  processorValue,
                                  facts.mValuesNb,
                                  values};
        return PacketStatus::UnmappableValue;
    }
    // The engine's values are spread evenly from 0 to 1: value 2 of 4 is sent as 2/3. A single
    // value would divide by zero, so it is sent as 0.
    packet.mValue = values == 1 ? 0.0f : static_cast<float>(processorValue) / static_cast<float>(values - 1);
    return PacketStatus::Ok;
}

// Turns a recorded fault into log text. Keeping this apart from the mapping lets a noexcept caller
// keep the fault and have it written later.
void PlugInHandler::LogMappingFault(const MappingFault& fault, std::string_view name)
{
    CLog& log = GetLogger();
    switch (fault.mKind)
    {
    case MappingFault::Kind::None:
        return;
    case MappingFault::Kind::NoItem:
        log.Log("parameters", CLog::Error, "wrong value to map", "\n[LOG] ## _tmp = ", fault.mItem,
                "\n[LOG] ## processor_values_size = ", fault.mItems);
        return;
    case MappingFault::Kind::ItemValueOutside:
        log.Log("parameters", CLog::Error, "PlugInHandler:", __LINE__, " [ ScaleParamValueToIProcessor ] ",
                "wrong value to map", "\n[LOG] ## desc.mName = ", name,
                "\n[LOG] ## processor_values_size = ", fault.mItems,
                "\n[LOG] ## _desc_value_mapped = ", fault.mValue,
                "\n[LOG] ## paraminfo.mValuesNb = ", fault.mValuesNb);
        return;
    case MappingFault::Kind::UnknownKey:
        log.Log("internal", CLog::Error, "PlugInHandler:", __LINE__, " [ ScaleIProcessorValueToParam ] ",
                "processor param id ", fault.mKey, " (", name, ") not found on audio engine");
        return;
    case MappingFault::Kind::NoItemForEngineValue:
        log.Log("parameters", CLog::Error, "PlugInHandler:", __LINE__, " [ ScaleIProcessorValueToParam ] ",
                "wrong value to map", "\n[LOG] ## inDesc.mName = ", name,
                "\n[LOG] ## processor_values_size = ", fault.mItems,
                "\n[LOG] ## processor_int = ", fault.mValue, "\n[LOG] ## info.mValuesNb = ", fault.mValuesNb,
                "\n[LOG] ## nb_processor_values = ", fault.mValueCount);
        return;
    }
}

void PlugInHandler::LogUnmappableValue(const EngineParamRef& parameter, float value,
                                       std::string_view name) const
{
    // Descriptors are bound to engine parameters by name, so without the
    // plug-in's name the engine's is the descriptor's.
    const ParameterInfo* info = FindParameterInfo(parameter.engineKey);
    // The engine's name may fill its array without a terminator, so strnlen bounds the read. The
    // text is copied into a local string that outlives the view passed to the logger.
    const std::string engineName =
        info != nullptr ? std::string(info->mName, strnlen(info->mName, sizeof info->mName)) : std::string();
    ParamValueChange packet{};
    MappingFault fault;
    // The mapping is run a second time just to obtain the fault details. If it succeeds now, or
    // fails for another reason, nothing is logged.
    if (MakeParameterPacket(parameter, packet, value, &fault) == PacketStatus::UnmappableValue)
        LogMappingFault(fault, name.empty() ? std::string_view(engineName) : name);
}

// Logging counterpart of MakeParameterPacket. An unmappable value produces two entries, first the
// details and then the general failure.
bool PlugInHandler::CreateParameterPacket(const EngineParamRef& parameter, ParamValueChange& packet,
                                          float value, std::string_view name) const
{
    const PacketStatus status = MakeParameterPacket(parameter, packet, value);
    CLog& log = GetLogger();
    switch (status)
    {
    case PacketStatus::Ok:
        return true;
    case PacketStatus::NotInitialised:
        log.Log("internal", CLog::Error, " The Pluginhandler is not initialized ", "PlugInHandler:", __LINE__,
                " [ CreateParameterPacket ] ");
        break;
    case PacketStatus::UnknownKey:
        log.Log("internal", CLog::Error, "PlugInHandler:", __LINE__, " [ CreateParameterPacket ] ",
                "processor param id ", parameter.engineKey, " (", name, ") not found on audio engine");
        break;
    case PacketStatus::UnnamedKey:
        log.Log("process", CLog::Error, "PlugInHandler:", __LINE__, " [ CreateParameterPacket ] ",
                "error paramid unknown");
        break;
    case PacketStatus::UnmappableValue:
        LogUnmappableValue(parameter, value, name);
        log.Log("parameters", CLog::Error, "PlugInHandler:", __LINE__, " [ CreateParameterPacket ] ",
                "couldnot map");
        break;
    }
    return false;
}

// Reverse of MakeParameterPacket for values coming back from the engine. Values of parameters that
// are not lists pass through unchanged, without clamping.
float PlugInHandler::ScaleIProcessorValueToParam(const EngineParamRef& parameter, float engineValue,
                                                 MappingFault* fault) const noexcept
{
    if (!parameter.isList)
        return engineValue;
    const ParameterInfo* info = FindParameterInfo(parameter.engineKey);
    if (info == nullptr)
    {
        if (fault != nullptr)
            *fault = MappingFault{MappingFault::Kind::UnknownKey, parameter.engineKey, 0, 0, 0, 0, 0};
        return 0.0f;
    }
    const int64_t items = parameter.itemCount;
    const int64_t values = info->mValuesNb != 0 ? info->mValuesNb : items;
    const float y = std::isfinite(engineValue) ? engineValue : 0.0f;
    // Multiplying by the number of values undoes the division by one less: value 2 of 4 arrives as
    // 2/3, times 4 is about 2.67, and truncates to 2. The top value, 1.0, gives 4 and is clamped
    // to 3.
    const int64_t wanted =
        values < 1
            ? 0
            : std::clamp<int64_t>(static_cast<int64_t>(static_cast<double>(values) * y), 0, values - 1);
    // If several items share an engine value, the first one wins, so a later item does not survive
    // a round trip. An empty list skips the loop and ends in the fault below.
    for (int64_t i = 0; i < items; ++i)
        if (parameter.ProcessorValueAt(static_cast<uint32_t>(i)) == wanted)
            return items == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(items - 1);
    if (fault != nullptr)
        *fault = MappingFault{MappingFault::Kind::NoItemForEngineValue,
                              parameter.engineKey,
                              0,
                              items,
                              wanted,
                              info->mValuesNb,
                              values};
    return 0.0f;
}

MultiPlugInHandler::MultiPlugInHandler(std::string name, const ProcessorFactories& factories)
    : PlugInHandler(std::move(name), factories.processorFactory)
{
    if (factories.preProcessorFactory != nullptr)
    {
        try
        {
            mPreProcessor = factories.preProcessorFactory->CreateProcessor();
        }
        catch (const std::exception&)
        {
            mPreProcessor = nullptr;
        }
    }
    mPreInterfaces = EngineInterfaces::Of(mPreProcessor);
}

// Deletes the second engine only; the base destructor runs afterwards and terminates and deletes
// the first.
MultiPlugInHandler::~MultiPlugInHandler()
{
    delete mPreProcessor;
    mPreProcessor = nullptr;
}

void MultiPlugInHandler::ClearBuffers() noexcept
{
    NoteReadbackMoved();
    mRebufferizer.Reset();
    mPreRebufferizer.Reset();
}

void MultiPlugInHandler::EndStream() noexcept
{
    NoteReadbackMoved();
    EndStreamWith(mPreRebufferizer, mPreProcessor, mPreInterfaces);
    EndStreamWith(mRebufferizer, mProcessor, mInterfaces);
}

void MultiPlugInHandler::AlignNextBlock() noexcept
{
    mRebufferizer.AlignNextBlock();
    mPreRebufferizer.AlignNextBlock();
}

void MultiPlugInHandler::EndBlockWithNextCall() noexcept
{
    mRebufferizer.EndBlockWithNextCall();
    mPreRebufferizer.EndBlockWithNextCall();
}

bool MultiPlugInHandler::Initialize(void*, bool v1Info)
{
    if (mProcessor == nullptr)
    {
        GetLogger().Log("process", CLog::Error, "Processor has not been initialized");
        return false;
    }
    // The order is fixed: the first engine starts a new table, and the second call passes false so
    // that its keys are placed behind the first engine's. A null second processor counts as a
    // failure as well.
    if (!InitProcessor(mProcessor, mRebufferizer, v1Info, true))
        return false;
    if (mPreProcessor != nullptr && InitProcessor(mPreProcessor, mPreRebufferizer, v1Info, false))
        return true;
    // Half a handler is no handler: the first processor is stopped again so
    // nothing runs or answers on its own.
    mProcessor->Terminate();
    mRebufferizer.Terminate();
    mInitialized = false;
    mUntouchedSinceSetUp.store(false, std::memory_order_relaxed);
    return false;
}

bool MultiPlugInHandler::SetUpProcessing(const Processor::ProcessSetup& requested)
{
    NoteReadbackMoved();
    const Processor::ProcessSetup setup{SanitizeSampleRate(requested.mSampleRate)};
    if (mPreProcessor == nullptr || !mPreProcessor->SetUp(&setup))
        return false;
    if (!SetUpOwnProcessor(setup))
        return false;
    // Read only after SetUpOwnProcessor, which may have just updated mLatency. The second engine's
    // rebufferizer takes this size, so its blocks follow the size held in the shared record, not
    // one asked from the second engine.
    const uint32_t blockSize = mInfo.mLatency;
    if (blockSize > kMaxEngineBlockFrames)
    {
        GetLogger().Log("process", CLog::Error, "New buffer size (", blockSize,
                        ") is bigger than max allowed (", kChannelBufferFrames, ")");
        return false;
    }
    return mPreRebufferizer.SetBlockSize(blockSize);
}

bool MultiPlugInHandler::Process(VelkaroProcessData* data) noexcept
{
    return PlugInHandler::Process(data);
}

bool MultiPlugInHandler::ProcessPreProcessor(VelkaroProcessData* data) noexcept
{
    if (!mInitialized || mPreProcessor == nullptr || data == nullptr)
        return false;
    // Ids are changed in place from shared keys to the engine's own: with an offset of 100, key
    // 105 becomes 5. The caller's record keeps the new ids, so it must not be passed in twice, and
    // since the subtraction is unsigned, the list may hold only keys at or above the offset.
    if (data->mParamChanges != nullptr)
        for (uint32_t i = 0; i < data->mParamChangeCount; ++i)
            data->mParamChanges[i].mId -= mKeyOffset;
    return ProcessWith(mPreRebufferizer, mPreProcessor, mPreInterfaces, data);
}

bool MultiPlugInHandler::Terminate()
{
    // The second engine stops first. If it refuses, the first is left running and mInitialized
    // stays true, so the handler still counts as active.
    mPreRebufferizer.Terminate();
    if (mPreProcessor != nullptr && !mPreProcessor->Terminate())
        return false;
    return TerminateOwnProcessor();
}

bool MultiPlugInHandler::SetParameter(uint32_t key, float value) noexcept
{
    // The offset splits the key space: with 100, key 99 goes to the first engine unchanged and key
    // 100 reaches the second as id 0. The three methods below use the same split.
    if (key < mKeyOffset)
        return PlugInHandler::SetParameter(key, value);
    NoteReadbackMoved();
    return mInitialized && mPreProcessor != nullptr && mPreProcessor->SetParameter(key - mKeyOffset, value);
}

bool MultiPlugInHandler::GetParameter(uint32_t key, float& value) noexcept
{
    if (key < mKeyOffset)
        return PlugInHandler::GetParameter(key, value);
    return mInitialized && mPreProcessor != nullptr && mPreProcessor->GetParameter(key - mKeyOffset, &value);
}

bool MultiPlugInHandler::SetParameterData(uint32_t key, const void* data, uint32_t& size) noexcept
{
    if (key < mKeyOffset)
        return PlugInHandler::SetParameterData(key, data, size);
    NoteReadbackMoved();
    return mInitialized && mPreProcessor != nullptr &&
           mPreProcessor->SetParameterData(key - mKeyOffset, data, &size);
}

bool MultiPlugInHandler::GetParameterData(uint32_t key, void* buffer, uint32_t& size) noexcept
{
    if (key < mKeyOffset)
        return PlugInHandler::GetParameterData(key, buffer, size);
    return mInitialized && mPreProcessor != nullptr &&
           mPreProcessor->GetParameterData(key - mKeyOffset, buffer, &size);
}

std::unique_ptr<PlugInHandler> CreatePlugInHandler(const std::string& name,
                                                   const ProcessorFactories& factories)
{
    // The choice rests on whether a second factory is given, not on whether it delivers. If that
    // factory fails, the result is still a two-engine handler, and its Initialize returns false.
    if (factories.preProcessorFactory != nullptr)
        return std::make_unique<MultiPlugInHandler>(name, factories);
    return std::make_unique<PlugInHandler>(name, factories.processorFactory);
}

} // namespace Velkaro::WrapperLib
