/*
 * Keeps OpenGL-drawn areas out of the clip region of ordinary painting, depending on how each
 * component is stacked against them. Visit numbers the visible tree in paint order and records
 * each component's offset and the clipped bounds of OpenGL widgets, all relative to root.
 * ExcludeBeneath and GetAreas rebuild these records first when mStale is set, so both work from
 * the same state.
 */
#include "jucevelkarolib/src/declarativeui/OpenGLWidgetAreas.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

void OpenGLWidgetAreas::ExcludeBeneath(const juce::Component& root, const juce::Component& component,
                                       juce::Graphics& g, bool overChildren)
{
    if (mStale)
        Rebuild(root);
    if (mAreas.empty())
        return;
    const auto found = mEntries.find(&component);
    // A component that was invisible or outside root's tree at the last rebuild has no entry, and
    // its clip stays untouched.
    if (found == mEntries.end())
        return;
    const Entry& entry = found->second;
    // Area bounds are relative to root, so the comparison needs this rectangle there as well; the
    // exclusion subtracts the offset again because g draws in the component's own coordinates.
    const juce::Rectangle<int> own(entry.offset.x, entry.offset.y, component.getWidth(),
                                   component.getHeight());
    for (const Area& area : mAreas)
    {
        // Later subtrees paint above; a descendant lies above its ancestor's
        // own painting but beneath what the ancestor paints over children.
        const bool beneath = area.order > entry.last || (!overChildren && area.order > entry.order);
        if (beneath != mBeneathPass && area.bounds.intersects(own))
            g.excludeClipRegion(area.bounds - entry.offset);
    }
}

const std::vector<juce::Rectangle<int>>& OpenGLWidgetAreas::GetAreas(const juce::Component& root)
{
    if (mStale)
        Rebuild(root);
    // The reference stays valid, but the next rebuild replaces the contents.
    return mBounds;
}

void OpenGLWidgetAreas::Rebuild(const juce::Component& root)
{
    mEntries.clear();
    mAreas.clear();
    mBounds.clear();
    int counter = 0;
    Visit(root, {}, root.getLocalBounds(), true, counter);
    for (const Area& area : mAreas)
        mBounds.push_back(area.bounds);
    mStale = false;
}

void OpenGLWidgetAreas::Visit(const juce::Component& component, juce::Point<int> offset,
                              juce::Rectangle<int> clip, bool rendered, int& counter)
{
    Entry entry;
    entry.order = counter++;
    entry.offset = offset;
    // The OpenGL pass walks smart components only, each child clipped to
    // its ancestors' bounds: exactly what it can draw is left open.
    const auto* smart = dynamic_cast<const SmartComponent*>(&component);
    // One component of another class switches this off for its whole subtree, yet the walk goes
    // on, since those components still need entries for ExcludeBeneath.
    rendered = rendered && smart != nullptr;
    if (rendered && smart->IsOpenGLRendered() && !clip.isEmpty())
        mAreas.push_back({entry.order, clip});
    for (const juce::Component* child : component.getChildren())
        if (child->isVisible())
        {
            const juce::Point<int> childOffset = offset + child->getPosition();
            const juce::Rectangle<int> childClip =
                clip.getIntersection({childOffset.x, childOffset.y, child->getWidth(), child->getHeight()});
            Visit(*child, childOffset, childClip, rendered, counter);
        }
    // The highest number in this subtree, known only after the children; for a leaf it equals
    // order. If A is 1, its child 2 and A's next sibling 3, A gets order 1 and last 2, so an area
    // numbered 3 lies above all of A.
    entry.last = counter - 1;
    mEntries[&component] = entry;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
