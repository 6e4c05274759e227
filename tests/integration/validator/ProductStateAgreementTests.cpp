// The state a host saves is the sound that plays: two saves in a row agree,
// just after a program change the host's block asked for as well as once it
// has settled.
#include "BundleHost.h"
#include "ChordLevels.h"
#include "ParameterTitles.h"
#include "ProgramParam.h"
#include "RunLoopHost.h"
#include "StateText.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace Velkaro::PluginChecks;
using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// The tokens of two states that differ, a few of them named.
std::string TokenDifference(const std::vector<char>& a, const std::vector<char>& b)
{
    std::istringstream left(std::string(a.begin(), a.end()));
    std::istringstream right(std::string(b.begin(), b.end()));
    std::vector<std::string> x;
    std::vector<std::string> y;
    for (std::string t; left >> t;)
        x.push_back(t);
    for (std::string t; right >> t;)
        y.push_back(t);
    std::ostringstream out;
    out << a.size() << " against " << b.size() << " bytes;";
    int shown = 0;
    for (size_t i = 0; i < std::min(x.size(), y.size()) && shown < 6; ++i)
        if (x[i] != y[i])
        {
            out << " [" << (i > 0 ? x[i - 1] : "") << "] " << x[i] << " / " << y[i];
            ++shown;
        }
    return out.str();
}

// The values two states hold differently, by name ("-" where one lacks it).
std::string NumberDifference(const CStateText& a, const CStateText& b)
{
    std::map<std::string, std::pair<std::string, std::string>> both;
    for (const auto& [name, value] : a.Numbers())
        both[name].first = value;
    for (const auto& [name, value] : b.Numbers())
        both[name].second = value;
    std::string out;
    for (const auto& [name, values] : both)
        if (values.first != values.second)
            out += " " + name + " " + (values.first.empty() ? "-" : values.first) + " / " +
                   (values.second.empty() ? "-" : values.second) + ";";
    return out;
}

TEST(ProductStateAgreement, TwoSavesInARowAgreeAfterEveryProgramChange)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    for (int index = 0; index <= program.mSteps; ++index)
    {
        SCOPED_TRACE("program " + std::to_string(index));
        instance.Render(kBlock, kBlock, {}, {{program.mId, 0, static_cast<double>(index) / program.mSteps}});
        instance.Render(2 * kBlock, kBlock, {});
        const std::vector<char> first = instance.GetState();
        const std::vector<char> second = instance.GetState();
        EXPECT_TRUE(first == second) << "just after the change: " << TokenDifference(first, second);
        instance.Render(static_cast<int>(kRate), kBlock, {});
        const std::vector<char> settled = instance.GetState();
        const std::vector<char> again = instance.GetState();
        EXPECT_TRUE(settled == again) << "settled: " << TokenDifference(settled, again);
    }
}

// A host that saves on its UI thread while its audio thread plays on: two
// saves in a row two blocks after a program change agree, whether the host
// keeps its own message loop or offers the plug-in its run loop and pumps it
// between the saves or never does, and whether its UI thread tells the
// controller of the change before the block brings it or only the block does.
enum class SaveLoop
{
    kThePlugInsOwn,
    kPumped,
    kNeverPumped,
};

struct SSaveRow
{
    const char* mLabel;
    SaveLoop mLoop;
    bool mToldOnTheController = false;
};

