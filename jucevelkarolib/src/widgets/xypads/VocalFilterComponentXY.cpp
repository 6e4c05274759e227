/*
 * Lets the user drag a mark inside a circle and writes its position to two parameters. mX and mY
 * hold the mark as fractions of the pad from the top left, while the second parameter counts from
 * the bottom, so each crossing between them takes 1 - value. A drag writes the parameters and then
 * reads them back through OnParameterChanged, the path that outside changes take too. While the
 * pad is not showing, that read is skipped and visibilityChanged catches up.
 */
#include "jucevelkarolib/src/widgets/xypads/VocalFilterComponentXY.h"

#include <cmath>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"

namespace Velkaro::JuceVelkaroLib
{

VocalFilterComponentXY::VocalFilterComponentXY(const std::string& name,
                                               DeclarativeUI::IParameterControllerGenerator* generator,
                                               const std::vector<std::uint32_t>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mParamIds(paramIds),
      mGenerator(generator)
{
    if (mParamIds.size() < 2)
        ThrowCException("vocalfilter " + name + " needs 2 parameters (x, y), has " +
                            std::to_string(mParamIds.size()),
                        {"VocalFilterComponentXY"});
    // Lets a signal from elsewhere in the interface trigger InitCurrentXY.
    RegisterSlot<void()>("initcurrentxy", DeclarativeUI::e_void_void, [this]() { InitCurrentXY(); });
}

VocalFilterComponentXY::~VocalFilterComponentXY() = default;

std::unique_ptr<DeclarativeUI::SmartComponent>
VocalFilterComponentXY::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for vocalfilter " + name, {"VocalFilterComponentXY::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    return std::make_unique<VocalFilterComponentXY>(name, shared.mGenerator, ids);
}

void VocalFilterComponentXY::mouseDown(const juce::MouseEvent& event)
{
    // The flag pairs each BeginEdit with one EndEdit: a second button pressed during a drag opens
    // no second gesture.
    if (!mDragging && !IsDisabledInTree())
    {
        // The pad writes both values on every step: one gesture for the
        // whole press.
        for (std::size_t i = 0; i < 2; ++i)
            GetParameterController(mParamIds[i])->BeginEdit();
        mDragging = true;
    }
    SmartComponent::mouseDown(event);
}

void VocalFilterComponentXY::mouseUp(const juce::MouseEvent& event)
{
    // Tests the flag alone and not the disabled state, so a pad disabled during a press still
    // closes its gesture.
    if (mDragging)
    {
        mDragging = false;
        for (std::size_t i = 0; i < 2; ++i)
            GetParameterController(mParamIds[i])->EndEdit();
    }
    SmartComponent::mouseUp(event);
}

void VocalFilterComponentXY::mouseDrag(const juce::MouseEvent& event)
{
    const int w = getWidth();
    const int h = getHeight();
    // A pad without an area has no position to give.
    if (!mDragging || w <= 0 || h <= 0)
        return;
    const float halfW = static_cast<float>(w) / 2.0f;
    const float halfH = static_cast<float>(h) / 2.0f;
    auto x = static_cast<float>(event.x);
    auto y = static_cast<float>(event.y);
    const float dx = x - halfW;
    const float dy = y - halfH;
    const float d2 = dx * dx + dy * dy;
    // The squared radius of the allowed circle; on a square pad that circle touches all four
    // sides.
    const float r2 = halfW * halfH;
    // On a 200 x 200 pad a pointer at (300, 100) has d2 = 40000 against r2 = 10000, so k is 0.5, x
    // becomes 200 and mX ends at 1.
    if (d2 > r2)
    {
        // Back onto the circle, along the line from the centre.
        const float k = 1.0f / std::sqrt(d2 / r2);
        x = halfW + dx * k;
        y = halfH + dy * k;
    }
    mX = x / static_cast<float>(w);
    mY = y / static_cast<float>(h);
    // The first write may come straight back and re-read both values.
    const float height = 1.0f - mY;
    SetParamValue(mParamIds[0], false, mX);
    SetParamValue(mParamIds[1], false, height);
    // Shows what the parameters now hold, which may differ from what was written.
    OnParameterChanged(kNoParamId);
    SmartComponent::mouseDrag(event);
}

void VocalFilterComponentXY::OnParameterChanged(std::uint32_t)
{
    if (!isShowing())
        return;
    mX = GetParameterController(mParamIds[0])->GetValue();
    mY = 1.0f - GetParameterController(mParamIds[1])->GetValue();
    repaint();
}

void VocalFilterComponentXY::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (isShowing())
        OnParameterChanged(kNoParamId);
}

