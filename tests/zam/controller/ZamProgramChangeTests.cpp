// A host's program change in the block where it sends it, through the real
// plug-in object and the built engine: offline, the notes of that block
// before its frame play the old program and those from it on the new one,
// as when the host had cut the block there and the program was loaded in
// between; the last of a run of changes is the one that plays and the one
// the state names; a value the host sets after a change stays.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "wrapperlib/src/vst3/tables/FactoryPrograms.h"

#include "platform/vst3/src/EventList.h"
#include "platform/vst3/src/ParameterChanges.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using namespace Steinberg;

constexpr int32 kProgramBlockFrames = 512;
constexpr int16 kProgramNotePitch = 48;

// One host block: a program change (a program's name) at a frame, note-ons
// at frames. A program chosen on the controller instead is loaded as a host
// cutting the block at that frame would have it: the frames before it are
// one host block, the program is chosen, the rest is the next block.
struct ProgramBlock
{
    std::optional<std::string> mProgram;
    int32 mProgramAt = 0;
    std::vector<int32> mNotesAt;
    bool mChosenOnController = false;
    // A host value of the filter's frequency at a frame.
    std::optional<std::pair<int32, double>> mFilterValue;
};

// Both channels of a render, frame by frame from its start.
struct Render
{
    std::vector<float> mLeft;
    std::vector<float> mRight;

    // The frames [from, to) of both channels.
    std::vector<float> Frames(std::size_t from, std::size_t to) const
    {
        to = std::min(to, mLeft.size());
        std::vector<float> both(mLeft.begin() + static_cast<std::ptrdiff_t>(from),
                                mLeft.begin() + static_cast<std::ptrdiff_t>(to));
        both.insert(both.end(), mRight.begin() + static_cast<std::ptrdiff_t>(from),
                    mRight.begin() + static_cast<std::ptrdiff_t>(to));
        return both;
    }
    std::vector<float> All() const { return Frames(0, mLeft.size()); }
};

class ZamProgramChanges : public ZamControllerFixture
{
protected:
    void SetUp() override
    {
        ZamControllerFixture::SetUp();
        mPrograms = WrapperLib::ListFactoryPrograms(std::string(TAVORIN_SOURCE_DIR) +
                                                    "/resources/Presets/Tavorin/Factory");
        ASSERT_GT(mPrograms.size(), 2u);
        mPointers[0] = mLeft.data();
        mPointers[1] = mRight.data();
        mBus.numChannels = 2;
        mBus.channelBuffers32 = mPointers;
        StartProcessing();
    }

    void TearDown() override
    {
        mController->setProcessing(false);
        mController->setActive(false);
        ZamControllerFixture::TearDown();
    }

