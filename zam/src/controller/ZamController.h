#pragma once

#include "wrapperlib/src/vst3/BaseController.h"

namespace Velkaro::Zam
{

// The product's plug-in object: the framework's plug-in object for this
// instrument. The factory creates it.
class ZamController final : public WrapperLib::BaseController
{
public:
    // The factory's create function: a new object holding one reference, or
    // null (with a log line) when construction throws.
    static Steinberg::FUnknown* create();

    ZamController();
    ~ZamController() override;

    // "sample_slot_reseter"; null for every other name.
    std::unique_ptr<WrapperLib::IParamAction>
    CreateParamAction(std::uint32_t slot, const rapidxml::xml_node<char>& node,
                      JuceVelkaroLib::DeclarativeUI::SShared& shared,
                      const WrapperLib::ParamNameToId& nameToId) override;
    // The product's builder for a slot's GUI.
    void CreateUIBuilder(std::uint32_t slot, const std::string& instrumentName,
                         JuceVelkaroLib::DeclarativeUI::SmartComponent* hostComponent) override;

protected:
    // The library's and the framework's elements, then the product's own.
    void RegisterGuiElements(JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& registry) override;
};

} // namespace Velkaro::Zam
