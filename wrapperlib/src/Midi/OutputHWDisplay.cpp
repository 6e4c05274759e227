/*
 * Builds the two-line text for a controller's display and holds it until a hardware output takes
 * it. FormatParameterDisplay either asks the engine for the text through two tooltip parameters or
 * formats the value here and passes it to SendDisplayText, which marks it pending until
 * TakePendingText.
 */
#include "wrapperlib/src/Midi/OutputHWDisplay.h"

#include "wrapperlib/src/Params/ConvertUtf8ToUtf16.h"
#include "wrapperlib/src/Params/ParameterIds.h"
#include "wrapperlib/src/VST3/BaseController.h"

#include <cstdio>

namespace Velkaro::WrapperLib
{

void OutputHWDisplay::SendDisplayText(const std::string& text)
{
    // The same text twice needs no second send.
    if (text == mText && !mPending)
        return;
    // There is no queue: a newer text replaces one that was not yet taken.
    mText = text;
    mPending = true;
}

void OutputHWDisplay::FormatParameterDisplay(std::uint32_t paramId, float value)
{
    if (mOwner == nullptr)
        return;
    BaseController& owner = *mOwner;
    const std::uint32_t slot = ParameterIds::GetSlot(paramId);
    // The range test comes first, so IsSlotMapped is asked only about slots below kSlotCount.
    if (slot >= BaseController::kSlotCount || !owner.GetDescriptorProxy().IsSlotMapped(slot))
        return;
    const ParamDescriptor& descriptor = owner.GetDescriptorProxy().GetDescriptor(paramId);
    if (descriptor.mProcessorParamIndex >= 0)
    {
        std::uint32_t update = 0;
        std::uint32_t text = 0;
        const auto& proxy = owner.GetDescriptorProxy();
        if (proxy.FindFullParamIdByName(0, "TOOLTIP_UPDATE", update) &&
            proxy.FindFullParamIdByName(0, "TOOLTIP_TEXT", text))
        {
            // Set before the write, so the awaited id is already known if the answer comes during
            // SetParamValue.
            mAwaitedTextParamId = text;
            ParamValue index(static_cast<float>(descriptor.mProcessorParamIndex));
            owner.SetParamValue(InternalOrigin, update, index);
            return;
        }
    }
    std::string shown;
    if (!ParameterIds::IsInternal(paramId) && owner.IsMidiCCHelperUnassigned(paramId))
        shown = "Unassigned";
    else if (auto* visible = dynamic_cast<VstParam*>(owner.FindParameter(paramId)))
    {
        Steinberg::Vst::String128 text{};
        visible->toString(VstParam::ClampNormalized(value), text);
        shown = ConvertUtf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text)));
        const std::string unit =
            ConvertUtf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(visible->getInfo().units)));
        if (!unit.empty())
            shown += " " + unit;
    }
    else
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        shown = text;
    }
    // For a parameter named "Cutoff" shown as "440" with unit "Hz", this gives "Cutoff:\n440 Hz".
    SendDisplayText(descriptor.mDisplayName + ":\n" + shown);
}

std::string OutputHWDisplay::TakePendingText()
{
    // The text itself stays, so sending the same one again is still recognised as a repeat.
    mPending = false;
    return mText;
}

} // namespace Velkaro::WrapperLib
