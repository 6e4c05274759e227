#pragma once

#include <limits>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "jucevelkarolib/src/midilearn/MidiAssignmentRowWidgets.h"
#include "jucevelkarolib/src/widgets/lists/ISRows.h"
#include "jucevelkarolib/src/widgets/lists/ResultList.h"
#include "jucevelkarolib/src/widgets/lists/ResultListHeader.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;
class IMidiAssignmentManager;

// One row of the MIDI learn list: an assigned parameter with its pair and
// range and the four widgets that edit them; a parameter waiting to be
// learned (no pair, range -1, no widgets); or a lost row, whose pair was
// taken away while the list showed it. The row owns its parameter
// controller and widgets; they go with it, the controller last.
struct MidiAssignmentRow
{
    std::unique_ptr<DeclarativeUI::IParameterController> mParamController;
    std::int32_t mParamId = -1;
    std::int32_t mChannel = -1;
    std::int32_t mController = -1;
    float mMin = 0.0f;
    float mMax = 0.0f;
    bool mLost = false;
    std::unique_ptr<MidiMinMaxSlider> mMinSlider;
    std::unique_ptr<MidiMinMaxSlider> mMaxSlider;
    std::unique_ptr<MidiAssignementChannel> mChannelSelector;
    std::unique_ptr<MidiAssignementCC> mControllerSelector;
};

// The range sliders' look, from the list's element (or its predefined
// style); every attribute is required.
struct MidiAssignmentSliderAttributes
{
    std::uint32_t mMargin = 0;
    juce::Colour mEmptyColour;
    juce::Colour mFillColour;
    juce::Colour mBorderColour;
    float mBorderThickness = 0.0f;
    juce::Colour mTextColour;
    float mBackgroundTransparency = 0.0f;
};

// The fixed column titles above the learn list
// ("midiassignmentresultlistheader").
class MidiAssignmentResultListHeader : public ResultListHeader
{
public:
    static constexpr const char* kElement = "midiassignmentresultlistheader";

    MidiAssignmentResultListHeader(const std::string& name, const SResultListInfos& infos);
    ~MidiAssignmentResultListHeader() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
};

