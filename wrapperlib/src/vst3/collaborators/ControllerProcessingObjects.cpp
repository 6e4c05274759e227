// The instance's processing objects and the order they are made and go in.
#include "wrapperlib/src/vst3/collaborators/ControllerProcessingObjects.h"

#include "wrapperlib/src/velkaroprocessor/PlugInsManager.h"
#include "wrapperlib/src/velkaroprocessor/PlugInsMixer.h"
#include "wrapperlib/src/velkaroprocessor/ProcessDataManager.h"

namespace Velkaro::WrapperLib
{

// Make builds the two managers before the mixer that is given references to both, and Release
// resets in the opposite order, so the mixer goes while both managers still exist.
ControllerProcessingObjects::ControllerProcessingObjects() = default;

// Defined here because deleting through the unique_ptr members needs the three complete classes.
ControllerProcessingObjects::~ControllerProcessingObjects() = default;

void ControllerProcessingObjects::Make()
{
    mPlugInsManager = std::make_unique<PlugInsManager>();
    mProcessDataManager = std::make_unique<ProcessDataManager>();
    mPlugInsMixer = std::make_unique<PlugInsMixer>(*mProcessDataManager, *mPlugInsManager);
}

void ControllerProcessingObjects::Release()
{
    mPlugInsMixer.reset();
    mProcessDataManager.reset();
    mPlugInsManager.reset();
}

} // namespace Velkaro::WrapperLib
