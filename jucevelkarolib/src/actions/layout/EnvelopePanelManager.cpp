/*
 * Builds three switchers from XML elements and lets bound parameters drive which GUI components
 * are visible. Each Create reads the bound ids, checks how many there are, finds the named
 * components below the root view and returns the finished action; a wrong description throws at
 * that stage. Later a parameter change enters through OnParameterChanged, which runs Apply under
 * the GUI callback guard. Apply turns the id into its position among the bindings, and that
 * position alone gives the parameter its role, so the order of ids in the description matters.
 * InitAfterAllGUILoaded feeds the current parameters through the same path, so the first display
 * follows the same rules as later changes.
 */
#include "jucevelkarolib/src/actions/layout/EnvelopePanelManager.h"

#include <cctype>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::IParameterController;
using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;

namespace
{

using Node = rapidxml::xml_node<char>;

// The decimal integer the text begins with; 0 when it begins with none.
int EnvLeadingCount(const Node& node, const char* attribute)
{
    const auto* found = node.first_attribute(attribute);
    if (found == nullptr)
        return 0;
    const std::string text = xml_tools::ValueOf(*found);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Text without digits, a negative number or one above 4096 all count as 0. "3 envelopes" gives
    // 3, and a number too large for long is clamped by strtol, so it fails the upper bound too.
    // The bound also means the cast to int loses nothing.
    if (end == text.c_str() || value < 0 || value > 4096)
        return 0;
    return static_cast<int>(value);
}

// A list of ids wins over the single current id, which is used only when the list is empty and the
// id is not negative. With neither, the result is empty and the callers' count check throws, since
// each of them expects at least one id.
std::vector<std::uint32_t> EnvBoundIds(const Node& node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const auto attributes = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(node, name, shared);
    if (!attributes.paramIds.empty())
        return attributes.paramIds;
    if (attributes.currentParamId >= 0)
        return {static_cast<std::uint32_t>(attributes.currentParamId)};
    return {};
}

// Position of the id among the bindings, -1 when it is not bound. The
// binding's own look-up logs a miss, and a miss is ordinary here.
int EnvPositionOf(const IViewControlled& view, std::uint32_t paramId)
{
    // The first match wins, so an id bound twice plays the role of its lower position only.
    for (std::size_t i = 0; i < view.GetBindingCount(); ++i)
        if (view.GetBinding(i).paramId == paramId)
            return static_cast<int>(i);
    return -1;
}

// Accepts the -1 of EnvPositionOf and positions past the end, answering null for both. The sign is
// tested before the cast, because a negative int would turn into a huge size_t. The pointer is
// borrowed from the binding, which keeps ownership.
IParameterController* EnvControllerAt(const IViewControlled& view, int position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= view.GetBindingCount())
        return nullptr;
    return view.GetBinding(static_cast<std::size_t>(position)).controller.get();
}

// Without a controller the index is 0, so a selector reads as its first item.
int EnvDiscreteIndexAt(const IViewControlled& view, int position)
{
    IParameterController* controller = EnvControllerAt(view, position);
    return controller == nullptr ? 0 : controller->GetItemIndex();
}

// Without a controller the value is 0, which the callers read as off.
float EnvValueAt(const IViewControlled& view, int position)
{
    IParameterController* controller = EnvControllerAt(view, position);
    return controller == nullptr ? 0.0f : controller->GetValue();
}

void EnvSetShown(SmartComponent* component, bool visible)
{
    if (component == nullptr)
        return;
    if (visible)
        component->Show("");
    else
        component->Hide("");
}