    void StartProcessing()
    {
        Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, kProgramBlockFrames, 48000.0};
        ASSERT_EQ(mController->setupProcessing(setup), kResultOk);
        ASSERT_EQ(mController->setActive(true), kResultOk);
        ASSERT_EQ(mController->setProcessing(true), kResultOk);
    }

    // A fresh instance in place of this one, processing as it did.
    void Fresh()
    {
        mController->setProcessing(false);
        mController->setActive(false);
        Restart();
        StartProcessing();
    }

    // The value of the named program on the program-change parameter, as a
    // host sends program p of its list of n: p / (n - 1).
    double ProgramValue(const std::string& name) const
    {
        const auto found = std::find_if(mPrograms.begin(), mPrograms.end(),
                                        [&](const WrapperLib::FactoryProgram& p) { return p.mName == name; });
        EXPECT_NE(found, mPrograms.end()) << name;
        return static_cast<double>(found - mPrograms.begin()) / static_cast<double>(mPrograms.size() - 1);
    }

    Vst::ParamID ProgramParam() const { return IdOf("VST_ProgramChange0"); }

    // The host's preset menu on its UI thread: the controller is told.
    void ChooseOnController(const std::string& name)
    {
        tresult result = kResultFalse;
        OnMessageThread([&]
                        { result = mController->setParamNormalized(ProgramParam(), ProgramValue(name)); });
        EXPECT_EQ(result, kResultOk) << name;
    }

    // One host block of frames in the given mode, its notes at frames from
    // `first` on moved to its start; its output goes on the end of `into`.
    void Process(const ProgramBlock& block, Render& into, int32 mode = Vst::kOffline,
                 int32 frames = kProgramBlockFrames, int32 first = 0)
    {
        mEvents.clear();
        mChanges.clear();
        if (block.mProgram && !block.mChosenOnController)
        {
            int32 index = 0;
            Vst::IParamValueQueue* queue = mChanges.addParameterData(ProgramParam(), index);
            EXPECT_NE(queue, nullptr);
            if (queue != nullptr)
                queue->addPoint(block.mProgramAt, ProgramValue(*block.mProgram), index);
        }
        if (block.mFilterValue)
        {
            int32 index = 0;
            Vst::IParamValueQueue* queue = mChanges.addParameterData(IdOf("GlobalParams_FilterFreq"), index);
            EXPECT_NE(queue, nullptr);
            if (queue != nullptr)
                queue->addPoint(block.mFilterValue->first, block.mFilterValue->second, index);
        }
        for (const int32 at : block.mNotesAt)
        {
            if (at < first || at >= first + frames)
                continue;
            Vst::Event event{};
            event.type = Vst::Event::kNoteOnEvent;
            event.sampleOffset = at - first;
            event.noteOn = {0, kProgramNotePitch, 0.0f, 0.8f, 0, -1};
            mEvents.addEvent(event);
        }
        Vst::ProcessData data{};
        data.processMode = mode;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &mBus;
        data.inputEvents = &mEvents;
        data.inputParameterChanges = &mChanges;
        EXPECT_EQ(mController->process(data), kResultOk);
        into.mLeft.insert(into.mLeft.end(), mLeft.begin(), mLeft.begin() + frames);
        into.mRight.insert(into.mRight.end(), mRight.begin(), mRight.begin() + frames);
    }

    void PlayRealtime(const ProgramBlock& block)
    {
        Render out;
        Process(block, out, Vst::kRealtime);
    }

    // A note rendered offline (its samples loaded first), and the blocks it
    // sounds in.
    Render RenderANote()
    {
        constexpr int kNoteBlocks = 24;
        Render sound;
        Process(ProgramBlock{std::nullopt, 0, {0}}, sound);
        for (int b = 1; b < kNoteBlocks; ++b)
            Process(ProgramBlock{}, sound);
        return sound;
    }

    // The blocks in turn offline, then plain blocks up to length.
    Render Play(const std::vector<ProgramBlock>& blocks, int length)
    {
        Render sound;
        for (int b = 0; b < length; ++b)
        {
            const ProgramBlock block = static_cast<std::size_t>(b) < blocks.size()
                                           ? blocks[static_cast<std::size_t>(b)]
                                           : ProgramBlock{};
            if (!block.mProgram || !block.mChosenOnController)
            {
                Process(block, sound);
                continue;
            }
            if (block.mProgramAt > 0)
                Process(block, sound, Vst::kOffline, block.mProgramAt);
            ChooseOnController(*block.mProgram);
            Process(block, sound, Vst::kOffline, kProgramBlockFrames - block.mProgramAt, block.mProgramAt);
        }
        return sound;
    }

    // The rms of the difference of two renders against the louder one.
    static double Difference(const std::vector<float>& a, const std::vector<float>& b)
    {
        double difference = 0.0;
        double energyA = 0.0;
        double energyB = 0.0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        {
            difference += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
            energyA += double(a[i]) * a[i];
            energyB += double(b[i]) * b[i];
        }
        const double energy = std::max(energyA, energyB);
        return energy > 0.0 ? std::sqrt(difference / energy) : 0.0;
    }

    // The preset the instance's state names.
    std::string StatePresetName()
    {
        MemoryStream stream;
        EXPECT_EQ(mController->getComponentSideState(&stream), kResultOk);
        JuceVelkaroLib::PresetData preset;
        JuceVelkaroLib::ReadPresetDataFromString(
            preset, std::string(stream.getData(), static_cast<std::size_t>(stream.getSize())));
        return preset.mId.mName;
    }

    std::string CurrentPresetName()
    {
        std::string name;
        OnMessageThread([&] { name = mController->GetPresetManager()->GetCurrentPresetRef().mId.mName; });
        return name;
    }

    std::vector<WrapperLib::FactoryProgram> mPrograms;
    std::vector<float> mLeft = std::vector<float>(kProgramBlockFrames, 0.0f);
    std::vector<float> mRight = std::vector<float>(kProgramBlockFrames, 0.0f);
    float* mPointers[2] = {};
    Vst::AudioBusBuffers mBus{};
    Vst3::EventList mEvents{64};
    Vst3::ParameterChanges mChanges{16, 4};
};

