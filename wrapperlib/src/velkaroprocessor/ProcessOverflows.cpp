/*
 * Turns the counters moved on the audio thread into log lines written from the message thread.
 * Each counter exists twice: in the live record and in `reported`, a record of the same type that
 * holds the values already logged. A report stores the live value in the second copy and logs only
 * the difference, so a thousand refusals between two reports make one line with their number.
 * Report runs the whole pass and leaves the live record unchanged, while NoteMappingFault is the
 * writing side of the one case with many details.
 */
#include "wrapperlib/src/velkaroprocessor/ProcessOverflows.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "wrapperlib/src/velkaroprocessor/IHostingParams.h"

#include <iterator>
#include <string>

namespace Velkaro::WrapperLib
{

namespace
{

// The line for a block torn down for a slot no storage exists for: only a
// caller off the processing path (or with a wrong slot) gets there.
// clang-format off
constexpr const char* kUnknownSlotText = "This function be called from the audio thread, OR the audio thread ID is wrong which means another functions has been called from the wrong thread";
// clang-format on

// The count's change since the last report, which it then becomes.
uint64_t OverflowsSinceReport(const std::atomic<uint64_t>& now, std::atomic<uint64_t>& seen) noexcept
{
    // Loaded once, so the value stored as seen is the same one subtracted from. An increment that
    // lands after this load is left for the next report instead of being lost.
    const uint64_t current = now.load(std::memory_order_relaxed);
    const uint64_t before = seen.exchange(current, std::memory_order_relaxed);
    // With `now` at 12 and `seen` at 9 this gives 3 and leaves `seen` at 12; a second call without
    // new counts gives 0, which callers take as nothing to log.
    return current - before;
}

// One line for the refusals counted since the last report, naming the
// parameter of the last one: `before`, the name, `after`.
void ReportNamedCount(const std::atomic<uint64_t>& now, std::atomic<uint64_t>& seen,
                      const std::atomic<uint32_t>& last, const IHostingParams* params, const char* category,
                      const char* before, const char* after)
{
    const uint64_t count = OverflowsSinceReport(now, seen);
    // Leaves before Describe, so a quiet counter costs no parameter lookup.
    if (count == 0)
        return;
    HostingParamInfo info;
    std::string name;
    // Without `params`, or when Describe fails, the name stays empty and the line is still logged
    // with its count, because the refusals are already marked as reported.
    if (params != nullptr && params->Describe(last.load(std::memory_order_relaxed), info))
        name = std::string(info.name);
    GetLogger().Log(category, CLog::Error, before, name, after, " (", count, ")");
}

// Errors are the default level; ignored host events pass Notice and the missing output bus passes
// Info.
void ReportOverflowCount(const std::atomic<uint64_t>& now, std::atomic<uint64_t>& seen, const char* category,
                         const char* text, CLog::Level level = CLog::Error)
{
    if (const uint64_t count = OverflowsSinceReport(now, seen); count != 0)
        GetLogger().Log(category, level, text, " (", count, ")");
}

// One line for the blocks counted since the last report, with the last
// block's number after the text.
void ReportLastCount(const std::atomic<uint64_t>& now, std::atomic<uint64_t>& seen,
                     const std::atomic<uint32_t>& last, const char* category, CLog::Level level,
                     const char* text)
{
    // Three blocks refused, the last with 6 channels, end the line with "6 (3)": the last value
    // first, then the number of blocks.
    if (const uint64_t count = OverflowsSinceReport(now, seen); count != 0)
        GetLogger().Log(category, level, text, last.load(std::memory_order_relaxed), " (", count, ")");
}

// The line of each kind of IgnoredHostEvent but the last, in its order.
constexpr const char* kIgnoredHostEventTexts[] = {
    "Receive Polyphonic aftertouch event : ignored",
    "Receive CC event : ignored",
    "Receive Program change event : already processed in processor",
    "Receive Channel Aftertouch event : ignored",
    "Receive Pitchbend event : ignored",
    "Receive Sysex Data : ignored",
    "send data event not implemented",
};
// Holds the table at seven texts, the value of OtherType. Only the number is checked, not the
// order: a new kind placed before OtherType needs its text at the same position, or later kinds
// log the wrong line.
static_assert(std::size(kIgnoredHostEventTexts) == static_cast<std::size_t>(IgnoredHostEvent::OtherType));

} // namespace

void ProcessOverflows::NoteMappingFault(uint32_t id, const PlugInHandler::MappingFault& fault) noexcept
{
    // The audio thread keeps the last fault for the timer's log line; a
    // fault written while the timer reads may mix two faults' numbers, which
    // only blurs a diagnostic.
    mLastMappingParam.store(id, std::memory_order_relaxed);
    // Narrowed to one byte here and cast back to the enum in ReportMappingFaults, so the kinds
    // must stay within 0 to 255.
    mLastMappingKind.store(static_cast<uint8_t>(fault.mKind), std::memory_order_relaxed);
    mLastMappingKey.store(fault.mKey, std::memory_order_relaxed);
    mLastMappingItem.store(fault.mItem, std::memory_order_relaxed);
    mLastMappingItems.store(fault.mItems, std::memory_order_relaxed);
    mLastMappingValue.store(fault.mValue, std::memory_order_relaxed);
    mLastMappingValuesNb.store(fault.mValuesNb, std::memory_order_relaxed);
    mLastMappingValueCount.store(fault.mValueCount, std::memory_order_relaxed);
    // Counted last and with release order: a report that sees this count through its acquire load
    // also sees the stores above, or newer ones. Counting first would let a report pair the new
    // count with the previous fault's details.
    Count(mMappingFaults, 1, std::memory_order_release);
}

// The individual counters are compared one by one; mCounted of `reported` is not touched, so its
// Total() does not tell what has been logged. A counter added to the struct stays silent until it
// gets a line in this pass.
void ProcessOverflows::Report(ProcessOverflows& reported, const IHostingParams* params) const
{
    ReportOverflowCount(mUnknownSlots, reported.mUnknownSlots, "process", kUnknownSlotText);
    ReportOverflowCount(mHostMidi, reported.mHostMidi, "process",
                        "too many midi messages in input, overflow, some message are ignored");
    ReportIgnoredHostEvents(reported);
    ReportHostBuses(reported);
    ReportOverflowCount(mUnreadableHostInput, reported.mUnreadableHostInput, "process",
                        "error when reading event");
    ReportParamRefusals(reported, params);
    ReportOverflowCount(mNotifications, reported.mNotifications, "process",
                        "overflow too many output messages");
    ReportOverflowCount(mNotificationPayloads, reported.mNotificationPayloads, "process",
                        "engine notification dropped: its payload does not fit the payload ring");
    ReportOverflowCount(mLargePayloads, reported.mLargePayloads, "process",
                        "engine notification dropped: no free block holds its payload");
    ReportUnknownEngineIds(reported);
    ReportOverflowCount(mMissingHandlers, reported.mMissingHandlers, "process", "invalid processor slot id");
    ReportMissingOutputs(reported);
    ReportRebufferRejections(reported);
    ReportOverflowCount(mParamOutput, reported.mParamOutput, "parameters",
                        "No more space available in the parameter output queue");
    ReportOverflowCount(mDataRelease, reported.mDataRelease, "process",
                        "data release queue full, payloads lost");
    ReportOverflowCount(mFeedbackStreams, reported.mFeedbackStreams, "param",
                        "Too many feedback streams in the engine");
    ReportMappingFaults(reported, params);
}

// Each kind of refusal keeps its own last parameter, so a value refused for want of room does not
// replace the name shown for an unbound one. Only the last name of each kind is known; the count
// covers refusals of other parameters too.
void ProcessOverflows::ReportParamRefusals(ProcessOverflows& reported, const IHostingParams* params) const
{
    ReportNamedCount(mValueList, reported.mValueList, mLastValueListParam, params, "process",
                     "too many param messages in input, overflow, param ", " ignored");
    ReportNamedCount(mMappedValueList, reported.mMappedValueList, mLastMappedValueListParam, params,
                     "process", "too many param messages in input, overflow, mappable param ", " ignored");
    ReportNamedCount(mUnboundParams, reported.mUnboundParams, mLastUnboundParam, params, "process",
                     "can't forward parameter ", " as it was not connected to a processor param");
    ReportNamedCount(mPacketFailures, reported.mPacketFailures, mLastPacketFailureParam, params, "parameters",
                     "Failed to CreateParameterPacket for param : ", "");
}

void ProcessOverflows::ReportIgnoredHostEvents(ProcessOverflows& reported) const
{
    // The enum value is the index into both the counters and the texts, so each kind from
    // PolyPressureData to OtherData gets its own line and its own count.
    for (std::size_t kind = 0; kind < std::size(kIgnoredHostEventTexts); ++kind)
        ReportOverflowCount(mIgnoredHostEvents[kind], reported.mIgnoredHostEvents[kind], "midi",
                            kIgnoredHostEventTexts[kind], CLog::Notice);
    // Kept out of the loop because its line also carries a number, the event type, which
    // NoteIgnoredHostEvent stores for this kind alone.
    constexpr auto other = static_cast<std::size_t>(IgnoredHostEvent::OtherType);
    if (const uint64_t count =
            OverflowsSinceReport(mIgnoredHostEvents[other], reported.mIgnoredHostEvents[other]);
        count != 0)
        GetLogger().Log("midi", CLog::Info, "This case is not handled here, steinberg event type is ",
                        mLastIgnoredEventType.load(std::memory_order_relaxed), " (", count, ")");
}

void ProcessOverflows::ReportHostBuses(ProcessOverflows& reported) const
{
    ReportOverflowCount(mNoOutputBus, reported.mNoOutputBus, "process", "no output bus ...", CLog::Info);
    ReportLastCount(mUnsupportedChannels, reported.mUnsupportedChannels, mLastUnsupportedChannels, "process",
                    CLog::Info, "nb of channels not supported: ");
    ReportLastCount(mUnsupportedAuxChannels, reported.mUnsupportedAuxChannels, mLastUnsupportedAuxChannels,
                    "process", CLog::Info, "nb of aux channels not supported: ");
}

// Formatted here rather than through ReportLastCount because a parenthesis closes after the id: id
// 42 seen three times ends in "=42) (3)".
void ProcessOverflows::ReportUnknownEngineIds(ProcessOverflows& reported) const
{
    if (const uint64_t count = OverflowsSinceReport(mUnknownEngineIds, reported.mUnknownEngineIds);
        count != 0)
        GetLogger().Log("parameters", CLog::Error,
                        "Audio Engine parameter not found on processor (ProcessorParamId =",
                        mLastUnknownEngineId.load(std::memory_order_relaxed), ") (", count, ")");
}

// Written as the handler's own messages of type 2 are (category "external",
// level error), with the number of blocks refused.
void ProcessOverflows::ReportMissingOutputs(ProcessOverflows& reported) const
{
    const uint64_t count = OverflowsSinceReport(mMissingOutputBlocks, reported.mMissingOutputBlocks);
    if (count == 0)
        return;
    CLog& log = GetLogger();
    const int32_t channel = mLastMissingOutputChannel.load(std::memory_order_relaxed);
    const std::string counts = " (" + std::to_string(count) + ")";
    // A negative channel, which is also the field's initial value, means that no single channel is
    // to blame, so the line names none. Channel 1 with 2 channels expected and 5 blocks refused
    // gives "Output channel 1 empty (2 should have been allocated) (5)".
    if (channel < 0)
        log.Log("external", CLog::Error, "Ctor failed or no output channel", counts);
    else
        log.Log("external", CLog::Error, "Output channel ", channel, " empty (",
                mLastMissingOutputChannelCount.load(std::memory_order_relaxed),
                " should have been allocated)", counts);
}

void ProcessOverflows::ReportRebufferRejections(ProcessOverflows& reported) const
{
    const uint64_t count = OverflowsSinceReport(mRebufferRejections, reported.mRebufferRejections);
    if (count == 0)
        return;
    CLog& log = GetLogger();
    const uint32_t given = mLastRebufferGiven.load(std::memory_order_relaxed);
    const uint32_t configured = mLastRebufferConfigured.load(std::memory_order_relaxed);
    // The reason is kept as a plain int in the record and becomes the enum again only here. It
    // describes the last refusal, while the count may include blocks refused for other reasons.
    const auto why =
        static_cast<Rebufferizer::Rejection>(mLastRebufferRejection.load(std::memory_order_relaxed));
    const std::string counts = " (" + std::to_string(count) + ")";
    switch (why)
    {
    case Rebufferizer::Rejection::TooManyInputs:
        log.Log("process", CLog::Error, "Data input (", given, ") bigger than rebufferizer init (",
                configured, ")", counts);
        break;
    case Rebufferizer::Rejection::TooManyOutputs:
        log.Log("process", CLog::Error, "Data output (", given, ") bigger than rebufferizer init (",
                configured, ")", counts);
        break;
    case Rebufferizer::Rejection::FeedbackCountMismatch:
        log.Log("process", CLog::Error, "Data feedback (", given, ") not equal to rebufferizer init (",
                configured, ")", counts);
        break;
    // Takes each value without a case above, so a new Rejection enumerator would be logged with
    // this text until it has its own case.
    default:
        log.Log("process", CLog::Error, "rebufferizer used before its initialisation", counts);
        break;
    }
}

void ProcessOverflows::ReportMappingFaults(ProcessOverflows& reported, const IHostingParams* params) const
{
    // Does not use OverflowsSinceReport, whose load is relaxed: the acquire here pairs with the
    // release in NoteMappingFault and must come before the detail fields are read.
    const uint64_t current = mMappingFaults.load(std::memory_order_acquire);
    const uint64_t before = reported.mMappingFaults.exchange(current, std::memory_order_relaxed);
    if (before == current)
        return;
    using Fault = PlugInHandler::MappingFault;
    // Rebuilds the fault from its separate atomics so that PlugInHandler can word the line itself.
    Fault fault;
    fault.mKind = static_cast<Fault::Kind>(mLastMappingKind.load(std::memory_order_relaxed));
    fault.mKey = mLastMappingKey.load(std::memory_order_relaxed);
    fault.mItem = mLastMappingItem.load(std::memory_order_relaxed);
    fault.mItems = mLastMappingItems.load(std::memory_order_relaxed);
    fault.mValue = mLastMappingValue.load(std::memory_order_relaxed);
    fault.mValuesNb = mLastMappingValuesNb.load(std::memory_order_relaxed);
    fault.mValueCount = mLastMappingValueCount.load(std::memory_order_relaxed);
    HostingParamInfo info;
    std::string name;
    if (params != nullptr && params->Describe(mLastMappingParam.load(std::memory_order_relaxed), info))
        name = std::string(info.name);
    PlugInHandler::LogMappingFault(fault, name);
    // These two kinds get a second line, the one that carries the count. It covers all mapping
    // faults since the last report, not just this kind: four of another kind followed by one
    // NoItem give "(5)".
    if (fault.mKind == Fault::Kind::NoItem || fault.mKind == Fault::Kind::ItemValueOutside)
        GetLogger().Log("parameters", CLog::Error, "PlugInHandler [ CreateParameterPacket ] couldnot map (",
                        current - before, ")");
}

} // namespace Velkaro::WrapperLib
