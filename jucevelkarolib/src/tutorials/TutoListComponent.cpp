/*
 * Shows the tutorials as clickable entries under optional group headers and passes clicks on them,
 * and on the text box's Close, Next and Previous buttons, to the TutorialAction.
 * InitAfterAllGUILoaded looks up that action and the buttons; while there is no action,
 * rebuilding, layout and clicks do nothing. RebuildList and RefreshHelpGroup fetch the groups from
 * the action, AddGroup turns them into components, and Layout stacks them from top to bottom.
 * mGroups holds raw pointers to components whose ownership went to AttachComponent, so whatever
 * removes a component has to update mGroups too.
 */
#include "jucevelkarolib/src/tutorials/TutoListComponent.h"

#include <algorithm>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/tutorials/TutoTextDisplay.h"
#include "jucevelkarolib/src/tutorials/TutorialAction.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

constexpr const char* kTutoListSource = "jucevelkarolib/src/tutorials/TutoListComponent";

// The height of text laid out left-justified in lines no wider than width.
float LeftTextHeight(const std::string& text, const juce::Font& font, float width)
{
    return TutoTextDisplay::TextHeight(text, font, width, juce::Justification::left);
}

} // namespace

TutoListComponent::TutoListComponent(const std::string& name, DeclarativeUI::SShared& shared)
    : SmartComponent(name), ISmartComponentListener(name), mShared(shared)
{
}

