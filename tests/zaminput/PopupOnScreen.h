#pragma once

// A popup as the X server shows it over the editor, against the popup's own
// picture: the image its OpenGL texture is made from. The toolkit's own
// snapshot of the OpenGL window is black, so the window's pixels are read
// from the server. Message thread.

#include "tests/zaminput/RealPointer.h"

#include "jucevelkarolib/src/appearance/VCachedComponentImage.h"
#include "jucevelkarolib/src/widgets/opengl/OpenGLRenderedSmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace Velkaro::ZamInputTests
{
// The window's pixels over an area, as the server shows them.
struct SScreenPicture
{
    juce::Rectangle<int> mArea;    // in the window's pixels
    std::vector<unsigned> mPixels; // row by row from the top, each 0xRRGGBB

    bool IsValid() const
    {
        return !mArea.isEmpty() &&
               mPixels.size() == static_cast<std::size_t>(mArea.getWidth()) * mArea.getHeight();
    }

    // A point of the window inside the area.
    unsigned At(juce::Point<int> window) const
    {
        const juce::Point<int> local = window - mArea.getPosition();
        return mPixels[static_cast<std::size_t>(local.y) * static_cast<std::size_t>(mArea.getWidth()) +
                       static_cast<std::size_t>(local.x)];
    }
};

// The window's pixels over an area of it.
inline SScreenPicture ReadScreen(CRealPointer& pointer, unsigned long window, juce::Rectangle<int> area)
{
    return {area, pointer.ReadPixels(window, area.getX(), area.getY(), area.getWidth(), area.getHeight())};
}

// Channels of a server pixel and a colour apart by more than this are not
// the same painting; within it they differ by the rounding of the blend.
constexpr int kRounding = 2;

// The widest apart of the channels of a server pixel and a colour.
inline int ChannelsApart(unsigned pixel, juce::Colour colour)
{
    return std::max({std::abs(static_cast<int>(pixel >> 16 & 0xFFu) - colour.getRed()),
                     std::abs(static_cast<int>(pixel >> 8 & 0xFFu) - colour.getGreen()),
                     std::abs(static_cast<int>(pixel & 0xFFu) - colour.getBlue())});
}

// What one look at a popup's card found.
struct SCardLook
{
    std::string mProblem; // what kept the look from being taken
    // The pixels compared, in the popup's own: inside the card's border and
    // rounded corners (which show what lies beside them), less those left out.
    juce::RectangleList<int> mCompared;
    int mPixels = 0;
    // Pixels much brighter than the popup's own: painted over it.
    int mCovered = 0;
    // Pixels other than the popup's own by more than rounding.
    int mForeign = 0;
    // Pixels where what showed beneath the card before it opened (when
    // given) is plainly not the card's own painting: where a card that let
    // the editor through would show it.
    int mOverOther = 0;
    SScreenPicture mShown; // the whole popup, as the server shows it
};

// The areas of the popup (in its own pixels) that its shown widgets other
// than its card cover: they lie over the card and paint themselves (a text
// box's caret blinks, a hovered button lights).
inline juce::RectangleList<int> WidgetsOver(const juce::Component& popup, const juce::Component& card)
{
    juce::RectangleList<int> widgets;
    for (juce::Component* child : popup.getChildren())
        if (child != &card && child->isVisible())
            widgets.add(child->getBounds());
    return widgets;
}

// The popup's card on the screen against the popup's own picture, leaving
// out the areas left (in the popup's pixels). root is the editor's top
// component, whose origin is the window's; beneath, when valid, is the
// window as the server showed it before the popup opened.
inline SCardLook LookAtTheCard(CRealPointer& pointer, unsigned long window, juce::Component& root,
                               JuceVelkaroLib::OpenGLRenderedSmartComponent& popup,
                               const juce::Component& card, const juce::RectangleList<int>& left,
                               const SScreenPicture& beneath = {})
{
    SCardLook look;
    JuceVelkaroLib::VCachedComponentImage* cache = popup.GetCachedImage();
    if (root.getPeer() == nullptr || cache == nullptr || !popup.isShowing())
    {
        look.mProblem = "the popup or its own picture is missing";
        return look;
    }
    const juce::Image own = cache->GetImage();
    const float scale =
        static_cast<float>(root.getPeer()->getPlatformScaleFactor()) * root.getDesktopScaleFactor();
    const juce::Rectangle<int> bounds = root.getLocalArea(&popup, popup.getLocalBounds());
    if (!own.isValid() || std::abs(scale - 1.0f) > 1e-3f || std::abs(cache->GetImageScale() - 1.0f) > 1e-3f ||
        own.getWidth() != bounds.getWidth() || own.getHeight() != bounds.getHeight())
    {
        look.mProblem = "the popup's picture does not have one pixel per window pixel";
        return look;
    }
    look.mShown = ReadScreen(pointer, window, bounds);
    if (!look.mShown.IsValid())
    {
        look.mProblem = "the server gave no picture of the popup";
        return look;
    }

    // The card's rounded corners (6 pixels) and its border (1) show what
    // lies beside them.
    look.mCompared = juce::RectangleList<int>(popup.getLocalArea(&card, card.getLocalBounds()).reduced(8));
    look.mCompared.subtract(left);
    const bool seenBeneath = beneath.IsValid() && beneath.mArea.contains(bounds);
    for (const juce::Rectangle<int>& part : look.mCompared)
        for (int y = part.getY(); y < part.getBottom(); ++y)
            for (int x = part.getX(); x < part.getRight(); ++x)
            {
                const juce::Colour mine = own.getPixelAt(x, y);
                const juce::Point<int> at = bounds.getPosition() + juce::Point<int>(x, y);
                const unsigned pixel = look.mShown.At(at);
                const int brighter = std::max({static_cast<int>(pixel >> 16 & 0xFFu) - mine.getRed(),
                                               static_cast<int>(pixel >> 8 & 0xFFu) - mine.getGreen(),
                                               static_cast<int>(pixel & 0xFFu) - mine.getBlue()});
                ++look.mPixels;
                look.mCovered += brighter > 0x40 ? 1 : 0;
                look.mForeign += ChannelsApart(pixel, mine) > kRounding ? 1 : 0;
                look.mOverOther += seenBeneath && ChannelsApart(beneath.At(at), mine) > 0x20 ? 1 : 0;
            }
    return look;
}
// A card's look, checked: taken, over something of the editor that differs
// from it, nothing painted over it and every pixel its popup's own painting.
inline void ExpectTheCardsOwnFace(const SCardLook& look, const char* whose)
{
    ASSERT_TRUE(look.mProblem.empty()) << look.mProblem;
    ASSERT_GT(look.mOverOther, 0) << "nothing the editor showed beneath the card differs from the card";
    EXPECT_EQ(look.mCovered, 0) << "of the card's " << look.mPixels
                                << " pixels, these show something painted over it";
    EXPECT_EQ(look.mForeign, 0) << "of the card's " << look.mPixels << " pixels (" << look.mOverOther
                                << " over what differs from it), these are not the " << whose
                                << "'s own painting";
}

} // namespace Velkaro::ZamInputTests
