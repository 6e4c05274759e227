/*
 * Runs two mouse-driven components. The strip turns a drag into one value that it writes to its
 * bound parameters inside a single edit gesture; mouseDown opens the gesture, and mouseUp, hiding
 * or destruction closes it through SpringBack. ValueAt and Paint are inverse mappings that share
 * the touch position, so a change to one needs the matching change in the other. The corner handle
 * computes its limits at mouseDown, and mouseDrag sizes the parent from the bounds saved there.
 * The parent's resize then comes back through ComponentResized, which moves the handle to the new
 * corner.
 */
#include "jucevelkarolib/src/widgets/info/Ribbon.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Timing.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using DeclarativeUI::SmartComponent;

namespace
{

// Turns a design size into screen pixels, dropping the fraction: 300 at scale 1.5 gives 450.
int ScaledLimit(int designPixels, float scale)
{
    // The product is taken in double because a large limit times the scale can pass the int range.
    // The negated comparison below also catches a NaN, which must not reach the cast.
    const double scaled = static_cast<double>(designPixels) * static_cast<double>(scale);
    // Beyond 32 bits a limit is no limit (the default stays positive).
    if (!(scaled < static_cast<double>(std::numeric_limits<int>::max())))
        return 1073741823;
    return std::max(0, static_cast<int>(scaled));
}

} // namespace

// ---------------------------------------------------------------- Ribbon

Ribbon::Ribbon(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<std::uint32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
}

// A gesture still open here has to be ended while the bindings of the base class exist, so it
// happens in the body and not later.
Ribbon::~Ribbon()
{
    stopTimer();
    SpringBack();
}

std::unique_ptr<SmartComponent> Ribbon::Create(const Node* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for ribbon " + name, {"jucevelkarolib/src/widgets/Ribbon"});
    const auto parameters =
        DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param");
    const auto* image = node->first_attribute("image");
    UIBuilderUtils::CheckRequiredAttribute(image, "jucevelkarolib/src/widgets/Ribbon", 97, "image", "");
    const std::string path =
        UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*image), shared.mTextConstants);
    std::vector<std::uint32_t> ids = parameters.paramIds;
    // Without a listed parameter the strip binds to the current one, so it is built with at least
    // one id.
    if (ids.empty())
        ids.push_back(static_cast<std::uint32_t>(parameters.currentParamId));
    auto ribbon = std::make_unique<Ribbon>(name, shared.mGenerator, ids);
    // A path that resolves to nothing skips the loading, while a path that is given but can't be
    // loaded is an error.
    if (!path.empty() && !ribbon->AddImage("image", path, true))
        ThrowCException("Can't find image " + path + " for ribbon " + name, {"Create", 110});
    return ribbon;
}

int Ribbon::Range() const
{
    // The sizes start at 0, so if no size is filled in, the range is the full width. A 200 pixel
    // strip with a 40 pixel marker has a range of 160.
    int imageWidth = 0;
    int imageHeight = 0;
    GetImageInfo("image", imageWidth, imageHeight);
    return std::max(1, getWidth() - imageWidth);
}

// Maps x to (range - touch + x) / (2 * range), which is 0.5 where the mouse went down. With range
// 160 and touch 40, x = 40 gives 160/320 = 0.5, x = 160 gives 0.875 and x = 0 gives 0.375. A move
// across the full range thus changes the value by 0.5, and how far it gets either way depends on
// the touch point.
float Ribbon::ValueAt(int range, int touch, int x)
{
    range = std::max(1, range);
    // A negative touch means that no touch point is held, and the middle of the range stands in
    // for it.
    const int t = touch < 0 ? range / 2 : touch;
    const int clamped = std::clamp(x, 0, range);
    return std::clamp(static_cast<float>(range - t + clamped) / static_cast<float>(2 * range), 0.0f, 1.0f);
}

// Each bound parameter gets the same value; a binding without a controller is passed over.
void Ribbon::WriteAll(float value)
{
    for (std::size_t i = 0; i < GetBindingCount(); ++i)
        if (GetBinding(i).controller)
            GetBinding(i).controller->SetValue(true, value);
}

// Safe to reach more than once per drag: if the strip is hidden mid-drag and the mouse is released
// later, the second call finds the gesture closed and returns.
void Ribbon::SpringBack()
{
    if (!mGestureOpen)
        return;
    // Cleared before the writes, so that a call coming back in through them can't end the gesture
    // twice.
    mGestureOpen = false;
    DeclarativeUI::GuardGuiCallback("SpringBack", getName().toStdString(),
                                    [&]
                                    {
                                        // The return to 0.5 comes before EndEdit, which makes it
                                        // part of the same edit gesture as the drag.
                                        WriteAll(0.5f);
                                        GetParameterController(kNoParamId)->EndEdit();
                                    });
}

