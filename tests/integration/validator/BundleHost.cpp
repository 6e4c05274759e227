/*
 * Loads the plug-in binary on first use, drives it through its VST3 or its VST2 entry point, and
 * measures the sound that comes back. Both hosts look up their entry point through one
 * process-wide handle, so the environment has to be ready before the first of them is made. A host
 * is made, checked with IsValid, started and then rendered; rendering cuts the timeline into
 * blocks and moves each event to an offset within its block. The VST2 callback writes to tables
 * shared by all effects in the process, under one lock. The analysis functions at the end work on
 * plain sample vectors and need no plug-in.
 */
#include "BundleHost.h"

#include <map>
#include <mutex>

#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/common/memorystream.h"
#include "tests/support/TempRoot.h"

#include <fftw3.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

// The run loop's id (RunLoopHost.h): the SDK part the checks link holds none
// of the view interfaces' ids.
namespace Steinberg::Linux
{
DEF_CLASS_IID(IRunLoop)
} // namespace Steinberg::Linux

namespace Velkaro::PluginChecks
{

using namespace Steinberg;

const std::string& BundleBinaryPath()
{
    // Read once and then kept: a change of the variable after the first call has no effect. A
    // variable set to an empty text counts as unset.
    static const std::string path = []
    {
        const char* chosen = std::getenv("TAVORIN_CHECKED_PLUGIN");
        return std::string(chosen != nullptr && *chosen != '\0' ? chosen : TAVORIN_PRODUCT_BINARY_PATH);
    }();
    return path;
}

namespace
{
// Kept apart from the handle so that BundleIsOpen can answer without itself causing the load.
std::atomic<bool> gBundleOpened{false};
} // namespace

bool BundleIsOpen()
{
    return gBundleOpened.load();
}

void* BundleHandle()
{
    // A function-local static is initialised once even when several threads arrive together. If
    // the initialiser throws, it stays uninitialised and the next call tries again.
    static void* handle = []
    {
        gBundleOpened = true;
        // Before the plug-in reads any folder: nothing reaches the real home.
        Velkaro::Testing::ProgramTempRoot("tavorin-checks");
        ::setenv("TAVORIN_TEST", "1", 1);
        // RTLD_NOW resolves the undefined functions here, so a missing one fails as a dlopen error
        // and not in the middle of a check. The environment is set before this line because the
        // binary's static initialisers run inside dlopen.
        void* h = dlopen(BundleBinaryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h == nullptr)
            throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
        return h;
    }();
    return handle;
}

void* BundleSymbol(const char* name)
{
    // Null when the binary lacks the symbol, which the callers take as "this format is not
    // offered"; a binary that cannot be loaded throws from BundleHandle instead.
    return dlsym(BundleHandle(), name);
}

IPtr<IPluginFactory> BundleFactory()
{
    using FactoryProc = IPluginFactory* (*)();
    auto get = reinterpret_cast<FactoryProc>(BundleSymbol("GetPluginFactory"));
    if (get == nullptr)
        return {};
    // GetPluginFactory hands over a reference already counted for the caller; false makes the
    // pointer adopt it without adding another.
    return IPtr<IPluginFactory>(get(), false);
}

tresult PLUGIN_API CHostContext::getName(Vst::String128 name)
{
    const char* text = "Tavorin plug-in checks";
    const size_t length = std::strlen(text);
    // Copies the terminating zero as well, widening each char to the 16-bit character of
    // String128.
    for (size_t i = 0; i <= length; ++i)
        name[i] = static_cast<Vst::TChar>(text[i]);
    return kResultOk;
}

tresult PLUGIN_API CHostContext::createInstance(TUID, TUID, void** obj)
{
    *obj = nullptr;
    // A plug-in that asks the host for a message or an attribute list gets none from here.
    return kNotImplemented;
}

tresult PLUGIN_API CHostContext::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IHostApplication)
    QUERY_INTERFACE(iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
    *obj = nullptr;
    return kNoInterface;
}

