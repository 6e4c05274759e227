// Small engine libraries for the plug-in's loading tests, built from this
// one file in several variants (TEST_ENGINE_VARIANT):
//   0 a working generation-5 engine with three parameters,
//   1 no "GetProcessorFactory" export,
//   2 an entry that hands out no factory,
//   3 an engine that asks for a 4096-frame block,
//   4 a working engine that also offers a pre-processor.
// The working engine writes `Gain` to every output frame while a note is
// held, so the delay and the note path can be measured exactly. Every
// value and data set any of its engines takes is recorded in the library's
// set log (TestEngineSetLog.h).

#include "engine/processor/ProcessorFactoryInterface.h"
#include "tests/support/TestEngineSetLog.h"

#include <cstring>

#ifndef TEST_ENGINE_VARIANT
#define TEST_ENGINE_VARIANT 0
#endif

namespace
{

using namespace Velkaro::Processor;

// One log per loaded library, shared by the main engine and the pre-processor, so their entries
// mix in it.
TestEngineSetLog gSetLog;

class TestEngineProcessor final : public IProcessor_V5
{
public:
    explicit TestEngineProcessor(uint32_t firstId) : mFirstId(firstId)
    {
        mInfoV5 = ProcessorInfo{3, 2, 0, 0, 32, 5, 0, false};
        // Counted here and in the destructor, so the difference of the two counters is the number
        // of processors still alive.
        gSetLog.mProcessorsMade.fetch_add(1);
    }
    ~TestEngineProcessor() override { gSetLog.mProcessorsDestroyed.fetch_add(1); }

