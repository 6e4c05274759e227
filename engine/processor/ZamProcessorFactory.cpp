#include "engine/processor/ZamProcessorFactory.h"

#include "engine/processor/DsplibProcessor.h"
#include "engine/processor/Zam.h"

#include <cstring>

namespace Velkaro::Processor
{

namespace
{

void CopyText(char (&field)[kFactoryTextSize], const char* text) noexcept
{
    // Only the characters and their terminator are written; the texts are
    // compile-time constants far below the field size.
    std::size_t length = std::strlen(text);
    if (length >= kFactoryTextSize)
        length = kFactoryTextSize - 1;
    std::memcpy(field, text, length);
    field[length] = '\0';
}

} // namespace

ZamProcessorFactory::ZamProcessorFactory() noexcept
{
    CopyText(mVersionText, kVersion);
    CopyText(mVendorText, kVendor);
    CopyText(mProductNameText, kProductName);
}

uint32_t ZamProcessorFactory::GetInterfaceVersion()
{
    return kInterfaceVersion;
}

IProcessor* ZamProcessorFactory::CreateProcessor()
{
    return CreateZamProcessor();
}

// Null when the memory for the processor cannot be had; the plug-in then
// reports a slot without processor. An exception from the synth's
// construction frees the storage and reaches the caller unchanged.
IProcessor* CreateZamProcessor()
{
    return DsplibProcessor<Zam>::Create();
}

} // namespace Velkaro::Processor
