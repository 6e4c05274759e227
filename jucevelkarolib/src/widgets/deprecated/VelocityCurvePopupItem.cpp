/*
 * Paints one menu row and records a press on its delete zone. The row deletes nothing itself: it
 * raises deleteRequested in the shared context, to which it keeps a reference, so the context must
 * outlive it.
 */
#include "jucevelkarolib/src/widgets/deprecated/VelocityCurvePopupItem.h"

#include <algorithm>

#include "jucevelkarolib/src/appearance/VFont.h"

namespace Velkaro::JuceVelkaroLib
{

VelocityCurvePopupItem::VelocityCurvePopupItem(const std::string& name, VelocityCurveMenuContext& context,
                                               bool deletable, bool current)
    : SmartComponent(name), mDeletable(deletable), mCurrent(current),
      mCurrentTextColour(context.currentTextColour), mContext(context)
{
    mIconFont = CSingleton<VFont>::GetInstance()->GetFont("Velkaro.ttf");
    SetHoverColour(context.hoverColour);
    SetTextColour(context.textColour);
    SetFont(context.font);
    if (current)
    {
        const juce::Colour base = context.hoverColour;
        // Moves a channel a sixth of the way to white: 0 becomes 42 and 255 stays. Alpha is left
        // as it was.
        const auto lighten = [](juce::uint8 c)
        { return static_cast<juce::uint8>(255.0f - static_cast<float>(255 - c) * 0.8333333f); };
        SetBackgroundColour(juce::Colour::fromRGBA(lighten(base.getRed()), lighten(base.getGreen()),
                                                   lighten(base.getBlue()), base.getAlpha()));
    }
}

// With a width of 200, presses from x = 187 on count. Other presses leave the flag untouched.
void VelocityCurvePopupItem::mouseDown(const juce::MouseEvent& event)
{
    if (mDeletable &&
        static_cast<float>(juce::roundToInt(event.position.x)) > 0.93f * static_cast<float>(getWidth()))
        mContext.deleteRequested = true;
}

void VelocityCurvePopupItem::Paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // Inside a popup menu the wrapping item knows the highlight, which the keyboard can move as
    // well; elsewhere the mouse position decides.
    const auto* wrapper = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent());
    const bool highlighted = wrapper != nullptr ? wrapper->isItemHighlighted() : isMouseOver(true);
    g.fillAll(highlighted ? GetHoverColour() : GetBackgroundColour());
    const juce::Colour colour = highlighted || mCurrent ? mCurrentTextColour : GetTextColour();
    g.setColour(colour);
    // The lower bound keeps a row of no height from asking for a font of height 0.
    g.setFont(GetFont().withHeight(std::clamp(0.55f * static_cast<float>(h), 0.1f, 10000.0f)));
    g.drawText(getName(),
               juce::Rectangle<int>(static_cast<int>(0.09f * static_cast<float>(w)), 0,
                                    static_cast<int>(0.9f * static_cast<float>(w)), h),
               juce::Justification::centredLeft, true);
    if (mDeletable)
    {
        g.setFont(mIconFont.withHeight(0.7f * static_cast<float>(h)));
        g.drawText(juce::String::fromUTF8(kCrossGlyph),
                   juce::Rectangle<int>(static_cast<int>(0.9f * static_cast<float>(w)), 0,
                                        static_cast<int>(0.1f * static_cast<float>(w)), h),
                   juce::Justification::centred, false);
    }
}

} // namespace Velkaro::JuceVelkaroLib
