#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/IRegisterSignalSlotListener.h"
#include "jucevelkarolib/src/declarativeui/ParamTooltipEntry.h"
#include "jucevelkarolib/src/midi/MidiAssignable.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class SmartComponent;

// One bound parameter of a widget. The binding owns its controller, so the
// controller (and its listener registration on the plug-in side) goes away
// exactly when the binding does.
struct ParameterBinding
{
    bool notify = false;
    std::unique_ptr<IParameterController> controller;
    MidiAssignable midi;
    std::uint32_t paramId = 0;
};

// The mixin of a widget that shows or edits parameters: one binding per
// parameter id, each with a controller from the generator, plus the built-in
// signals and slots of a bound widget, the MIDI-learn selection and the
// parameter tooltip entries.
//
// The owner, when given, must be fully constructed (list SmartComponent
// before IViewControlled among a widget's bases). The mixin registers itself
// as the owner's signal and slot extension and clears that registration when
// it is destroyed; the slots it registered in the owner stop acting once the
// mixin is gone, and the owner is tracked weakly, so neither can outlive the
// other unsafely. Slot bodies never let an exception out: they log it.
// GUI message thread only.
class IViewControlled : public IRegisterSignalSlotListener
{
public:
    static constexpr std::uint32_t kNoParamId = 0xFFFFFFFFu;

    IViewControlled(IParameterControllerGenerator* generator, const std::vector<std::uint32_t>& paramIds,
                    SmartComponent* owner);
    IViewControlled(IParameterControllerGenerator* generator, std::uint32_t paramId, SmartComponent* owner);
    ~IViewControlled() override;

    IViewControlled(const IViewControlled&) = delete;
    IViewControlled& operator=(const IViewControlled&) = delete;

    bool onSmartComponentSignalRegistered(SmartComponent* component, const std::string& name) override;
    bool onSmartComponentSlotRegistered(SmartComponent* component, const std::string& name) override;

    // The widget shows the new state of a parameter.
    virtual void OnParameterChanged(std::uint32_t paramId) = 0;
    virtual void OnParameterValueChanged(std::uint32_t paramId, float value);

