// ctest-labels: tsan
#include "engine/processor/ZamProcessorFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace Velkaro::Processor;

namespace
{

// Reads a text field the way the plug-in does: by byte offset into the
// object, requiring the terminator inside the 256 bytes.
std::string TextAt(const IProcessorFactory& factory, std::size_t offset)
{
    const char* field = reinterpret_cast<const char*>(&factory) + offset;
    // The search covers kFactoryTextSize bytes at most, so a missing terminator is noticed before
    // std::string would read on past the field.
    const void* terminator = std::memchr(field, '\0', kFactoryTextSize);
    EXPECT_NE(terminator, nullptr) << "no terminator at offset " << offset;
    // A field without a terminator yields an empty string, so the caller's comparison with a real
    // text fails as well and the remaining cases still run.
    return terminator ? std::string(field) : std::string();
}

} // namespace

TEST(ZamProcessorFactory, WritesItsTextsAtTheSharedOffsets)
{
    struct Case
    {
        std::size_t offset;
        const char* text;
    };
    // Each text starts 256 bytes after the one before it: 8 + 256 = 264 and 264 + 256 = 520.
    const Case cases[] = {{8, "1.1.0.1554"}, {264, "Velkaro"}, {520, "Tavorin"}};
    ZamProcessorFactory factory;
    for (const auto& c : cases)
        EXPECT_EQ(TextAt(factory, c.offset), c.text) << "offset " << c.offset;
}

TEST(ZamProcessorFactory, ReportsGenerationFiveBeforeAnyProcessorExists)
{
    std::unique_ptr<IProcessorFactory> factory = std::make_unique<ZamProcessorFactory>();
    EXPECT_EQ(factory->GetInterfaceVersion(), 5u);
}

TEST(ZamProcessorFactory, CreatedProcessorsAreAlignedAndOfTheNewestGeneration)
{
    ZamProcessorFactory factory;
    IProcessor* processor = factory.CreateProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(processor) % 16, 0u);
    auto* v5 = dynamic_cast<IProcessor_V5*>(processor);
    ASSERT_NE(v5, nullptr);
    // The pointer must be the address of the object's own mInfoV5; a copy with equal contents
    // would not pass.
    EXPECT_EQ(v5->GetInfo(), &v5->mInfoV5);
    EXPECT_EQ(v5->GetInfo()->mVersion, 5u);
    delete processor;
}
