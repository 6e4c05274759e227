/*
 * Registers the preset picker elements: the local preset browsers through their own registration
 * function, and "msegpresetbrowser" with MsegPresetBrowser::Create as the function that builds it.
 */
#include "jucevelkarolib/src/widgets/presetpickers/PresetPickerFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/presetpickers/LocalPresetComboboxBrowser.h"
#include "jucevelkarolib/src/widgets/presetpickers/MsegPresetBrowser.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterPresetPickerComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    RegisterLocalPresetBrowserComponentFactories(registry);
    registry.Add("msegpresetbrowser", &MsegPresetBrowser::Create);
}

} // namespace Velkaro::JuceVelkaroLib