void PrintTo(const SSaveRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductSavesWhilePlaying : public testing::TestWithParam<SSaveRow>
{
};

TEST_P(ProductSavesWhilePlaying, TwoSavesInARowAgreeAfterEveryProgramChange)
{
    const SSaveRow& row = GetParam();
    std::unique_ptr<CRunLoopHost> host;
    if (row.mLoop != SaveLoop::kThePlugInsOwn)
        host = std::make_unique<CRunLoopHost>();
    CVst3Instance instance(host ? static_cast<Vst::IHostApplication*>(host.get()) : nullptr);
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const SProgramParam program = ProgramParamOf(instance);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    for (int index = 0; index <= program.mSteps; ++index)
    {
        SCOPED_TRACE("program " + std::to_string(index));
        std::atomic<int> blocksAfter{-1};
        std::atomic<bool> stop{false};
        if (row.mToldOnTheController)
            instance.Controller()->setParamNormalized(program.mId, program.ValueOf(index));
        std::thread audio(
            [&]
            {
                instance.Render(kBlock, kBlock, {}, {{program.mId, 0, program.ValueOf(index)}});
                blocksAfter.store(0);
                while (!stop.load())
                {
                    instance.Render(kBlock, kBlock, {});
                    blocksAfter.fetch_add(1);
                }
            });
        ASSERT_TRUE(Velkaro::Testing::WaitUntil(
            [&]
            {
                if (row.mLoop == SaveLoop::kPumped)
                    host->Pump();
                return blocksAfter.load() >= 2;
            }));
        const std::vector<char> first = instance.GetState();
        if (row.mLoop == SaveLoop::kPumped)
            host->Pump();
        const std::vector<char> second = instance.GetState();
        stop.store(true);
        audio.join();
        const CStateText a(first);
        const CStateText b(second);
        ASSERT_TRUE(a.IsValid() && b.IsValid());
        EXPECT_TRUE(a.Head() == b.Head() && a.Texts() == b.Texts() && a.Numbers() == b.Numbers())
            << "two blocks after the change: " << TokenDifference(first, second)
            << "; by name:" << NumberDifference(a, b);
    }
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(Rows, ProductSavesWhilePlaying,
                         testing::Values(SSaveRow{"WithItsOwnLoop", SaveLoop::kThePlugInsOwn},
                                         SSaveRow{"WithTheHostsLoopPumped", SaveLoop::kPumped},
                                         SSaveRow{"WithTheHostsLoopNeverPumped", SaveLoop::kNeverPumped},
                                         SSaveRow{"ToldOnTheControllerToo", SaveLoop::kThePlugInsOwn, true},
                                         SSaveRow{"ToldOnTheControllerTooWithTheHostsLoopNeverPumped",
                                                  SaveLoop::kNeverPumped, true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// `state` with every zone's volume and the master volume at the normalised
// values given.
std::vector<char> WithLevels(CStateText state, float zones, float master)
{
    constexpr int kZones = 8;
    for (int zone = 1; zone <= kZones; ++zone)
        state.SetNumber("KeyboardZone" + std::to_string(zone) + "_Simpler_MainVolume", zones);
    state.SetNumber("MasterVolume", master);
    return state.Bytes();
}

// A host that restores one state after another on its UI thread while its
// audio thread plays on in real-time mode, running late (one block straight
// after the other), a chord struck anew in every block:
// each block plays the state before or the one after, or silence, never
// part of one and part of the other. Each state is silent (its zones at
// their lowest in one, the master volume in the other), but the zones of
// the second with the master of the first are loud, and a restore sets the
// zones before the master. A state silent in both comes after the second:
// notes ring out at the zone level they were struck with, and the first
// state's master would raise those of the second.
TEST(ProductStateWhilePlaying, NoBlockPlaysHalfOfARestoredState)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const CStateText own(instance.GetState());
    ASSERT_TRUE(own.IsValid());
    const auto stateWith = [&](float zones, float master) { return WithLevels(own, zones, master); };
    const std::vector<char> quietZones = stateWith(0.0f, 1.0f);
    const std::vector<char> quietMaster = stateWith(1.0f, 0.0f);
    const std::vector<char> silent = stateWith(0.0f, 0.0f);
    const std::vector<char>* const cycle[] = {&quietZones, &quietMaster, &silent};
    std::vector<Vst::Event> strike;
    for (const int pitch : {48, 55, 60, 64})
    {
        strike.push_back(NoteOff(pitch, 0));
        strike.push_back(NoteOn(pitch, 0.8f, 0));
    }
    // The level of a block of the two halves together.
    ASSERT_EQ(instance.SetState(stateWith(1.0f, 1.0f)), kResultOk);
    float loud = 0.0f;
    ASSERT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            loud = Rms(instance.Render(kBlock, kBlock, strike).mLeft);
            return loud > 1e-3f;
        }))
        << "the chord never sounds";
    // Each state alone is at least 40 dB below it; half of one state and
    // half of the other, at most 20 dB below.
    const float ceiling = loud * 0.1f;
    for (const auto* state : {&quietZones, &quietMaster, &silent})
    {
        ASSERT_EQ(instance.SetState(*state), kResultOk);
        float quiet = 0.0f;
        for (int block = 0; block < 16; ++block)
            quiet = Rms(instance.Render(kBlock, kBlock, strike).mLeft);
        ASSERT_LT(quiet, loud * 0.01f) << "a state alone is not silent";
    }

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> loudBlocks{0};
    std::atomic<float> loudest{0.0f};
    std::thread audio(
        [&]
        {
            while (!stop.load(std::memory_order_acquire))
            {
                const float level = Rms(instance.Render(kBlock, kBlock, strike).mLeft);
                if (level > ceiling)
                {
                    loudBlocks.fetch_add(1);
                    if (level > loudest.load())
                        loudest.store(level);
                }
                blocks.fetch_add(1, std::memory_order_release);
            }
        });
    // Each restore waits for a block after the one before it, so that blocks
    // start at every point of the restores.
    constexpr int kRestores = 600;
    int restores = 0;
    for (; restores < kRestores && loudBlocks.load() == 0; ++restores)
    {
        const int before = blocks.load(std::memory_order_acquire);
        ASSERT_EQ(instance.SetState(*cycle[restores % 3]), kResultOk);
        ASSERT_TRUE(
            Velkaro::Testing::WaitUntil([&] { return blocks.load(std::memory_order_acquire) > before; }));
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(loudBlocks.load(), 0) << "in " << restores << " restores and " << blocks.load()
                                    << " blocks, the loudest " << 20.0 * std::log10(loudest.load() / loud)
                                    << " dB against the two halves together";
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

// A chord held while one silent state plays (its zones up, its master
// volume at its lowest) does not sound through the next silent state (its
// zones at their lowest, its master up) once the host has restored it with
// no block running meanwhile: the blocks after the restore play the
// restored state only, never the old chord's level under the new master.
// The host keeps the keys down throughout.
TEST(ProductStateWhilePlaying, AChordHeldOverARestoreDoesNotSoundThroughTheRestoredState)
{
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    const CStateText own(instance.GetState());
    ASSERT_TRUE(own.IsValid());
    const auto stateWith = [&](float zones, float master) { return WithLevels(own, zones, master); };
    const std::vector<int> chord = {48, 55, 60, 64};
    std::vector<Vst::Event> strike;
    std::vector<Vst::Event> release;
    for (const int pitch : chord)
    {
        strike.push_back(NoteOn(pitch, 0.8f, 0));
        release.push_back(NoteOff(pitch, 0));
    }
    // The chord's level with both up (its sample in memory from then on).
    ASSERT_EQ(instance.SetState(stateWith(1.0f, 1.0f)), kResultOk);
    float loud = 0.0f;
    ASSERT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            loud = Rms(instance.Render(kBlock, kBlock, strike).mLeft);
            instance.Render(kBlock, kBlock, release);
            return loud > 1e-3f;
        }))
        << "the chord never sounds";

    ASSERT_EQ(instance.SetState(stateWith(1.0f, 0.0f)), kResultOk);
    instance.Render(8 * kBlock, kBlock, {});
    const float struck = Rms(instance.Render(8 * kBlock, kBlock, strike).mLeft);
    ASSERT_LT(struck, loud * 0.01f) << "the state with its master at its lowest is not silent";

    ASSERT_EQ(instance.SetState(stateWith(0.0f, 1.0f)), kResultOk);
    std::string levels;
    float loudest = 0.0f;
    for (int block = 0; block < 16; ++block)
    {
        const float level = Rms(instance.Render(kBlock, kBlock, {}).mLeft);
        loudest = std::max(loudest, level);
        levels +=
            " " + (level > 0.0f ? std::to_string(20.0 * std::log10(level / loud)) : std::string("-inf"));
    }
    instance.Render(kBlock, kBlock, release);
    EXPECT_LT(loudest, loud * 0.01f) << "the blocks after the restore, in dB against the chord:" << levels;
    EXPECT_TRUE(instance.AllProcessCallsSucceeded());
}

