// A controller keyboard's browsing controls while the editor shows the
// preset browser: the musician's MIDI configuration assigns the keyboard's
// encoders and pushes to the instrument's browsing parameters, the host
// passes their controllers on, and the browser on the screen follows. The
// preset encoder's turn selects the row of the preset reached and brings it
// into view, its push loads that preset; the filter encoder lights the entry
// of the type column it stands on; the preset push held past a second likes
// the preset playing, and the list marks it with its star.

#include "tests/zam/controller/ZamSoundRender.h"
#include "tests/zaminput/HostedEditor.h"
#include "tests/zaminput/ZamHostedEditorFixture.h"

#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/FilterColumnKinds.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserResultList.h"
#include "jucevelkarolib/src/presetbrowser/views/SimpleFilledComponent.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "tests/support/KeyboardBrowsingControls.h"
#include "tests/support/WaitUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests::KeyboardBrowsing
{
namespace
{
using JuceVelkaroLib::PresetBrowserResultList;
using ZamTests::OnMessageThread;

using Testing::EControl;
using Testing::kControls;
using Testing::SControl;

std::string TitleOf(const Steinberg::Vst::ParameterInfo& info)
{
    std::string title;
    for (const Steinberg::Vst::TChar* c = info.title; *c != 0 && c < info.title + 128; ++c)
        title += static_cast<char>(*c);
    return title;
}

class ZamRealKeyboardBrowsing : public CZamHostedEditor
{
protected:
    // The object started once to learn the host ids of the browsing
    // parameters; once it has ended (writing back its own configurations),
    // the musician's configuration is written with them, and the object the
    // case works with starts on it (as a host that restarts makes a fresh
    // one), its preset library indexed and its editor open.
    void SetUp() override
    {
        CZamHostedEditor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string assignments;
        ASSERT_NO_FATAL_FAILURE(Assignments(assignments));
        Watched("the plug-in object's end",
                [&]
                {
                    mController->terminate();
                    mController->release();
                    mController = nullptr;
                });
        ASSERT_NO_FATAL_FAILURE(WriteMidiConfiguration(assignments));
        Watched("the plug-in object's start", [&] { CreateController(); });
        ASSERT_FALSE(HasFatalFailure());
        for (const SControl& control : kControls)
            mHelpers[control.mControl] = ZamTests::ZamControllerParamId(*mController, control.mController);
        Watched("the preset library's index", [&] { IndexPresetLibrary(); });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(OpenEditor());
    }

    // The configuration's assignments of the keyboard's controls to the
    // host parameters of their titles.
    void Assignments(std::string& assignments)
    {
        for (const SControl& control : kControls)
        {
            Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId;
            for (Steinberg::int32 i = 0; i < mController->getParameterCount(); ++i)
            {
                Steinberg::Vst::ParameterInfo info{};
                if (mController->getParameterInfo(i, info) == Steinberg::kResultOk &&
                    TitleOf(info) == control.mTitle)
                    id = info.id;
            }
            ASSERT_NE(id, Steinberg::Vst::kNoParamId) << "no parameter " << control.mTitle;
            assignments += "<assignment controller=\"" + std::to_string(control.mController) +
                           "\" channel=\"0\" paramid=\"" + std::to_string(id) + "\"/>";
        }
    }

    // The user's last MIDI configuration, as the instrument keeps it in its
    // private folder, with those assignments.
    void WriteMidiConfiguration(const std::string& assignments)
    {
        const std::filesystem::path file =
            ZamControllerFixture::mRoot.GetPath() / ".config/Velkaro/Tavorin/tmp/plugin.prefmidi.xml";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n  <defaultmidiconfig "
               "name=\"Knobs\"/>\n"
            << "  <midiconfig name=\"Knobs\">" << assignments << "</midiconfig>\n</rootnode>\n";
        ASSERT_TRUE(out.good()) << "the configuration " << file << " was not written";
    }

    // ---- The keyboard, through the host ----

    // A control's controller sent once with that data byte.
    void Send(EControl control, int dataByte)
    {
        EXPECT_EQ(mController->setParamNormalized(mHelpers[control], dataByte / 127.0), Steinberg::kResultOk);
    }
    void Turn(EControl encoder, int steps) { Testing::TurnEncoder(Sender(), encoder, steps); }
    void Press(EControl button) { Testing::PressButton(Sender(), button); }
    void Hold(EControl button) { Testing::HoldButton(Sender(), button); }
    std::function<void(EControl, int)> Sender()
    {
        return [this](EControl control, int dataByte) { Send(control, dataByte); };
    }

    // ---- What the musician sees (message thread) ----

    PresetBrowserResultList* List()
    {
        return dynamic_cast<PresetBrowserResultList*>(
            mController->GetUIBuilder(0)->FindComponent("PRL Body"));
    }

    // The names the preset list shows, from the top.
    std::vector<std::string> ListedNames()
    {
        std::vector<std::string> names;
        if (PresetBrowserResultList* list = List())
            for (const auto& row : list->GetRows().GetRows())
                names.push_back(row.mPresetName);
        return names;
    }

    // Whether the list shows row whole in its scrolled view.
    bool RowInView(PresetBrowserResultList& list, int row)
    {
        JuceVelkaroLib::ZoomableComponent* zoomable = list.GetZoomable();
        if (zoomable == nullptr || !IsShownIn(&list, *mRoot))
            return false;
        const juce::Rectangle<int> shown = zoomable->GetViewport().getScreenBounds();
        const juce::Rectangle<int> onScreen = list.localAreaToGlobal(
            juce::Rectangle<int>(0, list.GetRowY(row), list.getWidth(), list.GetRowHeight()));
        return onScreen.getY() >= shown.getY() && onScreen.getBottom() <= shown.getBottom();
    }

    // The one selected row of the list, -1 for none or several.
    int SelectedRow()
    {
        PresetBrowserResultList* list = List();
        if (list == nullptr || list->GetSelection().size() != 1)
            return -1;
        return list->GetSelection().front();
    }

    // Whether the list shows the row of a preset with its star lit.
    bool StarShown(const std::string& preset, bool& lit)
    {
        lit = false;
        if (PresetBrowserResultList* list = List(); list != nullptr && IsShownIn(list, *mRoot))
            for (const auto& row : list->GetRows().GetRows())
                if (row.mPresetName == preset)
                {
                    lit = row.mIsFavorite;
                    return true;
                }
        return false;
    }

    // The entries of the type column lit as hovered that the column shows
    // in its scrolled view, by index.
    std::vector<int> LitTypes(std::vector<std::string>& texts)
    {
        std::vector<int> lit;
        texts.clear();
        auto* column = dynamic_cast<JuceVelkaroLib::SimpleFilledComponent*>(
            mController->GetUIBuilder(0)->FindComponent("Types Filter"));
        if (column == nullptr || !IsShownIn(column, *mRoot))
            return lit;
        const juce::Rectangle<int> shown = column->getParentComponent() != nullptr
                                               ? column->getParentComponent()->getScreenBounds()
                                               : column->getScreenBounds();
        for (int i = 0; i < column->GetItemCount(); ++i)
        {
            JuceVelkaroLib::EditableButton* item = column->GetItem(i);
            if (item == nullptr || !item->GetForcedHover())
                continue;
            if (IsShownIn(item, *mRoot) && shown.contains(item->getScreenBounds()))
            {
                lit.push_back(i);
                texts.push_back(item->GetText());
            }
        }
        return lit;
    }

    // A control of the editor clicked with the server's pointer, pressed
    // once the control has the pointer over it; the pointer then rests
    // aside.
    void ClickShown(const std::string& name)
    {
        juce::Component* control = nullptr;
        juce::Point<int> centre;
        ASSERT_TRUE(WaitOnMessageThread(
            [&]
            {
                control = mController->GetUIBuilder(0)->FindComponent(name);
                if (control == nullptr || !IsShownIn(control, *mRoot))
                    return false;
                centre = control->getScreenBounds().getCentre();
                return true;
            }))
            << name << " is not shown";
        mPointer->MoveTo(centre.x + 1, centre.y + 1);
        mPointer->MoveTo(centre.x, centre.y);
        ASSERT_TRUE(WaitOnMessageThread([&] { return control->isMouseOver(true); }))
            << "the pointer never rested on " << name;
        mPointer->Button(1, true);
        mPointer->Button(1, false);
        mPointer->MoveTo(1900, 1070);
    }

    std::string Playing() { return mController->GetPresetManager()->GetCurrentPreset().mId.mName; }

    // ---- Gestures of the pointer ----

    // The footer's PRESETS clicked with the server's pointer, pressed once
    // the button has the pointer over it, unless the browser shows already
    // (an editor opened again shows it as it was left); then the browser
    // shows its list with the playing preset's row selected. first: that
    // row; listed, when given: the list's rows then.
    void ShowTheBrowser(int& first, std::vector<std::string>* listed = nullptr)
    {
        juce::Component* button = nullptr;
        juce::Point<int> centre;
        bool open = false;
        ASSERT_TRUE(WaitOnMessageThread(
            [&]
            {
                button = mController->GetUIBuilder(0)->FindComponent("ShowPresetBrowser");
                if (button == nullptr || !IsShownIn(button, *mRoot))
                    return false;
                centre = button->getScreenBounds().getCentre();
                open = IsShownIn(List(), *mRoot);
                return true;
            }))
            << "the footer shows no PRESETS button";
        if (!open)
        {
            mPointer->MoveTo(centre.x + 3, centre.y + 3);
            mPointer->MoveTo(centre.x, centre.y);
            ASSERT_TRUE(WaitOnMessageThread([&] { return button->isMouseOver(true); }))
                << "the pointer never rested on PRESETS";
            mPointer->Button(1, true);
            mPointer->Button(1, false);
        }
        std::vector<std::string> names;
        const bool shown = WaitOnMessageThread(
            [&]
            {
                names = ListedNames();
                first = SelectedRow();
                PresetBrowserResultList* list = List();
                return list != nullptr && IsShownIn(list, *mRoot) && names.size() >= 3 && first >= 0 &&
                       static_cast<std::size_t>(first) < names.size() &&
                       names[static_cast<std::size_t>(first)] == Playing();
            });
        ASSERT_TRUE(shown) << "the browser never showed its list (" << names.size()
                           << " rows) with the preset playing (" << Playing() << ") selected";
        if (listed != nullptr)
            *listed = names;
        mPointer->MoveTo(1900, 1070);
    }

    std::map<EControl, Steinberg::Vst::ParamID> mHelpers;
};

// Turns of the preset encoder from the preset playing, each row one turn:
// the list selects the row it reaches, a turn back past the first row
// reaching the last (out of view before the turn) and scrolling down to
// it, a turn on from there the first; the turn alone loads nothing. The
// push then loads the preset of the row selected, which stays selected.
TEST_F(ZamRealKeyboardBrowsing, ThePresetEncodersTurnSelectsTheRowReachedInViewAndThePushLoadsIt)
{
    int row = -1;
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(ShowTheBrowser(row, &names));
    const int count = static_cast<int>(names.size());
    const std::string playing = Playing();

    // A turn of mSteps detents, or (mToLast) one step more back than the
    // rows above the cursor.
    struct STurn
    {
        const char* mName;
        int mSteps;
        bool mToLast;
    };
    const STurn turns[] = {
        {"one step on", 1, false},          {"two steps on", 2, false},
        {"one step back", -1, false},       {"back past the first row", 0, true},
        {"on past the last row", 1, false},
    };
    for (const STurn& turn : turns)
    {
        SCOPED_TRACE(turn.mName);
        const int steps = turn.mToLast ? -(row + 1) : turn.mSteps;
        const int reached = ((row + steps) % count + count) % count;
        if (turn.mToLast)
        {
            ASSERT_EQ(reached, count - 1);
            bool inView = true;
            OnMessageThread([&] { inView = RowInView(*List(), reached); });
            if (inView)
                ADD_FAILURE() << "the list shows all its " << count << " rows: the turn scrolls nothing";
        }
        Turn(EControl::kPresetEncoder, steps);
        int selected = -1;
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                selected = SelectedRow();
                return selected == reached && RowInView(*List(), reached);
            }))
            << "the list selects row " << selected << ", not row " << reached << " ("
            << names[static_cast<std::size_t>(reached)] << ") in its view";
        EXPECT_EQ(Playing(), playing) << "the turn alone loaded a preset";
        row = reached;
    }

    Press(EControl::kPresetPush);
    const std::string reached = names[static_cast<std::size_t>(row)];
    EXPECT_TRUE(WaitOnMessageThread([&] { return Playing() == reached && SelectedRow() == row; }))
        << "the push loaded " << Playing() << ", not " << reached << " of the selected row";
}

