// The checks a plug-in validator runs, against the built bundle through its
// VST3 entry: lifetime, every sample rate, block size and processing mode,
// hostile state bytes, bus arrangements, processing with and without a
// transport context. Output must be finite and bounded everywhere.
#include "BundleHost.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

// +18 dBFS: far above anything the instrument should produce, far below
// what a runaway filter or an uninitialised buffer gives.
constexpr float kOutputLimit = 8.0f;

// Four notes struck at frame 0 and released at half of frames by integer division, so Chord(1024)
// releases at 512. The list runs pitch by pitch, which puts its offsets in the order 0, 512, 0,
// 512 and not in time order.
std::vector<Vst::Event> Chord(int frames)
{
    std::vector<Vst::Event> events;
    for (const int pitch : {48, 60, 64, 67})
    {
        events.push_back(NoteOn(pitch, 0.8f, 0));
        events.push_back(NoteOff(pitch, frames / 2));
    }
    return events;
}

// The instance is local to the loop body, so each of the 25 cycles ends in its destructor, also
// the 13 even ones that leave through continue. The 12 odd cycles start and render first, which
// covers destruction after processing.
TEST(PluginLifecycle, CreateAndDestroyManyTimes)
{
    for (int cycle = 0; cycle < 25; ++cycle)
    {
        CVst3Instance instance;
        ASSERT_TRUE(instance.IsValid()) << "cycle " << cycle;
        if (cycle % 2 == 0)
            continue; // created and destroyed without ever processing
        ASSERT_TRUE(instance.Start(48000.0, 512)) << "cycle " << cycle;
        const SStereo out = instance.Render(1024, 512, Chord(1024));
        EXPECT_TRUE(FiniteAndBounded(out.mLeft, kOutputLimit)) << "cycle " << cycle;
        EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    }
}

TEST(PluginLifecycle, SeveralInstancesAtOnce)
{
    // Held by pointer, so that erasing from the vector moves the pointers and leaves the instances
    // themselves where they are.
    std::vector<std::unique_ptr<CVst3Instance>> instances;
    for (int i = 0; i < 4; ++i)
    {
        instances.push_back(std::make_unique<CVst3Instance>());
        ASSERT_TRUE(instances.back()->IsValid()) << i;
        // A rate of its own for each: 44100, 44200, 44300 and 44400 Hz, so that no two instances
        // run with the same setup.
        ASSERT_TRUE(instances.back()->Start(44100.0 + 100.0 * i, 256)) << i;
    }
    for (int round = 0; round < 8; ++round)
    {
        // The instances take turns at 256 frames each, so their processing interleaves within one
        // thread. The first round alone strikes a chord; the seven later rounds pass no events.
        for (size_t i = 0; i < instances.size(); ++i)
        {
            const SStereo out =
                instances[i]->Render(256, 256, round == 0 ? Chord(512) : std::vector<Vst::Event>{});
            EXPECT_TRUE(FiniteAndBounded(out.mLeft, kOutputLimit)) << i;
            EXPECT_TRUE(FiniteAndBounded(out.mRight, kOutputLimit)) << i;
        }
    }
    // Destroyed out of creation order.
    instances.erase(instances.begin() + 1);
    // The second instance is already gone, so begin() is the first one here. The third and fourth
    // remain, and back() below is the fourth, made last.
    instances.erase(instances.begin());
    const SStereo out = instances.back()->Render(256, 256, {});
    EXPECT_TRUE(FiniteAndBounded(out.mLeft, kOutputLimit));
}

// The same component object is terminated and initialised again, with a context made here, before
// its first Start. Start and a render must then work as on a fresh instance.
TEST(PluginLifecycle, InitialiseTerminateAndReinitialise)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    EXPECT_EQ(instance.Component()->terminate(), kResultOk);
    CHostContext context;
    EXPECT_EQ(instance.Component()->initialize(&context), kResultOk);
    ASSERT_TRUE(instance.Start(48000.0, 512));
    const SStereo out = instance.Render(2048, 512, Chord(2048));
    EXPECT_TRUE(FiniteAndBounded(out.mLeft, kOutputLimit));
}

