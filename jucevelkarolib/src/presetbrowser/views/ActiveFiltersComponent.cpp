#include "jucevelkarolib/src/presetbrowser/views/ActiveFiltersComponent.h"

#include <stdexcept>

#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/EditableButton.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"

namespace Velkaro::JuceVelkaroLib
{

namespace UI = DeclarativeUI;

ActiveFiltersComponent::ActiveFiltersComponent(const std::string& name, const SFilledComponentData& data,
                                               PresetBrowserController& controller)
    : SimpleFilledComponent(name, data), mController(controller)
{
    // The last element is no filter: one item in use is an empty strip.
    SetOneItemIsEmpty(true);
}

ActiveFiltersComponent::~ActiveFiltersComponent()
{
    // The controller keeps a plain pointer to the strip it fills: the strip
    // goes with the browser's views, so the controller lets go of them all
    // rather than keep one that dangles.
    if (IsBound())
        mController.SetViewsAttached(false);
}

std::unique_ptr<UI::SmartComponent> ActiveFiltersComponent::Create(const Node* node, const std::string& name,
                                                                   UI::SShared& shared)
{
    SFilledComponentData data = ReadFilledComponentData(node, shared);
    if (shared.mPresetManager == nullptr || !shared.mPresetManager->HasPresetBrowserController())
        throw std::runtime_error(PresetBrowserViewNames::kNoController);
    return std::make_unique<ActiveFiltersComponent>(name, data,
                                                    shared.mPresetManager->GetPresetBrowserController());
}

bool ActiveFiltersComponent::IsBound() const
{
    return mController.GetActiveFiltersView() == static_cast<const IFilterColumnView*>(this);
}

bool ActiveFiltersComponent::IsSelected(const std::string&) const
{
    return true;
}

void ActiveFiltersComponent::OnComponentClicked(UI::SmartComponent* source, const juce::MouseEvent& event)
{
    if (mData.mLastElement && mUsedCount > 0 && source == GetItem(mUsedCount - 1))
    {
        if (mSignals.mLastAdditionalElementClicked != nullptr)
            (*mSignals.mLastAdditionalElementClicked)();
        return;
    }
    auto* clicked = dynamic_cast<EditableButton*>(source);
    if (clicked == nullptr || mUsedCount == 0 || !IsBound() || event.mods.isPopupMenu())
        return;
    // Two filters may share a label: the place tells them apart.
    for (int i = 0; i < mUsedCount; ++i)
    {
        EditableButton* item = GetItem(i);
        if (item->GetText() != clicked->GetText() || item->getPosition() != clicked->getPosition())
            continue;
        const auto& entries = mController.GetActiveFilters();
        if (i < static_cast<int>(entries.size()))
        {
            // The removal rebuilds the list (and this strip): nothing of it
            // is read after.
            const PresetBrowserController::ActiveFilterEntry entry = entries[static_cast<std::size_t>(i)];
            entry.Remove();
        }
        return;
    }
}

void ActiveFiltersComponent::DecorateItem(EditableButton& item, const std::string&, bool, bool)
{
    item.SetToggleState(false);
    const bool last = mData.mLastElement && mUsedCount > 0 && &item == GetItem(mUsedCount - 1);
    if (last)
    {
        item.SetToggle(false);
        item.SetTextColours(GetTextColour(), GetTextColour(), mData.mTextColourActive);
        if (mUsedCount == 1)
            item.setVisible(false);
        return;
    }
    item.SetToggle(true);
    item.SetTextColours(mData.mTitleTextColour, mData.mTitleTextColour, mData.mTextColourActive);
    item.RefreshTextColour(false);
    if (!mData.mCross)
        return;
    const std::string deleteName = item.getName().toStdString() + kDeleteSuffix;
    if (item.FindChild(deleteName, false, 0) != nullptr)
        return;
    auto cross = std::make_unique<Button>(deleteName, false);
    // A click on the mark is a click on the item.
    cross->setInterceptsMouseClicks(false, false);
    try
    {
        juce::Font font = VFont::GetInstance()->GetFont(kIconFont);
        font.setHeight(0.6f * item.GetFont().getHeight());
        cross->SetFont(font);
    }
    catch (const std::exception&)
    {
        // Without the icon font the mark shows in the item's font.
        cross->SetFont(item.GetFont());
    }
    cross->SetText(kDeleteGlyph);
    cross->SetTextColour(mData.mTextColourActive);
    cross->SetBackgroundColour(UnsetColour());
    const int side = item.getHeight();
    cross->setBounds(std::max(0, item.getWidth() - side), 0, side, side);
    item.addAndMakeVisible(cross.get());
    item.AttachComponent(std::move(cross));
}

} // namespace Velkaro::JuceVelkaroLib
