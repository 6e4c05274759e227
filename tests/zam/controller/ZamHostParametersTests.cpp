// ctest-labels: tsan
// The product's parameters as a host sees them through the controller
// interface: each value it reads is the one the engine plays, at every
// moment a host reads them; writing them all back changes nothing; the
// advertised defaults are the fresh instance's values; titles, units, texts,
// choices and automation flags are a musician's, and what a musician
// automates comes first.

#include "tests/support/Vst3NoteEvent.h"
#include "tests/support/WaitUntil.h"
#include "tests/zam/controller/ZamControllerFixture.h"

#include "wrapperlib/interfaces/IParamListener.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/ConvertUtf8ToUtf16.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/VstParam.h"
#include "wrapperlib/src/velkaroprocessor/PlugInHandler.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/vst3/tables/FactoryPrograms.h"

#include "jucevelkarolib/src/preset/FactoryContent.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetData.h"

#include "platform/vst3/src/EventList.h"
#include "platform/vst3/src/ParameterChanges.h"

#include "base/source/updatehandler.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "public.sdk/source/common/memorystream.h"

#include "basictools/Resources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using namespace Steinberg;

constexpr int32 kBlock = 512;

std::string Utf8(const Vst::TChar* text)
{
    std::u16string wide;
    for (int i = 0; text[i] != 0 && i < 128; ++i)
        wide.push_back(static_cast<char16_t>(text[i]));
    return WrapperLib::ConvertUtf16ToUtf8(wide);
}

class ZamHostParameters : public ZamControllerFixture
{
protected:
    // The value the engine plays for a host parameter; -1, and a failure,
    // when it plays none.
    float Played(Vst::ParamID id)
    {
        WrapperLib::HostingParamInfo hosting;
        float value = -1.0f;
        WrapperLib::PlugInHandler* engine =
            mController->GetProcessingObjects().GetPlugInsManager()->GetHandler(0);
        if (engine == nullptr || !mController->GetHostingParams().Describe(id, hosting) ||
            !engine->GetParameter(hosting.engine.engineKey, value))
            ADD_FAILURE() << "the engine plays nothing for parameter " << id;
        return value;
    }

    void SetUp() override
    {
        ZamControllerFixture::SetUp();
        mLeft.assign(kBlock, 0.0f);
        mRight.assign(kBlock, 0.0f);
        mPointers[0] = mLeft.data();
        mPointers[1] = mRight.data();
        mBus.numChannels = 2;
        mBus.channelBuffers32 = mPointers;
        mData.processMode = Vst::kOffline;
        mData.symbolicSampleSize = Vst::kSample32;
        mData.numSamples = kBlock;
        mData.numOutputs = 1;
        mData.outputs = &mBus;
        mData.inputEvents = &mEvents;
        mData.inputParameterChanges = &mChanges;
        // An offline render, as a host bounces a session.
        Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, kBlock, 48000.0};
        ASSERT_EQ(mController->setupProcessing(setup), kResultOk);
        ASSERT_EQ(mController->setActive(true), kResultOk);
        ASSERT_EQ(mController->setProcessing(true), kResultOk);
    }

    void TearDown() override
    {
        mController->setProcessing(false);
        mController->setActive(false);
        ZamControllerFixture::TearDown();
    }

    // Blocks as a host runs them (long enough for the engine's values to be
    // read back), then the message thread's turn; every output sample.
    std::vector<float> Render(int blocks, const std::function<void(int)>& beforeBlock = {})
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            if (beforeBlock)
                beforeBlock(b);
            mController->process(mData);
            mEvents.clear();
            mChanges.clear();
            out.insert(out.end(), mLeft.begin(), mLeft.end());
            out.insert(out.end(), mRight.begin(), mRight.end());
        }
        OnMessageThread([this]
                        { mController->GetProcessingObjects().GetProcessDataManager()->timerCallback(); });
        return out;
    }

    // Values a host writes back: each set on the controller, then sent as
    // its automation playback sends them, a few hundred per block.
    void WriteBackAsAutomation(const std::vector<std::pair<Vst::ParamID, double>>& values)
    {
        for (const auto& [id, value] : values)
            mController->setParamNormalized(id, value);
        constexpr std::size_t kPerBlock = 200;
        const int blocks = static_cast<int>((values.size() + kPerBlock - 1) / kPerBlock);
        Render(blocks,
               [&](int block)
               {
                   const std::size_t first = static_cast<std::size_t>(block) * kPerBlock;
                   for (std::size_t k = first; k < values.size() && k < first + kPerBlock; ++k)
                   {
                       int32 index = 0;
                       if (auto* queue = mChanges.addParameterData(values[k].first, index))
                           queue->addPoint(0, values[k].second, index);
                   }
               });
    }

    void Note(bool on, int16 pitch)
    {
        Vst::Event event = Velkaro::Testing::MakeNoteEvent(on, pitch);
        mEvents.addEvent(event);
    }

    // The zone's sample loads beside the audio thread, and the zone stays
    // silent until its voices hold it: a note is held until it sounds, then
    // let go and its release rendered out.
    void AwaitTheSample()
    {
        Note(true, 60);
        const bool sounded = Velkaro::Testing::WaitUntil(
            [&]
            {
                const std::vector<float> block = Render(1);
                return std::any_of(block.begin(), block.end(), [](float x) { return std::fabs(x) > 1e-4f; });
            });
        Note(false, 60);
        Render(200);
        ASSERT_TRUE(sounded) << "no note sounded: the zone's sample never reached its voices";
    }

    // Every host parameter the engine plays whose host value differs from
    // the engine's, one line each.
    std::vector<std::string> ValuesTheEngineDoesNotPlay()
    {
        std::vector<std::string> faults;
        WrapperLib::PlugInHandler* engine =
            mController->GetProcessingObjects().GetPlugInsManager()->GetHandler(0);
        if (engine == nullptr)
            return {"no engine in slot 0"};
        const int32 count = mController->getParameterCount();
        for (int32 i = 0; i < count; ++i)
        {
            Vst::ParameterInfo info{};
            mController->getParameterInfo(i, info);
            WrapperLib::HostingParamInfo hosting;
            if (!mController->GetHostingParams().Describe(info.id, hosting) ||
                !hosting.transmittedToProcessor || !hosting.floatValue ||
                hosting.engine.engineKey == 0xFFFFFFFFu)
                continue;
            const double shown = mController->getParamNormalized(info.id);
            Processor::ParamValueChange packet{};
            if (engine->MakeParameterPacket(hosting.engine, packet, static_cast<float>(shown)) !=
                WrapperLib::PlugInHandler::PacketStatus::Ok)
                continue;
            float played = 0.0f;
            if (!engine->GetParameter(hosting.engine.engineKey, played))
                continue;
            if (std::fabs(played - packet.mValue) > 1e-5f)
                faults.push_back(std::string(hosting.name) + ": host reads " + std::to_string(shown) +
                                 ", engine plays " + std::to_string(played));
        }
        return faults;
    }

    void SetByHost(const std::string& name, double value)
    {
        EXPECT_EQ(mController->setParamNormalized(IdOf(name), value), kResultOk) << name;
    }

    std::vector<float> mLeft;
    std::vector<float> mRight;
    float* mPointers[2] = {};
    Vst::AudioBusBuffers mBus{};
    Vst3::EventList mEvents{64};
    Vst3::ParameterChanges mChanges{256, 1};
    Vst::ProcessData mData{};
};

void ExpectNone(const std::vector<std::string>& faults, const char* moment)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < faults.size() && i < 25; ++i)
        text << "\n  " << faults[i];
    EXPECT_TRUE(faults.empty()) << moment << ": " << faults.size() << " values differ" << text.str();
}

TEST_F(ZamHostParameters, EveryValueTheHostReadsIsTheOneTheEnginePlays)
{
    struct Moment
    {
        const char* what;
        std::function<void()> bringAbout;
    };
    const Moment moments[] = {
        {"after construction", [] {}},
        {"after the initial preset loads",
         [this]
         {
             JuceVelkaroLib::PresetData preset;
             ASSERT_TRUE(JuceVelkaroLib::FactoryContent::LoadInitPreset(preset));
             OnMessageThread([&] { mController->setStateFromPresetData(preset, true); });
         }},
        {"after a state load",
         [this]
         {
             SetByHost("KeyboardZone1_Owned_VCAEnvS", 0.25);
             SetByHost("KeyboardZone1_Link", 1.0);
             SetByHost("GlobalParams_FilterFreq", 0.4);
             Render(1);
             const std::string saved = State();
             SetByHost("KeyboardZone1_Owned_VCAEnvS", 0.9);
             SetState(saved);
         }},
        {"after a part slot change",
         [this]
         {
             // A part instrument of its own in slot 1, then none.
             const auto folder = mRoot.GetPath() / "parts";
             std::filesystem::create_directories(folder);
             std::ofstream(folder / (JuceVelkaroLib::GetInstrumentName(25) + ".xml"))
                 << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode version=\"1.0.0\"><vst>"
                    "<param name=\"VST3_PitchBend\" defaultvalnorm=\"0.5\" processor_instance=\"Zam\" "
                    "transmittedtoprocessor=\"0\"/>"
                    "<param name=\"Level\" defaultvalnorm=\"0.5\" processor_instance=\"Zam\" "
                    "transmittedtoprocessor=\"0\"/></vst><internal/></rootnode>\n";
             auto* resources = CSingleton<Resources>::GetInstance();
             const std::string main = resources->GetResourcesFolder();
             resources->AddNewResourcesPath(folder.string());
             resources->AddNewResourcesPath(main);
             OnMessageThread([this] { mController->PreloadEngine(1, 25); });
             Render(8);
             OnMessageThread([this] { mController->PreloadEngine(1, 0); });
         }},
    };
    for (const Moment& moment : moments)
    {
        moment.bringAbout();
        Render(8);
        ExpectNone(ValuesTheEngineDoesNotPlay(), moment.what);
    }
}

