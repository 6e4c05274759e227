/*
 * Builds the entries of a local preset menu, draws them and notes presses on their delete area.
 * AddToMenu hands an entry to the menu and its ownership to the record, so the record must outlive
 * the menu's use of it. A press on the delete area sets a flag in that record, next to the normal
 * menu answer.
 */
#include "jucevelkarolib/src/widgets/presetpickers/LocalPresetPopupItem.h"

#include <algorithm>
#include <cmath>

#include "jucevelkarolib/src/appearance/VFont.h"

namespace Velkaro::JuceVelkaroLib
{

LocalPresetPopupItem::LocalPresetPopupItem(const std::string& name) : SmartComponent(name) {}

LocalPresetPopupItem& LocalPresetPopupItem::AddToMenu(LocalPresetMenuRecord& record, int id,
                                                      const std::string& name, bool deletable, bool ticked)
{
    auto item = std::make_unique<LocalPresetPopupItem>(name);
    item->mDeletable = deletable;
    item->mTicked = ticked;
    item->mMenuRecord = &record;
    item->mIconFont = CSingleton<VFont>::GetInstance()->GetFont("Velkaro.ttf");
    item->SetText(name);
    item->SetFont(record.font);
    item->SetHoverColour(record.highlightedBackground);
    item->SetTextColour(record.textColour);
    item->mHoverTextColour = record.highlightedTextColour;
    if (ticked)
    {
        const juce::Colour base = record.highlightedBackground;
        // Moves a channel one sixth of the way to 255: 0 becomes 42 and 255 stays 255. The ticked
        // entry thus gets a paler form of the highlight colour.
        const auto lighten = [](juce::uint8 c)
        { return static_cast<juce::uint8>(255.0f - static_cast<float>(255 - c) * 0.8333333f); };
        item->SetBackgroundColour(juce::Colour::fromRGBA(lighten(base.getRed()), lighten(base.getGreen()),
                                                         lighten(base.getBlue()), base.getAlpha()));
    }
    const int width =
        static_cast<int>(std::ceil(record.font.getStringWidthFloat(juce::String::fromUTF8(name.c_str()))) +
                         50.0f * item->GetScale());
    item->setSize(width, record.entryHeight);
    // The menu takes the component by reference, and moving the pointer into items leaves the
    // component at the same address. The final true makes a click on the entry answer the menu
    // with id.
    record.menu.addCustomItem(id, *item, width, record.entryHeight, true);
    record.items.push_back(std::move(item));
    return *record.items.back();
}

bool LocalPresetPopupItem::IsHighlighted() const
{
    // JUCE wraps the entry in a CustomComponent, whose highlight also follows the keyboard; the
    // mouse test serves an entry outside a menu.
    if (const auto* wrapper = dynamic_cast<const juce::PopupMenu::CustomComponent*>(getParentComponent()))
        return wrapper->isItemHighlighted();
    return isMouseOver(true);
}

void LocalPresetPopupItem::mouseDown(const juce::MouseEvent& event)
{
    // At a width of 200 the press must lie beyond x = 170.
    if (mDeletable && mMenuRecord != nullptr &&
        static_cast<float>(juce::roundToInt(event.position.x)) > 0.85f * static_cast<float>(getWidth()))
        mMenuRecord->deleteRequested = true;
}

void LocalPresetPopupItem::Paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool highlighted = IsHighlighted();
    g.fillAll(highlighted ? GetHoverColour() : GetBackgroundColour());

    const int w2 = std::max(0, w - 2);
    const int h2 = std::max(0, h - 2);
    // For a 200 by 22 entry, h2 is 20 and left is 25. A deletable entry has a 27 pixel glyph area,
    // so the text spans 26 to 172 and the cross starts at 172.
    const int left = std::min(5 * h2 / 4, w2);
    juce::Rectangle<int> text(left + 1, 1, w2 - left, h2);
    const int glyphWidth =
        std::min(mDeletable ? static_cast<int>(static_cast<float>(w) * 0.12f) + 3 : 3, text.getWidth());
    text.removeFromRight(glyphWidth);
    const juce::Rectangle<int> glyph(w2 + 1 - glyphWidth, 1, glyphWidth, h2);

    const juce::Colour colour = highlighted || mTicked ? mHoverTextColour : GetTextColour();
    g.setColour(colour);
    g.setFont(GetFont());
    g.drawText(juce::String::fromUTF8(getName().toRawUTF8()), text, juce::Justification::centredLeft, true);
    if (mDeletable)
    {
        g.setFont(mIconFont.withHeight(static_cast<float>(h) * 0.75f));
        g.drawText(juce::String::fromUTF8(kCrossGlyph), glyph, juce::Justification::centred, false);
    }
}

} // namespace Velkaro::JuceVelkaroLib
