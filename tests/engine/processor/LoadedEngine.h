#pragma once

// The built engine library opened the way the plug-in opens it: dlopen, the
// exported entry, a factory, processors released through their deleting
// destructor. Nothing here links engine code; every call crosses the
// library boundary through the shared interface.

#include "engine/processor/ProcessorFactoryInterface.h"

#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace Velkaro::Processor::Testing
{

struct LibraryProcessorDeleter
{
    void operator()(IProcessor* processor) const { delete processor; }
};
using LibraryProcessorPtr = std::unique_ptr<IProcessor, LibraryProcessorDeleter>;

class LoadedEngine
{
public:
    explicit LoadedEngine(const char* path = TAVORIN_ENGINE_LIBRARY)
    {
        mHandle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (mHandle == nullptr)
            throw std::runtime_error(std::string("cannot open the engine library: ") + dlerror());
        auto entry = reinterpret_cast<ProcessorFactoryEntry>(dlsym(mHandle, kProcessorFactoryEntryName));
        if (entry == nullptr)
            throw std::runtime_error("the engine library has no GetProcessorFactory");
        mFactory = entry();
        if (mFactory == nullptr)
            throw std::runtime_error("GetProcessorFactory handed out no factory");
    }

    // The library stays loaded for the rest of the program, as it does in a
    // host that keeps the plug-in open (EngineLibraryTest covers unloading):
    // statics the engine keeps on the heap would otherwise be reported as
    // leaks once their holder is unmapped. dlopen counts references, so each
    // LoadedEngine's handle stays valid.
    ~LoadedEngine()
    {
        mProcessor.reset();
        delete mFactory;
    }

    LoadedEngine(const LoadedEngine&) = delete;
    LoadedEngine& operator=(const LoadedEngine&) = delete;

    // A processor initialised and set up at `rate` as the plug-in does
    // (Init, then SetUp), cast to the generation the plug-in drives.
    IProcessor_V5* Create(float rate)
    {
        mProcessor.reset(mFactory->CreateProcessor());
        if (mProcessor == nullptr)
            throw std::runtime_error("CreateProcessor handed out no processor");
        auto* processor = dynamic_cast<IProcessor_V5*>(mProcessor.get());
        if (processor == nullptr)
            throw std::runtime_error("the processor is not of generation 5");
        const ProcessSetup setup{rate};
        if (!processor->Init(nullptr) || !processor->SetUp(&setup))
            throw std::runtime_error("the processor refused Init or SetUp");
        return processor;
    }

    IProcessorFactory& GetFactory() { return *mFactory; }

private:
    void* mHandle = nullptr;
    IProcessorFactory* mFactory = nullptr;
    LibraryProcessorPtr mProcessor;
};

} // namespace Velkaro::Processor::Testing