// A host restores its session by writing every value it read back, through
// the controller and the process call; the sound is the same.
TEST_F(ZamHostParameters, WritingBackEveryReportedValueLeavesTheRenderUnchanged)
{
    AwaitTheSample();
    const auto play = [this](bool writeBack)
    {
        if (writeBack)
        {
            const int32 count = mController->getParameterCount();
            std::vector<std::pair<Vst::ParamID, double>> values;
            for (int32 i = 0; i < count; ++i)
            {
                Vst::ParameterInfo info{};
                mController->getParameterInfo(i, info);
                // What a host keeps in its session: the values it may
                // write (a program change is a preset choice, not a value).
                const int32 kept = Vst::ParameterInfo::kIsHidden | Vst::ParameterInfo::kIsReadOnly |
                                   Vst::ParameterInfo::kIsProgramChange;
                if ((info.flags & kept) == 0)
                    values.emplace_back(info.id, mController->getParamNormalized(info.id));
            }
            WriteBackAsAutomation(values);
        }
        else
        {
            Render(60);
        }
        Note(true, 60);
        std::vector<float> sound = Render(40);
        Note(false, 60);
        const std::vector<float> tail = Render(20);
        sound.insert(sound.end(), tail.begin(), tail.end());
        Render(200);
        return sound;
    };
    const std::vector<float> before = play(false);
    const std::vector<float> after = play(true);
    ASSERT_EQ(before.size(), after.size());
    double energy = 0.0;
    double difference = 0.0;
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        energy += static_cast<double>(before[i]) * before[i];
        difference += static_cast<double>(before[i] - after[i]) * (before[i] - after[i]);
    }
    ASSERT_GT(energy, 0.0) << "the note sounded";
    EXPECT_LT(difference, energy * 1e-6) << "the written-back values changed the sound";
}

// A load leaves the preset unmodified, whichever road it came by and whatever
// the host then writes back of what it was told; the first edit of the
// sound marks it, and tells every listener, so that each shown name takes
// its mark.
TEST_F(ZamHostParameters, NoLoadMarksThePresetModifiedAndTheFirstEditDoes)
{
    auto* presets = mController->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    struct Listener : JuceVelkaroLib::IPresetManager::IListener
    {
        void PresetManagerChanged() override {}
        void CurrentPresetChanged() override {}
        void PresetSelected(const JuceVelkaroLib::PresetDataId&, int, int) override { ++mSelected; }
        int mSelected = 0;
    } listener;
    OnMessageThread([&] { presets->AddListener(&listener); });
    const auto program = [this](int index)
    {
        const double last =
            static_cast<double>(WrapperLib::ListFactoryPrograms(std::string(TAVORIN_SOURCE_DIR) +
                                                                "/resources/Presets/Tavorin/Factory")
                                    .size() -
                                1);
        OnMessageThread([&] { mController->setParamNormalized(IdOf("VST_ProgramChange0"), index / last); });
    };
    // What a host writes back after a load: every value it was told.
    const auto echo = [this]
    {
        std::vector<std::pair<Vst::ParamID, double>> values;
        for (int32 i = 0; i < mController->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            mController->getParameterInfo(i, info);
            const int32 kept = Vst::ParameterInfo::kIsHidden | Vst::ParameterInfo::kIsReadOnly |
                               Vst::ParameterInfo::kIsProgramChange;
            if ((info.flags & kept) == 0)
                values.emplace_back(info.id, mController->getParamNormalized(info.id));
        }
        WriteBackAsAutomation(values);
        DrainMessages();
    };
    program(32);
    echo();
    const std::string unmodifiedState = State();
    struct Road
    {
        const char* what;
        const char* loaded;
        std::function<void()> load;
    };
    const Road roads[] = {
        {"a host's program", "Saw Bass", [&] { program(11); }},
        {"a preset file of the browser", "Arp Bass",
         [&]
         {
             OnMessageThread(
                 [&]
                 {
                     ASSERT_TRUE(presets->GetPresetBrowserController().LoadPresetFile(
                         0, "Tavorin/Factory/Arpeggios/Arp Bass", 0));
                 });
         }},
        {"a restored state", "Warm Pad", [&] { SetState(unmodifiedState); }},
    };
    for (const Road& road : roads)
    {
        SCOPED_TRACE(road.what);
        road.load();
        ASSERT_EQ(presets->GetCurrentPreset().mId.mName, road.loaded);
        echo();
        EXPECT_FALSE(presets->IsModified());
        EXPECT_FALSE(mController->GetControllerState().IsPresetModified());
        EXPECT_EQ(presets->GetModifiedMarker(), "");

        const int selectedBefore = listener.mSelected;
        const std::uint32_t cutoff = IdOf("GlobalParams_FilterFreq");
        WrapperLib::ParamValue edited(mController->GetParamValue(cutoff) > 0.5f ? 0.2f : 0.8f);
        OnMessageThread([&] { mController->SetParamValue(WrapperLib::kFirstListenerId, cutoff, edited); });
        DrainMessages();
        EXPECT_TRUE(presets->IsModified());
        EXPECT_TRUE(mController->GetControllerState().IsPresetModified());
        EXPECT_EQ(presets->GetModifiedMarker(), "*");
        EXPECT_GT(listener.mSelected, selectedBefore) << "nobody was told of the edit";
    }
    OnMessageThread([&] { presets->RemoveListener(&listener); });
}

// A host sets values from its own thread, restores an earlier state on the
// message thread and reads the values back at once from its own thread:
// every value it reads is the restored one, whatever kind of parameter
// (a value, a choice, an effect type whose controls reset, a zone's link).
TEST_F(ZamHostParameters, AValueReadRightAfterAStateIsTheRestoredOne)
{
    Render(8);
    const std::string saved = State();
    std::vector<std::pair<Vst::ParamID, double>> expected;
    for (int32 i = 0; i < mController->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        mController->getParameterInfo(i, info);
        const int32 shownOnly = Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsHidden |
                                Vst::ParameterInfo::kIsProgramChange;
        if ((info.flags & shownOnly) == 0)
            expected.emplace_back(info.id, mController->getParamNormalized(info.id));
    }
    const char* edited[] = {"KeyboardZone1_Simpler_Slot1_LoopStart",
                            "KeyboardZone1_Polyphony",
                            "FX1_ModuleType",
                            "GlobalParams_FilterFreq",
                            "MasterVolume",
                            "KeyboardZone1_Link",
                            "FX1_Delay_Feedback"};
    for (int round = 0; round < 4; ++round)
    {
        std::thread host(
            [&]
            {
                for (const char* name : edited)
                    mController->setParamNormalized(IdOf(name), round % 2 == 0 ? 0.25 : 0.75);
            });
        host.join();
        OnMessageThread([&] { SetState(saved); });
        std::vector<std::string> faults;
        std::thread reader(
            [&]
            {
                for (const auto& [id, value] : expected)
                    if (const double read = mController->getParamNormalized(id);
                        std::fabs(read - value) > 1e-6)
                        faults.push_back(std::to_string(id) + ": expected " + std::to_string(value) +
                                         ", read " + std::to_string(read));
            });
        reader.join();
        ExpectNone(faults, "right after the state");
        Render(2);
    }
}

