#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/samplebrowser/SampleBrowserItem.h"
#include "jucevelkarolib/src/samplebrowser/SampleBrowserItemStyle.h"

namespace Velkaro::JuceVelkaroLib
{

class MessagePopup;
class ZoomableComponent;

// A vertical list of the entries of one folder on disk, one row each,
// sized to its rows and scrolled by the zoomable component it sits in. It
// keeps the selected entry by name and by index, colours the selected row,
// hands clicks to its owner and asks for a confirmation in the message
// popup before a removal. What a folder yields, how rows stack and what the
// owner hears are the subclasses' (bank list, sample list).
// GUI message thread only.
class SampleBrowserList : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public SampleBrowserItem::Container
{
public:
    explicit SampleBrowserList(const std::string& name);
    ~SampleBrowserList() override;

    // Fills the list from a folder that exists: nothing happens for a missing
    // one, nor for the current folder unless forced. The selection members
    // stay as they were; the owner selects again by name.
    void SetFolder(const std::string& path, bool force, bool itemsProtected, bool addDefaultItem);
    // Selects the rows whose display key equals name (the last one is
    // remembered); an empty name clears the selection.
    void SetSelectedItem(const std::string& name);
    void ReadSelectionColours(const Node* node, DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    // Finds the message popup under root and the zoomable parent; a missing
    // one fails the GUI build.
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void Paint(juce::Graphics& g) override;
    void UpdateChildBounds() override;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onItemRemoved(SampleBrowserItem* item) override;

    virtual std::int32_t LayoutItems() = 0;
    virtual void Populate(bool itemsProtected, bool addDefaultItem) = 0;
    virtual void RemoveItem(const std::string& name) = 0;
    virtual void OnItemSelected(SampleBrowserItem* item) = 0;
    virtual std::string GetRemoveConfirmationMessage(const std::string& name) = 0;

    const std::string& GetFolder() const noexcept { return mFolder; }
    const std::string& GetSelectedName() const noexcept { return mSelectedName; }
    std::int64_t GetSelectedIndex() const noexcept { return mSelectedIndex; }
    void SetSelectedIndex(std::int64_t index) noexcept { mSelectedIndex = index; }
    const std::vector<std::unique_ptr<SampleBrowserItem>>& GetItems() const noexcept { return mItems; }
    SampleBrowserItemStyle& GetItemStyle() noexcept { return mItemStyle; }
    const std::string& GetSampleType() const noexcept { return mSampleType; }
    void SetSampleType(std::string type) { mSampleType = std::move(type); }

protected:
    // Creates one row, shows it, adds it as a child and listens to it; the
    // row is inserted at position (appended when past the end).
    SampleBrowserItem& AddItem(const std::string& entry, bool isProtected, bool showLogo, bool isDefault,
                               bool hasContainer, std::size_t position);
    // Asks the zoomable parent's viewport to bring a row near its edge
    // further into view.
    void ScrollToItem(const SampleBrowserItem& item);
    void RefreshScaledStyle();

    std::string mFolder;
    std::string mSelectedName;
    std::int64_t mSelectedIndex = -1;
    std::vector<std::unique_ptr<SampleBrowserItem>> mItems;
    std::string mSampleType;
    ZoomableComponent* mZoomableParent = nullptr;
    SampleBrowserItemStyle mItemStyle;
    bool mInSetFolder = false;
    MessagePopup* mMessagePopup = nullptr;
    // Asked once per fill: whether editing factory content is allowed.
    bool mEditingFactory = false;

private:
    void ClearItems();
};

} // namespace Velkaro::JuceVelkaroLib
