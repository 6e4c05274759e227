// ctest-labels: tsan
// Fixed renders of the whole engine compared with their stored output: every
// zone playing (its filter, amplifier, envelopes, LFO and DAC stage), chords
// with releases, filter sweeps under automation, LFO routes on, off and
// arriving while notes sound, both DAC modes and the machine's own raw sample
// files, at 44.1, 48 and 96 kHz. The stored file keeps, per render, a hash of
// every output sample's bits and 256 sample points per channel.
//
// Renders marked exact must reproduce every bit; the others must stay within
// 1e-6 of the render's peak at every stored point and in their energy.
// To accept a deliberate change of sound, rerun with TAVORIN_UPDATE_GOLDEN=1
// and review the diff.
#include "dsplib/framework/RandomGenerator.h"
#include "engine/processor/DsplibProcessor.h"
#include "engine/processor/ProcessorBlockInputs.h"
#include "engine/processor/SynthOwnParameters.h"
#include "engine/processor/Zam.h"
#include "engine/processor/ZamProcessorFactory.h"
#include "engine/voices/KeyboardZoneTables.h"
#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/support/TempRoot.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Velkaro::Processor;
namespace Tables = Velkaro::Processor::KeyboardZoneTables;
namespace Own = Velkaro::Processor::SynthOwnParameters;
using RenderProcessor = DsplibProcessor<Zam>;

// Both the source of the comparison and the target of an update run, which rewrites it in place.
const std::filesystem::path kReferenceFile =
    std::filesystem::path(TAVORIN_TEST_DATA_DIR) / "processor" / "golden" / "ReferenceRenders.txt";
// The stored point lists have this length, so a new value makes the size check fail until the file
// is written again.
constexpr uint32_t kStoredPoints = 256;

