#pragma once

#include <map>
#include <memory>
#include <vector>

#include "jucevelkarolib/src/widgets/sliders/ISlider.h"

namespace Velkaro::JuceVelkaroLib
{

// A slider that shows its parameter's value as the drawable's text and takes
// typed numbers: a press arms it, the first numeric key opens an inline
// editor over the text, Return commits, Escape, focus loss or a press
// elsewhere close it without a change.
class TextSlider : public ISlider, public juce::TextEditor::Listener
{
public:
    TextSlider(const std::string& name, const ISliderAttribute& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<std::uint32_t>& paramIds);
    ~TextSlider() override;

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;
    void mouseMagnify(const juce::MouseEvent& event, float scaleFactor) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void UpdateAfterChildrenLoading() override;
    void Paint(juce::Graphics& g) override;
    const DeclarativeUI::AttributesMap& GetAttributesMap() const override;
    static const DeclarativeUI::AttributesMap& GetTextSliderAttributesMap();
    void OnParamValueChanged(int paramId) override;
    void SetParamIdxToPaint(long long index) override;
    void PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool bothDirections, float from,
                        float length) const override;
    void PaintValueMark(juce::Graphics& g, juce::Colour a, juce::Colour b, int paramId,
                        float value) const override;
    void SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared) override;
    bool HandleMouseEvent(int kind, const juce::MouseEvent& event, int& paramId) override;

    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    void AnalyseItemList();
    void CloseEditor();
    // Reads the editor's text into the parameter; false when the text is no
    // number or names no item (the editor stays open, nothing is set).
    bool Commit();

    bool mDisplayTooltip = false;
    bool mDisplayMapping = true;
    bool mDisplayUnit = false;
    bool mAdaptPrecision = false;
    std::vector<ParamTooltipEntry> mTooltipRecords;
    std::uint32_t mPrecisionDisplayed = 3;
    std::unique_ptr<juce::TextEditor> mTextEditor;
    bool mEditing = false;
    bool mArmed = false;
    bool mNumericItemList = false;
    std::int32_t mItemOrder = 0;
    // The unit word every item writes after its number (" Hz"), empty for
    // bare numbers.
    std::string mItemUnit;
    std::map<float, std::string> mTextForValue;
    float mSpanHeight = 0.2f;
    bool mValueMarker = false;
    bool mDisplayArrows = false;
    juce::Colour mArrowsColour{0u};
    juce::Font mArrowsFont;
    std::string mArrowIcon;
    float mArrowsSize = -1.0f;

private:
    std::string FormatValue(int paramId, bool forMark) const;
    bool IsOwnEvent(const juce::MouseEvent& event) const { return event.eventComponent == this; }
    void UpdateCursor();
    float ArrowSize() const;
    bool mListening = false;
};

} // namespace Velkaro::JuceVelkaroLib
