/*
 * Opens a plug-in library, looks up two factory entry points in it and calls them, so that the
 * caller gets a processor factory and, where the library offers one, a pre-processor factory. A
 * failure is logged and gives back an empty pair. The factories come from code inside the library,
 * so it has to stay loaded until DestroyProcessorFactories has deleted them.
 */
#include "wrapperlib/src/VelkaroProcessor/ProcessorFactories.h"

#include "basictools/DynamicLibrary.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <cstring>
#include <exception>
#include <fstream>

namespace Velkaro::WrapperLib
{

using Processor::IProcessorFactory;
using Processor::ProcessorFactoryEntry;

ProcessorFactories LoadProcessorFactories(DynamicLibrary& library, const std::string& path)
{
    CLog* log = &GetLogger();
    ProcessorFactories factories;
    try
    {
        // Factories made from the library held so far must be destroyed before this point, as
        // closing it takes their code away.
        if (library.IsLoaded())
            library.Close();
        log->Log("process", CLog::Notice, "Loading PlugIn ", path, "...");
        {
            // Probing first lets the log tell a missing or unreadable file from one the loader
            // refuses; the inner block closes the stream before the load.
            std::ifstream probe(path, std::ios::binary);
            if (!probe)
            {
                log->Log("process", CLog::Error, "Library not found - Path = ", path);
                return {};
            }
        }
        if (!library.Load(path, false))
        {
            log->Log("process", CLog::Error, "Library not loaded - Path = ", path,
                     " Error : ", library.GetLastError());
            return {};
        }
        log->Log("process", CLog::Info, "Loaded.");
        auto processorEntry = reinterpret_cast<ProcessorFactoryEntry>(
            library.GetFunction(Processor::kProcessorFactoryEntryName, false));
        // Copied before the second lookup, which could replace the text with its own failure.
        const std::string processorError = library.GetLastError();
        auto preProcessorEntry = reinterpret_cast<ProcessorFactoryEntry>(
            library.GetFunction(Processor::kPreProcessorFactoryEntryName, false));
        if (processorEntry == nullptr)
        {
            log->Log("process", CLog::Error, "Factory Create Error : ", processorError);
            return {};
        }
        log->Log("process", CLog::Info, "Factory Create Ptr found.");
        if (preProcessorEntry != nullptr)
            factories.preProcessorFactory = preProcessorEntry();
        factories.processorFactory = processorEntry();
        if (factories.processorFactory == nullptr)
        {
            log->Log("process", CLog::Error, "ERROR : Factory could not be created");
            // The pre-processor factory may exist already, as it is made first, and would leak
            // without this.
            DestroyProcessorFactories(factories);
            return {};
        }
        IProcessorFactory& made = *factories.processorFactory;
        // The text fields have a fixed size, so the length is capped in case one has no
        // terminator.
        const auto text = [](const char* field)
        { return std::string(field, strnlen(field, Processor::kFactoryTextSize)); };
        log->Log("process", CLog::Info, "Factory loaded");
        log->Log("process", CLog::Info, " -- Version : ", text(made.mVersionText));
        log->Log("process", CLog::Info, " -- Vendor  : ", text(made.mVendorText));
        log->Log("process", CLog::Info, " -- Name    : ", text(made.mProductNameText));
        return factories;
    }
    catch (const std::exception&)
    {
        log->Log("process", CLog::Error, "ERROR : exception caught");
        DestroyProcessorFactories(factories);
        return {};
    }
}

void DestroyProcessorFactories(ProcessorFactories& factories) noexcept
{
    // Deleting null does nothing, and the reset below lets a second call pass without effect.
    delete factories.processorFactory;
    delete factories.preProcessorFactory;
    factories = ProcessorFactories{};
}

} // namespace Velkaro::WrapperLib
