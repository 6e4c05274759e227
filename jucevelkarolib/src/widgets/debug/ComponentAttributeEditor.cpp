/*
 * Builds one named field of the debug tools: a label 65 wide and 30 high, and a text field of 50
 * by 20 that starts at the label's right edge.
 */
#include "jucevelkarolib/src/widgets/debug/ComponentAttributeEditor.h"

#include "basictools/Log.h"
#include "jucevelkarolib/src/appearance/VColour.h"

namespace Velkaro::JuceVelkaroLib
{

ComponentAttributeEditor::ComponentAttributeEditor(const std::string& name)
    : SmartComponent(name), mLabel(name + "_label")
{
    mLabel.setBounds(0, 0, 65, 30);
    mLabel.SetText(name);
    mLabel.SetTextColour(CSingleton<VColour>::GetInstance()->GetColour(ColourKeys::kPopupMenuText));
    addAndMakeVisible(mLabel);
    mField.setBounds(65, 5, 50, 20);
    addAndMakeVisible(mField);
}

} // namespace Velkaro::JuceVelkaroLib
