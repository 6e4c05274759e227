#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/tutorials/TutoTextStyle.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;
class TutorialAction;

namespace DeclarativeUI
{
struct SShared;
} // namespace DeclarativeUI

// One group of the tutorial list: its header (named after the group) and
// one button per listed tutorial (named after the tutorial). The list owns
// them through its child records; these pointers only find them.
struct TutoListGroup
{
    DeclarativeUI::SmartComponent* mHeader = nullptr;
    std::vector<Button*> mButtons;
};

// "tuto-list": the tutorials the user can start, under a title line and one
// header per group, and the controller of the tutorial text box's Close,
// Next and Previous buttons. Once the GUI is built it binds to the action
// named "Tutorial" and finds "tuto_TextBox" with its step counter and
// buttons; the Next button's caption is kept (the engine shows "Close" on
// the last step). A click on an entry starts that tutorial; Next and
// Previous move now or after the step's waiting time. The "Routing Help"
// group lists only the help of the current host (else "Unknown Host"). The
// element's children are its text styles (with "text-x"), not components.
// GUI message thread only.
class TutoListComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kElementName = "tuto-list";
    static constexpr const char* kActionName = "Tutorial";
    static constexpr const char* kHelpGroup = "Routing Help";
    static constexpr const char* kUnknownHost = "Unknown Host";
    static constexpr juce::uint8 kActiveTextAlpha = 0xCC;

    TutoListComponent(const std::string& name, DeclarativeUI::SShared& shared);
    ~TutoListComponent() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    // Refills the groups the engine has (a group it no longer has stays as
    // it was) and lays the list out.
    void RebuildList();
    // Refills the "Routing Help" group only (the host changed).
    void RefreshHelpGroup();
    void ShowNextButton(bool visible);
    void ShowPrevButton(bool visible);
    void SetNextIsClose(bool isClose);
    void Layout();

    const std::string& GetNextCaption() const noexcept { return mNextText; }
    TutorialAction* GetAction() const noexcept { return mTutorialAction; }
    const std::vector<TutoListGroup>& GetGroups() const noexcept { return mGroups; }
    DeclarativeUI::SmartComponent* GetTitle() const noexcept { return mTitle; }
    DeclarativeUI::SmartComponent* GetTextBox() const noexcept { return mTextBox.getComponent(); }
    DeclarativeUI::SmartComponent* GetStepsLabel() const noexcept { return mStepsLabel.getComponent(); }
    const TutoTextStyles& GetStyles() const noexcept { return mStyles; }
    // Headers (when shown) and entries, in order.
    std::vector<DeclarativeUI::SmartComponent*> GetRows() const;

    void UpdateChildBounds() override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    using Watched = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;

    DeclarativeUI::SmartComponent* FindButton(DeclarativeUI::SmartComponent& textBox, const char* name,
                                              const std::string& message) const;
    void AddGroup(const std::string& group, const std::vector<std::string>& names);
    void AddTutorialButton(TutoListGroup& group, const std::string& name);
    void RemoveGroup(std::size_t index);
    void ClearButtons(TutoListGroup& group);
    bool IsEntry(const DeclarativeUI::SmartComponent* component) const;

    std::vector<TutoListGroup> mGroups;
    DeclarativeUI::SShared& mShared;
    Watched mTextBox;
    Watched mNextButton;
    Watched mPrevButton;
    Watched mCloseButton;
    Watched mStepsLabel;
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    std::string mNextText;
    TutorialAction* mTutorialAction = nullptr;
    TutoTextStyles mStyles;
};

} // namespace Velkaro::JuceVelkaroLib
