// The text of VDrawable: fitting it to its box, laying out multiline text
// and drawing it with its justification, rotation and ellipsis.
#include "jucevelkarolib/src/graphics/VDrawable.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/graphics/DrawableAttributeParsers.h"
#include "jucevelkarolib/src/graphics/TextCase.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr int kJustifyBottom = juce::Justification::bottom;
constexpr int kJustifyVerticallyCentred = juce::Justification::verticallyCentred;

// Fitted text stops shrinking at this height (pixels).
constexpr float kMinimumFittedHeight = 8.0f;
constexpr float kFittedHeightStep = 0.1f;

} // namespace

int VDrawable::CountFittedLines(juce::GlyphArrangement& glyphs) const
{
    std::set<int> tops;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const juce::PositionedGlyph& glyph = glyphs.getGlyph(i);
        tops.insert(static_cast<int>(glyph.getTop()));
    }
    return static_cast<int>(tops.size());
}

// The first flag that is set wins, in the order multiline, fitted, glow, then plain drawing. Only
// the multiline and plain branches use ellipsis.
void VDrawable::DrawText(juce::Graphics& g, bool ellipsis)
{
    if (mText.empty() || !mTextDisplay)
        return;
    // Undoes the colour, font and rotation set below on return, so they do not leak into the
    // caller's next drawing.
    juce::Graphics::ScopedSaveState state(g);
    g.setColour(mTextColour);
    juce::Font font = GetScaledFont();
    g.setFont(font);
    const juce::String text = GetDisplayText();

    const juce::Rectangle<int> box = GetTextBounds();
    const int x = box.getX();
    const int y = box.getY();
    const int width = box.getWidth();
    const int height = box.getHeight();

    if (mTextRotation != 0.0f)
    {
        const bool corner = mTextRotationStyle == kRotateAroundTopLeft;
        // Halves are whole pixels: a box at x 10 that is 25 wide turns about 22.
        const float pivotX = static_cast<float>(corner ? x : x + width / 2);
        const float pivotY = static_cast<float>(corner ? y : y + height / 2);
        g.addTransform(juce::AffineTransform::rotation(mTextRotation, pivotX, pivotY));
    }

    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);

    if (mTextMultiline)
    {
        juce::GlyphArrangement glyphs;
        float offset = 0.0f;
        LayoutMultilineText(glyphs, text, x, y, width, height, ellipsis, offset);
        glyphs.draw(g, juce::AffineTransform::translation(0.0f, offset));
    }
    else if (mTextFitted)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText(font, text, fx, fy, fw, fh, mJustification, mFittedMaxLines,
                             mFittedHorizontalSqueeze);
        // A font already at or below the minimum is not shrunk, even with too many lines. The last
        // step may land just under it, from 8.05 to 7.95.
        while (CountFittedLines(glyphs) > mFittedMaxLines && font.getHeight() > kMinimumFittedHeight)
        {
            font.setHeight(font.getHeight() - kFittedHeightStep);
            // addFittedText appends, so uncleared glyphs would be counted and drawn again with the
            // new ones.
            glyphs.clear();
            glyphs.addFittedText(font, text, fx, fy, fw, fh, mJustification, mFittedMaxLines,
                                 mFittedHorizontalSqueeze);
        }
        glyphs.draw(g);
    }
    else if (mTextGlow && mTextColour.getAlpha() != 0)
    {
        // Fully transparent text does not come here: the strokes set their own alpha and would
        // leave a halo around nothing.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText(font, text, fx, fy, fw, fh, mJustification, mFittedMaxLines,
                             mFittedHorizontalSqueeze);
        juce::Path outline;
        glyphs.createPath(outline);
        const int n = static_cast<int>(fh * 0.5f);
        // A height of 0 gives n = 0, which passes the first test; the second keeps 4 / fh from
        // dividing by zero.
        if (n >= 0 && fh > 0.0f)
        {
            const float k = 4.0f / fh;
            float previous = 0.0f;
            // Strokes run from widest to narrowest and pile up towards the glyphs. e is the
            // strength wanted at distance i, and share is what this stroke adds to the wider ones:
            // previous + (1 - previous) * share = e. For a height of 20, i = 5 has e 0.368 after
            // 0.237, so share is 0.172 and alpha 3; i = 0 has share 1 and alpha 17.
            for (int i = n; i >= 0; --i)
            {
                const float e = std::exp(-std::pow(k * static_cast<float>(i), 2.0f));
                const float share = (e - previous) / (1.0f - previous);
                const int alpha = std::min(255, static_cast<int>(std::lround(share * 17.0f)));
                g.setColour(mTextColour.withAlpha(static_cast<juce::uint8>(std::max(alpha, 0))));
                g.strokePath(outline,
                             juce::PathStrokeType(static_cast<float>(i) + 1.0f, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
                previous = e;
            }
        }
        g.setColour(mTextColour);
        g.fillPath(outline);
    }
    else
    {
        g.drawText(text, x, y, width, height, mJustification, ellipsis);
    }
}

