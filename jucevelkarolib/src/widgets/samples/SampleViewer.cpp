/*
 * Draws a sample from a shared memory as a filled waveform and tells connected widgets about its
 * length and zoom. A sample change, a new zoom, a resize or a switch of slot all end in
 * ComputeOutlines, which turns the visible frames into one closed polygon per channel. DrawOpenGL
 * only fills those polygons, while Paint and mouseDown take an empty first polygon to mean there
 * is nothing to show. Zoom is held as start and end fractions of the sample, but travels through
 * signals and slots as length, then start.
 */
#include "jucevelkarolib/src/widgets/samples/SampleViewer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include <juce_opengl/juce_opengl.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// The cubic through the four samples around position u (0 outside).
float SampleViewerInterpolate(const simd::AlignedFloatVector& samples, double u)
{
    // Floor rather than a plain cast keeps t in 0..1 for negative positions too: u = -0.25 gives k
    // = -1 and t = 0.75.
    const auto k = static_cast<long long>(std::floor(u));
    const auto t = static_cast<float>(u - static_cast<double>(k));
    const auto at = [&](long long index)
    {
        return index >= 0 && static_cast<std::size_t>(index) < samples.size()
                   ? samples[static_cast<std::size_t>(index)]
                   : 0.0f;
    };
    const float ym1 = at(k - 1);
    const float y0 = at(k);
    const float y1 = at(k + 1);
    const float y2 = at(k + 2);
    const float d = y1 - y0;
    const float g = y2 - ym1;
    // The polynomial is of fifth degree in t. It passes through y0 at t = 0 and y1 at t = 1, and
    // its slope and curvature there are the central differences of the neighbouring samples, so
    // adjoining segments join without a kink. With samples 0, 0, 1, 1 and t = 0.5 it gives 0.5.
    return (((((3.0f * d - g) * t + (2.5f * g - 7.5f * d)) * t + (4.5f * d - 1.5f * g)) * t +
             ((y1 + ym1) / 2.0f - y0)) *
                t +
            (y1 - ym1) / 2.0f) *
               t +
           y0;
}

} // namespace

SampleViewer::SampleViewer(const std::string& name, MultiSampleMemory* memory, std::uint64_t slot)
    : SmartComponent(name)
{
    using namespace DeclarativeUI;
    mMemory = memory;
    mSlot = slot;
    // The listener is registered under the slot stored in mSlot, and the same value is needed to
    // remove it, so mSlot may only change between a RemoveListener and an AddListener, as
    // ListenSlot does.
    if (mMemory != nullptr)
        mMemory->AddListener(this, slot);
    RegisterSignal("ZoomChanged", e_void_double_double, &mZoomChanged);
    RegisterSignal("LengthChanged", e_void_double, &mLengthChanged);
    RegisterSignal("SampleLength", e_void_int, &mSampleLength);
    RegisterSignal("SampleLengthAndSR", e_void_double_double, &mSampleLengthAndRate);
    RegisterSignal("ClickOnEmptyWaveform", e_void_void, &mClickOnEmptyWaveform);
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double length, double start) { SetZoom(length, start); });
    RegisterSlot<void(int)>("ListenSlot", e_void_int, [this](int value) { ListenSlot(value); });
    RegisterSlot<void(const std::string&)>("SetCurveColor", e_void_string,
                                           [this](const std::string& text) { SetCurveColour(text); });
    SetOpenGLRendered(true);
}

SampleViewer::~SampleViewer()
{
    ReleaseSlotConnections();
    if (mMemory != nullptr)
        mMemory->RemoveListener(this, mSlot);
}

std::unique_ptr<SmartComponent> SampleViewer::Create(const Node* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for sampleviewer " + name, {kSource});
    const std::uint64_t index = UIBuilderUtils::GetRequiredAttributeUInt(
        "memory-index", node, nullptr, shared.mNumericConstants, 0x7fffffff, name);
    // The first builder object with the wanted memory index is used. Without a match the pointer
    // stays null and the viewer is still built, but it has no sample to draw.
    MultiSampleMemory* memory = nullptr;
    for (const auto& object : shared.mBuilderObjects)
        if (auto* candidate = dynamic_cast<MultiSampleMemory*>(object.get()))
            if (static_cast<std::uint64_t>(candidate->GetMemoryIndex()) == index)
            {
                memory = candidate;
                break;
            }
    const std::string listen =
        UIBuilderUtils::GetRequiredAttributeString("listen-slot", node, nullptr, shared.mTextConstants, name);
    std::uint64_t slot = MultiSampleMemory::kAllSlots;
    if (listen != "all")
        slot = static_cast<std::uint64_t>(
            static_cast<long long>(UIBuilderUtils::EvaluateExpression(listen, shared.mNumericConstants)));
    auto viewer = std::make_unique<SampleViewer>(name, memory, slot);
    const UIBuilderUtils::ElementReader element(node, shared);
    if (const auto* curve = element.Find("curve-color"))
        viewer->mCurveColour = VColour::GetColourFromAttribute(curve, shared);
    return viewer;
}

