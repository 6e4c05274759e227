/*
 * Maps mouse gestures, typed text and a timed reset to a parameter's normalized value, and that
 * value back to a frame or a text. Create reads the element, constructs the slider through Init,
 * loads the image and then binds the parameters, in that order. User changes go through
 * SetNormalizedValue, which works in the displayed direction, undoes the reversal, rounds, and
 * then informs the controller and the signals. GetDisplayedValue is the matching read. BeginEdit
 * and EndEdit are paired through mEditing, and a drag accumulates in mGuiOldValueNormalized.
 */
#include "jucevelkarolib/src/widgets/sliders/Slider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/StringUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/sliders/ISliderAttribute.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::GuardGuiCallback;
using DeclarativeUI::IParameterController;
using DeclarativeUI::SmartComponent;

namespace
{

// The position of a name in this list is cast to SliderStyle in GetSliderAttribute, so the order
// must match the enum.
constexpr const char* kSliderStyleNames[] = {
    "kRotaryKnob",    "kVerticalFader",         "kVerticalBar",   "kVerticalFaderAndBar", "kHorizontalFader",
    "kHorizontalBar", "kHorizontalFaderAndBar", "kDraggableText", "kDraggableIcon"};

std::string SliderAttributeText(const UIBuilderUtils::ElementReader& element, const char* name)
{
    return xml_tools::ValueOr(element.Find(name));
}

// Accepts digits alone, with no sign or blanks, and refuses the empty text, so that a text that
// passes can't make std::stoi fail for want of a number.
bool SliderIsWholeNumber(const std::string& text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The frame count written at the end of an image's file name ("knob_64.png").
int SliderFramesFromPath(const std::string& path)
{
    std::string stem = path;
    const std::size_t dot = stem.rfind('.');
    const std::size_t slash = stem.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem = stem.substr(0, dot);
    const std::size_t underscore = stem.rfind('_');
    if (underscore == std::string::npos)
        return 0;
    const std::string tail = stem.substr(underscore + 1);
    // Fewer than 9 digits means at most 99999999, which fits an int, so stoi can't go out of
    // range. 0 stands for a name without a count.
    return SliderIsWholeNumber(tail) && tail.size() < 9 ? std::stoi(tail) : 0;
}

float SliderClampUnit(float v)
{
    // std::clamp hands NaN back unchanged, so it is tested first and becomes 0.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

} // namespace

// ---------------------------------------------------------------- reset timer

void TimerReset::timerCallback()
{
    // The slider sets mOwner to null in its destructor, after stopping the timer, so a late
    // callback finds nothing to act on.
    if (mOwner != nullptr)
        GuardGuiCallback("timerCallback", mOwner, [this] { mOwner->ResetStep(); });
}

// Takes one step of a straight run from the value at release to the default. With a duration of
// 200 ms, total is 20: the first call, with 20 steps left, sets the default plus 19/20 of the
// distance, and the call with 1 left sets the default exactly. No timer is started after that.
void Slider::ResetStep()
{
    mResetTimer.stopTimer();
    float d = GetParameterController(kNoParamId)->GetDefaultValue();
    // mResetStartValue and SetNormalizedValue are both in the displayed direction, so the default
    // has to be mirrored too before they are mixed.
    if (mReverse)
        d = 1.0f - d;
    const float total = std::ceil(static_cast<float>(mResetDurationMs) * 0.1f);
    if (total <= 0.0f)
        return;
    SetNormalizedValue(static_cast<float>(mResetStepsLeft - 1) * (mResetStartValue - d) / total + d);
    if (mResetStepsLeft >= 2)
    {
        // With 200 ms and 20 steps left the formula gives 0, which is raised to 1 ms; later steps
        // come 10 ms apart.
        mResetTimer.startTimer(std::max(1, std::min(mResetDurationMs - 10 * mResetStepsLeft, 10)));
        --mResetStepsLeft;
    }
}

// ---------------------------------------------------------------- construction

Slider::Slider(const std::string& name, const SSliderAttribute& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
    Init(attributes);
}

Slider::Slider(const std::string& name, const SSliderAttribute& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<std::uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this)
{
    Init(attributes);
}

// The timer goes first so that no reset step runs during the teardown. An open gesture is then
// ended, so that the controller gets the EndEdit that belongs to its BeginEdit. The editor must
// forget this listener before the slider is gone.
Slider::~Slider()
{
    mResetTimer.stopTimer();
    mResetTimer.mOwner = nullptr;
    CloseGesture();
    if (mTextEditor != nullptr)
        mTextEditor->removeListener(this);
    if (isCurrentlyModal(false))
        exitModalState(0);
}

// Styles not listed here, the knob and the draggable text among them, are dragged vertically.
bool Slider::IsHorizontal(SliderStyle style) noexcept
{
    return style == kHorizontalFader || style == kHorizontalBar || style == kHorizontalFaderAndBar;
}

// Runs once from either constructor. The attributes are copied before the first controller read,
// because UpdateDiscreteCount tests the value offset and GetDisplayedValue needs the discrete
// count and the reverse flag.
void Slider::Init(const SSliderAttribute& attributes)
{
    mImageCount = attributes.imageNb;
    mStyle = attributes.style;
    mReverse = attributes.styleReverse;
    mCircular = attributes.circular;
    mFaderCursorSize = attributes.faderCursorSize;
    mFineTune = attributes.fineTune;
    mFollowMouse = attributes.followMouse;
    mDiscreteValueOffset = attributes.discreteValueOffset;
    mOrigin = attributes.origin;
    mCroppingMin = attributes.croppingMin;
    mCroppingMax = attributes.croppingMax;
    mShowGhost = attributes.showGhost;
    mInnerWidth = attributes.innerWidth;
    mShiftPx = attributes.shiftPx;
    mUnboundedDrag = attributes.unboundedDrag;
    mResetTimer.mOwner = this;
    // Written as a negated range test so that NaN, for which both comparisons are false, also
    // falls back to 1.
    if (!(mInnerWidth >= 0.0f && mInnerWidth <= 1.0f))
        mInnerWidth = 1.0f;
    SetClickedOnPress(true);
    if (mStyle == kDraggableText)
    {
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        mTextEditor = std::make_unique<juce::TextEditor>();
        mTextEditor->setInputRestrictions(6, "-0.123456789");
        mTextEditor->setSelectAllWhenFocused(true);
        mTextEditor->setColour(juce::TextEditor::textColourId, juce::Colour(0xFFFF0000u));
        mTextEditor->setColour(juce::TextEditor::highlightColourId, juce::Colour(0x66FF9900u));
        mTextEditor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        // Added as a hidden child; OpenValueEditor shows it. Other styles leave mTextEditor null,
        // which the editor methods test for.
        addChildComponent(mTextEditor.get());
    }
    else
        SetParamTooltipPopup(true);
    UpdateDiscreteCount(123);

    RegisterSlot<void(int)>("Reverse", DeclarativeUI::e_void_int, [this](int on) { mReverse = on > 0; });
    RegisterSlot<void(int)>("SetNbDiscretizationSteps", DeclarativeUI::e_void_int,
                            [this](int steps) { mDiscretizationSteps = steps; });
    RegisterSlot<void(const std::string&)>("SetImage", DeclarativeUI::e_void_string,
                                           [this](const std::string& path)
                                           {
                                               SetImageStrip("image", path);
                                               repaint();
                                           });

    // The parameter's own mapping is the starting point. The element's mapping then replaces it as
    // a whole, and the precision attributes come last so that they apply to whichever mapping is
    // in use.
    mMapping = GetParameterController(kNoParamId)->GetMapping();
    mGuiOldValueNormalized = GetDisplayedValue();
    mFineTuneResidual = FineTuneOffset(mMapping, PlainOf(mGuiOldValueNormalized));
    // Sets the first frame index, which SizeFromImage later uses to ask a strip for its frame
    // size.
    OnSliderValueChanged(kNoParamId);
    if (attributes.ownMapping)
        mMapping = attributes.mapping;
    if (attributes.mappingPrecision != -1)
    {
        mMapping.mSteps = attributes.mappingPrecision;
        // Without a fine-tune precision the plain one serves for both, so holding Ctrl then slows
        // the drag but gives no finer rounding.
        mMapping.mFineSteps = attributes.mappingPrecisionFineTune != -1 ? attributes.mappingPrecisionFineTune
                                                                        : attributes.mappingPrecision;
    }
    if (attributes.automaticResetMs != -1)
        mResetDurationMs = attributes.automaticResetMs;
}

// Sets mDiscreteCount to the number of items, or to -1 for a continuous parameter; the value
// methods choose their branch by it. An offset on a continuous parameter is refused, since it is
// added to an item index. The line and source arguments only go into the exception.
void Slider::UpdateDiscreteCount(int line, const char* source)
{
    IParameterController* controller = GetParameterController(kNoParamId);
    if (controller->IsDiscrete())
        mDiscreteCount = controller->GetItemCount();
    else
    {
        if (mDiscreteValueOffset != 0)
            ThrowCException(
                "The slider attribute discrete-value-offset can be used only for discrete parameters.",
                {source, line});
        mDiscreteCount = -1;
    }
}

// Starts from the struct's defaults and overwrites what the element gives; a null node returns the
// defaults unchanged. The image is read before the frame count, because the count may have to come
// from the image's file name.
Slider::SSliderAttribute Slider::GetSliderAttribute(const Node* node, DeclarativeUI::SShared& shared)
{
    SSliderAttribute a;
    if (node == nullptr)
        return a;
    const std::string elementName = xml_tools::NameOf(*node);
    const UIBuilderUtils::ElementReader element(node, shared);
    const auto find = [&](const char* name) { return element.Find(name); };
    const auto evaluate = [&](const char* name, double fallback)
    {
        const auto* found = find(name);
        return found != nullptr
                   ? UIBuilderUtils::EvaluateExpression(xml_tools::ValueOf(*found), shared.mNumericConstants)
                   : fallback;
    };

    if (const auto* found = find("style"))
    {
        const std::string text = xml_tools::ValueOf(*found);
        const auto* match = std::find(std::begin(kSliderStyleNames), std::end(kSliderStyleNames), text);
        // A style that is not in the list keeps the default and just logs a warning, so a misspelt
        // name does not stop the view from loading.
        if (match != std::end(kSliderStyleNames))
            a.style = static_cast<SliderStyle>(match - std::begin(kSliderStyleNames));
        else
            GetLogger().Log("description", CLog::Warning, "unknown style :", text,
                            ", set it to default value kRotaryKnob");
    }
    if (const auto* found = find("inner-width"))
        a.innerWidth = static_cast<float>(Velkaro::NumberText::LeadingDouble(xml_tools::ValueOf(*found)));
    if (const auto* found = find("shift-px"))
        a.shiftPx = static_cast<int>(Velkaro::NumberText::LeadingDouble(xml_tools::ValueOf(*found)));
    // Each pair ties an attribute name to the field it fills, and an absent attribute leaves that
    // field alone. std::atoi gives 0 for a text that does not start with a number.
    for (auto [name, field] :
         {std::pair{"mapping-precision", &a.mappingPrecision},
          std::pair{"mapping-precision-finetune", &a.mappingPrecisionFineTune},
          std::pair{"cropping-min", &a.croppingMin}, std::pair{"cropping-max", &a.croppingMax}})
        if (const auto* found = find(name))
            *field = std::atoi(xml_tools::ValueOf(*found).c_str());
    for (auto [name, field] :
         {std::pair{"style-reverse", &a.styleReverse}, std::pair{"circular", &a.circular},
          std::pair{"fine-tune", &a.fineTune}, std::pair{"follow-mouse", &a.followMouse}})
        if (const auto* found = find(name))
            *field = xml_tools::GetBool(found, elementName);
    if (const auto* found = find("unbounded-drag"))
        a.unboundedDrag = xml_tools::GetBoolWithConstants(found, elementName, shared.mNumericConstants);
    if (const auto* found = find("show-ghost"))
        a.showGhost = xml_tools::GetBoolWithConstants(found, elementName, shared.mNumericConstants);
    // -1 means not given: Init then leaves mResetDurationMs as it is.
    a.automaticResetMs = static_cast<int>(evaluate("automatic-reset-ms", -1.0));
    a.faderCursorSize = static_cast<int>(evaluate("fader-cursor-size", 0.0));
    a.discreteValueOffset = static_cast<int>(evaluate("discrete-value-offset", 0.0));
    a.origin = static_cast<float>(evaluate("origin", 0.0));

    a.image = UIBuilderUtils::ResolveConstants(SliderAttributeText(element, "image"), shared.mTextConstants);
    if (const auto* found = find("image-nb"))
    {
        std::string text = xml_tools::ValueOf(*found);
        // A text that is not plain digits may name a constant and is resolved first. std::stoi
        // throws if the result still does not start with a number.
        if (!SliderIsWholeNumber(text))
            text = UIBuilderUtils::ResolveConstants(text, shared.mTextConstants);
        a.imageNb = std::stoi(text);
    }
    else
    {
        a.imageNb = SliderFramesFromPath(a.image);
        // A knob needs the count to choose a frame. Other styles may go without: a count of 0
        // means the image is a single cursor, as PlaceMouseOnValue shows.
        if (a.imageNb == 0 && a.style == kRotaryKnob)
            UIBuilderUtils::CheckRequiredAttribute(nullptr, kSource, 1235, "image-nb", "");
    }

    const auto* mapping = find("mapping");
    const auto* minimum = find("mapping-min");
    const auto* maximum = find("mapping-max");
    // Giving one of the three attributes makes both limits required, while a missing name means
    // "linear". ownMapping tells Init to drop the parameter's mapping in favour of this one.
    if (mapping != nullptr || minimum != nullptr || maximum != nullptr)
    {
        UIBuilderUtils::CheckRequiredAttribute(minimum, kSource, 1259, "mapping-min", "");
        UIBuilderUtils::CheckRequiredAttribute(maximum, kSource, 1260, "mapping-max", "");
        const std::string name = xml_tools::ValueOr(mapping, "linear");
        a.mapping = PotardMappingUtils::MapValue(name, -1, static_cast<float>(evaluate("mapping-min", 0.0)),
                                                 static_cast<float>(evaluate("mapping-max", 1.0)));
        a.ownMapping = true;
    }
    return a;
}

Slider::SliderElement Slider::ReadSliderElement(const Node* node, const std::string& name,
                                                DeclarativeUI::SShared& shared, const char* what)
{
    if (node == nullptr)
        ThrowCException(std::string("No element for ") + what + " " + name, {kSource});
    SliderElement element{DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared),
                          GetSliderAttribute(node, shared)};
    const auto& parameters = element.parameters;
    // The current parameter wins if the element names one; otherwise it is the first in the list,
    // or 0 when the list is empty. With ids 7 and 9 and no current one the result is 7.
    element.firstParamId = parameters.currentParamId != -1
                               ? static_cast<std::uint32_t>(parameters.currentParamId)
                           : parameters.paramIds.empty() ? 0u
                                                         : parameters.paramIds.front();
    return element;
}

// The slider is constructed on the first parameter alone and gets its full list in BindParameters.
// The image has to be loaded before that call, because the size is taken from it there.
std::unique_ptr<SmartComponent> Slider::Create(const Node* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    const auto [parameters, attributes, first] = ReadSliderElement(node, name, shared, "slider");
    auto slider = std::make_unique<Slider>(name, attributes, shared.mGenerator, first);
    slider->LoadSliderImage(attributes, name, "slider", 1331, 1335);
    const auto* focusedBg = node->first_attribute("focused-bg-color");
    const auto* focusedBorder = node->first_attribute("focused-border-color");
    // The focus colours count as a pair: if one is missing, neither is set.
    if (focusedBg != nullptr && focusedBorder != nullptr)
    {
        slider->mFocusedBackgroundColour = VColour::GetColourFromAttribute(focusedBg, shared);
        slider->mFocusedBorderColour = VColour::GetColourFromAttribute(focusedBorder, shared);
    }
    // The presence of the attribute is enough, and its value is not read. mouseDoubleClick uses
    // the flag to open the editor even where a double click could reset.
    if (node->first_attribute("type-value") != nullptr)
        slider->mTypeValue = true;
    slider->BindParameters(*node, name, shared, parameters);
    return slider;
}

void Slider::LoadSliderImage(const SSliderAttribute& attributes, const std::string& name, const char* what,
                             int stripLine, int imageLine, const char* source)
{
    if (attributes.image.empty())
        return;
    // More than one frame is loaded as a strip; 0 or 1 is loaded as one picture. An element
    // without an image is accepted and loads nothing.
    if (attributes.imageNb > 1)
    {
        if (!SetImageStrip("image", attributes.image))
            ThrowCException("Can't find image strip " + attributes.image + " for " + what + " " + name,
                            {source, stripLine});
    }
    else if (!AddImage("image", attributes.image, true))
        ThrowCException("Can't find image " + attributes.image + " for " + what + " " + name,
                        {source, imageLine});
}

void Slider::BindParameters(const Node& node, const std::string& name, DeclarativeUI::SShared& shared,
                            const DeclarativeUI::ParametersAttributes& parameters)
{
    SizeFromImage("image");
    DeclarativeUI::ParametersAttributes::InitViewControlled(node, name, shared, parameters, *this, true,
                                                            mExtras);
    // The learn and map-assign display of every bound parameter.
    InitMidiAssignables(shared.mMidiAssignmentManager, this);
    // Init counted the items of the constructor's parameters. The binding above may have changed
    // the current one, so the count and the shown value are taken again.
    UpdateDiscreteCount(123);
    OnSliderValueChanged(kNoParamId);
    ParamTooltipManager::Register(shared, *this, *this, parameters);
}

// ---------------------------------------------------------------- values

float Slider::GetDisplayedValue()
{
    IParameterController* controller = GetParameterController(kNoParamId);
    // Gives the value as the user sees it. With 5 items, a raw 0.3 gives index 1 and so 0.25, and
    // 1.0 gives 5, is held at index 4 and becomes 1. The reversal comes last, on the snapped
    // value, and SetNormalizedValue undoes it first.
    float v = SliderClampUnit(controller->GetValue());
    if (mDiscreteCount > 0)
    {
        const int n = controller->GetItemCount();
        const int i = n < 1 ? 0 : std::clamp(static_cast<int>(v * static_cast<float>(n)), 0, n - 1);
        // One item would divide by zero, so it sits at 0.
        v = mDiscreteCount == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(mDiscreteCount - 1);
    }
    return mReverse ? 1.0f - v : v;
}

float Slider::PlainOf(float normalized) const
{
    return mMapping.NormalizedToPlain(normalized);
}

// value is in the displayed direction, so a caller holding a raw value must mirror it first when
// mReverse is set. NaN and values outside 0 to 1 are limited here.
void Slider::SetNormalizedValue(float value)
{
    const float a = SliderClampUnit(mReverse ? 1.0f - value : value);
    float sent = a;
    if (mDiscreteCount >= 1)
    {
        // With 5 items, 0.6 gives index 3 and 3 / 4 = 0.75 is sent. Reading 0.75 back gives 3.75
        // and so index 3 again, which keeps the round trip stable.
        const int i =
            std::clamp(static_cast<int>(a * static_cast<float>(mDiscreteCount)), 0, mDiscreteCount - 1);
        sent = mDiscreteCount == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(mDiscreteCount - 1);
        if (auto* signal = GetDiscreteValueChangedSignal())
            (*signal)(i);
    }
    else if (mMapping.mSteps != -1)
    {
        float p = PlainOf(a);
        // Rounds in plain units by writing the number as text and reading it back, through the
        // same FloatToString that GetValueText uses, so the value sent agrees with the text shown.
        p = std::stof(FloatToString(p, mFineTuneActive ? mMapping.mFineSteps : mMapping.mSteps));
        // A coarse drag keeps the fine part set earlier: the residual measured at the press is
        // added after the rounding, or the first coarse move would wipe out a fine adjustment.
        if (!mFineTuneActive && mFineTuneResidual != 0.0f)
            p += mFineTuneResidual;
        sent = SliderClampUnit(mMapping.PlainToNormalized(p));
    }
    // The controller is told before the signals, so a listener that reads the parameter finds the
    // new value.
    SetNotifiedValues(true, sent);
    if (mValueScaledChangedSignal != nullptr)
        (*mValueScaledChangedSignal)(
            static_cast<double>(GetParamIdFromIdx(std::max(0, GetCurrentParamIndex()))),
            static_cast<double>(PlainOf(sent)));
    if (auto* signal = GetValueChangedSignal())
        (*signal)(static_cast<double>(sent));
    if (auto* signal = GetValueChangedWithIdSignal())
        (*signal)(static_cast<int>(GetParamIdFromIdx(std::max(0, GetCurrentParamIndex()))), sent);
}

// Returns how many pixels of movement cover the whole range, so a smaller number means a faster
// drag: 25 pixels are 0.1 at 250 but 0.00625 at 4000. It also sets mFineTuneActive, which
// SetNormalizedValue reads, so it must be called first for each drag event.
float Slider::GetSensitivity(const juce::MouseEvent& event)
{
    mFineTuneActive = false;
    // Following the mouse comes first and so rules out fine tuning: the range equals the slider's
    // length, and the value keeps pace with the pointer. The floor of 1 avoids a division by zero
    // in mouseDrag.
    if (mFollowMouse && mStyle != kDraggableText && mStyle != kDraggableIcon)
        return static_cast<float>(std::max(1, IsHorizontal(mStyle) ? getWidth() : getHeight()));
    if (mFineTune && (event.mods.isCtrlDown() || event.mods.isRightButtonDown()))
    {
        mFineTuneActive = true;
        return 4000.0f;
    }
    if (mDiscreteCount > 0 && mStyle == kVerticalFader)
        return static_cast<float>(std::max(1, 2 * getHeight()));
    return 250.0f;
}

// A negative index means the current parameter. The text comes from the raw value, without the
// reversal, and textEditorReturnKeyPressed reads typed text the same way.
std::string Slider::GetValueText(int paramIndex)
{
    const std::uint32_t id = paramIndex < 0 ? kNoParamId : GetParamIdFromIdx(paramIndex);
    IParameterController* controller = GetParameterController(id);
    if (mDiscreteCount < 1)
    {
        const float p = PlainOf(SliderClampUnit(controller->GetValue()));
        const bool fine = FineTuneOffset(mMapping, p) != 0.0f;
        return FloatToString(p, fine ? mMapping.mFineSteps : mMapping.mSteps);
    }
    const int count = mDiscreteCount;
    const int i = std::clamp(
        static_cast<int>(static_cast<float>(count) * SliderClampUnit(controller->GetValue())), 0, count - 1);
    // With an offset of 1, index 2 reads as "3". The Return handler subtracts the same offset.
    return std::to_string(i + mDiscreteValueOffset);
}

// Maps 0..1 to frames counted from 1: with 64 frames, 0.5 gives 33 and 1.0 gives 64. Without
// images the answer is 1.
int Slider::FrameOf(float value) const
{
    if (mImageCount < 1)
        return 1;
    return std::clamp(static_cast<int>(static_cast<float>(mImageCount) * value), 0, mImageCount - 1) + 1;
}

void Slider::OnParameterChanged(std::uint32_t paramId)
{
    GuardGuiCallback("OnParameterChanged", this, [this, paramId] { OnSliderValueChanged(paramId); });
}

// The id is ignored, because the value shown is the current parameter's whichever one reported the
// change.
void Slider::OnSliderValueChanged(std::uint32_t)
{
    const float v = GetDisplayedValue();
    if (mStyle != kDraggableText)
    {
        const int frame = FrameOf(v);
        // An image slider repaints on a change of frame alone. Without an image there is no frame
        // to compare, so each change repaints.
        if (mImageCount >= 1 && frame == mFrameIndex)
            return;
        mFrameIndex = frame;
        repaint();
        return;
    }
    IParameterController* controller = GetParameterController(kNoParamId);
    if (controller->IsDiscrete())
    {
        const auto& names = controller->GetItemNames();
        const int count = static_cast<int>(names.size());
        if (count > 0)
        {
            const int i = std::clamp(
                static_cast<int>(static_cast<float>(count) * SliderClampUnit(controller->GetValue())), 0,
                count - 1);
            // The text is set only if it differs from the one shown, so an unchanged item does not
            // set it again.
            if (GetText() != names[static_cast<std::size_t>(i)])
                SetText(names[static_cast<std::size_t>(i)]);
        }
    }
    repaint();
}

void Slider::SetGhostValue(float value)
{
    if (!mShowGhost)
        return;
    mGhostValue = value;
    // A negative value is stored, but no frame is chosen for it and no repaint is asked for. The
    // draggable text has no frames at all.
    if (value < 0.0f || mStyle == kDraggableText)
        return;
    const int frame = FrameOf(value);
    if (frame != mGhostFrameIndex)
    {
        mGhostFrameIndex = frame;
        repaint();
    }
}

// ---------------------------------------------------------------- gestures

bool Slider::IsLearning() const
{
    // Tells whether the current parameter shows its MIDI-learn display. In that state the mouse
    // handlers leave the value alone, so a click can pick the slider without moving it. An index
    // with no binding counts as not learning.
    if (GetBindingCount() == 0)
        return false;
    const std::size_t index = static_cast<std::size_t>(std::max(0, GetCurrentParamIndex()));
    return index < GetBindingCount() && GetBinding(index).midi.IsLearnDisplayActive();
}

void Slider::OpenGesture()
{
    if (mEditing)
        return;
    mEditing = true;
    GuardGuiCallback("BeginEdit", this, [this] { GetParameterController(kNoParamId)->BeginEdit(); });
}

// Does nothing unless a gesture is open, so mouseUp, visibilityChanged and the destructor can all
// call it without sending a second EndEdit.
void Slider::CloseGesture()
{
    if (!mEditing)
        return;
    mEditing = false;
    GuardGuiCallback("EndEdit", this, [this] { GetParameterController(kNoParamId)->EndEdit(); });
}

void Slider::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    GuardGuiCallback(
        "mouseDown", this,
        [this, &event]
        {
            IParameterController* controller = GetParameterController(kNoParamId);
            if (!mEditing)
            {
                // The gesture is opened before a value can be set, so a jump to the pointer below
                // is already part of it.
                controller->BeginEdit();
                mEditing = true;
            }
            // A reset still running from the last release would otherwise move the value under the
            // user's hand.
            mResetTimer.stopTimer();
            const float value = GetDisplayedValue();
            // Measured from the value before the jump below, which then adds it back in
            // SetNormalizedValue.
            mFineTuneResidual = FineTuneOffset(mMapping, PlainOf(value));
            // The controller hears of the click even in learn mode, which is why the learn test
            // comes after it.
            controller->OnControlClicked(event.mods.isPopupMenu() || event.mods.isCtrlDown(), false);
            if (IsLearning())
                return;
            const juce::Point<float> screen = event.getScreenPosition().toFloat();
            mLastMouseX = screen.x;
            mLastMouseY = screen.y;
            if (mStyle != kRotaryKnob && mStyle != kDraggableText && getWidth() > 0 && getHeight() > 0)
            {
                const bool horizontal = IsHorizontal(mStyle);
                const float length = static_cast<float>(horizontal ? getWidth() : getHeight());
                // The cursor size is given for the height at load time and scaled to the present
                // one: 20 at a loaded height of 100 becomes 40 at 200.
                const float cursor = mInitialHeight > 0 ? static_cast<float>(getHeight()) /
                                                              static_cast<float>(mInitialHeight) *
                                                              static_cast<float>(mFaderCursorSize)
                                                        : static_cast<float>(mFaderCursorSize);
                const float t =
                    horizontal
                        ? event.position.x / static_cast<float>(getWidth())
                        : std::clamp(1.0f - event.position.y / static_cast<float>(getHeight()), 0.0f, 1.0f);
                // With mJumpOutsideCursorOnly, a press on the cursor must not make it jump. For a
                // cursor of 40 in a length of 200, the pointer has to be more than 0.1 away from
                // the value. A cursor size of 0 then means no jump at all.
                if (!mJumpOutsideCursorOnly ||
                    (cursor > 0.0f && std::abs(t - value) > cursor * 0.5f / length))
                    SetNormalizedValue(t);
            }
            // The drag starts from the value as it stands after the jump and the rounding.
            mGuiOldValueNormalized = GetDisplayedValue();
            // Lets the pointer travel on past the screen edges; mouseUp switches this off again.
            if (mUnboundedDrag && event.source.canDoUnboundedMovement())
                event.source.enableUnboundedMouseMovement(true, false);
        });
    if (!IsLearning())
        SmartComponent::mouseDown(event);
}

