#pragma once

#include "basictools/ProductVersion.h"
#include "engine/processor/ProcessorFactoryInterface.h"

#include <cstdint>

namespace Velkaro::Processor
{

// The engine's factory: generation-5 processors over the synth. It owns no
// resources and keeps no shared state, so any number of factories may live
// side by side.
class ZamProcessorFactory final : public IProcessorFactory
{
public:
    static constexpr uint32_t kInterfaceVersion = 5;
    static constexpr const char* kVersion = TAVORIN_VERSION_FULL;
    static constexpr const char* kVendor = "Velkaro";
    static constexpr const char* kProductName = "Tavorin";

    ZamProcessorFactory() noexcept;

    uint32_t GetInterfaceVersion() override;
    IProcessor* CreateProcessor() override;
};

// Builds one processor over the synth in 16-byte aligned storage, or answers
// null when the storage cannot be had. An exception while the synth is built
// frees the storage and reaches the caller unchanged.
IProcessor* CreateZamProcessor();

} // namespace Velkaro::Processor