// The component a child names through attribute, searched below the GUI's
// root. A child without the attribute is a fault of the description.
SmartComponent* EnvNamedComponent(const Node& child, const char* attribute, bool resolve,
                                  DeclarativeUI::SShared& shared, const std::string& owner,
                                  const std::string& missingPrefix)
{
    const auto* found = child.first_attribute(attribute);
    if (found == nullptr)
        ThrowCException(owner + " " + xml_tools::NameOf(child) + " without its \"" + attribute +
                            "\" attribute.",
                        {"Create"});
    // Only the tabbed group asks for text constants to be resolved; the two panel managers use the
    // name exactly as written.
    std::string name = xml_tools::ValueOf(*found);
    if (resolve)
        name = UIBuilderUtils::ResolveConstants(name, shared.mTextConstants);
    // A missing root view ends in the same exception as an unknown name, so callers never receive
    // null.
    SmartComponent* component =
        shared.mRootView == nullptr ? nullptr : shared.mRootView->FindChild(name, true, 0);
    if (component == nullptr)
        ThrowCException(missingPrefix + " Component " + name + " does not exist.", {"Create"});
    return component;
}

} // namespace

// ---------------------------------------------------------------- EnvelopePanelManager

EnvelopePanelManager::EnvelopePanelManager(const std::string& name,
                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                           const std::vector<std::uint32_t>& paramIds, int envelopeCount)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name),
      mEnvelopeCount(envelopeCount)
{
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
EnvelopePanelManager::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for envelopepanelmanager " + name, {kSource});
    const std::vector<std::uint32_t> ids = EnvBoundIds(*node, name, shared);
    const int count = EnvLeadingCount(*node, "nb-env");
    auto action = std::make_unique<EnvelopePanelManager>(name, shared.mGenerator, ids, count);
    // One selector plus one mode parameter per envelope: nb-env="3" needs four ids, the selector
    // at position 0 and the modes at 1 to 3. A missing or unreadable nb-env counts as 0 and so
    // accepts the selector alone.
    if (ids.size() != static_cast<std::size_t>(count) + 1)
        ThrowCException("[Envelope Panel Manager] Wrong number of parameters, expected : " +
                            std::to_string(count + 1) + ", actual : " + std::to_string(ids.size()),
                        {kSource});
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (xml_tools::NameOf(*child) != "panel")
            continue;
        SmartComponent* panel = EnvNamedComponent(*child, "name", false, shared, "[Envelope Panel Manager]",
                                                  "[Env Panel Manager]");
        // Tested before adding, so the fourth panel throws. Fewer than three are accepted here,
        // but Apply then changes no panel.
        if (action->mPanels.size() >= kMaxPanels)
            ThrowCException("[Envelope Panel Manager] Trying to have more than 3 panels.", {kSource});
        action->AddPanel(panel);
    }
    return action;
}

void EnvelopePanelManager::OnParameterChanged(std::uint32_t paramId)
{
    // The lambda holds paramId by reference, so it is valid only while this call is running.
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", GetListenerName(), [&] { Apply(paramId); });
}

void EnvelopePanelManager::InitAfterAllGUILoaded(juce::Component*)
{
    // Replaying the selector is enough: its branch in Apply also reads the mode of the envelope it
    // selects.
    if (GetBindingCount() > 0)
        OnParameterChanged(GetBinding(0).paramId);
}

void EnvelopePanelManager::Apply(std::uint32_t paramId)
{
    const int position = EnvPositionOf(*this, paramId);
    if (position < 0)
        return;
    int choice = 0;
    if (position == 0)
    {
        const int selected = EnvDiscreteIndexAt(*this, 0);
        // A selector past the envelopes has no mode parameter to follow.
        if (selected > mEnvelopeCount || static_cast<std::size_t>(selected) >= GetBindingCount())
            return;
        // Selector index 2 makes envelope 1 current and takes the mode from binding 2. Index 0
        // gives envelope -1, and the choice is then the selector's own index, 0, which shows the
        // first panel. A negative index has already been turned away, as its cast to size_t
        // exceeds the binding count.
        mCurrentEnvelope = selected - 1;
        choice = EnvDiscreteIndexAt(*this, selected);
    }
    else
    {
        // Envelope e has its mode at position e + 1, and modes of envelopes not on display change
        // nothing. While the current envelope is -1 this sum is 0, so every mode change is ignored
        // until the selector moves.
        if (position > mEnvelopeCount || position != mCurrentEnvelope + 1)
            return;
        choice = EnvDiscreteIndexAt(*this, position);
    }
    // The switch needs the full set of panels. The current envelope has already been recorded
    // above, so only the display and mCurrentPanel stay as they were.
    if (mPanels.size() != kMaxPanels)
        return;
    // Every panel is set on each pass, not just the old and the new one, so the result does not
    // depend on what was visible before. A mode outside 0 to 2 matches no panel and hides all
    // three.
    for (std::size_t i = 0; i < kMaxPanels; ++i)
        EnvSetShown(mPanels[i], choice == static_cast<int>(i));
    mCurrentPanel = choice;
}