// Works on the movement since the last event. The sum is kept unrounded in mGuiOldValueNormalized,
// so slow drags are not lost: single pixels of 0.004 add up until a discrete parameter reaches its
// next item.
void Slider::mouseDrag(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    if (mDragLocked || IsLearning())
    {
        SmartComponent::mouseDrag(event);
        return;
    }
    GuardGuiCallback(
        "mouseDrag", this,
        [this, &event]
        {
            const float s = GetSensitivity(event);
            const juce::Point<float> screen = event.getScreenPosition().toFloat();
            const float offset = IsHorizontal(mStyle) ? screen.x - mLastMouseX : mLastMouseY - screen.y;
            // Remembered until the release, where it separates a click from a drag.
            if (offset != 0.0f)
                mMouseMoved = true;
            const float mouseDiff = offset / s;
            float n = mGuiOldValueNormalized + mouseDiff;
            const auto logDrag = [&]
            {
                CLog& log = GetLogger();
                if (log.IsEnabled("gui_event", CLog::Notice))
                    log.Log("gui_event", CLog::Notice,
                            "Slider::MouseDrag mGuiOldValueNormalized=", mGuiOldValueNormalized,
                            " - mParamFloatValue=", GetDisplayedValue(), "\n[LOG] ## sensitivity = ", s,
                            "\n[LOG] ## mouseDiff = ", mouseDiff, "\n[LOG] ## offset = ", offset);
            };
            if (mDiscretizationSteps != -1)
            {
                // Leaves without updating the last mouse position, so the movement builds up until
                // it reaches a tenth of the range, 25 pixels at a sensitivity of 250. The return
                // leaves just this lambda; the base class still receives the drag.
                if (std::abs(mouseDiff) < 0.1f)
                {
                    logDrag();
                    return;
                }
                const int k = mDiscretizationSteps;
                // Each tenth of the range moves one step. With 5 steps and a value of 0.5, j is 2,
                // so upwards gives 3 * 0.25 = 0.75 and downwards 0.25. The ends are held at 0 and
                // 1, and a single step stays at 0.
                const int j = std::clamp(static_cast<int>(mGuiOldValueNormalized * static_cast<float>(k)), 0,
                                         std::max(0, k - 1));
                const float step = k == 1 ? 0.0f : 1.0f / static_cast<float>(k - 1);
                n = k == 1 ? 0.0f
                           : std::clamp(
                                 (mouseDiff > 0.0f ? static_cast<float>(j + 1) : static_cast<float>(j - 1)) *
                                     step,
                                 0.0f, 1.0f);
            }
            // A circular slider wraps round: 1.2 becomes 0.2 and -0.3 becomes 0.7.
            if (mCircular)
            {
                if (n > 1.0f)
                    n = std::fmod(n, 1.0f);
                else if (n < 0.0f)
                    n = 1.0f - std::fmod(-n, 1.0f);
            }
            // Elsewhere the sum may pass the ends, and the pointer must first come back as far: at
            // 1.2 that is 50 pixels at a sensitivity of 250. An unbounded drag limits the sum
            // itself, so the first movement back counts at once.
            if (mUnboundedDrag)
                n = std::clamp(n, 0.0f, 1.0f);
            mGuiOldValueNormalized = n;
            mLastMouseX = screen.x;
            mLastMouseY = screen.y;
            SetNormalizedValue(std::clamp(n, 0.0f, 1.0f));
            logDrag();
        });
    SmartComponent::mouseDrag(event);
}

