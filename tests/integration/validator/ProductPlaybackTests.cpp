// The instrument as a host hears it: through the test host against the built
// bundle (parameters listed, a phrase rendered to a file with each note at
// its pitch and level, automation heard where it is scheduled) and
// in-process through the VST3 and the VST2 entries (every parameter
// automated at random, the VST2 chunk as the host state, restored into a
// second effect).
#include "BundleHost.h"
#include "HostReport.h"
#include "HostRunner.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Velkaro::IntegrationTests;
using namespace Steinberg;

constexpr float kOutputLimit = 8.0f;
constexpr double kAudibleRms = 3e-3;
// The instrument's samples load in the background after start-up; an
// offline render runs faster than that loading, so each check first gives
// it this long on the wall clock.
constexpr double kSettleSeconds = 5.0;

double NoteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class ProductPlayback : public testing::Test
{
protected:
    SHostRun Host(const std::string& command, std::vector<std::string> args) const
    {
        args.insert(args.begin(), {command, TAVORIN_PRODUCT_BUNDLE_PATH});
        return RunHost(mScratch, args);
    }

    SWavFile Render(std::vector<std::string> args, const std::string& file = "out.wav") const
    {
        args.insert(args.end(), {"--out", file, "--settle", std::to_string(kSettleSeconds)});
        const SHostRun run = Host("render", args);
        EXPECT_EQ(run.mExitCode, 0) << run.mStderr;
        return ReadWavFile(mScratch / file);
    }

    // The host-visible parameter whose name is `name`, or else the first
    // whose name holds it (ignoring case); empty when none.
    std::string ParameterNamed(const std::string& name) const
    {
        const auto parameters = ParseParameters(Host("info", {}).mStdout);
        for (const auto& p : parameters)
            if (p.mName == name)
                return p.mName;
        for (const auto& p : parameters)
            if (Lower(p.mName).find(Lower(name)) != std::string::npos)
                return p.mName;
        return std::string();
    }

    CScratchFolder mScratch;
};

TEST_F(ProductPlayback, ListsItsParametersWithinTheNormalisedRange)
{
    const SHostRun run = Host("info", {});
    ASSERT_EQ(run.mExitCode, 0) << run.mStderr;
    const auto parameters = ParseParameters(run.mStdout);
    ASSERT_FALSE(parameters.empty()) << run.mStdout;
    std::set<std::string> ids;
    for (const auto& p : parameters)
    {
        EXPECT_FALSE(p.mName.empty()) << "parameter " << p.mIndex;
        EXPECT_TRUE(ids.insert(p.mId).second) << "id " << p.mId << " twice";
        EXPECT_GE(p.mDefault, 0.0) << p.mName;
        EXPECT_LE(p.mDefault, 1.0) << p.mName;
        EXPECT_GE(p.mValue, 0.0) << p.mName;
        EXPECT_LE(p.mValue, 1.0) << p.mName;
    }
}

struct SPhraseNote
{
    int mNote;
    double mStart;
};

constexpr int kPhraseRate = 48000;
constexpr double kPhraseNoteLength = 0.4;
const std::vector<SPhraseNote>& Phrase()
{
    static const std::vector<SPhraseNote> phrase = {{45, 0.25}, {57, 0.75}, {64, 1.25},
                                                    {69, 1.75}, {76, 2.25}, {81, 2.75}};
    return phrase;
}
constexpr double kPhraseSeconds = 3.75;

// Each note of the phrase audible at its pitch (by its spectrum), no note
// much louder or softer than another, nothing before the first note.
void ExpectPhraseHeard(const std::vector<float>& mono)
{
    std::vector<double> levels;
    for (const SPhraseNote& n : Phrase())
    {
        SCOPED_TRACE("note " + std::to_string(n.mNote));
        // The steady part of the note: past the attack, before the release.
        const auto from = static_cast<size_t>((n.mStart + 0.08) * kPhraseRate);
        const size_t length = 16384; // 0.34 s
        ASSERT_LE(from + length, mono.size());
        const double level = Rms(mono, from, from + length);
        EXPECT_GT(level, kAudibleRms);
        levels.push_back(level);
        const double hz = DominantFrequency(mono, kPhraseRate, from, length);
        EXPECT_NEAR(hz, NoteHz(n.mNote), NoteHz(n.mNote) * 0.015);
    }
    const auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LT(*loudest / *quietest, 4.0);
    EXPECT_TRUE(FiniteAndBounded(mono, kOutputLimit));
    EXPECT_LT(Peak(mono, 0, 64), 1e-5f);
}

