// ctest-labels: tsan
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/midilearn/VelkaroToolbarMidiConfig.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/jucevelkarolib/midilearn/MidiLearnTestSupport.h"

namespace
{

using MidiLearnTest::AssignmentRecords;
using MidiLearnTest::Click;
using MidiLearnTest::FakeAssignmentManager;
using Velkaro::JuceVelkaroLib::Button;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::MidiAssignmentConfig;
using Velkaro::JuceVelkaroLib::MidiConfigData;
using Velkaro::JuceVelkaroLib::TextBox;
using Velkaro::JuceVelkaroLib::VelkaroToolbarMidiConfig;

// The tests find these widgets by title, so a title changed here must change there too. The texts
// "Save As" and "Name" are the defaults that RestoreMidiSavePopupDefaultState has to bring back.
constexpr const char* kSavePopupXml =
    R"(<toplevel title="MidiSavePopup" x="100" y="50" w="300" h="150" hide="1">)"
    R"(<label title="MidiConfig_Save_Title" x="0" y="0" w="300" h="20" text="Save As"/>)"
    R"(<label title="Save MidiConfig Name Label" x="0" y="20" w="300" h="20" text="Name"/>)"
    R"(<textbox title="Save MidiConfig Name Editor" x="0" y="40" w="300" h="20"/>)"
    R"(<button title="MidiConfig Save Buttons Ok" x="0" y="100" w="90" h="20"/>)"
    R"(<button title="MidiConfig Save Buttons Cancel" x="100" y="100" w="90" h="20"/>)"
    R"(<button title="MidiConfig Save Buttons Discard" x="200" y="100" w="90" h="20"/>)"
    R"(</toplevel>)";

// The extension attribute ends up in the file pattern: "prefmidi.xml" gives "*.prefmidi.xml".
constexpr const char* kToolbarXml =
    R"(<toolbar_midiconfig title="MidiCfg" extension="prefmidi.xml" x="0" y="0" w="200" h="20">)"
    R"(<button title="Toolbar_MidiConfig_MidiMenu" x="0" y="0" w="20" h="20"/>)"
    R"(<label title="Toolbar_MidiConfig_ConfigName" x="20" y="0" w="180" h="20"/>)"
    R"(</toolbar_midiconfig>)";

class ToolbarMidiConfig : public WidgetTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mTable.parameters[FakeAssignmentManager::kDataParam].isData = true;
        // The manager must be set before any Build, because building the toolbar already reads the
        // current name and publishes its assignments.
        mBuilder->SetMidiAssignmentManager(&mManager);
    }

    // A user configuration "Live" holding controller 7 on channel 0 for
    // parameter 3 (range 0.25 to 0.75) and controller 10 on channel 2 for
    // parameter 4; "Studio" holding controller 1 on channel 0 for
    // parameter 5. "Live" is current and unmodified.
    void AddConfigurations()
    {
        // Key takes the controller first, then the channel. A failing ASSERT_TRUE in here leaves
        // only this helper, not the test that called it.
        MidiConfigData live;
        live.mCCAssignments[MidiAssignmentConfig::Key(7, 0)].mParamId = 3;
        live.mCCAssignments[MidiAssignmentConfig::Key(7, 0)].mMinimum = 0.25f;
        live.mCCAssignments[MidiAssignmentConfig::Key(7, 0)].mMaximum = 0.75f;
        live.mCCAssignments[MidiAssignmentConfig::Key(10, 2)].mParamId = 4;
        ASSERT_TRUE(mManager.AddOrReplaceConfig("Live", live));
        MidiConfigData studio;
        studio.mCCAssignments[MidiAssignmentConfig::Key(1, 0)].mParamId = 5;
        ASSERT_TRUE(mManager.AddOrReplaceConfig("Studio", studio));
        // Comes last because "Live" has to be stored before it can be made current.
        ASSERT_TRUE(mManager.SetCurrentConfig("Live"));
    }

    VelkaroToolbarMidiConfig* BuildToolbar()
    {
        // Both popups go in along with the toolbar, whose build fails when either is absent. On
        // failure the result is null and the reason is in mBuilder->GetLastError().
        if (!Build(std::string(WidgetTest::kMessagePopupXml) + kSavePopupXml + kToolbarXml))
            return nullptr;
        // Hidden explicitly so that a visible message popup later in a test means the toolbar has
        // asked or refused something.
        Popup()->setVisible(false);
        return Widget<VelkaroToolbarMidiConfig>("MidiCfg");
    }

    // An edit of the working copy as the plug-in object makes it: the copy
    // is marked, then the range of controller 7 on channel 0 changes.
    void EditRange(float minimum)
    {
        // Expects "Live" to be current, since that is the configuration with an assignment for
        // controller 7 on channel 0. The maximum moves from the stored 0.75 to 0.9, so the first
        // edit changes the range whatever minimum is passed.
        mManager.OnCurrentConfigEdited(false);
        mManager.SetAssignmentRange(7, 0, minimum, 0.9f);
    }

    // Label and PopupMessage use the widget they look up without a null check, so they need a
    // toolbar that was built successfully.
    std::string Label() const { return Component("Toolbar_MidiConfig_ConfigName")->GetText(); }
    MessagePopup* Popup() const { return Widget<MessagePopup>("MessagePopup"); }
    std::string PopupMessage() const { return Popup()->GetMessageWidget()->GetText(); }

    FakeAssignmentManager mManager;
};

