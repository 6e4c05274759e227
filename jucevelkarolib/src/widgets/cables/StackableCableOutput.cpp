#include "jucevelkarolib/src/widgets/cables/StackableCableOutput.h"

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/DeclarativeUI/SShared.h"
#include "jucevelkarolib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VColour.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kStackableOutputSource = "jucevelkarolib/src/widgets/StackableCableOutput";
}

StackableCableOutput::StackableCableOutput(const std::string& name, std::string outTarget, int stackMax)
    : CableOutput(name, std::move(outTarget)), mStackMax(stackMax)
{
}

std::unique_ptr<DeclarativeUI::SmartComponent>
StackableCableOutput::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for stackable_cableoutput " + name, {kStackableOutputSource});
    const auto* style = UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                           shared.mStyles, shared.mTextConstants);
    const auto* target = node->first_attribute("out-target");
    if (target == nullptr)
        ThrowCException(name + ": stackable_cableoutput needs out-target", {kStackableOutputSource});
    const std::string resolved = UIBuilderUtils::ResolveConstants(
        std::string(target->value(), target->value_size()), shared.mTextConstants);
    int stackMax = 1;
    if (const auto* found = UIBuilderUtils::FindAttribute("stack-max", node, style))
        stackMax = static_cast<int>(UIBuilderUtils::EvaluateExpression(
            std::string(found->value(), found->value_size()), shared.mNumericConstants));
    auto output = std::make_unique<StackableCableOutput>(name, resolved, stackMax);
    if (const auto* colour = UIBuilderUtils::FindAttribute("cable-color", node, style))
        output->mCableColour = VColour::GetColourFromAttribute(colour, shared);
    return output;
}

void StackableCableOutput::Paint(juce::Graphics& g)
{
    if (mShown)
        PaintStackableSocket(g, *this, 0.36f, mHighlighted);
}

} // namespace Velkaro::JuceVelkaroLib