struct SameBlockProgramCase
{
    const char* mProgram;
    int32 mProgramAt;
    std::vector<int32> mNotesAt;
};

// Offline, a program change inside a block with notes before and after it:
// up to the change the block plays the program it had, sample for sample;
// from the change on it plays
// what a host cutting the block at the change's frame and loading the
// program in between would hear. The engine's blocks are 48 frames at this
// rate and the change's block starts on their grid: a change at 480 or 288
// falls on it, one at 100 or 256 inside an engine block, which then ends at
// the change, so only a change on the grid is compared with the cut block
// after its frame.
TEST_F(ZamProgramChanges, AProgramChangeInsideABlockPlaysFromItsFrameOffline)
{
    constexpr int kLength = 40;
    constexpr int kAt = 3;
    constexpr std::size_t kEngineBlock = 48;
    const SameBlockProgramCase cases[] = {
        {"Saw Bass", 0, {0}},
        {"Saw Bass", 100, {300}},
        {"Wind Pad", 480, {500}},
        {"Saw Bass", 288, {0, 384}},
        {"Wind Pad", 480, {0, 100}},
        {"Saw Bass", 256, {0, 384}},
        {"Wind Pad", 100, {0, 60, 101}},
    };
    const std::size_t blockStart = static_cast<std::size_t>(kAt) * kProgramBlockFrames;
    for (const SameBlockProgramCase& c : cases)
    {
        std::string notes;
        for (const int32 at : c.mNotesAt)
            notes += " " + std::to_string(at);
        SCOPED_TRACE(std::string(c.mProgram) + " at " + std::to_string(c.mProgramAt) + ", notes at" + notes);
        ASSERT_EQ(mController->getLatencySamples(), kEngineBlock);
        Fresh();
        std::vector<ProgramBlock> blocks(kAt + 1);
        blocks[kAt] = ProgramBlock{c.mProgram, c.mProgramAt, c.mNotesAt};
        const Render changed = Play(blocks, kLength);
        EXPECT_EQ(StatePresetName(), c.mProgram);

        Fresh();
        blocks[kAt].mChosenOnController = true;
        const Render cut = Play(blocks, kLength);
        Fresh();
        blocks[kAt].mProgram.reset();
        const Render unchanged = Play(blocks, kLength);
        Fresh();
        blocks[kAt].mProgram = c.mProgram;
        blocks[kAt].mProgramAt = 0;
        const Render loaded = Play(blocks, kLength);
        ASSERT_GT(Difference(loaded.All(), unchanged.All()), 0.1)
            << "the program does not change the notes' sound";

        const std::size_t change = blockStart + static_cast<std::size_t>(c.mProgramAt);
        if (c.mNotesAt.front() < c.mProgramAt)
        {
            ASSERT_GT(Difference(loaded.Frames(blockStart, change), unchanged.Frames(blockStart, change)),
                      0.1)
                << "the notes before the change sound the same in both programs";
            EXPECT_LT(Difference(changed.Frames(0, change), unchanged.Frames(0, change)), 1e-6)
                << "a note before the change does not play the program it had";
        }
        if (c.mProgramAt % kEngineBlock == 0)
            EXPECT_LT(Difference(changed.All(), cut.All()), 1e-4)
                << "the block does not sound as when cut at the change and loaded in between";
        const std::size_t after = blockStart + static_cast<std::size_t>(c.mNotesAt.back()) + kEngineBlock;
        EXPECT_LT(
            Difference(changed.Frames(after, changed.mLeft.size()), cut.Frames(after, cut.mLeft.size())),
            0.05)
            << "the note after the change does not play the new program";
    }
}

