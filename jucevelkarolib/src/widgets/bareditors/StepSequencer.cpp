/*
 * Runs a row of child sliders as one drawing surface: presses and drags on a child are turned into
 * sequencer coordinates, then into a step and a height, and the current tool writes slider values
 * from them. The sequencer's own bound parameters hold the length, the play step and optional link
 * and accent values, cached by ReadParameters and shown by RefreshSteps, so the two run in that
 * order. Creation checks the parameter list first, and the sliders are attached and checked later.
 * Edit gestures opened by tool writes collect in mTouchedSteps until a mouse release ends them.
 */
#include "jucevelkarolib/src/widgets/bareditors/StepSequencer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VLookAndFeel.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "jucevelkarolib/src/widgets/sliders/Slider.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// Plain decimal text; anything else is a creation error, never a silent 0.
long long StepSequencerInteger(const rapidxml::xml_attribute<char>* attribute)
{
    const std::string text = xml_tools::ValueOf(*attribute);
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Parsing must consume the whole text: "12px" stops at 'p' and throws. Empty text needs its
    // own test, because there the parse also ends on the terminating zero and would pass as 0.
    if (text.empty() || end == nullptr || *end != '\0')
        ThrowCException("[StepSequencer] \"" + text + "\" is not an integer for attribute " +
                            xml_tools::NameOf(*attribute),
                        {StepSequencer::kSource});
    return value;
}

float StepSequencerFloat(const rapidxml::xml_attribute<char>* attribute)
{
    const std::string text = xml_tools::ValueOf(*attribute);
    std::size_t used = 0;
    const float value = Velkaro::NumberText::LeadingFloat(text, &used);
    // The used count must equal the text length, so "0.5x" with 3 of 4 characters read is refused.
    // The finite test keeps infinities and NaN out of the later drawing arithmetic.
    if (text.empty() || used != text.size() || !std::isfinite(value))
        ThrowCException("[StepSequencer] \"" + text + "\" is not a number for attribute " +
                            xml_tools::NameOf(*attribute),
                        {StepSequencer::kSource});
    return value;
}

