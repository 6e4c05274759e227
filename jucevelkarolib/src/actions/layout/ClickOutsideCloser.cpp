#include "jucevelkarolib/src/actions/layout/ClickOutsideCloser.h"

#include <utility>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

// Transparent over the whole window: it answers to the points where a press
// would close the component (looking beneath itself for what would be
// pressed), so the press ends there.
class ClickOutsideCloser::Catcher final : public juce::Component
{
public:
    explicit Catcher(ClickOutsideCloser& closer) : juce::Component("ClickOutsideCatcher"), mCloser(closer)
    {
        setOpaque(false);
        setWantsKeyboardFocus(false);
        setInterceptsMouseClicks(true, false);
    }

    bool hitTest(int x, int y) override
    {
        juce::Component* window = getParentComponent();
        if (mLooking || window == nullptr)
            return false;
        mLooking = true;
        const juce::Point<int> at = window->getLocalPoint(this, juce::Point<int>(x, y));
        juce::Component* beneath = window->getComponentAt(at);
        mLooking = false;
        mCloser.LookedAt(beneath);
        return mCloser.Consumes(beneath != nullptr ? beneath : window);
    }

    // The press closes the component through the closer's own listening.
    void mouseDown(const juce::MouseEvent&) override {}

private:
    ClickOutsideCloser& mCloser;
    bool mLooking = false;
};

namespace
{
bool IsPickedForAssignment(const juce::Component& component)
{
    const auto* controlled = dynamic_cast<const DeclarativeUI::IViewControlled*>(&component);
    if (controlled == nullptr)
        return false;
    for (std::size_t i = 0; i < controlled->GetBindingCount(); ++i)
        if (controlled->GetBinding(i).midi.IsLearnDisplayActive())
            return true;
    return false;
}
} // namespace

ClickOutsideCloser::ClickOutsideCloser(const std::string& name, SmartComponent* target,
                                       std::vector<std::string> keep)
    : ISmartComponentListener(name), mTarget(target), mKeep(std::move(keep)),
      mCatcher(std::make_unique<Catcher>(*this))
{
    if (mTarget != nullptr)
    {
        mTarget->AddListener(this);
        mTarget->addComponentListener(this);
        FollowTarget();
    }
    juce::Desktop::getInstance().addGlobalMouseListener(this);
}

ClickOutsideCloser::~ClickOutsideCloser()
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    if (mTarget != nullptr)
    {
        mTarget->removeComponentListener(this);
        mTarget->RemoveListener(this);
    }
    if (auto* parent = mCatcher->getParentComponent())
        parent->removeChildComponent(mCatcher.get());
}

juce::Component& ClickOutsideCloser::GetCatcher()
{
    return *mCatcher;
}

void ClickOutsideCloser::componentVisibilityChanged(juce::Component&)
{
    FollowTarget();
}

void ClickOutsideCloser::componentParentHierarchyChanged(juce::Component&)
{
    FollowTarget();
}

