/*
 * Implements the display's owner interface on top of a BaseController, so that code written
 * against IHardwareDisplayOwner needs no knowledge of the plug-in object's class.
 */
#pragma once

#include "wrapperlib/src/midi/OutputHWDisplay.h"

namespace Velkaro::WrapperLib
{

// A declaration is enough here, since the class holds only a reference and the calls on it are in
// the source file.
class BaseController;

// What the controller keyboard's display reaches of the plug-in object.
class HardwareDisplayLink final : public IHardwareDisplayOwner
{
public:
    explicit HardwareDisplayLink(BaseController& owner) : mOwner(owner) {}
    HardwareDisplayLink(const HardwareDisplayLink&) = delete;
    HardwareDisplayLink& operator=(const HardwareDisplayLink&) = delete;

    const InstrumentParamDescProxy& GetDescriptorProxy() const override;
    bool GetReservedInternalParamId(std::uint32_t index, std::int32_t* out,
                                    std::uint32_t slot) const override;
    void SetInternalParamValue(std::uint32_t paramId, ParamValue& value) override;
    bool IsMidiCCHelperUnassigned(std::uint32_t helperId) const override;
    BaseParameter* FindParameter(std::uint32_t paramId) override;
    void GetParamData(std::uint32_t paramId, std::uint32_t* size, const void** data) override;
    JuceVelkaroLib::DeclarativeUI::UIBuilder* GetUIBuilder(std::uint32_t slot) const override;
    JuceVelkaroLib::ITextToSpeechManager* GetTextToSpeech() const override;

private:
    // Not owned: the controller has to outlive this link.
    BaseController& mOwner;
};

} // namespace Velkaro::WrapperLib
