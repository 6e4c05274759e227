/*
 * Builds a cable output from its XML element and paints its ring. Create reads the target, the
 * stack limit and the cable colour, resolving the first two through the shared constants, and the
 * finished object counts its cables against that limit.
 */
#include "jucevelkarolib/src/widgets/cables/StackableCableOutput.h"

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
constexpr const char* kStackableOutputSource = "jucevelkarolib/src/widgets/cables/StackableCableOutput";
}

StackableCableOutput::StackableCableOutput(const std::string& name, std::string outTarget, int stackMax)
    : CableOutput(name, std::move(outTarget)), mStackMax(stackMax)
{
}

std::unique_ptr<DeclarativeUI::SmartComponent>
StackableCableOutput::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // Has to come first: the reader and the first_attribute call below both work on the node.
    if (node == nullptr)
        ThrowCException("No element for stackable_cableoutput " + name, {kStackableOutputSource});
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto* target = node->first_attribute("out-target");
    if (target == nullptr)
        ThrowCException(name + ": stackable_cableoutput needs out-target", {kStackableOutputSource});
    const std::string resolved =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*target), shared.mTextConstants);
    int stackMax = 1;
    // The limit feeds CanTakeCable, which compares it with the cables already taken: 3 accepts at
    // counts 0, 1 and 2, while 0 or less accepts none.
    if (const auto* found = element.Find("stack-max"))
        stackMax = static_cast<int>(
            UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*found), shared.mNumericConstants));
    auto output = std::make_unique<StackableCableOutput>(name, resolved, stackMax);
    // Without the attribute the colour set by the base class stays.
    if (const auto* colour = element.Find("cable-color"))
        output->mCableColour = VColour::GetColourFromAttribute(colour, shared);
    return output;
}

void StackableCableOutput::Paint(juce::Graphics& g)
{
    if (mShown)
        PaintStackableSocket(g, *this, 0.36f, mHighlighted);
}

} // namespace Velkaro::JuceVelkaroLib
