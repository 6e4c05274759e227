#pragma once

// The contents loader gives every instrument "CPU", the internal parameter
// the mixer reports its engine's load through, and the plug-in refuses an
// instrument without it. Tables a test describes in code add it the same
// way, last, so that the ids of the parameters before it stay.

#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"

namespace Velkaro::Testing
{

inline void AddEngineLoadParam(WrapperLib::ParameterDescriptors& tables)
{
    WrapperLib::ParamDescriptor d;
    d.mName = d.mDisplayName = "CPU";
    d.mDefaultValue = WrapperLib::ParamValue(0.0f);
    d.mSavedInState = 0;
    d.mSavedInPreset = 0;
    d.mNotSetModified = 1;
    d.mMidiAssignable = 0;
    tables.AddInternalDescriptor(d);
}

} // namespace Velkaro::Testing
