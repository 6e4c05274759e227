/*
 * Drives the debug strip from two kinds of event: a change of parent, which attaches or detaches
 * an owner and makes the buttons and tools, and clicks reported by the components it listens to.
 * An Alt+click moves the selection, which is then handed to both tools as their target. Toolbar
 * and tools hold plain pointers to a component they do not own, so a deletion notice has to clear
 * them all. The tools must be taken off a component before they are destroyed.
 */
#include "jucevelkarolib/src/widgets/debug/DebugToolbar.h"

#include "basictools/Log.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"
#include "jucevelkarolib/src/widgets/debug/SmartComponentMover.h"
#include "jucevelkarolib/src/widgets/debug/SmartComponentParamEditor.h"

namespace Velkaro::JuceVelkaroLib
{

DebugToolbar::DebugToolbar()
    : ISmartComponentListener("Debug Toolbar Listener"), SmartComponent("Debug Toolbar")
{
    SetBackgroundColour(CSingleton<VColour>::GetInstance()->GetColour(ColourKeys::kBgDarkBlue));
    setSize(kWidth, kHeight);
}

DebugToolbar::~DebugToolbar()
{
    // Detaching comes first: StopWatching needs the tools alive to take them off the selected
    // component.
    Attach(nullptr);
    mSelectedComponent = nullptr;
    mParamEditor.reset();
    mComponentMover.reset();
}

void DebugToolbar::StopWatching(DeclarativeUI::SmartComponent& component)
{
    if (mComponentMover != nullptr)
        component.RemoveListener(mComponentMover.get());
    if (mParamEditor != nullptr)
        component.RemoveListener(mParamEditor.get());
}

void DebugToolbar::SetToolTargets(DeclarativeUI::SmartComponent* target)
{
    for (DebugToolbarComponent* tool : {static_cast<DebugToolbarComponent*>(mParamEditor.get()),
                                        static_cast<DebugToolbarComponent*>(mComponentMover.get())})
        if (tool != nullptr)
        {
            tool->SetTarget(target);
            tool->Refresh();
        }
}

void DebugToolbar::Attach(DeclarativeUI::ISmartComponentListener* owner)
{
    if (mOwnerListener != nullptr)
    {
        for (const auto& button : mButtons)
        {
            button->RemoveListener(this);
            button->RemoveListener(mOwnerListener);
        }
        if (mSelectedComponent != nullptr)
            StopWatching(*mSelectedComponent);
        for (const auto& button : mButtons)
            removeChildComponent(button.get());
        mButtons.clear();
    }
    // The owner is stored before the buttons are made because AddButton registers mOwnerListener
    // with each of them.
    mOwnerListener = owner;
    if (owner == nullptr)
        return;
    AddButton("Save");
    AddButton("Rebuild");
    // The assignments below destroy any earlier tools, so the selected component must stop calling
    // them first.
    if (mSelectedComponent != nullptr)
        StopWatching(*mSelectedComponent);
    mComponentMover = std::make_unique<SmartComponentMover>("Component Mover");
    mParamEditor = std::make_unique<SmartComponentParamEditor>("Component Param Editor");
    // The parameter editor covers the lower half of the mover's area, y 30 to 60; added second, it
    // lies in front there.
    mComponentMover->setBounds(0, 0, 700, 60);
    mParamEditor->setBounds(0, 30, 700, 30);
    for (DeclarativeUI::SmartComponent* tool :
         {static_cast<DeclarativeUI::SmartComponent*>(mComponentMover.get()),
          static_cast<DeclarativeUI::SmartComponent*>(mParamEditor.get())})
    {
        addAndMakeVisible(tool);
        tool->UpdateAfterChildrenLoading();
        tool->UpdateChildBounds();
        tool->repaint();
    }
    UpdateAfterChildrenLoading();
}

void DebugToolbar::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    // A parent that is no listener, or no parent at all, gives null and detaches. The comparison
    // below keeps buttons and tools when only a higher ancestor changed.
    auto* owner = dynamic_cast<DeclarativeUI::ISmartComponentListener*>(getParentComponent());
    if (owner != mOwnerListener)
        Attach(owner);
}

void DebugToolbar::AddButton(const std::string& name)
{
    const VColour& colours = *CSingleton<VColour>::GetInstance();
    auto button = std::make_unique<Button>(name + "_Button", false);
    button->SetText(name);
    button->SetBackgroundColour(colours.GetColour(ColourKeys::kPopupMenuBg));
    button->SetHoverColour(colours.GetColour(ColourKeys::kPopupMenuActiveBg));
    const juce::Colour text = colours.GetColour(ColourKeys::kPopupMenuText);
    button->SetTextColour(text);
    button->SetTextColours(text, text, colours.GetColour(ColourKeys::kPopupMenuActiveText));
    // Buttons stand 102 apart, which leaves a gap of 2: the first starts at 900, the second at
    // 1002.
    button->setBounds(900 + 102 * static_cast<int>(mButtons.size()), 0, 100, getHeight());
    button->AddListener(mOwnerListener);
    button->AddListener(this);
    addAndMakeVisible(button.get());
    button->UpdateAfterChildrenLoading();
    mButtons.push_back(std::move(button));
}

void DebugToolbar::ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;
    // Another component could bear the same name, so the clicked one must also be among the
    // toolbar's own buttons.
    for (const auto& button : mButtons)
        if (button.get() == component && component->getName() == "Save_Button" && mParamEditor != nullptr)
            mParamEditor->SaveDisplayNames();
    if (!event.mods.isAltDown())
        return;
    // A second Alt+click on the selected component passes here too, which takes the mover off
    // before it is added again.
    if (mSelectedComponent != nullptr)
    {
        mSelectedComponent->SetDebugFrameVisible(false);
        StopWatching(*mSelectedComponent);
    }
    mSelectedComponent = component;
    component->SetDebugFrameVisible(true);
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
    SetToolTargets(component);
    if (mComponentMover != nullptr)
        component->AddListener(mComponentMover.get());
}

void DebugToolbar::ComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component == nullptr || component != mSelectedComponent)
        return;
    // This also refreshes both tools, so their fields go back to the state without a target.
    SetToolTargets(nullptr);
    mSelectedComponent = nullptr;
}

} // namespace Velkaro::JuceVelkaroLib
