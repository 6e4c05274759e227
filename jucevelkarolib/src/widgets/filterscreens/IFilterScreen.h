#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <juce_opengl/juce_opengl.h>

#include "basictools/math/mapping/ParamMapping.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib
{

// The magnitude response of a filter over 20 Hz .. 20 kHz (logarithmic, two
// points per pixel of width), drawn in the parent's OpenGL pass: a tint under
// the curve, an optional glow, the curve, a 0 dB line and optional edge
// shadows. Bound parameters are recognised by the names they were bound
// under; the curve is recomputed only when a drawn value or the size changes.
// Dragging edits the horizontal parameter (frequency) or the vertical one
// (resonance, gain), whichever axis leads first by 16 pixels; from press to
// release both are inside one edit gesture, so the host records the drag as
// one automation pass and one undo step.
class IFilterScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    using Vertices = std::vector<std::pair<float, float>>;

    static constexpr float kLowestFrequency = 20.0f;
    static constexpr float kHighestFrequency = 20000.0f;
    static constexpr float kLogLowestFrequency = 1.30103f;
    static constexpr float kDecades = 3.0f;
    // Normalised change per pixel of drag.
    static constexpr float kDragStep = 1.0f / 750.0f;
    static constexpr int kDragThreshold = 16;

    IFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<std::uint32_t>& ids, const std::vector<std::string>& names);
    ~IFilterScreen() override;

    virtual void OnParamValueChanged(std::uint32_t paramId);
    void OnParameterChanged(std::uint32_t paramId) override { OnParamValueChanged(paramId); }
    // One dB value per frequency.
    virtual void ComputeResponse(const std::vector<float>& frequencies, std::vector<float>& decibels) = 0;
    virtual void OnFilterParamChanged(std::uint32_t paramId, bool& dirty) = 0;
    virtual std::uint32_t GetHorizontalDragParam();
    virtual std::uint32_t GetVerticalDragParam();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void Paint(juce::Graphics&) override {}
    void DrawOpenGL() override;
    void OpenGLContextClosing() override;
    void UpdateChildBounds() override;

    // Rebuilds the stroke and fill from the response when a value changed.
    void BuildCurveIfDirty();
    // The vertical position of a dB value: 10 below the bottom for values
    // under the axis or NaN, 10 above the top for values over it.
    float RowOfDecibels(float decibels) const;
    // The 0 dB line's row, within [0, h].
    float ZeroDecibelRow() const;

    const std::vector<float>& GetFrequencies() const noexcept { return mFrequencies; }
    const std::vector<float>& GetCurveRows() const noexcept { return mRows; }
    const std::vector<float>& GetStroke() const noexcept { return mStroke; }
    const Vertices& GetFillPolygon() const noexcept { return mFill; }
    float GetCutoff() const noexcept { return mCutoff; }
    float GetResonance() const noexcept { return mResonance; }
    bool IsCurveDirty() const noexcept { return mCurveDirty; }
    float GetDecibelMin() const noexcept { return mDecibels.mMin; }
    float GetDecibelMax() const noexcept { return mDecibels.mMax; }
    bool GetDrawShadows() const noexcept { return mDrawShadows; }
    bool GetDrawGlow() const noexcept { return mDrawGlow; }

protected:
    // What a screen is made from, read from its element: the bound ids, a
    // name for each (empty past the named ones) and "with-q". Without an
    // element it throws "No element for <element> <name>" from source.
    struct ScreenElement
    {
        std::vector<std::uint32_t> ids;
        std::vector<std::string> names;
        bool withQ = false;
    };
    static ScreenElement ReadScreenElement(const Node* node, const std::string& name,
                                           DeclarativeUI::SShared& shared, const char* element,
                                           const char* source);
    template <typename Screen>
    static std::unique_ptr<Screen> MakeFromElement(const Node* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared, const char* element,
                                                   const char* source)
    {
        const ScreenElement read = ReadScreenElement(node, name, shared, element, source);
        return std::make_unique<Screen>(name, shared.mGenerator, read.ids, read.names, read.withQ);
    }

    // The id bound under name, kNoParamId when none.
    static std::uint32_t IdNamed(const std::vector<std::uint32_t>& ids, const std::vector<std::string>& names,
                                 const char* name);
    // The mapping of the control parameter when bound, else of the shown one.
    MappingTools::ParamMapping MappingOf(std::uint32_t control, std::uint32_t shown);
    // Reads the display attributes ("draw-shadows", "draw-glow", the dB axis).
    void ReadDisplayAttributes(const Node* node, DeclarativeUI::SShared& shared);
    float PlainValue(std::uint32_t paramId, const MappingTools::ParamMapping& mapping);
    float RenderScale() const;

    float mCutoff = 1.0f;
    MappingTools::ParamMapping mCutoffMapping;
    std::uint32_t mCutoffId = kNoParamId;
    std::uint32_t mCutoffControlId = kNoParamId;
    float mResonance = 1.0f;
    MappingTools::ParamMapping mResonanceMapping;
    std::uint32_t mResonanceId = kNoParamId;
    std::uint32_t mResonanceControlId = kNoParamId;

private:
    void ReleaseGlowBuffers();
    void DrawGlowPasses(float w2, float h);
    // Begins an edit on each distinct controller the drag parameters
    // resolve to; a gesture already open stays as it is.
    void OpenGesture();
    // Ends the edits the press began.
    void CloseGesture();

    std::vector<float> mFrequencies;
    bool mCurveDirty = false;
    bool mBuffersStale = false;
    std::vector<float> mRows;
    std::vector<float> mStroke;
    Vertices mFill;
    std::unique_ptr<juce::OpenGLFrameBuffer> mNarrowGlow;
    std::unique_ptr<juce::OpenGLFrameBuffer> mWideGlow;
    MappingTools::ParamMapping mDecibels;
    juce::Point<int> mDragReference;
    juce::Point<int> mPressPosition;
    bool mHorizontalDrag = false;
    bool mVerticalDrag = false;
    // The parameters whose edit the press began, one per controller.
    std::vector<std::uint32_t> mGestureIds;
    bool mDrawShadows = true;
    bool mDrawGlow = true;
};

} // namespace Velkaro::JuceVelkaroLib
