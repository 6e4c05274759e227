// The drawing that VLookAndFeel puts in place of the toolkit's. Everything
// here runs inside the toolkit's paint calls on the message thread and must
// not throw: font failures fall back (see VLookAndFeel::LoadFontOr).
#include <algorithm>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// Fixed colours of the product's style.
constexpr juce::uint32 kScrollbarButtonOutline = 0x80000000;
constexpr juce::uint32 kMenuBarBackground = 0xFF1C1C1C;
constexpr juce::uint32 kButtonHoverFill = 0xFF111116;
constexpr juce::uint32 kButtonHoverOutline = 0xFF00BCFA;
constexpr juce::uint32 kButtonFill = 0xFF1B1B20;
constexpr juce::uint32 kDisabledText = 0xFF808080;
constexpr juce::uint32 kTickBoxFill = 0xFF2A2A2A;
constexpr juce::uint32 kTitleBarFill = 0xFF111015;
constexpr juce::uint32 kResizerDark = 0xFF555555;
constexpr juce::uint32 kResizerLight = 0xFFD3D3D3;

// Glow strokes, widest and faintest first: (width factor, alpha factor).
constexpr float kGlowSteps[][2] = {{1.0f, 0.02f}, {0.8f, 0.04f}, {0.65f, 0.06f}, {0.4f, 0.1f}};

// Five sevenths: a row 28 pixels high gets a font of height 20.
constexpr float kPopupFontToItemHeight = 0.71428573f;
constexpr float kTitleFontHeight = 15.0f;
constexpr int kTitleTextHeight = 20;
} // namespace

// Draws a triangle scaled to the button, with the direction counted clockwise from 0 for up. In a
// 10 by 10 button, direction 0 puts the tip at (5, 2) and the base from (1, 7) to (9, 7).
void VLookAndFeel::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& scrollBar, int width, int height,
                                       int buttonDirection, bool, bool, bool isButtonDown)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    juce::Path p;
    switch (buttonDirection)
    {
    case 0:
        p.addTriangle(0.5f * w, 0.2f * h, 0.1f * w, 0.7f * h, 0.9f * w, 0.7f * h);
        break;
    case 1:
        p.addTriangle(0.8f * w, 0.5f * h, 0.3f * w, 0.1f * h, 0.3f * w, 0.9f * h);
        break;
    case 2:
        p.addTriangle(0.5f * w, 0.8f * h, 0.1f * w, 0.3f * h, 0.9f * w, 0.3f * h);
        break;
    case 3:
        p.addTriangle(0.2f * w, 0.5f * h, 0.7f * w, 0.1f * h, 0.7f * w, 0.9f * h);
        break;
    default:
        // An unknown direction draws nothing, not even the outline.
        return;
    }
    const juce::Colour thumb = scrollBar.findColour(juce::ScrollBar::thumbColourId);
    // contrasting() shifts the colour towards black or white, whichever stands out, so the pressed
    // state shows on light and dark thumbs alike.
    g.setColour(isButtonDown ? thumb.contrasting(0.2f) : thumb);
    g.fillPath(p);
    g.setColour(juce::Colour(kScrollbarButtonOutline));
    g.strokePath(p, juce::PathStrokeType(0.5f));
}