// The three text box buttons are found in another component and may live on, so a listener left
// registered there would be called after its own end.
TutoListComponent::~TutoListComponent()
{
    for (TutoListGroup& group : mGroups)
        for (Button* button : group.mButtons)
            if (button != nullptr)
                static_cast<SmartComponent*>(button)->RemoveListener(this);
    for (const Watched& button : {mCloseButton, mNextButton, mPrevButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

std::unique_ptr<SmartComponent> TutoListComponent::Create(const Node* node, const std::string& name,
                                                          DeclarativeUI::SShared& shared)
{
    auto list = std::make_unique<TutoListComponent>(name, shared);
    // Without a node the styles keep their defaults.
    if (node != nullptr)
        ReadTextStyles(*node, list->mStyles, true, shared);
    return list;
}

// A missing button is an error in slot 0 alone. In other slots the result is null, and the methods
// that use these buttons test for that.
SmartComponent* TutoListComponent::FindButton(SmartComponent& textBox, const char* name,
                                              const std::string& message) const
{
    SmartComponent* button = textBox.FindChild(name, true, 0);
    if (button == nullptr && mShared.mSlotIndex == 0)
        ThrowCException(message, {kTutoListSource});
    return button;
}

void TutoListComponent::InitAfterAllGUILoaded(juce::Component*)
{
    // The cast also gives null when the action found has another class, so that case ends in the
    // same warning.
    mTutorialAction = dynamic_cast<TutorialAction*>(UIBuilderUtils::FindAction(mShared, kActionName));
    if (mTutorialAction == nullptr)
    {
        GetLogger().Log("gui", CLog::Warning, "Tutorial not found");
        return;
    }
    SmartComponent* textBox = UIBuilderUtils::FindComponent(mShared, TutorialAction::kTextBoxName);
    if (textBox == nullptr)
    {
        if (mShared.mSlotIndex == 0)
            ThrowCException(std::string(TutorialAction::kTextBoxName) + " in gui-tuto.xml not found .",
                            {kTutoListSource});
        return;
    }
    mTextBox = textBox;
    mStepsLabel = FindButton(*textBox, TutorialAction::kStepCounterName,
                             "tuto_TextBox_Steps in gui-tuto.xml not found .");
    mCloseButton = FindButton(*textBox, TutorialAction::kCloseButtonName,
                              "mTuto_TextBox_Close in gui-tuto.xml not found .");
    mNextButton = FindButton(*textBox, TutorialAction::kNextButtonName,
                             "mTuto_TextBox_Next in gui-tuto.xml not found .");
    mPrevButton = FindButton(*textBox, TutorialAction::kPreviousButtonName,
                             "mTuto_TextBox_Prev in gui-tuto.xml not found .");
    for (const Watched& button : {mCloseButton, mNextButton, mPrevButton})
        if (button != nullptr)
            button->AddListener(this);
    // Kept so that SetNextIsClose(false) can restore it, and therefore read before
    // SetNextIsClose(true) can overwrite the text.
    if (mNextButton != nullptr)
        mNextText = mNextButton->GetText();
}

// Returns the rows in the order in which Layout stacks them. Without categories the headers are
// left out, as Layout then gives them no space either.
std::vector<SmartComponent*> TutoListComponent::GetRows() const
{
    std::vector<SmartComponent*> rows;
    const bool headers = mTutorialAction != nullptr && mTutorialAction->HasCategory();
    for (const TutoListGroup& group : mGroups)
    {
        if (headers && group.mHeader != nullptr)
            rows.push_back(group.mHeader);
        for (Button* button : group.mButtons)
            rows.push_back(button);
    }
    return rows;
}

void TutoListComponent::ClearButtons(TutoListGroup& group)
{
    // The buttons leave the group before the first is removed, so the group no longer lists one
    // that is going away, and ComponentBeingDeleted cannot change the vector this loop runs over.
    const std::vector<Button*> buttons = std::move(group.mButtons);
    group.mButtons.clear();
    for (Button* button : buttons)
    {
        static_cast<SmartComponent*>(button)->RemoveListener(this);
        RemoveAttachedComponent(button);
    }
}

void TutoListComponent::RemoveGroup(std::size_t index)
{
    // Moved out and erased first, so that mGroups is already consistent when the components go.
    // Later groups move down by one index, and references into mGroups from this position on
    // become invalid.
    TutoListGroup group = std::move(mGroups[index]);
    mGroups.erase(mGroups.begin() + static_cast<std::ptrdiff_t>(index));
    ClearButtons(group);
    if (group.mHeader != nullptr)
        RemoveAttachedComponent(group.mHeader);
}

void TutoListComponent::AddTutorialButton(TutoListGroup& group, const std::string& name)
{
    auto owned = std::make_unique<Button>(name, false);
    Button* button = owned.get();
    button->SetText(TutorialAction::GetDisplayName(name));
    // ComponentClicked passes this name to StartTutorialByName, so it has to be the tutorial's own
    // name and not the display name shown as text.
    button->setName(name);
    const juce::Colour background = GetBackgroundColour();
    ButtonToggleAttributes toggle;
    toggle.mIsToggle = false;
    toggle.mBgColourActive = background;
    button->SetToggleAttributes(toggle);
    button->SetBackgroundColour(background);
    button->SetAlphaHitTest(true);
    button->SetJustification(juce::Justification::centredLeft);
    // The colours it falls back to once clicked are the ones it has now; left
    // unset, the entry turns transparent after its first click, and its
    // alpha hit test then lets no later click in.
    button->UpdateAfterChildrenLoading();
    static_cast<SmartComponent*>(button)->AddListener(this);
    addAndMakeVisible(button);
    // Ownership passes on here; the raw pointer kept in the group is valid until the button is
    // removed or its deletion is reported.
    AttachComponent(std::move(owned));
    group.mButtons.push_back(button);
}

// A group is identified by the component name of its header. A known group keeps its header and
// its place and has its entries replaced, so repeated calls do not pile up rows. mTutorialAction
// must not be null, which both callers check.
void TutoListComponent::AddGroup(const std::string& groupName, const std::vector<std::string>& names)
{
    auto found =
        std::find_if(mGroups.begin(), mGroups.end(),
                     [&](const TutoListGroup& g)
                     { return g.mHeader != nullptr && g.mHeader->getName().toStdString() == groupName; });
    if (found == mGroups.end())
    {
        auto header = std::make_unique<SmartComponent>(groupName);
        TutoListGroup group;
        group.mHeader = header.get();
        // Shown further down if the action has categories; otherwise the header just serves to
        // find the group again.
        header->setVisible(false);
        addChildComponent(header.get());
        AttachComponent(std::move(header));
        mGroups.push_back(group);
        // push_back may have moved the vector's storage, so the iterator is taken afresh.
        found = mGroups.end() - 1;
    }
    else
        ClearButtons(*found);

    TutoListGroup& group = *found;
    if (mTutorialAction->HasCategory())
    {
        group.mHeader->SetText(groupName);
        group.mHeader->SetJustification(juce::Justification::centredLeft);
        group.mHeader->setVisible(true);
    }
    // This group shows a single entry: the action's help tutorial if names contains it, else
    // kUnknownHost if that is listed. With names A and B and help tutorial B, the one row is B;
    // with help tutorial C and no kUnknownHost in names, nothing is left to show.
    if (groupName == kHelpGroup)
    {
        const std::string& host = mTutorialAction->GetHelpTutorialName();
        std::string shown;
        if (std::find(names.begin(), names.end(), host) != names.end() && !host.empty())
            shown = host;
        else if (std::find(names.begin(), names.end(), kUnknownHost) != names.end())
            shown = kUnknownHost;
        if (shown.empty())
        {
            // Removes the header as well and invalidates both group and found, hence the return
            // right after it.
            RemoveGroup(static_cast<std::size_t>(found - mGroups.begin()));
            return;
        }
        AddTutorialButton(group, shown);
        return;
    }
    for (const std::string& name : names)
        AddTutorialButton(group, name);
}

void TutoListComponent::RebuildList()
{
    if (mTutorialAction == nullptr)
        return;
    const std::vector<TutorialAction::TutorialGroup> groups = mTutorialAction->GetTutorialGroups();
    // Only the engine's groups are refilled: a group the engine no longer
    // has keeps its header and entries (a click on an entry whose tutorial
    // is gone starts nothing).
    for (const auto& [group, names] : groups)
        AddGroup(group, names);
    // Runs once after the last group, because the position of a row depends on the heights of the
    // rows above it.
    Layout();
}

// Refills the help group and leaves the other groups' components in place. If AddGroup removed the
// help group earlier and it now has an entry to show, it is created again at the end of mGroups
// and so appears last.
void TutoListComponent::RefreshHelpGroup()
{
    if (mTutorialAction == nullptr)
        return;
    const std::vector<TutorialAction::TutorialGroup> groups = mTutorialAction->GetTutorialGroups();
    const auto help =
        std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.first == kHelpGroup; });
    if (help != groups.end())
        AddGroup(help->first, help->second);
    Layout();
}

void TutoListComponent::ShowNextButton(bool visible)
{
    if (mNextButton != nullptr)
        mNextButton->setVisible(visible);
}

void TutoListComponent::ShowPrevButton(bool visible)
{
    if (mPrevButton != nullptr)
        mPrevButton->setVisible(visible);
}

// Changes the label alone: a click on the button still ends in RequestStepChange(1).
void TutoListComponent::SetNextIsClose(bool isClose)
{
    if (mNextButton != nullptr)
        mNextButton->SetText(isClose ? std::string("Close") : mNextText);
}

// Measures text in unscaled units and multiplies the height by the scale. With scale 2 and a
// component 400 wide, text is wrapped at 200 with the unscaled font; a height of 40 becomes 80,
// and the font is set at twice its size.
void TutoListComponent::Layout()
{
    if (mTutorialAction == nullptr)
        return;
    const float s = GetScale();
    const auto W = static_cast<float>(getWidth());
    // The test avoids a division by zero while the scale is not positive.
    const float width = s > 0.0f ? W / s : W;
    const TutoTextStyle& title = StyleOf(mStyles, TutorialTextStyle::kMainTitle);
    const TutoTextStyle& header = StyleOf(mStyles, TutorialTextStyle::kHeader);
    const TutoTextStyle& body = StyleOf(mStyles, TutorialTextStyle::kBody);
    const juce::Font titleFont = title.mFont.withHeight(title.mSize);
    const juce::Font headerFont = header.mFont.withHeight(header.mSize);
    const juce::Font bodyFont = body.mFont.withHeight(body.mSize);

    // The title is built anew on each layout, so a pointer to it must not be kept across calls.
    if (mTitle != nullptr)
        RemoveAttachedComponent(mTitle);
    const std::string& titleText = mTutorialAction->GetListTitle();
    auto ownedTitle = std::make_unique<SmartComponent>(titleText);
    mTitle = ownedTitle.get();
    mTitle->SetResizeFont(false);
    mTitle->SetText(titleText);
    mTitle->SetFont(title.mFont.withHeight(title.mSize * s));
    mTitle->SetTextColour(title.mColour);
    mTitle->SetJustification(juce::Justification::centredLeft);
    const int hT = static_cast<int>(LeftTextHeight(titleText, titleFont, width) * s);
    mTitle->setBounds(static_cast<int>(title.mTextX * s), 0, static_cast<int>(W), hT);
    addAndMakeVisible(mTitle);
    AttachComponent(std::move(ownedTitle));
    // Bottom of the rows placed so far, plus the gap. At scale 1, a title 30 high with gap 10
    // gives 40; a header 20 high with body gap 5 moves it to 65, and an entry 18 high to 88. It
    // stays a float so that fractions of the gaps add up and are cut off just for each row's own
    // bounds.
    float y = static_cast<float>(hT) + title.mTextY;

    const bool headers = mTutorialAction->HasCategory();
    for (TutoListGroup& group : mGroups)
    {
        if (headers && group.mHeader != nullptr)
        {
            const int hH = static_cast<int>(LeftTextHeight(group.mHeader->GetText(), headerFont, width) * s);
            group.mHeader->SetResizeFont(false);
            group.mHeader->SetFont(header.mFont.withHeight(header.mSize * s));
            group.mHeader->SetTextColour(header.mColour);
            group.mHeader->setBounds(static_cast<int>(header.mTextX * s), static_cast<int>(y),
                                     static_cast<int>(W), hH);
            y += static_cast<float>(hH) + body.mTextY;
        }
        for (Button* button : group.mButtons)
        {
            const juce::Colour active = body.mColour.withAlpha(kActiveTextAlpha);
            button->SetTextColours(body.mColour, active, active);
            button->SetResizeFont(false);
            button->SetFont(body.mFont.withHeight(body.mSize * s));
            const int hB = static_cast<int>(LeftTextHeight(button->GetText(), bodyFont, width) * s);
            button->setBounds(static_cast<int>(body.mTextX * s), static_cast<int>(y), static_cast<int>(W),
                              hB);
            y += static_cast<float>(hB) + body.mTextY;
        }
        // Added after each group, even one without entries or a visible header.
        y += 2.0f * header.mTextY;
    }
    repaint();
}

// Row heights and fonts depend on the width and the scale, so a new size means a full layout.
void TutoListComponent::UpdateChildBounds()
{
    Layout();
}

bool TutoListComponent::IsEntry(const SmartComponent* component) const
{
    for (const TutoListGroup& group : mGroups)
        for (const Button* button : group.mButtons)
            if (button == component)
                return true;
    return false;
}

void TutoListComponent::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    TutorialAction* action = mTutorialAction;
    // The null test on component matters further down too: a missing button's getComponent() is
    // null, so a null component would compare equal to it.
    if (action == nullptr || component == nullptr)
        return;
    if (IsEntry(component))
    {
        // The start may rebuild this list: nothing of the entry is used after it.
        const std::string name = component->getName().toStdString();
        // The lambda captures the action and a copy of the name instead of this, so it does not
        // depend on the list's members while the tutorial starts.
        action->Guarded("StartTutorialByName", [action, name] { action->StartTutorialByName(name); });
    }
    else if (component == mCloseButton.getComponent())
        action->Guarded("Close", [action] { action->StopTutorial(); });
    else if (component == mNextButton.getComponent())
        action->Guarded("Next", [action] { action->RequestStepChange(1); });
    else if (component == mPrevButton.getComponent())
        action->Guarded("Previous", [action] { action->RequestStepChange(0); });
}

void TutoListComponent::ComponentBeingDeleted(SmartComponent* component)
{
    // Goes through pointers because a braced list of the members would hold copies, and setting
    // those to null would leave the members unchanged.
    for (Watched* button : {&mCloseButton, &mNextButton, &mPrevButton})
        if (button->getComponent() == component)
            *button = nullptr;
    // Compares addresses without touching the dying button. Left in the group, its pointer would
    // dangle and be used by the next Layout, ClearButtons or the destructor.
    for (TutoListGroup& group : mGroups)
        group.mButtons.erase(std::remove(group.mButtons.begin(), group.mButtons.end(), component),
                             group.mButtons.end());
}

} // namespace Velkaro::JuceVelkaroLib