// Opens the gesture but writes no value, so a click without a drag writes only the 0.5 of the
// spring back.
void Ribbon::mouseDown(const juce::MouseEvent& event)
{
    mTouchX = juce::roundToInt(event.mouseDownPosition.x);
    DeclarativeUI::GuardGuiCallback("mouseDown", getName().toStdString(),
                                    [&]
                                    {
                                        if (!mGestureOpen && GetBindingCount() > 0)
                                        {
                                            GetParameterController(kNoParamId)->BeginEdit();
                                            // Set after BeginEdit: if that throws, the flag stays
                                            // false and no unmatched EndEdit follows.
                                            mGestureOpen = true;
                                        }
                                    });
}

void Ribbon::mouseDrag(const juce::MouseEvent& event)
{
    if (!mGestureOpen)
        return;
    DeclarativeUI::GuardGuiCallback("mouseDrag", getName().toStdString(),
                                    [&] { WriteAll(ValueAt(Range(), mTouchX, event.getPosition().x)); });
}

void Ribbon::mouseUp(const juce::MouseEvent&)
{
    SpringBack();
}

void Ribbon::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    // A strip left mid-drag springs back, as a released one does.
    if (!isVisible())
        SpringBack();
}

// Each change restarts the one second countdown, so the marker stays up while changes keep coming.
void Ribbon::OnParameterChanged(std::uint32_t)
{
    mActive = true;
    startTimer(1000);
    repaint();
}

void Ribbon::timerCallback()
{
    // Stopping the timer makes it fire once per countdown; the next change starts it again.
    stopTimer();
    mActive = false;
    // Forgetting the touch point lets a later change from elsewhere be drawn around the middle of
    // the strip.
    mTouchX = -1;
    repaint();
}

void Ribbon::Paint(juce::Graphics& g)
{
    const auto image = GetImage("image");
    // The binding count is checked here because the drawing below asks for a controller.
    if (!mActive || image == nullptr || !image->isValid() || GetBindingCount() == 0)
        return;
    DeclarativeUI::GuardGuiCallback(
        "Paint", getName().toStdString(),
        [&]
        {
            const int range = Range();
            const float v = GetParameterController(kNoParamId)->GetValue();
            const int t = mTouchX < 0 ? range / 2 : mTouchX;
            // Solves ValueAt for x: with range 160, touch 40 and value 0.875 this is 40 - 160 +
            // 280 = 160. Without a touch point, values from 0.25 to 0.75 cover the strip, and
            // those outside stay pinned at its ends by the clamp. A value that isn't finite counts
            // as 0.5, as it couldn't be cast to int.
            const float position = static_cast<float>(t - range) +
                                   2.0f * (std::isfinite(v) ? v : 0.5f) * static_cast<float>(range);
            const int x = std::clamp(static_cast<int>(position), 0, range);
            g.drawImage(*image, juce::Rectangle<float>(static_cast<float>(x), 0.0f,
                                                       static_cast<float>(image->getWidth()),
                                                       static_cast<float>(getHeight())));
        });
}

// ---------------------------------------------------------------- ResizableCornerComponent

ResizableCornerComponent::ResizableCornerComponent(const std::string& name)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener")
{
    setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
}

ResizableCornerComponent::~ResizableCornerComponent() = default;

// Without an element the corner keeps its defaults: both directions free and no minimum size.
std::unique_ptr<SmartComponent> ResizableCornerComponent::Create(const Node* node, const std::string& name,
                                                                 DeclarativeUI::SShared& shared)
{
    auto corner = std::make_unique<ResizableCornerComponent>(name);
    if (node == nullptr)
        return corner;
    if (const auto* mode = node->first_attribute("mode"))
    {
        const std::string text = xml_tools::ValueOf(*mode);
        // At most one of the three flags becomes true; an absent or different mode leaves both
        // directions free.
        corner->mKeepRatio = text == "uniform";
        corner->mVerticalOnly = text == "vertical";
        corner->mHorizontalOnly = text == "horizontal";
    }
    if (const auto* attached = node->first_attribute("attached_comp"))
        corner->mAttachedComp = xml_tools::ValueOf(*attached);
    // Text constants are put in first and the result is then evaluated as an expression, whose
    // fraction is dropped. The fallback is used only when the attribute is absent.
    auto number = [&](const char* attribute, int fallback)
    {
        const auto* found = node->first_attribute(attribute);
        if (found == nullptr)
            return fallback;
        return static_cast<int>(UIBuilderUtils::EvaluateExpression(
            UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*found), shared.mTextConstants),
            shared.mNumericConstants));
    };
    // A negative size limit would invert the clamp below.
    corner->mMinWidth = std::max(0, number("min-width", 0));
    corner->mMinHeight = std::max(0, number("min-height", 0));
    corner->mMaxHeight = std::max(0, number("max-height", 1073741823));
    // These unscaled minimums hold until the first mouseDown replaces them with scaled ones.
    corner->mLimits.minWidth = corner->mMinWidth;
    corner->mLimits.minHeight = corner->mMinHeight;
    return corner;
}

// The corner needs its parent's resize events to stay in place, so this must run once it has a
// parent.
void ResizableCornerComponent::UpdateAfterChildrenLoading()
{
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
        parent->AddListener(this);
}

