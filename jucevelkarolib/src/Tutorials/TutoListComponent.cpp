/*
 * Builds the tutorial rows from the groups the action reports, and turns clicks on rows and text
 * box buttons into calls on that action. InitAfterAllGUILoaded has to run before RebuildList,
 * which leaves the list empty while no action is bound. Ownership of a row passes to
 * AttachComponent; the row vectors here hold plain pointers and are emptied before the rows are
 * removed.
 */
#include "jucevelkarolib/src/Tutorials/TutoListComponent.h"

#include <algorithm>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelkarolib/src/Tutorials/TutorialAction.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

constexpr const char* kTutoListSource = "jucevelkarolib/src/Tutorials/TutoListComponent";
constexpr const char* kTutoGroupPrefix = "group:";

} // namespace

TutoListComponent::TutoListComponent(const std::string& name, DeclarativeUI::SShared& shared)
    : SmartComponent(name), ISmartComponentListener(name), mShared(shared)
{
}

std::unique_ptr<SmartComponent> TutoListComponent::Create(const Node*, const std::string& name,
                                                          DeclarativeUI::SShared& shared)
{
    return std::make_unique<TutoListComponent>(name, shared);
}

// A missing component is an error only in slot 0. In other slots the result can be null, and
// callers have to allow for it.
SmartComponent* TutoListComponent::FindButton(SmartComponent& textBox, const char* name) const
{
    SmartComponent* button = textBox.FindChild(name, true, 0);
    if (button == nullptr && mShared.mSlotIndex == 0)
        ThrowCException(std::string(name) + " in gui-tuto.xml not found .", {kTutoListSource});
    return button;
}

void TutoListComponent::InitAfterAllGUILoaded(juce::Component*)
{
    // The cast gives null both for a missing action and for one of another type. Setup goes on
    // after the warning, but the list then stays empty and clicks do nothing.
    mAction = dynamic_cast<TutorialAction*>(UIBuilderUtils::FindAction(mShared, kActionName));
    if (mAction == nullptr)
        GetLogger().Log("gui", CLog::Warning, "Tutorial not found");
    SmartComponent* textBox = UIBuilderUtils::FindComponent(mShared, TutorialAction::kTextBoxName);
    if (textBox == nullptr)
    {
        if (mShared.mSlotIndex == 0)
            ThrowCException(std::string(TutorialAction::kTextBoxName) + " in gui-tuto.xml not found .",
                            {kTutoListSource});
        return;
    }
    // The result is dropped on purpose: the call serves only to make a missing counter fail in
    // slot 0.
    FindButton(*textBox, TutorialAction::kStepCounterName);
    mClose = FindButton(*textBox, TutorialAction::kCloseButtonName);
    mNext = FindButton(*textBox, TutorialAction::kNextButtonName);
    mPrevious = FindButton(*textBox, TutorialAction::kPreviousButtonName);
    for (SmartComponent* button : {mClose, mNext, mPrevious})
        if (button != nullptr)
            button->AddListener(this);
    if (mNext != nullptr)
        mNextCaption = mNext->GetText();
}

std::vector<SmartComponent*> TutoListComponent::GetRows() const
{
    return mRows;
}

void TutoListComponent::RemoveRows()
{
    // The members are emptied first, so a ComponentBeingDeleted that arrives while a row is
    // removed finds nothing to erase, and the loop runs over its own copy.
    const std::vector<SmartComponent*> rows = std::move(mRows);
    mRows.clear();
    mEntries.clear();
    for (SmartComponent* row : rows)
        RemoveAttachedComponent(row);
}

void TutoListComponent::RebuildList()
{
    RemoveRows();
    if (mAction == nullptr)
        return;
    const std::string& help = mAction->GetHelpTutorialName();
    int y = 0;
    // Each row starts kRowHeight below the last, so the third one is at y 48. Only tutorial rows
    // get the listener and a place in mEntries, which is why a click on a category row starts
    // nothing.
    const auto addRow = [&](const std::string& name, const std::string& text, bool entry)
    {
        auto row = std::make_unique<SmartComponent>(name);
        row->SetText(text);
        row->setBounds(0, y, getWidth(), kRowHeight);
        y += kRowHeight;
        // The plain pointer must be taken before the move, which leaves row null.
        SmartComponent* added = row.get();
        AttachComponent(std::move(row));
        mRows.push_back(added);
        if (entry)
        {
            mEntries.push_back(added);
            added->AddListener(this);
        }
    };
    for (const auto& [category, names] : mAction->GetTutorialGroups())
    {
        // In kHelpGroup only the name equal to help is kept, and a category left with no names
        // gets no heading row. With names A, B and C there and help B, the group adds two rows:
        // the heading and B.
        std::vector<std::string> shown;
        for (const std::string& name : names)
            if (category != kHelpGroup || name == help)
                shown.push_back(name);
        if (shown.empty())
            continue;
        addRow(kTutoGroupPrefix + category, category, false);
        for (const std::string& name : shown)
            addRow(name, TutorialAction::GetDisplayName(name), true);
    }
    repaint();
}

void TutoListComponent::RefreshHelpGroup()
{
    RebuildList();
}

void TutoListComponent::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    // The lambdas below capture this local pointer and not the list, so they do not depend on the
    // list's members.
    TutorialAction* action = mAction;
    // The test for a null component also matters because an absent button leaves its member null,
    // and null would match it.
    if (action == nullptr || component == nullptr)
        return;
    if (component == mClose)
        action->Guarded("Close", [action] { action->StopTutorial(); });
    else if (component == mNext)
        action->Guarded("Next", [action] { action->RequestStepChange(1); });
    else if (component == mPrevious)
        action->Guarded("Previous", [action] { action->RequestStepChange(0); });
    else if (std::find(mEntries.begin(), mEntries.end(), component) != mEntries.end())
    {
        // The row's name is the tutorial's own name as given to addRow, not the display name shown
        // as its text.
        const std::string name = component->getName().toStdString();
        // The start may rebuild this list: nothing of the row is used after it.
        action->Guarded("StartTutorialByName", [action, name] { action->StartTutorialByName(name); });
    }
}

void TutoListComponent::ComponentBeingDeleted(SmartComponent* component)
{
    // The members are tested independently, so each one that holds the component is cleared.
    if (component == mClose)
        mClose = nullptr;
    if (component == mNext)
        mNext = nullptr;
    if (component == mPrevious)
        mPrevious = nullptr;
    mRows.erase(std::remove(mRows.begin(), mRows.end(), component), mRows.end());
    mEntries.erase(std::remove(mEntries.begin(), mEntries.end(), component), mEntries.end());
}

} // namespace Velkaro::JuceVelkaroLib
