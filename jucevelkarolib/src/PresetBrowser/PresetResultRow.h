#pragma once

#include <cstdint>
#include <string>

#include "jucevelkarolib/src/Preset/PresetDataId.h"

namespace Velkaro::JuceVelkaroLib
{

// One row of the browser's result list.
struct PresetResultRow
{
    PresetDataId mId;
    int64_t mKey = 0;
    std::string mPath;
    bool mFeatured = false;
    bool mPlayerFactory = false;
};

} // namespace Velkaro::JuceVelkaroLib
