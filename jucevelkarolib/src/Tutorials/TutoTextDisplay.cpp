/*
 * Stacks the texts and images of a step from top to bottom and draws them. SetTexts only stores
 * the items; ShowStep has to follow, as it adds the images, computes the item tops and makes the
 * component tall enough. Paint measures with the same HeightOf and width, so each item fills the
 * space set aside for it.
 */
#include "jucevelkarolib/src/Tutorials/TutoTextDisplay.h"

#include <algorithm>
#include <cmath>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr int kTutoTextItemGap = 6;
constexpr juce::uint32 kTutoTextArgb = 0xFFEDEDEDu;

// HasImage, AddImage, GetImageInfo and GetImage must all be given this same key for an item.
std::string TutoImageKey(const TutorialText& item)
{
    return "tuto:" + item.mText;
}

} // namespace

TutoTextDisplay::TutoTextDisplay(const std::string& name) : SmartComponent(name)
{
    setInterceptsMouseClicks(false, false);
}

std::unique_ptr<DeclarativeUI::SmartComponent> TutoTextDisplay::Create(const Node*, const std::string& name,
                                                                       DeclarativeUI::SShared&)
{
    return std::make_unique<TutoTextDisplay>(name);
}

float TutoTextDisplay::FontHeightOf(TutorialTextStyle style)
{
    switch (style)
    {
    case TutorialTextStyle::kMainTitle:
        return 22.0f;
    case TutorialTextStyle::kTitle:
        return 18.0f;
    case TutorialTextStyle::kHeader:
        return 16.0f;
    case TutorialTextStyle::kHeader2:
        return 15.0f;
    case TutorialTextStyle::kHeader3:
        return 14.0f;
    case TutorialTextStyle::kTips:
    case TutorialTextStyle::kBody3:
        return 12.0f;
    case TutorialTextStyle::kBody:
    case TutorialTextStyle::kBody2:
    case TutorialTextStyle::kImage:
    default:
        return 13.0f;
    }
}

int TutoTextDisplay::HeightOf(const TutorialText& item, int width) const
{
    if (item.mStyle == TutorialTextStyle::kImage)
    {
        // An image without usable info takes no height. One of 800 by 400 in a width of 400 gets a
        // height of 200; one that fits keeps its own.
        int w = 0;
        int h = 0;
        if (!GetImageInfo(TutoImageKey(item), w, h) || w <= 0)
            return 0;
        // Wider pictures are shrunk to the display's width.
        return w <= width ? h : static_cast<int>(std::lround(static_cast<double>(h) * width / w));
    }
    const juce::Font font = GetFont().withHeight(FontHeightOf(item.mStyle));
    juce::AttributedString text;
    text.append(juce::String::fromUTF8(item.mText.c_str()), font);
    juce::TextLayout layout;
    layout.createLayout(text, static_cast<float>(std::max(width, 1)));
    // Rounded up, so a height of 15.2 reserves 16 and the next item does not start inside this
    // one.
    return static_cast<int>(std::ceil(layout.getHeight()));
}

void TutoTextDisplay::ShowStep()
{
    // Images come before the layout, since HeightOf gives 0 for one that is not there yet. Those
    // already held are not added again.
    for (const TutorialText& item : mTexts)
        if (item.mStyle == TutorialTextStyle::kImage && !HasImage(TutoImageKey(item)))
            AddImage(TutoImageKey(item), kImageFolder + item.mText, true);
    mItemTops.clear();
    // The gap follows the last item too: heights of 20 and 30 give tops 0 and 26 and a content
    // height of 62.
    int y = 0;
    for (const TutorialText& item : mTexts)
    {
        mItemTops.push_back(y);
        y += HeightOf(item, getWidth()) + kTutoTextItemGap;
    }
    mContentHeight = y;
    if (mContentHeight > getHeight())
        setSize(getWidth(), mContentHeight);
    repaint();
}

void TutoTextDisplay::Paint(juce::Graphics& g)
{
    const int width = getWidth();
    // Texts set without a ShowStep can differ in number from the tops, so the index is held within
    // both vectors.
    for (std::size_t i = 0; i < mTexts.size() && i < mItemTops.size(); ++i)
    {
        const TutorialText& item = mTexts[i];
        const int height = HeightOf(item, width);
        const juce::Rectangle<int> area(0, mItemTops[i], width, height);
        if (item.mStyle == TutorialTextStyle::kImage)
        {
            // The area has the picture's own or its shrunk height, so the placement keeps the
            // proportions and aligns it left.
            if (const auto image = GetImage(TutoImageKey(item)); image != nullptr && image->isValid())
                g.drawImage(*image, area.toFloat(),
                            juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
            continue;
        }
        const juce::Font font = GetFont().withHeight(FontHeightOf(item.mStyle));
        juce::AttributedString text;
        text.append(juce::String::fromUTF8(item.mText.c_str()), font, juce::Colour(kTutoTextArgb));
        juce::TextLayout layout;
        layout.createLayout(text, static_cast<float>(std::max(width, 1)));
        layout.draw(g, area.toFloat());
    }
}

} // namespace Velkaro::JuceVelkaroLib