// A second instance that takes the first one's state reads, to the host,
// as the first one does: every value the host can read, automatable or not
// (choices, read-only values, the program it reads as chosen), is what
// plays and what was saved.
TEST_F(ZamHostParameters, AnInstanceThatTakesAnothersStateReadsAsItDoesEveryValue)
{
    // Every value the host may write (the channels' expression and the
    // panic pulses among them), edited as a host's automation does, then
    // the host's MIDI controllers moved through the parameters the MIDI
    // mapping hands it for them (pitch bend and aftertouch among them), and
    // a program chosen.
    const std::int64_t firstHelper = mController->GetMidiCCHelperId(0, 0);
    const int32 count = mController->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        mController->getParameterInfo(i, info);
        if ((info.flags & (Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsProgramChange)) != 0 ||
            (firstHelper >= 0 && static_cast<std::int64_t>(info.id) >= firstHelper &&
             static_cast<std::int64_t>(info.id) < firstHelper + 16 * 130))
            continue;
        const double value = info.stepCount > 0
                                 ? static_cast<double>((i % info.stepCount) + 1) / info.stepCount
                                 : 0.2 + 0.6 * static_cast<double>(i % 11) / 10.0;
        OnMessageThread([&] { mController->setParamNormalized(info.id, value); });
    }
    void* object = nullptr;
    ASSERT_EQ(mController->queryInterface(Vst::IMidiMapping::iid, &object), kResultOk);
    auto* mapping = static_cast<Vst::IMidiMapping*>(object);
    for (int16 channel = 0; channel < 16; ++channel)
        for (Vst::CtrlNumber controller = 0; controller < Vst::kCountCtrlNumber; ++controller)
        {
            Vst::ParamID id = 0;
            if (mapping->getMidiControllerAssignment(0, channel, controller, id) != kResultOk)
                continue;
            const double value = static_cast<double>((controller + channel) % 9 + 1) / 10.0;
            OnMessageThread([&] { mController->setParamNormalized(id, value); });
        }
    mapping->release();
    OnMessageThread([&] { mController->setParamNormalized(IdOf("VST_ProgramChange0"), 11.0 / 33.0); });
    Render(8);
    Note(true, 60);
    Render(40);
    const std::string saved = State();

    auto* other = new Zam::ZamController();
    other->SetXMLDescriptionFiles(std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin");
    ASSERT_EQ(other->initialize(nullptr), kResultOk);
    {
        MemoryStream stream;
        int32 written = 0;
        stream.write(const_cast<char*>(saved.data()), static_cast<int32>(saved.size()), &written);
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(other->setComponentSideState(&stream), kResultOk);
    }
    std::vector<std::string> faults;
    ASSERT_EQ(other->getParameterCount(), mController->getParameterCount());
    for (int32 i = 0; i < mController->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        mController->getParameterInfo(i, info);
        const double mine = mController->getParamNormalized(info.id);
        const double theirs = other->getParamNormalized(info.id);
        if (std::fabs(mine - theirs) > 1e-6)
            faults.push_back(Utf8(info.title) + " (" + std::to_string(info.id) + ", flags " +
                             std::to_string(info.flags) + "): " + std::to_string(mine) + " here, " +
                             std::to_string(theirs) + " in the other instance");
    }
    other->terminate();
    other->release();
    ExpectNone(faults, "after the other instance took the state");
}

// A host sends each value it automates twice: in its blocks' parameter
// changes, and to the controller side, later and not always in order. For a
// value a macro also drives (the fresh sound's first macro drives the
// cutoff), the controller side moves it through the macro's mapping and
// sends it to the engine from there: a late copy of an older value must not
// set the engine back from where the blocks put it, and the host reads what
// plays. The same holds for a MIDI controller the host hands over through
// its helper, assigned to that value. A host that tells only the controller
// side still moves it.
TEST_F(ZamHostParameters, LateCopiesOfAMacroDrivenValueLeaveItWhereTheBlocksPutIt)
{
    const Vst::ParamID cutoff = IdOf("GlobalParams_FilterFreq");
    const auto played = [&] { return Played(cutoff); };
    // The host's parameter: the cutoff, then a MIDI controller's helper
    // assigned to it.
    Vst::ParamID host = cutoff;
    const auto controllerSide = [&](double value)
    { OnMessageThread([&] { EXPECT_EQ(mController->setParamNormalized(host, value), kResultOk); }); };
    const auto blocks = [&](const std::vector<double>& values)
    {
        Render(static_cast<int>(values.size()),
               [&](int block)
               {
                   int32 index = 0;
                   if (auto* queue = mChanges.addParameterData(host, index))
                       queue->addPoint(kBlock / 2, values[static_cast<std::size_t>(block)], index);
               });
    };
    const std::vector<double> ramp = {0.1, 0.2, 0.35, 0.5, 0.65, 0.8};
    const struct
    {
        const char* what;
        std::vector<double> copies;
    } orders[] = {
        {"copies in order after the blocks", {0.1, 0.2, 0.35, 0.5, 0.65, 0.8}},
        {"the last copy first, older ones after it", {0.8, 0.35, 0.1}},
        {"copies in no order, an older one last", {0.5, 0.8, 0.2, 0.65}},
        {"no copy of the last value", {0.35, 0.65, 0.2}},
    };
    const auto helper = static_cast<Vst::ParamID>(mController->GetMidiCCHelperId(20, 0));
    for (const bool assigned : {false, true})
    {
        SCOPED_TRACE(assigned ? "a MIDI controller assigned to the cutoff" : "the cutoff itself");
        if (assigned)
        {
            OnMessageThread([&]
                            { ASSERT_TRUE(mController->SetMIDICCAssigned(cutoff, 20, 0, false, false)); });
            host = helper;
        }
        Render(2);
        const float rest = played();
        std::optional<float> atTheEnd;
        for (const auto& order : orders)
        {
            SCOPED_TRACE(order.what);
            blocks({0.95, 0.95});
            controllerSide(0.95);
            blocks(ramp);
            const float afterTheBlocks = played();
            ASSERT_GT(std::fabs(afterTheBlocks - rest), 1e-3f) << "the blocks did not move the cutoff";
            if (atTheEnd)
                EXPECT_NEAR(afterTheBlocks, *atTheEnd, 1e-6f) << "the same blocks played another cutoff";
            atTheEnd = afterTheBlocks;
            for (const double copy : order.copies)
                controllerSide(copy);
            Render(4);
            EXPECT_NEAR(played(), afterTheBlocks, 1e-6f) << "a late copy set the cutoff back";
            ExpectNone(ValuesTheEngineDoesNotPlay(), "after the copies");
        }
        // A host that tells only the controller side, a value its blocks sent
        // before among them.
        for (const double value : {0.3, 0.5})
        {
            SCOPED_TRACE(value);
            controllerSide(value);
            Render(4);
            EXPECT_NEAR(mController->getParamNormalized(cutoff), value, 1e-6);
            EXPECT_GT(std::fabs(played() - *atTheEnd), 1e-3f)
                << "the controller side's value did not reach the engine";
            ExpectNone(ValuesTheEngineDoesNotPlay(), "after the controller side's value");
        }
    }
}

// A control of the editor moved a few times: each value goes to the host as
// an edit, and a host may tell each back to the controller side later, from
// its own thread and not always in order. A copy of an earlier edit that
// arrives after a later one comes late: the value stays the last edit, as
// the host reads it, as the engine plays it and as a state saves it.
TEST_F(ZamHostParameters, LateCopiesOfTheEditorsOwnEditsLeaveTheLastEdit)
{
    const Vst::ParamID volume = IdOf("MasterVolume");
    const auto played = [&] { return Played(volume); };
    const auto editorMoves = [&](double value)
    {
        OnMessageThread(
            [&]
            {
                WrapperLib::ParamValue moved(static_cast<float>(value));
                EXPECT_TRUE(mController->SetParamValue(WrapperLib::kFirstListenerId, volume, moved));
            });
    };
    const auto hostTellsBack = [&](double value)
    {
        std::thread host([&] { EXPECT_EQ(mController->setParamNormalized(volume, value), kResultOk); });
        host.join();
    };
    const struct
    {
        const char* what;
        std::vector<double> edits;
        std::vector<double> copies;
    } orders[] = {
        {"the earlier edit's copy after the later edit", {0.2, 0.6}, {0.2}},
        {"both copies in order", {0.3, 0.7}, {0.3, 0.7}},
        {"the last copy first, an earlier one after it", {0.25, 0.45, 0.8}, {0.8, 0.25}},
        {"a copy of the earlier edit between the edits", {0.15, 0.55}, {}},
    };
    for (const auto& order : orders)
    {
        SCOPED_TRACE(order.what);
        for (std::size_t i = 0; i < order.edits.size(); ++i)
        {
            editorMoves(order.edits[i]);
            if (order.copies.empty() && i == 0)
                hostTellsBack(order.edits[0]);
        }
        for (const double copy : order.copies)
            hostTellsBack(copy);
        const double last = order.edits.back();
        Render(2);
        EXPECT_NEAR(mController->getParamNormalized(volume), last, 1e-6) << "read after the blocks";
        const float heard = played();
        editorMoves(last);
        Render(2);
        EXPECT_NEAR(played(), heard, 1e-6f) << "the engine plays another volume than the last edit's";
        const std::string saved = State();
        OnMessageThread([&] { SetState(saved); });
        EXPECT_NEAR(mController->getParamNormalized(volume), last, 1e-6) << "restored from the state";
    }
}

