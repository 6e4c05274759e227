/*
 * Scrolls a row of preset buttons through a set of slots and loads the clicked button's preset
 * into the target chosen by a bound parameter. UpdateAfterChildrenLoading collects the children by
 * name; InitAfterAllGUILoaded then checks their number against the manager, which must be linked
 * by that time. Clicks on the scroll buttons change mOffset, the index of the first button shown,
 * and Layout turns it into bounds, visibility and enabled states.
 */
#include "jucevelkarolib/src/widgets/presetpickers/MsegPresetBrowser.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

using Velkaro::ThrowCException;

namespace Velkaro::JuceVelkaroLib
{

MsegPresetBrowser::MsegPresetBrowser(const std::string& name,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     std::uint32_t paramId, std::size_t scrollStep)
    : SmartComponent(name), IViewControlled(generator, paramId, this), ISmartComponentListener(name),
      mScrollStep(scrollStep), mGenerator(generator)
{
    RegisterSignal<void()>("PresetLoaded", DeclarativeUI::e_void_void, &mPresetLoaded);
}

MsegPresetBrowser::~MsegPresetBrowser()
{
    Unlisten();
}

std::unique_ptr<DeclarativeUI::SmartComponent>
MsegPresetBrowser::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("Mseg Preset Browser : no element for " + name, {kSource});
    const auto attributes = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::size_t step = 1;
    if (const auto* attribute = node->first_attribute("scroll-step"))
        // A negative step would scroll the other way round for ever.
        step = static_cast<std::size_t>(std::max(0, std::atoi(xml_tools::ValueOf(*attribute).c_str())));
    const std::uint32_t id = !attributes.paramIds.empty()
                                 ? attributes.paramIds.front()
                                 : static_cast<std::uint32_t>(attributes.currentParamId);
    return std::make_unique<MsegPresetBrowser>(name, shared.mGenerator, id, step);
}

// Registers this browser and remembers the component through a SafePointer, so that Unlisten can
// skip one deleted in the meantime.
void MsegPresetBrowser::Listen(DeclarativeUI::SmartComponent* component)
{
    if (component == nullptr)
        return;
    component->AddListener(this);
    mListened.emplace_back(component);
}

void MsegPresetBrowser::Unlisten()
{
    for (auto& component : mListened)
        if (component != nullptr)
            component->RemoveListener(this);
    mListened.clear();
}

void MsegPresetBrowser::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Old registrations are dropped first, so a repeated call does not leave the browser listening
    // to components of an earlier lookup.
    Unlisten();
    const std::string name = getName().toStdString();
    mLeft = FindChild(name + "_ScrollLeft", false, -1);
    if (mLeft == nullptr)
        ThrowCException("Mseg Preset Browser : No left scroll button defined", {kSource});
    mRight = FindChild(name + "_ScrollRight", false, -1);
    if (mRight == nullptr)
        ThrowCException("Mseg Preset Browser : No right scroll button defined", {kSource});
    Listen(mLeft);
    Listen(mRight);
    mSlots.clear();
    // Numbering starts at 1 and stops at the first gap: with Slot1, Slot2 and Slot4, two slots are
    // found. The preset buttons below follow the same rule.
    for (int i = 1;; ++i)
    {
        SmartComponent* slot = FindChild(name + "_Slot" + std::to_string(i), false, -1);
        if (slot == nullptr)
            break;
        mSlots.push_back(slot);
    }
    mPresets.clear();
    for (int i = 1;; ++i)
    {
        SmartComponent* preset = FindChild(name + "_Preset" + std::to_string(i), false, -1);
        if (preset == nullptr)
            break;
        mPresets.push_back(preset);
        Listen(preset);
    }
}

void MsegPresetBrowser::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    if (mManager == nullptr)
        ThrowCException("Mseg Preset Browser : no manager linked.", {kSource});
    // A button's position in mPresets is passed to the manager as the preset index, so the two
    // counts must agree.
    if (mManager->GetPresetCount() != mPresets.size())
        ThrowCException("Mseg Preset Browser : Number of buttons and presets don't match.", {kSource});
    auto* root = dynamic_cast<SmartComponent*>(rootView);
    // A root view that is not a SmartComponent ends in the same exception as a missing popup.
    mMessagePopup = root != nullptr
                        ? dynamic_cast<MessagePopup*>(root->FindChild(MessagePopup::kName, true, -1))
                        : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + MessagePopup::kName + " not found");
    Layout();
}

void MsegPresetBrowser::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    // The buttons copy the bounds of their slots, so the base must resize the children before
    // Layout runs.
    Layout();
}