// ---------------------------------------------------------------- MsegPanelManager

MsegPanelManager::MsegPanelManager(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<std::uint32_t>& paramIds, int envelopeCount)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name),
      mEnvelopeCount(envelopeCount)
{
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
MsegPanelManager::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for msegpanelmanager " + name, {kSource});
    const std::vector<std::uint32_t> ids = EnvBoundIds(*node, name, shared);
    const int count = EnvLeadingCount(*node, "nb-envs");
    auto action = std::make_unique<MsegPanelManager>(name, shared.mGenerator, ids, count);
    // Same layout as for the envelope panels, selector first and then one parameter per envelope,
    // but the count comes from "nb-envs".
    if (ids.size() != static_cast<std::size_t>(count) + 1)
        ThrowCException("[Envelope Panel Manager] Wrong number of parameters, expected : " +
                            std::to_string(count + 1) + ", actual : " + std::to_string(ids.size()),
                        {kSource});
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string kind = xml_tools::NameOf(*child);
        if (kind != "panel" && kind != "presets")
            continue;
        // The component is looked up before its kind is handled, so panels and presets fail in the
        // same way when the name is unknown. Their order in the XML, counted separately for each
        // kind, sets their rank.
        SmartComponent* component =
            EnvNamedComponent(*child, "name", false, shared, "[Mseg Panel Manager]", "[Mseg Panel Manager]");
        if (kind == "panel")
        {
            if (action->mPanels.size() >= kMaxPanels)
                ThrowCException("[Envelope Panel Manager] Trying to have more than 2 panels.", {kSource});
            action->AddPanel(component);
        }
        else
        {
            if (action->mPresets.size() >= kMaxPanels)
                ThrowCException("[Envelope Panel Manager] Trying to have more than 2 presets.", {kSource});
            action->AddPreset(component);
        }
    }
    return action;
}

void MsegPanelManager::OnParameterChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", GetListenerName(), [&] { Apply(paramId); });
}

void MsegPanelManager::InitAfterAllGUILoaded(juce::Component*)
{
    if (GetBindingCount() > 0)
        OnParameterChanged(GetBinding(0).paramId);
}

void MsegPanelManager::Apply(std::uint32_t paramId)
{
    const int position = EnvPositionOf(*this, paramId);
    if (position < 0)
        return;
    float value = 0.0f;
    if (position == 0)
    {
        const int selected = EnvDiscreteIndexAt(*this, 0);
        if (selected > mEnvelopeCount || static_cast<std::size_t>(selected) >= GetBindingCount())
            return;
        mCurrentEnvelope = selected - 1;
        // With the selector at 0 no envelope parameter is read and the state is off. Index 2 reads
        // binding 2 and makes envelope 1 current.
        value = selected == 0 ? 0.0f : EnvValueAt(*this, selected);
    }
    else
    {
        if (position > mEnvelopeCount || position != mCurrentEnvelope + 1)
            return;
        value = EnvValueAt(*this, position);
    }
    // Both panels are required, while presets are optional, so only the panels can stop the
    // update.
    if (mPanels.size() != kMaxPanels)
        return;
    const bool on = value > 0.0f;
    EnvSetShown(mPanels[0], !on);
    // A single preset belongs to the off state: it shows and hides with the first panel, and
    // nothing takes its place when the value is on.
    if (!mPresets.empty())
        EnvSetShown(mPresets[0], !on);
    EnvSetShown(mPanels[1], on);
    if (mPresets.size() == kMaxPanels)
        EnvSetShown(mPresets[1], on);
    mShowSecond = on;
}

// ---------------------------------------------------------------- EnvelopeTabbedGroup