// The list's rows read again while the preset encoder's turns stand away
// from the preset playing (here the header's star switch lists the
// favourites first; the index's pass ending and another instance writing
// the library read them again too): the preset the turns reached stays
// selected, and the next turn goes on from it.
TEST_F(ZamRealKeyboardBrowsing, ThePresetTheTurnsReachedStaysSelectedWhenTheListReadsItsRowsAgain)
{
    int row = -1;
    std::vector<std::string> names;
    ASSERT_NO_FATAL_FAILURE(ShowTheBrowser(row, &names));
    const int count = static_cast<int>(names.size());
    const std::string playing = Playing();

    int reached = (row + 2) % count;
    int selected = -1;
    const auto selects = [&]
    {
        return WaitOnMessageThread(
            [&]
            {
                selected = SelectedRow();
                return selected == reached && RowInView(*List(), reached);
            });
    };
    Turn(EControl::kPresetEncoder, 2);
    ASSERT_TRUE(selects()) << "the turn selects row " << selected << ", not row " << reached;

    // No preset is a favourite: the rows keep their order.
    ASSERT_NO_FATAL_FAILURE(ClickShown("PRL Header Favorites Button"));
    ASSERT_TRUE(WaitOnMessageThread(
        [&]
        {
            auto* button = dynamic_cast<JuceVelkaroLib::Button*>(
                mController->GetUIBuilder(0)->FindComponent("PRL Header Favorites Button"));
            return button != nullptr && button->GetToggleState();
        }))
        << "the star switch never went on";
    // Whatever the click posted has run too: the list shows its last word.
    ASSERT_NO_FATAL_FAILURE(DrainMessages());
    std::vector<std::string> shown;
    OnMessageThread(
        [&]
        {
            shown = ListedNames();
            selected = SelectedRow();
        });
    ASSERT_EQ(shown, names) << "the switch reordered the list";
    EXPECT_EQ(selected, reached) << "after the rows read again the list selects row " << selected
                                 << ", not row " << reached << " ("
                                 << names[static_cast<std::size_t>(reached)] << ")";

    reached = (reached + 1) % count;
    Turn(EControl::kPresetEncoder, 1);
    EXPECT_TRUE(selects()) << "the next turn selects row " << selected << ", not row " << reached << " ("
                           << names[static_cast<std::size_t>(reached)] << ") in its view";
    EXPECT_EQ(Playing(), playing) << "the turns or the switch loaded a preset";
}

