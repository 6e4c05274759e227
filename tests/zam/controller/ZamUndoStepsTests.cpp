// Every kind of step the product's edit history shows, taken through the
// real plug-in object and its editor, and undone: each value the instrument
// keeps (preset and session values, each zone's sample) is the one it had
// before the step, value for value, and redo gives the step back.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "tests/engine/voices/SampleFileFixtures.h"

#include "jucevelkarolib/src/actions/presets/ABComparison.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/preset/PresetLoaderComponent.h"
#include "jucevelkarolib/src/widgets/buttons/CopyIcon.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/LambdaUndoableChange.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/ParameterUndoableChange.h"
#include "wrapperlib/src/params/UndoSystem.h"
#include "wrapperlib/src/vst3/tables/FactoryPrograms.h"

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using WrapperLib::ParamValue;

struct UndoStepsViewRelease
{
    void operator()(Steinberg::IPlugView* view) const { view->release(); }
};

// What the instrument keeps, by parameter name: numbers and the bytes of
// data values.
struct Snapshot
{
    std::map<std::string, float> mNumbers;
    std::map<std::string, std::string> mData;
};

class ZamUndoSteps : public ZamControllerFixture
{
protected:
    void SetUp() override
    {
        ZamControllerFixture::SetUp();
        mView.reset(mController->createView("editor"));
        ASSERT_NE(mView, nullptr);
        ASSERT_EQ(mController->GetUIBuilder(0)->GetLastError(), "");
    }
    void TearDown() override
    {
        mView.reset();
        ZamControllerFixture::TearDown();
    }

    // As the editor's controls write: under a listener's origin.
    void Edit(const std::string& name, float value)
    {
        ParamValue number(value);
        ASSERT_TRUE(mController->SetParamValue(WrapperLib::kFirstListenerId, IdOf(name), number)) << name;
    }
    void EditData(const std::string& name, const std::string& bytes)
    {
        ParamValue data(bytes.data(), bytes.size());
        ASSERT_TRUE(mController->SetParamValue(WrapperLib::kFirstListenerId, IdOf(name), data)) << name;
    }

    void ClickCopyMark(int zone)
    {
        OnMessageThread(
            [&]
            {
                auto* mark = dynamic_cast<JuceVelkaroLib::CopyIcon*>(
                    mController->GetUIBuilder(0)->FindComponent("Zone_" + std::to_string(zone) + "_Copy"));
                ASSERT_NE(mark, nullptr) << zone;
                ZamClick(*mark, 6.0f, 6.0f);
            });
    }

    std::string RootedWav(int root)
    {
        voices_test::WavSpec spec;
        spec.interleaved = voices_test::Ramp(4410, 1);
        spec.rootNote = root;
        const std::string path = (mRoot.GetPath() / ("rooted" + std::to_string(root) + ".wav")).string();
        voices_test::WriteWav(path, spec);
        return path;
    }

    // A press on a button of the header, as the A/B buttons take it.
    void ClickHeader(const std::string& name)
    {
        OnMessageThread(
            [&]
            {
                auto* button =
                    dynamic_cast<juce::Component*>(mController->GetUIBuilder(0)->FindComponent(name));
                ASSERT_NE(button, nullptr) << name;
                ZamClick(*button);
            });
    }

