#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velkaro::WrapperLib
{

// The resolved targets of the mappable parameters, as the audio thread reads
// them. The message thread rebuilds the mapping tables freely; when it is
// done it publishes a fresh immutable table here. Readers never wait and
// never meet a table being changed: a table replaced while a reader may
// still hold it is kept until no reader is inside.
class PublishedMappingTargets
{
public:
    struct Line
    {
        uint32_t source;
        uint32_t line;
        uint32_t target;
    };

    PublishedMappingTargets();
    ~PublishedMappingTargets();
    PublishedMappingTargets(const PublishedMappingTargets&) = delete;
    PublishedMappingTargets& operator=(const PublishedMappingTargets&) = delete;

    // Message thread only. The lines need not be sorted.
    void Publish(std::vector<Line> lines);

    // Any thread, no allocation, no lock.
    bool Find(uint32_t source, uint32_t line, uint32_t& target) const noexcept;

private:
    using Table = std::vector<Line>;

    std::atomic<const Table*> mCurrent{nullptr};
    mutable std::atomic<int> mReaders{0};
    std::vector<std::unique_ptr<const Table>> mRetired;
    std::unique_ptr<const Table> mOwned;
};

} // namespace Velkaro::WrapperLib
