#pragma once

#include <memory>

namespace Velkaro::WrapperLib
{

class PlugInsManager;
class PlugInsMixer;
class ProcessDataManager;

// The instance's processing objects: the engine slots' manager (which
// loads the engine libraries), the process-data manager (the queues
// between the threads, with its message-thread timer) and the mixer that
// runs over both. Made by initialize, released by terminate: the mixer
// first, the slots' manager, which unloads the engine libraries, last.
// Made and released on the message thread, where the process-data
// manager's timer runs; the audio thread reads them in between. Null
// before they are made and after they are released.
class ControllerProcessingObjects
{
public:
    ControllerProcessingObjects();
    ~ControllerProcessingObjects();

    ControllerProcessingObjects(const ControllerProcessingObjects&) = delete;
    ControllerProcessingObjects& operator=(const ControllerProcessingObjects&) = delete;

    // New objects, the mixer over the two managers; the previous ones must
    // have been released.
    void Make();
    void Release();
    bool IsEmpty() const { return !mPlugInsMixer && !mProcessDataManager && !mPlugInsManager; }

    PlugInsManager* GetPlugInsManager() const { return mPlugInsManager.get(); }
    ProcessDataManager* GetProcessDataManager() const { return mProcessDataManager.get(); }
    PlugInsMixer* GetPlugInsMixer() const { return mPlugInsMixer.get(); }

private:
    // In this order, so the members go the other way round.
    std::unique_ptr<PlugInsManager> mPlugInsManager;
    std::unique_ptr<ProcessDataManager> mProcessDataManager;
    std::unique_ptr<PlugInsMixer> mPlugInsMixer;
};

} // namespace Velkaro::WrapperLib
