#pragma once

#include "wrapperlib/interfaces/MidiAssignmentData.h"
#include "wrapperlib/src/gui/GuiParamController.h"

#include "jucevelkarolib/src/declarativeui/IParameterController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class IViewControlled;
class SmartComponent;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::WrapperLib
{

class IEditorHost;
class ParamDescriptor;
class ParamMappingMgr;

// Binds one parameter of one widget to the plug-in object. Toward the widget
// it answers questions about the parameter and carries its edits (with the
// controller's own listener id as origin, so the controller ignores the
// echoes of its own edits); toward the plug-in object it is a parameter
// listener that tells the widget about changes and keeps the widget's
// MIDI-learn and macro-mapping marks from the reserved parameters.
// The widget's binding owns it. GUI message thread only.
class JucedGuiParamController final : public GuiParamController,
                                      public JuceVelkaroLib::DeclarativeUI::IParameterController
{
public:
    // The record "MacroAssignedParamIdChanged" carries.
    struct MacroAssignedRecord
    {
        std::int32_t mParamId;
        std::int32_t mAssigned;
    };
    static_assert(sizeof(MacroAssignedRecord) == 8);

    // The marks of the widget's learn and mapping overlay.
    struct Overlay
    {
        bool mLearnMode{false};
        bool mLearnFrameVisible{false};
        std::int32_t mAssignedController{-1};
        std::int32_t mAssignedChannel{-1};
        bool mMacroAssigned{false};
        bool mMapTarget{false};
        bool mMapSelectable{false};
        bool mMapAssignMode{false};
    };

    JucedGuiParamController(IEditorHost& controller, std::uint32_t paramId,
                            JuceVelkaroLib::DeclarativeUI::SmartComponent* owner,
                            JuceVelkaroLib::DeclarativeUI::IViewControlled* view, ParamMappingMgr& mapping);
    ~JucedGuiParamController() override;

    JucedGuiParamController(const JucedGuiParamController&) = delete;
    JucedGuiParamController& operator=(const JucedGuiParamController&) = delete;

    // IParameterController
    float GetValue() override;
    int GetItemCount() override;
    int GetItemIndex() override;
    const std::vector<std::string>& GetItemNames() override;
    const std::string& GetDisplayName() override;
    std::string GetValueText() override;
    void SetValue(bool notify, float value) override;
    void SetValueUnrecorded(bool notify, float value) override;
    bool GetDescriptorFlag() override;
    int GetDescriptorInt() override;
    const std::string& GetDescriptorText() override;
    float GetDefaultValue() override;
    const std::string& GetParamName() override;
    bool IsMidiAssignable() override;
    void BeginEdit() override;
    void EndEdit() override;
    // Hands the widget's macro parameter, or else this parameter, to the
    // MIDI-learn and macro-mapping selection (remove: drop its assignment;
    // toggleLearn: switch learn mode). True when the selection took it.
    bool Select(bool remove, bool toggleLearn);
    bool SelectForAssignment(bool unselect, bool flag) override { return Select(unselect, flag); }
    bool OnControlClicked(bool popupClick, bool second) override { return Select(popupClick, second); }
    bool IsSelectedForMidiLearn() override;
    void ClearSelection() override;
    bool IsBusyLoading() override;
    // The descriptor's "resetable": a block reset or a double-click may
    // bring the default back only where the contents file allows it.
    bool IsResetable() override;
    bool HasName() override;
    std::int32_t GetPlugInsBinding() override;
    const std::string& GetMidiPrefixName() override;
    bool IsNotMeterValue() override;
    bool IsBypass() override;
    bool IsMappable() override;
    bool IsMapTarget() override;
    void SetData(const std::vector<std::uint8_t>& data, bool notify) override;
    // A parameter described with data (a sample path, a record) answers as
    // one, with its current bytes.
    bool IsData() override { return IsDataParameter(); }
    std::vector<std::uint8_t> GetData() override;

    // IParamListener
    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t source) override;

    std::uint32_t GetParamId() const override { return GetBoundParamId(); }
    std::uint32_t GetListenerId() const { return static_cast<std::uint32_t>(GetSourceId()); }
    const Overlay& GetOverlay() const { return mOverlay; }
    bool IsDataParameter() const;
    std::string GetDataAsString();
    std::string GetUnit() override;
    std::string GetValueTextAt(float value) override;
    // The descriptor's range and curve, as edited at run time too.
    MappingTools::ParamMapping GetMapping() override;
    // Points the controller at another parameter, moving its registration.
    void Rebind(std::uint32_t paramId);

    // The value text of a view text under a unit ("s-ms", "ms-s" or any
    // other, appended after a blank).
    static std::string FormatWithUnit(const std::string& viewText, const std::string& unit);

protected:
    // The widget follows every change made elsewhere; a takeover target
    // only shows where the controller stands.
    void OnValueChanged(const ParamValue& value) override;
    void OnSpecialChange(const ParamValue& value) override;

private:
    const ParamDescriptor& Descriptor() const;
    void RegisterReservedListeners(bool add);
    bool WantsMidiSelection() const;
    bool WantsMappingState() const;
    std::int32_t ReservedInternal(std::size_t index) const;
    std::int32_t Reserved(std::size_t index) const;
    void Repaint();
    bool IsOn(std::int32_t reservedId) const;
    // Rules of the reserved parameters for the widget's overlay; false when
    // paramId is none of them.
    bool UpdateOverlay(std::uint32_t paramId, const ParamValue& value);
    // Pushes the overlay's marks into the widget's learn record, and the
    // learned controller too after an assignment record.
    void ShowOverlay(bool assignmentChanged);

    IEditorHost& mController;
    JuceVelkaroLib::DeclarativeUI::IViewControlled* mView;
    ParamMappingMgr& mMapping;
    // Ids this controller registered with, so destruction removes exactly those.
    std::vector<std::uint32_t> mReservedRegistrations;
    Overlay mOverlay;
    std::string mName;
};

} // namespace Velkaro::WrapperLib
