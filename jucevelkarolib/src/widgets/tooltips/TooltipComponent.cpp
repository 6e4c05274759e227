/*
 * Places a popup beside mAnchor and paints it as a rounded box with an arrow. UpdatePosition picks
 * the side and records it in mFlipped, which Paint reads to put the arrow on the edge facing the
 * anchor. The size must be set beforehand, since UpdatePosition only moves the box.
 */
#include "jucevelkarolib/src/widgets/tooltips/TooltipComponent.h"

#include <cmath>
#include <limits>

namespace Velkaro::JuceVelkaroLib
{

TooltipComponent::TooltipComponent(const std::string& name) : SmartComponent(name) {}

void TooltipComponent::UpdatePosition()
{
    const int w = getWidth();
    const int h = getHeight();
    const float scale = GetScale();
    // A configured position wins over the automatic one and skips the screen check. Only the
    // offset is scaled: anchor (100, 200), position (10, -20) and scale 1.5 give (115, 170).
    if (mPopupPositionX != kPositionUnset || mPopupPositionY != kPositionUnset)
    {
        setBounds(mAnchor.getX() + static_cast<int>(static_cast<float>(mPopupPositionX) * scale),
                  mAnchor.getY() + static_cast<int>(static_cast<float>(mPopupPositionY) * scale), w, h);
        return;
    }

    const juce::Point<int> p(mAnchor.getRight() + 5,
                             static_cast<int>(static_cast<float>(mAnchor.getY()) +
                                              static_cast<float>(mAnchor.getHeight()) / 2.0f + mOffsetY));
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    const juce::Displays::Display* chosen = nullptr;
    for (int i = displays.size() - 1; i >= 0 && chosen == nullptr; --i)
        if (displays.getReference(i).totalArea.contains(p))
            chosen = &displays.getReference(i);
    // The point lies 5 pixels right of the anchor, so it can fall off every display when the
    // anchor touches a screen edge. The display with the nearest centre is used then.
    if (chosen == nullptr)
    {
        int best = std::numeric_limits<int>::max();
        for (int i = displays.size() - 1; i >= 0; --i)
        {
            const int distance =
                static_cast<int>(displays.getReference(i).totalArea.getCentre().getDistanceFrom(p));
            if (distance < best)
            {
                best = distance;
                chosen = &displays.getReference(i);
            }
        }
    }
    // Without any display the bubble cannot leave one: it opens to the right.
    const int rightEdge = chosen != nullptr ? chosen->userArea.getRight() : std::numeric_limits<int>::max();
    // With zero offsets, an anchor at x 1850, 40 wide, puts p.x at 1895. A box 120 wide would end
    // at 2015, past a right edge of 1920, so it opens leftwards at 1845 - 120 = 1725. This method
    // never clears mFlipped, so later calls keep that side.
    if (!mFlipped &&
        static_cast<float>(p.x) + mOffsetRight + static_cast<float>(w) <= static_cast<float>(rightEdge))
    {
        setBounds(static_cast<int>(static_cast<float>(p.x) + mOffsetRight), p.y - h / 2, w, h);
        return;
    }
    mFlipped = true;
    setBounds(static_cast<int>(static_cast<float>(mAnchor.getX() - 5) + mOffsetLeft) - w, p.y - h / 2, w, h);
}

void TooltipComponent::Paint(juce::Graphics& g)
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float a = mArrowLength;
    const float arrowH = mArrowHeight;
    const float inset = mArrowInset;
    const juce::Rectangle<float> body(mFlipped ? 0.0f : a, 0.0f, width - a, height);

    const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    juce::Path path;
    // With width 100, arrow length 8, height 20 and inset 4, the unflipped tip is at (0, 10) and
    // its base runs from (8, 4) to (8, 16), where the body starts. Flipped, the tip is at (100,
    // 10) and the body ends at 92.
    if (mFlipped)
        path.addTriangle(width, arrowH / 2.0f, width - a, inset, width - a, arrowH - inset);
    else
        path.addTriangle(0.0f, arrowH / 2.0f, a, inset, a, arrowH - inset);
    path.addRoundedRectangle(body, GetCornerSize() * scale);
    g.setColour(GetBackgroundColour());
    g.fillPath(path);

    g.setColour(GetTextColour());
    juce::Font font = GetScaledFont();
    g.setFont(font);
    g.drawText(juce::String::fromUTF8(GetText().c_str()), body.toNearestInt(), juce::Justification::centred,
               true);
}

} // namespace Velkaro::JuceVelkaroLib