    // What the instrument keeps, and the A / B version not heard (each
    // value it keeps of the other version, named "B " and the parameter).
    Snapshot Take()
    {
        Snapshot snapshot;
        JuceVelkaroLib::ABComparison* other = nullptr;
        OnMessageThread(
            [&]
            {
                other = dynamic_cast<JuceVelkaroLib::ABComparison*>(
                    ::UIBuilderUtils::FindAction(mController->GetUIBuilder(0)->GetShared(), "AB_Comparison"));
            });
        EXPECT_NE(other, nullptr) << "the editor has no A / B comparison";
        const auto& tables = mController->GetDescriptorProxy().GetInstrumentParamDesc(0);
        const auto take = [&](const std::vector<WrapperLib::ParamDescriptor>& descriptors, bool internal)
        {
            for (std::size_t i = 0; i < descriptors.size(); ++i)
            {
                const WrapperLib::ParamDescriptor& descriptor = descriptors[i];
                // Read-outs follow the engine, not the history.
                if (descriptor.mName.empty() || descriptor.mEngineListener ||
                    !(descriptor.mSavedInPreset || descriptor.mSavedInState || descriptor.mIsAudioSamplePath))
                    continue;
                const std::uint32_t id =
                    WrapperLib::ParameterIds::Make(0, static_cast<std::uint32_t>(i), internal);
                if (descriptor.mDefaultValue.IsFloat())
                {
                    snapshot.mNumbers[descriptor.mName] = mController->GetParamValue(id);
                    if (float kept = 0.0f; other != nullptr && other->GetStoredValue(id, kept))
                        snapshot.mNumbers["B " + descriptor.mName] = kept;
                    continue;
                }
                if (std::vector<std::uint8_t> kept; other != nullptr && other->GetStoredData(id, kept))
                {
                    std::string bytes(kept.begin(), kept.end());
                    while (!bytes.empty() && bytes.back() == '\0')
                        bytes.pop_back();
                    snapshot.mData["B " + descriptor.mName] = std::move(bytes);
                }
                std::uint32_t size = 0;
                const void* data = nullptr;
                mController->GetParamData(id, &size, &data);
                std::string bytes =
                    data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size);
                // A record's padding is no part of what it holds.
                while (!bytes.empty() && bytes.back() == '\0')
                    bytes.pop_back();
                snapshot.mData[descriptor.mName] = std::move(bytes);
            }
        };
        take(tables.GetVstDescriptors(), false);
        take(tables.GetInternalDescriptors(), true);
        return snapshot;
    }

    static std::string Printable(const std::string& bytes)
    {
        std::string text;
        for (const char c : bytes)
            text += (c >= 32 && c < 127) ? c : '.';
        return text;
    }

    // The values that differ, one line each, the first few of them.
    static std::string Differences(const Snapshot& expected, const Snapshot& seen, std::size_t& count)
    {
        std::ostringstream lines;
        count = 0;
        for (const auto& [name, value] : expected.mNumbers)
            if (seen.mNumbers.at(name) != value && ++count <= 12)
                lines << "\n  " << name << ": " << seen.mNumbers.at(name) << " where it was " << value;
        for (const auto& [name, bytes] : expected.mData)
            if (seen.mData.at(name) != bytes && ++count <= 12)
                lines << "\n  " << name << ": \"" << Printable(seen.mData.at(name)) << "\" where it was \""
                      << Printable(bytes) << "\"";
        return lines.str();
    }

    std::unique_ptr<Steinberg::IPlugView, UndoStepsViewRelease> mView;
};

