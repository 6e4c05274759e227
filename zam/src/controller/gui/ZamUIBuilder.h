#pragma once

#include "wrapperlib/src/GUI/JucedUIBuilder.h"

namespace Velkaro::Zam
{

// The product's GUI builder: the framework's builder for this instrument.
// Elements the framework does not know are asked of the product here, after
// the framework's own custom elements; the product's own elements
// (RegisterZamComponentFactories) join the element table it builds from.
class ZamUIBuilder final : public WrapperLib::JucedUIBuilder
{
public:
    ZamUIBuilder(WrapperLib::BaseController& controller, WrapperLib::InstrumentParamDescProxy& descriptors,
                 WrapperLib::ParamMappingMgr& mapping,
                 JuceVelkaroLib::DeclarativeUI::SmartComponent* rootView, std::int32_t slot);
    ~ZamUIBuilder() override;

protected:
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    CreateCustomComponent(const Node& node, const std::string& name) override;
};

} // namespace Velkaro::Zam
