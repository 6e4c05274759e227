#pragma once

#include "jucevelkarolib/src/preset/PresetDataId.h"

namespace Velkaro::JuceVelkaroLib
{

// Told by the preset save dialog what the user confirmed, and when the
// dialog went away.
class SavePopupListener
{
public:
    virtual ~SavePopupListener() = default;
    virtual void OnSaveValidated(const PresetDataId& id) = 0;
    virtual void OnSavePopupClosed() {}
};

} // namespace Velkaro::JuceVelkaroLib
