#pragma once

// Plain records that cross the boundary between the plug-in and the engine
// library. Both sides are built separately and read these by byte offset, so
// every record is pinned below its declaration: little-endian, 64-bit
// pointers, 4-byte float. Nothing here may depend on engine internals; the
// plug-in includes this header as it is.

#include <cstddef>
#include <cstdint>

namespace Velkaro::Processor
{

// What a processor reports about itself. The record grows by generation and
// only the first ProcessorInfoSize(mVersion) bytes of it exist in a processor
// of that generation; a caller copies exactly that many.
struct ProcessorInfo
{
    int32_t mParameterNumber; // parameter indices the plug-in enumerates; never 0
    uint32_t mOutputChannels; // main output channels
    uint32_t mInputChannels;  // main input channels (generation-1 record ends here)
    uint32_t mAuxOutputChannels;
    uint32_t mLatency;               // samples; equals the engine block size
    uint32_t mVersion;               // interface generation (generation-2 and -3 records end here)
    uint32_t mAuxInputChannels;      // side-chain inputs (generation-4 record ends here)
    bool mOutputEventsInProcessData; // generation 5: the plug-in skips GetOutputEvents
};

// The generation-1 to -3 form that IProcessor carries: the first six fields.
struct ProcessorInfoV3
{
    int32_t mParameterNumber;
    uint32_t mOutputChannels;
    uint32_t mInputChannels;
    uint32_t mAuxOutputChannels;
    uint32_t mLatency;
    uint32_t mVersion;
};

// The generation-4 form that IProcessor_V4 carries: the first seven fields.
struct ProcessorInfoV4
{
    int32_t mParameterNumber;
    uint32_t mOutputChannels;
    uint32_t mInputChannels;
    uint32_t mAuxOutputChannels;
    uint32_t mLatency;
    uint32_t mVersion;
    uint32_t mAuxInputChannels;
};

inline constexpr std::size_t kProcessorInfoSizeV1 = 12;
inline constexpr std::size_t kProcessorInfoSizeV3 = 24;
inline constexpr std::size_t kProcessorInfoSizeV4 = 28;
inline constexpr std::size_t kProcessorInfoSizeV5 = 29;

// Bytes of the information record a processor of the given generation has;
// generation 0 or unknown generations above 5 are read as the nearest form.
constexpr std::size_t ProcessorInfoSize(uint32_t version) noexcept
{
    if (version <= 1)
        return kProcessorInfoSizeV1;
    if (version <= 3)
        return kProcessorInfoSizeV3;
    if (version == 4)
        return kProcessorInfoSizeV4;
    return kProcessorInfoSizeV5;
}

static_assert(offsetof(ProcessorInfo, mParameterNumber) == 0);
static_assert(offsetof(ProcessorInfo, mOutputChannels) == 4);
static_assert(offsetof(ProcessorInfo, mInputChannels) == 8);
static_assert(offsetof(ProcessorInfo, mAuxOutputChannels) == 12);
static_assert(offsetof(ProcessorInfo, mLatency) == 16);
static_assert(offsetof(ProcessorInfo, mVersion) == 20);
static_assert(offsetof(ProcessorInfo, mAuxInputChannels) == 24);
static_assert(offsetof(ProcessorInfo, mOutputEventsInProcessData) == 28);
static_assert(sizeof(bool) == 1);
static_assert(sizeof(ProcessorInfo) == 32 && alignof(ProcessorInfo) == 4); // 29 bytes + padding
static_assert(sizeof(ProcessorInfoV3) == kProcessorInfoSizeV3 && alignof(ProcessorInfoV3) == 4);
static_assert(sizeof(ProcessorInfoV4) == kProcessorInfoSizeV4 && alignof(ProcessorInfoV4) == 4);
static_assert(offsetof(ProcessorInfoV3, mVersion) == offsetof(ProcessorInfo, mVersion));
static_assert(offsetof(ProcessorInfoV4, mAuxInputChannels) == offsetof(ProcessorInfo, mAuxInputChannels));

// Set-up record: the engine reads only the sample rate (Hz).
struct ProcessSetup
{
    float mSampleRate;
};

static_assert(offsetof(ProcessSetup, mSampleRate) == 0 && sizeof(ProcessSetup) == 4);

inline constexpr uint32_t kParameterKindData = 0;
inline constexpr uint32_t kParameterKindValue = 1;

// Description of one parameter index. The caller presets every field; the
// engine overwrites only mName and, for a data parameter, mKind and mDataSize.
struct ParameterInfo
{
    char mName[256]; // zero-terminated, at most 255 characters
    float mMin;
    float mMax;
    int32_t mValuesNb; // discrete values; 0 for a continuous parameter
    uint32_t mReserved0;
    uint32_t mKind; // kParameterKindValue or kParameterKindData
    uint32_t mReserved1;
    uint64_t mDataSize; // largest byte count a data parameter holds
};

static_assert(offsetof(ParameterInfo, mName) == 0);
static_assert(offsetof(ParameterInfo, mMin) == 256);
static_assert(offsetof(ParameterInfo, mMax) == 260);
static_assert(offsetof(ParameterInfo, mValuesNb) == 264);
static_assert(offsetof(ParameterInfo, mKind) == 272);
static_assert(offsetof(ParameterInfo, mDataSize) == 280);
static_assert(sizeof(ParameterInfo) == 288);

// One value change. Unused entries of the engine's output list hold an mId of
// all ones.
struct ParamValueChange
{
    uint32_t mId;
    int32_t mSampleOffset; // frame in the host block; the engine ignores it
    float mValue;          // normalised 0..1
};

static_assert(offsetof(ParamValueChange, mId) == 0);
static_assert(offsetof(ParamValueChange, mSampleOffset) == 4);
static_assert(offsetof(ParamValueChange, mValue) == 8);
static_assert(sizeof(ParamValueChange) == 12);

// One data change or notification; mData belongs to the side that filled it.
struct ParamDataChange
{
    uint32_t mId;
    uint32_t mReserved;
    uint64_t mSize; // bytes; only the low 32 bits reach SetParameterData
    void* mData;
};

static_assert(offsetof(ParamDataChange, mId) == 0);
static_assert(offsetof(ParamDataChange, mSize) == 8);
static_assert(offsetof(ParamDataChange, mData) == 16);
static_assert(sizeof(ParamDataChange) == 24);

// One MIDI event. The engine reads mData and mSampleOffset of incoming
// packets (the frame of the engine block a note acts at) and writes
// mSampleOffset 0, mSize 3 and zero reserved bytes into outgoing ones.
struct VelkaroMIDIPacket
{
    uint8_t mData[3]; // status, first data byte, second data byte
    uint8_t mReserved0;
    int32_t mSampleOffset;
    uint32_t mSize; // MIDI bytes in mData
    uint32_t mReserved1;
};

static_assert(offsetof(VelkaroMIDIPacket, mData) == 0);
static_assert(offsetof(VelkaroMIDIPacket, mReserved0) == 3);
static_assert(offsetof(VelkaroMIDIPacket, mSampleOffset) == 4);
static_assert(offsetof(VelkaroMIDIPacket, mSize) == 8);
static_assert(offsetof(VelkaroMIDIPacket, mReserved1) == 12);
static_assert(sizeof(VelkaroMIDIPacket) == 16);

// A three-byte MIDI message as one packet at sample offset `offset`.
constexpr VelkaroMIDIPacket MakeMidiPacket(uint8_t status, uint8_t data1, uint8_t data2,
                                           int32_t offset = 0) noexcept
{
    return VelkaroMIDIPacket{{status, data1, data2}, 0, offset, 3, 0};
}

// Bits of VelkaroProcessData::mBlockFlags, a word in the four bytes the
// record's layout leaves between mFrameCount and mEventCount. The plug-in
// writes the whole word before each call; an engine that knows no flag
// never reads it and leaves it alone.
//
// Engine to plug-in, set in Process: nothing the plug-in can read back
// through GetParameter or GetParameterData changed in this block, nor since
// the previous one (no set, no event, no sound, no meter moving). Left
// clear, the word says "may have changed".
inline constexpr uint32_t kOutputFlagReadbackUnchanged = 1u;

// Plug-in to engine: the first engine block of an offline run (the first
// after an activation or after blocks played in real time). The engine
// renders it, and the run after it, from its reset state. mOffline reads 1
// on it as on every other offline block.
inline constexpr uint32_t kBlockFlagOfflineRunStart = 2u;

// The per-call record. A channel list is a table of pointers to float
// buffers. Incoming lists are filled by the plug-in before the call; the
// engine writes only mOutputEventCount, mOutputEvents and the output bits
// of mBlockFlags in Process.
struct VelkaroProcessData
{
    // Transport copy in the layout of generations 1 and 2.
    int32_t mLegacyOffline;
    float mLegacySampleRate;
    float mLegacyTempo;
    uint8_t mLegacyPlaying;

