/*
 * Answers the display's requests by passing them on to the BaseController it refers to, keeping no
 * copy of what it returns. Two methods do more than forward: SetInternalParamValue fixes the
 * origin of the change, and GetTextToSpeech finds its way through the preset manager.
 */
#include "wrapperlib/src/vst3/collaborators/HardwareDisplayLink.h"

#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"

namespace Velkaro::WrapperLib
{

const InstrumentParamDescProxy& HardwareDisplayLink::GetDescriptorProxy() const
{
    return mOwner.GetDescriptorProxy();
}

bool HardwareDisplayLink::GetReservedInternalParamId(std::uint32_t index, std::int32_t* out,
                                                     std::uint32_t slot) const
{
    return mOwner.GetReservedInternalParamId(index, out, slot);
}

void HardwareDisplayLink::SetInternalParamValue(std::uint32_t paramId, ParamValue& value)
{
    // The display cannot choose the origin, so each value it sets through here arrives as
    // InternalOrigin.
    mOwner.SetParamValue(InternalOrigin, paramId, value);
}

bool HardwareDisplayLink::IsMidiCCHelperUnassigned(std::uint32_t helperId) const
{
    return mOwner.IsMidiCCHelperUnassigned(helperId);
}

BaseParameter* HardwareDisplayLink::FindParameter(std::uint32_t paramId)
{
    return mOwner.FindParameter(paramId);
}

void HardwareDisplayLink::GetParamData(std::uint32_t paramId, std::uint32_t* size, const void** data)
{
    mOwner.GetParamData(paramId, size, data);
}

JuceVelkaroLib::DeclarativeUI::UIBuilder* HardwareDisplayLink::GetUIBuilder(std::uint32_t slot) const
{
    return mOwner.GetUIBuilder(slot);
}

JuceVelkaroLib::ITextToSpeechManager* HardwareDisplayLink::GetTextToSpeech() const
{
    PresetManager* presets = mOwner.GetPresetManager();
    // Both steps may be absent, and the browser controller is handed out by reference, so its
    // presence is tested before it is asked for; callers have to expect null.
    if (presets == nullptr || !presets->HasPresetBrowserController())
        return nullptr;
    return &presets->GetPresetBrowserController().GetTextToSpeechManager();
}

} // namespace Velkaro::WrapperLib