EnvelopeTabbedGroup::EnvelopeTabbedGroup(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<std::uint32_t>& paramIds, bool synced)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name), mSynced(synced)
{
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
EnvelopeTabbedGroup::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for env_tabbed_group " + name, {kSource});
    const std::vector<std::uint32_t> ids = EnvBoundIds(*node, name, shared);
    bool synced = true;
    // Without "synced-param" the group counts as synced and expects two ids: the page choice at
    // position 0 and the sync switch at position 1. With it set to false, one id is expected.
    if (const auto* attribute = node->first_attribute("synced-param"))
        synced = xml_tools::GetBool(attribute, name);
    auto action = std::make_unique<EnvelopeTabbedGroup>(name, shared.mGenerator, ids, synced);
    const std::size_t expected = synced ? 2 : 1;
    if (ids.size() != expected)
        ThrowCException("[Envelope tabbed group] Wrong number of parameters, expected : " +
                            std::to_string(expected) + ", actual : " + std::to_string(ids.size()),
                        {kSource});
    for (const Node* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (xml_tools::NameOf(*child) != "envelope")
            continue;
        SmartComponent* page =
            EnvNamedComponent(*child, "component", true, shared, "[EnvTabbedGroup]", "[EnvTabbedGroup]");
        // Pages past the fourth are looked up, and throw when they do not exist, but are then
        // dropped without an error.
        if (action->mPages.size() < kMaxPages)
            action->AddPage(page);
    }
    return action;
}

void EnvelopeTabbedGroup::OnParameterChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", GetListenerName(), [&] { Apply(paramId); });
}

void EnvelopeTabbedGroup::InitAfterAllGUILoaded(juce::Component*)
{
    // The sync switch goes first so that mSyncOn is known when the page choice is applied. In the
    // other order a third choice would briefly show page 2 even with sync on.
    if (mSynced && GetBindingCount() > 1)
        OnParameterChanged(GetBinding(1).paramId);
    if (GetBindingCount() > 0)
        OnParameterChanged(GetBinding(0).paramId);
}

void EnvelopeTabbedGroup::ShowPage(std::size_t index, bool visible)
{
    if (index < mPages.size())
        EnvSetShown(mPages[index], visible);
}

void EnvelopeTabbedGroup::Apply(std::uint32_t paramId)
{
    const int position = EnvPositionOf(*this, paramId);
    if (position == 0)
    {
        const int choice = EnvDiscreteIndexAt(*this, 0);
        // The third choice stands for two pages here: with sync on, choice 2 shows page 3 and
        // hides 0, 1 and 2. Higher choices leave the display and mCurrentPage untouched.
        if (choice >= 2 && mSynced)
        {
            if (choice != 2)
                return;
            ShowPage(0, false);
            ShowPage(1, false);
            ShowPage(2, !mSyncOn);
            ShowPage(3, mSyncOn);
            mCurrentPage = mSyncOn ? 3 : 2;
            return;
        }
        // When synced, only choices below 2 get here, and the count of 4 makes sure both sync
        // variants are hidden. When not synced, pages 0 to 2 map straight to the choice, and one
        // matching none of them hides all three.
        const std::size_t count = mSynced ? 4 : 3;
        for (std::size_t i = 0; i < count; ++i)
            ShowPage(i, static_cast<int>(i) == choice);
        mCurrentPage = choice;
        return;
    }
    if (mSynced && position == 1)
    {
        // The switch is stored even while page 0 or 1 is showing. Those pages do not depend on it,
        // so nothing is redrawn, and the stored value is used once choice 2 is made.
        mSyncOn = EnvValueAt(*this, 1) >= 0.5f;
        if (mCurrentPage < 2)
            return;
        ShowPage(2, !mSyncOn);
        ShowPage(3, mSyncOn);
    }
}

// The three Create functions share one signature, so they are registered directly, each under its
// own action name.
void RegisterEnvelopePanelActionFactories(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("envelopepanelmanager", &EnvelopePanelManager::Create);
    registry.Add("msegpanelmanager", &MsegPanelManager::Create);
    registry.Add("env_tabbed_group", &EnvelopeTabbedGroup::Create);
}

} // namespace Velkaro::JuceVelkaroLib
