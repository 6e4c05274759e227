// Putting instruments into the part slots of a multi preset: what the slot
// holds afterwards, what it keeps when the same instrument comes again, and
// what a missing or broken contents file leaves.

#include "tests/support/LogCapture.h"
#include "tests/wrapperlib/vst3/ControllerFixture.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/velkaroprocessor/FeedbackStreamBuffer.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "basictools/Exception.h"

#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include "basictools/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace Velkaro::Testing
{
namespace
{

using Ids = FixtureIds;
using WrapperLib::ParamValue;
constexpr std::uint32_t kPartLevel = 1000000u;

class PartSlotPreload : public testing::Test
{
protected:
    void SetUp() override
    {
        // The contents files are found in a folder of their own, behind the
        // main one.
        std::filesystem::create_directories(Parts());
        CSingleton<Resources>::GetInstance()->AddNewResourcesPath(Parts().string());
        CSingleton<Resources>::GetInstance()->AddNewResourcesPath(mRoot.GetPath().string());
        // Parameters name the engine processor they go to; a contents file
        // needs the process's main one.
        auto* processors = CSingleton<WrapperLib::ProcessorDescriptors>::GetInstance();
        if (processors->FindMain() == nullptr)
            processors->Add("./libpart.so", "PartEngine", true);
        mEngine = processors->FindMain()->mName;
        mMainFolder = CSingleton<Resources>::GetInstance()->GetResourcesFolder();
    }
    // An instrument's tables are read once per contents path and then live
    // until the process ends, so the contents files stay in one folder for
    // the whole program: a repeated test finds the tables its first run read
    // instead of reading the same instrument again from a new path.
    static void SetUpTestSuite() { ProgramTempRoot("tavorin-parts"); }
    static std::filesystem::path Parts() { return ProgramTempRoot() / "parts"; }

    // Each test uses instruments of its own: their tables live once per
    // process.
    void WriteContents(std::int32_t instrument, const std::string& text)
    {
        std::ofstream(Parts() /
                      (JuceVelkaroLib::GetInstrumentName(static_cast<std::uint32_t>(instrument)) + ".xml"))
            << text;
    }
    std::string PartContents(float level) const
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode version=\"1.0.0\"><vst>"
               "<param name=\"Level\" defaultvalnorm=\"" +
               std::to_string(level) + "\" midiassignable=\"1\" processor_instance=\"" + mEngine +
               "\" transmittedtoprocessor=\"0\"/></vst>"
               "<internal/></rootnode>\n";
    }
    std::string MainFolderNow() const { return CSingleton<Resources>::GetInstance()->GetResourcesFolder(); }

    TempRoot mRoot{"tavorin-parts"};
    std::string mMainFolder;
    std::string mEngine;
    ControllerHandle mPlugin{true};
};

TEST_F(PartSlotPreload, APartIsLoadedKeptWhenItComesAgainAndEmptiedByNone)
{
    constexpr std::int32_t kVoices = 13;
    WriteContents(kVoices, PartContents(0.25f));
    mPlugin->PreloadEngine(1, kVoices);
    EXPECT_EQ(mPlugin->GetSlot(1).mInstrumentId, kVoices);
    EXPECT_EQ(mPlugin->GetSlot(1).mInstrumentName, JuceVelkaroLib::GetInstrumentName(kVoices));
    ASSERT_NE(mPlugin->GetParameterById(kPartLevel), nullptr);
    EXPECT_FLOAT_EQ(mPlugin->GetParamValue(kPartLevel), 0.25f);
    EXPECT_FALSE(mPlugin->GetDescriptorProxy().GetDescriptor(kPartLevel).mMidiAssignable)
        << "a part's parameter stayed MIDI-assignable";
    EXPECT_FLOAT_EQ(mPlugin->GetParamValue(Ids::kSlotActive1), 1.0f);
    EXPECT_EQ(MainFolderNow(), mMainFolder);

    // The same instrument again: nothing is rebuilt.
    ParamValue edited(0.9f);
    ASSERT_TRUE(mPlugin->SetParamValue(WrapperLib::InternalOrigin, kPartLevel, edited));
    mPlugin->PreloadEngine(1, kVoices);
    EXPECT_FLOAT_EQ(mPlugin->GetParamValue(kPartLevel), 0.9f);

    mPlugin->PreloadEngine(1, 0);
    EXPECT_EQ(mPlugin->GetSlot(1).mInstrumentId, 0);
    EXPECT_TRUE(mPlugin->GetSlot(1).mInstrumentName.empty());
    EXPECT_EQ(mPlugin->GetParameterCountOfSlot(1, true), 0u);
    EXPECT_FLOAT_EQ(mPlugin->GetParamValue(Ids::kSlotActive1), 0.0f);
}

// The values a part's engine last heard start as the part's own: what a
// controller or a macro steps from once the part plays.
TEST_F(PartSlotPreload, APartsValueMirrorStartsFromItsParameters)
{
    constexpr std::int32_t kKeys = 17;
    WriteContents(kKeys, PartContents(0.375f));
    ASSERT_NE(mPlugin->GetProcessingObjects().GetProcessDataManager(), nullptr);
    mPlugin->PreloadEngine(2, kKeys);
    constexpr std::uint32_t kSlot2Level = 2u * kPartLevel;
    ASSERT_NE(mPlugin->GetParameterById(kSlot2Level), nullptr);
    EXPECT_FLOAT_EQ(mPlugin->GetProcessingObjects().GetProcessDataManager()->GetCachedParamValue(kSlot2Level),
                    0.375f);
}

// Loading a part says how long it took, in whole milliseconds, at the level
// the timing of the plug-in's big steps is read at; taking the same
// instrument again loads nothing and says nothing.
TEST_F(PartSlotPreload, LoadingAPartLogsItsDurationInWholeMilliseconds)
{
    constexpr std::int32_t kChoir = 18;
    WriteContents(kChoir, PartContents(0.5f));
    // The configuration goes in the fixture's root: a root of the case's own
    // would be gone before the plug-in, which still writes the part's
    // preferences where it resolved them.
    LogCapture log(mRoot.GetPath(), "LogInRelease 1\ntiming debug\n");
    mPlugin->PreloadEngine(1, kChoir);
    mPlugin->PreloadEngine(1, kChoir);
    const std::string name = JuceVelkaroLib::GetInstrumentName(kChoir);
    const std::regex line("\\| notice +\\| .*Preload Engine " + name + " : [0-9]+ ms\\s*$");
    int found = 0;
    for (const std::string& text : log.GetLines())
        if (text.find("Preload Engine") != std::string::npos)
        {
            ++found;
            EXPECT_TRUE(std::regex_search(text, line)) << text;
            EXPECT_NE(text.find("| timing "), std::string::npos) << text;
        }
    EXPECT_EQ(found, 1);
}

TEST_F(PartSlotPreload, OnlyThePartSlotsTakeInstruments)
{
    constexpr std::int32_t kStrings = 14;
    WriteContents(kStrings, PartContents(0.5f));
    const auto mainInstrument = mPlugin->GetSlot(0).mInstrumentId;
    mPlugin->PreloadEngine(0, kStrings);
    mPlugin->PreloadEngine(3, kStrings);
    EXPECT_EQ(mPlugin->GetSlot(0).mInstrumentId, mainInstrument);
    EXPECT_EQ(mPlugin->GetSlot(2).mInstrumentId, 0);
}

TEST_F(PartSlotPreload, ABrokenContentsFileLeavesTheSlotEmpty)
{
    constexpr std::int32_t kOrgan = 21;
    WriteContents(kOrgan, "<rootnode><vst><param name=\"Level\"");
    mPlugin->PreloadEngine(2, kOrgan);
    EXPECT_EQ(mPlugin->GetSlot(2).mInstrumentId, 0);
    EXPECT_TRUE(mPlugin->GetSlot(2).mInstrumentName.empty());
    EXPECT_EQ(mPlugin->GetParameterCountOfSlot(2, true), 0u);
    EXPECT_FLOAT_EQ(mPlugin->GetParamValue(Ids::kSlotActive2), 0.0f);
    EXPECT_EQ(MainFolderNow(), mMainFolder) << "the instrument's folder stayed the main one";
}

TEST_F(PartSlotPreload, AnInstrumentWithoutContentsIsNamedButHasNoParameters)
{
    constexpr std::int32_t kOrgan3 = 22;
    mPlugin->PreloadEngine(2, kOrgan3);
    EXPECT_EQ(mPlugin->GetSlot(2).mInstrumentId, kOrgan3);
    EXPECT_EQ(mPlugin->GetSlot(2).mInstrumentName, JuceVelkaroLib::GetInstrumentName(kOrgan3));
    EXPECT_EQ(mPlugin->GetParameterCountOfSlot(2, true), 0u);
    EXPECT_FLOAT_EQ(mPlugin->GetParamValue(Ids::kSlotActive2), 1.0f);
}

// A part whose contents declare feedback streams: each stream parameter
// holds the address of the ring its "stream" attribute names, or nothing
// while the engine has no such ring.
class PartSlotStreams : public PartSlotPreload
{
protected:
    std::string StreamContents(int firstStream, int secondStream) const
    {
        const auto data = [&](const char* name, int stream)
        {
            return std::string("<param name=\"") + name + "\" datasize=\"16\" stream=\"" +
                   std::to_string(stream) + "\" processor_instance=\"" + mEngine +
                   "\" transmittedtoprocessor=\"0\"/>";
        };
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode version=\"1.0.0\"><vst/><internal>" +
               data("ScopeA", firstStream) + data("ScopeB", secondStream) + "</internal></rootnode>\n";
    }
    // Loads the part and lists its stream parameters the way the engine's
    // binding does.
    void LoadStreamPart(std::uint32_t slot, std::int32_t instrument, int firstStream, int secondStream)
    {
        WriteContents(instrument, StreamContents(firstStream, secondStream));
        mPlugin->PreloadEngine(slot, instrument);
        for (const char* name : {"ScopeA", "ScopeB"})
        {
            std::uint32_t id = 0;
            ASSERT_TRUE(mPlugin->GetDescriptorProxy().FindFullParamIdByName(slot, name, id)) << name;
            mPlugin->GetHostingParams().AddStreamParam(slot, WrapperLib::ParameterIds::GetIdInSlot(id));
        }
    }
    const void* BoundRing(std::uint32_t slot, const char* name)
    {
        std::uint32_t id = 0;
        EXPECT_TRUE(mPlugin->GetDescriptorProxy().FindFullParamIdByName(slot, name, id)) << name;
        std::uint32_t size = 0;
        const void* data = nullptr;
        mPlugin->GetParamData(id, &size, &data);
        const void* ring = nullptr;
        if (data != nullptr && size >= sizeof ring)
            std::memcpy(&ring, data, sizeof ring);
        return ring;
    }
    const void* Ring(std::uint32_t slot, std::uint32_t stream) const
    {
        return static_cast<const WrapperLib::IFeedbackStream*>(
            mPlugin->GetProcessingObjects().GetProcessDataManager()->GetFeedbackStream(slot, stream));
    }
};

TEST_F(PartSlotStreams, StreamParametersFollowTheRingsTheEngineHas)
{
    constexpr std::int32_t kDual = 7;
    ASSERT_NE(mPlugin->GetProcessingObjects().GetProcessDataManager(), nullptr);
    LoadStreamPart(1, kDual, 0, 1);

    mPlugin->ResizeFeedbackStreams(1, 1, 48000.0f);
    EXPECT_NE(BoundRing(1, "ScopeA"), nullptr);
    EXPECT_EQ(BoundRing(1, "ScopeA"), Ring(1, 0));
    EXPECT_EQ(BoundRing(1, "ScopeB"), nullptr) << "a stream beyond the rings was bound";

    mPlugin->ResizeFeedbackStreams(1, 2, 48000.0f);
    EXPECT_EQ(BoundRing(1, "ScopeB"), Ring(1, 1));

    // Fewer rings: the parameter lets go of the ring before it is freed.
    mPlugin->ResizeFeedbackStreams(1, 1, 44100.0f);
    EXPECT_EQ(BoundRing(1, "ScopeB"), nullptr);
    EXPECT_EQ(BoundRing(1, "ScopeA"), Ring(1, 0));
}

TEST_F(PartSlotStreams, TwoParametersOfOneStreamAreRefused)
{
    constexpr std::int32_t kPatches = 4;
    LoadStreamPart(2, kPatches, 0, 0);
    mPlugin->GetProcessingObjects().GetProcessDataManager()->SetFeedbackStreamCount(2, 1, 48000.0f);
    try
    {
        mPlugin->SetupStreams(2);
        ADD_FAILURE() << "no error";
    }
    catch (const CException& error)
    {
        EXPECT_NE(std::string(error.what())
                      .find("Multiple streams define the same id for their \"stream\" attribute."),
                  std::string::npos)
            << error.what();
    }
    EXPECT_THROW(mPlugin->SetupStreams(1), std::out_of_range) << "a slot without an instrument";
}

// The held preset loses a part whose instrument is replaced only when it is
// a named preset of a pack.
TEST_F(PartSlotPreload, AReplacedPartLeavesTheHeldNamedPreset)
{
    constexpr std::int32_t kVoices2 = 26;
    struct Case
    {
        const char* name;
        const char* pack;
        bool removed;
    } const cases[] = {
        {"Evening", "User", true},
        {"", "User", false},
        {"Evening", "", false},
    };
    for (const Case& c : cases)
    {
        auto* manager = mPlugin->GetPresetManager();
        ASSERT_NE(manager, nullptr);
        JuceVelkaroLib::PresetData& held = manager->GetCurrentPresetRef();
        held.mId.mInstrumentId = JuceVelkaroLib::InstrumentIds::kPresetPlayer;
        held.mId.mName = c.name;
        held.mId.mPackName = c.pack;
        held.mId.mInstrumentPart1 = kVoices2;
        held.mSlots.assign(2, JuceVelkaroLib::PresetDataId());
        held.mSlots[0].mInstrumentId = kVoices2;
        mPlugin->PreloadEngine(1, kVoices2);
        EXPECT_EQ(held.mId.mInstrumentPart1 == 0, c.removed) << c.name << "/" << c.pack;
        mPlugin->PreloadEngine(1, 0);
    }
}

} // namespace
} // namespace Velkaro::Testing