TEST_F(ZamUndoSteps, EachKindOfStepIsUndoneWholeAndRedoneWhole)
{
    auto& undo = mController->GetUndoSystem();
    // The start's own preset load cleared the history, which takes no
    // echoes of it for a while: until a change would start a step.
    ASSERT_TRUE(Testing::WaitUntil([&] { return undo.WillStartNewTransaction(); }));
    struct Step
    {
        const char* kind;
        std::function<void()> prepare; // before the snapshot: not part of the step
        std::function<void()> take;
    };
    const Step steps[] = {
        {"a zone pasted onto another",
         [this]
         {
             // The copied zone plays a sample of its own root and key.
             EditData("KeyboardZone1_SamplePath", RootedWav(81));
         },
         [this]
         {
             ClickCopyMark(1);
             ClickCopyMark(3);
         }},
        {"a preset loaded", nullptr,
         [this]
         {
             OnMessageThread(
                 [&]
                 {
                     ASSERT_TRUE(mController->GetPresetManager()->GetPresetBrowserController().LoadPresetFile(
                         0, "Tavorin/Factory/Arpeggios/Arp Bass", 0));
                 });
         }},
        {"a factory preset a host's program change chose", nullptr,
         [this]
         {
             const double last =
                 static_cast<double>(WrapperLib::ListFactoryPrograms(std::string(TAVORIN_SOURCE_DIR) +
                                                                     "/resources/Presets/Tavorin/Factory")
                                         .size() -
                                     1);
             // "Saw Bass", program 11.
             OnMessageThread([&]
                             { mController->setParamNormalized(IdOf("VST_ProgramChange0"), 11.0 / last); });
         }},
        {"a sample chosen for a zone", nullptr,
         [this] { EditData("KeyboardZone2_SamplePath", RootedWav(64)); }},
        {"a macro line pointed at a control", nullptr,
         [this]
         {
             OnMessageThread(
                 [&]
                 {
                     mController->GetParamMappingMgr().SetMappedParameterModel(
                         FullIdOf("Macro1"), static_cast<std::int32_t>(FullIdOf("GlobalParams_LFODelay")), 1);
                 });
         }},
        {"a matrix route", nullptr,
         [this]
         {
             Edit("VelocityControlDest", 9.0f / 16.0f);
             Edit("VelocityControlAmount", 0.8f);
         }},
        {"an effect type with the reset of its controls", [this] { Edit("FX1_Dattorro_Predelay", 0.7f); },
         [this] { Edit("FX1_ModuleType", 1.0f / 11.0f); }},
        {"the other of the A / B versions heard",
         [this]
         {
             // B differs from A in a value and in a zone's sample.
             ClickHeader("AB_Switch");
             DrainMessages();
             Edit("MasterVolume", 0.35f);
             EditData("KeyboardZone4_SamplePath", RootedWav(57));
             DrainMessages();
             ClickHeader("AB_Switch");
         },
         [this] { ClickHeader("AB_Switch"); }},
        {"the version heard copied over the other", [this] { Edit("GlobalParams_FilterFreq", 0.25f); },
         [this] { ClickHeader("AB_Copy"); }},
        {"a control reset to its start", [this] { Edit("GlobalParams_FilterFreq", 0.3f); },
         [this]
         {
             Edit("GlobalParams_FilterFreq", mController->GetDescriptorProxy()
                                                 .GetDescriptor(IdOf("GlobalParams_FilterFreq"))
                                                 .mDefaultValue.GetFloat());
         }},
    };
    // A musician's next step comes after the echoes of the last undo or
    // redo, which the history drops.
    const WrapperLib::LambdaUndoableChange probe([] { return true; }, [] { return true; }, "probe");
    const auto settled = [&]
    {
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
        return undo.WillStartNewTransaction() && !undo.IsEchoOfWalk(probe, now);
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.kind);
        ASSERT_TRUE(Testing::WaitUntil(settled));
        if (step.prepare)
            step.prepare();
        // Each step is a transaction of its own, not merged into what came
        // before it.
        OnMessageThread([&] { undo.EndTransaction(false); });
        const std::uint32_t stepsBefore = undo.GetTransactionCount();
        DrainMessages();
        const Snapshot before = Take();
        step.take();
        DrainMessages();
        const Snapshot after = Take();
        std::size_t count = 0;
        Differences(before, after, count);
        ASSERT_GT(count, 0u) << "the step changed nothing";
        ASSERT_EQ(undo.GetTransactionCount(), stepsBefore + 1) << "the step is one step of the history";

        // The samples' records follow a sample's change from the message
        // thread.
        const auto settlesOn = [&](const Snapshot& expected, std::string& lines)
        {
            return Testing::WaitUntil(
                [&]
                {
                    DrainMessages();
                    lines = Differences(expected, Take(), count);
                    return count == 0;
                });
        };
        std::string lines;
        OnMessageThread([&] { undo.Undo(); });
        EXPECT_TRUE(settlesOn(before, lines))
            << "after undo, " << count << " values are not as before the step:" << lines;

        OnMessageThread([&] { undo.Redo(); });
        EXPECT_TRUE(settlesOn(after, lines))
            << "after redo, " << count << " values are not as after the step:" << lines;
    }
}

