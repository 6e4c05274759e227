/*
 * Keeps a loader's displayed preset in step with the preset manager and passes a menu choice on as
 * a signal. Refreshes and choices both go through SetPreset, which stores the id in the popup
 * menu, so the menu's current entry is the state that hover text and marks are read from. A
 * manager change arrives as a listener call and is shown silently, while a choice from the menu is
 * shown with notification. Setting a preset writes the bare name, so the modified mark has to be
 * added afterwards.
 */
#include "jucevelkarolib/src/preset/PresetLoaderComponent.h"

#include <boost/any.hpp>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The comparison is case-sensitive, and any other text, a misspelt mode included, gives the full
// list.
int32_t PresetLoaderListMode(const std::string& text)
{
    if (text == "single")
        return PresetPopupMenu::kSingle;
    if (text == "multi")
        return PresetPopupMenu::kMulti;
    return PresetPopupMenu::kAll;
}

} // namespace

PresetLoaderComponent::PresetLoaderComponent(const std::string& name, IPresetManager& manager,
                                             int32_t listMode, bool displayMultiChild)
    : SmartComponent(name), mFollowedManager(&manager), mPopupMenu(manager, listMode, displayMultiChild)
{
    manager.AddListener(this);
    RegisterSignal("PresetLoader_OpenPopup", DeclarativeUI::e_void_string, &mOpenPopupSignal);
    RegisterSignal("CurrentPresetNameHovered", DeclarativeUI::e_void_string, &mHoveredSignal);
    SetClickedOnPress(true);
    // The menu outlives no loader: its answer only ever reaches this one.
    mPopupMenu.SetChosenCallback([this](int32_t) { TakeChosenPreset(); });
}

PresetLoaderComponent::~PresetLoaderComponent()
{
    // The pointer is null once PresetManagerGone has run, and then there is no manager left to
    // unregister from.
    if (mFollowedManager != nullptr)
        mFollowedManager->RemoveListener(this);
    mOpenPopupSignal.disconnect_all_slots();
    mHoveredSignal.disconnect_all_slots();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
PresetLoaderComponent::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (shared.mPresetManager == nullptr)
        ThrowCException("A presetloader needs the plug-in's preset manager: " + name);
    return Create(node, name, *shared.mPresetManager, shared);
}

std::unique_ptr<PresetLoaderComponent> PresetLoaderComponent::Create(const Node* node,
                                                                     const std::string& name,
                                                                     IPresetManager& manager,
                                                                     const DeclarativeUI::SShared& shared)
{
    namespace Utils = ::UIBuilderUtils;
    const int32_t mode =
        PresetLoaderListMode(Utils::GetAttributeString("mode", node, nullptr, shared.mTextConstants, "all"));
    const bool multiChild =
        Utils::GetAttributeBool("display-multi-child", node, nullptr, true, shared.mNumericConstants);
    auto loader = std::make_unique<PresetLoaderComponent>(name, manager, mode, multiChild);
    // The flag has to be set before the first refresh, because SetPreset and UpdateModifiedMark
    // both read it to decide whether to write text.
    loader->mDisplayPresetName =
        Utils::GetAttributeBool("display-preset-name", node, nullptr, true, shared.mNumericConstants);
    loader->ShowEditedPreset();
    return loader;
}

// The copy in mShownText is what UpdateModifiedMark examines, so text set past this method would
// escape its check for an existing mark.
void PresetLoaderComponent::ShowText(const std::string& text)
{
    mShownText = text;
    SetText(text);
}

void PresetLoaderComponent::SetPreset(const PresetDataId& id, bool notify)
{
    mPopupMenu.SetCurrentId(id);
    if (mDisplayPresetName)
        ShowText(id.mName);
    repaint();
    if (!notify)
        return;
    DeclarativeUI::SignalSlotEntry entry;
    if (!GetSignal("ComponentChanged", entry))
        return;
    // The pointer form of any_cast gives null for another signal type, so a mismatch leaves the
    // choice unannounced instead of throwing.
    if (auto* const* signal =
            boost::any_cast<DeclarativeUI::SignalOf<DeclarativeUI::e_void_string>*>(&entry.value))
        (**signal)(getName().toStdString());
}