// Nearest integer, ties to even.
int StepSequencerRound(float value)
{
    // nearbyint follows the current floating-point rounding mode; ties go to even under the
    // default one, so 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

// The base classes bind the parameters before the body runs, which is why the body can already
// read their values. The step sliders are not attached yet, so their number is compared with the
// step count only in UpdateAfterChildrenLoading.
StepSequencer::StepSequencer(const std::string& name, const SStepSequencerAttribute& attributes,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<std::uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), ISmartComponentListener(name),
      mStepCount(attributes.maxStep), mMinStepCount(attributes.minStep), mParamIds(paramIds),
      mAccentColour(attributes.accentColour), mCurrentColour(attributes.currentColour),
      mAxisColour(attributes.axisColour), mGradientAlpha(attributes.gradientAlpha),
      mDrawGradient(attributes.drawGradient), mGlowOnAxis(attributes.glowOnAxis),
      mUniformStepsColour(attributes.uniformStepsColour), mLink(attributes.link), mAccent(attributes.accent)
{
    // Later code relies on this minimum: the clamps to n - 1 need a non-empty range.
    if (mStepCount < 2)
        ThrowCException("Invalid number of steps, must be at least 2", {kSource});
    // Signed 64-bit, so that position sums and differences such as n - mMinStepCount can go
    // negative instead of wrapping.
    const auto n = static_cast<std::int64_t>(mStepCount);
    mLengthParamIndex = 0;
    mPlayStepParamIndex = 1;
    // The id list is positional: length, play step, then one link value per step, then one accent
    // value per step. With 16 steps and both options on, links sit at 2 to 17 and accents at 18 to
    // 33, so 34 ids are needed.
    mLinkParamBase = mLink ? 2 : 1;
    mAccentParamBase = mLinkParamBase + (mAccent ? n : 0);
    const auto idCount = static_cast<std::int64_t>(mParamIds.size());
    if (mLink && idCount < mLinkParamBase + n)
        ThrowCException("[StepSequencer] Not enough link parameters given", {kSource});
    if (mAccent && idCount < mAccentParamBase + n)
        ThrowCException("[StepSequencer] Not enough accent parameters given", {kSource});
    for (std::int64_t i = 0; i < n; ++i)
    {
        // The value lists are filled only for enabled options and stay empty otherwise, so readers
        // test the flag and the size before indexing.
        if (mLink)
            mLinkValues.push_back(ParamValueAt(mLinkParamBase + i));
        if (mAccent)
            mAccentValues.push_back(ParamValueAt(mAccentParamBase + i));
    }
    // Discrete indices may exceed the step range: keep them inside it.
    mPlayStep = std::clamp<std::int64_t>(ParamValueIndex(mPlayStepParamIndex), 0, n - 1);
    mLength = std::clamp<std::int64_t>(ParamValueIndex(mLengthParamIndex), 0, n);
    RegisterSlot<void(int)>("SelectCurrentTool", DeclarativeUI::e_void_int,
                            [this](int tool) { SelectCurrentTool(tool); });
    RegisterSlot<void()>("EraseAll", DeclarativeUI::e_void_void, [this]() { EraseAll(); });
    RegisterSlot<void()>("Randomize", DeclarativeUI::e_void_void, [this]() { Randomize(); });
}

std::unique_ptr<DeclarativeUI::SmartComponent>
StepSequencer::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for step sequencer " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    auto find = [&](const char* attribute) { return element.Find(attribute); };
    const std::string elementName = xml_tools::NameOf(*node);
    auto flag = [&](const char* attribute, bool fallback)
    {
        const auto* found = find(attribute);
        return found != nullptr ? xml_tools::GetBool(found, elementName) : fallback;
    };
    SStepSequencerAttribute attributes;
    if (const auto* maxStep = find("max-step"))
    {
        // A negative count is mapped to 0 before the unsigned cast; cast directly it would become
        // a huge count. The constructor then refuses 0 as being below 2.
        const long long n = StepSequencerInteger(maxStep);
        // A negative count is as wrong as a missing one.
        attributes.maxStep = n < 0 ? 0u : static_cast<std::uint64_t>(n);
    }
    if (const auto* minStep = find("min-step"))
        attributes.minStep = StepSequencerInteger(minStep);
    if (const auto* colour = find("accent-color"))
        attributes.accentColour = VColour::GetColourFromAttribute(colour, shared);
    if (const auto* colour = find("current-color"))
        attributes.currentColour = VColour::GetColourFromAttribute(colour, shared);
    // The axis takes the current-step colour unless it has its own, so this must come after
    // current-color is read and before axis-color is.
    attributes.axisColour = attributes.currentColour;
    if (const auto* colour = find("axis-color"))
        attributes.axisColour = VColour::GetColourFromAttribute(colour, shared);
    attributes.link = flag("link", true);
    attributes.accent = flag("accent", true);
    attributes.glowOnAxis = flag("glow-on-axis", false);
    attributes.drawGradient = flag("draw-gradient", true);
    // The alpha is parsed only when the gradient is drawn; with draw-gradient off, even a
    // malformed gradient-alpha raises no error.
    if (attributes.drawGradient)
        if (const auto* alpha = find("gradient-alpha"))
            attributes.gradientAlpha = StepSequencerFloat(alpha);
    attributes.uniformStepsColour = flag("uniform-steps-color", false);
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    auto sequencer = std::make_unique<StepSequencer>(name, attributes, shared.mGenerator, ids);
    sequencer->InitMidiAssignables(shared.mMidiAssignmentManager, sequencer.get());
    if (shared.mParamTooltipManager != nullptr)
        ParamTooltipManager::Register(shared, *sequencer, *sequencer, parameters);
    return sequencer;
}

// ---------------------------------------------------------------- parameters

