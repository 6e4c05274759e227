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

// PENDING SYNTH: the adapter (DsplibProcessor, which does the aligned
// allocation, answers null on failure, constructs in place and frees the
// storage when construction throws) is ready, but the synth it runs does not
// exist yet, so the factory answers "no processor" (the plug-in then reports
// a slot without processor). With the synth in place this body becomes
// `return DsplibProcessor<Zam>::Create();`.
IProcessor* CreateZamProcessor()
{
    return nullptr;
}

}  // namespace Velkaro::Processor
