#pragma once

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/actions/layout/LayoutPacking.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
class SmartComponent;
} // namespace DeclarativeUI

class TabbedGroup;

// "layout": arranges some direct children of one component in a row or a
// column. Proportional items share the length in proportion to their
// remembered lengths within their limits; fixed and keep-ratio items keep
// their own sizes. The layout follows its items' and its component's
// resizes and visibility changes, and a tab change of its tabbed group.
// Components are watched, never owned; once one of them is destroyed the
// layout forgets them all and does nothing more. GUI message thread only.
class Layout : public DeclarativeUI::ISmartComponentListener, public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    using SmartComponent = DeclarativeUI::SmartComponent;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/layout/Layout";

    struct LayoutItem
    {
        SmartComponent* mComponent = nullptr;
        bool mFixed = false;
        bool mKeepRatio = false;
        bool mForceUpdate = false;
        bool mNeverResize = false;
        int mMinLength = 0; // unscaled pixels
        int mMaxLength = INT_MAX;
        float mLength = 0;
    };

    struct LayoutAttribute
    {
        SmartComponent* mLayoutComponent = nullptr;
        std::vector<LayoutItem> mItems;
        TabbedGroup* mTabbedGroup = nullptr;
        bool mHorizontal = false;
        bool mListenComps = true;
        bool mFitToScreen = false;
        int mFixedHeight = -1;
        int mFixedWidth = -1;
    };

    Layout(const std::string& name, const LayoutAttribute& attribute);
    ~Layout() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);
    static LayoutAttribute GetLayoutAttribute(const Node* node, const std::string& name,
                                              DeclarativeUI::SShared& shared);

    void ComponentClicked(SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentResized(SmartComponent* component) override;
    bool AllowVisibilityChange(SmartComponent* component, bool visible) override;
    void ComponentBeingDeleted(SmartComponent* component) override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    virtual void UpdateLayout(bool stretchCross);
    virtual void ResizeLayout(SmartComponent* changed);
    virtual void SetComponentBounds(SmartComponent* component, int x, int y, int width, int height);
    virtual void ResizeLayoutComponent(int width, int height);
    virtual int GetPreferredHeight() const;
    virtual int GetPreferredWidth() const;

    SmartComponent* GetLayoutComponent() const noexcept { return mLayoutComponent; }
    const std::vector<LayoutItem>& GetItems() const noexcept { return mItems; }
    bool IsHorizontal() const noexcept { return mHorizontal; }

protected:
    int MainOf(const SmartComponent& component) const;
    int CrossOf(const SmartComponent& component) const;
    float BaseLengthOf(const SmartComponent& component) const;
    int FixedMain() const noexcept { return mHorizontal ? mFixedWidth : mFixedHeight; }
    float VisibleLengthSum() const;
    // Records the bounds in the layout component's attachment record.
    void RecordAttachedBounds(SmartComponent* component, int x, int y, int width, int height);
    // The slots' bodies: nothing escapes a slot.
    void RunResizeLayout(SmartComponent* changed) noexcept;

    SmartComponent* mLayoutComponent = nullptr;
    std::vector<LayoutItem> mItems;
    TabbedGroup* mTabbedGroup = nullptr;
    bool mHorizontal = false;
    bool mListenComps = true;
    bool mFitToScreen = false;
    int mFixedHeight = -1;
    int mFixedWidth = -1;
    bool mInitialising = false;
    bool mUpdating = false;
    bool mResizing = false;

private:
    void HandleResized(SmartComponent* component);
    std::vector<LayoutPackItem> mPack; // reused by every pass
};

void RegisterLayoutActionFactories(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
