/*
 * Builds a small GUI from XML strings and joins it to a browser controller on a temporary
 * database, so that tests can drive the views and compare what they cause. SetUp creates and fills
 * the controller before any view exists; a test then builds its elements with BuildBody and binds
 * them with AttachBrowser. Input goes in through CallSlot and Click. Signals passed to Listen end
 * up in mHeard, while saves and usage statistics end up in the manager's vectors, both in the
 * order they happened.
 */
#pragma once

// The preset browser's views built from a small GUI through the real
// builder, over a real browser controller on a temporary database: six
// presets in four packs and three types (as the filter column tests use
// them), a message popup in the GUI, a journal of the signals the views
// send, and mouse events as the toolkit would deliver them.

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "jucevelkarolib/src/DeclarativeUI/FunctionType.h"
#include "jucevelkarolib/src/DeclarativeUI/SignalSlotEntry.h"
#include "jucevelkarolib/src/Preset/IPresetManager.h"
#include "jucevelkarolib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/PresetBrowser/views/PresetBrowserViewNames.h"
#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"
#include "tests/support/TempRoot.h"

namespace BuilderTest
{

namespace Views = Velkaro::JuceVelkaroLib::PresetBrowserViewNames;
namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

// The search bar's suggestion box and the result list, as the browser's
// GUI holds them.
inline constexpr juce::uint32 kSearchBoxBackground = 0xFF111111u;
inline constexpr juce::uint32 kSearchBoxText = 0xFF222222u;
inline constexpr juce::uint32 kSearchBoxHover = 0xFF3333FFu;
inline constexpr juce::uint32 kSearchItemBackground = 0xFF101010u;
inline constexpr juce::uint32 kSearchItemText = 0xFFCCCCCCu;
inline constexpr juce::uint32 kSearchItemActiveText = 0xFFFF0000u;

// The six zones of the box, each 50 high with its result container; they
// keep their size when the box takes the height of the visible zones.
inline std::string SearchBoxElement(const std::string& extra)
{
    std::string zones;
    // Each row pairs a zone's title with the title of the result container nested in it.
    const char* const rows[][2] = {{"Instrument Filter Zone", "Instrument Filter Result"},
                                   {"Type Filter Zone", "Type Filter Result"},
                                   {"Subtype Filter Zone", "Subtype Filter Result"},
                                   {"Style Filter Zone", "Style Filter Result"},
                                   {"Banks Filter Zone", "Banks Filter Result"},
                                   {"Designer Filter Zone", "Designer Filter Result"}};
    int y = 0;
    for (const auto& row : rows)
    {
        // With y growing by 50, the zones start at 0, 50, 100 and so on to 250, and together fill
        // the dialog's height of 300.
        zones += std::string("<smartcomponent title=\"") + row[0] + "\" x=\"0\" y=\"" + std::to_string(y) +
                 "\" w=\"300\" h=\"50\" is-resizing=\"0\">" + "<smartcomponent title=\"" + row[1] +
                 "\" x=\"0\" y=\"0\" w=\"300\" h=\"50\" is-resizing=\"0\"/></smartcomponent>";
        y += 50;
    }
    // Hex without a prefix turns 0xFF3333FF into "FF3333FF". The stream sets no fill width, so the
    // eight digits depend on the constants starting with a non-zero digit.
    std::ostringstream colours;
    colours << std::hex << std::uppercase << " bg-color=\"" << kSearchBoxBackground << "\" text-color=\""
            << kSearchBoxText << "\" hover-color=\"" << kSearchBoxHover << "\" item-bg-color=\""
            << kSearchItemBackground << "\" item-text-color=\"" << kSearchItemText
            << "\" item-text-color-active=\"" << kSearchItemActiveText << "\"";
    // The extra text lands inside the opening tag, after the colours, so it can hold attributes
    // but no child elements.
    return std::string("<smartcomponent title=\"holder\" x=\"0\" y=\"100\" w=\"300\" h=\"300\"><") +
           Views::kSearchResultDialogElement + " title=\"" + Views::kSearchResultDialog +
           "\" x=\"0\" y=\"0\" w=\"300\" h=\"300\"" + colours.str() + " " + extra + ">" + zones + "</" +
           Views::kSearchResultDialogElement + "></smartcomponent>";
}

// The outer component refers to the list through attached_comp, which has to stay equal to the
// list's title, "PRL Body". It starts at x 300, just right of the search box's holder, and its
// height of 100 is five times the row height of 20.
inline std::string SearchResultListElement()
{
    return std::string(
               R"(<zoomablecomponent title="PRL view" attached_comp="PRL Body" x="300" y="0" w="300" h="100")"
               R"( show-scrollbar="0"><)") +
           Views::kResultListElement +
           R"( title="PRL Body" check-bounds="0" x="0" y="0" w="300" h="100" title-color="FFFFFFFF")"
           R"( header-color="FF202020" bar-color="FF808080" font="Velkaro.ttf" fontsize-title="12" fontsize="12")"
           R"( scrollbar-width="6" row-height="20" bg-hover-color="FF303030" bg-active-color="FF505050")"
           R"( text-hover-color="FFEEEEEE" text-active-color="FFFFFF00" text-color-grey="FF999999")"
           R"( padding-x="0.05"/></zoomablecomponent>)";
}

// Answers the views from public members that a test may set beforehand, and keeps what they ask
// for in vectors to compare afterwards.
class ViewTestManager : public Velkaro::JuceVelkaroLib::IPresetManager
{
public:
    void IncrementUsageStatistic(const std::string& category, const std::string& key) override
    {
        // Repeated calls are kept as separate entries, so a test can also see how often a
        // statistic was counted.
        mEvents.push_back(category + "=" + key);
    }
    // Saves are only recorded: "<part>:<pack>/<name>:<make current>".
    bool SavePresetAs(const Velkaro::JuceVelkaroLib::PresetData& target, unsigned slot,
                      bool makeCurrent) override
    {
        // Saving Echo of pack Mine to slot 0 as the current preset gives "0:Mine/Echo:current".
        mSaves.push_back(std::to_string(slot) + ":" + target.mId.mPackName + "/" + target.mId.mName + ":" +
                         (makeCurrent ? "current" : "kept"));
        // The views are told that the save succeeded, though no file is written.
        return true;
    }
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    bool GetFloatPreference(const std::string& name, float& value) const override
    {
        // A name that was never set answers false and leaves value untouched; find also avoids
        // adding an entry, which operator[] would do.
        const auto found = mPreferences.find(name);
        if (found == mPreferences.end())
            return false;
        value = found->second;
        return true;
    }
    // The unnamed flag is ignored, and a value set here is what GetFloatPreference returns from
    // then on.
    void SetFloatPreference(const std::string& name, bool, float value) override
    {
        mPreferences[name] = value;
    }
    std::map<std::string, float> mPreferences;
    std::vector<std::string> mEvents;
    std::vector<std::string> mSaves;
    bool mSoundDesign = false;
};

class PresetBrowserViewFixture : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The manager owns the controller; mController only refers to it.
        auto controller = std::make_unique<Velkaro::JuceVelkaroLib::PresetBrowserController>(
            (mDataRoot.GetPath() / "db.db3").string(), &mManager, std::vector<std::string>{"Tavorin"});
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        // The rows have to be in the tables before the filter controllers are updated on the next
        // line, or they would be updated from an empty database.
        FillDatabase();
        mController->UpdateSmartFilledControllers(false);
        // Set before any test calls BuildBody, so the manager is in place when the views are
        // built.
        mBuilder->GetShared().mPresetManager = &mManager;
    }

    void TearDown() override
    {
        // The connected lambdas capture this and write to mHeard, so they are cut off before
        // anything else is torn down.
        for (auto& connection : mConnections)
            connection.disconnect();
        // GoogleTest runs TearDown even when SetUp failed, so the controller may not exist yet.
        // The base fixture is torn down last, the reverse of SetUp.
        if (mController != nullptr)
            mController->SetViewsAttached(false);
        TreeFixture::TearDown();
    }

    // Returns void because the ASSERT macros leave the function with a plain return.
    void FillDatabase()
    {
        Velkaro::JuceVelkaroLib::Database& db = mController->GetModel().GetDatabase();
        // The doubled quote is SQL's escape: the fourth pack is stored as Zed's, which puts an
        // apostrophe into the test data. Packs 1 and 2 are marked factory, 3 and 4 are not.
        ASSERT_EQ(
            db.execute("INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Factory', 1),"
                       " (2, 'Basics', 1), (3, 'Mine', 0), (4, 'Zed''s', 0);"
                       "INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Bass'), (2, 'Pad'), (3, 'Keys');"
                       "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann'), (2, 'Bob');"),
            0);
        struct Row
        {
            const char* mName;
            int64_t mPack, mType, mDesigner;
        };
        // The numbers are keys of the tables filled above: Gamma is in Basics, of type Pad, by
        // Bob. Bass covers Alpha and Echo, Pad covers Beta and Gamma, Keys covers Delta and Fox,
        // so the types cut across the packs.
        const Row rows[] = {
            {"Alpha", 1, 1, 1}, {"Beta", 2, 2, 1}, {"Gamma", 2, 2, 2},
            {"Delta", 3, 3, 2}, {"Echo", 3, 1, 1}, {"Fox", 4, 3, 1},
        };
        int64_t key = 1;
        for (const Row& r : rows)
        {
            // The six placeholders take the six values in order. The path lies under the temporary
            // root, but no preset file is created there.
            ASSERT_EQ(
                db.execute("INSERT INTO Preset_Id (key_id, name, pack, type_v2, subtype_v2, sound_designer,"
                           " instrument_key, favorite, hide_in_browser, time_last_open, file_path, mode,"
                           " time_last_save) VALUES (?,?,?,?,0,?,53,0,0,0,?,0,'0')",
                           {key, std::string(r.mName), r.mPack, r.mType, r.mDesigner,
                            (mDataRoot.GetPath() / r.mName).string()}),
                0);
            ++key;
        }
    }

    // A GUI of 600 x 400 with the message popup the columns need and body.
    bool BuildBody(const std::string& body)
    {
        // The body goes in after the popup as its sibling, so it may hold several elements. The
        // popup starts hidden.
        WriteGui("views_gui.xml",
                 R"(<rootnode><components x="0" y="0" w="600" h="400">
<message-popup title="MessagePopup" x="0" y="0" w="300" h="150" hide="1">
  <button title="MessagePopup Title" x="10" y="10" w="280" h="20"/>
  <label title="MessagePopup Message" x="10" y="40" w="280" h="50"/>
  <button title="MessagePopup Buttons 1" x="10" y="110" w="80" h="30"/>
  <button title="MessagePopup Buttons 2" x="100" y="110" w="80" h="30"/>
</message-popup>
)" + body + "\n</components></rootnode>");
        return Build("views_gui.xml");
    }

    // The browser controller binds the columns it finds by name.
    void AttachBrowser()
    {
        // Needs a successful BuildBody first, since it passes on the root of the built tree.
        // TearDown takes the attachment back.
        mController->SetViewsAttached(true);
        mController->SetPresetBrowser(mRoot.get());
    }

    // Every emission of a view's signal, as "name(arguments)".
    void Listen(UI::SmartComponent& view, const std::string& name)
    {
        // The entry holds the signal as a boost::any, and any_cast throws unless the exact type is
        // named, hence one case for each signature. The lambdas copy name because they outlive
        // this call.
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(view.GetSignal(name, entry)) << name;
        switch (entry.type)
        {
        case UI::e_void_void:
            mConnections.push_back(boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
                                       ->connect([this, name] { mHeard.push_back(name + "()"); }));
            break;
        case UI::e_void_int:
            mConnections.push_back(
                boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
                    ->connect([this, name](int v)
                              { mHeard.push_back(name + "(" + std::to_string(v) + ")"); }));
            break;
        case UI::e_void_string:
            mConnections.push_back(boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value)
                                       ->connect([this, name](const std::string& v)
                                                 { mHeard.push_back(name + "(" + v + ")"); }));
            break;
        case UI::e_void_string_int:
            // An emission of "Bass" and 2 is noted as the signal's name followed by "(Bass,2)".
            mConnections.push_back(
                boost::any_cast<UI::SignalOf<UI::e_void_string_int>*>(entry.value)
                    ->connect([this, name](const std::string& v, int i)
                              { mHeard.push_back(name + "(" + v + "," + std::to_string(i) + ")"); }));
            break;
        default:
            // Fails loudly, because a signal left unconnected would look like one that was never
            // sent.
            FAIL() << "no journal for the type of " << name;
        }
    }

    // Runs the slot directly, with no signal involved. Type must be the slot's real signature, or
    // any_cast throws; a slot name the view does not know fails the test before that.
    template <UI::FunctionType Type, typename... Args>
    void CallSlot(UI::SmartComponent& view, const std::string& name, Args&&... args)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(view.GetSlot(name, entry)) << name;
        boost::any_cast<UI::SlotFunctionOf<Type>>(entry.value)(std::forward<Args>(args)...);
    }

    // The position is relative to the component. It serves as both the current and the press
    // position, and the drag flag is false, so the event reads as a mouse that has not moved.
    static juce::MouseEvent
    MouseAt(juce::Component& component, juce::Point<float> position,
            juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
            int clicks = 1)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(),
                                position, juce::Time::getCurrentTime(), clicks, false);
    }

    // A press and release in the middle of the component.
    static void Click(juce::Component& component,
                      juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        // The handlers are called directly, without a hit test, so a hidden or covered component
        // gets the click too. The release drops the mouse button but keeps keys such as shift.
        const juce::Point<float> centre = component.getLocalBounds().getCentre().toFloat();
        component.mouseDown(MouseAt(component, centre, mods));
        component.mouseUp(MouseAt(component, centre, mods.withoutMouseButtons()));
    }

    // Declared before the manager so that it is destroyed after it: the controller, and its
    // database with it, goes before the folder does.
    Velkaro::Testing::TempRoot mDataRoot{"tavorin-browser-views"};
    ViewTestManager mManager;
    Velkaro::JuceVelkaroLib::PresetBrowserController* mController = nullptr;
    std::vector<std::string> mHeard;
    std::vector<boost::signals2::connection> mConnections;
};

} // namespace BuilderTest