    virtual int GetParamInt(std::uint32_t paramId);
    virtual std::string GetParamDisplayName(std::uint32_t paramId);
    virtual std::string GetParamName(std::uint32_t paramId);
    // The value's display text, as the parameter's controller formats it.
    virtual std::string GetParamValueText(std::uint32_t paramId);
    // The number the widget itself writes for a value (the controller adds
    // the unit); empty when it writes none, and the controller then formats
    // the plain value. Never asks the controller: the controller asks this.
    virtual std::string GetOwnValueText(std::uint32_t paramId);
    virtual const std::string& GetParamText(std::uint32_t paramId);
    virtual std::string GetParamValueString(std::uint32_t paramId);
    virtual float GetParamDefaultValue(std::uint32_t paramId);
    virtual bool GetParamFlag(std::uint32_t paramId);
    virtual int GetParamItemCount(std::uint32_t paramId);
    virtual std::vector<std::string> GetNotifiedDisplayNames();
    virtual std::vector<std::string> GetNotifiedValueTexts();
    virtual std::vector<float> GetNotifiedValues();
    virtual std::string GetDisplayName(std::uint32_t paramId);
    virtual std::uint32_t GetTooltipParamId();
    virtual void CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries);
    virtual void CollectParamTextSnapshot(std::vector<ParamTooltipEntry>& entries);
    virtual void OnParamIdChanged(std::size_t index, std::uint32_t newId);
    // The controller of the current binding while one is selected, else of
    // the first binding with that id, else of the first binding. Throws
    // Velkaro::CException when the chosen binding has no controller.
    virtual IParameterController* GetParameterController(std::uint32_t paramId);
    virtual void SetNotifiedValues(bool notify, float value);
    virtual void SetNotifiedData(const std::vector<std::uint8_t>& data, bool notify);
    virtual void SetParamValue(std::uint32_t paramId, bool notify, float value);
    virtual void SetParamData(std::uint32_t paramId, const std::vector<std::uint8_t>& data, bool notify);
    virtual void SetParamItemIndex(std::uint32_t paramId, int itemIndex, bool notify);
    virtual void ResetAllParams(bool notify);

    // Appends one binding per id; existing bindings stay.
    void Init(const std::vector<std::uint32_t>& paramIds);

    // kNoParamId (and an error line) for an index outside the list.
    std::uint32_t GetParamIdFromIdx(long long index) const;
    // -1 (and an error line) for an id no binding has.
    int GetParamIdxFromId(std::uint32_t paramId) const;
    // Makes a binding current and the only notified one. An index outside
    // the list is refused with an error line and changes nothing, so the
    // current binding always names a real binding.
    void SelectParamIndex(int index);
    void SetParamNotify(long long index, int on);
    bool IsParamNotified(long long index) const;
    float GetParamValue(std::uint32_t paramId);
    int CheckDiscrete(std::uint32_t paramId);
    void CheckDiscreteValueCount(std::uint32_t paramId, int expected);
    void SetParamIdForIndex(long long index, std::uint32_t paramId, bool notify);
    void OffsetParamIds(std::int32_t offset);
    void OffsetParamIds(const std::function<std::int32_t(std::size_t)>& offsetForIndex);
    void RefreshAllParameters();
    void InitMidiAssignables(IMidiAssignmentManager* manager, juce::Component* component);
    MidiAssignable* GetMidiAssignable(std::uint32_t paramId);
    std::int64_t GetAssignmentParamId() const;

    int GetCurrentParamIndex() const noexcept { return mCurrentIndex; }
    std::size_t GetBindingCount() const noexcept { return mBindings.size(); }
    const ParameterBinding& GetBinding(std::size_t index) const { return mBindings.at(index); }
    void SetAssignmentOverride(std::uint32_t paramId);
    void SetDisplayName(std::string name) { mDisplayName = std::move(name); }
    // The widget's macro parameter ("macro-param-id"): moved from a MIDI
    // controller it drives the widget's notified parameters. -1 for none.
    std::int64_t GetMacroParamId() const noexcept { return mMacroParamId; }
    void SetMacroParamId(std::int64_t paramId) noexcept { mMacroParamId = paramId; }
    // Parameter tooltip of the widget: shown at all (on by default) and with
    // the popup bubble too ("param-tooltip-popup", off by default).
    bool GetShowParamTooltip() const noexcept { return mShowParamTooltip; }
    void SetShowParamTooltip(bool on) noexcept { mShowParamTooltip = on; }
    bool GetParamTooltipPopup() const noexcept { return mTooltipPopup; }
    void SetParamTooltipPopup(bool on) noexcept { mTooltipPopup = on; }
    // Null once the owner is destroyed.
    SmartComponent* GetOwner() const;

    // Whether the pointer gesture the widget receives is its own (true from
    // creation). An action that hands one gesture from widget to widget (a
    // drag across a row of sliders) clears it while the gesture belongs to
    // another widget and sets it again once the gesture is over. Setting it
    // ends whatever edit gestures the widget still holds open
    // (EndHandedOverGestures): every gesture a hand-over began also ends,
    // even when the release never reaches the widget.
    void SetOwnsMouseGesture(bool owns);
    bool OwnsMouseGesture() const noexcept { return mOwnsMouseGesture; }

protected:
    // Ends the edit gestures the widget has open; a binding that opens none
    // has nothing to do.
    virtual void EndHandedOverGestures() {}
    // The owner's name, empty without owner.
    std::string OwnerName() const;
    // The signals widgets emit; null until a connection asked for them.
    SignalOf<e_void_double>* GetValueChangedSignal() const noexcept { return mValueChanged.get(); }
    SignalOf<e_void_int_float>* GetValueChangedWithIdSignal() const noexcept
    {
        return mValueChangedWithId.get();
    }
    SignalOf<e_void_int>* GetDiscreteValueChangedSignal() const noexcept
    {
        return mDiscreteValueChanged.get();
    }

private:
    struct AssignmentOverride
    {
        std::uint32_t paramId = 0;
    };

    bool IsValidIndex(long long index) const noexcept
    {
        return index >= 0 && static_cast<unsigned long long>(index) < mBindings.size();
    }
    void Rebind(ParameterBinding& binding, std::uint32_t paramId);
    template <typename Signature, typename Body>
    bool AddSlot(SmartComponent* component, const std::string& name, FunctionType type, Body body);

    std::unique_ptr<SignalOf<e_void_double>> mValueChanged;
    std::unique_ptr<SignalOf<e_void_int_float>> mValueChangedWithId;
    std::unique_ptr<SignalOf<e_void_int>> mDiscreteValueChanged;
    int mCurrentIndex = -1;
    std::vector<ParameterBinding> mBindings;
    std::unique_ptr<AssignmentOverride> mAssignmentOverride;
    std::string mDisplayName;
    std::int64_t mMacroParamId = -1;
    bool mShowParamTooltip = true;
    bool mTooltipPopup = false;
    bool mOwnsMouseGesture = true;
    IParameterControllerGenerator* mGenerator = nullptr;
    juce::Component::SafePointer<juce::Component> mOwner;
    SmartComponent* mOwnerSmart = nullptr;
    // Slots registered in the owner hold a weak copy; once this is gone they
    // do nothing, although the owner's registry still has them.
    std::shared_ptr<IViewControlled*> mLifetime;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
