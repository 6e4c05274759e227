#pragma once

// The parameter records one engine processor reports (key and record, in the
// order reported), indexed by key and by name. Built once and never changed
// afterwards, so the handlers of every instance whose processor reports the
// same records share one table (Share): an engine reports some thousand
// records of 288 bytes each, the same in every instance.
//
// Any thread: a table is immutable once built; Share serialises on its own
// lock and runs on the controller thread only.

#include "engine/processor/ProcessorRecords.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velkaro::WrapperLib
{

class EngineParameterTable
{
public:
    struct Report
    {
        uint32_t mKey = 0;
        Processor::ParameterInfo mInfo{};
    };

    // A name or key reported twice: the later report wins, as it always has,
    // and the handler logs each one.
    struct Duplicate
    {
        bool mSameName = false; // else the same key
        std::size_t mIndex = 0; // the later report's place in the list
    };

    // The two facts of a record the packet path reads for every value it
    // sends, kept side by side (the records themselves are large).
    struct KeyFacts
    {
        int32_t mValuesNb = 0;
        bool mKnown = false;
        bool mNamed = false;
    };

    explicit EngineParameterTable(std::vector<Report> reports);
    EngineParameterTable(const EngineParameterTable&) = delete;
    EngineParameterTable& operator=(const EngineParameterTable&) = delete;

    // A table of exactly these reports: one already held by another handler
    // when its reports are byte for byte the same, else a new one.
    static std::shared_ptr<const EngineParameterTable> Share(std::vector<Report> reports);

    // Fills report with the processor's report at index; false when it
    // cannot be read.
    using ReadReport = std::function<bool(std::size_t index, Report& report)>;
    // As Share for `before` followed by the `count` reports read in order,
    // without a list of its own while they match a held table's: a further
    // instance reads its reports one at a time against that table, and
    // builds the list only from the first report that differs. Null when a
    // report cannot be read.
    static std::shared_ptr<const EngineParameterTable> ShareRead(std::vector<Report> before,
                                                                 std::size_t count, const ReadReport& read);

    const std::vector<Report>& GetReports() const noexcept { return mReports; }
    const std::vector<Duplicate>& GetDuplicates() const noexcept { return mDuplicates; }
    std::size_t GetKeyCount() const noexcept { return mKeyCount; }
    // The record reported under key (the last one), or null.
    const Processor::ParameterInfo* Find(uint32_t key) const noexcept;
    // The facts of key; unknown for a key no record has.
    KeyFacts GetFacts(uint32_t key) const noexcept;
    bool FindKey(std::string_view name, uint32_t& key) const;

    static std::string NameOf(const Processor::ParameterInfo& info);

private:
    static std::shared_ptr<const EngineParameterTable> ShareLocked(std::vector<Report> reports);
    // A held table of `count` reports that starts with these, or null.
    static std::shared_ptr<const EngineParameterTable> HeldStartingWith(const std::vector<Report>& first,
                                                                        std::size_t count);
    static bool SameReport(const Report& a, const Report& b) noexcept;
    bool SameReports(const std::vector<Report>& reports) const noexcept;
    static std::string_view NameView(const Processor::ParameterInfo& info) noexcept;
    // The slot of mNameSlots that holds name, or the empty slot where it
    // would go.
    std::size_t NameSlot(std::string_view name) const noexcept;

    std::vector<Report> mReports;
    std::vector<Duplicate> mDuplicates;
    // Sparse keys only (the largest key above four times the reports).
    std::map<uint32_t, const Processor::ParameterInfo*> mByKey;
    // By key when the keys are dense from 0 (else empty).
    std::vector<const Processor::ParameterInfo*> mInfoByKey;
    std::vector<KeyFacts> mFactsByKey;
    std::size_t mKeyCount = 0;
    // Open addressing over the names, which the reports hold: one more than
    // the place in mReports of the last report of a name, 0 where empty. A
    // power of two at least twice the reports, so probes stay short; the
    // table is built for every first instance of a process, with no string
    // or node made per name.
    std::vector<uint32_t> mNameSlots;
};

} // namespace Velkaro::WrapperLib
