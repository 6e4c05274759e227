/*
 * Paints a sheet of background colour with holes in it, so that chosen components show through.
 * Create splits the "leds" list into names, InitAfterAllGUILoaded turns those names into component
 * pointers, and AddContainer collects the highlight containers. Paint starts from the overlay's
 * full bounds, lets SubtractUncoveredAreas cut out the parts to leave open, and fills what
 * remains. Names can be resolved only once the whole GUI exists, so Create stores them without
 * looking anything up.
 */
#include "jucevelkarolib/src/widgets/overlays/HighlightOverlay.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/overlays/HighlightContainer.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kHighlightOverlaySource = "jucevelkarolib/src/widgets/HighlightOverlay";
}

HighlightOverlay::HighlightOverlay(const std::string& name, std::vector<std::string> extraNames)
    : OpenGLRenderedSmartComponent(name), mExtraNames(std::move(extraNames))
{
    // Room for 300 entries up front saves regrowth while containers register; it is not a limit.
    mContainers.reserve(300);
}

HighlightOverlay::~HighlightOverlay() = default;

std::unique_ptr<DeclarativeUI::SmartComponent>
HighlightOverlay::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for highlight_overlay " + name, {kHighlightOverlaySource});
    if (name != kName)
        ThrowCException(std::string("highlight_overlay") + ": must be named " + kName,
                        {kHighlightOverlaySource});
    const std::string leds =
        UIBuilderUtils::GetAttributeString("leds", node, nullptr, shared.mTextConstants, "");
    std::vector<std::string> names;
    if (!leds.empty())
    {
        // Splits on commas and keeps each piece exactly as written, blanks and empty pieces
        // included. For "Led A,Led B" the first comma is at 5, giving "Led A"; start becomes 6, no
        // further comma is found, and the rest, "Led B", ends the loop.
        std::size_t start = 0;
        while (true)
        {
            const std::size_t comma = leds.find(',', start);
            names.push_back(
                leds.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    return std::make_unique<HighlightOverlay>(name, std::move(names));
}

void HighlightOverlay::AddContainer(HighlightContainer* container)
{
    mContainers.emplace_back(container);
}

void HighlightOverlay::InitAfterAllGUILoaded(juce::Component* rootView)
{
    OpenGLRenderedSmartComponent::InitAfterAllGUILoaded(rootView);
    auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(rootView);
    for (const std::string& name : mExtraNames)
    {
        // A root that is not a SmartComponent counts as not found, so it fails on the first name;
        // with no names it does no harm.
        DeclarativeUI::SmartComponent* found = root != nullptr ? root->FindChild(name, true, 0) : nullptr;
        if (found == nullptr)
            ThrowCException(std::string("highlight_overlay") + ": component " + name + " not found.",
                            {kHighlightOverlaySource});
        mExtraComponents.emplace_back(found);
    }
}

namespace
{

// Showing as the toolkit means it: visible up to a top-level component that
// is itself showing. The top level is asked once per paint, since asking it
// goes to the window system.
class OverlayShowingTest
{
public:
    bool operator()(const juce::Component& component)
    {
        const juce::Component* top = &component;
        for (const juce::Component* c = &component; c != nullptr; c = c->getParentComponent())
        {
            if (!c->isVisible())
                return false;
            top = c;
        }
        // mTop starts null and top never is, so the first component that gets here always triggers
        // the query. Later ones reuse the answer while they share that top level.
        if (top != mTop)
        {
            mTop = top;
            mTopShowing = top->isShowing();
        }
        return mTopShowing;
    }

private:
    const juce::Component* mTop = nullptr;
    bool mTopShowing = false;
};

} // namespace

void HighlightOverlay::SubtractUncoveredAreas(juce::RectangleList<int>& area)
{
    // Made anew for each call, so a cached answer cannot outlive a change in the window's state.
    OverlayShowingTest showing;
    juce::RectangleList<int> uncovered;
    // A container that was destroyed leaves a null pointer in the list and is skipped, as is one
    // without a region.
    for (const auto& container : mContainers)
        if (container != nullptr && container->HasRegion() && showing(*container))
            uncovered.add(getLocalArea(container.getComponent(), container->getLocalBounds()));
    for (const auto& component : mExtraComponents)
        if (component != nullptr && showing(*component))
            uncovered.add(getLocalArea(component.getComponent(), component->getLocalBounds()));
    area.subtract(uncovered);
}

void HighlightOverlay::Paint(juce::Graphics& g)
{
    // The area is the overlay's own, wherever it sits in its parent.
    juce::RectangleList<int> area;
    // An overlay without size leaves the list empty, and nothing is filled.
    if (getWidth() > 0 && getHeight() > 0)
        area.add(getLocalBounds());
    SubtractUncoveredAreas(area);
    g.setColour(GetBackgroundColour());
    for (const juce::Rectangle<int>& rectangle : area)
        g.fillRect(rectangle);
}

void HighlightOverlay::Show(const std::string& reason)
{
    // Set before the base call, so the overlay is already above its siblings when it is shown.
    setAlwaysOnTop(true);
    OpenGLRenderedSmartComponent::Show(reason);
}

void HighlightOverlay::Hide(const std::string& reason)
{
    setAlwaysOnTop(false);
    OpenGLRenderedSmartComponent::Hide(reason);
}

} // namespace Velkaro::JuceVelkaroLib
