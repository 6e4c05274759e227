#pragma once

// The versioned processor interface between the plug-in and the engine
// library. Each generation derives from the previous one and appends virtual
// operations, giving one virtual table of 32 slots whose order is binding
// (the slot is noted beside each operation). The classes also carry the
// information records at fixed offsets, because the plug-in writes its
// set-up copy straight into them.
//
// The classes are declared with default visibility and have no key function:
// each side emits their type information itself, and the plug-in's
// dynamic_cast to IProcessor_V2 / IProcessor_V4 matches the engine's by name.
// Nothing here may depend on engine internals.

#include "basictools/Export.h"
#include "engine/processor/ProcessorRecords.h"

#include <cstddef>
#include <cstdint>

namespace Velkaro::Processor
{

// Implemented by the plug-in. The engine stores the handler it is given at
// Init and never calls it.
class TAVORIN_EXPORT IProcessorHandler
{
public:
    // Slot 0. type 2 is an error, 1 a warning, any other a notice.
    virtual void LogMessage(const char* text, int32_t type) = 0;
    // Slot 1.
    virtual void DumpData(const void* data, uint32_t size) = 0;
    // Slots 2 and 3.
    virtual ~IProcessorHandler() = default;
};

// Generation 1. Every operation answers a bool; false means the processor
// does not know the index or refused the call. Processors are released only
// through the virtual deleting destructor (slot 14).
class TAVORIN_EXPORT IProcessor
{
public:
    virtual ProcessorInfo* GetInfo() = 0;                                                 // 0
    virtual bool ProcessLegacy(VelkaroProcessData* data) = 0;                             // 1
    virtual bool SetUp(const ProcessSetup* setup) = 0;                                    // 2
    virtual bool Init(IProcessorHandler* handler) = 0;                                    // 3
    virtual bool Terminate() = 0;                                                         // 4
    virtual bool UnnamedSlot5() { return true; }                                          // 5, never called
    virtual bool UnnamedSlot6() { return true; }                                          // 6, never called
    virtual bool GetParameter(uint32_t index, float* value) = 0;                          // 7
    virtual bool SetParameter(uint32_t index, float value) = 0;                           // 8
    virtual bool GetParameterData(uint32_t index, void* buffer, uint32_t* size) = 0;      // 9
    virtual bool SetParameterData(uint32_t index, const void* data, uint32_t* size) = 0;  // 10
    virtual bool GetParameterName(uint32_t index, ParameterInfo* info) = 0;               // 11
    virtual bool GetParameterInfo(uint32_t index, uint32_t* id, ParameterInfo* info) = 0; // 12
    virtual ~IProcessor() = default;                                                      // 13, 14

    // Information record of generations 1 to 3 (offset 8); the plug-in reads
    // its first 12 or 24 bytes.
    ProcessorInfoV3 mInfo{0, 2, 0, 0, 44, 3};
    // Offset 32; set by Init.
    IProcessorHandler* mHandler = nullptr;
};

// Generation 2 appends slots 15 to 27.
class TAVORIN_EXPORT IProcessor_V2 : public IProcessor
{
public:
    virtual uint32_t GetVersion() = 0;                          // 15
    virtual uint32_t GetParameterCount() = 0;                   // 16
    virtual uint32_t UnnamedSlot17() { return 0; }              // 17, never called
    virtual bool AddEvent(const VelkaroMIDIPacket* packet) = 0; // 18
    virtual bool OnInit() = 0;                                  // 19
    virtual bool UnnamedSlot20() { return true; }               // 20, never called
    virtual uint32_t UnnamedSlot21() { return 0; }              // 21, never called
    virtual bool BeginBlock() = 0;                              // 22
    virtual bool EndParameterChanges() = 0;                     // 23
    // Slots 24 to 26 hand out lists that point into the processor and stay
    // readable until the next block; true only for a non-empty list.
    virtual bool GetOutputParameterChanges(ParamValueChange** list, int32_t* count) = 0; // 24
    virtual bool GetOutputNotifications(ParamDataChange** list, int32_t* count) = 0;     // 25
    virtual bool GetOutputEvents(VelkaroMIDIPacket** list, int32_t* count) = 0;          // 26
    virtual uint32_t GetBlockSize(float sampleRate) = 0;                                 // 27, frames
};

// Generation 3 appends the per-engine-block call of that generation.
class TAVORIN_EXPORT IProcessor_V3 : public IProcessor_V2
{
public:
    virtual bool ProcessV3(VelkaroProcessData* data) = 0; // 28
};

// Generation 4: the block call of generations 4 and 5, and the latency.
class TAVORIN_EXPORT IProcessor_V4 : public IProcessor_V3
{
public:
    virtual bool Process(VelkaroProcessData* data) = 0; // 29
    virtual uint32_t GetLatency() = 0;                  // 30, samples

    // Information record of generation 4 (offset 40, 28 bytes).
    ProcessorInfoV4 mInfoV4{0, 2, 0, 0, 44, 4, 0};
};

// Generation 5, the one this engine implements.
class TAVORIN_EXPORT IProcessor_V5 : public IProcessor_V4
{
public:
    virtual uint32_t GetExtraLatency() = 0; // 31, samples

    // Information record of generation 5 (offset 68, 29 bytes; it sits in
    // the tail padding of IProcessor_V4, as the shared layout requires).
    ProcessorInfo mInfoV5{0, 2, 0, 0, 44, 5, 0, false};
};

inline constexpr std::size_t kProcessorVirtualSlotCount = 32;

// The classes are polymorphic, so offsetof is only conditionally supported;
// with single, non-virtual inheritance it is exact on this ABI.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(IProcessor, mInfo) == 8);
static_assert(offsetof(IProcessor, mHandler) == 32);
static_assert(offsetof(IProcessor_V4, mInfoV4) == 40);
static_assert(offsetof(IProcessor_V5, mInfoV5) == 68);
#pragma GCC diagnostic pop
static_assert(sizeof(IProcessor) == 40);
static_assert(sizeof(IProcessor_V2) == 40 && sizeof(IProcessor_V3) == 40);
static_assert(sizeof(IProcessor_V5) >= 68 + kProcessorInfoSizeV5);
static_assert(sizeof(IProcessorHandler) == 8);

} // namespace Velkaro::Processor
