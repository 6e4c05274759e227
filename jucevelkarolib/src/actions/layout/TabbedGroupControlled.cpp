#include "jucevelkarolib/src/actions/layout/TabbedGroupControlled.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

using Velkaro::ThrowCException;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;

namespace Velkaro::JuceVelkaroLib
{

TabbedGroupControlled::TabbedGroupControlled(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             std::uint32_t paramId)
    : TabbedGroup(name), IViewControlled(generator, std::vector<std::uint32_t>{paramId}, nullptr),
      mParamId(paramId)
{
    using DeclarativeUI::e_void_int;
    using DeclarativeUI::e_void_void;
    RegisterSlot<void(int)>("ActivateParameter", e_void_int,
                            [this](int item)
                            { Guarded("ActivateParameter", [this, item] { ActivateParameter(item); }); });
    int count = 0;
    Guarded("TabbedGroupControlled", [this, &count] { count = Controller().GetItemCount(); });
    for (int i = 0; i < count; ++i)
        RegisterSlot<void()>("ActivateParameterIdx_" + std::to_string(i), e_void_void,
                             [this, i]
                             { Guarded("ActivateParameterIdx", [this, i] { ActivateParameter(i); }); });
    RegisterSlot<void()>("ResetParameter", e_void_void,
                         [this]
                         {
                             Guarded("ResetParameter",
                                     [this]
                                     {
                                         WriteValue(Controller().GetDefaultValue());
                                         SelectTabDirectly(Controller().GetItemIndex(), false);
                                     });
                         });
    RegisterSlot<void()>(
        "RefreshParameter", e_void_void,
        [this]
        { Guarded("RefreshParameter", [this] { SelectTabDirectly(Controller().GetItemIndex(), false); }); });
}

TabbedGroupControlled::~TabbedGroupControlled()
{
    ReleaseSlotConnections();
}

std::uint32_t TabbedGroupControlled::ReadDefaultParameter(const Node* node, const std::string& name,
                                                          DeclarativeUI::SShared& context)
{
    const Node* initial = node != nullptr ? node->first_node("default") : nullptr;
    if (initial == nullptr || initial->first_attribute("param") == nullptr)
        ThrowCException("Tabbed group " + name + " needs a default child with a param attribute", {kSource});
    const auto attributes =
        DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*initial, name, context);
    if (!attributes.paramIds.empty())
        return attributes.paramIds.front();
    if (attributes.currentParamId < 0)
        ThrowCException("Tabbed group " + name + " names no parameter", {kSource});
    return static_cast<std::uint32_t>(attributes.currentParamId);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
TabbedGroupControlled::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& context)
{
    const std::uint32_t paramId = ReadDefaultParameter(node, name, context);
    auto group = std::make_unique<TabbedGroupControlled>(name, context.mGenerator, paramId);
    group->ReadAttributes(*node, name, context);
    return group;
}

void TabbedGroupControlled::ReadAttributes(const Node& node, const std::string& name,
                                           DeclarativeUI::SShared& context)
{
    TabbedGroup::ReadAttributes(node, name, context);
    if (const auto* attribute = node.first_attribute("no-change-after-init"))
        mNoChangeAfterInit = xml_tools::GetBool(attribute, name);
}

DeclarativeUI::IParameterController& TabbedGroupControlled::Controller()
{
    return *GetParameterController(mParamId); // throws when the binding has no controller
}

int TabbedGroupControlled::GetParameterItemIndex()
{
    DeclarativeUI::IParameterController& controller = Controller();
    const int count = controller.GetItemCount();
    if (count < 1)
        return 0;
    const float product = controller.GetValue() * static_cast<float>(count);
    // Out of range (or NaN) reads as the lowest integer, then as item 0.
    const int index = std::isfinite(product) && product < 2147483648.0f && product >= -2147483648.0f
                          ? static_cast<int>(product)
                          : std::numeric_limits<int>::min();
    return std::clamp(index, 0, count - 1);
}

void TabbedGroupControlled::WriteValue(float value)
{
    // Host parameters are normalised: anything else would be an invalid write.
    const float normalised = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    DeclarativeUI::IParameterController& controller = Controller();
    controller.BeginEdit();
    try
    {
        SetParamValue(mParamId, true, normalised);
    }
    catch (...)
    {
        controller.EndEdit(); // a gesture begun is always ended
        throw;
    }
    controller.EndEdit();
}

void TabbedGroupControlled::WriteItem(int item)
{
    const int count = Controller().GetItemCount();
    WriteValue(count - 1 == 0 ? 0.0f : static_cast<float>(item) / static_cast<float>(count - 1));
}

void TabbedGroupControlled::ActivateParameter(int item)
{
    WriteItem(item);
    SelectTabDirectly(item, false);
}

void TabbedGroupControlled::SyncWithParameter()
{
    if (IsLocked())
        return;
    SelectTabDirectly(GetParameterItemIndex(), false);
}

void TabbedGroupControlled::SelectTab(int, bool)
{
    if (!IsLocked())
        SyncWithParameter();
}

void TabbedGroupControlled::OnParameterChanged(std::uint32_t)
{
    Guarded("OnParameterChanged", [this] { SyncWithParameter(); });
}

void TabbedGroupControlled::OnParamIdChanged(std::size_t index, std::uint32_t newId)
{
    IViewControlled::OnParamIdChanged(index, newId);
    if (index == 0)
        mParamId = newId;
}

void TabbedGroupControlled::OnButtonClicked(SmartComponent* component)
{
    TabbedGroup::OnButtonClicked(component);
    auto* button = dynamic_cast<Button*>(component);
    if (button == nullptr)
        return;
    const auto& connections = GetConnections();
    if (connections.size() == 1)
    {
        if (connections.front().mButton != nullptr)
            WriteValue(connections.front().mButton->GetToggleState() ? 1.0f : 0.0f);
        return;
    }
    for (std::size_t i = 0; i < connections.size(); ++i)
        if (connections[i].mButton == button)
        {
            const int item =
                GetAllOffIndex() != -1 && !button->GetToggleState() ? GetAllOffIndex() : static_cast<int>(i);
            WriteItem(item);
            return; // the write reselects the page; connections may have changed
        }
}

void TabbedGroupControlled::CheckConsistency()
{
    const std::size_t connections = GetConnections().size();
    const std::size_t items = Controller().GetItemNames().size();
    if (connections == 1)
    {
        if (items != 2)
            ThrowCException("Parameter used for tabbed group '" + GetName() +
                                "' with 2 elements should have 2 items instead of " + std::to_string(items),
                            {kSource});
        return;
    }
    if (connections != items)
        ThrowCException("There is not as many parameter id as buttons in the tabbed group '" + GetName() +
                            "'. comp: " + std::to_string(connections) + " param: " + std::to_string(items),
                        {kSource});
}

void TabbedGroupControlled::InitAfterAllGUILoaded(juce::Component*)
{
    Guarded("InitAfterAllGUILoaded", [this] { EmitSwitchVisible(GetParameterItemIndex()); });
    mAllGUILoaded = true;
}

} // namespace Velkaro::JuceVelkaroLib
