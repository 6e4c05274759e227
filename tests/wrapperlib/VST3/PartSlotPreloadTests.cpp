// Putting instruments into the part slots of a multi preset: what the slot
// holds afterwards, what it keeps when the same instrument comes again, and
// what a missing or broken contents file leaves.

#include "tests/wrapperlib/VST3/ControllerFixture.h"

#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/VelkaroProcessor/ProcessorDescriptors.h"

#include "jucevelkarolib/src/Preset/InstrumentTable.h"

#include "basictools/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    std::filesystem::path Parts() const { return mRoot.GetPath() / "parts"; }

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

} // namespace
} // namespace Velkaro::Testing
