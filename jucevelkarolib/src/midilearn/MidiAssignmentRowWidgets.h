#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/controls/TextBox.h"
#include "jucevelkarolib/src/widgets/sliders/IUncontrolledSlider.h"

namespace Velkaro::JuceVelkaroLib
{

class IMidiAssignmentManager;

namespace DeclarativeUI
{
class IParameterController;
}

// The widgets of one assigned row of the MIDI learn list: they edit the
// row's assignment in the user's working configuration through the
// assignment manager only, and the list hears of every change from the
// manager. The list creates, places and destroys them. GUI message thread
// only.

// What the channel selector and the controller box share: the row's pair
// and the move of the row's assignment to another pair.
class MidiAssignementWidgetBase
{
public:
    MidiAssignementWidgetBase(IMidiAssignmentManager& manager, std::int32_t controller, std::int32_t channel)
        : mAssignmentManager(&manager), mController(controller), mChannel(channel)
    {
    }

    std::int32_t GetController() const noexcept { return mController; }
    std::int32_t GetChannel() const noexcept { return mChannel; }
    // The row lost its controller while this widget moved it: the widget's
    // own move writes the new pair back when it ends.
    void SetController(std::int32_t controller) noexcept { mController = controller; }
    // True only while the widget itself moves its row's assignment; the list
    // keeps a busy widget alive through the notifications of that move.
    bool IsBusy() const noexcept { return mBusy; }

protected:
    ~MidiAssignementWidgetBase() = default;

    // The row's parameter leaves its pair for the new one, keeping its range
    // (as every new assignment, it becomes absolute); a parameter that held
    // the new pair loses it. Nothing when the row's pair holds no parameter.
    void MoveAssignment(std::int32_t newController, std::int32_t newChannel);

    IMidiAssignmentManager* mAssignmentManager;
    std::int32_t mController;
    std::int32_t mChannel;
    bool mBusy = false;
};

// Over the "Ch" column: a click opens the menu of the 16 channels.
class MidiAssignementChannel : public MidiAssignementWidgetBase, public DeclarativeUI::SmartComponent
{
public:
    MidiAssignementChannel(const std::string& name, IMidiAssignmentManager& manager, std::int32_t controller,
                           std::int32_t channel);
    ~MidiAssignementChannel() override;

    void mouseUp(const juce::MouseEvent& event) override;
    // The channel menu: entries 1 to 16 for the channels 0 to 15.
    static juce::PopupMenu BuildMenu();
    // The menu's answer (0: dismissed).
    void HandleMenuChoice(int id);
};

// Over the "CC" column: the controller number, typed and confirmed with
// Return.
class MidiAssignementCC : public MidiAssignementWidgetBase, public TextBox
{
public:
    MidiAssignementCC(const std::string& name, IMidiAssignmentManager& manager, std::int32_t controller,
                      std::int32_t channel);
    ~MidiAssignementCC() override;

    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    // The number of a typed text: its leading digits (0 without any), at
    // most 127 (aftertouch and pitch bend cannot be typed).
    static std::int32_t ControllerOfText(const std::string& text);
};

// Over the "Min" or "Max" column: one end of the assignment's range, shown
// as the parameter would show that value, dragged vertically.
class MidiMinMaxSlider : public IUncontrolledSlider
{
public:
    enum Kind : std::int32_t
    {
        kMinimum = 0,
        kMaximum = 1,
    };

    // The parameter controller is the row's; it may be null (no text).
    MidiMinMaxSlider(const std::string& name, IMidiAssignmentManager& manager,
                     DeclarativeUI::IParameterController* controller, std::int32_t midiController,
                     std::int32_t channel, std::int32_t kind);
    ~MidiMinMaxSlider() override;

    float GetValue() override { return mValue; }
    // A drag's value becomes the slider's end of the range. The other end is
    // left alone, so the minimum may end above the maximum.
    void SetValue(float value) override;
    // Reads the slider's end of the range from the manager and shows it.
    void ReadValue();
    // The range value as the parameter's own value text: its mapping applied
    // (inverted when the parameter is), with its unit.
    std::string ValueText(float value) const;

private:
    IMidiAssignmentManager* mAssignmentManager;
    DeclarativeUI::IParameterController* mParamController;
    std::int32_t mController;
    std::int32_t mChannel;
    std::int32_t mKind;
};

} // namespace Velkaro::JuceVelkaroLib
