/*
 * Turns bound filter parameters into a response curve drawn with OpenGL, and mouse drags into
 * parameter edits. A notification stores the plain value and marks the curve dirty; the next
 * DrawOpenGL rebuilds rows, stroke and fill through the subclass's ComputeResponse, so several
 * changes between two draws cost one rebuild. Resizing recomputes the frequency grid and marks the
 * glow buffers stale, which the next draw releases. Curve coordinates run over twice the width and
 * once the height, with row 0 at the bottom.
 */
#include "jucevelkarolib/src/widgets/filterscreens/IFilterScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/RenderContext.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/graphics/OpenGLGraphicalUtility.h"

namespace Velkaro::JuceVelkaroLib
{

// Draws a texture, untinted, over the w x h area at the origin through one
// of the context's Gaussian blur programs (kind 4 along x, 5 along y), the
// glow's spread being 8 render-scale pixels; without a program the texture
// is copied as it is.
static void DrawFilterScreenTexture(DeclarativeUI::RenderContext& context, int blurKind, const char* sizeName,
                                    float size, GLuint texture, float w, float h)
{
    using namespace juce::gl;
    context.UseShader(blurKind);
    if (juce::OpenGLShaderProgram* program = context.GetCurrentProgram())
    {
        program->setUniform(sizeName, size);
        // Sampler 0 is texture unit 0, the unit the texture is bound to below.
        program->setUniform("sourceTexture", 0);
        program->setUniform("sigma", 8.0f * context.scale);
        program->setUniform("glowMultiplier", 1.0f);
    }
    glActiveTexture(GL_TEXTURE0);
    // Fixed-function texturing is what draws the plain copy when no program is active.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The fixed pipeline multiplies the texture by the current colour, so anything but white would
    // tint the copy.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, h);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(w, h);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(w, 0.0f);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    context.UseShader(0);
}

IFilterScreen::IFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<std::uint32_t>& ids, const std::vector<std::string>& names)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    // This axis stays in force unless ReadDisplayAttributes finds a valid pair.
    mDecibels.mMin = -80.0f;
    mDecibels.mMax = 60.0f;
    mCutoffId = IdNamed(ids, names, "Cutoff");
    mResonanceId = IdNamed(ids, names, "Resonance");
    mCutoffControlId = IdNamed(ids, names, "Cutoff_Cont");
    mResonanceControlId = IdNamed(ids, names, "Resonance_Cont");
    SetOpenGLRendered(true);
    // Has to follow the id lookups, because MappingOf picks its controller by these ids.
    mCutoffMapping = MappingOf(mCutoffControlId, mCutoffId);
    mResonanceMapping = MappingOf(mResonanceControlId, mResonanceId);
}

// Base classes are destroyed after this body, so controllers can still be looked up here.
// CloseGesture relies on the stored ids and not on the virtual drag getters, which would no longer
// reach a subclass's override at this point.
IFilterScreen::~IFilterScreen()
{
    // A screen taken down during a drag still ends the host's gesture.
    CloseGesture();
}

// Pairs ids and names by index and stops at the shorter list; when a name occurs twice, the first
// one wins.
std::uint32_t IFilterScreen::IdNamed(const std::vector<std::uint32_t>& ids,
                                     const std::vector<std::string>& names, const char* name)
{
    for (std::size_t i = 0; i < ids.size() && i < names.size(); ++i)
        if (names[i] == name)
            return ids[i];
    return kNoParamId;
}

MappingTools::ParamMapping IFilterScreen::MappingOf(std::uint32_t control, std::uint32_t shown)
{
    // A screen with no bindings has no controller to ask and gets a default mapping.
    if (GetBindingCount() == 0)
        return {};
    return GetParameterController(control != kNoParamId ? control : shown)->GetMapping();
}

IFilterScreen::ScreenElement IFilterScreen::ReadScreenElement(const Node* node, const std::string& name,
                                                              DeclarativeUI::SShared& shared,
                                                              const char* element, const char* source)
{
    if (node == nullptr)
        ThrowCException(std::string("No element for ") + element + " " + name, {source});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    ScreenElement read;
    read.withQ = UIBuilderUtils::GetAttributeBool("with-q", node, nullptr, false, shared.mNumericConstants);
    read.ids = parameters.paramIds;
    read.names = parameters.paramNames;
    // Pads with empty names, or cuts extra ones, so that each id has exactly one name.
    read.names.resize(read.ids.size());
    return read;
}

