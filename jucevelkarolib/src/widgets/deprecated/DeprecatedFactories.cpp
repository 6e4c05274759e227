/*
 * Maps the element names of older widgets to their Create functions in the registry it is given,
 * so that each widget can be built by name.
 */
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedFactories.h"

#include <string>

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/deprecated/BrowsableVelocityEditor.h"
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedParamEQ.h"
#include "jucevelkarolib/src/widgets/deprecated/DeprecatedVelocityCurveEditor.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterDeprecatedComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    registry.Add("browsablevelocityeditor", &BrowsableVelocityEditor::Create);
    // The legacy prefix goes in front of the plain name, so this entry and the next differ from
    // the unprefixed one above.
    registry.Add(std::string(DeclarativeUI::UIBuilder::kLegacyElementPrefix) + "param-eq",
                 &DeprecatedParamEQ::Create);
    registry.Add(std::string(DeclarativeUI::UIBuilder::kLegacyElementPrefix) + "velocitycurveeditor",
                 &DeprecatedVelocityCurveEditor::Create);
}

} // namespace Velkaro::JuceVelkaroLib
