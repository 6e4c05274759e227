/*
 * Ties each element name of the information views to the static Create function that builds its
 * component. Only function addresses are handed over, so registering creates no component.
 */
#include "jucevelkarolib/src/widgets/info/InformationViewFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/info/AboutPanel.h"
#include "jucevelkarolib/src/widgets/info/LiveClock.h"
#include "jucevelkarolib/src/widgets/info/ParamLabel.h"
#include "jucevelkarolib/src/widgets/info/ParamTextDisplay.h"
#include "jucevelkarolib/src/widgets/info/Ribbon.h"
#include "jucevelkarolib/src/widgets/info/Spinner.h"
#include "jucevelkarolib/src/widgets/info/StatusBar.h"
#include "jucevelkarolib/src/widgets/info/UndoSystemDisplay.h"
#include "jucevelkarolib/src/widgets/info/UndoSystemDisplayList.h"

namespace Velkaro::JuceVelkaroLib
{

// A new element needs a line here as well as its own Create function, which must take the node,
// the name and the shared state like those of the other widgets.
void RegisterInformationViewComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The strings are the names used for the elements in GUI descriptions, so changing one breaks
    // the descriptions that use it.
    registry.Add("paramtext", &ParamTextDisplay::Create);
    registry.Add("statusbar", &StatusBar::Create);
    registry.Add("progressbar", &ProgressBar::Create);
    registry.Add("circularstatusbar", &CircularStatusBar::Create);
    registry.Add("ribbon", &Ribbon::Create);
    registry.Add("resizablecornercomponent", &ResizableCornerComponent::Create);
    registry.Add("undosystemdisplay", &UndoSystemDisplay::Create);
    registry.Add("undosystemdisplaylist", &UndoSystemDisplayList::Create);
    registry.Add("liveclock", &LiveClock::Create);
    // This class lives in the nested DeclarativeUI namespace, hence the qualifier.
    registry.Add("aboutpanel", &DeclarativeUI::AboutPanel::Create);
    registry.Add("spinner", &Spinner::Create);
    registry.Add("param-label", &ParamLabel::Create);
}

} // namespace Velkaro::JuceVelkaroLib