// One combination of sample rate in Hz, largest block in frames and VST3 process mode (kRealtime
// or kOffline).
struct SProcessCase
{
    double mRate;
    int mBlock;
    int32 mMode;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// struct. Without it a failing case would be listed as raw bytes. The same holds for the other two
// PrintTo functions.
void PrintTo(const SProcessCase& c, std::ostream* out)
{
    *out << c.mRate << " Hz, block " << c.mBlock << (c.mMode == Vst::kOffline ? ", offline" : ", realtime");
}

class PluginProcessing : public testing::TestWithParam<SProcessCase>
{
};

TEST_P(PluginProcessing, FiniteBoundedOutputAtEveryRateBlockAndMode)
{
    const SProcessCase& c = GetParam();
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(c.mRate, c.mBlock, c.mMode));
    // A quarter of a second at any rate: 11025 frames at 44100 Hz, 48000 at 192000 Hz. 11025 is a
    // multiple of neither 17 nor 4096, so those cases do not divide into whole blocks.
    const int frames = static_cast<int>(c.mRate * 0.25);
    const SStereo out = instance.Render(frames, c.mBlock, Chord(frames));
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    EXPECT_TRUE(FiniteAndBounded(out.mLeft, kOutputLimit));
    EXPECT_TRUE(FiniteAndBounded(out.mRight, kOutputLimit));
}

// The full grid of 4 rates, 5 block sizes and 2 modes: 40 cases. A value added to one list
// multiplies the cases, and those with block 1 need the most process calls.
std::vector<SProcessCase> ProcessCases()
{
    std::vector<SProcessCase> cases;
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0})
        for (const int block : {1, 17, 64, 512, 4096})
            for (const int32 mode : {Vst::kRealtime, Vst::kOffline})
                cases.push_back({rate, block, mode});
    return cases;
}

// Gives names such as 44100Hz_block17_offline. GoogleTest takes letters, digits and underscores
// here and wants each name once; the cast drops a fraction of the rate, so two rates within the
// same whole Hz would collide.
std::string ProcessCaseName(const testing::TestParamInfo<SProcessCase>& info)
{
    return std::to_string(static_cast<int>(info.param.mRate)) + "Hz_block" +
           std::to_string(info.param.mBlock) + (info.param.mMode == Vst::kOffline ? "_offline" : "_realtime");
}

INSTANTIATE_TEST_SUITE_P(RatesBlocksModes, PluginProcessing, testing::ValuesIn(ProcessCases()),
                         ProcessCaseName);

TEST(PluginProcessingEdges, EmptyBlocksAndParameterFlushesAreAnswered)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(48000.0, 512));
    // A parameter flush: no samples, no buffers.
    Vst::ProcessData data{};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = 0;
    // Called on the processor directly and not through Render, so the result is checked on the
    // spot. The ordinary block that follows shows that the instance still plays after a call
    // without samples.
    EXPECT_EQ(instance.Processor()->process(data), kResultOk);
    const SStereo out = instance.Render(512, 512, Chord(512));
    EXPECT_TRUE(FiniteAndBounded(out.mLeft, kOutputLimit));
}

// Two instances, so that neither render starts with the other's notes ringing out. Their outputs
// are compared just for whether they sound, with a peak above 1e-4, and not sample by sample.
TEST(PluginProcessingEdges, WithAndWithoutProcessContext)
{
    CVst3Instance withContext;
    CVst3Instance withoutContext;
    ASSERT_TRUE(withContext.IsValid());
    ASSERT_TRUE(withoutContext.IsValid());
    ASSERT_TRUE(withContext.Start(48000.0, 512));
    ASSERT_TRUE(withoutContext.Start(48000.0, 512));
    const int frames = 24000;
    // The last argument decides whether the blocks carry a process context; the empty braces
    // before it are the parameter points.
    const SStereo a = withContext.Render(frames, 512, Chord(frames), {}, true);
    const SStereo b = withoutContext.Render(frames, 512, Chord(frames), {}, false);
    EXPECT_TRUE(withContext.AllProcessCallsSucceeded());
    EXPECT_TRUE(withoutContext.AllProcessCallsSucceeded());
    EXPECT_TRUE(FiniteAndBounded(a.mLeft, kOutputLimit));
    EXPECT_TRUE(FiniteAndBounded(b.mLeft, kOutputLimit));
    // The transport only matters to tempo-synced parts, which a fresh
    // instance does not use: a sounding chord sounds either way.
    EXPECT_EQ(Peak(a.mLeft) > 1e-4f, Peak(b.mLeft) > 1e-4f);
}