void IFilterScreen::ReadDisplayAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const UIBuilderUtils::ElementReader element(node, shared);
    mDrawShadows = element.Bool("draw-shadows", true);
    mDrawGlow = element.Bool("draw-glow", true);
    const float low = element.Float("dB-scale-min", -80.0f);
    const float high = element.Float("dB-scale-max", 60.0f);
    // The two limits are taken together or not at all. A lone "dB-scale-min" of 70 meets the
    // default maximum of 60, fails the test and leaves -80 to 60 in place; this also keeps the
    // axis range above zero.
    if (low < high)
    {
        mDecibels.mMin = low;
        mDecibels.mMax = high;
    }
}

float IFilterScreen::PlainValue(std::uint32_t paramId, const MappingTools::ParamMapping& mapping)
{
    return mapping.NormalizedToPlain(GetParameterController(paramId)->GetValue());
}

void IFilterScreen::OnParamValueChanged(std::uint32_t paramId)
{
    // Unbound members hold kNoParamId too, so without this check that id would match the cutoff
    // branch and be looked up.
    if (paramId == kNoParamId)
        return;
    DeclarativeUI::GuardGuiCallback("OnParamValueChanged", getName().toStdString(),
                                    [&]
                                    {
                                        if (paramId == mCutoffId)
                                        {
                                            const float plain = PlainValue(paramId, mCutoffMapping);
                                            // An unchanged value leaves the curve clean and spares
                                            // a full response computation.
                                            if (plain != mCutoff)
                                            {
                                                mCutoff = plain;
                                                mCurveDirty = true;
                                            }
                                        }
                                        else if (paramId == mResonanceId)
                                        {
                                            const float plain = PlainValue(paramId, mResonanceMapping);
                                            if (plain != mResonance)
                                            {
                                                mResonance = plain;
                                                mCurveDirty = true;
                                            }
                                        }
                                        else if (paramId == mCutoffControlId ||
                                                 paramId == mResonanceControlId)
                                            return;
                                        else
                                            OnFilterParamChanged(paramId, mCurveDirty);
                                        // Changes to the control parameters have already returned
                                        // above, since they are not drawn. The flag is cleared by
                                        // the next rebuild, not here.
                                        if (mCurveDirty)
                                            repaint();
                                    });
}

std::uint32_t IFilterScreen::GetHorizontalDragParam()
{
    return mCutoffControlId;
}

std::uint32_t IFilterScreen::GetVerticalDragParam()
{
    return mResonanceControlId;
}

void IFilterScreen::UpdateChildBounds()
{
    // Two samples per pixel of width; a zero width gives empty lists, and the loop with its
    // division by n is skipped.
    const std::size_t n = 2u * static_cast<std::size_t>(std::max(getWidth(), 0));
    mFrequencies.resize(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float t = std::clamp(static_cast<float>(i) / static_cast<float>(n), 0.0f, 1.0f);
        // Equal steps in x are equal frequency ratios. At width 300, n is 600 and sample 300 has t
        // = 0.5, so f = 10^2.80103, about 632 Hz.
        const float f = std::pow(10.0f, kLogLowestFrequency + kDecades * t);
        // Rounding in the power can land just outside the range, so the ends are pinned.
        mFrequencies[i] = std::clamp(f, kLowestFrequency, kHighestFrequency);
    }
    mCurveDirty = true;
    // The glow buffers have the old size. They are only marked here, because releasing them needs
    // the OpenGL context that DrawOpenGL runs in.
    mBuffersStale = true;
    repaint();
}

float IFilterScreen::RowOfDecibels(float decibels) const
{
    const auto h = static_cast<float>(getHeight());
    // NaN must be caught first: comparisons with it are false and the final clamp would let it
    // through.
    if (std::isnan(decibels) || decibels < mDecibels.mMin)
        return -10.0f;
    if (decibels > mDecibels.mMax)
        return h + 10.0f;
    const float range = mDecibels.mMax - mDecibels.mMin;
    // On the default axis with a height of 140, 0 dB lands at 140 * 80 / 140 = 80, and -80 dB at
    // row 0.
    const float y = range == 0.0f ? 0.0f : h * (decibels - mDecibels.mMin) / range;
    return std::clamp(y, 0.0f, h);
}