std::vector<float> MonoOf(const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> sum(left.size());
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = 0.5f * (left[i] + right[i]);
    return sum;
}

TEST_F(ProductPlayback, PhraseNotesSoundAtTheirPitchAndLevel)
{
    std::string list;
    for (const SPhraseNote& n : Phrase())
        list += (list.empty() ? "" : ",") + std::to_string(n.mNote) + ":" + std::to_string(n.mStart) + ":" +
                std::to_string(kPhraseNoteLength) + ":100";
    const SWavFile wav = Render({"--notes", list, "--duration", std::to_string(kPhraseSeconds), "--rate",
                                 std::to_string(kPhraseRate)});
    ASSERT_EQ(wav.mChannels, 2);
    std::vector<float> left(wav.mSamples[0].begin(), wav.mSamples[0].end());
    std::vector<float> right(wav.mSamples[1].begin(), wav.mSamples[1].end());
    ExpectPhraseHeard(MonoOf(left, right));
}

TEST_F(ProductPlayback, AutomatedMasterVolumeIsHeardWhereItChanges)
{
    const std::string volume = ParameterNamed("Master Volume");
    ASSERT_FALSE(volume.empty()) << "no master volume parameter";
    constexpr int kRate = 48000;
    constexpr int kBlock = 256;
    const SWavFile wav =
        Render({"--notes", "69:0:1.5:100", "--duration", "1.5", "--set", volume + "=1", "--automate",
                volume + "=0@0.75", "--rate", std::to_string(kRate), "--block", std::to_string(kBlock)});
    const auto& left = wav.mSamples[0];
    const size_t change = kRate * 3 / 4;
    const double before = Rms(left, change - kRate / 4, change - kBlock);
    const double justBefore = Rms(left, change - 3 * kBlock, change - kBlock);
    // Smoothing of the volume is allowed 50 ms.
    const double after = Rms(left, change + kBlock + kRate / 20, change + kRate / 2);
    EXPECT_GT(before, kAudibleRms);
    EXPECT_GT(justBefore, before * 0.5) << "the volume changed early";
    EXPECT_LT(after, before / 30.0) << "the volume change is not heard after its time";
}

// ---- in-process ----

std::vector<Vst::Event> HeldChord(int frames)
{
    std::vector<Vst::Event> events;
    for (const int pitch : {57, 64, 69})
    {
        events.push_back(NoteOn(pitch, 0.8f, 0));
        events.push_back(NoteOff(pitch, frames * 3 / 4));
    }
    return events;
}

TEST(ProductAutomation, EveryParameterAtRandomUnderAutomationStaysFiniteAndInRange)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(48000.0, 256));
    const std::vector<Vst::ParameterInfo> parameters = instance.Parameters();
    ASSERT_FALSE(parameters.empty());
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> offset(0, 255);
    for (int block = 0; block < 40; ++block)
    {
        std::vector<CVst3Instance::SParamPoint> points;
        for (const Vst::ParameterInfo& info : parameters)
            if ((info.flags & Vst::ParameterInfo::kIsReadOnly) == 0)
                points.push_back({info.id, offset(random), unit(random)});
        const SStereo out =
            instance.Render(256, 256, block % 10 == 0 ? HeldChord(2048) : std::vector<Vst::Event>{}, points);
        ASSERT_TRUE(FiniteAndBounded(out.mLeft, kOutputLimit)) << "block " << block;
        ASSERT_TRUE(FiniteAndBounded(out.mRight, kOutputLimit)) << "block " << block;
    }
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
    for (const Vst::ParameterInfo& info : parameters)
    {
        const double value = instance.Controller()->getParamNormalized(info.id);
        EXPECT_GE(value, 0.0) << info.id;
        EXPECT_LE(value, 1.0) << info.id;
    }
}

