/*
 * Turns a file path held in a bound parameter into a drawn waveform. A parameter change only
 * stores the path and arms a one-shot timer; the timer callback loads the samples, builds the
 * outline, and starts a second timer that fades the curve in. The outline depends on the samples,
 * the zoom window and the component's width, so a change to one of them has to be followed by
 * ComputeOutline before the next draw. DrawOpenGL scales the stored outline to the current height
 * and fade, and hands the zoom announcement back through a pending flag.
 */
#include "jucevelkarolib/src/widgets/samples/SampleWaveformViewer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <juce_opengl/juce_opengl.h>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Keeps a sample that overshoots full scale inside the band the draw pass reserves: 1.7 becomes
// 1.0 and -1.2 becomes -1.0.
float WaveformClamp(float value)
{
    return std::clamp(value, -1.0f, 1.0f);
}

} // namespace

SampleWaveformViewer::SampleWaveformViewer(const std::string& name,
                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                           std::uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
    using namespace DeclarativeUI;
    RegisterSignal("ZoomChanged", e_void_double_double, &mZoomChanged);
    RegisterSignal("LengthChanged", e_void_double, &mLengthChanged);
    RegisterSignal("SampleLength", e_void_int, &mSampleLength);
    RegisterSignal("SampleLengthAndSR", e_void_double_double, &mSampleLengthAndRate);
    RegisterSignal("EmptySample", e_void_int, &mEmptySample);
    RegisterSignal("ClickOnEmptyWaveform", e_void_void, &mClickOnEmptyWaveform);
    // The slot takes length before start, the same order in which ZoomChanged sends them; swapping
    // them would still compile, as both are doubles.
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double length, double start) { SetZoom(length, start); });
    SetOpenGLRendered(true);
}

SampleWaveformViewer::~SampleWaveformViewer()
{
    // Timers and slot connections call into this object, so they end before its members are
    // destroyed.
    stopTimer(kLoadTimer);
    stopTimer(kFadeTimer);
    ReleaseSlotConnections();
    mSndFile.Close();
}

std::unique_ptr<SmartComponent> SampleWaveformViewer::Create(const Node* node, const std::string& name,
                                                             DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for samplewaveformviewer " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    // The first listed parameter wins, then the current parameter unless it is -1; with neither,
    // the viewer is built with kNoParamId.
    std::uint32_t id = kNoParamId;
    if (!parameters.paramIds.empty())
        id = parameters.paramIds.front();
    else if (parameters.currentParamId != -1)
        id = static_cast<std::uint32_t>(parameters.currentParamId);
    auto viewer = std::make_unique<SampleWaveformViewer>(name, shared.mGenerator, id);
    const UIBuilderUtils::ElementReader element(node, shared);
    // Without the attribute a colour keeps its default, whose alpha is zero, so a curve without
    // "curve-color" is not visible.
    if (const auto* curve = element.Find("curve-color"))
        viewer->mCurveColour = VColour::GetColourFromAttribute(curve, shared);
    if (const auto* glow = element.Find("glow-color"))
        viewer->mGlowColour = VColour::GetColourFromAttribute(glow, shared);
    return viewer;
}

// Only records the path; reading waits for the load timer. EmptySample is therefore emitted before
// the file is tried, and tells whether a path is set, not whether it could be read.
void SampleWaveformViewer::OnParameterChanged(std::uint32_t)
{
    if (GetBindingCount() == 0 || GetBinding(0).controller == nullptr)
        return;
    const std::vector<std::uint8_t> data = GetBinding(0).controller->GetData();
    // The parameter's bytes may be padded: the path ends at the first zero byte, so "a.wav"
    // followed by three zeros gives "a.wav". Without the cut the padding would become part of the
    // file name.
    std::string path(data.begin(), data.end());
    if (const std::size_t nul = path.find('\0'); nul != std::string::npos)
        path.resize(nul);
    mRequestedPath = path;
    mEmptySample(path.empty() ? 1 : 0);
    // A running timer is left alone, so several changes before it fires lead to one load, that of
    // the last path.
    if (!isTimerRunning(kLoadTimer))
        startTimer(kLoadTimer, 1);
}

