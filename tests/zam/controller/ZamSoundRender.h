#pragma once

// Notes played through the product's plug-in object in-process, offline, and
// what is measured on the sound it renders: its level, the difference of two
// renders, its fundamental.

#include "zam/src/controller/ZamController.h"

#include "platform/vst3/src/EventList.h"
#include "platform/vst3/src/ParameterChanges.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Velkaro::ZamTests
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kEngineBlock = 48;

struct SoundNote
{
    int mPitch;
    double mOn;
    double mOff; // seconds; negative: held to the end
    float mVelocity = 100.0f / 127.0f;
};

struct Stereo
{
    std::vector<float> mLeft;
    std::vector<float> mRight;

    float Peak() const
    {
        float peak = 0.0f;
        for (const float x : mLeft)
            peak = std::max(peak, std::fabs(x));
        for (const float x : mRight)
            peak = std::max(peak, std::fabs(x));
        return peak;
    }
    double Energy() const
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < mLeft.size(); ++i)
            sum += double(mLeft[i]) * mLeft[i] + double(mRight[i]) * mRight[i];
        return sum;
    }
    // Of both channels, over the frames [from, to).
    double Rms(std::size_t from, std::size_t to) const
    {
        to = std::min(to, mLeft.size());
        double sum = 0.0;
        for (std::size_t i = from; i < to; ++i)
            sum += double(mLeft[i]) * mLeft[i] + double(mRight[i]) * mRight[i];
        return to > from ? std::sqrt(sum / (2.0 * double(to - from))) : 0.0;
    }
};

// The rms of the difference of two renders against the louder of them.
inline double RelativeDifference(const Stereo& a, const Stereo& b)
{
    double difference = 0.0;
    for (std::size_t i = 0; i < std::min(a.mLeft.size(), b.mLeft.size()); ++i)
    {
        const double l = double(a.mLeft[i]) - b.mLeft[i];
        const double r = double(a.mRight[i]) - b.mRight[i];
        difference += l * l + r * r;
    }
    const double reference = std::max(a.Energy(), b.Energy());
    return reference > 0.0 ? std::sqrt(difference / reference) : 0.0;
}

inline double Db(double gain)
{
    return 20.0 * std::log10(std::max(gain, 1e-12));
}

inline double NoteHertz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// The host parameter that carries a MIDI controller on the first channel
// of the first bus, as a host's routing asks for it.
inline Steinberg::Vst::ParamID ZamControllerParamId(Zam::ZamController& plugin,
                                                    Steinberg::Vst::CtrlNumber controller)
{
    void* object = nullptr;
    EXPECT_EQ(plugin.queryInterface(Steinberg::Vst::IMidiMapping::iid, &object), Steinberg::kResultOk);
    auto* mapping = static_cast<Steinberg::Vst::IMidiMapping*>(object);
    Steinberg::Vst::ParamID id = 0;
    if (mapping != nullptr)
    {
        EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, controller, id), Steinberg::kResultOk)
            << "controller " << controller;
        mapping->release();
    }
    return id;
}

// Readies the plug-in object to render offline at kRate in kBlock blocks.
inline void ZamStartProcessing(Zam::ZamController& controller)
{
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kOffline, Steinberg::Vst::kSample32, kBlock, kRate};
    ASSERT_EQ(controller.setupProcessing(setup), Steinberg::kResultOk);
    ASSERT_EQ(controller.setActive(true), Steinberg::kResultOk);
}

// A host parameter (a MIDI controller's, as the host's routing names it) and
// the normalised value it is sent at the first frame of a render.
struct SoundControl
{
    Steinberg::Vst::ParamID mId;
    double mValue;
};

