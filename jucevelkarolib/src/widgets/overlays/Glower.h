#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// "glower": a soft glow along the outline of its one child, following the
// child's rounded corners and scaled with its own height.
// GUI message thread only.
class Glower : public DeclarativeUI::SmartComponent
{
public:
    Glower(const std::string& name, float thickness, juce::Colour colour);
    ~Glower() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;

    // The outline the glow follows, in this component's coordinates.
    juce::Path GetOutline() const;
    float GetGlowWidth() const { return mThickness * static_cast<float>(getHeight()); }

private:
    DeclarativeUI::SmartComponent* mChild = nullptr;
    float mThickness;
    juce::Colour mColour;
};

} // namespace Velkaro::JuceVelkaroLib
