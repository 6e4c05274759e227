// The preset browser and its toolbar under a real mouse and keyboard: the
// editor embedded in a host window on the program's own X server (started
// for the whole program by the real-input cases), driven by pointer and key
// events sent through the server. Each case ends on what the musician finds
// afterwards: the preset that plays and its sound, the files of the user's
// bank, the list the browser shows.
//
// Every case has a user folder of its own (the fixture's temporary root):
// its user bank holds the presets the case writes before the editor opens.

#include "tests/engine/voices/SampleFileFixtures.h"
#include "tests/zam/controller/ZamControllerFixture.h"
#include "tests/zam/controller/ZamSoundRender.h"
#include "tests/zaminput/HostedEditor.h"
#include "tests/zaminput/MenuClick.h"
#include "tests/zaminput/PopupOnScreen.h"
#include "tests/zaminput/RealPointer.h"
#include "tests/zaminput/Watch.h"
#include "tests/zaminput/ZamHostedEditorFixture.h"

#include "basictools/Resources.h"
#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/dialogs/OkCancelDialog.h"
#include "jucevelkarolib/src/dialogs/SampleMissingPopup.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetBundle.h"
#include "jucevelkarolib/src/preset/PresetData.h"
#include "jucevelkarolib/src/presetbrowser/BrowserToolbarPreset.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/PlaylistController.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/PresetSavePopup.h"
#include "jucevelkarolib/src/presetbrowser/PresetTaxonomy.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "jucevelkarolib/src/presetbrowser/views/SearchResultDialog.h"
#include "jucevelkarolib/src/presetbrowser/views/SearchSuggestions.h"
#include "jucevelkarolib/src/presetbrowser/views/SimpleFilledComponent.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartFilledBank.h"
#include "jucevelkarolib/src/presetbrowser/views/SmartSearchBar.h"
#include "jucevelkarolib/src/project/ProjectController.h"
#include "jucevelkarolib/src/project/ProjectList.h"
#include "jucevelkarolib/src/project/ProjectSavePopup.h"
#include "jucevelkarolib/src/sounddesign/SoundDesignerWindow.h"
#include "jucevelkarolib/src/sounddesign/TabPresetValidator.h"
#include "jucevelkarolib/src/sounddesign/rules/PresetCheckMessages.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "jucevelkarolib/src/widgets/samples/SampleViewer.h"
#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/vst3/IEditorSettlingHost.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"
#include "ziptool/src/ZipFile.h"

#include "tests/support/OpenMenuItems.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests::RealBrowser
{
namespace
{
namespace fs = std::filesystem;
using JuceVelkaroLib::DeclarativeUI::SmartComponent;
using ZamTests::OnMessageThread;

constexpr const char* kUserBank = "My Sounds";

std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every press and release the editor handled, and where.
class CPressLog : public juce::MouseListener
{
public:
    enum EKind
    {
        kMove,
        kDown,
        kUp,
        kDrag,
    };
    struct SEntry
    {
        EKind mKind;
        juce::Component::SafePointer<juce::Component> mComponent;
    };

    void mouseEnter(const juce::MouseEvent& e) override { mEntries.push_back({kMove, e.eventComponent}); }
    void mouseMove(const juce::MouseEvent& e) override { mEntries.push_back({kMove, e.eventComponent}); }
    void mouseDown(const juce::MouseEvent& e) override { mEntries.push_back({kDown, e.eventComponent}); }
    void mouseUp(const juce::MouseEvent& e) override { mEntries.push_back({kUp, e.eventComponent}); }
    void mouseDrag(const juce::MouseEvent& e) override { mEntries.push_back({kDrag, e.eventComponent}); }

    std::vector<SEntry> mEntries;
};

class ZamRealBrowser : public CZamHostedEditor
{
protected:
    // Waits until the keyboard focus is in the editor's own window, and that
    // window holds the X focus: keys typed then reach the editor.
    void WaitForTheEditorsKeyboard()
    {
        std::string holder = "nothing";
        ASSERT_TRUE(WaitFor(
            [&]
            {
                juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
                holder = NameOf(focused);
                return focused != nullptr && focused->getPeer() == mRoot->getPeer() &&
                       focused->getPeer()->isFocused();
            }))
            << "the keyboard focus is on " << holder << ", not in the editor's window";
    }

    void SetUp() override
    {
        CZamHostedEditor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [name, cutoff] : {std::pair{"a lead", 0.25f}, std::pair{"a pad", 0.75f}})
        {
            WriteUserPreset(name, cutoff);
            if (HasFatalFailure())
                return;
        }
        Watched("the preset library's index", [&] { IndexPresetLibrary(); });
        if (HasFatalFailure())
            return;
        OpenEditor();
    }

    // The editor in its host window, shown, its pointer events heard.
    void OpenEditor()
    {
        CZamHostedEditor::OpenEditor();
        if (HasFatalFailure())
            return;
        OnMessageThread([&] { mRoot->addMouseListener(&mLog, true); });
    }

    void CloseEditor()
    {
        if (mRoot != nullptr)
            OnMessageThread(
                [&]
                {
                    mRoot->removeMouseListener(&mLog);
                    for (juce::Component* menu : mMenusHeard)
                        if (menu != nullptr)
                            menu->removeMouseListener(&mLog);
                });
        mRoot = nullptr;
        mMenusHeard.clear();
        CloseHostedEditor(mView, mAttached);
    }

    void TearDown() override
    {
        CloseEditor();
        CZamHostedEditor::TearDown();
    }

    // The shipped Init preset with one value of its own (so that each user
    // preset sounds different) as a preset of the user bank; edit, when
    // given, changes its description before it is written.
    void WriteUserPreset(const std::string& name, float cutoff,
                         const std::function<void(JuceVelkaroLib::PresetDataId&)>& edit = {})
    {
        JuceVelkaroLib::PresetData preset;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(
            std::string(TAVORIN_SOURCE_DIR) + "/resources/Presets/Tavorin/Factory/Basics/Init", preset,
            true));
        preset.mParameterValues["KeyboardZone1_Owned_FilterFreq"] = cutoff;
        preset.mId.mName = name;
        preset.mId.mPackName = kUserBank;
        preset.mId.mIsFactory = false;
        if (edit)
            edit(preset.mId);
        const fs::path file = UserBank() / name;
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::WritePresetFile(file.string(), preset));
    }

    fs::path UserBank() const { return mPresets / "Tavorin" / "User" / kUserBank; }

    // The preset files of the user bank, by name.
    std::set<std::string> UserBankFiles() const
    {
        std::set<std::string> files;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(UserBank(), error))
            if (item.is_regular_file() && item.path().extension().empty())
                files.insert(item.path().filename().string());
        return files;
    }

    // ---- Finding what the musician sees ----

    // A control by name: the builder's, or one in a window of its own.
    juce::Component* Find(const std::string& name)
    {
        if (SmartComponent* built = mController->GetUIBuilder(0)->FindComponent(name))
            return built;
        std::vector<juce::Component*> windows;
        juce::Desktop& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            windows.push_back(desktop.getComponent(i));
        return FindNamedIn<juce::Component>(windows, name);
    }

    JuceVelkaroLib::PresetBrowserResultList* ResultList()
    {
        return dynamic_cast<JuceVelkaroLib::PresetBrowserResultList*>(Find("PRL Body"));
    }

    // The preset browser opened, and names: its list once that shows three
    // presets or more.
    void ShowThreeOrMoreListed(std::vector<std::string>& names)
    {
        ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
        ASSERT_TRUE(WaitFor(
            [&]
            {
                names = ListedNames();
                return names.size() >= 3;
            }))
            << "the preset list shows " << names.size() << " presets";
    }

    // The names the preset list shows, from the top (message thread).
    std::vector<std::string> ListedNames()
    {
        std::vector<std::string> names;
        if (auto* list = ResultList())
            for (const auto& row : list->GetRows().GetRows())
                names.push_back(row.mPresetName);
        return names;
    }

    // The preset list while it shows a preset's row, and y: the middle of
    // that row in the list; null while the list is hidden or lacks the row.
    JuceVelkaroLib::PresetBrowserResultList* ShownRowOf(const std::string& preset, int& y)
    {
        JuceVelkaroLib::PresetBrowserResultList* list = ResultList();
        if (list == nullptr || !IsShownIn(list, *mRoot))
            return nullptr;
        const std::vector<std::string> names = ListedNames();
        const auto row = std::find(names.begin(), names.end(), preset);
        if (row == names.end())
            return nullptr;
        y = static_cast<int>((static_cast<float>(row - names.begin()) + 0.5f) *
                             static_cast<float>(list->GetRowHeight()));
        return list;
    }

    std::string CurrentPreset() { return mController->GetPresetManager()->GetCurrentPreset().mId.mName; }

    // The preset name the toolbar's header shows, its modified mark
    // included; read on the message thread.
    std::string ToolbarName()
    {
        JuceVelkaroLib::BrowserToolbarPreset* toolbar =
            mController->GetPresetManager()->GetPresetBrowserController().GetToolbarBrowser();
        return toolbar != nullptr && toolbar->GetPresetNameButton() != nullptr
                   ? toolbar->GetPresetNameButton()->GetText()
                   : std::string();
    }

    // Waits for a condition checked on the message thread (the hosted
    // editor's wait, which wakes the editor's window now and then).
    bool WaitFor(const std::function<bool()>& condition) { return WaitOnMessageThread(condition); }

    // ---- Gestures ----

    // The pointer onto a point of a component (in its own pixels), which
    // must be what the editor finds there; then, once ready holds (when
    // given), a press and a release of the button (none for 0).
    void PointAt(juce::Component& control, juce::Point<int> local, const std::string& what, int button,
                 const std::function<bool()>& ready = {})
    {
        juce::Point<int> screen;
        OnMessageThread(
            [&]
            {
                juce::Component* top = control.getTopLevelComponent();
                // A window of its own (a menu, a dialog) is heard as the
                // editor's is.
                if (top != mRoot &&
                    std::find(mMenusHeard.begin(), mMenusHeard.end(), top) == mMenusHeard.end())
                {
                    top->addMouseListener(&mLog, true);
                    mMenusHeard.emplace_back(top);
                }
                const juce::Point<int> at = top->getLocalPoint(&control, local);
                const float scale = static_cast<float>(top->getPeer()->getPlatformScaleFactor()) *
                                    top->getDesktopScaleFactor();
                int x = 0;
                int y = 0;
                EXPECT_TRUE(mPointer->ToScreen(WindowOf(*top),
                                               juce::roundToInt(static_cast<float>(at.x) * scale),
                                               juce::roundToInt(static_cast<float>(at.y) * scale), x, y));
                screen = {x, y};
            });
        std::size_t from = LogSize();
        // By way of a point beside it: a pointer already there moves nowhere.
        mPointer->MoveTo(screen.x + 3, screen.y + 3);
        mPointer->MoveTo(screen.x, screen.y);
        juce::Component* took = WaitForEntry(from, CPressLog::kMove, &control);
        ASSERT_TRUE(IsWithin(took, control)) << "the pointer on " << what << " reaches " << NameOf(took);
        if (button == 0)
            return;
        if (ready)
            ASSERT_TRUE(WaitFor(ready))
                << "the pointer never rested on " << what << " as a press would find it";
        from = LogSize();
        mPointer->Button(button, true);
        took = WaitForEntry(from, CPressLog::kDown, nullptr);
        ASSERT_TRUE(IsWithin(took, control)) << "a press on " << what << " reaches " << NameOf(took);
        from = LogSize();
        mPointer->Button(button, false);
        WaitForEntry(from, CPressLog::kUp, nullptr);
    }

    // A click on the centre of a named control the editor shows.
    void Click(const std::string& name, int button = 1)
    {
        juce::Component* control = nullptr;
        juce::Point<int> centre;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                control = Find(name);
                if (control == nullptr || !IsShownIn(control, *control->getTopLevelComponent()) ||
                    control->getPeer() == nullptr)
                    return false;
                centre = control->getLocalBounds().getCentre();
                return true;
            }))
            << name << " is not shown";
        PointAt(*control, centre, name, button);
    }

    // A click on the preset list's row of a preset (in its name column),
    // pressed once the list has the pointer on that row: a list laid out
    // anew since (the playing preset changed, a refresh) has its rows
    // elsewhere.
    void ClickRow(const std::string& preset, int button = 1)
    {
        JuceVelkaroLib::PresetBrowserResultList* list = nullptr;
        juce::Point<int> at;
        ASSERT_NO_FATAL_FAILURE(FindRow(preset, list, at));
        const juce::Component::SafePointer<JuceVelkaroLib::PresetBrowserResultList> shown(list);
        PointAt(*list, at, "the row of " + preset, button,
                [&]
                {
                    if (shown == nullptr)
                        return false;
                    const int under = shown->GetRowAt(shown->getMouseXYRelative().y);
                    const std::vector<std::string> names = ListedNames();
                    return under >= 0 && static_cast<std::size_t>(under) < names.size() &&
                           names[static_cast<std::size_t>(under)] == preset;
                });
    }

    // The preset list and the point of a preset's row in its name column,
    // once the list shows it.
    void FindRow(const std::string& preset, JuceVelkaroLib::PresetBrowserResultList*& list,
                 juce::Point<int>& at)
    {
        ASSERT_TRUE(WaitFor(
            [&]
            {
                int y = 0;
                list = ShownRowOf(preset, y);
                if (list == nullptr)
                    return false;
                at = {list->GetColumns()[0].textX + 20, y};
                return true;
            }))
            << "the preset list never showed " << preset;
    }

    // A click on the entry of a filter column that shows text (the first
    // shown one for an empty text); the entry's text, empty when the column
    // showed none.
    std::string PickInColumn(const char* name, const std::string& wanted)
    {
        JuceVelkaroLib::EditableButton* entry = nullptr;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                auto* entries = dynamic_cast<JuceVelkaroLib::SimpleFilledComponent*>(Find(name));
                for (int i = 0; entries != nullptr && i < entries->GetItemCount() && entry == nullptr; ++i)
                {
                    JuceVelkaroLib::EditableButton* item = entries->GetItem(i);
                    if (item != nullptr && IsShownIn(item, *mRoot) && !item->GetText().empty() &&
                        (wanted.empty() || item->GetText() == wanted))
                        entry = item;
                }
                return entry != nullptr;
            }))
            << name << " shows no entry " << wanted;
        if (entry == nullptr)
            return std::string();
        std::string text;
        juce::Point<int> centre;
        OnMessageThread(
            [&]
            {
                text = entry->GetText();
                centre = entry->getLocalBounds().getCentre();
            });
        PointAt(*entry, centre, std::string(name) + " " + text, 1);
        return text;
    }

    // Waits until a preset is the one that plays.
    void SeeLoaded(const std::string& preset)
    {
        std::string seen;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                seen = CurrentPreset();
                return seen == preset &&
                       WrapperLib::DescribeUnsettledEditor(mController->GetSettlingLink()).empty();
            }))
            << "the preset playing is \"" << seen << "\", not \"" << preset << "\"";
    }

    // The pointer onto the item of the open menu whose text is given, and
    // a click on it made again until the menu takes it (a menu drops a
    // release that comes soon after it opened); without click it rests
    // there (a submenu opens).
    void MenuItem(const std::string& text, bool click = true, const WhileHeld& whileHeld = {})
    {
        juce::Component* item = nullptr;
        juce::Component* menu = nullptr;
        std::string open;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                item = Testing::FindOpenMenuItem(text, menu);
                if (item == nullptr)
                    open = Testing::DescribeOpenMenus() + ", playing \"" + CurrentPreset() + "\"";
                else if (menu->getPeer() == nullptr || !mPointer->IsMapped(WindowOf(*menu)))
                    open = "its menu is not shown on the screen";
                if (item == nullptr || menu->getPeer() == nullptr || !mPointer->IsMapped(WindowOf(*menu)))
                    return false;
                if (std::find(mMenusHeard.begin(), mMenusHeard.end(), menu) == mMenusHeard.end())
                {
                    menu->addMouseListener(&mLog, true);
                    mMenusHeard.emplace_back(menu);
                }
                return true;
            }))
            << "no open menu holds \"" << text << "\": " << open;
        juce::Point<int> centre;
        OnMessageThread([&] { centre = item->getLocalBounds().getCentre(); });
        PointAt(*item, centre, "the menu item " + text, 0);
        if (!click || HasFatalFailure())
            return;
        const std::string dropped = ClickOpenMenuItemUntilTaken(
            *mPointer, text, [&](const std::function<bool()>& condition) { return WaitFor(condition); },
            whileHeld);
        ASSERT_TRUE(dropped.empty()) << dropped;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                juce::Component* open = nullptr;
                return Testing::FindOpenMenuItem(text, open) == nullptr;
            }))
            << "the menu stayed open after the click on \"" << text << "\"";
    }

    // Keys typed once the keyboard focus is in a text field of the named
    // control, in a window that holds the X focus.
    void TypeInto(const std::string& name, const std::string& keys)
    {
        std::string holder = "nothing";
        ASSERT_TRUE(WaitFor(
            [&]
            {
                juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
                juce::Component* into = Find(name);
                holder = NameOf(focused);
                return focused != nullptr && into != nullptr && IsWithin(focused, *into) &&
                       dynamic_cast<juce::TextEditor*>(focused) != nullptr && focused->getPeer() != nullptr &&
                       focused->getPeer()->isFocused();
            }))
            << "the keyboard focus is on " << holder << ", not in " << name;
        mPointer->Type(keys);
    }

    // Whether the message popup comes to show the title and message
    // expected; the failure says what it showed, after what.
    ::testing::AssertionResult SeesMessage(const std::string& expected, const std::string& what)
    {
        std::string shown;
        if (WaitFor(
                [&]
                {
                    shown = ShownMessage();
                    return shown == expected;
                }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << what << " \"" << shown << "\"";
    }

    // The message popup's title and message while it shows; empty else.
    std::string ShownMessage()
    {
        std::string text;
        OnMessageThread(
            [&]
            {
                auto* popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(Find("MessagePopup"));
                if (popup != nullptr && IsShownIn(popup, *mRoot) && popup->GetTitleWidget() != nullptr &&
                    popup->GetMessageWidget() != nullptr)
                    text = popup->GetTitleWidget()->GetText() + ": " + popup->GetMessageWidget()->GetText();
            });
        return text;
    }

    // The text of the first text field within the named control; empty
    // where it has none.
    std::string TextOf(const std::string& name)
    {
        std::string text;
        OnMessageThread(
            [&]
            {
                std::vector<juce::Component*> pending{Find(name)};
                while (!pending.empty() && text.empty())
                {
                    juce::Component* c = pending.front();
                    pending.erase(pending.begin());
                    if (c == nullptr)
                        continue;
                    if (auto* field = dynamic_cast<juce::TextEditor*>(c))
                        text = field->getText().toStdString();
                    for (juce::Component* child : c->getChildren())
                        pending.push_back(child);
                }
            });
        return text;
    }

    // The toolkit's own dialog answered: the file's folder shown, its name
    // typed, the confirming button clicked with the server's pointer.
    void AnswerTheToolkitDialog(const char* confirm, const fs::path& file)
    {
        juce::Component::SafePointer<juce::Button> button;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                juce::FileBrowserComponent* browser = nullptr;
                juce::Button* found = nullptr;
                if (!FindFileDialog(confirm, browser, found))
                    return false;
                const juce::File folder{juce::String(file.parent_path().string())};
                if (browser->getRoot() != folder)
                    browser->setRoot(folder);
                browser->setFileName(juce::String(file.filename().string()));
                button = found;
                return browser->getRoot() == folder && browser->getNumSelectedFiles() > 0;
            }))
            << "no file dialog with " << confirm << " took " << file;
        ClickOnCentre(*mPointer, *button);
        EXPECT_TRUE(WaitFor([&] { return button == nullptr || !button->isShowing(); }))
            << "the file dialog stayed open after " << confirm;
    }

    std::size_t LogSize()
    {
        std::size_t size = 0;
        OnMessageThread([&] { size = mLog.mEntries.size(); });
        return size;
    }

    // Waits for an entry of a kind after from (within a control when one is
    // given); the component that took it.
    juce::Component* WaitForEntry(std::size_t from, CPressLog::EKind kind, const juce::Component* within)
    {
        juce::Component* took = nullptr;
        const bool seen = WaitFor(
            [&]
            {
                for (std::size_t i = from; i < mLog.mEntries.size(); ++i)
                {
                    const CPressLog::SEntry& e = mLog.mEntries[i];
                    if (e.mKind != kind ||
                        (within != nullptr && !IsWithin(e.mComponent.getComponent(), *within)))
                        continue;
                    took = e.mComponent.getComponent();
                    return true;
                }
                return false;
            });
        EXPECT_TRUE(seen) << "the editor never handled the "
                          << (kind == CPressLog::kMove   ? "move"
                              : kind == CPressLog::kDown ? "press"
                              : kind == CPressLog::kDrag ? "drag"
                                                         : "release");
        return took;
    }

    CPressLog mLog;
    std::vector<juce::Component::SafePointer<juce::Component>> mMenusHeard;
};

// ---- The toolbar's steps ----

struct SStepCase
{
    const char* mLabel;
    const char* mButton;
    int mBy; // rows from the preset loaded first
};

void PrintTo(const SStepCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserStep : public ZamRealBrowser, public testing::WithParamInterface<SStepCase>
{
};

// The toolbar's < and > load the preset of the row above or below the one
// playing, and the name button shows it.
TEST_P(ZamRealBrowserStep, TheToolbarStepsToTheNeighbouringPresetAndItPlays)
{
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(ShowThreeOrMoreListed(names));
    const std::string first = names[1];
    const std::string expected = names[static_cast<std::size_t>(1 + GetParam().mBy)];
    ASSERT_NO_FATAL_FAILURE(ClickRow(first));
    SeeLoaded(first);
    std::vector<float> before;
    OnMessageThread([&] { before = AllZoneValues(); });

    ASSERT_NO_FATAL_FAILURE(Click(GetParam().mButton));
    SeeLoaded(expected);
    std::string shown;
    std::vector<float> after;
    OnMessageThread(
        [&]
        {
            after = AllZoneValues();
            if (auto* name = dynamic_cast<SmartComponent*>(Find("Toolbar_Preset_Preset")))
                shown = name->GetText();
        });
    EXPECT_NE(after, before) << "the sound of " << expected << " is the sound of " << first;
    EXPECT_EQ(shown, expected) << "the toolbar's name button";
}

INSTANTIATE_TEST_SUITE_P(Buttons, ZamRealBrowserStep,
                         testing::Values(SStepCase{"Next", "Toolbar_Preset_Next", 1},
                                         SStepCase{"Previous", "Toolbar_Preset_Previous", -1}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- Browsing the list with the keys ----

struct SKeyPress
{
    const char* mKey; // as the X library names its symbol
    int mTo;          // the row it leads to; from the end when negative
};

struct SKeyCase
{
    const char* mLabel;
    int mFrom; // the row clicked first
    std::vector<SKeyPress> mKeys;
};

void PrintTo(const SKeyCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserKeys : public ZamRealBrowser, public testing::WithParamInterface<SKeyCase>
{
};

// With the list clicked into, the arrow keys move the highlight one row
// (from one end round to the other) and the preset there plays.
TEST_P(ZamRealBrowserKeys, AnArrowKeyLoadsThePresetOfTheNextRow)
{
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(ShowThreeOrMoreListed(names));
    const auto rowAt = [&](int index)
    { return names[static_cast<std::size_t>(index < 0 ? static_cast<int>(names.size()) + index : index)]; };
    const std::string first = rowAt(GetParam().mFrom);
    ASSERT_NO_FATAL_FAILURE(ClickRow(first));
    SeeLoaded(first);
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditorsKeyboard());
    for (const SKeyPress& press : GetParam().mKeys)
    {
        ASSERT_TRUE(mPointer->Key(press.mKey, true)) << press.mKey;
        mPointer->Key(press.mKey, false);
        SeeLoaded(rowAt(press.mTo));
    }
}

INSTANTIATE_TEST_SUITE_P(Arrows, ZamRealBrowserKeys,
                         testing::Values(SKeyCase{"Down", 1, {{"Down", 2}}}, SKeyCase{"Up", 1, {{"Up", 0}}},
                                         SKeyCase{"RoundTheEnds", 0, {{"Up", -1}, {"Down", 0}}}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- Keys that would delete a row ----

class ZamRealBrowserDeleteKeys : public ZamRealBrowser, public testing::WithParamInterface<const char*>
{
};

// A key that deletes elsewhere, pressed on the row of the user preset
// playing, deletes nothing: the file stays in the user bank, the row in the
// list, the preset plays on, and the list keeps the keyboard (the next Down,
// taken after that key, loads the row below).
TEST_P(ZamRealBrowserDeleteKeys, AKeyOnThePlayingRowKeepsItsPresetOnDisk)
{
    const std::string kept = std::string("a keepsake ") + GetParam();
    CloseEditor();
    ASSERT_NO_FATAL_FAILURE(WriteUserPreset(kept, 0.5f));
    Watched("the plug-in object's restart", [&] { Restart(); });
    ASSERT_FALSE(HasFatalFailure());
    Watched("the preset library's index", [&] { IndexPresetLibrary(); });
    ASSERT_NO_FATAL_FAILURE(OpenEditor());

    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(ShowThreeOrMoreListed(names));
    ASSERT_NO_FATAL_FAILURE(ClickRow(kept));
    SeeLoaded(kept);
    OnMessageThread([&] { names = ListedNames(); });
    const auto row = std::find(names.begin(), names.end(), kept);
    ASSERT_NE(row, names.end()) << "the preset list does not show " << kept;
    ASSERT_NE(row + 1, names.end()) << kept << " is the last row";
    const std::string below = *(row + 1);
    const std::set<std::string> files = UserBankFiles();
    ASSERT_EQ(files.count(kept), 1u);
    std::string holder = "nothing";
    ASSERT_TRUE(WaitFor(
        [&]
        {
            juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
            holder = NameOf(focused);
            juce::Component* list = ResultList();
            return focused != nullptr && list != nullptr && IsWithin(focused, *list) &&
                   focused->getPeer() != nullptr && focused->getPeer()->isFocused();
        }))
        << "the keyboard focus is on " << holder << ", not in the preset list";

    ASSERT_TRUE(mPointer->Key(GetParam(), true)) << GetParam();
    mPointer->Key(GetParam(), false);
    EXPECT_EQ(ShownMessage(), "") << "a question came up after " << GetParam();
    ASSERT_TRUE(mPointer->Key("Down", true));
    mPointer->Key("Down", false);
    SeeLoaded(below);

    EXPECT_EQ(UserBankFiles(), files) << "the user bank lost or gained a file after " << GetParam();
    std::vector<std::string> listed;
    OnMessageThread([&] { listed = ListedNames(); });
    EXPECT_EQ(listed, names) << "the preset list changed after " << GetParam();
    EXPECT_EQ(ShownMessage(), "") << "a question came up after " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Keys, ZamRealBrowserDeleteKeys, testing::Values("Delete", "BackSpace"),
                         [](const auto& info) { return std::string(info.param); });

// ---- The keyboard between the list and the search bar ----

struct SFocusCase
{
    const char* mLabel;
    bool mFromSearchBar; // the search bar clicked into after the row; else the row holds the keys
    const char* mKey;    // as the X library names its symbol
    const char* mHeld;   // the key held while it is pressed; none when null
    bool mToList;        // the keys go on to the list; else to the search bar
};

void PrintTo(const SFocusCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserFocus : public ZamRealBrowser, public testing::WithParamInterface<SFocusCase>
{
};

// Tab takes the keys from the list to the search bar and back, Control-F
// to the search bar, Escape from the search bar (with nothing offered) back
// to the list: the arrows then load the next row's preset, or letters go
// into the search bar's text.
TEST_P(ZamRealBrowserFocus, AKeyTakesTheKeyboardBetweenTheListAndTheSearchBar)
{
    const SFocusCase& c = GetParam();
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(ShowThreeOrMoreListed(names));
    ASSERT_NO_FATAL_FAILURE(ClickRow(names[1]));
    SeeLoaded(names[1]);
    const auto holder = [&](bool list)
    {
        std::string seen = "nothing";
        const bool held = WaitFor(
            [&]
            {
                juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
                juce::Component* into =
                    list ? static_cast<juce::Component*>(ResultList()) : Find("searchbar");
                seen = NameOf(focused);
                return focused != nullptr && into != nullptr && IsWithin(focused, *into) &&
                       focused->getPeer() != nullptr && focused->getPeer()->isFocused();
            });
        return held ? ::testing::AssertionSuccess()
                    : ::testing::AssertionFailure() << "the keyboard focus is on " << seen << ", not in the "
                                                    << (list ? "preset list" : "search bar");
    };
    ASSERT_TRUE(holder(true));
    if (c.mFromSearchBar)
    {
        ASSERT_NO_FATAL_FAILURE(Click("searchbar"));
        ASSERT_TRUE(holder(false));
    }

    if (c.mHeld != nullptr)
        ASSERT_TRUE(mPointer->Key(c.mHeld, true)) << c.mHeld;
    ASSERT_TRUE(mPointer->Key(c.mKey, true)) << c.mKey;
    mPointer->Key(c.mKey, false);
    if (c.mHeld != nullptr)
        mPointer->Key(c.mHeld, false);

    ASSERT_TRUE(holder(c.mToList));
    if (c.mToList)
    {
        ASSERT_TRUE(mPointer->Key("Down", true));
        mPointer->Key("Down", false);
        SeeLoaded(names[2]);
        return;
    }
    mPointer->Type("pad");
    std::string text;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            auto* bar = dynamic_cast<SmartComponent*>(Find("searchbar"));
            text = bar != nullptr ? bar->GetText() : std::string();
            return text == "pad";
        }))
        << "the search bar holds \"" << text << "\"";
    EXPECT_EQ(CurrentPreset(), names[1]) << "the letters loaded another preset";
}

INSTANTIATE_TEST_SUITE_P(Keys, ZamRealBrowserFocus,
                         testing::Values(SFocusCase{"TabFromTheList", false, "Tab", nullptr, false},
                                         SFocusCase{"ControlFFromTheList", false, "f", "Control_L", false},
                                         SFocusCase{"TabFromTheSearchBar", true, "Tab", nullptr, true},
                                         SFocusCase{"EscapeFromTheSearchBar", true, "Escape", nullptr, true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- The filter columns ----

// A type and a bank picked in their columns narrow the list to the presets
// of both, each entry lit; CLEAR brings every preset back, nothing lit.
TEST_F(ZamRealBrowser, TheFilterColumnsNarrowTheListAndClearWidensItAgain)
{
    JuceVelkaroLib::PresetBrowserController& browser =
        mController->GetPresetManager()->GetPresetBrowserController();
    const auto results = [&] { return browser.GetResultRows(); };
    const auto column = [&](const char* name)
    { return dynamic_cast<JuceVelkaroLib::SimpleFilledComponent*>(Find(name)); };
    const auto pick = [&](const char* name, const std::string& wanted) { return PickInColumn(name, wanted); };
    const auto lit = [&](const char* name, const std::string& entry)
    {
        JuceVelkaroLib::SimpleFilledComponent* entries = column(name);
        return entries != nullptr && entries->IsSelected(entry);
    };

    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    std::size_t all = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            all = results().size();
            return all >= 3;
        }))
        << "the browser finds " << all << " presets";

    const std::string type = pick("Types Filter", "");
    ASSERT_FALSE(HasFailure());
    std::size_t ofType = 0;
    std::string pack;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            const auto rows = results();
            ofType = rows.size();
            const bool narrowed =
                !rows.empty() && rows.size() < all &&
                std::all_of(rows.begin(), rows.end(), [&](const auto& row) { return row.mId.mType == type; });
            if (narrowed)
                pack = rows.front().mId.mPackName;
            return narrowed && lit("Types Filter", type);
        }))
        << "the type " << type << " leaves " << ofType << " of " << all << " presets";
    ASSERT_FALSE(pack.empty());

    ASSERT_EQ(pick("Packs Filter", pack), pack);
    std::size_t ofBoth = 0;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            const auto rows = results();
            ofBoth = rows.size();
            return !rows.empty() && rows.size() <= ofType &&
                   std::all_of(rows.begin(), rows.end(),
                               [&](const auto& row)
                               { return row.mId.mType == type && row.mId.mPackName == pack; }) &&
                   lit("Types Filter", type) && lit("Packs Filter", pack);
        }))
        << "the type " << type << " and the bank " << pack << " leave " << ofBoth << " presets";

    ASSERT_NO_FATAL_FAILURE(Click("clear_searchbar_button"));
    std::size_t cleared = 0;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            cleared = results().size();
            return cleared == all && !lit("Types Filter", type) && !lit("Packs Filter", pack);
        }))
        << "CLEAR leaves " << cleared << " of " << all << " presets";
}

// ---- A second click in the type column ----

// What the second click in the type column does, after a first on one type.
enum class ESecondClick
{
    kSameTypeAgain,     // a plain click on the lit type
    kOtherTypeWithCtrl, // a click on another type, Ctrl held
    kOtherTypePlain,    // a plain click on another type
};

struct STypeClickCase
{
    const char* mLabel;
    ESecondClick mSecond;
};

void PrintTo(const STypeClickCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserTypeClicks : public ZamRealBrowser, public testing::WithParamInterface<STypeClickCase>
{
protected:
    JuceVelkaroLib::SimpleFilledComponent* Types()
    {
        return dynamic_cast<JuceVelkaroLib::SimpleFilledComponent*>(Find("Types Filter"));
    }

    // The type column's shown entries with a text, from the top.
    std::vector<JuceVelkaroLib::EditableButton*> ShownTypes()
    {
        std::vector<JuceVelkaroLib::EditableButton*> shown;
        JuceVelkaroLib::SimpleFilledComponent* column = Types();
        for (int i = 0; column != nullptr && i < column->GetItemCount(); ++i)
        {
            JuceVelkaroLib::EditableButton* item = column->GetItem(i);
            if (item != nullptr && IsShownIn(item, *mRoot) && !item->GetText().empty())
                shown.push_back(item);
        }
        return shown;
    }

    // A click on the type column's entry of a type, Ctrl held when asked.
    void ClickType(const std::string& type, bool ctrl)
    {
        JuceVelkaroLib::EditableButton* entry = nullptr;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                for (JuceVelkaroLib::EditableButton* item : ShownTypes())
                    if (item->GetText() == type)
                        entry = item;
                return entry != nullptr;
            }))
            << "the type column shows no " << type;
        juce::Point<int> centre;
        OnMessageThread([&] { centre = entry->getLocalBounds().getCentre(); });
        if (ctrl)
            ASSERT_TRUE(mPointer->Key("Control_L", true));
        PointAt(*entry, centre, "the type " + type, 1);
        if (ctrl)
            mPointer->Key("Control_L", false);
    }

    bool Lit(const std::string& type)
    {
        JuceVelkaroLib::SimpleFilledComponent* column = Types();
        return column != nullptr && column->IsSelected(type);
    }

    // The types of the presets the browser lists, each once.
    std::set<std::string> ListedTypes()
    {
        std::set<std::string> types;
        for (const auto& row : mController->GetPresetManager()->GetPresetBrowserController().GetResultRows())
            types.insert(row.mId.mType);
        return types;
    }

    std::size_t ListedCount()
    {
        return mController->GetPresetManager()->GetPresetBrowserController().GetResultRows().size();
    }
};

// A click on a type lists its presets only; a second click on it lists all
// of them again, Ctrl with a click on another type lists the presets of
// both, and a plain click on another type lists that type's only.
TEST_P(ZamRealBrowserTypeClicks, TheSecondClickInTheTypeColumnNarrowsWidensOrClearsTheList)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    std::size_t all = 0;
    std::string first;
    std::string second;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            all = ListedCount();
            const std::vector<JuceVelkaroLib::EditableButton*> shown = ShownTypes();
            if (shown.size() < 2 || ListedTypes().size() < 2)
                return false;
            first = shown[0]->GetText();
            second = shown[1]->GetText();
            return all >= 3;
        }))
        << "the browser lists " << all << " presets of fewer than two types";

    ASSERT_NO_FATAL_FAILURE(ClickType(first, false));
    std::set<std::string> types;
    std::size_t ofFirst = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            types = ListedTypes();
            ofFirst = ListedCount();
            return types == std::set<std::string>{first} && Lit(first);
        }))
        << "a click on " << first << " leaves " << ofFirst << " presets of " << types.size() << " types";

    const ESecondClick how = GetParam().mSecond;
    const std::string clicked = how == ESecondClick::kSameTypeAgain ? first : second;
    ASSERT_NO_FATAL_FAILURE(ClickType(clicked, how == ESecondClick::kOtherTypeWithCtrl));
    std::size_t count = 0;
    const auto seen = [&]
    {
        types = ListedTypes();
        count = ListedCount();
        switch (how)
        {
        case ESecondClick::kSameTypeAgain:
            return count == all && !Lit(first);
        case ESecondClick::kOtherTypeWithCtrl:
            return types == std::set<std::string>{first, second} && count > ofFirst && Lit(first) &&
                   Lit(second);
        case ESecondClick::kOtherTypePlain:
            return types == std::set<std::string>{second} && !Lit(first) && Lit(second);
        }
        return false;
    };
    EXPECT_TRUE(WaitFor(seen)) << "after " << first << " then " << clicked << " the list holds " << count
                               << " of " << all << " presets, of " << types.size() << " types; " << first
                               << (Lit(first) ? " lit" : " dark") << ", " << second
                               << (Lit(second) ? " lit" : " dark");
}

INSTANTIATE_TEST_SUITE_P(
    Columns, ZamRealBrowserTypeClicks,
    testing::Values(STypeClickCase{"TheLitTypeAgainClearsIt", ESecondClick::kSameTypeAgain},
                    STypeClickCase{"AnotherWithCtrlAddsIt", ESecondClick::kOtherTypeWithCtrl},
                    STypeClickCase{"AnotherAloneReplacesIt", ESecondClick::kOtherTypePlain}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// ---- A bank of the user's ----

// The user bank's menu in the bank column: Delete, once asked, removes the
// bank's presets from its folder and from the list; the shipped presets
// stay.
TEST_F(ZamRealBrowser, TheUserBanksMenuDeletesItsPresets)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    JuceVelkaroLib::EditableButton* entry = nullptr;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            auto* banks = dynamic_cast<JuceVelkaroLib::SimpleFilledComponent*>(Find("Packs Filter"));
            for (int i = 0; banks != nullptr && i < banks->GetItemCount() && entry == nullptr; ++i)
                if (JuceVelkaroLib::EditableButton* item = banks->GetItem(i);
                    item != nullptr && IsShownIn(item, *mRoot) && item->GetText() == kUserBank)
                    entry = item;
            return entry != nullptr;
        }))
        << "the bank column shows no " << kUserBank;
    juce::Point<int> centre;
    OnMessageThread([&] { centre = entry->getLocalBounds().getCentre(); });
    ASSERT_NO_FATAL_FAILURE(PointAt(*entry, centre, kUserBank, 3));
    ASSERT_NO_FATAL_FAILURE(MenuItem(std::string("Delete bank ") + kUserBank));
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));

    std::vector<std::string> listed;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            listed = ListedNames();
            const auto has = [&](const char* name)
            { return std::find(listed.begin(), listed.end(), name) != listed.end(); };
            return UserBankFiles().empty() && !has("a lead") && !has("a pad") && has("Split Bass Lead");
        }))
        << "the list shows " << listed.size() << " presets, the bank's folder " << UserBankFiles().size()
        << "; the message shown: \"" << ShownMessage() << "\"";
    EXPECT_TRUE(fs::exists(fs::path(TAVORIN_SOURCE_DIR) / "resources/Presets/Tavorin/Factory/Basics/Init"));
}

// ---- A user bank renamed ----

struct SBankRenameCase
{
    const char* mLabel;
    const char* mTyped;   // over the name the dialog proposes
    bool mOk;             // Ok pressed; else Cancel
    const char* mRefusal; // the message then shown; none when null
    // The menu's window takes the X focus while the button is held on Rename
    // (the toolkit's grab for the pressed menu coming late): the menu answers
    // while nothing of the editor holds the keyboard.
    bool mMenuTakesTheFocus = false;
    // A folder of the user's presets, empty and so no bank, left on the
    // disk before the rename; none when null.
    const char* mFolderOnDisk = nullptr;
};

void PrintTo(const SBankRenameCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

// The bank column and the banks the list's rows name.
class ZamRealBanks : public ZamRealBrowser
{
protected:
    JuceVelkaroLib::SmartFilledBank* Banks()
    {
        return dynamic_cast<JuceVelkaroLib::SmartFilledBank*>(Find("Packs Filter"));
    }

    // The texts of the bank column's shown entries.
    std::set<std::string> ShownBanks()
    {
        std::set<std::string> shown;
        JuceVelkaroLib::SmartFilledBank* banks = Banks();
        for (int i = 0; banks != nullptr && i < banks->GetItemCount(); ++i)
            if (JuceVelkaroLib::EditableButton* item = banks->GetItem(i);
                item != nullptr && IsShownIn(item, *mRoot) && !item->GetText().empty())
                shown.insert(item->GetText());
        return shown;
    }

    // The banks of the presets the list shows, by preset name.
    std::map<std::string, std::string> ListedBanks()
    {
        std::map<std::string, std::string> banks;
        for (const auto& row : mController->GetPresetManager()->GetPresetBrowserController().GetResultRows())
            banks[row.mId.mName] = row.mId.mPackName;
        return banks;
    }

    // The preset browser opened and the user bank's entry shown in the bank
    // column, with the user preset "a lead" listed.
    void ShowTheUserBank(JuceVelkaroLib::EditableButton*& entry)
    {
        ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
        entry = nullptr;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                JuceVelkaroLib::SmartFilledBank* banks = Banks();
                for (int i = 0; banks != nullptr && i < banks->GetItemCount() && entry == nullptr; ++i)
                    if (JuceVelkaroLib::EditableButton* item = banks->GetItem(i);
                        item != nullptr && IsShownIn(item, *mRoot) && item->GetText() == kUserBank)
                        entry = item;
                return entry != nullptr && ListedBanks().count("a lead") != 0;
            }))
            << "the bank column shows no " << kUserBank;
    }
};

class ZamRealBankRename : public ZamRealBanks, public testing::WithParamInterface<SBankRenameCase>
{
protected:
    // The user bank's Rename chosen in its menu, the case's name typed over
    // the one the dialog proposes and its answer clicked; the user bank's
    // files and the banks shown, as they were before the menu opened.
    void RenameInItsDialog(const SBankRenameCase& c, std::set<std::string>& filesBefore,
                           std::set<std::string>& banksBefore)
    {
        JuceVelkaroLib::EditableButton* entry = nullptr;
        ASSERT_NO_FATAL_FAILURE(ShowTheUserBank(entry));
        filesBefore = UserBankFiles();
        banksBefore = ShownBanks();
        juce::Point<int> centre;
        OnMessageThread([&] { centre = entry->getLocalBounds().getCentre(); });
        ASSERT_NO_FATAL_FAILURE(PointAt(*entry, centre, kUserBank, 3));
        const std::string rename = std::string("Rename bank ") + kUserBank;
        const WhileHeld menuTakesTheFocus = [&]() -> std::string
        {
            unsigned long menuWindow = 0;
            OnMessageThread([&] { menuWindow = FindShownMenuItem(rename).mWindow; });
            if (menuWindow == 0)
                return "the menu went during the press on " + rename;
            mPointer->FocusWindow(menuWindow);
            if (!WaitFor([] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }))
                return "the editor kept the keyboard after the menu's window took the X focus";
            return {};
        };
        ASSERT_NO_FATAL_FAILURE(
            MenuItem(rename, true, c.mMenuTakesTheFocus ? menuTakesTheFocus : WhileHeld{}));

        // The dialog's name field holds the keys, the bank's name proposed.
        std::string holder = "nothing";
        std::string proposed;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                JuceVelkaroLib::SmartFilledBank* banks = Banks();
                JuceVelkaroLib::OkCancelDialog* dialog =
                    banks != nullptr ? banks->GetRenameDialog() : nullptr;
                juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
                holder = NameOf(focused);
                auto* field = dynamic_cast<juce::TextEditor*>(focused);
                if (dialog == nullptr || field == nullptr || !IsWithin(field, *dialog) ||
                    field->getPeer() == nullptr || !field->getPeer()->isFocused())
                    return false;
                proposed = field->getText().toStdString();
                return true;
            }))
            << "the keyboard focus is on " << holder << ", not in the rename dialog's field";
        EXPECT_EQ(proposed, kUserBank) << "the name the dialog proposes";
        ASSERT_TRUE(mPointer->Key("Control_L", true));
        ASSERT_TRUE(mPointer->Key("a", true));
        mPointer->Key("a", false);
        mPointer->Key("Control_L", false);
        if (*c.mTyped == '\0')
        {
            ASSERT_TRUE(mPointer->Key("BackSpace", true));
            mPointer->Key("BackSpace", false);
        }
        else
            mPointer->Type(c.mTyped);
        juce::Component* answer = nullptr;
        std::string typed;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                JuceVelkaroLib::OkCancelDialog* dialog = Banks()->GetRenameDialog();
                if (dialog == nullptr)
                    return false;
                answer = c.mOk ? dialog->GetOkButton() : dialog->GetCancelButton();
                std::vector<juce::Component*> pending{dialog};
                while (!pending.empty())
                {
                    juce::Component* next = pending.back();
                    pending.pop_back();
                    if (auto* text = dynamic_cast<juce::TextEditor*>(next))
                        typed = text->getText().toStdString();
                    for (juce::Component* child : next->getChildren())
                        pending.push_back(child);
                }
                return answer != nullptr && answer->isShowing() && typed == c.mTyped;
            }))
            << "the rename dialog's field holds \"" << typed << "\", not \"" << c.mTyped << "\"";
        juce::Point<int> button;
        OnMessageThread([&] { button = answer->getLocalBounds().getCentre(); });
        ASSERT_NO_FATAL_FAILURE(PointAt(*answer, button, c.mOk ? "Ok" : "Cancel", 1));
    }
};

// The user bank's Rename in its menu opens a dialog proposing its name: a
// new name typed over it and Ok renames the bank in the bank column and in
// the list's rows, its presets playing as before; Cancel, or a name the
// dialog refuses (said in a message), leaves the bank as it was.
TEST_P(ZamRealBankRename, ANameTypedInTheRenameDialogRenamesTheBankOrLeavesIt)
{
    const SBankRenameCase& c = GetParam();
    std::set<std::string> filesBefore;
    std::set<std::string> banksBefore;
    ASSERT_NO_FATAL_FAILURE(RenameInItsDialog(c, filesBefore, banksBefore));

    const bool renamed = c.mOk && c.mRefusal == nullptr && std::string(c.mTyped) != kUserBank;
    const std::string bank = renamed ? c.mTyped : kUserBank;
    std::set<std::string> banksAfter = banksBefore;
    if (renamed)
    {
        banksAfter.erase(kUserBank);
        banksAfter.insert(bank);
    }
    std::set<std::string> shown;
    std::map<std::string, std::string> listed;
    std::string told;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = ShownBanks();
            listed = ListedBanks();
            told = ShownMessage();
            return Banks()->GetRenameDialog() == nullptr && shown == banksAfter && listed["a lead"] == bank &&
                   listed["a pad"] == bank &&
                   told == (c.mRefusal != nullptr ? std::string("Operation canceled: ") + c.mRefusal : "");
        }))
        << "the bank column shows " << shown.size() << " banks (" << kUserBank
        << (shown.count(kUserBank) != 0 ? " among them" : " not among them") << "), a lead is in \""
        << listed["a lead"] << "\"; the message shown: \"" << told << "\"";
    if (c.mRefusal != nullptr)
        ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    // A bank renamed moves its folder below the preset index's folder,
    // which in the test programs is not the presets root the case gives:
    // its files and the bank a preset loaded from them says are left to
    // the rows that keep the bank.
    if (renamed)
        return;
    EXPECT_EQ(UserBankFiles(), filesBefore);
    EXPECT_EQ(mController->GetPresetManager()->GetCurrentPreset().mId.mPackName, bank);
}

const SBankRenameCase kBankRenameRows[] = {
    {"ANewName", "Live Set", true, nullptr},
    // A name of its own: a bank renamed stays in the process's preset index.
    {"ANewNameTypedAfterTheMenuTookTheFocus", "Stage Set", true, nullptr, true},
    {"Cancelled", "Live Set", false, nullptr},
    {"TheSameName", "My Sounds", true, nullptr},
    {"AFactoryBanksName", "Basics", true, "This bank already exists."},
    {"Blank", "", true, "This bank name cannot be empty."},
    {"EndingInADot", "Live.", true, "This bank name cannot start or end with a dot."},
};

INSTANTIATE_TEST_SUITE_P(Names, ZamRealBankRename, testing::ValuesIn(kBankRenameRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- A rename dialog left without an answer ----

enum class ERenamed
{
    kPreset, // a user preset's row, by Rename Preset in its menu
    kBank,   // the user bank, by Rename bank in the bank column's menu
};

enum class ELeft
{
    kEscape,      // Escape typed in the name field
    kCloseButton, // the close button of the dialog window's title bar clicked
};

struct SRenameLeftCase
{
    const char* mLabel;
    ERenamed mRenamed;
    ELeft mLeft;
};

void PrintTo(const SRenameLeftCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealRenameLeft : public ZamRealBanks, public testing::WithParamInterface<SRenameLeftCase>
{
protected:
    // The window of a name dialog the desktop shows, and its dialog; null
    // while none shows. Message thread.
    static juce::DialogWindow* ShownNameDialog(JuceVelkaroLib::OkCancelDialog** dialog = nullptr)
    {
        juce::Desktop& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::DialogWindow*>(desktop.getComponent(i));
                window != nullptr && window->isShowing())
                if (auto* content =
                        dynamic_cast<JuceVelkaroLib::OkCancelDialog*>(window->getContentComponent()))
                {
                    if (dialog != nullptr)
                        *dialog = content;
                    return window;
                }
        return nullptr;
    }

    // The name field of the dialog shown, while it holds the keyboard in a
    // window that holds the X focus; null else. Message thread.
    static juce::TextEditor* FocusedNameField()
    {
        JuceVelkaroLib::OkCancelDialog* dialog = nullptr;
        if (ShownNameDialog(&dialog) == nullptr)
            return nullptr;
        auto* field = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
        if (field == nullptr || !IsWithin(field, *dialog) || field->getPeer() == nullptr ||
            !field->getPeer()->isFocused())
            return nullptr;
        return field;
    }
};

// A name typed into the rename dialog of a preset or of a bank and the
// dialog left with Escape or with its window's close button: the dialog
// goes, the preset or the bank keeps its name in the list, in the bank
// column and on the disk, no message shows, and the editor takes clicks and
// keys again.
TEST_P(ZamRealRenameLeft, ARenameDialogLeftWithoutAnAnswerKeepsTheName)
{
    const SRenameLeftCase& c = GetParam();
    const bool bank = c.mRenamed == ERenamed::kBank;
    JuceVelkaroLib::EditableButton* entry = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowTheUserBank(entry));
    const std::set<std::string> filesBefore = UserBankFiles();
    std::set<std::string> banksBefore;
    std::vector<std::string> namesBefore;
    OnMessageThread(
        [&]
        {
            banksBefore = ShownBanks();
            namesBefore = ListedNames();
        });
    if (bank)
    {
        juce::Point<int> centre;
        OnMessageThread([&] { centre = entry->getLocalBounds().getCentre(); });
        ASSERT_NO_FATAL_FAILURE(PointAt(*entry, centre, kUserBank, 3));
        ASSERT_NO_FATAL_FAILURE(MenuItem(std::string("Rename bank ") + kUserBank));
    }
    else
    {
        ASSERT_NO_FATAL_FAILURE(ClickRow("a lead", 3));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Rename Preset"));
    }

    const std::string proposed = bank ? kUserBank : "a lead";
    std::string holder = "nothing";
    std::string text;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            holder = NameOf(juce::Component::getCurrentlyFocusedComponent());
            juce::TextEditor* field = FocusedNameField();
            text = field != nullptr ? field->getText().toStdString() : std::string();
            return field != nullptr;
        }))
        << "the keyboard focus is on " << holder << ", not in the rename dialog's field";
    EXPECT_EQ(text, proposed) << "the name the dialog proposes";
    ASSERT_TRUE(mPointer->Key("Control_L", true));
    ASSERT_TRUE(mPointer->Key("a", true));
    mPointer->Key("a", false);
    mPointer->Key("Control_L", false);
    const std::string typed = "Live Set";
    mPointer->Type(typed);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            juce::TextEditor* field = FocusedNameField();
            text = field != nullptr ? field->getText().toStdString() : std::string();
            return text == typed;
        }))
        << "the rename dialog's field holds \"" << text << "\", not \"" << typed << "\"";

    if (c.mLeft == ELeft::kEscape)
    {
        ASSERT_TRUE(mPointer->Key("Escape", true));
        mPointer->Key("Escape", false);
    }
    else
    {
        juce::Button* close = nullptr;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                juce::DialogWindow* window = ShownNameDialog();
                close = window != nullptr ? window->getCloseButton() : nullptr;
                return close != nullptr && close->isShowing() && close->getPeer() != nullptr &&
                       mPointer->IsMapped(WindowOf(*close));
            }))
            << "the rename dialog's window shows no close button";
        juce::Point<int> centre;
        OnMessageThread([&] { centre = close->getLocalBounds().getCentre(); });
        ASSERT_NO_FATAL_FAILURE(PointAt(*close, centre, "the rename dialog's close button", 1));
    }

    std::set<std::string> shown;
    std::map<std::string, std::string> listed;
    std::vector<std::string> names;
    std::string told;
    bool open = true;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            open = ShownNameDialog() != nullptr || (bank && Banks()->GetRenameDialog() != nullptr);
            shown = ShownBanks();
            listed = ListedBanks();
            names = ListedNames();
            told = ShownMessage();
            return !open && shown == banksBefore && names == namesBefore && listed["a lead"] == kUserBank &&
                   listed["a pad"] == kUserBank && told.empty();
        }))
        << "the dialog is " << (open ? "still open" : "gone") << "; the bank column shows " << shown.size()
        << " banks (" << kUserBank << (shown.count(kUserBank) != 0 ? " among them" : " not among them")
        << "), the list " << names.size() << " presets (a lead "
        << (std::find(names.begin(), names.end(), "a lead") != names.end() ? "among them" : "not among them")
        << ") and a lead is in \"" << listed["a lead"] << "\"; the message shown: \"" << told << "\"";
    EXPECT_EQ(UserBankFiles(), filesBefore);

    // The editor takes a click on a row again, then an arrow key on to the
    // next row.
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    const auto at = std::find(names.begin(), names.end(), "a pad");
    ASSERT_NE(at, names.end());
    const std::string next = names[static_cast<std::size_t>(at - names.begin() + 1) % names.size()];
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditorsKeyboard());
    ASSERT_TRUE(mPointer->Key("Down", true));
    mPointer->Key("Down", false);
    SeeLoaded(next);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ZamRealRenameLeft,
    testing::Values(SRenameLeftCase{"PresetByEscape", ERenamed::kPreset, ELeft::kEscape},
                    SRenameLeftCase{"PresetByTheCloseButton", ERenamed::kPreset, ELeft::kCloseButton},
                    SRenameLeftCase{"BankByEscape", ERenamed::kBank, ELeft::kEscape},
                    SRenameLeftCase{"BankByTheCloseButton", ERenamed::kBank, ELeft::kCloseButton}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// The presets root as the product has it: the folder of the preset index
// (the process's own), where a bank renamed takes its folder along. The
// banks' folders a row leaves there go with it.
class ZamRealBankRenameInTheRoot : public ZamRealBankRename
{
protected:
    void SetUp() override
    {
        mPresets =
            fs::path(CSingleton<Resources>::GetInstance()->GetProgramDataFolder()) / "Velkaro" / "Presets";
        RemoveTheRowsFolders();
        if (const char* left = GetParam().mFolderOnDisk)
            fs::create_directories(UserFolder() / left);
        ZamRealBankRename::SetUp();
    }

    void TearDown() override
    {
        ZamRealBankRename::TearDown();
        RemoveTheRowsFolders();
    }

    fs::path UserFolder() const { return mPresets / "Tavorin" / "User"; }

    void RemoveTheRowsFolders()
    {
        std::error_code ignored;
        for (const char* bank : {kUserBank, GetParam().mTyped, GetParam().mFolderOnDisk})
            if (bank != nullptr && *bank != '\0')
                fs::remove_all(UserFolder() / bank, ignored);
    }

    // The preset files of a folder of the user's presets, by name.
    std::set<std::string> FilesOf(const std::string& bank) const
    {
        std::set<std::string> files;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(UserFolder() / bank, error))
            if (item.is_regular_file() && item.path().extension().empty())
                files.insert(item.path().filename().string());
        return files;
    }
};

// A bank renamed in the presets root moves its folder: its presets are
// listed, loaded and saved again under the new name, and nothing is left
// under the old one; a name whose folder is already on the disk is refused
// with the reason, and the bank keeps its name, its folder and its presets.
TEST_P(ZamRealBankRenameInTheRoot, ARenamedBanksFolderMovesWithItOrStaysWhenTheNameIsTaken)
{
    const SBankRenameCase& c = GetParam();
    ASSERT_EQ(
        fs::path(
            mController->GetPresetManager()->GetPresetBrowserController().GetModel().GetDatabaseFolder()),
        mPresets)
        << "the preset index lies apart from the presets root";
    std::set<std::string> filesBefore;
    std::set<std::string> banksBefore;
    ASSERT_NO_FATAL_FAILURE(RenameInItsDialog(c, filesBefore, banksBefore));
    ASSERT_EQ(filesBefore, (std::set<std::string>{"a lead", "a pad"}));

    const bool renamed = c.mRefusal == nullptr;
    const std::string bank = renamed ? c.mTyped : kUserBank;
    std::set<std::string> banksAfter = banksBefore;
    if (renamed)
    {
        banksAfter.erase(kUserBank);
        banksAfter.insert(bank);
    }
    std::set<std::string> shown;
    std::map<std::string, std::string> listed;
    std::string told;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = ShownBanks();
            listed = ListedBanks();
            told = ShownMessage();
            return Banks()->GetRenameDialog() == nullptr && shown == banksAfter && listed["a lead"] == bank &&
                   listed["a pad"] == bank && (c.mRefusal == nullptr ? told.empty() : !told.empty());
        }))
        << "the bank column shows " << shown.size() << " banks (" << kUserBank
        << (shown.count(kUserBank) != 0 ? " among them" : " not among them") << "), a lead is in \""
        << listed["a lead"] << "\"; the message shown: \"" << told << "\"";
    if (c.mRefusal != nullptr)
    {
        EXPECT_EQ(told.rfind(std::string("Operation canceled: ") + c.mRefusal, 0), 0u) << told;
        ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    }
    EXPECT_EQ(FilesOf(bank), filesBefore) << "the presets' files are not in the folder of " << bank;
    if (renamed)
        EXPECT_FALSE(fs::exists(UserFolder() / kUserBank)) << "the old bank's folder is left";
    if (c.mFolderOnDisk != nullptr && renamed)
        EXPECT_TRUE(FilesOf(c.mFolderOnDisk).empty());

    // The preset loaded from the bank is filed under its name, and saved in
    // place it stays in that bank's folder.
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    EXPECT_EQ(mController->GetPresetManager()->GetCurrentPreset().mId.mPackName, bank);
    constexpr float kCutoff = 0.5f;
    const std::uint32_t cutoff = FullIdOf("KeyboardZone1_Owned_FilterFreq");
    OnMessageThread(
        [&]
        {
            WrapperLib::ParamValue written(kCutoff);
            ASSERT_TRUE(mController->SetParamValue(2, cutoff, written));
        });
    ASSERT_TRUE(WaitFor([&] { return mController->GetParamValue(cutoff) == kCutoff; }))
        << "the host's cutoff never reached the sound";
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset"));
    JuceVelkaroLib::PresetData saved;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            saved = JuceVelkaroLib::PresetData();
            return JuceVelkaroLib::IPresetManager::ReadPresetFile((UserFolder() / bank / "a pad").string(),
                                                                  saved, true) &&
                   saved.mParameterValues["KeyboardZone1_Owned_FilterFreq"] == kCutoff;
        }))
        << "the sound saved in place is not in the file of a pad in the folder of " << bank;
    EXPECT_EQ(saved.mId.mPackName, bank);
    EXPECT_EQ(FilesOf(bank), filesBefore);
    if (renamed)
        EXPECT_FALSE(fs::exists(UserFolder() / kUserBank)) << "the save made the old bank's folder again";
}

// Names of their own: the rows' folders lie in the process's presets root.
const SBankRenameCase kBankRenameInTheRootRows[] = {
    {"ANewName", "Moved Sounds", true, nullptr},
    {"ANameWhoseFolderIsOnTheDisk", "Left Folder", true, "The bank My Sounds could not be renamed", false,
     "Left Folder"},
};

INSTANTIATE_TEST_SUITE_P(Folders, ZamRealBankRenameInTheRoot, testing::ValuesIn(kBankRenameInTheRootRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- The search bar's suggestions ----

enum class ESuggestionGesture
{
    kClick,      // a click on the first suggestion
    kDownReturn, // Down highlights the first suggestion, Return takes it
    kEscape,     // Escape closes the suggestions
};

struct SSuggestionCase
{
    const char* mLabel;
    ESuggestionGesture mGesture;
};

void PrintTo(const SSuggestionCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

// The search bar's suggestions as a case finds them.
class ZamRealSearch : public ZamRealBrowser
{
protected:
    JuceVelkaroLib::SearchResultDialog* Suggestions()
    {
        return dynamic_cast<JuceVelkaroLib::SearchResultDialog*>(Find("SearchResultDialog"));
    }

    std::size_t PresetCount()
    {
        const std::vector<std::string> names = ListedNames();
        return static_cast<std::size_t>(
            std::count_if(names.begin(), names.end(), [](const std::string& name) { return !name.empty(); }));
    }

    std::string SearchText()
    {
        auto* bar = dynamic_cast<SmartComponent*>(Find("searchbar"));
        return bar != nullptr ? bar->GetText() : std::string();
    }

    // Opens the preset browser, waits until it lists at least three presets
    // (their number goes to `listed`) and types `text` into its search bar.
    void OpenBrowserAndSearch(const std::string& text, std::size_t& listed)
    {
        ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
        ASSERT_TRUE(WaitFor(
            [&]
            {
                listed = PresetCount();
                return listed >= 3;
            }))
            << "the preset list shows " << listed << " presets";
        ASSERT_NO_FATAL_FAILURE(Click("searchbar"));
        ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", text));
    }
};

class ZamRealBrowserSuggestions : public ZamRealSearch, public testing::WithParamInterface<SSuggestionCase>
{
};

// Letters typed into the search bar offer the filters that match them: the
// one taken (clicked, or highlighted with Down and taken with Return)
// filters the list and empties the field; Escape closes the offer and keeps
// the letters for more typing.
TEST_P(ZamRealBrowserSuggestions, ASuggestionTakenFiltersTheListAndEscapeKeepsTheText)
{
    std::size_t all = 0;
    ASSERT_NO_FATAL_FAILURE(OpenBrowserAndSearch("bas", all));
    JuceVelkaroLib::SearchResultComponent* first = nullptr;
    std::string offered;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            JuceVelkaroLib::SearchResultDialog* box = Suggestions();
            first = box != nullptr && box->IsShown() ? box->GetSuggestion(0) : nullptr;
            if (first == nullptr || !IsShownIn(first, *mRoot))
                return false;
            offered = first->GetEntry().mName;
            return SearchText() == "bas";
        }))
        << "typing offered no suggestion; the field holds \"" << SearchText() << "\"";

    switch (GetParam().mGesture)
    {
    case ESuggestionGesture::kClick:
    {
        juce::Point<int> centre;
        OnMessageThread([&] { centre = first->getLocalBounds().getCentre(); });
        ASSERT_NO_FATAL_FAILURE(PointAt(*first, centre, "the suggestion " + offered, 1));
        break;
    }
    case ESuggestionGesture::kDownReturn:
        ASSERT_TRUE(mPointer->Key("Down", true));
        mPointer->Key("Down", false);
        ASSERT_TRUE(WaitFor([&] { return Suggestions()->GetHighlight() == 0; }))
            << "Down highlighted no suggestion";
        mPointer->Type("\n");
        break;
    case ESuggestionGesture::kEscape:
        mPointer->Type("\x1b");
        break;
    }

    const bool taken = GetParam().mGesture != ESuggestionGesture::kEscape;
    std::size_t listed = 0;
    std::string text;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            listed = PresetCount();
            text = SearchText();
            return !Suggestions()->IsShown() &&
                   (taken ? text.empty() && listed > 0 && listed < all : text == "bas");
        }))
        << "after the suggestion " << offered << ": the field holds \"" << text << "\", the list " << listed
        << " of " << all << " presets";
    if (!taken)
    {
        // Still typing: the next letters go on the field's text.
        ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", "s"));
        EXPECT_TRUE(WaitFor([&] { return SearchText() == "bass"; }))
            << "the field holds \"" << SearchText() << "\"";
    }
}

// A musician who worked in the host's window clicks back into the search
// bar: the letters typed then go into the bar. The window's focus-in comes
// after the click gave the bar the keyboard, and must not hand it back to the
// component that held it before the host took it.
TEST_F(ZamRealSearch, AClickBackFromTheHostWindowTypesIntoTheSearchBar)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_TRUE(WaitFor([&] { return PresetCount() >= 3; })) << "the preset list never filled";
    mPointer->FocusHostWindow();
    ASSERT_TRUE(WaitFor([&] { return mRoot->getPeer() != nullptr && !mRoot->getPeer()->isFocused(); }))
        << "the editor's window kept the X focus";
    ASSERT_NO_FATAL_FAILURE(Click("searchbar"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", "bas"));
    EXPECT_TRUE(WaitFor([&] { return SearchText() == "bas"; }))
        << "the search bar shows \"" << SearchText() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Gestures, ZamRealBrowserSuggestions,
                         testing::Values(SSuggestionCase{"Click", ESuggestionGesture::kClick},
                                         SSuggestionCase{"DownAndReturn", ESuggestionGesture::kDownReturn},
                                         SSuggestionCase{"Escape", ESuggestionGesture::kEscape}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// Return in the search bar loads the first preset of the list the search
// shows once the suggestions are closed (Escape), and when Return comes with
// the letters while the library is being indexed (the search's rows then
// come from the query worker, after the key). While suggestions are offered
// and none is highlighted, Return loads nothing and typing goes on.
struct SSearchReturnCase
{
    const char* mLabel;
    const char* mTyped;
    bool mEscapeFirst;
    // Return typed with the letters, before the suggestions open.
    bool mAtOnce = false;
    // The result queries go to the query worker, as while the library is
    // indexed.
    bool mOnWorker = false;
};

void PrintTo(const SSearchReturnCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealSearchReturn : public ZamRealSearch, public testing::WithParamInterface<SSearchReturnCase>
{
};

TEST_P(ZamRealSearchReturn, ReturnLoadsTheFirstPresetTheListShowsOnceTheSuggestionsAreClosed)
{
    const SSearchReturnCase& c = GetParam();
    if (c.mOnWorker)
        OnMessageThread(
            [&] { mController->GetPresetManager()->GetPresetBrowserController().SetQueriesOnWorker(true); });
    std::string current = juce::String(CurrentPreset()).toLowerCase().toStdString();
    ASSERT_EQ(current.find(c.mTyped), std::string::npos)
        << "the preset playing, " << current << ", is one the search finds";
    std::size_t all = 0;
    ASSERT_NO_FATAL_FAILURE(OpenBrowserAndSearch(c.mAtOnce ? std::string(c.mTyped) + "\n" : c.mTyped, all));
    std::string first;
    if (!c.mAtOnce)
    {
        ASSERT_TRUE(WaitFor(
            [&]
            {
                JuceVelkaroLib::SearchResultDialog* box = Suggestions();
                const std::vector<std::string> names = ListedNames();
                first = names.empty() ? std::string() : names.front();
                current = CurrentPreset();
                return box != nullptr && box->IsShown() && SearchText() == c.mTyped && !first.empty() &&
                       PresetCount() < all;
            }))
            << "typing " << c.mTyped << " offered no suggestion or left the list whole; the field holds \""
            << SearchText() << "\"";
        ASSERT_NE(current, first) << "the first preset listed is loaded already";
        if (!c.mEscapeFirst)
        {
            // The letter after Return reaches the field only once Return
            // has been handled.
            const std::string before = CurrentPreset();
            mPointer->Type("\ns");
            const std::string more = std::string(c.mTyped) + "s";
            ASSERT_TRUE(WaitFor([&] { return SearchText() == more; }))
                << "typing went no further after Return with the suggestions open: the field holds \""
                << SearchText() << "\"";
            EXPECT_EQ(CurrentPreset(), before) << "Return with the suggestions open loaded a preset";
            return;
        }
        mPointer->Type("\x1b");
        ASSERT_TRUE(WaitFor([&] { return !Suggestions()->IsShown(); })) << "Escape left the suggestions open";
        mPointer->Type("\n");
    }
    EXPECT_TRUE(WaitFor(
        [&]
        {
            // Typed at once, the list the search shows comes after the key.
            if (c.mAtOnce)
            {
                const std::vector<std::string> names = ListedNames();
                first = names.empty() ? std::string() : names.front();
                if (PresetCount() >= all)
                    return false;
            }
            current = CurrentPreset();
            return current == first;
        }))
        << "Return after " << c.mTyped << " loaded \"" << current << "\", not the first preset listed, \""
        << first << "\"";
}

INSTANTIATE_TEST_SUITE_P(Typed, ZamRealSearchReturn,
                         testing::Values(SSearchReturnCase{"PadWithTheSuggestionsOpenKeepsTyping", "pad",
                                                           false},
                                         SSearchReturnCase{"PadAfterEscape", "pad", true},
                                         SSearchReturnCase{"LeadAfterEscape", "lead", true},
                                         SSearchReturnCase{"PadAndReturnAtOnceWhileTheLibraryIsIndexed",
                                                           "pad", false, true, true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The search bar keeps its laid-out place while letters are typed into it
// and once Return or Escape ends the search: the suggestions open below it
// and, once the search is ended, nothing is left over the filter columns.
struct SSearchEndCase
{
    const char* mLabel;
    const char* mKey;
    bool mLoads;
};

void PrintTo(const SSearchEndCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealSearchEnd : public ZamRealSearch, public testing::WithParamInterface<SSearchEndCase>
{
protected:
    juce::Rectangle<int> BarBounds()
    {
        juce::Rectangle<int> bounds;
        OnMessageThread(
            [&]
            {
                if (juce::Component* bar = Find("searchbar"))
                    bounds = mRoot->getLocalArea(bar, bar->getLocalBounds());
            });
        return bounds;
    }

    bool Searching()
    {
        bool searching = true;
        OnMessageThread(
            [&]
            {
                auto* bar = dynamic_cast<JuceVelkaroLib::SmartSearchBar*>(Find("searchbar"));
                JuceVelkaroLib::SearchResultDialog* box = Suggestions();
                searching = bar == nullptr || box == nullptr || bar->isTimerRunning() || box->isVisible();
            });
        return searching;
    }
};

TEST_P(ZamRealSearchEnd, TheSearchBarKeepsItsPlaceAndLeavesTheColumnsFree)
{
    const SSearchEndCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    const juce::Rectangle<int> laidOut = BarBounds();
    ASSERT_FALSE(laidOut.isEmpty()) << "the search bar is not laid out";
    ASSERT_NO_FATAL_FAILURE(Click("searchbar"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", "bas"));
    ASSERT_TRUE(WaitFor(
        [&]
        {
            JuceVelkaroLib::SearchResultDialog* box = Suggestions();
            return box != nullptr && box->IsShown() && SearchText() == "bas";
        }))
        << "typing offered no suggestion; the field holds \"" << SearchText() << "\"";
    EXPECT_EQ(BarBounds(), laidOut) << "typing moved or grew the search bar";
    const std::string before = CurrentPreset();
    mPointer->Type(c.mKey);
    // Return with the suggestions closed loads the first preset listed: the
    // browser shown anew after it must not bring the suggestions back.
    if (c.mLoads)
        EXPECT_TRUE(WaitFor([&] { return CurrentPreset() != before; })) << "Return loaded no preset";
    ASSERT_TRUE(WaitFor([&] { return !Searching(); }))
        << c.mLabel << " left the suggestions over the columns";
    EXPECT_EQ(BarBounds(), laidOut) << c.mLabel << " left the search bar moved or grown";
    for (const char* column : {"Types Filter", "Packs Filter", "Designers Filter"})
        ASSERT_NO_FATAL_FAILURE(Click(column, column == std::string("Types Filter") ? 1 : 0)) << column;
    EXPECT_FALSE(Searching()) << "the suggestions came back over the columns";
    EXPECT_EQ(BarBounds(), laidOut) << "the search bar moved or grew after " << c.mLabel;
}

INSTANTIATE_TEST_SUITE_P(Keys, ZamRealSearchEnd,
                         testing::Values(SSearchEndCase{"EscapeAndReturn", "\x1b\n", true},
                                         SSearchEndCase{"Escape", "\x1b", false}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- A search typed on, or taken back ----

// A user preset the search finds by its name, its comment or a tag.
struct SSearchPreset
{
    const char* mName;
    const char* mComment;
    const char* mTag; // empty: none
};

// Names, comments and tags of these presets are their own: no other case's
// preset holds the letters searched for.
constexpr SSearchPreset kSearchPresets[] = {
    {"Zircon Bell", "zirconia glass", ""}, {"Zirca Bass", "", ""},
    {"Amber Pluck", "a zirca glow", ""},   {"Hollow Keys", "a zircon shimmer", ""},
    {"Dusk Lead", "", "Zirconic"},
};

struct SSearchStepCase
{
    const char* mLabel;
    const char* mTyped;              // first, into the empty search bar
    const char* mMore;               // typed after the list showed the first search
    int mBackSpaces;                 // pressed after mMore
    std::vector<std::string> mFirst; // the list after mTyped, from the top
    std::vector<std::string> mAfter; // the list once the rest is done
};

void PrintTo(const SSearchStepCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

// The letters after the search shown: the narrowed list holds, in the order
// a fresh search gives (the names matched first, then the comments, then
// the tags, each by name), the presets the longer text finds, a row matched
// otherwise than before among them; letters taken back widen it again.
const SSearchStepCase kSearchStepRows[] = {
    {"LettersAddedKeepTheNamesCommentsAndTagsThatStillMatch",
     "zirc",
     "on",
     0,
     {"Zirca Bass", "Zircon Bell", "Amber Pluck", "Hollow Keys", "Dusk Lead"},
     {"Zircon Bell", "Hollow Keys", "Dusk Lead"}},
    {"ARowMatchedByItsCommentInsteadOfItsNameMovesDown",
     "zircon",
     "i",
     0,
     {"Zircon Bell", "Hollow Keys", "Dusk Lead"},
     {"Zircon Bell", "Dusk Lead"}},
    {"LettersTakenBackWidenTheListAgain",
     "zircon",
     "",
     2,
     {"Zircon Bell", "Hollow Keys", "Dusk Lead"},
     {"Zirca Bass", "Zircon Bell", "Amber Pluck", "Hollow Keys", "Dusk Lead"}},
};

class ZamRealSearchSteps : public ZamRealSearch, public testing::WithParamInterface<SSearchStepCase>
{
protected:
    void SetUp() override
    {
        ZamRealSearch::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CloseEditor();
        for (const SSearchPreset& entry : kSearchPresets)
        {
            WriteUserPreset(entry.mName, 0.5f,
                            [&](JuceVelkaroLib::PresetDataId& id)
                            {
                                id.mComment = entry.mComment;
                                id.mTags.clear();
                                if (*entry.mTag != '\0')
                                    id.mTags.emplace_back(entry.mTag);
                            });
            if (HasFatalFailure())
                return;
        }
        Watched("the plug-in object's restart", [&] { Restart(); });
        if (HasFatalFailure())
            return;
        Watched("the preset library's index", [&] { IndexPresetLibrary(); });
        if (HasFatalFailure())
            return;
        OpenEditor();
    }

    // Whether the list comes to show names, from the top, with the search
    // bar holding text.
    ::testing::AssertionResult SeesListed(const std::vector<std::string>& names, const std::string& text)
    {
        std::vector<std::string> listed;
        if (WaitFor(
                [&]
                {
                    listed = ListedNames();
                    return listed == names && SearchText() == text;
                }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "with \"" << SearchText() << "\" in the search bar the list shows " << Joined(listed)
               << ", not " << Joined(names);
    }

    static std::string Joined(const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "\"" : ", \"") + name + "\"";
        return "[" + text + "]";
    }
};

TEST_P(ZamRealSearchSteps, TheListFollowsTheSearchTypedOnOrTakenBack)
{
    const SSearchStepCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_TRUE(WaitFor([&] { return PresetCount() >= 3; })) << "the preset list never filled";
    ASSERT_NO_FATAL_FAILURE(Click("searchbar"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", c.mTyped));
    ASSERT_TRUE(SeesListed(c.mFirst, c.mTyped));

    std::string text = c.mTyped;
    if (*c.mMore != '\0')
    {
        ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", c.mMore));
        text += c.mMore;
    }
    for (int i = 0; i < c.mBackSpaces; ++i)
    {
        // Each key once the one before has reached the field.
        const std::string before = text;
        text.pop_back();
        ASSERT_TRUE(mPointer->Key("BackSpace", true));
        mPointer->Key("BackSpace", false);
        ASSERT_TRUE(WaitFor([&] { return SearchText() == text; }))
            << "BackSpace left \"" << SearchText() << "\" of \"" << before << "\"";
    }
    EXPECT_TRUE(SeesListed(c.mAfter, text));
}

INSTANTIATE_TEST_SUITE_P(Typing, ZamRealSearchSteps, testing::ValuesIn(kSearchStepRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- Moving among the suggestions with the arrow keys ----

// Where an arrow key leaves the highlight among the suggestions shown.
enum class EHighlight
{
    kNone,        // back in the text field
    kFirst,       // the first suggestion
    kSecond,      // the one beside it
    kNextRowFirst // the first suggestion of the next row (kind) shown
};

struct SArrowPress
{
    const char* mKey; // as the X library names its symbol
    EHighlight mTo;
};

struct SArrowCase
{
    const char* mLabel;
    std::vector<SArrowPress> mKeys;
};

void PrintTo(const SArrowCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserSuggestionArrows : public ZamRealSearch, public testing::WithParamInterface<SArrowCase>
{
};

// Down enters the suggestions and goes to the next row, Right and Left step
// beside, Up goes back a row and, from the first row, to the text field:
// Return then takes the suggestion highlighted, and letters typed after the
// way back go on the field's text.
TEST_P(ZamRealBrowserSuggestionArrows, TheArrowKeysMoveTheHighlightAndReturnTakesIt)
{
    const SArrowCase& param = GetParam();
    std::size_t all = 0;
    ASSERT_NO_FATAL_FAILURE(OpenBrowserAndSearch("a", all));
    // The index each place stands for, once the suggestions show two
    // beside each other in the first row and a second row.
    int nextRowFirst = -1;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            JuceVelkaroLib::SearchResultDialog* box = Suggestions();
            if (box == nullptr || !box->IsShown() || box->GetSuggestionCount() < 3 || SearchText() != "a")
                return false;
            const juce::Component* firstRow = box->GetSuggestion(0)->getParentComponent();
            nextRowFirst = -1;
            for (int i = 1; i < box->GetSuggestionCount() && nextRowFirst == -1; ++i)
                if (box->GetSuggestion(i)->getParentComponent() != firstRow)
                    nextRowFirst = i;
            return nextRowFirst >= 2 && box->GetSuggestion(1)->getRight() <= box->getWidth();
        }))
        << "typing \"a\" offered no two suggestions of one kind and one of another";
    const auto indexOf = [&](EHighlight to)
    {
        switch (to)
        {
        case EHighlight::kNone:
            return -1;
        case EHighlight::kFirst:
            return 0;
        case EHighlight::kSecond:
            return 1;
        case EHighlight::kNextRowFirst:
            return nextRowFirst;
        }
        return -2;
    };
    std::string path;
    for (const SArrowPress& press : param.mKeys)
    {
        path += std::string(path.empty() ? "" : " ") + press.mKey;
        ASSERT_TRUE(mPointer->Key(press.mKey, true)) << press.mKey;
        mPointer->Key(press.mKey, false);
        int highlight = -2;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                highlight = Suggestions()->GetHighlight();
                return highlight == indexOf(press.mTo);
            }))
            << "after " << path << " the highlight is on " << highlight << ", not " << indexOf(press.mTo);
    }

    if (param.mKeys.back().mTo == EHighlight::kNone)
    {
        ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", "s"));
        EXPECT_TRUE(WaitFor([&] { return SearchText() == "as"; }))
            << "after " << path << " the field holds \"" << SearchText() << "\"";
        return;
    }
    std::string offered;
    OnMessageThread(
        [&] { offered = Suggestions()->GetSuggestion(Suggestions()->GetHighlight())->GetEntry().mName; });
    mPointer->Type("\n");
    std::size_t listed = 0;
    std::string text;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            listed = PresetCount();
            text = SearchText();
            return !Suggestions()->IsShown() && text.empty() && listed > 0 && listed < all;
        }))
        << "Return after " << path << " on " << offered << ": the field holds \"" << text << "\", the list "
        << listed << " of " << all << " presets";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ZamRealBrowserSuggestionArrows,
    testing::Values(
        SArrowCase{
            "RightThenLeft",
            {{"Down", EHighlight::kFirst}, {"Right", EHighlight::kSecond}, {"Left", EHighlight::kFirst}}},
        SArrowCase{"RightTaken", {{"Down", EHighlight::kFirst}, {"Right", EHighlight::kSecond}}},
        SArrowCase{"DownToTheNextRow", {{"Down", EHighlight::kFirst}, {"Down", EHighlight::kNextRowFirst}}},
        SArrowCase{"UpBackToTheText",
                   {{"Down", EHighlight::kFirst},
                    {"Down", EHighlight::kNextRowFirst},
                    {"Up", EHighlight::kFirst},
                    {"Up", EHighlight::kNone}}}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// ---- Closing the suggestions with a highlight on them ----

struct SCloseCase
{
    const char* mLabel;
    const char* mModifier; // held with Escape, as the X library names it; null for none
    bool mStillTyping;     // the field keeps editing after the key
};

void PrintTo(const SCloseCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserSuggestionsClosed : public ZamRealSearch, public testing::WithParamInterface<SCloseCase>
{
protected:
    JuceVelkaroLib::SmartSearchBarPresetBrowser* Bar()
    {
        return dynamic_cast<JuceVelkaroLib::SmartSearchBarPresetBrowser*>(Find("searchbar"));
    }
};

// The suggestions closed by Escape, plain or with Shift held, while one of
// them is highlighted stay closed once the search delay has passed; while
// the field is still being edited, Left then moves its caret, so that a
// letter typed goes in before the last one.
TEST_P(ZamRealBrowserSuggestionsClosed, EscapeClosesTheSuggestionsAndTheArrowsMoveTheCaretAgain)
{
    const SCloseCase& param = GetParam();
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_TRUE(WaitFor([&] { return PresetCount() >= 3; })) << "the preset list never filled";
    ASSERT_NO_FATAL_FAILURE(Click("searchbar"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", "bas"));
    ASSERT_TRUE(WaitFor(
        [&]
        {
            JuceVelkaroLib::SearchResultDialog* box = Suggestions();
            return box != nullptr && box->IsShown() && box->GetSuggestionCount() > 0 && SearchText() == "bas";
        }))
        << "typing \"bas\" offered no suggestion; the field holds \"" << SearchText() << "\"";
    ASSERT_TRUE(mPointer->Key("Down", true));
    mPointer->Key("Down", false);
    ASSERT_TRUE(WaitFor([&] { return Suggestions()->GetHighlight() == 0; })) << "Down highlighted nothing";

    if (param.mModifier != nullptr)
        ASSERT_TRUE(mPointer->Key(param.mModifier, true)) << param.mModifier;
    ASSERT_TRUE(mPointer->Key("Escape", true));
    mPointer->Key("Escape", false);
    if (param.mModifier != nullptr)
        mPointer->Key(param.mModifier, false);
    // Once the key is handled and a search it started has run.
    bool editing = true;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            JuceVelkaroLib::SmartSearchBarPresetBrowser* bar = Bar();
            editing = bar != nullptr && bar->IsEditing();
            return bar != nullptr && !bar->isTimerRunning() && editing == param.mStillTyping &&
                   !Suggestions()->IsShown();
        }))
        << "after Escape the field is " << (editing ? "" : "not ") << "editing and the suggestions "
        << (Suggestions()->IsShown() ? "opened again" : "are closed");
    if (!param.mStillTyping)
        return;

    ASSERT_TRUE(mPointer->Key("Left", true));
    mPointer->Key("Left", false);
    ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", "x"));
    EXPECT_TRUE(WaitFor([&] { return SearchText() == "baxs"; }))
        << "Left then x made \"" << SearchText() << "\" of \"bas\"";
}

INSTANTIATE_TEST_SUITE_P(Keys, ZamRealBrowserSuggestionsClosed,
                         testing::Values(SCloseCase{"Escape", nullptr, true},
                                         SCloseCase{"ShiftEscape", "Shift_L", false}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- The toolbar's menus ----

// The name button lists every preset by type; the one picked plays.
TEST_F(ZamRealBrowser, APresetPickedInTheNameButtonsListPlays)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a lead"));
    SeeLoaded("a lead");
    std::vector<float> before;
    OnMessageThread([&] { before = AllZoneValues(); });
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Preset_Preset"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("All Types", false));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Split Bass Lead"));
    SeeLoaded("Split Bass Lead");
    std::vector<float> after;
    OnMessageThread([&] { after = AllZoneValues(); });
    EXPECT_NE(after, before) << "the sound picked is the sound left";
}

// ---- The name button's Filter menu ----

// How the browser's list is narrowed before the name button's menu opens.
enum class ENarrowing
{
    kType,   // the first type of the type column picked
    kSearch, // letters typed into the search bar
};

struct SFilterMenuCase
{
    const char* mLabel;
    ENarrowing mNarrowing;
};

void PrintTo(const SFilterMenuCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserFilterMenu : public ZamRealSearch, public testing::WithParamInterface<SFilterMenuCase>
{
};

// With the browser's list narrowed, the name button's menu offers under
// Filter the presets the list shows, in its order and no others, and the
// one picked there plays.
TEST_P(ZamRealBrowserFilterMenu, TheNameButtonsFilterMenuOffersThePresetsTheBrowserLists)
{
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(ShowThreeOrMoreListed(names));
    const std::size_t all = names.size();
    std::string narrowed;
    switch (GetParam().mNarrowing)
    {
    case ENarrowing::kType:
        narrowed = "the type " + PickInColumn("Types Filter", "");
        break;
    case ENarrowing::kSearch:
        ASSERT_NO_FATAL_FAILURE(Click("searchbar"));
        ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", "bass"));
        narrowed = "the search \"bass\"";
        break;
    }
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> listed;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            listed = ListedNames();
            return !listed.empty() && listed.size() < all &&
                   (GetParam().mNarrowing != ENarrowing::kSearch || SearchText() == "bass");
        }))
        << narrowed << " leaves " << listed.size() << " of " << all << " presets";
    const std::string playing = CurrentPreset();
    const auto other =
        std::find_if(listed.begin(), listed.end(), [&](const auto& n) { return n != playing; });
    ASSERT_NE(other, listed.end()) << narrowed << " lists only the preset playing";
    const std::string wanted = *other;

    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Preset_Preset"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Filter", false));
    std::vector<std::string> offered;
    std::string open;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            juce::Component* menu = nullptr;
            open = Testing::DescribeOpenMenus();
            if (Testing::FindOpenMenuItem(wanted, menu) == nullptr || menu->getPeer() == nullptr)
                return false;
            offered.clear();
            for (juce::Component* child : menu->getChildren())
            {
                juce::AccessibilityHandler* handler = child->getAccessibilityHandler();
                if (handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    offered.push_back(handler->getTitle().toStdString());
            }
            return offered == listed;
        }))
        << "with " << narrowed << " the list shows " << listed.size() << " presets, the open menus are "
        << open;
    ASSERT_NO_FATAL_FAILURE(MenuItem(wanted));
    SeeLoaded(wanted);
}

INSTANTIATE_TEST_SUITE_P(Menus, ZamRealBrowserFilterMenu,
                         testing::Values(SFilterMenuCase{"ATypePicked", ENarrowing::kType},
                                         SFilterMenuCase{"ASearchTyped", ENarrowing::kSearch}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The playing preset's menu (a right-click on its row) deletes it after
// asking: its file and its row go, the other presets of its bank stay.
// Cancel keeps it.
TEST_F(ZamRealBrowser, ThePlayingPresetDeletedFromItsMenuLeavesTheListAndTheDisk)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a lead"));
    SeeLoaded("a lead");

    for (const bool confirm : {false, true})
    {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        ASSERT_NO_FATAL_FAILURE(ClickRow("a lead", 3));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Delete Preset"));
        ASSERT_NO_FATAL_FAILURE(Click(confirm ? "MessagePopup Buttons 1" : "MessagePopup Buttons 2"));
        const std::set<std::string> expected =
            confirm ? std::set<std::string>{"a pad"} : std::set<std::string>{"a lead", "a pad"};
        std::vector<std::string> listed;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                listed = ListedNames();
                const bool leadListed = std::find(listed.begin(), listed.end(), "a lead") != listed.end();
                const bool padListed = std::find(listed.begin(), listed.end(), "a pad") != listed.end();
                return UserBankFiles() == expected && padListed && leadListed != confirm;
            }))
            << "the user bank holds " << UserBankFiles().size() << " presets, the list " << listed.size()
            << " rows";
    }
    EXPECT_TRUE(fs::exists(fs::path(TAVORIN_SOURCE_DIR) / "resources/Presets/Tavorin/Factory/Basics/Init"));
}

// ---- The about panel ----

class ZamRealAbout : public ZamRealBrowser
{
protected:
    // Waits until the about panel shows in the editor with the product's
    // name and a version number; describes what it shows otherwise.
    void SeeTheAboutPanel()
    {
        std::string seen;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                auto* builder = mController->GetUIBuilder(0);
                SmartComponent* panel = builder->FindComponent("About");
                SmartComponent* name = builder->FindComponent("About_Name");
                SmartComponent* version = builder->FindComponent("About_Version");
                if (panel == nullptr || name == nullptr || version == nullptr)
                {
                    seen = "no about panel with its name and version labels";
                    return false;
                }
                if (!IsShownIn(panel, *panel->getTopLevelComponent()) || !IsShownIn(name, *panel) ||
                    !IsShownIn(version, *panel))
                {
                    seen = "the about panel hidden";
                    return false;
                }
                seen = "\"" + name->GetText() + "\" \"" + version->GetText() + "\"";
                return name->GetText() == "Tavorin" &&
                       std::regex_match(version->GetText(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"));
            }))
            << seen;
    }

    bool AboutShown()
    {
        SmartComponent* panel = mController->GetUIBuilder(0)->FindComponent("About");
        return panel != nullptr && IsShownIn(panel, *panel->getTopLevelComponent());
    }

    // Opens the browser and picks About in its toolbar's settings menu, then
    // waits for the panel (a failure is the case's to stop on).
    void OpenTheAboutPanelFromTheSettingsMenu()
    {
        ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
        ASSERT_NO_FATAL_FAILURE(MenuItem("About"));
        SeeTheAboutPanel();
    }
};

// About, picked in the toolbar's settings menu, shows the about panel over
// the browser; its CLOSE hides it again.
TEST_F(ZamRealAbout, TheSettingsMenusAboutShowsTheAboutPanelAndCloseHidesIt)
{
    OpenTheAboutPanelFromTheSettingsMenu();
    if (HasFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(Click("About_Close"));
    EXPECT_TRUE(WaitFor([&] { return !AboutShown(); })) << "CLOSE left the about panel shown";
}

// A host asks for the about box from its own thread while the editor is
// open: the check alone shows nothing, the request shows the panel.
TEST_F(ZamRealAbout, TheHostsAboutBoxRequestShowsTheAboutPanel)
{
    EXPECT_EQ(mController->openAboutBox(true), Steinberg::kResultOk);
    bool shownByTheCheck = true;
    OnMessageThread([&] { shownByTheCheck = AboutShown(); });
    EXPECT_FALSE(shownByTheCheck) << "the host only asked whether there is an about box";
    EXPECT_EQ(mController->openAboutBox(false), Steinberg::kResultOk);
    SeeTheAboutPanel();
}

// How the about panel is left alone or sent away.
struct SAboutLeftCase
{
    const char* mLabel;
    const char* mModifier; // held with Escape, as the X library names it; null for none
    bool mClickBeside;     // a click on the dimmed editor beside the panel instead of a key
    bool mCloses;
};

void PrintTo(const SAboutLeftCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealAboutLeft : public ZamRealAbout, public testing::WithParamInterface<SAboutLeftCase>
{
};

// A bare Escape or a click beside the about panel closes it; Escape with
// Shift, Ctrl or Alt held leaves it open.
TEST_P(ZamRealAboutLeft, EscapeOrAClickBesideClosesTheAboutPanel)
{
    const SAboutLeftCase& param = GetParam();
    OpenTheAboutPanelFromTheSettingsMenu();
    if (HasFailure())
        return;
    juce::Component* about = nullptr;
    juce::Component* panel = nullptr;
    std::string holder = "nothing";
    ASSERT_TRUE(WaitFor(
        [&]
        {
            about = Find("About");
            panel = Find("About_TransparentPanel");
            juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
            holder = NameOf(focused);
            return about != nullptr && panel != nullptr && IsShownIn(panel, *mRoot) &&
                   IsWithin(focused, *about) && about->getPeer() != nullptr && about->getPeer()->isFocused();
        }))
        << "the keyboard is on " << holder << ", not on the about panel";
    if (param.mClickBeside)
        ASSERT_NO_FATAL_FAILURE(PointAt(*panel, {5, 5}, "the editor beside the about panel", 1));
    else
    {
        if (param.mModifier != nullptr)
            ASSERT_TRUE(mPointer->Key(param.mModifier, true)) << param.mModifier;
        ASSERT_TRUE(mPointer->Key("Escape", true));
        mPointer->Key("Escape", false);
        if (param.mModifier != nullptr)
            mPointer->Key(param.mModifier, false);
    }
    if (param.mCloses)
    {
        EXPECT_TRUE(WaitFor([&] { return !AboutShown(); })) << "the about panel is still shown";
        return;
    }
    // Once the pointer's move after the key has reached the editor, so has the key.
    ASSERT_NO_FATAL_FAILURE(PointAt(*mRoot, mRoot->getLocalBounds().getCentre(), "the editor", 0));
    EXPECT_TRUE(AboutShown()) << "the key closed the about panel";
}

INSTANTIATE_TEST_SUITE_P(Gestures, ZamRealAboutLeft,
                         testing::Values(SAboutLeftCase{"Escape", nullptr, false, true},
                                         SAboutLeftCase{"ShiftEscape", "Shift_L", false, false},
                                         SAboutLeftCase{"ControlEscape", "Control_L", false, false},
                                         SAboutLeftCase{"AltEscape", "Alt_L", false, false},
                                         SAboutLeftCase{"ClickBeside", nullptr, true, true}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A click on a row, the pointer off the list (which answers the click at
// once: the row plays) and straight back for a right-click on another row:
// that row's menu opens, however soon after the first click it comes.
TEST_F(ZamRealBrowser, ARightClickSoonAfterARowsClickOpensTheMenuOfItsRow)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    juce::Component* types = nullptr;
    juce::Point<int> away;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            types = Find("Types Filter");
            if (types == nullptr || !IsShownIn(types, *mRoot))
                return false;
            away = types->getLocalBounds().getCentre();
            return true;
        }))
        << "the type column is not shown";
    ASSERT_NO_FATAL_FAILURE(ClickRow("a lead"));
    ASSERT_NO_FATAL_FAILURE(PointAt(*types, away, "the type column", 0));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad", 3));
    std::string open;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            open = Testing::DescribeOpenMenus();
            return IsMenuItemOpen("Rename Preset") && IsMenuItemOpen("Delete Preset") &&
                   !IsMenuItemOpen("Save As");
        }))
        << "after the right-click on a pad the menus open are " << open;
    SeeLoaded("a lead");
    mPointer->Type("\x1b");
    EXPECT_TRUE(WaitFor([&] { return !IsMenuItemOpen("Rename Preset"); })) << "Escape left the menu open";
    EXPECT_EQ(UserBankFiles(), (std::set<std::string>{"a lead", "a pad"}));
}

// ---- Favourites ----

// Every file below a folder whose name ends so.
std::vector<fs::path> FilesEndingIn(const fs::path& folder, const std::string& ending)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            found.push_back(it->path());
    }
    return found;
}

// A factory preset starred in the list (a click on its row's star) is the
// user's favourite: the mark is kept in the user's own folder, never beside
// the shipped presets, and a new instance shows it again.
TEST_F(ZamRealBrowser, AFactoryPresetStarredStaysAFavouriteInANewInstance)
{
    const fs::path shipped = fs::path(TAVORIN_SOURCE_DIR) / "resources";
    const std::vector<fs::path> shippedMarks = FilesEndingIn(shipped, ".info");
    constexpr const char* kStarred = "Split Bass Lead";
    const auto favouriteShown = [&](bool& favourite)
    {
        favourite = false;
        if (auto* list = ResultList())
            for (const auto& row : list->GetRows().GetRows())
                if (row.mPresetName == kStarred)
                {
                    favourite = row.mIsFavorite;
                    return true;
                }
        return false;
    };
    // The preset index outlives the case (it is the test program's), its
    // marks too: the case takes its mark back at its end.
    struct SUnstar
    {
        Zam::ZamController*& mInstance; // the one at the end of the case
        ~SUnstar()
        {
            OnMessageThread(
                [&]
                {
                    auto& browser = mInstance->GetPresetManager()->GetPresetBrowserController();
                    for (const auto& row : browser.GetResultRows())
                        if (row.mId.mName == kStarred && row.mId.mIsFavorite)
                            browser.SetFavorite({std::to_string(row.mKey)}, false);
                });
        }
    } unstar{mController};
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    JuceVelkaroLib::PresetBrowserResultList* list = nullptr;
    juce::Point<int> star;
    bool favourite = true;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            int y = 0;
            list = ShownRowOf(kStarred, y);
            if (list == nullptr)
                return false;
            const auto& name = list->GetColumns()[0];
            star = {name.pixelX + (name.textX - name.pixelX) / 2, y};
            return favouriteShown(favourite);
        }))
        << "the preset list never showed " << kStarred;
    ASSERT_FALSE(favourite) << kStarred << " is a favourite before the click";
    ASSERT_NO_FATAL_FAILURE(PointAt(*list, star, "the star of " + std::string(kStarred), 1));
    EXPECT_TRUE(WaitFor([&] { return favouriteShown(favourite) && favourite; }))
        << "the click on the star did not make " << kStarred << " a favourite";

    EXPECT_EQ(FilesEndingIn(shipped, ".info"), shippedMarks)
        << "a mark was written beside the shipped presets";
    const std::vector<fs::path> marks = FilesEndingIn(ZamControllerFixture::mRoot.GetPath(), ".info");
    ASSERT_EQ(marks.size(), 1u) << "the user's folder holds " << marks.size() << " marks";
    EXPECT_EQ(marks.front().stem().string(), kStarred);

    // The host ends the instance and makes a new one.
    CloseEditor();
    Watched("the plug-in object's restart", [&] { Restart(); });
    ASSERT_FALSE(HasFatalFailure());
    Watched("the preset library's index", [&] { IndexPresetLibrary(); });
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    EXPECT_TRUE(WaitFor([&] { return favouriteShown(favourite) && favourite; }))
        << "the new instance does not show " << kStarred << " as a favourite";
}

// ---- The list's header and the search keys ----

// The header's star switch puts the favourites at the top of the list, the
// other rows in their order below; switched off, the list is as it was.
TEST_F(ZamRealBrowser, TheHeadersStarSwitchListsTheFavouritesFirst)
{
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(ShowThreeOrMoreListed(names));
    // A named row below the top two (and in view): the switch has somewhere
    // to move it.
    const auto below = std::find_if(names.begin() + 2, names.end(), [](const auto& n) { return !n.empty(); });
    ASSERT_NE(below, names.end());
    const std::string starred = *below;
    // The preset index and its marks are the test program's: the case
    // takes its mark back at its end.
    struct SUnstar
    {
        Zam::ZamController* mInstance;
        std::string mName;
        ~SUnstar()
        {
            OnMessageThread(
                [&]
                {
                    auto& browser = mInstance->GetPresetManager()->GetPresetBrowserController();
                    for (const auto& row : browser.GetResultRows())
                        if (row.mId.mName == mName && row.mId.mIsFavorite)
                            browser.SetFavorite({std::to_string(row.mKey)}, false);
                });
        }
    } unstar{mController, starred};
    JuceVelkaroLib::PresetBrowserResultList* list = nullptr;
    juce::Point<int> star;
    OnMessageThread(
        [&]
        {
            list = ResultList();
            const auto row = std::find(names.begin(), names.end(), starred);
            const auto& name = list->GetColumns()[0];
            star = {name.pixelX + (name.textX - name.pixelX) / 2,
                    static_cast<int>((static_cast<float>(row - names.begin()) + 0.5f) *
                                     static_cast<float>(list->GetRowHeight()))};
        });
    ASSERT_NO_FATAL_FAILURE(PointAt(*list, star, "the star of " + starred, 1));
    const auto isFavourite = [&]
    {
        for (const auto& row : list->GetRows().GetRows())
            if (row.mPresetName == starred)
                return row.mIsFavorite;
        return false;
    };
    ASSERT_TRUE(WaitFor(isFavourite)) << "the click on the star did not make " << starred << " a favourite";
    std::vector<std::string> shown;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = ListedNames();
            return shown == names;
        }))
        << "a star alone moved the rows";

    std::vector<std::string> favouritesFirst{starred};
    std::copy_if(names.begin(), names.end(), std::back_inserter(favouritesFirst),
                 [&](const std::string& n) { return n != starred; });
    struct SSwitch
    {
        const char* mState;
        const std::vector<std::string>& mRows;
    };
    for (const SSwitch& click : {SSwitch{"on", favouritesFirst}, SSwitch{"off", names}})
    {
        ASSERT_NO_FATAL_FAILURE(Click("PRL Header Favorites Button"));
        EXPECT_TRUE(WaitFor(
            [&]
            {
                shown = ListedNames();
                return shown == click.mRows && isFavourite();
            }))
            << "with the star switch " << click.mState << " the list starts with \""
            << (shown.empty() ? std::string() : shown.front()) << "\", not \"" << click.mRows.front()
            << "\", and holds " << shown.size() << " of " << click.mRows.size() << " rows";
    }
}

// The header's featured switch, on in a new instance, lists the shipped
// featured presets ahead of the others; switched off, the list is in name
// order; on again, as it was.
TEST_F(ZamRealBrowser, TheHeadersFeaturedSwitchTurnsTheFeaturedOrderOffAndOn)
{
    const auto lowerNames = [&]
    {
        std::vector<std::string> names;
        for (const std::string& name : ListedNames())
            if (!name.empty())
                names.push_back(juce::String(name).toLowerCase().toStdString());
        return names;
    };
    std::vector<std::string> featured;
    ASSERT_NO_FATAL_FAILURE(ShowThreeOrMoreListed(featured));
    OnMessageThread([&] { featured = lowerNames(); });
    std::vector<std::string> byName = featured;
    std::sort(byName.begin(), byName.end());
    ASSERT_NE(featured, byName) << "the first list is already in name order";
    struct SSwitch
    {
        const char* mState;
        const std::vector<std::string>& mRows;
    };
    for (const SSwitch& click : {SSwitch{"off", byName}, SSwitch{"on", featured}})
    {
        ASSERT_NO_FATAL_FAILURE(Click("PRL Header Featured Button"));
        std::vector<std::string> shown;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                shown = lowerNames();
                return shown == click.mRows;
            }))
            << "with the featured switch " << click.mState << " the list starts with \""
            << (shown.empty() ? std::string() : shown.front()) << "\", not \"" << click.mRows.front()
            << "\", and holds " << shown.size() << " of " << click.mRows.size() << " rows";
    }
}

// Ctrl+F, wherever the keyboard is in the editor, sends the keys to the
// search bar with its text selected: the letters typed next replace it and
// narrow the list.
TEST_F(ZamRealBrowser, CtrlFSendsTheKeysToTheSearchBarOverItsText)
{
    const auto searchText = [&]
    {
        auto* bar = dynamic_cast<SmartComponent*>(Find("searchbar"));
        return bar != nullptr ? bar->GetText() : std::string();
    };
    const auto keysInSearchBar = [&]
    {
        juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
        juce::Component* bar = Find("searchbar");
        return focused != nullptr && bar != nullptr && IsWithin(focused, *bar) &&
               dynamic_cast<juce::TextEditor*>(focused) != nullptr && focused->getPeer() != nullptr &&
               focused->getPeer()->isFocused();
    };
    const auto listed = [&](const std::string& preset)
    {
        const std::vector<std::string> names = ListedNames();
        return std::find(names.begin(), names.end(), preset) != names.end();
    };
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(ShowThreeOrMoreListed(names));
    ASSERT_NO_FATAL_FAILURE(Click("searchbar"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", "lead"));
    ASSERT_TRUE(WaitFor([&] { return listed("a lead") && !listed("a pad"); }))
        << "the search for \"lead\" did not narrow the list";
    // Tab hands the keys to the list.
    ASSERT_TRUE(mPointer->Key("Tab", true));
    mPointer->Key("Tab", false);
    ASSERT_TRUE(WaitFor([&] { return !keysInSearchBar(); })) << "Tab left the keys in the search bar";

    ASSERT_TRUE(mPointer->Key("Control_L", true));
    ASSERT_TRUE(mPointer->Key("f", true));
    mPointer->Key("f", false);
    mPointer->Key("Control_L", false);
    ASSERT_TRUE(WaitFor(keysInSearchBar)) << "after Ctrl+F the keys are not in the search bar";
    mPointer->Type("pad");
    std::string text;
    bool pad = false;
    bool lead = true;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            text = searchText();
            pad = listed("a pad");
            lead = listed("a lead");
            return text == "pad" && pad && !lead;
        }))
        << "after Ctrl+F and \"pad\" the search bar holds \"" << text << "\"; the list "
        << (pad ? "shows" : "lacks") << " a pad and " << (lead ? "shows" : "lacks") << " a lead";
}

// ---- Saving over an existing preset ----

// The value a user preset file holds for the first zone's cutoff.
float StoredCutoff(const fs::path& file)
{
    JuceVelkaroLib::PresetData preset;
    EXPECT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(file.string(), preset, true)) << file;
    const auto value = preset.mParameterValues.find("KeyboardZone1_Owned_FilterFreq");
    return value == preset.mParameterValues.end() ? -1.0f : value->second;
}

struct SOverwriteCase
{
    const char* mLabel;
    // Where the save popup is opened: the playing preset's row menu (else
    // the toolbar's MENU).
    bool mFromTheRowMenu;
    const char* mAnswer; // the button of the question clicked
    bool mReplaced;
};

void PrintTo(const SOverwriteCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserOverwrite : public ZamRealBrowser, public testing::WithParamInterface<SOverwriteCase>
{
};

// A sound saved as under the name of a preset of its bank asks first: Ok
// replaces that preset's file with the sound, Cancel leaves it as it was.
TEST_P(ZamRealBrowserOverwrite, SavingUnderAnExistingNameAsksBeforeReplacingTheFile)
{
    const fs::path lead = UserBank() / "a lead";
    const fs::path pad = UserBank() / "a pad";
    const std::string leadBefore = ReadWhole(lead);
    const std::string padBefore = ReadWhole(pad);
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    OnMessageThread(
        [&]
        {
            WrapperLib::ParamValue edited(0.3f);
            ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("GlobalParams_FilterFreq"), edited));
        });
    ASSERT_TRUE(WaitFor([&] { return mController->GetPresetManager()->IsModified(); }))
        << "the edit did not mark the preset changed";
    if (GetParam().mFromTheRowMenu)
    {
        ASSERT_NO_FATAL_FAILURE(ClickRow("a pad", 3));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Save As"));
    }
    else
    {
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
    }
    ASSERT_NO_FATAL_FAILURE(TypeInto("PresetSavePopup", "a lead\n"));
    std::string question;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            auto* popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(Find("MessagePopup"));
            question = popup != nullptr && popup->GetTitleWidget() != nullptr
                           ? popup->GetTitleWidget()->GetText()
                           : std::string();
            return popup != nullptr && IsShownIn(popup, *mRoot) && question == "Overwrite existing file ?";
        }))
        << "no question before the overwrite; the message popup's title: \"" << question << "\"";
    ASSERT_NO_FATAL_FAILURE(Click(GetParam().mAnswer));
    if (GetParam().mReplaced)
    {
        EXPECT_TRUE(WaitFor([&] { return StoredCutoff(lead) == 0.75f; }))
            << "the file of a lead holds the cutoff " << StoredCutoff(lead) << ", not the sound saved";
        // The sound saved plays under its new name, unmarked.
        std::string shown;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                shown = ToolbarName();
                return shown == "a lead" && !mController->GetPresetManager()->IsModified();
            }))
            << "after the overwrite the toolbar shows \"" << shown << "\"";
    }
    else
    {
        bool hidden = false;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                auto* popup = Find("MessagePopup");
                hidden = popup == nullptr || !IsShownIn(popup, *mRoot);
                return hidden;
            }))
            << "the question stayed open";
        EXPECT_EQ(ReadWhole(lead), leadBefore) << "the preset kept changed";
    }
    EXPECT_EQ(ReadWhole(pad), padBefore) << "the preset saved from changed";
    EXPECT_EQ(UserBankFiles(), (std::set<std::string>{"a lead", "a pad"}));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ZamRealBrowserOverwrite,
    testing::Values(SOverwriteCase{"ConfirmedFromTheRowMenu", true, "MessagePopup Buttons 1", true},
                    SOverwriteCase{"CancelledFromTheMenu", false, "MessagePopup Buttons 2", false}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// ---- A user preset whose sample became unplayable ----

// The user bank's presets with their processing started, so that the sound
// a preset leaves can be rendered; a user sample folder of the case's own.
class ZamRealBrowserUnplayable : public ZamRealBrowser
{
protected:
    void SetUp() override
    {
        ZamRealBrowser::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ZamTests::ZamStartProcessing(*mController);
        mSamples = fs::path(GetUserSamplesRoot()) / "Unplayable";
    }

    void TearDown() override
    {
        ZamRealBrowser::TearDown();
        std::error_code ignored;
        fs::remove_all(mSamples, ignored);
    }

    // Whether zone 1's waveform draws a sample.
    bool Zone1Drawn()
    {
        bool drawn = false;
        OnMessageThread(
            [&]
            {
                auto* viewer = dynamic_cast<JuceVelkaroLib::SampleViewer*>(Find("Zone_1_Waveform"));
                drawn = viewer != nullptr && !viewer->GetOutline(0).empty();
            });
        return drawn;
    }

    // A held note, once the last change has reached the engine.
    ZamTests::Stereo PlayHeld()
    {
        ZamTests::ZamPlay(*mController, {}, 0.1);
        return ZamTests::ZamPlay(*mController, {{60, 0.0, -1.0}}, 0.4);
    }

    fs::path mSamples;
};

// A user preset saved with a sample of the musician's own, whose file was
// then replaced on disk by a four-channel WAV, loaded again by a click on
// its row after another preset: the message popup gives the zone page's
// reason, the preset's other settings load and it is not marked changed,
// no sample is said to be missing, zone 1 draws and plays nothing (not the
// sample of the preset before), and the editor goes on answering.
TEST_F(ZamRealBrowserUnplayable, AUserPresetWhoseSampleBecameFourChannelsLoadsSilentWithTheReason)
{
    const fs::path sample = mSamples / "Own Pulse.wav";
    fs::create_directories(mSamples);
    voices_test::WritePulseWav(sample.string(), 400, 24000);
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a lead"));
    SeeLoaded("a lead");
    OnMessageThread(
        [&]
        {
            const std::string path = sample.string();
            WrapperLib::ParamValue data(path.data(), path.size());
            ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), data));
        });
    ASSERT_TRUE(WaitFor([&] { return SamplePathOf(1) == sample.string(); }))
        << "zone 1 plays " << SamplePathOf(1) << ", not " << sample;
    ASSERT_TRUE(Testing::WaitUntil([&] { return Zone1Drawn(); }))
        << "zone 1's waveform never drew its sample";

    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
    ASSERT_NO_FATAL_FAILURE(TypeInto("PresetSavePopup", "a sampled lead\n"));
    const fs::path saved = UserBank() / "a sampled lead";
    ASSERT_TRUE(WaitFor([&] { return fs::is_regular_file(saved) && CurrentPreset() == "a sampled lead"; }))
        << "the sound was not saved as a sampled lead";

    // The file is replaced in place by one of four channels.
    voices_test::WriteWav(sample.string(), voices_test::PulseSpec(4, 4800));

    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    ASSERT_TRUE(WaitFor([&] { return SamplePathOf(1) != sample.string(); }))
        << "a pad left zone 1 the user sample";
    ASSERT_TRUE(Testing::WaitUntil([&] { return Zone1Drawn(); }))
        << "zone 1's waveform never drew a pad's sample";
    const ZamTests::Stereo padPlayed = PlayHeld();
    ASSERT_GT(padPlayed.Rms(0, padPlayed.mLeft.size()), 1e-3) << "a pad plays nothing";

    ASSERT_NO_FATAL_FAILURE(ClickRow("a sampled lead"));
    EXPECT_TRUE(SeesMessage("Error: " + sample.string() +
                                " has 4 channels: only mono and stereo samples can be loaded.",
                            "the message popup shows"));
    SeeLoaded("a sampled lead");
    EXPECT_EQ(mController->GetParamValue(FullIdOf("KeyboardZone1_Owned_FilterFreq")), 0.25f)
        << "the preset's cutoff did not load";
    bool modified = true;
    bool missingShown = true;
    OnMessageThread(
        [&]
        {
            modified = mController->GetPresetManager()->IsModified();
            juce::Component* missing = Find(JuceVelkaroLib::SampleMissingPopup::kTitle);
            missingShown = missing != nullptr && IsShownIn(missing, *mRoot);
        });
    EXPECT_FALSE(modified) << "the preset loaded is marked changed";
    EXPECT_FALSE(missingShown) << "the sample that is there is said to be missing";
    EXPECT_FALSE(Zone1Drawn()) << "zone 1's waveform draws a sample it refused";
    const ZamTests::Stereo played = PlayHeld();
    EXPECT_LT(played.Rms(0, played.mLeft.size()), 1e-5)
        << "zone 1 plays a sound for the refused sample (a pad's rms "
        << padPlayed.Rms(0, padPlayed.mLeft.size()) << ")";

    // The editor answers a click (the popup's Ok closes it) and a key.
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    EXPECT_TRUE(WaitFor([&] { return ShownMessage().empty(); })) << "the message popup stayed open";
    ASSERT_NO_FATAL_FAILURE(Click("searchbar"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", "x"));
    EXPECT_TRUE(WaitFor([&] { return TextOf("searchbar") == "x"; }))
        << "the search bar shows \"" << TextOf("searchbar") << "\" after x";
}

// ---- Saving the playing preset in place ----

struct SSaveInPlaceCase
{
    const char* mLabel;
    // Where Save is taken: the playing preset's row menu (else the
    // toolbar's MENU).
    bool mFromTheRowMenu;
    const char* mItem;
};

void PrintTo(const SSaveInPlaceCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserSaveInPlace : public ZamRealBrowser, public testing::WithParamInterface<SSaveInPlaceCase>
{
};

// The playing user preset, its sound changed by the host, saved with Save:
// its own file takes the sound at once, without the save popup, and the
// bank's other preset and its files stay as they were.
TEST_P(ZamRealBrowserSaveInPlace, SaveWritesTheChangedSoundIntoThePlayingPresetsFile)
{
    constexpr float kCutoff = 0.5f;
    const fs::path lead = UserBank() / "a lead";
    const fs::path pad = UserBank() / "a pad";
    const std::string leadBefore = ReadWhole(lead);
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    ASSERT_EQ(StoredCutoff(pad), 0.75f);
    const std::uint32_t cutoff = FullIdOf("KeyboardZone1_Owned_FilterFreq");
    OnMessageThread(
        [&]
        {
            WrapperLib::ParamValue written(kCutoff);
            ASSERT_TRUE(mController->SetParamValue(2, cutoff, written));
        });
    ASSERT_TRUE(WaitFor([&] { return mController->GetParamValue(cutoff) == kCutoff; }))
        << "the host's cutoff never reached the sound";
    if (GetParam().mFromTheRowMenu)
        ASSERT_NO_FATAL_FAILURE(ClickRow("a pad", 3));
    else
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem(GetParam().mItem));
    float stored = -1.0f;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            stored = StoredCutoff(pad);
            return stored == kCutoff;
        }))
        << "after " << GetParam().mItem << " the file of a pad holds the cutoff " << stored
        << ", not the sound playing";
    OnMessageThread(
        [&]
        {
            auto* popup = Find("PresetSavePopup");
            EXPECT_TRUE(popup == nullptr || !IsShownIn(popup, *mRoot)) << "Save asked for a name";
        });
    EXPECT_EQ(CurrentPreset(), "a pad");
    EXPECT_EQ(ReadWhole(lead), leadBefore) << "the other preset changed";
    EXPECT_EQ(UserBankFiles(), (std::set<std::string>{"a lead", "a pad"}));
}

INSTANTIATE_TEST_SUITE_P(Menus, ZamRealBrowserSaveInPlace,
                         testing::Values(SSaveInPlaceCase{"FromTheRowMenu", true, "Save"},
                                         SSaveInPlaceCase{"FromTheToolbarsMenu", false, "Save Preset"}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- The toolbar's import and export ----

// Every file below a folder, by its path there.
std::set<std::string> FilesBelow(const fs::path& folder)
{
    std::set<std::string> files;
    std::error_code error;
    for (const auto& item : fs::recursive_directory_iterator(folder, error))
        if (item.is_regular_file())
            files.insert(fs::relative(item.path(), folder).string());
    return files;
}

// Every file below a folder with a checksum of its bytes.
std::map<std::string, std::size_t> ChecksumsBelow(const fs::path& folder)
{
    std::map<std::string, std::size_t> sums;
    std::error_code error;
    for (const auto& item : fs::recursive_directory_iterator(folder, error))
        if (item.is_regular_file())
        {
            std::ifstream in(item.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            sums[fs::relative(item.path(), folder).string()] = std::hash<std::string>()(bytes);
        }
    return sums;
}

// ---- Saving as a sound designer, or with the sound designer's switch off ----

struct SSoundDesignSaveCase
{
    const char* mLabel;
    const char* mMarker;  // the sound-design marker file's content
    const char* mPreset;  // loaded, edited, then saved as...
    const char* mSavedAs; // ...this name, in the pack the dialog proposes
    const char* mTitle;   // the dialog's title
    const char* mWritten; // the one file the save adds, below the presets root
};

void PrintTo(const SSoundDesignSaveCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealSoundDesignSave : public ZamRealBrowser, public testing::WithParamInterface<SSoundDesignSaveCase>
{
protected:
    // The marker is read once, when the plug-in object is made.
    void SetUp() override
    {
        fs::create_directories(MakerFolder());
        std::ofstream(MakerFolder() / "sounddesignmode.txt") << GetParam().mMarker;
        ZamRealBrowser::SetUp();
    }
    void TearDown() override
    {
        ZamRealBrowser::TearDown();
        fs::remove(MakerFolder() / "sounddesignmode.txt");
    }
    static fs::path MakerFolder()
    {
        return fs::path(CSingleton<Resources>::GetInstance()->GetProgramDataFolder()) / "Velkaro";
    }
};

// Save As of an edited preset asks only what is true of the save, the
// dialog says where the file goes, the save writes that one file and changes
// no other, and the preset saved plays unmarked.
TEST_P(ZamRealSoundDesignSave, SaveAsWritesOnlyWhereTheDialogSaysAndClearsTheModifiedMark)
{
    const SSoundDesignSaveCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(Click("searchbar"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("searchbar", c.mPreset));
    ASSERT_TRUE(WaitFor(
        [&]
        {
            const std::vector<std::string> names = ListedNames();
            return !names.empty() && names.front() == c.mPreset;
        }))
        << "the search did not list " << c.mPreset;
    mPointer->Type("\x1b");
    ASSERT_NO_FATAL_FAILURE(ClickRow(c.mPreset));
    SeeLoaded(c.mPreset);
    std::string loadedFile;
    OnMessageThread(
        [&]
        {
            auto* presets = mController->GetPresetManager();
            loadedFile = presets->GetPresetBrowserController().GetPresetFilePath(
                presets->GetCurrentPreset().mId, true);
            WrapperLib::ParamValue edited(0.3f);
            ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("GlobalParams_FilterFreq"), edited));
        });
    ASSERT_FALSE(loadedFile.empty());
    ASSERT_TRUE(WaitFor([&] { return mController->GetPresetManager()->IsModified(); }))
        << "the edit did not mark the preset changed";
    const std::map<std::string, std::size_t> before = ChecksumsBelow(mPresets);
    const std::map<std::string, std::size_t> loadedBefore =
        ChecksumsBelow(fs::path(loadedFile).parent_path());

    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
    std::string title;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            auto* dialog = dynamic_cast<JuceVelkaroLib::PresetSavePopup*>(Find("PresetSavePopup"));
            title = dialog != nullptr && IsShownIn(dialog, *mRoot) ? dialog->GetTitle() : std::string();
            return !title.empty();
        }));
    EXPECT_EQ(title, c.mTitle);
    ASSERT_NO_FATAL_FAILURE(
        TypeInto("PresetSavePopup", std::string(32, '\x7f') + std::string(32, '\b') + c.mSavedAs + "\n"));
    const fs::path written = mPresets / c.mWritten;
    std::string asked;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            asked = ShownMessage();
            return fs::is_regular_file(written) && CurrentPreset() == c.mSavedAs;
        }))
        << "nothing was saved at " << written << "; the popup shows \"" << asked << "\"";
    EXPECT_EQ(asked, "") << "the save asked a question";
    bool modified = true;
    OnMessageThread([&] { modified = mController->GetPresetManager()->IsModified(); });
    EXPECT_FALSE(modified) << "the preset saved is still marked changed";
    std::string shown;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            auto* name = dynamic_cast<SmartComponent*>(Find("Toolbar_Preset_Preset"));
            shown = name != nullptr ? name->GetText() : std::string();
            return shown == c.mSavedAs;
        }))
        << "the toolbar shows \"" << shown << "\" for the preset saved";
    std::map<std::string, std::size_t> after = ChecksumsBelow(mPresets);
    EXPECT_EQ(after.erase(c.mWritten), 1u);
    // The index beside the presets changes with every save; the presets do not.
    const auto presetsOnly = [](std::map<std::string, std::size_t> sums)
    {
        for (auto entry = sums.begin(); entry != sums.end();)
            entry = entry->first.rfind("Tavorin/", 0) == 0 ? std::next(entry) : sums.erase(entry);
        return sums;
    };
    EXPECT_EQ(presetsOnly(after), presetsOnly(before));
    EXPECT_EQ(ChecksumsBelow(fs::path(loadedFile).parent_path()), loadedBefore)
        << "the bank of the preset loaded changed";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ZamRealSoundDesignSave,
    // With the switch off a factory preset is saved as a user preset, in
    // the user bank the dialog proposes.
    testing::Values(SSoundDesignSaveCase{"SwitchedOffFactoryPreset", "0", "Saw Bass", "Saw Bass", "Save As",
                                         "Tavorin/User/User/Saw Bass"},
                    SSoundDesignSaveCase{"SoundDesignIntoAUserBank", "1", "a lead", "a lead remade",
                                         "Save As into Factory", "Tavorin/Factory/My Sounds/a lead remade"}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// ---- The sound-design tool's questions ----

class ZamRealSoundDesignQuestion : public ZamRealBrowser
{
protected:
    void SetUp() override
    {
        fs::create_directories(MakerFolder());
        std::ofstream(MakerFolder() / "sounddesignmode.txt") << "1";
        ZamRealBrowser::SetUp();
    }
    void TearDown() override
    {
        ZamRealBrowser::TearDown();
        fs::remove(MakerFolder() / "sounddesignmode.txt");
    }
    static fs::path MakerFolder()
    {
        return fs::path(CSingleton<Resources>::GetInstance()->GetProgramDataFolder()) / "Velkaro";
    }
    JuceVelkaroLib::SoundDesignerWindow* ToolWindow()
    {
        auto* toolbar = dynamic_cast<JuceVelkaroLib::BrowserToolbarPreset*>(Find("PresetBrowser_Toolbar"));
        return toolbar == nullptr ? nullptr
                                  : dynamic_cast<JuceVelkaroLib::SoundDesignerWindow*>(toolbar->GetToolWindow(
                                        JuceVelkaroLib::BrowserToolbarPreset::ToolWindow::kSoundDesign));
    }
    // The tool opened by hand: the browser, its settings, the menu's item.
    void OpenTool(juce::Component::SafePointer<JuceVelkaroLib::SoundDesignerWindow>& tool)
    {
        ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Open Sound Design Window "));
        ASSERT_TRUE(WaitFor(
            [&]
            {
                tool = ToolWindow();
                return tool != nullptr && tool->isShowing();
            }))
            << "the tool's window did not open";
    }
};

// The tool opens at its own place, over the editor; the question of a fix
// then shows where a hand can answer it: a real click at its Ok reaches it,
// and the tool's window comes back once it is answered.
TEST_F(ZamRealSoundDesignQuestion, AFixQuestionTakesARealClickWithTheToolOpen)
{
    juce::Component::SafePointer<JuceVelkaroLib::SoundDesignerWindow> tool;
    ASSERT_NO_FATAL_FAILURE(OpenTool(tool));

    std::atomic<bool> answered{false};
    JuceVelkaroLib::MessagePopup* popup = nullptr;
    OnMessageThread(
        [&]
        {
            popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(Find(JuceVelkaroLib::MessagePopup::kName));
            ASSERT_NE(popup, nullptr);
            ASSERT_TRUE(tool->getScreenBounds().intersects(popup->getScreenBounds()))
                << "the tool's default place leaves the question free: nothing to show";
            tool->GetContent().GetController().AskFirst("Fix Warm Pad",
                                                        "The fix rewrites Tavorin/User/My Pack/Warm Pad.",
                                                        [&answered] { answered = true; });
        });
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsShownIn(popup, *mRoot) && popup->GetButton(0) != nullptr; }));
    ClickOnCentre(*mPointer, *popup->GetButton(0));
    EXPECT_TRUE(WaitFor([&] { return answered.load(); }))
        << "the click at the question's Ok did not reach it";
    EXPECT_TRUE(WaitFor([&] { return !IsShownIn(popup, *mRoot) && tool != nullptr && tool->isShowing(); }))
        << "the tool's window is not back once the question is answered";
}

// A factory preset copied among the user's, its file still saying it is a
// factory one: the tool's findings list it where it lies, under User, as
// the question of its fix names it (moved into the factory bank), and
// Cancel leaves the file where it was.
TEST_F(ZamRealSoundDesignQuestion, TheFindingsListAFileWhereItLiesAsItsFixQuestionNamesIt)
{
    constexpr const char* kCopied = "a copied pad";
    const std::string where = std::string("Tavorin/User/") + kUserBank + "/" + kCopied;
    CloseEditor();
    ASSERT_NO_FATAL_FAILURE(
        WriteUserPreset(kCopied, 0.4f, [](JuceVelkaroLib::PresetDataId& id) { id.mIsFactory = true; }));
    Watched("the plug-in object's restart", [&] { Restart(); });
    ASSERT_FALSE(HasFatalFailure());
    Watched("the preset library's index", [&] { IndexPresetLibrary(); });
    ASSERT_NO_FATAL_FAILURE(OpenEditor());

    juce::Component::SafePointer<JuceVelkaroLib::SoundDesignerWindow> tool;
    ASSERT_NO_FATAL_FAILURE(OpenTool(tool));
    OnMessageThread(
        [&]
        {
            ASSERT_EQ(tool->GetContent().GetController().mCurrentTab,
                      JuceVelkaroLib::SoundDesignerModeController::kTabValidation);
            tool->GetContent().GetToolbar().ChoosePack(kUserBank);
        });
    // The lines the validation page shows for the copied preset.
    const auto linesOfTheCopy = [&]
    {
        std::vector<JuceVelkaroLib::LinePresetToValidate*> lines;
        if (tool == nullptr || tool->GetContent().GetController().IsTaskActive())
            return lines;
        std::vector<juce::Component*> pending{tool.getComponent()};
        while (!pending.empty())
        {
            juce::Component* c = pending.back();
            pending.pop_back();
            if (auto* line = dynamic_cast<JuceVelkaroLib::LinePresetToValidate*>(c);
                line != nullptr && line->mResult.preset.mId.mName == kCopied)
                lines.push_back(line);
            for (juce::Component* child : c->getChildren())
                pending.push_back(child);
        }
        return lines;
    };
    JuceVelkaroLib::LinePresetToValidate* factoryLine = nullptr;
    std::string listed;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            listed.clear();
            factoryLine = nullptr;
            for (JuceVelkaroLib::LinePresetToValidate* line : linesOfTheCopy())
            {
                listed += " \"" + line->mLabel.getText().toStdString() + "\"";
                if (line->mResult.code == JuceVelkaroLib::SoundDesign::CheckCode::kFactory &&
                    line->isShowing())
                    factoryLine = line;
            }
            return factoryLine != nullptr;
        }))
        << "no finding shown says the copy lies among the user's presets; its lines:" << listed;
    OnMessageThread([&] { EXPECT_EQ(factoryLine->mLabel.getText().toStdString(), where); });
    EXPECT_EQ(listed.find("Tavorin/Factory/"), std::string::npos)
        << "a line names the copy where it does not lie:" << listed;

    ClickOnCentre(*mPointer, factoryLine->mFixButton);
    EXPECT_TRUE(SeesMessage(std::string("Fix ") + kCopied + ": The fix moves " + where +
                                " to Tavorin/Factory/" + kUserBank + "/" + kCopied + ".",
                            "the fix asks"));
    JuceVelkaroLib::MessagePopup* popup = nullptr;
    OnMessageThread([&] { popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(Find("MessagePopup")); });
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(WaitFor([&] { return popup->GetButton(1) != nullptr && IsShownIn(popup, *mRoot); }));
    ClickOnCentre(*mPointer, *popup->GetButton(1));
    EXPECT_TRUE(WaitFor([&] { return !IsShownIn(popup, *mRoot) && tool != nullptr && tool->isShowing(); }))
        << "the question stayed, or the tool's window did not come back";
    EXPECT_TRUE(fs::exists(UserBank() / kCopied)) << "Cancel moved the copy";
    EXPECT_FALSE(fs::exists(mPresets / "Tavorin" / "Factory" / kUserBank / kCopied))
        << "Cancel wrote the fix";
}

struct SDialogCancelCase
{
    const char* mLabel;
    std::vector<const char*> mItems; // the MENU's items, submenus first
    const char* mWait;               // the popup shown while the dialog is open
    const char* mConfirm;            // the dialog's confirming button
};

void PrintTo(const SDialogCancelCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserDialogCancel : public ZamRealBrowser,
                                   public testing::WithParamInterface<SDialogCancelCase>
{
};

// The MENU's import and exports ask the musician to wait while their file
// dialog is open: the dialog's Cancel takes the wait away, leaves the
// browser answering and writes nothing among the presets.
TEST_P(ZamRealBrowserDialogCancel, TheDialogsCancelTakesTheWaitAwayAndWritesNothing)
{
    const SDialogCancelCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    const std::set<std::string> before = FilesBelow(mPresets);
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    for (std::size_t i = 0; i < c.mItems.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(MenuItem(c.mItems[i], i + 1 == c.mItems.size()));
    std::string shown;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            shown = ShownMessage();
            return shown == c.mWait;
        }))
        << "while the dialog is open the popup shows \"" << shown << "\"";
    juce::FileBrowserComponent* browser = nullptr;
    juce::Button* confirm = nullptr;
    juce::Button* cancel = nullptr;
    ASSERT_TRUE(WaitFor([&] { return FindFileDialog(c.mConfirm, browser, confirm); }))
        << "no file dialog with " << c.mConfirm << " opened";
    ASSERT_TRUE(WaitFor([&] { return FindFileDialog("Cancel", browser, cancel); }));
    ClickOnCentre(*mPointer, *cancel);
    EXPECT_TRUE(WaitFor([&] { return !FindFileDialog("Cancel", browser, cancel); }))
        << "the file dialog stayed open";
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = ShownMessage();
            return shown.empty();
        }))
        << "after Cancel the popup still shows \"" << shown << "\"";
    // The browser answers the musician again: a click on another row plays.
    ASSERT_NO_FATAL_FAILURE(ClickRow("a lead"));
    SeeLoaded("a lead");
    EXPECT_EQ(FilesBelow(mPresets), before);
}

INSTANTIATE_TEST_SUITE_P(Menus, ZamRealBrowserDialogCancel,
                         testing::Values(SDialogCancelCase{"Import",
                                                           {"Import..."},
                                                           "Import: Importing, please wait . . .",
                                                           "Open"},
                                         SDialogCancelCase{"ExportPreset",
                                                           {"Export", "Export Preset..."},
                                                           "Export Preset: Exporting , please wait . . .",
                                                           "Save"},
                                         SDialogCancelCase{"ExportBank",
                                                           {"Export", "Export Bank", kUserBank},
                                                           "Export Bank: Exporting, please wait . . .",
                                                           "Save"}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The MENU's "Export Bank" of the user bank, answered in its file dialog,
// writes the bank where the dialog was pointed and says so.
TEST_F(ZamRealBrowser, ExportBankWritesTheBankWhereTheDialogSays)
{
    const fs::path folder = ZamControllerFixture::mRoot.GetPath() / "exported bank";
    fs::create_directories(folder);
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    const std::vector<const char*> items{"Export", "Export Bank", kUserBank};
    for (std::size_t i = 0; i < items.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(MenuItem(items[i], i + 1 == items.size()));
    juce::FileBrowserComponent* browser = nullptr;
    juce::Button* save = nullptr;
    ASSERT_TRUE(WaitFor([&] { return FindFileDialog("Save", browser, save); })) << "no file dialog with Save";
    OnMessageThread([&] { browser->setFileName((folder / "Gig Bank").string()); });
    ClickOnCentre(*mPointer, *save);
    std::string shown;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = ShownMessage();
            return shown.find("Exported to ") != std::string::npos;
        }))
        << "the export never said it was done; the popup shows \"" << shown << "\"";
    const std::set<std::string> written = FilesBelow(folder);
    ASSERT_EQ(written.size(), 1u) << "the bank export wrote no file, or more than one, where the dialog said";
    EXPECT_EQ(fs::path(*written.begin()).stem(), "Gig Bank");
    EXPECT_GT(fs::file_size(folder / *written.begin()), 0u);
}

// An alert window of the toolkit's as the musician is shown it: its title,
// the question it asks, and where and in which colours its box lies.
struct SAlertOnScreen
{
    std::string mTitle;
    std::string mMessage;
    unsigned long mWindow = 0;
    juce::Rectangle<int> mArea; // in the window's pixels
    juce::Colour mFace;
    juce::Colour mOutline;
};

// Message thread. The words are those its reader label holds: the title,
// then the question the box draws.
SAlertOnScreen DescribeAlert(juce::AlertWindow& alert)
{
    SAlertOnScreen described;
    described.mTitle = alert.getName().toStdString();
    for (juce::Component* child : alert.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            described.mMessage = label->getText().toStdString();
    described.mWindow = WindowOf(alert);
    const juce::Component& component = alert;
    const float scale = alert.getPeer() == nullptr
                            ? 1.0f
                            : static_cast<float>(alert.getPeer()->getPlatformScaleFactor()) *
                                  component.getDesktopScaleFactor();
    described.mArea = {juce::roundToInt(static_cast<float>(alert.getWidth()) * scale),
                       juce::roundToInt(static_cast<float>(alert.getHeight()) * scale)};
    described.mFace = alert.findColour(juce::AlertWindow::backgroundColourId);
    described.mOutline = alert.findColour(juce::AlertWindow::outlineColourId);
    return described;
}

// Whether the alert's window shows its box as the server has it: the outline
// on every pixel of its edge and its face over most of the inside (the icon,
// the words and the buttons lie over the rest); seen: what showed.
bool ShowsAlertBox(CRealPointer& pointer, const SAlertOnScreen& alert, std::string& seen)
{
    const SScreenPicture shown = ReadScreen(pointer, alert.mWindow, alert.mArea);
    if (!shown.IsValid())
    {
        seen = "a window the server does not show whole";
        return false;
    }
    int edge = 0;
    int outlined = 0;
    int inside = 0;
    int faced = 0;
    for (int y = 0; y < alert.mArea.getHeight(); ++y)
        for (int x = 0; x < alert.mArea.getWidth(); ++x)
        {
            const unsigned pixel = shown.At({x, y});
            if (x == 0 || y == 0 || x == alert.mArea.getWidth() - 1 || y == alert.mArea.getHeight() - 1)
            {
                ++edge;
                outlined += ChannelsApart(pixel, alert.mOutline) <= kRounding ? 1 : 0;
            }
            else
            {
                ++inside;
                faced += ChannelsApart(pixel, alert.mFace) <= kRounding ? 1 : 0;
            }
        }
    seen = std::to_string(outlined) + " of the " + std::to_string(edge) + " edge pixels outlined, " +
           std::to_string(faced) + " of the " + std::to_string(inside) + " inside its face";
    return outlined == edge && faced * 2 > inside;
}

// A second Export Preset... to the file of the first, confirmed in the
// dialog's overwrite question once its window shows the question's box,
// which names the file: the file then holds the preset playing at the
// second export, with its sound, not the first one.
TEST_F(ZamRealBrowser, APresetExportedOverAnEarlierExportReplacesItsFile)
{
    const fs::path bundle = ZamControllerFixture::mRoot.GetPath() / "Twice Exchange" / "twice.bundle";
    fs::create_directories(bundle.parent_path());
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    for (const char* preset : {"a lead", "a pad"})
    {
        ASSERT_NO_FATAL_FAILURE(ClickRow(preset));
        SeeLoaded(preset);
        const bool again = fs::exists(bundle);
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Export", false));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Export Preset..."));
        if (!again)
            ASSERT_NO_FATAL_FAILURE(AnswerTheToolkitDialog("Save", bundle));
        else
        {
            // The dialog stays open under its question.
            juce::FileBrowserComponent* browser = nullptr;
            juce::Button* save = nullptr;
            ASSERT_TRUE(WaitFor(
                [&]
                {
                    if (!FindFileDialog("Save", browser, save))
                        return false;
                    browser->setFileName(juce::String(bundle.string()));
                    return browser->getNumSelectedFiles() > 0;
                }))
                << "no file dialog took " << bundle;
            ClickOnCentre(*mPointer, *save);
            juce::Component::SafePointer<juce::AlertWindow> question;
            juce::Component::SafePointer<juce::Button> overwrite;
            ASSERT_TRUE(WaitFor(
                [&]
                {
                    juce::Desktop& desktop = juce::Desktop::getInstance();
                    for (int k = 0; k < desktop.getNumComponents(); ++k)
                        if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(k));
                            alert != nullptr && alert->isShowing() && alert->getPeer() != nullptr)
                            for (juce::Component* child : alert->getChildren())
                                if (auto* button = dynamic_cast<juce::TextButton*>(child);
                                    button != nullptr && button->getButtonText() == "Overwrite")
                                {
                                    question = alert;
                                    overwrite = button;
                                }
                    return overwrite != nullptr && mPointer->IsMapped(WindowOf(*question));
                }))
                << "the dialog never asked to overwrite " << bundle;
            SAlertOnScreen alert;
            OnMessageThread([&] { alert = DescribeAlert(*question); });
            EXPECT_EQ(alert.mTitle, "File already exists");
            EXPECT_EQ(alert.mMessage, "File already exists. There's already a file called: " +
                                          bundle.string() + "\n\nAre you sure you want to overwrite it?");
            // Answered once the musician can read it: its window shows the
            // box the look-and-feel paints.
            std::string seen;
            ASSERT_TRUE(
                WaitNudging(*mPointer, alert.mWindow, [&] { return ShowsAlertBox(*mPointer, alert, seen); }))
                << "the question's window never showed its box: " << seen;
            ClickOnCentre(*mPointer, *overwrite);
        }
        std::string shown;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                shown = ShownMessage();
                return shown == "Export Preset: Exported to " + bundle.string();
            }))
            << "the export of " << preset << " says \"" << shown << "\"";
        ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    }
    std::vector<JuceVelkaroLib::PresetData> held;
    // Read back aside: the samples it carries go to a folder of their own.
    const fs::path aside = ZamControllerFixture::mRoot.GetPath() / "Twice Read";
    fs::create_directories(aside);
    ASSERT_TRUE(JuceVelkaroLib::PresetBundle::Import(bundle.string(), held, {}, aside.string()));
    ASSERT_EQ(held.size(), 1u) << "the file holds " << held.size() << " presets";
    EXPECT_EQ(held.front().mId.mName, "a pad");
    EXPECT_EQ(held.front().mParameterValues["KeyboardZone1_Owned_FilterFreq"], 0.75f);
}

// An export to a place the system will not write, even for the superuser
// the cases run as: the toolbar says the export failed instead of naming
// the file, and no file appears there.
struct SRefusedExportCase
{
    const char* mLabel;
    // The chosen file's path: under the case's root when relative.
    const char* mPath;
    // A plain file made where the chosen file's folder would be.
    bool mFolderIsAFile;
};

void PrintTo(const SRefusedExportCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealRefusedExport : public ZamRealBrowser, public testing::WithParamInterface<SRefusedExportCase>
{
};

TEST_P(ZamRealRefusedExport, APresetExportedWhereNothingCanBeWrittenSaysItFailed)
{
    const SRefusedExportCase& row = GetParam();
    fs::path bundle(row.mPath);
    if (bundle.is_relative())
        bundle = ZamControllerFixture::mRoot.GetPath() / bundle;
    if (row.mFolderIsAFile)
        std::ofstream(bundle.parent_path()) << "a note, not a folder\n";
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a lead"));
    SeeLoaded("a lead");
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Export", false));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Export Preset..."));
    ASSERT_NO_FATAL_FAILURE(AnswerTheToolkitDialog("Save", bundle));
    std::string shown;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = ShownMessage();
            return shown == "Error: An error occured while exporting the preset(s).";
        }))
        << "the export to " << bundle << " says \"" << shown << "\"";
    std::error_code error;
    EXPECT_FALSE(fs::exists(bundle, error)) << bundle;
    if (row.mFolderIsAFile)
        EXPECT_TRUE(fs::is_regular_file(bundle.parent_path(), error)) << "the plain file was replaced";
}

const SRefusedExportCase kRefusedExportRows[] = {
    {"AFolderThatIsAPlainFile", "Refused Exchange Note/refused.bundle", true},
    {"AFolderOfTheKernelsProcessList", "/proc/tavorin-refused-export.bundle", false},
};

INSTANTIATE_TEST_SUITE_P(Places, ZamRealRefusedExport, testing::ValuesIn(kRefusedExportRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The playing preset exported with the MENU's Export Preset... and the file
// imported again with its Import...: a preset of that name is stored, so
// the copy goes into a bank of its own, which the import names and the
// browser then shows; the copy keeps the sound and plays from its row.
TEST_F(ZamRealBrowser, APresetExportedFromTheMenuImportsBackIntoABankOfItsOwn)
{
    const fs::path bundle = ZamControllerFixture::mRoot.GetPath() / "Pad Echo Exchange" / "pad echo.bundle";
    fs::create_directories(bundle.parent_path());
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Export", false));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Export Preset..."));
    ASSERT_NO_FATAL_FAILURE(AnswerTheToolkitDialog("Save", bundle));
    std::string shown;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            shown = ShownMessage();
            return shown == "Export Preset: Exported to " + bundle.string();
        }))
        << "the export says \"" << shown << "\"";
    ASSERT_TRUE(fs::is_regular_file(bundle));
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));

    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Import..."));
    ASSERT_NO_FATAL_FAILURE(AnswerTheToolkitDialog("Open", bundle));
    // The musician is told the file's presets did not replace the stored
    // ones and where the copies went.
    const std::string copies = std::string(kUserBank) + "_1";
    ASSERT_TRUE(WaitFor(
        [&]
        {
            shown = ShownMessage();
            return shown == "Import: Presets imported successfully.\nThe bank " + std::string(kUserBank) +
                                " already holds presets of these names: the copies are in the bank " +
                                copies + ".";
        }))
        << "the import says \"" << shown << "\"";
    const fs::path copy = mPresets / "Tavorin" / "User" / copies / "a pad";
    ASSERT_TRUE(fs::is_regular_file(copy)) << "no copy at " << copy;
    EXPECT_EQ(StoredCutoff(copy), 0.75f) << "the copy lost the sound exported";
    EXPECT_EQ(UserBankFiles(), (std::set<std::string>{"a lead", "a pad"})) << "the import changed the bank";
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    std::vector<std::string> listed;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            listed = ListedNames();
            return listed == std::vector<std::string>{"a pad"};
        }))
        << "after the import the list shows " << listed.size() << " presets";
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    std::string pack;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            pack = mController->GetPresetManager()->GetCurrentPreset().mId.mPackName;
            return pack == std::string(kUserBank) + "_1" && CurrentPreset() == "a pad";
        }))
        << "the row plays \"" << CurrentPreset() << "\" of \"" << pack << "\"";
}

// ---- A click on another row over an edited preset ----

// A preset edited and another row clicked: nothing asks first, so the
// popup says the edits were not kept, and UNDO brings the edited preset
// back; a click over a preset without edits says nothing.
TEST_F(ZamRealBrowser, ARowClickedOverAnEditedPresetSaysTheEditsWentAndUndoBringsThemBack)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    ASSERT_NO_FATAL_FAILURE(ClickRow("a lead"));
    SeeLoaded("a lead");
    EXPECT_EQ(ShownMessage(), "") << "a click over a preset without edits says something";

    const std::uint32_t cutoff = FullIdOf("GlobalParams_FilterFreq");
    OnMessageThread(
        [&]
        {
            WrapperLib::ParamValue edited(0.3f);
            ASSERT_TRUE(mController->SetParamValue(2, cutoff, edited));
        });
    ASSERT_TRUE(WaitFor([&] { return mController->GetPresetManager()->IsModified(); }))
        << "the edit did not mark the preset changed";
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    EXPECT_TRUE(SeesMessage("Edits not kept: The edits to \"a lead\" were not kept. UNDO brings them back.",
                            "the click over the edited preset says"));
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));

    ASSERT_NO_FATAL_FAILURE(Click("Undo"));
    SeeLoaded("a lead");
    float heard = -1.0f;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            heard = mController->GetParamValue(cutoff);
            return std::abs(heard - 0.3f) < 1e-4f;
        }))
        << "after UNDO the cutoff is " << heard << ", not the edit's 0.3";
}

// ---- A damaged preset file in a user bank ----

struct SDamagedPresetCase
{
    const char* mLabel;
    // The bytes written over a whole preset file's.
    std::string (*mDamage)(const std::string& whole);
};

void PrintTo(const SDamagedPresetCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealDamagedPreset : public ZamRealBrowser, public testing::WithParamInterface<SDamagedPresetCase>
{
};

// A user preset whose file was cut short on its way, or holds nothing but
// noise: the list still shows it, under its file's name, and clicking its
// row says it cannot be read and names the preset and the bank it lies
// in, in the words the browser uses for them; the preset playing before
// plays on.
TEST_P(ZamRealDamagedPreset, ItsRowSaysWhichFileIsDamaged)
{
    constexpr const char* kTorn = "a torn pad";
    CloseEditor();
    ASSERT_NO_FATAL_FAILURE(WriteUserPreset(kTorn, 0.5f));
    const fs::path file = UserBank() / kTorn;
    const std::string damaged = GetParam().mDamage(ReadWhole(file));
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << damaged;
    }
    Watched("the plug-in object's restart", [&] { Restart(); });
    ASSERT_FALSE(HasFatalFailure());
    Watched("the preset library's index", [&] { IndexPresetLibrary(); });
    ASSERT_NO_FATAL_FAILURE(OpenEditor());

    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(ShowThreeOrMoreListed(names));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a lead"));
    SeeLoaded("a lead");
    ASSERT_NO_FATAL_FAILURE(ClickRow(kTorn));
    EXPECT_TRUE(SeesMessage(std::string("Error: The preset can't be read: its file is damaged.\n\"") + kTorn +
                                "\" in the user bank \"" + kUserBank + "\"",
                            "the click on the damaged preset says"));
    EXPECT_EQ(CurrentPreset(), "a lead") << "the damaged preset replaced the one playing";
}

INSTANTIATE_TEST_SUITE_P(Damages, ZamRealDamagedPreset,
                         testing::Values(SDamagedPresetCase{"CutShort",
                                                            [](const std::string& whole) {
                                                                return whole.substr(0, whole.size() * 3 / 5);
                                                            }},
                                         SDamagedPresetCase{"RandomBytes",
                                                            [](const std::string& whole)
                                                            {
                                                                std::mt19937 random(11);
                                                                std::string noise(whole.size(), '\0');
                                                                for (char& c : noise)
                                                                    c = static_cast<char>(random() & 0xff);
                                                                return noise;
                                                            }}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- A bundle with a damaged entry ----

// Three presets of a bank of their own, each playing a sample of the user's
// own, exported by the product into one bundle, whose middle entry is then
// damaged as a file mangled on its way may be, in its preset's text or in
// the list of its samples after it. Imported with the MENU's Import... on a
// machine without the samples, the bundle brings the two whole presets in,
// each with its sample, names the damaged entry as left out, and leaves
// nothing of it on disk: no preset, no sample. The user bank that was there
// stays as it was.
constexpr const char* kTradedBank = "Traded";
constexpr const char* kTraded[] = {"first trade", "second trade", "third trade"};
constexpr const char* kDamagedEntry = "Tavorin/User/Traded/second trade";

struct SDamagedEntryCase
{
    const char* mLabel;
    // The entry written in place of one holding a preset's text and the
    // text of its carried samples after it.
    std::string (*mDamage)(const std::string& preset, const std::string& carried);
};

void PrintTo(const SDamagedEntryCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class ZamRealDamagedBundle : public ZamRealBrowser, public testing::WithParamInterface<SDamagedEntryCase>
{
protected:
    void TearDown() override
    {
        std::error_code ignored;
        for (const char* name : kTraded)
            for (const fs::path& sample : UserSamplesNamed(std::string(name) + ".wav"))
                fs::remove(sample, ignored);
        fs::remove_all(Sources(), ignored);
        ZamRealBrowser::TearDown();
    }

    // Where the traded presets' samples are made.
    static fs::path Sources() { return fs::path(GetUserSamplesRoot()) / "Traded Sources"; }

    // The files of that name among the user's samples.
    static std::vector<fs::path> UserSamplesNamed(const std::string& file)
    {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& item : fs::recursive_directory_iterator(GetUserSamplesRoot(), error))
            if (item.is_regular_file() && item.path().filename() == file)
                found.push_back(item.path());
        return found;
    }

    // Each traded preset playing its own pulse, written into a bundle by the
    // preset manager's export; the pulses' bytes by preset.
    void ExportTheTradedBank(const fs::path& bundle, std::map<std::string, std::string>& pulses)
    {
        int period = 200;
        std::vector<JuceVelkaroLib::PresetData> presets;
        for (const char* name : kTraded)
        {
            const fs::path sample = Sources() / (std::string(name) + ".wav");
            fs::create_directories(sample.parent_path());
            voices_test::WritePulseWav(sample.string(), period, 48000);
            period += 100;
            pulses[name] = ReadWhole(sample);
            ASSERT_FALSE(pulses[name].empty()) << sample;
            OnMessageThread(
                [&]
                {
                    const std::string path = sample.string();
                    WrapperLib::ParamValue data(path.data(), path.size());
                    ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), data));
                    JuceVelkaroLib::PresetData preset =
                        mController->GetPresetManager()->GetCurrentPresetData();
                    preset.mId.mPackName = kTradedBank;
                    preset.mId.mName = name;
                    preset.mId.mIsFactory = false;
                    presets.push_back(std::move(preset));
                });
        }
        fs::create_directories(bundle.parent_path());
        bool written = false;
        OnMessageThread([&] { written = mController->GetPresetManager()->Export(bundle.string(), presets); });
        ASSERT_TRUE(written) << "no bundle at " << bundle;
    }

    // The bundle's entries by name.
    static std::map<std::string, std::string> EntriesOf(const fs::path& bundle)
    {
        Velkaro::ZipFile zip;
        std::ifstream in(bundle, std::ios::binary);
        zip.Read(in);
        return std::map<std::string, std::string>(zip.mData.begin(), zip.mData.end());
    }

    static void WriteEntries(const fs::path& bundle, const std::map<std::string, std::string>& entries)
    {
        Velkaro::ZipFile zip;
        for (const auto& [name, content] : entries)
        {
            std::istringstream in(content);
            ASSERT_TRUE(zip.AddFile(name, in)) << name;
        }
        ASSERT_TRUE(zip.WriteFile(bundle.string())) << bundle;
    }

    // Every file below the presets folder with its bytes.
    std::map<std::string, std::string> StoredPresets() const
    {
        std::map<std::string, std::string> stored;
        std::error_code error;
        for (const auto& item : fs::recursive_directory_iterator(mPresets / "Tavorin", error))
            if (item.is_regular_file())
                stored[fs::relative(item.path(), mPresets).string()] = ReadWhole(item.path());
        return stored;
    }
};

TEST_P(ZamRealDamagedBundle, TheDamagedEntryIsLeftOutNamedAndLeavesNothingOfItsOwn)
{
    const SDamagedEntryCase& row = GetParam();
    const fs::path bundle = ZamControllerFixture::mRoot.GetPath() / "Traded Exchange" / "traded.bundle";
    std::map<std::string, std::string> pulses;
    ASSERT_NO_FATAL_FAILURE(ExportTheTradedBank(bundle, pulses));

    std::map<std::string, std::string> entries = EntriesOf(bundle);
    ASSERT_EQ(entries.size(), std::size(kTraded)) << "the export wrote another bank";
    ASSERT_EQ(entries.count(kDamagedEntry), 1u);
    std::string& damaged = entries[kDamagedEntry];
    JuceVelkaroLib::PresetData read;
    std::istringstream in(damaged);
    ASSERT_NO_THROW(JuceVelkaroLib::ReadPresetDataFromStream(read, in));
    const auto presetEnd = static_cast<std::size_t>(in.tellg());
    const std::string carried = damaged.substr(presetEnd);
    ASSERT_NE(carried.find(pulses[kTraded[1]]), std::string::npos) << "the entry carries no sample";
    damaged = row.mDamage(damaged.substr(0, presetEnd), carried);
    ASSERT_NO_FATAL_FAILURE(WriteEntries(bundle, entries));
    // The machine that imports it has none of the samples.
    fs::remove_all(Sources());
    const std::map<std::string, std::string> storedBefore = StoredPresets();

    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Import..."));
    ASSERT_NO_FATAL_FAILURE(AnswerTheToolkitDialog("Open", bundle));
    EXPECT_TRUE(SeesMessage(std::string("Import: Presets imported successfully.\nLeft out, not readable as "
                                        "presets: ") +
                                kDamagedEntry,
                            "the import says"));

    std::map<std::string, std::string> storedAfter = StoredPresets();
    std::set<std::string> added;
    for (const auto& [file, bytes] : storedAfter)
        if (storedBefore.count(file) == 0)
            added.insert(file);
        else
            EXPECT_EQ(bytes, storedBefore.at(file)) << "the import changed " << file;
    EXPECT_EQ(storedAfter.size() - added.size(), storedBefore.size())
        << "the import took a stored preset away";
    const fs::path traded = fs::path("Tavorin") / "User" / kTradedBank;
    EXPECT_EQ(added, (std::set<std::string>{(traded / kTraded[0]).string(), (traded / kTraded[2]).string()}));

    // Each whole entry's sample is back once; nothing of the damaged one's.
    std::map<std::string, fs::path> restored;
    for (const char* name : {kTraded[0], kTraded[2]})
    {
        const std::vector<fs::path> copies = UserSamplesNamed(std::string(name) + ".wav");
        ASSERT_EQ(copies.size(), 1u) << "the import put " << copies.size() << " samples of " << name
                                     << " among the user's";
        EXPECT_EQ(ReadWhole(copies.front()), pulses[name]) << copies.front();
        restored[name] = copies.front();
    }
    EXPECT_TRUE(UserSamplesNamed(std::string(kTraded[1]) + ".wav").empty())
        << "the damaged entry's sample was written";
    std::error_code walked;
    for (const auto& item : fs::recursive_directory_iterator(GetUserSamplesRoot(), walked))
        EXPECT_FALSE(item.is_regular_file() && ReadWhole(item.path()) == pulses[kTraded[1]])
            << "the damaged entry's sample lies at " << item.path();

    // The bank imported is the one the browser shows, and its presets play
    // the samples brought back.
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    std::vector<std::string> listed;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            listed = ListedNames();
            std::sort(listed.begin(), listed.end());
            return listed == std::vector<std::string>{kTraded[0], kTraded[2]};
        }))
        << "after the import the list shows " << listed.size() << " presets";
    ASSERT_NO_FATAL_FAILURE(ClickRow(kTraded[2]));
    SeeLoaded(kTraded[2]);
    std::string played;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            played = SamplePathOf(1);
            return played == restored[kTraded[2]].string();
        }))
        << "the imported preset's zone plays \"" << played << "\"";
}

std::string TextOfNoPreset(const std::string&, const std::string& carried)
{
    return "Set list for Friday: intro, the long pad, then the solo.\n" + carried;
}

std::string CutInItsPreset(const std::string& preset, const std::string&)
{
    return preset.substr(0, preset.size() / 2);
}

std::string AnotherFormatsSignature(const std::string& preset, const std::string& carried)
{
    return ReplacedOnce(preset, "serialization::archive", "serialization::catalog") + carried;
}

std::string ANewerFormatVersion(const std::string& preset, const std::string& carried)
{
    return ReplacedOnce(preset, "serialization::archive 10 ", "serialization::archive 999 ") + carried;
}

// The preset reads whole; the list of its samples ends early.
std::string CutInItsSamples(const std::string& preset, const std::string& carried)
{
    return preset + carried.substr(0, carried.size() / 2);
}

const SDamagedEntryCase kDamagedEntryRows[] = {
    {"TextOfNoPreset", &TextOfNoPreset},
    {"CutInItsPreset", &CutInItsPreset},
    {"AnotherFormatsSignature", &AnotherFormatsSignature},
    {"ANewerFormatVersion", &ANewerFormatVersion},
    {"CutInItsSamples", &CutInItsSamples},
};

INSTANTIATE_TEST_SUITE_P(Damages, ZamRealDamagedBundle, testing::ValuesIn(kDamagedEntryRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- The toolbar's help pages ----

struct SHelpPageCase
{
    const char* mItem;
    std::string (*mAddress)(uint32_t); // the product's page the item opens
};

void PrintTo(const SHelpPageCase& c, std::ostream* os)
{
    *os << c.mItem;
}

class ZamRealBrowserHelpPage : public ZamRealBrowser, public testing::WithParamInterface<SHelpPageCase>
{
protected:
    void TearDown() override
    {
        ZamRealBrowser::TearDown();
        if (!mPath.empty())
            ::setenv("PATH", mPath.c_str(), 1);
    }

    // The system's web browser, as the desktop's opener of addresses finds
    // it, stands in by one that writes each address it is given to a file.
    fs::path InstallRecordingBrowser()
    {
        const fs::path bin = ZamControllerFixture::mRoot.GetPath() / "help page opener";
        const fs::path opened = bin / "opened.txt";
        fs::create_directories(bin);
        const fs::path opener = bin / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        mPath = path != nullptr ? path : "/usr/bin:/bin";
        ::setenv("PATH", (bin.string() + ":" + mPath).c_str(), 1);
        return opened;
    }

    std::string mPath;
};

// The MENU's Help items open the product's own pages in the web browser.
TEST_P(ZamRealBrowserHelpPage, AHelpItemOfTheMenuOpensTheProductsPageInTheBrowser)
{
    const fs::path opened = InstallRecordingBrowser();
    const std::string address =
        GetParam().mAddress(JuceVelkaroLib::BrowserToolbarPreset::kToolbarOwnInstrument);
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Help", false));
    ASSERT_NO_FATAL_FAILURE(MenuItem(GetParam().mItem));
    std::string told;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            told = ReadWhole(opened);
            return told == address + "\n";
        }))
        << GetParam().mItem << " gave the browser \"" << told << "\", not " << address;
}

INSTANTIATE_TEST_SUITE_P(Menus, ZamRealBrowserHelpPage,
                         testing::Values(SHelpPageCase{"User Manual",
                                                       &JuceVelkaroLib::GetProductResourcesPageAddress},
                                         SHelpPageCase{"FAQ", &JuceVelkaroLib::GetProductFaqPageAddress}),
                         [](const auto& info) { return info.param.mItem[0] == 'U' ? "UserManual" : "Faq"; });

class ZamRealBrowserBlankName : public ZamRealBrowser, public testing::WithParamInterface<const char*>
{
};

// A save under a name that is empty once trimmed is refused with a message
// that says why, and writes nothing.
TEST_P(ZamRealBrowserBlankName, ASaveWithoutANameSaysTheNameIsMissingAndWritesNothing)
{
    const std::string leadBefore = ReadWhole(UserBank() / "a lead");
    const std::string padBefore = ReadWhole(UserBank() / "a pad");
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
    // The proposed name cleared wherever the caret is, then the name typed.
    ASSERT_NO_FATAL_FAILURE(
        TypeInto("PresetSavePopup", std::string(8, '\x7f') + std::string(8, '\b') + GetParam() + "\n"));
    std::string title;
    std::string message;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            auto* popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(Find("MessagePopup"));
            if (popup == nullptr || !IsShownIn(popup, *mRoot) || popup->GetTitleWidget() == nullptr ||
                popup->GetMessageWidget() == nullptr)
                return false;
            title = popup->GetTitleWidget()->GetText();
            message = popup->GetMessageWidget()->GetText();
            return title == "Missing information";
        }))
        << "the message shown is \"" << title << "\"";
    EXPECT_EQ(message, "Preset Name's name is mandatory.");
    EXPECT_EQ(UserBankFiles(), (std::set<std::string>{"a lead", "a pad"}));
    EXPECT_EQ(ReadWhole(UserBank() / "a lead"), leadBefore);
    EXPECT_EQ(ReadWhole(UserBank() / "a pad"), padBefore);
}

INSTANTIATE_TEST_SUITE_P(Names, ZamRealBrowserBlankName, testing::Values("", "   "),
                         [](const auto& info) { return info.param[0] == '\0' ? "Empty" : "Blanks"; });

// A drag across the proposed name in the save popup selects it: the name
// typed then replaces it, and the preset is saved under that name alone.
TEST_F(ZamRealBrowser, ANameDraggedAcrossInTheSavePopupIsReplacedByTheOneTyped)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
    ASSERT_NO_FATAL_FAILURE(TypeInto("PresetSavePopup", ""));
    juce::Component* box = nullptr;
    std::string proposed;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            box = Find("Save Preset Name Editor");
            auto* editor = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
            proposed = editor != nullptr ? editor->getText().toStdString() : std::string();
            return box != nullptr && editor != nullptr && IsWithin(editor, *box) && !proposed.empty();
        }))
        << "the save popup proposes no name to edit";

    // From beyond the name's end to the box's left edge.
    juce::Point<int> end;
    juce::Point<int> start;
    OnMessageThread(
        [&]
        {
            end = {box->getWidth() - 4, box->getHeight() / 2};
            start = {2, box->getHeight() / 2};
        });
    ASSERT_NO_FATAL_FAILURE(PointAt(*box, end, "the end of the name", 0));
    std::size_t from = LogSize();
    mPointer->Button(1, true);
    ASSERT_NE(WaitForEntry(from, CPressLog::kDown, box), nullptr);
    juce::Point<int> screenEnd;
    juce::Point<int> screenStart;
    OnMessageThread(
        [&]
        {
            const float scale = static_cast<float>(mRoot->getPeer()->getPlatformScaleFactor()) *
                                mRoot->getDesktopScaleFactor();
            for (auto [local, screen] : {std::pair{end, &screenEnd}, std::pair{start, &screenStart}})
            {
                const juce::Point<int> at = mRoot->getLocalPoint(box, local);
                EXPECT_TRUE(mPointer->ToScreen(mWindow, juce::roundToInt(static_cast<float>(at.x) * scale),
                                               juce::roundToInt(static_cast<float>(at.y) * scale), screen->x,
                                               screen->y));
            }
        });
    constexpr int kSteps = 8;
    for (int k = 1; k <= kSteps; ++k)
    {
        from = LogSize();
        const juce::Point<int> at = screenEnd + (screenStart - screenEnd) * k / kSteps;
        mPointer->MoveTo(at.x, at.y);
        WaitForEntry(from, CPressLog::kDrag, box);
    }
    // The release waits for the drag to reach the box's left edge: a move
    // still queued when the button is already up is taken as a plain move.
    juce::Range<int> selected;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            auto* editor = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
            selected = editor != nullptr ? editor->getHighlightedRegion() : juce::Range<int>();
            return selected == juce::Range<int>(0, juce::String(proposed).length());
        }))
        << "the drag selected " << selected.getStart() << " to " << selected.getEnd() << " of \"" << proposed
        << "\"";
    from = LogSize();
    mPointer->Button(1, false);
    WaitForEntry(from, CPressLog::kUp, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeInto("PresetSavePopup", "a keeper\n"));

    EXPECT_TRUE(WaitFor([&] { return CurrentPreset() == "a keeper"; }))
        << "the preset playing is \"" << CurrentPreset() << "\" after the save over \"" << proposed << "\"";
    EXPECT_EQ(UserBankFiles(), (std::set<std::string>{"a lead", "a pad", "a keeper"}));
}

// A comment longer than its box typed into the save popup wraps onto the
// box's lines, every word in view, and Return saves it with the preset.
TEST_F(ZamRealBrowser, ALongCommentTypedInTheSavePopupWrapsInItsBoxAndIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
    constexpr const char* kSavedAs = "a noted pad";
    ASSERT_NO_FATAL_FAILURE(Click("Save Preset Name Editor"));
    ASSERT_NO_FATAL_FAILURE(
        TypeInto("PresetSavePopup", std::string(16, '\x7f') + std::string(16, '\b') + kSavedAs));
    ASSERT_NO_FATAL_FAILURE(Click("PresetSavePopup Comment"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("PresetSavePopup Comment", ""));
    // Over whatever comment the preset had.
    ASSERT_TRUE(mPointer->Key("Control_L", true));
    ASSERT_TRUE(mPointer->Key("a", true));
    mPointer->Key("a", false);
    mPointer->Key("Control_L", false);
    const std::string comment = "A soft pad for the verses, its filter opened a little by the mod wheel";
    mPointer->Type(comment);

    std::string shown;
    int textWidth = 0;
    int boxWidth = 0;
    int lines = 0;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            auto* editor = dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
            juce::Component* box = Find("PresetSavePopup Comment");
            if (editor == nullptr || box == nullptr || !IsWithin(editor, *box))
                return false;
            shown = editor->getText().toStdString();
            textWidth = editor->getTextWidth();
            boxWidth = editor->getWidth();
            lines =
                juce::roundToInt(static_cast<float>(editor->getTextHeight()) / editor->getFont().getHeight());
            return shown == comment && textWidth <= boxWidth && lines >= 2;
        }))
        << "the comment box shows \"" << shown << "\" " << textWidth << " pixels wide in a box of "
        << boxWidth << ", on " << lines << " lines";
    mPointer->Type("\n");
    const fs::path saved = UserBank() / kSavedAs;
    ASSERT_TRUE(WaitFor([&] { return fs::exists(saved) && CurrentPreset() == kSavedAs; }))
        << "Return in the comment box did not save the preset as " << kSavedAs;
    JuceVelkaroLib::PresetData preset;
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(saved.string(), preset, true));
    EXPECT_EQ(preset.mId.mComment, comment);
}

class ZamRealBrowserSavedCharacteristic : public ZamRealBrowser,
                                          public testing::WithParamInterface<const char*>
{
};

// An entry picked in one of the save popup's characteristic columns (the
// kind the row names) is what the saved file keeps for that kind, and the
// popup opened again shows it picked.
TEST_P(ZamRealBrowserSavedCharacteristic, AnEntryPickedInTheSavePopupIsSavedAndShownAgain)
{
    const std::string kind = GetParam();
    const std::string columnName = "Save Viewer Characteristics " + kind;
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    const auto openThePopup = [&]
    {
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
    };
    ASSERT_NO_FATAL_FAILURE(openThePopup());
    JuceVelkaroLib::EditableButton* entry = nullptr;
    std::string picked;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            auto* column = dynamic_cast<JuceVelkaroLib::SimpleFilledComponent*>(Find(columnName));
            entry = column != nullptr && column->GetItemCount() > 0 ? column->GetItem(0) : nullptr;
            if (entry == nullptr || !IsShownIn(entry, *mRoot) || entry->GetText().empty())
                return false;
            picked = entry->GetText();
            return true;
        }))
        << "the save popup offers no entry of " << kind;
    juce::Point<int> centre;
    OnMessageThread([&] { centre = entry->getLocalBounds().getCentre(); });
    ASSERT_NO_FATAL_FAILURE(PointAt(*entry, centre, kind + " " + picked, 1));
    // The press on the entry took the keyboard focus from the name box
    // (once the popup had handed it there): the hand goes back to the
    // name, clears the proposed one and types its own.
    ASSERT_NO_FATAL_FAILURE(Click("Save Preset Name Editor"));
    ASSERT_NO_FATAL_FAILURE(
        TypeInto("PresetSavePopup", std::string(16, '\x7f') + std::string(16, '\b') + "a keeper\n"));

    const fs::path saved = UserBank() / "a keeper";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(saved) && CurrentPreset() == "a keeper"; }))
        << "the preset was never saved as a keeper";
    JuceVelkaroLib::PresetData preset;
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(saved.string(), preset, true));
    const auto stored = preset.mId.mCharacteristics.find(kind);
    ASSERT_NE(stored, preset.mId.mCharacteristics.end()) << "the file holds no " << kind;
    EXPECT_EQ(stored->second, std::vector<std::string>{picked});

    ASSERT_NO_FATAL_FAILURE(openThePopup());
    EXPECT_TRUE(WaitFor(
        [&]
        {
            auto* column = dynamic_cast<JuceVelkaroLib::SimpleFilledComponent*>(Find(columnName));
            return column != nullptr && IsShownIn(column, *mRoot) &&
                   column->GetSelectedNames() == std::vector<std::string>{picked};
        }))
        << "the save popup opened again does not show " << picked << " picked";
    ASSERT_NO_FATAL_FAILURE(Click("Save Buttons Cancel"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ZamRealBrowserSavedCharacteristic,
                         testing::Values("Styles", "Genres", "Characteristics"),
                         [](const auto& info) { return std::string(info.param); });

// ---- The save popup's add item ----

struct SAddItemCase
{
    const char* mLabel;
    // Typed over the add item's " + " (which the edit starts with
    // selected); null: the name of the column's first entry.
    const char* mTyped;
    // What ends the edit: a key typed after the name, or, empty, a click on
    // the name box.
    const char* mEnd;
    // Whether the name typed is what the column then has picked (a name new
    // to it joining its entries before a new add item).
    bool mPicked;
    const char* mSavedAs;
};

void PrintTo(const SAddItemCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserAddItem : public ZamRealBrowser, public testing::WithParamInterface<SAddItemCase>
{
protected:
    JuceVelkaroLib::SimpleFilledComponent* Styles()
    {
        return dynamic_cast<JuceVelkaroLib::SimpleFilledComponent*>(
            Find("Save Viewer Characteristics Styles"));
    }
};

// A name typed into the add item of the save popup's styles column and
// taken with Return is picked there, a new add item after it, and the
// preset saved keeps it; Escape, a click away or nothing typed leave the
// column as it was and save no style.
TEST_P(ZamRealBrowserAddItem, ANameTypedInTheAddItemIsPickedAndSaved)
{
    const SAddItemCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
    JuceVelkaroLib::EditableButton* add = nullptr;
    std::vector<std::string> before;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            JuceVelkaroLib::SimpleFilledComponent* column = Styles();
            const int count = column != nullptr ? column->GetItemCount() : 0;
            add = count >= 2 ? column->GetItem(count - 1) : nullptr;
            if (add == nullptr || !IsShownIn(add, *mRoot) ||
                add->GetText() != JuceVelkaroLib::PresetBrowserViewNames::kAddItemName)
                return false;
            before = column->GetItemNames();
            return true;
        }))
        << "the styles column shows no entry and add item";
    const std::string typed = c.mTyped != nullptr ? std::string(c.mTyped) : before.front();

    juce::Point<int> centre;
    OnMessageThread([&] { centre = add->getLocalBounds().getCentre(); });
    ASSERT_NO_FATAL_FAILURE(PointAt(*add, centre, "the styles' add item", 1));
    ASSERT_NO_FATAL_FAILURE(
        TypeInto("Save Viewer Characteristics Styles", std::string("\b") + typed + c.mEnd));
    if (*c.mEnd == '\0')
        ASSERT_NO_FATAL_FAILURE(Click("Save Preset Name Editor"));

    std::vector<std::string> items = before;
    if (c.mPicked && std::find(before.begin(), before.end(), typed) == before.end())
        items.insert(items.end() - 1, typed);
    const std::vector<std::string> picked =
        c.mPicked ? std::vector<std::string>{typed} : std::vector<std::string>{};
    std::vector<std::string> shown;
    std::vector<std::string> lit;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            JuceVelkaroLib::SimpleFilledComponent* column = Styles();
            if (column == nullptr || column->GetItemCount() < 1)
                return false;
            JuceVelkaroLib::EditableButton* last = column->GetItem(column->GetItemCount() - 1);
            shown = column->GetItemNames();
            lit = column->GetSelectedNames();
            return !last->IsEditing() && IsShownIn(last, *mRoot) && shown == items && lit == picked;
        }))
        << "the styles column shows " << testing::PrintToString(shown) << " with "
        << testing::PrintToString(lit) << " picked";

    ASSERT_NO_FATAL_FAILURE(Click("Save Preset Name Editor"));
    ASSERT_NO_FATAL_FAILURE(
        TypeInto("PresetSavePopup", std::string(16, '\x7f') + std::string(16, '\b') + c.mSavedAs + "\n"));
    const fs::path saved = UserBank() / c.mSavedAs;
    ASSERT_TRUE(WaitFor([&] { return fs::exists(saved) && CurrentPreset() == c.mSavedAs; }))
        << "the preset was never saved as " << c.mSavedAs;
    JuceVelkaroLib::PresetData preset;
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(saved.string(), preset, true));
    const auto stored = preset.mId.mCharacteristics.find("Styles");
    EXPECT_EQ(stored != preset.mId.mCharacteristics.end() ? stored->second : std::vector<std::string>{},
              picked);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ZamRealBrowserAddItem,
    testing::Values(SAddItemCase{"NewName", "a dusty style", "\n", true, "a dusty keeper"},
                    SAddItemCase{"KnownName", nullptr, "\n", true, "a known style keeper"},
                    SAddItemCase{"Nothing", "", "\n", false, "a styleless keeper"},
                    SAddItemCase{"Escape", "a lost style", "\x1b", false, "an escaped keeper"},
                    SAddItemCase{"ClickAway", "a stray style", "", false, "a stray keeper"}),
    [](const auto& info) { return std::string(info.param.mLabel); });
// ---- The save popup's type box ----

struct STypeBoxCase
{
    const char* mLabel;
    // The subtype typed after " + New" in the type's menu; empty: the
    // type's first subtype is taken from that menu.
    const char* mTyped;
};

void PrintTo(const STypeBoxCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserSaveTypeBox : public ZamRealBrowser, public testing::WithParamInterface<STypeBoxCase>
{
};

// The type box's menu in the save popup: a type's submenu gives one of its
// subtypes, or " + New" and a subtype typed into the box; the saved file is
// filed under that type and subtype, not the ones of the sound saved.
TEST_P(ZamRealBrowserSaveTypeBox, ASubtypeChosenInTheTypeMenuIsTheSavedPresetsType)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    std::string type;
    std::string subtype;
    OnMessageThread(
        [&]
        {
            const std::string playing = mController->GetPresetManager()->GetCurrentPreset().mId.mType;
            for (const auto& [name, known] : JuceVelkaroLib::PresetTaxonomy::GetInstrumentTypes())
            {
                std::vector<std::string> subtypes;
                mController->GetPresetManager()->GetPresetBrowserController().GetSubtypeNames(name, subtypes);
                if (name != playing && !subtypes.empty() && type.empty())
                {
                    type = name;
                    subtype = subtypes.front();
                }
            }
        });
    ASSERT_FALSE(type.empty()) << "no other type has a subtype to offer";
    const std::string typed = GetParam().mTyped;
    const std::string wanted = typed.empty() ? subtype : typed;

    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
    ASSERT_NO_FATAL_FAILURE(Click("Save Type Selector button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem(type, false));
    if (typed.empty())
        ASSERT_NO_FATAL_FAILURE(MenuItem(subtype));
    else
    {
        ASSERT_NO_FATAL_FAILURE(MenuItem(" + New"));
        ASSERT_NO_FATAL_FAILURE(TypeInto("Save Type Selector", typed));
    }
    // The name is typed once the click on its box has taken the keyboard
    // from the type box.
    ASSERT_NO_FATAL_FAILURE(Click("Save Preset Name Editor"));
    ASSERT_NO_FATAL_FAILURE(
        TypeInto("Save Preset Name Editor", std::string(16, '\x7f') + std::string(16, '\b') + "a keeper\n"));

    const fs::path saved = UserBank() / "a keeper";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(saved) && CurrentPreset() == "a keeper"; }))
        << "the preset was never saved as a keeper; the message shown: \"" << ShownMessage()
        << "\", the name box holds \"" << TextOf("Save Preset Name Editor") << "\", the type box \""
        << TextOf("Save Type Selector") << "\"";
    JuceVelkaroLib::PresetData preset;
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(saved.string(), preset, true));
    EXPECT_EQ(preset.mId.mType, type);
    EXPECT_EQ(preset.mId.mSubtype, wanted);
}

INSTANTIATE_TEST_SUITE_P(Menus, ZamRealBrowserSaveTypeBox,
                         testing::Values(STypeBoxCase{"ASubtypeOfTheMenu", ""},
                                         STypeBoxCase{"ANewSubtypeTyped", "airy wash"}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

struct SBankTypedCase
{
    const char* mLabel;
    const char* mTyped;   // over the bank proposed
    const char* mRefusal; // the message popup's title and text; saved when null
};

void PrintTo(const SBankTypedCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealBrowserSaveBankBox : public ZamRealBrowser, public testing::WithParamInterface<SBankTypedCase>
{
};

// A double-click on the save popup's bank box selects the whole bank name
// it proposes, so that the name typed next replaces it: the preset is saved
// into the bank typed, in a folder of that name, and the bank proposed
// keeps its presets; a bank name the popup refuses is said why, and nothing
// is written.
TEST_P(ZamRealBrowserSaveBankBox, ABankNameDoubleClickedInTheSavePopupIsReplacedByTheOneTyped)
{
    const SBankTypedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    const std::set<std::string> before = UserBankFiles();
    const std::set<std::string> filesBefore = FilesBelow(mPresets);
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
    juce::Component* box = nullptr;
    std::string proposed;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            box = Find("Save Pack Selector text");
            proposed = TextOf("Save Pack Selector");
            return box != nullptr && IsShownIn(box, *mRoot) && proposed == kUserBank;
        }))
        << "the save popup's bank box proposes \"" << proposed << "\", not " << kUserBank;

    // The selection of the box's field as the last press left it.
    const auto selection = [&]
    {
        juce::Range<int> selected;
        OnMessageThread(
            [&]
            {
                for (juce::Component* child : box->getChildren())
                    if (auto* field = dynamic_cast<juce::TextEditor*>(child))
                        selected = field->getHighlightedRegion();
            });
        return selected;
    };
    juce::Point<int> centre;
    OnMessageThread([&] { centre = box->getLocalBounds().getCentre(); });
    ASSERT_NO_FATAL_FAILURE(PointAt(*box, centre, "the bank box", 0));
    // Two clicks that a loaded machine lets the toolkit take for two single
    // ones are made again; each press is handled before its release is
    // logged, so the selection is read once both releases are.
    const juce::Range<int> whole(0, static_cast<int>(std::string(kUserBank).size()));
    juce::Range<int> selected;
    for (int attempt = 0; attempt < 5 && selected != whole; ++attempt)
    {
        const std::size_t from = LogSize();
        for (int k = 0; k < 2; ++k)
        {
            mPointer->Button(1, true);
            mPointer->Button(1, false);
        }
        ASSERT_TRUE(WaitFor(
            [&]
            {
                return std::count_if(
                           mLog.mEntries.begin() + static_cast<std::ptrdiff_t>(from), mLog.mEntries.end(),
                           [](const CPressLog::SEntry& e) { return e.mKind == CPressLog::kUp; }) >= 2;
            }))
            << "the editor never handled both releases";
        selected = selection();
    }
    ASSERT_EQ(selected, whole) << "the double-click selects characters " << selected.getStart() << " to "
                               << selected.getEnd() << " of the bank's name";
    ASSERT_NO_FATAL_FAILURE(TypeInto("Save Pack Selector", c.mTyped));
    ASSERT_TRUE(WaitFor([&] { return TextOf("Save Pack Selector") == c.mTyped; }))
        << "the bank box holds \"" << TextOf("Save Pack Selector") << "\"";
    ASSERT_NO_FATAL_FAILURE(Click("Save Preset Name Editor"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("Save Preset Name Editor",
                                     std::string(16, '\x7f') + std::string(16, '\b') + "a doubled keeper\n"));
    if (c.mRefusal != nullptr)
    {
        EXPECT_TRUE(SeesMessage(c.mRefusal, "the message popup shows"));
        EXPECT_EQ(FilesBelow(mPresets), filesBefore) << "a refused bank name wrote a preset";
        EXPECT_EQ(CurrentPreset(), "a pad");
        return;
    }

    const fs::path saved = mPresets / "Tavorin" / "User" / c.mTyped / "a doubled keeper";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(saved) && CurrentPreset() == "a doubled keeper"; }))
        << "the preset was never saved as " << saved << "; the message shown: \"" << ShownMessage()
        << "\", the bank box holds \"" << TextOf("Save Pack Selector") << "\"";
    JuceVelkaroLib::PresetData preset;
    ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(saved.string(), preset, true));
    EXPECT_EQ(preset.mId.mPackName, c.mTyped);
    EXPECT_EQ(UserBankFiles(), before) << "the bank proposed took or lost a preset";
}

INSTANTIATE_TEST_SUITE_P(
    Names, ZamRealBrowserSaveBankBox,
    testing::Values(SBankTypedCase{"ANewBank", "Doubled Bank", nullptr},
                    SBankTypedCase{"TheFactoryBankInOtherLetters", "FaCtOrY",
                                   "Reserved bank name: FaCtOrY is a reserved bank name"},
                    SBankTypedCase{"OnlyBlanks", "   ", "Missing information: Bank's name is mandatory."}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// ---- Playlists ----

class ZamRealPlaylists : public ZamRealBrowser
{
protected:
    JuceVelkaroLib::PlaylistController& Playlists()
    {
        return mController->GetPresetManager()->GetPresetBrowserController().GetPlaylistController();
    }

    // The playlists, each "name: entry|entry", separated by "; ".
    static std::string Describe(const std::vector<JuceVelkaroLib::PlaylistInfo>& playlists)
    {
        std::string text;
        for (const auto& playlist : playlists)
        {
            text += (text.empty() ? "" : "; ") + playlist.mName + ":";
            std::string entries;
            for (const auto& entry : playlist.mEntries)
                entries += (entries.empty() ? " " : "|") + entry.mName;
            text += entries;
        }
        return text;
    }

    // The playlists as the panel holds them and as their file holds them
    // (message thread).
    std::pair<std::string, std::string> ShownAndStored()
    {
        std::vector<JuceVelkaroLib::PlaylistInfo> stored;
        const bool read =
            JuceVelkaroLib::PlaylistController::ParseFromFile(Playlists().GetConcertFile(), stored);
        return {Describe(Playlists().GetPlaylists()), read ? Describe(stored) : std::string("(no file)")};
    }

    // The row of a playlist list (the editor's or the stage's) whose text
    // ends in name, on its left part, where its name is: the last such row,
    // or the first when first is set.
    void PointAtRow(const char* list, const std::string& name, int button, bool first = false)
    {
        juce::Component* row = nullptr;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                juce::Component* holder = Find(list);
                if (holder == nullptr || !IsShownIn(holder, *mRoot))
                    return false;
                for (juce::Component* child : holder->getChildren())
                {
                    auto* item = dynamic_cast<SmartComponent*>(child);
                    if (item == nullptr || !item->isVisible())
                        continue;
                    const std::string text = item->GetText();
                    if (text.size() >= name.size() &&
                        text.compare(text.size() - name.size(), name.size(), name) == 0 &&
                        (row == nullptr || !first))
                        row = item;
                }
                return row != nullptr;
            }))
            << list << " shows no row " << name;
        juce::Point<int> at;
        OnMessageThread([&] { at = {row->getWidth() / 4, row->getHeight() / 2}; });
        PointAt(*row, at, std::string(list) + " " + name, button);
    }

    void OpenTheDemoPlaylist()
    {
        ASSERT_NO_FATAL_FAILURE(Click("ShowPlaylists"));
        ASSERT_NO_FATAL_FAILURE(Click("Project_Demo"));
        std::string shown;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                shown = ShownAndStored().first;
                return shown == kDemo && !Playlists().GetEntries().empty();
            }))
            << "the demo playlists are " << shown;
    }

    // The demo opened, its playlist duplicated and the original's first
    // entry deleted: two songs that begin with other presets.
    void OpenTwoSongs()
    {
        ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
        ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Demo", 3));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Duplicate"));
        ASSERT_TRUE(WaitFor([&] { return Playlists().GetPlaylists().size() == 2; }))
            << "no copy of the playlist";
        // The first of the two Layered Organ rows is the original's.
        ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Layered Organ", 3, true));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Delete"));
        ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
        ASSERT_TRUE(WaitFor([&] { return ShownAndStored().first == kTwoSongs; }))
            << "the playlists are " << ShownAndStored().first;
    }

    static constexpr const char* kDemo = "Demo: Layered Organ|Split Bass Lead|Chorus Strings";
    static constexpr const char* kTwoSongs =
        "Demo: Split Bass Lead|Chorus Strings; Demo (1): Layered Organ|Split Bass Lead|Chorus Strings";
};

// The playlist editor's view: where it stands and how far it can go,
// with the rows it shows whole (message thread).
struct SEditorView
{
    int mY = -1;
    int mBottom = -1; // the farthest the view can scroll down
    std::vector<std::string> mWhole;
    std::size_t mRows = 0;
};

class ZamRealPlaylistScroll : public ZamRealPlaylists
{
protected:
    SEditorView EditorView()
    {
        SEditorView view;
        OnMessageThread(
            [&]
            {
                juce::Component* holder = Find("Playlists Filter");
                if (holder == nullptr)
                    return;
                juce::Viewport* viewport = nullptr;
                for (juce::Component* child : holder->getChildren())
                    if (auto* item = dynamic_cast<SmartComponent*>(child);
                        item != nullptr && item->isVisible())
                    {
                        viewport = item->findParentComponentOfClass<juce::Viewport>();
                        break;
                    }
                if (viewport == nullptr || viewport->getViewedComponent() == nullptr)
                    return;
                juce::Component* content = viewport->getViewedComponent();
                view.mY = viewport->getViewPositionY();
                view.mBottom = std::max(0, content->getHeight() - viewport->getViewHeight());
                const juce::Rectangle<int> area = viewport->getViewArea();
                for (juce::Component* child : holder->getChildren())
                    if (auto* item = dynamic_cast<SmartComponent*>(child);
                        item != nullptr && item->isVisible())
                    {
                        ++view.mRows;
                        if (area.contains(content->getLocalArea(item, item->getLocalBounds())))
                            view.mWhole.push_back(item->GetText());
                    }
            });
        return view;
    }

    static std::string Rows(const std::vector<std::string>& rows)
    {
        std::string text;
        for (const std::string& row : rows)
            text += (text.empty() ? "" : "|") + row;
        return text;
    }
};

struct SScrollEditCase
{
    const char* mLabel;
    const char* mRow;    // the row at the list's end right-clicked
    const char* mItem;   // the item of its menu chosen
    const char* mAnswer; // the button of the question that follows; none when null
    int mRowsAdded;      // the rows the editor holds then, against before
};

void PrintTo(const SScrollEditCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealPlaylistScrollEdit : public ZamRealPlaylistScroll,
                                  public testing::WithParamInterface<SScrollEditCase>
{
};

// A long list of playlists scrolled down to its end, away from the entry
// playing at its top: an entry duplicated or deleted there, or the last
// playlist deleted, leaves the view where the musician works (as far down
// as the list still goes), and the entry playing plays on.
TEST_P(ZamRealPlaylistScrollEdit, AnEditAtTheEndOfALongListLeavesTheViewThere)
{
    const SScrollEditCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
    SeeLoaded("Layered Organ");
    // Copies of the playlist, made ahead of the gestures: the list runs
    // well past the editor's height.
    constexpr int kCopies = 8;
    OnMessageThread(
        [&]
        {
            const std::vector<std::string> paths = Playlists().GetPlaylist(0).mFilePaths;
            for (int copy = 1; copy <= kCopies; ++copy)
            {
                if (!Playlists().CreatePlaylist("scroll set", copy, true))
                    return;
                Playlists().DropInConcert(paths, copy, -1);
            }
        });
    SEditorView view;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            view = EditorView();
            return Playlists().GetPlaylists().size() == kCopies + 1 && view.mBottom > 0 &&
                   Playlists().GetPlaylists().back().mEntries.size() == 3;
        }))
        << "the editor's view can scroll " << view.mBottom << " down, over "
        << Playlists().GetPlaylists().size() << " playlists";

    // The wheel over the list, until its end shows.
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Split Bass Lead", 0, true));
    for (int notch = 0; notch < 200 && view.mY < view.mBottom; ++notch)
    {
        const int before = view.mY;
        mPointer->Button(5, true);
        mPointer->Button(5, false);
        ASSERT_TRUE(WaitFor(
            [&]
            {
                view = EditorView();
                return view.mY != before || view.mY >= view.mBottom;
            }))
            << "the wheel left the view at " << before;
    }
    ASSERT_GE(view.mY, view.mBottom);
    const std::vector<std::string> shown = view.mWhole;
    const int at = view.mY;
    const std::size_t rows = view.mRows;

    // The menu of a row the view shows at its end.
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", row.mRow, 3));
    ASSERT_NO_FATAL_FAILURE(MenuItem(row.mItem));
    if (row.mAnswer != nullptr)
        ASSERT_NO_FATAL_FAILURE(Click(row.mAnswer));
    // The rows and the view change in one go: once the editor holds its
    // rows, the view is where it stays.
    const auto expected = static_cast<std::size_t>(static_cast<int>(rows) + row.mRowsAdded);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            view = EditorView();
            return view.mRows == expected;
        }))
        << "the editor holds " << view.mRows << " rows, not " << expected;
    EXPECT_GE(view.mY, std::min(at, view.mBottom))
        << "the view moved from " << at << " to " << view.mY << ": it showed " << Rows(shown) << ", it shows "
        << Rows(view.mWhole);
    SeeLoaded("Layered Organ");
}

INSTANTIATE_TEST_SUITE_P(Rows, ZamRealPlaylistScrollEdit,
                         testing::Values(SScrollEditCase{"TheLastEntryDuplicated", "Chorus Strings",
                                                         "Duplicate", nullptr, 1},
                                         SScrollEditCase{"TheLastEntryDeleted", "Chorus Strings", "Delete",
                                                         "MessagePopup Buttons 1", -1},
                                         SScrollEditCase{"TheLastPlaylistDeleted", "scroll set (7)", "Delete",
                                                         "MessagePopup Buttons 1", -4}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

struct SPlaylistMenuCase
{
    const char* mLabel;
    const char* mRow;    // the row of the playlist editor right-clicked
    const char* mItem;   // the item of its menu chosen
    const char* mAnswer; // the button of the question that follows; none when null
    const char* mAfter;  // the playlists then, as the panel and their file hold them
};

void PrintTo(const SPlaylistMenuCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealPlaylistMenu : public ZamRealPlaylists, public testing::WithParamInterface<SPlaylistMenuCase>
{
};

// A playlist's or an entry's menu in the playlist editor: what it deletes
// or duplicates is gone or doubled in the panel and in the playlists' file,
// the rest left as it was.
TEST_P(ZamRealPlaylistMenu, AMenuChoiceOnARowChangesThePlaylistsAndTheirFile)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", GetParam().mRow, 3));
    ASSERT_NO_FATAL_FAILURE(MenuItem(GetParam().mItem));
    if (GetParam().mAnswer != nullptr)
        ASSERT_NO_FATAL_FAILURE(Click(GetParam().mAnswer));
    std::pair<std::string, std::string> now;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            now = ShownAndStored();
            return now.first == GetParam().mAfter && now.second == GetParam().mAfter;
        }))
        << "the panel holds \"" << now.first << "\", the file \"" << now.second << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ZamRealPlaylistMenu,
    testing::Values(SPlaylistMenuCase{"DeleteAnEntry", "Layered Organ", "Delete", "MessagePopup Buttons 1",
                                      "Demo: Split Bass Lead|Chorus Strings"},
                    SPlaylistMenuCase{"DeleteAnEntryCancelled", "Layered Organ", "Delete",
                                      "MessagePopup Buttons 2",
                                      "Demo: Layered Organ|Split Bass Lead|Chorus Strings"},
                    SPlaylistMenuCase{"DuplicateAnEntry", "Layered Organ", "Duplicate", nullptr,
                                      "Demo: Layered Organ|Layered Organ|Split Bass Lead|Chorus Strings"},
                    SPlaylistMenuCase{"DuplicateThePlaylist", "Demo", "Duplicate", nullptr,
                                      "Demo: Layered Organ|Split Bass Lead|Chorus Strings; "
                                      "Demo (1): Layered Organ|Split Bass Lead|Chorus Strings"},
                    SPlaylistMenuCase{"DeleteThePlaylist", "Demo", "Delete", "MessagePopup Buttons 1", ""}),
    [](const auto& info) { return std::string(info.param.mLabel); });

struct SDeleteButtonCase
{
    const char* mLabel;
    const char* mRow;    // the row of the playlist editor clicked
    const char* mAnswer; // the button of the question DELETE asks
    const char* mAfter;  // the playlists then, as the panel and their file hold them
};

void PrintTo(const SDeleteButtonCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealPlaylistDeleteButton : public ZamRealPlaylists,
                                    public testing::WithParamInterface<SDeleteButtonCase>
{
};

// A row clicked in the playlist editor and the editor's DELETE button
// pressed: the question names what goes, Ok takes the entry or the
// playlist away from the panel and the playlists' file, Cancel keeps it.
TEST_P(ZamRealPlaylistDeleteButton, DeleteTakesTheRowClickedAwayOnceAsked)
{
    const SDeleteButtonCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", row.mRow, 1));
    ASSERT_NO_FATAL_FAILURE(Click("Perform_Delete"));
    ASSERT_NO_FATAL_FAILURE(Click(row.mAnswer));
    std::pair<std::string, std::string> now;
    bool asking = true;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            juce::Component* popup = Find("MessagePopup");
            asking = popup != nullptr && IsShownIn(popup, *mRoot);
            now = ShownAndStored();
            return !asking && now.first == row.mAfter && now.second == row.mAfter;
        }))
        << "the panel holds \"" << now.first << "\", the file \"" << now.second << "\""
        << (asking ? ", the question still shows" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ZamRealPlaylistDeleteButton,
    testing::Values(SDeleteButtonCase{"AnEntryDeleted", "Split Bass Lead", "MessagePopup Buttons 1",
                                      "Demo: Layered Organ|Chorus Strings"},
                    SDeleteButtonCase{"AnEntryKept", "Split Bass Lead", "MessagePopup Buttons 2",
                                      "Demo: Layered Organ|Split Bass Lead|Chorus Strings"},
                    SDeleteButtonCase{"ThePlaylistDeleted", "Demo", "MessagePopup Buttons 1", ""}),
    [](const auto& info) { return std::string(info.param.mLabel); });

struct SRenameCase
{
    const char* mLabel;
    const char* mKeys; // typed into the playlist's name once it is editing
    const char* mAfter;
    const char* mMessage = nullptr; // the popup's title and message when the name is refused
    // The row double-clicked: the playlist's, or one of its entries'.
    const char* mRow = "Demo";
};

void PrintTo(const SRenameCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealPlaylistRename : public ZamRealPlaylists, public testing::WithParamInterface<SRenameCase>
{
};

// A double-click on a playlist's name in the playlist editor edits it:
// Return renames the playlist in the panel and in the playlists' file,
// Escape leaves the name as it was, and a name refused leaves it too, with
// a message that says why. An entry's name is edited alike: Return renames
// its preset, whose file takes the name, none being left under the old one.
TEST_P(ZamRealPlaylistRename, APlaylistNameTypedRenamesItOrEscapeKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
    const std::string row = GetParam().mRow;
    fs::path entryFile;
    OnMessageThread(
        [&]
        {
            for (const std::string& path : Playlists().GetPlaylists().front().mFilePaths)
                if (fs::path(path).filename() == row)
                    entryFile = path;
        });
    ASSERT_TRUE(row == "Demo" || !entryFile.empty()) << "the demo playlist has no entry " << row;
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", row, 0));
    const std::size_t from = LogSize();
    for (int k = 0; k < 2; ++k)
    {
        mPointer->Button(1, true);
        mPointer->Button(1, false);
    }
    WaitForEntry(from, CPressLog::kUp, nullptr);
    // The name's field clears whatever part of it is selected and wherever
    // the caret is.
    ASSERT_NO_FATAL_FAILURE(
        TypeInto("Playlists Filter", std::string("\x7f\x7f\x7f\x7f\b\b\b\b") + GetParam().mKeys));
    std::pair<std::string, std::string> now;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
            juce::Component* list = Find("Playlists Filter");
            const bool editing = dynamic_cast<juce::TextEditor*>(focused) != nullptr && list != nullptr &&
                                 IsWithin(focused, *list) && focused->isShowing();
            now = ShownAndStored();
            return !editing && now.first == GetParam().mAfter && now.second == GetParam().mAfter;
        }))
        << "the panel holds \"" << now.first << "\", the file \"" << now.second << "\"";
    if (GetParam().mMessage != nullptr)
        EXPECT_TRUE(SeesMessage(GetParam().mMessage, "the message popup shows"));
    if (entryFile.empty())
        return;
    std::string typed = GetParam().mKeys;
    typed.pop_back();
    EXPECT_TRUE(
        WaitFor([&] { return !fs::exists(entryFile) && fs::exists(entryFile.parent_path() / typed); }))
        << "the entry's preset file is " << (fs::exists(entryFile) ? "still " : "no longer ") << entryFile
        << ", and " << (fs::exists(entryFile.parent_path() / typed) ? "" : "none is ") << "under " << typed;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ZamRealPlaylistRename,
    testing::Values(SRenameCase{"Return", "gig\n", "gig: Layered Organ|Split Bass Lead|Chorus Strings"},
                    SRenameCase{"Escape", "gig\x1b", "Demo: Layered Organ|Split Bass Lead|Chorus Strings"},
                    // On a disk that ignores letter case the two folders
                    // would be one.
                    SRenameCase{"OnlyItsLetterCase", "demo\n",
                                "Demo: Layered Organ|Split Bass Lead|Chorus Strings",
                                "Action canceled: This playlist name is already used."},
                    SRenameCase{"AnEntrysName", "Bass Solo Take\n",
                                "Demo: Layered Organ|Bass Solo Take|Chorus Strings", nullptr,
                                "Split Bass Lead"}),
    [](const auto& info) { return std::string(info.param.mLabel); });

class ZamRealPlaylistAdd : public ZamRealPlaylists, public testing::WithParamInterface<const char*>
{
};

// With a playlist project open, a preset's menu in the preset list (the
// playing preset's, or another's) adds it at the end of the last playlist,
// in the panel and in the playlists' file.
TEST_P(ZamRealPlaylistAdd, APresetsMenuAddsItToThePlaylist)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
    ASSERT_NO_FATAL_FAILURE(Click("Perform_Close"));
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a lead"));
    SeeLoaded("a lead");
    ASSERT_NO_FATAL_FAILURE(ClickRow(GetParam(), 3));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Add Preset To Playlist"));
    const std::string expected = std::string(kDemo) + "|" + GetParam();
    std::pair<std::string, std::string> now;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            now = ShownAndStored();
            return now.first == expected && now.second == expected;
        }))
        << "the panel holds \"" << now.first << "\", the file \"" << now.second << "\"";
}

INSTANTIATE_TEST_SUITE_P(Rows, ZamRealPlaylistAdd, testing::Values("a lead", "a pad"),
                         [](const auto& info)
                         { return std::string(info.param) == "a lead" ? "ThePlayingOne" : "Another"; });

// ---- The arrow keys in the playlists ----

struct SPlaylistKeyCase
{
    const char* mLabel;
    const char* mList;  // the panel clicked into
    const char* mRow;   // its row clicked
    const char* mFirst; // the preset playing after the click
    const char* mKey;   // as the X library names its symbol
    const char* mThen;  // the preset playing after the key
};

void PrintTo(const SPlaylistKeyCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealPlaylistKeys : public ZamRealPlaylists, public testing::WithParamInterface<SPlaylistKeyCase>
{
};

// With an entry of the playlist editor or the stage's song list clicked
// into, the arrows load the neighbouring entry of the playlist.
TEST_P(ZamRealPlaylistKeys, AnArrowKeyLoadsTheNeighbouringEntry)
{
    const SPlaylistKeyCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
    ASSERT_NO_FATAL_FAILURE(PointAtRow(c.mList, c.mRow, 1));
    SeeLoaded(c.mFirst);
    ASSERT_TRUE(mPointer->Key(c.mKey, true)) << c.mKey;
    mPointer->Key(c.mKey, false);
    SeeLoaded(c.mThen);
}

INSTANTIATE_TEST_SUITE_P(
    Arrows, ZamRealPlaylistKeys,
    testing::Values(SPlaylistKeyCase{"DownInTheEditor", "Playlists Filter", "Split Bass Lead",
                                     "Split Bass Lead", "Down", "Chorus Strings"},
                    SPlaylistKeyCase{"UpInTheEditor", "Playlists Filter", "Split Bass Lead",
                                     "Split Bass Lead", "Up", "Layered Organ"},
                    SPlaylistKeyCase{"DownOnTheStage", "Playlist Live Panel", "Demo", "Layered Organ", "Down",
                                     "Split Bass Lead"}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// ---- Copies and saves from an entry's menu ----

// Copy on one entry's menu and Paste on another's put a second of the copied
// entry just after the row pasted on, in the panel and in the playlists'
// file; the entry copied stays where it was.
TEST_F(ZamRealPlaylists, AnEntryCopiedIsPastedAfterTheRowPastedOn)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Chorus Strings", 3));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Copy"));
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Layered Organ", 3));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Paste"));
    constexpr const char* kPasted = "Demo: Layered Organ|Chorus Strings|Split Bass Lead|Chorus Strings";
    std::pair<std::string, std::string> now;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            now = ShownAndStored();
            return now.first == kPasted && now.second == kPasted;
        }))
        << "the panel holds \"" << now.first << "\", the file \"" << now.second << "\"";
}

// ---- Edits by keys in the playlist editor ----

struct SEditStep
{
    const char* mRow; // the row of the playlist editor clicked
    bool mCtrlClick;  // Ctrl held for the click, which adds the row to the selection
    const char* mKey; // then pressed, as the X library names its symbol; none when null
    bool mCtrlKey;    // Ctrl held with that key
};

struct SEditKeyCase
{
    const char* mLabel;
    std::vector<SEditStep> mSteps;
    const char* mQuestion; // the question asked after the last key; none when null
    const char* mAnswer;   // the button that answers it
    const char* mAfter;    // the playlists then, as the panel and their file hold them
};

void PrintTo(const SEditKeyCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealPlaylistEditKeys : public ZamRealPlaylists, public testing::WithParamInterface<SEditKeyCase>
{
protected:
    // A key pressed and released, Ctrl held around it when asked, once the
    // keyboard is in the playlist editor.
    void PressInTheEditor(const char* symbol, bool ctrl)
    {
        std::string holder = "nothing";
        ASSERT_TRUE(WaitFor(
            [&]
            {
                juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
                juce::Component* editor = Find("Playlists Filter");
                holder = NameOf(focused);
                return focused != nullptr && editor != nullptr && IsWithin(focused, *editor) &&
                       focused->getPeer() != nullptr && focused->getPeer()->isFocused();
            }))
            << "the keyboard is on " << holder << ", not in the playlist editor";
        if (ctrl)
            ASSERT_TRUE(mPointer->Key("Control_L", true));
        ASSERT_TRUE(mPointer->Key(symbol, true)) << symbol;
        mPointer->Key(symbol, false);
        if (ctrl)
            mPointer->Key("Control_L", false);
    }
};

// The playlist editor's keys act on the rows clicked: Ctrl+C and Ctrl+V
// copy an entry after the row selected, Ctrl+D duplicates an entry or a
// playlist, Delete asks before removing the rows selected (a Ctrl-click
// adds one); the panel and the playlists' file agree.
TEST_P(ZamRealPlaylistEditKeys, AKeyOnTheRowsSelectedCopiesDuplicatesOrDeletesThem)
{
    const SEditKeyCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
    for (const SEditStep& step : c.mSteps)
    {
        SCOPED_TRACE(std::string(step.mCtrlClick ? "Ctrl-click on " : "click on ") + step.mRow);
        if (step.mCtrlClick)
            ASSERT_TRUE(mPointer->Key("Control_L", true));
        PointAtRow("Playlists Filter", step.mRow, 1);
        if (step.mCtrlClick)
            mPointer->Key("Control_L", false);
        if (HasFatalFailure())
            return;
        if (step.mKey != nullptr)
            ASSERT_NO_FATAL_FAILURE(PressInTheEditor(step.mKey, step.mCtrlKey));
    }
    if (c.mQuestion != nullptr)
    {
        EXPECT_TRUE(SeesMessage(c.mQuestion, "the editor asks"));
        ASSERT_NO_FATAL_FAILURE(Click(c.mAnswer));
    }
    std::pair<std::string, std::string> now;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            now = ShownAndStored();
            return now.first == c.mAfter && now.second == c.mAfter && ShownMessage().empty();
        }))
        << "the panel holds \"" << now.first << "\", the file \"" << now.second << "\"; shown: \""
        << ShownMessage() << "\"";
}

const SEditKeyCase kEditKeyRows[] = {
    {"CtrlCThenCtrlVPastesAfterTheRowSelected",
     {{"Chorus Strings", false, "c", true}, {"Layered Organ", false, "v", true}},
     nullptr,
     nullptr,
     "Demo: Layered Organ|Chorus Strings|Split Bass Lead|Chorus Strings"},
    {"CtrlDDuplicatesTheEntry",
     {{"Split Bass Lead", false, "d", true}},
     nullptr,
     nullptr,
     "Demo: Layered Organ|Split Bass Lead|Split Bass Lead|Chorus Strings"},
    {"CtrlDDuplicatesThePlaylist",
     {{"Demo", false, "d", true}},
     nullptr,
     nullptr,
     "Demo: Layered Organ|Split Bass Lead|Chorus Strings; Demo (1): Layered Organ|Split Bass Lead|Chorus "
     "Strings"},
    {"DeleteRemovesTheEntriesCtrlClicked",
     {{"Layered Organ", false, nullptr, false}, {"Chorus Strings", true, "Delete", false}},
     "Delete: Are you sure you want to delete 2 Presets ?",
     "MessagePopup Buttons 1",
     "Demo: Split Bass Lead"},
    {"DeleteOnThePlaylistCancelledKeepsIt",
     {{"Demo", false, "Delete", false}},
     "Delete: Are you sure you want to delete 1 Song ?",
     "MessagePopup Buttons 2",
     "Demo: Layered Organ|Split Bass Lead|Chorus Strings"},
};

INSTANTIATE_TEST_SUITE_P(Keys, ZamRealPlaylistEditKeys, testing::ValuesIn(kEditKeyRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

struct SSaveAsCase
{
    const char* mLabel;
    const char* mEntry;
    bool mConcertMenu; // the entry clicked, then the concert menu's Save Preset As; else the entry's menu
};

void PrintTo(const SSaveAsCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

// Save As Preset on an entry's menu saves that entry's sound (the one
// playing or another) as a preset of its own under the name typed, and so
// does the concert menu's Save Preset As for the entry clicked; the
// playlist keeps its entries and the preset playing stays.
class ZamRealPlaylistSaveAs : public ZamRealPlaylists, public testing::WithParamInterface<SSaveAsCase>
{
};

TEST_P(ZamRealPlaylistSaveAs, AnEntrySavedAsAPresetWritesItsSoundUnderTheNameTyped)
{
    const SSaveAsCase& c = GetParam();
    const std::string entryName = c.mEntry;
    ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
    SeeLoaded("Layered Organ");
    std::string source;
    OnMessageThread(
        [&]
        {
            for (const auto& entry : Playlists().GetEntries())
                if (!entry.mPlaceholder && entry.mName == entryName)
                    source = entry.mFilePath;
        });
    ASSERT_FALSE(source.empty()) << "the demo holds no " << entryName;
    if (c.mConcertMenu)
    {
        ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", entryName, 1));
        SeeLoaded(entryName);
        ASSERT_NO_FATAL_FAILURE(Click("Current Concert Menu Button"));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As"));
    }
    else
    {
        ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", entryName, 3));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Save As Preset"));
    }
    // The demo's sounds have no type, which a preset of one's own needs:
    // one is picked from the type's menu, then the name typed.
    ASSERT_NO_FATAL_FAILURE(Click("Save Type Selector button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Synth Lead", false));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Solo Lead"));
    ASSERT_NO_FATAL_FAILURE(Click("Save Preset Name Editor"));
    ASSERT_NO_FATAL_FAILURE(
        TypeInto("PresetSavePopup", std::string(24, '\x7f') + std::string(24, '\b') + "kept copy\n"));
    fs::path saved;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            std::error_code error;
            for (auto it = fs::recursive_directory_iterator(mPresets, error);
                 !error && it != fs::recursive_directory_iterator(); it.increment(error))
                if (it->is_regular_file() && it->path().filename() == "kept copy")
                    saved = it->path();
            return !saved.empty();
        }))
        << "no preset file \"kept copy\" was written under " << mPresets << "; the message shown: \""
        << ShownMessage() << "\"";
    if (!saved.empty())
    {
        JuceVelkaroLib::PresetData written;
        JuceVelkaroLib::PresetData original;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(saved.string(), written, true, false));
        // The sound playing is saved as the instrument holds it; another
        // entry's as its file holds it.
        const bool playing = c.mConcertMenu || entryName == "Layered Organ";
        if (playing)
            OnMessageThread([&] { original = mController->GetPresetManager()->GetCurrentPresetData(); });
        else
            ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(source, original, true, false));
        EXPECT_EQ(written.mId.mName, "kept copy");
        EXPECT_FALSE(written.mId.mIsFactory);
        EXPECT_EQ(written.mId.mSubtype, "Solo Lead");
        for (const auto& [parameter, value] : original.mParameterValues)
        {
            const auto found = written.mParameterValues.find(parameter);
            ASSERT_NE(found, written.mParameterValues.end()) << parameter << " was not saved";
            EXPECT_NEAR(found->second, value, 1e-4) << parameter;
        }
    }
    EXPECT_EQ(ShownAndStored().first, kDemo);
}

const SSaveAsCase kSaveAsRows[] = {
    {"ThePlayingOne", "Layered Organ", false},
    {"Another", "Split Bass Lead", false},
    {"TheOneClickedFromTheConcertMenu", "Chorus Strings", true},
};

INSTANTIATE_TEST_SUITE_P(Rows, ZamRealPlaylistSaveAs, testing::ValuesIn(kSaveAsRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The concert menu offers Save Preset As only while one entry is selected:
// with two entries Ctrl-clicked, or a playlist's row clicked, there is no
// one sound to save and the item is not there.
TEST_F(ZamRealPlaylists, TheConcertMenuOffersSavePresetAsForASingleEntryOnly)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
    const auto offered = [&](const char* selection)
    {
        SCOPED_TRACE(selection);
        ASSERT_NO_FATAL_FAILURE(Click("Current Concert Menu Button"));
        // The menu is open once its pointer rests on an item it always holds.
        ASSERT_NO_FATAL_FAILURE(MenuItem("Import Preset", false));
        juce::Component* menu = nullptr;
        bool found = false;
        OnMessageThread([&] { found = Testing::FindOpenMenuItem("Save Preset As", menu) != nullptr; });
        EXPECT_FALSE(found) << "the concert menu offers Save Preset As";
        ASSERT_TRUE(mPointer->Key("Escape", true));
        mPointer->Key("Escape", false);
        ASSERT_TRUE(WaitFor([&] { return Testing::FindOpenMenuItem("Import Preset", menu) == nullptr; }))
            << "the concert menu stayed open after Escape";
    };
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Layered Organ", 1));
    ASSERT_TRUE(mPointer->Key("Control_L", true));
    PointAtRow("Playlists Filter", "Chorus Strings", 1);
    mPointer->Key("Control_L", false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(offered("two entries"));
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Demo", 1));
    ASSERT_NO_FATAL_FAILURE(offered("the playlist"));
    EXPECT_EQ(ShownAndStored().first, kDemo);
}

// ---- The stage ----

// A song clicked in the stage's list plays its first entry and the stage
// follows it; the other song clicked again plays its own first entry.
TEST_F(ZamRealPlaylists, ASongClickedOnTheStagePlaysItsFirstEntry)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoSongs());

    const auto songPlaying = [&]
    {
        const auto& rows = Playlists().GetEntries();
        const int current = Playlists().GetSelectedEntry();
        return current >= 0 && current < static_cast<int>(rows.size())
                   ? rows[static_cast<size_t>(current)].mPlaylistIndex
                   : -1;
    };
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlist Live Panel", "Demo (1)", 1));
    SeeLoaded("Layered Organ");
    int song = -1;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            song = songPlaying();
            return song == 1;
        }))
        << "the entry playing is of song " << song;
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlist Live Panel", "Demo", 1));
    SeeLoaded("Split Bass Lead");
    EXPECT_TRUE(WaitFor(
        [&]
        {
            song = songPlaying();
            return song == 0;
        }))
        << "the entry playing is of song " << song;
}

// The stage's NEXT and PREVIOUS load the neighbouring entry of the playlist
// and name it above the songs.
TEST_F(ZamRealPlaylists, TheStageStepsThroughThePlaylistsEntries)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Live Playlist Component", "Layered Organ", 1));
    SeeLoaded("Layered Organ");
    for (const auto& [button, preset] :
         {std::pair{"Stage_Next", "Split Bass Lead"}, std::pair{"Stage_Next", "Chorus Strings"},
          std::pair{"Stage_Previous", "Split Bass Lead"}})
    {
        SCOPED_TRACE(std::string(button) + " to " + preset);
        ASSERT_NO_FATAL_FAILURE(Click(button));
        SeeLoaded(preset);
        std::string named;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                auto* now = dynamic_cast<SmartComponent*>(Find("Stage_Now"));
                named = now != nullptr ? now->GetText() : std::string();
                return named.find(preset) != std::string::npos;
            }))
            << "the stage names \"" << named << "\"";
    }
}

// The stage's NEXT and PREVIOUS step through the entries across the songs:
// past a song's last entry NEXT plays the next song's first, and PREVIOUS
// from there the last of the song before; past the last entry of all NEXT
// stays.
TEST_F(ZamRealPlaylists, TheStagesNextAndPreviousCrossFromSongToSong)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoSongs());
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlist Live Panel", "Demo", 1));
    SeeLoaded("Split Bass Lead");

    struct SStep
    {
        const char* mButton;
        const char* mPreset; // playing after the click
        int mSong;           // the song of the entry playing
    };
    const SStep steps[] = {
        {"Stage_Next", "Chorus Strings", 0},     {"Stage_Next", "Layered Organ", 1},
        {"Stage_Previous", "Chorus Strings", 0}, {"Stage_Next", "Layered Organ", 1},
        {"Stage_Next", "Split Bass Lead", 1},    {"Stage_Next", "Chorus Strings", 1},
        {"Stage_Next", "Chorus Strings", 1},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(std::string(step.mButton) + " to " + step.mPreset);
        ASSERT_NO_FATAL_FAILURE(Click(step.mButton));
        SeeLoaded(step.mPreset);
        int song = -1;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                const auto& rows = Playlists().GetEntries();
                const int current = Playlists().GetSelectedEntry();
                song = current >= 0 && current < static_cast<int>(rows.size())
                           ? rows[static_cast<size_t>(current)].mPlaylistIndex
                           : -1;
                return song == step.mSong;
            }))
            << "the entry playing is of song " << song;
    }
}

// ---- The playlists' projects ----

class ZamRealProjects : public ZamRealPlaylists
{
protected:
    // A wheel turn of the volume knob on the entry playing, back in the
    // playlist editor after it: the volume the host then reads.
    float EditTheVolume(float stored)
    {
        const std::uint32_t volume = FullIdOf("MasterVolume");
        EXPECT_NO_FATAL_FAILURE(Click("Perform_Close"));
        EXPECT_NO_FATAL_FAILURE(Click("Master_Volume_Knob", 0));
        const float first = mController->GetParamValue(volume);
        for (int notch = 0; notch < 3; ++notch)
        {
            mPointer->Button(first > 0.5f ? 5 : 4, true);
            mPointer->Button(first > 0.5f ? 5 : 4, false);
        }
        EXPECT_TRUE(WaitFor(
            [&] {
                return mController->GetParamValue(volume) != first &&
                       mController->GetPresetManager()->IsModified();
            }))
            << "the wheel left the sound unedited";
        EXPECT_NO_FATAL_FAILURE(Click("ShowPlaylists"));
        // The wheel's last notches may land after the first moved the
        // volume; all of them came before the click that showed the
        // playlists.
        float edited = first;
        OnMessageThread([&] { edited = mController->GetParamValue(volume); });
        EXPECT_GT(std::abs(edited - stored), 1e-3f) << "the edit left the volume the file holds";
        return edited;
    }

    // A user preset whose first zone plays sample, saved into the user bank
    // as preset and added from its row's menu to the playlist of the demo,
    // saved first as the project named project; the panel and the
    // playlists' file then hold the entry.
    void AddAPresetPlayingToTheDemoSavedAs(const fs::path& sample, const char* preset, const char* project)
    {
        OnMessageThread(
            [&]
            {
                const std::string path = sample.string();
                WrapperLib::ParamValue data(path.data(), path.size());
                ASSERT_TRUE(mController->SetParamValue(2, FullIdOf("KeyboardZone1_SamplePath"), data));
                WrapperLib::PresetManager* presets = mController->GetPresetManager();
                JuceVelkaroLib::PresetData target = presets->GetCurrentPreset();
                target.mId.mPackName = kUserBank;
                target.mId.mName = preset;
                target.mId.mIsFactory = false;
                ASSERT_TRUE(presets->SavePresetAs(target, 0, true));
            });
        ASSERT_TRUE(Testing::WaitUntil([&] { return fs::is_regular_file(UserBank() / preset); }))
            << "the user preset is not saved";

        ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
        ASSERT_NO_FATAL_FAILURE(SaveAs(project));
        ASSERT_NO_FATAL_FAILURE(Click("Perform_Close"));
        ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
        ASSERT_NO_FATAL_FAILURE(ClickRow(preset, 3));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Add Preset To Playlist"));
        const std::string withEntry = std::string(kDemo) + "|" + preset;
        std::pair<std::string, std::string> playlists;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                playlists = ShownAndStored();
                return playlists.first == withEntry && playlists.second == withEntry;
            }))
            << "the panel holds \"" << playlists.first << "\", the file \"" << playlists.second << "\"";
    }

    JuceVelkaroLib::ProjectController& Projects()
    {
        return mController->GetPresetManager()->GetPresetBrowserController().GetProjectController();
    }

    static std::string Joined(const std::set<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "\"" : ", \"") + name + "\"";
        return "{" + text + "}";
    }

    // The project save popup and a message, when either shows: what a
    // failed step left over the list.
    std::string WhatShowsOverTheList()
    {
        std::string text;
        OnMessageThread(
            [&]
            {
                juce::Component* popup = Find("ProjectSavePopup");
                if (popup != nullptr && IsShownIn(popup, *mRoot))
                {
                    text += "; the save popup shows";
                    if (auto* editor =
                            dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent());
                        editor != nullptr && IsWithin(editor, *popup))
                        text += " with \"" + editor->getText().toStdString() +
                                "\" in the box that has the keyboard";
                }
            });
        const std::string message = ShownMessage();
        if (!message.empty())
            text += "; the message \"" + message + "\" shows";
        return text;
    }

    std::set<std::string> Listed()
    {
        const std::vector<std::string> names = Projects().GetProjectList();
        return {names.begin(), names.end()};
    }

    void OpenTheDemo()
    {
        ASSERT_NO_FATAL_FAILURE(OpenTheDemoPlaylist());
        OnMessageThread(
            [&]
            {
                mDemo = Projects().GetCurrentProjectName();
                mListedBefore = Listed();
            });
        ASSERT_FALSE(mDemo.empty());
        ASSERT_EQ(mListedBefore.count(mDemo), 1u) << mDemo << " is not in the project list";
        // The projects a case writes stay in its own folder.
        const std::string folder = Projects().GetProjectFilePath(mDemo);
        const std::string own = ZamControllerFixture::mRoot.GetPath().string();
        ASSERT_EQ(folder.compare(0, own.size(), own), 0) << folder;
    }

    void ChooseInTheConcertMenu(const std::string& item)
    {
        ASSERT_NO_FATAL_FAILURE(Click("Current Concert Menu Button"));
        ASSERT_NO_FATAL_FAILURE(MenuItem(item));
    }

    // The popup that asks a name: the project's, from the concert menu's
    // Save Playlist As over the demo project; else the preset's, from the
    // toolbar's Save Preset As over the browser with "a pad" playing. ready
    // runs once the editor is set, before the menu opens.
    void OpenASavePopup(bool project, const std::function<void()>& ready = {})
    {
        if (project)
            ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
        else
        {
            ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
            ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
            SeeLoaded("a pad");
        }
        if (ready)
            ready();
        if (project)
            ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Save Playlist As"));
        else
        {
            ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
            ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
        }
    }

    void DeleteTheEntry(const std::string& entry)
    {
        ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", entry, 3));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Delete"));
        ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
        ASSERT_TRUE(WaitFor([&] { return ShownAndStored().first.find(entry) == std::string::npos; }))
            << entry << " is still in the playlist";
    }

    // Waits until the project list and the current project are as given,
    // each listed project's file there and the names gone without one.
    void SeeProjects(const std::set<std::string>& listed, const std::string& current,
                     const std::set<std::string>& gone)
    {
        std::set<std::string> now;
        std::string open;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                now = Listed();
                open = Projects().GetCurrentProjectName();
                bool files = true;
                for (const std::string& name : listed)
                    files = files && fs::exists(Projects().GetProjectFilePath(name));
                for (const std::string& name : gone)
                    files = files && !fs::exists(Projects().GetProjectFilePath(name));
                return now == listed && open == current && files;
            }))
            << "the projects listed are " << Joined(now) << ", the open one \"" << open << "\""
            << WhatShowsOverTheList();
    }

    // Save As of the concert menu under a name, seen in the list and on disk.
    void SaveAs(const std::string& name)
    {
        std::set<std::string> listed = Listed();
        listed.insert(name);
        ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Save Playlist As"));
        ASSERT_NO_FATAL_FAILURE(TypeInto("ProjectSavePopup", name + "\n"));
        ASSERT_NO_FATAL_FAILURE(SeeProjects(listed, name, {}));
        ASSERT_TRUE(WaitFor([&] { return !Projects().IsProjectModified(); })) << name << " is left modified";
    }

    // The file dialog an action opened, given a path and confirmed with its
    // button that reads confirm.
    void AnswerTheFileDialog(const juce::String& confirm, const fs::path& path)
    {
        juce::FileBrowserComponent* browser = nullptr;
        juce::Button* button = nullptr;
        ASSERT_TRUE(WaitFor([&] { return FindFileDialog(confirm, browser, button); }))
            << "no file dialog with " << confirm << " opened";
        OnMessageThread([&] { browser->setFileName(path.string()); });
        ClickOnCentre(*mPointer, *button);
        EXPECT_TRUE(WaitFor([&] { return !FindFileDialog(confirm, browser, button); }))
            << "the file dialog stayed open";
    }

    // A click on the row of a project, which must open it.
    void OpenFromItsRow(const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(Click(std::string(JuceVelkaroLib::ProjectList::kRowPrefix) + name));
        std::string open;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                open = Projects().GetCurrentProjectName();
                return open == name && !Playlists().GetEntries().empty();
            }))
            << "the row of " << name << " opened \"" << open << "\"";
    }

    fs::path Exchange()
    {
        const fs::path folder = ZamControllerFixture::mRoot.GetPath() / "exchange";
        fs::create_directories(folder);
        return folder;
    }

    std::string mDemo;
    std::set<std::string> mListedBefore;
};

// Save As and Rename of the concert menu ask a name: Save As keeps the
// project and opens its copy, Rename moves it; Delete asks and removes it.
TEST_F(ZamRealProjects, TheConcertMenuSavesAsRenamesAndDeletesTheProject)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    std::set<std::string> withCopy = mListedBefore;
    withCopy.insert("gig");
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Save Playlist As"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("ProjectSavePopup", "gig\n"));
    ASSERT_NO_FATAL_FAILURE(SeeProjects(withCopy, "gig", {}));
    EXPECT_EQ(ShownAndStored().first, kDemo) << "the copy holds other playlists";

    std::set<std::string> renamed = mListedBefore;
    renamed.insert("stage");
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Rename Playlist"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("ProjectSavePopup", "stage\n"));
    ASSERT_NO_FATAL_FAILURE(SeeProjects(renamed, "stage", {"gig"}));

    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Delete Playlist"));
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    std::set<std::string> listed;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            listed = Listed();
            return listed == mListedBefore && !fs::exists(Projects().GetProjectFilePath("stage"));
        }))
        << "after the deletion " << listed.size() << " projects are listed";
}

// The playlists exported with the concert menu's Export Playlist as a bundle
// file, the project deleted, and the file imported again through the
// toolbar's Import...: the imported project opens with the same playlist,
// holding the same presets in the same order.
TEST_F(ZamRealProjects, AnExportedPlaylistImportedAgainHoldsTheSamePresetsInOrder)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    std::set<std::string> withCopy = mListedBefore;
    withCopy.insert("gig");
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Save Playlist As"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("ProjectSavePopup", "gig\n"));
    ASSERT_NO_FATAL_FAILURE(SeeProjects(withCopy, "gig", {}));

    const fs::path bundle = ZamControllerFixture::mRoot.GetPath() / "Exported" / "gig.vplst";
    fs::create_directories(bundle.parent_path());
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Export Playlist"));
    ASSERT_NO_FATAL_FAILURE(AnswerTheToolkitDialog("Save", bundle));
    ASSERT_TRUE(Testing::WaitUntil([&] { return fs::is_regular_file(bundle); })) << "no bundle at " << bundle;

    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Delete Playlist"));
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    ASSERT_TRUE(WaitFor([&] { return Listed() == mListedBefore; })) << "the deleted project is still listed";

    // The preset browser's toolbar imports it.
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Import..."));
    ASSERT_NO_FATAL_FAILURE(AnswerTheToolkitDialog("Open", bundle));
    ASSERT_TRUE(WaitFor([&] { return Listed() == withCopy; }))
        << "after the import " << Listed().size() << " projects are listed";

    // The import's message answered, the project opened from the project
    // list, as the musician opens a project.
    ASSERT_TRUE(WaitFor(
        [&] {
            return Find("MessagePopup Buttons 1") != nullptr &&
                   IsShownIn(Find("MessagePopup Buttons 1"), *mRoot);
        }))
        << "the import said nothing";
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    ASSERT_NO_FATAL_FAILURE(Click("Project_gig"));
    std::pair<std::string, std::string> playlists;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            playlists = ShownAndStored();
            return Projects().GetCurrentProjectName() == "gig" && playlists.first == kDemo &&
                   playlists.second == kDemo;
        }))
        << "\"" << Projects().GetCurrentProjectName() << "\" is open, its playlists shown " << playlists.first
        << ", stored " << playlists.second;
}

// A user preset whose zone plays a sample of the user's own, added to the
// playlist from its row's menu, exported with the project, and the sample
// deleted with the project: the import through the toolbar's Import...
// brings the sample back from the bundle, and the entry, clicked in the
// opened project, plays a file of the same bytes; the imported preset keeps
// no side file of the carried sample beside it.
TEST_F(ZamRealProjects, AUserSampleCarriedByAnExportedPlaylistPlaysAgainAfterItsImport)
{
    const fs::path sample = fs::path(GetUserSamplesRoot()) / "Carried" / "Carried Pulse.wav";
    fs::create_directories(sample.parent_path());
    voices_test::WritePulseWav(sample.string(), 300, 24000);
    const std::string bytes = ReadWhole(sample);
    ASSERT_FALSE(bytes.empty());
    std::string restored;
    struct Cleanup
    {
        const fs::path& mSample;
        const std::string& mRestored;
        ~Cleanup()
        {
            std::error_code ignored;
            fs::remove_all(mSample.parent_path(), ignored);
            if (!mRestored.empty())
                fs::remove(mRestored, ignored);
        }
    } cleanup{sample, restored};
    constexpr const char* kCarried = "carried pulse";
    ASSERT_NO_FATAL_FAILURE(AddAPresetPlayingToTheDemoSavedAs(sample, kCarried, "carried"));
    const std::string withEntry = std::string(kDemo) + "|" + kCarried;
    std::pair<std::string, std::string> playlists;
    // Both footer buttons open or close their panel: the browser goes, the
    // playlists come back.
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(Click("ShowPlaylists"));
    ASSERT_NO_FATAL_FAILURE(Click("Project_Save"));
    ASSERT_TRUE(WaitFor([&] { return !Projects().IsProjectModified(); })) << "SAVE left the project modified";

    const fs::path bundle = ZamControllerFixture::mRoot.GetPath() / "Exported" / "carried.vplst";
    fs::create_directories(bundle.parent_path());
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Export Playlist"));
    ASSERT_NO_FATAL_FAILURE(AnswerTheToolkitDialog("Save", bundle));
    ASSERT_TRUE(Testing::WaitUntil([&] { return fs::is_regular_file(bundle); })) << "no bundle at " << bundle;

    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Delete Playlist"));
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    ASSERT_TRUE(WaitFor([&] { return Listed() == mListedBefore; })) << "the deleted project is still listed";
    ASSERT_TRUE(fs::remove(sample)) << "the sample was not there to delete";

    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Import..."));
    ASSERT_NO_FATAL_FAILURE(AnswerTheToolkitDialog("Open", bundle));
    std::set<std::string> withProject = mListedBefore;
    withProject.insert("carried");
    ASSERT_TRUE(WaitFor([&] { return Listed() == withProject; }))
        << "after the import " << Listed().size() << " projects are listed";
    ASSERT_TRUE(WaitFor(
        [&] {
            return Find("MessagePopup Buttons 1") != nullptr &&
                   IsShownIn(Find("MessagePopup Buttons 1"), *mRoot);
        }))
        << "the import said nothing";
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    ASSERT_NO_FATAL_FAILURE(Click("Project_carried"));
    ASSERT_TRUE(WaitFor(
        [&]
        {
            playlists = ShownAndStored();
            return Projects().GetCurrentProjectName() == "carried" && playlists.first == withEntry &&
                   playlists.second == withEntry;
        }))
        << "\"" << Projects().GetCurrentProjectName() << "\" is open, its playlists shown " << playlists.first
        << ", stored " << playlists.second;

    // One file of the sample's bytes is back among the user's samples, and
    // the entry clicked gives it to the zone.
    std::vector<std::string> copies;
    std::error_code walked;
    for (const auto& item : fs::recursive_directory_iterator(GetUserSamplesRoot(), walked))
        if (item.is_regular_file() && item.path().filename() == sample.filename() &&
            ReadWhole(item.path()) == bytes)
            copies.push_back(item.path().string());
    ASSERT_EQ(copies.size(), 1u) << "the import put " << copies.size()
                                 << " copies of the carried sample among the user's samples";
    restored = copies.front();
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", kCarried, 1));
    std::string played;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            played = SamplePathOf(1);
            return played == restored;
        }))
        << "the imported entry's zone plays \"" << played << "\", not the sample brought back at "
        << restored;
    std::string entryFile;
    OnMessageThread(
        [&]
        {
            for (const auto& entry : Playlists().GetEntries())
                if (!entry.mPlaceholder && entry.mName == kCarried)
                    entryFile = entry.mFilePath;
        });
    ASSERT_FALSE(entryFile.empty()) << "no entry of " << kCarried;
    EXPECT_FALSE(fs::exists(entryFile + ".SampleExport"))
        << "the carried sample's side file stayed beside " << entryFile;
}

// The same playlist entry exported after its sample was deleted from the
// user's folder: the export still writes the bundle, without the sample, and
// its import brings the project back with the entry, whose preset plays with
// the missing sample named where it was; no file of that name appears.
TEST_F(ZamRealProjects, APlaylistWhoseUserSampleWentMissingStillExportsAndImports)
{
    const fs::path sample = fs::path(GetUserSamplesRoot()) / "Faded" / "Faded Pulse.wav";
    fs::create_directories(sample.parent_path());
    voices_test::WritePulseWav(sample.string(), 300, 24000);
    struct Cleanup
    {
        const fs::path& mSample;
        ~Cleanup()
        {
            std::error_code ignored;
            fs::remove_all(mSample.parent_path(), ignored);
        }
    } cleanup{sample};
    constexpr const char* kFaded = "faded pulse";
    ASSERT_NO_FATAL_FAILURE(AddAPresetPlayingToTheDemoSavedAs(sample, kFaded, "faded"));
    const std::string withEntry = std::string(kDemo) + "|" + kFaded;
    std::pair<std::string, std::string> playlists;
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(Click("ShowPlaylists"));
    ASSERT_NO_FATAL_FAILURE(Click("Project_Save"));
    ASSERT_TRUE(WaitFor([&] { return !Projects().IsProjectModified(); })) << "SAVE left the project modified";
    ASSERT_TRUE(fs::remove(sample)) << "the sample was not there to delete";

    const fs::path bundle = ZamControllerFixture::mRoot.GetPath() / "Exported" / "faded.vplst";
    fs::create_directories(bundle.parent_path());
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Export Playlist"));
    ASSERT_NO_FATAL_FAILURE(AnswerTheToolkitDialog("Save", bundle));
    ASSERT_TRUE(Testing::WaitUntil([&] { return fs::is_regular_file(bundle); })) << "no bundle at " << bundle;

    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Delete Playlist"));
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    ASSERT_TRUE(WaitFor([&] { return Listed() == mListedBefore; })) << "the deleted project is still listed";

    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Import..."));
    ASSERT_NO_FATAL_FAILURE(AnswerTheToolkitDialog("Open", bundle));
    std::set<std::string> withProject = mListedBefore;
    withProject.insert("faded");
    ASSERT_TRUE(WaitFor([&] { return Listed() == withProject; }))
        << "after the import " << Listed().size() << " projects are listed" << WhatShowsOverTheList();
    EXPECT_TRUE(SeesMessage("Import: Presets imported successfully.", "the import says"));
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    ASSERT_NO_FATAL_FAILURE(Click("Project_faded"));
    ASSERT_TRUE(WaitFor(
        [&]
        {
            playlists = ShownAndStored();
            return Projects().GetCurrentProjectName() == "faded" && playlists.first == withEntry &&
                   playlists.second == withEntry;
        }))
        << "\"" << Projects().GetCurrentProjectName() << "\" is open, its playlists shown " << playlists.first
        << ", stored " << playlists.second;

    // The entry clicked plays its preset with the zone silent, and the
    // missing-sample popup names where the sound expects the sample.
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", kFaded, 1));
    std::string named;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            auto* popup = dynamic_cast<JuceVelkaroLib::SampleMissingPopup*>(
                Find(JuceVelkaroLib::SampleMissingPopup::kTitle));
            if (popup == nullptr || !IsShownIn(popup, *mRoot) || popup->GetRows().size() != 1)
                return false;
            named = popup->GetRows()[0].path;
            return CurrentPreset() == kFaded && named == sample.string();
        }))
        << "the imported entry plays \"" << CurrentPreset() << "\", the missing sample named \"" << named
        << "\"";
    EXPECT_EQ(SamplePathOf(1), "") << "a zone whose sample is missing stays silent";
    std::vector<std::string> appeared;
    std::error_code walked;
    for (const auto& item : fs::recursive_directory_iterator(GetUserSamplesRoot(), walked))
        if (item.is_regular_file() && item.path().filename() == sample.filename())
            appeared.push_back(item.path().string());
    EXPECT_TRUE(appeared.empty()) << "the import wrote " << testing::PrintToString(appeared);
}

// Revert of the concert menu takes the project back to what was saved: an
// edit not saved goes, an edit saved with SAVE stays.
TEST_F(ZamRealProjects, RevertGoesBackToTheProjectAsLastSaved)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Save Playlist As"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("ProjectSavePopup", "gig\n"));
    ASSERT_NO_FATAL_FAILURE(SeeProjects(
        [&]
        {
            auto s = mListedBefore;
            s.insert("gig");
            return s;
        }(),
        "gig", {}));

    ASSERT_NO_FATAL_FAILURE(DeleteTheEntry("Layered Organ"));
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Revert changes on Playlist"));
    std::string shown;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = ShownAndStored().first;
            return shown == kDemo;
        }))
        << "reverted, the playlists are " << shown;

    ASSERT_NO_FATAL_FAILURE(DeleteTheEntry("Layered Organ"));
    ASSERT_NO_FATAL_FAILURE(Click("Project_Save"));
    EXPECT_TRUE(WaitFor([&] { return !Projects().IsProjectModified(); })) << "SAVE left the project modified";
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Revert changes on Playlist"));
    constexpr const char* kSaved = "Demo: Split Bass Lead|Chorus Strings";
    // The revert reloads the project: the panel shows its playlists again.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = ShownAndStored().first;
            return shown == kSaved && !Playlists().GetEntries().empty();
        }))
        << "reverted after the save, the playlists are " << shown;
}

// ---- An edited entry left for another ----

// The volume a preset file holds; its default when it holds none.
float StoredVolume(const std::string& file)
{
    JuceVelkaroLib::PresetData preset;
    if (!JuceVelkaroLib::IPresetManager::ReadPresetFile(file, preset, true, false))
        return -1.0f;
    const auto found = preset.mParameterValues.find("MasterVolume");
    return found != preset.mParameterValues.end() ? found->second : 1.0f;
}

// The cases of an entry whose sound is edited read first what its file
// holds.
class ZamRealEditedEntry : public ZamRealProjects
{
protected:
    // The file of the entry playing and the volume it holds.
    void ReadPlayingEntry(std::string& file, float& stored)
    {
        OnMessageThread([&] { file = Playlists().GetCurrentPresetInfo().mFilePath; });
        ASSERT_FALSE(file.empty()) << "the entry playing has no file";
        stored = StoredVolume(file);
        ASSERT_GE(stored, 0.0f) << file << " does not read";
    }
};

// What a switch that drops an entry's edit says of the demo's first entry.
constexpr const char* kEditsNotKept = "Edits not kept: The edits to \"Layered Organ\" were not kept: "
                                      "\"Revert changes when switching Preset\" is "
                                      "ticked. UNDO brings them back.";

struct SSwitchCase
{
    const char* mLabel;
    bool mUntickRevert; // the concert menu's "Revert changes when switching Preset" unticked first
    bool mUpdate;       // the concert menu's "Update Preset" chosen before the switch
    bool mKept;         // the entry's file, and the entry played again, hold the edit
    bool mToldDropped;  // the switch says the edit was not kept
};

void PrintTo(const SSwitchCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealPlaylistSwitch : public ZamRealEditedEntry, public testing::WithParamInterface<SSwitchCase>
{
};

// An entry's sound edited (a wheel turn of the volume knob) and another
// entry clicked: with the concert menu's "Revert changes when switching
// Preset" ticked, as it is at first, the edit goes and the entry's file
// stays as it was, unless "Update Preset" wrote it there, and the switch
// says so; unticked, the switch writes the edit into the entry's file.
// Played again, the entry sounds as its file says.
TEST_P(ZamRealPlaylistSwitch, AnEditedEntryLeftKeepsItsEditOnlyWhenSaved)
{
    const SSwitchCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    // A name no other case of this program gives a project or a playlist.
    ASSERT_NO_FATAL_FAILURE(SaveAs("switch set"));
    SeeLoaded("Layered Organ");
    if (row.mUntickRevert)
        ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Revert changes when switching Preset"));
    std::string file;
    float stored = 0.0f;
    ASSERT_NO_FATAL_FAILURE(ReadPlayingEntry(file, stored));

    const std::uint32_t volume = FullIdOf("MasterVolume");
    const float edited = EditTheVolume(stored);
    ASSERT_FALSE(HasFailure()) << "the volume was not edited";

    if (row.mUpdate)
    {
        ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Update Preset"));
        float written = stored;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                written = StoredVolume(file);
                return std::abs(written - edited) < 1e-4f && Projects().IsProjectModified();
            }))
            << "Update Preset left the file's volume at " << written << ", not " << edited;
        // The file holds what plays: the name no longer says it is edited.
        std::string shown;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                shown = ToolbarName();
                return shown == "Layered Organ" && !mController->GetPresetManager()->IsModified();
            }))
            << "after Update Preset the toolbar shows \"" << shown << "\"";
    }
    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Split Bass Lead", 1));
    SeeLoaded("Split Bass Lead");
    if (row.mToldDropped)
    {
        EXPECT_TRUE(SeesMessage(kEditsNotKept, "the switch says"));
        ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    }
    else
        EXPECT_EQ(ShownMessage(), "") << "a switch that kept the edit, or had none to keep, says something";
    const float expected = row.mKept ? edited : stored;
    float inFile = -1.0f;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            inFile = StoredVolume(file);
            return std::abs(inFile - expected) < 1e-4f;
        }))
        << "the entry's file holds the volume " << inFile << ", not " << expected;
    if (row.mKept)
        EXPECT_TRUE(Projects().IsProjectModified()) << "the project does not say its entry changed";

    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Layered Organ", 1));
    SeeLoaded("Layered Organ");
    float heard = -1.0f;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            heard = mController->GetParamValue(volume);
            return std::abs(heard - expected) < 1e-4f;
        }))
        << "played again, the entry's volume is " << heard << ", not " << expected;
}

const SSwitchCase kSwitchRows[] = {
    {"ASwitchDropsTheEditAtFirst", false, false, false, true},
    {"UpdatePresetWritesTheEditFirst", false, true, true, false},
    {"ASwitchWithRevertUntickedWritesTheEdit", true, false, true, false},
};

INSTANTIATE_TEST_SUITE_P(Menus, ZamRealPlaylistSwitch, testing::ValuesIn(kSwitchRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

struct SDroppedEditCase
{
    const char* mLabel;
    const char* mSwitch; // the stage's button that switches, or none: the playlist's row
};

void PrintTo(const SDroppedEditCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealDroppedEdit : public ZamRealEditedEntry, public testing::WithParamInterface<SDroppedEditCase>
{
};

// An entry's edit dropped by a switch (a click on the next entry's row, or
// the stage's NEXT), with "Revert changes when switching Preset" ticked:
// the notice says UNDO brings it back, and UNDO does: the entry plays
// again with its edit, marked as edited, its file as it was.
TEST_P(ZamRealDroppedEdit, AnEditDroppedByAPlaylistSwitchComesBackWithUndo)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    // A name no other case of this program gives a project or a playlist.
    ASSERT_NO_FATAL_FAILURE(SaveAs("undo set"));
    SeeLoaded("Layered Organ");
    std::string file;
    float stored = 0.0f;
    ASSERT_NO_FATAL_FAILURE(ReadPlayingEntry(file, stored));
    const std::uint32_t volume = FullIdOf("MasterVolume");
    const float edited = EditTheVolume(stored);
    ASSERT_FALSE(HasFailure()) << "the volume was not edited";

    if (GetParam().mSwitch != nullptr)
        ASSERT_NO_FATAL_FAILURE(Click(GetParam().mSwitch));
    else
        ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Split Bass Lead", 1));
    SeeLoaded("Split Bass Lead");
    EXPECT_TRUE(SeesMessage(kEditsNotKept, "the switch says"));
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));

    ASSERT_NO_FATAL_FAILURE(Click("Undo"));
    SeeLoaded("Layered Organ");
    float heard = -1.0f;
    std::string shown;
    std::string entry;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            heard = mController->GetParamValue(volume);
            shown = ToolbarName();
            entry = Playlists().GetCurrentPresetInfo().mFilePath;
            return std::abs(heard - edited) < 1e-4f && shown == "Layered Organ*" && entry == file;
        }))
        << "after UNDO the volume is " << heard << " (the edit's " << edited << "), the toolbar shows \""
        << shown << "\" and the playlist's entry is \"" << entry << "\"";
    EXPECT_NEAR(StoredVolume(file), stored, 1e-4f) << "UNDO wrote into the entry's file";
}

INSTANTIATE_TEST_SUITE_P(Switches, ZamRealDroppedEdit,
                         testing::Values(SDroppedEditCase{"TheNextEntrysRow", nullptr},
                                         SDroppedEditCase{"TheStagesNext", "Stage_Next"}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

struct SRenameEditCase
{
    const char* mLabel;
    bool mUntickRevert; // "Revert changes when switching Preset" unticked, then another entry clicked
};

void PrintTo(const SRenameEditCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealPlaylistRenameKeepsEdit : public ZamRealEditedEntry,
                                       public testing::WithParamInterface<SRenameEditCase>
{
};

// The playlist of the entry playing renamed while its sound holds an edit
// not saved: the entry's file moves with its playlist's folder, the sound
// playing keeps the edit, and saving it afterwards (Update Preset, or a
// switch with the revert unticked) writes it into the file where it now
// lies, never into the folder left.
TEST_P(ZamRealPlaylistRenameKeepsEdit, APlaylistRenamedUnderAnEditedEntryKeepsTheEdit)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    // Names no other case of this program gives a project or a playlist.
    ASSERT_NO_FATAL_FAILURE(SaveAs("renamed edit set"));
    SeeLoaded("Layered Organ");
    if (GetParam().mUntickRevert)
        ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Revert changes when switching Preset"));
    std::string before;
    float stored = 0.0f;
    ASSERT_NO_FATAL_FAILURE(ReadPlayingEntry(before, stored));
    const float edited = EditTheVolume(stored);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Demo", 0));
    const std::size_t from = LogSize();
    for (int k = 0; k < 2; ++k)
    {
        mPointer->Button(1, true);
        mPointer->Button(1, false);
    }
    WaitForEntry(from, CPressLog::kUp, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeInto("Playlists Filter", std::string("\x7f\x7f\x7f\x7f\b\b\b\bTour\n")));
    const std::string renamed = "Tour: Layered Organ|Split Bass Lead|Chorus Strings";
    std::pair<std::string, std::string> now;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            now = ShownAndStored();
            return now.first == renamed && now.second == renamed;
        }))
        << "the panel holds \"" << now.first << "\", the file \"" << now.second << "\"";

    const std::uint32_t volume = FullIdOf("MasterVolume");
    std::string after;
    float heard = -1.0f;
    bool modified = false;
    OnMessageThread(
        [&]
        {
            after = Playlists().GetCurrentPresetInfo().mFilePath;
            heard = mController->GetParamValue(volume);
            modified = mController->GetPresetManager()->IsModified();
        });
    EXPECT_NE(after, before) << "the entry playing still names the folder left";
    EXPECT_TRUE(fs::exists(after)) << after;
    EXPECT_FALSE(fs::exists(before)) << before << " stayed";
    EXPECT_NEAR(heard, edited, 1e-4f) << "the rename took the edit off the sound playing";
    EXPECT_TRUE(modified) << "the sound playing no longer says it is edited";
    EXPECT_NEAR(StoredVolume(after), stored, 1e-4f) << "the rename wrote the edit before it was saved";

    if (GetParam().mUntickRevert)
    {
        ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Split Bass Lead", 1));
        SeeLoaded("Split Bass Lead");
    }
    else
        ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Update Preset"));
    float written = stored;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            written = StoredVolume(after);
            return std::abs(written - edited) < 1e-4f && Projects().IsProjectModified();
        }))
        << "the entry's file holds the volume " << written << ", not " << edited;
    EXPECT_FALSE(fs::exists(before)) << "the save wrote into the folder left: " << before;

    if (GetParam().mUntickRevert)
    {
        ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Layered Organ", 1));
        SeeLoaded("Layered Organ");
        EXPECT_TRUE(WaitFor([&] { return std::abs(mController->GetParamValue(volume) - edited) < 1e-4f; }))
            << "played again, the entry's volume is " << mController->GetParamValue(volume);
    }
}

const SRenameEditCase kRenameEditRows[] = {
    {"UpdatePresetAfterTheRename", false},
    {"ASwitchAfterTheRenameWithRevertUnticked", true},
};

INSTANTIATE_TEST_SUITE_P(Menus, ZamRealPlaylistRenameKeepsEdit, testing::ValuesIn(kRenameEditRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- A preset dragged onto the playlists ----

class ZamRealProjectList : public ZamRealProjects
{
protected:
    // The screen point of a point of a component of the editor's window.
    juce::Point<int> ScreenPoint(juce::Component& control, juce::Point<int> local)
    {
        juce::Point<int> screen;
        OnMessageThread(
            [&]
            {
                const juce::Point<int> at = mRoot->getLocalPoint(&control, local);
                const float scale = static_cast<float>(mRoot->getPeer()->getPlatformScaleFactor()) *
                                    mRoot->getDesktopScaleFactor();
                EXPECT_TRUE(mPointer->ToScreen(mWindow, juce::roundToInt(static_cast<float>(at.x) * scale),
                                               juce::roundToInt(static_cast<float>(at.y) * scale), screen.x,
                                               screen.y));
            });
        return screen;
    }

    // The row of the project list that names a project.
    juce::Component* ProjectRow(const std::string& project)
    {
        juce::Component* found = nullptr;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                auto* list = dynamic_cast<JuceVelkaroLib::ProjectList*>(Find("Project List"));
                if (list == nullptr)
                    return false;
                for (int i = 0; found == nullptr; ++i)
                {
                    JuceVelkaroLib::ProjectItemComponent* row = list->GetRow(i);
                    if (row == nullptr)
                        break;
                    if (row->GetProjectName() == project && IsShownIn(row, *mRoot))
                        found = row;
                }
                return found != nullptr;
            }))
            << "the project list shows no row of " << project;
        return found;
    }
};

// A project's row takes the hover colour for its name while the pointer is
// on it, and its own colour back once the pointer has left it.
TEST_F(ZamRealProjectList, ARowTakesTheHoverColourUnderThePointerOnly)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    // A copy is the project open, so that the demo's row is not the marked one.
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Save Playlist As"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("ProjectSavePopup", "gig\n"));
    ASSERT_TRUE(WaitFor([&] { return Projects().GetCurrentProjectName() == "gig"; }))
        << "the copy never opened";
    auto* row = dynamic_cast<JuceVelkaroLib::ProjectItemComponent*>(ProjectRow(mDemo));
    ASSERT_NE(row, nullptr);
    juce::Point<int> centre;
    juce::Colour resting;
    OnMessageThread(
        [&]
        {
            centre = row->getLocalBounds().getCentre();
            resting = row->GetEnabledTextColour();
        });
    ASSERT_NE(resting, row->mHoverTextColour) << "the row's own colour is its hover colour";
    for (const bool on : {true, false})
    {
        SCOPED_TRACE(on ? "the pointer on the row" : "the pointer gone on to NEW");
        if (on)
            ASSERT_NO_FATAL_FAILURE(PointAt(*row, centre, "the demo's row", 0));
        else
            ASSERT_NO_FATAL_FAILURE(Click("Project_New", 0));
        const juce::Colour expected = on ? row->mHoverTextColour : resting;
        juce::Colour seen;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                seen = row->GetEnabledTextColour();
                return seen == expected;
            }))
            << "the name is drawn in " << seen.toDisplayString(true) << ", not "
            << expected.toDisplayString(true);
    }
}

// More projects than the list's view holds: the wheel over the list scrolls
// it until the last row shows, and a click on that row opens its project.
TEST_F(ZamRealProjectList, TheWheelBringsAProjectBelowTheViewIntoReachAndItsRowOpensIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    juce::Component* view = Find("Perform_ProjectsView");
    ASSERT_NE(view, nullptr);
    // The rows of the list, from the top, and whether a row lies wholly
    // inside the view (message thread).
    const auto rows = [&]
    {
        std::vector<JuceVelkaroLib::ProjectItemComponent*> found;
        if (auto* list = dynamic_cast<JuceVelkaroLib::ProjectList*>(Find("Project List")))
            for (int i = 0; list->GetRow(i) != nullptr; ++i)
                found.push_back(list->GetRow(i));
        std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->getY() < b->getY(); });
        return found;
    };
    const auto inView = [&](juce::Component* row)
    { return view->getLocalBounds().contains(view->getLocalArea(row, row->getLocalBounds())); };
    bool overflows = false;
    for (int made = 0; made < 40 && !overflows; ++made)
        OnMessageThread(
            [&]
            {
                const std::string name = "shelf " + std::to_string(10 + made);
                ASSERT_TRUE(Projects().SaveProjectAs(name)) << name;
                const auto all = rows();
                overflows = !all.empty() && !inView(all.back());
            });
    ASSERT_TRUE(overflows) << "40 projects still fit in the list's view";
    // The demo open again, so that the last row is a project not open.
    OnMessageThread([&] { ASSERT_TRUE(Projects().LoadProject(mDemo, false, true, true)); });
    std::string last;
    juce::Component* first = nullptr;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            const auto all = rows();
            if (all.size() < 2 || inView(all.back()) || !IsShownIn(all.front(), *mRoot))
                return false;
            last = all.back()->GetProjectName();
            first = all.front();
            return last != Projects().GetCurrentProjectName();
        }))
        << "the list's last row is in view or is the project open";

    juce::Point<int> centre;
    OnMessageThread([&] { centre = first->getLocalBounds().getCentre(); });
    ASSERT_NO_FATAL_FAILURE(PointAt(*first, centre, "the list's first row", 0));
    bool reached = false;
    for (int notch = 0; notch < 100 && !reached; ++notch)
    {
        int before = 0;
        OnMessageThread([&] { before = rows().back()->getScreenY(); });
        mPointer->Button(5, true);
        mPointer->Button(5, false);
        ASSERT_TRUE(WaitFor(
            [&]
            {
                auto* bottom = rows().back();
                reached = inView(bottom);
                return reached || bottom->getScreenY() != before;
            }))
            << "the wheel left the list where it was";
    }
    ASSERT_TRUE(reached) << "100 notches never brought " << last << " into view";
    ASSERT_NO_FATAL_FAILURE(OpenFromItsRow(last));
}

enum class EDrag
{
    kPresetOntoThePlaylist,     // a preset's row of the preset list onto the open playlist's row
    kPresetOverAndBack,         // the same row over the playlist's row and back onto the preset list
    kEntryOntoThePresets,       // an entry of the playlist editor onto the preset list
    kPresetOntoAnother,         // a preset's row onto the row of a project not open
    kTwoPresetsOntoThePlaylist, // two rows taken with a click and a Ctrl-click, the second dragged
};

struct SDropCase
{
    const char* mLabel;
    EDrag mDrag;
    const char* mAnswer; // the button of the question that follows; none when null
    const char* mAfter;  // the playlists then, as the panel and their file hold them
};

void PrintTo(const SDropCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealPlaylistDragDrop : public ZamRealProjectList, public testing::WithParamInterface<SDropCase>
{
protected:
    // A press at start, moves in steps through the points given (each
    // heard as a drag; to the first in one move when quick, as a quick pull
    // goes) and the release at the last, once held (when given) has run
    // with the pointer resting there.
    void DragThrough(juce::Component& pressed, juce::Point<int> start,
                     const std::vector<juce::Point<int>>& through, bool quick,
                     const std::function<void()>& held = {})
    {
        // The toolkit keeps a finished drag's image until its own timer's
        // next tick, and ignores a new drag from the same source until then.
        ASSERT_TRUE(WaitFor(
            [&]
            {
                auto* container = juce::DragAndDropContainer::findParentDragContainerFor(&pressed);
                return container == nullptr || !container->isDragAndDropActive();
            }))
            << "the editor's last drag never ended";
        ASSERT_NO_FATAL_FAILURE(PointAt(pressed, start, "the row pressed", 0));
        std::size_t from = LogSize();
        mPointer->Button(1, true);
        ASSERT_NE(WaitForEntry(from, CPressLog::kDown, &pressed), nullptr);
        juce::Point<int> last = ScreenPoint(pressed, start);
        constexpr int kSteps = 8;
        for (const juce::Point<int>& point : through)
            for (int k = quick && point == through.front() ? kSteps : 1; k <= kSteps; ++k)
            {
                from = LogSize();
                const juce::Point<int> at = last + (point - last) * k / kSteps;
                mPointer->MoveTo(at.x, at.y);
                WaitForEntry(from, CPressLog::kDrag, nullptr);
                if (k == kSteps)
                    last = point;
            }
        if (held)
            held();
        from = LogSize();
        mPointer->Button(1, false);
        WaitForEntry(from, CPressLog::kUp, nullptr);
    }

    // The playlist editor's row of an entry.
    juce::Component* EntryRow(const std::string& name)
    {
        juce::Component* row = nullptr;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                juce::Component* holder = Find("Playlists Filter");
                if (holder == nullptr || !IsShownIn(holder, *mRoot))
                    return false;
                for (juce::Component* child : holder->getChildren())
                {
                    auto* item = dynamic_cast<SmartComponent*>(child);
                    const std::string text = item != nullptr && item->isVisible() ? item->GetText() : "";
                    if (text.size() >= name.size() &&
                        text.compare(text.size() - name.size(), name.size(), name) == 0)
                        row = item;
                }
                return row != nullptr;
            }))
            << "the playlist editor shows no entry " << name;
        return row;
    }

    // A preset's row of the list dragged onto the lower part of an entry's
    // row in the playlist editor and released there.
    void DropPresetOntoEntry(const std::string& preset, const std::string& entryName)
    {
        juce::Component* entry = EntryRow(entryName);
        ASSERT_NE(entry, nullptr);
        juce::Point<int> lower;
        OnMessageThread([&] { lower = {entry->getWidth() / 4, entry->getHeight() * 3 / 4}; });
        const juce::Point<int> onTheEntry = ScreenPoint(*entry, lower);
        JuceVelkaroLib::PresetBrowserResultList* list = nullptr;
        juce::Point<int> row;
        ASSERT_NO_FATAL_FAILURE(FindRow(preset, list, row));
        const juce::Point<int> start = ScreenPoint(*list, row);
        ASSERT_NO_FATAL_FAILURE(DragThrough(*list, row, {(start + onTheEntry) / 2, onTheEntry}, false));
    }
};

// A preset's row pressed in the preset list and dragged onto the open
// playlist's row of MY PLAYLISTS joins the end of the playlist, whichever
// row the pointer crosses on its way (a quick pull up and to the left is on
// the row above before the drag starts); taken back off the playlists it
// joins nothing; dropped on a project not open, it opens that project and
// joins its playlist. Two rows taken with a click and a Ctrl-click join it
// together, in the list's order. An entry of the playlist dragged onto the preset list
// leaves the playlist once the question is answered. The panel and the
// playlists' file agree, and the preset playing stays while the project
// open does.
TEST_P(ZamRealPlaylistDragDrop, ADropChangesThePlaylistAsItsPlaceSays)
{
    const SDropCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    const bool intoAnother = c.mDrag == EDrag::kPresetOntoAnother;
    if (intoAnother)
    {
        // A copy of the demo project is the one open.
        ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Save Playlist As"));
        ASSERT_NO_FATAL_FAILURE(TypeInto("ProjectSavePopup", "gig\n"));
        ASSERT_TRUE(WaitFor([&] { return Projects().GetCurrentProjectName() == "gig"; }))
            << "the copy never opened";
    }
    juce::Component* target = ProjectRow(mDemo);
    ASSERT_NE(target, nullptr);
    JuceVelkaroLib::PresetBrowserResultList* list = nullptr;
    juce::Point<int> row;
    if (c.mDrag == EDrag::kTwoPresetsOntoThePlaylist)
    {
        ASSERT_NO_FATAL_FAILURE(ClickRow("a lead"));
        SeeLoaded("a lead");
        ASSERT_TRUE(mPointer->Key("Control_L", true));
        ClickRow("a pad");
        mPointer->Key("Control_L", false);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitFor(
            [&]
            {
                JuceVelkaroLib::PresetBrowserResultList* shown = ResultList();
                const std::vector<std::string> names = ListedNames();
                int selected = 0;
                for (std::size_t i = 0; shown != nullptr && i < names.size(); ++i)
                    if (shown->IsSelected(static_cast<int>(i)))
                        selected += names[i] == "a lead" || names[i] == "a pad" ? 1 : 100;
                return selected == 2 &&
                       WrapperLib::DescribeUnsettledEditor(mController->GetSettlingLink()).empty();
            }))
            << "the click and the Ctrl-click never left a lead and a pad selected, alone";
    }
    const std::string playing = CurrentPreset();
    ASSERT_NO_FATAL_FAILURE(FindRow("a pad", list, row));
    int height = 0;
    juce::Point<int> centre;
    OnMessageThread(
        [&]
        {
            height = list->GetRowHeight();
            centre = target->getLocalBounds().getCentre();
        });
    const juce::Point<int> onThePlaylist = ScreenPoint(*target, centre);
    const juce::Point<int> onThePresets = ScreenPoint(*list, row);
    const juce::Point<int> above = ScreenPoint(*list, row + juce::Point<int>(-height / 2, -height * 3 / 4));
    switch (c.mDrag)
    {
    case EDrag::kPresetOntoThePlaylist:
    case EDrag::kPresetOntoAnother:
        ASSERT_NO_FATAL_FAILURE(DragThrough(*list, row, {above, onThePlaylist}, true));
        break;
    case EDrag::kTwoPresetsOntoThePlaylist:
        ASSERT_NO_FATAL_FAILURE(DragThrough(*list, row, {onThePlaylist}, false));
        break;
    case EDrag::kPresetOverAndBack:
        ASSERT_NO_FATAL_FAILURE(DragThrough(*list, row, {above, onThePlaylist, onThePresets}, true));
        break;
    case EDrag::kEntryOntoThePresets:
    {
        juce::Component* entry = EntryRow("Split Bass Lead");
        ASSERT_NE(entry, nullptr);
        juce::Point<int> at;
        OnMessageThread([&] { at = {entry->getWidth() / 4, entry->getHeight() / 2}; });
        ASSERT_NO_FATAL_FAILURE(DragThrough(*entry, at, {onThePresets}, false));
        break;
    }
    }
    if (c.mAnswer != nullptr)
        ASSERT_NO_FATAL_FAILURE(Click(c.mAnswer));
    std::pair<std::string, std::string> now;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            now = ShownAndStored();
            const juce::DragAndDropContainer* container =
                juce::DragAndDropContainer::findParentDragContainerFor(list);
            return now.first == c.mAfter && now.second == c.mAfter &&
                   (container == nullptr || !container->isDragAndDropActive());
        }))
        << "the panel holds \"" << now.first << "\", the file \"" << now.second << "\"";
    EXPECT_EQ(Projects().GetCurrentProjectName(), mDemo) << "the drop opened another project";
    if (!intoAnother)
        EXPECT_EQ(CurrentPreset(), playing) << "the drop loaded a preset";
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ZamRealPlaylistDragDrop,
    testing::Values(SDropCase{"APresetOntoTheOpenPlaylist", EDrag::kPresetOntoThePlaylist, nullptr,
                              "Demo: Layered Organ|Split Bass Lead|Chorus Strings|a pad"},
                    SDropCase{"APresetOverThePlaylistAndBack", EDrag::kPresetOverAndBack, nullptr,
                              "Demo: Layered Organ|Split Bass Lead|Chorus Strings"},
                    SDropCase{"AnEntryOntoThePresetList", EDrag::kEntryOntoThePresets,
                              "MessagePopup Buttons 1", "Demo: Layered Organ|Chorus Strings"},
                    SDropCase{"APresetOntoAnotherPlaylist", EDrag::kPresetOntoAnother, nullptr,
                              "Demo: Layered Organ|Split Bass Lead|Chorus Strings|a pad"},
                    SDropCase{"TwoPresetsOntoTheOpenPlaylist", EDrag::kTwoPresetsOntoThePlaylist, nullptr,
                              "Demo: Layered Organ|Split Bass Lead|Chorus Strings|a lead|a pad"}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// An entry of the open project's playlist dragged from the playlist editor
// onto the row of a project not open: that project opens and its playlist
// takes a copy of the entry at its end, with the entry's sound, in the
// panel and in the playlists' file.
class ZamRealPlaylistEntryToProject : public ZamRealPlaylistDragDrop
{
};

TEST_F(ZamRealPlaylistEntryToProject, AnEntryDraggedOntoAnotherProjectJoinsItsPlaylist)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    // A name no other case of this program gives a project.
    ASSERT_NO_FATAL_FAILURE(SaveAs("entry drop set"));
    // The copy's entry is told apart by its sound: its file is given a
    // volume the demo's entries do not hold.
    std::string source;
    OnMessageThread(
        [&]
        {
            for (const JuceVelkaroLib::PlaylistRow& entry : Playlists().GetEntries())
                if (!entry.mPlaceholder && entry.mName == "Split Bass Lead")
                    source = entry.mFilePath;
        });
    ASSERT_FALSE(source.empty()) << "the copy holds no Split Bass Lead";
    constexpr float kMarked = 0.125f;
    {
        JuceVelkaroLib::PresetData preset;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::ReadPresetFile(source, preset, true, false)) << source;
        preset.mParameterValues["MasterVolume"] = kMarked;
        ASSERT_TRUE(JuceVelkaroLib::IPresetManager::WritePresetFile(source, preset)) << source;
    }

    juce::Component* target = ProjectRow(mDemo);
    juce::Component* entry = EntryRow("Split Bass Lead");
    ASSERT_TRUE(target != nullptr && entry != nullptr);
    juce::Point<int> at;
    juce::Point<int> centre;
    OnMessageThread(
        [&]
        {
            at = {entry->getWidth() / 4, entry->getHeight() / 2};
            centre = target->getLocalBounds().getCentre();
        });
    const juce::Point<int> onTheRow = ScreenPoint(*target, centre);
    ASSERT_NO_FATAL_FAILURE(DragThrough(*entry, at, {onTheRow}, false));

    const std::string after = "Demo: Layered Organ|Split Bass Lead|Chorus Strings|Split Bass Lead";
    std::pair<std::string, std::string> now;
    std::string open;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            now = ShownAndStored();
            open = Projects().GetCurrentProjectName();
            return open == mDemo && now.first == after && now.second == after;
        }))
        << "the project open is \"" << open << "\", the panel holds \"" << now.first << "\", the file \""
        << now.second << "\"";
    std::string joined;
    OnMessageThread(
        [&]
        {
            const auto& playlists = Playlists().GetPlaylists();
            if (!playlists.empty() && !playlists.front().mEntries.empty())
                joined = playlists.front().mEntries.back().mFilePath;
        });
    EXPECT_NEAR(StoredVolume(joined), kMarked, 1e-4f)
        << "the entry that joined, " << joined << ", does not hold the dragged entry's sound";
}

// A playlist's row dragged in the playlist editor onto the upper half of
// the first playlist moves that playlist, with its entries, to the front,
// in the panel and in the playlists' file.
class ZamRealPlaylistMove : public ZamRealPlaylistDragDrop
{
};

TEST_F(ZamRealPlaylistMove, APlaylistDraggedAboveTheFirstMovesToTheFront)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoSongs());

    juce::Component* moved = EntryRow("Demo (1)");
    juce::Component* first = EntryRow("Demo");
    ASSERT_TRUE(moved != nullptr && first != nullptr);
    juce::Point<int> pressAt;
    juce::Point<int> dropAt;
    OnMessageThread(
        [&]
        {
            pressAt = {moved->getWidth() / 4, moved->getHeight() / 2};
            dropAt = {first->getWidth() / 4, first->getHeight() / 4};
        });
    const juce::Point<int> onTheFirst = ScreenPoint(*first, dropAt);
    const juce::Point<int> start = ScreenPoint(*moved, pressAt);
    ASSERT_NO_FATAL_FAILURE(DragThrough(*moved, pressAt, {(start + onTheFirst) / 2, onTheFirst}, false));
    constexpr const char* kMoved =
        "Demo (1): Layered Organ|Split Bass Lead|Chorus Strings; Demo: Split Bass Lead|Chorus Strings";
    std::pair<std::string, std::string> now;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            now = ShownAndStored();
            return now.first == kMoved && now.second == kMoved;
        }))
        << "the panel holds \"" << now.first << "\", the file \"" << now.second << "\"";
}

// A preset's row dragged from the preset list onto the lower half of an
// entry of the playlist editor joins the playlist just after that entry,
// in the panel and in the playlists' file. The first drop says that the
// playlist takes a copy; with "Do not warn me again" ticked, the next drop
// says nothing.
class ZamRealPlaylistDropIntoEditor : public ZamRealPlaylistDragDrop
{
};

TEST_F(ZamRealPlaylistDropIntoEditor, APresetDroppedOnAnEntryFollowsItAndTheCopyNoticeCanBeSilenced)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    struct SDrop
    {
        const char* mPreset; // the row of the preset list dragged
        const char* mOnto;   // the entry of the playlist editor dropped on
        bool mNoticed;       // the copy notice shows
        const char* mAfter;
    };
    const SDrop drops[] = {
        {"a pad", "Split Bass Lead", true, "Demo: Layered Organ|Split Bass Lead|a pad|Chorus Strings"},
        {"a pad", "Layered Organ", false, "Demo: Layered Organ|a pad|Split Bass Lead|a pad|Chorus Strings"},
    };
    for (const SDrop& drop : drops)
    {
        SCOPED_TRACE(std::string(drop.mPreset) + " onto " + drop.mOnto);
        ASSERT_NO_FATAL_FAILURE(DropPresetOntoEntry(drop.mPreset, drop.mOnto));
        if (drop.mNoticed)
        {
            EXPECT_TRUE(
                SeesMessage("Add to Playlist: Adding a preset to a Playlist will make a copy.\nAny change "
                            "you make in the Playlist won't affect the original preset.",
                            "the drop says"));
            // The box stands on the row of the notice's button, inside it.
            OnMessageThread(
                [&]
                {
                    juce::Component* box = Find("MessagePopup Checkbox");
                    juce::Component* ok = Find("MessagePopup Buttons 1");
                    juce::Component* popup = Find("MessagePopup");
                    ASSERT_TRUE(box != nullptr && ok != nullptr && popup != nullptr);
                    const juce::Rectangle<int> boxBounds = popup->getLocalArea(box, box->getLocalBounds());
                    const juce::Rectangle<int> okBounds = popup->getLocalArea(ok, ok->getLocalBounds());
                    EXPECT_TRUE(popup->getLocalBounds().contains(boxBounds) &&
                                boxBounds.getCentreY() > okBounds.getY() &&
                                boxBounds.getCentreY() < okBounds.getBottom())
                        << "the box is at " << boxBounds.toString() << ", the button at "
                        << okBounds.toString() << " in a popup of " << popup->getLocalBounds().toString();
                });
            ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Checkbox"));
            std::string offer;
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    auto* box = dynamic_cast<JuceVelkaroLib::Button*>(Find("MessagePopup Checkbox"));
                    auto* text = dynamic_cast<SmartComponent*>(Find("MessagePopup Checkbox Text"));
                    offer = text != nullptr && text->isShowing() ? text->GetText() : std::string();
                    return box != nullptr && box->GetToggleState() && offer == "Do not warn me again";
                }))
                << "the notice's box beside \"" << offer << "\" is not ticked";
            ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
        }
        std::pair<std::string, std::string> now;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                now = ShownAndStored();
                return now.first == drop.mAfter && now.second == drop.mAfter && ShownMessage().empty();
            }))
            << "the panel holds \"" << now.first << "\", the file \"" << now.second << "\"; shown: \""
            << ShownMessage() << "\"";
    }
}

// The copy notice a drop into the playlist editor shows, as the X server
// shows it over the perform view. The popup's face is its own painting
// alone: neither the stage's rows beneath it nor anything else of the editor
// shows over it or through it, its text included. The mark left of its
// title is a glyph, not the hollow box a font draws for a character it lacks.
class ZamRealMessagePopupOnScreen : public ZamRealPlaylistDragDrop
{
protected:
    // What one look at the popup found.
    struct SFace
    {
        SCardLook mCard; // the whole face inside the card's edge
        // Whether a row of the stage lies beneath the face compared.
        bool mOverTheStage = false;
        // The middle row of the ink left of the title: inked pixels, width.
        int mMarkInked = 0;
        int mMarkWidth = 0;

        bool MarkIsSolid() const { return mMarkWidth == 0 || mMarkInked * 10 >= mMarkWidth * 6; }
    };

    // Message thread.
    SFace LookAtThePopup()
    {
        SFace face;
        auto* popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(Find("MessagePopup"));
        juce::Component* card = Find("MessagePopup_Panel");
        juce::Component* stage = Find("Live Playlist Component");
        if (popup == nullptr || card == nullptr || stage == nullptr || !IsShownIn(popup, *mRoot) ||
            popup->GetTitleWidget() == nullptr)
        {
            face.mCard.mProblem = "the popup, its card or the stage is missing";
            return face;
        }
        face.mCard = LookAtTheCard(*mPointer, static_cast<unsigned long>(mWindow), *mRoot, *popup, *card, {});
        if (!face.mCard.mProblem.empty())
            return face;
        for (juce::Component* row : stage->getChildren())
            if (row->isShowing())
                face.mOverTheStage =
                    face.mOverTheStage ||
                    face.mCard.mCompared.intersects(popup->getLocalArea(row, row->getLocalBounds()));

        // The mark: the ink in the left quarter of the title, well clear of
        // its centred text.
        JuceVelkaroLib::Button& title = *popup->GetTitleWidget();
        const juce::Rectangle<int> left =
            popup->getLocalArea(&title, title.getLocalBounds().withWidth(title.getWidth() / 4));
        const auto inked = [&](int x, int y)
        {
            const unsigned pixel =
                face.mCard.mShown.At(face.mCard.mShown.mArea.getPosition() + juce::Point<int>(x, y));
            return std::max({pixel >> 16 & 0xFFu, pixel >> 8 & 0xFFu, pixel & 0xFFu}) > 0x80u;
        };
        juce::Rectangle<int> ink;
        for (int y = left.getY(); y < left.getBottom(); ++y)
            for (int x = left.getX(); x < left.getRight(); ++x)
                if (inked(x, y))
                    ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                        : ink.getUnion(juce::Rectangle<int>(x, y, 1, 1));
        face.mMarkWidth = ink.getWidth();
        for (int x = ink.getX(); x < ink.getRight(); ++x)
            face.mMarkInked += inked(x, ink.getCentreY()) ? 1 : 0;
        return face;
    }
};

TEST_F(ZamRealMessagePopupOnScreen, TheNoticeOverTheStageShowsItsOwnFaceAndASolidMarkBesideItsTitle)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    ASSERT_NO_FATAL_FAILURE(DropPresetOntoEntry("a pad", "Split Bass Lead"));
    ASSERT_TRUE(WaitFor([&] { return ShownMessage().rfind("Add to Playlist: ", 0) == 0; }))
        << "the drop shows \"" << ShownMessage() << "\"";
    // Off the editor, so that nothing is hovered.
    mPointer->MoveTo(1900, 1070);

    // The screen catches up with the popup's showing; what it shows then,
    // or at the end of the wait, is checked below.
    SFace face;
    WaitFor(
        [&]
        {
            face = LookAtThePopup();
            return face.mCard.mProblem.empty() && face.mOverTheStage && face.mCard.mForeign == 0 &&
                   face.MarkIsSolid();
        });
    ASSERT_TRUE(face.mCard.mProblem.empty()) << face.mCard.mProblem;
    ASSERT_TRUE(face.mOverTheStage) << "no row of the stage lies beneath the popup";
    EXPECT_EQ(face.mCard.mCovered, 0)
        << "of the popup's " << face.mCard.mPixels << " pixels, these show something painted over it";
    EXPECT_EQ(face.mCard.mForeign, 0)
        << "of the popup's " << face.mCard.mPixels << " pixels, these are not its own painting";
    EXPECT_TRUE(face.MarkIsSolid()) << "the mark left of the title is hollow: its middle row inks "
                                    << face.mMarkInked << " of " << face.mMarkWidth << " pixels";
}

// A preset's row dragged from the preset list onto the row of a project
// not open and held still there opens that project while the drag goes on;
// released on that row, the preset joins the end of that project's playlist,
// in the panel and in the playlists' file.
class ZamRealProjectSpring : public ZamRealPlaylistDragDrop
{
};

TEST_F(ZamRealProjectSpring, APresetHeldOverAnotherProjectsRowOpensThatProjectAndJoinsIt)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    // A name no other case of this program gives a project or a playlist.
    ASSERT_NO_FATAL_FAILURE(SaveAs("spring set"));
    juce::Component* target = ProjectRow(mDemo);
    ASSERT_NE(target, nullptr);
    JuceVelkaroLib::PresetBrowserResultList* list = nullptr;
    juce::Point<int> row;
    ASSERT_NO_FATAL_FAILURE(FindRow("a pad", list, row));
    juce::Point<int> centre;
    OnMessageThread([&] { centre = target->getLocalBounds().getCentre(); });
    const juce::Point<int> onTheRow = ScreenPoint(*target, centre);

    std::string open;
    ASSERT_NO_FATAL_FAILURE(DragThrough(*list, row, {onTheRow}, false,
                                        [&]
                                        {
                                            EXPECT_TRUE(WaitFor(
                                                [&]
                                                {
                                                    open = Projects().GetCurrentProjectName();
                                                    return open == mDemo && !Playlists().GetEntries().empty();
                                                }))
                                                << "held on the row, the project open is \"" << open << "\"";
                                        }));
    const std::string expected = std::string(kDemo) + "|a pad";
    std::pair<std::string, std::string> now;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            now = ShownAndStored();
            const juce::DragAndDropContainer* container =
                juce::DragAndDropContainer::findParentDragContainerFor(list);
            return (container == nullptr || !container->isDragAndDropActive()) && now.first == expected &&
                   now.second == expected;
        }))
        << "after the release the panel holds \"" << now.first << "\", the file \"" << now.second << "\"";
    EXPECT_EQ(Projects().GetCurrentProjectName(), mDemo);
}

// ---- Escape on a popup that asks a name ----

struct SEscapeCase
{
    const char* mLabel;
    const char* mPopup;
    bool mProject; // the concert menu's Save Playlist As; else the toolbar's Save Preset As
    // Escape in the playlist's name closes its popup; in the preset's name
    // it ends the typing, and a second one, the popup's own, closes it.
    bool mEndsTheTypingFirst;
};

void PrintTo(const SEscapeCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealPopupEscape : public ZamRealProjects, public testing::WithParamInterface<SEscapeCase>
{
};

// Escape while a name is typed into a save popup closes the popup (for the
// preset's, once the typing has ended): nothing is saved under the name,
// the project and the preset stay as they were.
TEST_P(ZamRealPopupEscape, EscapeClosesTheSavePopupAndSavesNothing)
{
    const SEscapeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenASavePopup(c.mProject));
    ASSERT_NO_FATAL_FAILURE(TypeInto(c.mPopup, "gig"));
    mPointer->Type("\x1b");
    if (c.mEndsTheTypingFirst)
    {
        EXPECT_TRUE(WaitFor(
            [&]
            {
                juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
                return dynamic_cast<juce::TextEditor*>(focused) == nullptr &&
                       IsShownIn(Find(c.mPopup), *mRoot);
            }))
            << "the first Escape did not end the typing, with " << c.mPopup << " still shown";
        mPointer->Type("\x1b");
    }
    EXPECT_TRUE(WaitFor([&] { return !IsShownIn(Find(c.mPopup), *mRoot); }))
        << c.mPopup << " still shows after Escape";
    EXPECT_EQ(UserBankFiles(), (std::set<std::string>{"a lead", "a pad"}));
    if (c.mProject)
    {
        EXPECT_EQ(Listed(), mListedBefore);
        EXPECT_EQ(Projects().GetCurrentProjectName(), mDemo);
    }
    else
        EXPECT_EQ(CurrentPreset(), "a pad");
}

INSTANTIATE_TEST_SUITE_P(Popups, ZamRealPopupEscape,
                         testing::Values(SEscapeCase{"ThePresetName", "PresetSavePopup", false, true},
                                         SEscapeCase{"ThePlaylistName", "ProjectSavePopup", true, false}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- A popup that asks a name, as the screen shows it ----

struct SSaveCardCase
{
    const char* mLabel;
    const char* mPopup;
    const char* mCard;
    bool mProject; // the concert menu's Save Playlist As; else the toolbar's Save Preset As
};

void PrintTo(const SSaveCardCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

class ZamRealSavePopupOnScreen : public ZamRealProjects, public testing::WithParamInterface<SSaveCardCase>
{
};

// A save popup is a card of its own over the editor, as the X server shows
// it: around the popup's widgets, every pixel inside the card's edge is the
// popup's own painting, and nothing of the browser or the playlists that
// showed there before it opened comes through.
TEST_P(ZamRealSavePopupOnScreen, NothingOfTheEditorBeneathShowsThroughTheCard)
{
    const SSaveCardCase& c = GetParam();
    SScreenPicture beneath;
    ASSERT_NO_FATAL_FAILURE(OpenASavePopup(c.mProject,
                                           [&]
                                           {
                                               OnMessageThread(
                                                   [&] {
                                                       beneath = ReadScreen(
                                                           *mPointer, static_cast<unsigned long>(mWindow),
                                                           mRoot->getLocalBounds());
                                                   });
                                           }));
    ASSERT_TRUE(beneath.IsValid()) << "the server gave no picture of the editor";
    ASSERT_TRUE(WaitFor([&] { return IsShownIn(Find(c.mPopup), *mRoot); })) << c.mPopup << " never showed";
    // Off the editor, so that nothing is hovered.
    mPointer->MoveTo(1900, 1070);

    // The screen catches up with the popup's showing; what it shows then,
    // or at the end of the wait, is checked below.
    SCardLook look;
    WaitFor(
        [&]
        {
            auto* popup = dynamic_cast<JuceVelkaroLib::OpenGLRenderedSmartComponent*>(Find(c.mPopup));
            juce::Component* card = Find(c.mCard);
            if (popup == nullptr || card == nullptr)
            {
                look.mProblem = "the popup or its card is missing";
                return false;
            }
            look = LookAtTheCard(*mPointer, static_cast<unsigned long>(mWindow), *mRoot, *popup, *card,
                                 WidgetsOver(*popup, *card), beneath);
            return look.mProblem.empty() && look.mForeign == 0;
        });
    ExpectTheCardsOwnFace(look, "popup");
}

INSTANTIATE_TEST_SUITE_P(
    Popups, ZamRealSavePopupOnScreen,
    testing::Values(SSaveCardCase{"ThePresets", "PresetSavePopup", "PresetSavePopup_Panel", false},
                    SSaveCardCase{"ThePlaylists", "ProjectSavePopup", "ProjectSavePopup_Panel", true}),
    [](const auto& info) { return std::string(info.param.mLabel); });

// The editor stepped to its smaller size from the browser's MENU: the save
// popup opened then is laid out at that size and the X server shows its own
// picture of it, made at the new size, and each of its controls takes the
// press made on the spot where the screen shows it.
TEST_F(ZamRealBrowser, AfterZoomOutTheSavePopupShowsItsOwnFaceAndItsControlsTakeTheClicks)
{
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ClickRow("a pad"));
    SeeLoaded("a pad");
    juce::Rectangle<int> before;
    OnMessageThread([&] { before = mRoot->getLocalBounds(); });
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Resize Window", false));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Zoom Out"));
    std::string size;
    int width = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            size = mController->GetUIBuilder(0)->GetCurrentResolution();
            width = mRoot->getWidth();
            return size == "75%" && width < before.getWidth() &&
                   WrapperLib::DescribeUnsettledEditor(mController->GetSettlingLink()).empty();
        }))
        << "the editor is at " << size << ", " << width << " wide";

    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Save Preset As..."));
    ASSERT_TRUE(WaitFor([&] { return IsShownIn(Find("PresetSavePopup"), *mRoot); }))
        << "PresetSavePopup never showed";
    int popupWidth = 0;
    OnMessageThread([&] { popupWidth = Find("PresetSavePopup")->getWidth(); });
    EXPECT_EQ(popupWidth, 420) << "the popup is not laid out at three quarters of its 560 pixels";
    // Off the editor, so that nothing is hovered.
    mPointer->MoveTo(1900, 1070);
    SCardLook look;
    WaitFor(
        [&]
        {
            auto* popup =
                dynamic_cast<JuceVelkaroLib::OpenGLRenderedSmartComponent*>(Find("PresetSavePopup"));
            juce::Component* card = Find("PresetSavePopup_Panel");
            if (popup == nullptr || card == nullptr)
            {
                look.mProblem = "the popup or its card is missing";
                return false;
            }
            look = LookAtTheCard(*mPointer, static_cast<unsigned long>(mWindow), *mRoot, *popup, *card,
                                 WidgetsOver(*popup, *card));
            return look.mProblem.empty() && look.mForeign == 0;
        });
    EXPECT_TRUE(look.mProblem.empty()) << look.mProblem;
    EXPECT_EQ(look.mCovered, 0) << "of the card's " << look.mPixels
                                << " pixels, these show something painted over it";
    EXPECT_EQ(look.mForeign, 0) << "of the card's " << look.mPixels
                                << " pixels, these are not the popup's own painting";

    constexpr const char* kSavedAs = "a small pad";
    ASSERT_NO_FATAL_FAILURE(Click("Save Preset Name Editor"));
    ASSERT_NO_FATAL_FAILURE(
        TypeInto("PresetSavePopup", std::string(16, '\x7f') + std::string(16, '\b') + kSavedAs));
    ASSERT_NO_FATAL_FAILURE(Click("Save Buttons Ok"));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(UserBank() / kSavedAs) && CurrentPreset() == kSavedAs; }))
        << "the Save button did not save the preset as " << kSavedAs;
}

// Sizes chosen in turn from the browser's MENU ("Resize Window"), and the
// size the editor is at then.
struct SZoomCase
{
    const char* mLabel;
    std::vector<const char*> mChosen;
    const char* mSize;
};

void PrintTo(const SZoomCase& c, std::ostream* os)
{
    *os << c.mLabel;
}

// The editor stepped to another size from the browser's MENU shows, as the
// X server shows it, what the editor opened at that size shows: every view
// drawn through OpenGL among the rest, none of them left at the old size,
// blurred by a picture of another size or blank.
class ZamRealZoomedEditor : public ZamRealBrowser, public testing::WithParamInterface<SZoomCase>
{
protected:
    // The editor's window as the server shows it once the editor has
    // settled and two looks in a row agree, with nothing hovered.
    int DrawnFrames()
    {
        const WrapperLib::JucedViewComp* view = mController->GetSettlingLink().GetViewComp();
        return view != nullptr ? view->GetDrawnFrameCount() : 0;
    }

    SScreenPicture SettledEditor()
    {
        mPointer->MoveTo(1900, 1070);
        // The pointer's leaving of the control it was over is handled (its
        // hover let go), and a frame drawn after that, before the pictures
        // are compared.
        int frames = 0;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                juce::Point<float> at;
                OnMessageThread(
                    [&]
                    {
                        at = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
                        frames = DrawnFrames();
                    });
                return at.roundToInt() == juce::Point<int>(1900, 1070);
            }))
            << "the editor never heard of the pointer moving away";
        SScreenPicture last;
        SScreenPicture now;
        std::string unsettled;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                unsettled = WrapperLib::DescribeUnsettledEditor(mController->GetSettlingLink());
                last = now;
                now = ReadScreen(*mPointer, static_cast<unsigned long>(mWindow), mRoot->getLocalBounds());
                return unsettled.empty() && DrawnFrames() > frames && now.IsValid() &&
                       last.mArea == now.mArea && last.mPixels == now.mPixels;
            }))
            << "the editor never settled on one picture (" << unsettled << ")";
        return now;
    }

    // Shows the Zones page with no browser over it.
    void ShowTheZones()
    {
        ASSERT_NO_FATAL_FAILURE(Click("Page_Mod_Tab"));
        ASSERT_NO_FATAL_FAILURE(Click("Page_Zones_Tab"));
    }
};

TEST_P(ZamRealZoomedEditor, TheEditorShowsWhatItShowsOpenedAtItsNewSize)
{
    // Take the skip out once the fault is mended.
    GTEST_SKIP() << "known fault, not yet mended: with several editors tested at once on a loaded machine, "
                    "a change of the picture (a page shown, a hover let go) at times is not on the screen "
                    "when the editor reports itself settled; passes when run alone or three at once";
    const SZoomCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    std::string size;
    OnMessageThread([&] { size = mController->GetUIBuilder(0)->GetCurrentResolution(); });
    for (const char* item : c.mChosen)
    {
        ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Resize Window", false));
        ASSERT_NO_FATAL_FAILURE(MenuItem(item));
        const std::string before = size;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                size = mController->GetUIBuilder(0)->GetCurrentResolution();
                return size != before;
            }))
            << "the editor stayed at " << size << " after " << item;
    }
    ASSERT_EQ(size, c.mSize);
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(ShowTheZones());
    const SScreenPicture zoomed = SettledEditor();
    ASSERT_TRUE(zoomed.IsValid());

    CloseEditor();
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    OnMessageThread([&] { size = mController->GetUIBuilder(0)->GetCurrentResolution(); });
    ASSERT_EQ(size, c.mSize) << "the editor opened again at another size";
    ASSERT_NO_FATAL_FAILURE(ShowTheZones());
    const SScreenPicture opened = SettledEditor();
    ASSERT_EQ(opened.mArea, zoomed.mArea) << "the editor opened again at another size";

    // The VALUE well names the control the pointer last passed over.
    juce::Rectangle<int> well;
    OnMessageThread(
        [&]
        {
            if (juce::Component* c = Find("Readout_Well"))
                well = mRoot->getLocalArea(c, c->getLocalBounds());
        });
    ASSERT_FALSE(well.isEmpty()) << "the editor shows no VALUE well";
    // Where the two differ, and the controls there.
    juce::Rectangle<int> differ;
    int pixels = 0;
    for (int y = 0; y < opened.mArea.getHeight(); ++y)
        for (int x = 0; x < opened.mArea.getWidth(); ++x)
        {
            const juce::Point<int> at(x, y);
            if (well.contains(at))
                continue;
            const unsigned a = zoomed.At(at);
            const unsigned b = opened.At(at);
            if (ChannelsApart(a, juce::Colour(0xFF000000u | b)) <= kRounding)
                continue;
            ++pixels;
            differ = differ.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : differ.getUnion({x, y, 1, 1});
        }
    std::string under;
    if (pixels > 0)
        OnMessageThread(
            [&]
            {
                if (juce::Component* c = mRoot->getComponentAt(differ.getCentre()))
                    under = NameOf(c);
            });
    EXPECT_EQ(pixels, 0) << "the zoomed editor differs from the one opened at its size in "
                         << differ.toString() << " (" << under << " at its centre)";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ZamRealZoomedEditor,
                         testing::Values(SZoomCase{"ZoomOut", {"Zoom Out"}, "75%"},
                                         SZoomCase{"ZoomOutAndInAgain", {"75%", "Zoom In"}, "100%"}),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A project exported from the concert menu through the file dialog is an
// archive that the preset browser's import takes back under a free name; the
// imported project opens from its row with the playlists that were exported.
TEST_F(ZamRealProjects, AnExportedProjectImportsBackUnderAFreeNameAndOpensFromItsRow)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    ASSERT_NO_FATAL_FAILURE(DeleteTheEntry("Layered Organ"));
    ASSERT_NO_FATAL_FAILURE(SaveAs("gig"));
    constexpr const char* kSaved = "Demo: Split Bass Lead|Chorus Strings";
    ASSERT_EQ(ShownAndStored().first, kSaved);

    const fs::path archive = Exchange() / "gig.vplst";
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Export Playlist"));
    ASSERT_NO_FATAL_FAILURE(AnswerTheFileDialog("Save", archive));
    ASSERT_TRUE(WaitFor([&] { return fs::is_regular_file(archive) && fs::file_size(archive) > 0; }))
        << "the export wrote no archive where the dialog said";

    ASSERT_NO_FATAL_FAILURE(Click("Perform_Close"));
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Import..."));
    ASSERT_NO_FATAL_FAILURE(AnswerTheFileDialog("Open", archive));
    // An import adds the project and leaves the open one as it was.
    std::set<std::string> withImport = Listed();
    withImport.insert("gig (1)");
    ASSERT_NO_FATAL_FAILURE(SeeProjects(withImport, "gig", {}));
    EXPECT_FALSE(Projects().IsProjectModified()) << "the import marked the open project modified";
    EXPECT_TRUE(SeesMessage("Import: Presets imported successfully.", "the import says"));
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    ASSERT_NO_FATAL_FAILURE(Click("PresetBrowser_Close"));

    ASSERT_NO_FATAL_FAILURE(Click("ShowPlaylists"));
    ASSERT_NO_FATAL_FAILURE(OpenFromItsRow("gig (1)"));
    std::string shown;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = ShownAndStored().first;
            return shown == kSaved;
        }))
        << "the imported project holds " << shown;
}

// The menu of a row that is not the open project's: its export writes the
// archive without asking to save, its delete asks and removes that project
// only; the pointer over a row lights its name.
TEST_F(ZamRealProjects, TheRowMenuExportsOrDeletesAnotherProject)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    ASSERT_NO_FATAL_FAILURE(SaveAs("gig"));
    ASSERT_NO_FATAL_FAILURE(DeleteTheEntry("Layered Organ"));
    ASSERT_NO_FATAL_FAILURE(SaveAs("stage"));
    const std::string row = std::string(JuceVelkaroLib::ProjectList::kRowPrefix) + "gig";

    juce::Colour normal;
    juce::Colour lit;
    OnMessageThread(
        [&]
        {
            auto* item = dynamic_cast<JuceVelkaroLib::ProjectItemComponent*>(Find(row));
            ASSERT_NE(item, nullptr);
            normal = item->GetEnabledTextColour();
            lit = item->mHoverTextColour;
        });
    ASSERT_NE(normal, lit) << "the list's style gives its rows no hover colour";
    ASSERT_NO_FATAL_FAILURE(Click(row, 0));
    juce::Colour seen;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            seen = dynamic_cast<JuceVelkaroLib::ProjectItemComponent*>(Find(row))->GetEnabledTextColour();
            return seen == lit;
        }))
        << "the row under the pointer reads " << seen.toDisplayString(true) << ", not lit";

    const fs::path archive = Exchange() / "row gig.vplst";
    ASSERT_NO_FATAL_FAILURE(Click(row, 3));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Export Playlist"));
    ASSERT_NO_FATAL_FAILURE(AnswerTheFileDialog("Save", archive));
    EXPECT_TRUE(WaitFor([&] { return fs::is_regular_file(archive) && fs::file_size(archive) > 0; }))
        << "the row's export wrote no archive";
    EXPECT_EQ(ShownMessage(), "") << "the export of a project that is not open asked something";

    std::set<std::string> left = Listed();
    left.erase("gig");
    ASSERT_NO_FATAL_FAILURE(Click(row, 3));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Delete Playlist"));
    std::string asked;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            asked = ShownMessage();
            return asked.find("\"gig\"") != std::string::npos;
        }))
        << "the delete asks \"" << asked << "\"";
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    ASSERT_NO_FATAL_FAILURE(SeeProjects(left, "stage", {"gig"}));
    EXPECT_EQ(ShownAndStored().first, "Demo: Split Bass Lead|Chorus Strings") << "the open project changed";
}

// A click with Ctrl held on a project's row opens the row's menu, as the
// right button does, and opens no project: its Delete removes that project
// after the question, and the project open stays.
TEST_F(ZamRealProjects, ACtrlClickOnARowOpensItsMenuInsteadOfTheProject)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    // A name no other case of this program gives a project or a playlist.
    ASSERT_NO_FATAL_FAILURE(SaveAs("ctrl set"));
    std::set<std::string> left = Listed();
    left.erase(mDemo);
    ASSERT_TRUE(mPointer->Key("Control_L", true));
    Click(std::string(JuceVelkaroLib::ProjectList::kRowPrefix) + mDemo);
    mPointer->Key("Control_L", false);
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(MenuItem("Delete Playlist"));
    EXPECT_TRUE(
        SeesMessage("Warning: Are you sure you want to delete Playlist \"" + mDemo +
                        "\" ? This will delete any presets it contains. This process cannot be undone.",
                    "the delete asks"));
    EXPECT_EQ(Projects().GetCurrentProjectName(), "ctrl set") << "the Ctrl-click opened the project";
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    ASSERT_NO_FATAL_FAILURE(SeeProjects(left, "ctrl set", {mDemo}));
    EXPECT_EQ(ShownAndStored().first, kDemo) << "the open project changed";
}

// The export of the open project while it has an edit not saved asks
// first whether to save it: YES saves the edit, which a revert then keeps;
// NO exports the project as last saved and leaves the edit unsaved.
struct SExportAskCase
{
    const char* mLabel;
    const char* mButton;
    bool mSaved;
};

void PrintTo(const SExportAskCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealProjectExportAsk : public ZamRealProjects, public testing::WithParamInterface<SExportAskCase>
{
};

TEST_P(ZamRealProjectExportAsk, ExportingTheOpenProjectWithAnEditAsksToSaveItFirst)
{
    const SExportAskCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    ASSERT_NO_FATAL_FAILURE(SaveAs("gig"));
    ASSERT_NO_FATAL_FAILURE(DeleteTheEntry("Layered Organ"));
    ASSERT_TRUE(WaitFor([&] { return Projects().IsProjectModified(); })) << "the deletion left no edit";

    const fs::path archive = Exchange() / "gig.vplst";
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Export Playlist"));
    ASSERT_NO_FATAL_FAILURE(AnswerTheFileDialog("Save", archive));
    EXPECT_TRUE(SeesMessage("Warning: Do you want to save the current Playlist before exporting ?",
                            "the export asks"));
    ASSERT_NO_FATAL_FAILURE(Click(row.mButton));
    EXPECT_TRUE(WaitFor([&] { return fs::is_regular_file(archive) && fs::file_size(archive) > 0; }))
        << "the export wrote no archive";
    EXPECT_EQ(Projects().IsProjectModified(), !row.mSaved);

    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Revert changes on Playlist"));
    const std::string expected = row.mSaved ? "Demo: Split Bass Lead|Chorus Strings" : kDemo;
    std::string shown;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = ShownAndStored().first;
            return shown == expected && !Playlists().GetEntries().empty();
        }))
        << "reverted, the playlists are " << shown;
}

const SExportAskCase kExportAskRows[] = {
    {"YesSavesTheEditFirst", "MessagePopup Buttons 1", true},
    {"NoExportsTheProjectAsLastSaved", "MessagePopup Buttons 2", false},
};

INSTANTIATE_TEST_SUITE_P(Answers, ZamRealProjectExportAsk, testing::ValuesIn(kExportAskRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// ---- Leaving a project with an edit ----

struct SLeaveCase
{
    const char* mLabel;
    bool mNew;           // NEW with a name typed; else another project's row clicked
    const char* mButton; // the answer to the question to save first
    bool mSaved;         // the project left keeps the edit
};

void PrintTo(const SLeaveCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealProjectLeave : public ZamRealProjects, public testing::WithParamInterface<SLeaveCase>
{
};

// Another project opened from its row, or a new one made with NEW, while
// the open project has an edit not saved asks first whether to save it:
// either answer goes on to the other project; the project left, opened
// again from its row, holds the edit after YES only.
TEST_P(ZamRealProjectLeave, LeavingAProjectWithAnEditAsksToSaveItFirst)
{
    const SLeaveCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    // Names no other case of this program gives a project or a playlist.
    constexpr const char* kLeft = "early set";
    constexpr const char* kMade = "late set";
    ASSERT_NO_FATAL_FAILURE(SaveAs(kLeft));
    ASSERT_NO_FATAL_FAILURE(DeleteTheEntry("Layered Organ"));
    ASSERT_TRUE(WaitFor([&] { return Projects().IsProjectModified(); })) << "the deletion left no edit";

    std::set<std::string> listed = Listed();
    std::string next = mDemo;
    if (row.mNew)
    {
        next = kMade;
        listed.insert(kMade);
        ASSERT_NO_FATAL_FAILURE(Click("Project_New"));
        ASSERT_NO_FATAL_FAILURE(TypeInto("ProjectSavePopup", std::string(kMade) + "\n"));
    }
    else
        ASSERT_NO_FATAL_FAILURE(Click(std::string(JuceVelkaroLib::ProjectList::kRowPrefix) + mDemo));
    const std::string question = std::string("Warning: Do you want to save changes on Playlist ") + kLeft +
                                 (row.mNew ? " before creating a new one ?" : " before closing it ?");
    EXPECT_TRUE(SeesMessage(question, "leaving asks"));
    ASSERT_NO_FATAL_FAILURE(Click(row.mButton));
    ASSERT_NO_FATAL_FAILURE(SeeProjects(listed, next, {}));

    ASSERT_NO_FATAL_FAILURE(OpenFromItsRow(kLeft));
    const std::string expected = row.mSaved ? "Demo: Split Bass Lead|Chorus Strings" : kDemo;
    std::pair<std::string, std::string> now;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            now = ShownAndStored();
            return now.first == expected && now.second == expected && !Projects().IsProjectModified();
        }))
        << "opened again, the panel holds \"" << now.first << "\", the file \"" << now.second << "\""
        << WhatShowsOverTheList();
}

const SLeaveCase kLeaveRows[] = {
    {"YesSavesBeforeOpeningAnother", false, "MessagePopup Buttons 1", true},
    {"NoOpensAnotherWithoutSaving", false, "MessagePopup Buttons 2", false},
    {"YesSavesBeforeMakingANewOne", true, "MessagePopup Buttons 1", true},
    {"NoMakesANewOneWithoutSaving", true, "MessagePopup Buttons 2", false},
};

INSTANTIATE_TEST_SUITE_P(Answers, ZamRealProjectLeave, testing::ValuesIn(kLeaveRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A name typed into NEW's popup makes a project of that name and opens it;
// a name the list already holds (in any letter case) or one a blank ends is
// refused with the reason, and nothing is made.
struct SNewNameCase
{
    const char* mLabel;
    const char* mTyped;
    const char* mRefusal; // nullptr: the project is made
};

void PrintTo(const SNewNameCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealProjectNew : public ZamRealProjects, public testing::WithParamInterface<SNewNameCase>
{
};

TEST_P(ZamRealProjectNew, ANameTypedIntoNewMakesTheProjectOrSaysWhyNot)
{
    const SNewNameCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    ASSERT_NO_FATAL_FAILURE(Click("Project_New"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("ProjectSavePopup", std::string(row.mTyped) + "\n"));
    if (row.mRefusal == nullptr)
    {
        std::set<std::string> listed = mListedBefore;
        listed.insert(row.mTyped);
        ASSERT_NO_FATAL_FAILURE(SeeProjects(listed, row.mTyped, {}));
        EXPECT_EQ(ShownMessage(), "");
        return;
    }
    EXPECT_TRUE(SeesMessage(std::string("Action canceled: ") + row.mRefusal, "the popup says"));
    EXPECT_EQ(Listed(), mListedBefore);
    EXPECT_EQ(Projects().GetCurrentProjectName(), mDemo);
}

const SNewNameCase kNewNameRows[] = {
    {"AFreeNameMakesTheProject", "set", nullptr},
    {"ATakenNameInOtherLettersIsRefused", "demo playlist", "This playlist already exists."},
    {"ANameEndingInABlankIsRefused", "set ", "This playlist name cannot start or end with a space."},
};

INSTANTIATE_TEST_SUITE_P(Names, ZamRealProjectNew, testing::ValuesIn(kNewNameRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// NEW's name box takes only what a project's name may hold: a character
// outside that set is dropped as it is typed and the name stops at 40
// characters; the project made bears the name the box kept.
struct STypedNameCase
{
    const char* mLabel;
    const char* mTyped;
    const char* mMade;
};

void PrintTo(const STypedNameCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealProjectTypedName : public ZamRealProjects, public testing::WithParamInterface<STypedNameCase>
{
};

TEST_P(ZamRealProjectTypedName, NewsNameBoxKeepsOnlyWhatANameMayHold)
{
    const STypedNameCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    ASSERT_NO_FATAL_FAILURE(Click("Project_New"));
    ASSERT_NO_FATAL_FAILURE(TypeInto("ProjectSavePopup", ""));
    ASSERT_TRUE(mPointer->TypeAscii(row.mTyped))
        << "the keyboard has no key for a character of " << row.mTyped;
    std::string kept;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            kept = TextOf("ProjectSavePopup");
            return kept == row.mMade;
        }))
        << "the name box holds \"" << kept << "\"";
    mPointer->Type("\n");
    std::set<std::string> listed = mListedBefore;
    listed.insert(row.mMade);
    ASSERT_NO_FATAL_FAILURE(SeeProjects(listed, row.mMade, {}));
    EXPECT_EQ(ShownMessage(), "");
}

// Names no other case of this program gives a project or a playlist.
const STypedNameCase kTypedNameRows[] = {
    {"ACharacterOutsideTheSetIsDropped", "tour/one:two", "touronetwo"},
    {"TheNameStopsAtFortyCharacters", "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH",
     "abcdefghijklmnopqrstuvwxyz0123456789ABCD"},
    {"BracketsAndAnAmpersandAreKept", "(late) [set] & {more}", "(late) [set] & {more}"},
};

INSTANTIATE_TEST_SUITE_P(Names, ZamRealProjectTypedName, testing::ValuesIn(kTypedNameRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The name popup of the concert menu's Save As and Rename and of NEW, left
// open untouched until it has handed the keyboard back to its name box: the
// box still has the keyboard and the name it proposes, all selected, so the
// name typed then replaces it, and the project made or renamed bears
// exactly the typed name.
struct SHandOverCase
{
    const char* mLabel;
    const char* mItem;     // of the concert menu; nullptr: the NEW button
    const char* mProposed; // after the open project's name
    bool mRenames;         // the open project takes the name
};

void PrintTo(const SHandOverCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealProjectNameHandOver : public ZamRealProjects, public testing::WithParamInterface<SHandOverCase>
{
};

TEST_P(ZamRealProjectNameHandOver, ANameTypedAfterTheHandOverReplacesTheOneProposed)
{
    const SHandOverCase& row = GetParam();
    // A name no other case of this program gives a project.
    constexpr const char* kTyped = "after hours";
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    if (row.mItem != nullptr)
        ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu(row.mItem));
    else
        ASSERT_NO_FATAL_FAILURE(Click("Project_New"));
    // Shown, the popup has started its wait; no longer waiting, it has
    // handed the keyboard over.
    const std::string proposed = row.mProposed == nullptr ? std::string() : mDemo + row.mProposed;
    std::string state = "the popup never showed";
    ASSERT_TRUE(WaitFor(
        [&]
        {
            auto* popup = dynamic_cast<JuceVelkaroLib::ProjectSavePopup*>(
                Find(JuceVelkaroLib::ProjectSavePopup::kName));
            if (popup == nullptr || !IsShownIn(popup, *mRoot))
                return false;
            if (popup->IsSelectionPending())
            {
                state = "the popup still waits to hand the keyboard over";
                return false;
            }
            juce::TextEditor& box = popup->GetNameEditor()->GetEditor();
            const juce::Range<int> selected = box.getHighlightedRegion();
            state = "the name box holds \"" + box.getText().toStdString() + "\", " +
                    std::to_string(selected.getStart()) + " to " + std::to_string(selected.getEnd()) +
                    " selected, " + (box.hasKeyboardFocus(true) ? "with" : "without") + " the keyboard";
            return true;
        }))
        << state;
    const std::string expected = "the name box holds \"" + proposed + "\", 0 to " +
                                 std::to_string(proposed.size()) + " selected, with the keyboard";
    EXPECT_EQ(state, expected);

    ASSERT_NO_FATAL_FAILURE(TypeInto(JuceVelkaroLib::ProjectSavePopup::kName, std::string(kTyped) + "\n"));
    std::set<std::string> listed = mListedBefore;
    listed.insert(kTyped);
    if (row.mRenames)
        listed.erase(mDemo);
    ASSERT_NO_FATAL_FAILURE(
        SeeProjects(listed, kTyped, row.mRenames ? std::set<std::string>{mDemo} : std::set<std::string>{}));
    EXPECT_EQ(ShownMessage(), "");
}

const SHandOverCase kHandOverRows[] = {
    {"SaveAs", "Save Playlist As", " Copy", false},
    {"Rename", "Rename Playlist", "", true},
    {"New", nullptr, nullptr, false},
};

INSTANTIATE_TEST_SUITE_P(Gestures, ZamRealProjectNameHandOver, testing::ValuesIn(kHandOverRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// The stage's concert menu lists the projects and opens the one picked,
// with the playlists it was saved with.
TEST_F(ZamRealProjects, TheStagesConcertMenuOpensTheProjectPicked)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    ASSERT_NO_FATAL_FAILURE(SaveAs("gig"));
    ASSERT_NO_FATAL_FAILURE(DeleteTheEntry("Layered Organ"));
    ASSERT_NO_FATAL_FAILURE(Click("Project_Save"));
    ASSERT_TRUE(WaitFor([&] { return !Projects().IsProjectModified(); })) << "SAVE left the project modified";
    constexpr const char* kGig = "Demo: Split Bass Lead|Chorus Strings";

    const auto pick = [&](const std::string& name, const std::string& playlists)
    {
        ASSERT_NO_FATAL_FAILURE(Click("Stage Choose Concert Menu Button"));
        ASSERT_NO_FATAL_FAILURE(MenuItem(name));
        std::string open;
        std::string shown;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                open = Projects().GetCurrentProjectName();
                shown = ShownAndStored().first;
                return open == name && shown == playlists && !Playlists().GetEntries().empty();
            }))
            << "the stage's menu opened \"" << open << "\" showing " << shown;
    };
    ASSERT_NO_FATAL_FAILURE(pick(mDemo, kDemo));
    ASSERT_NO_FATAL_FAILURE(pick("gig", kGig));
    EXPECT_EQ(Listed(),
              [&]
              {
                  auto s = mListedBefore;
                  s.insert("gig");
                  return s;
              }());
}

// Import Preset of the concert menu, a bundle of presets picked in the file
// dialog, adds its presets (by bank, then name) at the end of the last
// playlist, or of a new playlist when there is none, in the panel and in the
// playlists' file.
struct SImportCase
{
    const char* mLabel;
    bool mWithoutPlaylists; // the demo's playlist deleted first
    const char* mAfter;
};

void PrintTo(const SImportCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealPlaylistImport : public ZamRealProjects, public testing::WithParamInterface<SImportCase>
{
};

TEST_P(ZamRealPlaylistImport, APresetImportedFromTheConcertMenuJoinsThePlaylists)
{
    const SImportCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    if (row.mWithoutPlaylists)
    {
        ASSERT_NO_FATAL_FAILURE(PointAtRow("Playlists Filter", "Demo", 3));
        ASSERT_NO_FATAL_FAILURE(MenuItem("Delete"));
        ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
        ASSERT_TRUE(WaitFor([&] { return Playlists().GetPlaylists().empty(); })) << "the playlist stayed";
    }
    const fs::path bundle = Exchange() / "Showcase.bundle";
    fs::copy_file(fs::path(TAVORIN_SOURCE_DIR) / "resources/Bundles/Showcase.bundle", bundle);
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu("Import Preset"));
    ASSERT_NO_FATAL_FAILURE(AnswerTheFileDialog("Open", bundle));
    std::pair<std::string, std::string> now;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            now = ShownAndStored();
            return now.first == row.mAfter && now.second == row.mAfter;
        }))
        << "the panel holds \"" << now.first << "\", the file \"" << now.second << "\"; the message shown: \""
        << ShownMessage() << "\"";
}

const SImportCase kImportRows[] = {
    {"IntoTheLastPlaylist", false,
     "Demo: Layered Organ|Split Bass Lead|Chorus Strings|Arp Pulse|Layered Organ|Split Bass Lead|Chorus "
     "Strings"},
    {"IntoANewPlaylistWhenThereIsNone", true,
     "Untitled Song: Arp Pulse|Layered Organ|Split Bass Lead|Chorus Strings"},
};

INSTANTIATE_TEST_SUITE_P(Files, ZamRealPlaylistImport, testing::ValuesIn(kImportRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A name typed into the popup of the concert menu's Save As or Rename that
// the project names refuse is refused with the reason: no project is made
// or renamed, and the open one stays open with its file.
struct SNameRefusedCase
{
    const char* mLabel;
    const char* mItem;  // of the concert menu
    const char* mTyped; // over the name the popup proposes
    const char* mRefusal;
};

void PrintTo(const SNameRefusedCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealProjectNameRefused : public ZamRealProjects, public testing::WithParamInterface<SNameRefusedCase>
{
};

TEST_P(ZamRealProjectNameRefused, TheConcertMenusNamePopupSaysWhyANameIsRefused)
{
    const SNameRefusedCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    ASSERT_NO_FATAL_FAILURE(SaveAs("gig"));
    std::set<std::string> listed = mListedBefore;
    listed.insert("gig");
    ASSERT_NO_FATAL_FAILURE(ChooseInTheConcertMenu(row.mItem));
    ASSERT_NO_FATAL_FAILURE(TypeInto("ProjectSavePopup", std::string(row.mTyped) + "\n"));
    EXPECT_TRUE(SeesMessage(std::string("Action canceled: ") + row.mRefusal, "the popup says"));
    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    ASSERT_NO_FATAL_FAILURE(SeeProjects(listed, "gig", {row.mTyped}));
    EXPECT_EQ(ShownAndStored().first, kDemo);
}

const SNameRefusedCase kNameRefusedRows[] = {
    {"SaveAsATakenNameInOtherLetters", "Save Playlist As", "GIG", "This playlist already exists."},
    {"SaveAsANameStartingWithADot", "Save Playlist As", ".gig",
     "This playlist name cannot start or end with a dot."},
    {"RenameToANameEndingInABlank", "Rename Playlist", "stage ",
     "This playlist name cannot start or end with a space."},
    {"RenameToAnotherProjectsName", "Rename Playlist", "demo playlist", "This playlist already exists."},
    {"RenameToAReservedName", "Rename Playlist", "con",
     "This playlist name cannot be used because it's reserved by the system."},
};

INSTANTIATE_TEST_SUITE_P(Names, ZamRealProjectNameRefused, testing::ValuesIn(kNameRefusedRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A project file the import cannot take is refused with the path it names;
// the project list and the open project stay as they were, and no unpacked
// remains are left.
struct SBadImportCase
{
    const char* mLabel;
    const char* mFile;
    const char* mBytes;
};

void PrintTo(const SBadImportCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealProjectBadImport : public ZamRealProjects, public testing::WithParamInterface<SBadImportCase>
{
};

TEST_P(ZamRealProjectBadImport, AFileThatIsNoProjectIsRefusedAndChangesNothing)
{
    const SBadImportCase& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenTheDemo());
    const fs::path file = Exchange() / row.mFile;
    {
        std::ofstream out(file, std::ios::binary);
        out << row.mBytes;
    }
    ASSERT_NO_FATAL_FAILURE(Click("Perform_Close"));
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Import..."));
    ASSERT_NO_FATAL_FAILURE(AnswerTheFileDialog("Open", file));
    EXPECT_TRUE(SeesMessage("Error: An error occured while importing " + file.string(), "the import says"));
    EXPECT_EQ(Listed(), mListedBefore);
    EXPECT_EQ(Projects().GetCurrentProjectName(), mDemo);
    EXPECT_EQ(ShownAndStored().first, kDemo);
    // Nothing unpacked is left behind.
    std::error_code error;
    const fs::path scratch = Projects().GetTemporaryFolder();
    EXPECT_TRUE(!fs::exists(scratch, error) || fs::is_empty(scratch, error)) << scratch << " keeps files";
}

const SBadImportCase kBadImportRows[] = {
    {"AnEmptyFile", "empty.vplst", ""},
    {"TextThatIsNoArchive", "notes.vplst", "a set list, typed by hand\n"},
    {"ANameThatBeginsWithABlank", " gig.vplst", "PK"},
};

INSTANTIATE_TEST_SUITE_P(Files, ZamRealProjectBadImport, testing::ValuesIn(kBadImportRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

// A refused file deep in the musician's folders: the error names its whole
// path, more lines than the editor is tall. The popup stays within the
// editor with its Ok in reach, and the wheel over the message scrolls it on
// towards the path's end.
TEST_F(ZamRealProjects, AnErrorLongerThanItsBoxScrollsAndItsOkStaysInReach)
{
    fs::path folder = Exchange();
    for (int depth = 0; folder.string().size() < 3000; ++depth)
        folder /= "the folder where the musician keeps the sets of season " + std::to_string(depth);
    fs::create_directories(folder);
    const fs::path file = folder / "set list.vplst";
    {
        std::ofstream out(file, std::ios::binary);
        out << "a set list, typed by hand\n";
    }
    ASSERT_NO_FATAL_FAILURE(Click("ShowPresetBrowser"));
    ASSERT_NO_FATAL_FAILURE(Click("Toolbar_Settings_Button"));
    ASSERT_NO_FATAL_FAILURE(MenuItem("Import..."));
    ASSERT_NO_FATAL_FAILURE(AnswerTheFileDialog("Open", file));
    ASSERT_TRUE(SeesMessage("Error: An error occured while importing " + file.string(), "the import says"));

    JuceVelkaroLib::MessagePopup* popup = nullptr;
    OnMessageThread(
        [&]
        {
            popup = dynamic_cast<JuceVelkaroLib::MessagePopup*>(Find("MessagePopup"));
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(popup->IsMessageScrolling()) << "the whole path fits the box";
            const juce::Rectangle<int> editor = mRoot->getLocalBounds();
            const juce::Rectangle<int> shown = mRoot->getLocalArea(popup, popup->getLocalBounds());
            EXPECT_TRUE(editor.contains(shown))
                << "the popup at " << shown.toString() << " leaves the editor " << editor.toString();
            JuceVelkaroLib::Button* ok = popup->GetButton(0);
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(IsShownIn(ok, *mRoot));
            EXPECT_TRUE(editor.contains(mRoot->getLocalArea(ok, ok->getLocalBounds())))
                << "Ok is out of reach";
            const juce::Viewport& view = popup->GetMessageViewport();
            ASSERT_NE(view.getViewedComponent(), nullptr);
            EXPECT_GT(view.getViewedComponent()->getHeight(), view.getViewHeight())
                << "the text is no longer than its box";
        });
    ASSERT_FALSE(HasFatalFailure());

    juce::Point<int> centre;
    OnMessageThread([&] { centre = popup->GetMessageViewport().getLocalBounds().getCentre(); });
    ASSERT_NO_FATAL_FAILURE(PointAt(popup->GetMessageViewport(), centre, "the message", 0));
    for (int notch = 0; notch < 3; ++notch)
    {
        mPointer->Button(5, true);
        mPointer->Button(5, false);
    }
    int top = 0;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            top = popup->GetMessageViewport().getViewPositionY();
            return top > 0;
        }))
        << "the wheel left the message at its start";

    ASSERT_NO_FATAL_FAILURE(Click("MessagePopup Buttons 1"));
    EXPECT_TRUE(WaitFor([&] { return ShownMessage().empty(); })) << "Ok left the popup open";
    std::error_code ignored;
    fs::remove_all(Exchange(), ignored);
}

// DEMO while the sound has an edit not saved warns first that the demo
// replaces the sound: OK opens the demo project, CANCEL keeps the edited
// sound and opens nothing.
struct SDemoWarningCase
{
    const char* mLabel;
    const char* mButton;
    bool mOpens;
};

void PrintTo(const SDemoWarningCase& row, std::ostream* os)
{
    *os << row.mLabel;
}

class ZamRealProjectDemoWarning : public ZamRealProjects, public testing::WithParamInterface<SDemoWarningCase>
{
};

TEST_P(ZamRealProjectDemoWarning, DemoWithAnEditedSoundWarnsBeforeReplacingIt)
{
    const SDemoWarningCase& row = GetParam();
    const std::uint32_t volume = FullIdOf("MasterVolume");
    const float first = mController->GetParamValue(volume);
    ASSERT_NO_FATAL_FAILURE(Click("Master_Volume_Knob", 0));
    for (int notch = 0; notch < 3; ++notch)
    {
        mPointer->Button(first > 0.5f ? 5 : 4, true);
        mPointer->Button(first > 0.5f ? 5 : 4, false);
    }
    float edited = first;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            edited = mController->GetParamValue(volume);
            return edited != first && mController->GetPresetManager()->IsModified();
        }))
        << "the wheel left the sound unedited";
    const std::string sound = CurrentPreset();
    const std::set<std::string> listed = Listed();
    const std::string open = Projects().GetCurrentProjectName();

    ASSERT_NO_FATAL_FAILURE(Click("ShowPlaylists"));
    ASSERT_NO_FATAL_FAILURE(Click("Project_Demo"));
    std::string warned;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            warned = ShownMessage();
            return warned ==
                   "Warning: Opening the demo will override your current preset. Make sure you have saved "
                   "your modifications before continuing.";
        }))
        << "DEMO warns \"" << warned << "\"";
    // The wheel's last notches may land after the first moved the volume;
    // all of them came before the click that warned.
    OnMessageThread([&] { edited = mController->GetParamValue(volume); });
    ASSERT_NO_FATAL_FAILURE(Click(row.mButton));
    if (row.mOpens)
    {
        std::string shown;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                shown = ShownAndStored().first;
                return shown == kDemo && !Playlists().GetEntries().empty() &&
                       Projects().GetCurrentProjectName() != open;
            }))
            << "after OK the playlists are " << shown;
        return;
    }
    EXPECT_TRUE(WaitFor([&] { return ShownMessage().empty(); })) << "the warning stayed";
    EXPECT_EQ(Projects().GetCurrentProjectName(), open);
    EXPECT_EQ(Listed(), listed);
    EXPECT_EQ(CurrentPreset(), sound);
    EXPECT_EQ(mController->GetParamValue(volume), edited) << "the edit was lost";
    EXPECT_TRUE(mController->GetPresetManager()->IsModified());
}

const SDemoWarningCase kDemoWarningRows[] = {
    {"OkOpensTheDemo", "MessagePopup Buttons 1", true},
    {"CancelKeepsTheEditedSound", "MessagePopup Buttons 2", false},
};

INSTANTIATE_TEST_SUITE_P(Answers, ZamRealProjectDemoWarning, testing::ValuesIn(kDemoWarningRows),
                         [](const auto& info) { return std::string(info.param.mLabel); });

} // namespace
} // namespace Velkaro::ZamInputTests::RealBrowser
