#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// A component whose own drawing (fill, image, border, text) is painted over
// its children instead of beneath them: a frame or a veil laid on top of a
// group. It reads no attributes of its own.
class SmartComponentOver : public SmartComponent
{
public:
    explicit SmartComponentOver(const std::string& name);

    static std::unique_ptr<SmartComponent> Create(const Node* node, const std::string& name, SShared& shared);

    // The normal paint pass draws nothing of the component's own.
    void Paint(juce::Graphics& g) override;
    // The paint-over-children pass: the component's drawing, then its
    // developer frame.
    void PaintDebugFrame(juce::Graphics& g) override;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
