#include "engine/processor/ZamProcessorFactory.h"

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

}  // namespace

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

// PENDING PROCESSOR ADAPTER: the processor over the synth does not exist yet,
// so the factory answers "no processor" (the plug-in then reports a slot
// without processor). The adapter replaces this body: aligned allocation of
// one processor, null on failure, construction in place, and release of the
// storage when construction throws.
IProcessor* CreateZamProcessor()
{
    return nullptr;
}

}  // namespace Velkaro::Processor
