#pragma once

namespace Velkaro::JuceVelkaroLib
{

// Gives the save dialog the browser's widgets for its fields: a
// BrowserCombobox as its pack or type selector, a filled column (simple or
// smart) as a characteristic list. Run once the views are linked in, with
// the other element factories.
void RegisterSavePopupFieldWidgets();

} // namespace Velkaro::JuceVelkaroLib
