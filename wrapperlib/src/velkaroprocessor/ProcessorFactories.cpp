#include "wrapperlib/src/velkaroprocessor/ProcessorFactories.h"

#include "basictools/DynamicLibrary.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Velkaro::WrapperLib
{

using Processor::IProcessorFactory;
using Processor::ProcessorFactoryEntry;

namespace
{

// One more reference to each engine library opened, never given back: the
// library stays mapped after the last instance closes, and with it what the
// engine shares across its instances (converted factory samples, its tables),
// so an instance a host opens later starts without building them again. The
// list is never destroyed, so no exit-time destructor unloads a library whose
// workers may still run.
void KeepEngineLibraryLoaded(const std::string& path)
{
    static std::mutex* const mutex = new std::mutex();
    static auto* const kept = new std::map<std::string, std::unique_ptr<DynamicLibrary>>();
    std::lock_guard<std::mutex> lock(*mutex);
    std::unique_ptr<DynamicLibrary>& library = (*kept)[path];
    if (library)
        return;
    library = std::make_unique<DynamicLibrary>();
    if (!library->Load(path, false))
    {
        GetLogger().Log("process", CLog::Warning, "The engine library is not kept loaded - Path = ", path,
                        " Error : ", library->GetLastError());
        kept->erase(path);
    }
}

} // namespace

ProcessorFactories LoadProcessorFactories(DynamicLibrary& library, const std::string& path)
{
    CLog* log = &GetLogger();
    ProcessorFactories factories;
    try
    {
        if (library.IsLoaded())
            library.Close();
        log->Log("process", CLog::Notice, "Loading PlugIn ", path, "...");
        {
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
            DestroyProcessorFactories(factories);
            return {};
        }
        IProcessorFactory& made = *factories.processorFactory;
        const auto text = [](const char* field)
        { return std::string(field, strnlen(field, Processor::kFactoryTextSize)); };
        log->Log("process", CLog::Info, "Factory loaded");
        log->Log("process", CLog::Info, " -- Version : ", text(made.mVersionText));
        log->Log("process", CLog::Info, " -- Vendor  : ", text(made.mVendorText));
        log->Log("process", CLog::Info, " -- Name    : ", text(made.mProductNameText));
        KeepEngineLibraryLoaded(path);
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
    delete factories.processorFactory;
    delete factories.preProcessorFactory;
    factories = ProcessorFactories{};
}

} // namespace Velkaro::WrapperLib
