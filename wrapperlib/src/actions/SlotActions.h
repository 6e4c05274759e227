#pragma once

#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/PolyLimiter.h"
#include "wrapperlib/src/actions/SamplesManager.h"

#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}

namespace Velkaro::WrapperLib
{

// The parameter actions the plug-in object keeps for one processor slot, in
// the order their elements were met (an include's actions at its place).
// Walks skip empty entries.
struct SlotActions
{
    std::vector<std::unique_ptr<IParamAction>> mParamActions;
    // Kept apart from the list; a later element replaces it.
    std::unique_ptr<SamplesManager> mSamplesManager;
    // Set once for the object's life: a rebuild of the slot keeps it.
    std::unique_ptr<PolyLimiter> mPolyLimiter;
};

} // namespace Velkaro::WrapperLib
