// The product's actions file as the plug-in reads it when it starts: every
// element builds, and the effect-type and sample-slot resets act on the
// product's own parameters.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

#include "jucevelkarolib/src/preset/PresetData.h"
#include "wrapperlib/src/params/BaseParameter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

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
    // Three global effect slots, each with its type's reseter and its mixes;
    // eight zones, each with its effect's reseter and mixes, its sample-slot
    // reseter, its effect's mix, its voice settings, control routes and
    // modulation cells.
    EXPECT_EQ(actions.mParamActions.size(), 3u * 2u + 8u * 7u);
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

// An effect type with a mix picked on a zone is heard at once: a zone whose
// mix is at 0 % gets the starting 50 % on the dry/wet it follows (the shared
// voice's while linked, its own while not), and the picked type's mix is
// the zone's, whatever its controls were put back to. A type without a mix
// leaves the mixes as they were.
TEST_F(ZamActions, AnEffectTypePickedOnAZoneIsHeardAtTheZonesMix)
{
    struct Case
    {
        const char* what;
        float link;
        float shared; // the voice's dry/wet before the pick
        float owned;  // the zone's own
        float item;   // the type picked, as the type menu writes it
        const char* wet;
        float sharedAfter;
        float ownedAfter;
        float wetAfter;
        // The type changes with many values under one open step of the
        // history (a zone pasted onto another): no pick of a type.
        bool bulk = false;
    };
    const Case cases[] = {
        {"linked, the mix at 0", 1.0f, 0.0f, 0.0f, 2.0f / 8.0f, "Phaser_Gain", 0.5f, 0.0f, 0.5f},
        {"linked, the mix at 30 %", 1.0f, 0.3f, 0.0f, 5.0f / 8.0f, "Dattorro_Wet", 0.3f, 0.0f, 0.3f},
        {"unlinked, its own mix at 0", 0.0f, 0.0f, 0.0f, 6.0f / 8.0f, "Delay_Wet", 0.0f, 0.5f, 0.5f},
        {"a type without a mix", 1.0f, 0.0f, 0.0f, 7.0f / 8.0f, nullptr, 0.0f, 0.0f, 0.0f},
        {"a zone pasted", 1.0f, 0.0f, 0.0f, 2.0f / 8.0f, "Phaser_Gain", 0.0f, 0.0f, 0.0f, true},
    };
    const std::string zone = "KeyboardZone3_";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Set(zone + "FX_ModuleType", 0.0f);
        Set(zone + "Link", c.link);
        Set("GlobalParams_FXDryWet", c.shared);
        Set(zone + "Owned_FXDryWet", c.owned);
        auto& history = mController->GetUndoSystem();
        if (c.bulk)
            history.BeginTransaction("Paste", true);
        Set(zone + "FX_ModuleType", c.item);
        if (c.bulk)
            history.EndTransaction(false);
        EXPECT_FLOAT_EQ(Get("GlobalParams_FXDryWet"), c.sharedAfter);
        EXPECT_FLOAT_EQ(Get(zone + "Owned_FXDryWet"), c.ownedAfter);
        if (c.wet != nullptr)
            EXPECT_NEAR(Get(zone + "FX_" + c.wet), c.wetAfter, 1e-6f);
    }
}

