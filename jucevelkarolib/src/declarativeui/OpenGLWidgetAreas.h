#pragma once

#include <unordered_map>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace juce
{
class Component;
}

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// The toolkit lays the tree's painted image over the root renderer's OpenGL
// output. Where an OpenGL-drawn widget shows, whatever is painted before it
// (its ancestors, subtrees earlier in z-order that overlap it) is left out,
// so the image stays transparent there and the OpenGL pass shows through;
// whatever is painted after it (its own painting, its children, later
// siblings) still lies on top.
//
// The toolkit's image has nothing beneath the widget then, so the renderer
// first paints, into the OpenGL frame and only inside the widgets' areas, the
// part of the tree that lies beneath them (the beneath pass).
//
// The map of paint order and widget areas is rebuilt at most once per
// painted frame, on the first painting after MarkStale. Used only with the
// message manager locked (the render thread's component pass).
class OpenGLWidgetAreas
{
public:
    // Layout may have changed since the last frame.
    void MarkStale() noexcept { mStale = true; }

    // Leaves the areas of the OpenGL-drawn widgets that component's painting
    // lies beneath out of g's clip (in component's coordinates). With
    // overChildren the painting lies above component's own descendants.
    // In the beneath pass it is the other way round: only those areas stay
    // in the clip.
    void ExcludeBeneath(const juce::Component& root, const juce::Component& component, juce::Graphics& g,
                        bool overChildren);

    // The widgets' areas in root coordinates, in paint order.
    const std::vector<juce::Rectangle<int>>& GetAreas(const juce::Component& root);
    void SetBeneathPass(bool on) noexcept { mBeneathPass = on; }

private:
    struct Entry
    {
        // Pre-order paint position, and the last position of its subtree.
        int order = 0;
        int last = 0;
        juce::Point<int> offset;
    };
    struct Area
    {
        int order = 0;
        juce::Rectangle<int> bounds;
    };

    void Rebuild(const juce::Component& root);
    void Visit(const juce::Component& component, juce::Point<int> offset, juce::Rectangle<int> clip,
               bool rendered, int& counter);

    std::unordered_map<const juce::Component*, Entry> mEntries;
    std::vector<Area> mAreas;
    std::vector<juce::Rectangle<int>> mBounds;
    bool mStale = true;
    bool mBeneathPass = false;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
