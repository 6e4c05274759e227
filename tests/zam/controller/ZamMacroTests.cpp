// The product's macros through the real plug-in object: what its contents
// and mapping files declare, a macro moving its target, and a macro's line
// kept over a restart of the host.

#include "tests/zam/controller/ZamControllerFixture.h"

#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/ControllerIds.h"

#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/common/memorystream.h"

#include <boost/any.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Velkaro::ZamTests
{
namespace
{

using namespace Steinberg;
using WrapperLib::ParamMappingMgr;
using WrapperLib::ParamValue;

class ZamMacroTest : public ZamControllerFixture
{
protected:
    ParamMappingMgr& Mapping() { return mController->GetParamMappingMgr(); }

    std::int32_t StoredTarget(const std::string& row)
    {
        std::uint32_t size = 0;
        const void* data = nullptr;
        mController->GetParamData(FullIdOf(row), &size, &data);
        std::int32_t target = -2;
        if (data != nullptr && size >= sizeof target)
            std::memcpy(&target, data, sizeof target);
        return target;
    }

    std::string State()
    {
        MemoryStream stream;
        EXPECT_EQ(mController->getComponentSideState(&stream), kResultOk);
        return std::string(stream.getData(), static_cast<std::size_t>(stream.getSize()));
    }

    void SetState(const std::string& bytes)
    {
        MemoryStream stream;
        int32 written = 0;
        stream.write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(mController->setComponentSideState(&stream), kResultOk);
    }
};

TEST_F(ZamMacroTest, TheProductHasFourMacrosOfEightLinesAndItsControls)
{
    EXPECT_EQ(Mapping().GetSlotState(0).mMacroIds.size(), 4u);
    EXPECT_EQ(Mapping().GetMacroCount(), 4u);
    for (std::uint32_t macro = 0; macro < 4; ++macro)
        EXPECT_TRUE(Mapping().IsMacroMapped(macro)) << macro;
    EXPECT_FALSE(Mapping().IsMacroMapped(4));
    std::uint32_t row = 0;
    WrapperLib::MappableAmount line;
    EXPECT_TRUE(Mapping().GetMappingLineInfo(FullIdOf("Macro4"), 7, row, line));
    EXPECT_EQ(row, FullIdOf("Macro4_Mapped8"));
    EXPECT_EQ(line.mAmount, static_cast<std::int32_t>(FullIdOf("Macro4_Amount8")));
    EXPECT_EQ(line.mEnvelope.mX.size(), 3u);
    EXPECT_FALSE(Mapping().GetMappingLineInfo(FullIdOf("Macro4"), 8, row, line));
    // The assignable controls start free; the keyboard's first knobs take
    // the mapping file's defaults for the main slot, the others are free.
    struct Control
    {
        const char* name;
        const char* target;
    };
    const Control controls[] = {{"Assign1", nullptr},
                                {"Assign4", nullptr},
                                {"HardwareKnob1", "GlobalParams_FilterFreq"},
                                {"HardwareKnob4", "GlobalParams_LFORate"},
                                {"HardwareKnob8", nullptr}};
    for (const Control& control : controls)
    {
        std::uint32_t target = 0;
        EXPECT_TRUE(Mapping().GetMappables(0).count(FullIdOf(control.name)) != 0) << control.name;
        EXPECT_EQ(Mapping().FindMappingFamily(FullIdOf(control.name), target), control.target != nullptr)
            << control.name;
        if (control.target != nullptr)
            EXPECT_EQ(target, FullIdOf(control.target)) << control.name;
    }
    // A fresh preset's first macro drives what the default macros say.
    EXPECT_EQ(StoredTarget("Macro1_Mapped1"), static_cast<std::int32_t>(FullIdOf("GlobalParams_FilterFreq")));
    EXPECT_EQ(StoredTarget("Macro1_Mapped2"), -1);
}

TEST_F(ZamMacroTest, AMacroMovesItsTargetAndSurvivesAHostRestart)
{
    const std::uint32_t delay = FullIdOf("GlobalParams_LFODelay");
    OnMessageThread(
        [&]
        {
            // The fresh preset's default left the knob where the cutoff is;
            // the new line is fitted with the knob at its start.
            Mapping().SetMacroValue(0, FullIdOf("Macro1"), ParamValue(0.0f));
            Mapping().SetMappedParameterModel(FullIdOf("Macro1"), static_cast<std::int32_t>(delay), 1);
            ParamValue half(0.75f);
            mController->SetParamValue(WrapperLib::InternalOrigin, FullIdOf("Macro1_Amount2"), half);
            Mapping().SetMappedTargetValue(WrapperLib::MacroOrigin, delay, ParamValue(0.2f));
            Mapping().SetMacroValue(0, FullIdOf("Macro1"), ParamValue(0.6f));
        });
    EXPECT_EQ(StoredTarget("Macro1_Mapped2"), static_cast<std::int32_t>(delay));
    EXPECT_NEAR(mController->GetParamValue(delay), 0.2f + 0.6f * 0.5f, 1e-5f);
    const std::string saved = State();

    Restart();
    EXPECT_EQ(StoredTarget("Macro1_Mapped2"), -1);
    OnMessageThread([&] { SetState(saved); });
    EXPECT_EQ(StoredTarget("Macro1_Mapped2"), static_cast<std::int32_t>(delay));
    std::uint32_t target = 0;
    ASSERT_TRUE(Mapping().ResolveMappingLine(FullIdOf("Macro1"), target, 1));
    EXPECT_EQ(target, delay);
    EXPECT_NEAR(mController->GetParamValue(FullIdOf("Macro1_Amount2")), 0.75f, 1e-6f);
    EXPECT_NEAR(mController->GetParamValue(FullIdOf("Macro1")), 0.6f, 1e-6f);
    EXPECT_NEAR(mController->GetParamValue(delay), 0.5f, 1e-5f);
    // The restored line drives its target again, from the base it kept: the
    // state's application refreshes the macros itself.
    OnMessageThread([&] { Mapping().SetMacroValue(0, FullIdOf("Macro1"), ParamValue(1.0f)); });
    EXPECT_NEAR(mController->GetParamValue(delay), 0.2f + 1.0f * 0.5f, 1e-5f);
}

// The GUI's "Automap" rebuilds the current slot's mappings from the mapping
// file, also when the preset holds macros of its own: a macro line the user
// added goes, a keyboard knob pointed elsewhere takes its default target
// again.
TEST_F(ZamMacroTest, TheAutomapSlotRestoresTheDefaultMappings)
{
    IPlugView* view = mController->createView("editor");
    ASSERT_NE(view, nullptr);
    const std::uint32_t delay = FullIdOf("GlobalParams_LFODelay");
    OnMessageThread(
        [&]
        {
            auto* presets = mController->GetPresetManager();
            ASSERT_NE(presets, nullptr);
            presets->GetCurrentPresetRef().mParameterValues["__Macro1"] = 1.0f;
            Mapping().SetMappedParameterModel(FullIdOf("Macro1"), static_cast<std::int32_t>(delay), 1);
            Mapping().SetMappedParameterModel(FullIdOf("HardwareKnob1"), static_cast<std::int32_t>(delay), 0);
        });
    ASSERT_EQ(StoredTarget("Macro1_Mapped2"), static_cast<std::int32_t>(delay));
    std::uint32_t knob = 0;
    ASSERT_TRUE(Mapping().FindMappingFamily(FullIdOf("HardwareKnob1"), knob));
    ASSERT_EQ(knob, delay);

    OnMessageThread(
        [&]
        {
            WrapperLib::JucedViewComp* gui = mController->GetEditorGui().GetViewComp();
            ASSERT_NE(gui, nullptr);
            JuceVelkaroLib::DeclarativeUI::SignalSlotEntry automap;
            ASSERT_TRUE(gui->GetSlot("Automap", automap));
            boost::any_cast<std::function<void()>>(automap.value)();
        });
    EXPECT_EQ(StoredTarget("Macro1_Mapped1"), static_cast<std::int32_t>(FullIdOf("GlobalParams_FilterFreq")));
    EXPECT_EQ(StoredTarget("Macro1_Mapped2"), -1);
    ASSERT_TRUE(Mapping().FindMappingFamily(FullIdOf("HardwareKnob1"), knob));
    EXPECT_EQ(knob, FullIdOf("GlobalParams_FilterFreq"));
    view->release();
}

// The editor's mapping tab moved to a part and back to the main slot (a host
// may automate it) reloads the main slot's rows as they stand: a keyboard
// knob and an assignable control pointed elsewhere keep their targets, and
// the control's target, none of the mapping file's, is offered as the user's.
TEST_F(ZamMacroTest, TheMappingTabMovedAwayAndBackKeepsTheMainSlotsRows)
{
    const std::uint32_t delay = FullIdOf("GlobalParams_LFODelay");
    OnMessageThread(
        [&]
        {
            Mapping().SetMappedParameterModel(FullIdOf("HardwareKnob1"), static_cast<std::int32_t>(delay), 0);
            Mapping().SetMappedParameterModel(FullIdOf("Assign1"), static_cast<std::int32_t>(delay), 0);
            for (const float tab : {0.5f, 0.0f})
            {
                WrapperLib::ParamValue value(tab);
                mController->SetParamValue(WrapperLib::InternalOrigin, FullIdOf("MapControllerTab"), value);
            }
        });
    ASSERT_EQ(Mapping().GetCurrentTab(), 0u);
    std::uint32_t knob = 0;
    ASSERT_TRUE(Mapping().FindMappingFamily(FullIdOf("HardwareKnob1"), knob));
    EXPECT_EQ(knob, delay);
    EXPECT_EQ(StoredTarget("__Mapped__0"), static_cast<std::int32_t>(delay));
    const auto& families = Mapping().GetSlotState(0).mFamilies;
    const auto direct = families.find("__Mapped__");
    ASSERT_NE(direct, families.end());
    EXPECT_EQ(direct->second.mUserTargets.count("GlobalParams_LFODelay"), 1u);
}

// In map-assign mode a touched control joins the edited macro's lines; a
// macro never does, neither another one nor the edited macro itself.
TEST_F(ZamMacroTest, MapAssignModeAddsTouchedControlsButNeverAMacroToTheEditedMacro)
{
    const std::uint32_t delay = FullIdOf("GlobalParams_LFODelay");
    ASSERT_EQ(StoredTarget("Macro1_Mapped2"), -1);
    OnMessageThread(
        [&]
        {
            Mapping().SetMappingEditParam(true);
            ASSERT_TRUE(Mapping().IsMappingMode());
            ASSERT_EQ(Mapping().GetMappingSource(), ParamMappingMgr::kNoParam);
            for (const char* macro : {"Macro2", "Macro1"})
                mController->SetLastSelectedParameterId(FullIdOf(macro), false, false);
        });
    EXPECT_EQ(StoredTarget("Macro1_Mapped2"), -1) << "a macro became a line of the edited macro";
    OnMessageThread([&] { mController->SetLastSelectedParameterId(delay, false, false); });
    EXPECT_EQ(StoredTarget("Macro1_Mapped2"), static_cast<std::int32_t>(delay));
    EXPECT_EQ(StoredTarget("Macro1_Mapped3"), -1);
}

// A name a musician gives a macro is the macro's name again in the session
// the host reopens; the macros not renamed keep theirs.
TEST_F(ZamMacroTest, MacroNamesTheMusicianTypedSurviveAHostRestart)
{
    const auto nameOf = [this](const std::string& param)
    {
        std::uint32_t size = 0;
        const void* data = nullptr;
        mController->GetParamData(FullIdOf(param), &size, &data);
        const auto* bytes = static_cast<const char*>(data);
        return bytes == nullptr ? std::string() : std::string(bytes, strnlen(bytes, size));
    };
    struct Rename
    {
        const char* param;
        const char* typed; // null: left as the macros were made
        const char* kept;
    };
    const Rename renames[] = {
        {"Macro1_Name", "Glow", "Glow"},
        {"Macro2_Name", nullptr, "Timbre"},
        {"Macro3_Name", "Space and Time", "Space and Time"},
        {"Macro4_Name", "", ""},
    };
    for (const Rename& rename : renames)
        if (rename.typed != nullptr)
        {
            // As the panel's name field writes it: the text and its end.
            const std::string text = rename.typed;
            ParamValue typed(text.c_str(), text.size() + 1);
            mController->SetParamValue(WrapperLib::kFirstListenerId, FullIdOf(rename.param), typed);
        }
    const std::string saved = State();

    Restart();
    ASSERT_EQ(nameOf("Macro1_Name"), "Brightness");
    OnMessageThread([&] { SetState(saved); });
    for (const Rename& rename : renames)
        EXPECT_EQ(nameOf(rename.param), rename.kept) << rename.param;
}

// What a musician names or types besides the macros is there again after
// the host saved the state, restarted and restored it: a preset's info as
// the save popup writes it (its name, pack, designer and comment, and the
// type, subtype and characteristics chosen), a learnt controller's range
// and relative mode, a playlist (a project) named, its playlist
// renamed, and which of two playlists was open with its entries.
TEST_F(ZamMacroTest, WhatTheMusicianNamesOrTypesSurvivesAHostRestart)
{
    // The playlists and the projects live in the user's data folder, which
    // the tests of one process share: the test starts without them, as a
    // first run does, and leaves none behind.
    const std::filesystem::path data = JuceVelkaroLib::ProjectController::GetUserDataFolder();
    ASSERT_FALSE(data.empty());
    const auto removeUsersPlaylists = [&]
    {
        std::filesystem::remove_all(data / "projects");
        std::filesystem::remove_all(data / "User" / "Playlist");
    };
    removeUsersPlaylists();
    Restart();
    IndexPresetLibrary();
    const auto projects = [this]() -> JuceVelkaroLib::ProjectController&
    { return mController->GetPresetManager()->GetPresetBrowserController().GetProjectController(); };
    const auto playlists = [this]() -> JuceVelkaroLib::PlaylistController&
    { return mController->GetPresetManager()->GetPresetBrowserController().GetPlaylistController(); };
    // The store reads its projects once the preset library is indexed.
    const auto storeReady = [&]
    {
        return Testing::WaitUntil(
            [&]
            {
                bool ready = false;
                OnMessageThread([&] { ready = projects().IsInitialized(); });
                return ready;
            });
    };
    ASSERT_TRUE(storeReady()) << "the project store of the first instance read its projects";
    // The open playlist: its name and modified mark, each of its playlists
    // with its entries.
    const auto openPlaylist = [&]
    {
        std::string text = projects().GetCurrentProjectName() + (projects().IsProjectModified() ? "*" : "");
        for (const JuceVelkaroLib::PlaylistInfo& playlist : playlists().GetPlaylists())
        {
            text += " [" + playlist.mName;
            for (const JuceVelkaroLib::PlaylistPresetEntry& entry : playlist.mEntries)
                text += " / " + entry.mName;
            text += "]";
        }
        return text;
    };
    const std::uint32_t learnt = IdOf("GlobalParams_FilterFreq");
    struct Kind
    {
        const char* what;
        std::function<void()> set;
        std::function<std::string()> read;
        std::string typed;
    };
    const auto presetInfo = [this]
    {
        const JuceVelkaroLib::PresetDataId& id = mController->GetPresetManager()->GetCurrentPresetRef().mId;
        return id.mName + "|" + id.mPackName + "|" + id.mSoundDesigner + "|" + id.mComment;
    };
    const auto presetClass = [this]
    {
        const JuceVelkaroLib::PresetDataId& id = mController->GetPresetManager()->GetCurrentPresetRef().mId;
        std::string text = id.mName + "|" + id.mType + "|" + id.mSubtype;
        for (const auto& [kind, names] : id.mCharacteristics)
            if (!names.empty())
            {
                text += "|" + kind + ":";
                for (const std::string& name : names)
                    text += " " + name;
            }
        return text;
    };
    const auto learntMode = [this]
    {
        const auto config = mController->GetMidiConfigManager()->GetCurrentConfig(false);
        const auto& assignment = config.mCCAssignments[JuceVelkaroLib::MidiAssignmentConfig::Key(21, 0)];
        return std::to_string(assignment.mParamId) + (assignment.mRelative ? " relative" : " absolute");
    };
    const auto range = [this]
    {
        const auto config = mController->GetMidiConfigManager()->GetCurrentConfig(false);
        const auto& assignment = config.mCCAssignments[JuceVelkaroLib::MidiAssignmentConfig::Key(21, 0)];
        return std::to_string(assignment.mParamId) + " " + std::to_string(assignment.mMinimum) + ".." +
               std::to_string(assignment.mMaximum);
    };
    const Kind kinds[] = {
        {"preset info",
         [this]
         {
             auto* presets = mController->GetPresetManager();
             JuceVelkaroLib::PresetData target = presets->GetCurrentPreset();
             target.mId.mName = "Glow Pad";
             target.mId.mPackName = "My Sounds";
             target.mId.mSoundDesigner = "Ana";
             target.mId.mComment = "soft, for the bridge";
             // The popup files a musician's save as a user preset.
             target.mId.mIsFactory = false;
             ASSERT_TRUE(presets->SavePresetAs(target, 0, true));
         },
         presetInfo, "Glow Pad|My Sounds|Ana|soft, for the bridge"},
        {"preset type and characteristics chosen",
         [this]
         {
             auto* presets = mController->GetPresetManager();
             JuceVelkaroLib::PresetData target = presets->GetCurrentPreset();
             target.mId.mType = "Pad";
             target.mId.mSubtype = "Ambient Pad";
             target.mId.mCharacteristics = {{"Genres", {"Ambient", "Cinematic"}}, {"Styles", {"Evolving"}}};
             ASSERT_TRUE(presets->SavePresetAs(target, 0, true));
         },
         presetClass, "Glow Pad|Pad|Ambient Pad|Genres: Ambient Cinematic|Styles: Evolving"},
        {"MIDI-learn range",
         [&]
         {
             auto* configs = mController->GetMidiConfigManager();
             ASSERT_TRUE(configs->SetMIDICCAssigned(learnt, 21, 0, false, true));
             configs->SetAssignmentRange(21, 0, 0.25f, 0.75f);
         },
         range, ""},
        {"MIDI-learn relative mode",
         [this] { mController->GetMidiConfigManager()->SetAssignmentRelative(21, 0, true, false); },
         learntMode, std::to_string(learnt) + " relative"},
        {"a playlist named", [&] { ASSERT_TRUE(projects().CreateNewProject("Evening Set", true, true)); },
         openPlaylist, "Evening Set [Untitled Song]"},
        {"its playlist renamed",
         [&]
         {
             std::string refused;
             ASSERT_TRUE(playlists().RenamePlaylist(0, "Late Show", refused)) << refused;
         },
         openPlaylist, "Evening Set* [Late Show]"},
        {"the open one of two playlists",
         [&]
         {
             ASSERT_TRUE(projects().SaveProject());
             JuceVelkaroLib::PresetData current = mController->GetPresetManager()->GetCurrentPreset();
             playlists().AddPresetsToPlaylist({current}, 0, -1);
             ASSERT_TRUE(projects().SaveProject());
             ASSERT_TRUE(projects().CreateNewProject("Second Set", true, true));
             ASSERT_TRUE(projects().LoadProject("Evening Set", false, true, false));
         },
         openPlaylist, "Evening Set [Late Show / Glow Pad]"},
    };
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.what);
        std::string untouched;
        OnMessageThread([&] { untouched = kind.read(); });
        OnMessageThread(kind.set);
        // What the instance holds of what was typed (a range in controller
        // steps).
        std::string before;
        OnMessageThread([&] { before = kind.read(); });
        ASSERT_NE(before, untouched) << "not taken in the first place";
        if (!kind.typed.empty())
            ASSERT_EQ(before, kind.typed) << "not taken in the first place";
        const std::string saved = State();
        Restart();
        IndexPresetLibrary();
        ASSERT_TRUE(storeReady()) << "the project store of the restarted instance read its projects";
        OnMessageThread([&] { SetState(saved); });
        std::string after;
        OnMessageThread([&] { after = kind.read(); });
        EXPECT_EQ(after, before);
    }
    // The instance writes its playlists' file as it goes.
    mController->terminate();
    removeUsersPlaylists();
}

} // namespace
} // namespace Velkaro::ZamTests