// Null stands for every case with nothing to draw: no memory, a slot index beyond the slot count,
// or a slot whose sample has no channels. The slot check must precede GetSample.
const MemorySampleData* SampleViewer::Sample() const
{
    if (mMemory == nullptr || mSlot >= mMemory->GetSlotCount())
        return nullptr;
    const MemorySampleData& sample = mMemory->GetSample(mSlot);
    return sample.mChannels != 0 ? &sample : nullptr;
}

void SampleViewer::OnSampleChanged(std::uint64_t)
{
    // Asks the next OpenGL pass to have the zoom announced once more, after the immediate signal
    // below.
    mZoomAnnouncePending = true;
    mZoomStart = 0.0;
    mZoomEnd = 1.0;
    mZoomChanged(1.0, 0.0);
    if (const MemorySampleData* sample = Sample())
    {
        // Length in seconds is frames over rate: 88200 frames at 44100 give 2. It is sent only
        // when a sample exists; the two other signals also report an empty slot, with a rate of 1
        // in place of 0.
        const auto frames = static_cast<std::int32_t>(sample->mFrames);
        mLengthChanged(static_cast<float>(frames) / sample->mSampleRate);
        mSampleLength(frames);
        mSampleLengthAndRate(frames, sample->mSampleRate);
    }
    else
    {
        mSampleLength(0);
        mSampleLengthAndRate(0.0, 1.0);
    }
    ComputeOutlines();
}

void SampleViewer::OnMemoryDeleted() {}

void SampleViewer::ListenSlot(int slot)
{
    if (mMemory == nullptr)
        return;
    mMemory->RemoveListener(this, mSlot);
    // Any negative number selects all slots. The call to OnSampleChanged afterwards resets the
    // zoom and refreshes the picture, since switching slots changes what is shown.
    mSlot = slot < 0 ? MultiSampleMemory::kAllSlots : static_cast<std::uint64_t>(slot);
    mMemory->AddListener(this, mSlot);
    OnSampleChanged(mSlot);
}

void SampleViewer::SetZoom(double length, double start)
{
    // Emits no ZoomChanged, so a widget that drives this slot gets no echo. The values are stored
    // unclamped; ComputeOutlines copes with ranges outside the sample.
    mZoomStart = start;
    mZoomEnd = start + length;
    ComputeOutlines();
}

void SampleViewer::SetCurveColour(const std::string& text)
{
    // At most eight hex digits fit the 32-bit ARGB value, so stoul can neither throw nor overflow
    // here. "ff102030" is an opaque colour; an empty text, a longer one or one with a prefix such
    // as "#" gives fully transparent white.
    const bool hex =
        !text.empty() && text.size() <= 8 &&
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    mCurveColour = juce::Colour(hex ? static_cast<juce::uint32>(std::stoul(text, nullptr, 16)) : 0x00FFFFFFu);
    repaint();
}

void SampleViewer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    ComputeOutlines();
}

void SampleViewer::GetMargins(int& left, float& top, int, int height)
{
    left = 0;
    top = 0.05f * static_cast<float>(height);
}

void SampleViewer::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    int left = 0;
    // Both margins are taken off twice, once per side: a height of 200 gives a top margin of 10
    // and a drawing height of 180. The outlines depend on these fields, so they are rebuilt last.
    GetMargins(left, mTopMargin, getWidth(), getHeight());
    mLeftMargin = static_cast<float>(left);
    mDrawHeight = static_cast<float>(getHeight()) - 2.0f * mTopMargin;
    mDrawWidth = static_cast<float>(getWidth()) - 2.0f * mLeftMargin;
    ComputeOutlines();
}

