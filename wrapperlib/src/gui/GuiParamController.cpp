/*
 * Connects a GUI control to a parameter in both directions. The constructor registers with the
 * manager and keeps the returned source id; edits go out under that id, and ParamChanged uses it
 * to recognise and drop their echo.
 */
#include "wrapperlib/src/gui/GuiParamController.h"

#include "wrapperlib/interfaces/IParamManager.h"

namespace Velkaro::WrapperLib
{

GuiParamController::GuiParamController(IParamManager& manager, std::uint32_t paramId,
                                       JuceVelkaroLib::DeclarativeUI::SmartComponent* control)
    : mManager(manager), mParamId(paramId),
      mSourceId(static_cast<std::int32_t>(manager.AddParamListener(paramId, this))), mControl(control)
{
}

GuiParamController::~GuiParamController()
{
    // False after DropRegistration, when the manager has no entry left to remove.
    if (mRegistered)
        mManager.RemoveParamListener(mParamId, this);
}

void GuiParamController::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t source)
{
    if (source == mSourceId || paramId != mParamId)
        return;
    if (source == kSpecialChangeSource)
        OnSpecialChange(value);
    else
        OnValueChanged(value);
}

void GuiParamController::SetParamId(std::uint32_t paramId)
{
    if (paramId == mParamId)
        return;
    // The manager needs the old id to find the registration, so mParamId changes only afterwards.
    // The source id stays the same across the move.
    mManager.ChangeRegisteredController(this, mParamId, paramId);
    mParamId = paramId;
    // After DropRegistration a move to a new parameter counts as registered again, so the
    // destructor removes it.
    mRegistered = true;
}

void GuiParamController::SetValue(ParamValue& value)
{
    mManager.SetParamValue(static_cast<std::uint32_t>(mSourceId), mParamId, value);
}

void GuiParamController::BeginEdit()
{
    mManager.BeginEdit(static_cast<std::uint32_t>(mSourceId), mParamId);
}

void GuiParamController::EndEdit()
{
    mManager.EndEdit(static_cast<std::uint32_t>(mSourceId), mParamId);
}

} // namespace Velkaro::WrapperLib