float IFilterScreen::ZeroDecibelRow() const
{
    const auto h = static_cast<float>(getHeight());
    const float range = mDecibels.mMax - mDecibels.mMin;
    // When the axis excludes 0 dB the row sticks to an edge: for -60 to -20 the ratio is 60 / 40 =
    // 1.5, which clamps to h.
    const float y = range == 0.0f ? 0.0f : h * (0.0f - mDecibels.mMin) / range;
    return std::clamp(y, 0.0f, h);
}

float IFilterScreen::RenderScale() const
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    // Falling back to 1 lets the curve be built before a render context exists.
    return context == nullptr ? 1.0f : context->scale;
}

void IFilterScreen::BuildCurveIfDirty()
{
    if (!mCurveDirty)
        return;
    std::vector<float> decibels(mFrequencies.size(), 0.0f);
    ComputeResponse(mFrequencies, decibels);
    mRows.resize(decibels.size());
    OpenGLGraphicalUtility::PointList points;
    points.reserve(decibels.size());
    for (std::size_t i = 0; i < decibels.size(); ++i)
    {
        mRows[i] = RowOfDecibels(decibels[i]);
        // The x coordinate is the sample index, which is why everything is drawn in an area 2 *
        // width wide.
        points.emplace_back(static_cast<float>(i), mRows[i]);
    }
    OpenGLGraphicalUtility::StrokePolyline(points, mStroke, 4.0f * RenderScale());
    mFill.clear();
    mFill.reserve(points.size() + 3);
    for (const auto& p : points)
        mFill.emplace_back(p.x, p.y);
    const float w2 = 2.0f * static_cast<float>(getWidth());
    // Closes the curve into a polygon along the bottom: right corner, left corner, then back up to
    // the first point. A width of 100 gives 200 curve points plus these three.
    mFill.emplace_back(w2, 0.0f);
    mFill.emplace_back(0.0f, 0.0f);
    mFill.emplace_back(0.0f, mRows.empty() ? 0.0f : mRows.front());
    // Cleared last, so if ComputeResponse throws, the curve stays dirty and the next call tries
    // again.
    mCurveDirty = false;
}

// Needs an active OpenGL context. Buffers that are already gone are skipped, so repeated calls do
// no harm.
void IFilterScreen::ReleaseGlowBuffers()
{
    if (mNarrowGlow != nullptr)
        mNarrowGlow->release();
    if (mWideGlow != nullptr)
        mWideGlow->release();
    mNarrowGlow.reset();
    mWideGlow.reset();
}

void IFilterScreen::OpenGLContextClosing()
{
    SmartComponent::OpenGLContextClosing();
    // The buffers belong to the closing context and have to go while it still exists.
    ReleaseGlowBuffers();
}

// Prepares the glow offscreen in two steps: the stroke goes into the narrow buffer, then that
// texture, blurred along y, goes into the wide one. DrawOpenGL adds the blur along x when it puts
// the wide buffer on screen. Expects a render context and an up-to-date mStroke.
void IFilterScreen::DrawGlowPasses(float w2, float h)
{
    using namespace juce::gl;
    DeclarativeUI::RenderContext* context = GetRenderContext();
    const juce::Colour colour = GetForegroundColour();
    // The curve's own colour at zero alpha, so blurring the edges fades the glow out without
    // mixing in another hue.
    const juce::Colour clear = colour.withAlpha(static_cast<juce::uint8>(0));
    const int w = getWidth();
    const int height = getHeight();
    // Created on first use and kept across frames until a resize or a closing context drops it;
    // the contents are redrawn on every pass.
    if (mNarrowGlow == nullptr && context->glContext != nullptr)
    {
        // Half as wide as the area drawn into it, so the stroke is squeezed to one texel per pixel
        // of width.
        mNarrowGlow = std::make_unique<juce::OpenGLFrameBuffer>();
        mNarrowGlow->initialise(*context->glContext, w, height);
    }
    const int narrow =
        OpenGLGraphicalUtility::RenderToFrameBuffer(mNarrowGlow.get(), clear,
                                                    [&]
                                                    {
                                                        OpenGLGraphicalUtility::SetColour(colour);
                                                        OpenGLGraphicalUtility::DrawTriangleStrip(mStroke);
                                                    },
                                                    {0.0f, 0.0f, w2, h});
    if (mWideGlow == nullptr && context->glContext != nullptr)
    {
        mWideGlow = std::make_unique<juce::OpenGLFrameBuffer>();
        mWideGlow->initialise(*context->glContext, 2 * w, height);
    }
    OpenGLGraphicalUtility::RenderToFrameBuffer(
        mWideGlow.get(), clear,
        [&]
        {
            // No usable texture came from the first step, so nothing is drawn into the wide
            // buffer.
            if (narrow <= 0)
                return;
            DrawFilterScreenTexture(*context, 5, "height", h, static_cast<GLuint>(narrow), w2, h);
        },
        {0.0f, 0.0f, w2, h});
    // Back to the parent's frame buffer, viewport and scissor.
    if (mWideGlow != nullptr && mWideGlow->isValid())
        mWideGlow->releaseAsRenderingTarget();
    if (!context->viewportStack.empty())
    {
        const auto& v = context->viewportStack.back();
        glViewport(v.getX(), v.getY(), v.getWidth(), v.getHeight());
    }
    if (!context->scissorStack.empty())
    {
        const auto& s = context->scissorStack.back();
        glScissor(s.getX(), s.getY(), s.getWidth(), s.getHeight());
    }
}