struct HeldThroughAChangeCase
{
    int mBlock;
    int32 mProgramAt;
    bool mChosenOnController;
};

// A note held through a program change, offline: everything the engine
// rendered before the change's frame comes out as the old program alone
// plays it, up to the frame where the new program's sound starts (the
// change's frame plus the latency), with no silent stretch in between;
// whether the host sends the change inside a block (on the engine's block
// grid or inside an engine block) or the program is chosen between two
// blocks wherever the grid then stands.
TEST_F(ZamProgramChanges, ANoteHeldThroughAChangePlaysTheOldProgramUpToTheNewSound)
{
    constexpr int kLength = 12;
    const HeldThroughAChangeCase cases[] = {
        {3, 0, false},  {3, 0, true},  {3, 480, false}, {3, 480, true},  {3, 100, false},
        {3, 100, true}, {2, 0, false}, {2, 0, true},    {2, 300, false}, {2, 300, true},
    };
    const auto latency = static_cast<std::size_t>(mController->getLatencySamples());
    ASSERT_GT(latency, 0u);
    for (const HeldThroughAChangeCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.mChosenOnController ? "chosen between blocks" : "sent in its block") +
                     " at frame " + std::to_string(c.mProgramAt) + " of block " + std::to_string(c.mBlock));
        std::vector<ProgramBlock> blocks(static_cast<std::size_t>(c.mBlock) + 1);
        blocks[1].mNotesAt = {0};
        Fresh();
        const Render unchanged = Play(blocks, kLength);
        blocks.back().mProgram = "Wind Pad";
        blocks.back().mProgramAt = c.mProgramAt;
        blocks.back().mChosenOnController = c.mChosenOnController;
        Fresh();
        const Render changed = Play(blocks, kLength);
        ASSERT_EQ(StatePresetName(), "Wind Pad");

        const std::size_t change =
            static_cast<std::size_t>(c.mBlock) * kProgramBlockFrames + static_cast<std::size_t>(c.mProgramAt);
        const std::vector<float> due = unchanged.Frames(change, change + latency);
        ASSERT_TRUE(std::any_of(due.begin(), due.end(), [](float x) { return std::abs(x) > 1e-3f; }))
            << "the held note does not sound there";
        EXPECT_LT(Difference(changed.Frames(0, change + latency), unchanged.Frames(0, change + latency)),
                  1e-6)
            << "the sound rendered before the change is not the old program's";
        ASSERT_GT(Difference(changed.All(), unchanged.All()), 0.1) << "the program does not change the sound";
    }
}

// A run of program changes one block apart, offline: the last one plays and
// the state names it.
TEST_F(ZamProgramChanges, TheLastOfARunOfProgramChangesPlaysAndIsSaved)
{
    constexpr int kRun = 16;
    constexpr int kLength = kRun + 30;
    for (const char* last : {"Init", "Saw Bass"})
    {
        SCOPED_TRACE(last);
        Fresh();
        std::vector<ProgramBlock> blocks;
        for (int b = 0; b + 1 < kRun; ++b)
        {
            const std::string& program =
                mPrograms[static_cast<std::size_t>(b * 7 + 3) % mPrograms.size()].mName;
            blocks.push_back(ProgramBlock{program, 0, {}});
        }
        blocks.push_back(ProgramBlock{std::string(last), 0, {}});
        blocks.push_back(ProgramBlock{std::nullopt, 0, {64}});
        const Render changed = Play(blocks, kLength);
        EXPECT_EQ(StatePresetName(), last);

        Fresh();
        std::vector<ProgramBlock> plain(blocks.size());
        plain[kRun - 1] = ProgramBlock{std::string(last), 0, {}, true};
        plain.back().mNotesAt = {64};
        const Render loaded = Play(plain, kLength);
        EXPECT_LT(Difference(changed.All(), loaded.All()), 1e-4) << "another program plays";
    }
}

