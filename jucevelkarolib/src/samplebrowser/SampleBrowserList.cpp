/*
 * Shows a folder's entries as rows, marks the selected one and turns a remove request into a
 * confirmed removal. SetFolder drives a rebuild: the old rows go, Populate refills the list, and
 * LayoutItems places the rows and yields the list's new height. Rows share mItemStyle, which is
 * filled from the list's own attributes at load and partly refreshed on resize.
 * InitAfterAllGUILoaded has to run before scrolling or removal can do anything, as it finds the
 * zoomable parent and the message popup.
 */
#include "jucevelkarolib/src/samplebrowser/SampleBrowserList.h"

#include <filesystem>
#include <stdexcept>

#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/dialogs/MessagePopup.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/samplebrowser/SampleFiles.h"
#include "jucevelkarolib/src/widgets/viewports/ZoomableComponent.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// The key a row is selected by: its file name, or its name without the last
// extension, which is how the window names a loaded sample (loop.take.wav
// is "loop.take"), so that such a sample is found again.
std::string DisplayKey(const std::string& entry, bool showExtension)
{
    const std::filesystem::path name = std::filesystem::path(entry).filename();
    return showExtension ? name.string() : name.stem().string();
}

} // namespace

SampleBrowserList::SampleBrowserList(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name)
{
}

SampleBrowserList::~SampleBrowserList()
{
    ClearItems();
}

void SampleBrowserList::ClearItems()
{
    for (const auto& item : mItems)
        removeChildComponent(item.get());
    mItems.clear();
}

// A path that does not exist leaves the current rows in place. An unchanged path is read again
// only with force, which is needed when its entries on disk have changed.
void SampleBrowserList::SetFolder(const std::string& path, bool force, bool itemsProtected,
                                  bool addDefaultItem)
{
    if (!SampleFiles::EntryExists(path))
        return;
    if (path == mFolder && !force)
        return;
    mFolder = path;
    ClearItems();
    // Read before Populate, because AddItem passes the flag to each new row, where it decides
    // whether a protected entry gets a remove button.
    mEditingFactory = IPresetManager::DetectSpecialModes().mSoundDesignActive;
    Populate(itemsProtected, addDefaultItem);
    // Changing the bounds can lead back into UpdateChildBounds, which would lay the rows out a
    // second time; the flag makes it return early.
    mInSetFolder = true;
    const std::int32_t height = LayoutItems();
    setBounds(getX(), getY(), getWidth(), height);
    SetFont(GetFont());
    mInSetFolder = false;
}

void SampleBrowserList::SetSelectedItem(const std::string& name)
{
    if (name.empty())
    {
        if (mSelectedIndex == -1)
            return;
        // The index can outlast the rows it was taken from, as ClearItems does not reset it, so it
        // is checked against the current count.
        if (mSelectedIndex >= 0 && static_cast<std::size_t>(mSelectedIndex) < mItems.size())
            mItems[static_cast<std::size_t>(mSelectedIndex)]->SetColours(mItemStyle.mTextColour,
                                                                         mItemStyle.mBorderColour);
        mSelectedIndex = -1;
        mSelectedName.clear();
        repaint();
        return;
    }
    mSelectedName.clear();
    mSelectedIndex = -1;
    const std::filesystem::path wanted(name);
    // Every row is visited, so an old highlight is cleared in the same pass, and without a match
    // nothing stays selected. With extensions hidden, kick.wav and kick.aif both answer to "kick":
    // both are highlighted and the later index is kept.
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        SampleBrowserItem& item = *mItems[i];
        const std::string key = DisplayKey(item.getName().toStdString(), mItemStyle.mShowExtension);
        if (std::filesystem::path(key) == wanted)
        {
            mSelectedName = name;
            mSelectedIndex = static_cast<std::int64_t>(i);
            item.SetColours(mItemStyle.mSelectedTextColour, mItemStyle.mSelectedBorderColour);
        }
        else
            item.SetColours(mItemStyle.mTextColour, mItemStyle.mBorderColour);
        item.repaint();
    }
}

// An absent attribute keeps the colour already in the style.
void SampleBrowserList::ReadSelectionColours(const Node* node, DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    if (const auto* text = element.Find("text-color-selected"))
        mItemStyle.mSelectedTextColour = VColour::GetColourFromAttribute(text, shared);
    if (const auto* border = element.Find("border-color-selected"))
        mItemStyle.mSelectedBorderColour = VColour::GetColourFromAttribute(border, shared);
}