void SampleViewer::ComputeOutlines()
{
    for (auto& outline : mOutlines)
        outline.clear();
    const MemorySampleData* sample = Sample();
    const auto frames = sample != nullptr ? static_cast<double>(sample->mFrames) : 0.0;
    const double visible = (mZoomEnd - mZoomStart) * frames;
    const auto columns = static_cast<std::size_t>(std::max(0.0f, mDrawWidth));
    if (sample == nullptr || visible <= 0.0 || columns == 0)
    {
        repaint();
        return;
    }
    const float middle = static_cast<float>(getHeight()) / 2.0f;
    const float amplitude = mDrawHeight / 2.0f;
    // Frames per pixel column. For 1000 frames zoomed to 0..0.5 on a width of 100, 500 frames are
    // visible and step is 5.
    const double step = visible / static_cast<double>(mDrawWidth);
    const float thickness = 4.0f * GetScale();
    // Two-channel samples give two outlines laid over each other around the same middle; any other
    // channel count draws the left data alone.
    for (std::size_t channel = 0; channel < (sample->mChannels == 2 ? 2u : 1u); ++channel)
    {
        const simd::AlignedFloatVector& samples = channel == 0 ? sample->mLeft : sample->mRight;
        // The first half holds the upper edge from left to right, the second half the lower edge
        // from right to left, so the points run round one closed shape.
        std::vector<juce::Point<float>> outline(2 * columns);
        double u = mZoomStart * frames;
        auto v = static_cast<std::size_t>(std::max(0.0, u));
        float lastLow = 0.0f;
        float lastHigh = 0.0f;
        for (std::size_t i = 0; i < columns; ++i)
        {
            // Each column covers frames v up to but excluding e, and the next starts at e, so no
            // frame is skipped or counted twice despite a fractional step. With step 2.5 from 0,
            // the columns cover 0-1, 2-4, 5-6. Clamping to 0 and frames leaves columns outside the
            // sample empty.
            const auto e = static_cast<std::size_t>(std::min(frames, std::floor(std::max(0.0, u + step))));
            float low = lastLow;
            float high = lastHigh;
            if (step >= 1.0)
            {
                // An empty column shows what the one before it showed.
                if (v < e && v < samples.size())
                {
                    low = std::numeric_limits<float>::max();
                    high = -std::numeric_limits<float>::max();
                    for (std::size_t k = v; k < e && k < samples.size(); ++k)
                    {
                        low = std::min(low, samples[k]);
                        high = std::max(high, samples[k]);
                    }
                }
            }
            else
                low = high = SampleViewerInterpolate(samples, u);
            lastLow = low;
            lastHigh = high;
            const float top = high * amplitude + middle;
            // Larger sample values have larger y here. The lower edge stays at least thickness
            // below the upper one, so silence remains visible: with middle 50 and scale 1 it spans
            // 46 to 50.
            const float bottom = std::min(top - thickness, low * amplitude + middle);
            const float x = mLeftMargin + static_cast<float>(i);
            outline[i] = {x, top};
            outline[2 * columns - 1 - i] = {x, bottom};
            u += step;
            v = e;
        }
        mOutlines[channel] = std::move(outline);
    }
    repaint();
}

void SampleViewer::Paint(juce::Graphics& g)
{
    // A placeholder picture shows while there is no sample.
    if (mOutlines[0].empty())
        SmartComponent::Paint(g);
}

void SampleViewer::mouseDown(const juce::MouseEvent&)
{
    if (mOutlines[0].empty())
        mClickOnEmptyWaveform();
}

void SampleViewer::RenderUnderWaveform() {}

void SampleViewer::RenderOverWaveform() {}

void SampleViewer::AnnounceZoom()
{
    // Runs later than the request, so it sends the zoom in force by then, and nothing when the
    // range is empty.
    if (mZoomStart != mZoomEnd)
        mZoomChanged(mZoomEnd - mZoomStart, mZoomStart);
}

void SampleViewer::DrawOpenGL()
{
    using namespace juce::gl;
    namespace GL = OpenGLGraphicalUtility;
    if (GetRenderContext() == nullptr)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    OpenGLGraphicalUtility::LoadPixelProjection(w, h);
    RenderUnderWaveform();
    for (const auto& outline : mOutlines)
        if (!outline.empty())
            GL::FillPath(GL::ToVertexList(outline), {0.0f, 0.0f, w, h}, mCurveColour);
    RenderOverWaveform();
    // The pass never emits: the announcement runs on the message thread.
    if (mZoomAnnouncePending.exchange(false))
    {
        // The viewer may be deleted before the posted call runs; the SafePointer then reads as
        // null and the call does nothing.
        const juce::Component::SafePointer<SampleViewer> self(this);
        juce::MessageManager::callAsync(
            [self]
            {
                if (self != nullptr)
                    self->AnnounceZoom();
            });
    }
}

} // namespace Velkaro::JuceVelkaroLib
