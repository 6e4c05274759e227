/*
 * Turns clicks on a row of icons into a copy signal and then a paste signal, and keeps parameters,
 * icon texts and one undo step in line with them. Create builds the action from XML and hooks it
 * to the icons. Each click runs through IconClicked, which selects the slot and fires the signal
 * for the current state; the copying itself is left to whatever is connected. The selector stays
 * armed until PasteDone arrives, closes the step and returns it to idle. Slots count from 1, while
 * mIcons, mIconComponents and mPasteFlags count from 0.
 */
#include "jucevelkarolib/src/actions/presets/CopySelector.h"

#include <algorithm>

#include "basictools/Exception.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/widgets/buttons/CopyIcon.h"
#include "wrapperlib/interfaces/IUndoSystem.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

// The position of an id in paramIds gives it its meaning, so the order of the list matters.
// mPasteFlags is sized by componentCount, which need not equal the number of icons added later.
CopySelector::CopySelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds, std::uint32_t componentCount,
                           bool showOnCopy)
    : ISmartComponentListener(name), IViewControlled(generator, paramIds, nullptr), mGenerator(generator),
      mParamIds(paramIds), mComponentCount(componentCount), mPasteFlags(componentCount, false),
      mShowOnCopy(showOnCopy)
{
    RegisterSlot<void()>(
        "PasteDone", DeclarativeUI::e_void_void,
        [this] { DeclarativeUI::GuardGuiCallback("PasteDone", GetListenerName(), [this] { PasteDone(); }); });
    RegisterSignal("TrigCopy", DeclarativeUI::e_void_void, &mTrigCopy);
    RegisterSignal("TrigPaste", DeclarativeUI::e_void_void, &mTrigPaste);
    // A link flag set before the editor opened (a preset, the host) counts
    // from the start, not only from its next change.
    for (std::size_t position = static_cast<std::size_t>(componentCount) + 1;
         position <= 2 * static_cast<std::size_t>(componentCount) && position < mParamIds.size(); ++position)
        OnParameterChanged(mParamIds[position]);
}

