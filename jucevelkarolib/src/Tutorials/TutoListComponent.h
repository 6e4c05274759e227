#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelkarolib/src/DeclarativeUI/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class TutorialAction;

namespace DeclarativeUI
{
struct SShared;
} // namespace DeclarativeUI

// "tuto-list": the list of tutorials, one row per category followed by a row
// per tutorial (its display name), and the driver of the step text box. Once
// the GUI is built it binds to the action named "Tutorial", finds the text
// box "tuto_TextBox" and its counter, Close, Next and Previous buttons, and
// keeps the Next button's caption (the action shows "Close" on the last
// step). A click on a row starts that tutorial; Close, Next and Previous
// drive the running one. The "Routing Help" group lists only the help for
// the current host. GUI message thread only.
class TutoListComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kElementName = "tuto-list";
    static constexpr const char* kActionName = "Tutorial";
    static constexpr const char* kHelpGroup = "Routing Help";
    static constexpr int kRowHeight = 24;

    TutoListComponent(const std::string& name, DeclarativeUI::SShared& shared);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void RebuildList();
    void RefreshHelpGroup();
    const std::string& GetNextCaption() const noexcept { return mNextCaption; }
    TutorialAction* GetAction() const noexcept { return mAction; }
    // The rows in order: a category row's name is the category with a
    // "group:" prefix, a tutorial row's the tutorial's name.
    std::vector<DeclarativeUI::SmartComponent*> GetRows() const;

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    DeclarativeUI::SmartComponent* FindButton(DeclarativeUI::SmartComponent& textBox, const char* name) const;
    void RemoveRows();

    DeclarativeUI::SShared& mShared;
    TutorialAction* mAction = nullptr;
    DeclarativeUI::SmartComponent* mClose = nullptr;
    DeclarativeUI::SmartComponent* mNext = nullptr;
    DeclarativeUI::SmartComponent* mPrevious = nullptr;
    std::string mNextCaption;
    std::vector<DeclarativeUI::SmartComponent*> mRows;
    std::vector<DeclarativeUI::SmartComponent*> mEntries;
};

} // namespace Velkaro::JuceVelkaroLib
