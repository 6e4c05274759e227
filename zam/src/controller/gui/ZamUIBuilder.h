#pragma once

#include "wrapperlib/src/GUI/JucedUIBuilder.h"

namespace Velkaro::Zam
{

// The product's GUI builder: the framework's builder for this instrument.
// Elements the framework does not know are asked of the product here, after
// the framework's own custom elements.
class ZamUIBuilder final : public WrapperLib::JucedUIBuilder
{
public:
    using JucedUIBuilder::JucedUIBuilder;
    ~ZamUIBuilder() override;

protected:
    std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    CreateCustomComponent(const Node& node, const std::string& name) override;
};

} // namespace Velkaro::Zam
