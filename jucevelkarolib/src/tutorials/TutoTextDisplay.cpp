/*
 * Turns a list of styled texts and picture names into child components stacked from top to bottom,
 * and sets the display's own height to their total. ShowStep does the work: it drops the previous
 * items, builds and measures new ones at the current width and scale, and attaches them. A change
 * of bounds runs it again through UpdateChildBounds, and mLayingOut keeps the two from calling
 * each other without end.
 */
#include "jucevelkarolib/src/tutorials/TutoTextDisplay.h"

#include <algorithm>

#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

TutoTextDisplay::TutoTextDisplay(const std::string& name) : SmartComponent(name)
{
    setInterceptsMouseClicks(false, false);
}

std::unique_ptr<SmartComponent> TutoTextDisplay::Create(const Node* node, const std::string& name,
                                                        DeclarativeUI::SShared& shared)
{
    // Without a node the display keeps the default styles.
    auto display = std::make_unique<TutoTextDisplay>(name);
    if (node != nullptr)
        ReadTextStyles(*node, display->mStyles, false, shared);
    return display;
}

float TutoTextDisplay::TextHeight(const std::string& text, const juce::Font& font, float width,
                                  juce::Justification justification)
{
    if (text.empty())
        return 0.0f;
    juce::GlyphArrangement glyphs;
    // The text is read up to its first null character and wrapped at width; the height then comes
    // from the box around all glyphs.
    glyphs.addJustifiedText(font, juce::String::fromUTF8(text.c_str()), 0.0f, 0.0f, width, justification);
    return glyphs.getBoundingBox(0, -1, true).getHeight();
}

void TutoTextDisplay::RemoveItems()
{
    // mItems holds plain pointers, since ShowStep hands ownership to AttachComponent. The list is
    // emptied before the first removal, so code reached from a removal finds no items instead of
    // ones already detached.
    const std::vector<SmartComponent*> items = std::move(mItems);
    mItems.clear();
    for (SmartComponent* item : items)
        RemoveAttachedComponent(item);
}

std::vector<int> TutoTextDisplay::GetItemTops() const
{
    std::vector<int> tops;
    for (const SmartComponent* item : mItems)
        tops.push_back(item->getY());
    return tops;
}

void TutoTextDisplay::ShowStep()
{
    if (mLayingOut)
        return;
    // Setting the height below can lead back here through UpdateChildBounds. The flag stops that
    // inner call, and the setter restores it on each way out, exceptions included.
    const juce::ScopedValueSetter<bool> guard(mLayingOut, true);
    RemoveItems();
    // An empty step keeps the display's size: a zero height would leave the
    // text viewport without a content to lay out.
    if (mTexts.empty())
    {
        repaint();
        return;
    }
    const float s = GetScale();
    const int W = getWidth();
    const auto w = static_cast<float>(W);
    int y = 0;
    for (std::size_t i = 0; i < mTexts.size(); ++i)
    {
        const TutorialText& block = mTexts[i];
        // The index in the name keeps two items of the same style apart.
        auto owned = std::make_unique<SmartComponent>(
            kItemPrefix + std::string(TutorialTextStyleName(block.mStyle)) + "_" + std::to_string(i));
        SmartComponent* item = owned.get();
        int h = 0;
        if (block.mStyle == TutorialTextStyle::kImage)
        {
            item->AddImage(kItemImageName, kImageFolder + block.mText, true);
            int iw = 0;
            int ih = 0;
            // A picture that cannot be loaded takes no room instead of
            // dividing by its zero width.
            if (item->GetImageInfo(kItemImageName, iw, ih) && iw > 0 && ih > 0)
                h = static_cast<int>(w / static_cast<float>(iw) * static_cast<float>(ih));
        }
        else
        {
            const TutoTextStyle& style = StyleOf(mStyles, block.mStyle);
            // Style sizes are unscaled: a size of 26 at scale 1.5 gives a font height of 39.
            const juce::Font font = style.mFont.withHeight(style.mSize * s);
            item->SetResizeFont(false);
            item->SetFont(font);
            item->SetTextMultiline(true);
            item->SetJustification(juce::Justification::horizontallyJustified);
            item->SetTextColour(style.mColour);
            item->SetText(block.mText);
            // Measured with the same font, width and justification the item was given; a change to
            // one side only would make the height disagree with the text drawn.
            const float t = TextHeight(block.mText, font, w, juce::Justification::horizontallyJustified);
            // The margin counts above and below: a text 60 high with a margin of 8 at scale 1.5
            // takes 60 + 2 * 8 * 1.5 = 84.
            h = static_cast<int>(t + 2.0f * style.mTextY * s);
        }
        item->setBounds(0, y, W, h);
        item->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(item);
        // The raw pointer taken earlier is what remains for mItems once ownership moves here.
        AttachComponent(std::move(owned));
        mItems.push_back(item);
        y += h;
    }
    // Items of 84 and 300 have their tops at 0 and 84 and give a height of 384.
    SetHeight(y);
    repaint();
}

void TutoTextDisplay::UpdateChildBounds()
{
    // The items are laid out again at the new width and scale; the base
    // layout would only stretch them.
    if (!mItems.empty())
        ShowStep();
}

} // namespace Velkaro::JuceVelkaroLib