// Keeps the handle flush with the parent's bottom right: a 16 by 16 handle in an 800 by 600 parent
// goes to (784, 584).
void ResizableCornerComponent::ComponentResized(SmartComponent* component)
{
    if (component != getParentComponent())
        return;
    setTopLeftPosition(component->getWidth() - getWidth(), component->getHeight() - getHeight());
}

// Fixes the start bounds, ratio and limits for the whole drag. They are worked out anew for each
// drag, since the scale, the window position and the displays may differ by then.
void ResizableCornerComponent::mouseDown(const juce::MouseEvent&)
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    mStartBounds = parent->getBounds();
    // A ratio of 0 means that width and height are independent, which also covers a parent without
    // height.
    mLimits.ratio = 0.0;
    if (mKeepRatio && mStartBounds.getHeight() > 0)
    {
        const double ratio =
            static_cast<double>(mStartBounds.getWidth()) / static_cast<double>(mStartBounds.getHeight());
        mLimits.ratio = ratio > 0.0 ? ratio : 0.0;
    }
    int top = 0;
    int bottom = 0;
    bool first = true;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        top = first ? display.userArea.getY() : std::min(top, display.userArea.getY());
        bottom = first ? display.userArea.getBottom() : std::max(bottom, display.userArea.getBottom());
        first = false;
    }
    // Room from the parent's top edge to the lowest usable edge of the displays. With that edge at
    // 1040 and the parent at 200, the height can't pass 840. The minimum is capped by it too, so a
    // large minimum can't push the parent past the edge.
    const int available = bottom - parent->getScreenPosition().y;
    const float s = GetScale();
    mLimits.minWidth = ScaledLimit(mMinWidth, s);
    mLimits.minHeight = std::min(ScaledLimit(mMinHeight, s), std::max(0, available));
    mLimits.maxHeight = std::min(ScaledLimit(mMaxHeight, s), std::max(0, available));
}

juce::Point<int> ResizableCornerComponent::SizeFor(const juce::Rectangle<int>& start,
                                                   juce::Point<int> current, int dx, int dy) const
{
    if (mVerticalOnly)
        dx = 0;
    if (mHorizontalOnly)
        dy = 0;
    // The minimum is applied last, so it wins if the limits conflict.
    int w = std::max(std::min(start.getWidth() + dx, mLimits.maxWidth), mLimits.minWidth);
    int h = std::max(std::min(start.getHeight() + dy, mLimits.maxHeight), mLimits.minHeight);
    const double ratio = mLimits.ratio;
    if (w > 0 && h > 0 && ratio > 0.0)
    {
        // With a fixed ratio one side leads and the other follows. From 800 by 400 (ratio 2),
        // dragging down by 50 asks for 800 by 450, which is narrower than the current shape, so
        // the height leads and the width becomes 900. Dragging right by 100 asks for 900 by 400,
        // so the width leads and the height becomes 450.
        const bool wider = current.y > 0 && std::abs(static_cast<double>(current.x) / current.y) >
                                                std::abs(static_cast<double>(w) / h);
        if (wider)
        {
            w = static_cast<int>(h * ratio);
            if (w < mLimits.minWidth || w > mLimits.maxWidth)
            {
                w = std::clamp(w, mLimits.minWidth, mLimits.maxWidth);
                h = static_cast<int>(w / ratio + 0.5);
            }
        }
        else
        {
            h = static_cast<int>(w / ratio);
            // When the derived side breaks its limit, that side is clamped and the other is
            // derived back from it. At ratio 2, a width of 500 gives height 250; a minimum of 300
            // turns that into 600 by 300.
            if (h < mLimits.minHeight || h > mLimits.maxHeight)
            {
                h = std::clamp(h, mLimits.minHeight, std::max(mLimits.minHeight, mLimits.maxHeight));
                w = static_cast<int>(ratio * h + 0.5);
            }
        }
    }
    return {w, h};
}

void ResizableCornerComponent::mouseDrag(const juce::MouseEvent& event)
{
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        return;
    // The whole movement since the press is applied to the start bounds, so rounding doesn't build
    // up from one event to the next.
    const juce::Point<int> delta = (event.position - event.mouseDownPosition).roundToInt();
    const juce::Point<int> size =
        SizeFor(mStartBounds, {parent->getWidth(), parent->getHeight()}, delta.x, delta.y);
    parent->setBounds(mStartBounds.getX(), mStartBounds.getY(), size.x, size.y);
}

void ResizableCornerComponent::mouseUp(const juce::MouseEvent&)
{
    if (dynamic_cast<SmartComponent*>(getParentComponent()) != nullptr)
        const CTiming probe("Reload Cache after ResizableCornerComponent change", CLog::Notice, true);
}

void ResizableCornerComponent::Paint(juce::Graphics& g)
{
    // A look and feel without these methods leaves the handle undrawn, though it still reacts to
    // the mouse.
    if (auto* methods = dynamic_cast<juce::ResizableWindow::LookAndFeelMethods*>(&getLookAndFeel()))
        methods->drawCornerResizer(g, getWidth(), getHeight(), isMouseOverOrDragging(), isMouseButtonDown());
}

} // namespace Velkaro::JuceVelkaroLib
