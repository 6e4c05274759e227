/*
 * Turns a slider's attributes into its shown text and paints what surrounds it.
 * SetSpecificAttributes fills the fields, and UpdateAfterChildrenLoading then builds the hidden
 * inline editor and lays out the text from them. From there a value change reaches
 * OnParamValueChanged, which formats it with FormatValue or picks a tooltip record and stores it
 * with SetText. Paint never formats the value itself; it adds corner marks, arrow and overlays on
 * top of the base painting. The editing state (mArmed, mEditing, mListening) is shared with the
 * keyboard entry code, which opens and closes the editor.
 */
#include "jucevelkarolib/src/widgets/sliders/TextSlider.h"

#include <cstdio>

#include "basictools/Exception.h"
#include "basictools/Singleton.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VFont.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/widgets/sliders/SliderXmlReader.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// The attributes the element is read from and its attribute map lists.
namespace TextSliderAttribute
{
constexpr const char* kDisplayMapping = "display-mapping";
constexpr const char* kDisplayUnit = "display-unit";
constexpr const char* kPrecisionDisplayed = "precision-displayed";
constexpr const char* kAdaptPrecision = "adapt-precision";
constexpr const char* kSpanHeight = "span-height";
constexpr const char* kValueMarker = "value-marker";
} // namespace TextSliderAttribute
} // namespace

namespace
{
std::string TextSliderFixed(float value, std::uint32_t decimals)
{
    char buffer[64];
    // The cap also catches a negative precision: -1 stored as unsigned is 4294967295 and becomes
    // 30 decimals. Output beyond 63 characters is cut. The decimal mark is that of the process's
    // numeric locale, which is why the typed text accepts that mark too.
    std::snprintf(buffer, sizeof(buffer), "%.*f", static_cast<int>(std::min<std::uint32_t>(decimals, 30u)),
                  static_cast<double>(value));
    return buffer;
}
} // namespace

TextSlider::TextSlider(const std::string& name, const ISliderAttribute& attributes,
                       DeclarativeUI::IParameterControllerGenerator* generator,
                       const std::vector<std::uint32_t>& paramIds)
    : ISlider(name, attributes, generator, paramIds)
{
    SetParamTooltipPopup(false);
}

TextSlider::~TextSlider()
{
    // The desktop keeps a plain pointer to its listeners, so a slider destroyed while armed has to
    // take itself off. mListening tells whether it is registered.
    if (mListening)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    // The editor is a member and outlives this body, so it is detached here, before its own
    // destruction could call back into a half-destroyed slider.
    if (mTextEditor)
        mTextEditor->removeListener(this);
}

// Chooses the text in a fixed order: the plain number when mapping is off, then an exact
// "text-for-value" entry, then the item name or the parameter's own value text, with the unit
// last. A mark skips the exact entries and gets no unit when the parameter has an item list.
std::string TextSlider::FormatValue(int paramId, bool forMark) const
{
    auto* self = const_cast<TextSlider*>(this);
    IParameterController* controller = self->GetParameterController(static_cast<std::uint32_t>(paramId));
    const float v = ToView(controller->GetValue());
    if (!mDisplayMapping)
        return TextSliderFixed(v, mPrecisionDisplayed);
    if (!forMark)
    {
        // The lookup is exact float equality on the view value: a key of 0.5 matches 0.5 but not
        // 0.50001.
        const auto exact = mTextForValue.find(v);
        if (exact != mTextForValue.end())
            return exact->second;
    }
    std::string text;
    if (controller->HasItemList())
        text = controller->GetItemNames().at(static_cast<std::size_t>(controller->GetItemIndex()));
    else
        text = self->GetValueText(paramId);
    if (mDisplayUnit && (!forMark || !controller->HasItemList()))
    {
        const std::string unit = controller->GetUnit();
        if (!unit.empty())
            text += " " + unit;
    }
    return text;
}

