#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ipp/AlignedFloatBuffer.h"
#include "platform/ipp/RealFftPlan.h"
#include "wrapperlib/interfaces/IFeedbackStream.h"

namespace Velkaro::JuceVelkaroLib
{

// The short-time spectrum of one or more feedback streams, reduced to one
// level (dB) per pixel column: frames of N samples advancing by hop are
// Hann-windowed, transformed, reduced to the columns' frequency bands,
// tilted, normalised so a full-scale sine on a bin reads 0 dB, smoothed over
// time and turned into decibels. Also lays out the frequency axis (column
// frequencies, grid lines and labels). Sized by PrepareAnalysis; ProcessStreams
// allocates nothing. Message thread only.
class SpectrumAnalysis
{
public:
    static constexpr float kNothingDb = -300.0f;

    struct Settings
    {
        std::uint64_t windowSize = 16384;
        bool windowFollowsSampleRate = false;
        float overlapFactor = -1.0f;
        float hopMs = -1.0f;
        float timeAverageMs = 70.0f;
        float minFrequency = 1.0f;
        float maxFrequency = 22050.0f;
        bool logAxis = true;
        float tiltDbPerOctave = 0.0f;
        float tiltCentreFrequency = 1000.0f;
    };

    struct GridLine
    {
        float position = 0.0f;
        bool shortened = false;
    };

    struct Label
    {
        float position = 0.0f;
        std::string text;
    };

    SpectrumAnalysis(const Settings& settings, std::size_t streamCount);

    // The base-2 logarithm of a positive float from its exponent and a cubic
    // of its mantissa (error below 0.006).
    static float FastLog2(float x) noexcept;

    void SetStream(std::size_t index, WrapperLib::IFeedbackStream* stream);
    WrapperLib::IFeedbackStream* GetStream(std::size_t index) const { return mStreams.at(index).source; }
    void SetEnabled(std::size_t index, bool enabled);
    bool IsEnabled(std::size_t index) const { return mStreams.at(index).enabled; }
    // The stream's levels start again from silence.
    void ClearSmoothed(std::size_t index);

    // Sizes everything for a rate and a width in columns; a rate that is not
    // positive does nothing. The frame each stream is collecting goes on, up
    // to the new size, and its levels stay while the columns do.
    void PrepareAnalysis(float sampleRate, int columns);
    // Pulls every bound stream; true when some frame was completed.
    bool ProcessStreams();

    float GetSampleRate() const noexcept { return mSampleRate; }
    std::size_t GetFftSize() const noexcept { return mFftSize; }
    std::size_t GetHop() const noexcept { return mHop; }
    std::size_t GetOverlapSize() const;
    float GetSmoothing() const noexcept { return mSmoothing; }
    float GetBinWidth() const noexcept { return mBinWidth; }
    int GetColumns() const noexcept { return mColumns; }
    const std::vector<float>& GetCentres() const noexcept { return mCentres; }
    const std::vector<float>& GetEdges() const noexcept { return mEdges; }
    const std::vector<float>& GetTiltGains() const noexcept { return mTiltGains; }
    const std::vector<GridLine>& GetGridLines() const noexcept { return mGrid; }
    const std::vector<Label>& GetLabels() const noexcept { return mLabels; }
    const std::vector<float>& GetLevels(std::size_t index) const { return mStreams.at(index).levels; }
    bool HasData(std::size_t index) const { return mStreams.at(index).hasData; }

private:
    struct Stream
    {
        WrapperLib::IFeedbackStream* source = nullptr;
        std::vector<float> frame;
        std::size_t fill = 0;
        std::vector<float> smoothed;
        std::vector<float> levels;
        bool hasData = false;
        bool enabled = true;
    };

    void LayOutColumns(float fmin, float fmax, float nyquistEff);
    void LayOutGrid(float fmin, float fmax);
    void AnalyseFrame(Stream& stream);
    float ColumnValue(int column) const;

    Settings mSettings;
    std::vector<Stream> mStreams;
    float mSampleRate = 0.0f;
    std::size_t mFftSize = 0;
    std::size_t mHop = 0;
    int mColumns = 0;
    std::vector<float> mWindow;
    float mWindowGain = 1.0f;
    float mSmoothing = 0.0f;
    Platform::RealFftPlan mFft;
    Platform::AlignedFloatBuffer mFftInput;
    // N + 4 floats: the N + 2 of the spectrum and a tail that stays 0.
    Platform::AlignedFloatBuffer mFftOutput;
    std::vector<float> mOverlap;
    std::vector<float> mCentres;
    std::vector<float> mEdges;
    std::vector<float> mTiltGains;
    std::vector<float> mColumnValues;
    std::vector<float> mMagnitudes;
    float mBinWidth = 0.0f;
    std::size_t mBinCount = 0;
    std::vector<GridLine> mGrid;
    std::vector<Label> mLabels;
};

} // namespace Velkaro::JuceVelkaroLib