void SampleWaveformViewer::timerCallback(int timerId)
{
    if (timerId == kLoadTimer)
    {
        // A timer repeats until it is stopped; stopping it here makes the load run once per
        // request.
        stopTimer(kLoadTimer);
        if (mRequestedPath == mLoadedPath)
            return;
        // Recorded before the load and kept if that fails, so a path that could not be read is not
        // tried again until a different one has been requested.
        mLoadedPath = mRequestedPath;
        if (!LoadFile(mRequestedPath))
        {
            // A failed load has emptied the samples, and this drops the old outline too; otherwise
            // the previous waveform would stay on screen.
            ComputeOutline();
            repaint();
            return;
        }
        mZoomAnnouncePending = true;
        // Starting one step below zero makes the first tick compute a factor of 0. If a fade is
        // already running, this restarts it on the same timer.
        mFadeProgress = -0.1f;
        if (!isTimerRunning(kFadeTimer))
            startTimer(kFadeTimer, 33);
        repaint();
        return;
    }
    if (timerId == kFadeTimer)
    {
        // The curve rises fast and then settles. With p = -0.1, c is 1 and the factor 0; with p =
        // 0.4, c is 0.5 and the factor (1/6 - 0.25) * 0.5 + 1, about 0.96. The tick that brings
        // the progress to 1 sets exactly 1 and ends the timer, after about eleven ticks of 33 ms.
        const float p = mFadeProgress;
        mFadeProgress = p + 0.1f;
        const float c = 0.9f - p;
        const float pi = juce::MathConstants<float>::pi;
        mFadeFactor = (std::sin(pi * c) / 6.0f - c * c) * c + 1.0f;
        if (p + 0.1f >= 1.0f)
        {
            mFadeFactor = 1.0f;
            stopTimer(kFadeTimer);
        }
        repaint();
    }
}

// Leaves the outline and the sample rate as they are; the caller has to run ComputeOutline to make
// the viewer blank.
void SampleWaveformViewer::Clear()
{
    mSamples.clear();
    mSecond.clear();
    mFrameCount = 0.0;
}

bool SampleWaveformViewer::OpenFile(const std::string& path, SndFile& file)
{
    return file.Open(path, SFM_READ, nullptr);
}

double SampleWaveformViewer::ReadSamples(const std::string&, SndFile& file, simd::AlignedFloatVector& first,
                                         simd::AlignedFloatVector& second)
{
    // A file that ends before the frames it announced still shows what it
    // held; the file's read error tells a read that gave nothing.
    file.ReadAll(first, second, kMaxReadMs);
    return static_cast<double>(first.size());
}

// On success the zoom goes back to the whole sample and the listeners are told; on failure the
// samples are cleared and no signal is sent. The outline is then still the old one, which
// timerCallback rebuilds.
bool SampleWaveformViewer::LoadFile(const std::string& path)
{
    if (path.empty())
    {
        Clear();
        mRequestedPath.clear();
        return false;
    }
    // Shared exit for a refused open, too many channels, a failed read and an exception, so each
    // of them logs, closes and clears alike.
    const auto fail = [&](const std::string& reason)
    {
        GetLogger().Log("internal", CLog::Error, "Failed to read file ", path, " with error: ", reason);
        // A refused file is not kept open until the next one.
        mSndFile.Close();
        Clear();
        return false;
    };
    try
    {
        if (!OpenFile(path, mSndFile))
            return fail(mSndFile.GetErrorText());
        if (mSndFile.GetChannels() > 2)
            return fail(std::to_string(mSndFile.GetChannels()) + " channels");
        simd::AlignedFloatVector left;
        simd::AlignedFloatVector right;
        // Zero frames count as a failure only together with a read error; a file that is simply
        // empty loads as a sample of length 0.
        if (ReadSamples(path, mSndFile, left, right) == 0.0 && !mSndFile.GetReadError().empty())
            return fail(mSndFile.GetReadError());
        // Taken while the file is still open, since the next line closes it.
        mSampleRate = mSndFile.GetSampleRate();
        mSndFile.Close();
        mSamples = std::move(left);
        mSecond = std::move(right);
        mFrameCount = static_cast<double>(mSamples.size());
    }
    catch (const std::exception& exception)
    {
        return fail(exception.what());
    }
    mZoomStart = 0.0;
    mZoomEnd = 1.0;
    mZoomAnnouncePending = true;
    // The outline is rebuilt before the signals go out, so a receiver that answers with NewZoom
    // works on the new samples and its zoom is the one that stays.
    ComputeOutline();
    mZoomChanged(1.0, 0.0);
    AnnounceLength();
    return true;
}

// Sends the length in seconds, in frames, and in frames with the rate: 66150 frames at 44100 Hz
// give 1.5 s. A rate of zero, as before the first load, gives 0 instead of a division by zero.
void SampleWaveformViewer::AnnounceLength()
{
    mLengthChanged(mSampleRate > 0.0 ? mFrameCount / mSampleRate : 0.0);
    mSampleLength(static_cast<int>(mFrameCount));
    mSampleLengthAndRate(mFrameCount, mSampleRate);
}

