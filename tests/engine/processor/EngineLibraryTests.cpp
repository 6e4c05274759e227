// ctest-labels: tsan
// Opens the built engine library exactly as the plug-in does and talks to it
// only through the exported entry and the shared interface.
#include "engine/processor/ProcessorFactoryInterface.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <typeinfo>

using namespace Velkaro::Processor;

namespace
{

class EngineLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_NODELETE: the library's knob-curve cache lives as long as the
        // process by design (a host thread may still read a curve during
        // exit), so the leak checker must still see the library's globals
        // that point at it after the test closes its handle.
        mHandle = dlopen(TAVORIN_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(mHandle, nullptr) << dlerror();
        mEntry = reinterpret_cast<ProcessorFactoryEntry>(dlsym(mHandle, kProcessorFactoryEntryName));
        ASSERT_NE(mEntry, nullptr) << dlerror();
    }

    void TearDown() override
    {
        if (mHandle)
        {
            EXPECT_EQ(dlclose(mHandle), 0);
        }
    }

    void* mHandle = nullptr;
    ProcessorFactoryEntry mEntry = nullptr;
};

std::string TextAt(const IProcessorFactory* factory, std::size_t offset)
{
    const char* field = reinterpret_cast<const char*>(factory) + offset;
    EXPECT_NE(std::memchr(field, '\0', kFactoryTextSize), nullptr);
    return std::string(field, strnlen(field, kFactoryTextSize));
}

} // namespace

TEST_F(EngineLibrary, EntryHandsOutAFactoryWithVersionAndTexts)
{
    IProcessorFactory* factory = mEntry();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetInterfaceVersion(), 5u);
    EXPECT_EQ(TextAt(factory, 8), "1.1.0.1554");
    EXPECT_EQ(TextAt(factory, 264), "Velkaro");
    EXPECT_EQ(TextAt(factory, 520), "Tavorin");
    delete factory;
}

TEST_F(EngineLibrary, EveryCallMakesAnIndependentFactory)
{
    IProcessorFactory* first = mEntry();
    IProcessorFactory* second = mEntry();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    delete first;
    EXPECT_EQ(second->GetInterfaceVersion(), 5u);
    EXPECT_EQ(TextAt(second, 520), "Tavorin");
    delete second;
}

TEST_F(EngineLibrary, ProcessorsFromTheLibraryAreReleasedThroughTheirDestructor)
{
    IProcessorFactory* factory = mEntry();
    ASSERT_NE(factory, nullptr);
    IProcessor* processor = factory->CreateProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(processor) % 16, 0u);
    // The plug-in's casts between generations, across the boundary.
    EXPECT_NE(dynamic_cast<IProcessor_V2*>(processor), nullptr);
    EXPECT_NE(dynamic_cast<IProcessor_V4*>(processor), nullptr);
    delete processor;
    delete factory;
}

TEST_F(EngineLibrary, DoesNotOfferAPreProcessor)
{
    EXPECT_EQ(dlsym(mHandle, kPreProcessorFactoryEntryName), nullptr);
}

TEST_F(EngineLibrary, ExportsInterfaceTypeInformationThatMatchesThePluginSide)
{
    struct Case
    {
        const char* symbol;
        const std::type_info& local;
    };
    const Case cases[] = {
        {"_ZTIN7Velkaro9Processor10IProcessorE", typeid(IProcessor)},
        {"_ZTIN7Velkaro9Processor13IProcessor_V2E", typeid(IProcessor_V2)},
        {"_ZTIN7Velkaro9Processor13IProcessor_V3E", typeid(IProcessor_V3)},
        {"_ZTIN7Velkaro9Processor13IProcessor_V4E", typeid(IProcessor_V4)},
        {"_ZTIN7Velkaro9Processor13IProcessor_V5E", typeid(IProcessor_V5)},
        {"_ZTIN7Velkaro9Processor17IProcessorFactoryE", typeid(IProcessorFactory)},
        {"_ZTIN7Velkaro9Processor17IProcessorHandlerE", typeid(IProcessorHandler)},
    };
    for (const auto& c : cases)
    {
        const auto* exported = static_cast<const std::type_info*>(dlsym(mHandle, c.symbol));
        ASSERT_NE(exported, nullptr) << c.symbol;
        EXPECT_TRUE(*exported == c.local) << c.symbol;
    }
}