// Only the exact value "1" counts. An unset variable, an empty one or "true" leaves the test in
// comparing mode.
bool UpdateRequested()
{
    const char* value = std::getenv("TAVORIN_UPDATE_GOLDEN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// Zone-local indices of the zone's own voice parameters and of one matrix
// cell.
namespace RenderLocal
{
// These literals have to follow the zone's own parameter order. If that order moves, the script
// would quietly set other parameters and the renders would change.
constexpr uint32_t kFilterFreq = 0;
constexpr uint32_t kFilterRes = 1;
constexpr uint32_t kFilterEnvS = 4;
constexpr uint32_t kVcaEnvS = 8;
constexpr uint32_t kVcaEnvR = 9;
constexpr uint32_t kLfoRate = 10;
constexpr uint32_t kLfoVcaAmt = 13;
constexpr uint32_t kVibrato = 15;
constexpr uint32_t kFilterEnvAmt = 16;
constexpr uint32_t kLfoFilterAmt = 18;
constexpr uint32_t kVcaAmp = 101;
constexpr uint32_t kVcaPan = 102;
constexpr uint32_t kMatrixCell = 279; // first audio destination, first control source
} // namespace RenderLocal

// Decides two things in Configure: the DAC mode that each zone gets, and whether it loads the WAV
// loop or the raw file.
enum class Dac
{
    Modelled, // every zone through the machine's DAC stage
    Plain,    // every zone plain
    Mixed,    // odd zones modelled, even zones plain
    Raw,      // every zone plays a raw file of the machine, whatever its DAC mode
};

struct RenderCase
{
    // Key of the render in the stored file. It must be unique and free of spaces, because the
    // reader splits lines at whitespace, and renaming a case cuts it off from its stored output.
    const char* name;
    float rate;
    uint32_t zones;
    Dac dac;
    bool lfoRoutes;
    bool sweep;
    float resonance; // normalised
    bool exact;
    // Has a default so that rows without late routes can leave it out.
    bool routesLater = false; // the LFO routes (lfoRoutes off) arrive while the first notes sound
};

const RenderCase kRenderCases[] = {
    {"eight_zones_modelled_48k_lfo_off", 48000.0f, 8, Dac::Modelled, false, false, 0.4f, true},
    {"eight_zones_modelled_48k_lfo_on_sweep", 48000.0f, 8, Dac::Modelled, true, true, 0.5f, true},
    {"eight_zones_plain_48k_sweep", 48000.0f, 8, Dac::Plain, false, true, 0.6f, true},
    {"eight_zones_mixed_44k_lfo_on_sweep", 44100.0f, 8, Dac::Mixed, true, true, 0.7f, true},
    {"eight_zones_mixed_96k_lfo_on_sweep", 96000.0f, 8, Dac::Mixed, true, true, 0.5f, true},
    {"eight_zones_mixed_96k_lfo_off", 96000.0f, 8, Dac::Mixed, false, false, 0.3f, true},
    {"one_zone_modelled_48k_resonant_sweep", 48000.0f, 1, Dac::Modelled, true, true, 0.95f, true},
    {"three_zones_plain_44k_lfo_on", 44100.0f, 3, Dac::Plain, true, false, 0.2f, true},
    {"eight_zones_raw_48k_lfo_on_sweep", 48000.0f, 8, Dac::Raw, true, true, 0.6f, true},
    {"two_zones_raw_96k_lfo_off", 96000.0f, 2, Dac::Raw, false, false, 0.4f, true},
    {"eight_zones_modelled_48k_lfo_routed_later", 48000.0f, 8, Dac::Modelled, false, false, 0.5f, true, true},
    {"two_zones_plain_96k_lfo_routed_later_sweep", 96000.0f, 2, Dac::Plain, false, true, 0.6f, true, true},
};

// A one-second loop of a bright tone (eight harmonics of 220.5 Hz, a whole
// number of periods) written once per test program.
const std::string& RenderSamplePath()
{
    // The initialiser of a local static runs once, so later calls return the same path without
    // writing the file again.
    static const std::string path = []
    {
        const std::filesystem::path root = Velkaro::Testing::ProgramTempRoot("tavorin-renders");
        const std::string file = (root / "bright.wav").string();
        voices_test::WriteBrightToneLoop(file, 0.4);
        return file;
    }();
    return path;
}

// One second of a 440 Hz tone in the machine's own byte format.
const std::string& RenderRawSamplePath()
{
    static const std::string path = []
    {
        const std::filesystem::path root = Velkaro::Testing::ProgramTempRoot("tavorin-renders");
        const std::string file = (root / "tone.joxwav").string();
        voices_test::WriteBytes(file, voices_test::RawFile(27778, voices_test::TonePayload(27778)));
        return file;
    }();
    return path;
}

struct ProcessorDeleter
{
    void operator()(IProcessor* processor) const { delete processor; }
};

// Both channels grow block by block in step and always have the same length.
struct Rendered
{
    std::vector<float> left;
    std::vector<float> right;
};

// One engine instance playing one case from start to end. The constructor prepares the engine and
// its buffers, Run does the rest, and the object is meant for a single Run because the engine's
// state and song position carry on from there.
class FixedRender
{
public:
    // The processor is created in the initialiser list through a helper that first fixes the
    // random seed, so no part of the engine is built before the seed is in place.
    explicit FixedRender(const RenderCase& c) : mCase(c), mProcessor(MakeSeededProcessor())
    {
        mEngine = static_cast<RenderProcessor*>(mProcessor.get());
        mEngine->Init(nullptr);
        const ProcessSetup setup{c.rate};
        mEngine->SetUp(&setup);
        // The block size depends on the sample rate, so it is asked for after the rate is known
        // and then sizes both output buffers.
        mFrames = mEngine->GetBlockSize(c.rate);
        mLeft.assign(mFrames, 0.0f);
        mRight.assign(mFrames, 0.0f);
    }

    // Loads every zone, waits for the samples and renders the script.
    bool Run(Rendered& out)
    {
        // The order matters: the paths have to be handed over before there is a load to wait for,
        // and notes played before the samples arrive would be missing from the render.
        Configure();
        if (!WaitForSamples())
            return false;
        Script(out);
        return true;
    }

    // The override belongs to the generator class and not to this engine, so it would otherwise
    // stay in force for whatever runs next in the program.
    ~FixedRender() { Velkaro::dsp::RandomGenerator::SetClockSeedOverride(0); }
    uint32_t WaitBlocks() const { return mWaitBlocks; }

private:
    // Every clock-seeded random source (the LFOs' random shapes, the sample
    // player's random start) takes the same seed in every run.
    static IProcessor* MakeSeededProcessor()
    {
        Velkaro::dsp::RandomGenerator::SetClockSeedOverride(0x5EED1234u);
        return CreateZamProcessor();
    }

    // Normalised position of a step among `count` steps, with the last one at 1. Step 57 of 128
    // gives 57 / 127, about 0.449. The count has to be at least 2, or the division is by zero.
    static float StepOf(uint32_t step, uint32_t count)
    {
        return static_cast<float>(step) / static_cast<float>(count - 1);
    }

    // Only queues the value. The engine sees it with the next Block.
    void Set(uint32_t index, float value) { mChanges.emplace_back(index, value); }

    void Configure()
    {
        Set(Zam::kMemberParameterCount + Own::kMasterVolume, 1.0f);
        // Zones count from 1 in the flat parameter indices, while GetZone in WaitForSamples counts
        // from 0.
        for (uint32_t zone = 1; zone <= mCase.zones; ++zone)
        {
            // An own record goes through OwnIndex first to become a zone-local index. The second
            // lambda takes an index that is already local.
            const auto own = [&](uint32_t record)
            { return Tables::ZoneFlatIndex(zone, KeyboardZone::OwnIndex(record)); };
            const auto local = [&](uint32_t index) { return Tables::ZoneFlatIndex(zone, index); };
            // Opens the upper ends of the key and velocity ranges, so the script's notes up to 76
            // and velocities up to 100 fall inside every zone.
            Set(own(Tables::kHighNote), 1.0f);
            Set(own(Tables::kHighVel), 1.0f);
            Set(own(Tables::kRootNote), StepOf(57, 128));
            Set(own(Tables::kLoop), 1.0f);
            Set(own(Tables::kPolyphony), 1.0f);
            // With eight zones, Mixed models zones 1, 3, 5 and 7. For Raw this is false, so those
            // zones carry the plain setting.
            const bool modelled = mCase.dac == Dac::Modelled || (mCase.dac == Dac::Mixed && zone % 2 == 1);
            Set(own(Tables::kDACMode), modelled ? 0.0f : 1.0f);
            // A different cutoff per zone, from 0.5 in zone 1 to 0.85 in zone 8, keeps the zones
            // from sounding alike.
            Set(local(RenderLocal::kFilterFreq), 0.45f + 0.05f * static_cast<float>(zone));
            Set(local(RenderLocal::kFilterRes), mCase.resonance);
            Set(local(RenderLocal::kFilterEnvS), 0.5f);
            Set(local(RenderLocal::kFilterEnvAmt), 0.8f);
            Set(local(RenderLocal::kVcaEnvS), 1.0f);
            Set(local(RenderLocal::kVcaEnvR), 0.2f);
            Set(local(RenderLocal::kVcaAmp), 0.55f);
            // Spreads the zones from 1/9 to 8/9 without touching either end, so a fault in one
            // zone or channel shows in the stored points.
            Set(local(RenderLocal::kVcaPan), static_cast<float>(zone) / 9.0f);
            if (mCase.lfoRoutes)
                RouteLfo(zone);
            const std::string& path = mCase.dac == Dac::Raw ? RenderRawSamplePath() : RenderSamplePath();
            // The size is passed by address, so it needs a variable of its own. It counts the
            // characters without the terminating null.
            uint32_t size = static_cast<uint32_t>(path.size());
            // Goes straight to the engine, unlike the values above, which are still queued until
            // the Block at the end.
            mEngine->SetParameterData(Tables::ZoneSamplePathDataIndex(zone), path.data(), &size);
        }
        // One block carries the queued values into the engine before the wait begins.
        Block();
    }

    // Called from Configure, or in the middle of the script when the routes arrive late. Both ways
    // set the same values, with a rate from 0.37 in zone 1 to 0.86 in zone 8.
    void RouteLfo(uint32_t zone)
    {
        const auto local = [&](uint32_t index) { return Tables::ZoneFlatIndex(zone, index); };
        Set(local(RenderLocal::kLfoRate), 0.3f + 0.07f * static_cast<float>(zone));
        Set(local(RenderLocal::kLfoFilterAmt), 0.5f);
        Set(local(RenderLocal::kVibrato), 0.2f);
        Set(local(RenderLocal::kLfoVcaAmt), 0.3f);
        Set(local(RenderLocal::kMatrixCell), 0.8f);
    }

    // The samples arrive from the loader threads; a block only runs once
    // every load in flight has finished, so the number of blocks before the
    // script (and the state they leave) is the same in every run.
    bool WaitForSamples()
    {
        // Bounds the wait so that a sample that never loads ends in a failed test rather than a
        // hang.
        const auto deadline = std::chrono::steady_clock::now() + Velkaro::Testing::kWaitBound;
        while (std::chrono::steady_clock::now() < deadline)
        {
            bool loading = false;
            for (uint32_t zone = 0; zone < mCase.zones; ++zone)
            {
                KeyboardZone& z = mEngine->GetSynth().GetZone(zone);
                // All three managers are asked, since one that is still loading is enough to hold
                // back the next block.
                loading = loading || z.GetPlainManager().IsLoading() || z.GetEmulatedManager().IsLoading() ||
                          z.GetRawManager().IsLoading();
            }
            if (loading)
            {
                // Sleeping runs no block, so a slow machine waits longer but leaves the engine in
                // the same state.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            // Gives the zones a block in which to take up what has been loaded, and then each one
            // is asked whether it still has nothing to play.
            Block();
            ++mWaitBlocks;
            bool all = true;
            for (uint32_t zone = 0; zone < mCase.zones; ++zone)
                all = all && !mEngine->GetSynth().GetZone(zone).IsSilent();
            if (all)
                return true;
        }
        // Reached only when the time runs out.
        return false;
    }

    // 0.3 s: a four-note chord, two more notes at 0.1 s, every note
    // released at 0.2 s; with `sweep` every zone's cutoff moves each block.
    void Script(Rendered& out)
    {
        // Rounded up to whole blocks. With 44-frame blocks at 44.1 kHz, 13230 / 44 gives 301
        // blocks, the second chord enters at block 100 and the release comes at block 200.
        const auto blocks = static_cast<uint32_t>(std::ceil(0.3 * mCase.rate / mFrames));
        const uint32_t second = blocks / 3;
        const uint32_t release = 2 * blocks / 3;
        const uint8_t chord[] = {45, 52, 57, 64};
        const uint8_t more[] = {69, 76};
        for (uint32_t b = 0; b < blocks; ++b)
        {
            if (b == 0)
                for (const uint8_t note : chord)
                    mEvents.push_back(MakeMidiPacket(0x90, note, 100));
            if (b == second)
                for (const uint8_t note : more)
                    mEvents.push_back(MakeMidiPacket(0x90, note, 80));
            // Halfway to the second chord, about 0.05 s in, so the first four notes already sound
            // when the routes appear.
            if (mCase.routesLater && b == second / 2)
                for (uint32_t zone = 1; zone <= mCase.zones; ++zone)
                    RouteLfo(zone);
            if (b == release)
            {
                for (const uint8_t note : chord)
                    mEvents.push_back(MakeMidiPacket(0x80, note, 0));
                for (const uint8_t note : more)
                    mEvents.push_back(MakeMidiPacket(0x80, note, 0));
            }
            if (mCase.sweep)
            {
                // Runs from 0 to just under 1 over the render. The absolute sine keeps the cutoff
                // between 0.3 and 0.9, and the 0.4 per zone shifts the zones against each other.
                const float t = static_cast<float>(b) / static_cast<float>(blocks);
                for (uint32_t zone = 1; zone <= mCase.zones; ++zone)
                    Set(Tables::ZoneFlatIndex(zone, RenderLocal::kFilterFreq),
                        0.3f + 0.6f * std::fabs(std::sin(3.0f * t + 0.4f * static_cast<float>(zone))));
            }
            // Everything queued above for this step reaches the engine in this block, so events
            // and automation change on block boundaries.
            Block();
            out.left.insert(out.left.end(), mLeft.begin(), mLeft.end());
            out.right.insert(out.right.end(), mRight.begin(), mRight.end());
        }
    }

    void Block()
    {
        // The queued changes and events are handed over before Process, so they take effect in the
        // block about to be rendered.
        FeedBlockInputs(*mEngine, mChanges, mEvents);
        float* outputs[2] = {mLeft.data(), mRight.data()};
        // Zeroed first, so the counts and pointers not set below are zero and null.
        VelkaroProcessData data{};
        data.mOutputs = outputs;
        data.mOutputChannelCount = 2;
        data.mFrameCount = mFrames;
        data.mSampleRate = mCase.rate;
        data.mTempo = 120.0f;
        data.mPlaying = 1;
        // The position at the start of the block, since the counter only moves on after Process.
        // It is summed as a double to keep rounding small over many blocks.
        data.mSongPosition = static_cast<float>(mQuarters);
        mEngine->Process(&data);
        // 120 beats per minute is 2 quarters per second: 480 frames at 48 kHz last 0.01 s and
        // advance it by 0.02. Blocks run while waiting count too, which is one reason their number
        // must not vary.
        mQuarters += static_cast<double>(mFrames) / mCase.rate * 2.0;
    }

    RenderCase mCase;
    // Owns the engine. mEngine is the same object under its concrete type and must not be deleted.
    std::unique_ptr<IProcessor, ProcessorDeleter> mProcessor;
    RenderProcessor* mEngine = nullptr;
    uint32_t mFrames = 0;
    double mQuarters = 0.0;
    uint32_t mWaitBlocks = 0;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    QueuedParameterChanges mChanges;
    QueuedMidiEvents mEvents;
};

// An FNV-1a style hash over the left channel and then the right, xoring in a byte and then
// multiplying. The product wraps at 64 bits, which is well defined for unsigned types.
uint64_t HashBits(const Rendered& r)
{
    uint64_t hash = 14695981039346656037ull;
    for (const std::vector<float>* channel : {&r.left, &r.right})
        for (const float value : *channel)
        {
            uint32_t bits = 0;
            // Works on the bit pattern, not the value, so 0.0 and -0.0 hash differently although
            // they compare equal.
            std::memcpy(&bits, &value, sizeof bits);
            for (int i = 0; i < 4; ++i)
            {
                // Takes the lowest byte first by shifting, which gives the same hash whatever the
                // machine's byte order.
                hash ^= (bits >> (8 * i)) & 0xFFu;
                hash *= 1099511628211ull;
            }
        }
    return hash;
}

// What the file keeps of one render.
struct Stored
{
    std::size_t frames = 0;
    uint64_t hash = 0;
    double peak = 0.0;
    double energy = 0.0;
    // The three lists run in parallel: entry p of each belongs to the same stored point.
    std::vector<std::size_t> at;
    std::vector<float> left;
    std::vector<float> right;
};

Stored Summarise(const Rendered& r)
{
    Stored s;
    s.frames = r.left.size();
    s.hash = HashBits(r);
    for (std::size_t i = 0; i < s.frames; ++i)
    {
        s.peak = std::max(
            {s.peak, std::fabs(static_cast<double>(r.left[i])), std::fabs(static_cast<double>(r.right[i]))});
        // Sums over every frame, so it also notices changes between the stored points.
        s.energy += static_cast<double>(r.left[i]) * r.left[i] + static_cast<double>(r.right[i]) * r.right[i];
    }
    // The check on the frame count skips empty renders, for which `frames - 1` below would wrap
    // around.
    for (uint32_t p = 0; p < kStoredPoints && s.frames > 0; ++p)
    {
        // Spread over the render, off the block grid.
        const std::size_t i = (static_cast<std::size_t>(p) * s.frames) / kStoredPoints + (p * 7) % 61;
        // The added offset of up to 60 frames can pass the end of a short render. In one of 13244
        // frames, point 10 lands on 517 + 9 = 526 and no clamping is needed.
        const std::size_t index = i < s.frames ? i : s.frames - 1;
        s.at.push_back(index);
        s.left.push_back(r.left[index]);
        s.right.push_back(r.right[index]);
    }
    return s;
}

// Rebuilds the stored renders from their header lines and the point lines that follow each. A file
// that cannot be opened yields an empty map, which lets an update run create the first one.
std::map<std::string, Stored> ReadReference()
{
    std::map<std::string, Stored> out;
    std::ifstream in(kReferenceFile);
    std::string line;
    // Stays valid while more renders are added, because inserting into a std::map does not move
    // its elements.
    Stored* current = nullptr;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "render")
        {
            std::string name;
            std::string hash;
            fields >> name;
            current = &out[name];
            // `word` swallows the labels between the values, so the fields have to keep the order
            // in which WriteReference prints them.
            fields >> word >> current->frames >> word >> hash >> word >> current->peak >> word >>
                current->energy;
            // Read as text first because the hash is hexadecimal, while the stream would parse a
            // number as decimal.
            current->hash = std::strtoull(hash.c_str(), nullptr, 16);
            continue;
        }
        // A point line before any header belongs to no render and is skipped.
        if (current == nullptr)
            continue;
        std::size_t index = std::strtoull(word.c_str(), nullptr, 10);
        float l = 0.0f;
        float r = 0.0f;
        fields >> l >> r;
        current->at.push_back(index);
        current->left.push_back(l);
        current->right.push_back(r);
    }
    return out;
}

// Replaces the whole file, so the caller has to pass every render that should remain. The map is
// sorted by name, which keeps the order steady and the diff small.
void WriteReference(const std::map<std::string, Stored>& renders)
{
    std::ofstream out(kReferenceFile, std::ios::trunc);
    out << "# render <name> frames <n> hash <bits of every sample> peak <p> energy <e>, then <frame> <left> "
           "<right>\n";
    // Large enough for the present names. snprintf would cut a longer line, and with it the line
    // break, rather than write past the end.
    char text[160];
    for (const auto& [name, s] : renders)
    {
        std::snprintf(text, sizeof text, "render %s frames %zu hash %016" PRIx64 " peak %.9g energy %.12g\n",
                      name.c_str(), s.frames, s.hash, s.peak, s.energy);
        out << text;
        for (std::size_t p = 0; p < s.at.size(); ++p)
        {
            // Nine significant digits bring a float back to exactly the same value, which is what
            // allows exact renders to be compared with a tolerance of zero.
            std::snprintf(text, sizeof text, "%zu %.9g %.9g\n", s.at[p], static_cast<double>(s.left[p]),
                          static_cast<double>(s.right[p]));
            out << text;
        }
    }
}

class ReferenceRenders : public ::testing::Test
{
protected:
    // Collects the new results until the suite ends. As a function's static it is created on first
    // use.
    static std::map<std::string, Stored>& Written()
    {
        static std::map<std::string, Stored> written;
        return written;
    }
    // Runs once after the last test of the suite, so the file is rewritten at most once per run.
    static void TearDownTestSuite()
    {
        if (UpdateRequested() && !Written().empty())
        {
            // Starts from the stored renders and replaces only those made in this run, so the
            // others keep their entries.
            std::map<std::string, Stored> all = ReadReference();
            for (const auto& [name, s] : Written())
                all[name] = s;
            WriteReference(all);
        }
    }
};

} // namespace

