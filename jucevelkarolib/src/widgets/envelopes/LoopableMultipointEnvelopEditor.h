#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/widgets/envelopes/BasicMultiPointEnvelopEditor.h"

namespace Velkaro::JuceVelkaroLib
{

// "loopablemultisegment": the multi-segment envelope editor with a loop and
// a sustain point. Two pins on top of the editor snap to points and bound
// the painted loop region; the parameters named with "Loop Start" and
// "Sustain Point" hold the loop's first and last point (the last is also
// the sustain point), the one named with "Display Sust Point" switches
// between the loop (pins and region) and the sustain point (drawn with its
// point image). A loop never ends on the last point; its start stays before
// its end (or on it, with "support-empty-loop").
class LoopableMultipointEnvelopEditor : public BasicMultiPointEnvelopEditor
{
public:
    static constexpr const char* kSource = "jucevelkarolib/src/widgets/LoopableMultipointEnvelopEditor";

    // A pin of the loop: kind 0 the start, 1 the end. It paints nothing
    // (the editor paints both) and snaps to the nearest point while dragged.
    class LooperPin : public DeclarativeUI::SmartComponent
    {
    public:
        LooperPin(const std::string& name, LoopableMultipointEnvelopEditor* editor, int kind);
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void Paint(juce::Graphics&) override {}
        int GetKind() const noexcept { return mKind; }

    private:
        int mKind;
        LoopableMultipointEnvelopEditor* mEditor;
        int mDownX = 0;
    };

    LoopableMultipointEnvelopEditor(const std::string& name,
                                    DeclarativeUI::IParameterControllerGenerator* generator,
                                    const std::vector<std::uint32_t>& ids);
    ~LoopableMultipointEnvelopEditor() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared);

    void SetSpecificAttributes(const std::vector<std::string>& names, const Node* node,
                               DeclarativeUI::SShared& shared) override;
    void UpdateAfterChildrenLoading() override;
    void PaintDebugFrame(juce::Graphics& g) override;
    void UpdateChildBounds() override;
    void PointDoubleClicked(DraggablePoint* point, unsigned index, const juce::MouseEvent& event) override;
    int AddPoint(int x, int y, bool notify, float leftCurve, float rightCurve) override;
    void RemovePoint(int index, bool notify) override;
    void SetNumberOfPoints(int count) override;
    void NotifyPointMoved(int index) override;
    void OnParamValueChanged(std::uint32_t id) override;
    void SetStatus(int status) override;

    virtual void LoopEndChanged();
    virtual void SetSustainPoint(int index, bool notify);
    void SetLoopDisplayed(bool shown);

    // A pin drag: the nearest point to x, then the pin's corrected index.
    void DragPin(int kind, int x);

    int GetStartIndex() const noexcept { return mStartIndex; }
    int GetEndIndex() const noexcept { return mEndIndex; }
    bool IsLoopDisplayed() const noexcept { return mLoopDisplayed; }
    LooperPin& GetStartPin() noexcept { return *mStartPin; }
    LooperPin& GetEndPin() noexcept { return *mEndPin; }
    int GetDraggedPin() const noexcept { return mDraggedPin; }
    void SetDraggedPin(int kind) noexcept { mDraggedPin = kind; }
    // x of the centre of point i; -1 outside the points.
    int PointCentre(int index) const;

private:
    int PinSide() const;
    void PlaceStartPin();
    void PlaceEndPin();
    int ReadIndex(std::uint32_t id);
    void WriteIndex(std::uint32_t id, int index);
    void SetDisplayImage(int index, bool on);
    void ColourUnsetPoints();

    std::unique_ptr<LooperPin> mStartPin;
    std::unique_ptr<LooperPin> mEndPin;
    int mDraggedPin = -1;
    std::uint32_t mLoopStartParam = kNoParamId;
    std::uint32_t mSustainParam = kNoParamId;
    std::uint32_t mDisplayParam = kNoParamId;
    int mStartIndex = 0;
    int mEndIndex = 1;
    bool mLoopDisplayed = false;
    bool mSupportEmptyLoop = false;
    float mPinSize = 0.07f;
    juce::Colour mPinColour{0x00000000u};
    juce::Colour mLoopColour{0x00000000u};
};

} // namespace Velkaro::JuceVelkaroLib
