/*
 * Implements an input socket that holds one cable and is tied to two parameters, together with the
 * ring drawing for stackable sockets. The factory reads the parameters and the optional special
 * indexes from the element. Taking and releasing a cable flip one flag, and painting depends on
 * the shown and highlighted flags that are set from outside.
 */
#include "jucevelkarolib/src/widgets/cables/StackableCableInput.h"

#include <algorithm>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kStackableInputSource = "jucevelkarolib/src/widgets/cables/StackableCableInput";
}

void PaintStackableSocket(juce::Graphics& g, const juce::Component& socket, float hue, bool highlighted)
{
    // Sizes follow the shorter side, so the ring stays a circle in an oblong socket. For 30 by 40
    // the diameter is 20, the line is 2.4 thick, or 3.6 when highlighted, and the centre is (15,
    // 20). Even the thicker line stays within the socket.
    const int s = std::min(socket.getWidth(), socket.getHeight());
    juce::Colour colour = juce::Colour::fromHSV(hue, 1.0f, 1.0f, 153.0f / 255.0f);
    float thickness = 0.08f * static_cast<float>(s);
    if (highlighted)
    {
        colour = colour.interpolatedWith(juce::Colour(0xFFFFFFFFu), 0.4f);
        thickness = 0.12f * static_cast<float>(s);
    }
    const float diameter = 2.0f * static_cast<float>(s) / 3.0f;
    const auto cx = static_cast<float>(socket.getWidth() / 2);
    const auto cy = static_cast<float>(socket.getHeight() / 2);
    juce::Path ring;
    ring.addEllipse(cx - diameter / 2.0f, cy - diameter / 2.0f, diameter, diameter);
    g.setColour(colour);
    g.strokePath(ring,
                 juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

StackableCableInput::StackableCableInput(const std::string& name, std::uint32_t paramId,
                                         std::uint32_t secondParamId)
    : CableInput(name, paramId), mSecondParamId(secondParamId)
{
}

std::unique_ptr<DeclarativeUI::SmartComponent>
StackableCableInput::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for stackable_cableinput " + name, {kStackableInputSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // The order of the parameters counts: the first goes to the base class and the second is kept
    // here. Further ones are ignored.
    if (parameters.paramIds.size() < 2)
        ThrowCException(name + ": stackable_cableinput needs two parameters", {kStackableInputSource});
    auto input = std::make_unique<StackableCableInput>(name, parameters.paramIds[0], parameters.paramIds[1]);
    auto index = [&](const char* attribute)
    {
        const auto* found = element.Find(attribute);
        // A missing attribute gives -1, whereas text that doesn't start with a number reads as 0.
        return found != nullptr ? std::atoi(xml_tools::ValueOf(*found).c_str()) : -1;
    };
    input->mNoneIndex = index("none-index");
    input->mBypassIndex = index("bypass-index");
    return input;
}

// The index is 0 because a single cable fits. Nothing is checked here, so the caller must have
// asked CanTakeCable first.
int StackableCableInput::TakeCable()
{
    mFree = false;
    return 0;
}

void StackableCableInput::ReleaseCable()
{
    mFree = true;
}

void StackableCableInput::Paint(juce::Graphics& g)
{
    // Hue 0 makes this socket's ring red.
    if (mShown)
        PaintStackableSocket(g, *this, 0.0f, mHighlighted);
}

} // namespace Velkaro::JuceVelkaroLib