// A control shown on a controller keyboard's display ends with the engine's
// own text of its value: the display asks the engine through the two
// pseudo-parameters of the shipped contents, and the text the engine hands
// back completes the display.
TEST_F(ZamHostParameters, TheEnginesTextOfAValueReachesTheKeyboardsDisplay)
{
    const std::uint32_t rate = FullIdOf("KeyboardZone1_Owned_LFORate");
    const std::uint32_t update = FullIdOf("ToolTipUpdate");
    const std::uint32_t text = FullIdOf("ToolTipText");
    WrapperLib::OutputHWDisplay& display = mController->GetOutputHWDisplay();
    // What the keyboard shows.
    const auto keyboard = [&]
    {
        std::uint32_t size = 0;
        const void* data = nullptr;
        mController->GetParamData(FullIdOf("Hardware Display"), &size, &data);
        const char* bytes = static_cast<const char*>(data);
        return data == nullptr ? std::string() : std::string(bytes, std::find(bytes, bytes + size, '\0'));
    };
    struct Case
    {
        const char* answer; // the engine's text
        bool engineText;    // shown instead of the plug-in's own
    };
    for (const Case& c : {Case{"2.50 Hz", true}, Case{"", false}})
    {
        SCOPED_TRACE(c.answer);
        OnMessageThread([&] { display.FormatParameterDisplay(rate, 0.5f); });
        ASSERT_EQ(display.GetAwaitedTextParamId(), static_cast<std::int64_t>(text))
            << "the engine was not asked";
        EXPECT_FLOAT_EQ(
            mController->GetParamValue(update),
            static_cast<float>(mController->GetDescriptorProxy().GetDescriptor(rate).mProcessorParamIndex));
        const std::string own = display.GetDisplayText();
        ASSERT_GT(own.size(), 16u) << "the plug-in's own text of the value: " << own;
        // The engine's answer, as its notification sets the text.
        std::string answer = c.answer;
        answer.resize(256, '\0');
        OnMessageThread(
            [&]
            {
                WrapperLib::ParamValue value(answer.data(), answer.size());
                mController->SetParamValue(WrapperLib::ProcessorOrigin, text, value);
                display.timerCallback(WrapperLib::OutputHWDisplay::kSettleTimer);
            });
        // The name's line (16 characters at most), then the value.
        EXPECT_EQ(keyboard(), c.engineText ? own.substr(0, 16) + c.answer : own);
    }
}

// A host may set a value again from its thread while the message thread
// applies the one it set there just before: the apply never puts the older
// value back over the newer one. The host reads the newer value and its
// text (as a VST2 host shows it) right then, and it is what stays.
TEST_F(ZamHostParameters, AValueSetDuringTheApplyOfTheHostsLastOneIsWhatItReads)
{
    const Vst::ParamID transpose = IdOf("MasterTranspose");
    auto* param = dynamic_cast<WrapperLib::VstParam*>(&mController->GetParamInterface(transpose));
    ASSERT_NE(param, nullptr);
    const double older = 0.0;
    const double newer = 0.625;
    const auto textOf = [&](double value)
    {
        Vst::String128 text{};
        EXPECT_EQ(mController->getParamStringByValue(transpose, value, text), kResultOk);
        return Utf8(text);
    };
    ASSERT_NE(textOf(older), textOf(newer));
    ASSERT_NE(mController->getParamNormalized(transpose), older);
    const auto hostSets = [&](double value)
    { std::thread([&] { EXPECT_EQ(mController->setParamNormalized(transpose, value), kResultOk); }).join(); };

    // The parameter's dependents hear of the older value as the message
    // thread stores it, before it is published: the host's second call
    // comes then.
    struct HostCallsAgain : public FObject
    {
        std::function<void()> call;
        void PLUGIN_API update(FUnknown*, int32 message) override
        {
            if (message == kChanged && call)
                std::exchange(call, {})();
        }
    };
    UpdateHandler::instance();
    IPtr<HostCallsAgain> again = owned(new HostCallsAgain);
    again->call = [&] { hostSets(newer); };
    param->addDependent(again);
    // The listeners hear of the older value once the apply has set it.
    struct HostReads : public WrapperLib::IParamListener
    {
        std::function<void(const WrapperLib::ParamValue&)> read;
        void ParamChanged(std::uint32_t, const WrapperLib::ParamValue& value, std::int32_t source) override
        {
            if (source == WrapperLib::HostOrigin)
                read(value);
        }
    };
    std::optional<double> read;
    std::string shown;
    HostReads reads;
    reads.read = [&](const WrapperLib::ParamValue& value)
    {
        if (read || value.GetFloat() != static_cast<float>(older))
            return;
        read = mController->getParamNormalized(transpose);
        shown = textOf(*read);
    };
    OnMessageThread([&] { mController->AddParamListener(transpose, &reads); });

    hostSets(older);
    Render(1);
    OnMessageThread([&] { mController->RemoveParamListener(transpose, &reads); });
    param->removeDependent(again);
    ASSERT_FALSE(again->call) << "the message thread never stored the older value";
    ASSERT_TRUE(read) << "the listeners never heard of the older value";
    EXPECT_EQ(*read, newer) << "read right after the host's second call";
    EXPECT_EQ(shown, textOf(newer));
    EXPECT_EQ(mController->getParamNormalized(transpose), newer);
}

// A state holds only the values that differ from their defaults; one that
// lacks a value restores its default, also over an instance whose value was
// edited since. A session saved while states held every value restores the
// same values.
TEST_F(ZamHostParameters, AStateLeavesOutWhatSitsAtItsDefaultAndRestoresIt)
{
    SetByHost("GlobalParams_FilterFreq", 0.3);
    Render(4);
    const std::string saved = State();
    std::map<Vst::ParamID, double> kept;
    std::map<std::string, Vst::ParamID> savedInState;
    for (int32 i = 0; i < mController->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        mController->getParameterInfo(i, info);
        WrapperLib::HostingParamInfo hosting;
        if (!mController->GetHostingParams().Describe(info.id, hosting) ||
            (hosting.flags & WrapperLib::HostingParamInfo::kSavedInState) == 0)
            continue;
        kept[info.id] = mController->getParamNormalized(info.id);
        savedInState[std::string(hosting.name)] = info.id;
    }
    JuceVelkaroLib::PresetData parsed;
    JuceVelkaroLib::ReadPresetDataFromString(parsed, saved);
    std::vector<std::string> atDefault;
    for (const auto& [name, value] : parsed.mParameterValues)
        if (const auto found = savedInState.find(name); found != savedInState.end())
        {
            Vst::ParameterInfo info{};
            for (int32 i = 0; i < mController->getParameterCount(); ++i)
                if (mController->getParameterInfo(i, info) == kResultOk && info.id == found->second)
                    break;
            if (static_cast<float>(info.defaultNormalizedValue) == value)
                atDefault.push_back(name);
        }
    ExpectNone(atDefault, "values at their defaults in the state");
    ASSERT_EQ(parsed.mParameterValues.count("GlobalParams_FilterFreq"), 1u) << "the edit is not saved";

    // The form sessions were saved in before: every value written.
    JuceVelkaroLib::PresetData whole = parsed;
    for (const auto& [name, id] : savedInState)
        if (whole.mParameterValues.count(name) == 0 && whole.mStringValues.count(name) == 0)
            whole.mParameterValues[name] = static_cast<float>(kept[id]);
    const std::string everyValue = JuceVelkaroLib::WritePresetDataToString(whole);
    ASSERT_GT(everyValue.size(), saved.size());

    struct Form
    {
        const char* what;
        const std::string& bytes;
    };
    for (const Form& form :
         {Form{"a state of today", saved}, Form{"a session saved with every value", everyValue}})
    {
        SCOPED_TRACE(form.what);
        SetByHost("GlobalParams_FilterFreq", 0.9);
        SetByHost("FX2_Delay_Feedback", 0.35);
        Render(2);
        OnMessageThread([&] { SetState(form.bytes); });
        std::vector<std::string> faults;
        for (const auto& [id, value] : kept)
            if (std::fabs(mController->getParamNormalized(id) - value) > 1e-6)
                faults.push_back(std::to_string(id) + ": " +
                                 std::to_string(mController->getParamNormalized(id)) + ", saved " +
                                 std::to_string(value));
        ExpectNone(faults, "values other than the saved ones");
    }
}

// The sample root the engine derives from a zone's key is shown, and so
// saved, as soon as the key is set, before the engine has run a block with
// it, and it is the frequency the engine then holds: a key set far from
// the default one would otherwise be saved with the default's root.
TEST_F(ZamHostParameters, AZonesSampleRootFollowsItsKeyBeforeTheEngineRuns)
{
    struct Key
    {
        int key;
        double hz;
    };
    const Vst::ParamID root = IdOf("KeyboardZone1_Simpler_Slot1_RootNote");
    for (const Key& key :
         {Key{57, 220.0}, Key{0, 8.1758}, Key{127, 12543.85}, Key{69, 440.0}, Key{81, 880.0}})
    {
        SCOPED_TRACE(key.key);
        double shown = -1.0;
        OnMessageThread(
            [&]
            {
                SetByHost("KeyboardZone1_RootNote", key.key / 127.0);
                shown = mController->getParamNormalized(root);
            });
        EXPECT_NEAR(0.01 + shown * (40000.0 - 0.01), key.hz, key.hz * 1e-3) << "shown before a block";
        // The host's block then carries the key to the engine.
        WriteBackAsAutomation({{IdOf("KeyboardZone1_RootNote"), key.key / 127.0}});
        Render(4);
        EXPECT_EQ(mController->getParamNormalized(root), shown) << "the engine's read-back differs";
    }
}

