#pragma once

#include "wrapperlib/src/GUI/JucedUIBuilder.h"

namespace Velkaro::Zam
{

// The product's GUI builder: the framework's builder for this instrument.
// Elements the GUI library and the framework do not know are asked of the
// product here: its widgets (ZamElementNames, ZamComponentFactories), its
// shared components and its actions. The top-level sample memory
// (RegisterZamComponentFactories) joins the element table it builds from.
class ZamUIBuilder final : public WrapperLib::JucedUIBuilder
{
public:
    ZamUIBuilder(WrapperLib::BaseController& controller, WrapperLib::InstrumentParamDescProxy& descriptors,
                 WrapperLib::ParamMappingMgr& mapping,
                 JuceVelkaroLib::DeclarativeUI::SmartComponent* rootView, std::int32_t slot);
    ~ZamUIBuilder() override;

protected:
    // "zam_multi_sample_memory" among the shared components makes the zones'
    // sample memory as the top-level element does; any other name is false,
    // which ends the build with the name.
    bool BuildCustomNode(const Node& element) override;
    // The framework's elements first, then the product's widgets; null for a
    // name neither knows.
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    CreateCustomComponent(const Node& node, const std::string& name) override;
    // The framework's answer: the product's own actions are its parameter
    // actions, made by the controller (ZamController::CreateParamAction);
    // null for every other name, which ends the build with the name.
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::ISmartComponentListener>
    CreateCustomListener(const Node& node, const std::string& title) override;
};

} // namespace Velkaro::Zam
