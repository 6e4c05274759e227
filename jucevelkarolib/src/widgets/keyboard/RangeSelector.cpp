/*
 * Shows a range over a keyboard child and lets its two ends be dragged. Index 0 of mParamIds is
 * the start and index 1 the stop, both normalized from 0 to 1, with the start not above the stop
 * when the selector is built. Mouse events come from the selector itself and, once
 * UpdateAfterChildrenLoading has found the keyboard, from the components in its tree. Grab opens a
 * parameter edit, mouseDrag writes to it and Release closes it, with mDragging and mDraggedParamId
 * telling which edit is open. Optional split parameters pass their changes on to the ends.
 */
#include "jucevelkarolib/src/widgets/keyboard/RangeSelector.h"

#include <algorithm>
#include <cmath>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

// Needs at least two ids, start first, and throws if their values don't form a range. An image
// that doesn't load is left out, and a handle without an image is painted as a triangle.
RangeSelector::RangeSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<std::uint32_t>& paramIds, const Settings& settings)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), ISmartComponentListener(name),
      mParamIds(paramIds), mSplitStopParamId(settings.splitStopParamId),
      mSplitStartParamId(settings.splitStartParamId), mSelectorColour(settings.selectorColour)
{
    for (const std::string& path : settings.handleImages)
    {
        juce::Image image = CSingleton<VelkaroImageManager>::GetInstance()->LoadImageFromFile(path);
        if (image.isValid())
            mHandleImages.push_back(image);
    }
    const float start = Value(0);
    const float stop = Value(1);
    // Written as a negated range test so that NaN fails it too. A NaN stop passes the order check
    // that follows but is caught by the same form of test at the end.
    if (!(start >= 0.0f && start <= 1.0f))
        ThrowCException("Param Value should be normalized " + std::to_string(start), {"RangeSelector"});
    if (stop < start)
        ThrowCException("Value param " + std::to_string(mParamIds[1]) + " is lower than value param " +
                            std::to_string(mParamIds[0]),
                        {"RangeSelector"});
    if (!(stop >= 0.0f && stop <= 1.0f))
        ThrowCException("Param Value should be normalized " + std::to_string(stop), {"RangeSelector"});
}

// Takes the selector off the components Listen registered it with, so they don't call a listener
// that is gone; entries that have become null are passed over.
RangeSelector::~RangeSelector()
{
    for (auto& watched : mWatched)
        if (watched != nullptr)
            watched->RemoveListener(this);
}

std::unique_ptr<DeclarativeUI::SmartComponent>
RangeSelector::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for rangeselector " + name, {"RangeSelector::Create"});
    // Returns a signed 64-bit number so that -1 can stand for a missing optional attribute without
    // clashing with a 32-bit id.
    auto id = [&](const char* attribute, bool required) -> std::int64_t
    {
        const auto* found = node->first_attribute(attribute);
        if (found == nullptr)
        {
            if (required)
                ThrowCException(std::string("Attribute (") + attribute + ") required not defined",
                                {"RangeSelector"});
            return -1;
        }
        return DeclarativeUI::ParametersAttributes::ReadParamIdAttribute(*node, name, found, shared)
            .currentParamId;
    };
    // The order matters: the other methods take index 0 as the start and index 1 as the stop.
    std::vector<std::uint32_t> ids = {static_cast<std::uint32_t>(id("param-id-start", true)),
                                      static_cast<std::uint32_t>(id("param-id-stop", true))};
    Settings settings;
    for (const char* attribute : {"selector-img-path1", "selector-img-path2"})
        if (const auto* path = node->first_attribute(attribute))
            settings.handleImages.push_back(
                UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*path), shared.mTextConstants));
    // Split ids are appended after the two ends, so those keep their indices, and are also stored
    // in the settings, where OnParameterChanged finds its source.
    if (const std::int64_t split = id("split-param-stop", false); split >= 0)
    {
        settings.splitStopParamId = static_cast<std::uint32_t>(split);
        ids.push_back(settings.splitStopParamId);
    }
    if (const std::int64_t split = id("split-param-start", false); split >= 0)
    {
        settings.splitStartParamId = static_cast<std::uint32_t>(split);
        ids.push_back(settings.splitStartParamId);
    }
    if (const auto* colour = node->first_attribute("selector-color"))
        settings.selectorColour = VColour::GetColourFromAttribute(colour, shared);
    return std::make_unique<RangeSelector>(name, shared.mGenerator, ids, settings);
}