// Lays the text out with its first baseline at y 0; the caller must then move it down by
// verticalOffset. DrawText and GetMultilineTextBounds both use it, so drawn and measured text
// agree when given the same ellipsis flag.
void VDrawable::LayoutMultilineText(juce::GlyphArrangement& out, const juce::String& text, int x, int y,
                                    int width, int height, bool ellipsis, float& verticalOffset) const
{
    const juce::Font font = GetScaledFont();
    out.clear();
    out.addJustifiedText(font, text, static_cast<float>(x), 0.0f, static_cast<float>(width), mJustification);

    if (ellipsis && out.getNumGlyphs() > 0)
    {
        const juce::PositionedGlyph& first = out.getGlyph(0);
        // The bottom of the text box measured from the top of the first line.
        const float limit = first.getTop() + static_cast<float>(height);
        int overflow = -1;
        for (int i = 0; i < out.getNumGlyphs(); ++i)
        {
            const juce::PositionedGlyph& glyph = out.getGlyph(i);
            if (glyph.getBottom() > limit)
            {
                overflow = i;
                break;
            }
        }
        // At 0 not even the first line fits, at -1 all of them do; neither case is cut.
        if (overflow > 0)
        {
            const float ellipsisWidth = std::ceil(font.getStringWidthFloat("..."));
            const float edge = static_cast<float>(x + width) - ellipsisWidth;
            const int j = overflow - 1;
            int cut = -1;
            // With x 10, width 100 and dots 12 wide, edge is 98. A last fitting glyph that ends at
            // 90 gets the dots right after it; one that ends at 104 sends the search back to a
            // space ending before 98. If there is none, the text stays uncut.
            if (out.getGlyph(j).getRight() < edge)
            {
                cut = j;
            }
            else
            {
                for (int u = j; u > 0; --u)
                {
                    const juce::PositionedGlyph& glyph = out.getGlyph(u);
                    if (glyph.isWhitespace() && glyph.getRight() < edge)
                    {
                        cut = u;
                        break;
                    }
                }
            }
            if (cut > 0)
            {
                const float right = out.getGlyph(cut).getRight();
                const float baseline = out.getGlyph(cut).getBaselineY();
                out.removeRangeOfGlyphs(cut + 1, -1);
                out.addCurtailedLineOfText(font, "...", right, baseline, 1.0e10f, false);
            }
        }
    }

    const juce::Rectangle<float> bounds = out.getBoundingBox(0, -1, true);
    // With y 20 and bounds that start at -10 and are 30 high, in a box 50 high, the offset is 30
    // for top, 50 for bottom and 40 for centred text. Text taller than the box makes the added
    // part negative and sticks out above it.
    float offset = static_cast<float>(y) - bounds.getY();
    const int boundsHeight = static_cast<int>(bounds.getHeight());
    if ((mJustification.getFlags() & kJustifyBottom) != 0)
        offset += static_cast<float>(height - boundsHeight);
    else if ((mJustification.getFlags() & kJustifyVerticallyCentred) != 0)
        offset += static_cast<float>((height - boundsHeight) / 2);
    verticalOffset = offset;
}

// Measures the text before rotation, and also when mTextDisplay is off.
juce::Rectangle<float> VDrawable::GetMultilineTextBounds(bool ellipsis) const
{
    const juce::Rectangle<int> box = GetTextBounds();
    juce::GlyphArrangement glyphs;
    float offset = 0.0f;
    LayoutMultilineText(glyphs, GetDisplayText(), box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                        ellipsis, offset);
    return glyphs.getBoundingBox(0, -1, true).translated(0.0f, offset);
}

} // namespace Velkaro::JuceVelkaroLib