float StepSequencer::ParamValueAt(std::int64_t position)
{
    // A position outside the bindings, or a binding without a controller, reads as 0, so callers
    // can pass computed positions without checking them. The sign is tested first because the cast
    // would turn -1 into a very large index.
    if (position < 0 || static_cast<std::uint64_t>(position) >= GetBindingCount())
        return 0.0f;
    const auto& controller = GetBinding(static_cast<std::size_t>(position)).controller;
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

std::int64_t StepSequencer::ParamValueIndex(std::int64_t position) const
{
    if (position < 0 || static_cast<std::uint64_t>(position) >= GetBindingCount())
        return 0;
    const auto& controller = GetBinding(static_cast<std::size_t>(position)).controller;
    return controller != nullptr ? controller->GetItemIndex() : 0;
}

// Refreshes the cached link, accent, play step and length values from the bound parameters. The
// heights of the steps are not among them; those live in the child sliders.
void StepSequencer::ReadParameters()
{
    const auto n = static_cast<std::int64_t>(mStepCount);
    for (std::int64_t i = 0; i < n; ++i)
    {
        if (mLink && static_cast<std::size_t>(i) < mLinkValues.size())
            mLinkValues[static_cast<std::size_t>(i)] = ParamValueAt(mLinkParamBase + i);
        if (mAccent && static_cast<std::size_t>(i) < mAccentValues.size())
            mAccentValues[static_cast<std::size_t>(i)] = ParamValueAt(mAccentParamBase + i);
    }
    // The normalized value is scaled by the step count and truncated: with 16 steps, 0.5 gives
    // step 8. A value of 1.0 gives 16, one past the end, and the clamp brings it back to 15.
    const float play = ParamValueAt(mPlayStepParamIndex) * static_cast<float>(mStepCount);
    mPlayStep = std::clamp<std::int64_t>(static_cast<std::int64_t>(play), 0, n - 1);
    // Maps 0..1 linearly onto the minimum length up to the step count, then rounds to nearest with
    // halves away from zero. With a minimum of 1 and 16 steps, 0.5 gives 8.5 and so a length of 9.
    // The result is not clamped here, so the drawing code checks its range before using it as an
    // index.
    const float length = static_cast<float>(mMinStepCount) +
                         static_cast<float>(n - mMinStepCount) * ParamValueAt(mLengthParamIndex);
    const double rounded =
        length >= 0.0f ? static_cast<double>(length) + 0.5 : static_cast<double>(length) - 0.5;
    mLength = static_cast<std::int64_t>(rounded);
}

void StepSequencer::OnParameterChanged(std::uint32_t)
{
    // The id is ignored and everything is reread, since one step's look depends on several
    // parameters. The cache must be current before the steps are restyled; the repaint is for what
    // the sequencer draws itself, such as the cover beyond the length.
    ReadParameters();
    RefreshSteps();
    repaint();
}

// ---------------------------------------------------------------- steps

void StepSequencer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // Later loops pair step i with child i, so a mismatch stops here with an error.
    if (GetAttachedComponentCount() != mStepCount)
        ThrowCException("Incompatible number of steps and sliders in sequencer", {kSource});
    // The first slider supplies the colours for the whole row. They have to be taken before
    // RefreshSteps runs, because it recolours the sliders and a later read could pick up the play
    // or accent colour as the normal one.
    const SmartComponent* first = GetAttachedComponent(0);
    mStepBgColour = first->GetBackgroundColour();
    mStepFgColour = first->GetForegroundColour();
    mInactiveColour = first->GetDisableColour();
    mStepWidths.clear();
    for (unsigned i = 0; i < mStepCount; ++i)
    {
        SmartComponent* step = GetAttachedComponent(i);
        // Listening to each slider is what brings its mouse events to MousePressed, MouseDragged
        // and MouseReleased.
        step->AddListener(this);
        if (mLink)
            mStepWidths.push_back(step->getWidth());
    }
    // The sliders start with their own dragging locked, leaving the tools to interpret the
    // pointer.
    SetStepsDragEditing(false);
}

void StepSequencer::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    if (!mLink || GetAttachedComponentCount() == 0)
        return;
    // These are the unlinked widths that RefreshSteps goes back to when a link is switched off.
    // They are read after the base class call and before RefreshSteps, which may stretch the
    // sliders again; reading them afterwards would store stretched widths as the normal ones.
    mStepWidths.clear();
    for (unsigned i = 0; i < GetAttachedComponentCount(); ++i)
        mStepWidths.push_back(GetAttachedComponent(i)->getWidth());
    RefreshSteps();
}