void TextSlider::OnParamValueChanged(int paramId)
{
    ISlider::OnParamValueChanged(paramId);
    // The slider can hold several parameters, but its text belongs to the one being painted;
    // changes of the others stop here after the base class has seen them.
    const int displayed = static_cast<int>(GetParamIdFromIdx(mParamIdxToPaint));
    if (displayed != paramId)
        return;
    if (mDisplayTooltip)
    {
        // The text comes from the record with this parameter's id. If no record has it, the
        // previous text stays.
        CollectParamSnapshot(mTooltipRecords);
        for (const auto& record : mTooltipRecords)
            if (static_cast<int>(record.paramId) == paramId)
            {
                SetText(record.text);
                break;
            }
    }
    else
        SetText(FormatValue(paramId, false));
    repaint();
}

void TextSlider::SetParamIdxToPaint(long long index)
{
    // The base call goes first because the next two look the parameter up through
    // mParamIdxToPaint. The item list is analysed again because its order and unit decide how
    // Commit matches a typed number.
    ISlider::SetParamIdxToPaint(index);
    AnalyseItemList();
    OnParamValueChanged(static_cast<int>(GetParamIdFromIdx(index)));
}

void TextSlider::UpdateCursor()
{
    setMouseCursor(IsDisabledInTree() ? juce::MouseCursor::NormalCursor
                                      : juce::MouseCursor::UpDownResizeCursor);
}

void TextSlider::enablementChanged()
{
    UpdateCursor();
    SmartComponent::enablementChanged();
}

float TextSlider::ArrowSize() const
{
    // A negative size, the default, means the full height of the slider. Otherwise the size
    // follows the render scale: 12 at scale 2 gives 24 pixels.
    return mArrowsSize < 0.0f ? static_cast<float>(getHeight()) : GetRenderScale() * mArrowsSize;
}

void TextSlider::SetSpecificAttributes(const Node* node, DeclarativeUI::SShared& shared)
{
    const SliderXmlReader read(node, shared);
    const std::string name = getName().toStdString();
    auto readPlainBool = [&](const char* attribute, bool& field)
    {
        // An absent attribute leaves the field at the value it already has.
        if (const auto* found = read.Find(attribute))
            field = xml_tools::GetBool(found, read.NodeName());
    };
    readPlainBool(TextSliderAttribute::kDisplayMapping, mDisplayMapping);
    if (mDisplayMapping)
    {
        readPlainBool(TextSliderAttribute::kDisplayUnit, mDisplayUnit);
        readPlainBool(TextSliderAttribute::kAdaptPrecision, mAdaptPrecision);
    }
    mDisplayTooltip = read.Bool("display-tooltip", false);
    mPrecisionDisplayed = static_cast<std::uint32_t>(read.Int(TextSliderAttribute::kPrecisionDisplayed, 3));
    // Every "text-for-value" of the element (or, when the element has none,
    // of its style), in document order; a later key replaces an earlier one.
    const Node* holder = node->first_attribute("text-for-value") != nullptr ? node : read.GetStyle();
    if (holder != nullptr)
        for (auto* attribute = holder->first_attribute("text-for-value"); attribute != nullptr;
             attribute = attribute->next_attribute("text-for-value"))
        {
            const std::string text = xml_tools::ValueOf(*attribute);
            // Only the first semicolon separates, so "0.5;a;b" maps 0.5 to "a;b". The part before
            // it is evaluated as an expression, and the part after it may be empty.
            const std::size_t semicolon = text.find(';');
            if (text.empty() || semicolon == std::string::npos)
                ThrowCException("text-for-value attribute malformed in " + name +
                                    ". Should be 'value_in_float;text'.",
                                {kViewsSource, 1776});
            const float key = static_cast<float>(read.Evaluate(text.substr(0, semicolon)));
            mTextForValue[key] = text.substr(semicolon + 1);
        }
    mSpanHeight = read.Float(TextSliderAttribute::kSpanHeight, mSpanHeight);
    mValueMarker = read.Bool(TextSliderAttribute::kValueMarker, false);
    if (read.Bool("display-arrows", false))
    {
        const auto* colour = read.Find("arrows-color");
        UIBuilderUtils::CheckRequiredAttribute(colour, kViewsSource, __LINE__, "arrows-color", "");
        mArrowsColour = read.Colour("arrows-color", mArrowsColour);
        mArrowIcon = read.String("arrow-icon", "\xEE\xA9\x8A");
        mArrowsSize = read.Float("arrows-size", -1.0f);
        mArrowsFont = CSingleton<VFont>::GetInstance()->GetFont(read.String("arrows-font", "Velkaro.ttf"));
        mDisplayArrows = true;
    }
}