// Layers are drawn back to front: 0 dB line, tint, glow, curve, edge shadows. Without a render
// context it stops after dropping stale buffers, and the dirty mark waits for a later draw.
void IFilterScreen::DrawOpenGL()
{
    using namespace juce::gl;
    if (mBuffersStale)
    {
        mBuffersStale = false;
        ReleaseGlowBuffers();
    }
    if (GetRenderContext() == nullptr)
        return;
    const float w2 = 2.0f * static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // Must come before the glow passes, which draw the stroke built here.
    BuildCurveIfDirty();
    if (mDrawGlow)
        DrawGlowPasses(w2, h);
    // Set after the glow passes, which render into areas of their own.
    OpenGLGraphicalUtility::LoadPixelProjection(w2, h);
    glLoadIdentity();

    const float y0 = ZeroDecibelRow();
    OpenGLGraphicalUtility::SetColour(GetBackgroundColour());
    // One unit high, just below the 0 dB row. If that row is 0 the quad lies under the bottom edge
    // and does not show.
    glBegin(GL_QUADS);
    glVertex2f(0.0f, y0 - 1.0f);
    glVertex2f(0.0f, y0);
    glVertex2f(w2, y0);
    glVertex2f(w2, y0 - 1.0f);
    glEnd();

    const juce::Colour colour = GetForegroundColour();
    OpenGLGraphicalUtility::VertexList polygon;
    polygon.reserve(2 * mFill.size());
    for (const auto& [x, y] : mFill)
    {
        polygon.push_back(x);
        polygon.push_back(y);
    }
    OpenGLGraphicalUtility::StencilFill(
        polygon,
        [&]
        {
            glBegin(GL_QUADS);
            OpenGLGraphicalUtility::SetColour(colour.getFloatRed(), colour.getFloatGreen(),
                                              colour.getFloatBlue(), 0.4f);
            // The tint's alpha falls from 0.4 at the top to 0 at 15 % of the height, and nothing
            // is tinted below that. With h = 200 it is 0.4 at row 200, 0.2 at row 115 and 0 at row
            // 30.
            glVertex2f(0.0f, h);
            glVertex2f(w2, h);
            OpenGLGraphicalUtility::SetColour(colour.getFloatRed(), colour.getFloatGreen(),
                                              colour.getFloatBlue(), 0.0f);
            glVertex2f(w2, 0.15f * h);
            glVertex2f(0.0f, 0.15f * h);
            glEnd();
        });

    // The buffer can be absent or invalid even with glow switched on; the curve is then drawn
    // without it.
    if (mDrawGlow && mWideGlow != nullptr && mWideGlow->isValid())
    {
        DrawFilterScreenTexture(*GetRenderContext(), 4, "width", w2, mWideGlow->getTextureID(), w2, h);
    }

    // Drawn over its own glow so that the line stays sharp.
    OpenGLGraphicalUtility::SetColour(colour);
    OpenGLGraphicalUtility::DrawTriangleStrip(mStroke);

    if (mDrawShadows)
    {
        const float scale = RenderScale();
        OpenGLGraphicalUtility::DrawEdgeShadow(w2, h, 60.0f * scale, 30.0f * scale, 0.6f);
    }
}