// The step an edit makes names the control as the editor labels it, after
// its zone ("Zone 2 TRANSPOSE"; a zone row's range names its zone as its
// read-out does, "ZONE 1 LOW KEY"; a control no label names keeps the name
// the host shows), and the values before and after as the editor shows them
// (a key as the strip names it: note 60 is "C3").
TEST_F(ZamUndoSteps, TheStepOfAnEditNamesTheControlAndItsValuesAsTheEditorShowsThem)
{
    auto& undo = mController->GetUndoSystem();
    ASSERT_TRUE(Testing::WaitUntil([&] { return undo.WillStartNewTransaction(); }))
        << "the history takes changes after the start's preset load";
    const struct
    {
        const char* mParam;
        float mFrom;
        float mTo;
        const char* mStep;
    } cases[] = {
        {"KeyboardZone1_RootNote", 69.5f / 128.0f, 60.5f / 128.0f, "Zone 1 ROOT NOTE : A3 > C3"},
        // The ranges' ends and the sample's markers, by their read-out's
        // name: a zone row's names its zone.
        {"KeyboardZone1_LowNote", 0.0f, 60.5f / 128.0f, "ZONE 1 LOW KEY : C-2 > C3"},
        {"KeyboardZone3_HighNote", 1.0f, 61.5f / 128.0f, "ZONE 3 HIGH KEY : G8 > C#3"},
        {"KeyboardZone1_LowFadeNote", 0.0f, 12.5f / 128.0f, "ZONE 1 LOW FADE : C-2 > C-1"},
        {"KeyboardZone3_HighFadeNote", 0.0f, 24.5f / 128.0f, "ZONE 3 HIGH FADE : C-2 > C0"},
        {"KeyboardZone3_LowVel", 0.0f, 32.0f / 127.0f, "ZONE 3 LOW VELOCITY : 0 > 32"},
        {"KeyboardZone1_HighVel", 1.0f, 100.0f / 127.0f, "ZONE 1 HIGH VELOCITY : 127 > 100"},
        {"KeyboardZone3_LowFadeVel", 0.0f, 10.0f / 127.0f, "ZONE 3 LOW VELOCITY FADE : 0 > 10"},
        {"KeyboardZone1_HighFadeVel", 0.0f, 20.0f / 127.0f, "ZONE 1 HIGH VELOCITY FADE : 0 > 20"},
        // The markers are the selected zone's panel: after the zone, as the
        // knobs are. (The loop's start first: the sample's start pushes it.)
        {"KeyboardZone1_Simpler_Slot1_LoopStart", 0.0f, 0.5f, "Zone 1 LOOP START : 0.0 % > 50.0 %"},
        {"KeyboardZone1_Simpler_Slot1_TrimStart", 0.0f, 0.25f, "Zone 1 SAMPLE START : 0.0 % > 25.0 %"},
        {"KeyboardZone2_Simpler_Slot1_TrimStop", 1.0f, 0.75f, "Zone 2 SAMPLE END : 100 % > 75.0 %"},
        {"KeyboardZone3_Simpler_Slot1_LoopStop", 1.0f, 0.5f, "Zone 3 LOOP END : 100 % > 50.0 %"},
        {"KeyboardZone1_Simpler_Coarse", 0.5f, 30.0f / 48.0f, "Zone 1 TRANSPOSE : 0 st > +6 st"},
        {"KeyboardZone2_Simpler_Coarse", 0.5f, 0.25f, "Zone 2 TRANSPOSE : 0 st > -12 st"},
        {"GlobalParams_FilterFreq", 1.0f, 0.5f, "CUTOFF : 20000 Hz > 3210 Hz"},
        {"MasterVolume", 1.0f, 0.8f, "VOLUME : 0.00 dB > -2.58 dB"},
        {"KeyboardZone2_FX_Delay_DelayTimeMs", 0.75f, 0.5f, "Zone 2 TIME : 891 ms > 366 ms"},
        {"VelocityControlEnableZone1", 0.0f, 1.0f, "VELOCITY ZONE 1 : Off > On"},
        // The effect chosen resets the zone's mix in the same step.
        {"KeyboardZone1_FX_ModuleType", 1.0f / 8.0f, 2.0f / 8.0f,
         "ZONE 1 EFFECT : Chorus > Phaser | DRY/WET : 0.0 % > 50.0 %"},
        {"KeyboardZone3_FX_ModuleType", 0.0f, 2.0f / 8.0f, "ZONE 3 EFFECT : None > Phaser"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mParam);
        Edit(c.mParam, c.mFrom);
        OnMessageThread([&] { undo.EndTransaction(false); });
        const std::uint32_t stepsBefore = undo.GetTransactionCount();
        Edit(c.mParam, c.mTo);
        DrainMessages();
        ASSERT_EQ(undo.GetTransactionCount(), stepsBefore + 1) << "the change is a step of its own";
        std::string step;
        OnMessageThread([&] { step = undo.GetTransactionDescription(stepsBefore + 1); });
        EXPECT_EQ(step, c.mStep);
    }
}