// Each early return leaves the interface pointers null, so callers find a failure through IsValid
// and not through an exception. The other methods use the pointers without a check and need a
// valid instance.
CVst3Instance::CVst3Instance(FUnknown* hostContext)
{
    IPtr<IPluginFactory> factory = BundleFactory();
    if (factory == nullptr)
        return;
    PClassInfo info{};
    if (factory->getClassInfo(0, &info) != kResultOk)
        return;
    void* obj = nullptr;
    if (factory->createInstance(info.cid, Vst::IComponent::iid, &obj) != kResultOk || obj == nullptr)
        return;
    mComponent = IPtr<Vst::IComponent>(static_cast<Vst::IComponent*>(obj), false);
    // The processor and the controller are asked of the component itself, so this host suits a
    // class that implements all three interfaces in one object. If either is absent its pointer
    // stays null and IsValid is false.
    mProcessor = FUnknownPtr<Vst::IAudioProcessor>(mComponent);
    mController = FUnknownPtr<Vst::IEditController>(mComponent);
    if (mComponent->initialize(hostContext != nullptr ? hostContext : &mContext) != kResultOk)
    {
        // Dropping the component here also keeps the destructor from calling terminate on
        // something that never initialised.
        mComponent = nullptr;
        mProcessor = nullptr;
        mController = nullptr;
        return;
    }
    // VST3 buses start inactive, and the host has to switch them on before setActive. Audio inputs
    // are left off, as Render supplies none.
    for (int32 i = 0; i < mComponent->getBusCount(Vst::kAudio, Vst::kOutput); ++i)
        mComponent->activateBus(Vst::kAudio, Vst::kOutput, i, true);
    for (int32 i = 0; i < mComponent->getBusCount(Vst::kEvent, Vst::kInput); ++i)
        mComponent->activateBus(Vst::kEvent, Vst::kInput, i, true);
}

CVst3Instance::~CVst3Instance()
{
    if (mComponent == nullptr)
        return;
    // Processing has to end before terminate; Stop does nothing if it never began.
    Stop();
    mComponent->terminate();
}

bool CVst3Instance::Start(double sampleRate, int maxBlock, int32 processMode)
{
    // setupProcessing is allowed only while the component is inactive, so a second Start first
    // ends the earlier run.
    Stop();
    mSampleRate = sampleRate;
    mProcessMode = processMode;
    Vst::ProcessSetup setup{processMode, Vst::kSample32, maxBlock, sampleRate};
    if (mProcessor->setupProcessing(setup) != kResultOk)
        return false;
    if (mComponent->setActive(true) != kResultOk)
        return false;
    mActive = true;
    // The result is not examined: the SDK's default setProcessing returns kNotImplemented, which
    // is no refusal.
    mProcessor->setProcessing(true);
    // Every successful Start rewinds the transport, so Locate or SeekTo must come after it.
    mSamplePosition = 0.0;
    return true;
}

void CVst3Instance::Stop()
{
    // Lets Stop be called twice or before any Start; the calls below undo those of Start in
    // reverse order.
    if (!mActive)
        return;
    mProcessor->setProcessing(false);
    mComponent->setActive(false);
    mActive = false;
}

// blockSize must be above zero, or the loop would not advance, and no larger than the maxBlock
// given to Start. The last block may be shorter: 1000 frames in blocks of 256 give 256, 256, 256
// and 232.
SStereo CVst3Instance::Render(int frames, int blockSize, const std::vector<Vst::Event>& events,
                              const std::vector<SParamPoint>& points, bool withContext)
{
    SStereo out;
    out.mLeft.assign(static_cast<size_t>(frames), 0.0f);
    out.mRight.assign(static_cast<size_t>(frames), 0.0f);
    std::vector<float> left(static_cast<size_t>(blockSize));
    std::vector<float> right(static_cast<size_t>(blockSize));
    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min(blockSize, frames - start);
        // Garbage in the buffers: a plug-in must write every sample.
        std::fill(left.begin(), left.end(), 1000.0f);
        std::fill(right.begin(), right.end(), 1000.0f);
        mEvents.clear();
        for (Vst::Event e : events)
        {
            // The range is half open, so an event on a block border falls in the later block only.
            // With blocks of 256, an event at 300 goes to the block starting at 256 with offset
            // 44. Events beyond frames are not sent.
            if (e.sampleOffset >= start && e.sampleOffset < start + n)
            {
                e.sampleOffset -= start;
                mEvents.addEvent(e);
            }
        }
        mChanges.clear();
        for (const SParamPoint& p : points)
        {
            if (p.mFrame >= start && p.mFrame < start + n)
            {
                int32 queueIndex = 0;
                if (Vst::IParamValueQueue* queue = mChanges.addParameterData(p.mId, queueIndex))
                {
                    int32 pointIndex = 0;
                    queue->addPoint(p.mFrame - start, p.mValue, pointIndex);
                }
            }
        }
        float* channels[2] = {left.data(), right.data()};
        Vst::AudioBusBuffers bus{};
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;
        Vst::ProcessContext context{};
        // The valid flags tell the plug-in which fields below it may read. Without kPlaying the
        // position is still reported, but stands still.
        context.state = (mRolling ? Vst::ProcessContext::kPlaying : 0) | Vst::ProcessContext::kTempoValid |
                        Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = mSampleRate;
        context.projectTimeSamples = static_cast<int64>(mSamplePosition);
        context.tempo = 120.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        // At 120 beats a minute two quarters pass each second, so sample 48000 at 48 kHz is
        // quarter 2.0. The factor and the tempo above must change together.
        context.projectTimeMusic = mSamplePosition / mSampleRate * 2.0;
        // With 480 ticks a quarter, sample 512 at 48 kHz lies at 0.02133 quarters or 10.24 ticks
        // and is reported as 10/480 = 0.02083. Only the reported value is rounded, so the error
        // does not add up over blocks.
        if (mMusicTicks > 0)
            context.projectTimeMusic = std::round(context.projectTimeMusic * mMusicTicks) / mMusicTicks;
        Vst::ProcessData data{};
        data.processMode = mProcessMode;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = n;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.inputEvents = &mEvents;
        data.inputParameterChanges = &mChanges;
        data.processContext = withContext ? &context : nullptr;
        if (mPaced)
        {
            std::this_thread::sleep_until(mNextBlockStart);
            // A block of 480 frames at 48 kHz books the next start 10 ms on. Taking the later of
            // plan and clock means that lost time is not made up by a burst of quick blocks.
            mNextBlockStart = std::max(mNextBlockStart, std::chrono::steady_clock::now()) +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(n / mSampleRate));
        }
        // A failure is counted and rendering goes on; AllProcessCallsSucceeded reports it
        // afterwards.
        if (mProcessor->process(data) != kResultOk)
            ++mProcessFailures;
        std::copy_n(left.begin(), n, out.mLeft.begin() + start);
        std::copy_n(right.begin(), n, out.mRight.begin() + start);
        if (mRolling)
            mSamplePosition += n;
    }
    return out;
}

