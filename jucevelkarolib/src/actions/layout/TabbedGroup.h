#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;

namespace DeclarativeUI
{
struct SShared;
class UIBuilder;
class SmartComponent;
} // namespace DeclarativeUI

// One toggle button of a tabbed group and the pages it shows.
struct TabbedGroupConnection
{
    Button* mButton = nullptr;
    std::vector<DeclarativeUI::SmartComponent*> mPages;
};

// An action that ties toggle buttons to pages of components: selecting a
// connection turns its button on and shows its page, turns every other
// button off and hides every other page. A group with exactly one connection
// is a single toggle between that page (on) and an optional off component.
//
// Selections are announced through the signals "SwitchVisible",
// "SwitchVisibleByClick", "ChangeFinished" and "ChangeFinishedForComponent";
// other objects drive the group through its slots. Component pointers point
// into the GUI tree and are never owned; the group listens to each of them
// and forgets all its connections when any of them is destroyed, so it never
// reaches a dead widget. Slots and listener notifications never let an
// exception out: they log it. GUI message thread only.
class TabbedGroup : public DeclarativeUI::ISmartComponentListener,
                    public DeclarativeUI::Signals,
                    public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;

    static constexpr const char* kSource = "jucevelkarolib/src/actions/TabbedGroup";

    explicit TabbedGroup(const std::string& name);
    ~TabbedGroup() override;

    // A new group that has read its attributes; the caller owns it.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& context);

    // "select-on-mouse-entry", "set-active-on-show" and "all-off-idx" of the
    // element itself; boolean texts other than "0" and "1" throw.
    virtual void ReadAttributes(const Node& node, const std::string& name, DeclarativeUI::SShared& context);

    // Appends a connection and its slots; the first one starts selected,
    // later ones hidden. A connection after one that set the off component
    // throws before anything changes.
    void AddConnection(Button* button, std::vector<DeclarativeUI::SmartComponent*>&& pages,
                       DeclarativeUI::SmartComponent* offComponent);

    // The single toggle of a one-connection group: on for index > 0. With
    // several connections an index outside them throws and changes nothing.
    virtual void SelectTab(int index, bool byClick);
    // A click (or mouse entry) on a connection's button.
    virtual void OnButtonClicked(DeclarativeUI::SmartComponent* component);
    // One connection's button and pages hidden or shown; the selection stays.
    // An index outside the connections is logged and changes nothing.
    void HidePage(int index);
    void ShowPage(int index);
    // Single-connection groups: the page (and button) on or off, the off
    // component the other way round.
    virtual void SetToggleOn(bool on);
    // The initial selection by a component of a page (the single toggle:
    // off exactly for the off component).
    void SelectPageOfComponent(DeclarativeUI::SmartComponent* component);
    // The strict build's check; nothing in the plain group.
    virtual void CheckConsistency();

    bool IsSetActiveOnShow() const noexcept { return mSetActiveOnShow; }
    bool IsSelectOnMouseEntry() const noexcept { return mSelectOnMouseEntry; }
    int GetAllOffIndex() const noexcept { return mAllOffIndex; }
    int GetPreviousIndex() const noexcept { return mPreviousIndex; }
    const std::vector<TabbedGroupConnection>& GetConnections() const noexcept { return mConnections; }
    DeclarativeUI::SmartComponent* GetOffComponent() const noexcept { return mOffComponent; }
    const std::string& GetName() const noexcept { return mName; }

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void MouseEntered(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

protected:
    // The switch itself, whatever the derived groups do with SelectTab.
    void SelectTabDirectly(int index, bool byClick);
    void Watch(DeclarativeUI::SmartComponent* component);
    // Runs a slot or notification body; whatever it throws is logged.
    void Guarded(const char* operation, const std::function<void()>& body);
    void EmitSwitched(int index, bool byClick);
    void EmitChangeFinished() { mChangeFinished(); }
    void EmitSwitchVisible(int index) { mSwitchVisible(index); }
    void EmitChangeFinishedForComponent(int index) { mChangeFinishedForComponent(index); }
    std::vector<TabbedGroupConnection>& Connections() noexcept { return mConnections; }

private:
    void RegisterSlotOnce(const std::string& name, std::function<void()> body);
    void SetPageVisible(int index, bool visible, const char* operation);

    boost::signals2::signal<void(int)> mSwitchVisible;
    boost::signals2::signal<void(int)> mSwitchVisibleByClick;
    boost::signals2::signal<void()> mChangeFinished;
    boost::signals2::signal<void(int)> mChangeFinishedForComponent;

    std::string mName;
    std::vector<TabbedGroupConnection> mConnections;
    DeclarativeUI::SmartComponent* mOffComponent = nullptr;
    bool mSelectOnMouseEntry = false;
    int mAllOffIndex = -1;
    bool mSetActiveOnShow = true;
    int mPreviousIndex = -1;
};

// The completion of a tabbed group just made from its element: one
// connection per "controller" child (with the preprocessing directives), then
// the initial selection of the first "default" child, then, in a strict
// build, the group's own check. Anything but a TabbedGroup is left alone.
void BuildTabbedGroupActions(DeclarativeUI::ISmartComponentListener& action,
                             const rapidxml::xml_node<char>& node, const std::string& title,
                             DeclarativeUI::UIBuilder& builder);

} // namespace Velkaro::JuceVelkaroLib
