#pragma once

#include "wrapperlib/src/actions/IParamAction.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}

namespace Velkaro::WrapperLib
{

class IParamActionHost;

// The "param_splitter" action: reads a discrete source's item index as a bit
// word; the first case whose fixed bits match computes its destination's
// value from an expression over the pattern's bit fields ("_a_" for the
// variable a). Changes flow one way: it listens to the source only.
class ParamSplitter : public IParamAction
{
public:
    struct SplitCase
    {
        std::uint32_t mDestination = kUnknownParamId;
        std::string mValueExpression;
        std::uint32_t mBits = 0;
        std::uint32_t mMask = 0;
        // Variable letter -> [low, high) bit range.
        std::map<char, std::pair<int, int>> mVariables;
    };

    static ParamSplitter* Create(const rapidxml::xml_node<char>* node, ParamNameToId nameToId,
                                 IParamActionHost* controller,
                                 JuceVelkaroLib::DeclarativeUI::SShared& shared);
    ~ParamSplitter() override;

    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin) override;

    // Throws CException for a pattern over 32 characters or a variable whose
    // characters do not stand together.
    static void ParseBitPattern(const std::string& pattern, SplitCase& out);
    // (index >> low) & (2^(high - low) - 1), in 64 bits so a field of all 32
    // bits keeps them all.
    static std::uint64_t FieldOf(std::uint32_t index, int low, int high) noexcept;
    const std::vector<SplitCase>& GetCases() const noexcept { return mCases; }

private:
    ParamSplitter(IParamActionHost* controller, std::uint32_t source)
        : mController(controller), mSource(source)
    {
    }

    IParamActionHost* mController;
    std::uint32_t mSource;
    std::vector<SplitCase> mCases;
};

} // namespace Velkaro::WrapperLib