CopySelector::~CopySelector()
{
    // Slots go first, then the undo step, then the icon listeners. A raw pointer in mIcons is
    // followed only where its SafePointer still holds a component, since an icon destroyed earlier
    // must not be called.
    ReleaseSlotConnections();
    CloseOpenTransaction();
    for (std::size_t i = 0; i < mIcons.size(); ++i)
        if (mIconComponents[i] != nullptr)
            mIcons[i]->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
CopySelector::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException(std::string("Rapid xml node must not be null : ") + kSource, {kSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto attributes = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const int count = element.Int("nb-components", 6);
    // Tested while still signed: cast to std::uint32_t, -1 would become 4294967295 and size
    // mPasteFlags by it.
    if (count < 0)
        ThrowCException("[Copy Selector] " + name + ": nb-components must not be negative.", {kSource});
    const bool showOnCopy = element.Int("show-on-copy", 0) == 1;

    // Icons are looked up and checked before the action exists, so a wrong name throws before a
    // listener is attached to any of them.
    std::vector<CopyIcon*> icons;
    for (const Node* child = node->first_node("component"); child != nullptr;
         child = child->next_sibling("component"))
    {
        const auto* nameAttribute = child->first_attribute("name");
        if (nameAttribute == nullptr)
            ThrowCException("[Copy Selector] " + name + ": a component has no name.", {kSource});
        const std::string componentName = xml_tools::ValueOf(*nameAttribute);
        const auto found = shared.mComponents.find(componentName);
        if (found == shared.mComponents.end())
            ThrowCException("[Copy Selector] Component " + componentName + " does not exist.", {kSource});
        auto* icon = dynamic_cast<CopyIcon*>(found->second);
        if (icon == nullptr)
            ThrowCException("[Copy Selector] Component " + componentName + " is not an CopyIcon.", {kSource});
        icons.push_back(icon);
    }
    // Every icon needs its on/off parameter after the selection parameter.
    if (attributes.paramIds.size() < 1 + icons.size())
        ThrowCException("[Copy Selector] " + name + ": " + std::to_string(icons.size()) +
                            " icons need at least " + std::to_string(1 + icons.size()) + " parameters, got " +
                            std::to_string(attributes.paramIds.size()) + ".",
                        {kSource});

    // Link flags are not required. With nb-components at 4, 4 icons and 5 parameters, positions 5
    // to 8 do not exist and every slot stays unlinked.
    auto action = std::make_unique<CopySelector>(name, shared.mGenerator, attributes.paramIds,
                                                 static_cast<std::uint32_t>(count), showOnCopy);
    action->SetTransactionName(element.String("transaction_name"));
    // The three texts are taken together or not at all, and before the icons are added, because
    // AddIcon puts mCopyText on each icon as it comes in.
    const auto* copy = element.Find("copy-text");
    const auto* copied = element.Find("copied-text");
    const auto* paste = element.Find("paste-text");
    if (copy != nullptr && copied != nullptr && paste != nullptr)
        action->SetTexts(xml_tools::ValueOf(*copy), xml_tools::ValueOf(*copied), xml_tools::ValueOf(*paste));
    for (CopyIcon* icon : icons)
        action->AddIcon(icon);
    if (const auto* reset = element.Find("reset-to-first-index"))
        action->SetResetToFirstIndex(
            xml_tools::GetBoolWithConstants(reset, "copyselector", shared.mNumericConstants));
    return action;
}

void CopySelector::SetTexts(const std::string& copy, const std::string& copied, const std::string& paste)
{
    mCopyText = copy;
    mCopiedText = copied;
    mPasteText = paste;
}

void CopySelector::AddIcon(CopyIcon* icon)
{
    if (icon == nullptr)
        return;
    // Both lists grow together, so one position names the same icon in each: the raw pointer for
    // CopyIcon calls, the SafePointer to tell whether it still exists.
    mIcons.push_back(icon);
    mIconComponents.emplace_back(icon);
    icon->AddListener(this);
    icon->SetText(mCopyText);
}

CopyIcon* CopySelector::IconAt(std::size_t position) const
{
    return position < mIcons.size() && mIconComponents[position] != nullptr ? mIcons[position] : nullptr;
}

WrapperLib::IUndoSystem* CopySelector::UndoSystem()
{
    // Looked up for each paste rather than kept. Without a generator, preset manager or history
    // the result is null, and the paste goes on without an undo step.
    IPresetManager* presets = mGenerator != nullptr ? mGenerator->GetPresetManager() : nullptr;
    return presets != nullptr ? presets->GetUndoSystem() : nullptr;
}

void CopySelector::CloseOpenTransaction()
{
    if (!mTransactionOpen)
        return;
    // Flag and pointer are cleared before EndTransaction, so a second call finds nothing to close.
    // A step already ended elsewhere is not ended again.
    mTransactionOpen = false;
    // The history the step was opened in: at teardown the generator may no
    // longer reach it.
    WrapperLib::IUndoSystem* undo = mOpenUndo;
    mOpenUndo = nullptr;
    if (undo != nullptr && undo->IsTransactionOpen())
        undo->EndTransaction(false);
}

void CopySelector::SetListParam(std::size_t position, float value)
{
    if (position < mParamIds.size())
        SetParamValue(mParamIds[position], true, value);
}

void CopySelector::SelectIndex(std::uint32_t slot)
{
    if (!mParamIds.empty())
    {
        // The slot is scaled over the item count: with 7 items, slot 3 gives 3 / 6 = 0.5. A slot
        // past the last item is held at 1.0, and a list of one item or none gives 0.0 instead of
        // dividing by zero.
        const int items = GetParamItemCount(mParamIds[0]);
        SetListParam(0, items > 1 ? std::min(static_cast<float>(slot) / static_cast<float>(items - 1), 1.0f)
                                  : 0.0f);
    }
    mCurrentIndex = slot;
    const auto icons = static_cast<std::uint32_t>(mIcons.size());
    for (std::uint32_t j = 1; j <= icons; ++j)
    {
        // The first click arrives while the state is still kIdle, so it lights the clicked icon
        // alone. Once armed, a linked slot lights its group: with 2 and 4 linked, choosing 2 turns
        // on both. Slot 0 matches no icon and turns the row off.
        bool on = j == slot;
        if (mState == State::kArmed && IsLinked(slot))
            on = IsLinked(j);
        SetListParam(j, on ? 1.0f : 0.0f);
    }
}

void CopySelector::UpdateIcons()
{
    for (std::size_t i = 0; i < mIcons.size(); ++i)
    {
        CopyIcon* icon = IconAt(i);
        if (icon == nullptr)
            continue;
        if (mState == State::kIdle)
        {
            icon->SetCopyPasteMode(0);
            icon->SetText(mCopyText);
        }
        else
        {
            icon->SetCopyPasteMode(1);
            icon->SetText(icon->GetIndex() == static_cast<int>(mCurrentIndex) ? mCopiedText : mPasteText);
        }
        icon->repaint();
    }
}

void CopySelector::Flash(CopyIcon& icon)
{
    icon.StartFlash();
}

void CopySelector::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    DeclarativeUI::GuardGuiCallback("ComponentClicked", GetListenerName(), [&] { IconClicked(component); });
}

void CopySelector::IconClicked(SmartComponent* component)
{
    auto* icon = dynamic_cast<CopyIcon*>(component);
    // An icon numbered outside the row stands for no slot: it would select
    // past the selection parameter and flash or hide no icon.
    if (icon == nullptr || icon->GetIndex() < 1 || static_cast<std::size_t>(icon->GetIndex()) > mIcons.size())
        return;
    const auto slot = static_cast<std::uint32_t>(icon->GetIndex());
    // Selection comes before the state change below, because SelectIndex reads mState to choose
    // between one icon and the linked group. PasteDone later takes mCurrentIndex as the slot
    // pasted into.
    SelectIndex(slot);
    if (mState == State::kIdle)
    {
        // A paste that never reported leaves its transaction to this click.
        CloseOpenTransaction();
        mTrigCopy();
        mState = State::kArmed;
        if (mShowOnCopy)
            for (std::size_t i = 0; i < mIcons.size(); ++i)
                if (CopyIcon* shown = IconAt(i))
                    shown->setVisible(true);
        Flash(*icon);
        UpdateIcons();
        return;
    }
    // A second target before "PasteDone": the first paste's step ends here.
    CloseOpenTransaction();
    if (WrapperLib::IUndoSystem* undo = UndoSystem(); undo != nullptr && !undo->IsTransactionOpen())
    {
        // Only the first '@' of a configured name is replaced: "Paste to @" on slot 3 becomes
        // "Paste to 3". A listener name used in its place is left unchanged.
        std::string name = mTransactionName.empty() ? GetListenerName() : mTransactionName;
        if (!mTransactionName.empty())
            if (const auto at = name.find('@'); at != std::string::npos)
                name.replace(at, 1, std::to_string(slot));
        undo->BeginTransaction(name, true);
        mTransactionOpen = true;
        mOpenUndo = undo;
    }
    // Fired after the step is recorded, so what the paste changes during this call falls inside
    // it, and a PasteDone sent from within the call finds the step to close.
    mTrigPaste();
}

void CopySelector::PasteDone()
{
    CloseOpenTransaction();
    const std::uint32_t slot = mCurrentIndex;
    const bool linked = IsLinked(slot);
    // No icon selected (or one past the row): there is no paste to show, and
    // the icons are left as they are; the selector still returns to copying.
    const bool named = slot >= 1 && slot <= mIcons.size();
    for (std::size_t i = 0; named && i < mIcons.size(); ++i)
    {
        CopyIcon* icon = IconAt(i);
        if (icon == nullptr)
            continue;
        const auto iconSlot = static_cast<std::uint32_t>(i + 1);
        const bool target = linked ? IsLinked(iconSlot) : iconSlot == slot;
        if (target)
            Flash(*icon);
        else if (mShowOnCopy && icon->GetStatus() != 3)
            icon->setVisible(false);
    }
    // Idle must be set before SelectIndex and UpdateIcons, as both read mState. The slot was
    // copied at the top because SelectIndex(0) overwrites mCurrentIndex.
    mState = State::kIdle;
    if (mResetToFirstIndex)
        SelectIndex(0);
    UpdateIcons();
}

void CopySelector::ComponentBeingDeleted(SmartComponent*)
{
    // One icon gone: the row is no longer whole, so none is driven any more.
    mIcons.clear();
    mIconComponents.clear();
}

void CopySelector::OnParameterChanged(std::uint32_t paramId)
{
    DeclarativeUI::GuardGuiCallback("OnParameterChanged", GetListenerName(), [&] { ReadLinkFlag(paramId); });
}

void CopySelector::ReadLinkFlag(std::uint32_t paramId)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    if (found == mParamIds.end())
        return;
    const auto position = static_cast<std::size_t>(found - mParamIds.begin());
    // With 6 components the link flags sit at positions 7 to 12, so position 7 sets flag 0, which
    // IsLinked reports for slot 1. Changes of the selection and icon parameters are ignored here.
    if (position <= mComponentCount || position > 2 * static_cast<std::size_t>(mComponentCount))
        return;
    mPasteFlags[position - mComponentCount - 1] = GetParamValue(paramId) > 0.0f;
}

void RegisterCopySelectorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("copyselector", &CopySelector::Create);
}

} // namespace Velkaro::JuceVelkaroLib