// Values the engine derives from others (a zone's voice settings from the
// shared ones moved by its offsets or, unlinked, from its own; the effects'
// mixes from their dry/wet; a zone's routes of the performance controls from
// the shared ones; its modulation cells and amplifier window from those) are
// shown, and so saved, as soon as an input is
// set, before the engine has run a block with it, and they are what the
// engine then reads back.
TEST_F(ZamHostParameters, DerivedValuesFollowTheirInputsBeforeTheEngineRuns)
{
    struct Row
    {
        const char* what;
        std::vector<std::pair<const char*, double>> inputs;
        const char* shown;
        double expected;
    };
    const Row rows[] = {
        {"a linked zone's cutoff follows the shared one",
         {{"GlobalParams_FilterFreq", 0.3}},
         "KeyboardZone2_VCF_Cutoff",
         0.3},
        {"moved by the zone's offset",
         {{"GlobalParams_VCAEnvR", 0.4}, {"KeyboardZone3_Offsets_VCAEnvR", 0.6}},
         "KeyboardZone3_VCA_ADSR_Release",
         0.6},
        {"clamped at the top",
         {{"GlobalParams_FilterEnvD", 0.9}, {"KeyboardZone1_Offsets_FilterEnvD", 1.0}},
         "KeyboardZone1_Filter_ADSR_Decay",
         1.0},
        {"an unlinked zone plays its own",
         {{"KeyboardZone4_Link", 0.0},
          {"KeyboardZone4_Owned_FilterRes", 0.7},
          {"GlobalParams_FilterRes", 0.2}},
         "KeyboardZone4_VCF_Resonance",
         0.7},
        {"linked again, the shared one", {{"KeyboardZone4_Link", 1.0}}, "KeyboardZone4_VCF_Resonance", 0.2},
        {"the LFO's rate", {{"GlobalParams_LFORate", 0.25}}, "KeyboardZone5_LFO_URateZAM", 0.25},
        {"an effect slot's dry/wet reaches its types' mixes",
         {{"FX2_Dry_Wet", 0.6}},
         "FX2_Chorus_DryWet",
         0.6},
        {"and the equaliser's scale", {{"FX3_Dry_Wet", 0.45}}, "FX3_ParamEq_Scale", 0.45},
        {"a zone's effect mix follows the shared one",
         {{"GlobalParams_FXDryWet", 0.35}},
         "KeyboardZone6_FX_Delay_Wet",
         0.35},
        {"a control's amount reaches a zone enabled for it",
         {{"ModWheelControlEnableZone2", 1.0}, {"ModWheelControlAmount", 0.8}},
         "KeyboardZone2_ModwheelControlAmount",
         0.8},
        {"and none of it a zone that is not",
         {{"ModWheelControlEnableZone3", 0.0}},
         "KeyboardZone3_ModwheelControlAmount",
         0.5},
        {"a control's destination",
         {{"AfterTouchControlDest", 3 / 16.0}},
         "KeyboardZone1_AftertouchControlDest",
         0.1875},
        {"the pitch wheel's range", {{"PitchWheelAmount", 0.5}}, "KeyboardZone7_PitchWheelAmount", 0.5},
        {"a voice amount's modulation cell",
         {{"GlobalParams_VelVCAAmt", 0.6}},
         "KeyboardZone1_Modulations_ControlDst1_ControlSrc1_Amount",
         0.8},
        {"the amplifier's window the two window amounts open",
         {{"GlobalParams_LFOVCAAmt", 0.3}},
         "KeyboardZone2_VCA_VCAMaxMod",
         (0.3 + 0.6 + 10.0) / 20.0},
        {"a control routed to the cutoff",
         {{"ModWheelControlEnableZone8", 1.0},
          {"ModWheelControlDest", 3 / 16.0},
          {"ModWheelControlAmount", 0.6}},
         "KeyboardZone8_Modulations_AudioDst2_ControlSrc4_Amount",
         0.6},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const Vst::ParamID shownId = IdOf(row.shown);
        double shown = -1.0;
        std::vector<std::pair<Vst::ParamID, double>> sent;
        OnMessageThread(
            [&]
            {
                for (const auto& [name, value] : row.inputs)
                {
                    SetByHost(name, value);
                    sent.emplace_back(IdOf(name), value);
                }
                shown = mController->getParamNormalized(shownId);
            });
        EXPECT_NEAR(shown, row.expected, 1e-6) << "shown before a block";
        WriteBackAsAutomation(sent);
        Render(4);
        EXPECT_EQ(mController->getParamNormalized(shownId), shown) << "the engine's read-back differs";
    }
    ExpectNone(ValuesTheEngineDoesNotPlay(), "after the blocks");
}

// Where two states of the same sound differ: each value one holds that
// the other lacks or holds otherwise, then the first differing line of what
// is neither (the preset's identity, parts), one line each.
std::vector<std::string> StateDifferences(const std::string& a, const std::string& b)
{
    if (a == b)
        return {};
    std::vector<std::string> lines;
    JuceVelkaroLib::PresetData first;
    JuceVelkaroLib::PresetData second;
    JuceVelkaroLib::ReadPresetDataFromString(first, a);
    JuceVelkaroLib::ReadPresetDataFromString(second, b);
    const auto compare = [&](const auto& one, const auto& other, const auto& text)
    {
        for (const auto& [name, value] : one)
            if (const auto found = other.find(name); found == other.end())
                lines.push_back(name + ": " + text(value) + " in the first only");
            else if (!(found->second == value))
                lines.push_back(name + ": " + text(value) + " then " + text(found->second));
        for (const auto& [name, value] : other)
            if (one.count(name) == 0)
                lines.push_back(name + ": " + text(value) + " in the second only");
    };
    compare(first.mParameterValues, second.mParameterValues,
            [](float value)
            {
                std::ostringstream out;
                out.precision(9);
                out << value;
                return out.str();
            });
    // Data values: printable, from the first byte where the two differ.
    for (const auto& [name, value] : first.mStringValues)
        if (const auto found = second.mStringValues.find(name);
            found != second.mStringValues.end() && found->second != value)
        {
            const std::string& other = found->second;
            std::size_t at = 0;
            while (at < value.size() && at < other.size() && value[at] == other[at])
                ++at;
            const auto shown = [at](const std::string& text)
            {
                std::string out;
                for (std::size_t k = at >= 24 ? at - 24 : 0; k < text.size() && k < at + 48; ++k)
                    out += std::isprint(static_cast<unsigned char>(text[k])) != 0
                               ? std::string(1, text[k])
                               : "\\x" + std::to_string(static_cast<unsigned char>(text[k]));
                return out;
            };
            lines.push_back(name + " from byte " + std::to_string(at) + ": \"" + shown(value) + "\" then \"" +
                            shown(other) + "\"");
        }
        else if (found == second.mStringValues.end())
            lines.push_back(name + ": in the first only");
    for (const auto& [name, value] : second.mStringValues)
        if (first.mStringValues.count(name) == 0)
            lines.push_back(name + ": in the second only");
    if (lines.empty())
    {
        std::istringstream one(a);
        std::istringstream other(b);
        std::string left;
        std::string right;
        for (int line = 1; std::getline(one, left) && std::getline(other, right); ++line)
            if (left != right)
            {
                lines.push_back("line " + std::to_string(line) + ": " + left.substr(0, 120) + " | " +
                                right.substr(0, 120));
                break;
            }
        if (lines.empty())
            lines.push_back("sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()));
    }
    return lines;
}

// A factory sound on another key than the fresh one's, saved right after
// it was chosen and before audio ran, saves the sample root its key gives,
// the one the engine then reads back.
TEST_F(ZamHostParameters, ASoundSavedRightAfterItsLoadHoldsTheRootItsKeyGives)
{
    struct Row
    {
        const char* preset;
        double hz;
    };
    for (const Row& row : {Row{"Pads/Wind Pad", 220.0}, Row{"Basses/Saw Bass", 110.0}})
    {
        SCOPED_TRACE(row.preset);
        JuceVelkaroLib::PresetData preset;
        const std::string path =
            std::string(TAVORIN_SOURCE_DIR) + "/resources/Presets/Tavorin/Factory/" + row.preset;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(path, preset, false, true)) << path;
        OnMessageThread([&] { EXPECT_TRUE(mController->GetPresetManager()->Load(preset, 0)) << path; });
        const std::string before = State();
        JuceVelkaroLib::PresetData saved;
        JuceVelkaroLib::ReadPresetDataFromString(saved, before);
        const auto root = saved.mParameterValues.find("KeyboardZone1_Simpler_Slot1_RootNote");
        ASSERT_NE(root, saved.mParameterValues.end()) << "the state holds no sample root";
        EXPECT_NEAR(0.01 + root->second * (40000.0 - 0.01), row.hz, row.hz * 1e-3) << "saved before audio";
        Note(true, 60);
        Render(20);
        Note(false, 60);
        Render(20);
        JuceVelkaroLib::PresetData played;
        JuceVelkaroLib::ReadPresetDataFromString(played, State());
        EXPECT_EQ(played.mParameterValues["KeyboardZone1_Simpler_Slot1_RootNote"], root->second)
            << "the engine's read-back differs";
    }
}