    float** mOutputs;
    float** mInputs;
    uint32_t mInputChannelCount;
    uint32_t mOutputChannelCount;
    uint32_t mFrameCount;
    uint32_t mBlockFlags; // kBlockFlag... bits the plug-in sets, kOutputFlag... bits the engine sets

    uint32_t mEventCount;       // at most 1024 per host block
    VelkaroMIDIPacket* mEvents; // in time order
    uint32_t mParamChangeCount; // at most 16384 per host block
    ParamValueChange* mParamChanges;
    uint32_t mDataChangeCount; // at most 4096 per host block
    ParamDataChange* mDataChanges;

    uint32_t mOutputParamChangeCount;
    ParamValueChange* mOutputParamChanges;
    uint32_t mOutputNotificationCount;
    ParamDataChange* mOutputNotifications;
    uint32_t mOutputEventCount;
    VelkaroMIDIPacket* mOutputEvents;

    float** mAuxOutputs;
    uint32_t mAuxOutputChannelCount;

    // Transport of generation 3 and later.
    int32_t mOffline;    // 1 while the host renders offline, else 0
    float mSampleRate;   // Hz
    float mTempo;        // beats per minute; 120 when the host gives none
    uint8_t mPlaying;    // nonzero while the transport runs
    float mSongPosition; // quarter notes at the first frame; 0 when stopped

