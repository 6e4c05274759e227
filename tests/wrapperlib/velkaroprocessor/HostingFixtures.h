/*
 * Stands in for both sides of the processor hosting so that a test can set up each input by hand
 * and read back each result. The host side answers the VST3 calls from plain vectors, which
 * HostAudio ties into one ProcessData. The plug-in side answers value queries and parameter
 * descriptions from public maps and lists, and logs what the engine sends back instead of applying
 * it. State is shared through these public members: a test fills them before the call under test
 * and inspects them afterwards. Pointers handed out lead into those containers, so the fixtures
 * must outlive the code that uses them and must not grow while it holds such a pointer.
 */
#pragma once

// Host-side records and plug-in-side tables for the processor-hosting tests:
// a VST3 event list and parameter changes as a host fills them, a parameter
// store standing in for the plug-in object's values, and descriptor tables
// given case by case.

#include "jucevelkarolib/src/midi/MidiConfigManager.h"
#include "wrapperlib/interfaces/IParametersModifier.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/midi/MidiConfigAssignments.h"
#include "wrapperlib/src/velkaroprocessor/IHostingParams.h"
#include "wrapperlib/src/velkaroprocessor/IProcessDataOwner.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::WrapperLib::Testing
{

// Gives each host fixture its reference-counting methods. The counts are constant and release()
// deletes nothing, because the fixtures live on the stack or as members, where their scope owns
// them; a real count would end in a delete of memory that was never allocated by itself. Every
// interface query is refused with the out pointer cleared, so code under test can only use the
// interface it was given. The macro is undefined again further down to keep it out of files that
// include this header.
#define HOSTING_FIXTURE_UNKNOWN                                                                              \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override                 \
    {                                                                                                        \
        *obj = nullptr;                                                                                      \
        return Steinberg::kNoInterface;                                                                      \
    }                                                                                                        \
    Steinberg::uint32 PLUGIN_API addRef() override                                                           \
    {                                                                                                        \
        return 1;                                                                                            \
    }                                                                                                        \
    Steinberg::uint32 PLUGIN_API release() override                                                          \
    {                                                                                                        \
        return 1;                                                                                            \
    }

// Serves as input list and as output list alike: a test queues events with NoteOn and NoteOff,
// while code under test appends through addEvent. Events stay in the order they were added and are
// not sorted by sample offset, so a test can also present them out of order.
class HostEventList : public Steinberg::Vst::IEventList
{
public:
    HOSTING_FIXTURE_UNKNOWN
    Steinberg::int32 PLUGIN_API getEventCount() override
    {
        return static_cast<Steinberg::int32>(mEvents.size());
    }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override
    {
        // The unreadable event still counts in getEventCount(). With three events and mUnreadable
        // at 1, a reader is told 3, gets events 0 and 2, and is refused at 1 with its own record
        // left untouched.
        if (index < 0 || index >= getEventCount() || index == mUnreadable)
            return Steinberg::kResultFalse;
        e = mEvents[static_cast<std::size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override
    {
        mEvents.push_back(e);
        return Steinberg::kResultOk;
    }

    void NoteOn(int16_t channel, int16_t pitch, float velocity, int32_t offset = 0)
    {
        // Value-initialised so that the fields not set here, such as the bus index, are zero and
        // not leftovers from the stack.
        Steinberg::Vst::Event e{};
        e.type = Steinberg::Vst::Event::kNoteOnEvent;
        e.sampleOffset = offset;
        e.noteOn.channel = channel;
        e.noteOn.pitch = pitch;
        e.noteOn.velocity = velocity;
        mEvents.push_back(e);
    }
    void NoteOff(int16_t channel, int16_t pitch, int32_t offset = 0)
    {
        // The release velocity stays at the zero given by the initialisation.
        Steinberg::Vst::Event e{};
        e.type = Steinberg::Vst::Event::kNoteOffEvent;
        e.sampleOffset = offset;
        e.noteOff.channel = channel;
        e.noteOff.pitch = pitch;
        mEvents.push_back(e);
    }

    std::vector<Steinberg::Vst::Event> mEvents;
    // The index of an event the host fails to give, or -1.
    Steinberg::int32 mUnreadable = -1;
};

// The points of one parameter within a block, as pairs of sample offset and value, kept in the
// order given. Neither offsets nor values are checked, so a test may pass unsorted or out-of-range
// ones.
class HostValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit HostValueQueue(Steinberg::Vst::ParamID id) : mId(id) {}
    HOSTING_FIXTURE_UNKNOWN
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override
    {
        return static_cast<Steinberg::int32>(mPoints.size());
    }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override
    {
        // As in the event list, a refused point is still counted and leaves the caller's offset
        // and value as they were.
        if (index < 0 || index >= getPointCount() || index == mUnreadable)
            return Steinberg::kResultFalse;
        offset = mPoints[static_cast<std::size_t>(index)].first;
        value = mPoints[static_cast<std::size_t>(index)].second;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override
    {
        // Taken before the append, when the count equals the position the new point is about to
        // get.
        index = getPointCount();
        mPoints.emplace_back(offset, value);
        return Steinberg::kResultOk;
    }

    Steinberg::Vst::ParamID mId;
    std::vector<std::pair<Steinberg::int32, double>> mPoints;
    // The index of a point the host fails to give, or -1.
    Steinberg::int32 mUnreadable = -1;
};

// Holds the queues by value in a vector. A pointer from getParameterData or addParameterData is
// therefore good only until the next queue is added, since growth may move them all.
class HostParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    HOSTING_FIXTURE_UNKNOWN
    Steinberg::int32 PLUGIN_API getParameterCount() override
    {
        return static_cast<Steinberg::int32>(mQueues.size());
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &mQueues[static_cast<std::size_t>(index)]
                                                         : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override
    {
        // No search is made for a queue with the same id: adding an id twice gives two queues, and
        // the index returned is that of the new one.
        index = getParameterCount();
        mQueues.emplace_back(id);
        return &mQueues.back();
    }

    // Test-side shortcut that queues a parameter with all its points at once, for example Add(5,
    // {{0, 0.0}, {16, 1.0}}) for a value that is 0 at frame 0 and 1 at frame 16.
    void Add(Steinberg::Vst::ParamID id, std::vector<std::pair<Steinberg::int32, double>> points)
    {
        mQueues.emplace_back(id);
        mQueues.back().mPoints = std::move(points);
    }

    std::vector<HostValueQueue> mQueues;
};

#undef HOSTING_FIXTURE_UNKNOWN

// A stereo-out host block of `frames` frames.
struct HostAudio
{
    // Both channels start at 9.0, a value outside the normal sample range, so frames that were
    // never written stand out from silence. The right channel is copied from the left, which
    // relies on left being declared first. The bus and the process data then point at members of
    // this object, so a copy would still refer to the buffers of the original; build one per block
    // and pass it by reference.
    explicit HostAudio(int32_t frames) : left(static_cast<std::size_t>(frames), 9.0f), right(left)
    {
        channels[0] = left.data();
        channels[1] = right.data();
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;
        data.numSamples = frames;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.inputEvents = &events;
        data.outputEvents = &outputEvents;
        // No input bus, parameter changes or process context are attached here; a test that needs
        // them sets them on data itself.
        data.processMode = Steinberg::Vst::kRealtime;
    }

    std::vector<float> left, right;
    float* channels[2]{};
    Steinberg::Vst::AudioBusBuffers bus{};
    HostEventList events;
    HostEventList outputEvents;
    Steinberg::Vst::ProcessData data{};
};

// The plug-in object's values, by id.
class ParameterStore : public IParametersModifier, public IProcessDataOwner
{
public:
    // An unknown id reads as -1, which a test can tell from a stored normalised value.
    float GetParamValue(uint32_t id) override
    {
        auto found = mValues.find(id);
        return found != mValues.end() ? found->second : -1.0f;
    }
    float GetParamValue(uint32_t id, bool& changed) override
    {
        // For an unknown id the function returns before touching the changed flag, which keeps
        // whatever the caller put in it.
        auto found = mValues.find(id);
        if (found == mValues.end())
            return -1.0f;
        // Having an entry is what marks an id as changed; the mapped bool is not looked at.
        // Reading does not clear the mark, so it lasts until the test erases it.
        changed = mChanged.count(id) != 0;
        return found->second;
    }
    void GetParamData(uint32_t id, int32_t& size, const void*& data) override
    {
        bool changed = false;
        GetParamData(id, size, data, changed);
    }
    void GetParamData(uint32_t id, int32_t& size, const void*& data, bool& changed) override
    {
        // Outputs are reset first, so an id found in neither map yields size 0 and a null pointer.
        size = 0;
        data = nullptr;
        changed = mChanged.count(id) != 0;
        // Byte data wins over a plain value under the same id, even when the byte vector is empty.
        auto bytes = mData.find(id);
        if (bytes != mData.end())
        {
            size = static_cast<int32_t>(bytes->second.size());
            data = bytes->second.data();
            return;
        }
        auto value = mValues.find(id);
        if (value != mValues.end())
        {
            // A plain value is offered as the four bytes of its float, pointing straight into the
            // map node, which stays in place while other ids are added.
            size = 4;
            data = &value->second;
        }
    }
    bool IsSlotDisplayActive(uint32_t) override { return mDisplayActive; }

    bool SetParamValueFromEngine(uint32_t id, float value) override
    {
        // Only logged: mValues keeps its old value, so a later GetParamValue does not show what
        // the engine sent.
        mFromEngine.emplace_back(id, value);
        return true;
    }
    bool SetParamDataFromEngine(uint32_t id, const void* data, uint32_t size) override
    {
        // Thrown before anything is logged, so a refused call leaves no trace in mDataFromEngine.
        if (mRefuseEngineData)
            throw std::runtime_error("refused by the store");
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied, as the caller's buffer need not outlive the call.
        mDataFromEngine.emplace_back(id, std::vector<uint8_t>(bytes, bytes + size));
        return true;
    }
    void OnProcessDataTimer() override { ++mTimerTicks; }
    void GetLinkedParamIds(uint32_t id, std::vector<uint32_t>& ids) override
    {
        // Cleared even when the id has no links, so results of an earlier call never remain in the
        // caller's vector.
        ids.clear();
        auto found = mLinks.find(id);
        if (found != mLinks.end())
            ids.insert(ids.end(), found->second.begin(), found->second.end());
    }
    ParamMappingMgr* GetMappingManager() override { return mMappingMgr; }
    IRuntimeMidiAssignments* GetMidiAssignments() override { return &mMidiAssignments; }
    IParametersModifier* GetParametersModifier() override { return this; }
    bool HasProcessingStarted() const override { return mStarted; }
    bool IsReadyForEngineOutput() const override { return mReady; }

    std::map<uint32_t, float> mValues;
    std::map<uint32_t, std::vector<uint8_t>> mData;
    std::map<uint32_t, bool> mChanged;
    bool mDisplayActive = false;
    bool mStarted = true;
    bool mReady = true;
    bool mRefuseEngineData = false; // SetParamDataFromEngine throws
    int mTimerTicks = 0;
    std::vector<std::pair<uint32_t, float>> mFromEngine;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> mDataFromEngine;
    // Must stay above mMidiAssignments, which is built from it: members are constructed in
    // declaration order and destroyed in reverse.
    JuceVelkaroLib::MidiConfigManager mMidi;
    MidiConfigAssignments mMidiAssignments{mMidi};
    std::map<uint32_t, std::vector<uint32_t>> mLinks;
    ParamMappingMgr* mMappingMgr = nullptr;
};

// Descriptor tables: one list of entries per slot, host-visible and
// internal.
class TableHostingParams : public IHostingParams
{
public:
    struct Entry
    {
        std::string name;
        std::string processorParamName;
        HostingParamInfo info;
        std::vector<int32_t> processorValues;
    };

    // Indexes the arrays directly, so slot must be 0, 1 or 2.
    std::vector<Entry>& List(uint32_t slot, bool internal) { return internal ? mInternal[slot] : mVst[slot]; }

    // Appends an entry and returns its full id, made from the slot, the position in the list and
    // the internal flag. A non-empty engine name marks the entry as transmitted and turns a
    // processor index of -1 into 0; an index the test chose, say 1, is kept. Without an engine
    // name the given info is stored unchanged. The slot counts as having an instrument from the
    // first entry on.
    uint32_t Add(uint32_t slot, bool internal, const std::string& name, const std::string& engineName,
                 HostingParamInfo info = {})
    {
        std::vector<Entry>& list = List(slot, internal);
        info.transmittedToProcessor = info.transmittedToProcessor || !engineName.empty();
        if (info.processorIndex == -1 && !engineName.empty())
            info.processorIndex = 0;
        list.push_back(Entry{name, engineName, info, {}});
        mHasInstrument[slot] = true;
        return HostingMakeParamId(slot, static_cast<uint32_t>(list.size() - 1), internal);
    }

    bool Describe(uint32_t id, HostingParamInfo& info) const noexcept override
    {
        const uint32_t slot = HostingSlotOfParam(id);
        if (slot >= 3)
            return false;
        const std::vector<Entry>& list = HostingIsInternalParam(id) ? mInternal[slot] : mVst[slot];
        const uint32_t index = HostingIndexOfParam(id);
        if (index >= list.size())
            return false;
        const Entry& entry = list[index];
        // The stored info replaces the caller's record as a whole, after which the names come from
        // the entry; a name set inside the info passed to Add has no effect.
        info = entry.info;
        info.name = entry.name;
        info.processorParamName = entry.processorParamName;
        // Values set on the entry turn it into a list parameter. With {10, 20, 40}, itemCount is 3
        // and processorValueAt(context, 2) gives 40. The context points into the entry itself, so
        // it holds only until the slot's list grows or the values change, and the index must be
        // below itemCount.
        if (!entry.processorValues.empty())
        {
            info.engine.isList = true;
            info.engine.itemCount = static_cast<uint32_t>(entry.processorValues.size());
            info.engine.context = &entry.processorValues;
            info.engine.processorValueAt = [](const void* context, uint32_t i)
            { return (*static_cast<const std::vector<int32_t>*>(context))[i]; };
        }
        return true;
    }
    bool SlotHasInstrument(uint32_t slot) const noexcept override { return slot < 3 && mHasInstrument[slot]; }
    uint32_t GetVstParamCount(uint32_t slot) const noexcept override
    {
        return slot < 3 ? static_cast<uint32_t>(mVst[slot].size()) : 0;
    }
    uint32_t GetInternalParamCount(uint32_t slot) const noexcept override
    {
        return slot < 3 ? static_cast<uint32_t>(mInternal[slot].size()) : 0;
    }
    bool GetParamIdFromProcessorParamId(uint32_t slot, uint32_t key, uint32_t& id) const noexcept override
    {
        // Host-visible entries are searched before internal ones, and the first match is returned
        // when several share a key.
        for (bool internal : {false, true})
        {
            const std::vector<Entry>& list = internal ? mInternal[slot] : mVst[slot];
            for (uint32_t i = 0; i < list.size(); ++i)
                if (list[i].info.engine.engineKey == key)
                {
                    id = HostingMakeParamId(slot, i, internal);
                    return true;
                }
        }
        return false;
    }
    bool FindParamIdByName(uint32_t slot, std::string_view name, uint32_t& id) const noexcept override
    {
        if (slot >= 3)
            return false;
        for (bool internal : {false, true})
        {
            const std::vector<Entry>& list = internal ? mInternal[slot] : mVst[slot];
            for (uint32_t i = 0; i < list.size(); ++i)
                if (list[i].name == name)
                {
                    // Unlike the lookup by engine key, this id is relative to the slot and does
                    // not contain it: internal entry 2 gives 0x80000002 and host-visible entry 2
                    // gives 2, whichever slot was asked.
                    id = i | (internal ? 0x80000000u : 0u);
                    return true;
                }
        }
        return false;
    }
    uint32_t GetFirstMIDICCHelperVstIndex(uint32_t) const noexcept override { return mFirstCC; }
    // The wider signed result leaves room for -1 as "none" next to every 32-bit id.
    int64_t GetReservedParamId(uint32_t slot, uint32_t index) const noexcept override
    {
        auto found = mReserved.find({slot, index});
        return found != mReserved.end() ? found->second : -1;
    }
    int64_t GetMidiChannelParamId() const noexcept override { return mMidiChannelParam; }
    bool IsReservedParam(uint32_t slot, uint32_t within) const noexcept override
    {
        // Being present in the map is enough, and the table is filled separately from mReserved: a
        // test that needs both answers sets both.
        return mReservedWithin.count({slot, within}) != 0;
    }
    // Here within is the position in the slot plus the internal flag, which selects the list. The
    // new key is what GetParamIdFromProcessorParamId matches from then on; a position past the end
    // changes nothing and returns false.
    bool SetEngineKey(uint32_t slot, uint32_t within, uint32_t key) override
    {
        std::vector<Entry>& list = List(slot, HostingIsInternalParam(within));
        const uint32_t index = HostingIndexOfParam(within);
        if (index >= list.size())
            return false;
        list[index].info.engine.engineKey = key;
        return true;
    }
    void SetShouldBeSentToEngine(uint32_t slot, uint32_t within, bool send) override
    {
        List(slot, HostingIsInternalParam(within))[HostingIndexOfParam(within)].info.transmittedToProcessor =
            send;
    }
    // Logged in call order, repeats included, for the test to compare.
    void AddStreamParam(uint32_t slot, uint32_t within) override { mStreams.emplace_back(slot, within); }

    std::vector<Entry> mVst[3];
    std::vector<Entry> mInternal[3];
    bool mHasInstrument[3] = {false, false, false};
    uint32_t mFirstCC = 0xFFFFFFFFu;
    std::map<std::pair<uint32_t, uint32_t>, int64_t> mReserved;
    std::map<std::pair<uint32_t, uint32_t>, bool> mReservedWithin;
    int64_t mMidiChannelParam = -1;
    std::vector<std::pair<uint32_t, uint32_t>> mStreams;
};

// Builds the file name of a test engine from its variant: "a" gives "libtestEngine_a.so". No
// directory is added.
inline std::string TestEngineFile(const std::string& variant)
{
    return "libtestEngine_" + variant + ".so";
}

} // namespace Velkaro::WrapperLib::Testing