// Switches between the two editing modes: with true each slider follows its own drag without
// bounds, with false its drag is locked and the sequencer's tools do the editing. Children that
// are neither Slider nor ISlider are left alone.
void StepSequencer::SetStepsDragEditing(bool sliderDrags)
{
    for (unsigned i = 0; i < GetAttachedComponentCount(); ++i)
    {
        SmartComponent* step = GetAttachedComponent(i);
        if (auto* slider = dynamic_cast<Slider*>(step))
        {
            slider->SetDragLocked(!sliderDrags);
            slider->SetUnboundedDrag(sliderDrags);
        }
        else if (auto* view = dynamic_cast<ISlider*>(step))
        {
            view->SetDragLocked(!sliderDrags);
            view->SetUnboundedDrag(sliderDrags);
        }
    }
}

void StepSequencer::RefreshSteps()
{
    const unsigned count = std::min<unsigned>(static_cast<unsigned>(GetAttachedComponentCount()),
                                              static_cast<unsigned>(mStepCount));
    for (unsigned i = 0; i < count; ++i)
    {
        SmartComponent* step = GetAttachedComponent(i);
        juce::Colour colour = mStepFgColour;
        // The play step wins over the accent, so an accented step shows the accent colour again
        // only once playback has moved on.
        if (static_cast<std::int64_t>(i) == mPlayStep)
            colour = mCurrentColour;
        else if (mAccent && i < mAccentValues.size() && mAccentValues[i] > 0.0f)
            colour = mAccentColour;
        // Only a real change triggers a repaint, so moving the play step normally redraws two
        // sliders rather than the whole row.
        if (step->GetForegroundColour() != colour)
        {
            step->SetForegroundColour(colour);
            step->repaint();
        }
        // A linked step is stretched to the left edge of its neighbour, closing the gap: steps at
        // x 0 and 20 with a width of 18 give a linked width of 20. The last step has no neighbour
        // and keeps its width.
        if (mLink && i + 1 < count && i < mStepWidths.size() && i < mLinkValues.size())
        {
            const int width =
                mLinkValues[i] > 0.0f ? GetAttachedComponent(i + 1)->getX() - step->getX() : mStepWidths[i];
            if (width != step->getWidth())
                step->SetWidth(width);
        }
    }
}

// The single path by which tools write a step. An index outside the steps or the attached children
// is ignored, and the value is clamped to 0..1, so callers may pass raw results.
void StepSequencer::SetStepValue(std::int64_t index, float value)
{
    if (index < 0 || static_cast<std::uint64_t>(index) >= mStepCount ||
        static_cast<std::uint64_t>(index) >= GetAttachedComponentCount())
        return;
    SmartComponent* step = GetAttachedComponent(static_cast<unsigned>(index));
    if (step == nullptr)
        return;
    auto* slider = dynamic_cast<Slider*>(step);
    auto* view = slider == nullptr ? dynamic_cast<ISlider*>(step) : nullptr;
    // The first write to a step since the list was last cleared opens its gesture, and this must
    // happen before the value is set. Later writes in the same drag find the step in the list and
    // join that gesture.
    if (std::find(mTouchedSteps.begin(), mTouchedSteps.end(), step) == mTouchedSteps.end())
    {
        mTouchedSteps.push_back(step);
        // Both open at most one gesture: the pressed slider already has its own.
        if (slider != nullptr)
            slider->OpenGesture();
        else if (view != nullptr)
            view->BeginEditGesture(view->GetCurrentParamId());
    }
    value = std::max(std::min(value, 1.0f), 0.0f);
    if (slider != nullptr)
        slider->SetNormalizedValue(value);
    else if (view != nullptr)
    {
        const int id = view->GetCurrentParamId();
        view->SetNormalizedValue(id, view->GetEffectiveMapping(id), false, value);
    }
}

void StepSequencer::EndTouchedGestures(DeclarativeUI::SmartComponent* except)
{
    for (SmartComponent* step : mTouchedSteps)
    {
        // The excepted step is skipped but still leaves the list with the others, so its next
        // write counts as a first one again.
        if (step == except)
            continue;
        if (auto* slider = dynamic_cast<Slider*>(step))
            slider->CloseGesture();
        else if (auto* view = dynamic_cast<ISlider*>(step))
            view->EndEditGesture(view->GetCurrentParamId());
    }
    mTouchedSteps.clear();
}

// ---------------------------------------------------------------- tools

void StepSequencer::SelectCurrentTool(int tool)
{
    if (tool < kDraw || tool > kCentre)
        return;
    // Both copies are set because a mouse release can put mSavedTool back into mCurrentTool;
    // changing only the current tool would let that release undo the choice.
    mCurrentTool = tool;
    mSavedTool = tool;
}

