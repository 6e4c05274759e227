#pragma once

#include <cstdint>

namespace Velkaro::WrapperLib
{

class IParamManager;
class ParamDescriptor;
class ParamMappingMgr;
class ParamValue;

// What an edit of one parameter sets off in the macro mapping manager: a
// macro moves its targets and a proxy its parameter, the values the audio
// thread reads of the mappings follow a changed row, source or target, a
// line's amount or range edited moves its target, a line's base or total
// value goes to that line's target, and a renamed macro keeps its mappings.
// Message thread.
class MappingReactions
{
public:
    // params sets a line's target.
    MappingReactions(ParamMappingMgr& mappings, IParamManager& params) : mMappings(mappings), mParams(params)
    {
    }

    MappingReactions(const MappingReactions&) = delete;
    MappingReactions& operator=(const MappingReactions&) = delete;

    // Change origin c set parameter p (its descriptor) to v. Nothing for a
    // host state, a preset load, a takeover or what the macros set themselves.
    void Apply(std::uint32_t c, std::uint32_t p, const ParamDescriptor& descriptor, const ParamValue& v);
    // A listener's edit of a part-slot parameter that macros drive reaches
    // the engine through the macros, not directly.
    bool IsDrivenThroughMappings(std::uint32_t c, std::uint32_t slot, std::uint32_t p) const;

private:
    ParamMappingMgr& mMappings;
    IParamManager& mParams;
};

} // namespace Velkaro::WrapperLib
