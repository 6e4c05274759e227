#include "wrapperlib/src/vst3/collaborators/MappingReactions.h"

#include "wrapperlib/interfaces/IParamManager.h"
#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/ParamDescriptor.h"

namespace Velkaro::WrapperLib
{

void MappingReactions::Apply(std::uint32_t c, std::uint32_t p, const ParamDescriptor& descriptor,
                             const ParamValue& v)
{
    if (c == HostStateOrigin || c == PresetLoadOrigin || c == MidiTakeoverOrigin || c == MacroOrigin ||
        c == MacroTargetOrigin)
        return;
    // A macro moves its targets; an edit of a proxy goes on to what it
    // points at, as an edit of that parameter (undo, the host's gesture).
    if (descriptor.mMappable && v.IsFloat())
    {
        if (descriptor.mNbMapping >= 2)
            mMappings.SetMacroValue(static_cast<std::int32_t>(c), p, v);
        else
            mMappings.SetProxyValue(static_cast<std::int32_t>(c), p, v);
    }
    // What the audio thread reads of the mappings follows every change of a
    // row's companion, a source or a target made here, once the targets
    // have moved with it: a target's base is its value without the rows.
    if (descriptor.mMappable || descriptor.mIsMappingParam || descriptor.mIsMappingAmountParam ||
        descriptor.mIsMappingAmountEnvParam || descriptor.mIsMappingMinValueParam ||
        descriptor.mIsMappingMaxValueParam)
        mMappings.RefreshPublished();
    else if (v.IsFloat() && mMappings.IsWatchedTarget(p))
    {
        // The manager hears the change of a target its rows drive.
        mMappings.ParamChanged(p, v, static_cast<std::int32_t>(c));
        mMappings.RefreshPublishedTarget(p, v.GetFloat());
    }
    // A line's amount, envelope or range edited by the user (or restored):
    // the range becomes the amount again and the target follows,
    // before a base or total value of the same row is applied over it.
    if (descriptor.mIsMappingAmountParam || descriptor.mIsMappingAmountEnvParam ||
        descriptor.mIsMappingMinValueParam || descriptor.mIsMappingMaxValueParam)
        mMappings.OnMappingLineParamChanged(static_cast<std::int32_t>(c), p);
    // A line's base or total value goes to the target of that line of its
    // mappable.
    if (descriptor.mIsMappingBaseValueParam || descriptor.mIsMappingTotalValueParam)
    {
        std::uint32_t mapped = 0;
        if (descriptor.mMappingIndex >= 0 &&
            mMappings.ResolveMappingByName(descriptor.mMappableParamName, mapped,
                                           static_cast<std::uint32_t>(descriptor.mMappingIndex)))
        {
            ParamValue copy = v;
            mParams.SetParamValue(c, mapped, copy);
        }
    }
    // A renamed macro keeps its mappings: only the names are refreshed.
    if (descriptor.mIsMacroNameParam)
        mMappings.OnMacroNameParamChanged(p);
}

bool MappingReactions::IsDrivenThroughMappings(std::uint32_t c, std::uint32_t slot, std::uint32_t p) const
{
    if (c < kFirstListenerId || slot == 0)
        return false;
    return !mMappings.GetAllMappablesAndAmountsForMapped(p).empty();
}

} // namespace Velkaro::WrapperLib