// Shows the buttons from mOffset up to mOffset plus the number of slots. With 8 presets, 3 slots
// and an offset of 2, buttons 2, 3 and 4 take slots 0, 1 and 2, and both scroll buttons are
// enabled because 2 > 0 and 5 < 8.
void MsegPresetBrowser::Layout()
{
    if (mSlots.empty() || mPresets.empty() || mLeft == nullptr || mRight == nullptr)
        return;
    for (std::size_t i = 0; i < mPresets.size(); ++i)
    {
        SmartComponent* preset = mPresets[i];
        if (i < mOffset || i >= mOffset + mSlots.size())
        {
            preset->setVisible(false);
            preset->toBack();
            continue;
        }
        preset->setVisible(true);
        preset->toFront(false);
        preset->setBounds(mSlots[i - mOffset]->getBounds());
    }
    mLeft->setEnabled(mOffset > 0);
    mRight->setEnabled(mOffset + mSlots.size() < mPresets.size());
}

void MsegPresetBrowser::OnParameterChanged(std::uint32_t)
{
    if (GetBindingCount() == 0 || !GetBinding(0).controller)
        return;
    // The selector's first item becomes -1, which stands for no target; item 1 becomes target 0.
    mTarget = GetBinding(0).controller->GetItemIndex() - 1;
}

void MsegPresetBrowser::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // This also keeps a null component from matching mLeft, which ComponentBeingDeleted sets to
    // null.
    if (component == nullptr)
        return;
    if (component == mLeft)
    {
        if (mOffset > 0)
        {
            // The offset is unsigned, so it is compared before subtracting: offset 1 with step 3
            // goes to 0 instead of wrapping round.
            mOffset = mOffset > mScrollStep ? mOffset - mScrollStep : 0;
            Layout();
        }
        return;
    }
    if (component == mRight)
    {
        if (mOffset + mSlots.size() < mPresets.size())
        {
            // The last page stays full: with 8 presets, 3 slots, step 4 and offset 4, the new
            // offset is 5, not 8. The test above ensures that there are more presets than slots,
            // so the subtraction cannot wrap.
            mOffset = std::min(mOffset + mScrollStep, mPresets.size() - mSlots.size());
            Layout();
        }
        return;
    }
    const auto found = std::find(mPresets.begin(), mPresets.end(), component);
    if (found != mPresets.end())
        LoadPresetOfButton(static_cast<std::size_t>(found - mPresets.begin()));
}

// Loads one preset, inside an undo transaction of its own when an undo system exists and has none
// open. If a transaction is already open, this method neither closes it nor records the
// announcement.
void MsegPresetBrowser::LoadPresetOfButton(std::size_t index)
{
    if (mManager == nullptr)
        return;
    WrapperLib::IUndoSystem* undo = nullptr;
    if (mGenerator != nullptr)
        if (IPresetManager* presets = mGenerator->GetPresetManager())
            undo = presets->GetUndoSystem();
    const bool grouping = undo != nullptr && !undo->IsTransactionOpen();
    if (grouping)
    {
        undo->BeginTransaction(kUndoName, false);
        // The history may outlive the editor: the step only tells a browser
        // that still exists.
        juce::Component::SafePointer<MsegPresetBrowser> self(this);
        const WrapperLib::IUndoSystem::ChangeFunction announce = [self]
        {
            if (MsegPresetBrowser* browser = self.getComponent())
                browser->mPresetLoaded();
            return true;
        };
        // The same function serves both directions, since undoing and redoing a load must both
        // tell the listeners.
        undo->RecordFunctionChange(announce, announce, "");
    }
    // A target below 0 (the selector's first item) names no group: the
    // manager refuses it and nothing is loaded.
    const std::size_t target = mTarget < 0 ? mManager->GetTargetCount() : static_cast<std::size_t>(mTarget);
    if (mManager->LoadPreset(index, target))
        mPresetLoaded();
    else if (mMessagePopup != nullptr)
    {
        mMessagePopup->Reset();
        mMessagePopup->SetTitle("Error");
        mMessagePopup->SetMessage(mManager->GetErrorMessage());
        mMessagePopup->SetButton(
            0, "Ok", [] { return true; }, true, true);
        mMessagePopup->Show("");
    }
    // Reached after a failed load too, so a transaction begun here is also ended here.
    if (grouping)
        undo->EndTransaction(false);
}

void MsegPresetBrowser::ComponentBeingDeleted(SmartComponent*)
{
    // Part of the strip is going: nothing of it may be laid out any more.
    mPresets.clear();
    mLeft = nullptr;
}

} // namespace Velkaro::JuceVelkaroLib