void Slider::mouseUp(const juce::MouseEvent& event)
{
    // A gesture opened before the slider was disabled is closed all the same.
    CloseGesture();
    // A slider disabled during a drag ignores the rest of the release, but the movement flag is
    // cleared so that the next click is not taken for a drag.
    if (IsDisabledInTree())
    {
        mMouseMoved = false;
        return;
    }
    GuardGuiCallback("mouseUp", this,
                     [this, &event]
                     {
                         // With two steps, a click without movement works as a switch: a value
                         // above 0 goes to 0, and 0 goes to 1.
                         if (mDiscretizationSteps == 2 && !mMouseMoved)
                             SetNormalizedValue(GetDisplayedValue() > 0.0f ? 0.0f : 1.0f);
                         if (mUnboundedDrag && event.source.canDoUnboundedMovement())
                         {
                             // The pointer is given back, and after a real drag it is placed where
                             // the value is drawn, since its own position no longer matches the
                             // value.
                             event.source.enableUnboundedMouseMovement(false, false);
                             if (mMouseMoved)
                                 PlaceMouseOnValue(event);
                         }
                     });
    mMouseMoved = false;
    SmartComponent::mouseUp(event);
    mFineTuneActive = false;
    mResetTimer.stopTimer();
    // Prepares the automatic reset in steps of 10 ms: 200 ms gives 20 steps, the same total that
    // ResetStep divides by. The start value is taken after the click handling above, which may
    // have changed it.
    mResetStepsLeft = static_cast<int>(std::ceil(static_cast<float>(mResetDurationMs) * 0.1f));
    GuardGuiCallback("mouseUp", this, [this] { mResetStartValue = GetDisplayedValue(); });
    // A duration below 1 ms means no automatic reset, and the timer stays stopped.
    if (mResetDurationMs >= 1)
        mResetTimer.startTimer(std::min(mResetDurationMs, 10));
}