// A preset hands the engine every value presets keep as it binds, so the
// first block of the new sound already plays them; what only a host's
// state keeps is left as it plays. The product keeps the same values in
// both, so here one sound parameter is kept in presets only.
TEST_F(ZamHostParameters, APresetsValuesReachTheEngineBeforeItsFirstBlock)
{
    const std::uint32_t resonance = IdOf("GlobalParams_FilterRes");
    WrapperLib::ParamDescriptor& descriptor =
        mController->GetDescriptorProxy().GetInstrumentParamDesc(0).GetDescriptor(resonance);
    // The description is the process's, read by the plug-in's message
    // thread: it changes there, and changes back when the case ends.
    struct KeptInStatesAgain
    {
        std::function<void()> mRestore;
        ~KeptInStatesAgain() { mRestore(); }
    } restore{[&] { OnMessageThread([&] { descriptor.mSavedInState = 1; }); }};
    OnMessageThread([&] { descriptor.mSavedInState = 0; });

    JuceVelkaroLib::PresetData preset;
    const std::string path =
        std::string(TAVORIN_SOURCE_DIR) + "/resources/Presets/Tavorin/Factory/Pads/Wind Pad";
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(path, preset, false, true)) << path;
    preset.mParameterValues["GlobalParams_FilterRes"] = 0.75f;
    // The engine plays: values edited from here on wait for its next block.
    Render(1);
    const float before = Played(resonance);
    OnMessageThread([&] { EXPECT_TRUE(mController->GetPresetManager()->Load(preset, 0)); });
    EXPECT_FLOAT_EQ(static_cast<float>(mController->getParamNormalized(resonance)), 0.75f);
    EXPECT_NE(Played(resonance), before) << "the engine still plays the old resonance";
    for (const std::string& fault : ValuesTheEngineDoesNotPlay())
        EXPECT_NE(fault.rfind("GlobalParams_FilterRes:", 0), 0u) << fault;
}

// The same sound saves the same bytes, however the instance came to it:
// asked twice, after the host wrote back every value, given its own state
// back, and in a second instance that took the first one's state (saved
// before the first was active or after audio ran), before and after audio
// ran there too.
TEST_F(ZamHostParameters, TheSameSoundSavesTheSameBytes)
{
    const auto otherTaking = [this](const std::string& saved, int blocks)
    {
        auto* other = new Zam::ZamController();
        other->SetXMLDescriptionFiles(std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin");
        std::string bytes;
        if (other->initialize(nullptr) == kResultOk)
        {
            Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, kBlock, 48000.0};
            other->setupProcessing(setup);
            other->setActive(true);
            other->setProcessing(true);
            MemoryStream in;
            int32 written = 0;
            in.write(const_cast<char*>(saved.data()), static_cast<int32>(saved.size()), &written);
            in.seek(0, IBStream::kIBSeekSet, nullptr);
            EXPECT_EQ(other->setComponentSideState(&in), kResultOk);
            for (int b = 0; b < blocks; ++b)
                other->process(mData);
            OnMessageThread([other]
                            { other->GetProcessingObjects().GetProcessDataManager()->timerCallback(); });
            MemoryStream out;
            EXPECT_EQ(other->getComponentSideState(&out), kResultOk);
            bytes.assign(out.getData(), static_cast<std::size_t>(out.getSize()));
            other->setProcessing(false);
            other->setActive(false);
        }
        other->terminate();
        other->release();
        return bytes;
    };
    struct Sound
    {
        const char* what;
        const char* factoryPreset;
        std::vector<std::pair<const char*, double>> edits;
    };
    const Sound sounds[] = {
        {"a new instance's sound", nullptr, {}},
        {"an edited sound",
         nullptr,
         {{"GlobalParams_FilterFreq", 0.3},
          {"FX1_ModuleType", 0.5},
          {"FX2_Delay_Feedback", 0.35},
          {"KeyboardZone1_Polyphony", 0.25},
          {"MasterVolume", 0.6}}},
        {"a factory preset with effects, edited", "Effects/Hall Pad", {{"GlobalParams_FilterFreq", 0.45}}},
        {"a factory kit", "Drums/Machine Kit", {}},
    };
    for (const Sound& sound : sounds)
    {
        SCOPED_TRACE(sound.what);
        // The sound is made and saved before the host activates the
        // instance, as a host that sets up a session before it plays.
        mController->setProcessing(false);
        mController->setActive(false);
        if (sound.factoryPreset != nullptr)
        {
            JuceVelkaroLib::PresetData preset;
            const std::string path =
                std::string(TAVORIN_SOURCE_DIR) + "/resources/Presets/Tavorin/Factory/" + sound.factoryPreset;
            ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(path, preset, false, true)) << path;
            OnMessageThread([&] { EXPECT_TRUE(mController->GetPresetManager()->Load(preset, 0)) << path; });
        }
        for (const auto& [name, value] : sound.edits)
            SetByHost(name, value);
        const std::string before = State();
        const std::string again = State();
        ASSERT_EQ(mController->setActive(true), kResultOk);
        ASSERT_EQ(mController->setProcessing(true), kResultOk);
        Note(true, 60);
        Render(20);
        Note(false, 60);
        Render(20);
        const std::string after = State();
        // A host that reads every value and writes it back, as one restoring
        // its automation lanes' start does; then the instance's own state
        // handed back to it.
        for (int32 i = 0; i < mController->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            mController->getParameterInfo(i, info);
            if ((info.flags & (Vst::ParameterInfo::kIsReadOnly | Vst::ParameterInfo::kIsProgramChange)) == 0)
                mController->setParamNormalized(info.id, mController->getParamNormalized(info.id));
        }
        Render(4);
        const std::string writtenBack = State();
        OnMessageThread([&] { SetState(after); });
        Render(4);
        const std::string takenBack = State();
        struct Pair
        {
            const char* what;
            std::string first;
            std::string second;
        };
        const Pair pairs[] = {
            {"asked twice in a row", before, again},
            {"saved before activation and after audio ran", before, after},
            {"after the host wrote back every value", after, writtenBack},
            {"in the same instance, given its state back", after, takenBack},
            {"in another instance that took the state", after, otherTaking(after, 0)},
            {"in another instance that took the state and played", after, otherTaking(after, 40)},
            {"in another instance that took the state saved before audio", before, otherTaking(before, 0)},
        };
        for (const Pair& pair : pairs)
            ExpectNone(StateDifferences(pair.first, pair.second), pair.what);
    }
}

// A host keeps both the component's state and the edit controller's: the
// whole state is the component's, once, and the controller's holds nothing.
// Restored as a host restores a session (the component's state, handed to
// the controller too, then the controller's), a session of today and one
// saved with the state twice both restore; a controller state of its own
// is still applied.
TEST_F(ZamHostParameters, AHostKeepsTheStateOnceAndRestoresEveryForm)
{
    auto* component = static_cast<Vst::IComponent*>(mController);
    auto* controller = static_cast<Vst::IEditController*>(mController);
    const Vst::ParamID filter = IdOf("GlobalParams_FilterFreq");
    const auto save = [&](bool ofComponent)
    {
        MemoryStream stream;
        EXPECT_EQ(ofComponent ? component->getState(&stream) : controller->getState(&stream), kResultOk);
        return std::string(stream.getData(), static_cast<std::size_t>(stream.getSize()));
    };
    SetByHost("GlobalParams_FilterFreq", 0.7);
    Render(2);
    const std::string other = save(true);
    SetByHost("GlobalParams_FilterFreq", 0.4);
    Render(2);
    const std::string whole = save(true);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(save(false), "") << "the controller's state holds the values again";

    const auto stream = [](const std::string& bytes)
    {
        auto* s = new MemoryStream();
        int32 written = 0;
        s->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
        s->seek(0, IBStream::kIBSeekSet, nullptr);
        return owned(s);
    };
    struct Form
    {
        const char* what;
        std::string controllerState;
        double filter;
    };
    const Form forms[] = {
        {"a session of today", "", 0.4},
        {"a session that kept the state twice", whole, 0.4},
        {"a controller state of its own", other, 0.7},
    };
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.what);
        SetByHost("GlobalParams_FilterFreq", 0.9);
        EXPECT_EQ(component->setState(stream(whole)), kResultOk);
        EXPECT_EQ(controller->setComponentState(stream(whole)), kResultOk);
        EXPECT_EQ(controller->setState(stream(form.controllerState)), kResultOk);
        EXPECT_NEAR(mController->getParamNormalized(filter), form.filter, 1e-6);
    }
}