void StepSequencer::EraseAll()
{
    // Half height is the neutral value here, the level at which the axis line is drawn.
    for (std::uint64_t i = 0; i < mStepCount; ++i)
        SetStepValue(static_cast<std::int64_t>(i), 0.5f);
}

void StepSequencer::Randomize()
{
    juce::Random& random = juce::Random::getSystemRandom();
    for (std::uint64_t i = 0; i < mStepCount; ++i)
    {
        // The signed random integer is reinterpreted as 32 unsigned bits and divided by 2^32,
        // which spreads it over 0..1 without negative values: the bit pattern of -2147483648
        // becomes 2147483648 and gives 0.5.
        const auto bits = static_cast<std::uint32_t>(random.nextInt());
        SetStepValue(static_cast<std::int64_t>(i),
                     static_cast<float>(static_cast<double>(bits) / 4294967296.0));
    }
}

// Finds the first step whose left edge lies beyond x and returns the one before it, so steps must
// be laid out left to right. With edges at 0, 20, 40 and 60, x = 45 gives step 2. Positions left
// of the row give 0 and those past it the last step. Only left edges count, so a stretched linked
// step or a gap does not disturb the result.
std::int64_t StepSequencer::StepAt(int x) const
{
    const auto count =
        static_cast<std::int64_t>(std::min<std::uint64_t>(GetAttachedComponentCount(), mStepCount));
    const auto last = static_cast<std::int64_t>(mStepCount) - 1;
    std::int64_t k = last;
    for (std::int64_t j = 1; j < count; ++j)
        if (GetAttachedComponent(static_cast<unsigned>(j))->getX() > x)
        {
            k = j - 1;
            break;
        }
    return std::min(k, last);
}

float StepSequencer::HeightValueAt(int y) const
{
    // The y axis points down, so the value is flipped: at a height of 200, y = 50 gives 0.75. A
    // pointer above or below the component gives a value outside 0..1, and a zero height gives 0
    // rather than a division by zero.
    const float h = static_cast<float>(getHeight());
    return h > 0.0f ? (h - static_cast<float>(y)) / h : 0.0f;
}