struct SHostileState
{
    // Names the case in failure messages and, with punctuation replaced, in the test's own name.
    const char* mName;
    // Builds the bytes from the instance's valid state.
    std::vector<char> (*mMake)(const std::vector<char>& valid);
    // Whether the plug-in must refuse them (some oversized forms may be read
    // up to what the archive needs).
    bool mMustRefuse;
};

// A fixed seed makes a case repeat its bytes from run to run. The standard leaves the
// distribution's algorithm open, so another standard library may give other bytes for the same
// seed.
std::vector<char> RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    // Drawn as int because the standard does not allow character types for this distribution; the
    // result is narrowed to char below.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<char> bytes(size);
    for (char& b : bytes)
        b = static_cast<char>(byte(random));
    return bytes;
}

// The makers are plain function pointers, so their lambdas cannot capture. Where the last field is
// false, either answer passes, and the test decides from the result what to compare.
const SHostileState kHostileStates[] = {
    // An empty stream carries nothing to apply: accepted or not, nothing
    // changes.
    {"empty", [](const std::vector<char>&) { return std::vector<char>(); }, false},
    {"one random byte", [](const std::vector<char>&) { return RandomBytes(1, 1); }, true},
    {"random kilobytes", [](const std::vector<char>&) { return RandomBytes(4096, 2); }, true},
    {"random megabytes", [](const std::vector<char>&) { return RandomBytes(4 << 20, 3); }, true},
    {"printable noise",
     [](const std::vector<char>&)
     {
         // Each byte becomes a digit: 237 % 10 is 7, giving '7'. The cast to unsigned char below
         // matters where char is signed, since a negative remainder would fall below '0'.
         std::vector<char> bytes = RandomBytes(2048, 4);
         for (char& b : bytes)
             b = static_cast<char>('0' + (static_cast<unsigned char>(b) % 10));
         return bytes;
     },
     true},
    {"first byte only",
     [](const std::vector<char>& v) { return std::vector<char>(v.begin(), v.begin() + 1); }, true},
    {"first half",
     [](const std::vector<char>& v) { return std::vector<char>(v.begin(), v.begin() + v.size() / 2); }, true},
    {"all but the last byte",
     [](const std::vector<char>& v) { return std::vector<char>(v.begin(), v.end() - 1); }, false},
    {"valid state with garbage appended",
     [](const std::vector<char>& v)
     {
         // The valid state stays whole at the front with 1 MiB of noise behind it, so a reader
         // that stops at the end of the archive may accept it.
         std::vector<char> bytes = v;
         const std::vector<char> tail = RandomBytes(1 << 20, 5);
         bytes.insert(bytes.end(), tail.begin(), tail.end());
         return bytes;
     },
     false},
    {"valid header, random body",
     [](const std::vector<char>& v)
     {
         // The min keeps the range inside a state shorter than 40 bytes. As many random bytes as
         // the whole state follow, so a state of 1000 bytes gives 1040 and the result is not short
         // of data.
         std::vector<char> bytes(v.begin(), v.begin() + std::min<size_t>(v.size(), 40));
         const std::vector<char> tail = RandomBytes(v.size(), 6);
         bytes.insert(bytes.end(), tail.begin(), tail.end());
         return bytes;
     },
     true},
};

void PrintTo(const SHostileState& c, std::ostream* out)
{
    *out << c.mName;
}

class PluginHostileState : public testing::TestWithParam<SHostileState>
{
};