// Length 0.25 with start 0.5 shows the range 0.5 to 0.75. The values are taken unclamped, and
// ZoomChanged is not emitted, so a sender connected in both directions gets no echo.
void SampleWaveformViewer::SetZoom(double length, double start)
{
    mZoomStart = start;
    mZoomEnd = start + length;
    ComputeOutline();
    repaint();
}

void SampleWaveformViewer::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    AnnounceLength();
}

// Tests the requested path, not the samples: a click on a file that failed to load does not count
// as a click on an empty waveform.
void SampleWaveformViewer::mouseDown(const juce::MouseEvent&)
{
    if (mRequestedPath.empty())
        mClickOnEmptyWaveform();
}

void SampleWaveformViewer::UpdateChildBounds()
{
    // The outline holds one entry per pixel column or x positions in pixels, so a new width makes
    // it stale.
    ComputeOutline();
}

// Picks one of two forms by comparing the visible frames with the width, and leaves the lists of
// the other form empty. Values are stored negated, so a positive sample ends up at a smaller y.
// Nothing is built without width or samples.
void SampleWaveformViewer::ComputeOutline()
{
    const int width = getWidth();
    mTopColumns.clear();
    mBottomColumns.clear();
    mPoints.clear();
    if (width < 1 || mSamples.empty())
        return;
    const double frames = mFrameCount;
    const double visible = (mZoomEnd - mZoomStart) * frames;
    const double start = mZoomStart * frames;
    const double w = width;
    if (visible > w)
    {
        mPointMode = false;
        mTopColumns.reserve(static_cast<std::size_t>(width - 1));
        mBottomColumns.reserve(static_cast<std::size_t>(width - 1));
        for (int i = 0; i < width - 1; ++i)
        {
            // Each column starts one frame early, so neighbours share a frame and the outline has
            // no gaps. With 1000 frames on 100 pixels, column 0 covers frames 0 to 9 and column 1
            // frames 9 to 19.
            const double lo = std::max(start - 1.0 + i * visible / w, 0.0);
            const double hi = std::min(start + (i + 1) * visible / w, frames - 1.0);
            // A window reaching past the end of the sample runs out of frames here; the remaining
            // columns are left out.
            if (hi < lo)
                break;
            const auto a = static_cast<std::size_t>(std::floor(std::min(lo, frames - 1.0)));
            const auto b = static_cast<std::size_t>(std::floor(hi));
            float low = mSamples[a];
            float high = mSamples[a];
            // The indices are bounded by the first channel's length, so the second must be empty
            // or at least as long.
            if (!mSecond.empty())
            {
                low = std::min(low, mSecond[a]);
                high = std::max(high, mSecond[a]);
            }
            // A stereo column spans both channels.
            for (std::size_t k = a + 1; k < b; ++k)
            {
                low = std::min(low, mSamples[k]);
                high = std::max(high, mSamples[k]);
                if (!mSecond.empty())
                {
                    low = std::min(low, mSecond[k]);
                    high = std::max(high, mSecond[k]);
                }
            }
            mTopColumns.push_back(-WaveformClamp(high));
            mBottomColumns.push_back(-WaveformClamp(low));
        }
        return;
    }
    mPointMode = true;
    // One frame or less gives no segment to draw, so a flat line across the width stands in.
    if (visible <= 1.0)
    {
        mPoints = {{0.0f, 0.0f}, {static_cast<float>(w), 0.0f}};
        return;
    }
    mPoints.reserve(static_cast<std::size_t>(std::ceil(visible)) + 1);
    const auto first = static_cast<std::size_t>(std::floor(frames * mZoomStart));
    const double perFrame = w / visible;
    // Shifts the points left by the fraction of a frame in view. With 2.5 frames on 100 pixels a
    // frame is 40 pixels wide and the shift -0.5, so the points lie at -20, 20, 60 and 100.
    const double offset = std::floor(visible) - visible;
    for (std::size_t k = 0; first + k < mSamples.size(); ++k)
    {
        const auto x = static_cast<float>((static_cast<double>(k) + offset) * perFrame);
        mPoints.emplace_back(x, -WaveformClamp(mSamples[first + k]));
        if (x >= static_cast<float>(w))
            break;
    }
    // When the samples end before the right edge, the last point is moved beyond it. Four frames
    // on 100 pixels lie at 0, 25, 50 and 75, and the last becomes 101.
    if (!mPoints.empty() && mPoints.back().x < static_cast<float>(w))
        mPoints.back().x = static_cast<float>(w) + 1.0f;
}

