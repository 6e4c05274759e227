#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/widgets/opengl/OpenGLRenderedSmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

class HighlightContainer;

// "highlight_overlay" (named "Highlight Overlay"): a layer over the editor
// that fills its background colour everywhere except over the showing
// highlight containers that hold a region and over the components named in
// "leds". It stays on top of its siblings while shown. The containers
// register themselves while the GUI is built. GUI message thread only.
class HighlightOverlay : public OpenGLRenderedSmartComponent
{
public:
    static constexpr const char* kName = "Highlight Overlay";

    HighlightOverlay(const std::string& name, std::vector<std::string> extraNames);
    ~HighlightOverlay() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void AddContainer(HighlightContainer* container);
    std::size_t GetContainerCount() const noexcept { return mContainers.size(); }
    const std::vector<std::string>& GetExtraNames() const noexcept { return mExtraNames; }

    // The areas (in this overlay's coordinates) left uncovered are removed.
    virtual void SubtractUncoveredAreas(juce::RectangleList<int>& area);
    void Paint(juce::Graphics& g) override;
    void Show(const std::string& reason) override;
    void Hide(const std::string& reason) override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

private:
    // Containers and extra components may be destroyed before the overlay.
    std::vector<juce::Component::SafePointer<HighlightContainer>> mContainers;
    std::vector<std::string> mExtraNames;
    std::vector<juce::Component::SafePointer<juce::Component>> mExtraComponents;
};

} // namespace Velkaro::JuceVelkaroLib