// Registers with the given component and everything below it. Components that aren't a
// SmartComponent are skipped, but their children are still visited.
void RangeSelector::Listen(juce::Component& component)
{
    if (auto* smart = dynamic_cast<SmartComponent*>(&component))
    {
        smart->AddListener(this);
        mWatched.emplace_back(smart);
    }
    for (juce::Component* child : component.getChildren())
        Listen(*child);
}

// The keyboard is found by name: a selector called Zone needs a child called Zone_Child, and
// loading fails without it.
void RangeSelector::UpdateAfterChildrenLoading()
{
    const std::string child = getName().toStdString() + "_Child";
    mKeyboard = FindChild(child, false, 0);
    if (mKeyboard == nullptr)
        ThrowCException("Midi Zone should have a keyboard child name " + child, {"RangeSelector"});
    Listen(*mKeyboard);
}

void RangeSelector::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    // At least 1, because UpdateChildBounds divides by it.
    mReferenceWidth = std::max(getWidth(), 1);
}

void RangeSelector::UpdateChildBounds()
{
    SmartComponent::UpdateChildBounds();
    // The grab distance is 10 pixels at the reference width and scales with the selector: with a
    // reference of 400 and a width of 800 it is 20.
    mGrabTolerance = static_cast<float>(getWidth()) * 10.0f / static_cast<float>(mReferenceWidth);
}

void RangeSelector::Write(std::uint32_t paramId, float value)
{
    SetParamValue(paramId, false, value);
}

// Opens an edit that Release must close. The keyboard's drawable flag is switched off here and
// comes back only in mouseUp, so it stays off when a drag changes from one end to the other.
void RangeSelector::Grab(std::uint32_t paramId)
{
    mDraggedParamId = paramId;
    mDragging = true;
    SetKeyboardDrawable(false);
    GetParameterController(paramId)->BeginEdit();
}

void RangeSelector::SetKeyboardDrawable(bool drawable)
{
    if (auto* keys = dynamic_cast<DeclarativeUI::IDrawableComponent*>(mKeyboard.getComponent()))
        keys->SetDrawable(drawable);
}

// Ends the edit only if one is open, so it can be called at any time and twice in a row.
void RangeSelector::Release()
{
    if (mDragging)
        GetParameterController(mDraggedParamId)->EndEdit();
    mDragging = false;
}

void RangeSelector::mouseDown(const juce::MouseEvent& event)
{
    // Closes an edit left open by an earlier press before a new one can start.
    Release();
    if (mKeyboard == nullptr)
        return;
    // One less than the width, so that value 1 falls on the last pixel column: a keyboard 701
    // pixels wide puts 0.5 at 350 from its left edge.
    const float span = static_cast<float>(mKeyboard->getWidth() - 1);
    const float left = static_cast<float>(mKeyboard->getX());
    const float x = event.position.x;
    if (event.position.y > 10.0f)
        return;
    // The start is tested first and wins when both handles are in reach. If they lie together,
    // dragging right still works, as mouseDrag then changes to the stop.
    if (std::abs(x - (Value(0) * span + left)) < mGrabTolerance)
        Grab(mParamIds[0]);
    else if (std::abs(x - (Value(1) * span + left)) < mGrabTolerance)
        Grab(mParamIds[1]);
}

void RangeSelector::mouseDrag(const juce::MouseEvent& event)
{
    if (mDragging && mKeyboard != nullptr)
    {
        const double span = static_cast<double>(mKeyboard->getWidth() - 1);
        // The reverse of the mapping in mouseDown, held to 0 to 1 when the pointer leaves the
        // keyboard. A keyboard one pixel wide or less gives 0 instead of a division by zero.
        const float value =
            span > 0.0
                ? static_cast<float>(std::clamp((event.position.x - mKeyboard->getX()) / span, 0.0, 1.0))
                : 0.0f;
        // Past the other end the drag goes on with that end, in a gesture
        // of its own.
        std::uint32_t target = mDraggedParamId;
        // Keeps the start from passing the stop: with a range of 0.2 to 0.5, dragging the start to
        // 0.6 writes 0.6 to the stop, while the start keeps the last value it was given.
        if (mDraggedParamId == mParamIds[0] && Value(1) < value)
            target = mParamIds[1];
        else if (mDraggedParamId == mParamIds[1] && Value(0) > value)
            target = mParamIds[0];
        if (target != mDraggedParamId)
        {
            // The first edit must end before Grab replaces mDraggedParamId, since Release uses
            // that id to find the parameter to close.
            Release();
            Grab(target);
        }
        GetLogger().Log("gui", CLog::Notice, "Drag (", getName(), ": val = ", value, " for param ",
                        mDraggedParamId);
        Write(mDraggedParamId, value);
    }
    repaint();
}

