/*
 * Ties a local preset browser to one discrete parameter, whose item index picks the target the
 * browser works on. Create refuses a missing or continuous parameter before it reads the
 * attributes, and OnParameterChanged converts the index to a target and refreshes the display.
 */
#include "jucevelkarolib/src/widgets/presetpickers/LocalPresetComboboxBrowserControlled.h"

#include <algorithm>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

using Velkaro::ThrowCException;

namespace Velkaro::JuceVelkaroLib
{

LocalPresetComboboxBrowserControlled::LocalPresetComboboxBrowserControlled(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId)
    : LocalPresetComboboxBrowser(name), IViewControlled(generator, paramId, this)
{
}

std::unique_ptr<DeclarativeUI::SmartComponent>
LocalPresetComboboxBrowserControlled::Create(const Node* node, const std::string& name,
                                             DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("Local Preset Combo Browser Controlled: no element for " + name, {kSource});
    const auto attributes = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // The first listed parameter id wins; the current parameter id serves when the list is empty.
    const std::uint32_t id = !attributes.paramIds.empty()
                                 ? attributes.paramIds.front()
                                 : static_cast<std::uint32_t>(attributes.currentParamId);
    auto browser = std::make_unique<LocalPresetComboboxBrowserControlled>(name, shared.mGenerator, id);
    const auto& binding = browser->GetBinding(0);
    // The binding belongs to the new browser, so the check comes after construction; a throw here
    // also destroys the browser.
    if (!binding.controller || !binding.controller->IsDiscrete())
        ThrowCException("Local Preset Combo Browser Controlled: parameter must be discrete.", {kSource});
    browser->ReadAttributes(*node, shared);
    if (const auto* offset = node->first_attribute("target-id-offset"))
        browser->mTargetIdOffset = std::atoi(xml_tools::ValueOf(*offset).c_str());
    return browser;
}

void LocalPresetComboboxBrowserControlled::OnParameterChanged(std::uint32_t)
{
    if (GetBindingCount() == 0 || !GetBinding(0).controller)
        return;
    // With an offset of 2, item 5 gives target 3, while item 1 would give -1 and is raised to 0.
    // The subtraction is done in 64 bits.
    const std::int64_t target = std::max<std::int64_t>(0, GetBinding(0).controller->GetItemIndex() -
                                                              static_cast<std::int64_t>(mTargetIdOffset));
    // The comparison must come before SetTargetIndex, which overwrites the old target.
    const bool changed = target != GetTargetIndex();
    SetTargetIndex(target);
    RefreshDisplay(changed);
}

} // namespace Velkaro::JuceVelkaroLib