// The comparison is byte for byte, so it also relies on GetState giving the same bytes twice when
// nothing has changed in between.
TEST_P(PluginHostileState, RefusedBytesLeaveThePreviousStateWhole)
{
    const SHostileState& c = GetParam();
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    const std::vector<char> before = instance.GetState();
    // Has to come before mMake: the makers form v.begin() + 1 and v.end() - 1, which are undefined
    // for an empty vector.
    ASSERT_FALSE(before.empty()) << "the plug-in saves no state";
    const std::vector<char> bytes = c.mMake(before);
    const tresult result = instance.SetState(bytes);
    if (c.mMustRefuse)
    {
        EXPECT_NE(result, kResultOk) << c.mName;
    }
    // Refused bytes must leave the state as it was, and so must an empty stream even when
    // accepted. Accepted bytes that are not empty, such as a valid state with garbage behind it,
    // may change the state and are not compared.
    if (result != kResultOk || bytes.empty())
    {
        EXPECT_EQ(instance.GetState(), before) << c.mName;
    }
    // Still a working instrument afterwards.
    ASSERT_TRUE(instance.Start(48000.0, 512));
    const SStereo out = instance.Render(4096, 512, Chord(4096));
    EXPECT_TRUE(FiniteAndBounded(out.mLeft, kOutputLimit)) << c.mName;
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(Bytes, PluginHostileState, testing::ValuesIn(kHostileStates),
                         [](const testing::TestParamInfo<SHostileState>& info)
                         {
                             std::string name = info.param.mName;
                             // Each character that is not a letter or digit turns into an
                             // underscore: "valid header, random body" becomes
                             // valid_header__random_body. Two case names that differ in
                             // punctuation alone would collide.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The state crosses from one instance to another and must come back byte for byte, so nothing
// particular to an instance or to the moment of saving may enter it.
TEST(PluginState, ValidStateIsAcceptedAndReadBackUnchanged)
{
    CVst3Instance first;
    ASSERT_TRUE(first.IsValid());
    const std::vector<char> state = first.GetState();
    ASSERT_FALSE(state.empty());
    CVst3Instance second;
    ASSERT_TRUE(second.IsValid());
    EXPECT_EQ(second.SetState(state), kResultOk);
    EXPECT_EQ(second.GetState(), state);
}

// Only the first arrangement of each direction is examined, as the plug-in
// declares; the buses themselves never change.
struct SArrangementCase
{
    const char* mName;
    std::vector<Vst::SpeakerArrangement> mInputs;
    std::vector<Vst::SpeakerArrangement> mOutputs;
    // Whether setBusArrangements must answer kResultOk; any other result counts as a refusal.
    bool mAccepted;
};

void PrintTo(const SArrangementCase& c, std::ostream* out)
{
    *out << c.mName;
}

class PluginBuses : public testing::TestWithParam<SArrangementCase>
{
};

TEST_P(PluginBuses, ArrangementsAreAcceptedOrRefusedAsDeclared)
{
    const SArrangementCase& c = GetParam();
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_EQ(instance.Component()->getBusCount(Vst::kAudio, Vst::kOutput), 1);
    ASSERT_EQ(instance.Component()->getBusCount(Vst::kAudio, Vst::kInput), 0);
    Vst::BusInfo info{};
    ASSERT_EQ(instance.Component()->getBusInfo(Vst::kAudio, Vst::kOutput, 0, info), kResultOk);
    EXPECT_EQ(info.channelCount, 2);
    // Copied because setBusArrangements takes pointers to non-const arrangements, while the case
    // is const.
    std::vector<Vst::SpeakerArrangement> inputs = c.mInputs;
    std::vector<Vst::SpeakerArrangement> outputs = c.mOutputs;
    const tresult result = instance.Processor()->setBusArrangements(
        inputs.empty() ? nullptr : inputs.data(), static_cast<int32>(inputs.size()),
        outputs.empty() ? nullptr : outputs.data(), static_cast<int32>(outputs.size()));
    EXPECT_EQ(result == kResultOk, c.mAccepted) << c.mName;
    // Starts at 0, which is not kStereo, so a getter that answers kResultOk without writing the
    // value fails the comparison below.
    Vst::SpeakerArrangement current = 0;
    ASSERT_EQ(instance.Processor()->getBusArrangement(Vst::kOutput, 0, current), kResultOk);
    EXPECT_EQ(current, Vst::SpeakerArr::kStereo) << c.mName;
    // Whatever was asked, the instance still processes in stereo.
    ASSERT_TRUE(instance.Start(48000.0, 512));
    const SStereo out = instance.Render(1024, 512, Chord(1024));
    EXPECT_TRUE(FiniteAndBounded(out.mRight, kOutputLimit));
}

// A case is accepted when the first arrangement of each direction it names is stereo. Stereo then
// mono passes, mono then stereo does not, and a stereo input is accepted although the plug-in has
// no audio input bus.
INSTANTIATE_TEST_SUITE_P(
    Arrangements, PluginBuses,
    testing::Values(
        SArrangementCase{"stereo out", {}, {Vst::SpeakerArr::kStereo}, true},
        SArrangementCase{"stereo in and out", {Vst::SpeakerArr::kStereo}, {Vst::SpeakerArr::kStereo}, true},
        SArrangementCase{"mono out", {}, {Vst::SpeakerArr::kMono}, false},
        SArrangementCase{"surround out", {}, {Vst::SpeakerArr::k51}, false},
        SArrangementCase{"empty out", {}, {Vst::SpeakerArr::kEmpty}, false},
        SArrangementCase{"mono in", {Vst::SpeakerArr::kMono}, {Vst::SpeakerArr::kStereo}, false},
        SArrangementCase{
            "first of two outputs", {}, {Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono}, true},
        SArrangementCase{
            "mono first of two outputs", {}, {Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo}, false}),
    [](const testing::TestParamInfo<SArrangementCase>& info)
    {
        std::string name = info.param.mName;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(PluginBusesEdges, OnlyThirtyTwoBitSamplesAreOffered)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    EXPECT_EQ(instance.Processor()->canProcessSampleSize(Vst::kSample32), kResultOk);
    EXPECT_NE(instance.Processor()->canProcessSampleSize(Vst::kSample64), kResultOk);
    // Mode, sample size, largest block and rate, in that order. Other cases start with this block
    // size and rate, so the 64-bit sample size is what must cause the refusal.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample64, 512, 48000.0};
    EXPECT_NE(instance.Processor()->setupProcessing(setup), kResultOk);
}

// The highest rate the engine runs at plays in tune; a host asking for a
// higher one is refused, rather than hearing the engine play at its default
// rate (every note far sharp).
TEST(PluginProcessingEdges, RatesAboveTheEnginesHighestAreRefused)
{
    {
        constexpr double kTop = 192000.0;
        CVst3Instance instance;
        ASSERT_TRUE(instance.IsValid());
        ASSERT_TRUE(instance.Start(kTop, 512));
        const int frames = static_cast<int>(kTop * 0.6);
        // No note-off follows, so the note is held through all 115200 frames and the measured
        // stretch, frames 28800 to 94336, lies within it.
        const SStereo out = instance.Render(frames, 512, {NoteOn(69, 0.8f, 0)});
        const auto from = static_cast<size_t>(kTop * 0.15);
        const size_t length = 65536; // 0.34 s
        // Checked before the pitch, since the dominant frequency of a silent stretch would mean
        // nothing.
        ASSERT_GT(Rms(out.mLeft, from, from + length), 3e-3f);
        const double heard = DominantFrequency(out.mLeft, kTop, from, length);
        // The distance from 440 Hz in cents: 442.5 Hz is about 10 cents sharp, the edge of the
        // tolerance, and 880 Hz would read 1200.
        EXPECT_NEAR(1200.0 * std::log2(heard / 440.0), 0.0, 10.0) << "A4 heard at " << heard << " Hz";
    }
    // Begins 1 Hz above the highest accepted rate, to pin the limit itself. Each rate gets a new
    // instance, so no earlier refusal can influence the answer.
    for (const double rate : {192001.0, 256000.0, 352800.0, 384000.0, 768000.0})
    {
        CVst3Instance instance;
        ASSERT_TRUE(instance.IsValid());
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, rate};
        EXPECT_EQ(instance.Processor()->setupProcessing(setup), kResultFalse) << rate << " Hz";
    }
}

} // namespace
