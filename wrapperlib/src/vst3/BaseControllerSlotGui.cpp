// What the part GUIs (ControllerSlotGuis) ask of the plug-in object: a slot's
// samples manager and its GUI-visible state.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerSteps.h"

#include "wrapperlib/src/actions/SamplesManager.h"

namespace Velkaro::WrapperLib
{

JuceVelkaroLib::ISamplesManager* BaseController::SlotGuiSteps::SlotGuiSamplesManager(BaseController& self,
                                                                                     std::uint32_t slot)
{
    return self.mCollab->mSlotActions[slot].mSamplesManager.get();
}

// A slot's GUI-visible state and its "GuiVisible" parameter.
void BaseController::SlotGuiSteps::SlotGuiShown(BaseController& self, std::uint32_t slot, bool shown)
{
    self.mGuiVisible[slot].exchange(shown);
    std::int32_t visibleId = -1;
    // A GUI closed while the object terminates leaves the parameter alone.
    if (self.GetReservedInternalParamId(ReservedParamNames::kGuiVisible, &visibleId, slot) &&
        visibleId != -1 && (shown || !self.IsTerminating()) &&
        self.FindParameter(static_cast<std::uint32_t>(visibleId)) != nullptr)
    {
        ParamValue value(shown ? 1.0f : 0.0f);
        self.SetParamValue(InternalOrigin, static_cast<std::uint32_t>(visibleId), value);
    }
}

bool BaseController::BuildGui(std::uint32_t slot, const std::string& instrumentName, bool check)
{
    return mCollab->mSlotGuis.BuildGui(slot, instrumentName, check);
}

const std::string& BaseController::GetGuiInstrumentName(std::uint32_t slot) const
{
    return mSlots.at(slot).mGuiInstrumentName;
}

std::optional<int> BaseController::GetSlotViewOffset(std::uint32_t slot) const
{
    return mCollab->mSlotGuis.GetSlotViewOffset(slot);
}

} // namespace Velkaro::WrapperLib