    ProcessorInfo* GetInfo() override { return &mInfoV5; }
    bool ProcessLegacy(VelkaroProcessData*) override { return false; }
    // Refuses a null setup and a sample rate of zero or below.
    bool SetUp(const ProcessSetup* setup) override { return setup != nullptr && setup->mSampleRate > 0.0f; }
    bool Init(IProcessorHandler* handler) override
    {
        mHandler = handler;
        return true;
    }
    bool Terminate() override { return true; }
    bool GetParameter(uint32_t index, float* value) override
    {
        // Only indexes 0 and 1 hold floats; index 2 is the text, reached through the data calls.
        if (index > 1)
            return false;
        *value = mValues[index];
        return true;
    }
    bool SetParameter(uint32_t index, float value) override
    {
        // Recorded before the index check, so a refused set appears in the log too.
        gSetLog.Record(index, value, false);
        if (index > 1)
            return false;
        mValues[index] = value;
        return true;
    }
    bool GetParameterData(uint32_t index, void* buffer, uint32_t* size) override
    {
        // The size is the buffer's capacity on entry and the text's length on success. With a
        // 5-byte text, a size of 4 is refused and left as it was, while 64 comes back as 5.
        if (index != 2 || *size < mTextSize)
            return false;
        if (mTextSize > 0)
            std::memcpy(buffer, mText, mTextSize);
        *size = mTextSize;
        return true;
    }
    bool SetParameterData(uint32_t index, const void* data, uint32_t* size) override
    {
        // For data the log's value is the byte count, not the content, and refused sets are logged
        // as well.
        gSetLog.Record(index, static_cast<float>(*size), true);
        if (index != 2 || *size > sizeof(mText))
            return false;
        // An empty value may come without a buffer.
        if (*size > 0)
            std::memcpy(mText, data, *size);
        // The bytes carry no terminator and a shorter text leaves older bytes behind it, so this
        // length alone tells where the text ends.
        mTextSize = *size;
        return true;
    }
    bool GetParameterName(uint32_t, ParameterInfo*) override { return false; }
    bool GetParameterInfo(uint32_t index, uint32_t* id, ParameterInfo* info) override
    {
        static const char* const kNames[] = {"Gain", "Mode", "Text"};
        if (index > 2)
            return false;
        *id = index;
        std::strcpy(info->mName, kNames[index]);
        // A nonzero mFirstId only changes the names, such as "GainPre" for "Gain"; the ids are 0
        // to 2 in both engines.
        if (mFirstId != 0)
            std::strcat(info->mName, "Pre");
        info->mValuesNb = index == 1 ? 4 : 0;
        if (index == 2)
        {
            info->mKind = kParameterKindData;
            info->mDataSize = sizeof(mText);
        }
        return true;
    }
    uint32_t GetVersion() override { return 5; }
    uint32_t GetParameterCount() override { return 3; }
    bool AddEvent(const VelkaroMIDIPacket* packet) override
    {
        // The mask drops the MIDI channel, so 0x93 counts as 0x90. A note-on with velocity 0 is a
        // note-off, and a stray note-off cannot take the count below zero. Notes are counted
        // without regard to pitch.
        const uint8_t kind = packet->mData[0] & 0xF0;
        if (kind == 0x90 && packet->mData[2] > 0)
            ++mHeld;
        else if ((kind == 0x80 || kind == 0x90) && mHeld > 0)
            --mHeld;
        return true;
    }
    bool OnInit() override { return true; }
    bool BeginBlock() override { return true; }
    bool EndParameterChanges() override { return true; }
    bool GetOutputParameterChanges(ParamValueChange** list, int32_t* count) override
    {
        *list = nullptr;
        *count = 0;
        return false;
    }
    bool GetOutputNotifications(ParamDataChange** list, int32_t* count) override
    {
        *list = nullptr;
        *count = 0;
        return false;
    }
    bool GetOutputEvents(VelkaroMIDIPacket** list, int32_t* count) override
    {
        *list = nullptr;
        *count = 0;
        return false;
    }
    uint32_t GetBlockSize(float) override { return TEST_ENGINE_VARIANT == 3 ? 4096 : 32; }
    bool ProcessV3(VelkaroProcessData* data) override { return Process(data); }
    bool Process(VelkaroProcessData* data) override
    {
        // Read once per call, so a note or Gain change made before the call holds for its whole
        // block. With the default Gain a held note gives 0.5 on every output channel, and no note
        // gives 0.
        const float level = mHeld > 0 ? mValues[0] : 0.0f;
        for (uint32_t ch = 0; ch < data->mOutputChannelCount; ++ch)
            for (uint32_t i = 0; i < data->mFrameCount; ++i)
                data->mOutputs[ch][i] = level;
        return true;
    }
    uint32_t GetLatency() override { return mInfoV5.mLatency; }
    uint32_t GetExtraLatency() override { return 0; }

private:
    uint32_t mFirstId;
    float mValues[2] = {0.5f, 0.0f};
    char mText[64] = {};
    uint32_t mTextSize = 0;
    int mHeld = 0;
};

class TestEngineFactory final : public IProcessorFactory
{
public:
    explicit TestEngineFactory(bool pre) : mPre(pre)
    {
        std::strcpy(mVersionText, "1.0");
        std::strcpy(mVendorText, "Tests");
        std::strcpy(mProductNameText, pre ? "TestPreEngine" : "TestEngine");
    }
    uint32_t GetInterfaceVersion() override { return 5; }
    // The caller receives a new processor on each call; the factory keeps no pointer to it.
    IProcessor* CreateProcessor() override { return new TestEngineProcessor(mPre ? 1 : 0); }

private:
    bool mPre;
};

} // namespace

// C linkage keeps the symbol name unmangled for lookup by name, and every variant exports it. The
// log belongs to the library, so the pointer is valid only while the library stays loaded.
extern "C" __attribute__((visibility("default"))) TestEngineSetLog* GetTestEngineSetLog()
{
    return &gSetLog;
}

#if TEST_ENGINE_VARIANT == 1
// Here the library loads, but looking up the factory entry finds nothing.
extern "C" __attribute__((visibility("default"))) int SomethingElseEntirely()
{
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) IProcessorFactory* GetProcessorFactory()
{
#if TEST_ENGINE_VARIANT == 2
    // Unlike variant 1 the lookup succeeds, so the loader meets the failure only in the call's
    // result.
    return nullptr;
#else
    return new TestEngineFactory(false);
#endif
}
#endif

#if TEST_ENGINE_VARIANT == 4
extern "C" __attribute__((visibility("default"))) IProcessorFactory* GetPreProcessorFactory()
{
    return new TestEngineFactory(true);
}
#endif
