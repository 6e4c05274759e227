#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace SampleFileTest
{

// Writes a 32-bit float WAV through the toolkit's writer: channel c of frame
// i holds value(c, i).
inline void WriteWav(const std::filesystem::path& path, int channels, int frames, double rate,
                     const std::function<float(int, int)>& value)
{
    juce::File file(path.string());
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), rate, static_cast<unsigned>(channels), 32, {}, 0));
    ASSERT_NE(writer, nullptr);
    (void)stream.release();
    juce::AudioBuffer<float> buffer(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(c, i, value(c, i));
    writer->writeFromAudioSampleBuffer(buffer, 0, frames);
}

// The frame count the sample-file library's own tool reports; -1 without it.
inline long long SndfileInfoFrames(const std::filesystem::path& path)
{
    const std::string command = "sndfile-info '" + path.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char line[512];
    long long frames = -1;
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        if (std::sscanf(line, "Frames : %lld", &frames) == 1)
            break;
    ::pclose(pipe);
    return frames;
}

} // namespace SampleFileTest