// The filter encoder's first turn stands on the first type: the type column
// lights that entry alone; a second turn lights the next one instead. The
// filter push then chooses the type lit: the column selects it and the list
// holds only presets of that type.
TEST_F(ZamRealKeyboardBrowsing, TheFilterEncoderLightsTheTypeItStandsOnAndThePushChoosesIt)
{
    int row = -1;
    ASSERT_NO_FATAL_FAILURE(ShowTheBrowser(row));
    std::vector<int> before;
    std::vector<std::string> texts;
    OnMessageThread([&] { before = LitTypes(texts); });
    ASSERT_TRUE(before.empty()) << "the type column lights " << texts.size() << " entries before any turn";

    std::vector<int> lit;
    int previous = -1;
    for (const char* turn : {"the first turn", "the second turn"})
    {
        SCOPED_TRACE(turn);
        Turn(EControl::kFilterEncoder, 1);
        EXPECT_TRUE(WaitOnMessageThread(
            [&]
            {
                lit = LitTypes(texts);
                return lit.size() == 1 && lit.front() > previous;
            }))
            << "the type column lights " << lit.size() << " entries in its view"
            << (lit.empty() ? std::string() : ", the first at " + std::to_string(lit.front()));
        if (lit.size() != 1)
            return;
        previous = lit.front();
    }
    const std::string type = texts.front();

    Press(EControl::kFilterPush);
    std::vector<std::string> types;
    EXPECT_TRUE(WaitOnMessageThread(
        [&]
        {
            auto& browser = mController->GetPresetManager()->GetPresetBrowserController();
            const auto& selection = browser.GetFilterTypesController().GetSelection();
            types.clear();
            for (const auto& result : browser.GetResultRows())
                types.push_back(result.mId.mType);
            return selection.size() == 1 && *selection.begin() == type && !types.empty() &&
                   std::all_of(types.begin(), types.end(), [&](const std::string& t) { return t == type; }) &&
                   ListedNames().size() == types.size();
        }))
        << "the push on " << type << " does not narrow the list to it";
}