// Works across and along the bar: the thumb position and size run along it, while indent and
// corner radius derive from its thickness, so both keep their proportions at another bar width.
void VLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width,
                                 int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                 bool, bool)
{
    // Without a thumb the track is left out too, so the bar shows nothing.
    if (thumbSize <= 0)
        return;
    const float t = static_cast<float>(isScrollbarVertical ? width : height);
    const float indent = GetConstant(LookAndFeelConstants::kScrollbarThumbIndent);
    const float corner = GetConstant(LookAndFeelConstants::kScrollbarRoundedCorner);

    const juce::Rectangle<float> track(static_cast<float>(x), static_cast<float>(y),
                                       static_cast<float>(width), static_cast<float>(height));
    // The indent counts tenths of the thickness on each side. With the default width 5 and indent
    // 2, d is 1 and the thumb is 3 pixels thick; an indent of 5 would leave no thickness at all.
    const float d = 0.1f * indent * t;
    const juce::Rectangle<float> thumb =
        isScrollbarVertical
            ? juce::Rectangle<float>(x + d, thumbStartPosition + d, width - 2.0f * d, thumbSize - 2.0f * d)
            : juce::Rectangle<float>(thumbStartPosition + d, y + d, thumbSize - 2.0f * d, height - 2.0f * d);

    const juce::Colour background = scrollBar.findColour(juce::ScrollBar::backgroundColourId);
    // A fully transparent background skips the fill, so whatever lies behind the bar stays
    // visible.
    if (background.getAlpha() != 0)
    {
        g.setColour(background);
        g.fillRoundedRectangle(track, 0.1f * t * corner);
    }
    g.setColour(scrollBar.findColour(juce::ScrollBar::thumbColourId));
    // The radius uses the thumb's own thickness. A corner constant of 5 gives half of it, hence
    // round ends: 1.5 for a thumb 3 pixels thick. The default 0 gives square corners.
    g.fillRoundedRectangle(thumb, 0.1f * (t - 2.0f * d) * corner);
}

int VLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& scrollBar)
{
    // A vertical bar of 5 by 200 gets 10. The height is the upper limit, so a horizontal bar of
    // 200 by 5 gets 5.
    return std::min(2 * scrollBar.getWidth(), scrollBar.getHeight());
}

int VLookAndFeel::getDefaultScrollbarWidth()
{
    return 5;
}

int VLookAndFeel::getScrollbarButtonSize(juce::ScrollBar& scrollBar)
{
    // Two pixels more than the bar's thickness: a vertical bar 5 wide has buttons 7 long.
    return 2 + (scrollBar.isVertical() ? scrollBar.getWidth() : scrollBar.getHeight());
}

void VLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& window,
                                const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    // The qualified call bypasses virtual dispatch; an unqualified one would come straight back
    // here without end.
    juce::LookAndFeel_V2::drawAlertBox(g, window, textArea, layout);
}

int VLookAndFeel::getAlertBoxWindowFlags()
{
    // Leaves out the taskbar flag, so an alert gets no taskbar entry of its own.
    return juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsSemiTransparent;
}

int VLookAndFeel::getAlertWindowButtonHeight()
{
    return 20;
}

// The title bar also starts from this font when it sizes the window icon, but sets the height
// itself.
juce::Font VLookAndFeel::getAlertWindowFont()
{
    return juce::Font(12.0f);
}

void VLookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area,
                                            juce::Colour backgroundColour, bool isOpen, bool)
{
    const int x = static_cast<int>(area.getX());
    const int y = static_cast<int>(area.getY());
    const int w = static_cast<int>(area.getWidth());
    const int h = static_cast<int>(area.getHeight());
    g.setColour(backgroundColour);
    g.drawRoundedRectangle(static_cast<float>(x), static_cast<float>(y + (h - w) / 2), static_cast<float>(w),
                           static_cast<float>(h), 5.0f, 1.0f);
    // In a 16 by 16 area the minus is 8 by 2 at (4, 7). A closed item adds the upright bar, 2 by 8
    // at (7, 4), which makes it a plus.
    g.fillRect(x + w / 2 - 4, y + h / 2 - 1, 8, 2);
    if (!isOpen)
        g.fillRect(x + w / 2 - 1, y + h / 2 - 4, 2, 8);
}

void VLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                              const juce::Rectangle<float>& body)
{
    juce::Path p;
    // The arrow base is at most 15 and at most 30 percent of either side, so a small bubble is not
    // swallowed by its arrow: a body of 100 by 30 gets 9.
    const float arrowBase = std::min({15.0f, 0.3f * body.getWidth(), 0.3f * body.getHeight()});
    p.addBubble(body.reduced(2.0f), body, tip, 5.0f, arrowBase);
    g.setColour(juce::Colours::white);
    g.fillPath(p);
    g.setColour(juce::Colours::lightgrey.darker(0.4f));
    g.strokePath(p, juce::PathStrokeType(1.33f));
}

void VLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

