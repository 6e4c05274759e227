#pragma once

// The plug-in side of one engine instance: owns one processor of the engine
// library, is the callback object handed to it, keeps its parameter table,
// sets it up for a sample rate and drives it for every host block according
// to the interface generation it reports (through the rebufferizer from
// generation 3 on). MultiPlugInHandler adds a second, pre-processing
// processor whose parameter keys follow the first one's.
//
// Initialize, Terminate, construction and destruction run on the controller
// thread; Process and the parameter calls on the audio thread (or the slot-2
// worker) while the mixer holds the slot. The handler has no lock of its
// own: the slot's busy flag keeps the audio side away while it changes.

#include "engine/processor/ProcessorFactoryInterface.h"
#include "wrapperlib/src/velkaroprocessor/EngineDataMirror.h"
#include "wrapperlib/src/velkaroprocessor/EngineParamRef.h"
#include "wrapperlib/src/velkaroprocessor/EngineParameterTable.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorFactories.h"
#include "wrapperlib/src/velkaroprocessor/Rebufferizer.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Velkaro::WrapperLib
{

class PlugInHandler : public Processor::IProcessorHandler
{
public:
    // Why a value could not be turned into an engine packet.
    enum class PacketStatus
    {
        Ok,
        NotInitialised,
        UnknownKey,
        UnnamedKey,
        UnmappableValue,
    };

    PlugInHandler(std::string name, Processor::IProcessorFactory* factory);
    ~PlugInHandler() override;
    PlugInHandler(const PlugInHandler&) = delete;
    PlugInHandler& operator=(const PlugInHandler&) = delete;

    // IProcessorHandler: engine messages land on the log's "external"
    // category; a dump request writes a ".dumplog" file.
    void LogMessage(const char* text, int32_t type) override;
    void DumpData(const void* data, uint32_t size) override;

    virtual void ClearBuffers() noexcept;
    // The engine's stream ends where the host left it, what it rendered kept
    // due (Rebufferizer::EndStream); the slot is locked against processing.
    virtual void EndStream() noexcept;
    // The next block starts the engine's block grid at its first frame
    // (Rebufferizer::AlignNextBlock).
    virtual void AlignNextBlock() noexcept;
    // The next block ends an engine block at its last frame
    // (Rebufferizer::EndBlockWithNextCall).
    virtual void EndBlockWithNextCall() noexcept;
    virtual bool Process(Processor::VelkaroProcessData* data) noexcept;
    virtual bool ProcessPreProcessor(Processor::VelkaroProcessData* data) noexcept;
    virtual bool SetUpProcessing(const Processor::ProcessSetup& setup);
    // `v1Info` drives the processor through the generation-1 form
    // whatever it reports.
    virtual bool Initialize(void* unused, bool v1Info);
    virtual bool Terminate();
    virtual bool SetParameter(uint32_t key, float value) noexcept;
    virtual bool GetParameter(uint32_t key, float& value) noexcept;
    virtual bool SetParameterData(uint32_t key, const void* data, uint32_t& size) noexcept;
    virtual bool GetParameterData(uint32_t key, void* buffer, uint32_t& size) noexcept;
    // Whether the engine was last given exactly this data value on key (as
    // far as EngineDataMirror keeps them). Whoever holds the slot.
    bool HoldsData(uint32_t key, const void* data, uint32_t size) const noexcept
    {
        return mHeldData.Holds(key, data, size);
    }
    virtual const Processor::ProcessorInfo& GetInfo() const noexcept { return mInfo; }

    // The latency the plug-in reports for this engine, in frames.
    uint32_t GetLatency() const noexcept;
    // The rebufferizer of the main processor, for its refusal counts.
    const Rebufferizer& GetRebufferizer() const noexcept { return mRebufferizer; }
    // Blocks refused because the process data lacked its output channels:
    // the count so far, and for the last one the channel found empty (-1:
    // no channel table at all) and the channel count it should have had.
    // Counted on the audio thread, which must not log; whoever holds the
    // slot writes the line.
    struct MissingOutputs
    {
        uint64_t mBlocks = 0;
        int32_t mChannel = -1;
        uint32_t mChannelCount = 0;
    };
    MissingOutputs GetMissingOutputs() const noexcept;
    bool GetParamIdFromName(std::string_view name, int32_t& key) const;
    bool IsInitialized() const noexcept { return mInitialized; }
    const std::string& GetName() const noexcept { return mName; }
    bool HasProcessor() const noexcept { return mProcessor != nullptr; }
    uint32_t GetKeyCount() const noexcept
    {
        return mTable ? static_cast<uint32_t>(mTable->GetKeyCount()) : 0u;
    }
    // True when a value the engine answers GetParameter or GetParameterData
    // with may have moved since the last call: a value or data set, a
    // set-up, a reset, or an engine block that did not report its read-back
    // unchanged (an engine that never reports it moves on every block).
    // Clears the mark. Called by whoever holds the slot.
    bool TakeReadbackMoved() noexcept { return mReadbackMoved.exchange(false, std::memory_order_acq_rel); }
    // The processor's parameter record under `key`, or null.
    const Processor::ParameterInfo* FindParameterInfo(uint32_t key) const noexcept;

    float** GetFeedbackBuffers() noexcept
    {
        return mFeedbackPointers.empty() ? nullptr : mFeedbackPointers.data();
    }
    uint32_t GetFeedbackStreamCount() const noexcept
    {
        return static_cast<uint32_t>(mFeedbackPointers.size());
    }

    // What a conversion that failed compared, so a thread that may log can
    // write it later with the numbers the audio thread saw.
    struct MappingFault
    {
        enum class Kind : uint8_t
        {
            None,
            // Plug-in to engine: the list has no item for the value.
            NoItem,
            // Plug-in to engine: the item's engine value is outside the
            // engine's value count.
            ItemValueOutside,
            // Engine to plug-in: the parameter is not on the engine.
            UnknownKey,
            // Engine to plug-in: no item carries the engine's value.
            NoItemForEngineValue,
        };
        Kind mKind = Kind::None;
        uint32_t mKey = 0;
        int64_t mItem = 0;       // the item the value fell on
        int64_t mItems = 0;      // the list's items
        int64_t mValue = 0;      // the item's engine value, or the engine's step
        int64_t mValuesNb = 0;   // the value count the engine declared (0: none)
        int64_t mValueCount = 0; // the value count used
    };
    // The fault's "wrong value to map" line (or the unknown-key line) with
    // its watched values; `name` is the parameter's. Not for the audio thread.
    static void LogMappingFault(const MappingFault& fault, std::string_view name);

    // Plug-in value (normalised) to an engine packet {engine key, 0, value}.
    // Never logs: callable on the audio thread. Anything but Ok leaves the
    // packet's value untouched and must not be sent; an unmappable value
    // fills `fault` when given.
    PacketStatus MakeParameterPacket(const EngineParamRef& parameter, Processor::ParamValueChange& packet,
                                     float value, MappingFault* fault = nullptr) const noexcept;
    // The same with the reason logged; false sends nothing.
    // `name` is the plug-in parameter's, for the log lines.
    bool CreateParameterPacket(const EngineParamRef& parameter, Processor::ParamValueChange& packet,
                               float value, std::string_view name = {}) const;
    // The watched values of a list value that maps to no engine value.
    void LogUnmappableValue(const EngineParamRef& parameter, float value, std::string_view name = {}) const;
    // Engine value (normalised) back to the plug-in's value; 0 when the
    // engine value names no item of a list parameter or the parameter is not
    // on the engine, which fills `fault` when given. Never logs.
    float ScaleIProcessorValueToParam(const EngineParamRef& parameter, float engineValue,
                                      MappingFault* fault = nullptr) const noexcept;

protected:
    void NoteReadbackMoved() noexcept { mReadbackMoved.store(true, std::memory_order_release); }
    void NoteMissingOutputs(int32_t channel, uint32_t channelCount) noexcept;
    bool InitProcessor(Processor::IProcessor* processor, Rebufferizer& rebufferizer, bool v1Info,
                       bool clearMaps);
    bool SetUpOwnProcessor(const Processor::ProcessSetup& setup);
    // The generations one processor implements, looked up once when it is
    // made: a look-up across the engine library's boundary compares type
    // names, too costly for every block.
    struct EngineInterfaces
    {
        Processor::IProcessor_V2* mV2 = nullptr;
        Processor::IProcessor_V3* mV3 = nullptr;
        Processor::IProcessor_V4* mV4 = nullptr;

        static EngineInterfaces Of(Processor::IProcessor* processor) noexcept;
    };

    bool ProcessWith(Rebufferizer& rebufferizer, Processor::IProcessor* processor,
                     const EngineInterfaces& interfaces, Processor::VelkaroProcessData* data) noexcept;
    void EndStreamWith(Rebufferizer& rebufferizer, Processor::IProcessor* processor,
                       const EngineInterfaces& interfaces) noexcept;
    bool TerminateOwnProcessor();
    bool ForwardsToFirst(uint32_t key) const noexcept;

    // Binds the rebufferizer's callbacks to one processor.
    class EngineBinding;

    Processor::IProcessor* mProcessor = nullptr;
    EngineInterfaces mInterfaces;
    std::string mName;
    // The processor's parameter records by key and by name, shared with every
    // handler whose processor reported the same; null until initialised.
    std::shared_ptr<const EngineParameterTable> mTable;
    bool mInitialized = false;
    // The rate of the engine's last set-up, while it has neither processed
    // nor taken a value since: a set-up at that rate would redo the same
    // work (sizing and clearing every buffer) for the same state.
    float mUntouchedSetUpRate = 0.0f;
    std::atomic<bool> mUntouchedSinceSetUp{false};
    std::atomic<bool> mReadbackMoved{true};
    std::atomic<uint64_t> mMissingOutputBlocks{0};
    std::atomic<int32_t> mMissingOutputChannel{-1};
    std::atomic<uint32_t> mMissingOutputChannelCount{0};
    Processor::ProcessorInfo mInfo{};
    Rebufferizer mRebufferizer;
    std::vector<std::vector<float>> mFeedbackBuffers;
    std::vector<float*> mFeedbackPointers;
    uint32_t mKeyOffset = 0;
    // The data values the engine was last given, by either road.
    EngineDataMirror mHeldData;
};

class MultiPlugInHandler : public PlugInHandler
{
public:
    MultiPlugInHandler(std::string name, const ProcessorFactories& factories);
    ~MultiPlugInHandler() override;

    void ClearBuffers() noexcept override;
    void EndStream() noexcept override;
    void AlignNextBlock() noexcept override;
    void EndBlockWithNextCall() noexcept override;
    bool Process(Processor::VelkaroProcessData* data) noexcept override;
    bool ProcessPreProcessor(Processor::VelkaroProcessData* data) noexcept override;
    bool SetUpProcessing(const Processor::ProcessSetup& setup) override;
    bool Initialize(void* unused, bool v1Info) override;
    bool Terminate() override;
    bool SetParameter(uint32_t key, float value) noexcept override;
    bool GetParameter(uint32_t key, float& value) noexcept override;
    bool SetParameterData(uint32_t key, const void* data, uint32_t& size) noexcept override;
    bool GetParameterData(uint32_t key, void* buffer, uint32_t& size) noexcept override;

    uint32_t GetKeyOffset() const noexcept { return mKeyOffset; }

private:
    Processor::IProcessor* mPreProcessor = nullptr;
    EngineInterfaces mPreInterfaces;
    Rebufferizer mPreRebufferizer;
};

// A MultiPlugInHandler when the library also made a pre-processor factory,
// else a PlugInHandler over the processor factory.
std::unique_ptr<PlugInHandler> CreatePlugInHandler(const std::string& name,
                                                   const ProcessorFactories& factories);

} // namespace Velkaro::WrapperLib