// Hiding the slider during a drag or while text is being typed ends both, so that the controller
// is not left with an open gesture and the modal state is not held by something invisible.
void Slider::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (!isVisible())
    {
        CloseGesture();
        CloseValueEditor();
    }
}

// Works out where the value sits along the slider's length, then moves the pointer there. Styles
// without such a line, like the knob, use the centre of the slider.
void Slider::PlaceMouseOnValue(const juce::MouseEvent& event)
{
    const float v = GetDisplayedValue();
    int x = getWidth() / 2;
    int y = getHeight() / 2;
    const auto image = GetImage("image");
    const bool singleCursor = mImageCount == 0 && image != nullptr && image->isValid();
    switch (mStyle)
    {
    case kVerticalFader:
    case kVerticalFaderAndBar:
        // With a single cursor image, the middle of the drawn cursor is used. Otherwise the track
        // is assumed to start at half the cursor size or 5 percent of the length, whichever is
        // larger.
        if (singleCursor)
            y = GetFaderCursorBounds(*image, v).getCentreY();
        else
        {
            const int m = static_cast<int>(std::max(mFaderCursorSize * 0.5f, getHeight() * 0.05f));
            y = getHeight() - m - static_cast<int>(v * static_cast<float>(getHeight() - 2 * m));
        }
        break;
    case kVerticalBar:
    case kDraggableIcon:
    {
        // Leaves 5 percent free at both ends: at a height of 200 and a value of 0.25, m is 10 and
        // y is 200 - 10 - 45 = 145.
        const int m = static_cast<int>(getHeight() * 0.05f);
        y = getHeight() - m - static_cast<int>(v * static_cast<float>(getHeight() - 2 * m));
        break;
    }
    case kHorizontalFader:
    case kHorizontalFaderAndBar:
        if (singleCursor)
            x = GetFaderCursorBounds(*image, v).getCentreX();
        else
        {
            const int m = static_cast<int>(std::max(mFaderCursorSize * 0.5f, getWidth() * 0.05f));
            x = m + static_cast<int>(v * static_cast<float>(getWidth() - 2 * m));
        }
        break;
    case kHorizontalBar:
    {
        const int m = static_cast<int>(getWidth() * 0.05f);
        x = m + static_cast<int>(v * static_cast<float>(getWidth() - 2 * m));
        break;
    }
    default:
        break;
    }
    // event is const, so the pointer is moved through a copy of the source; copies refer to the
    // same device.
    juce::MouseInputSource source = event.source;
    source.setScreenPosition(localPointToGlobal(juce::Point<int>(x, y)).toFloat());
}