// Lays a row out by cutting strips off the rectangle r: the icon or tick column from the left, the
// submenu arrow and a small gap from the right. The text and the shortcut share what remains. The
// order of the cuts matters, since each one starts from the edge the previous one left.
void VLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        const int h = std::max(0, area.getHeight());
        const int o = std::min(h / 2 - 1, h);
        g.setColour(findColour(juce::PopupMenu::headerTextColourId));
        g.fillRect(area.getX() + 5, area.getY() + o, std::max(area.getWidth() - 10, 0), std::min(1, h - o));
        return;
    }

    // A colour given by the caller replaces the normal text colour only; a highlighted row takes
    // the highlight text colour regardless.
    const juce::Colour textColour =
        textColourToUse != nullptr ? *textColourToUse : findColour(juce::PopupMenu::textColourId);
    juce::Rectangle<int> r = area.reduced(1);

    juce::Colour drawColour = textColour;
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        drawColour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    // The colour has to be set before the opacity, because setColour replaces the whole fill. The
    // dimming then holds for the tick, the arrow and the texts below, none of which sets a colour
    // again.
    g.setColour(drawColour);
    if (!isActive)
        g.setOpacity(0.3f);

    const juce::Font menuFont = getPopupMenuFont();
    // Only the copy is resized to the row. menuFont keeps its own height, and the submenu arrow is
    // measured from that.
    juce::Font font = menuFont;
    // A row 32 high gives a font height of about 22.9. The lower limit keeps the height above zero
    // for an empty row.
    font.setHeight(
        juce::jlimit(0.1f, 10000.0f, kPopupFontToItemHeight * static_cast<float>(area.getHeight())));
    g.setFont(font);

    const int quarter = r.getHeight() / 4;
    // The column is cut off even without an icon or tick, so the texts of different rows line up.
    // A row 32 high leaves r 30 high: the column is 37 wide, and 7 off each side leaves an icon
    // area of 23 by 16.
    juce::Rectangle<int> iconArea =
        r.removeFromLeft(std::min(5 * r.getHeight() / 4, r.getWidth())).reduced(quarter);

    if (icon != nullptr)
    {
        // The menu's icon is const and may be drawn again in another state, so the recolouring is
        // done on a copy.
        std::unique_ptr<juce::Drawable> copy = icon->createCopy();
        if (auto* glyph = dynamic_cast<juce::DrawableText*>(copy.get()))
        {
            // A text glyph gets a square as wide as the icon area and centred on its height, 23 by
            // 23 for a row 32 high. Bounding box and font height are set to the same square, so
            // drawWithin has nothing left to scale.
            const float side = static_cast<float>(iconArea.getWidth());
            const juce::Rectangle<float> square(static_cast<float>(iconArea.getX()),
                                                iconArea.toFloat().getCentreY() - side / 2.0f, side, side);
            glyph->setColour(drawColour);
            glyph->setBoundingBox(juce::Parallelogram<float>(square));
            glyph->setFontHeight(side);
            glyph->drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
        }
        else
        {
            // Only black parts follow the text colour; other colours of the drawing stay. The
            // placement shrinks a large drawing but does not enlarge a small one.
            copy->replaceColour(juce::Colours::black, drawColour);
            copy->drawWithin(g, iconArea.toFloat(),
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                             1.0f);
        }
    }
    else if (isTicked)
    {
        // Reached only without an icon: on an item with both, the icon takes the place of the
        // tick. The tick is scaled to the icon area with its proportions kept.
        const juce::Path tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea.toFloat(), true));
    }

    if (hasSubMenu)
    {
        const float a = menuFont.getAscent();
        // The strip is cut first and the arrow then drawn inside it, to the right of the new edge,
        // so the text cannot run under it. An ascent of 20 gives a strip of 12 and an arrow 7.2
        // wide and 12 high.
        r.removeFromRight(std::min(static_cast<int>(0.6f * a), r.getWidth()));
        const float x = static_cast<float>(r.getRight());
        const float m = static_cast<float>(r.getCentreY());
        juce::Path arrow;
        arrow.addTriangle(x, m - 0.3f * a, x, m + 0.3f * a, x + 0.36f * a, m);
        g.fillPath(arrow);
    }

    // The limit to the current width keeps the gap from asking for more than a very narrow row has
    // left.
    r.removeFromRight(std::min(3, r.getWidth()));
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        juce::Font shortcutFont = font;
        // Three quarters of the row font, about 17.1 for a row 32 high. The shortcut is
        // right-aligned in the same rectangle as the item text, without space of its own.
        shortcutFont.setHeight(shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void VLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll(juce::Colour(kMenuBarBackground));
}

