#pragma once

#include "wrapperlib/interfaces/IParamListener.h"
#include "wrapperlib/interfaces/ParamValue.h"

#include <cstdint>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class SmartComponent;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::WrapperLib
{

class IParamManager;

// Binds one GUI control to one parameter through the plug-in's parameter
// manager: it registers as the parameter's listener for as long as it
// lives, carries the control's edits under the source id the registration
// returned, and hands every change made by someone else to the derived
// controller (the takeover display, source 6, apart). GUI message thread
// only.
class GuiParamController : public IParamListener
{
public:
    // The source a takeover target is shown with without being applied.
    static constexpr std::int32_t kSpecialChangeSource = 6;

    GuiParamController(IParamManager& manager, std::uint32_t paramId,
                       JuceVelkaroLib::DeclarativeUI::SmartComponent* control);
    ~GuiParamController() override;

    GuiParamController(const GuiParamController&) = delete;
    GuiParamController& operator=(const GuiParamController&) = delete;

    // Another change than this controller's own, for its parameter: source 6
    // to OnSpecialChange, any other to OnValueChanged.
    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t source) override;

    // Moves the registration to another parameter; nothing for the same id.
    void SetParamId(std::uint32_t paramId);
    // The control's edits, under this controller's source id.
    void SetValue(ParamValue& value);
    void BeginEdit();
    void EndEdit();

    std::uint32_t GetBoundParamId() const { return mParamId; }
    std::int32_t GetSourceId() const { return mSourceId; }
    JuceVelkaroLib::DeclarativeUI::SmartComponent* GetControl() const { return mControl; }

protected:
    virtual void OnValueChanged(const ParamValue& value) = 0;
    virtual void OnSpecialChange(const ParamValue& /*value*/) {}

    IParamManager& GetManager() const { return mManager; }
    // The parameter is gone (its slot was emptied): destruction has no
    // registration left to remove.
    void DropRegistration() { mRegistered = false; }

private:
    IParamManager& mManager;
    std::uint32_t mParamId;
    std::int32_t mSourceId;
    JuceVelkaroLib::DeclarativeUI::SmartComponent* mControl;
    bool mRegistered = true;
};

} // namespace Velkaro::WrapperLib