// In real time a value the host sets right after a program change stays:
// the change loads before it, and the host's controller side telling of the
// change afterwards (as hosts do, late) loads nothing over it.
TEST_F(ZamProgramChanges, AValueTheHostSetsRightAfterAProgramChangeIsKept)
{
    for (const bool echoed : {true, false})
    {
        SCOPED_TRACE(echoed ? "the host tells the controller of the change" : "the block alone brings it");
        Fresh();
        PlayRealtime(ProgramBlock{});
        PlayRealtime(ProgramBlock{std::string("Saw Bass"), 0, {}});
        const Vst::ParamID filter = IdOf("GlobalParams_FilterFreq");
        OnMessageThread([&] { EXPECT_EQ(mController->setParamNormalized(filter, 0.123), kResultOk); });
        if (echoed)
            ChooseOnController("Saw Bass");
        ASSERT_TRUE(Testing::WaitUntil(
            [&]
            {
                PlayRealtime(ProgramBlock{});
                return CurrentPresetName() == "Saw Bass";
            }))
            << CurrentPresetName();
        for (int b = 0; b < 4; ++b)
            PlayRealtime(ProgramBlock{});
        EXPECT_NEAR(mController->getParamNormalized(filter), 0.123, 1e-6);
        EXPECT_EQ(StatePresetName(), "Saw Bass");
    }
}

struct HostValueAroundAChangeCase
{
    const char* mWhere;
    // The filter's value in the change's block at a frame (-1: in the block
    // after it), the change at frame 100.
    int32 mValueAt;
    bool mKept;
};

// In real time a value the host sends only in its blocks (never telling the
// controller) after a program change and before the load stays over the
// program: the host reads it, and a note (rendered offline afterwards, so
// that its samples are there) plays it as when the program was chosen and
// the value set afterwards; one it sent before the change in the
// change's block is the program's. The message thread is held through those
// blocks, so the load comes after them.
TEST_F(ZamProgramChanges, AValueTheHostSendsInItsBlocksBeforeTheLoadIsKept)
{
    constexpr double kValue = 0.123;
    const HostValueAroundAChangeCase cases[] = {
        {"after the change in its block", 300, true},
        {"at the change's frame", 100, true},
        {"in the block after the change", -1, true},
        {"before the change in its block", 50, false},
    };
    const Vst::ParamID filter = IdOf("GlobalParams_FilterFreq");
    const auto chosenOnController = [&](std::optional<double> value)
    {
        Fresh();
        ChooseOnController("Saw Bass");
        if (value)
            OnMessageThread([&] { EXPECT_EQ(mController->setParamNormalized(filter, *value), kResultOk); });
        for (int b = 0; b < 8; ++b)
            PlayRealtime(ProgramBlock{});
        return RenderANote();
    };
    const Render withValue = chosenOnController(kValue);
    const Render program = chosenOnController(std::nullopt);
    ASSERT_GT(Difference(withValue.All(), program.All()), 0.1)
        << "the value does not change the note's sound";
    for (const HostValueAroundAChangeCase& c : cases)
    {
        SCOPED_TRACE(c.mWhere);
        Fresh();
        PlayRealtime(ProgramBlock{});
        OnMessageThread(
            [&]
            {
                ProgramBlock changeBlock{std::string("Saw Bass"), 100, {}};
                ProgramBlock next;
                (c.mValueAt >= 0 ? changeBlock : next).mFilterValue =
                    std::make_pair(std::max(0, c.mValueAt), kValue);
                PlayRealtime(changeBlock);
                PlayRealtime(next);
            });
        ASSERT_TRUE(Testing::WaitUntil(
            [&]
            {
                PlayRealtime(ProgramBlock{});
                return CurrentPresetName() == "Saw Bass";
            }))
            << CurrentPresetName();
        for (int b = 0; b < 4; ++b)
            PlayRealtime(ProgramBlock{});
        if (c.mKept)
            EXPECT_NEAR(mController->getParamNormalized(filter), kValue, 1e-6);
        else
            EXPECT_GT(std::abs(mController->getParamNormalized(filter) - kValue), 1e-3);
        EXPECT_EQ(StatePresetName(), "Saw Bass");
        EXPECT_LT(Difference(RenderANote().All(), (c.mKept ? withValue : program).All()), 1e-3)
            << "the note does not play " << (c.mKept ? "the value the host set" : "the program's value");
    }
}

} // namespace
} // namespace Velkaro::ZamTests