// Depending on the style and the keys, this opens the value editor, drops the fine part of the
// value or restores the default. The returns inside leave just the lambda, so the base class gets
// the event in each of these cases, but not in learn mode.
void Slider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (IsLearning())
        return;
    GuardGuiCallback("mouseDoubleClick", this,
                     [this, &event]
                     {
                         IParameterController* controller = GetParameterController(kNoParamId);
                         const bool allowsReset = controller->AllowsDoubleClickReset();
                         if (mStyle == kDraggableText && (!allowsReset || mTypeValue))
                         {
                             if (isEnabled())
                                 OpenValueEditor();
                             return;
                         }
                         if (!allowsReset)
                             return;
                         // With Ctrl the value stays but loses its fine part: once the residual is
                         // cleared, setting the same value again rounds it to the coarse
                         // precision.
                         if (event.mods.isCtrlDown())
                         {
                             mFineTuneActive = false;
                             mFineTuneResidual = 0.0f;
                             SetNormalizedValue(GetDisplayedValue());
                             return;
                         }
                         float d = SliderClampUnit(controller->GetDefaultValue());
                         // The default is snapped to an item exactly as the displayed value is.
                         if (mDiscreteCount > 0)
                         {
                             const int i =
                                 std::clamp(static_cast<int>(d * static_cast<float>(mDiscreteCount)), 0,
                                            mDiscreteCount - 1);
                             d = mDiscreteCount == 1
                                     ? 0.0f
                                     : static_cast<float>(i) / static_cast<float>(mDiscreteCount - 1);
                         }
                         // A reset outside a drag is a gesture of its own.
                         const bool ownGesture = !mEditing;
                         if (ownGesture)
                             controller->BeginEdit();
                         // Cleared first, or SetNormalizedValue would add the old fine part to the
                         // default.
                         mFineTuneResidual = 0.0f;
                         // d is a raw value, so it is mirrored here and SetNormalizedValue mirrors
                         // it back.
                         SetNormalizedValue(mReverse ? 1.0f - d : d);
                         if (ownGesture)
                             controller->EndEdit();
                     });
    SmartComponent::mouseDoubleClick(event);
}