TEST_F(ReferenceRenders, EveryFixedRenderKeepsItsOutput)
{
    const std::map<std::string, Stored> reference = ReadReference();
    for (const RenderCase& c : kRenderCases)
    {
        SCOPED_TRACE(c.name);
        Rendered rendered;
        FixedRender render(c);
        ASSERT_TRUE(render.Run(rendered)) << "a zone never took its sample";
        const Stored now = Summarise(rendered);
        // Guards against a render in which nothing plays. Without it an update could store
        // silence, which later runs would then match.
        ASSERT_GT(now.peak, 1e-3) << "the render is silent: the script plays nothing";
        // An update run compares nothing and only gathers the result for the end of the suite.
        if (UpdateRequested())
        {
            Written()[c.name] = now;
            continue;
        }
        const auto found = reference.find(c.name);
        ASSERT_NE(found, reference.end()) << "no stored output; run with TAVORIN_UPDATE_GOLDEN=1";
        const Stored& was = found->second;
        // These two checks stop the test before the loop below, which indexes both sets of points
        // with one counter.
        ASSERT_EQ(now.frames, was.frames);
        ASSERT_EQ(now.at.size(), was.at.size());
        // For an inexact render with a peak of 0.5, the allowed difference at each point is 5e-7.
        const double tolerance = c.exact ? 0.0 : 1e-6 * was.peak;
        std::size_t worst = 0;
        double worstError = 0.0;
        for (std::size_t p = 0; p < was.at.size(); ++p)
        {
            const double error = std::max(std::fabs(static_cast<double>(now.left[p]) - was.left[p]),
                                          std::fabs(static_cast<double>(now.right[p]) - was.right[p]));
            // A strict comparison keeps the earliest frame when several share the largest error.
            if (error > worstError)
            {
                worstError = error;
                worst = was.at[p];
            }
        }
        EXPECT_LE(worstError, tolerance) << "largest difference at frame " << worst;
        // Energy grows with the square of the amplitude, so a relative change of 1e-6 in level
        // appears as 2e-6 here. Exact renders still need a small margin, because the file keeps
        // only 12 digits of the energy.
        EXPECT_NEAR(now.energy, was.energy, (c.exact ? 1e-9 : 2e-6) * was.energy);
        // Catches a change in any single sample, including those that neither the stored points
        // nor the energy reveal.
        if (c.exact)
            EXPECT_EQ(now.hash, was.hash) << "some sample changed its bits";
    }
}