// The editor's view of the user's working MIDI configuration
// ("midiassignmentresultlist"): one row per assigned parameter (channel,
// controller, the parameter's MIDI label, the range), ordered by channel and
// controller when the configuration is read whole, and a row for the
// parameter waiting to be learned. A click on a row makes its parameter the
// one to learn (a second click on the learned row stops learning); a popup
// click offers absolute or relative mode, deletion and another parameter;
// the delete key unassigns the selected rows. Hiding the list ends learning.
// The GUI must hold a button "Midi Assign From List", whose menu of every
// assignable parameter chooses the one to learn.
//
// The list follows the assignment manager's notifications; a row that
// changes is rebuilt on the list's own 50 ms timer, never inside the
// notification, so that the widget whose edit caused it is not destroyed
// under its own call. Notifications from other threads are carried to the
// message thread. Menus are asynchronous. GUI message thread only.
class MidiAssignmentResultList : public ResultList,
                                 public SRows<MidiAssignmentRow>,
                                 public DeclarativeUI::IViewControlled,
                                 public MidiConfigManager::IListener,
                                 public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kElement = "midiassignmentresultlist";
    static constexpr const char* kAssignFromListButton = "Midi Assign From List";
    static constexpr int kRebuildTimer = 2;
    static constexpr int kRebuildIntervalMs = 50;
    static constexpr int kColumnCount = 5;
    // The row menu's entries.
    enum RowMenuId : int
    {
        kAbsolute = 1,
        kRelative = 2,
        kDelete = 3,
        kChangeParameter = 4,
    };

    MidiAssignmentResultList(const std::string& name, const SResultListInfos& infos,
                             IMidiAssignmentManager& manager,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const MidiAssignmentSliderAttributes& sliderAttributes);
    ~MidiAssignmentResultList() override;

    // Throws CException without the plug-in's assignment manager, or for a
    // missing or too big attribute.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);
    static MidiAssignmentSliderAttributes ReadSliderAttributes(const Node* node, const std::string& name,
                                                               DeclarativeUI::SShared& shared);

    // ---- ISRows. Column 4 is the last: a higher one throws CException.
    std::string GetText(int row, int column) const override;
    void OnRowsChanged() override;

    // ---- Component and result list.
    bool keyPressed(const juce::KeyPress& key) override;
    // Throws std::runtime_error "Mandatory component Midi Assign From List
    // not found" when the GUI has no such button.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void UpdateChildBounds() override;
    void NotifyVisibilityChanged(bool showing) override;
    void ActivateSelectedRow(int how) override;
    void timerCallback(int timerId) override;

    // ---- IViewControlled: the assignment-data parameter is bound only to be
    // a parameter-bound widget; its changes are not shown.
    void OnParameterChanged(std::uint32_t paramId) override;

    // ---- The assignment manager's notifications.
    void OnCurrentConfigChanged() override;
    void OnLearnSelectionChanged(std::int32_t paramId) override;
    void OnAssignmentChanged(std::int32_t paramId, std::int32_t controller, std::int32_t channel, float min,
                             float max) override;
    void OnAssignmentRangeChanged(std::int32_t controller, std::int32_t channel, float minimum,
                                  float maximum) override;

    // ---- The "Midi Assign From List" button.
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    // The menu of the assignable parameters, entries numbered from 1 over
    // those shown; paramIds receives the parameter of each entry (entry n is
    // paramIds[n - 1]). No menu level holds more than maxEntries lines: a
    // longer list is split into sub-menus by the words its labels share
    // ("Zone 1", "Zone 1 FX"), and runs of maxEntries where no word does.
    juce::PopupMenu BuildAssignFromListMenu(std::vector<std::uint32_t>& paramIds,
                                            std::size_t maxEntries = std::numeric_limits<std::size_t>::max());
    // The lines a menu as high as the editor (within its screen) shows.
    std::size_t AssignFromListMenuLines() const;
    // Shows that menu and hands the chosen parameter to chosen.
    void ShowAssignFromListMenu(std::function<void(std::uint32_t)> chosen);
    // The menu of a row (absolute, relative, delete, change parameter).
    juce::PopupMenu BuildRowMenu(int row);
    // Carries out entry id of the row menu opened on the row that held the
    // parameter and pair given (the row is looked up again: rows may have
    // moved while the menu was open). newParamId is the parameter chosen
    // for "Change Parameter".
    void HandleRowMenuChoice(std::int32_t paramId, std::int32_t controller, std::int32_t channel, int id,
                             std::optional<std::uint32_t> newParamId = std::nullopt);

    const std::vector<MidiAssignmentRow>& GetRows() const noexcept { return mRows; }
    Button* GetAssignFromListButton() const noexcept { return mAssignFromListButton; }
    bool HasPendingRebuild() const noexcept { return mPendingRebuild.mRow.has_value(); }

private:
    // The two faces of OnAssignmentChanged: a pair took a parameter, or lost it.
    void ShowAssignmentMade(std::int32_t paramId, std::int32_t controller, std::int32_t channel);
    void ShowAssignmentRemoved(std::int32_t controller, std::int32_t channel);
    // The row whose widgets are rebuilt at the next tick of the timer.
    struct PendingRebuild
    {
        std::optional<std::size_t> mRow;
        std::unique_ptr<DeclarativeUI::IParameterController> mParamController;
        std::int32_t mParamId = -1;
        std::int32_t mChannel = -1;
        std::int32_t mController = -1;
    };

    MidiAssignmentRow BuildRow(std::unique_ptr<DeclarativeUI::IParameterController> controller,
                               std::uint32_t paramId, const MidiConfigData& config, std::int32_t channel,
                               std::int32_t controllerNumber, int y);
    std::unique_ptr<DeclarativeUI::IParameterController> CreateController(std::uint32_t paramId);
    void PlaceSlider(MidiMinMaxSlider& slider, int column, int y);
    void PlaceSelectors(MidiAssignmentRow& row, int y);
    // Erases the rows the test picks, keeping the pending rebuild on its row
    // (or dropping it with its row).
    template <typename Test> void RemoveRows(Test&& test);
    void RemoveRowsOfParam(std::int32_t paramId);
    int FindRowOfPair(std::int32_t controller, std::int32_t channel) const;
    void RunPendingRebuild();
    void ShowRowMenu(int row);
    // Calls body on the message thread: at once there, posted from elsewhere
    // (nothing when the list is gone by then).
    template <typename Body> void OnMessageThread(const char* operation, Body&& body);

    IMidiAssignmentManager* mAssignmentManager;
    Button* mAssignFromListButton = nullptr;
    DeclarativeUI::IParameterControllerGenerator* mControllerGenerator;
    MidiAssignmentSliderAttributes mSliderAttributes;
    PendingRebuild mPendingRebuild;
};

} // namespace Velkaro::JuceVelkaroLib