// The preset push held past a second likes the preset playing: the list
// lights its star at once, the star stays in an editor opened again, and a
// second hold takes the like back.
TEST_F(ZamRealKeyboardBrowsing, ThePresetPushHeldPastASecondLightsThePresetsStar)
{
    int row = -1;
    ASSERT_NO_FATAL_FAILURE(ShowTheBrowser(row));
    const std::string playing = Playing();
    // The preset index is the test program's, its marks too: the case takes
    // its mark back at its end.
    struct SUnlike
    {
        Zam::ZamController*& mInstance;
        std::string mName;
        ~SUnlike()
        {
            OnMessageThread(
                [&]
                {
                    auto& browser = mInstance->GetPresetManager()->GetPresetBrowserController();
                    for (const auto& result : browser.GetResultRows())
                        if (result.mId.mName == mName && result.mId.mIsFavorite)
                            browser.SetFavorite({std::to_string(result.mKey)}, false);
                });
        }
    } unlike{mController, playing};
    bool lit = true;
    OnMessageThread([&] { StarShown(playing, lit); });
    ASSERT_FALSE(lit) << playing << " is liked before the hold";

    const struct
    {
        const char* mName;
        bool mReopened;
        bool mLiked;
    } steps[] = {
        {"held", false, true},
        {"the editor opened again", true, true},
        {"held again", false, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.mName);
        if (step.mReopened)
        {
            CloseHostedEditor(mView, mAttached);
            ASSERT_NO_FATAL_FAILURE(OpenEditor());
            ASSERT_NO_FATAL_FAILURE(ShowTheBrowser(row));
        }
        else
            Hold(EControl::kPresetPush);
        EXPECT_TRUE(WaitOnMessageThread([&] { return StarShown(playing, lit) && lit == step.mLiked; }))
            << "the list shows the star of " << playing << (lit ? " lit" : " unlit");
        EXPECT_EQ(mController->GetPresetManager()->IsCurrentPresetLiked(), step.mLiked);
        EXPECT_EQ(Playing(), playing) << "the hold loaded another preset";
    }
}

} // namespace
} // namespace Velkaro::ZamInputTests::KeyboardBrowsing
