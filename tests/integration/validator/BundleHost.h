#pragma once

// A minimal VST3 and VST2 host over a plug-in binary opened with dlopen, for
// the checks a plug-in validator runs and for the plug-in's own sound
// checks. The binary is opened once per test process and stays open.

#include "platform/vst3/src/EventList.h"
#include "platform/vst3/src/ParameterChanges.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <fst/aeffectx.h>

#include <chrono>
#include <string>
#include <vector>

namespace Velkaro::PluginChecks
{

// The plug-in binary under test: the product's unless the environment's
// TAVORIN_CHECKED_PLUGIN names another.
void* BundleHandle();
// Whether this process has opened the binary yet (the toolkit inside it
// then has its X display already).
bool BundleIsOpen();
const std::string& BundleBinaryPath();
void* BundleSymbol(const char* name);

Steinberg::IPtr<Steinberg::IPluginFactory> BundleFactory();

class CHostContext final : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                                 void** obj) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

struct SStereo
{
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

// One created and initialised VST3 instance of the bundle's first class,
// given this host's context or, when hostContext is set, that one (which
// may offer the plug-in more of the host, such as its run loop).
class CVst3Instance
{
public:
    explicit CVst3Instance(Steinberg::FUnknown* hostContext = nullptr);
    ~CVst3Instance();
    CVst3Instance(const CVst3Instance&) = delete;
    CVst3Instance& operator=(const CVst3Instance&) = delete;

    bool IsValid() const { return mComponent != nullptr && mProcessor != nullptr && mController != nullptr; }

    // setupProcessing, activate, setProcessing(true). False when refused.
    bool Start(double sampleRate, int maxBlock, Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
    void Stop();
    // The process mode the next blocks report, without a new set-up (as a
    // host does that tells the mode block by block).
    void SetProcessMode(Steinberg::int32 processMode) { mProcessMode = processMode; }
    // The transport position of the next block, in samples.
    void Locate(double samplePosition) { mSamplePosition = samplePosition; }
    // Whether the transport rolls in the next blocks; standing, it stays
    // where it is.
    void SetRolling(bool rolling) { mRolling = rolling; }
    // Whether the musical position the blocks report is rounded to the
    // nearest of `ticks` a quarter (0: exact), as a host that counts its
    // musical time in ticks reports it.
    void RoundMusicToTicks(int ticks) { mMusicTicks = ticks; }
    // Whether the next blocks come at real time, as a real-time host's audio
    // thread calls: each process call waits for its block's start on a
    // steady clock (a block late starts at once, and the next ones follow
    // it a block apart), so the plug-in's own threads run between them.
    void PaceAtRealTime(bool paced)
    {
        mPaced = paced;
        mNextBlockStart = std::chrono::steady_clock::now();
    }

    // Processes frames in blocks of at most blockSize; events carry their
    // offsets from the start of the whole call and are split over blocks;
    // parameter points likewise. withContext hands a transport context.
    struct SParamPoint
    {
        Steinberg::Vst::ParamID mId;
        int mFrame;
        double mValue;
    };
    SStereo Render(int frames, int blockSize, const std::vector<Steinberg::Vst::Event>& events,
                   const std::vector<SParamPoint>& points = {}, bool withContext = true);
    // A process call without audio that carries only parameter changes (at
    // frame 0), as a host sends them while it plays nothing. False when refused.
    bool Flush(const std::vector<SParamPoint>& points);

    // The song position (in frames at the set-up rate) the next render
    // starts at; negative while a host plays its pre-roll ahead of the song.
    void SeekTo(double frame) { mSamplePosition = frame; }

    std::vector<char> GetState();
    Steinberg::tresult SetState(const std::vector<char>& bytes);

    // Host-visible parameters as the controller lists them.
    std::vector<Steinberg::Vst::ParameterInfo> Parameters();

    Steinberg::Vst::IComponent* Component() const { return mComponent.get(); }
    Steinberg::Vst::IAudioProcessor* Processor() const { return mProcessor.get(); }
    Steinberg::Vst::IEditController* Controller() const { return mController.get(); }

    // The last process() results were all kResultOk.
    bool AllProcessCallsSucceeded() const { return mProcessFailures == 0; }

private:
    Steinberg::IPtr<Steinberg::Vst::IComponent> mComponent;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> mProcessor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> mController;
    CHostContext mContext;
    double mSampleRate = 48000.0;
    Steinberg::int32 mProcessMode = Steinberg::Vst::kRealtime;
    bool mActive = false;
    int mProcessFailures = 0;
    double mSamplePosition = 0.0;
    bool mRolling = true;
    int mMusicTicks = 0;
    bool mPaced = false;
    std::chrono::steady_clock::time_point mNextBlockStart;
    Vst3::EventList mEvents{2048};
    Vst3::ParameterChanges mChanges{4096, 64};
};

// One VST2 effect opened through VSTPluginMain.
class CVst2Effect
{
public:
    CVst2Effect();
    ~CVst2Effect();
    CVst2Effect(const CVst2Effect&) = delete;
    CVst2Effect& operator=(const CVst2Effect&) = delete;

    bool IsValid() const { return mEffect != nullptr; }
    AEffect* Effect() const { return mEffect; }
    VstIntPtr Call(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);

    void Start(float sampleRate, int maxBlock);
    // Notes given as (frame, pitch, velocity, length in frames).
    struct SNote
    {
        int mFrame;
        int mPitch;
        int mVelocity;
        int mLength;
    };
    SStereo Render(int frames, int blockSize, const std::vector<SNote>& notes);

    // effGetChunk / effSetChunk; isProgram selects the program chunk.
    std::vector<char> GetChunk(bool isProgram);
    bool SetChunk(const std::vector<char>& bytes, bool isProgram);

    // How often the effect called the host with an opcode since the last reset.
    static int HostCallCount(int opcode);
    // The index and float argument of the effect's latest call with an
    // opcode ({-1, 0} before any).
    struct SHostCall
    {
        int mIndex = -1;
        float mOpt = 0.0f;
    };
    static SHostCall LastHostCall(int opcode);
    static void ResetHostCalls();

private:
    AEffect* mEffect = nullptr;
};

Steinberg::Vst::Event NoteOn(int pitch, float velocity, int offset, int channel = 0);
Steinberg::Vst::Event NoteOff(int pitch, int offset, int channel = 0);

float Peak(const std::vector<float>& x, size_t from = 0, size_t to = static_cast<size_t>(-1));
float Rms(const std::vector<float>& x, size_t from = 0, size_t to = static_cast<size_t>(-1));
// Every sample finite and within +-limit.
bool FiniteAndBounded(const std::vector<float>& x, float limit);

// The strongest frequency of x[from, from + length) by its magnitude
// spectrum (Hann window, parabolic peak interpolation).
double DominantFrequency(const std::vector<float>& x, double sampleRate, size_t from, size_t length);

} // namespace Velkaro::PluginChecks
