/*
 * Shows a popup above a full-size panel that is its sibling in the parent component, and hides
 * both on Escape or on a press on the panel, as the flags allow. The panel is attached to the
 * parent in UpdateAfterChildrenLoading, and until then Show does nothing. Listener callbacks from
 * the panel and the parent drive closing, recentring and forgetting a destroyed parent. Show may
 * run code that destroys the popup or its parent, so state is checked again after such calls.
 */
#include "jucevelkarolib/src/widgets/controls/VTopLevelComponent.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

// The cast drops the high bits: 0x119 is stored as 0x19, which is CloseOnClick, DarkenParent and
// CenterOnOpening.
VTopLevelComponent::VTopLevelComponent(const std::string& name, std::uint32_t flags)
    : OpenGLRenderedSmartComponent(name), ISmartComponentListener(name),
      mTransparentPanel(name + "_TransparentPanel"), mFlags(static_cast<std::uint8_t>(flags))
{
    mTransparentPanel.AddListener(this);
    // A press beside the popup counts at once, not on the release.
    mTransparentPanel.SetClickedOnPress(true);
    ApplyDarkening();
    setWantsKeyboardFocus(true);
}

VTopLevelComponent::~VTopLevelComponent()
{
    // The panel is a member, so it has to leave the parent's child list before it is destroyed. A
    // parent that died first has already set mParent to null.
    mTransparentPanel.RemoveListener(this);
    if (mParent != nullptr)
    {
        mParent->RemoveListener(this);
        mParent->removeChildComponent(&mTransparentPanel);
    }
}

void VTopLevelComponent::ApplyDarkening()
{
    // Without darkening the fill has alpha 0, so the panel is invisible yet still there to take
    // clicks. The default colour is black with alpha 127 of 255, about half.
    mTransparentPanel.SetBackgroundColour((mFlags & DarkenParent) != 0 ? mDarkeningColour
                                                                       : juce::Colour(0x00FFFFFFu));
    mTransparentPanel.repaint();
}

void VTopLevelComponent::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    // An absent attribute leaves the constructor's bit alone. With flags 17, a false
    // close-on-click gives 16, and leaving it out keeps 17.
    const auto flag = [&](const char* attribute, Flags bit)
    {
        if (const auto* found = element.Find(attribute))
        {
            if (xml_tools::GetBoolWithConstants(found, getName().toStdString(), shared.mNumericConstants))
                mFlags |= bit;
            else
                mFlags &= static_cast<std::uint8_t>(~bit);
        }
    };
    flag("close-on-click", CloseOnClick);
    flag("close-on-escape", CloseOnEscape);
    flag("darkening-parent", DarkenParent);
    flag("center-on-opening", CenterOnOpening);
    // Tested after the flags are read, so a darkening colour counts only when darkening ends up
    // on.
    if ((mFlags & DarkenParent) != 0)
        if (const auto* colour = element.Find("darkening-color"))
            mDarkeningColour = VColour::GetColourFromAttribute(colour, shared);
    ApplyDarkening();
}

void VTopLevelComponent::UpdateAfterChildrenLoading()
{
    OpenGLRenderedSmartComponent::UpdateAfterChildrenLoading();
    // The popup must already sit in its parent here; a missing parent fails the cast just as one
    // of the wrong type does.
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
    {
        mParent = nullptr;
        ThrowCException("The parent component of toplevel " + getName().toStdString() +
                            " should be a smartcomponent",
                        {"jucevelkarolib/src/widgets/VTopLevelComponent", 50});
    }
    mParent = parent;
    // The parent does not take ownership of the panel. addChildComponent leaves its visibility
    // alone, so it is hidden explicitly below until Show.
    parent->addChildComponent(&mTransparentPanel);
    parent->AddListener(this);
    mTransparentPanel.setVisible(false);
    mTransparentPanel.InheritRenderContext();
}

void VTopLevelComponent::CoverParent()
{
    if (mParent == nullptr)
        return;
    Recentre();
    mTransparentPanel.setSize(mParent->getWidth(), mParent->getHeight());
}

