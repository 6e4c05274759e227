#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "basictools/AlignedAllocator.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "sndfile/SndFile.h"

namespace Velkaro::JuceVelkaroLib
{

// Draws the waveform of the sample file a data parameter names. A change of
// the parameter reads the file a moment later on the message thread (once
// for any number of changes before then), announces its length and fades
// the new waveform in. A horizontal zoom ("NewZoom": length, start, both
// normalised) shows part of it: with more frames than pixel columns each
// column shows the minimum and maximum of its frames over both channels,
// otherwise the frames of the first channel are drawn one by one. The
// outline is built on the message thread; the OpenGL pass only draws it,
// and what it would announce is posted to the message thread.
class SampleWaveformViewer : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::IViewControlled,
                             public juce::MultiTimer
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/samples/SampleWaveformViewer";
    // The longest part of a file read for drawing: a longer one shows its
    // first ten minutes, so one choice cannot exhaust the editor's memory.
    static constexpr std::uint64_t kMaxReadMs = 600000;

    enum TimerId : int
    {
        kLoadTimer = 0,
        kFadeTimer = 1,
    };

    SampleWaveformViewer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         std::uint32_t paramId);
    ~SampleWaveformViewer() override;

    // The factory of the element "samplewaveformviewer": "param",
    // "curve-color" and "glow-color".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    void DrawOpenGL() override;
    void UpdateChildBounds() override;
    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback(int timerId) override;

    // Opens path for reading into file; false when the library refuses it.
    bool OpenFile(const std::string& path, SndFile& file);
    // Reads the open file (up to kMaxReadMs) into first and, for a stereo
    // file, second; the frames read (0 when nothing could be read, and then
    // the file's read error says why). Throws what the read throws.
    double ReadSamples(const std::string& path, SndFile& file, simd::AlignedFloatVector& first,
                       simd::AlignedFloatVector& second);
    // Reads path; false (and the viewer emptied) when it cannot be drawn.
    bool LoadFile(const std::string& path);
    void SetZoom(double length, double start);
    // Rebuilds the column lists or the points from the samples and the zoom.
    void ComputeOutline();

    double GetFrameCount() const noexcept { return mFrameCount; }
    double GetSampleRate() const noexcept { return mSampleRate; }
    bool IsPointMode() const noexcept { return mPointMode; }
    float GetFadeFactor() const noexcept { return mFadeFactor.load(); }
    const std::vector<float>& GetTopColumns() const noexcept { return mTopColumns; }
    const std::vector<float>& GetBottomColumns() const noexcept { return mBottomColumns; }
    const std::vector<juce::Point<float>>& GetPoints() const noexcept { return mPoints; }
    const std::string& GetLoadedPath() const noexcept { return mLoadedPath; }
    juce::Colour GetCurveColour() const noexcept { return mCurveColour; }
    juce::Colour GetGlowColour() const noexcept { return mGlowColour; }

private:
    void Clear();
    void AnnounceLength();
    void AnnounceZoom();

    SndFile mSndFile;
    std::string mRequestedPath;
    std::string mLoadedPath;
    simd::AlignedFloatVector mSamples;
    simd::AlignedFloatVector mSecond;
    double mFrameCount = 0.0;
    double mSampleRate = 0.0;
    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    float mFadeProgress = 1.0f;
    std::atomic<float> mFadeFactor{1.0f};
    std::atomic<bool> mZoomAnnouncePending{true};
    bool mPointMode = false;
    std::vector<float> mTopColumns;
    std::vector<float> mBottomColumns;
    std::vector<juce::Point<float>> mPoints;
    juce::Colour mCurveColour{0x00000000u};
    juce::Colour mGlowColour{0x00000000u};

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mZoomChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mLengthChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mSampleLength;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mSampleLengthAndRate;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mEmptySample;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mClickOnEmptyWaveform;
};

} // namespace Velkaro::JuceVelkaroLib
