#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velkaro::WrapperLib
{

class VstParam;

// The host parameters that moved without the host (a read-only value the
// engine reads back or that mirrors another, a zone's tuning as the master
// tuning drives it; a pulse such as "All Notes Off" back at its rest), handed
// from the message thread, which writes them, to the next block, which
// reports their values to the host among the processor's output changes. A
// host learns of them with its blocks, whether or not it ever serves the
// request to read the values again that the message thread also makes (a
// host may keep its own copy of the values and serve that request only when
// its own loop turns, or never).
//
// Only values the host cannot set travel this way: a host hands a reported
// value back to the controller later, as a set of its own, which for a value
// it may set could land over the host's newer one (a pulse's rest does
// nothing there).
//
// Each parameter waits at most once, as one bit of its own: room for every
// parameter at once costs a bit each (a queue node of a cache line each
// would cost most of a megabyte an instance), and a block reports the value
// a parameter publishes when the block takes it, however often it moved
// since, in the order of the ids. Any thread that writes values (the
// message thread, or the worker that loads in its place) notes ids without
// a lock or an allocation.
class ShownValueReports
{
public:
    // hostParams holds slot 0's host parameters by id (null for an id
    // without one).
    explicit ShownValueReports(const std::vector<VstParam*>& hostParams) : mHostParams(hostParams) {}

    ShownValueReports(const ShownValueReports&) = delete;
    ShownValueReports& operator=(const ShownValueReports&) = delete;

    // Initialize, once the host parameters exist and before any block:
    // room for every one of them.
    void Size();
    // Message thread: the host parameter id (one the host cannot set, or a
    // pulse back at its rest) moved without the host.
    void Note(std::uint32_t id) noexcept;
    // Audio thread: the parameters noted since the last block, each at the
    // block's first frame. Without a list to write to they wait.
    void ReportTo(Steinberg::Vst::IParameterChanges* out) noexcept;

private:
    using Word = std::uint64_t;
    static constexpr std::size_t kIdsPerWord = 64;

    const std::vector<VstParam*>& mHostParams;
    // Bit id % 64 of word id / 64: the id waits.
    std::unique_ptr<std::atomic<Word>[]> mWaiting;
    // Set after a bit: some word may hold one. An idle block reads this alone.
    std::atomic<bool> mAnyWaiting{false};
    std::size_t mCount = 0;
};

} // namespace Velkaro::WrapperLib