std::string TitleOf(const Vst::ParameterInfo& info)
{
    std::string title;
    for (const Vst::TChar* c = info.title; *c != 0 && c < info.title + 128; ++c)
        title += static_cast<char>(*c);
    return title;
}

// A host automating a value sends it to the processor in its blocks and to
// the edit controller with setParamNormalized, the controller's copies late
// and out of order. The global cutoff is one the fresh sound's first macro
// also drives: a late, older copy must not set it back from where the blocks
// put it, so the note after it plays as with no copies at all; a host that
// tells the controller alone still moves it. A state read applies what the
// controller was told before it; the host then reads the value that plays.
TEST(ProductAutomation, LateControllerCopiesOfAMacroDrivenValueDoNotSetItBack)
{
    constexpr int kBlock = 256;
    const auto cutoffOf = [](CVst3Instance& instance)
    {
        for (const Vst::ParameterInfo& info : instance.Parameters())
            if (TitleOf(info) == "Global Filter Cutoff")
                return info.id;
        ADD_FAILURE() << "no global cutoff";
        return Vst::ParamID{0};
    };
    const std::vector<double> ramp = {0.1, 0.2, 0.35, 0.5, 0.65, 0.8};
    // The blocks of the ramp (none: the controller alone is told its last
    // value), the controller's copies, then a note; its sound.
    const auto play = [&](bool blocks, const std::vector<double>& copies)
    {
        CVst3Instance instance;
        EXPECT_TRUE(instance.IsValid());
        EXPECT_TRUE(instance.Start(48000.0, kBlock, Vst::kOffline));
        const Vst::ParamID cutoff = cutoffOf(instance);
        instance.Render(kBlock * 4, kBlock, {});
        for (const double value : ramp)
            instance.Render(kBlock, kBlock, {},
                            blocks ? std::vector<CVst3Instance::SParamPoint>{{cutoff, kBlock / 2, value}}
                                   : std::vector<CVst3Instance::SParamPoint>{});
        for (const double copy : copies)
            instance.Controller()->setParamNormalized(cutoff, copy);
        EXPECT_FALSE(instance.GetState().empty());
        EXPECT_NEAR(instance.Controller()->getParamNormalized(cutoff), blocks ? ramp.back() : copies.back(),
                    1e-6)
            << "the host reads another cutoff than the one told last";
        instance.Render(kBlock * 4, kBlock, {});
        return instance.Render(kBlock * 40, kBlock, HeldChord(kBlock * 40)).mLeft;
    };
    // A host whose copies arrive in order.
    const std::vector<float> inOrder = play(true, ramp);
    const auto difference = [&](const std::vector<float>& out)
    {
        std::vector<float> apart(out.size());
        for (size_t i = 0; i < out.size() && i < inOrder.size(); ++i)
            apart[i] = out[i] - inOrder[i];
        return Rms(apart) / std::max(Rms(inOrder), 1e-9f);
    };
    ASSERT_GT(Rms(inOrder), kAudibleRms);
    {
        SCOPED_TRACE("the ramp's first value, told to the controller alone");
        ASSERT_GT(difference(play(false, {ramp.front()})), 0.05)
            << "the cutoff's first value and its last sound alike";
    }
    const struct
    {
        const char* what;
        bool blocks;
        std::vector<double> copies;
    } hosts[] = {
        {"the last copy first, older ones after it", true, {0.8, 0.35, 0.1}},
        {"no copy of the last value", true, {0.35, 0.65, 0.2}},
        {"the controller told the last value alone", false, {0.8}},
    };
    for (const auto& host : hosts)
    {
        SCOPED_TRACE(host.what);
        EXPECT_LT(difference(play(host.blocks, host.copies)), 1e-3);
    }
}

