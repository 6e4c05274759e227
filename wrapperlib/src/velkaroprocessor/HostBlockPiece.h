#pragma once

// One piece of a host block longer than the mixer's buffers: the frames
// [start, start + frames) of the host's block as a host block of their own.
// Its channels point into the host's, its events and parameter points are
// those of the piece with their offsets taken from its start, its transport
// is the host's moved on to the piece, and the engine's notes it sends out
// land at their frames of the host's block. A parameter's automation stays
// the host's line: a piece starts with the value the line has at its first
// frame and ends with the value at its last.
//
// Audio thread only, one piece at a time; everything is sized at
// construction, nothing allocates or locks afterwards.

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Velkaro::WrapperLib
{

class HostBlockPiece
{
public:
    // Buses and channels a piece carries; the host's further ones are left
    // out (the hosting reads two input buses and one output bus).
    static constexpr int32_t kMaxBuses = 8;
    static constexpr int32_t kMaxChannels = 64;
    // Events of the host's list one piece can hand on; the mixer's own
    // lists take fewer.
    static constexpr int32_t kMaxEvents = 4096;

    HostBlockPiece();
    HostBlockPiece(const HostBlockPiece&) = delete;
    HostBlockPiece& operator=(const HostBlockPiece&) = delete;

    // Makes Data() the piece of `host` from frame `start` on, `frames` long.
    // `host` must outlive the use of the piece. Without leadIn a parameter's
    // points before the piece give it no value at its start (a program
    // handed to the engine at `start` replaced them).
    void Cut(Steinberg::Vst::ProcessData& host, int32_t start, int32_t frames, bool leadIn = true) noexcept;
    Steinberg::Vst::ProcessData& Data() noexcept { return mData; }
    // Silences the piece's frames of every output channel.
    void ClearOutputs() noexcept;

private:
    class Unknown
    {
    protected:
        static Steinberg::tresult Query(void** object) noexcept
        {
            *object = nullptr;
            return Steinberg::kNoInterface;
        }
    };

    class InputEvents final : public Steinberg::Vst::IEventList, Unknown
    {
    public:
        InputEvents();
        void Cut(Steinberg::Vst::IEventList* host, int32_t start, int32_t frames, bool first,
                 bool last) noexcept;
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
        {
            return Query(object);
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        Steinberg::int32 PLUGIN_API getEventCount() override { return mCount; }
        Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
        Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event&) override
        {
            return Steinberg::kResultFalse;
        }

    private:
        Steinberg::Vst::IEventList* mHost = nullptr;
        int32_t mStart = 0;
        int32_t mCount = 0;
        std::vector<int32_t> mIndices;
    };

    class OutputEvents final : public Steinberg::Vst::IEventList, Unknown
    {
    public:
        void Cut(Steinberg::Vst::IEventList* host, int32_t start) noexcept
        {
            mHost = host;
            mStart = start;
        }
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
        {
            return Query(object);
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        Steinberg::int32 PLUGIN_API getEventCount() override { return 0; }
        Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32, Steinberg::Vst::Event&) override
        {
            return Steinberg::kResultFalse;
        }
        Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    private:
        Steinberg::Vst::IEventList* mHost = nullptr;
        int32_t mStart = 0;
    };

    class PointQueue final : public Steinberg::Vst::IParamValueQueue, Unknown
    {
    public:
        void Cut(Steinberg::Vst::IParamValueQueue* host, int32_t start, int32_t frames, bool first, bool last,
                 bool leadIn) noexcept;
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
        {
            return Query(object);
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
        Steinberg::int32 PLUGIN_API getPointCount() override
        {
            return (mLead ? 1 : 0) + (mInnerEnd - mInnerBegin) + (mTrail ? 1 : 0);
        }
        Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                               Steinberg::Vst::ParamValue& value) override;
        Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32, Steinberg::Vst::ParamValue,
                                               Steinberg::int32&) override
        {
            return Steinberg::kResultFalse;
        }

    private:
        Steinberg::Vst::IParamValueQueue* mHost = nullptr;
        Steinberg::Vst::ParamID mId = 0;
        int32_t mStart = 0;
        int32_t mFrames = 0;
        int32_t mInnerBegin = 0;
        int32_t mInnerEnd = 0;
        bool mLead = false;
        bool mTrail = false;
        double mLeadValue = 0.0;
        double mTrailValue = 0.0;
    };

    class ParameterChanges final : public Steinberg::Vst::IParameterChanges, Unknown
    {
    public:
        void Cut(Steinberg::Vst::IParameterChanges* host, int32_t start, int32_t frames, bool first,
                 bool last, bool leadIn) noexcept;
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
        {
            return Query(object);
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        Steinberg::int32 PLUGIN_API getParameterCount() override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
        Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&,
                                                                      Steinberg::int32&) override
        {
            return nullptr;
        }

    private:
        // The hosting reads one queue at a time; a few views in turn keep
        // an earlier answer valid a while longer.
        static constexpr std::size_t kQueueViews = 16;
        Steinberg::Vst::IParameterChanges* mHost = nullptr;
        int32_t mStart = 0;
        int32_t mFrames = 0;
        bool mLeadIn = true;
        bool mFirst = false;
        bool mLast = false;
        std::size_t mNextView = 0;
        std::array<PointQueue, kQueueViews> mViews;
    };

    static int32_t CopyBuses(const Steinberg::Vst::AudioBusBuffers* host, int32_t count,
                             std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses>& buses,
                             std::array<float*, kMaxChannels>& channels, int32_t start) noexcept;

    Steinberg::Vst::ProcessData mData{};
    Steinberg::Vst::ProcessContext mContext{};
    std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses> mInputBuses{};
    std::array<Steinberg::Vst::AudioBusBuffers, kMaxBuses> mOutputBuses{};
    std::array<float*, kMaxChannels> mInputChannels{};
    std::array<float*, kMaxChannels> mOutputChannels{};
    InputEvents mInputEvents;
    OutputEvents mOutputEvents;
    ParameterChanges mChanges;
};

} // namespace Velkaro::WrapperLib