// With no samples and no outputs the plug-in has nothing to fill, and the transport position
// stays. A refusal shows in the return value only and is not added to mProcessFailures.
bool CVst3Instance::Flush(const std::vector<SParamPoint>& points)
{
    mEvents.clear();
    mChanges.clear();
    for (const SParamPoint& p : points)
    {
        int32 queueIndex = 0;
        if (Vst::IParamValueQueue* queue = mChanges.addParameterData(p.mId, queueIndex))
        {
            int32 pointIndex = 0;
            queue->addPoint(0, p.mValue, pointIndex);
        }
    }
    Vst::ProcessData data{};
    data.processMode = mProcessMode;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = 0;
    data.numOutputs = 0;
    data.inputEvents = &mEvents;
    data.inputParameterChanges = &mChanges;
    return mProcessor->process(data) == kResultOk;
}

std::vector<char> CVst3Instance::GetState()
{
    MemoryStream stream;
    if (mComponent->getState(&stream) != kResultOk)
        return {};
    // The bytes are copied out because the stream ends with this function. An empty result can
    // mean a refusal or an empty state.
    return std::vector<char>(stream.getData(), stream.getData() + stream.getSize());
}

tresult CVst3Instance::SetState(const std::vector<char>& bytes)
{
    MemoryStream stream;
    int32 written = 0;
    if (!bytes.empty())
        stream.write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    // Writing leaves the cursor at the end; without the rewind the plug-in would read nothing.
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    return mComponent->setState(&stream);
}

std::vector<Vst::ParameterInfo> CVst3Instance::Parameters()
{
    std::vector<Vst::ParameterInfo> result;
    const int32 count = mController->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        // An index the controller refuses is left out, so a place in the result need not equal the
        // parameter's index.
        if (mController->getParameterInfo(i, info) == kResultOk)
            result.push_back(info);
    }
    return result;
}

namespace
{

// Function-local statics, shared by every CVst2Effect in the process: a test that counts calls
// should reset them first.
std::map<int, int>& Vst2HostCalls()
{
    static std::map<int, int> calls;
    return calls;
}

std::mutex& Vst2HostCallsLock()
{
    static std::mutex lock;
    return lock;
}

std::map<int, CVst2Effect::SHostCall>& Vst2LastHostCalls()
{
    static std::map<int, CVst2Effect::SHostCall> last;
    return last;
}

VstIntPtr CheckHostCallback(AEffect*, int opcode, int index, VstIntPtr, void*, float opt)
{
    {
        // The effect may call from threads of its own while a test reads the tables. The lock
        // covers both, so count and latest call stay in step.
        const std::lock_guard<std::mutex> guard(Vst2HostCallsLock());
        ++Vst2HostCalls()[opcode];
        Vst2LastHostCalls()[opcode] = {index, opt};
    }
    switch (opcode)
    {
    case audioMasterVersion:
        // The form in which a host states VST 2.4. Every other opcode gets 0, the usual answer for
        // "not supported".
        return 2400;
    default:
        return 0;
    }
}

} // namespace

