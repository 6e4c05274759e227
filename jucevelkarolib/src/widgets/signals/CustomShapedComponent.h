#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// A component drawn as a polygon given by its "point" children: a closed
// shape is filled, bordered inside and covered with the foreground colour,
// an open one is a stroked line. The polygon is kept in unit coordinates so
// it follows the size; corners follow the drawable's radius. Hit testing
// stays the component's rectangle.
class CustomShapedComponent : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/signals/CustomShapedComponent";

    CustomShapedComponent(const std::string& name, std::vector<juce::Point<float>> points, bool closed);

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    void UpdateChildBounds() override;

    const juce::Path& GetShapePath() const noexcept { return mShape; }
    const juce::Path& GetDrawnPath() const noexcept { return mDrawn; }
    bool IsClosed() const noexcept { return mClosed; }

private:
    std::vector<juce::Point<float>> mPoints;
    juce::Path mShape;
    juce::Path mDrawn;
    bool mClosed;
};

} // namespace Velkaro::JuceVelkaroLib