void VocalFilterComponentXY::UpdateAfterChildrenLoading()
{
    // Paint divides the current height by this one to scale the mark and the line width, so the
    // size at loading counts as scale 1.
    mReferenceHeight = getHeight();
}

void VocalFilterComponentXY::UpdateChildBounds()
{
    const double w = getWidth();
    const double h = getHeight();
    // Children are resized from their stored share of the pad, rounded to the nearest pixel: 0.25
    // of 150 is 37.5 and gives 38. Their positions are not set here.
    for (unsigned i = 0; i < GetAttachedComponentCount(); ++i)
        if (SmartComponent* child = GetAttachedComponent(i))
            if (const AttachedComponentEntry* entry = GetAttachedEntry(child))
                child->setSize(static_cast<int>(w * entry->relW + 0.5),
                               static_cast<int>(h * entry->relH + 0.5));
    OnParameterChanged(kNoParamId);
}

void VocalFilterComponentXY::ResetAllParams(bool notify)
{
    IViewControlled::ResetAllParams(notify);
    // Attached components that control no parameter fail the cast and are passed over.
    for (unsigned i = 0; i < GetAttachedComponentCount(); ++i)
        if (auto* bound = dynamic_cast<IViewControlled*>(GetAttachedComponent(i)))
            bound->ResetAllParams(notify);
}

void VocalFilterComponentXY::InitCurrentXY()
{
    IPresetManager* presets = mGenerator != nullptr ? mGenerator->GetPresetManager() : nullptr;
    // Acts only on a mark exactly in the centre and never during preset loading, so a position
    // already chosen is kept.
    if (mX != 0.5f || mY != 0.5f || (presets != nullptr && presets->IsPresetLoading()))
        return;
    // Set directly as well, because OnParameterChanged below returns early while the pad is not
    // showing. The second parameter gets 0.4, which is 1 - 0.6.
    mX = 0.6f;
    mY = 0.6f;
    SetParamValue(mParamIds[0], false, 0.6f);
    SetParamValue(mParamIds[1], false, 0.4f);
    OnParameterChanged(kNoParamId);
}

void VocalFilterComponentXY::Paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float s = mReferenceHeight > 0 ? h / static_cast<float>(mReferenceHeight) : 1.0f;
    const float p = 24.0f * s;
    // Left edge of the mark, scaled so that it stays inside: with w = 200 and p = 24, mX = 1 gives
    // 176 and the mark ends at 200.
    const float px = (w - p) * mX;
    const float py = (h - p) * mY;
    const float cx = static_cast<float>(getWidth() / 2);
    const float cy = static_cast<float>(getHeight() / 2);
    // Distance from the pad's centre to the mark's centre, so the circle drawn below runs through
    // the mark and shrinks to nothing when the mark is centred.
    const float r = std::hypot(px + 12.0f * s - cx, py + 12.0f * s - cy);
    const juce::Colour colour = GetForegroundColour();
    g.setColour(colour);
    g.drawEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r, 2.0f * s);
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x33)));
    g.fillEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r);
    g.setColour(colour.withAlpha(static_cast<juce::uint8>(0xcc)));
    g.fillEllipse(px, py, p, p);
}

} // namespace Velkaro::JuceVelkaroLib