CVst2Effect::CVst2Effect()
{
    using MainProc = AEffect* (*)(audioMasterCallback);
    auto main = reinterpret_cast<MainProc>(BundleSymbol("VSTPluginMain"));
    if (main == nullptr)
        return;
    // The effect may call back before this returns, so such calls are already recorded while
    // mEffect is still null.
    mEffect = main(CheckHostCallback);
    if (mEffect != nullptr)
        Call(effOpen);
}

CVst2Effect::~CVst2Effect()
{
    if (mEffect == nullptr)
        return;
    // Switched off before closing. An effect frees itself on effClose, so mEffect must not be used
    // after it.
    Call(effMainsChanged, 0, 0);
    Call(effClose);
}

int CVst2Effect::HostCallCount(int opcode)
{
    const std::lock_guard<std::mutex> guard(Vst2HostCallsLock());
    const auto found = Vst2HostCalls().find(opcode);
    return found == Vst2HostCalls().end() ? 0 : found->second;
}

CVst2Effect::SHostCall CVst2Effect::LastHostCall(int opcode)
{
    const std::lock_guard<std::mutex> guard(Vst2HostCallsLock());
    const auto found = Vst2LastHostCalls().find(opcode);
    return found == Vst2LastHostCalls().end() ? SHostCall{} : found->second;
}

void CVst2Effect::ResetHostCalls()
{
    const std::lock_guard<std::mutex> guard(Vst2HostCallsLock());
    Vst2HostCalls().clear();
    Vst2LastHostCalls().clear();
}

VstIntPtr CVst2Effect::Call(int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    // No check for null: call only when IsValid is true.
    return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

void CVst2Effect::Start(float sampleRate, int maxBlock)
{
    // Rate and block size go in while the effect is switched off; effMainsChanged with value 1
    // then turns it on.
    Call(effSetSampleRate, 0, 0, nullptr, sampleRate);
    Call(effSetBlockSize, 0, maxBlock);
    Call(effMainsChanged, 0, 1);
}

SStereo CVst2Effect::Render(int frames, int blockSize, const std::vector<SNote>& notes)
{
    SStereo out;
    out.mLeft.assign(static_cast<size_t>(frames), 0.0f);
    out.mRight.assign(static_cast<size_t>(frames), 0.0f);
    std::vector<float> left(static_cast<size_t>(blockSize));
    std::vector<float> right(static_cast<size_t>(blockSize));
    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min(blockSize, frames - start);
        std::vector<VstMidiEvent> midi;
        for (const SNote& note : notes)
        {
            // Each note gives two events, placed separately. With blocks of 256, a note at frame
            // 100 lasting 500 starts in the first block at delta 100 and ends at frame 600, in the
            // third block at delta 88. An end at or beyond frames is not sent, so the note is left
            // sounding.
            for (const bool on : {true, false})
            {
                const int at = on ? note.mFrame : note.mFrame + note.mLength;
                if (at < start || at >= start + n)
                    continue;
                VstMidiEvent e{};
                e.type = kVstMidiType;
                e.byteSize = sizeof(VstMidiEvent);
                e.deltaFrames = at - start;
                // Status bytes for note on (0x90) and note off (0x80), both on the first MIDI
                // channel.
                e.midiData[0] = static_cast<char>(on ? 0x90 : 0x80);
                e.midiData[1] = static_cast<char>(note.mPitch);
                e.midiData[2] = static_cast<char>(on ? note.mVelocity : 0);
                midi.push_back(e);
            }
        }
        if (!midi.empty())
        {
            // Room for one pointer per event behind the header. The addresses are taken only now
            // that midi is complete, since push_back could have moved its elements.
            std::vector<char> storage(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*));
            auto* list = reinterpret_cast<VstEvents*>(storage.data());
            list->numEvents = static_cast<int>(midi.size());
            for (size_t i = 0; i < midi.size(); ++i)
                list->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
            Call(effProcessEvents, 0, 0, list);
        }
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        float* outputs[2] = {left.data(), right.data()};
        mEffect->processReplacing(mEffect, nullptr, outputs, n);
        std::copy_n(left.begin(), n, out.mLeft.begin() + start);
        std::copy_n(right.begin(), n, out.mRight.begin() + start);
    }
    return out;
}

