/*
 * Shows the parameter behind the selected component and collects new display names. Refresh
 * follows the target to its first bound parameter; Return or loss of focus stores the typed name
 * in a map keyed by parameter name, so names for several parameters can wait while the selection
 * moves on. SaveDisplayNames, called for the toolbar's Save button, merges the map into the user's
 * XML file. The controllers themselves are only read here.
 */
#include "jucevelkarolib/src/widgets/debug/SmartComponentParamEditor.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <sstream>

#include <sys/stat.h>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "basictools/UserDataRoot.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiFileUserCopy.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/widgets/debug/ComponentAttributeEditor.h"

namespace Velkaro::JuceVelkaroLib
{
namespace
{

constexpr const char* kParamEditorLog = "gui";

// Walks E's children: a "block" passes its name on as a prefix, a "param"
// whose prefixed name waits gets that display name.
void ApplyPendingDisplayNames(xml_tools::Document* document, xml_tools::Node* element,
                              const std::string& prefix, const std::map<std::string, std::string>& pending)
{
    // Block names are joined with "_": a param "attack" in block "env" in block "osc1" is looked
    // up as "osc1_env_attack". An element without a name is skipped with all its content.
    for (xml_tools::Node* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const xml_tools::Attribute* name = child->first_attribute("name");
        if (name == nullptr)
            continue;
        const std::string fullName =
            prefix.empty() ? std::string(name->value()) : prefix + "_" + name->value();
        if (std::strcmp(child->name(), "block") == 0)
        {
            ApplyPendingDisplayNames(document, child, fullName, pending);
            continue;
        }
        if (std::strcmp(child->name(), "param") != 0)
            continue;
        const auto found = pending.find(fullName);
        if (found == pending.end())
            continue;
        // rapidxml stores a pointer, not a copy, so the text is placed in the document's own pool.
        // Replacing the value of an existing attribute avoids a second one of that name.
        if (xml_tools::Attribute* display = child->first_attribute("display_name"))
            display->value(document->allocate_string(found->second.c_str()));
        else
            xml_tools::AppendAttribute(document, child, "display_name", found->second);
    }
}

} // namespace

SmartComponentParamEditor::SmartComponentParamEditor(const std::string& name) : DebugToolbarComponent(name)
{
    ComponentAttributeEditor& param = AddItem("param");
    param.GetField().setSize(150, param.GetField().getHeight());
    param.setSize(215, 30);
    ComponentAttributeEditor& value = AddItem("val");
    value.setSize(115, 30);
    ComponentAttributeEditor& display = AddItem("display_name");
    display.GetField().setSize(315, display.GetField().getHeight());
    display.setSize(365, 30);
    // Only the display name is typed into; the other two are read-outs.
    param.GetField().removeListener(this);
    // RecordDisplayName does not know which field a text came from; if still listened to, this box
    // would store its number as a display name.
    value.GetField().removeListener(this);
    int x = 0;
    for (const auto& item : GetItems())
    {
        item->setBounds(x, 0, std::max(115, item->getWidth()), 30);
        x += item->getWidth();
    }
    setSize(x, 30);
    Refresh();
}

SmartComponentParamEditor::~SmartComponentParamEditor() = default;

void SmartComponentParamEditor::Refresh()
{
    // No target, a component of another kind and one without bindings all end in the branch that
    // clears the fields. Only the first binding, index 0, is shown.
    auto* controlled = dynamic_cast<DeclarativeUI::IViewControlled*>(GetTarget());
    DeclarativeUI::IParameterController* controller = nullptr;
    if (controlled != nullptr && controlled->GetBindingCount() > 0)
        controller = controlled->GetParameterController(controlled->GetParamIdFromIdx(0));
    if (controller == nullptr)
    {
        // A name typed now has no parameter to belong to.
        mCurrentParamName.clear();
        SetItemText("param", "");
        SetItemText("val", "");
        SetItemText("display_name", "");
        return;
    }
    mCurrentParamName = controller->GetParamName();
    // An unsaved name goes before the controller's own, so a parameter selected again shows what
    // was typed.
    const auto pending = mPendingDisplayNames.find(mCurrentParamName);
    const std::string displayName =
        pending != mPendingDisplayNames.end() ? pending->second : controller->GetDisplayName();
    std::ostringstream value;
    value << std::fixed << std::setprecision(4) << controller->GetValue();
    SetItemText("param", mCurrentParamName);
    SetItemText("val", value.str());
    SetItemText("display_name", displayName);
}

void SmartComponentParamEditor::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    RecordDisplayName(editor.getText().toStdString());
}

void SmartComponentParamEditor::textEditorFocusLost(juce::TextEditor& editor)
{
    RecordDisplayName(editor.getText().toStdString());
}

void SmartComponentParamEditor::RecordDisplayName(const std::string& text)
{
    if (GetTarget() == nullptr || mCurrentParamName.empty())
        return;
    // A later entry for the same parameter replaces the earlier one; an empty text is stored as
    // well.
    mPendingDisplayNames[mCurrentParamName] = text;
}

bool SmartComponentParamEditor::SaveDisplayNames()
{
    // The installed bundle is never written: the names go into the user's
    // copy of the contents file, which the plug-in reads in its place. An
    // existing copy is edited further; the first save starts from the
    // shipped file.
    const std::string shipped = CSingleton<Resources>::GetInstance()->GetResourcesFolder() + "/Tavorin.xml";
    const std::string copy = GetUserCopyOfResource("Tavorin.xml");
    // Given an error_code, these filesystem checks report failure there instead of throwing, and a
    // failed check counts as no file.
    std::error_code error;
    if (!std::filesystem::exists(shipped, error) || copy.empty())
        return false;
    const std::string path = std::filesystem::is_regular_file(copy, error) ? copy : shipped;
    auto document = std::make_unique<xml_tools::Document>();
    std::string text;
    xml_tools::Node* root = nullptr;
    try
    {
        // rapidxml nodes point into the text they were parsed from, so text and document must both
        // live until SaveFile returns.
        root = xml_tools::LoadRootNode(path, document, text, true);
    }
    catch (const std::exception& exception)
    {
        GetLogger().Log(kParamEditorLog, CLog::Error, "[ParamEditor] cannot read \"", path,
                        "\": ", exception.what());
        return false;
    }
    if (root == nullptr)
    {
        GetLogger().Log(kParamEditorLog, CLog::Error, "[ParamEditor] no rootnode in \"", path, "\"");
        return false;
    }
    // Either section may be absent. The walk starts with an empty prefix, so the section's name is
    // not part of a parameter's name.
    for (const char* section : {"vst", "internal"})
        if (xml_tools::Node* element = root->first_node(section))
            ApplyPendingDisplayNames(document.get(), element, std::string(), mPendingDisplayNames);
    // On the first save the folder may not exist yet. A failure here, as at the other early
    // returns, keeps the waiting names for another try.
    if (!DeclarativeUI::CreatePrivateFolders(std::filesystem::path(copy).parent_path().string()))
    {
        GetLogger().Log(kParamEditorLog, CLog::Error, "[ParamEditor] cannot create the folder of \"", copy,
                        "\": ", std::strerror(errno));
        return false;
    }
    if (!xml_tools::SaveFile(copy, document))
        return false;
    mPendingDisplayNames.clear();
    return true;
}

} // namespace Velkaro::JuceVelkaroLib