    float** mSideChainInputs; // generation 4 and later
    uint32_t mSideChainInputChannelCount;
};

static_assert(offsetof(VelkaroProcessData, mLegacyOffline) == 0);
static_assert(offsetof(VelkaroProcessData, mLegacySampleRate) == 4);
static_assert(offsetof(VelkaroProcessData, mLegacyTempo) == 8);
static_assert(offsetof(VelkaroProcessData, mLegacyPlaying) == 12);
static_assert(offsetof(VelkaroProcessData, mOutputs) == 16);
static_assert(offsetof(VelkaroProcessData, mInputs) == 24);
static_assert(offsetof(VelkaroProcessData, mInputChannelCount) == 32);
static_assert(offsetof(VelkaroProcessData, mOutputChannelCount) == 36);
static_assert(offsetof(VelkaroProcessData, mFrameCount) == 40);
static_assert(offsetof(VelkaroProcessData, mBlockFlags) == 44);
static_assert(offsetof(VelkaroProcessData, mEventCount) == 48);
static_assert(offsetof(VelkaroProcessData, mEvents) == 56);
static_assert(offsetof(VelkaroProcessData, mParamChangeCount) == 64);
static_assert(offsetof(VelkaroProcessData, mParamChanges) == 72);
static_assert(offsetof(VelkaroProcessData, mDataChangeCount) == 80);
static_assert(offsetof(VelkaroProcessData, mDataChanges) == 88);
static_assert(offsetof(VelkaroProcessData, mOutputParamChangeCount) == 96);
static_assert(offsetof(VelkaroProcessData, mOutputParamChanges) == 104);
static_assert(offsetof(VelkaroProcessData, mOutputNotificationCount) == 112);
static_assert(offsetof(VelkaroProcessData, mOutputNotifications) == 120);
static_assert(offsetof(VelkaroProcessData, mOutputEventCount) == 128);
static_assert(offsetof(VelkaroProcessData, mOutputEvents) == 136);
static_assert(offsetof(VelkaroProcessData, mAuxOutputs) == 144);
static_assert(offsetof(VelkaroProcessData, mAuxOutputChannelCount) == 152);
static_assert(offsetof(VelkaroProcessData, mOffline) == 156);
static_assert(offsetof(VelkaroProcessData, mSampleRate) == 160);
static_assert(offsetof(VelkaroProcessData, mTempo) == 164);
static_assert(offsetof(VelkaroProcessData, mPlaying) == 168);
static_assert(offsetof(VelkaroProcessData, mSongPosition) == 172);
static_assert(offsetof(VelkaroProcessData, mSideChainInputs) == 176);
static_assert(offsetof(VelkaroProcessData, mSideChainInputChannelCount) == 184);
static_assert(sizeof(VelkaroProcessData) == 192);

} // namespace Velkaro::Processor
