/*
 * Renders a plug-in offline: a single call to Render sets up a temporary WAV file, runs the block
 * loop and returns the sample count with peak and RMS for each output channel. Two cursors, one
 * over the sorted notes and one over the sorted parameter changes, move forward only, so each
 * block picks up where the last one stopped. The plug-in is released and the writer closed before
 * the temporary file replaces the target.
 */
#include "tools/testhost/src/OfflineRenderer.h"

#include "tools/testhost/src/HostError.h"
#include "tools/testhost/src/OutputFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace Velkaro::TestHost
{
COfflineRenderer::COfflineRenderer(juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
    : mInstance(instance), mSampleRate(sampleRate), mBlockSize(blockSize)
{
}

SRenderResult COfflineRenderer::Render(const CNoteSequence& notes, double durationSeconds,
                                       const std::string& wavPath, EWavFormat format,
                                       std::vector<SScheduledChange> changes)
{
    std::stable_sort(changes.begin(), changes.end(),
                     [](const SScheduledChange& a, const SScheduledChange& b)
                     { return a.mSeconds < b.mSeconds; });
    size_t nextChange = 0;
    const int outputs = mInstance.getTotalNumOutputChannels();
    if (outputs <= 0)
        throw CHostError("the plug-in has no output channels to render");
    // processBlock works in place, so the buffer must hold the larger of the two counts: 2 inputs
    // and 6 outputs need 6 channels.
    const int channels = std::max(mInstance.getTotalNumInputChannels(), outputs);

    const juce::File target = ResolveOutputFile(wavPath);
    juce::TemporaryFile temporary(target);
    auto stream = std::make_unique<juce::FileOutputStream>(temporary.getFile());
    if (!stream->openedOk())
        throw CHostError("cannot write " + wavPath + ": " +
                         stream->getStatus().getErrorMessage().toStdString());

    juce::WavAudioFormat wav;
    const int bits = format == EWavFormat::Float32 ? 32 : 24;
    // createWriterFor takes over the stream only when it succeeds, so the unique_ptr keeps it
    // until the null check has passed.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), mSampleRate, static_cast<unsigned int>(outputs), bits, {}, 0));
    if (writer == nullptr)
        throw CHostError("cannot create a WAV writer for " + wavPath);
    stream.release(); // the writer owns the stream now

    const auto totalSamples = static_cast<int64_t>(std::llround(durationSeconds * mSampleRate));
    juce::AudioBuffer<float> buffer(channels, mBlockSize);
    juce::MidiBuffer midi;
    std::vector<double> sumOfSquares(static_cast<size_t>(outputs), 0.0);
    SRenderResult result;
    result.mChannels.resize(static_cast<size_t>(outputs));

    const auto& events = notes.GetEvents();
    int nextEvent = 0;

    mInstance.setNonRealtime(true);
    mInstance.prepareToPlay(mSampleRate, mBlockSize);

    bool writeFailed = false;
    for (int64_t blockStart = 0; blockStart < totalSamples; blockStart += mBlockSize)
    {
        const int length = static_cast<int>(std::min<int64_t>(mBlockSize, totalSamples - blockStart));
        midi.clear();
        while (nextEvent < events.getNumEvents())
        {
            const auto& message = events.getEventPointer(nextEvent)->message;
            const auto at = static_cast<int64_t>(std::llround(message.getTimeStamp() * mSampleRate));
            // Times are rounded to samples: at 48000 Hz, 0.01 s is sample 480 and lands at offset
            // 480 of a 512-sample first block. The last block's length is cut to fit, so events at
            // or past totalSamples are not sent.
            if (at >= blockStart + length)
                break;
            midi.addEvent(message, static_cast<int>(std::max<int64_t>(at - blockStart, 0)));
            ++nextEvent;
        }

        // The hosted plug-in gets a changed value with the next block.
        while (nextChange < changes.size() &&
               std::llround(changes[nextChange].mSeconds * mSampleRate) < blockStart + length)
        {
            // A change applies to its whole block: with 512-sample blocks, one due at sample 700
            // is set before the block starting at 512.
            const SScheduledChange& change = changes[nextChange++];
            change.mParameter->beginChangeGesture();
            change.mParameter->setValueNotifyingHost(change.mValue);
            change.mParameter->endChangeGesture();
        }

        buffer.setSize(channels, length, false, false, true);
        // Gives the plug-in silent input and wipes the previous block's output, which shares this
        // memory.
        buffer.clear();
        mInstance.processBlock(buffer, midi);

        for (int c = 0; c < outputs; ++c)
        {
            const float* samples = buffer.getReadPointer(c);
            auto& level = result.mChannels[static_cast<size_t>(c)];
            for (int i = 0; i < length; ++i)
            {
                const double s = samples[i];
                level.mPeak = std::max(level.mPeak, std::abs(s));
                sumOfSquares[static_cast<size_t>(c)] += s * s;
            }
        }
        if (!writer->writeFromAudioSampleBuffer(buffer, 0, length))
        {
            writeFailed = true;
            // Leaves the loop rather than throwing, so releaseResources and setNonRealtime(false)
            // still run first.
            break;
        }
        result.mSamples += length;
    }

    mInstance.releaseResources();
    mInstance.setNonRealtime(false);

    writer.reset(); // completes the header
    if (writeFailed)
        throw CHostError("cannot write " + wavPath + ": writing samples failed");
    // The writer had to be gone by now, since destroying it finishes and closes the file being
    // moved.
    if (!temporary.overwriteTargetFileWithTemporary())
        throw CHostError("cannot replace " + wavPath);

    for (int c = 0; c < outputs; ++c)
    {
        auto& level = result.mChannels[static_cast<size_t>(c)];
        // Samples 0.5 and -0.5 have squares that sum to 0.5; 0.5 / 2 is 0.25 and its root 0.5. A
        // render of zero samples gives 0 instead of dividing by zero.
        level.mRms =
            result.mSamples > 0
                ? std::sqrt(sumOfSquares[static_cast<size_t>(c)] / static_cast<double>(result.mSamples))
                : 0.0;
    }
    return result;
}
} // namespace Velkaro::TestHost