struct MenuEntry
{
    // The item's menu id, or -1 for a separator and -2 for a section header.
    int id;
    std::string text;
    bool enabled;
    bool ticked;
};

// Copies the top level of a menu into plain values; submenus are not entered. Separators and
// headers keep their place in the list, so an index here is the position in the menu and the tests
// can address fixed entries by number.
std::vector<MenuEntry> Entries(const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator || item.isSectionHeader)
            entries.push_back({item.isSeparator ? -1 : -2, item.text.toStdString(), false, false});
        else
            entries.push_back({item.itemID, item.text.toStdString(), item.isEnabled, item.isTicked});
    }
    return entries;
}

TEST_F(ToolbarMidiConfig, ShowsTheCurrentNameAndPublishesItsAssignments)
{
    AddConfigurations();
    auto* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    EXPECT_EQ(Label(), "Live");
    // Nothing has been chosen or edited yet, so these records come from building the toolbar
    // alone.
    const auto records = AssignmentRecords(mTable.log);
    // By controller, then channel.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].mParamId, 3);
    EXPECT_EQ(records[0].mController, 7);
    EXPECT_EQ(records[0].mChannel, 0);
    EXPECT_FLOAT_EQ(records[0].mMinimum, 0.25f);
    EXPECT_FLOAT_EQ(records[0].mMaximum, 0.75f);
    EXPECT_EQ(records[1].mParamId, 4);
    EXPECT_EQ(records[1].mController, 10);
    EXPECT_EQ(records[1].mChannel, 2);

    // An edit marks the name; a range edit tells the selector.
    EditRange(0.1f);
    EXPECT_EQ(Label(), "Live*");
    // The choice is passed straight to the handler, without opening a menu. Saving a user
    // configuration under its own name asks nothing, so the star and the modified flag are gone
    // when the call returns.
    toolbar->HandleMenuChoice(VelkaroToolbarMidiConfig::kSave);
    EXPECT_EQ(Label(), "Live");
    EXPECT_FALSE(mManager.IsCurrentConfigModified());
}

// The host may learn or edit a controller on its own thread: the label
// follows on the message thread.
TEST_F(ToolbarMidiConfig, AnEditMadeOnTheHostsThreadReachesTheLabelOnTheMessageThread)
{
    AddConfigurations();
    auto* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    std::thread host([this] { EditRange(0.2f); });
    // Joining first means the edit is complete before the label is read. No messages have been
    // pumped since, so a label that already shows "Live*" would have been written from the host's
    // thread.
    host.join();
    EXPECT_EQ(Label(), "Live") << "not touched off the message thread";
    // Pumping lets the update posted to the message thread run; the wait ends as soon as the star
    // appears.
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return Label() == "Live*"; })) << "the edit reaches the label";
    EXPECT_EQ(Label(), "Live*");
}

