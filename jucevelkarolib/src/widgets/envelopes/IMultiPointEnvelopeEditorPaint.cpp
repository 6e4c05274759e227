// The painting of IMultiPointEnvelopeEditor: the segments with their fill,
// grid and outline, and the outline's cached picture.
#include "jucevelkarolib/src/widgets/envelopes/IMultiPointEnvelopeEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

// ---------------------------------------------------------------------------
// Painting

void IMultiPointEnvelopeEditor::Paint(juce::Graphics& g)
{
    PaintSegments(g);
}

// Scales the stroke to the component's height, cuts the outline down to the part that can show in
// the clip, then draws it through DrawOutline, either into the cached picture or straight to the
// context. Only the zero line of a bipolar editor bypasses the picture: it is drawn afresh on each
// paint and lies below the outline.
void IMultiPointEnvelopeEditor::PaintSegments(juce::Graphics& g)
{
    if (mPoints.empty())
        return;
    const int width = getWidth();
    const float height = static_cast<float>(getHeight());
    const juce::Colour segmentColour(mSegmentColour);
    if (mBipolar && width > 0)
    {
        g.setColour(mPrettyAlpha ? GetBorderColour().withAlpha(static_cast<juce::uint8>(0x33))
                                 : segmentColour);
        g.fillRect(0, getHeight() / 2, width, 1);
    }
    // A zero reference height (no size when the tree was built) scales by 1.
    const float k = mReferenceHeight > 0 ? height / static_cast<float>(mReferenceHeight) : 1.0f;
    // With a reference height of 100 and a height of 200, k is 2: a thickness of 3 gives a line of
    // 6 and a glow of 48.
    const float lineWidth = mSegmentThickness * k;
    const float glowWidth = 8.0f * k * mSegmentThickness;
    const int grow = static_cast<int>(std::ceil(mDrawGlow ? glowWidth : lineWidth));
    const juce::Rectangle<int> clip = g.getClipBounds();
    // A line just outside the clip still spills its thickness or glow into it, so the outline is
    // cut at the clip widened by that reach, not at the clip itself.
    const juce::Rectangle<int> grown(clip.getX() - grow, clip.getY() - grow,
                                     std::max(0, clip.getWidth() + 2 * grow),
                                     std::max(0, clip.getHeight() + 2 * grow));
    // The bounds are rounded outwards, so a path that crosses the widened clip by a fraction of a
    // pixel counts as crossing it.
    const juce::Rectangle<float> bounds = mPath.getBounds();
    const juce::Rectangle<int> pathBox = juce::Rectangle<int>::leftTopRightBottom(
        static_cast<int>(std::floor(bounds.getX())), static_cast<int>(std::floor(bounds.getY())),
        static_cast<int>(std::ceil(bounds.getRight())), static_cast<int>(std::ceil(bounds.getBottom())));

    // The y on which the filled area closes: the middle when bipolar, otherwise the bottom edge or
    // half a handle above it.
    const float closing =
        mBipolar ? height * 0.5f : (mFillBottom ? height : height - static_cast<float>(PointSize() / 2));
    juce::Path reduced;
    const juce::Path* drawn = &mPath;
    // An outline that lies wholly inside the widened clip is drawn as it stands; a longer one is
    // rebuilt with just the lines that matter here.
    if (!grown.contains(pathBox))
    {
        reduced.setUsingNonZeroWinding(true);
        const float left = static_cast<float>(grown.getX());
        const float right = static_cast<float>(grown.getRight());
        reduced.startNewSubPath(mBipolar ? left - 5.0f : -5.0f, closing);
        bool open = true;
        juce::Point<float> last;
        // The y at which the line from the last point to the next one crosses a vertical edge.
        // From (10, 100) to (30, 200), the edge 15 gives 100 + 100 * 5 / 20 = 125. A vertical line
        // has no single crossing and would divide by zero, so it gives the last y.
        auto across = [&last](float edge, juce::Point<float> to)
        {
            if (to.x == last.x)
                return last.y;
            return last.y + (to.y - last.y) * (edge - last.x) / (to.x - last.x);
        };
        // The outline is one open run of lines whose x never decreases:
        // everything left of the clip only sets the last point.
        std::size_t begin = static_cast<std::size_t>(
            std::lower_bound(mOutline.begin(), mOutline.end(), left,
                             [](const juce::Point<float>& point, float edge) { return point.x < edge; }) -
            mOutline.begin());
        // When the search finds index 7, point 6 becomes the last point and the loop starts at 7.
        // An index of 0 or 1 starts the loop at 0, because the first point has its own branch
        // there.
        if (begin >= 2)
            last = mOutline[--begin];
        else
            begin = 0;
        if (begin > 0)
            ++begin;
        for (std::size_t i = begin; i < mOutline.size(); ++i)
        {
            const juce::Point<float> to = mOutline[i];
            if (i == 0)
            {
                if (to.x > right)
                    break;
                if (to.x >= left)
                {
                    reduced.startNewSubPath(to);
                    open = true;
                }
                last = to;
                continue;
            }
            // The first point beyond the right edge ends the run: the line is cut at the edge and
            // the remaining points are not visited, which relies on x never decreasing.
            if (to.x > right)
            {
                if (open)
                {
                    if (last.x < left)
                        reduced.lineTo(left, across(left, to));
                    reduced.lineTo(right, across(right, to));
                }
                break;
            }
            if (to.x >= left)
            {
                if (!open)
                {
                    reduced.startNewSubPath(left, across(left, to));
                    open = true;
                }
                else if (last.x < left)
                    reduced.lineTo(left, across(left, to));
                reduced.lineTo(to);
            }
            last = to;
        }
        if (open)
        {
            // The closing side is drawn 5 units beyond the widened clip, so its vertical stroke
            // stays out of sight.
            reduced.lineTo(right + 5.0f, last.y);
            reduced.lineTo(right + 5.0f, closing);
        }
        drawn = &reduced;
    }

    // The picture is kept only while it stays small; a clip of a whole huge
    // component is drawn directly.
    constexpr float kMaximumPicturePixels = 4096.0f * 2048.0f;
    // The picture is sized in physical pixels, so that it stays sharp on a scaled display: a clip
    // 300 wide at scale 2 needs 600 pixels.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int pictureWidth = static_cast<int>(std::ceil(static_cast<float>(clip.getWidth()) * scale));
    const int pictureHeight = static_cast<int>(std::ceil(static_cast<float>(clip.getHeight()) * scale));
    if (clip.isEmpty() || pictureWidth <= 0 || pictureHeight <= 0 || !std::isfinite(scale) ||
        static_cast<float>(pictureWidth) * static_cast<float>(pictureHeight) > kMaximumPicturePixels)
    {
        // Direct drawing leaves the stored picture and its key alone, so a later paint that
        // matches them can still copy it.
        ++mOutlineRenders;
        DrawOutline(g, *drawn, clip.isEmpty(), lineWidth, glowWidth);
        return;
    }
    // The key must hold each value that changes what DrawOutline produces; a new drawing setting
    // left out of it would keep showing the old picture. The path itself is represented by its
    // change count, and the height field holds the closing line.
    OutlinePictureKey key;
    key.pathChanges = mPathChanges;
    key.clip = clip;
    key.scale = scale;
    key.lineWidth = lineWidth;
    key.glowWidth = glowWidth;
    key.fillAlpha = mFillAlpha;
    key.height = closing;
    key.colour = mSegmentColour;
    // The five switches take bits 0 to 4 and the component's height, which sets the length of the
    // gradient, starts at bit 5. Glow, fill and bottom fill at height 100 give 1 + 2 + 16 + 3200 =
    // 3219.
    key.flags = (mDrawGlow ? 1 : 0) | (mDrawAlpha ? 2 : 0) | (mPrettyAlpha ? 4 : 0) | (mBipolar ? 8 : 0) |
                (mFillBottom ? 16 : 0) | (getHeight() << 5);
    if (!(key == mOutlinePictureKey) || mOutlinePicture.getWidth() != pictureWidth ||
        mOutlinePicture.getHeight() != pictureHeight)
    {
        ++mOutlineRenders;
        // A picture of the right size is reused, but has to be cleared first: the translucent glow
        // and fill would otherwise build up over the previous drawing.
        if (mOutlinePicture.getWidth() != pictureWidth || mOutlinePicture.getHeight() != pictureHeight)
            mOutlinePicture = juce::Image(juce::Image::ARGB, pictureWidth, pictureHeight, true);
        else
            mOutlinePicture.clear(mOutlinePicture.getBounds());
        juce::Graphics picture(mOutlinePicture);
        // The move comes before the scaling, so the clip's corner lands on the picture's origin.
        // With the clip at x 100 and scale 2, component x 130 is drawn at pixel 60.
        picture.addTransform(juce::AffineTransform::translation(static_cast<float>(-clip.getX()),
                                                                static_cast<float>(-clip.getY()))
                                 .scaled(scale));
        DrawOutline(picture, *drawn, false, lineWidth, glowWidth);
        mOutlinePictureKey = key;
    }
    // An image is drawn with the opacity of the current colour, and the zero line may have left a
    // translucent one; an opaque colour copies the picture at full strength.
    g.setColour(juce::Colours::black);
    g.drawImage(mOutlinePicture, clip.toFloat());
}