// A session moves between machines: its state names no folder of this
// one (the factory samples' root, the user samples' root), only samples
// relative to those roots, and it still plays the same sample when loaded.
// An instance that goes leaves nothing registered with the process's update
// handler: an entry under the address of a freed object would send the
// change notices of a later object allocated there (a parameter of the next
// instance) to the instance that is gone.
TEST_F(ZamHostParameters, AnInstanceThatGoesLeavesNoListenerWithTheUpdateHandler)
{
    UpdateHandler* handler = UpdateHandler::instance();
    ASSERT_NE(handler, nullptr);
    const std::size_t before = handler->countDependencies();
    for (int round = 0; round < 2; ++round)
    {
        Zam::ZamController* other = new Zam::ZamController();
        other->SetXMLDescriptionFiles(std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin");
        ASSERT_EQ(other->initialize(nullptr), kResultOk);
        other->terminate();
        other->release();
        EXPECT_EQ(handler->countDependencies(), before) << "after instance " << round;
    }
}

// The same holds for an instance a host releases without terminating it.
TEST_F(ZamHostParameters, AnInstanceReleasedUnterminatedLeavesNoListenerWithTheUpdateHandler)
{
    UpdateHandler* handler = UpdateHandler::instance();
    ASSERT_NE(handler, nullptr);
    const std::size_t before = handler->countDependencies();
    Zam::ZamController* other = new Zam::ZamController();
    other->SetXMLDescriptionFiles(std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin");
    ASSERT_EQ(other->initialize(nullptr), kResultOk);
    other->release();
    EXPECT_EQ(handler->countDependencies(), before);
}

TEST_F(ZamHostParameters, AStateNamesNoFolderOfThisMachine)
{
    Render(8);
    const std::string saved = State();
    ASSERT_FALSE(saved.empty());
    const std::string factoryRoot = std::string(TAVORIN_SOURCE_DIR) + "/resources";
    EXPECT_EQ(saved.find(factoryRoot), std::string::npos) << "the state holds the factory root";
    EXPECT_EQ(saved.find(mRoot.GetPath().string()), std::string::npos) << "the state holds the user root";
    const std::string before = SamplePathOf(1);
    ASSERT_FALSE(before.empty());
    SetState(saved);
    Render(8);
    EXPECT_EQ(SamplePathOf(1), before) << "the restored state plays another sample";
}

// A host's "reset all": after a storm of values over every parameter it
// lists, through the controller and the process call as a host sends them,
// each is set back to its advertised default the same two ways; the chord
// then sounds as it does in a fresh instance. Parameters that act as
// buttons (the preset browser's navigation) are read-only for hosts, so a
// storm over them loads no other preset.
TEST_F(ZamHostParameters, ResettingEveryParameterToItsDefaultGivesTheFreshSound)
{
    AwaitTheSample();
    const auto chord = [this]
    {
        Render(200);
        for (const int16 pitch : {57, 60, 64, 69})
            Note(true, pitch);
        std::vector<float> sound = Render(40);
        for (const int16 pitch : {57, 60, 64, 69})
            Note(false, pitch);
        return sound;
    };
    const auto level = [](const std::vector<float>& x)
    {
        double sum = 0.0;
        for (const float v : x)
            sum += static_cast<double>(v) * v;
        return 10.0 * std::log10(sum / static_cast<double>(x.size()) + 1e-30);
    };
    const double fresh = level(chord());
    std::vector<std::pair<Vst::ParamID, double>> storm;
    std::vector<std::pair<Vst::ParamID, double>> defaults;
    std::uint32_t seed = 7;
    for (int32 i = 0; i < mController->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        mController->getParameterInfo(i, info);
        // A program change is the host's preset menu, not a value to reset.
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            continue;
        seed = seed * 1664525u + 1013904223u;
        storm.emplace_back(info.id, static_cast<double>(seed >> 8) / static_cast<double>(1u << 24));
        defaults.emplace_back(info.id, info.defaultNormalizedValue);
    }
    WriteBackAsAutomation(storm);
    WriteBackAsAutomation(defaults);
    // The defaults may send the zone for its sample again.
    AwaitTheSample();
    const double reset = level(chord());
    EXPECT_NEAR(reset, fresh, 0.05) << "the reset chord is " << reset - fresh << " dB from the fresh one";
}

// A host's "reset to default" keeps the sound: every parameter a host may
// write advertises the value a fresh instance holds.
TEST_F(ZamHostParameters, EveryAdvertisedDefaultIsTheFreshInstancesValue)
{
    std::vector<std::string> faults;
    const int32 count = mController->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ(mController->getParameterInfo(i, info), kResultOk);
        if ((info.flags & (Vst::ParameterInfo::kIsReadOnly)) != 0)
            continue;
        const double value = mController->getParamNormalized(info.id);
        if (std::fabs(value - info.defaultNormalizedValue) > 1e-6)
            faults.push_back(Utf8(info.title) + ": advertises " +
                             std::to_string(info.defaultNormalizedValue) + ", starts at " +
                             std::to_string(value));
    }
    ExpectNone(faults, "a fresh instance");
}

struct Shown
{
    const char* name;
    const char* title;
    const char* unit;
    bool list;
    bool automatable;
    bool readOnly;
    double value; // normalised
    const char* text;
};

TEST_F(ZamHostParameters, HostsSeeAMusiciansTitlesUnitsTextsAndFlags)
{
    const Shown table[] = {
        {"MasterVolume", "Master Volume", "dB", false, true, false, 1.0, "0.0 dB"},
        {"MasterVolume", "Master Volume", "dB", false, true, false, 0.0, "-60.0 dB"},
        // The engine's own curve: what the text says is the gain it plays.
        {"MasterVolume", "Master Volume", "dB", false, true, false, 0.5, "-10.9 dB"},
        {"MasterTune", "Master Tune", "", true, true, false, 0.5, "440 Hz"},
        {"MasterTranspose", "Master Transpose", "", true, true, false, 0.0, "-24 st"},
        // Keys as the key-range strip names them: note 60 is C3.
        {"KeyboardZone1_RootNote", "Zone 1 Root Key", "", true, true, false, 69.0 / 127.0, "A3"},
        {"KeyboardZone1_RootNote", "Zone 1 Root Key", "", true, true, false, 60.0 / 127.0, "C3"},
        {"KeyboardZone1_LowNote", "Zone 1 Low Note", "", true, true, false, 0.0, "C-2"},
        {"KeyboardZone2_HighNote", "Zone 2 High Note", "", true, true, false, 1.0, "G8"},
        {"KeyboardZone3_LowNote", "Zone 3 Low Note", "", true, true, false, 96.0 / 127.0, "C6"},
        {"KeyboardZone1_Loop", "Zone 1 Loop", "", true, true, false, 1.0, "On"},
        {"KeyboardZone1_Polyphony", "Zone 1 Polyphony", "", true, true, false, 1.0, "32 Voices"},
        // A pan by its side, its unit in the text.
        {"KeyboardZone1_VCA_Pan", "Zone 1 Amp Pan", "", false, true, false, 0.25, "L 50"},
        {"KeyboardZone2_VCA_Pan", "Zone 2 Amp Pan", "", false, true, false, 0.5, "C"},
        {"KeyboardZone1_Simpler_Slot1_Pan", "Zone 1 Sample Pan", "", false, true, false, 1.0, "R 100"},
        // A zone's own voice settings play only while it is unlinked.
        {"KeyboardZone8_Owned_FilterFreq", "Zone 8 Filter Cutoff (Unlinked)", "Hz", false, true, false, 0.0,
         "65.0 Hz"},
        {"KeyboardZone1_Owned_VCAEnvA", "Zone 1 Amp Env Attack (Unlinked)", "s", false, true, false, 1.0,
         "15.00 s"},
        {"KeyboardZone1_Owned_VCAEnvA", "Zone 1 Amp Env Attack (Unlinked)", "s", false, true, false, 0.0,
         "0.1 ms"},
        {"KeyboardZone1_Offsets_FilterFreq", "Zone 1 Filter Cutoff Offset", "", false, true, false, 0.5,
         "0.000"},
        // Effect types, synced rates and sync kinds by name, a slot's mix in per cent.
        {"FX1_ModuleType", "FX1 Effect Type", "", true, true, false, 2.0 / 11.0, "Delay"},
        {"FX3_ModuleType", "FX3 Effect Type", "", true, true, false, 1.0, "Stereo Pan"},
        {"KeyboardZone1_FX_ModuleType", "Zone 1 FX Effect Type", "", true, true, false, 0.0, "None"},
        {"FX2_Dry_Wet", "FX2 Dry/Wet", "%", false, true, false, 0.5, "50.0 %"},
        {"ArpSeq_RateSynced", "Arp Rate Synced", "", true, true, false, 1.0, "1/64 bar"},
        {"ArpSeq_RateSyncedType", "Arp Rate Synced Type", "", true, true, false, 0.5, "Triplet"},
        {"FX1_Delay_DelayTimeMs", "FX1 Delay Delay Time", "ms", false, true, false, 1.0, "2000 ms"},
        {"FX1_BypassUselessParam", "FX1 Empty Slot Spare", "", false, false, false, 0.0, "0.000"},
        {"KeyboardZone1_FX_MultiModeBiquad_GaindB", "Zone 1 FX Biquad Filter Gain", "dB", false, false, false,
         1.0, "15.0 dB"},
        // The drive's output level, a linear gain, in decibels as its input;
        // the reverb's modulation rate in hertz.
        {"KeyboardZone1_FX_TS808_Level", "Zone 1 FX Overdrive Level", "dB", false, false, false, 0.251189,
         "-12.0 dB"},
        {"KeyboardZone1_FX_TS808_Level", "Zone 1 FX Overdrive Level", "dB", false, false, false, 0.0,
         "-inf dB"},
        {"KeyboardZone1_FX_Dattorro_E_MKFosc", "Zone 1 FX Plate Reverb E MK Fosc", "Hz", false, false, false,
         1.0, "1.00 Hz"},
        {"ArpSeq_ArpMode", "Arp Pattern", "", true, true, false, 0.0, "Up"},
        {"ArpSeq_OctaveRepeat", "Arp Octaves", "", true, true, false, 0.0, "1 Octave"},
        {"KeyboardZone1_LFO_RateSynced", "Zone 1 LFO Rate Synced", "", true, false, true, 0.0, "4 bars"},
        {"KeyboardZone1_VCA_ADSR_Sustain", "Zone 1 Voice Amp Env Sustain", "%", false, false, true, 1.0,
         "100 %"},
        // Amounts in percent (a size up to 150 % of the room), times and
        // frequencies in their units.
        {"KeyboardZone1_AlternateVCAPanAmt", "Zone 1 Alternate Amp Pan Amount", "%", false, false, false,
         0.25, "-50.0 %"},
        {"FX2_Dattorro_E_Size", "FX2 Plate Reverb E Size", "%", false, true, false, 1.0, "150 %"},
        {"KeyboardZone1_FX_Dattorro_Predelay", "Zone 1 FX Plate Reverb Predelay", "s", false, false, false,
         1.0, "200.0 ms"},
        // The equaliser's cuts over the audio band, on an exponential curve.
        {"KeyboardZone1_FX_ParamEq_HPCutoff", "Zone 1 FX EQ HP Cutoff", "Hz", false, false, false, 0.0,
         "20.0 Hz"},
        {"KeyboardZone1_FX_ParamEq_HPCutoff", "Zone 1 FX EQ HP Cutoff", "Hz", false, false, false, 0.5,
         "968 Hz"},
        {"KeyboardZone1_FX_ParamEq_LPCutoff", "Zone 1 FX EQ LP Cutoff", "Hz", false, false, false, 1.0,
         "20000 Hz"},
        {"FX2_ParamEq_LPCutoff", "FX2 EQ LP Cutoff", "Hz", false, false, false, 0.5, "968 Hz"},
        // A filter's Q, the crusher's rate factor, the stereo settings of
        // the crusher and the overdrive by their two positions.
        {"KeyboardZone1_FX_ParamEq_HPQ", "Zone 1 FX EQ HPQ", "Q", false, false, false, 0.0, "0.500 Q"},
        {"KeyboardZone1_FX_MultiModeBiquad_Q", "Zone 1 FX Biquad Filter Q", "Q", false, false, false, 1.0,
         "6.00 Q"},
        {"KeyboardZone1_FX_BitCrusher_Downsample", "Zone 1 FX Bit Crusher Downsample", "x", false, false,
         false, 1.0, "80.0 x"},
        {"KeyboardZone1_FX_BitCrusher_StereoBC", "Zone 1 FX Bit Crusher Stereo BC", "", true, false, false,
         0.0, "Left Only"},
        {"FX1_TS808_Stereo", "FX1 Overdrive Stereo", "", true, false, false, 1.0, "Both"},
        {"KeyboardZone1_Simpler_", "Zone 1 Sample Spare", "", false, false, false, 0.0, "0.000"},
    };
    for (const Shown& row : table)
    {
        const Vst::ParamID id = IdOf(row.name);
        Vst::ParameterInfo info{};
        bool found = false;
        for (int32 i = 0; i < mController->getParameterCount() && !found; ++i)
            found = mController->getParameterInfo(i, info) == kResultOk && info.id == id;
        ASSERT_TRUE(found) << row.name;
        EXPECT_EQ(Utf8(info.title), row.title) << row.name;
        EXPECT_EQ(Utf8(info.units), row.unit) << row.name;
        EXPECT_EQ((info.flags & Vst::ParameterInfo::kIsList) != 0, row.list) << row.name;
        EXPECT_EQ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0, row.automatable) << row.name;
        EXPECT_EQ((info.flags & Vst::ParameterInfo::kIsReadOnly) != 0, row.readOnly) << row.name;
        Vst::String128 text{};
        ASSERT_EQ(mController->getParamStringByValue(id, row.value, text), kResultOk) << row.name;
        EXPECT_EQ(Utf8(text), row.text) << row.name;
        // The text a host shows reads back as the same value.
        Vst::ParamValue back = -1.0;
        ASSERT_EQ(mController->getParamValueByString(id, text, back), kResultOk) << row.name;
        Vst::String128 again{};
        mController->getParamStringByValue(id, back, again);
        EXPECT_EQ(Utf8(again), row.text) << row.name;
    }
}