// A controller learned for a parameter that had none (no assignment lost)
// marks the name as well.
TEST_F(ToolbarMidiConfig, AFreshLearnMarksTheName)
{
    AddConfigurations();
    auto* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    mManager.OnCurrentConfigEdited(false);
    // Live holds only controller 7 on channel 0 and controller 10 on channel 2, so this adds an
    // assignment and replaces none. The call is made on the message thread, so the label can be
    // checked without pumping.
    ASSERT_TRUE(mManager.SetMIDICCAssigned(6, 20, 1, false, true));
    EXPECT_EQ(Label(), "Live*");
}

TEST_F(ToolbarMidiConfig, MissingPopupsStopTheBuild)
{
    // Each case leaves out one of the two popups and names the error expected for it.
    const struct
    {
        std::string xml;
        std::string error;
    } cases[] = {
        {std::string(WidgetTest::kMessagePopupXml) + kToolbarXml, "midiconfig save popup not found"},
        {std::string(kSavePopupXml) + kToolbarXml, "MessagePopup not found in VelkaroToolbarMidiConfig"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        // Every case gets a fresh component tree, otherwise the message popup from the first case
        // could still be found in the second. The new builder has none of the earlier settings, so
        // the registries and the manager are handed over again.
        mRoot = std::make_unique<WidgetTest::SmartComponent>("root");
        mBuilder = std::make_unique<WidgetTest::WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->SetMidiAssignmentManager(&mManager);
        EXPECT_FALSE(Build(c.xml));
        // Searches for the text instead of comparing, so the builder may add context around the
        // message.
        EXPECT_NE(mBuilder->GetLastError().find(c.error), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(ToolbarMidiConfig, MenuEntriesFollowTheState)
{
    auto* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    // No user configuration and no edit: only save-as and import are
    // offered.
    {
        const auto entries = Entries(toolbar->BuildMenu());
        // Entries 0 to 7 are the fixed part of the menu; configurations follow from index 8, which
        // is why more than eight entries are accepted.
        ASSERT_GE(entries.size(), 8u);
        EXPECT_EQ(entries[0].text, "MIDI Controller Configs");
        EXPECT_EQ(entries[1].text, "Save Current Config As... ");
        EXPECT_TRUE(entries[1].enabled);
        // Entries 2 and 3 are save and delete. Both need a user configuration, and there is none
        // yet.
        EXPECT_FALSE(entries[2].enabled);
        EXPECT_FALSE(entries[3].enabled);
        EXPECT_TRUE(entries[5].enabled);
        EXPECT_FALSE(entries[6].enabled);
    }
    AddConfigurations();
    EditRange(0.1f);
    const auto entries = Entries(toolbar->BuildMenu());
    // Skips the fixed part, so configs[i] belongs to names[i]. The id is kFirstConfigId + i, which
    // ties a menu choice to a position in the manager's name list.
    std::vector<MenuEntry> configs(entries.begin() + 8, entries.end());
    const auto names = mManager.GetConfigNames();
    ASSERT_EQ(configs.size(), names.size());
    for (std::size_t i = 0; i < configs.size(); ++i)
    {
        EXPECT_EQ(configs[i].id, VelkaroToolbarMidiConfig::kFirstConfigId + static_cast<int>(i));
        EXPECT_EQ(configs[i].text, names[i]);
        // The current one is not ticked while it has unsaved edits.
        EXPECT_FALSE(configs[i].ticked) << names[i];
    }
    EXPECT_TRUE(entries[2].enabled) << "save of a modified user configuration";
    EXPECT_TRUE(entries[3].enabled) << "delete of a user configuration";
    // Saving removes the unsaved edits, the one thing that kept "Live" from being ticked. The menu
    // is built again below because the earlier entries are copies of the old state.
    toolbar->HandleMenuChoice(VelkaroToolbarMidiConfig::kSave);
    bool liveTicked = false;
    for (const auto& entry : Entries(toolbar->BuildMenu()))
        liveTicked |= entry.text == "Live" && entry.ticked;
    EXPECT_TRUE(liveTicked);
    EXPECT_EQ(toolbar->GetFilePattern(), "*.prefmidi.xml");
}

TEST_F(ToolbarMidiConfig, SaveAsChecksTheName)
{
    AddConfigurations();
    auto* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    toolbar->HandleMenuChoice(VelkaroToolbarMidiConfig::kSaveAs);
    ASSERT_TRUE(toolbar->GetSavePopup()->isVisible());
    // The editor is prefilled with the current name. Discard stays hidden because a plain save-as
    // has no pending action to go on with.
    EXPECT_EQ(toolbar->GetNameEditor()->GetValue(), "Live");
    EXPECT_FALSE(toolbar->GetDiscardButton()->isVisible());

    // Reserved names are refused, names in use asked about, new ones stored
    // and made current.
    const struct
    {
        std::string name;
        std::string message;
    } cases[] = {
        {"Default", "This config name is reserved"},
        {"Empty", "This config name is reserved"},
        {"Studio", "This config name is already in use. Overwrite ?"},
        {"Stage", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Closes the message left by the previous case; otherwise it would still be visible when
        // "Stage" expects no message.
        Popup()->Reset();
        Popup()->Hide("");
        toolbar->HandleMenuChoice(VelkaroToolbarMidiConfig::kSaveAs);
        toolbar->GetNameEditor()->SetText(c.name);
        Click(*Component("MidiConfig Save Buttons Ok"));
        EXPECT_FALSE(toolbar->GetSavePopup()->isVisible());
        if (c.message.empty())
        {
            EXPECT_FALSE(Popup()->isVisible());
            EXPECT_EQ(mManager.GetCurrentConfigName(), c.name);
            EXPECT_EQ(Label(), c.name);
            int32_t param = -1;
            float minimum = 0.0f, maximum = 1.0f;
            bool relative = false;
            int32_t takeover = 0;
            // Asks for controller 7 on channel 0. The parameter starts at -1, so 3 can only come
            // from the copied "Live" assignment.
            mManager.GetAssignment(7, 0, param, minimum, maximum, relative, takeover, 0);
            EXPECT_EQ(param, 3) << "the new configuration holds the working copy";
        }
        else
        {
            EXPECT_TRUE(Popup()->isVisible());
            EXPECT_EQ(PopupMessage(), c.message);
            EXPECT_EQ(mManager.GetCurrentConfigName(), "Live");
        }
    }
    // Overwriting "Studio" with the working copy.
    toolbar->HandleMenuChoice(VelkaroToolbarMidiConfig::kSaveAs);
    toolbar->GetNameEditor()->SetText("Studio");
    Click(*Component("MidiConfig Save Buttons Ok"));
    // The first button confirms the overwrite; only then does "Studio" take the working copy and
    // become current.
    Click(*Popup()->GetButton(0));
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Studio");
    int32_t param = -1;
    float minimum = 0.0f, maximum = 1.0f;
    bool relative = false;
    int32_t takeover = 0;
    // The old "Studio" had parameter 5 on controller 1. A merge instead of a replacement would
    // return 5 here.
    mManager.GetAssignment(1, 0, param, minimum, maximum, relative, takeover, 0);
    EXPECT_EQ(param, -1) << "the old Studio assignment is gone";

    // Cancel and escape leave everything as it was.
    toolbar->HandleMenuChoice(VelkaroToolbarMidiConfig::kSaveAs);
    toolbar->GetNameEditor()->SetText("Other");
    Click(*Component("MidiConfig Save Buttons Cancel"));
    EXPECT_FALSE(toolbar->GetSavePopup()->isVisible());
    EXPECT_FALSE(mManager.HasConfig("Other"));
}

TEST_F(ToolbarMidiConfig, ChoosingAConfigurationRepublishesAndAsksAboutEdits)
{
    AddConfigurations();
    auto* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    // Drops the two records published during the build, so that only those caused by the choice
    // are counted.
    mTable.log.clear();
    toolbar->ChooseConfig("Studio");
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Studio");
    EXPECT_EQ(Label(), "Studio");
    const auto records = AssignmentRecords(mTable.log);
    // Live's two assignments cleared, one record for all, Studio's one.
    ASSERT_EQ(records.size(), 4u);
    // A controller of -1 clears the parameter's assignment. The clears follow the same order as
    // publishing: parameter 3 on controller 7 comes before parameter 4 on controller 10.
    EXPECT_EQ(records[0].mParamId, 3);
    EXPECT_EQ(records[0].mController, -1);
    EXPECT_EQ(records[1].mParamId, 4);
    EXPECT_EQ(records[1].mController, -1);
    EXPECT_EQ(records[2].mParamId, -1);
    EXPECT_EQ(records[3].mParamId, 5);
    EXPECT_EQ(records[3].mController, 1);

    // With unsaved edits the user is asked first: Save keeps them under the
    // configuration's name, Discard drops them; both then change over.
    const struct
    {
        bool save;
        float editedMinimum;
        float storedMinimum;
    } cases[] = {{true, 0.1f, 0.1f}, {false, 0.3f, 0.1f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.save ? "save" : "discard");
        ASSERT_TRUE(mManager.SetCurrentConfig("Live"));
        EditRange(c.editedMinimum);
        toolbar->ChooseConfig("Studio");
        EXPECT_EQ(mManager.GetCurrentConfigName(), "Live") << "nothing changes before the answer";
        ASSERT_TRUE(Popup()->isVisible());
        EXPECT_EQ(PopupMessage(), "Would you like to save your current MIDI config ?");
        // In this question button 1 saves and button 0 discards.
        Click(*Popup()->GetButton(c.save ? 1 : 0));
        EXPECT_EQ(mManager.GetCurrentConfigName(), "Studio");
        // Making "Live" current again loads its stored state, so the value read below is what was
        // saved and not a leftover edit.
        ASSERT_TRUE(mManager.SetCurrentConfig("Live"));
        int32_t param = -1;
        float minimum = 0.0f, maximum = 1.0f;
        bool relative = false;
        int32_t takeover = 0;
        mManager.GetAssignment(7, 0, param, minimum, maximum, relative, takeover, 0);
        // Ranges are kept in MIDI steps.
        EXPECT_NEAR(minimum, c.storedMinimum, 0.5f / 127.0f);
    }
}

// The views of the whole configuration (the learn list) hear of every
// replaced current configuration, after the assignments were republished.
TEST_F(ToolbarMidiConfig, ChoosingAndDeletingTellTheViewsOfTheWholeConfiguration)
{
    struct Views final : Velkaro::JuceVelkaroLib::MidiConfigManager::IListener
    {
        explicit Views(FakeAssignmentManager& m) : manager(m) {}
        // Notes the name at the moment of the call, so the list also shows that the manager had
        // already changed over when it told its listeners.
        void OnCurrentConfigChanged() override { shown.push_back(manager.GetCurrentConfigName()); }
        void OnLearnSelectionChanged(std::int32_t) override {}
        void OnAssignmentChanged(std::int32_t, std::int32_t, std::int32_t, float, float) override {}
        void OnAssignmentRangeChanged(std::int32_t, std::int32_t, float, float) override {}
        FakeAssignmentManager& manager;
        std::vector<std::string> shown;
    };
    AddConfigurations();
    // Gives the deletion below a "Default" to fall back on; without one the manager ends up on
    // "Empty".
    ASSERT_TRUE(mManager.AddOrReplaceConfig("Default", MidiConfigData()));
    Views views(mManager);
    // Registered after "Live" became current but before the toolbar exists, so the first name in
    // the list comes from building the toolbar.
    mManager.AddListener(&views);
    auto* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    toolbar->ChooseConfig("Studio");
    // Called directly, this deletes at once; the question to the user belongs to the menu choice.
    toolbar->DeleteCurrentConfig();
    // The listener is a local object, so it has to be removed before it goes out of scope at the
    // end of the test.
    mManager.RemoveListener(&views);
    // A deleted configuration leaves "Default" current, not the manager's "Empty".
    EXPECT_EQ(views.shown, (std::vector<std::string>{"Live", "Studio", "Default"}));
    EXPECT_FALSE(mManager.HasConfig("Studio"));
}

TEST_F(ToolbarMidiConfig, LeavingAnEditedReservedConfigurationAsksForAName)
{
    auto* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    AddConfigurations();
    ASSERT_TRUE(mManager.AddOrReplaceConfig("Default", MidiConfigData()));
    // "Default" is a reserved name, so its edits cannot be saved in place and the name popup opens
    // instead of the save question.
    ASSERT_TRUE(mManager.SetCurrentConfig("Default"));
    ASSERT_EQ(mManager.GetCurrentConfigName(), "Default");
    bool ran = false;
    // The callback stands for whatever was waiting on the answer, such as loading another
    // configuration. It must run after Discard as well as after Ok.
    toolbar->OpenPopupSaveConfig([&ran] { ran = true; });
    ASSERT_TRUE(toolbar->GetSavePopup()->isVisible());
    EXPECT_FALSE(Popup()->isVisible()) << "a reserved configuration is saved under a new name";
    EXPECT_TRUE(toolbar->GetDiscardButton()->isVisible());
    EXPECT_EQ(Component("MidiConfig_Save_Title")->GetText(),
              "Unsaved changes will be lost when loading a new MIDI config.");
    EXPECT_EQ(Component("Save MidiConfig Name Label")->GetText(),
              "Enter a name to save the config or discard the changes");
    Click(*Component("MidiConfig Save Buttons Discard"));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(toolbar->GetSavePopup()->isVisible());
    // Puts back the texts from the XML and hides Discard, so that a later plain save-as does not
    // show the warning about lost changes.
    toolbar->RestoreMidiSavePopupDefaultState();
    EXPECT_EQ(Component("MidiConfig_Save_Title")->GetText(), "Save As");
    EXPECT_EQ(Component("Save MidiConfig Name Label")->GetText(), "Name");
    EXPECT_FALSE(toolbar->GetDiscardButton()->isVisible());

    // Ok with a new name stores the edits under it, then runs the action.
    ran = false;
    toolbar->OpenPopupSaveConfig([&ran] { ran = true; });
    toolbar->GetNameEditor()->SetText("Rescued");
    Click(*Component("MidiConfig Save Buttons Ok"));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(mManager.HasConfig("Rescued"));
}

TEST_F(ToolbarMidiConfig, DeleteAsksThenRemovesTheCurrentConfiguration)
{
    AddConfigurations();
    auto* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    toolbar->HandleMenuChoice(VelkaroToolbarMidiConfig::kDelete);
    ASSERT_TRUE(Popup()->isVisible());
    EXPECT_EQ(PopupMessage(), "Are you sure you want to delete this config?");
    // Here button 0 confirms and button 1 cancels, unlike the question about unsaved edits, where
    // button 1 saves.
    Click(*Popup()->GetButton(1));
    EXPECT_TRUE(mManager.HasConfig("Live")) << "Cancel keeps it";
    toolbar->HandleMenuChoice(VelkaroToolbarMidiConfig::kDelete);
    Click(*Popup()->GetButton(0));
    EXPECT_FALSE(mManager.HasConfig("Live"));
    // No "Default" was added in this test, so the manager falls back to its own "Empty", and the
    // label follows.
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Empty");
    EXPECT_EQ(Label(), "Empty");
    EXPECT_TRUE(mManager.HasConfig("Studio"));
}

TEST_F(ToolbarMidiConfig, MenuButtonOpensTheMenuWithoutWaiting)
{
    AddConfigurations();
    auto* toolbar = BuildToolbar();
    ASSERT_NE(toolbar, nullptr) << mBuilder->GetLastError();
    // Puts the root in a real window, so the menu opens from a component that is on screen.
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    // The menu is up as soon as the click returns. Pumping first would let
    // the menu's own focus check close it on a slow machine (no window here
    // ever takes the keyboard focus).
    Click(*Component("Toolbar_MidiConfig_MidiMenu"));
    // Returns true only if a menu was open, so this one call both proves the menu was up and
    // closes it.
    EXPECT_EQ(juce::PopupMenu::dismissAllActiveMenus(), true);
    // Gives the dismissed menu time to deliver its result. Closing without a choice must leave the
    // current configuration alone.
    Pump(20);
    EXPECT_EQ(mManager.GetCurrentConfigName(), "Live");
}

} // namespace
