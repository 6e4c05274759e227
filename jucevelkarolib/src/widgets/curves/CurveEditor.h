/*
 * Declares a curve view that the user can draw on, adding tools, a stroke preview and an undo
 * history to CurveSmallView. The mouse handlers fill the stroke and preview fields, the paths are
 * derived from those and from the parameter data, and Paint draws the stored paths.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IDrawableComponent.h"
#include "jucevelkarolib/src/widgets/curves/CurveSmallView.h"

namespace Velkaro::JuceVelkaroLib
{

// "curve-editor": the curve view made drawable. Tools (slot "SetActive"):
// 0 freehand and 6 eraser write while dragging; 1 line, 2 exponential,
// 3 sine, 4 noise and 5 square preview the stroke and write it on release.
// Every press-release is one edit gesture on "Curve"; every new curve state
// goes on the undo stack (slots "Undo" and "Redo").
class CurveEditor : public CurveSmallView, public DeclarativeUI::IDrawableComponent
{
public:
    enum Tool : int
    {
        kFreehand = 0,
        kLine = 1,
        kExponential = 2,
        kSine = 3,
        kNoise = 4,
        kSquare = 5,
        kEraser = 6,
        // Set by mouseUp after an exponential stroke and turned back into kExponential by the next
        // press, so GetTool can return 7 after 2 was selected.
        kCurvature = 7,
    };

    struct SCurveEditorAttribute
    {
        juce::Colour colour{0xFFFFFFFFu};
        float glowSize = 1.0f;
        float alphaValue = 1.0f;
    };

    CurveEditor(const std::string& name, const std::vector<std::uint32_t>& paramIds,
                const std::vector<std::string>& paramNames, const SCurveEditorAttribute& attributes,
                DeclarativeUI::IParameterControllerGenerator* generator);

    // Reads "color", "glow-size" and "alpha-value" (element, then style).
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    // Stores the number unchecked; outside 0..7 a drag neither writes nor previews.
    void SetTool(int tool) noexcept { mTool = tool; }
    int GetTool() const noexcept { return mTool; }
    void Undo();
    void Redo();
    // Counts the current curve too, so Undo needs a depth of at least 2.
    std::size_t GetUndoDepth() const noexcept { return mUndoStates.size(); }
    std::size_t GetRedoDepth() const noexcept { return mRedoStates.size(); }
    const std::vector<float>& GetPreviewValues() const noexcept { return mPreviewValues; }
    const juce::Path& GetPreviewPath() const noexcept { return mPreviewPath; }
    const juce::Path& GetAreaPath() const noexcept { return mAreaPath; }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildBounds() override;
    void OnParameterChanged(std::uint32_t paramId) override;
    void Paint(juce::Graphics& g) override;

private:
    juce::Point<float> Normalised(const juce::MouseEvent& event) const;
    int IndexOfX(float x) const;
    void UpdateCurvePath();
    void PushHistory();
    void Preview(int from, int to, float y0, float y1, float x0, float x1, float amplitude);

    bool mEditable = true;
    juce::Path mPreviewPath;
    juce::Path mAreaPath;
    int mTool = kFreehand;
    float mCurvature = 1.0f;
    juce::Colour mPreviewColour{0xFFFF00FFu};
    // True from the first previewing drag until release; only then does mouseUp copy
    // mPreviewValues.
    bool mPreviewActive = false;
    // Set during a freehand stroke to hold back history until release.
    bool mDrawing = false;
    // Set by Undo and Redo, cleared by the next OnParameterChanged.
    bool mRestoring = false;
    juce::Point<float> mLastPos;
    juce::Point<float> mPressPos;
    // One value per curve sample; only the stroke's stretch is meaningful.
    std::vector<float> mPreviewValues;
    // The back is the current curve, not the previous one.
    std::deque<std::vector<float>> mUndoStates;
    std::deque<std::vector<float>> mRedoStates;
    // Left x, right x, and the y at each of them, in -1..1; all zero means no stroke.
    float mStrokeRange[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mLastStrokeRange[2] = {0.0f, 0.0f};
    juce::Point<float> mReleasePos;
    // Carries on from drag to drag, so the noise changes while the pointer moves.
    std::uint32_t mNoiseSeed = 0;
    bool mReady = false;
    float mGlowSize = 1.0f;
    float mAlphaValue = 1.0f;
};

} // namespace Velkaro::JuceVelkaroLib
