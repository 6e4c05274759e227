/*
 * Draws a drop shadow around a single child and keeps it in step with that child by listening to
 * it. UpdateAfterChildrenLoading turns the pixel lengths into fractions of the height and attaches
 * the listener. The listener callbacks forward to the virtual On... methods, which recompute
 * mShown or just repaint, and Paint draws what GetShadow builds for the current size.
 */
#include "jucevelkarolib/src/widgets/overlays/Shadower.h"

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/controls/Button.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kShadowerSource = "jucevelkarolib/src/widgets/Shadower";
}

Shadower::Shadower(const std::string& name, float radius, float offsetX, float offsetY, float alpha,
                   bool clipShadow, int toggleMode)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mOffsetX(offsetX), mOffsetY(offsetY),
      mRadius(radius), mAlpha(alpha), mClipShadow(clipShadow), mToggleMode(toggleMode)
{
}

// ComponentBeingDeleted clears mChild, so the listener is removed only from a child that still
// exists.
Shadower::~Shadower()
{
    if (mChild != nullptr)
        mChild->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::SmartComponent> Shadower::Create(const Node* node, const std::string& name,
                                                                DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for shadower " + name, {kShadowerSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto& numbers = shared.mNumericConstants;
    const float radius = element.Float("radius", 4.0f);
    const float offsetX = element.Float("off-x", 2.0f);
    const float offsetY = element.Float("off-y", 2.0f);
    const float alpha = element.Float("alpha", 0.4f);
    bool clip = false;
    if (const auto* found = element.Find("clip-shadow"))
        clip = xml_tools::GetBoolWithConstants(found, name, numbers);
    const int toggleMode = element.Int("toggle-mode", 1);
    return std::make_unique<Shadower>(name, radius, offsetX, offsetY, alpha, clip, toggleMode);
}

// Meant to run once: each run divides the stored lengths by the height again. At height 64 a
// radius of 4 becomes 0.0625, which GetShadow turns into 8 when the height is 128. A zero height
// skips the division.
void Shadower::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (getHeight() > 0)
    {
        const auto h = static_cast<float>(getHeight());
        mRadius /= h;
        mOffsetX /= h;
        mOffsetY /= h;
    }
    if (GetAttachedComponentCount() != 1)
        ThrowCException("Shadower component " + getName().toStdString() + " must have only one child.",
                        {kShadowerSource});
    mChild = GetAttachedComponent(0);
    mChild->AddListener(this);
}

// The child must be visible in every mode; the toggle state matters only when the child is a
// Button and the mode is not 0.
void Shadower::UpdateShown()
{
    if (mChild == nullptr)
        return;
    mShown = mChild->isVisible();
    // Mode 1 gives true != state, so the shadow shows while the button is off. Any other non-zero
    // mode gives false != state, so it shows while the button is on.
    if (auto* button = dynamic_cast<Button*>(mChild); button != nullptr && mToggleMode != 0)
        mShown = mShown && ((mToggleMode == 1) != button->GetToggleState());
    repaint();
}

void Shadower::OnToggleStateChanged(DeclarativeUI::SmartComponent*)
{
    UpdateShown();
}

// Clicks change nothing here, as a new toggle state arrives through ComponentActivated.
void Shadower::OnClicked(DeclarativeUI::SmartComponent*) {}

// The shadow is painted by this component around the child's bounds, so a move of the child has to
// repaint the parent too.
void Shadower::OnMoved(DeclarativeUI::SmartComponent*)
{
    repaint();
}

void Shadower::OnShowingChanged(DeclarativeUI::SmartComponent*, bool)
{
    // The flag passed in is not used; UpdateShown reads the visibility from the child itself.
    UpdateShown();
}

void Shadower::OnResized(DeclarativeUI::SmartComponent*)
{
    repaint();
}

void Shadower::ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    OnClicked(component);
}

void Shadower::ComponentActivated(DeclarativeUI::SmartComponent* component)
{
    OnToggleStateChanged(component);
}

void Shadower::ComponentMoved(DeclarativeUI::SmartComponent* component)
{
    OnMoved(component);
}

void Shadower::ComponentResized(DeclarativeUI::SmartComponent* component)
{
    OnResized(component);
}

void Shadower::VisibilityChanged(DeclarativeUI::SmartComponent* component, bool showing)
{
    OnShowingChanged(component, showing);
}

void Shadower::ComponentBeingDeleted(DeclarativeUI::SmartComponent* component)
{
    if (component == mChild)
        mChild = nullptr;
}

juce::DropShadow Shadower::GetShadow() const
{
    const auto h = static_cast<float>(getHeight());
    // Clamps to 0..255; the default 0.4 gives 102.
    const int alpha = mAlpha <= 0.0f ? 0 : (mAlpha >= 1.0f ? 255 : static_cast<int>(mAlpha * 255.996f));
    return juce::DropShadow(juce::Colours::black.withAlpha(static_cast<juce::uint8>(alpha)),
                            static_cast<int>(mRadius * h),
                            {static_cast<int>(mOffsetX * h), static_cast<int>(mOffsetY * h)});
}

void Shadower::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    if (!mShown || mChild == nullptr)
        return;
    const juce::DropShadow shadow = GetShadow();
    if (mClipShadow)
    {
        // Cutting the child's bounds out of the clip keeps the shadow from showing through a
        // translucent child. The saved state restores the clip on return.
        juce::Graphics::ScopedSaveState state(g);
        g.excludeClipRegion(mChild->getBounds());
        shadow.drawForRectangle(g, mChild->getBounds());
        return;
    }
    shadow.drawForRectangle(g, mChild->getBounds());
}

} // namespace Velkaro::JuceVelkaroLib