// The names of the parameters two instances read differently, with both
// values.
std::string ValuesThatDiffer(CVst3Instance& saving, CVst3Instance& loading)
{
    std::string differing;
    int count = 0;
    for (const Vst::ParameterInfo& info : saving.Parameters())
    {
        const double saved = saving.Controller()->getParamNormalized(info.id);
        const double restored = loading.Controller()->getParamNormalized(info.id);
        if (std::fabs(saved - restored) <= 1e-6)
            continue;
        if (++count <= 12)
            differing += " \"" + TitleOf(info) + "\" " + std::to_string(saved) + " / " +
                         std::to_string(restored) + ";";
    }
    return count == 0 ? std::string() : std::to_string(count) + " differ (saved / restored):" + differing;
}

// A state saved two blocks after a program change is one whole sound: the
// next save agrees with it byte for byte, and an instance that loads it plays
// what the saving instance plays, in small blocks as in large ones.
struct SProgramStateRow
{
    const char* mLabel;
    int mBlock;
};

void PrintTo(const SProgramStateRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductProgramState : public testing::TestWithParam<SProgramStateRow>
{
};

TEST_P(ProductProgramState, TheStateTwoBlocksAfterEveryProgramChangeIsTheSoundThatPlays)
{
    const int block = GetParam().mBlock;
    CVst3Instance saving;
    ASSERT_TRUE(saving.IsValid());
    ASSERT_TRUE(saving.Start(kRate, block));
    const SProgramParam program = ProgramParamOf(saving);
    ASSERT_NE(program.mId, Vst::kNoParamId);
    for (int index = 0; index <= program.mSteps; ++index)
    {
        SCOPED_TRACE("program " + std::to_string(index));
        saving.Render(block, block, {}, {{program.mId, 0, program.ValueOf(index)}});
        saving.Render(2 * block, block, {});
        const std::vector<char> first = saving.GetState();
        const std::vector<char> second = saving.GetState();
        EXPECT_TRUE(first == second) << "two saves in a row: " << TokenDifference(first, second);
        // The blocks that follow change nothing of what plays.
        saving.Render(static_cast<int>(kRate / 10), block, {});
        const std::vector<char> later = saving.GetState();
        EXPECT_TRUE(first == later) << "a save 0.1 s later: " << TokenDifference(first, later)
                                    << "; by name:" << NumberDifference(CStateText(first), CStateText(later));
        CVst3Instance loading;
        ASSERT_TRUE(loading.Start(kRate, block));
        ASSERT_EQ(loading.SetState(first), kResultOk);
        // The same chord struck in both (a sample the restored one needs may
        // still be on its way in).
        double played = -1000.0;
        double heard = -1000.0;
        EXPECT_TRUE(Velkaro::Testing::WaitUntil(
            [&]
            {
                // From the same song position: an arpeggio follows it.
                saving.Locate(0.0);
                loading.Locate(0.0);
                played = ChordLevels::ChordLevel(saving);
                heard = ChordLevels::ChordLevel(loading);
                return std::fabs(heard - played) <= 0.5;
            }))
            << "the restored instance plays " << heard << " dB, the saving one " << played << " dB";
    }
    EXPECT_TRUE(saving.AllProcessCallsSucceeded());
}

INSTANTIATE_TEST_SUITE_P(Rows, ProductProgramState,
                         testing::Values(SProgramStateRow{"InBlocksOf256", 256},
                                         SProgramStateRow{"InBlocksOf32", 32}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// An instance that loads another's state reads every value as the saving one
// does: fresh, after random host sets of every value the host may write (the
// automatable ones and the rest), after a program change.
enum class Before
{
    kNothing,
    kRandomSets,
    kProgramChange,
};

struct SRestoredValuesRow
{
    const char* mLabel;
    Before mBefore;
    int mBlock;
};

void PrintTo(const SRestoredValuesRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductRestoredValues : public testing::TestWithParam<SRestoredValuesRow>
{
};

TEST_P(ProductRestoredValues, EveryValueReadsAsTheSavingInstancesDoes)
{
    const SRestoredValuesRow& row = GetParam();
    CVst3Instance saving;
    ASSERT_TRUE(saving.IsValid());
    ASSERT_TRUE(saving.Start(kRate, row.mBlock));
    saving.Render(2 * row.mBlock, row.mBlock, {});
    if (row.mBefore == Before::kRandomSets)
    {
        std::vector<CVst3Instance::SParamPoint> points;
        std::uint32_t seed = 9173;
        std::vector<Vst::ParamID> writable;
        for (const Vst::ParameterInfo& info : saving.Parameters())
            if ((info.flags & (Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsProgramChange)) == 0)
                writable.push_back(info.id);
        for (size_t k = 0; k < writable.size(); ++k)
        {
            seed = seed * 1664525u + 1013904223u;
            const Vst::ParamID id = writable[(seed >> 8) % writable.size()];
            seed = seed * 1664525u + 1013904223u;
            const double value = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
            saving.Controller()->setParamNormalized(id, value);
            points.push_back({id, 0, value});
        }
        for (size_t from = 0; from < points.size(); from += 512)
            saving.Render(
                row.mBlock, row.mBlock, {},
                {points.begin() + static_cast<std::ptrdiff_t>(from),
                 points.begin() + static_cast<std::ptrdiff_t>(std::min(points.size(), from + 512))});
    }
    if (row.mBefore == Before::kProgramChange)
    {
        const SProgramParam program = ProgramParamOf(saving);
        ASSERT_NE(program.mId, Vst::kNoParamId);
        saving.Render(row.mBlock, row.mBlock, {},
                      {{program.mId, 0, program.ValueOf(ChordLevels::kLouderProgram)}});
    }
    saving.Render(2 * row.mBlock, row.mBlock, {});
    const std::vector<char> state = saving.GetState();
    CVst3Instance loading;
    ASSERT_TRUE(loading.IsValid());
    ASSERT_TRUE(loading.Start(kRate, row.mBlock));
    ASSERT_EQ(loading.SetState(state), kResultOk);
    EXPECT_EQ(ValuesThatDiffer(saving, loading), "") << "at once";
    // Both play on alike: what their engines read back (on each one's
    // message thread) moves both the same.
    std::string differing;
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            saving.Render(row.mBlock, row.mBlock, {});
            loading.Render(row.mBlock, row.mBlock, {});
            differing = ValuesThatDiffer(saving, loading);
            return differing.empty();
        }))
        << "as both play on: " << differing;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProductRestoredValues,
    testing::Values(SRestoredValuesRow{"Fresh", Before::kNothing, 256},
                    SRestoredValuesRow{"AfterRandomSets", Before::kRandomSets, 256},
                    SRestoredValuesRow{"AfterAProgramChange", Before::kProgramChange, 256},
                    SRestoredValuesRow{"FreshInBlocksOf32", Before::kNothing, 32},
                    SRestoredValuesRow{"AfterRandomSetsInBlocksOf32", Before::kRandomSets, 32},
                    SRestoredValuesRow{"AfterAProgramChangeInBlocksOf32", Before::kProgramChange, 32}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// A host's own view of an instance's values, as a host keeps it: read whole
// at first and when it restores a state, then moved by its own sets, by the
// plug-in's edits and the values its blocks report and, when the plug-in
// asks it to, read whole again; a host that serves that request only when
// its own loop turns (and this one never turns it) does not.
class CHostView final : public Vst::IComponentHandler
{
public:
    explicit CHostView(CVst3Instance& instance, bool servesRereads = true)
        : mInstance(instance), mServesRereads(servesRereads)
    {
        for (const Vst::ParameterInfo& info : instance.Parameters())
            mIds.push_back(info.id);
        ReadAll();
        instance.Controller()->setComponentHandler(this);
        instance.OnOutputValues(
            [this](Vst::ParamID id, double value)
            {
                const std::lock_guard<std::mutex> hold(mLock);
                mValues[id] = value;
            });
    }
    ~CHostView()
    {
        mInstance.OnOutputValues({});
        mInstance.Controller()->setComponentHandler(nullptr);
    }
    CHostView(const CHostView&) = delete;
    CHostView& operator=(const CHostView&) = delete;

    // The host sets a value: its view, the controller and the processor's
    // next block.
    void Set(Vst::ParamID id, double value)
    {
        {
            const std::lock_guard<std::mutex> hold(mLock);
            mValues[id] = value;
        }
        mInstance.Controller()->setParamNormalized(id, value);
        mInstance.Render(kBlock, kBlock, {}, {{id, 0, value}});
    }
    // Many values at once, sent in blocks of up to 512 points.
    void SetMany(const std::vector<std::pair<Vst::ParamID, double>>& values)
    {
        std::vector<CVst3Instance::SParamPoint> points;
        for (const auto& [id, value] : values)
        {
            {
                const std::lock_guard<std::mutex> hold(mLock);
                mValues[id] = value;
            }
            mInstance.Controller()->setParamNormalized(id, value);
            points.push_back({id, 0, value});
            if (points.size() == 512)
            {
                mInstance.Render(kBlock, kBlock, {}, points);
                points.clear();
            }
        }
        mInstance.Render(kBlock, kBlock, {}, points);
    }
    // The host restores a state and reads every value again.
    tresult Restore(const std::vector<char>& state)
    {
        const tresult result = mInstance.SetState(state);
        ReadAll();
        return result;
    }
    double Shown(Vst::ParamID id)
    {
        const std::lock_guard<std::mutex> hold(mLock);
        return mValues[id];
    }
    std::map<Vst::ParamID, double> All()
    {
        const std::lock_guard<std::mutex> hold(mLock);
        return mValues;
    }

    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(Vst::ParamID id, Vst::ParamValue value) override
    {
        const std::lock_guard<std::mutex> hold(mLock);
        mValues[id] = value;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        if ((flags & Vst::kParamValuesChanged) != 0 && mServesRereads)
            ReadAll();
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IComponentHandler)
        QUERY_INTERFACE(iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    void ReadAll()
    {
        const std::lock_guard<std::mutex> hold(mLock);
        for (const Vst::ParamID id : mIds)
            mValues[id] = mInstance.Controller()->getParamNormalized(id);
    }

    CVst3Instance& mInstance;
    const bool mServesRereads;
    std::vector<Vst::ParamID> mIds;
    std::mutex mLock;
    std::map<Vst::ParamID, double> mValues;
};

// The engine sets some values itself (each zone's tuning follows the master
// tuning): the host is told when it moves one, so its view is the
// instance's, and an instance that loads the saved state shows the host the
// same view, after the master tuning alone moved or after random edits of
// every value the host may write (those it cannot automate too), whether
// the host reads the values again when asked or only follows its blocks.
struct SHostViewRow
{
    const char* mLabel;
    bool mRandomEdits;
    bool mServesRereads = true;
};

void PrintTo(const SHostViewRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductRestoredHostView : public testing::TestWithParam<SHostViewRow>
{
};

TEST_P(ProductRestoredHostView, AHostSeesTheValuesTheEngineSetsAndARestoredInstanceShowsTheSame)
{
    CVst3Instance saving;
    ASSERT_TRUE(saving.IsValid());
    ASSERT_TRUE(saving.Start(kRate, kBlock));
    CHostView savingView(saving, GetParam().mServesRereads);
    const Vst::ParamID tune = IdOfTitle(saving, "Master Tune");
    // Every zone's tuning follows: the engine's read-backs reach the
    // controller on its message thread, one after another, so a view taken
    // while only some of them are in would hold the others' old values.
    std::vector<Vst::ParamID> zoneTunes;
    for (int zone = 1; zone <= 8; ++zone)
        zoneTunes.push_back(IdOfTitle(saving, "Zone " + std::to_string(zone) + " Master Tune"));
    const Vst::ParamID zoneTune = zoneTunes.front();
    const double zoneTuneBefore = saving.Controller()->getParamNormalized(zoneTune);
    if (GetParam().mRandomEdits)
    {
        std::vector<std::pair<Vst::ParamID, double>> edits;
        std::uint32_t seed = 4711;
        for (const Vst::ParameterInfo& info : saving.Parameters())
            if ((info.flags & (Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsProgramChange)) == 0)
            {
                seed = seed * 1664525u + 1013904223u;
                edits.emplace_back(info.id, static_cast<double>(seed >> 8) / static_cast<double>(1u << 24));
            }
        savingView.SetMany(edits);
    }
    savingView.Set(tune, 0.0125);
    ASSERT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            saving.Render(kBlock, kBlock, {});
            const double master = saving.Controller()->getParamNormalized(tune);
            return saving.Controller()->getParamNormalized(zoneTune) != zoneTuneBefore &&
                   std::all_of(
                       zoneTunes.begin(), zoneTunes.end(),
                       [&](Vst::ParamID id)
                       { return std::fabs(saving.Controller()->getParamNormalized(id) - master) < 1e-6; });
        }))
        << "the zone's tuning never follows the master tuning: "
        << saving.Controller()->getParamNormalized(zoneTune);
    // The host's view comes to be the instance's, every value of it.
    std::string behind;
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            saving.Render(kBlock, kBlock, {});
            behind.clear();
            for (const Vst::ParameterInfo& info : saving.Parameters())
                if (const double value = saving.Controller()->getParamNormalized(info.id);
                    savingView.Shown(info.id) != value && behind.size() < 400)
                    behind += " \"" + TitleOf(info) + "\" " + std::to_string(savingView.Shown(info.id)) +
                              " for " + std::to_string(value) + ";";
            return behind.empty();
        }))
        << "the host still shows" << behind;
    const std::vector<char> state = saving.GetState();
    CVst3Instance loading;
    ASSERT_TRUE(loading.IsValid());
    CHostView loadingView(loading, GetParam().mServesRereads);
    ASSERT_EQ(loadingView.Restore(state), kResultOk);
    ASSERT_TRUE(loading.Start(kRate, kBlock));
    const std::map<Vst::ParamID, std::string> titles = [&]
    {
        std::map<Vst::ParamID, std::string> byId;
        for (const Vst::ParameterInfo& info : loading.Parameters())
            byId[info.id] = TitleOf(info);
        return byId;
    }();
    // Both hosts go on playing: the saving host's view is taken afresh each
    // time, as a read-back still on its way when the state was written
    // reaches it later.
    std::string differing;
    const bool same = Velkaro::Testing::WaitUntil(
        [&]
        {
            saving.Render(kBlock, kBlock, {});
            loading.Render(kBlock, kBlock, {});
            differing.clear();
            const std::map<Vst::ParamID, double> shown = savingView.All();
            const std::map<Vst::ParamID, double> restored = loadingView.All();
            for (const auto& [id, value] : shown)
                if (std::fabs(restored.at(id) - value) > 1e-6 && differing.size() < 400)
                    differing += " \"" + titles.at(id) + "\" " + std::to_string(restored.at(id)) + " not " +
                                 std::to_string(value) + ";";
            return differing.empty();
        });
    EXPECT_TRUE(same) << "the host's view of the restored instance differs:" << differing;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProductRestoredHostView,
    testing::Values(SHostViewRow{"TheMasterTuningMoved", false},
                    SHostViewRow{"AfterRandomEditsOfEveryValue", true},
                    SHostViewRow{"TheMasterTuningMovedUnderAHostThatNeverRereads", false, false},
                    SHostViewRow{"AfterRandomEditsUnderAHostThatNeverRereads", true, false}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// The parameters of an instance whose value is not the default it reports,
// named with what they read.
std::string OffTheirDefaults(CVst3Instance& instance)
{
    std::string off;
    int count = 0;
    for (const Vst::ParameterInfo& info : instance.Parameters())
    {
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            continue;
        const double value = instance.Controller()->getParamNormalized(info.id);
        if (std::fabs(value - info.defaultNormalizedValue) <= 1e-6)
            continue;
        if (++count <= 8)
            off += " \"" + TitleOf(info) + "\" reads " + std::to_string(value) + ", its default " +
                   std::to_string(info.defaultNormalizedValue) + ";";
    }
    return count == 0 ? std::string() : std::to_string(count) + " off their defaults:" + off;
}

// A storm of host edits, and a host that then sets every value back to its
// reported default.
struct SResetRow
{
    const char* mLabel;
    int mStormBlocks;
    int mSetsPerBlock;
    // The host tells the controller of the storm's edits on the thread that
    // renders its blocks, and of the reset on a thread of its own (its
    // message thread), as a host playing automation and then resetting
    // from its UI does.
    bool mResetOnTheMessageThread = false;
    // The blocks come at real time, so the plug-in's message thread and
    // timers run between them as under a real-time host.
    bool mPaced = false;
    // The host sets every parameter it lists but its program changes: the
    // values the plug-in only shows among them (the controller refuses
    // those; the blocks carry them) and the MIDI controllers'.
    bool mEveryParameter = false;
    // The host's message thread sets the defaults while its audio thread
    // plays on, each block carrying those set so far.
    bool mResetWhilePlaying = false;
    // How many of the defaults one block carries at most: a host that sends
    // every value set since its last block sends them all in one.
    size_t mResetPointsPerBlock = 1024;
};

void PrintTo(const SResetRow& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ProductResetAfterStorm : public testing::TestWithParam<SResetRow>
{
};

// A fresh instance holds the defaults it reports, the values it sets itself
// among them; after a storm of host edits, a host that sets every value back
// to its reported default has the fresh instance's values again, and its
// chord sounds at once.
TEST_P(ProductResetAfterStorm, TheReportedDefaultsAreAFreshInstancesValuesAndAResetToThemSounds)
{
    const SResetRow& row = GetParam();
    CVst3Instance instance;
    ASSERT_TRUE(instance.IsValid());
    ASSERT_TRUE(instance.Start(kRate, kBlock));
    EXPECT_EQ(OffTheirDefaults(instance), "") << "a fresh instance";
    instance.PaceAtRealTime(row.mPaced);

    std::vector<Vst::ParameterInfo> writable;
    const Vst::ParameterInfo::ParameterFlags left =
        row.mEveryParameter ? Vst::ParameterInfo::kIsProgramChange
                            : static_cast<Vst::ParameterInfo::ParameterFlags>(
                                  Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsProgramChange);
    for (const Vst::ParameterInfo& info : instance.Parameters())
        if ((info.flags & left) == 0)
            writable.push_back(info);
    ASSERT_FALSE(writable.empty());
    // The host's edits, as its automation sends them: to the controller and
    // in the blocks.
    std::uint32_t seed = 2027;
    for (int block = 0; block < row.mStormBlocks; ++block)
    {
        std::vector<CVst3Instance::SParamPoint> points;
        for (int k = 0; k < row.mSetsPerBlock; ++k)
        {
            seed = seed * 1664525u + 1013904223u;
            const Vst::ParameterInfo& info = writable[(seed >> 8) % writable.size()];
            seed = seed * 1664525u + 1013904223u;
            const double value = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
            instance.Controller()->setParamNormalized(info.id, value);
            points.push_back({info.id, 0, value});
        }
        instance.Render(kBlock, kBlock, {}, points);
    }
    std::vector<CVst3Instance::SParamPoint> defaults;
    const auto setDefaults = [&]
    {
        for (const Vst::ParameterInfo& info : writable)
            instance.Controller()->setParamNormalized(info.id, info.defaultNormalizedValue);
    };
    for (const Vst::ParameterInfo& info : writable)
        defaults.push_back({info.id, 0, info.defaultNormalizedValue});
    if (row.mResetWhilePlaying)
    {
        std::atomic<size_t> told{0};
        std::thread reset(
            [&]
            {
                for (const Vst::ParameterInfo& info : writable)
                {
                    instance.Controller()->setParamNormalized(info.id, info.defaultNormalizedValue);
                    told.fetch_add(1, std::memory_order_release);
                }
            });
        for (size_t from = 0; from < defaults.size();)
        {
            const size_t to = std::min(told.load(std::memory_order_acquire), from + 1024);
            instance.Render(kBlock, kBlock, {},
                            {defaults.begin() + static_cast<std::ptrdiff_t>(from),
                             defaults.begin() + static_cast<std::ptrdiff_t>(to)});
            from = to;
        }
        reset.join();
    }
    else
    {
        if (row.mResetOnTheMessageThread)
            std::thread(setDefaults).join();
        else
            setDefaults();
        for (size_t from = 0; from < defaults.size(); from += row.mResetPointsPerBlock)
            instance.Render(kBlock, kBlock, {},
                            {defaults.begin() + static_cast<std::ptrdiff_t>(from),
                             defaults.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                    defaults.size(), from + row.mResetPointsPerBlock))});
    }
    if (row.mResetOnTheMessageThread)
    {
        // The host plays on at once: the chord in the next block is the
        // defaults' chord.
        std::vector<Vst::Event> chord;
        for (const int pitch : {48, 55, 60, 64})
            chord.push_back(NoteOn(pitch, 0.8f, 0));
        const SStereo heard = instance.Render(static_cast<int>(kRate / 2), kBlock, chord);
        const float level = Rms(heard.mLeft, 0, static_cast<size_t>(kRate / 10));
        EXPECT_GT(level, 1e-3) << "the chord right after the reset is silent";
        CVst3Instance fresh;
        ASSERT_TRUE(fresh.Start(kRate, kBlock));
        const SStereo freshChord = fresh.Render(static_cast<int>(kRate / 2), kBlock, chord);
        const float freshLevel = Rms(freshChord.mLeft, 0, static_cast<size_t>(kRate / 10));
        EXPECT_NEAR(20.0 * std::log10(std::max(level, 1e-9f) / freshLevel), 0.0, 0.5)
            << "the chord right after the reset is not a fresh instance's: " << level << " against "
            << freshLevel;
        std::vector<Vst::Event> release;
        for (const int pitch : {48, 55, 60, 64})
            release.push_back(NoteOff(pitch, 0));
        instance.Render(static_cast<int>(kRate), kBlock, release);
    }
    std::string off;
    EXPECT_TRUE(Velkaro::Testing::WaitUntil(
        [&]
        {
            instance.Render(kBlock, kBlock, {});
            off = OffTheirDefaults(instance);
            return off.empty();
        }))
        << "after the reset: " << off;
    // What reads back stays read back: nothing of the storm lands later.
    instance.Render(static_cast<int>(kRate), kBlock, {});
    EXPECT_EQ(OffTheirDefaults(instance), "") << "a second after the reset";
    std::vector<Vst::Event> chord;
    for (const int pitch : {48, 55, 60, 64})
        chord.push_back(NoteOn(pitch, 0.8f, 0));
    const SStereo heard = instance.Render(static_cast<int>(kRate / 2), kBlock, chord);
    EXPECT_GT(Rms(heard.mLeft, 0, static_cast<size_t>(kRate / 10)), 1e-3) << "the reset chord is silent";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProductResetAfterStorm,
    testing::Values(SResetRow{"AfterThousandsOfEdits", 200, 64},
                    SResetRow{"AfterHundredsOfThousandsOfEditsResetOnTheMessageThread", 2000, 128, true},
                    SResetRow{"AtRealTimeAfterThousandsOfEditsResetOnTheMessageThread", 200, 128, true, true},
                    SResetRow{"EveryParameterAfterHundredsOfThousandsOfEdits", 3700, 128, true, false, true},
                    SResetRow{"EveryParameterAtRealTimeResetWhilePlaying", 400, 128, true, true, true, true},
                    SResetRow{"EveryParameterResetInOneBlock", 3700, 128, true, false, true, false,
                              size_t{1} << 20}),
    [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