// Draws the background and an arrow at the left edge. The x position and width of the toolkit's
// button are ignored, and positionComboBoxText keeps the text clear of the arrow, so the two
// methods must change together.
void VLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int buttonY, int,
                                int buttonH, juce::ComboBox& box)
{
    const float padding = GetConstant(LookAndFeelConstants::kComboTextPadding);
    const float corner = GetConstant(LookAndFeelConstants::kComboRoundedCorner);
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    // The padding constant insets the background on each side: with the default 2, a box of 100 by
    // 24 is filled from (2, 2) over 96 by 20. A fractional size is cut to whole pixels.
    g.fillRoundedRectangle(padding, padding, static_cast<float>(static_cast<int>(width - 2.0f * padding)),
                           static_cast<float>(static_cast<int>(height - 2.0f * padding)), corner);
    // A disabled box shows its background without an arrow.
    if (!box.isEnabled())
        return;

    // Both axes are scaled by the button height. At height 20 the lower triangle spans x 6 to 14
    // and points down from y + 11 to y + 15.
    const float h = static_cast<float>(buttonH);
    const float y = static_cast<float>(buttonY);
    juce::Path arrow;
    // Off by default, since the constant starts at 0. Any other value adds a mirrored triangle
    // above, so the pair points up and down.
    if (GetConstant(LookAndFeelConstants::kComboTwoTriangles) != 0.0f)
        arrow.addTriangle(0.5f * h, y + 0.25f * h, 0.7f * h, y + 0.45f * h, 0.3f * h, y + 0.45f * h);
    arrow.addTriangle(0.5f * h, y + 0.75f * h, 0.7f * h, y + 0.55f * h, 0.3f * h, y + 0.55f * h);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrow);
}

juce::Font VLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // The cap of 17 is reached at a box height of 20; a box 16 high gets 13.6.
    return juce::Font(
        juce::jlimit(0.1f, 10000.0f, std::min(17.0f, 0.85f * static_cast<float>(box.getHeight()))));
}

void VLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The 15 pixels on the left are the room for the arrow that drawComboBox puts there. The label
    // ends at the right edge and leaves one pixel free above and below.
    label.setBounds(15, 1, box.getWidth() - 15, box.getHeight() - 2);
    // The font depends on the box height, so it is set again whenever the text is positioned.
    label.setFont(getComboBoxFont(box));
}

void VLookAndFeel::drawTooltip(juce::Graphics&, const juce::String&, int, int)
{
    GetLogger().Log("gui", CLog::Error, "A reactiver si c'est necessaire");
}

void VLookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h, bool, bool)
{
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // Multiples of 4 are dark and their successors light, which gives three ridges side by side.
    // In a 16 by 16 corner, k = 4 draws from (12, 14) to (14, 12), and larger values move away
    // from the corner.
    for (const int k : {4, 5, 8, 9, 12, 13})
    {
        g.setColour(juce::Colour(k % 4 == 0 ? kResizerDark : kResizerLight));
        g.drawLine(fw - static_cast<float>(k), fh - 2.0f, fw - 2.0f, fh - static_cast<float>(k), 1.0f);
    }
}

// Left empty to suppress the border that the toolkit's version would draw.
void VLookAndFeel::drawResizableWindowBorder(juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                             juce::ResizableWindow&)
{
}

juce::Button* VLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // The product has a glyph for closing only; minimise and maximise keep the toolkit's buttons.
    if (buttonType != juce::DocumentWindow::closeButton)
        return juce::LookAndFeel_V3::createDocumentWindowButton(buttonType);
    // The caller takes ownership of the button.
    auto* button = new juce::DrawableButton("Close", juce::DrawableButton::ImageOnButtonBackground);
    // The button copies the drawables, so the members stay with this object and can serve several
    // windows. The order is normal, over, down.
    button->setImages(&mCloseButtonNormal, &mCloseButtonOver, &mCloseButtonDown);
    return button;
}

void VLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                              int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool)
{
    g.setColour(juce::Colour(kTitleBarFill));
    g.fillRect(0, 0, w, h);

    const juce::Button* close = window.getCloseButton();
    const int closeWidth = close != nullptr ? close->getWidth() : 0;
    // Room for the close button is taken from the left of the title space: a space at 10, 300
    // wide, with a button 20 wide, leaves the title 280 from 30 on. Without a close button nothing
    // is taken.
    int textX = titleSpaceX + closeWidth;
    int textW = titleSpaceW - closeWidth;

    if (icon != nullptr && icon->isValid())
    {
        // The font's height is set to 20 just before it is read, so the icon is 20 pixels high
        // whatever the alert font is.
        const int iconH = static_cast<int>(getAlertWindowFont().withHeight(20.0f).getHeight());
        // Multiplying before dividing keeps the integer ratio accurate: an icon of 64 by 32
        // becomes 40 by 20. The lower limit of 1 prevents a division by zero.
        const int iconW = iconH * icon->getWidth() / std::max(1, icon->getHeight());
        g.setOpacity(window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred,
                          false);
        // The title moves right by the icon and a gap of 4, and loses the same width, so its right
        // end stays put.
        textX += iconW + 4;
        textW -= iconW + 4;
    }

    // withHeight comes last and overrides the point height, so "popupmenu-item-height" does not
    // change the size of the title.
    const juce::Font font = MakeTextFont(GetConstant(LookAndFeelConstants::kPopupMenuItemHeight))
                                .boldened()
                                .withHeight(kTitleFontHeight);
    // Setting the colour also ends the reduced opacity of an inactive window's icon; the title
    // text is not dimmed.
    g.setColour(juce::Colours::white);
    g.setFont(font);
    g.drawText(window.getName(), textX, (h - kTitleTextHeight) / 2, textW, kTitleTextHeight,
               juce::Justification::centredLeft, true);
}

// The background colour passed in is unused, so setting a button's colour id does not change this
// drawing.
void VLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool isMouseOverButton, bool)
{
    // Pressed and released look alike on purpose; only hovering shows.
    const float w = static_cast<float>(button.getWidth());
    const float h = static_cast<float>(button.getHeight());
    if (isMouseOverButton)
    {
        g.setColour(juce::Colour(kButtonHoverFill));
        g.fillRoundedRectangle(1.0f, 1.0f, w - 2.0f, h - 2.0f, 2.0f);
        g.setColour(juce::Colour(kButtonHoverOutline));
        g.drawRoundedRectangle(0.0f, 0.0f, w, h, 1.0f, 1.0f);
    }
    else
    {
        g.setColour(juce::Colour(kButtonFill));
        // Same rectangle as the hover fill, so the button keeps its size when the mouse enters and
        // only gains the outline.
        g.fillRoundedRectangle(1.0f, 1.0f, w - 2.0f, h - 2.0f, 2.0f);
    }
}

void VLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool isButtonDown)
{
    juce::Colour colour(kDisabledText);
    // The "on" colour marks a button held down, not one toggled on. A disabled button is grey
    // whatever its own colours are.
    if (button.isEnabled())
        colour = button.findColour(isButtonDown ? juce::TextButton::textColourOnId
                                                : juce::TextButton::textColourOffId);
    g.setColour(colour);
    g.setFont(getTextButtonFont(button, button.getHeight()));
    g.drawFittedText(button.getButtonText(), 4, 4, button.getWidth() - 8, button.getHeight() - 8,
                     juce::Justification::centred, 1);
}

// Follows the switch that "user_togglebutton" turns off. The product's own box ignores the
// enabled, hover and pressed states; only the tick varies.
void VLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
                               float h, bool ticked, bool isEnabled, bool isMouseOverButton,
                               bool isButtonDown)
{
    if (mUseDefaultToggleButton)
    {
        juce::LookAndFeel_V2::drawTickBox(g, component, x, y, w, h, ticked, isEnabled, isMouseOverButton,
                                          isButtonDown);
        return;
    }
    g.setColour(juce::Colour(kTickBoxFill));
    g.fillRoundedRectangle(x, y, w, h, 5.0f);
    if (ticked)
    {
        const juce::Path tick = getTickShape(1.0f);
        // Read from the shared table at paint time, so a changed colour shows at the next repaint
        // without ApplyColours.
        g.setColour(CSingleton<VColour>::GetInstance()->GetColour(ColourKeys::kVururBlue));
        // The tick has a fixed size of 13 by 11 around the middle of the box; a box of 20 by 20 at
        // the origin gets it at (3, 5).
        g.fillPath(tick, tick.getTransformToScaleToFit(x + w / 2.0f - 7.0f, y + h / 2.0f - 5.0f, 13.0f, 11.0f,
                                                       true));
    }
}

void VLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOverButton,
                                    bool isButtonDown)
{
    if (mUseDefaultToggleButton)
    {
        juce::LookAndFeel_V2::drawToggleButton(g, button, isMouseOverButton, isButtonDown);
        return;
    }
    // The box follows the button height up to 20: a button 24 high gets a box of 20 at the top
    // left, and its text starts at 28.
    const float s = std::min(static_cast<float>(button.getHeight()), 20.0f);
    const bool enabled = button.isEnabled();
    // Goes through the virtual method, so a derived look and feel can replace the box alone. The
    // flag was tested above, so this class's version takes its own branch.
    drawTickBox(g, button, 0.0f, 0.0f, s, s, button.getToggleState(), enabled, isMouseOverButton,
                isButtonDown);
    g.setColour(juce::Colours::white);
    if (!enabled)
        g.setOpacity(0.5f);
    const int whole = static_cast<int>(s);
    // The text begins 8 pixels after the box and ends 2 before the right edge, which is where the
    // 10 comes from.
    g.drawFittedText(button.getButtonText(), whole + 8, 0, button.getWidth() - 10 - whole, button.getHeight(),
                     juce::Justification::centredLeft, 1);
}

void VLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;
    // true also counts focus held by a child component. A read-only editor keeps the plain outline
    // even when focused.
    const bool focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId
                                          : juce::TextEditor::outlineColourId));
    g.drawRect(0, 0, width, height);
    g.setOpacity(1.0f);
    juce::Colour shadow = editor.findColour(juce::TextEditor::shadowColourId);
    if (focused)
        shadow = shadow.withMultipliedAlpha(0.75f);
    // The extra 2 pixels of height push most of the lower bevel, 3 pixels thick, below the editor,
    // so the shadow shows mainly at the top and the sides.
    juce::LookAndFeel_V2::drawBevel(g, 0, 0, width, height + 2, 3, shadow, shadow, true, false);
}

void VLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos,
                                    const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only the bar style is drawn here; other styles go to the toolkit with their arguments
    // unchanged.
    if (style != juce::Slider::LinearBar)
    {
        juce::LookAndFeel_V2::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                               style, slider);
        return;
    }
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    // The bar runs from the left edge to the slider position, cut to whole pixels: position 60.7
    // with x at 10 fills 50.
    g.fillRect(x, y, static_cast<int>(sliderPos - static_cast<float>(x)), height);
}

// The strokes lie on top of each other, so the opacity builds up towards the path. For thickness
// 10 the widths are 10, 8, 6.5 and 4; the rim has 2 percent of the colour's alpha and the middle
// about 20 percent for an opaque colour.
void VLookAndFeel::DrawPathGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                float thickness)
{
    for (const auto& step : kGlowSteps)
    {
        g.setColour(colour.withMultipliedAlpha(step[1]));
        g.strokePath(path, juce::PathStrokeType(step[0] * thickness, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }
}

// The glow comes first so that the sharp line lies on top of it. The glow has rounded joints and
// ends, the line mitred joints and flat ends. The colour stays set on g afterwards.
void VLookAndFeel::StrokePathWithGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                      float lineThickness, float glowThickness)
{
    DrawPathGlow(g, path, colour, glowThickness);
    g.setColour(colour);
    g.strokePath(
        path, juce::PathStrokeType(lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void VLookAndFeel::FillPathWithGlow(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                    float glowThickness)
{
    // The glow is centred on the outline, so half its width reaches outside. With an opaque colour
    // the fill covers the inner half, which is why it has to follow.
    DrawPathGlow(g, path, colour, glowThickness);
    g.setColour(colour);
    g.fillPath(path);
}

} // namespace Velkaro::JuceVelkaroLib
