#include "jucevelkarolib/src/declarativeui/SmartComponentOver.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

SmartComponentOver::SmartComponentOver(const std::string& name) : SmartComponent(name) {}

std::unique_ptr<SmartComponent> SmartComponentOver::Create(const Node*, const std::string& name, SShared&)
{
    return std::make_unique<SmartComponentOver>(name);
}

void SmartComponentOver::Paint(juce::Graphics&) {}

void SmartComponentOver::PaintDebugFrame(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    SmartComponent::PaintDebugFrame(g);
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
