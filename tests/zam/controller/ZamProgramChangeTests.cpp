// A host's program change in the block where it sends it, through the real
// plug-in object and the built engine: offline, the notes of that block play
// the new program; the last of a run of changes is the one that plays and
// the one the state names; a value the host sets right after a change stays.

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

// One host block: a program change (a program's name) at a frame, a note-on
// at a frame (-1: none).
struct ProgramBlock
{
    std::optional<std::string> mProgram;
    int32 mProgramAt = 0;
    int32 mNoteAt = -1;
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

    // One host block in the given mode; both channels of its output.
    std::vector<float> Process(const ProgramBlock& block, int32 mode = Vst::kOffline)
    {
        mEvents.clear();
        mChanges.clear();
        if (block.mProgram)
        {
            int32 index = 0;
            Vst::IParamValueQueue* queue = mChanges.addParameterData(ProgramParam(), index);
            EXPECT_NE(queue, nullptr);
            if (queue != nullptr)
                queue->addPoint(block.mProgramAt, ProgramValue(*block.mProgram), index);
        }
        if (block.mNoteAt >= 0)
        {
            Vst::Event event{};
            event.type = Vst::Event::kNoteOnEvent;
            event.sampleOffset = block.mNoteAt;
            event.noteOn = {0, kProgramNotePitch, 0.0f, 0.8f, 0, -1};
            mEvents.addEvent(event);
        }
        Vst::ProcessData data{};
        data.processMode = mode;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = kProgramBlockFrames;
        data.numOutputs = 1;
        data.outputs = &mBus;
        data.inputEvents = &mEvents;
        data.inputParameterChanges = &mChanges;
        EXPECT_EQ(mController->process(data), kResultOk);
        std::vector<float> out(mLeft.begin(), mLeft.end());
        out.insert(out.end(), mRight.begin(), mRight.end());
        return out;
    }

    // The blocks in turn, then plain blocks up to length; before block
    // loadBefore (when given) the named program is chosen on the controller,
    // as a reference that loads it before the block.
    std::vector<float> Play(const std::vector<ProgramBlock>& blocks, int length,
                            std::optional<std::pair<int, std::string>> loadBefore = std::nullopt)
    {
        std::vector<float> sound;
        for (int b = 0; b < length; ++b)
        {
            if (loadBefore && loadBefore->first == b)
                ChooseOnController(loadBefore->second);
            const std::vector<float> out =
                Process(static_cast<std::size_t>(b) < blocks.size() ? blocks[static_cast<std::size_t>(b)]
                                                                    : ProgramBlock{});
            sound.insert(sound.end(), out.begin(), out.end());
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
    int32 mNoteAt;
};

// Offline, a program change and a note after it in one block: the note plays
// the new program, exactly as when the program was loaded before the block.
TEST_F(ZamProgramChanges, ANoteAfterAProgramChangeInItsBlockPlaysTheNewProgramOffline)
{
    constexpr int kLength = 40;
    constexpr int kAt = 3;
    const SameBlockProgramCase cases[] = {
        {"Saw Bass", 0, 0},
        {"Saw Bass", 100, 300},
        {"Wind Pad", 480, 500},
    };
    for (const SameBlockProgramCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.mProgram) + " at " + std::to_string(c.mProgramAt) + ", note at " +
                     std::to_string(c.mNoteAt));
        Fresh();
        std::vector<ProgramBlock> blocks(kAt + 1);
        blocks[kAt] = ProgramBlock{c.mProgram, c.mProgramAt, c.mNoteAt};
        const std::vector<float> changed = Play(blocks, kLength);
        EXPECT_EQ(StatePresetName(), c.mProgram);

        Fresh();
        blocks[kAt].mProgram.reset();
        const std::vector<float> unchanged = Play(blocks, kLength);
        Fresh();
        const std::vector<float> loaded = Play(blocks, kLength, std::make_pair(kAt, std::string(c.mProgram)));
        ASSERT_GT(Difference(loaded, unchanged), 0.1) << "the program does not change the note's sound";
        EXPECT_LT(Difference(changed, loaded), 1e-4) << "the note does not play the new program";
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
            blocks.push_back(ProgramBlock{program, 0, -1});
        }
        blocks.push_back(ProgramBlock{std::string(last), 0, -1});
        blocks.push_back(ProgramBlock{std::nullopt, 0, 64});
        const std::vector<float> changed = Play(blocks, kLength);
        EXPECT_EQ(StatePresetName(), last);

        Fresh();
        std::vector<ProgramBlock> plain(blocks.size());
        plain.back().mNoteAt = 64;
        const std::vector<float> loaded = Play(plain, kLength, std::make_pair(kRun - 1, std::string(last)));
        EXPECT_LT(Difference(changed, loaded), 1e-4) << "another program plays";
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
        Process(ProgramBlock{}, Vst::kRealtime);
        Process(ProgramBlock{std::string("Saw Bass"), 0, -1}, Vst::kRealtime);
        const Vst::ParamID filter = IdOf("GlobalParams_FilterFreq");
        OnMessageThread([&] { EXPECT_EQ(mController->setParamNormalized(filter, 0.123), kResultOk); });
        if (echoed)
            ChooseOnController("Saw Bass");
        ASSERT_TRUE(Testing::WaitUntil(
            [&]
            {
                Process(ProgramBlock{}, Vst::kRealtime);
                return CurrentPresetName() == "Saw Bass";
            }))
            << CurrentPresetName();
        for (int b = 0; b < 4; ++b)
            Process(ProgramBlock{}, Vst::kRealtime);
        EXPECT_NEAR(mController->getParamNormalized(filter), 0.123, 1e-6);
        EXPECT_EQ(StatePresetName(), "Saw Bass");
    }
}

} // namespace
} // namespace Velkaro::ZamTests