// Works in component coordinates and takes the gradient's length from the full height, not from
// the clip, so a partial repaint matches the pixels around it.
void IMultiPointEnvelopeEditor::DrawOutline(juce::Graphics& g, const juce::Path& drawn, bool clipEmpty,
                                            float lineWidth, float glowWidth) const
{
    const juce::Colour segmentColour(mSegmentColour);
    const float height = static_cast<float>(getHeight());
    if (mDrawGlow)
        CSingleton<VLookAndFeel>::GetInstance()->DrawGlowingPath(g, drawn, segmentColour, lineWidth,
                                                                 glowWidth);
    else
    {
        g.setColour(segmentColour);
        g.strokePath(drawn, juce::PathStrokeType(lineWidth, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
    }
    if (!mDrawAlpha || clipEmpty || drawn.isEmpty())
        return;
    // Clamped before the conversion, since a value outside 0 to 1 would not fit in eight bits. In
    // between, the product is cut down: 0.3 gives 76.8, so 76.
    const juce::uint8 alpha = mFillAlpha <= 0.0f ? 0
                              : mFillAlpha >= 1.0f
                                  ? 255
                                  : static_cast<juce::uint8>(static_cast<int>(mFillAlpha * 255.996f));
    if (mPrettyAlpha)
    {
        // The unipolar fill fades from the top to nothing at nine tenths of the height, for
        // example at y 180 of 200. The bipolar one is strongest at both edges and clear in the
        // middle, through the extra stop at 0.5.
        juce::ColourGradient gradient(segmentColour.withAlpha(alpha), 0.0f, 0.0f,
                                      segmentColour.withAlpha(mBipolar ? alpha : static_cast<juce::uint8>(0)),
                                      0.0f, (mBipolar ? 1.0f : 0.9f) * height, false);
        if (mBipolar)
            gradient.addColour(0.5, segmentColour.withAlpha(static_cast<juce::uint8>(0)));
        g.setGradientFill(gradient);
    }
    else
        g.setColour(segmentColour.withAlpha(alpha));
    g.fillPath(drawn);
}

// Exact float comparison is enough: unchanged inputs give identical values, and a mismatch costs
// no more than one redraw.
bool IMultiPointEnvelopeEditor::OutlinePictureKey::operator==(const OutlinePictureKey& other) const noexcept
{
    return pathChanges == other.pathChanges && clip == other.clip && scale == other.scale &&
           lineWidth == other.lineWidth && glowWidth == other.glowWidth && fillAlpha == other.fillAlpha &&
           height == other.height && colour == other.colour && flags == other.flags;
}

} // namespace Velkaro::JuceVelkaroLib
