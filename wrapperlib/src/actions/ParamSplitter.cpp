/*
 * Turns one discrete parameter's item index into a write to another parameter, chosen by matching
 * bit patterns. Create reads the cases from XML, has ParseBitPattern reduce each pattern to a
 * mask, fixed bits and letter ranges, and registers the listener once the cases are complete.
 * ParamChanged then walks the cases in document order, cuts out the letter fields with FieldOf,
 * evaluates the expression and writes the result as a value from 0 to 1. The case list is filled
 * in Create and only read afterwards.
 */
#include "wrapperlib/src/actions/ParamSplitter.h"

#include "wrapperlib/interfaces/ExpressionEvaluator.h"
#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

#include <cmath>
#include <memory>

namespace Velkaro::WrapperLib
{

// Shifts the field down to bit 0 and masks off what lies above it. Index 13 (binary 1101) with
// range [2, 4) gives (13 >> 2) & 3 = 3.
std::uint64_t ParamSplitter::FieldOf(std::uint32_t index, int low, int high) noexcept
{
    const int width = high - low;
    if (low < 0 || low > 31 || width <= 0)
        return 0;
    // Shifting a 64-bit value by 64 or more is undefined, so such a width takes the full mask
    // directly.
    const std::uint64_t mask = width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    return (static_cast<std::uint64_t>(index) >> low) & mask;
}

// The leftmost character is the highest bit. For "01aa" the mask becomes 12, the fixed bits 4 and
// a covers [0, 2), so index 6 matches with a = 2. A '?' sets neither mask nor range, so that bit
// may hold anything.
void ParamSplitter::ParseBitPattern(const std::string& pattern, SplitCase& out)
{
    // The limit keeps the shift below at 31 or less, which a 32-bit word needs.
    if (pattern.size() > 32)
        ThrowCException("[param_splitter] bit_pattern is too long: " + pattern, {"ParseBitPattern"});
    out.mBits = 0;
    out.mMask = 0;
    out.mVariables.clear();
    int position = static_cast<int>(pattern.size()) - 1;
    for (const char c : pattern)
    {
        const std::uint32_t bit = std::uint32_t{1} << position;
        if (c == '1')
        {
            out.mBits |= bit;
            out.mMask |= bit;
        }
        else if (c == '0')
            out.mMask |= bit;
        else if (c != '?')
        {
            // Positions run downwards, so a repeated letter must sit just below its range's low
            // edge and then moves that edge down. "aab" passes; "aba" throws, because a stands at
            // 2 and next at 0.
            const auto found = out.mVariables.find(c);
            if (found == out.mVariables.end())
                out.mVariables[c] = {position, position + 1};
            else if (found->second.first != position + 1)
                ThrowCException(std::string("[param_splitter] pattern for variable ") + c +
                                    " is not continguous: " + pattern,
                                {"ParseBitPattern"});
            else
                found->second.first = position;
        }
        --position;
    }
}

ParamSplitter* ParamSplitter::Create(const rapidxml::xml_node<char>* node, ParamNameToId nameToId,
                                     IParamActionHost* controller,
                                     JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("[param_splitter] no element", {"Create"});
    const std::string sourceName =
        UIBuilderUtils::GetRequiredAttributeString("param", node, nullptr, shared.mTextConstants, "");
    const std::uint32_t source = nameToId ? nameToId(sourceName) : kUnknownParamId;
    if (controller == nullptr)
        ThrowCException("[param_splitter] no plug-in object", {"Create"});
    const ParamDescriptor& descriptor = controller->GetDescriptorProxy().GetDescriptor(source);
    if (descriptor.GetItemCount() == 0)
        ThrowCException("[param_splitter] source param must be discrete: " + descriptor.mName, {"Create"});
    // The unique_ptr owns the splitter while the cases are read, so a throw from a bad case
    // destroys it.
    std::unique_ptr<ParamSplitter> splitter(new ParamSplitter(controller, source));
    UIBuilderUtils::PreprocessXmlNodeWith(
        *node, shared,
        [&](const rapidxml::xml_node<char>& child)
        {
            const std::string name = xml_tools::NameOf(child);
            if (name != "case")
                ThrowCException("[param_splitter] unknown node '" + name + "'", {"operator()"});
            SplitCase splitCase;
            const std::string pattern = UIBuilderUtils::GetRequiredAttributeString(
                "bit_pattern", &child, nullptr, shared.mTextConstants, "");
            const std::string destination = UIBuilderUtils::GetRequiredAttributeString(
                "param", &child, nullptr, shared.mTextConstants, "");
            splitCase.mDestination = nameToId(destination);
            splitCase.mValueExpression = UIBuilderUtils::GetRequiredAttributeString(
                "value", &child, nullptr, shared.mTextConstants, "");
            ParseBitPattern(pattern, splitCase);
            splitter->mCases.push_back(std::move(splitCase));
        },
        0);
    // Registration comes after the parsing, so ParamChanged cannot run on a half-filled case list.
    // The caller owns the returned pointer.
    controller->GetParamInterface(source).AddListener(splitter.get());
    return splitter.release();
}

ParamSplitter::~ParamSplitter()
{
    ActionUtils::RemoveListenerQuietly(mController, mSource, this);
}

void ParamSplitter::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin)
{
    if (paramId != mSource || mController == nullptr)
        return;
    const ParamDescriptor& source = mController->GetDescriptorProxy().GetDescriptor(mSource);
    const auto index = static_cast<std::uint32_t>(
        ActionUtils::ItemIndexOf(ActionUtils::ReadFloat(value), source.GetItemCount()));
    for (const SplitCase& splitCase : mCases)
    {
        // A case without fixed bits has mask 0 and matches every index, so the cases after it are
        // not reached.
        if ((index & splitCase.mMask) != splitCase.mBits)
            continue;
        ExpressionEvaluator::Constants fields;
        // Letter a is offered to the expression as "_a_", holding its field as a plain number.
        for (const auto& [letter, range] : splitCase.mVariables)
            fields[std::string("_") + letter + "_"] =
                static_cast<double>(FieldOf(index, range.first, range.second));
        ExpressionEvaluator evaluator(splitCase.mValueExpression);
        float t = static_cast<float>(evaluator.evaluate(fields));
        const ParamDescriptor& destination =
            mController->GetDescriptorProxy().GetDescriptor(splitCase.mDestination);
        const std::size_t items = destination.GetItemCount();
        if (items > 0)
        {
            // The item index: truncated, and kept where a long long holds it.
            const double item = std::isfinite(t) ? std::trunc(std::fmax(-1.0e9, std::fmin(1.0e9, t))) : 0.0;
            // Spreads item numbers evenly over 0 to 1: with 5 items a result of 2.7 is truncated
            // to 2 and becomes 2 / 4 = 0.5. A single item has no span to divide by and gets 0.
            t = items == 1 ? 0.0f : static_cast<float>(item / static_cast<double>(items - 1));
        }
        // The NaN test must stand on its own, since NaN fails both comparisons and would pass
        // through the clamp.
        t = std::isnan(t) ? 0.0f : (t > 1.0f ? 1.0f : (t < 0.0f ? 0.0f : t));
        ParamValue result(t);
        // The source's origin is passed on, so the destination's change carries the same cause.
        // The return then ends the search at the first match.
        mController->SetParamValue(static_cast<std::uint32_t>(origin), splitCase.mDestination, result);
        return;
    }
}

} // namespace Velkaro::WrapperLib
