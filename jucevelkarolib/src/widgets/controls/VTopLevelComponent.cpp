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

VTopLevelComponent::VTopLevelComponent(const std::string& name, std::uint32_t flags)
    : OpenGLRenderedSmartComponent(name), ISmartComponentListener(name), mFlags(flags),
      mPanel(std::make_unique<SmartComponent>(name + "_TransparentPanel"))
{
    mPanel->AddListener(this);
    // A press beside the popup counts at once, not on the release.
    mPanel->SetClickedOnPress(true);
    ApplyDarkening();
    setWantsKeyboardFocus(true);
}

VTopLevelComponent::~VTopLevelComponent()
{
    if (mPanelParent != nullptr)
    {
        mPanelParent->RemoveListener(this);
        mPanelParent->removeChildComponent(mPanel.get());
    }
    mPanel->RemoveListener(this);
}

void VTopLevelComponent::SetFlags(std::uint32_t flags)
{
    mFlags = flags;
    ApplyDarkening();
}

void VTopLevelComponent::ApplyDarkening()
{
    mPanel->SetBackgroundColour((mFlags & DarkenParent) != 0 ? mDarkeningColour : juce::Colour(0x00FFFFFFu));
    mPanel->repaint();
}

void VTopLevelComponent::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto flag = [&](const char* attribute, std::uint32_t bit)
    {
        if (const auto* found = element.Find(attribute))
        {
            if (xml_tools::GetBoolWithConstants(found, getName().toStdString(), shared.mNumericConstants))
                mFlags |= bit;
            else
                mFlags &= ~bit;
        }
    };
    flag("close-on-click", CloseOnClick);
    flag("close-on-escape", CloseOnEscape);
    flag("darkening-parent", DarkenParent);
    flag("center-on-opening", CenterOnOpening);
    if ((mFlags & DarkenParent) != 0)
        if (const auto* colour = element.Find("darkening-color"))
            mDarkeningColour = VColour::GetColourFromAttribute(colour, shared);
    ApplyDarkening();
}

void VTopLevelComponent::UpdateAfterChildrenLoading()
{
    OpenGLRenderedSmartComponent::UpdateAfterChildrenLoading();
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        ThrowCException("The parent component of toplevel " + getName().toStdString() +
                            " should be a smartcomponent",
                        {"jucevelkarolib/src/widgets/VTopLevelComponent", 50});
    mPanelParent = parent;
    parent->addChildComponent(mPanel.get());
    parent->AddListener(this);
    mPanel->setVisible(false);
    mPanel->InheritRenderContext();
}

void VTopLevelComponent::CoverParent()
{
    if (mPanelParent == nullptr)
        return;
    mPanel->setBounds(mPanelParent->getLocalBounds());
    if ((mFlags & CenterOnOpening) != 0)
        setCentrePosition(mPanelParent->getLocalBounds().getCentre());
}

void VTopLevelComponent::Recentre()
{
    if (mPanelParent != nullptr && (mFlags & CenterOnOpening) != 0)
        setCentrePosition(mPanelParent->getLocalBounds().getCentre());
}

void VTopLevelComponent::Show(const std::string& reason)
{
    // Without its parent the popup has nothing to show over.
    if (mPanelParent == nullptr)
        return;
    mPanel->setSize(mPanelParent->getWidth(), mPanelParent->getHeight());
    ApplyDarkening();
    mPanel->setVisible(true);
    const juce::Component::SafePointer<VTopLevelComponent> self(this);
    OpenGLRenderedSmartComponent::Show(reason);
    if (self == nullptr || mPanelParent == nullptr)
        return;
    CoverParent();
    mPanel->toFront(false);
    setAlwaysOnTop(true);
    toFront(false);
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

void VTopLevelComponent::Hide(const std::string& reason)
{
    mPanel->setVisible(false);
    setAlwaysOnTop(false);
    OpenGLRenderedSmartComponent::Hide(reason);
}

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
    if (mPanelParent != nullptr && IsVisibleInTree())
    {
        mReshowing = true;
        const juce::Component::SafePointer<VTopLevelComponent> self(this);
        Show({});
        if (self != nullptr)
            mReshowing = false;
    }
    else if (mPanelParent != nullptr && (mFlags & CenterOnOpening) != 0)
        CoverParent();
}

bool VTopLevelComponent::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && key.getModifiers().isAnyModifierKeyDown() == false &&
        (mFlags & CloseOnEscape) != 0)
    {
        Hide({});
        return true;
    }
    return OpenGLRenderedSmartComponent::keyPressed(key);
}

void VTopLevelComponent::ComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == mPanel.get())
        OnTransparentPanelClicked(component);
}

void VTopLevelComponent::ComponentResized(SmartComponent* component)
{
    if (component == mPanelParent.getComponent() && ((mFlags & CenterOnOpening) != 0 || isVisible()))
        CoverParent();
}

void VTopLevelComponent::OnTransparentPanelClicked(SmartComponent* panel)
{
    GetLogger().Log("gui", CLog::Info, "Click on transparent panel ", panel->getName());
    if ((mFlags & CloseOnClick) != 0)
        Hide({});
}

} // namespace Velkaro::JuceVelkaroLib