void StepSequencer::ApplyTool(int x, int y)
{
    // A pointer dragged past the left edge changes nothing, while one past the right edge keeps
    // editing the last step.
    if (x < 0)
        return;
    mDragValue = std::clamp(HeightValueAt(y), 0.0f, 1.0f);
    switch (mCurrentTool)
    {
    case kDraw:
        SetStepValue(mDragStep, mDragValue);
        break;
    case kCentre:
        SetStepValue(mDragStep, 0.5f);
        break;
    case kLine:
    {
        // While the pointer is still on the pressed step there is no span to interpolate, and the
        // slope below would divide by zero.
        if (mDragStep == mDragStartStep)
        {
            SetStepValue(mDragStep, mDragValue);
            break;
        }
        // The ends are ordered by step index, each keeping its own value, so dragging left works
        // like dragging right. From step 2 at 0.2 to step 6 at 1.0 the slope is 0.25 * 0.8 = 0.2,
        // and the steps get 0.2, 0.4, 0.6, 0.8 and 1.0.
        const bool startIsLow = mDragStartStep < mDragStep;
        const std::int64_t lo = startIsLow ? mDragStartStep : mDragStep;
        const std::int64_t hi = startIsLow ? mDragStep : mDragStartStep;
        const float vlo = startIsLow ? mDragStartValue : mDragValue;
        const float vhi = startIsLow ? mDragValue : mDragStartValue;
        const float slope = (1.0f / static_cast<float>(hi - lo)) * (vhi - vlo);
        for (std::int64_t k = 0; k <= hi - lo; ++k)
            SetStepValue(lo + k, vlo + static_cast<float>(k) * slope);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- mouse

juce::Point<int> StepSequencer::PressPoint(DeclarativeUI::SmartComponent& step,
                                           const juce::MouseEvent& event) const
{
    // Events arrive in the child's coordinates; adding the child's position makes them relative to
    // the sequencer, as StepAt and HeightValueAt expect.
    return {StepSequencerRound(event.mouseDownPosition.x) + step.getX(), event.y + step.getY()};
}

juce::Point<int> StepSequencer::DragPoint(DeclarativeUI::SmartComponent& step,
                                          const juce::MouseEvent& event) const
{
    // The press position and the distance moved are rounded separately, so the result can differ
    // by a pixel from rounding the pointer itself. A press at 10.5 dragged to 13.9 gives 10 + 3 =
    // 13, not 14, plus the step's x.
    const float pressX = event.mouseDownPosition.x;
    return {StepSequencerRound(pressX) + step.getX() + StepSequencerRound(event.position.x - pressX),
            event.y + step.getY()};
}

void StepSequencer::MousePressed(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    OnStepMouseDown(component, event);
}

void StepSequencer::MouseDragged(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    OnStepMouseDrag(component, event);
}

void StepSequencer::MouseReleased(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    OnStepMouseUp(component, event);
}

void StepSequencer::OnStepMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    if (component == nullptr)
        return;
    const juce::Point<int> p = PressPoint(*component, event);
    if (p.x < 0 || p.y < 0)
        return;
    // A popup-menu click while drawing hands the drag over to the sliders themselves. mSavedTool
    // is left untouched, so the release can return to the drawing tool.
    if (event.mods.isPopupMenu() && mCurrentTool == kDraw)
    {
        mCurrentTool = kSliderMode;
        SetStepsDragEditing(true);
    }
    // The press fixes the start step and value, which the line tool uses as its anchor for the
    // whole drag.
    mDragStartStep = mDragStep = StepAt(p.x);
    mDragStartValue = HeightValueAt(p.y);
    ApplyTool(p.x, p.y);
    ReadParameters();
    RefreshSteps();
    repaint();
}

void StepSequencer::OnStepMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    // In slider mode the pressed slider edits itself, so the tools must not write over it.
    if (component == nullptr || mCurrentTool == kSliderMode)
        return;
    // Drag events keep going to the slider that was pressed, even with the pointer over another
    // one, so the step under the pointer has to be found from the position.
    const juce::Point<int> p = DragPoint(*component, event);
    mDragStep = StepAt(p.x);
    if (mDragStep != mDragStartStep)
        if (auto* bound = dynamic_cast<DeclarativeUI::IViewControlled*>(component))
        {
            // The pointer is over other steps: the pressed one stops showing
            // hover and its parameter tooltip.
            component->mouseExit(event);
            bound->SetShowParamTooltip(false);
        }
    ApplyTool(p.x, p.y);
    ReadParameters();
    RefreshSteps();
    repaint();
}

void StepSequencer::OnStepMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event)
{
    if (mCurrentTool == kSliderMode)
    {
        // Dragging is locked again as soon as the mode ends, so that the next press is handled by
        // the tools.
        mCurrentTool = mSavedTool;
        SetStepsDragEditing(false);
    }
    if (event.mods.isPopupMenu())
        mCurrentTool = mSavedTool;
    if (auto* bound = dynamic_cast<DeclarativeUI::IViewControlled*>(component))
    {
        bound->SetShowParamTooltip(true);
        // The pressed slider closes its own gesture in its own release.
        EndTouchedGestures(component);
    }
}

// ---------------------------------------------------------------- drawing

std::vector<juce::Colour> StepSequencer::GetStepBackgrounds() const
{
    std::vector<juce::Colour> colours;
    juce::Colour group(0x00000000u);
    for (std::uint64_t i = 0; i < mStepCount; ++i)
    {
        // The colour changes only at every fourth step. It alternates between the step background
        // and the same colour at 60 % of its alpha: an opaque background of 255 gives 153 for
        // steps 4 to 7, then 255 again from step 8. With uniform colours the dimming is skipped
        // and all groups match.
        if (i % 4 == 0)
        {
            if (group == mStepBgColour)
            {
                if (!mUniformStepsColour)
                {
                    const float alpha = static_cast<float>(group.getAlpha()) * 0.6f;
                    group =
                        group.withAlpha(static_cast<juce::uint8>(std::min(255, StepSequencerRound(alpha))));
                }
            }
            else
                group = mStepBgColour;
        }
        colours.push_back(group);
    }
    return colours;
}