// Coordinates are relative to the parent and are not clamped: a popup 300 wide on a parent 200
// wide lands at x = -50.
void VTopLevelComponent::Recentre()
{
    // Integer halves, so a 100 x 60 popup on a 500 x 401 parent sits at (200, 170).
    if (mParent != nullptr && (mFlags & CenterOnOpening) != 0)
        setTopLeftPosition(mParent->getWidth() / 2 - getWidth() / 2,
                           mParent->getHeight() / 2 - getHeight() / 2);
}

void VTopLevelComponent::Show(const std::string& reason)
{
    // Without its parent the popup has nothing to show over.
    if (mParent == nullptr)
        return;
    mTransparentPanel.setSize(mParent->getWidth(), mParent->getHeight());
    ApplyDarkening();
    mTransparentPanel.setVisible(true);
    // The base Show may lead to this popup or its parent being destroyed, so both are tested
    // before any member is used again.
    const juce::Component::SafePointer<VTopLevelComponent> self(this);
    OpenGLRenderedSmartComponent::Show(reason);
    if (self == nullptr || mParent == nullptr)
        return;
    // Fitted a second time because sizes may have changed during the base Show.
    CoverParent();
    // Order matters: the panel comes forward first and the popup after it, otherwise the panel
    // would cover the popup and take its clicks. Passing false keeps these calls from moving the
    // keyboard focus.
    mTransparentPanel.toFront(false);
    setAlwaysOnTop(true);
    toFront(false);
    setWantsKeyboardFocus(true);
    // JUCE expects a component to be on screen before it grabs the focus. The focus is what brings
    // Escape to keyPressed.
    if (isShowing())
        grabKeyboardFocus();
}

void VTopLevelComponent::Hide(const std::string& reason)
{
    // The base Hide runs last, so no member is touched after it.
    mTransparentPanel.setVisible(false);
    setAlwaysOnTop(false);
    OpenGLRenderedSmartComponent::Hide(reason);
}

// Unlike isShowing, this does not ask for a native window, so it can be true before the tree is on
// the desktop.
bool VTopLevelComponent::IsVisibleInTree() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

void VTopLevelComponent::UpdateChildBounds()
{
    OpenGLRenderedSmartComponent::UpdateChildBounds();
    if (mReshowing)
        return;
    // A showing popup is shown again (its own show, so a derived popup
    // refreshes what it shows) once its tree is built; the guard stops a
    // show that resizes.
    if (mParent != nullptr && IsVisibleInTree())
    {
        // Show may resize the popup and so re-enter this method, which then returns at the check
        // above. The flag is cleared only if the popup survived its own Show.
        mReshowing = true;
        const juce::Component::SafePointer<VTopLevelComponent> self(this);
        Show({});
        if (self != nullptr)
            mReshowing = false;
    }
    else if (mParent != nullptr && (mFlags & CenterOnOpening) != 0)
        CoverParent();
}

bool VTopLevelComponent::keyPressed(const juce::KeyPress& key)
{
    // Shift+Escape, or Escape without the flag, returns false, so JUCE offers the key to the
    // parent components.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && key.getModifiers().isAnyModifierKeyDown() == false &&
        (mFlags & CloseOnEscape) != 0)
    {
        Hide({});
        return true;
    }
    return false;
}

void VTopLevelComponent::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == &mTransparentPanel)
        OnTransparentPanelClicked(component);
}

void VTopLevelComponent::ComponentResized(SmartComponent* component)
{
    if (component == mParent && (mFlags & CenterOnOpening) != 0)
        CoverParent();
}

void VTopLevelComponent::ComponentBeingDeleted(SmartComponent* component)
{
    // With the pointer cleared, the destructor skips its detaching and Show returns early.
    if (component == mParent)
        mParent = nullptr;
}

void VTopLevelComponent::OnTransparentPanelClicked(SmartComponent* panel)
{
    GetLogger().Log("gui", CLog::Info, "Click on transparent panel ", panel->getName());
    // Without the flag the press still ends at the panel, so the popup stays open and the views
    // beneath get nothing.
    if ((mFlags & CloseOnClick) != 0)
        Hide({});
}

} // namespace Velkaro::JuceVelkaroLib