// Choosing which zone the editor shows edits no sound: no step of the
// history. A sample chosen for a zone is that zone's sample in the history.
TEST_F(ZamUndoSteps, AZoneChosenIsNoStepAndASampleChosenNamesItsZone)
{
    auto& undo = mController->GetUndoSystem();
    ASSERT_TRUE(Testing::WaitUntil([&] { return undo.WillStartNewTransaction(); }))
        << "the history takes changes after the start's preset load";
    const std::uint32_t stepsBefore = undo.GetTransactionCount();
    Edit("SelectedZone", 2.0f / 8.0f);
    DrainMessages();
    EXPECT_EQ(undo.GetTransactionCount(), stepsBefore) << "choosing a zone made a step";

    EditData("KeyboardZone2_SamplePath", RootedWav(60));
    DrainMessages();
    ASSERT_GT(undo.GetTransactionCount(), stepsBefore) << "the sample chosen made no step";
    std::string step;
    OnMessageThread([&] { step = undo.GetTransactionDescription(undo.GetTransactionCount()); });
    EXPECT_EQ(step.rfind("Zone 2 Sample modified", 0), 0u) << step;
}

// Undoing every edit since a load gives back the preset as loaded: its
// modified mark goes (the manager's, the state's and the shown name's),
// and comes back with a redo; an undo that leaves an edit keeps it.
TEST_F(ZamUndoSteps, UndoingEveryEditSinceALoadClearsTheModifiedMark)
{
    auto& undo = mController->GetUndoSystem();
    auto* presets = mController->GetPresetManager();
    ASSERT_TRUE(Testing::WaitUntil([&] { return undo.WillStartNewTransaction(); }));
    OnMessageThread(
        [&]
        {
            ASSERT_TRUE(presets->GetPresetBrowserController().LoadPresetFile(
                0, "Tavorin/Factory/Arpeggios/Arp Bass", 0));
        });
    DrainMessages();
    const WrapperLib::LambdaUndoableChange probe([] { return true; }, [] { return true; }, "probe");
    const auto settled = [&]
    {
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
        return undo.WillStartNewTransaction() && !undo.IsEchoOfWalk(probe, now);
    };
    const std::string name = presets->GetCurrentPreset().mId.mName;
    const auto shown = [&]
    {
        std::string text;
        OnMessageThread(
            [&]
            {
                if (auto* well = dynamic_cast<JuceVelkaroLib::PresetLoaderComponent*>(
                        mController->GetUIBuilder(0)->FindComponent("PresetArea_Loader")))
                    text = well->GetShownText();
            });
        return text;
    };
    const auto marked = [&](bool modified)
    {
        return Testing::WaitUntil(
            [&]
            {
                DrainMessages();
                return presets->IsModified() == modified &&
                       mController->GetControllerState().IsPresetModified() == modified &&
                       shown() == name + (modified ? "*" : "");
            });
    };
    ASSERT_TRUE(marked(false)) << "the load shows \"" << shown() << "\"";

    const struct
    {
        const char* mParam;
        float mValue;
    } edits[] = {{"MasterVolume", 0.35f}, {"GlobalParams_FilterFreq", 0.25f}};
    for (const auto& edit : edits)
    {
        ASSERT_TRUE(Testing::WaitUntil(settled));
        OnMessageThread([&] { undo.EndTransaction(false); });
        Edit(edit.mParam, edit.mValue);
    }
    EXPECT_TRUE(marked(true)) << "the edits show \"" << shown() << "\"";

    const struct
    {
        const char* mWalk;
        bool mUndo;
        bool mModified;
    } walks[] = {
        {"an undo that leaves an edit", true, true},
        {"the undo of the first edit", true, false},
        {"a redo of it", false, true},
        {"its undo again", true, false},
    };
    for (const auto& walk : walks)
    {
        SCOPED_TRACE(walk.mWalk);
        ASSERT_TRUE(Testing::WaitUntil(settled));
        OnMessageThread([&] { walk.mUndo ? undo.Undo() : undo.Redo(); });
        EXPECT_TRUE(marked(walk.mModified))
            << "shows \"" << shown() << "\", " << (presets->IsModified() ? "modified" : "unmodified");
    }
}

