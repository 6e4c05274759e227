#pragma once

#include <rapidxml/rapidxml.hpp>

namespace juce
{
class Component;
}

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ISmartComponentListener;
class SmartComponent;
} // namespace DeclarativeUI

// The part a resizable tabbed group adds: a base component kept sized after
// the visible page, its width and/or height (bit 0 and bit 1 of the resize
// flags) following the page's plus a fixed margin, its position unchanged.
// The group listens to the base component, so its destruction only stops
// the resizing. GUI message thread only.
class ResizableTabbedGroupBase
{
public:
    using Node = rapidxml::xml_node<char>;

    static constexpr int kFollowWidth = 1;
    static constexpr int kFollowHeight = 2;

    explicit ResizableTabbedGroupBase(DeclarativeUI::ISmartComponentListener& group) : mGroup(group) {}
    virtual ~ResizableTabbedGroupBase();

    ResizableTabbedGroupBase(const ResizableTabbedGroupBase&) = delete;
    ResizableTabbedGroupBase& operator=(const ResizableTabbedGroupBase&) = delete;

    // The base component, with its margins: a width or height above 0 as
    // given, otherwise the component's current one.
    virtual void SetBaseComponent(DeclarativeUI::SmartComponent* component, int width, int height);

    // "base-component" (exact name among the built components; an unknown
    // one leaves no base), "base-w", "base-h" and "resize-flags" (expressions
    // over the numeric constants) of the element itself.
    void Init(const Node& node, DeclarativeUI::SShared& context);

    // Sizes the base after page (null: a page of no size).
    void ResizeBase(const juce::Component* page);

    DeclarativeUI::SmartComponent* GetBaseComponent() const noexcept { return mBaseComponent; }
    int GetBaseWidth() const noexcept { return mBaseWidth; }
    int GetBaseHeight() const noexcept { return mBaseHeight; }
    int GetResizeFlags() const noexcept { return mResizeFlags; }

protected:
    // True (and the base forgotten) when component is the base.
    bool ForgetIfBase(const DeclarativeUI::SmartComponent* component) noexcept;

private:
    void Attach(DeclarativeUI::SmartComponent* component);

    DeclarativeUI::ISmartComponentListener& mGroup;
    DeclarativeUI::SmartComponent* mBaseComponent = nullptr;
    int mBaseWidth = 0;
    int mBaseHeight = 0;
    int mResizeFlags = kFollowHeight;
};

} // namespace Velkaro::JuceVelkaroLib
