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

// The MIDI-learn and macro map-assign display of one parameter binding of a
// widget: whether the parameter can be learned or assigned to a macro, the
// controller and channel it is learned to (-1 while none), and the display
// flags the parameter controller keeps up to date. It changes no
// assignment. Neither the manager nor the owner is owned.
// GUI message thread only.
class MidiAssignable
{
public:
    virtual ~MidiAssignable() = default;

    // Throws Velkaro::CException "Cannot have a parent null" for a null
    // owner. Stores manager and owner; with a controller, reads its answers
    // and the learned controller. A null controller leaves the flags as
    // they were.
    void Init(IMidiAssignmentManager* manager, juce::Component* owner,
              DeclarativeUI::IParameterController* controller);
    // Binds again, with the stored manager and owner, after the binding's
    // parameter changed. Without a controller (or without an owner) the
    // parameter can be neither learned nor assigned.
    void InitForComponent(DeclarativeUI::IParameterController* controller);

    bool IsAssignable() const noexcept { return mMidiAssignable; }
    bool IsMappable() const noexcept { return mMappable; }
    bool IsMacroAssignable() const noexcept { return mMacroAssignable; }
    int GetChannel() const noexcept { return mChannel; }
    int GetControllerNumber() const noexcept { return mController; }
    IMidiAssignmentManager* GetManager() const noexcept { return mManager; }
    juce::Component* GetComponent() const noexcept { return mOwner; }

    // Display flags. A setter whose guard fails (the parameter cannot take
    // part in that display) does nothing; otherwise it stores the value and
    // repaints the owner.
    void SetAssignedController(int controller, int channel);
    void SetLearnFrameVisible(bool visible);
    void SetLearnModeOn(bool on);
    void SetMapAssignHighlight(bool on);
    void SetMapAssignModeOn(bool on);
    void SetMapAssignTarget(bool on);
    void SetAssignedToMacro(bool on);

    bool IsLearnFrameVisible() const noexcept { return mLearnFrameVisible; }
    bool IsLearnModeOn() const noexcept { return mLearnModeOn; }
    bool IsMapAssignModeOn() const noexcept { return mMapAssignModeOn; }
    bool IsMapAssignHighlight() const noexcept { return mMapAssignHighlight; }
    bool IsMapAssignTarget() const noexcept { return mMapAssignTarget; }
    bool IsAssignedToMacro() const noexcept { return mAssignedToMacro; }

    // ARGB of the fill: 0x00FFFFFF (nothing) while no display mode is on or
    // the owner or an ancestor is disabled; otherwise red or blue-violet at
    // alpha 0x7F, the MIDI-learn colour winning over the map-assign one.
    std::uint32_t GetLearnOverlayColour() const noexcept;
    // Run by the owner after painting itself: draws the black selection
    // frame where it applies and leaves the fill colour set in g. True when
    // the owner should fill itself with that colour.
    bool PaintLearnOverlay(juce::Graphics& g) const;
    // A display is on for this parameter (gestures then select it instead
    // of editing it).
    bool IsLearnDisplayActive() const noexcept;
    // The frame of the learn display shows: a display mode on, the binding
    // picked for learning or the map-assign target, and the owner and every
    // ancestor enabled. The 2D overlay and the OpenGL widgets draw it alike.
    bool IsLearnFrameShown() const noexcept;

private:
    void RepaintOwner();
    bool IsOwnerShownEnabled() const noexcept;
    // The fill colour of the display modes that are on.
    std::uint32_t ModesColour() const noexcept;

    bool mMidiAssignable = false;
    bool mMappable = false;
    bool mMacroAssignable = false;
    bool mMapAssignTarget = false;
    bool mAssignedToMacro = false;
    IMidiAssignmentManager* mManager = nullptr;
    juce::Component* mOwner = nullptr;
    bool mLearnFrameVisible = false;
    bool mLearnModeOn = false;
    bool mMapAssignHighlight = false;
    bool mMapAssignModeOn = false;
    std::int32_t mController = -1;
    std::int32_t mChannel = -1;
};

} // namespace Velkaro::JuceVelkaroLib