// A preset saved over its file holds the edits saved: undoing one of them
// leaves the preset modified, though the history goes back to where it was
// saved under its name before.
TEST_F(ZamUndoSteps, AnEditUndoneAfterASaveOverTheFileLeavesThePresetModified)
{
    auto& undo = mController->GetUndoSystem();
    auto* presets = mController->GetPresetManager();
    ASSERT_TRUE(Testing::WaitUntil([&] { return undo.WillStartNewTransaction(); }));
    const WrapperLib::LambdaUndoableChange probe([] { return true; }, [] { return true; }, "probe");
    const auto settled = [&]
    {
        const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
        return undo.WillStartNewTransaction() && !undo.IsEchoOfWalk(probe, now);
    };
    const auto save = [&](const char* name)
    {
        OnMessageThread(
            [&]
            {
                JuceVelkaroLib::PresetData target = presets->GetCurrentPreset();
                if (name != nullptr)
                {
                    target.mId.mName = name;
                    target.mId.mPackName = "My Sounds";
                    target.mId.mIsFactory = false;
                }
                ASSERT_TRUE(presets->SavePresetAs(target, 0, true));
            });
        DrainMessages();
    };
    // Saved under a name of its own, then edited and saved over that file.
    save("My Arp");
    ASSERT_TRUE(Testing::WaitUntil(settled));
    OnMessageThread([&] { undo.EndTransaction(false); });
    Edit("MasterVolume", 0.35f);
    DrainMessages();
    ASSERT_TRUE(presets->IsModified());
    save(nullptr);
    ASSERT_FALSE(presets->IsModified()) << "the save left the preset modified";

    ASSERT_TRUE(Testing::WaitUntil(settled));
    OnMessageThread([&] { undo.Undo(); });
    DrainMessages();
    EXPECT_TRUE(presets->IsModified()) << "the sound undone to differs from the file saved";
    EXPECT_TRUE(mController->GetControllerState().IsPresetModified());
}

// A history line names each value as the editor's read-out shows it: its
// unit once ("+5 st", not "5.00 st st"), the decimals its magnitude calls
// for ("-3.00 dB" where the host's list reads "-3.0 dB"), a key as the strip
// names it (note 60 is "C3") and a switch by its state.
TEST_F(ZamControllerFixture, TheHistoryNamesAValueAsTheEditorShowsIt)
{
    const struct
    {
        const char* mParam;
        float mValue;
        const char* mShown;
    } cases[] = {
        {"KeyboardZone1_Simpler_Coarse", 29.0f / 48.0f, "+5 st"},
        {"KeyboardZone1_Simpler_Coarse", 0.5f, "0 st"},
        {"MasterVolume", 0.8f, "-2.58 dB"},
        {"GlobalParams_FilterFreq", 0.3f, "1320 Hz"},
        {"KeyboardZone1_Simpler_Fine", 0.75f, "25.0 ct"},
        {"KeyboardZone1_RootNote", 60.5f / 128.0f, "C3"},
        {"KeyboardZone1_LowNote", 69.5f / 128.0f, "A3"},
        {"KeyboardZone1_VCA_Pan", 0.25f, "L 50"},
        {"KeyboardZone1_VCA_Pan", 0.5f, "C"},
        {"GlobalParams_VCAEnvS", 0.5f, "50.0 %"},
        {"VelocityControlEnableZone1", 1.0f, "On"},
        {"KeyboardZone1_VCA_Amp", 0.5f, "-4.78 dB"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mParam);
        const std::uint32_t id = IdOf(c.mParam);
        EXPECT_EQ(WrapperLib::ParameterUndoableChange::DescribeValue(
                      mController->GetDescriptorProxy().GetDescriptor(id), c.mValue),
                  c.mShown);
    }
}

} // namespace
} // namespace Velkaro::ZamTests