void StepSequencer::Paint(juce::Graphics& g)
{
    const std::vector<juce::Colour> colours = GetStepBackgrounds();
    const unsigned count = std::min<unsigned>(static_cast<unsigned>(GetAttachedComponentCount()),
                                              static_cast<unsigned>(colours.size()));
    // Fills the area behind each slider, using its current bounds, so a stretched linked step gets
    // a background of the same width.
    for (unsigned i = 0; i < count; ++i)
    {
        g.setColour(colours[i]);
        g.fillRect(GetAttachedComponent(i)->getBounds());
    }
}

// Draws the sequencer's own overlay, in an order that matters: axis line, trail behind the play
// step, cover over the steps beyond the length, and last the disabled tint over everything.
void StepSequencer::PaintDebugFrame(juce::Graphics& g)
{
    const unsigned count = std::min<unsigned>(static_cast<unsigned>(GetAttachedComponentCount()),
                                              static_cast<unsigned>(mStepCount));
    // This return comes before saveState, so the saved and restored graphics states stay paired.
    if (count == 0)
    {
        SmartComponent::PaintDebugFrame(g);
        return;
    }
    const int w = getWidth();
    const int h = getHeight();
    const SmartComponent* first = GetAttachedComponent(0);
    const SmartComponent* last = GetAttachedComponent(count - 1);
    g.saveState();
    // Limits the drawing to the span from the first to the last step; the axis, which runs the
    // full width, and the disabled tint are cut to it.
    g.reduceClipRegion(first->getX(), 0, last->getX() - first->getX() + last->getWidth(), h);
    const float axisY = static_cast<float>(h) / 2.0f;
    if (mGlowOnAxis)
    {
        juce::Path axis;
        axis.startNewSubPath(0.0f, axisY);
        axis.lineTo(static_cast<float>(w), axisY);
        CSingleton<VLookAndFeel>::GetInstance()->DrawGlowingPath(g, axis, mAxisColour, 2.0f, 16.0f);
    }
    else
    {
        g.setColour(mAxisColour);
        g.drawLine(0.0f, axisY, static_cast<float>(w), axisY, 2.0f);
    }
    if (mDrawGradient && mPlayStep >= 0 && static_cast<unsigned>(mPlayStep) < count)
    {
        const SmartComponent* playing = GetAttachedComponent(static_cast<unsigned>(mPlayStep));
        const int stepWidth = playing->getWidth();
        const int right = playing->getX() + stepWidth;
        juce::uint8 alpha = 0;
        // The end cases are handled apart so that the cast stays within 0..255; in between the
        // product is truncated, so 0.5 gives 127.
        if (mGradientAlpha >= 1.0f)
            alpha = 255;
        else if (mGradientAlpha > 0.0f)
            alpha = static_cast<juce::uint8>(mGradientAlpha * 255.996f);
        // The trail fades in over five widths of the playing step and ends at its right edge. With
        // steps 20 wide and step 7 at x = 140, it runs from 60 to 160. For the first five steps
        // the fill starts at 0 while the gradient may still begin left of it, so the fade keeps
        // its slope.
        const float start = static_cast<float>(right - 5 * stepWidth);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0x00ffffffu), start, 0.0f,
                                               mAxisColour.withAlpha(alpha), static_cast<float>(right), 0.0f,
                                               false));
        const int x0 = mPlayStep < 5 ? 0 : right - 5 * stepWidth;
        g.fillRect(x0, 0, right - x0, h);
    }
    // The cover never reaches past the last step, whatever the length says.
    if (mLength != static_cast<std::int64_t>(mStepCount) && mLength >= 0 &&
        static_cast<unsigned>(mLength) < count)
    {
        // The length doubles as the index of the first inactive step: a length of 12 out of 16
        // covers steps 12 to 15, and a length of 0 covers them all. A full length has no such
        // step, so nothing is covered.
        const SmartComponent* beyond = GetAttachedComponent(static_cast<unsigned>(mLength));
        g.setColour(mInactiveColour);
        g.fillRect(juce::Rectangle<int>(beyond->getPosition(), last->getBounds().getBottomRight()));
    }
    SmartComponent::PaintDebugFrame(g);
    if (IsDisabledInTree())
    {
        g.setColour(GetDisableColour());
        g.fillRect(getLocalBounds());
    }
    g.restoreState();
}

} // namespace Velkaro::JuceVelkaroLib