void TextSlider::UpdateAfterChildrenLoading()
{
    // Recorded like every view's, so pixel sizes of features scale here too.
    mLoadedHeight = getHeight();
    using namespace DeclarativeUI;
    // The slot's function may be called after the slider is gone. The SafePointer is null by then,
    // so it is tested before any member is touched.
    juce::Component::SafePointer<juce::Component> self(this);
    RegisterSlot<void(int)>("DisplayMapping", e_void_int,
                            [this, self](int value)
                            {
                                if (self == nullptr)
                                    return;
                                mDisplayMapping = value > 0;
                                OnParamValueChanged(static_cast<int>(GetParamIdFromIdx(mParamIdxToPaint)));
                            });
    UpdateCursor();

    // On a repeated call the old editor is detached before the assignment below destroys it.
    if (mTextEditor)
        mTextEditor->removeListener(this);
    mTextEditor = std::make_unique<juce::TextEditor>(juce::String(), static_cast<juce::juce_wchar>(0));
    if (!mTextEditor)
        ThrowCException("Unable to create text editor for textslider : " + getName().toStdString(),
                        {kViewsSource, 1830});
    mTextEditor->addListener(this);
    // Added without being shown; the editor becomes visible at the first accepted key, in
    // textEditorTextChanged.
    addChildComponent(mTextEditor.get());
    CloseEditor();
    // At most six characters, sign and point included: "-12.34" fits, "-12.345" does not.
    // keyPressed sets the restriction again to admit the locale's decimal mark.
    mTextEditor->setInputRestrictions(6, "-0.123456789");
    mTextEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00FFFFFFu));
    const juce::Colour text = GetTextColour();
    mTextEditor->setColour(juce::TextEditor::textColourId, text);
    mTextEditor->setColour(juce::TextEditor::highlightColourId, text);
    mTextEditor->setColour(juce::TextEditor::outlineColourId, text);
    mTextEditor->setColour(juce::CaretComponent::caretColourId, text);
    mTextEditor->setColour(juce::TextEditor::highlightedTextColourId, GetBackgroundColour());
    mTextEditor->setFont(GetScaledFont());
    AnalyseItemList();

    // The text keeps the upper half, rounded up, and the value mark is drawn in the lower one: a
    // height of 25 gives 13 rows to the text and 12 to the mark.
    if (mValueMarker && getHeight() > 0)
        SetTextHeight((getHeight() + 1) / 2);
    if (mDisplayArrows)
    {
        const juce::Rectangle<int> textBounds = GetTextBounds();
        // Keeps half an arrow size free at the right edge: width 100, arrow 20 and text starting
        // at 5 leave 85. The result never drops below zero.
        SetTextWidth(std::max(0, getWidth() - static_cast<int>(ArrowSize() * 0.5f) - textBounds.getX()));
    }
}

