// The instance's processing objects and the order they are made and go in.
#include "wrapperlib/src/VST3/ControllerProcessingObjects.h"

#include "wrapperlib/src/VelkaroProcessor/PlugInsManager.h"
#include "wrapperlib/src/VelkaroProcessor/PlugInsMixer.h"
#include "wrapperlib/src/VelkaroProcessor/ProcessDataManager.h"

namespace Velkaro::WrapperLib
{

ControllerProcessingObjects::ControllerProcessingObjects() = default;

// Defaulted here, where the includes make the three held types complete, as unique_ptr needs to
// delete them.
ControllerProcessingObjects::~ControllerProcessingObjects() = default;

void ControllerProcessingObjects::Make()
{
    mPlugInsManager = std::make_unique<PlugInsManager>();
    mProcessDataManager = std::make_unique<ProcessDataManager>();
    // The mixer is built from references to the other two objects, so both must exist by now.
    mPlugInsMixer = std::make_unique<PlugInsMixer>(*mProcessDataManager, *mPlugInsManager);
}

void ControllerProcessingObjects::Release()
{
    // Destroyed before the two objects it was given references to; resetting an empty pointer does
    // nothing.
    mPlugInsMixer.reset();
    mProcessDataManager.reset();
    mPlugInsManager.reset();
}

} // namespace Velkaro::WrapperLib