void IFilterScreen::OpenGesture()
{
    // A second press during a drag must not begin the same edits twice, as CloseGesture ends each
    // listed one once.
    if (!mGestureIds.empty())
        return;
    DeclarativeUI::GuardGuiCallback(
        "mouseDown", getName().toStdString(),
        [&]
        {
            std::vector<DeclarativeUI::IParameterController*> begun;
            for (const std::uint32_t param : {GetHorizontalDragParam(), GetVerticalDragParam()})
            {
                DeclarativeUI::IParameterController* controller = GetParameterController(param);
                // Both drag parameters can resolve to one controller, which then gets a single
                // BeginEdit and a single entry.
                if (std::find(begun.begin(), begun.end(), controller) != begun.end())
                    continue;
                controller->BeginEdit();
                begun.push_back(controller);
                // Listed only after BeginEdit has returned. If the second parameter throws, the
                // first is already in the list and still gets its EndEdit.
                mGestureIds.push_back(param);
            }
        });
}

void IFilterScreen::CloseGesture()
{
    // The list is emptied before any EndEdit runs, so a nested or repeated call finds nothing left
    // to end.
    const std::vector<std::uint32_t> ids = std::move(mGestureIds);
    mGestureIds.clear();
    for (const std::uint32_t param : ids)
        DeclarativeUI::GuardGuiCallback("mouseUp", getName().toStdString(),
                                        [&] { GetParameterController(param)->EndEdit(); });
}

void IFilterScreen::mouseDown(const juce::MouseEvent& event)
{
    OpenGesture();
    mDragReference = event.getPosition();
    // Kept apart from mDragReference, which moves with the drag, so that mouseUp can put the
    // cursor back.
    mPressPosition = mDragReference;
    mHorizontalDrag = false;
    mVerticalDrag = false;
    // Lets a drag go on past the screen edge; a full sweep of a parameter takes 750 pixels.
    event.source.enableUnboundedMouseMovement(true, false);
}

void IFilterScreen::mouseDrag(const juce::MouseEvent& event)
{
    // Values are written only inside the press's gesture.
    if (mGestureIds.empty())
        return;
    DeclarativeUI::GuardGuiCallback(
        "mouseDrag", getName().toStdString(),
        [&]
        {
            const juce::Point<int> at = event.getPosition();
            if (!mHorizontalDrag && !mVerticalDrag)
            {
                // The horizontal axis is tested first, so it wins when both reach 16 pixels in the
                // same event.
                if (std::abs(at.x - mDragReference.x) >= kDragThreshold)
                    mHorizontalDrag = true;
                else if (std::abs(at.y - mDragReference.y) >= kDragThreshold)
                    mVerticalDrag = true;
                else
                    return;
                // Drops the travel that crossed the threshold; the value starts from here without
                // a jump.
                mDragReference = at;
            }
            const int dx = std::abs(at.x - mDragReference.x);
            const int dy = std::abs(mDragReference.y - at.y);
            // Favours the current axis, so small wobbles do not switch parameters. Horizontal
            // holds until dy exceeds dx by 2: dx 3, dy 4 stays, dy 5 switches. Vertical gives way
            // once dx leads by 2: dy 3, dx 4 stays, dx 5 switches. An event without movement keeps
            // the axis.
            const int bias = mHorizontalDrag ? -1 : 2;
            mHorizontalDrag = dx >= dy + bias;
            mVerticalDrag = !mHorizontalDrag;
            // Screen y grows downwards, so the vertical difference is reversed and dragging up
            // raises the value.
            const int delta = mHorizontalDrag ? at.x - mDragReference.x : mDragReference.y - at.y;
            const std::uint32_t param = mHorizontalDrag ? GetHorizontalDragParam() : GetVerticalDragParam();
            // Adds to the controller's present value: 75 pixels change it by 0.1, and the clamp
            // below holds it within 0 to 1.
            const float value =
                GetParameterController(param)->GetValue() + static_cast<float>(delta) * kDragStep;
            SetParamValue(param, true, std::clamp(value, 0.0f, 1.0f));
            // Each event applies only its own movement; travel along the other axis is discarded.
            mDragReference = at;
        });
}

void IFilterScreen::mouseUp(const juce::MouseEvent& event)
{
    CloseGesture();
    mHorizontalDrag = false;
    mVerticalDrag = false;
    // The event's source is const and setScreenPosition is not, so a copy is used; it refers to
    // the same mouse.
    juce::MouseInputSource source = event.source;
    source.enableUnboundedMouseMovement(false, false);
    // Returns the cursor to where the press began, after normal movement has been restored.
    source.setScreenPosition(localPointToGlobal(mPressPosition).toFloat());
}

} // namespace Velkaro::JuceVelkaroLib
