/*
 * Fills the component registry with the keyboard widgets, pairing six element names with the
 * static Create function that builds each one.
 */
#include "jucevelkarolib/src/widgets/keyboard/KeyboardFactories.h"

#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/widgets/keyboard/EightPositionsKeyboard.h"
#include "jucevelkarolib/src/widgets/keyboard/Keyboard.h"
#include "jucevelkarolib/src/widgets/keyboard/KeyboardSelector.h"
#include "jucevelkarolib/src/widgets/keyboard/PianoRoll.h"
#include "jucevelkarolib/src/widgets/keyboard/RangeSelector.h"
#include "jucevelkarolib/src/widgets/keyboard/SoftKeyboard.h"

namespace Velkaro::JuceVelkaroLib
{

void RegisterKeyboardComponentFactories(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The strings are lookup keys, so a changed spelling cuts off the layouts using it;
    // keyboardselector and pianoroll are also registered by
    // RegisterKeyboardScopeListComponentFactories, with the same Create functions.
    registry.Add("soft-keyboard", &SoftKeyboard::Create);
    registry.Add("keyboard", &Keyboard::Create);
    registry.Add("eight-positions-keyboard", &EightPositionsKeyboard::Create);
    registry.Add("keyboardselector", &KeyboardSelector::Create);
    registry.Add("pianoroll", &PianoRoll::Create);
    registry.Add("rangeselector", &RangeSelector::Create);
}

} // namespace Velkaro::JuceVelkaroLib
