/*
 * Shows the first parameter bound to the toolbar's target and collects display names typed for it,
 * keyed by parameter id. Both the refresh and the Return key go through TargetParam, so a target
 * without a binding shows empty fields and accepts no name.
 */
#include "jucevelkarolib/src/actions/SmartComponentParamEditor.h"

#include "basictools/Log.h"
#include "jucevelkarolib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelkarolib/src/widgets/ComponentAttributeEditor.h"

namespace Velkaro::JuceVelkaroLib
{

SmartComponentParamEditor::SmartComponentParamEditor(const std::string& name) : DebugToolbarComponent(name)
{
    AddItem("param");
    ComponentAttributeEditor& display = AddItem("display_name");
    display.GetField().setSize(150, display.GetField().getHeight());
    display.setSize(215, 30);
    // The total width is the right edge of the last item, so this must follow its resize.
    setSize(display.getRight(), 30);
    OnTargetChanged();
}

// Only binding 0 is looked at, and id is left untouched when the answer is false.
bool SmartComponentParamEditor::TargetParam(std::uint32_t& id) const
{
    const auto* controlled = dynamic_cast<const DeclarativeUI::IViewControlled*>(GetTarget());
    if (controlled == nullptr || controlled->GetBindingCount() == 0)
        return false;
    id = controlled->GetParamIdFromIdx(0);
    return true;
}

void SmartComponentParamEditor::OnTargetChanged()
{
    std::uint32_t id = 0;
    if (!TargetParam(id))
    {
        SetItemText("param", "");
        SetItemText("display_name", "");
        return;
    }
    SetItemText("param", std::to_string(id));
    const auto pending = mPending.find(id);
    SetItemText("display_name", pending != mPending.end() ? pending->second : std::string());
}

void SmartComponentParamEditor::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    std::uint32_t id = 0;
    ComponentAttributeEditor* display = FindItem("display_name");
    if (display == nullptr || &editor != &display->GetField() || !TargetParam(id))
        return;
    // A second Return for the same parameter replaces the earlier name, and an empty text is
    // stored as an entry too.
    mPending[id] = editor.getText().toStdString();
}

bool SmartComponentParamEditor::SaveDisplayNames()
{
    if (!mPending.empty())
        CSingleton<CLog>::GetInstance()->Log("gui", CLog::Warning, "[ParamEditor] no contents file to write ",
                                             std::to_string(mPending.size()), " display name(s) into");
    return false;
}

} // namespace Velkaro::JuceVelkaroLib