// A host's saved project: a state taken from one instance and restored into
// a new one plays the same notes to the same bits, with the arpeggiator's
// random pattern, random sample starts and random LFO rates switched on.
// The state's end resets the engine in both, so the records an engine
// module derives from others are derived again (restored as saved, they
// silenced the instrument).
TEST(ProductState, RestoredStateRendersTheSameBitsInANewInstance)
{
    constexpr double kRate = 48000.0;
    CVst3Instance original;
    ASSERT_TRUE(original.IsValid());
    ASSERT_TRUE(original.Start(kRate, 256, Vst::kOffline));
    std::vector<CVst3Instance::SParamPoint> edits;
    for (const Vst::ParameterInfo& info : original.Parameters())
    {
        const std::string title = TitleOf(info);
        // The arpeggiator on with its random pattern; each note starting
        // at a random point of the sample, with a randomly spread LFO rate
        // on the amplifier.
        if (title == "Arp On/Off" || title == "Arp Pattern" || title == "Zone 1 Sample Phase Retrig Mode" ||
            title == "Zone 1 LFO Variation")
            edits.push_back({info.id, 0, 1.0});
        else if (title == "Zone 1 LFO to Amp (Unlinked)")
            edits.push_back({info.id, 0, 0.8});
        else if (title == "Master Tune")
            edits.push_back({info.id, 0, 0.55});
    }
    ASSERT_EQ(edits.size(), 6u) << "a parameter of the random sources or the tuning is missing";
    // Whole engine blocks, so both instances meet the phrase at the same
    // place of an engine block.
    original.Render(960, 240, {}, edits);
    const std::vector<char> state = original.GetState();
    ASSERT_FALSE(state.empty());
    ASSERT_EQ(original.SetState(state), kResultOk);

    CVst3Instance restored;
    ASSERT_TRUE(restored.IsValid());
    ASSERT_TRUE(restored.Start(kRate, 256, Vst::kOffline));
    ASSERT_EQ(restored.SetState(state), kResultOk);

    std::vector<Vst::Event> chord;
    for (const int pitch : {57, 60, 64, 69})
    {
        chord.push_back(NoteOn(pitch, 0.8f, 0));
        chord.push_back(NoteOff(pitch, 2 * 48000));
    }
    const SStereo a = original.Render(3 * 48000, 256, chord);
    const SStereo b = restored.Render(3 * 48000, 256, chord);
    EXPECT_GT(Rms(a.mLeft), kAudibleRms) << "the arpeggio is silent";
    EXPECT_TRUE(a.mLeft == b.mLeft) << "left channels differ";
    EXPECT_TRUE(a.mRight == b.mRight) << "right channels differ";
    EXPECT_TRUE(original.AllProcessCallsSucceeded() && restored.AllProcessCallsSucceeded());
}

// A host's second instance loads the first one's state: every value the
// host reads of it, the ones the engine sets itself (a zone's voice chain,
// its sample's root, the effects' mix) included, is the first one's as soon
// as the state is set, before the second one has played.
TEST(ProductState, AnInstanceThatLoadsAnothersStateShowsItsEveryValue)
{
    CVst3Instance original;
    ASSERT_TRUE(original.IsValid());
    ASSERT_TRUE(original.Start(48000.0, 256, Vst::kOffline));
    std::vector<CVst3Instance::SParamPoint> edits;
    for (const Vst::ParameterInfo& info : original.Parameters())
    {
        const std::string title = TitleOf(info);
        if (title == "Zone 1 Root Key" || title == "Global Amp Env Release" || title == "FX1 Dry/Wet")
            edits.push_back({info.id, 0, 0.6});
    }
    ASSERT_EQ(edits.size(), 3u);
    original.Render(2400, 240, {}, edits);
    // The engine's read-backs reach the plug-in's values on its timer.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    original.Render(2400, 240, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<char> state = original.GetState();
    ASSERT_FALSE(state.empty());

    CVst3Instance restored;
    ASSERT_TRUE(restored.IsValid());
    ASSERT_TRUE(restored.Start(48000.0, 256, Vst::kOffline));
    ASSERT_EQ(restored.SetState(state), kResultOk);
    std::vector<std::string> faults;
    for (const Vst::ParameterInfo& info : original.Parameters())
    {
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            continue;
        const double a = original.Controller()->getParamNormalized(info.id);
        const double b = restored.Controller()->getParamNormalized(info.id);
        if (std::fabs(a - b) > 1e-6)
            faults.push_back(TitleOf(info) + ": " + std::to_string(a) + " in the first, " +
                             std::to_string(b) + " in the second");
    }
    std::string listed;
    for (size_t i = 0; i < faults.size() && i < 20; ++i)
        listed += "\n  " + faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " values differ" << listed;
}