// ---------------------------------------------------------------- value editor

bool Slider::IsValueEditorShown() const
{
    return mTextEditor != nullptr && mTextEditor->isVisible();
}

void Slider::OpenValueEditor()
{
    if (mTextEditor == nullptr)
        return;
    // The colour 0x00FFFFFF stands for not set, here and in the other tests of the focus colours.
    if (mFocusedBackgroundColour != juce::Colour(0x00FFFFFFu))
        mTextEditor->setColour(juce::TextEditor::backgroundColourId, mFocusedBackgroundColour);
    mTextEditor->setText(GetValueText(-1), true);
    mTextEditor->setVisible(true);
    mTextEditor->addListener(this);
    // Modal so that a click anywhere else reaches inputAttemptWhenModal and
    // closes the editor; the keyboard focus belongs to the editor, not here.
    if (!isCurrentlyModal(false))
        enterModalState(false);
    mTextEditor->grabKeyboardFocus();
    mTextEditor->setCaretVisible(true);
}

void Slider::CloseValueEditor()
{
    // Several events can ask for the same closing, such as Return followed by a loss of focus; the
    // visibility test lets just the first one act.
    if (mTextEditor == nullptr || !mTextEditor->isVisible())
        return;
    if (mFocusedBackgroundColour != juce::Colour(0x00FFFFFFu))
        mTextEditor->setColour(juce::TextEditor::backgroundColourId, GetBackgroundColour());
    // The listener goes before the editor is hidden, because hiding it takes its focus away, which
    // would call textEditorFocusLost while the closing is still under way.
    mTextEditor->removeListener(this);
    exitModalState(0);
    mTextEditor->setVisible(false);
    mTextEditor->setCaretVisible(false);
}