// Hosts keep only a plug-in's first 512 parameters automatable: the
// automatable ones are all within them, first the master controls, then
// the shared voice, the global effects, the arpeggiator and the
// performance controls, the controller inputs, then the zones in order;
// nothing after the first parameter a host cannot automate is automatable;
// the ids are the contents file's own, so stored automation keeps its
// targets.
TEST_F(ZamHostParameters, WhatAMusicianAutomatesComesFirst)
{
    struct Group
    {
        const char* name;
        int rank; // the place of its group in the host's list
    };
    const Group table[] = {
        {"MasterVolume", 0},
        {"MasterTranspose", 0},
        {"GlobalParams_FilterFreq", 1},
        {"GlobalParams_VelFilterAmt", 1},
        {"FX_Enable", 2},
        {"FX1_ModuleType", 2},
        {"FX1_Dry_Wet", 2},
        {"FX3_Dry_Wet", 2},
        {"FX1_Delay_Feedback", 3},
        {"FX3_Chorus_Depth", 3},
        {"ArpSeq_ArpSeqMode", 4},
        {"ArpSeq_RateSynced", 4},
        {"ModWheelControlDest", 5},
        {"KeyboardZone1_Link", 7},
        {"KeyboardZone1_Offsets_FilterFreq", 7},
        {"KeyboardZone1_Owned_VCAEnvR", 7},
        {"KeyboardZone1_FX_ModuleType", 7},
        {"KeyboardZone2_VCA_Amp", 8},
        {"KeyboardZone5_Mute", 11},
        {"KeyboardZone8_Owned_VCAEnvR", 14},
        {"KeyboardZone8_Offsets_LFORate", 14},
    };
    const int32 count = mController->getParameterCount();
    bool automatableRun = true;
    int32 automatable = 0;
    std::map<Vst::ParamID, int32> position;
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ(mController->getParameterInfo(i, info), kResultOk);
        const bool automates = (info.flags & Vst::ParameterInfo::kCanAutomate) != 0;
        if (!automates)
            automatableRun = false;
        EXPECT_TRUE(!automates || automatableRun) << Utf8(info.title) << " automatable after a fixed one";
        automatable += automates ? 1 : 0;
        position[info.id] = i;
    }
    EXPECT_LE(automatable, 512) << "a host drops the automation of every parameter past its 512th";
    for (std::size_t k = 0; k < std::size(table); ++k)
    {
        const Group& row = table[k];
        const Vst::ParamID id = IdOf(row.name);
        ASSERT_TRUE(position.count(id)) << row.name;
        Vst::ParameterInfo info{};
        mController->getParameterInfo(position[id], info);
        EXPECT_NE(info.flags & Vst::ParameterInfo::kCanAutomate, 0) << row.name << " is not automatable";
        EXPECT_LT(position[id], 512) << row.name;
        for (std::size_t j = 0; j < k; ++j)
            if (table[j].rank < row.rank)
                EXPECT_LT(position[IdOf(table[j].name)], position[id])
                    << table[j].name << " comes after " << row.name;
    }
    // What a musician does not automate does not take an automation lane:
    // the engine's fine settings and the effects' smoothing.
    for (const char* name : {"KeyboardZone1_Simpler_Slot1_TrimStart", "FX1_Dattorro_SmoothTimeDelay",
                             "KeyboardZone1_Owned_FilterEnvD", "FX2_Phaser_LFO_GateIn"})
    {
        Vst::ParameterInfo info{};
        mController->getParameterInfo(position[IdOf(name)], info);
        EXPECT_EQ(info.flags & Vst::ParameterInfo::kCanAutomate, 0) << name;
    }
    // A host names a parameter by its title: no two shown ones share one.
    std::map<std::string, int32> titles;
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        mController->getParameterInfo(i, info);
        if ((info.flags & Vst::ParameterInfo::kIsHidden) == 0)
            EXPECT_EQ(titles.emplace(Utf8(info.title), i).second, true) << Utf8(info.title) << " twice";
    }
    std::uint32_t id = 0;
    ASSERT_TRUE(mController->GetDescriptorProxy().FindParamIdByName(0, "GlobalParams_FilterFreq", id));
    EXPECT_EQ(id, 0u);
    ASSERT_TRUE(mController->GetDescriptorProxy().FindParamIdByName(0, "KeyboardZone1_Owned_FilterFreq", id));
    EXPECT_EQ(id, 39u);
    ASSERT_TRUE(mController->GetDescriptorProxy().FindParamIdByName(0, "FX1_Dry_Wet", id));
    EXPECT_EQ(id, 11988u);
}

} // namespace
} // namespace Velkaro::ZamTests
