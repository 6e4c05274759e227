// ctest-labels: tsan
// The playlist editor and the stage screen built from small GUIs through the
// real builder, over a real browser controller and playlist controller on a
// temporary database: items, keys, renames, copies, moves, deletes, drag
// and drop, and the live views following the current entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistLiveComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/PlaylistLivePanel.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/jucevelkarolib/preset/BankParamWrapper.h"
#include "tests/jucevelkarolib/presetbrowser/PresetBrowserViewFixture.h"
#include "tests/jucevelkarolib/presetbrowser/SourcePreset.h"
#include "tests/jucevelkarolib/presetbrowser/SqliteShell.h"
#include "tests/support/LogCapture.h"
#include "ziptool/src/DeflatedArchive.h"

namespace BuilderTest
{
namespace
{

namespace fs = std::filesystem;
using Velkaro::JuceVelkaroLib::IPresetDragSource;
using Velkaro::JuceVelkaroLib::MessagePopup;
using Velkaro::JuceVelkaroLib::PlaylistComponent;
using Velkaro::JuceVelkaroLib::PlaylistController;
using Velkaro::JuceVelkaroLib::PlaylistDetailComponent;
using Velkaro::JuceVelkaroLib::PlaylistLiveComponent;
using Velkaro::JuceVelkaroLib::PlaylistLivePanel;
using Velkaro::JuceVelkaroLib::PresetData;
using Velkaro::JuceVelkaroLib::PresetsDetailComponent;
using SourceDetails = juce::DragAndDropTarget::SourceDetails;

using Velkaro::Testing::SourcePreset;

// A view presets are dragged from, as the browser's result list is one.
class FakePresetSource : public juce::Component, public IPresetDragSource
{
public:
    // Hands out a copy, so a test can change mSelected after a drop without touching what the
    // panel was given. The tests fill the public vector directly instead of selecting anything on
    // screen.
    std::vector<PresetData> GetSelectedPresets() override { return mSelected; }
    int GetSelectedCount() override { return static_cast<int>(mSelected.size()); }
    std::vector<PresetData> mSelected;
};

// The manager's parameters, so that making an entry current loads it.
struct ParamWrapperAccess : ViewTestManager
{
    // The member pointer is named through the derived struct, which is what gives access to the
    // manager's protected member. The manager then owns the wrapper, while the bank stays with the
    // caller and is worked on in place, so it has to live as long as the manager uses it.
    static void Give(Velkaro::JuceVelkaroLib::IPresetManager& manager, std::map<std::string, float>& bank)
    {
        manager.*(&ParamWrapperAccess::mPresetParamWrapper) =
            std::make_unique<PresetTestSupport::BankWrapper>(bank, manager);
    }
};

// A playlist reduced to its name and its entry names in order. Fill takes this form as input and
// Model gives it back, so one notation serves for the start and the expected end of a case.
struct ExpectedPlaylist
{
    std::string mName;
    std::vector<std::string> mEntries;
};

// Joins three layers: the model behind Playlists(), the panel built from XML, and the messages
// pumped between them. A test usually fills the model first, builds the panel over it, acts
// through clicks, keys or direct calls, lets posted work run with Settle, and then reads the model
// back with Model. Popup and Component look widgets up by title, so they follow a GUI that was
// built again.
class PlaylistPanelTest : public PresetBrowserViewFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because mController and mManager are used right after it.
        // The playlist controller has to be created before a reference to it can be taken.
        PresetBrowserViewFixture::SetUp();
        mController->CreatePlaylistController();
        mPlaylists = &mController->GetPlaylistController();
        ParamWrapperAccess::Give(mManager, mBank);
        // The playlists' start-up after the index was filled (it reloads
        // them once) is over before the test begins.
        dialog_test::PumpMessages(100);
    }

    void TearDown() override
    {
        // Posted work and the rename clean-up end with the test.
        dialog_test::PumpMessages(5);
        // The base tear-down runs last, so that work still queued finds the controller, the
        // manager and the temporary folder in place when it is pumped above.
        PresetBrowserViewFixture::TearDown();
    }

    PlaylistController& Playlists() { return *mPlaylists; }
    // Runs the query on the database file itself instead of asking the controller, so a check made
    // with it shows what was really stored. The answer comes back as text, hence comparisons with
    // "1" and "0".
    std::string Shell(const std::string& sql) const
    {
        return Velkaro::Testing::RunSqliteShell((mDataRoot.GetPath() / "db.db3").string(), sql);
    }

    // Adds the playlists behind those already there, each with its entries in the given order. An
    // assertion that fails here leaves only this helper, not the calling test, so the playlists
    // after the failing one are then missing from the model.
    void Fill(const std::vector<ExpectedPlaylist>& playlists)
    {
        for (const ExpectedPlaylist& playlist : playlists)
        {
            // The current count is the index behind the last playlist: with two present the new
            // one is created at 2. It is read again in each round because the previous round made
            // the list longer.
            const auto index = static_cast<int32_t>(Playlists().GetPlaylists().size());
            ASSERT_TRUE(Playlists().CreatePlaylist(playlist.mName, index, false)) << playlist.mName;
            std::vector<PresetData> presets;
            for (const std::string& name : playlist.mEntries)
                presets.push_back(SourcePreset(name));
            // An empty entry list makes a playlist that is a header alone, which several tests
            // need for stepping over or moving into.
            if (!presets.empty())
                Playlists().AddPresetsToPlaylist(presets, index, -1);
        }
    }

    // Takes a snapshot by value, so the result stays as it was when the playlists change
    // afterwards. Notes, indices and file paths are left out; tests that care about those read
    // them from the controller.
    std::vector<ExpectedPlaylist> Model()
    {
        std::vector<ExpectedPlaylist> model;
        for (const auto& info : Playlists().GetPlaylists())
        {
            ExpectedPlaylist playlist{info.mName, {}};
            for (const auto& entry : info.mEntries)
                playlist.mEntries.push_back(entry.mName);
            model.push_back(playlist);
        }
        return model;
    }

    // Turns playlists into one line, so a failed comparison prints both orders in full. A with a1
    // and a2 followed by an empty B reads "A: a1 a2; B:; ".
    static std::string Describe(const std::vector<ExpectedPlaylist>& playlists)
    {
        std::string text;
        for (const auto& playlist : playlists)
        {
            text += playlist.mName + ":";
            for (const auto& entry : playlist.mEntries)
                text += " " + entry;
            text += "; ";
        }
        return text;
    }

    // The popup the playlist panel looks for while it is built; without it the build fails. It
    // starts hidden, so a test that finds it visible knows the panel opened it.
    static std::string SavePopupXml()
    {
        return R"(<preset-save-popup title="PresetSavePopup" x="50" y="50" w="300" h="140" hide="1">
  <label title="Toolbar_Save_Title" x="10" y="10" w="280" h="20"/>
  <textbox title="Save Preset Name Editor" x="10" y="40" w="280" h="24"/>
  <button title="Save Buttons Ok" x="10" y="100" w="80" h="24"/>
  <button title="Save Buttons Cancel" x="100" y="100" w="80" h="24"/>
</preset-save-popup>)";
    }

    // The panel inside its zoomable container, tied together by attached_comp, which carries the
    // panel's title. The three colours differ from each other so that a test can tell which one
    // was applied; the active and the dragging line colours are checked by value.
    static std::string PanelXml()
    {
        return R"(<zoomablecomponent title="Playlists Zoomable" attached_comp="Playlists" x="0" y="0" w="300" h="400" zooming="0">
  <playlistcomponent title="Playlists" x="0" y="0" w="300" h="400" text-color-active="FF00FF00" item-hover-color="FF0000FF" dragging-line-color="FFFF0000"/>
</zoomablecomponent>)";
    }

    // Returns null when the build fails, and callers then print the builder's last error. The two
    // flags leave out one required part each. The panel belongs to the built GUI, so the pointer
    // is dead once a test resets mBuilder and mRoot, and items taken from it may go even earlier,
    // when a change builds their rows again.
    PlaylistComponent* BuildPanel(bool withSavePopup = true, bool withZoomable = true)
    {
        std::string body = withSavePopup ? SavePopupXml() : std::string();
        body += withZoomable ? PanelXml()
                             : R"(<playlistcomponent title="Playlists" x="0" y="0" w="300" h="400"/>)";
        if (!BuildBody(body))
            return nullptr;
        mRoot->setVisible(true);
        return dynamic_cast<PlaylistComponent*>(Component("Playlists"));
    }

    MessagePopup* Popup() { return dynamic_cast<MessagePopup*>(Component(Views::kMessagePopup)); }
    // Gives "title / message" so that one comparison covers both. The popup is used without a null
    // check, so it may be called only after a successful build.
    std::string PopupText()
    {
        MessagePopup* popup = Popup();
        return popup->GetTitleWidget()->GetText() + " / " + popup->GetMessageWidget()->GetText();
    }

    static std::vector<std::string> Labels(const PlaylistComponent& panel)
    {
        std::vector<std::string> labels;
        for (size_t i = 0; i < panel.GetItemCount(); ++i)
            labels.push_back(panel.GetItem(i)->GetText());
        return labels;
    }

    // Lets the panel's posted work run.
    static void Settle() { dialog_test::PumpMessages(30); }

    // Calls the handler directly, so no keyboard focus is needed, and returns whether the panel
    // took the key. The text character is always 0: the panel has to decide by key code and
    // modifiers.
    static bool Key(PlaylistComponent& panel, int code, int mods = 0)
    {
        return panel.keyPressed(juce::KeyPress(code, juce::ModifierKeys(mods), 0));
    }

    // Builds a multiple selection as a user would, with a command-click on each row, in ascending
    // order because the set is sorted. The final assertion checks that exactly these rows are
    // selected; if it fails it leaves only this helper and the test goes on.
    static void Select(PlaylistComponent& panel, std::set<int> rows)
    {
        // Minus one clears what an earlier step left selected. Without it, rows chosen before
        // would still be part of the selection when the clicks add theirs.
        panel.OnHighlightChanged(-1);
        for (const int row : rows)
            panel.ComponentClicked(panel.GetItem(static_cast<size_t>(row)),
                                   MouseAt(*panel.GetItem(static_cast<size_t>(row)), {1.0f, 1.0f},
                                           juce::ModifierKeys(juce::ModifierKeys::commandModifier |
                                                              juce::ModifierKeys::leftButtonModifier)));
        ASSERT_EQ(panel.GetSelection(), rows);
    }

    // A point inside item row: its upper or its lower half.
    static juce::Point<int> PointIn(PlaylistComponent& panel, int row, bool lower)
    {
        // Item bounds are relative to the panel, which is also what a drop position is measured
        // in. For a row from y 30 to 60 the upper point is at 32 and the lower one at 58. The half
        // matters: the upper half means a drop before the row, the lower half one after it.
        const juce::Rectangle<int> bounds = panel.GetItem(static_cast<size_t>(row))->getBounds();
        return {bounds.getX() + 5, lower ? bounds.getBottom() - 2 : bounds.getY() + 2};
    }

    // Points at the controller's own object and is set in SetUp; the fixture does not own it.
    PlaylistController* mPlaylists = nullptr;
    // The live parameter values that loading an entry overwrites. The start value 0.5 differs from
    // the 0.25 the source presets bring, so a load can be seen in the bank.
    std::map<std::string, float> mBank{{"Volume", 0.5f}};
};

