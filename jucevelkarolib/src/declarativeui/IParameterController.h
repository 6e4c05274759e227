#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basictools/math/mapping/ParamMapping.h"

namespace Velkaro::JuceVelkaroLib
{
class IPresetManager;
class MidiAssignable;
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class SmartComponent;
class IViewControlled;

// The GUI side of one bound parameter, implemented by the plug-in framework.
// Values are normalised (0..1). The first group is what every implementation
// must answer (the builder relies on it); the rest have neutral defaults so a
// controller that serves only the builder stays small.
//
// A controller made for an IViewControlled calls it back (OnParameterChanged,
// OnParameterValueChanged) until it is destroyed; its destructor removes its
// listener registration on the plug-in side, so the view's binding, which
// owns it, is the last place that can hear from it. GUI message thread only.
class IParameterController
{
public:
    virtual ~IParameterController() = default;

    virtual float GetValue() = 0;
    // Entries of the parameter's item list; 0 when it has none.
    virtual int GetItemCount() = 0;
    // The current value times the item count, truncated and clamped to
    // [0, count - 1]; 0 when the count is below 1.
    virtual int GetItemIndex() = 0;
    virtual const std::vector<std::string>& GetItemNames() = 0;
    virtual const std::string& GetDisplayName() = 0;
    virtual std::string GetValueText() = 0;
    virtual void SetValue(bool notify, float value) = 0;
    // A write no undo history records: a value a timer keeps producing (a
    // generator's ticks) would otherwise bury every edit of the user's.
    virtual void SetValueUnrecorded(bool notify, float value) { SetValue(notify, value); }

    // Descriptor properties passed on unchanged by the view.
    virtual bool GetDescriptorFlag() { return false; }
    virtual int GetDescriptorInt() { return -1; }
    virtual const std::string& GetDescriptorText() { return EmptyText(); }
    virtual float GetDefaultValue() { return 0.0f; }
    virtual const std::string& GetParamName() { return GetDisplayName(); }
    virtual bool HasItemList() { return GetItemCount() > 0; }
    virtual std::string GetUnit() { return std::string(); }
    // The text of a value of the parameter with its unit as the host shows
    // the unit (a pan as its side, a fraction in percent, an angle in
    // degrees); empty for a list and where the controller knows no unit
    // texts, which callers then write themselves.
    virtual std::string GetValueTextAt(float) { return std::string(); }

    // MIDI learn: asked by MidiAssignable::Init, which then stores itself here.
    virtual bool IsMidiAssignable() { return false; }
    // The bound parameter's id; 0xFFFFFFFF for a controller without one.
    virtual std::uint32_t GetParamId() const { return 0xFFFFFFFFu; }
    virtual void SetMidiAssignable(MidiAssignable* midi) { mMidiAssignable = midi; }
    MidiAssignable* GetMidiAssignable() const noexcept { return mMidiAssignable; }

    // An edit gesture around a run of SetValue calls (a drag).
    virtual void BeginEdit() {}
    virtual void EndEdit() {}
    // Hands the parameter to the MIDI-learn selection; true when it took.
    virtual bool SelectForAssignment(bool /*unselect*/, bool /*flag*/) { return false; }
    virtual void SetData(const std::vector<std::uint8_t>& /*data*/, bool /*notify*/) {}

    // What the widgets read of the parameter's description. The defaults
    // describe a plain continuous parameter without data.
    virtual bool IsDiscrete() { return GetItemCount() > 0; }
    // The parameter holds bytes instead of a float.
    virtual bool IsData() { return false; }
    virtual std::vector<std::uint8_t> GetData() { return {}; }
    virtual std::uint64_t GetDataSize() { return GetData().size(); }
    // The data's bytes, valid until the next call on this controller, for
    // readers that look at them on every frame; the default copies them.
    virtual const std::uint8_t* GetDataView(std::size_t& size)
    {
        mDataView = GetData();
        size = mDataView.size();
        return mDataView.empty() ? nullptr : mDataView.data();
    }
    // The bytes up to the first zero byte.
    virtual std::string GetDataText()
    {
        const std::vector<std::uint8_t> bytes = GetData();
        std::string text;
        for (const std::uint8_t byte : bytes)
        {
            if (byte == 0)
                break;
            text.push_back(static_cast<char>(byte));
        }
        return text;
    }
    virtual const std::string& GetDescriptionText() { return GetDescriptorText(); }
    virtual MappingTools::ParamMapping GetMapping() { return {}; }
    // Bound to a real parameter.
    virtual bool IsValid() { return true; }
    // The user clicked the control: it becomes the last touched parameter.
    // True when the click was taken (MIDI learn in progress).
    virtual bool OnControlClicked(bool /*popupClick*/, bool /*second*/) { return false; }
    // A click taken by OnControlClicked opens nothing else.
    virtual bool BlocksTakenClicks() { return false; }
    virtual bool AllowsDoubleClickReset() { return true; }
    // The descriptor's "resetable" flag: a reset gesture may set the default.
    virtual bool IsResetable() { return true; }
    // The parameter belongs in a saved group of values (local presets).
    virtual bool IsSavable() { return true; }

    // More of the parameter's description. The defaults describe a plain
    // named parameter bound to nothing in the engine.
    virtual bool HasName() { return !GetParamName().empty(); }
    // Index of the engine parameter the descriptor is bound to; -1 for none.
    virtual std::int32_t GetPlugInsBinding() { return -1; }
    virtual const std::string& GetMidiPrefixName() { return EmptyText(); }
    // False for a read-out the engine writes (a meter).
    virtual bool IsNotMeterValue() { return true; }
    virtual bool IsBypass() { return false; }
    // A macro may drive it; it may be a macro's target.
    virtual bool IsMappable() { return false; }
    virtual bool IsMapTarget() { return false; }
    // May be assigned to a macro in map-assign mode (asked by
    // MidiAssignable::Init, as IsMidiAssignable and IsMappable are).
    virtual bool IsMacroAssignable() { return IsMapTarget(); }

    // MIDI learn is on and this parameter is the one waiting for a controller.
    virtual bool IsSelectedForMidiLearn() { return false; }
    // No parameter waits for a controller any more.
    virtual void ClearSelection() {}
    // A part's GUI is being built or a preset is loading.
    virtual bool IsBusyLoading() { return false; }

protected:
    static const std::string& EmptyText()
    {
        static const std::string empty;
        return empty;
    }

private:
    MidiAssignable* mMidiAssignable = nullptr;
    std::vector<std::uint8_t> mDataView;
};

// Hands out parameter controllers; the GUI builder implements it. A
// controller made without owner and view calls nobody back. Every controller
// returned is owned by the caller.
class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;

    virtual std::unique_ptr<IParameterController>
    CreateParameterController(std::uint32_t parameterId, SmartComponent* owner,
                              IViewControlled* viewControlled) = 0;
    // Rebinds an existing controller to another parameter, moving its listener
    // registration; nothing for a null controller. The base does nothing: a
    // generator whose controllers can be rebound overrides it.
    virtual void UpdateParameterController(IParameterController* /*controller*/,
                                           std::uint32_t /*parameterId*/)
    {
    }
    virtual IPresetManager* GetPresetManager() { return nullptr; }
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