// The renders above are only worth storing if the engine repeats itself.
TEST_F(ReferenceRenders, TheSameScriptRendersTheSameBitsTwice)
{
    // Picked by position: the second row, which has both LFO routes and the sweep. A row inserted
    // before it changes which case is repeated here.
    const RenderCase& c = kRenderCases[1];
    Rendered first;
    Rendered second;
    // Both engines exist before either one plays, and each is built right after the seed is set to
    // the same value.
    FixedRender a(c);
    FixedRender b(c);
    ASSERT_TRUE(a.Run(first));
    ASSERT_TRUE(b.Run(second));
    EXPECT_EQ(HashBits(first), HashBits(second));
    // Unequal counts would mean that the two scripts started from different engine states, which
    // points to the waiting rather than the rendering.
    EXPECT_EQ(a.WaitBlocks(), b.WaitBlocks());
    ASSERT_EQ(first.left.size(), second.left.size());
    // The hashes only tell that something differs. This loop finds the first such frame and stops
    // there, so one early change does not flood the output.
    for (std::size_t i = 0; i < first.left.size(); ++i)
        if (first.left[i] != second.left[i] || first.right[i] != second.right[i])
        {
            ADD_FAILURE() << "first difference at frame " << i << ": " << first.left[i] << " / "
                          << second.left[i];
            break;
        }
}