void PresetLoaderComponent::ShowEditedPreset()
{
    if (mFollowedManager == nullptr)
        return;
    // Silent, since following the manager is no choice and must not trigger a load through
    // "ComponentChanged".
    SetPreset(mFollowedManager->GetEditedPresetId(), false);
    UpdateModifiedMark();
}

void PresetLoaderComponent::TakeChosenPreset()
{
    // Shown and announced only: the loader's owner, or the receiver wired
    // to "ComponentChanged", loads it.
    SetPreset(mPopupMenu.GetCurrentEntry().mId, true);
}

void PresetLoaderComponent::CurrentPresetChanged()
{
    if (mFollowsCurrentPreset)
        ShowEditedPreset();
}

void PresetLoaderComponent::PresetSelected(const PresetDataId&, int, int)
{
    // Announced when the preset is edited: the mark follows.
    if (mFollowsCurrentPreset)
        UpdateModifiedMark();
}

void PresetLoaderComponent::PresetManagerGone(IPresetManager&)
{
    mFollowedManager = nullptr;
}

// Only ever adds a mark: with an empty marker, text already shown stays as it is, and a mark goes
// away when SetPreset writes the bare name again. With "*" as the marker, "Pad" becomes "Pad*",
// and a second call finds the same last character and changes nothing.
void PresetLoaderComponent::UpdateModifiedMark()
{
    if (!mDisplayPresetName)
        return;
    const IPresetManager* manager = mPopupMenu.GetPresetManager();
    const std::string mark = manager != nullptr ? manager->GetModifiedMarker() : std::string();
    if (mShownText.empty())
        ShowText(mPopupMenu.GetCurrentEntry().mId.mName + mark);
    else if (!mark.empty() && mShownText.back() != mark.back())
        ShowText(mShownText + mark);
    repaint();
}

std::string PresetLoaderComponent::GetHoverText() const
{
    // Built from the menu entry instead of the shown text, so the modified mark is not part of it.
    const PresetMenuEntry current = mPopupMenu.GetCurrentEntry();
    std::string text = current.mId.mName;
    if (current.mId.mMode != 0)
        text += " " + PresetPopupMenu::GetPartLabel(current.mPartIndex, current.mId.mInstrumentId);
    return text;
}

void PresetLoaderComponent::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    DeclarativeUI::GuardGuiCallback("mouseEnter", this, [&] { mHoveredSignal(GetHoverText()); });
}

void PresetLoaderComponent::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    DeclarativeUI::GuardGuiCallback("mouseExit", this, [&] { mHoveredSignal(std::string()); });
}

void PresetLoaderComponent::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    // A receiver of the signal or the base class's click handling may delete this component, so
    // the pointer is tested after both before members are used again.
    const juce::Component::SafePointer<PresetLoaderComponent> self(this);
    DeclarativeUI::GuardGuiCallback("mouseDown", this, [&] { mOpenPopupSignal(getName().toStdString()); });
    if (self == nullptr)
        return;
    SmartComponent::mouseDown(event);
    if (self == nullptr)
        return;
    DeclarativeUI::GuardGuiCallback("mouseDown", this,
                                    [&] { mPopupMenu.ShowPopupMenu(PresetPopupMenu::kByPack, true); });
}

void PresetLoaderComponent::enablementChanged()
{
    // JUCE also makes this call when a parent is enabled or disabled, which is why the colour
    // depends on the state of the whole tree above.
    SmartComponent::enablementChanged();
    SetForegroundColour(IsDisabledInTree() ? GetDisableColour() : juce::Colour());
}

void RegisterPresetLoaderFactory(DeclarativeUI::ComponentFactoryRegistry& registry)
{
    // The manager is taken from the build context when an element is created, so the registry can
    // be filled before there is a manager.
    registry.Add("presetloader", [](const DeclarativeUI::SmartComponent::Node* node, const std::string& name,
                                    DeclarativeUI::SShared& shared)
                 { return PresetLoaderComponent::Create(node, name, shared); });
}

} // namespace Velkaro::JuceVelkaroLib
