#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IViewControlled.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// A bound widget that expects parameters by role name ("expected names"),
// of which the GUI XML binds any subset, in any order ("bound names", one per
// parameter id). Each expected position keeps the id bound to it (-1 when
// none) and the index of its binding. GUI message thread only.
class IViewControlledWithParamList : public IViewControlled
{
public:
    static constexpr std::size_t kNotBound = std::numeric_limits<std::size_t>::max();

    // paramIds and boundNames are parallel lists. Throws Velkaro::CException
    // when the expected count and names disagree or a bound name is not
    // expected.
    IViewControlledWithParamList(IParameterControllerGenerator* generator, SmartComponent* owner,
                                 std::size_t expectedCount, const std::vector<std::string>& expectedNames,
                                 const std::vector<std::uint32_t>& paramIds,
                                 const std::vector<std::string>& boundNames);

    void OnParamIdChanged(std::size_t index, std::uint32_t newId) override;

    // Throws Velkaro::CException text + ": Missing required parameter " + "."
    // when nothing is bound at the position (or there is no such position).
    void CheckRequiredParam(const std::string& text, std::size_t position) const;

    std::size_t GetExpectedCount() const noexcept { return mIdByPosition.size(); }
    // kNoParamId for a position with nothing bound or outside the list.
    std::uint32_t GetParamIdAt(std::size_t position) const noexcept;
    // kNotBound likewise.
    std::size_t GetBoundIndexAt(std::size_t position) const noexcept;

private:
    std::vector<std::uint32_t> mIdByPosition;
    std::vector<std::size_t> mBoundIndexByPosition;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
