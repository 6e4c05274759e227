#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/widgets/samples/MultiSampleMemory.h"

namespace Velkaro::JuceVelkaroLib
{

// Draws the audio a multi-sample memory holds for one of its slots as a
// filled outline per channel (a stereo sample shows the union of two) over
// the visible part of a horizontal zoom. It reads no file and binds no
// parameter: the memory tells it of every change of its slot, and the slot
// can be switched ("ListenSlot"). A column spanning less than one frame
// follows the interpolated curve; the outline is never thinner than four
// pixels at scale 1. The outlines are built on the message thread; the
// OpenGL pass only fills them, and what it would announce is posted.
class SampleViewer : public DeclarativeUI::SmartComponent, public MultiSampleMemory::Listener
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/samples/SampleViewer";

    // memory may be null: the viewer then stays empty.
    SampleViewer(const std::string& name, MultiSampleMemory* memory, std::uint64_t slot);
    ~SampleViewer() override;

    // The factory of the element "sampleviewer": "memory-index" (required,
    // at most 2147483647) names the memory the builder made, "listen-slot"
    // (required: "all" or an expression) its slot, "curve-color" the fill.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    void DrawOpenGL() override;
    void UpdateChildBounds() override;

    void OnSampleChanged(std::uint64_t slot) override;
    void OnMemoryDeleted() override;

    void ListenSlot(int slot);
    void SetZoom(double length, double start);
    // "ff00ff00" is opaque green; text that is no hexadecimal number gives
    // transparent white.
    void SetCurveColour(const std::string& text);
    // Rebuilds the outlines from the memory's audio and the zoom.
    void ComputeOutlines();

    const std::vector<juce::Point<float>>& GetOutline(std::size_t channel) const
    {
        return mOutlines.at(channel);
    }
    juce::Colour GetCurveColour() const noexcept { return mCurveColour; }

protected:
    virtual void RenderUnderWaveform();
    virtual void RenderOverWaveform();
    virtual void GetMargins(int& left, float& top, int width, int height);

private:
    const MemorySampleData* Sample() const;
    void AnnounceZoom();

    juce::Colour mCurveColour{0xFFFFFFFFu};
    double mZoomStart = 0.0;
    double mZoomEnd = 1.0;
    std::atomic<bool> mZoomAnnouncePending{true};
    float mLeftMargin = 0.0f;
    float mTopMargin = 0.0f;
    float mDrawWidth = 0.0f;
    float mDrawHeight = 0.0f;
    std::array<std::vector<juce::Point<float>>, 2> mOutlines;

    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mZoomChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double> mLengthChanged;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mSampleLength;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double> mSampleLengthAndRate;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mClickOnEmptyWaveform;
};

} // namespace Velkaro::JuceVelkaroLib
