#include "wrapperlib/src/velkaroprocessor/EngineWarmUp.h"

#include "wrapperlib/src/velkaroprocessor/ProcessorFactories.h"

#include "basictools/DynamicLibrary.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <exception>
#include <malloc.h>
#include <memory>
#include <system_error>

namespace Velkaro::WrapperLib
{

EngineWarmUp& EngineWarmUp::Process()
{
    static EngineWarmUp warmUp;
    return warmUp;
}

EngineWarmUp::~EngineWarmUp()
{
    Wait();
}

bool EngineWarmUp::Start(const std::string& libraryPath)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mStarted || libraryPath.empty())
        return false;
    try
    {
        mThread = std::thread([libraryPath] { Run(libraryPath); });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    mStarted = true;
    return true;
}

void EngineWarmUp::Wait()
{
    std::thread ending;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        ending = std::move(mThread);
    }
    if (ending.joinable())
        ending.join();
}

void EngineWarmUp::Run(const std::string& libraryPath) noexcept
{
    try
    {
        // The library stays loaded for the process once it gave its
        // factories, whatever becomes of this handle.
        DynamicLibrary library;
        ProcessorFactories factories = LoadProcessorFactories(library, libraryPath);
        if (factories.processorFactory != nullptr)
        {
            std::unique_ptr<Processor::IProcessor> processor(factories.processorFactory->CreateProcessor());
            if (processor == nullptr)
                GetLogger().Log("process", CLog::Warning,
                                "The engine warm-up made no processor: ", libraryPath);
        }
        DestroyProcessorFactories(factories);
        // The processor's storage came from this thread's own heap, which
        // keeps freed pages mapped until it is trimmed: the process would
        // hold them for nothing.
        malloc_trim(0);
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("process", CLog::Warning, "The engine warm-up failed: ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("process", CLog::Warning, "The engine warm-up failed: ", libraryPath);
    }
}

} // namespace Velkaro::WrapperLib