// Rows count headers and entries in one sequence. Live takes rows 0 to 2, Empty only row 3, Long
// its header at 4 and its ten entries at 5 to 14, which makes 15. A header row is a
// PlaylistDetailComponent, an entry row a PresetsDetailComponent.
TEST_F(PlaylistPanelTest, BuildsOneItemPerRowAndNeedsItsPopupsAndContainer)
{
    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back("P" + std::to_string(i));
    Fill({{"Live", {"Alpha", "Beta"}}, {"Empty", {}}, {"Long", ten}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    const std::vector<std::string> labels = Labels(*panel);
    ASSERT_EQ(labels.size(), 15u);
    EXPECT_EQ(labels[0], "Live");
    // The position is padded to five characters, so the names line up: "1" is followed by four
    // spaces, "10" further down by three.
    EXPECT_EQ(labels[1], "1    Alpha");
    EXPECT_EQ(labels[2], "2    Beta");
    EXPECT_EQ(labels[3], "Empty");
    EXPECT_EQ(labels[13], "9    P9");
    EXPECT_EQ(labels[14], "10   P10");
    // The item name carries the row, not the position within the playlist, so it has to change
    // when rows above are added or removed.
    EXPECT_EQ(panel->GetItem(0)->getName(), "Playlists_Item_0");
    EXPECT_EQ(panel->GetItem(1)->getName(), "Playlists_Item_1");
    EXPECT_NE(dynamic_cast<PlaylistDetailComponent*>(panel->GetItem(3)), nullptr);
    EXPECT_NE(dynamic_cast<PresetsDetailComponent*>(panel->GetItem(14)), nullptr);
    EXPECT_FALSE(panel->GetDraggingLine().isVisible());
    EXPECT_EQ(panel->GetDraggingLine().GetBackgroundColour(), juce::Colour(0xFFFF0000));

    struct Case
    {
        bool mSavePopup;
        bool mZoomable;
        const char* mError;
    };
    // Each case leaves out one required part and expects the build to fail with an error that
    // names it. The panel must not come up half connected.
    for (const Case& c : {Case{false, true, "Mandatory component preset save popup not found"},
                          Case{true, false, "Mandatory component Playlist Zoomable not found"}})
    {
        SCOPED_TRACE(c.mError);
        // The builder was given a raw pointer to the root, so it goes first and a new root
        // follows. The new builder knows nothing yet: the registries and the shared preset manager
        // have to be set again before anything is built.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mPresetManager = &mManager;
        EXPECT_EQ(BuildPanel(c.mSavePopup, c.mZoomable), nullptr);
        EXPECT_NE(mBuilder->GetLastError().find(c.mError), std::string::npos) << mBuilder->GetLastError();
    }
}

// Everything a row shows or answers with, one line per row.
std::vector<std::string> RowsShown(const PlaylistComponent& panel)
{
    // With the alpha value included, two colours that differ only in transparency give different
    // text.
    const auto colour = [](const juce::Colour& c) { return c.toDisplayString(true).toStdString(); };
    std::vector<std::string> rows;
    for (size_t i = 0; i < panel.GetItemCount(); ++i)
    {
        const Velkaro::JuceVelkaroLib::EditableButton& row = *panel.GetItem(i);
        std::string line = row.getName().toStdString() + " [" + row.GetTitle() + "] " + row.GetText() +
                           " text " + colour(row.GetTextColour()) + " back " +
                           colour(row.GetBackgroundColour()) + (row.isVisible() ? " shown " : " hidden ") +
                           row.getBounds().toString().toStdString();
        // A header adds its whole playlist with notes, indices and file paths. A kept row that
        // still holds an old copy of its data therefore differs from a freshly built one even
        // where its label looks the same.
        if (const auto* header = dynamic_cast<const PlaylistDetailComponent*>(&row))
        {
            const auto& info = header->GetInfo();
            line += " playlist " + std::to_string(info.mIndex) + " " + info.mName + " notes " + info.mNotes;
            for (const auto& entry : info.mEntries)
                line += " | " + std::to_string(entry.mIndex) + " " + entry.mName + " " + entry.mFilePath;
            if (row.GetExpandButton() != nullptr)
                line += " expand " + row.GetExpandButton()->getName().toStdString();
        }
        else if (const auto* item = dynamic_cast<const PresetsDetailComponent*>(&row))
            line += " entry of " + std::to_string(item->GetPlaylistIndex()) + ": " +
                    std::to_string(item->GetEntry().mIndex) + " " + item->GetEntry().mName + " " +
                    item->GetEntry().mFilePath;
        rows.push_back(line);
    }
    return rows;
}

// The rows of each playlist (its header first), as the panel holds them;
// a row destroyed since reads null.
using RowGroups = std::vector<std::vector<juce::Component::SafePointer<juce::Component>>>;
RowGroups RowsByPlaylist(const PlaylistComponent& panel)
{
    RowGroups groups;
    for (size_t i = 0; i < panel.GetItemCount(); ++i)
    {
        // A header opens a new group and the rows after it join that group. Rows A, a1, a2, Empty,
        // C, c1 give groups of 3, 1 and 2. The first row has to be a header, since back() needs a
        // group to exist.
        if (panel.IsHeader(static_cast<int>(i)))
            groups.emplace_back();
        groups.back().emplace_back(panel.GetItem(i));
    }
    return groups;
}

// After a change the rows of the playlists it changed are built again and
// every other row is kept (renamed when it moved to another row); the panel
// then shows exactly what rows built afresh from the model show. A change
// of the number of playlists builds every row again.
TEST_F(PlaylistPanelTest, AChangeBuildsOnlyTheChangedPlaylistsRowsAgain)
{
    Fill({{"One", {"A", "B", "C"}}, {"Two", {"D"}}, {"Three", {"E", "F"}}, {"Four", {"G"}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    // The current entry sits in a playlist no change touches until the last.
    ASSERT_TRUE(Playlists().SelectPresetByName("F", true, true));
    // mRebuilt holds playlist indices as they were before the change. A playlist not listed there
    // must keep its row objects.
    struct Case
    {
        const char* mWhat;
        std::function<void(PlaylistController&)> mChange;
        std::set<size_t> mRebuilt;
    };
    // The cases run in turn on one model, so later indices count on earlier changes. The second
    // case moves a preset into playlist 2, ahead of E and F, which makes F its entry 2; that is
    // the current entry the sixth case then takes away. Changing or reordering a case means
    // checking the ones after it.
    const Case cases[] = {
        {"a move within a playlist", [](PlaylistController& p) { p.MovePreset(0, 0, 0, 2); }, {0}},
        {"a move two playlists on: the rows between move up",
         [](PlaylistController& p) { p.MovePreset(0, 0, 2, 0); },
         {0, 2}},
        {"a renamed playlist",
         [](PlaylistController& p)
         {
             std::string message;
             EXPECT_TRUE(p.RenamePlaylist(1, "Second", message)) << message;
         },
         {1}},
        {"an added preset: the later rows move down",
         [](PlaylistController& p) { p.AddPresetsToPlaylist({SourcePreset("H")}, 1, 0); },
         {1}},
        {"notes", [](PlaylistController& p) { p.SetPlaylistNotes(3, "loud"); }, {3}},
        {"the current entry moved", [](PlaylistController& p) { p.MovePreset(2, 2, 3, 0); }, {2, 3}},
        {"a new playlist",
         [](PlaylistController& p) { EXPECT_TRUE(p.CreatePlaylist("Five", 1, false)); },
         {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // Has to be taken before the change. The safe pointers turn null when their rows are
        // destroyed, and that is how a rebuilt row is told from a kept one without ever touching a
        // dead object.
        const auto before = RowsByPlaylist(*panel);
        // No messages are pumped between the change and the look at the rows, so the panel must
        // have brought them up to date before the call returns.
        c.mChange(Playlists());
        const auto after = RowsByPlaylist(*panel);
        ASSERT_EQ(after.size(), Playlists().GetPlaylists().size());
        // Runs over the playlists that existed before. After the last case there are five groups
        // but only four old ones, so index 4 in its list is never looked up.
        for (size_t p = 0; p < before.size(); ++p)
        {
            SCOPED_TRACE("playlist " + std::to_string(p));
            const bool rebuilt = c.mRebuilt.count(p) != 0;
            for (size_t r = 0; r < before[p].size(); ++r)
                if (rebuilt)
                    EXPECT_EQ(before[p][r].getComponent(), nullptr) << "row " << r << " kept";
                else
                {
                    // Not null means the row survived; the comparison below then asks for the same
                    // object at the same place within its playlist. The length is asserted first
                    // because a playlist that lost a row would be read past its end.
                    EXPECT_NE(before[p][r].getComponent(), nullptr) << "row " << r << " built again";
                    ASSERT_LT(r, after[p].size());
                    EXPECT_EQ(after[p][r].getComponent(), before[p][r].getComponent()) << "row " << r;
                }
        }
        const std::vector<std::string> shown = RowsShown(*panel);
        // Forces the rows to be built from the model, after the text of the updated rows was
        // taken. It also gives the next case a panel whose rows are in step with the model.
        panel->OnPlaylistsReloaded();
        EXPECT_EQ(shown, RowsShown(*panel));
    }
}

TEST_F(PlaylistPanelTest, ArrowKeysStepThroughEntriesOverHeadersWithoutWrapping)
{
    // Rows: 0 A, 1 a1, 2 a2, 3 Empty, 4 C, 5 c1.
    Fill({{"A", {"a1", "a2"}}, {"Empty", {}}, {"C", {"c1"}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    // mConsumed is whether the panel takes the key. A key it does not take leaves the current
    // entry alone, so mRow then equals mStart.
    struct Case
    {
        int mStart;
        int mKey;
        int mModifiers;
        bool mConsumed;
        int mRow;
    };
    const int up = juce::KeyPress::upKey;
    const int down = juce::KeyPress::downKey;
    const int command = juce::ModifierKeys::commandModifier;
    // From row 2 down arrives at 5, because rows 3 and 4 are headers. At either end the key is
    // still taken although nothing moves, while without a current entry it is not taken at all.
    const Case cases[] = {
        {-1, up, 0, false, -1},
        {-1, down, 0, false, -1},
        // At the top only the header is left: it is never selected.
        {1, up, 0, true, 1},
        {2, down, 0, true, 5},
        {5, down, 0, true, 5},
        {5, up, 0, true, 2},
        {1, down, 0, true, 2},
        // Nothing selected: the editing keys are not taken.
        {1, juce::KeyPress::deleteKey, 0, false, 1},
        {1, 'C', command, false, 1},
        {1, 'V', command, false, 1},
        {1, 'D', command, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("from " + std::to_string(c.mStart) + " key " + std::to_string(c.mKey));
        Playlists().SelectPreset(c.mStart, true, true);
        // Makes sure the start was accepted, -1 for no entry included. Otherwise a case that
        // expects no movement could pass from the wrong row.
        ASSERT_EQ(Playlists().GetSelectedEntry(), c.mStart);
        EXPECT_EQ(Key(*panel, c.mKey, c.mModifiers), c.mConsumed);
        EXPECT_EQ(Playlists().GetSelectedEntry(), c.mRow);
    }
    // The current entry and its playlist are drawn in the active colour.
    Playlists().SelectPreset(5, true, true);
    const juce::Colour active(0xFF00FF00);
    // Row 5 is c1 and row 4 the header of its playlist. An entry and the header of another
    // playlist are checked too, so colouring everything would not pass.
    EXPECT_EQ(panel->GetItem(5)->GetTextColour(), active);
    EXPECT_EQ(panel->GetItem(4)->GetTextColour(), active);
    EXPECT_NE(panel->GetItem(1)->GetTextColour(), active);
    EXPECT_NE(panel->GetItem(0)->GetTextColour(), active);
}

TEST_F(PlaylistPanelTest, TheNotesFollowASingleSelectedHeaderOnly)
{
    // Rows: 0 A, 1 a1, 2 B, and 3 the header of C created below. Row numbers and playlist indices
    // part ways after the first playlist, which the end of this test relies on.
    Fill({{"A", {"a1"}}, {"B", {}}});
    ASSERT_TRUE(Playlists().CreatePlaylist("C", 2, false));
    Playlists().SetPlaylistNotes(0, "line one\nline two");
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    Listen(*panel, "DisplayPlaylistNotes");
    Listen(*panel, "SetPlaylistNotesText");
    Select(*panel, {0});
    EXPECT_EQ(mHeard.back(), "SetPlaylistNotesText(line one\nline two)");
    EXPECT_NE(std::find(mHeard.begin(), mHeard.end(), "DisplayPlaylistNotes(1)"), mHeard.end());
    mHeard.clear();
    Select(*panel, {0, 1});
    // Header plus entry is not a single header, so an empty text is sent and the notes of A do not
    // stay on display for a selection they do not belong to.
    EXPECT_EQ(mHeard.back(), "SetPlaylistNotesText()");

    // The notes slot writes only for one selected header.
    CallSlot<UI::e_void_string>(*panel, "SetSelectedPlaylistNotes", std::string("refused"));
    EXPECT_EQ(Playlists().GetPlaylist(0).mNotes, "line one\nline two");
    // Row 2 is the header of B, which is playlist 1. The notes written next must land there, so
    // the panel has to turn the row into a playlist index.
    panel->OnHighlightChanged(2);
    ASSERT_EQ(panel->GetSelection(), std::set<int>{2});
    CallSlot<UI::e_void_string>(*panel, "SetSelectedPlaylistNotes", std::string("kept"));
    EXPECT_EQ(Playlists().GetPlaylist(1).mNotes, "kept");
}

TEST_F(PlaylistPanelTest, APresetRenamedInPlaceMovesItsFileOrIsRefusedWithAMessage)
{
    Fill({{"A", {"Foo", "Other"}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    const fs::path oldFile = Playlists().GetPlaylist(0).mEntries[0].mFilePath;
    const fs::path otherFile = Playlists().GetPlaylist(0).mEntries[1].mFilePath;

    struct Case
    {
        const char* mTyped;
        bool mEscape;
        const char* mMessage; // empty: no message
        const char* mName;    // the entry's name afterwards
    };
    // The cases share one entry, which keeps the name Foo until the last of them. An empty name,
    // Escape and the unchanged name end quietly, while a leading space and CON, a device name
    // reserved on Windows, bring a message. The successful rename has to stay last, because the
    // others expect Foo.
    const Case cases[] = {
        {"", false, "", "Foo"},
        {"Bar", true, "", "Foo"},
        {" Bar", false, "Action canceled / This preset name is not allowed.", "Foo"},
        {"CON", false, "Action canceled / This preset name is not allowed.", "Foo"},
        {"Foo", false, "", "Foo"},
        {"Bar", false, "", "Bar"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("typed '") + c.mTyped + "'");
        // Hides what the previous case may have opened, so a popup visible at the end belongs to
        // this case.
        Popup()->Hide("test");
        // The double click only asks for the editor; it opens in posted work, which is why
        // messages are pumped before the item is examined.
        panel->MouseDoubleClicked(panel->GetItem(1), MouseAt(*panel->GetItem(1), {1.0f, 1.0f}));
        Settle();
        // The item is fetched in each round and not kept across the rename, because a changed
        // playlist gets new rows and the old one would dangle.
        auto* item = dynamic_cast<PresetsDetailComponent*>(panel->GetItem(1));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->IsEditing());
        // The editor offers the bare preset name, not the label with its position in front.
        // Otherwise pressing return at once would rename the preset to "1    Foo".
        EXPECT_EQ(item->GetTextBox()->GetEditor().getText().toStdString(), item->GetEntry().mName);
        item->GetTextBox()->GetEditor().setText(juce::String::fromUTF8(c.mTyped));
        if (c.mEscape)
            item->textEditorEscapeKeyPressed(item->GetTextBox()->GetEditor());
        else
            item->textEditorReturnKeyPressed(item->GetTextBox()->GetEditor());
        Settle();
        EXPECT_EQ(Playlists().GetPlaylist(0).mEntries[0].mName, c.mName);
        if (*c.mMessage != '\0')
        {
            EXPECT_TRUE(Popup()->isVisible());
            EXPECT_EQ(PopupText(), c.mMessage);
        }
        else
            EXPECT_FALSE(Popup()->isVisible()) << PopupText();
    }
    const fs::path newFile = Playlists().GetPlaylist(0).mEntries[0].mFilePath;
    EXPECT_EQ(newFile, oldFile.parent_path() / "Bar") << "no extension, same folder";
    EXPECT_TRUE(fs::is_regular_file(newFile));
    // The index has to follow the file: exactly one row with both the new name and the new path.
    // Quote makes the path a valid SQL text whatever characters the temporary folder has.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Bar' AND file_path = " +
                    Velkaro::JuceVelkaroLib::Database::Quote(newFile.string()) + ";"),
              "1");
    // The old file is removed by later work, not within the rename, so the test waits for it while
    // pumping messages. The other entry's file in the same playlist has to survive that clean-up.
    EXPECT_TRUE(dialog_test::PumpUntil([&] { return !fs::exists(oldFile); }, 5000)) << "the old file goes";
    EXPECT_TRUE(fs::is_regular_file(otherFile));
}

TEST_F(PlaylistPanelTest, RenamingAPresetNeverOverwritesOrLosesAFile)
{
    Fill({{"A", {"Foo"}}});
    const fs::path file = Playlists().GetPlaylist(0).mEntries[0].mFilePath;
    // A stray file of the wanted name beside the preset stays untouched.
    {
        // The enclosing block closes the stream, so the text is on disk before the first rename
        // looks at the folder.
        std::ofstream stray(file.parent_path() / "Taken");
        stray << "keep me";
    }
    struct Case
    {
        int32_t mPlaylist;
        int32_t mEntry;
        const char* mName;
        bool mResult;
    };
    // Playlist 0 with entry 0 is the only valid pair, so the first four cases are out of range on
    // either side. After them come a name with a path separator, a name whose file already exists,
    // and the preset's own name, which succeeds without doing anything.
    const Case cases[] = {
        {-1, 0, "X", false},  {1, 0, "X", false},     {0, -1, "X", false}, {0, 5, "X", false},
        {0, 0, "a/b", false}, {0, 0, "Taken", false}, {0, 0, "Foo", true},
    };
    // None of these writes the preset's file, its own name included.
    const auto written = fs::last_write_time(file) - std::chrono::hours(1);
    fs::last_write_time(file, written);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EXPECT_EQ(Playlists().RenamePreset(c.mPlaylist, c.mEntry, c.mName), c.mResult);
        EXPECT_EQ(Playlists().GetPlaylist(0).mEntries[0].mName, "Foo");
        EXPECT_TRUE(fs::is_regular_file(file));
        EXPECT_EQ(fs::last_write_time(file), written);
    }
    std::ifstream stray(file.parent_path() / "Taken");
    std::string text;
    std::getline(stray, text);
    EXPECT_EQ(text, "keep me");

    // Two renames in a row: the second waits for the first clean-up.
    Playlists().SelectPreset(1, true, true);
    ASSERT_TRUE(Playlists().RenamePreset(0, 0, "Bar"));
    ASSERT_TRUE(Playlists().RenamePreset(0, 0, "Baz"));
    // Checked without pumping any messages: when the second rename returns, the clean-up of the
    // first is already over. The current row is 1 throughout, since the only entry sits below the
    // header in row 0.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Playlists().GetSelectedEntry(), 1) << "the current entry stays current";
    EXPECT_EQ(Playlists().GetCurrentPresetInfo().mName, "Baz");
}

TEST_F(PlaylistPanelTest, APlaylistRenameMovesItsFolderOrSaysWhyNot)
{
    Fill({{"Live", {"Foo"}}, {"Other", {}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    const fs::path folder = Playlists().GetPlaylistFolder();
    struct Case
    {
        const char* mName;
        const char* mMessage; // empty: renamed, or nothing to do
        const char* mResult;
    };
    // Names are compared without regard to case, so "other" clashes with Other, and even LIVE is
    // refused for Live itself. "tmp" counts as used although no playlist has that name. The last
    // name holds an ampersand and quotes, which would break XML or SQL text that does not escape
    // them.
    const Case cases[] = {
        {"Live", "", "Live"},
        {"other", "Action canceled / This playlist name is already used.", "Live"},
        {"LIVE", "Action canceled / This playlist name is already used.", "Live"},
        {"tmp", "Action canceled / This playlist name is already used.", "Live"},
        {" Live", "Action canceled / This playlist name cannot start or end with a space.", "Live"},
        {"a/b", "Action canceled / This playlist name is not allowed.", "Live"},
        {"Stage & 'Songs'", "", "Stage & 'Songs'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Popup()->Hide("test");
        // The first argument is the playlist index, not the row. Here both are 0, so a slip
        // between them would not show in this test.
        panel->PlaylistButtonTextValidated(0, c.mName);
        Settle();
        EXPECT_EQ(Playlists().GetPlaylist(0).mName, c.mResult);
        if (*c.mMessage != '\0')
            EXPECT_EQ(PopupText(), c.mMessage);
        else
            EXPECT_FALSE(Popup()->isVisible()) << PopupText();
    }
    EXPECT_FALSE(fs::exists(folder / "Live"));
    const fs::path file = Playlists().GetPlaylist(0).mEntries.at(0).mFilePath;
    EXPECT_TRUE(fs::is_regular_file(file));
    // Three folders lie between an entry's file and the playlist's own folder: the first
    // parent_path drops the file name, the next two climb, and the fourth arrives at the folder
    // named after the playlist.
    EXPECT_EQ(file.parent_path().parent_path().parent_path().parent_path(), folder / "Stage & 'Songs'");
    // No stored path may still run through the old folder, or the index would point at files that
    // are gone.
    EXPECT_EQ(Shell("SELECT COUNT(*) FROM Preset_Id WHERE file_path LIKE '%/Live/%';"), "0");
}

TEST_F(PlaylistPanelTest, MovesAndCopiesLandAfterTheTargetRow)
{
    // mRows and mTarget are row numbers in the starting layout. The rows land after the target; -1
    // stands for the place above the first playlist.
    struct Case
    {
        const char* mWhat;
        std::set<int> mRows;
        int mTarget;
        bool mCopy;
        std::vector<ExpectedPlaylist> mExpected;
    };
    // Rows: 0 A, 1 a1, 2 a2, 3 a3, 4 B, 5 b1, 6 b2, 7 C, 8 c1.
    const std::vector<ExpectedPlaylist> start = {
        {"A", {"a1", "a2", "a3"}}, {"B", {"b1", "b2"}}, {"C", {"c1"}}};
    // Entries go after the target row itself, and after a header that means first in its playlist.
    // Playlists go after the whole playlist the target belongs to: rows 0 and 4 onto 7, the header
    // of C, give C, A, B. A copied playlist gets a new name, so B becomes "B (1)", while copied
    // presets keep theirs.
    const Case cases[] = {
        {"three presets after the first entry of another playlist",
         {1, 2, 3},
         5,
         false,
         {{"A", {}}, {"B", {"b1", "a1", "a2", "a3", "b2"}}, {"C", {"c1"}}}},
        {"onto its own row", {2}, 2, false, start},
        {"after the row above it", {2}, 1, false, start},
        {"two rows up within its playlist",
         {3},
         1,
         false,
         {{"A", {"a1", "a3", "a2"}}, {"B", {"b1", "b2"}}, {"C", {"c1"}}}},
        {"two rows down within its playlist",
         {1},
         3,
         false,
         {{"A", {"a2", "a3", "a1"}}, {"B", {"b1", "b2"}}, {"C", {"c1"}}}},
        {"onto a header: first entries",
         {5, 6},
         0,
         false,
         {{"A", {"b1", "b2", "a1", "a2", "a3"}}, {"B", {}}, {"C", {"c1"}}}},
        {"two playlists down after a later one",
         {0, 4},
         7,
         false,
         {{"C", {"c1"}}, {"A", {"a1", "a2", "a3"}}, {"B", {"b1", "b2"}}}},
        {"a playlist to the top",
         {7},
         -1,
         false,
         {{"C", {"c1"}}, {"A", {"a1", "a2", "a3"}}, {"B", {"b1", "b2"}}}},
        {"presets copied onto a header",
         {6},
         7,
         true,
         {{"A", {"a1", "a2", "a3"}}, {"B", {"b1", "b2"}}, {"C", {"b2", "c1"}}}},
        {"two playlists copied after the first",
         {4, 7},
         3,
         true,
         {{"A", {"a1", "a2", "a3"}},
          {"B (1)", {"b1", "b2"}},
          {"C (1)", {"c1"}},
          {"B", {"b1", "b2"}},
          {"C", {"c1"}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        std::vector<int32_t> all;
        for (size_t i = 0; i < Playlists().GetPlaylists().size(); ++i)
            all.push_back(static_cast<int32_t>(i));
        // Indices are collected first and deleted in one call, so none of them shifts while the
        // list is being walked. The model then starts from the same three playlists in every case.
        Playlists().DeletePlaylists(all);
        Fill(start);
        // A fresh GUI for each case, so no selection, clipboard or posted work of the previous
        // panel plays a part. The builder goes before the root it holds a raw pointer to.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
        mBuilder->GetShared().mPresetManager = &mManager;
        PlaylistComponent* panel = BuildPanel();
        ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
        panel->MoveItems(c.mTarget, c.mRows, c.mCopy, false);
        Settle();
        EXPECT_EQ(Describe(Model()), Describe(c.mExpected));
    }
}

// The warning that a playlist holds copies is shown unless its preference
// switches it off with 0.
TEST_F(PlaylistPanelTest, TheCopyWarningIsShownUnlessItsPreferenceIsZero)
{
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    // Only a stored 0 silences the warning. 0.5 still shows it, so the value must not be rounded
    // or compared with 1.
    const struct
    {
        const char* mWhat;
        bool mStored;
        float mValue;
        bool mShown;
    } cases[] = {
        {"no preference", false, 0.0f, true},
        {"switched off", true, 0.0f, false},
        {"switched on", true, 1.0f, true},
        {"another value", true, 0.5f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // Erased in each round, because the preferences outlive the case and "no preference" has
        // to mean a missing key, not a stored 0.
        mManager.mPreferences.erase(PlaylistComponent::kWarnDuplicationPreference);
        if (c.mStored)
            mManager.mPreferences[PlaylistComponent::kWarnDuplicationPreference] = c.mValue;
        Popup()->Hide("test");
        panel->OpenPopupPresetDuplication();
        EXPECT_EQ(Popup()->isVisible(), c.mShown);
        // rfind with start 0 can match only at the beginning, so this tests for the prefix and
        // leaves the rest of the title open.
        if (c.mShown)
            EXPECT_EQ(PopupText().rfind("Add to ", 0), 0u) << PopupText();
    }
}

TEST_F(PlaylistPanelTest, CopyThenPasteTwiceRepeatsTheSameCopy)
{
    Fill({{"A", {"a1"}}, {"B", {"b1"}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    const int command = juce::ModifierKeys::commandModifier;
    // Row 2 is the header of B, so the copy takes the whole playlist with b1 and not just the one
    // row.
    Select(*panel, {2});
    EXPECT_TRUE(Key(*panel, 'C', command));
    EXPECT_EQ(panel->GetClipboard(), std::set<int>{2});
    Select(*panel, {0});
    EXPECT_TRUE(Key(*panel, 'V', command));
    Settle();
    EXPECT_EQ(Describe(Model()), Describe({{"A", {"a1"}}, {"B (1)", {"b1"}}, {"B", {"b1"}}}));
    // The pasted copy takes rows 2 and 3 and pushes B from row 2 down to 4. The clipboard holds
    // rows, so it has to be moved along; left at 2 it would designate the copy, and the next paste
    // would duplicate that instead.
    EXPECT_EQ(panel->GetClipboard(), std::set<int>{4})
        << "the clipboard designates the copied playlist again";
    Select(*panel, {0});
    EXPECT_TRUE(Key(*panel, 'V', command));
    Settle();
    // Both pastes land directly after A, so the newer copy stands first. It is called "B (2)"
    // because "B (1)" is already taken.
    EXPECT_EQ(Describe(Model()),
              Describe({{"A", {"a1"}}, {"B (2)", {"b1"}}, {"B (1)", {"b1"}}, {"B", {"b1"}}}));
}

TEST_F(PlaylistPanelTest, DeleteAsksFirstAndTakesEntriesWithTheirPlaylist)
{
    Fill({{"A", {"a1", "a2"}}, {"B", {"b1"}}, {"C", {"c1", "c2"}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    struct Question
    {
        size_t mPlaylists;
        size_t mPresets;
        const char* mText;
    };
    // A part with a count of 0 is left out together with its "and", and each noun takes its plural
    // from its own count.
    for (const Question& q : {Question{1, 0, "Are you sure you want to delete 1 Song ?"},
                              Question{2, 3, "Are you sure you want to delete 2 Songs and 3 Presets ?"},
                              Question{0, 1, "Are you sure you want to delete 1 Preset ?"},
                              Question{0, 2, "Are you sure you want to delete 2 Presets ?"}})
        EXPECT_EQ(panel->BuildDeleteQuestion(q.mPlaylists, q.mPresets), q.mText);

    // Row 3 is B, row 4 its entry b1, row 6 is c1.
    Select(*panel, {3, 4, 6});
    EXPECT_TRUE(Key(*panel, juce::KeyPress::deleteKey));
    // Three rows are selected but b1 is not counted: it goes with its playlist B anyway. That
    // leaves one playlist and the single preset c1.
    EXPECT_EQ(PopupText(), "Delete / Are you sure you want to delete 1 Song and 1 Preset ?");
    // Button 1 is Cancel and button 0 confirms. The model has to be untouched until an answer
    // comes.
    Click(*Popup()->GetButton(1));
    EXPECT_EQ(Describe(Model()), Describe({{"A", {"a1", "a2"}}, {"B", {"b1"}}, {"C", {"c1", "c2"}}}))
        << "Cancel deletes nothing";
    Select(*panel, {3, 4, 6});
    panel->DeleteCurrentSelection();
    Click(*Popup()->GetButton(0));
    // c1 is gone and c2 kept. Row 6 was chosen before B and b1 vanished, so the deletion must not
    // apply it to the shortened list, where it no longer means c1.
    EXPECT_EQ(Describe(Model()), Describe({{"A", {"a1", "a2"}}, {"C", {"c2"}}}));
}

// The panel's own log lines, word for word: a rename asked for (none for a
// name left as it was), each playlist a confirmed deletion takes (the last
// first), and an import that failed.
TEST_F(PlaylistPanelTest, ThePanelLogsRenamesDeletionsAndFailedImportsInItsOwnWords)
{
    // Rows: 0 A, 1 a1, 2 B, 3 b1, 4 C.
    Fill({{"A", {"a1"}}, {"B", {"b1"}}, {"C", {}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    const std::string bundle = (mDataRoot.GetPath() / "Set.BSPLAYLIST").string();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the import opens it. Its name marks it as a bundle while its content is no archive.
    std::ofstream(bundle) << "no zip";
    const std::string garbage = (mDataRoot.GetPath() / "Garbage.preset").string();
    std::ofstream(garbage) << "no preset";
    using Line = std::vector<std::string>;
    struct Case
    {
        const char* mWhat;
        std::function<void()> mAct;
        // Channel, level and message of each line the panel writes, in order.
        std::vector<Line> mLines;
    };
    // The cases act on one panel in order. The rename concerns playlist 1, which sits in row 2,
    // and the deletion takes rows 0 and 2, which are playlists 0 and 1. It is logged from the
    // higher index down, so removing one does not shift the index of the one still to go.
    const Case cases[] = {
        {"a name left as it was", [&] { panel->PlaylistButtonTextValidated(0, "A"); }, {}},
        {"a rename",
         [&] { panel->PlaylistButtonTextValidated(1, "Bee"); },
         {{"gui", "notice",
           "PlaylistComponent:156 [ PlaylistButtonTextValidated ] Update Playlist Bee in index 1"}}},
        {"a deletion of two playlists",
         [&]
         {
             Select(*panel, {0, 2});
             panel->DeleteCurrentSelection();
             Click(*Popup()->GetButton(0));
         },
         {{"gui", "notice", "PlaylistComponent.cpp:706 [ operator() ] Delete Playlist 1"},
          {"gui", "notice", "PlaylistComponent.cpp:706 [ operator() ] Delete Playlist 0"}}},
        {"a bundle that cannot be imported",
         [&] { panel->ImportFile(bundle); },
         {{"playlist", "error",
           "PlaylistComponent:363 [ ImportInPlaylists ] An error occured while importing " + bundle}}},
        {"a file that holds no preset",
         [&] { panel->ImportFile(garbage); },
         {{"preset", "error",
           "PlaylistComponent:380 [ ImportInPlaylists ] An error occured while importing " + garbage}}},
    };
    const auto trimmed = [](std::string text)
    {
        // For a text of spaces alone find_last_not_of gives npos, and adding 1 wraps to 0, so the
        // whole text is erased. The same holds for the line ends stripped below.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        std::vector<Line> lines;
        {
            // Each case has its own capture, limited by the block, so lines of one case cannot
            // turn up in the next. The three channels the panel writes to are set to debug, which
            // lets the expected notices and errors through.
            Velkaro::Testing::LogCapture log(mDataRoot.GetPath(),
                                             "LogInRelease 1\ngui debug\nplaylist debug\npreset debug\n");
            c.mAct();
            Settle();
            for (std::string line : log.GetLines())
            {
                line.erase(line.find_last_not_of("\r\n") + 1);
                // [LOG] time | thread | channel | level | message
                std::vector<std::string> columns;
                // Cuts at the first four separators only and takes the rest as the fifth column,
                // so a message that itself contains " | " stays whole. The step of 3 is the length
                // of the separator. A line with fewer separators ends the loop early and is left
                // with fewer than five columns.
                for (std::size_t at = 0, next = 0; columns.size() < 4; at = next + 3)
                {
                    next = line.find(" | ", at);
                    if (next == std::string::npos)
                        break;
                    columns.push_back(line.substr(at, next - at));
                    if (columns.size() == 4)
                        columns.push_back(line.substr(next + 3));
                }
                // Drops incomplete lines and what other code writes to the same channels; a line
                // counts only if its message starts with PlaylistComponent. Time and thread are
                // left out because they change from run to run.
                if (columns.size() == 5 && columns[4].rfind("PlaylistComponent", 0) == 0)
                    lines.push_back({trimmed(columns[2]), trimmed(columns[3]), columns[4]});
            }
        }
        EXPECT_EQ(lines, c.mLines);
    }
}

TEST_F(PlaylistPanelTest, TheItemMenuOffersWhatTheSelectionAllowsAndIgnoresADeadPanel)
{
    Fill({{"A", {"a1"}}, {"B", {"b1"}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    const auto entries = [](juce::PopupMenu& menu)
    {
        // Writes a menu as text: the item id, a plus sign if the item is enabled, then its label,
        // with "-" for a separator. "2+Copy" is an enabled Copy with id 2, "2Copy" a disabled one.
        std::vector<std::string> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back(item.isSeparator ? "-"
                                             : std::to_string(item.itemID) + (item.isEnabled ? "+" : "") +
                                                   item.text.toStdString());
        }
        return items;
    };
    int paste = 0;
    // With nothing selected or copied the items are listed but disabled, and Save As Preset is
    // missing. The second argument is filled in with the row a paste would go to.
    juce::PopupMenu none = panel->BuildItemMenu(panel->GetItem(1), paste);
    EXPECT_EQ(entries(none), (std::vector<std::string>{"2Copy", "3Paste", "4Delete", "5Duplicate"}));
    EXPECT_EQ(paste, PlaylistComponent::kNotAllowed);
    Select(*panel, {1});
    // Runs the menu's answer without showing a menu. The copy fills the clipboard, so Paste is
    // enabled in the next menu; that one is opened on row 2, which becomes the paste target, and
    // offers Save As Preset since one entry is selected.
    panel->MakeItemMenuAnswer(paste)(PlaylistComponent::kMenuCopy);
    juce::PopupMenu one = panel->BuildItemMenu(panel->GetItem(2), paste);
    EXPECT_EQ(entries(one), (std::vector<std::string>{"2+Copy", "3+Paste", "4+Delete", "5+Duplicate", "-",
                                                      "6+Save As Preset"}));
    EXPECT_EQ(paste, 2);

    // The answer is made while the panel lives and called after it is gone, as happens when the
    // window closes under an open menu. It must notice this itself, without touching the panel,
    // and change nothing in the model.
    auto late = panel->MakeItemMenuAnswer(paste);
    mController->SetViewsAttached(false);
    mBuilder.reset();
    mRoot.reset();
    late(PlaylistComponent::kMenuPaste);
    late(PlaylistComponent::kMenuDelete);
    Settle();
    EXPECT_EQ(Describe(Model()), Describe({{"A", {"a1"}}, {"B", {"b1"}}}));
}

TEST_F(PlaylistPanelTest, DropRowsRefuseDropsThatMoveNothing)
{
    // Rows: 0 A, 1 a1, 2 a2, 3 B, 4 b1, 5 C, 6 c1.
    Fill({{"A", {"a1", "a2"}}, {"B", {"b1"}}, {"C", {"c1"}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    struct Case
    {
        const char* mWhat;
        std::set<int> mRows;
        int mRow;
        bool mLower;
        int mExpected;
    };
    // An expected -2 refuses the drop, -1 is the top, and anything else is the row to land after.
    // The upper half of row 1 means after row 0, directly above the block of rows 1 and 2, so
    // nothing would move. An entry cannot go above the first header because it would belong to no
    // playlist, but a playlist can.
    const Case cases[] = {
        {"a block of entries onto itself", {1, 2}, 2, true, -2},
        {"just after the row above it", {1, 2}, 1, false, -2},
        {"one row further", {1, 2}, 3, true, 3},
        {"entries above the first row", {4}, 0, false, -2},
        {"a playlist onto itself", {3}, 4, true, -2},
        {"a playlist past the next one", {0}, 4, true, 4},
        {"a playlist to the top", {5}, 0, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const SourceDetails details(juce::var(PlaylistComponent::kDragDescription), panel,
                                    PointIn(*panel, c.mRow, c.mLower));
        // The last argument is false for a move. For copies the same places could make sense,
        // since a copy beside its original does change the list.
        EXPECT_EQ(panel->GetDropRow(details, c.mRows, false), c.mExpected);
    }
}

TEST_F(PlaylistPanelTest, PresetsDroppedFromAnotherViewAreCopiedWhereTheyLand)
{
    FakePresetSource source;
    FakePresetSource otherPanel;
    juce::Component plain;
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    const juce::var presetDrag(Views::kRowPresetDrag);
    // Both the description and the source decide. Preset drags are taken from any view that is a
    // preset source, the panel itself included; a plain component offers no presets, and a drag of
    // the panel's own rows is refused when it comes from elsewhere.
    EXPECT_TRUE(panel->isInterestedInDragSource(SourceDetails(presetDrag, &source, {0, 0})));
    EXPECT_TRUE(panel->isInterestedInDragSource(SourceDetails(presetDrag, panel, {0, 0})));
    EXPECT_FALSE(panel->isInterestedInDragSource(
        SourceDetails(juce::var(PlaylistComponent::kDragDescription), &otherPanel, {0, 0})));
    EXPECT_FALSE(panel->isInterestedInDragSource(SourceDetails(presetDrag, &plain, {0, 0})));

    // An empty panel makes a playlist for the drop.
    source.mSelected = {SourcePreset("x1"), SourcePreset("x2")};
    // No row lies at this point because there is none yet. The panel creates a playlist under its
    // default name and puts the presets into it in the order of the selection.
    panel->itemDropped(SourceDetails(presetDrag, &source, {5, 5}));
    EXPECT_EQ(Describe(Model()), Describe({{"Untitled Song", {"x1", "x2"}}}));
    EXPECT_EQ(std::count_if(mManager.mEvents.begin(), mManager.mEvents.end(),
                            [](const std::string& e) { return e.rfind("Preset=[DropInPlaylist] ", 0) == 0; }),
              2)
        << "each dropped preset is counted";
    EXPECT_EQ(PopupText(),
              "Add to Playlist / Adding a preset to a Playlist will make a copy.\nAny change you make "
              "in the Playlist won't affect the original preset.");

    struct Case
    {
        const char* mWhat;
        int mRow;
        bool mLower;
        std::vector<std::string> mEntries;
    };
    // The cases build on one another, starting from x1 and x2. The lower half of the header puts y
    // first, the lower half of row 1 puts a second y behind it, and above the first header no
    // playlist could take the preset, so the list stays as it was.
    const Case cases[] = {
        {"right after the header", 0, true, {"y", "x1", "x2"}},
        {"after the first entry", 1, true, {"y", "y", "x1", "x2"}},
        {"above the first header: nothing", 0, false, {"y", "y", "x1", "x2"}},
    };
    source.mSelected = {SourcePreset("y")};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // The capture of the drag wins over the selection at drop time.
        source.BeginDrag();
        // Changes the selection in the middle of the drag. If the drop read the selection instead
        // of the capture, "ignored" would appear among the entries.
        source.mSelected = {SourcePreset("ignored")};
        panel->itemDropped(SourceDetails(presetDrag, &source, PointIn(*panel, c.mRow, c.mLower)));
        source.mSelected = {SourcePreset("y")};
        source.ClearDraggedPresets();
        EXPECT_EQ(Model().at(0).mEntries, c.mEntries);
        // The marks of the drag have to go after a refused drop as well, which the last case
        // covers.
        EXPECT_FALSE(panel->GetDraggingLine().isVisible());
        EXPECT_EQ(panel->GetDropHighlightRow(), -1);
    }

    // The moving line shows where the drop lands, and the playlist is marked.
    panel->itemDragMove(SourceDetails(presetDrag, &source, PointIn(*panel, 1, true)));
    EXPECT_TRUE(panel->GetDraggingLine().isVisible());
    // The lower half of row 1 means the gap between rows 1 and 2, and the line is drawn 2 pixels
    // above the top of row 2. The highlighted row 0 is the header of the playlist that would take
    // the preset, not the row under the mouse.
    EXPECT_EQ(panel->GetDraggingLine().getY(), panel->GetItem(2)->getY() - 2);
    EXPECT_EQ(panel->GetDropHighlightRow(), 0);
    panel->itemDragExit(SourceDetails(presetDrag, &source, {0, 0}));
    EXPECT_FALSE(panel->GetDraggingLine().isVisible());
}

TEST_F(PlaylistPanelTest, APlaylistTakesNoMoreThanItsLimitByDrop)
{
    std::vector<std::string> many;
    // 125 entries leave room for three more below the limit of 128.
    for (int i = 0; i < 125; ++i)
        many.push_back("p" + std::to_string(i));
    Fill({{"Full", many}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    FakePresetSource source;
    source.mSelected = {SourcePreset("a"), SourcePreset("b"), SourcePreset("c"), SourcePreset("d")};
    const juce::var presetDrag(Views::kRowPresetDrag);
    panel->itemDropped(SourceDetails(presetDrag, &source, PointIn(*panel, 0, true)));
    // The drop is refused as a whole. Taking the three presets that would still fit and silently
    // losing the fourth is not allowed.
    EXPECT_EQ(Model().at(0).mEntries.size(), 125u) << "four more would make 129";
    // Copies of its own entries that fill it exactly are let in; one more is not.
    const SourceDetails copies(juce::var(PlaylistComponent::kDragDescription), panel,
                               PointIn(*panel, 0, true));
    // 125 and 3 make 128, which is allowed; a fourth makes 129. The limit matters here because the
    // last argument asks for copies, which add entries, while a move within the playlist would
    // not.
    EXPECT_NE(panel->GetDropRow(copies, {1, 2, 3}, true), PlaylistComponent::kNotAllowed);
    EXPECT_EQ(panel->GetDropRow(copies, {1, 2, 3, 4}, true), PlaylistComponent::kNotAllowed);
    // Three presets remain, so the same drop that was refused before now fills the playlist
    // exactly.
    source.mSelected.pop_back();
    panel->itemDropped(SourceDetails(presetDrag, &source, PointIn(*panel, 0, true)));
    EXPECT_EQ(Model().at(0).mEntries.size(), 128u);
}

TEST_F(PlaylistPanelTest, ANewPlaylistIsTheOnlySelectionWithItsNameOpenForEditing)
{
    Fill({{"A", {"a1"}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    Listen(*panel, "NewTooltipMessage");
    // Enters a header, then an entry, and leaves the header. Two messages are expected: the hint
    // from the header and the empty text that removes it. The entry row sends none.
    panel->MouseEntered(panel->GetItem(0), MouseAt(*panel->GetItem(0), {1.0f, 1.0f}));
    panel->MouseEntered(panel->GetItem(1), MouseAt(*panel->GetItem(1), {1.0f, 1.0f}));
    panel->MouseExited(panel->GetItem(0), MouseAt(*panel->GetItem(0), {1.0f, 1.0f}));
    EXPECT_EQ(mHeard,
              (std::vector<std::string>{"NewTooltipMessage(Drag & Drop presets from the presets list)",
                                        "NewTooltipMessage()"}))
        << "only headers give the hint";

    CallSlot<UI::e_void_void>(*panel, "CreateNewPlaylist");
    // The row is selected before any messages are pumped; the name editor opens only in posted
    // work, hence the Settle that follows. Row 2 comes after A and a1.
    EXPECT_EQ(panel->GetSelection(), std::set<int>{2});
    Settle();
    auto* header = dynamic_cast<PlaylistDetailComponent*>(panel->GetItem(2));
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(header->IsEditing());
    juce::TextEditor& editor = header->GetTextBox()->GetEditor();
    EXPECT_EQ(editor.getText().toStdString(), "Untitled Song");
    // "Untitled Song" has 13 characters, so the range 0 to 13 covers the name and typing replaces
    // it at once.
    EXPECT_EQ(editor.getHighlightedRegion(), juce::Range<int>(0, 13)) << "the whole name is selected";
    editor.setText("Encore");
    // Return commits the new name, which builds the row again. The editor and header references
    // must not be used after the messages below have been pumped.
    header->textEditorReturnKeyPressed(editor);
    Settle();
    EXPECT_EQ(Describe(Model()), Describe({{"A", {"a1"}}, {"Encore", {}}}));
}

TEST_F(PlaylistPanelTest, DuplicatesSitBesideTheirEntriesAndNewPlaylistsGoLast)
{
    // Rows: 0 A, 1 a1, 2 a2, 3 B, 4 b1.
    Fill({{"A", {"a1", "a2"}}, {"B", {"b1"}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    // Mixes two entries with a whole playlist. Each entry's copy goes right behind its original,
    // giving a1, a1, a2, a2 and not a1, a2, a1, a2, while the copy of B follows B under a new
    // name.
    Select(*panel, {1, 2, 3});
    EXPECT_TRUE(Key(*panel, 'D', juce::ModifierKeys::commandModifier));
    Settle();
    EXPECT_EQ(Describe(Model()),
              Describe({{"A", {"a1", "a1", "a2", "a2"}}, {"B", {"b1"}}, {"B (1)", {"b1"}}}));
    const auto& entries = Playlists().GetPlaylist(0).mEntries;
    // Both entries are called a1, so only the paths show that each has its own file and that
    // editing one leaves the other alone.
    EXPECT_NE(entries[0].mFilePath, entries[1].mFilePath) << "a duplicate is a copy of its own";
}

TEST_F(PlaylistPanelTest, SaveAsPresetTakesTheLiveValuesOfTheCurrentEntryOnly)
{
    Fill({{"A", {"a1", "a2"}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    auto* savePopup = dynamic_cast<Velkaro::JuceVelkaroLib::PresetSavePopup*>(Component("PresetSavePopup"));
    ASSERT_NE(savePopup, nullptr);
    Playlists().SelectPreset(1, false, true);
    // The bank went from its initial 0.5 to the preset's 0.25. Without a real load the comparison
    // of live and stored values below would prove nothing.
    ASSERT_EQ(mBank["Volume"], 0.25f) << "the entry was loaded";
    mBank["Volume"] = 0.75f;
    struct Case
    {
        int mRow;
        float mVolume;
    };
    // Row 1 is the current entry, so its preset is saved with the edited 0.75. Row 2 is selected
    // but not current, so it keeps its stored 0.25; the live values belong to another entry.
    for (const Case& c : {Case{1, 0.75f}, Case{2, 0.25f}})
    {
        SCOPED_TRACE(c.mRow);
        Select(*panel, {c.mRow});
        panel->SavePresetAs();
        Settle();
        EXPECT_EQ(panel->GetPresetToSave().mParameterValues.at("Volume"), c.mVolume);
        EXPECT_TRUE(savePopup->isVisible());
        // Hidden again so that the next case, and the check after the loop that the popup stays
        // closed, do not see it left open.
        savePopup->Hide("test");
    }
    // Two entries selected: nothing to save.
    Select(*panel, {1, 2});
    panel->SavePresetAs();
    Settle();
    EXPECT_FALSE(savePopup->isVisible());
}

TEST_F(PlaylistPanelTest, AChosenFileIsAPlaylistBundleByItsExtensionInAnyCase)
{
    Fill({{"A", {"a1"}}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    // Lays out a bundle by hand: a folder per playlist, the preset files beneath it, and a
    // description beside them. The path a/One in the description is relative to the playlist's
    // folder Gig.
    const fs::path source = mDataRoot.GetPath() / "pack" / "Set.BSPLAYLIST";
    fs::create_directories(source / "Gig" / "a");
    PresetData preset = SourcePreset("One");
    preset.mId.mPackName = "Gig";
    ASSERT_TRUE(Velkaro::JuceVelkaroLib::IPresetManager::WritePresetFile(
        (source / "Gig" / "a" / "One").string(), preset));
    std::ofstream(source / "plugin.concert.xml")
        << R"(<?xml version="1.0" encoding="utf-8"?><rootnode><playlist name="Gig"><preset path="a/One"/></playlist></rootnode>)";
    const fs::path bundle = mDataRoot.GetPath() / "Set.BSPLAYLIST";
    // Packs the parent folder, so the bundle's content lies one level down, inside a folder of its
    // own. The archive is written next to pack, not into it, and therefore does not pack itself.
    ASSERT_TRUE(
        Velkaro::DeflatedArchive::WriteFolder((mDataRoot.GetPath() / "pack").string(), bundle.string()));
    panel->ImportFile(bundle.string());
    EXPECT_FALSE(Popup()->isVisible()) << PopupText();
    // The imported playlist is added behind the existing one and takes its name and its entry from
    // the description.
    EXPECT_EQ(Describe(Model()), Describe({{"A", {"a1"}}, {"Gig", {"One"}}}));

    // Another mix of upper and lower case in the extension. The file is still treated as a bundle,
    // and since it is no archive the import fails with a message and leaves the two playlists as
    // they were.
    const fs::path broken = mDataRoot.GetPath() / "Broken.bsPlaylist";
    std::ofstream(broken) << "no zip";
    panel->ImportFile(broken.string());
    EXPECT_EQ(PopupText(), "Error / An error occured while importing " + broken.string());
    EXPECT_EQ(Model().size(), 2u);
}

TEST_F(PlaylistPanelTest, ScrollingToARowCentresItOnlyWhenItIsOutOfView)
{
    std::vector<std::string> many;
    for (int i = 0; i < 12; ++i)
        many.push_back("p" + std::to_string(i));
    Fill({{"A", many}});
    PlaylistComponent* panel = BuildPanel();
    ASSERT_NE(panel, nullptr) << mBuilder->GetLastError();
    auto* zoomable =
        dynamic_cast<Velkaro::JuceVelkaroLib::ZoomableComponent*>(Component("Playlists Zoomable"));
    ASSERT_NE(zoomable, nullptr);
    juce::Viewport& viewport = zoomable->GetViewport();
    // Scrolling means something only if the panel is higher than its view. If the row height or
    // the view changed so that all 13 rows fit, the checks below would lose their sense.
    ASSERT_GT(panel->getHeight(), viewport.getViewHeight());
    panel->AutoScrollToIndex(1);
    EXPECT_EQ(viewport.getViewPositionY(), 0) << "already in view";
    panel->AutoScrollToIndex(10);
    const juce::Rectangle<int> item = panel->GetItem(10)->getBounds();
    // Brings the middle of the row to the middle of the view. A row 40 high at y 400 in a view 400
    // high would give 400 + 20 - 200 = 220.
    EXPECT_EQ(viewport.getViewPositionY(), item.getY() + item.getHeight() / 2 - viewport.getViewHeight() / 2);
    panel->AutoScrollToIndex(12);
    // Row 12 is the last one. Centring it would need a position beyond the panel's end, so the
    // view stops at the largest possible offset.
    EXPECT_EQ(viewport.getViewPositionY(), panel->getHeight() - viewport.getViewHeight())
        << "never past the end";
}

// ---------------------------------------------------------------- stage screen

class PlaylistLiveTest : public PlaylistPanelTest
{
protected:
    // Builds the stage screen: the song list in one zoomable container and the presets of the
    // shown song in another. The panel finds its partner by the title Live Playlist Component, so
    // that title has to stay. The item height of 40 and the hover colour are checked by the tests.
    PlaylistLivePanel* BuildLive()
    {
        const std::string body =
            R"(<button title="Stage Choose Concert Menu Button" x="0" y="0" w="40" h="20"/>
<zoomablecomponent title="Playlist Live Viewport" attached_comp="Songs" x="0" y="20" w="200" h="120" zooming="0">
  <liveplaylistpanel title="Songs" x="0" y="0" w="200" h="120" item-height="30" item-text-color-active="FF00FF00" item-bg-color-active="FF111111" item-hover-color="FF222222"/>
</zoomablecomponent>
<zoomablecomponent title="Playlist Content Viewport" attached_comp="Live Playlist Component" x="200" y="20" w="200" h="100" zooming="0">
  <liveplaylistcomponent title="Live Playlist Component" x="0" y="0" w="200" h="100" item-height="40"/>
</zoomablecomponent>)";
        if (!BuildBody(body))
            return nullptr;
        return dynamic_cast<PlaylistLivePanel*>(Component("Songs"));
    }
};

// The browser's arrow keys step the current playlist entry to the nearest
// preset entry, across the headers into the next or previous playlist;
// where none follows the selection stays.
TEST_F(PlaylistPanelTest, TheBrowsersArrowKeysStepAcrossPlaylistsToTheNearestPreset)
{
    // Rows: 0 A, 1 a1, 2 a2, 3 Empty, 4 C, 5 c1.
    Fill({{"A", {"a1", "a2"}}, {"Empty", {}}, {"C", {"c1"}}});
    const int up = juce::KeyPress::upKey;
    const int down = juce::KeyPress::downKey;
    // Goes through the browser controller with no panel built, so the stepping has to come from
    // the model alone. From row 2 down gives 5, over the headers in rows 3 and 4. Without a
    // current entry the key is left to others, as is any key that is not an arrow.
    const struct
    {
        int mStart;
        int mKey;
        bool mHandled;
        int mRow;
    } cases[] = {
        {2, down, true, 5}, {5, up, true, 2},      {1, up, true, 1},
        {5, down, true, 5}, {-1, down, false, -1}, {1, 'a', false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("from " + std::to_string(c.mStart) + " key " + std::to_string(c.mKey));
        Playlists().SelectPreset(c.mStart, true, true);
        EXPECT_EQ(mController->HandleKeyPress(juce::KeyPress(c.mKey)), c.mHandled);
        EXPECT_EQ(Playlists().GetSelectedEntry(), c.mRow);
    }
}

TEST_F(PlaylistLiveTest, StepsThroughPresetsAndSongsAndFollowsTheCurrentEntry)
{
    // Rows: 0 A, 1 a1, 2 a2, 3 Empty, 4 C, 5 c1.
    Fill({{"A", {"a1", "a2"}}, {"Empty", {}}, {"C", {"c1"}}});
    PlaylistLivePanel* live = BuildLive();
    ASSERT_NE(live, nullptr) << mBuilder->GetLastError();
    PlaylistLiveComponent* list = live->GetLiveList();
    ASSERT_NE(list, nullptr);
    live->OnPlaylistsReloaded();
    EXPECT_EQ(live->GetSongButtons().size(), 3u);
    // Nothing is current yet, and the first song with its two presets is shown. Each button takes
    // the item height of 40 from the XML, so the second one starts at 40.
    ASSERT_EQ(list->GetButtons().size(), 2u);
    EXPECT_EQ(list->GetButtons()[0]->getHeight(), 40);
    EXPECT_EQ(list->GetButtons()[1]->getY(), 40);
    Listen(*live, "song-preset-name-changed");

    struct Case
    {
        int mStart;
        int mKey;
        int mModifiers;
        bool mConsumed;
        int mRow;
    };
    const int up = juce::KeyPress::upKey;
    const int down = juce::KeyPress::downKey;
    // Unlike the editing panel, the stage screen takes the arrow keys with no current entry as
    // well, and down then goes to the first preset in row 1. An arrow with Shift is not taken.
    const Case cases[] = {
        {-1, down, 0, true, 1}, {-1, up, 0, true, -1}, {1, up, 0, true, 1},
        {2, down, 0, true, 5},  {5, down, 0, true, 5}, {5, up, juce::ModifierKeys::shiftModifier, false, 5},
        {5, up, 0, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("from " + std::to_string(c.mStart));
        Playlists().SelectPreset(c.mStart, true, true);
        EXPECT_EQ(live->keyPressed(juce::KeyPress(c.mKey, juce::ModifierKeys(c.mModifiers), 0)), c.mConsumed);
        EXPECT_EQ(Playlists().GetSelectedEntry(), c.mRow);
    }
    // Lets the updates posted by the key presses finish, so they cannot mix with the messages
    // checked next.
    Settle();

    // The list shows the current entry's song and marks its preset.
    Playlists().SelectPreset(2, false, true);
    Settle();
    // Rows and songs count differently: row 2 is the second preset of song 0, hence button 1 is
    // the one switched on. Row 5 below belongs to song 2, whose single preset is button 0.
    EXPECT_EQ(live->GetCurrentSong(), 0);
    EXPECT_FALSE(list->GetButtons()[0]->GetToggleState());
    EXPECT_TRUE(list->GetButtons()[1]->GetToggleState());
    EXPECT_EQ(mHeard.back(), "song-preset-name-changed(A : a2)");
    Playlists().SelectPreset(5, false, true);
    Settle();
    EXPECT_EQ(live->GetCurrentSong(), 2);
    ASSERT_EQ(list->GetButtons().size(), 1u);
    EXPECT_TRUE(list->GetButtons()[0]->GetToggleState());
    EXPECT_EQ(mHeard.back(), "song-preset-name-changed(C : c1)");

    // Songs: an empty one is shown without loading anything; no wrapping.
    CallSlot<UI::e_void_void>(*live, "previous-song");
    EXPECT_EQ(live->GetCurrentSong(), 1);
    // Showing the empty song leaves c1 current, so the sound does not change between songs. The
    // list is hidden and shrunk to a height of 1 as there is nothing to show in it.
    EXPECT_EQ(Playlists().GetSelectedEntry(), 5);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->getHeight(), 1);
    CallSlot<UI::e_void_void>(*live, "previous-song");
    // The step starts from the song shown, not from the song of the current entry. Counted from c1
    // in song 2 it would arrive at the empty song 1 again and never get past it.
    EXPECT_EQ(live->GetCurrentSong(), 0);
    EXPECT_EQ(Playlists().GetSelectedEntry(), 1) << "its first preset is loaded";
    CallSlot<UI::e_void_void>(*live, "previous-song");
    EXPECT_EQ(live->GetCurrentSong(), 0);
    CallSlot<UI::e_void_void>(*live, "next-preset");
    EXPECT_EQ(Playlists().GetSelectedEntry(), 2);

    // A highlight in the song shown marks its button; one in another song
    // waits for that song to be shown.
    live->OnHighlightChanged(1);
    // Row 1 is the first preset of song 0, which is on display, so its button takes the hover
    // colour at once. Row 5 lies in song 2 and has no button at the moment, hence it stays
    // pending.
    EXPECT_EQ(list->GetButtons()[0]->GetBackgroundColour(), juce::Colour(0xFF222222));
    EXPECT_FALSE(live->IsHighlightPending());
    live->OnHighlightChanged(5);
    EXPECT_TRUE(live->IsHighlightPending());

    // A click on a preset button makes its entry current.
    Settle();
    Click(*list->GetButtons()[0]);
    EXPECT_EQ(Playlists().GetSelectedEntry(), 1);
}

TEST_F(PlaylistLiveTest, TheStageScreenNeedsItsChildrenAndASongWithoutPresetsTakesNoPlace)
{
    // A screen with the song list but no preset list. The build has to fail with the title of what
    // is absent, since the panel cannot work alone.
    WriteGui("live_missing.xml", R"(<rootnode><components x="0" y="0" w="600" h="400">
<zoomablecomponent title="Playlist Live Viewport" attached_comp="Songs" x="0" y="20" w="200" h="120" zooming="0">
  <liveplaylistpanel title="Songs" x="0" y="0" w="200" h="120"/>
</zoomablecomponent>
</components></rootnode>)");
    EXPECT_FALSE(Build("live_missing.xml"));
    EXPECT_NE(mBuilder->GetLastError().find("Cannot find \"Live Playlist Component\" for PlaylistLivePanel."),
              std::string::npos)
        << mBuilder->GetLastError();

    mBuilder.reset();
    mRoot = std::make_unique<SmartComponent>("root");
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), 0);
    mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    mBuilder->GetShared().mPresetManager = &mManager;
    PlaylistLivePanel* live = BuildLive();
    ASSERT_NE(live, nullptr) << mBuilder->GetLastError();
    PlaylistLiveComponent* list = live->GetLiveList();
    // An entry needs both a name and a file path to get a button, so the second and third are
    // passed over. The fourth then becomes button 1.
    list->SetSong("S", 0, {{0, "a", "/x/a"}, {1, "", "/x/b"}, {2, "c", ""}, {3, "d", "/x/d"}});
    ASSERT_EQ(list->GetButtons().size(), 2u);
    EXPECT_EQ(list->GetButtons()[1]->getY(), 40) << "entries without a preset leave no gap";
    // The button keeps the position within the playlist, 3, and not its place on screen, which is
    // 1. A click has to load the right entry despite those left out.
    EXPECT_EQ(list->GetButtons()[1]->mEntryPosition, 3);
    list->SetSong("S", 0, {{0, "", "/x/b"}});
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->getHeight(), 1);

    // The concert menu lists the projects; an answer after the screen is
    // gone loads nothing.
    juce::PopupMenu menu = live->BuildConcertMenu({"One", "Two"});
    EXPECT_EQ(menu.getNumItems(), 2);
    auto late = live->MakeConcertMenuAnswer({"One", "Two"});
    const std::string before = mController->GetProjectController().GetCurrentProjectName();
    mBuilder.reset();
    mRoot.reset();
    late(2);
    EXPECT_EQ(mController->GetProjectController().GetCurrentProjectName(), before);
}

} // namespace
} // namespace BuilderTest