std::vector<char> CVst2Effect::GetChunk(bool isProgram)
{
    void* data = nullptr;
    const VstIntPtr size = Call(effGetChunk, isProgram ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    const char* bytes = static_cast<const char*>(data);
    // The effect owns the memory it points to, so the bytes are copied before another call can
    // change them.
    return std::vector<char>(bytes, bytes + size);
}

bool CVst2Effect::SetChunk(const std::vector<char>& bytes, bool isProgram)
{
    return Call(effSetChunk, isProgram ? 1 : 0, static_cast<VstIntPtr>(bytes.size()),
                const_cast<char*>(bytes.data())) == 1;
}

Vst::Event NoteOn(int pitch, float velocity, int offset, int channel)
{
    Vst::Event e{};
    e.type = Vst::Event::kNoteOnEvent;
    e.sampleOffset = offset;
    // In order: channel, pitch, tuning, velocity, length, note id. The id -1 means none, so the
    // plug-in pairs on and off by channel and pitch.
    e.noteOn = {static_cast<int16>(channel), static_cast<int16>(pitch), 0.0f, velocity, 0, -1};
    return e;
}

Vst::Event NoteOff(int pitch, int offset, int channel)
{
    Vst::Event e{};
    e.type = Vst::Event::kNoteOffEvent;
    e.sampleOffset = offset;
    // The order differs from noteOn: velocity and id come before tuning.
    e.noteOff = {static_cast<int16>(channel), static_cast<int16>(pitch), 0.0f, -1, 0.0f};
    return e;
}

float Peak(const std::vector<float>& x, size_t from, size_t to)
{
    // Clamping lets the default end, the largest size_t, stand for "to the last sample".
    to = std::min(to, x.size());
    float p = 0.0f;
    for (size_t i = from; i < to; ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}

float Rms(const std::vector<float>& x, size_t from, size_t to)
{
    to = std::min(to, x.size());
    if (to <= from)
        return 0.0f;
    // Summed in double, as a long run of small squares would lose digits in a float.
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

bool FiniteAndBounded(const std::vector<float>& x, float limit)
{
    // The limit itself passes, and so does an empty vector.
    return std::all_of(x.begin(), x.end(),
                       [limit](float v) { return std::isfinite(v) && std::fabs(v) <= limit; });
}

double DominantFrequency(const std::vector<float>& x, double sampleRate, size_t from, size_t length)
{
    // A range that runs past the end, or one under 16 samples, gives 0 and not an exception.
    if (from + length > x.size() || length < 16)
        return 0.0;
    float* windowed = fftwf_alloc_real(length);
    for (size_t i = 0; i < length; ++i)
    {
        // Falls to zero at both ends, which keeps a tone that does not fit the range a whole
        // number of times from smearing across the spectrum.
        const double hann =
            0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(length - 1));
        windowed[i] = static_cast<float>(hann * x[from + i]);
    }
    const size_t bins = length / 2 + 1;
    fftwf_complex* spectrum = fftwf_alloc_complex(bins);
    // FFTW_ESTIMATE plans without touching the arrays; a measuring plan would overwrite the input
    // filled above.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(static_cast<int>(length), windowed, spectrum, FFTW_ESTIMATE);
    fftwf_execute(plan);
    std::vector<double> magnitude(bins);
    for (size_t k = 0; k < bins; ++k)
        magnitude[k] = std::hypot(static_cast<double>(spectrum[k][0]), static_cast<double>(spectrum[k][1]));
    fftwf_destroy_plan(plan);
    fftwf_free(spectrum);
    fftwf_free(windowed);
    size_t best = 1;
    // Starts above bin 0, so a constant offset cannot win, and stops before the last bin, so the
    // peak has a neighbour on each side.
    for (size_t k = 2; k + 1 < bins; ++k)
        if (magnitude[k] > magnitude[best])
            best = k;
    double offset = 0.0;
    if (best > 0 && best + 1 < bins)
    {
        const double a = std::log(magnitude[best - 1] + 1e-30);
        const double b = std::log(magnitude[best] + 1e-30);
        const double c = std::log(magnitude[best + 1] + 1e-30);
        const double denominator = a - 2.0 * b + c;
        // The top of a parabola through the three log magnitudes, in bins from best: equal
        // neighbours give 0, and a stronger right one shifts it upwards. The tiny constant above
        // keeps log finite for an empty bin.
        if (denominator != 0.0)
            offset = 0.5 * (a - c) / denominator;
    }
    // A bin is sampleRate / length wide: at 48 kHz over 4800 samples that is 10 Hz, so bin 44 with
    // offset 0 gives 440 Hz. Silence leaves best at 1 and returns one bin width, not 0.
    return (static_cast<double>(best) + offset) * sampleRate / static_cast<double>(length);
}

} // namespace Velkaro::PluginChecks
