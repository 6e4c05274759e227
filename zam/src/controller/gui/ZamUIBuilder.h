#pragma once

#include "wrapperlib/src/GUI/JucedUIBuilder.h"

namespace Velkaro::Zam
{

// The product's GUI builder: the framework's builder for this instrument.
// The product's widgets and its sample memory (ZamElementNames) join the
// element table it builds from (RegisterZamComponentFactories); its own
// actions are asked of it here.
class ZamUIBuilder final : public WrapperLib::JucedUIBuilder
{
public:
    ZamUIBuilder(WrapperLib::BaseController& controller, WrapperLib::InstrumentParamDescProxy& descriptors,
                 WrapperLib::ParamMappingMgr& mapping,
                 JuceVelkaroLib::DeclarativeUI::SmartComponent* rootView, std::int32_t slot);
    ~ZamUIBuilder() override;

protected:
    // The framework's answer: the product's own actions are its parameter
    // actions, made by the controller (ZamController::CreateParamAction);
    // null for every other name, which ends the build with the name.
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::ISmartComponentListener>
    CreateCustomListener(const Node& node, const std::string& title) override;
};

} // namespace Velkaro::Zam
