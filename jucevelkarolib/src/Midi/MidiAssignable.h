#pragma once

#include <cstdint>

namespace juce
{
class Component;
class Graphics;
} // namespace juce

namespace Velkaro::JuceVelkaroLib
{

class IMidiAssignmentManager;

namespace DeclarativeUI
{
class IParameterController;
}

// The MIDI-learn record of one parameter binding: whether the parameter can
// be assigned, and the channel and controller number it is assigned to (-1
// while none). Neither the manager nor the component is owned.
// GUI message thread only.
class MidiAssignable
{
public:
    // Throws Velkaro::CException "Cannot have a parent null" for a null
    // component; otherwise stores manager and component and reads the
    // controller's answers (InitForComponent).
    void Init(IMidiAssignmentManager* manager, juce::Component* component,
              DeclarativeUI::IParameterController* controller);
    // The same with the stored manager and component, after the binding's
    // parameter changed. A null controller leaves the record as it was.
    void InitForComponent(DeclarativeUI::IParameterController* controller);

    bool IsAssignable() const noexcept { return mAssignable; }
    int GetChannel() const noexcept { return mChannel; }
    int GetControllerNumber() const noexcept { return mControllerNumber; }
    bool GetFlagA() const noexcept { return mFlagA; }
    bool GetFlagB() const noexcept { return mFlagB; }
    IMidiAssignmentManager* GetManager() const noexcept { return mManager; }
    juce::Component* GetComponent() const noexcept { return mComponent; }

    // ---- Learn display. The MIDI-learn display marks parameters that can be
    // learned (blue-violet) or are assigned (red); the second kind of
    // assignment has two displays of its own and two marks. All start off.
    void SetLearnFrameVisible(bool visible) noexcept { mLearnDisplay = visible; }
    void SetSecondKindDisplay(int which, bool visible) noexcept;
    void SetSecondKindMark(int which, bool on) noexcept;
    bool IsLearnFrameVisible() const noexcept { return mLearnDisplay; }
    // The parameter is the one waiting for a controller (drawn as a thicker
    // frame while a display applies).
    void SetSelectedForLearn(bool selected) noexcept { mSelectedForLearn = selected; }
    bool IsSelectedForLearn() const noexcept { return mSelectedForLearn; }
    // The controller number and channel the parameter is assigned to (-1 for
    // none); kept only for an assignable parameter, the owner repainted.
    void SetAssignedController(int controllerNumber, int channel);

    // ARGB of the learn overlay: 0x00FFFFFF (nothing) while no display
    // applies or the owner or an ancestor is disabled; otherwise red or
    // blue-violet at alpha 0x7F, the MIDI-learn display's answer winning.
    std::uint32_t GetLearnOverlayColour() const noexcept;
    // Fills the owner's bounds with the learn colour (left set in g) and
    // answers true when a display applies; draws nothing otherwise.
    bool PaintLearnOverlay(juce::Graphics& g) const;
    // A display that makes gestures select the parameter instead of
    // editing it is on for this parameter.
    bool IsInLearnDisplay() const noexcept;

private:
    bool mAssignable = false;
    IMidiAssignmentManager* mManager = nullptr;
    juce::Component* mComponent = nullptr;
    int mChannel = -1;
    int mControllerNumber = -1;
    bool mFlagA = false;
    bool mFlagB = false;
    bool mLearnDisplay = false;
    bool mSelectedForLearn = false;
    bool mSecondDisplay[2] = {false, false};
    bool mSecondMark[2] = {false, false};
};

} // namespace Velkaro::JuceVelkaroLib