void ClickOutsideCloser::FollowTarget()
{
    juce::Component* window = mTarget != nullptr ? mTarget->getTopLevelComponent() : nullptr;
    const bool shown = mTarget != nullptr && mTarget->isVisible() && window != mTarget;
    juce::Component* parent = mCatcher->getParentComponent();
    if (!shown)
    {
        if (parent != nullptr)
            parent->removeChildComponent(mCatcher.get());
        return;
    }
    if (parent != window)
    {
        if (parent != nullptr)
            parent->removeChildComponent(mCatcher.get());
        window->addChildComponent(mCatcher.get());
    }
    mCatcher->setBounds(window->getLocalBounds());
    mCatcher->setVisible(true);
    mCatcher->toFront(false);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
ClickOutsideCloser::Create(const Node* node, const std::string& name, SmartComponent* target)
{
    if (node == nullptr || target == nullptr)
        ThrowCException("No element or target for close-on-click-outside " + name, {kSource});
    std::vector<std::string> keep;
    if (const auto* attribute = node->first_attribute("keep"))
    {
        juce::StringArray names;
        names.addTokens(juce::String(xml_tools::ValueOf(*attribute)), ",", "");
        names.trim();
        names.removeEmptyStrings();
        for (const juce::String& kept : names)
            keep.push_back(kept.toStdString());
    }
    return std::make_unique<ClickOutsideCloser>(name, target, std::move(keep));
}

void ClickOutsideCloser::ComponentBeingDeleted(SmartComponent* component)
{
    if (component != mTarget)
        return;
    mTarget->removeComponentListener(this);
    mTarget = nullptr;
    FollowTarget();
}

bool ClickOutsideCloser::Closes(const juce::Component* pressed) const
{
    if (mTarget == nullptr || pressed == nullptr || !mTarget->isShowing())
        return false;
    if (pressed == mTarget || mTarget->isParentOf(pressed))
        return false;
    // Another window (a menu, a chooser) or another editor: not a press
    // beside the component.
    const juce::Component* window = mTarget->getTopLevelComponent();
    if (pressed->getTopLevelComponent() != window)
        return false;
    // A press on a kept component or inside one.
    for (const juce::Component* c = pressed; c != nullptr && c != window; c = c->getParentComponent())
        for (const std::string& name : mKeep)
            if (c->getName().toStdString() == name)
                return false;
    // A press on a control showing its learn or assign display picks that
    // control for the panel's assignment: it is the panel's own work. The
    // control may end that display as it takes the press, before the
    // closer hears of it: the look at the press point decides.
    for (const juce::Component* c = pressed; c != nullptr && c != window; c = c->getParentComponent())
        if (IsPickedForAssignment(*c) || c == mPicked.getComponent())
            return false;
    return true;
}

void ClickOutsideCloser::LookedAt(juce::Component* beneath)
{
    mPicked = nullptr;
    const juce::Component* window = mTarget != nullptr ? mTarget->getTopLevelComponent() : nullptr;
    for (juce::Component* c = beneath; c != nullptr && c != window; c = c->getParentComponent())
        if (IsPickedForAssignment(*c))
        {
            mPicked = c;
            return;
        }
}

bool ClickOutsideCloser::Consumes(const juce::Component* pressed) const
{
    if (!Closes(pressed))
        return false;
    // A press on what lies over the component (or over one of its parents),
    // a panel opened on it, is that panel's: it closes this one but goes
    // through.
    const juce::Component* window = mTarget->getTopLevelComponent();
    for (const juce::Component* a = mTarget; a != nullptr && a != window; a = a->getParentComponent())
    {
        const juce::Component* parent = a->getParentComponent();
        const juce::Component* c = pressed;
        while (c != nullptr && c->getParentComponent() != parent)
            c = c->getParentComponent();
        if (c != nullptr && c != a && c->getBounds().intersects(a->getBounds()) &&
            parent->getIndexOfChildComponent(c) > parent->getIndexOfChildComponent(a))
            return false;
    }
    return true;
}

void ClickOutsideCloser::mouseDown(const juce::MouseEvent& event)
{
    // The catcher's presses are the component's closing ones too.
    DeclarativeUI::GuardGuiCallback("mouseDown", mTarget,
                                    [&]
                                    {
                                        const juce::Component* pressed = event.eventComponent;
                                        if (pressed == mCatcher.get())
                                            pressed = mCatcher->getParentComponent();
                                        if (Closes(pressed))
                                            mTarget->Hide("click outside");
                                    });
}

void RegisterClickOutsideCloserActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add(
        "close-on-click-outside",
        [](const rapidxml::xml_node<char>* node, const std::string& name, DeclarativeUI::SShared& shared)
        {
            // The builder checked "component" and that it names a built
            // component before calling (kTargetComponent).
            const std::string target = UIBuilderUtils::ResolveConstants(
                xml_tools::ValueOf(*node->first_attribute("component")), shared.mTextConstants);
            return ClickOutsideCloser::Create(node, name, UIBuilderUtils::FindComponent(shared, target));
        },
        DeclarativeUI::ActionFactoryRegistry::kTargetComponent);
}

} // namespace Velkaro::JuceVelkaroLib