void Slider::inputAttemptWhenModal()
{
    // Modal only while the value editor is open: a click outside closes it.
    if (IsValueEditorShown())
        CloseValueEditor();
    else
        exitModalState(0);
}

// Reads the text in the units that GetValueText writes. For 5 items with an offset of 1, "3" gives
// index 2 and 0.5; numbers past either end are held at the first or last item. Text that can't be
// read leaves the value as it was, and the editor closes in either case.
void Slider::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    const std::string text = editor.getText().toStdString();
    GuardGuiCallback("textEditorReturnKeyPressed", this,
                     [this, &text]
                     {
                         try
                         {
                             // The whole text must be the number: "4-4" or "1.5" for an
                             // item is no number, though its start reads as one.
                             std::size_t read = 0;
                             const auto whole = [&text, &read]
                             {
                                 if (read != text.size())
                                     throw std::invalid_argument("not a whole number");
                             };
                             float normalized = 0.0f;
                             if (mDiscreteCount < 1)
                             {
                                 const float typed = std::stof(text, &read);
                                 whole();
                                 normalized = SliderClampUnit(mMapping.PlainToNormalized(typed));
                             }
                             else
                             {
                                 const int typed = std::stoi(text, &read);
                                 whole();
                                 const int i = std::max(typed - mDiscreteValueOffset, 0);
                                 normalized =
                                     mDiscreteCount == 1
                                         ? 0.0f
                                         : std::min(1.0f, static_cast<float>(i) /
                                                              static_cast<float>(mDiscreteCount - 1));
                             }
                             // A typed value is one gesture of its own.
                             IParameterController* controller = GetParameterController(kNoParamId);
                             controller->BeginEdit();
                             // normalized is a raw value, so it is mirrored once here for a
                             // reversed slider and once more inside SetNormalizedValue.
                             SetNormalizedValue(mReverse ? 1.0f - normalized : normalized);
                             controller->EndEdit();
                         }
                         catch (const std::invalid_argument&)
                         {
                             std::cout << "std::invalid_argument" << std::endl;
                         }
                         catch (const std::out_of_range&)
                         {
                             std::cout << "std::out_of_range" << std::endl;
                         }
                     });
    CloseValueEditor();
}

