/*
 * Binds the element's "param" to the zone's level parameter, then leaves building the meter to the
 * library.
 */
#include "zam/src/controller/gui/ZamVuMeter.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/widgets/signals/VuMeter.h"
#include "zam/src/controller/gui/ZamZoneBinding.h"

namespace Velkaro::Zam
{

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamVuMeter::Create(const rapidxml::xml_node<char>* node, const std::string& name,
                   JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for vu meter " + name, {kSource});
    const ZamZoneBinding binding(*node, name, shared, {{kLevelParam, ""}});
    // With a zone, this node belongs to the binding and lasts only until the function returns.
    return JuceVelkaroLib::VuMeter::Create(&binding.GetNode(), name, shared);
}

} // namespace Velkaro::Zam