// A host that writes an effect type and then the type's controls (one
// block of its changes, or a session it plays back) keeps the controls as
// it wrote them: the plug-in puts nothing back and tells the host of no
// value of its own, which the host would apply after its own.
TEST_F(ZamActions, ControlsAHostWritesAfterAnEffectTypeKeepTheirValues)
{
    class Handler final : public Steinberg::Vst::IComponentHandler
    {
    public:
        Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID) override
        {
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                                  Steinberg::Vst::ParamValue) override
        {
            mEdited.push_back(id);
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID) override
        {
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override
        {
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
        {
            return Steinberg::kNoInterface;
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        std::vector<Steinberg::Vst::ParamID> mEdited;
    } handler;
    mController->setComponentHandler(&handler);
    struct Case
    {
        const char* selector;
        double item;
        const char* control;
        double value;
    };
    const Case cases[] = {
        {"FX1_ModuleType", 1.0 / 11.0, "FX1_Dattorro_Predelay", 0.7},
        {"FX2_ModuleType", 2.0 / 11.0, "FX2_Delay_Feedback", 0.35},
        {"KeyboardZone2_FX_ModuleType", 5.0 / 8.0, "KeyboardZone2_FX_Dattorro_Predelay", 0.6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selector);
        handler.mEdited.clear();
        OnMessageThread(
            [&]
            {
                ASSERT_EQ(mController->setParamNormalized(IdOf(c.selector), c.item), Steinberg::kResultOk);
                ASSERT_EQ(mController->setParamNormalized(IdOf(c.control), c.value), Steinberg::kResultOk);
            });
        EXPECT_NEAR(Get(c.control), c.value, 1e-6);
        EXPECT_NEAR(mController->getParamNormalized(IdOf(c.control)), c.value, 1e-6);
        EXPECT_TRUE(std::find(handler.mEdited.begin(), handler.mEdited.end(), IdOf(c.control)) ==
                    handler.mEdited.end())
            << "the plug-in told the host another value of " << c.control;
    }
    mController->setComponentHandler(nullptr);
}

TEST_F(ZamActions, ANewSampleInAZoneStartsFromItsBeginning)
{
    Set("KeyboardZone1_Simpler_Start", 0.4f);
    const std::string path = "/tmp/elsewhere/kick.wav";
    WrapperLib::ParamValue data(path.data(), path.size());
    mController->SetParamValue(2, IdOf("KeyboardZone1_SamplePath"), data);
    EXPECT_FLOAT_EQ(Get("KeyboardZone1_Simpler_Start"), 0.0f);
}

// The controller's data values (the chosen hardware controller's name, the
// text its display shows) reach the reactions as data: nothing reads them as
// numbers, so nothing logs that misuse.
TEST_F(ZamActions, DataValuesAreNeverReadAsNumbers)
{
    Testing::TempRoot logRoot("tavorin-zam-data-value");
    Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\ninternal error\n");
    for (const char* name : {"MidiControllerName", "Hardware Display"})
    {
        const std::string text = "a text";
        WrapperLib::ParamValue data(text.data(), text.size());
        mController->SetParamValue(0, FullIdOf(name), data);
        EXPECT_FALSE(log.Contains("internal", "error", "GetFloat called on a ParamValue containing data"))
            << name << ": " << ::testing::PrintToString(log.GetLines());
    }
}

// A sample file that carries its root note (a wave file's sampler data)
// gives the zone that key when a musician chooses it; a file without one, or
// one the sample library cannot read, leaves the zone's key; a preset or a
// session that stores both keeps its own key.
TEST_F(ZamActions, ANewSampleFileGivesTheZoneItsOwnRootKey)
{
    const auto wav = [&](const std::string& name, std::optional<int> root)
    {
        voices_test::WavSpec spec;
        spec.interleaved = voices_test::Ramp(4410, 1);
        spec.rootNote = root;
        const std::string path = (mRoot.GetPath() / name).string();
        voices_test::WriteWav(path, spec);
        return path;
    };
    struct Case
    {
        const char* what;
        std::string path;
        bool fromPreset;
        int expected;
    };
    constexpr int kBefore = 50;
    const Case cases[] = {
        {"a file with its root", wav("rooted.wav", 64), false, 64},
        {"a file rooted at the lowest key", wav("lowest.wav", 0), false, 0},
        {"a file without one", wav("plain.wav", std::nullopt), false, kBefore},
        {"a file that is not there", (mRoot.GetPath() / "missing.wav").string(), false, kBefore},
        {"a preset storing its own key", wav("stored.wav", 72), true, kBefore},
    };
    const auto step = [&] { return static_cast<int>(std::lround(Get("KeyboardZone2_RootNote") * 127.0f)); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Set("KeyboardZone2_RootNote", kBefore / 127.0f);
        ASSERT_EQ(step(), kBefore);
        if (c.fromPreset)
        {
            JuceVelkaroLib::PresetData preset;
            preset.mParameterValues["KeyboardZone2_RootNote"] = kBefore / 127.0f;
            preset.mStringValues["KeyboardZone2_SamplePath"] = c.path;
            OnMessageThread([&] { mController->setStateFromPresetData(preset, true); });
        }
        else
        {
            WrapperLib::ParamValue data(c.path.data(), c.path.size());
            mController->SetParamValue(2, IdOf("KeyboardZone2_SamplePath"), data);
        }
        if (std::filesystem::exists(c.path))
            ASSERT_EQ(SamplePathOf(2), c.path);
        EXPECT_EQ(step(), c.expected);
        EXPECT_EQ(static_cast<int>(std::lround(Get("KeyboardZone1_RootNote") * 127.0f)), 69)
            << "another zone keeps its key";
    }
}

} // namespace
} // namespace Velkaro::ZamTests
