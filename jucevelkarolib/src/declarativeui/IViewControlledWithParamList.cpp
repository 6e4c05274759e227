/*
 * Maps the parameters a widget expects by name to the ids and bindings it was actually given. The
 * constructor fills two vectors that share one index, the position in the expected names: one
 * holds the parameter id, the other the index of the binding in the base class. OnParamIdChanged
 * later keeps the ids in step with rebindings, and the getters read both vectors with a bounds
 * check.
 */
#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

namespace
{
constexpr const char* kIViewControlledWithParamListSource =
    "jucevelkarolib/src/DeclarativeUI/IViewControlledWithParamList";
}

IViewControlledWithParamList::IViewControlledWithParamList(IParameterControllerGenerator* generator,
                                                           SmartComponent* owner, std::size_t expectedCount,
                                                           const std::vector<std::string>& expectedNames,
                                                           const std::vector<std::uint32_t>& paramIds,
                                                           const std::vector<std::string>& boundNames)
    : IViewControlled(generator, paramIds, owner)
{
    const std::string who =
        owner != nullptr ? owner->getName().toStdString() : "IViewControlledWithParamList";
    // Must pass before the vectors are sized: a position found in expectedNames is then also a
    // valid index into both.
    if (expectedCount != expectedNames.size())
        ThrowCException(who + " : param count and param name incompatible",
                        {kIViewControlledWithParamListSource});
    mIdByPosition.assign(expectedCount, kNoParamId);
    // Unbound positions must never match a binding index: with 0 there, a
    // rebinding of binding 0 would land on the first unbound position.
    mBoundIndexByPosition.assign(expectedCount, kNotBound);
    // The lists are parallel by contract; a shorter id list never reads past
    // its end.
    const std::size_t bound = std::min(boundNames.size(), paramIds.size());
    // With expected names a, b, c, bound names c, a and ids 7, 9, the ids by position become 9,
    // kNoParamId, 7 and the binding indexes 1, kNotBound, 0. If a bound name occurs twice, the
    // later entry replaces the earlier one.
    for (std::size_t i = 0; i < bound; ++i)
    {
        std::size_t position = 0;
        while (position < expectedNames.size() && expectedNames[position] != boundNames[i])
            ++position;
        if (position == expectedNames.size())
            ThrowCException(who + " : unsupported parameter " + boundNames[i],
                            {kIViewControlledWithParamListSource});
        mIdByPosition[position] = paramIds[i];
        mBoundIndexByPosition[position] = i;
    }
}

void IViewControlledWithParamList::OnParamIdChanged(std::size_t index, std::uint32_t newId)
{
    for (std::size_t position = 0; position < mBoundIndexByPosition.size(); ++position)
        if (mBoundIndexByPosition[position] == index)
        {
            // Matching goes by binding index because two bindings may carry the same id. The
            // constructor stores each index at one position at most, so the search can stop here.
            mIdByPosition[position] = newId;
            return;
        }
}

void IViewControlledWithParamList::CheckRequiredParam(const std::string& text, std::size_t position) const
{
    // The id decides, not the binding index: a position rebound to kNoParamId counts as missing
    // too.
    if (GetParamIdAt(position) == kNoParamId)
        ThrowCException(text + ": Missing required parameter " + ".", {kIViewControlledWithParamListSource});
}

std::uint32_t IViewControlledWithParamList::GetParamIdAt(std::size_t position) const noexcept
{
    return position < mIdByPosition.size() ? mIdByPosition[position] : kNoParamId;
}

std::size_t IViewControlledWithParamList::GetBoundIndexAt(std::size_t position) const noexcept
{
    return position < mBoundIndexByPosition.size() ? mBoundIndexByPosition[position] : kNotBound;
}

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