// The same sound saves the same bytes: a fresh instance before and after it
// played a note (values the engine sets itself were saved before its first
// read-back as the contents' defaults, after it as the engine's), and a new
// instance that took that state, before and after it played; an edited
// instance likewise.
TEST(ProductState, TheSameSoundSavesTheSameBytes)
{
    const auto differsAt = [](const std::vector<char>& a, const std::vector<char>& b)
    {
        const auto pair = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        const auto at = static_cast<std::size_t>(pair.first - a.begin());
        const std::size_t from = at < 60 ? 0 : at - 60;
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
               ", first difference at " + std::to_string(at) + ": \"" +
               std::string(a.begin() + static_cast<std::ptrdiff_t>(from),
                           a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), at + 40))) +
               "\"";
    };
    for (const bool edited : {false, true})
    {
        SCOPED_TRACE(edited ? "edited" : "as created");
        CVst3Instance original;
        ASSERT_TRUE(original.IsValid());
        ASSERT_TRUE(original.Start(48000.0, 256));
        // Edited as a host edits: the controller told, the value sent in
        // the next block, played until the engine has read back what it
        // derives from them.
        if (edited)
        {
            std::vector<CVst3Instance::SParamPoint> edits;
            for (const Vst::ParameterInfo& info : original.Parameters())
            {
                const std::string title = TitleOf(info);
                if (title == "Zone 1 Filter Cutoff Offset" || title == "FX1 Dry/Wet" ||
                    title == "Master Tune")
                {
                    original.Controller()->setParamNormalized(info.id, 0.3);
                    edits.push_back({info.id, 0, 0.3});
                }
            }
            ASSERT_EQ(edits.size(), 3u);
            original.Render(9600, 256, {}, edits);
        }
        const std::vector<char> saved = original.GetState();
        ASSERT_FALSE(saved.empty());
        EXPECT_TRUE(original.GetState() == saved) << "saved twice: " << differsAt(saved, original.GetState());
        original.Render(9600, 256, {NoteOn(60, 0.8f, 0), NoteOff(60, 4800)});
        const std::vector<char> played = original.GetState();
        EXPECT_TRUE(played == saved) << "after a note: " << differsAt(saved, played);

        CVst3Instance restored;
        ASSERT_TRUE(restored.IsValid());
        ASSERT_TRUE(restored.Start(48000.0, 256));
        ASSERT_EQ(restored.SetState(saved), kResultOk);
        const std::vector<char> taken = restored.GetState();
        EXPECT_TRUE(taken == saved) << "restored: " << differsAt(saved, taken);
        restored.Render(9600, 256, {NoteOn(60, 0.8f, 0), NoteOff(60, 4800)});
        const std::vector<char> replayed = restored.GetState();
        EXPECT_TRUE(replayed == saved) << "restored, after a note: " << differsAt(saved, replayed);
    }
}

