/*
 * Paints a glow around a single child. Create reads thickness and colour, and
 * UpdateAfterChildrenLoading turns the thickness into a fraction of the height and remembers the
 * child. From then on Paint asks GetOutline for the child's shape and scales the fraction back
 * with the present height, so the glow grows with the component.
 */
#include "jucevelkarolib/src/widgets/overlays/Glower.h"

#include <limits>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kGlowerSource = "jucevelkarolib/src/widgets/Glower";
}

Glower::Glower(const std::string& name, float thickness, juce::Colour colour)
    : SmartComponent(name), mThickness(thickness), mColour(colour)
{
}

Glower::~Glower() = default;

std::unique_ptr<DeclarativeUI::SmartComponent> Glower::Create(const Node* node, const std::string& name,
                                                              DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for glower " + name, {kGlowerSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    const float thickness = element.BoundedFloat("glow-thickness", std::numeric_limits<float>::max(), name);
    const auto* colour = element.Find("glow-color");
    UIBuilderUtils::CheckRequiredAttribute(colour, kGlowerSource, __LINE__, "glow-color", name);
    return std::make_unique<Glower>(name, thickness, VColour::GetColourFromAttribute(colour, shared));
}

void Glower::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // A thickness of 6 at height 120 is stored as 0.05, which gives a glow of 12 once the height
    // is 240. A height of zero skips the division and keeps the value as read.
    if (getHeight() > 0)
        mThickness /= static_cast<float>(getHeight());
    // No child at all is refused as well as two or more.
    if (GetAttachedComponentCount() != 1)
        ThrowCException("Glower component " + getName().toStdString() + " must have only one child.",
                        {kGlowerSource});
    mChild = GetAttachedComponent(0);
}

juce::Path Glower::GetOutline() const
{
    juce::Path path;
    // Until loading has finished there is no child, and the path stays empty.
    if (mChild == nullptr)
        return path;
    const juce::Rectangle<float> area = mChild->getBounds().toFloat();
    const std::uint32_t mask = mChild->GetRoundedCorners();
    if (mask == 0)
    {
        path.addRectangle(area);
        return path;
    }
    // Edge bits: 1 top, 2 bottom, 4 left, 8 right.
    const auto has = [mask](std::uint32_t bits) { return (mask & bits) != 0; };
    // A corner is round when either of its two edges is in the mask: mask 1 rounds both top
    // corners, mask 4 both left ones, mask 15 all four.
    path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                             mChild->GetCornerSize(), mChild->GetCornerSize(), has(1 | 4), has(1 | 8),
                             has(2 | 4), has(2 | 8));
    return path;
}

void Glower::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    if (mChild == nullptr)
        return;
    VLookAndFeel::GetInstance()->DrawPathWithGlow(g, GetOutline(), mColour, 1.0f, GetGlowWidth());
}

} // namespace Velkaro::JuceVelkaroLib