void TextSlider::Paint(juce::Graphics& g)
{
    SmartComponent::Paint(g);
    const int W = getWidth();
    const int H = getHeight();
    const int h = mValueMarker ? (H + 1) / 2 : H;
    // Corner marks show that the slider is armed and waits for a first key; they go once the
    // editor is open. Each arm is 15% of the text area's height, 6 pixels for 40.
    if (mArmed && !mEditing && GetRoundedCorners() == 0)
    {
        const float a = 0.15f * static_cast<float>(h);
        const float fw = static_cast<float>(W);
        const float fh = static_cast<float>(h);
        juce::Path corners;
        corners.startNewSubPath(0.0f, a);
        corners.lineTo(0.0f, 0.0f);
        corners.lineTo(a, 0.0f);
        corners.startNewSubPath(fw - a, 0.0f);
        corners.lineTo(fw, 0.0f);
        corners.lineTo(fw, a);
        corners.startNewSubPath(fw, 0.85f * fh);
        corners.lineTo(fw, fh);
        corners.lineTo(fw - a, fh);
        corners.startNewSubPath(a, fh);
        corners.lineTo(0.0f, fh);
        corners.lineTo(0.0f, 0.85f * fh);
        g.setColour(GetTextColour());
        g.strokePath(corners,
                     juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    if (mDisplayArrows)
    {
        const float s = ArrowSize();
        g.setFont(mArrowsFont.withHeight(s));
        g.setColour(mArrowsColour);
        g.drawText(juce::String::fromUTF8(mArrowIcon.c_str()), W - static_cast<int>(s), 0,
                   static_cast<int>(s), H, juce::Justification::left, false);
    }
    const MidiAssignable* midi = FindMidiAssignable(static_cast<int>(GetParamIdFromIdx(mParamIdxToPaint)));
    // Fully transparent white stands for no overlay. With a value marker, this fill and the
    // disabled one below cover just the text half.
    if (midi != nullptr && midi->GetLearnOverlayColour() != 0x00FFFFFFu)
    {
        g.setColour(juce::Colour(midi->GetLearnOverlayColour()));
        g.fillRect(0, 0, W, h);
    }
    if (IsDisabledInTree() && GetDisableColour().getAlpha() != 0)
    {
        g.setColour(GetDisableColour());
        g.fillRect(0, 0, W, h);
    }
}

// The span grows from the middle and its start argument is ignored; the sign of length gives the
// side. At width 102 and length -0.5 the centre is 51 and len is -25, so the bar covers 26 to 51,
// one pixel above the bottom edge. With bothDirections a bar of half the height mirrors it on the
// other side.
void TextSlider::PaintValueSpan(juce::Graphics& g, juce::Colour a, juce::Colour b, bool bothDirections, float,
                                float length) const
{
    g.setColour(a.overlaidWith(b));
    const float W = static_cast<float>(getWidth());
    const float H = static_cast<float>(getHeight());
    const float c = W / 2.0f;
    const float len = (c - 1.0f) * length;
    const float t = mSpanHeight * H;
    g.fillRect(len < 0.0f ? c + len : c, (H - 1.0f) - t, std::fabs(len), t);
    if (bothDirections)
        g.fillRect(len > 0.0f ? c - len : c, (H - 1.0f) - t / 2.0f, std::fabs(len), t / 2.0f);
}

void TextSlider::PaintValueMark(juce::Graphics& g, juce::Colour a, juce::Colour b, int paramId,
                                float value) const
{
    if (!mValueMarker || std::isnan(value))
        return;
    g.setFont(GetScaledFont());
    g.setColour(a.overlaidWith(b));
    // With a parameter id and mapping on, the text is formatted from the parameter's current
    // value, and the value passed in serves just for the NaN test above.
    const std::string text = paramId != -1 && mDisplayMapping ? FormatValue(paramId, true)
                                                              : TextSliderFixed(value, mPrecisionDisplayed);
    g.drawText(juce::String::fromUTF8(text.c_str()), 0, getHeight() / 2, getWidth(), getHeight() / 2,
               GetJustification(), true);
}

const DeclarativeUI::AttributesMap& TextSlider::GetTextSliderAttributesMap()
{
    // Built once, on the first call, on top of the base slider's map. The defaults given here
    // repeat the field initialisers in the class, so a change to one needs the other.
    static const DeclarativeUI::AttributesMap table = []
    {
        using C = TextSlider;
        DeclarativeUI::AttributesMap map("textslider", ISlider::GetSliderAttributesMap());
        map.DefReadWrite(TextSliderAttribute::kDisplayMapping, &C::mDisplayMapping, true)
            .DefReadWrite(TextSliderAttribute::kDisplayUnit, &C::mDisplayUnit, false)
            .DefReadWrite(TextSliderAttribute::kPrecisionDisplayed, &C::mPrecisionDisplayed, 3u)
            .DefReadWrite(TextSliderAttribute::kAdaptPrecision, &C::mAdaptPrecision, false)
            .DefReadWrite(TextSliderAttribute::kSpanHeight, &C::mSpanHeight, 0.2f)
            .DefReadWrite(TextSliderAttribute::kValueMarker, &C::mValueMarker, false);
        return map;
    }();
    return table;
}

const DeclarativeUI::AttributesMap& TextSlider::GetAttributesMap() const
{
    return GetTextSliderAttributesMap();
}

} // namespace Velkaro::JuceVelkaroLib
