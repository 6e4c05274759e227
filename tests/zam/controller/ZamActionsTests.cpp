// The product's actions file as the plug-in reads it when it starts: every
// element builds, and the effect-type and sample-slot resets act on the
// product's own parameters.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "wrapperlib/src/Params/BaseParameter.h"

namespace Velkaro::ZamTests
{
namespace
{

class ZamActions : public ZamControllerFixture
{
protected:
    void Set(const std::string& name, float value)
    {
        WrapperLib::ParamValue number(value);
        mController->SetParamValue(2, IdOf(name), number);
    }
    float Get(const std::string& name) { return mController->GetParamValue(IdOf(name)); }
};

TEST_F(ZamActions, TheProductsActionsFileBuildsEveryElement)
{
    auto& actions = mController->GetSlotActions(0);
    // Three global effect slots and eight zones, each zone also with its
    // sample-slot reseter.
    EXPECT_EQ(actions.mParamActions.size(), 3u + 8u * 2u);
    ASSERT_NE(actions.mSamplesManager, nullptr);
    EXPECT_EQ(actions.mSamplesManager->GetSampleParamIds().size(), 8u);
}

TEST_F(ZamActions, ChoosingAnEffectTypeResetsThatTypesControls)
{
    struct Case
    {
        const char* selector;
        float item; // as the host writes it
        const char* control;
    };
    const Case cases[] = {
        {"FX1_ModuleType", 1.0f / 11.0f, "FX1_Dattorro_Predelay"},
        {"FX3_ModuleType", 1.0f / 11.0f, "FX3_Dattorro_Predelay"},
        {"KeyboardZone2_FX_ModuleType", 5.0f / 8.0f, "KeyboardZone2_FX_Dattorro_Predelay"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selector);
        Set(c.control, 0.7f);
        Set(c.selector, c.item);
        EXPECT_FLOAT_EQ(Get(c.control), 0.0f);
    }
}

TEST_F(ZamActions, ANewSampleInAZoneStartsFromItsBeginning)
{
    Set("KeyboardZone1_Simpler_Start", 0.4f);
    const std::string path = "/tmp/elsewhere/kick.wav";
    WrapperLib::ParamValue data(path.data(), path.size());
    mController->SetParamValue(2, IdOf("KeyboardZone1_SamplePath"), data);
    EXPECT_FLOAT_EQ(Get("KeyboardZone1_Simpler_Start"), 0.0f);
}

} // namespace
} // namespace Velkaro::ZamTests