// An empty window is not announced, so receivers get no zero length from here.
void SampleWaveformViewer::AnnounceZoom()
{
    if (mZoomStart != mZoomEnd)
        mZoomChanged(mZoomEnd - mZoomStart, mZoomStart);
}

void SampleWaveformViewer::DrawOpenGL()
{
    using namespace juce::gl;
    namespace GL = OpenGLGraphicalUtility;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float middle = h / 2.0f;
    // The lower bound keeps the projection's extent at one or more when the component is one pixel
    // wide or has no width yet.
    OpenGLGraphicalUtility::LoadPixelProjection(std::max(1.0, static_cast<double>(w) - 1.0), h, true);
    // Strokes are built in component pixels, which the projection scales to
    // the display's density.
    const float d = 2.0f;
    GL::VertexList strip;
    GL::StrokePolyline({{0.0f, middle}, {w, middle}}, strip, d / 2.0f);
    // Half the curve's opacity for the centre line: 255 gives 128, and 0 stays 0.
    const auto halfAlpha = static_cast<juce::uint8>(std::min(255, (mCurveColour.getAlpha() + 1) / 2));
    GL::SetColour(mCurveColour.withAlpha(halfAlpha));
    GL::DrawTriangleStrip(strip);

    // Read once, so the curve and its glow use the same fade even if the timer changes it during
    // the pass. At a height of 100 and full fade, a full-scale curve spans y 10 to 90.
    const float fade = mFadeFactor.load();
    const float amplitude = 0.4f * h * fade;
    const float glow = 0.05f * h * fade;
    GL::PointList curve;
    if (mPointMode && mPoints.size() >= 2)
        for (const auto& point : mPoints)
            curve.emplace_back(point.x, point.y * amplitude + middle);
    else if (!mPointMode && mTopColumns.size() == mBottomColumns.size())
        for (std::size_t i = 0; i < mTopColumns.size(); ++i)
        {
            // Top and bottom of a column follow each other, so the polyline zigzags and fills the
            // shape; the glow below relies on these pairs. The extra pixel each way keeps silence
            // visible, at 49 and 51 for a height of 100.
            curve.emplace_back(static_cast<float>(i), mTopColumns[i] * amplitude + middle - 1.0f);
            curve.emplace_back(static_cast<float>(i), mBottomColumns[i] * amplitude + middle + 1.0f);
        }
    if (curve.size() >= 2)
    {
        strip.clear();
        GL::StrokePolyline(curve, strip, d);
        GL::SetColour(mCurveColour);
        GL::DrawTriangleStrip(strip);
    }
    const float r = mGlowColour.getFloatRed();
    const float g = mGlowColour.getFloatGreen();
    const float b = mGlowColour.getFloatBlue();
    if (mPointMode)
    {
        glBegin(GL_QUADS);
        // Each segment gets a band on both sides that fades from the curve outwards, by blending
        // between the vertex colours. The glow colour's own alpha is not used.
        for (std::size_t i = 1; i < curve.size(); ++i)
            for (const float side : {glow, -glow})
            {
                GL::SetColour(r, g, b, 0.2f);
                glVertex2f(curve[i - 1].x, curve[i - 1].y);
                glVertex2f(curve[i].x, curve[i].y);
                GL::SetColour(r, g, b, 0.0f);
                glVertex2f(curve[i].x, curve[i].y + side);
                glVertex2f(curve[i - 1].x, curve[i - 1].y + side);
            }
        glEnd();
    }
    else
    {
        glBegin(GL_LINES);
        // Steps by two to take a column's top and bottom together: one line runs up from the top,
        // the other down from the bottom.
        for (std::size_t i = 0; i + 1 < curve.size(); i += 2)
        {
            GL::SetColour(r, g, b, 25.0f / 255.0f);
            glVertex2f(curve[i].x, curve[i].y);
            GL::SetColour(r, g, b, 0.0f);
            glVertex2f(curve[i].x, curve[i].y - glow);
            GL::SetColour(r, g, b, 0.0f);
            glVertex2f(curve[i + 1].x, curve[i + 1].y + glow);
            GL::SetColour(r, g, b, 25.0f / 255.0f);
            glVertex2f(curve[i + 1].x, curve[i + 1].y);
        }
        glEnd();
    }
    // The pass never emits: the announcement runs on the message thread.
    if (mZoomAnnouncePending.exchange(false))
    {
        // The viewer may be deleted before the posted call runs; the pointer is then null and
        // nothing is announced.
        const juce::Component::SafePointer<SampleWaveformViewer> self(this);
        juce::MessageManager::callAsync(
            [self]
            {
                if (self != nullptr)
                    self->AnnounceZoom();
            });
    }
}

} // namespace Velkaro::JuceVelkaroLib
