#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "wrapperlib/src/params/EditorParamLabels.h"

namespace Velkaro::JuceVelkaroLib
{
class BasicMultiPointEnvelopEditor;
class Button;
class IMidiAssignmentManager;
class ISlider;
class TextBoxControlled;
namespace DeclarativeUI
{
struct SShared;
} // namespace DeclarativeUI
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::WrapperLib
{

class ParamMappingMgr;

// The panel that edits the destinations of the macro being edited: one row
// per mapping line (a container button showing the target, minimum and
// maximum knobs, a slider on the macro and the line's amount envelope), the
// controls of every macro elsewhere in the GUI and the add-destination
// button that switches the assign mode. Rows are children the GUI XML
// declares under fixed names ("Macro Container 1", "Macro Min 1 Knob"...).
// The panel registers with the mapping manager, through which the manager
// and the parameter selectors refresh it and emit its three signals.
// GUI message thread only.
class MacroContentPanel : public JuceVelkaroLib::DeclarativeUI::SmartComponent,
                          public JuceVelkaroLib::DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kSource = "wrapperlib/src/Macros/MacroContentPanel";
    static constexpr int kDeleteItem = 1;

    struct DestinationRow
    {
        JuceVelkaroLib::Button* container = nullptr;
        JuceVelkaroLib::ISlider* minKnob = nullptr;
        JuceVelkaroLib::ISlider* maxKnob = nullptr;
        JuceVelkaroLib::ISlider* macroView = nullptr;
        JuceVelkaroLib::BasicMultiPointEnvelopEditor* envelopeEditor = nullptr;
    };

    // Each may be absent.
    struct MacroControls
    {
        JuceVelkaroLib::ISlider* macroKnob = nullptr;
        JuceVelkaroLib::TextBoxControlled* nameBox = nullptr;
        JuceVelkaroLib::ISlider* toolbarSlider = nullptr;
        JuceVelkaroLib::ISlider* infoKnob = nullptr;
    };

    // None is owned; the panel becomes the manager's panel. controlNames:
    // the names the product's controls give in code, for the destinations.
    MacroContentPanel(const std::string& name, ParamMappingMgr& manager,
                      JuceVelkaroLib::IMidiAssignmentManager* midiAssignmentManager,
                      JuceVelkaroLib::DeclarativeUI::SShared& shared,
                      const EditorParamLabels::ControlNames& controlNames = {});
    ~MacroContentPanel() override;

    // ---- Component and listener overrides.
    bool keyPressed(const juce::KeyPress& key) override;
    // Finds the rows, the macro controls and the add-destination button;
    // throws CException "Error in MacroContentPanel <member>" for a missing
    // or wrongly typed mandatory child.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void NotifyVisibilityChanged(bool showing) override;
    void ComponentBeingDeleted(JuceVelkaroLib::DeclarativeUI::SmartComponent* component) override;
    void ComponentClicked(JuceVelkaroLib::DeclarativeUI::SmartComponent* component,
                          const juce::MouseEvent& event) override;

    // Rebinds and relabels the rows and macro controls from the manager's
    // state of the edited macro; nothing until the children were found.
    void RefreshContent();
    // Each destination row's envelope editor, minimum, maximum and macro
    // view take the edited macro's parameters of its destination.
    void RebindDestinationRows();
    // The macro controls of each row take clicks while MIDI learn is on or
    // the row's macro drives something; the rows are then refreshed when
    // the panel shows. Throws std::out_of_range without "MIDI Assign".
    void RefreshMacroRowsVisibility();
    // The "QuitAssignMode" slot.
    void QuitAssignMode();
    // Removes line k's target (the Delete key and the row's "Delete" item).
    void DeleteLine(std::size_t line);
    // The add-destination button shows the assign mode.
    void RepaintAddDestinationButton();
    // The destinations' caption names the edited macro as it is called now
    // (after a macro's name changed).
    void RefreshCaption();
    // Shows or hides a row's range knobs, macro view and envelope editor.
    static void ShowRowControls(const DestinationRow& row, bool shown);

    void EmitOpenMacroPanel() { mOpenMacroPanel(); }
    void EmitCloseMacroPanel() { mCloseMacroPanel(); }
    void EmitOpenEditViewPanel(std::int32_t part) { mOpenEditViewPanel(part); }

    bool IsLoaded() const noexcept { return mLoaded; }
    const std::vector<DestinationRow>& GetRows() const noexcept { return mRows; }
    const std::vector<MacroControls>& GetMacroControls() const noexcept { return mMacros; }
    JuceVelkaroLib::Button* GetAddDestinationButton() const noexcept { return mAddDestinationButton; }

private:
    // The destinations' caption names the macro whose rows are listed.
    void CaptionEditedMacro(int32_t macroId, uint32_t part);

    // The row whose container is the component; -1 when none.
    int RowOf(const JuceVelkaroLib::DeclarativeUI::SmartComponent* component) const;
    void LeaveAssignMode();

    ParamMappingMgr& mManager;
    // Kept for the panel's owner; the panel's own behaviour needs neither.
    [[maybe_unused]] JuceVelkaroLib::IMidiAssignmentManager* mMidiAssignmentManager;
    [[maybe_unused]] JuceVelkaroLib::DeclarativeUI::SShared& mShared;
    bool mLoaded = false;
    JuceVelkaroLib::Button* mAddDestinationButton = nullptr;
    // Optional: the caption above the rows.
    JuceVelkaroLib::DeclarativeUI::SmartComponent* mDestinationsCaption = nullptr;
    std::string mDestinationsCaptionText;
    std::vector<DestinationRow> mRows;
    std::vector<MacroControls> mMacros;
    // The rows name their targets as the editor's controls label them.
    EditorParamLabels mLabels;
    JuceVelkaroLib::DeclarativeUI::SignalOf<JuceVelkaroLib::DeclarativeUI::e_void_void> mOpenMacroPanel;
    JuceVelkaroLib::DeclarativeUI::SignalOf<JuceVelkaroLib::DeclarativeUI::e_void_void> mCloseMacroPanel;
    JuceVelkaroLib::DeclarativeUI::SignalOf<JuceVelkaroLib::DeclarativeUI::e_void_int> mOpenEditViewPanel;
};

} // namespace Velkaro::WrapperLib