void SampleBrowserList::RefreshScaledStyle()
{
    mItemStyle.mFont = GetScaledFont();
    mItemStyle.mTextMargin = GetTextX();
    // Only a border that scales with the list is kept visible at any size; a
    // fixed one is copied as it is, so a zero thickness draws no row border.
    const float border = GetEffectiveBorderThickness();
    // Rows turn their border on only above zero thickness: a scaling border of 0 becomes 0.1 and
    // still shows, a fixed one of 0 does not.
    mItemStyle.mBorderThickness = !HasBorder() ? 0.0f : (GetBorderResize() ? std::max(border, 0.1f) : border);
    mItemStyle.mCornerRadius = GetCornerSize();
}

void SampleBrowserList::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mItemStyle.mJustification = GetJustification();
    mItemStyle.mTextColour = GetTextColour();
    mItemStyle.mHoverColour = GetHoverColour();
    mItemStyle.mBorderColour = GetBorderColour();
    RefreshScaledStyle();
}

void SampleBrowserList::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    mMessagePopup = MessagePopup::FindMandatory(rootView);
    SmartComponent* ancestor = nullptr;
    // Plain JUCE components on the way up are skipped. The first SmartComponent met must be the
    // zoomable component; one of another kind in between makes the cast null, and the list throws.
    for (juce::Component* parent = getParentComponent(); parent != nullptr && ancestor == nullptr;
         parent = parent->getParentComponent())
        ancestor = dynamic_cast<SmartComponent*>(parent);
    mZoomableParent = dynamic_cast<ZoomableComponent*>(ancestor);
    if (mZoomableParent == nullptr)
        throw std::runtime_error("Parent of SampleBrowserList \"" + getName().toStdString() +
                                 "\" should be a zoomablecomponent");
}

// The list draws nothing of its own; its text and border attributes serve as the source of the
// rows' style.
void SampleBrowserList::Paint(juce::Graphics&) {}

void SampleBrowserList::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    if (mInSetFolder)
        return;
    RefreshScaledStyle();
    LayoutItems();
}

SampleBrowserItem& SampleBrowserList::AddItem(const std::string& entry, bool isProtected, bool showLogo,
                                              bool isDefault, bool hasContainer, std::size_t position)
{
    auto item = std::make_unique<SampleBrowserItem>(entry, isProtected, showLogo, mItemStyle, isDefault,
                                                    mEditingFactory);
    // Taken before the move empties the pointer. It stays valid when mItems grows, since only the
    // owning pointers move, and ends with ClearItems.
    SampleBrowserItem& row = *item;
    addAndMakeVisible(item.get());
    row.AddListener(this);
    if (hasContainer)
        row.SetContainer(this);
    // With three rows, position 1 makes the new row the second, while 3 or more appends it.
    if (position >= mItems.size())
        mItems.push_back(std::move(item));
    else
        mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
    return row;
}

void SampleBrowserList::ScrollToItem(const SampleBrowserItem& item)
{
    if (mZoomableParent == nullptr)
        return;
    juce::Component* content = mZoomableParent->GetViewport().getViewedComponent();
    if (content == nullptr)
        return;
    // The zoomable component takes the point in its content's coordinates.
    const juce::Point<int> at = content->getLocalPoint(&item, juce::Point<int>(0, item.getHeight() / 2));
    mZoomableParent->AutoScroll(at.x, at.y, item.getHeight() / 2, getHeight());
}

void SampleBrowserList::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    auto* item = dynamic_cast<SampleBrowserItem*>(component);
    // A click on a row whose entry equals the selected name is dropped, so OnItemSelected does not
    // run again for it.
    if (item != nullptr && item->getName().toStdString() != mSelectedName)
        OnItemSelected(item);
}

void SampleBrowserList::onItemRemoved(SampleBrowserItem* item)
{
    if (item == nullptr || mMessagePopup == nullptr)
        return;
    mMessagePopup->Reset();
    mMessagePopup->SetTitle("Warning");
    // The answer may come after this call has returned, when the row or the whole list is gone.
    // The name is therefore copied, and the safe pointer turns null with the list, which makes Ok
    // remove nothing.
    const std::string name = item->getName().toStdString();
    mMessagePopup->SetMessage(GetRemoveConfirmationMessage(name));
    const juce::Component::SafePointer<SmartComponent> self(this);
    mMessagePopup->SetButton(
        0, "Ok",
        [self, name]
        {
            if (auto* list = dynamic_cast<SampleBrowserList*>(self.getComponent()))
                list->RemoveItem(name);
            return true;
        },
        true, true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true, true);
    mMessagePopup->Show("remove confirmation");
}

} // namespace Velkaro::JuceVelkaroLib
