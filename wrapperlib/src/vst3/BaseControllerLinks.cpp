// The parameter links as the rest of the program reads them (kept by
// ControllerParamLinks; what an edit sets off through them is
// EditFollowUps'), and the on-screen keyboard display's notes.
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/BaseControllerCollaborators.h"

#include "wrapperlib/src/params/BaseParameter.h"

namespace Velkaro::WrapperLib
{

// Presses (velocity 100) or releases one note of the on-screen keyboard
// display; an unforced release of a key that is not sounding is skipped.
void BaseController::SendKeyboardNote(std::uint32_t note, bool press, bool force)
{
    const std::int32_t first = mCollab->mReservedRows.Ids(0)[ReservedParamNames::kKeyboardNote1];
    if (first == -1 || note > 127)
        return;
    const std::uint32_t id = static_cast<std::uint32_t>(first) + note;
    if (!press && !force)
    {
        // A key that is not sounding needs no release.
        BaseParameter* param = FindParameter(id);
        if (param == nullptr || (param->GetValue().IsFloat() && param->GetValue().GetFloat() == 0.0f))
            return;
    }
    BeginEdit(InternalOrigin, id);
    ParamValue value(press ? kKeyboardPressVelocity : 0.0f);
    SetParamValue(InternalOrigin, id, value);
    EndEdit(InternalOrigin, id);
}

const std::unordered_multimap<std::uint32_t, ParamLink>& BaseController::GetParamLinks() const
{
    return mParamLinks.GetParamLinks();
}

void BaseController::GetLinkedParamIds(std::uint32_t id, std::vector<std::uint32_t>& ids)
{
    mParamLinks.GetLinkedParamIds(id, ids);
}

} // namespace Velkaro::WrapperLib
