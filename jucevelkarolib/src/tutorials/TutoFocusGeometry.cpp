/*
 * Turns highlighted rectangles into closed outlines in two stages. NormaliseRectangles cuts
 * side-by-side rectangles at each other's top and bottom edges and then merges those that line up;
 * toOutlinePath groups the result by shared edge lines and walks round each group. The second
 * stage does not run the first, so a caller has to normalise beforehand. InsetFromBorder handles
 * one rectangle and is independent of both. The functions share no state, and the loops that
 * split, merge and walk are capped by a count.
 */
#include "jucevelkarolib/src/tutorials/TutoFocusGeometry.h"

#include <algorithm>

namespace Velkaro::JuceVelkaroLib::TutoFocusGeometry
{

namespace
{

constexpr int kBorderInset = 4;
constexpr int kBorderReach = 5;
// A pair of rectangles can split each other only a bounded number of times;
// this cap is far above what a real step produces and only stops a list
// that something else corrupted.
constexpr std::size_t kMaxNormaliseRounds = 100000;

enum class Direction
{
    kUp,
    kRight,
    kDown,
    kLeft,
};

// Screen y grows downwards, so after going up a left side the walk follows the top to the right,
// the right side down and the bottom back to the left.
Direction TurnClockwise(Direction d) noexcept
{
    switch (d)
    {
    case Direction::kUp:
        return Direction::kRight;
    case Direction::kRight:
        return Direction::kDown;
    case Direction::kDown:
        return Direction::kLeft;
    case Direction::kLeft:
    default:
        return Direction::kUp;
    }
}

// getRight() is x + width and getBottom() is y + height, so neighbours without a gap have equal
// values: x 0 with width 10 ends at 10, where the next one starts.
bool SharesEdgeLine(const Rect& s, const Rect& r) noexcept
{
    return s.getX() == r.getRight() || s.getRight() == r.getX() || s.getY() == r.getBottom() ||
           s.getBottom() == r.getY();
}

// One split of the first phase; true when the list changed.
bool SplitOnce(RectList& rects)
{
    // Handles the first pair that needs a cut and returns, since the append can move the vector's
    // storage and leave a and s dangling. The test i + 1 < size also stops an empty list, for
    // which size - 1 would wrap.
    for (std::size_t i = 0; i + 1 < rects.size(); ++i)
        for (std::size_t j = rects.size() - 1; j > i; --j)
        {
            Rect& a = rects[i];
            Rect& s = rects[j];
            if (!(s.getX() == a.getRight() || s.getRight() == a.getX()))
                continue;
            // Copied because setHeight below changes a or s, while the height of the cut-off part
            // still depends on the old edges.
            const int aTop = a.getY();
            const int aBottom = a.getBottom();
            const int sTop = s.getY();
            const int sBottom = s.getBottom();
            // Example: a spans y 0 to 10 and s spans 4 to 14. a shrinks to 0 to 4, and a new
            // rectangle with a's x and width covers 4 to 10. The strict comparisons put the cut
            // inside the rectangle, so neither part is empty, and it falls on an edge height
            // already present, so no new heights arise.
            if (aTop < sTop && sTop < aBottom)
            {
                a.setHeight(sTop - aTop);
                rects.emplace_back(rects[i].getX(), sTop, rects[i].getWidth(), aBottom - sTop);
                return true;
            }
            if (aTop < sBottom && sBottom < aBottom)
            {
                a.setHeight(sBottom - aTop);
                rects.emplace_back(rects[i].getX(), sBottom, rects[i].getWidth(), aBottom - sBottom);
                return true;
            }
            // From here on s is the one that is cut, at an edge of a that falls inside it; a stays
            // as it is.
            if (sTop < aTop && aTop < sBottom)
            {
                s.setHeight(aTop - sTop);
                rects.emplace_back(rects[j].getX(), aTop, rects[j].getWidth(), sBottom - aTop);
                return true;
            }
            if (sTop < aBottom && aBottom < sBottom)
            {
                s.setHeight(aBottom - sTop);
                rects.emplace_back(rects[j].getX(), aBottom, rects[j].getWidth(), sBottom - aBottom);
                return true;
            }
        }
    return false;
}

// Each true result means one rectangle fewer, so n rectangles allow at most n - 1 merges.
bool MergeOnce(RectList& rects)
{
    for (std::size_t i = 0; i + 1 < rects.size(); ++i)
        for (std::size_t j = rects.size() - 1; j > i; --j)
        {
            Rect& a = rects[i];
            const Rect s = rects[j];
            // Touching is enough, hence >= and <=: with equal x and width, y 0 to 4 and y 4 to 10
            // become y 0 to 10. The equal sides keep the union from covering area that neither
            // rectangle had.
            const bool vertical = a.getX() == s.getX() && a.getWidth() == s.getWidth() &&
                                  s.getBottom() >= a.getY() && s.getY() <= a.getBottom();
            const bool horizontal = !vertical && a.getY() == s.getY() && a.getHeight() == s.getHeight() &&
                                    s.getRight() >= a.getX() && s.getX() <= a.getRight();
            if (!vertical && !horizontal)
                continue;
            a = a.getUnion(s);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
            return true;
        }
    return false;
}

bool SameRect(const Rect& a, const Rect& b) noexcept
{
    return a.getX() == b.getX() && a.getY() == b.getY() && a.getWidth() == b.getWidth() &&
           a.getHeight() == b.getHeight();
}

// Keeps the rectangle q it is on, the point p it has reached and the direction d. A single 10 x 10
// rectangle at 0,0 starts at (0,10), visits (0,0), (10,0) and (10,10) and is then back at the
// start. The cluster must not be empty.
void WalkCluster(const RectList& cluster, juce::Path& path)
{
    std::size_t start = 0;
    for (std::size_t k = 1; k < cluster.size(); ++k)
        if (cluster[k].getX() < cluster[start].getX())
            start = k;
    const juce::Point<int> p0(cluster[start].getX(), cluster[start].getBottom());
    path.startNewSubPath(p0.toFloat());

    Rect q = cluster[start];
    juce::Point<int> p = p0;
    Direction d = Direction::kUp;
    const std::size_t maxSteps = MaxWalkSteps(cluster.size());
    for (std::size_t step = 0; step < maxSteps; ++step)
    {
        const int l = q.getX();
        const int t = q.getY();
        const int r = q.getRight();
        const int b = q.getBottom();
        // Begins as the corner that ends the current side and is pulled back towards p when
        // another rectangle cuts the side earlier.
        juce::Point<int> e;
        switch (d)
        {
        case Direction::kUp:
            e = {l, t};
            break;
        case Direction::kRight:
            e = {r, t};
            break;
        case Direction::kDown:
            e = {r, b};
            break;
        case Direction::kLeft:
        default:
            e = {l, b};
            break;
        }
        Rect nextRect = q;
        Direction nextDirection = TurnClockwise(d);
        // A later candidate has to lie between p and the e already shortened, so the cut nearest
        // to p wins whatever the list order; at equal distance the later rectangle replaces the
        // earlier one.
        for (const Rect& s : cluster)
        {
            if (SameRect(s, q))
                continue;
            switch (d)
            {
            case Direction::kRight:
                // The left edge of s has to meet the top side between p and e. Example: q at 0,10
                // sized 10 x 10 and s at 10,0 sized 10 x 20 give e = (10,10), and the walk climbs
                // s to (10,0). With level tops it goes straight on along s.
                if (l <= s.getX() && s.getX() <= r && s.getY() <= t && t <= s.getBottom() &&
                    p.x <= s.getX() && s.getX() <= e.x)
                {
                    e = {s.getX(), t};
                    nextRect = s;
                    nextDirection = s.getY() < t ? Direction::kUp : Direction::kRight;
                }
                break;
            case Direction::kDown:
                if (s.getX() <= r && r <= s.getRight() && t <= s.getY() && s.getY() <= b && p.y <= s.getY() &&
                    s.getY() <= e.y)
                {
                    e = {r, s.getY()};
                    nextRect = s;
                    nextDirection = s.getRight() > r ? Direction::kRight : Direction::kDown;
                }
                break;
            case Direction::kLeft:
                if (s.getY() <= b && b <= s.getBottom() && l <= s.getRight() && s.getRight() <= r &&
                    e.x <= s.getRight() && s.getRight() <= p.x)
                {
                    e = {s.getRight(), b};
                    nextRect = s;
                    nextDirection = s.getBottom() > b ? Direction::kDown : Direction::kLeft;
                }
                break;
            case Direction::kUp:
            default:
                if (s.getX() <= l && l <= s.getRight() && t <= s.getBottom() && s.getBottom() <= b &&
                    e.y <= s.getBottom() && s.getBottom() <= p.y)
                {
                    e = {l, s.getBottom()};
                    nextRect = s;
                    nextDirection = s.getX() < l ? Direction::kLeft : Direction::kUp;
                }
                break;
            }
        }
        // Tested before lineTo, because closeSubPath draws the last side back to p0.
        if (e == p0)
            break;
        path.lineTo(e.toFloat());
        p = e;
        q = nextRect;
        d = nextDirection;
    }
    path.closeSubPath();
}

} // namespace

Rect InsetFromBorder(const Rect& rect, int width, int height) noexcept
{
    const float x = static_cast<float>(rect.getX());
    const float y = static_cast<float>(rect.getY());
    const float w = static_cast<float>(rect.getWidth());
    const float h = static_cast<float>(rect.getHeight());
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    const float inset = static_cast<float>(kBorderInset);
    // x = 0 moves by 4, x = 2 by 2 and x = -3 by 7, so each starts at 4. The width loses the same
    // amount, which leaves the right edge where it was.
    const float left = x < static_cast<float>(kBorderReach) ? inset - x : 0.0f;
    const float top = y < static_cast<float>(kBorderReach) ? inset - y : 0.0f;
    const float right = (w - left) + x >= W - inset ? inset : 0.0f;
    const float bottom = (h - top) + y >= H - inset ? inset : 0.0f;
    return {static_cast<int>(x + left), static_cast<int>(y + top), static_cast<int>(w - left - right),
            static_cast<int>(h - top - bottom)};
}

void NormaliseRectangles(RectList& rects)
{
    if (rects.size() < 2)
        return;
    // All splits come before the first merge: a merge can rejoin two halves, and a split after it
    // would cut them again.
    for (std::size_t round = 0; round < kMaxNormaliseRounds && SplitOnce(rects); ++round)
    {
    }
    for (std::size_t round = 0; round < kMaxNormaliseRounds && MergeOnce(rects); ++round)
    {
    }
}

std::size_t MaxWalkSteps(std::size_t clusterSize) noexcept
{
    // A walk that closes meets each rectangle at most on its four sides, and
    // every other rectangle can cut each side once.
    return 8 * clusterSize * (clusterSize + 1) + 8;
}

juce::Path toOutlinePath(const RectList& rects)
{
    std::vector<RectList> clusters;
    for (const Rect& r : rects)
    {
        bool joined = false;
        for (RectList& cluster : clusters)
            if (std::any_of(cluster.begin(), cluster.end(),
                            [&](const Rect& s) { return SharesEdgeLine(s, r); }))
            {
                cluster.push_back(r);
                joined = true;
            }
        // A cluster is created with one member, so WalkCluster can rely on cluster[0].
        if (!joined)
            clusters.push_back({r});
    }
    juce::Path path;
    for (const RectList& cluster : clusters)
        WalkCluster(cluster, path);
    return path;
}

} // namespace Velkaro::JuceVelkaroLib::TutoFocusGeometry