// A state that holds an effect slot's type and controls of that type off
// their start values: a new instance that takes it keeps those controls,
// whatever order the state lists them in (a control's name can come before
// its slot's type's), and so does the instance that saved it, also when it
// takes the state back over slots of other types.
TEST(ProductState, ASlotsControlsInAStateOutliveItsEffectType)
{
    struct Edit
    {
        const char* title;
        double value;
    };
    const Edit edits[] = {
        {"FX1 Effect Type", 1.0 / 11.0}, {"FX1 Plate Reverb Predelay", 0.7}, {"FX2 Effect Type", 2.0 / 11.0},
        {"FX2 Delay Feedback", 0.35},    {"FX3 Effect Type", 3.0 / 11.0},    {"FX3 Chorus Depth", 0.8},
    };
    CVst3Instance original;
    ASSERT_TRUE(original.IsValid());
    ASSERT_TRUE(original.Start(48000.0, 256));
    std::vector<std::pair<Vst::ParamID, double>> wanted;
    std::vector<CVst3Instance::SParamPoint> points;
    for (const Edit& edit : edits)
        for (const Vst::ParameterInfo& info : original.Parameters())
            if (TitleOf(info) == edit.title)
            {
                original.Controller()->setParamNormalized(info.id, edit.value);
                points.push_back({info.id, 0, edit.value});
                wanted.emplace_back(info.id, edit.value);
            }
    ASSERT_EQ(wanted.size(), std::size(edits)) << "a parameter of the effect slots is missing";
    original.Render(9600, 256, {}, points);
    const std::vector<char> state = original.GetState();

    CVst3Instance restored;
    ASSERT_TRUE(restored.IsValid());
    ASSERT_TRUE(restored.Start(48000.0, 256));
    ASSERT_EQ(restored.SetState(state), kResultOk);
    restored.Render(9600, 256, {NoteOn(60, 0.8f, 0)});
    for (std::size_t k = 0; k < wanted.size(); ++k)
    {
        EXPECT_NEAR(original.Controller()->getParamNormalized(wanted[k].first), wanted[k].second, 1e-6)
            << edits[k].title << " in the instance that saved it";
        EXPECT_NEAR(restored.Controller()->getParamNormalized(wanted[k].first), wanted[k].second, 1e-6)
            << edits[k].title << " in the instance that took the state";
    }

    // The instance that saved it, its slots set to other types since, takes
    // the state back.
    std::vector<CVst3Instance::SParamPoint> others;
    for (std::size_t k = 0; k < wanted.size(); k += 2)
    {
        original.Controller()->setParamNormalized(wanted[k].first, 6.0 / 11.0);
        others.push_back({wanted[k].first, 0, 6.0 / 11.0});
    }
    original.Render(9600, 256, {}, others);
    ASSERT_EQ(original.SetState(state), kResultOk);
    original.Render(9600, 256, {NoteOn(60, 0.8f, 0)});
    for (std::size_t k = 0; k < wanted.size(); ++k)
        EXPECT_NEAR(original.Controller()->getParamNormalized(wanted[k].first), wanted[k].second, 1e-6)
            << edits[k].title << " in the instance that took its own state back over other types";
}

// An offline render plays its first note even when it starts at once: the
// plug-in waits for the engine's sample instead of playing ahead of it.
TEST(ProductOffline, FirstNoteOfAnOfflineRenderSounds)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(48000.0, 512, Vst::kOffline));
    const SStereo out = instance.Render(48000 / 4, 512, {NoteOn(69, 0.8f, 0)});
    const float latency = static_cast<float>(instance.Processor()->getLatencySamples());
    EXPECT_GT(Rms(out.mLeft, static_cast<size_t>(latency), static_cast<size_t>(latency) + 2400), kAudibleRms)
        << "the first 50 ms of the note are silent";
}