void RangeSelector::mouseUp(const juce::MouseEvent&)
{
    Release();
    SetKeyboardDrawable(true);
}

void RangeSelector::MousePressed(DeclarativeUI::SmartComponent*, const juce::MouseEvent& event)
{
    // The listened component reports positions in its own coordinates, while mouseDown compares
    // them with the selector's; the drag and release handlers convert in the same way.
    mouseDown(event.getEventRelativeTo(this));
}

void RangeSelector::MouseDragged(DeclarativeUI::SmartComponent*, const juce::MouseEvent& event)
{
    mouseDrag(event.getEventRelativeTo(this));
}

void RangeSelector::MouseReleased(DeclarativeUI::SmartComponent*, const juce::MouseEvent& event)
{
    mouseUp(event.getEventRelativeTo(this));
}

void RangeSelector::OnParameterChanged(std::uint32_t paramId)
{
    // Copies the split value to the end it drives, in an edit of its own.
    auto follow = [this](std::uint32_t from, std::uint32_t to)
    {
        const float value = GetParameterController(from)->GetValue();
        GetParameterController(to)->BeginEdit();
        Write(to, value);
        GetParameterController(to)->EndEdit();
        mDraggedParamId = to;
    };
    // An id of 0 means that no split parameter is set. Other parameters only cause the repaint.
    if (mSplitStopParamId != 0 && paramId == mSplitStopParamId)
        follow(mSplitStopParamId, mParamIds[1]);
    else if (mSplitStartParamId != 0 && paramId == mSplitStartParamId)
        follow(mSplitStartParamId, mParamIds[0]);
    repaint();
}

void RangeSelector::PaintDebugFrame(juce::Graphics& g)
{
    SmartComponent::PaintDebugFrame(g);
    if (mKeyboard == nullptr)
        return;
    const int w = getWidth();
    const int h = getHeight();
    // The same mapping as in mouseDown, so the handles are drawn where they can be grabbed.
    auto x = [this](float v)
    {
        return static_cast<int>(v * static_cast<float>(mKeyboard->getWidth() - 1) +
                                static_cast<float>(mKeyboard->getX()));
    };
    const int c = x(Value(0));
    const int d = x(Value(1));
    g.setColour(juce::Colour(0x7F555555u));
    // Shades what lies outside the range, left of the start and right of the stop.
    g.fillRect(0, 0, c, h);
    g.fillRect(d, 0, w - d, h);
    auto handle = [&](std::size_t slot, int position, bool imageEndsThere)
    {
        if (slot < mHandleImages.size())
        {
            const juce::Image& image = mHandleImages[slot];
            // The start image begins at its position and the stop image ends there, so both point
            // into the range. The clamp keeps them within the selector: at width 700, a start
            // image 20 wide at 695 is drawn from 680. The inner maximum keeps the upper limit from
            // falling below 0 when the image is wider than the selector.
            const int left = std::clamp(imageEndsThere ? position - image.getWidth() : position, 0,
                                        std::max(w - image.getWidth(), 0));
            g.drawImage(image, left, 0, image.getWidth(), h, 0, 0, image.getWidth(), image.getHeight());
            return;
        }
        g.setColour(mSelectorColour);
        juce::Path triangle;
        const float p = static_cast<float>(position);
        // The triangle's tip ends at y = 10, the same depth to which mouseDown accepts a press.
        triangle.addTriangle(p - 7.0f, 0.0f, p + 7.0f, 0.0f, p, 10.0f);
        g.fillPath(triangle);
        g.fillRect(position, 0, 1, h);
    };
    handle(0, c, false);
    handle(1, d, true);
}

} // namespace Velkaro::JuceVelkaroLib