// Renders the notes for the given length, as a host's process calls do; the
// controls are sent with the first block. With a tempo (BPM) the host plays
// from the song's start at it; without, it hands no transport.
inline Stereo ZamPlay(Zam::ZamController& controller, const std::vector<SoundNote>& notes, double seconds,
                      const std::vector<SoundControl>& controls = {}, double tempo = 0.0)
{
    // Whole engine blocks (48 frames at this rate), so that every render
    // meets the re-blocking at the same place.
    const int frames = static_cast<int>(std::ceil(seconds * kRate / kEngineBlock)) * kEngineBlock;
    Stereo out;
    out.mLeft.assign(static_cast<std::size_t>(frames), 0.0f);
    out.mRight.assign(static_cast<std::size_t>(frames), 0.0f);
    std::vector<float> left(kBlock), right(kBlock);
    Vst3::EventList events;
    Vst3::ParameterChanges changes{16, 1};
    for (int start = 0; start < frames; start += kBlock)
    {
        const int n = std::min(kBlock, frames - start);
        events.clear();
        changes.clear();
        if (start == 0)
            for (const SoundControl& control : controls)
            {
                Steinberg::int32 index = 0;
                if (Steinberg::Vst::IParamValueQueue* queue = changes.addParameterData(control.mId, index))
                    queue->addPoint(0, control.mValue, index);
            }
        for (const SoundNote& note : notes)
        {
            const int on = static_cast<int>(note.mOn * kRate);
            const int off = note.mOff < 0.0 ? -1 : static_cast<int>(note.mOff * kRate);
            Steinberg::Vst::Event e{};
            e.busIndex = 0;
            if (on >= start && on < start + n)
            {
                e.type = Steinberg::Vst::Event::kNoteOnEvent;
                e.sampleOffset = on - start;
                e.noteOn = {0, static_cast<Steinberg::int16>(note.mPitch), 0.0f, note.mVelocity, 0, -1};
                events.addEvent(e);
            }
            if (off >= start && off < start + n)
            {
                e.type = Steinberg::Vst::Event::kNoteOffEvent;
                e.sampleOffset = off - start;
                e.noteOff = {0, static_cast<Steinberg::int16>(note.mPitch), 0.0f, -1, 0.0f};
                events.addEvent(e);
            }
        }
        float* channels[2] = {left.data(), right.data()};
        Steinberg::Vst::AudioBusBuffers bus{};
        bus.numChannels = 2;
        bus.channelBuffers32 = channels;
        Steinberg::Vst::ProcessData data{};
        data.processMode = Steinberg::Vst::kOffline;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = n;
        data.numOutputs = 1;
        data.outputs = &bus;
        data.inputEvents = &events;
        data.inputParameterChanges = &changes;
        Steinberg::Vst::ProcessContext context{};
        if (tempo > 0.0)
        {
            using Steinberg::Vst::ProcessContext;
            context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid |
                            ProcessContext::kTimeSigValid | ProcessContext::kProjectTimeMusicValid;
            context.sampleRate = kRate;
            context.tempo = tempo;
            context.timeSigNumerator = 4;
            context.timeSigDenominator = 4;
            context.projectTimeSamples = start;
            context.projectTimeMusic = static_cast<double>(start) / kRate * tempo / 60.0;
            data.processContext = &context;
        }
        EXPECT_EQ(controller.process(data), Steinberg::kResultOk);
        std::copy_n(left.begin(), n, out.mLeft.begin() + start);
        std::copy_n(right.begin(), n, out.mRight.begin() + start);
    }
    return out;
}

// The fundamental of a stretch of sound, by the cumulative mean normalised
// difference of the signal with itself (the first lag whose dip falls below
// a threshold, else the deepest dip, refined between samples by a parabola):
// an estimate that owes nothing to how the engine makes its pitch.
inline double EstimateFundamental(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    const std::size_t minLag = static_cast<std::size_t>(kRate / 2000.0);
    const std::size_t maxLag = static_cast<std::size_t>(kRate / 30.0);
    const std::size_t window = to - from - maxLag - 2;
    const std::size_t lags = maxLag + 2;
    // The lags are normalised in rising order, each only when the search
    // reaches it: the first dip of a pitched note lies a period in, far
    // short of the longest lag, and each lag costs a pass over the window.
    // The samples are read through a pointer, since the sanitizer build does
    // not optimise the tests' own code, where each element access is a call.
    const float* const stretch = x.data() + from;
    std::vector<double> normalised(lags, 1.0);
    double running = 0.0;
    std::size_t normalisedUpTo = 0;
    const auto normaliseUpTo = [&](std::size_t last)
    {
        while (normalisedUpTo < last)
        {
            const std::size_t lag = ++normalisedUpTo;
            double sum = 0.0;
            for (std::size_t i = 0; i < window; ++i)
            {
                const double difference = double(stretch[i]) - stretch[i + lag];
                sum += difference * difference;
            }
            running += sum;
            normalised[lag] = running > 0.0 ? sum * lag / running : 1.0;
        }
    };
    std::size_t best = 0;
    for (std::size_t lag = minLag; lag + 1 < lags; ++lag)
    {
        normaliseUpTo(lag + 1);
        if (normalised[lag] < 0.2)
        {
            while (lag + 1 < lags && normalised[lag + 1] < normalised[lag])
            {
                ++lag;
                normaliseUpTo(std::min(lag + 1, lags - 1));
            }
            best = lag;
            break;
        }
    }
    if (best == 0)
    {
        normaliseUpTo(lags - 1);
        best = static_cast<std::size_t>(
            std::min_element(normalised.begin() + static_cast<std::ptrdiff_t>(minLag), normalised.end() - 1) -
            normalised.begin());
    }
    const double a = normalised[best - 1], b = normalised[best], c = normalised[best + 1];
    const double shift = (a - 2.0 * b + c) != 0.0 ? 0.5 * (a - c) / (a - 2.0 * b + c) : 0.0;
    return kRate / (static_cast<double>(best) + shift);
}

} // namespace Velkaro::ZamTests