// The typed text is dropped and the parameter is not touched; only Return takes a value over.
void Slider::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    CloseValueEditor();
}

void Slider::textEditorFocusLost(juce::TextEditor&)
{
    CloseValueEditor();
}

// ---------------------------------------------------------------- layout

void Slider::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (mTextEditor != nullptr)
    {
        // One focus colour is enough to restyle the editor. If the background is the missing one,
        // highlighted text takes the slider's own background colour.
        const bool focused = mFocusedBackgroundColour != juce::Colour(0x00FFFFFFu) ||
                             mFocusedBorderColour != juce::Colour(0x00FFFFFFu);
        if (focused)
        {
            mTextEditor->setColour(juce::TextEditor::highlightedTextColourId,
                                   mFocusedBackgroundColour != juce::Colour(0x00FFFFFFu)
                                       ? mFocusedBackgroundColour
                                       : GetBackgroundColour());
            mTextEditor->setColour(juce::TextEditor::outlineColourId, mFocusedBorderColour);
            mTextEditor->setColour(juce::CaretComponent::caretColourId, mFocusedBorderColour);
            mTextEditor->setColour(juce::TextEditor::highlightColourId, mFocusedBorderColour);
            mTextEditor->setColour(juce::TextEditor::textColourId, GetTextColour());
        }
        mTextEditor->applyFontToAllText(GetFont());
    }
    // The reference height by which mouseDown scales the fader cursor; it has to be taken at the
    // loaded size, before later resizing.
    mInitialHeight = getHeight();
    // The range test relies on the fader and bar styles standing next to each other in the enum,
    // from kVerticalFader to kHorizontalFaderAndBar.
    const bool faderOrBar = mStyle >= kVerticalFader && mStyle <= kHorizontalFaderAndBar;
    // With one image the picture is the cursor, not the whole slider, so testing its pixels would
    // make the rest of the track deaf to clicks. The setting is switched off and logged.
    if (faderOrBar && GetAlphaHitTest() && mImageCount <= 1)
    {
        SetAlphaHitTest(false);
        GetLogger().Log("gui", CLog::Error, "The Fader/Bar slider ", getName().toStdString(),
                        " with only one image should have the attribute alpha-hit-test to 0. "
                        "The fader/bar is not supported in the hittest.",
                        kSource, ":", 218);
    }
}

void Slider::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    if (mTextEditor != nullptr)
    {
        mTextEditor->setBounds(getLocalBounds());
        juce::Font font = GetFont();
        // The font may be at most 2 pixels higher than the editor: at an editor height of 14, a
        // font of 20 is cut to 16. The lower limit keeps the height above zero when the editor has
        // no size yet.
        font.setHeight(std::clamp(
            std::min(font.getHeight(), static_cast<float>(mTextEditor->getHeight() + 2)), 0.1f, 10000.0f));
        mTextEditor->applyFontToAllText(font);
    }
}

// Does nothing once both sides have a size; otherwise it fills in the missing one, so a width of
// 80 with a 64 x 64 image gives 80 x 64. A strip is measured by its current frame.
void Slider::SizeFromImage(const std::string& imageName)
{
    if (getWidth() > 0 && getHeight() > 0)
        return;
    int width = 0;
    int height = 0;
    const bool found = mImageCount < 2 ? GetImageInfo(imageName, width, height)
                                       : GetStripFrameInfo(imageName, mFrameIndex, width, height);
    if (found)
        setSize(getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

// The scaled signal is created on request, and SetNormalizedValue skips it while the pointer is
// null. Other names are left to the base class.
bool Slider::RegisterSignalImpl(const std::string& name)
{
    if (name == "ValueScaledChanged")
    {
        mValueScaledChangedSignal =
            std::make_unique<DeclarativeUI::SignalOf<DeclarativeUI::e_void_double_double>>();
        return RegisterSignal(name, DeclarativeUI::e_void_double_double, mValueScaledChangedSignal.get());
    }
    return SmartComponent::RegisterSignalImpl(name);
}

} // namespace Velkaro::JuceVelkaroLib
