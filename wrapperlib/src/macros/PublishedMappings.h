#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "wrapperlib/interfaces/IRuntimeMappingQueries.h"

namespace Velkaro::WrapperLib
{

// The mappings as the audio thread reads them: the resolved target of every
// row of every mappable parameter, and for every target the rows that drive
// it with the amount, envelope and values they had when published. The
// message thread rebuilds its own tables freely; when it is done it
// publishes a fresh immutable table here. Readers never wait and never meet
// a table being changed: a table replaced while a reader may still hold it
// is kept until no reader is inside.
class PublishedMappings
{
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct Line
    {
        uint32_t source;
        uint32_t line;
        uint32_t target;
        // Filled by Publish: where the target's rows, its info and its base
        // value are in the table (kNone: it has none).
        uint32_t firstRow = 0;
        uint32_t rowCount = 0;
        uint32_t targetIndex = kNone;
        uint32_t baseIndex = kNone;
    };
    // One row pointing at a target. Without an amount it is a proxy row: its
    // source mirrors the target's base value.
    // Ids of internal parameters have bit 31 set: only -1 means "none".
    struct Contribution
    {
        uint32_t target;
        int32_t source;
        bool proxy;
        float bipolarAmount;
        float sourceValue;
        bool switchTarget;
        // Envelope points in use, (x, y) pairs from firstPoint in mPoints;
        // fewer than two: the identity.
        uint32_t firstPoint;
        uint32_t pointCount;
    };
    struct TargetInfo
    {
        uint32_t target;
        float value;
        bool mappable;
    };
    using BaseValue = MappingBaseValue;
    struct Table
    {
        std::vector<Line> lines;
        std::vector<Contribution> contributions;
        std::vector<float> points;
        std::vector<TargetInfo> targets;
        std::vector<BaseValue> baseValues;
    };
    using Output = MappedParamValue;

    PublishedMappings();
    ~PublishedMappings();
    PublishedMappings(const PublishedMappings&) = delete;
    PublishedMappings& operator=(const PublishedMappings&) = delete;

    // Message thread only; sorts the table's lists (the base values by id).
    void Publish(Table table);

    // Message thread only: a copy of the current table in which one
    // target's value is now `value` (its base: the value less what its rows
    // add), published without sorting again. Nothing for a target the table
    // does not know.
    void UpdateTargetValue(uint32_t target, float value);

    // Any thread, no allocation, no lock.
    bool Find(uint32_t source, uint32_t line, uint32_t& target) const noexcept;
    // Appends the published base values, as far as out has room.
    void CopyBaseValues(std::vector<BaseValue>& out) const noexcept;
    // Appends (parameter, value) for everything the source's new value
    // moves: each target, each proxy of a target, and down chains of
    // mappable targets (a few levels at most). Never grows out beyond its
    // capacity.
    void ComputeMappedValues(uint32_t source, float value, std::vector<Output>& out) const noexcept;

    // The contribution of one row at a source position: amount times the
    // envelope's value there.
    static float Contribute(const Contribution& row, const float* points, float position) noexcept;

private:
    // Makes the table current and frees the replaced ones no reader holds.
    void Install(std::unique_ptr<const Table> fresh);
    void ComputeFrom(const Table& table, uint32_t source, float value, std::vector<Output>& out,
                     int depth) const noexcept;

    std::atomic<const Table*> mCurrent{nullptr};
    mutable std::atomic<int> mReaders{0};
    std::vector<std::unique_ptr<const Table>> mRetired;
    std::unique_ptr<const Table> mOwned;
};

} // namespace Velkaro::WrapperLib
