#pragma once

#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class ComponentFactoryRegistry;
class SmartComponent;
struct SShared;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::Zam
{

// The product's own GUI elements: the top-level "zam_multi_sample_memory".
// Adds nothing a second time, so it may run for every builder.
void RegisterZamComponentFactories(JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry& registry);

// The product's widget factories, by element name (ZamElementNames); the
// product's builder asks them after the framework's own elements.
using ZamComponentFactory = std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent> (*)(
    const rapidxml::xml_node<char>* node, const std::string& name,
    JuceVelkaroLib::DeclarativeUI::SShared& shared);

// Null for a name that is not one of the product's widgets.
ZamComponentFactory FindZamComponentFactory(const std::string& elementName);

} // namespace Velkaro::Zam
