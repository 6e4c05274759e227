// A part of a multi preset inside the product's plug-in object: the main
// instrument's controllers reach the part's own controller parameters.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "wrapperlib/src/params/BaseParameter.h"

#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include "basictools/Resources.h"

#include <filesystem>
#include <fstream>

namespace Velkaro::ZamTests
{
namespace
{

class ZamPartSlots : public ZamControllerFixture
{
protected:
    // A part instrument of our own, found in a folder behind the main one.
    void WritePart(std::int32_t instrument)
    {
        const auto folder = mRoot.GetPath() / "parts";
        std::filesystem::create_directories(folder);
        std::ofstream(folder /
                      (JuceVelkaroLib::GetInstrumentName(static_cast<std::uint32_t>(instrument)) + ".xml"))
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode version=\"1.0.0\"><vst>"
               "<param name=\"VST3_PitchBend\" defaultvalnorm=\"0.5\" processor_instance=\"Zam\" "
               "transmittedtoprocessor=\"0\"/>"
               "<param name=\"Level\" defaultvalnorm=\"0.5\" processor_instance=\"Zam\" "
               "transmittedtoprocessor=\"0\"/></vst><internal/></rootnode>\n";
        auto* resources = CSingleton<Resources>::GetInstance();
        const std::string main = resources->GetResourcesFolder();
        resources->AddNewResourcesPath(folder.string());
        resources->AddNewResourcesPath(main);
    }

    void SetMain(const std::string& name, float value)
    {
        WrapperLib::ParamValue v(value);
        ASSERT_TRUE(mController->SetParamValue(WrapperLib::InternalOrigin, IdOf(name), v)) << name;
    }
};

TEST_F(ZamPartSlots, TheMainPitchBendReachesAPartThatHasOne)
{
    constexpr std::int32_t kVoices2 = 26;
    WritePart(kVoices2);
    mController->PreloadEngine(1, kVoices2);
    std::uint32_t partBend = 0;
    ASSERT_TRUE(mController->GetDescriptorProxy().FindFullParamIdByName(1, "VST3_PitchBend", partBend));
    EXPECT_TRUE(mController->GetMidiControllerParam(1, 0).mAssigned);
    EXPECT_FALSE(mController->GetMidiControllerParam(1, 6).mAssigned) << "the part has no mod wheel";

    SetMain("VST3_PitchBend", 0.8f);
    EXPECT_FLOAT_EQ(mController->GetParamValue(partBend), 0.8f);

    // A tab gesture of the keyboard transfers nothing.
    mController->GetParamMappingMgr().SetSlotButtonHeld(0, true);
    SetMain("VST3_PitchBend", 0.3f);
    EXPECT_FLOAT_EQ(mController->GetParamValue(partBend), 0.8f);
    mController->GetParamMappingMgr().SetSlotButtonHeld(0, false);

    // An emptied part follows nothing.
    mController->PreloadEngine(1, 0);
    SetMain("VST3_PitchBend", 0.6f);
    EXPECT_EQ(mController->GetParameterById(partBend), nullptr);
}

} // namespace
} // namespace Velkaro::ZamTests
