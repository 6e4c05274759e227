#pragma once

#include <string>

#include "wrapperlib/src/macros/MappingEntry.h"

namespace Velkaro::WrapperLib
{

// A default macro of an instrument: its name, the parameter whose value
// names it, and the destinations it takes.
struct MacroDefault
{
    std::string mName;
    std::string mDisplayParamName;
    MappingPage mEntries;
};

} // namespace Velkaro::WrapperLib