// Instances a host creates together and renders offline at once, block by
// block in turn as a host's export does, each play the phrase as an
// instance rendered alone plays it, to the bit, from their first block:
// none plays ahead of its own instrument's loading, however many load
// beside it.
TEST(ProductOffline, InstancesCreatedTogetherAllPlayFromTheFirstBlock)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr int kFrames = 48000;
    const std::vector<Vst::Event> phrase = {NoteOn(69, 0.8f, 0), NoteOff(69, 12000), NoteOn(64, 0.8f, 24000),
                                            NoteOff(64, 36000)};
    const auto renderTogether = [&](int count)
    {
        std::vector<std::unique_ptr<CVst3Instance>> instances;
        for (int i = 0; i < count; ++i)
        {
            instances.push_back(std::make_unique<CVst3Instance>());
            EXPECT_TRUE(instances.back()->IsValid());
        }
        for (auto& instance : instances)
            EXPECT_TRUE(instance->Start(kRate, kBlock, Vst::kOffline));
        std::vector<SStereo> outs(static_cast<size_t>(count));
        for (int start = 0; start < kFrames; start += kBlock)
        {
            std::vector<Vst::Event> events;
            for (Vst::Event e : phrase)
                if (e.sampleOffset >= start && e.sampleOffset < start + kBlock)
                {
                    e.sampleOffset -= start;
                    events.push_back(e);
                }
            for (size_t i = 0; i < instances.size(); ++i)
            {
                const SStereo block = instances[i]->Render(kBlock, kBlock, events);
                outs[i].mLeft.insert(outs[i].mLeft.end(), block.mLeft.begin(), block.mLeft.end());
                outs[i].mRight.insert(outs[i].mRight.end(), block.mRight.begin(), block.mRight.end());
            }
        }
        return outs;
    };
    const SStereo alone = renderTogether(1).at(0);
    ASSERT_GT(Rms(alone.mLeft, 0, 12000), kAudibleRms) << "an instance alone plays nothing";
    for (const int count : {4, 16})
    {
        const std::vector<SStereo> outs = renderTogether(count);
        for (size_t i = 0; i < outs.size(); ++i)
        {
            SCOPED_TRACE("instance " + std::to_string(i + 1) + " of " + std::to_string(count));
            EXPECT_GT(Rms(outs[i].mLeft, 0, 12000), kAudibleRms) << "the first note is silent";
            EXPECT_GT(Rms(outs[i].mLeft, 24000, 36000), kAudibleRms) << "the second note is silent";
            EXPECT_TRUE(outs[i].mLeft == alone.mLeft && outs[i].mRight == alone.mRight)
                << "plays otherwise than an instance alone";
        }
    }
}

// The VST2 entry plays the phrase as the VST3 entry does: a host that
// opens the effect, switches it on and sends MIDI hears every note at its
// pitch from the first one on.
TEST(ProductVst2, PhraseNotesSoundAtTheirPitchAndLevel)
{
    CVst2Effect effect;
    ASSERT_TRUE(effect.IsValid());
    effect.Start(static_cast<float>(kPhraseRate), 512);
    std::vector<CVst2Effect::SNote> notes;
    for (const SPhraseNote& n : Phrase())
        notes.push_back({static_cast<int>(n.mStart * kPhraseRate), n.mNote, 100,
                         static_cast<int>(kPhraseNoteLength * kPhraseRate)});
    const SStereo out = effect.Render(static_cast<int>(kPhraseSeconds * kPhraseRate), 512, notes);
    ExpectPhraseHeard(MonoOf(out.mLeft, out.mRight));
}

TEST(ProductVst2, ChunkIsTheHostStateAndRestoresIntoASecondEffect)
{
    CVst2Effect first;
    ASSERT_TRUE(first.IsValid());
    ASSERT_GT(first.Effect()->numParams, 0);
    ASSERT_NE(first.Effect()->flags & effFlagsProgramChunks, 0);
    for (int i = 0; i < std::min(4, first.Effect()->numParams); ++i)
        first.Effect()->setParameter(first.Effect(), i, 0.3f + 0.1f * static_cast<float>(i));
    first.Start(48000.0f, 512);
    first.Render(512, 512, {});
    const std::vector<char> bank = first.GetChunk(false);
    const std::vector<char> program = first.GetChunk(true);
    ASSERT_FALSE(bank.empty());
    EXPECT_EQ(bank, program) << "bank and program carry the same archive";

    CVst2Effect second;
    ASSERT_TRUE(second.IsValid());
    EXPECT_TRUE(second.SetChunk(bank, false));
    EXPECT_EQ(second.GetChunk(false), bank);
    for (int i = 0; i < std::min(4, first.Effect()->numParams); ++i)
        EXPECT_NEAR(second.Effect()->getParameter(second.Effect(), i),
                    first.Effect()->getParameter(first.Effect(), i), 1e-6f)
            << i;

    // Refused bytes keep what the effect holds.
    const std::vector<char> garbage(300, 'x');
    EXPECT_FALSE(second.SetChunk(garbage, true));
    EXPECT_EQ(second.GetChunk(true), bank);

    // The VST3 entry reads the same archive.
    CVst3Instance vst3;
    ASSERT_TRUE(vst3.IsValid());
    EXPECT_EQ(vst3.SetState(bank), kResultOk);
    EXPECT_EQ(vst3.GetState(), bank);
}

} // namespace
