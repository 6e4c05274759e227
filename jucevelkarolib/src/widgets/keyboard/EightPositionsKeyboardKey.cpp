/*
 * Draws one picture key and decides which of its pixels react to the mouse. The bound parameter
 * drives the on/off state through OnParameterChanged, while ShowPosition picks the picture that
 * Paint draws and hitTest samples. Picture paths must be added before a position is shown, because
 * the position is an index into that list.
 */
#include "jucevelkarolib/src/widgets/keyboard/EightPositionsKeyboardKey.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "jucevelkarolib/src/appearance/VelkaroImageManager.h"

namespace Velkaro::JuceVelkaroLib
{

EightPositionsKeyboardKey::EightPositionsKeyboardKey(const std::string& name, int note,
                                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                                     std::uint32_t paramId)
    : ButtonControlled(name, true, generator, paramId), mNote(note)
{
    SetClickedOnPress(true);
    SetHoverColour(juce::Colour(0x00FFFFFFu));
    SetAlphaHitTest(false);
    // A key without a binding or a controller is accepted here; the order of the checks keeps a
    // null controller from being asked whether it is discrete.
    if (GetBindingCount() > 0 && GetBinding(0).controller && GetBinding(0).controller->IsDiscrete())
        ThrowCException(
            "Do not use a discrete parameter for EightPositionsKeyboard keys - it makes the top part "
            "of the keys inactive due to a velocity < 0.5",
            {"EightPositionsKeyboardKey"});
}

void EightPositionsKeyboardKey::OnParameterChanged(std::uint32_t)
{
    if (GetBindingCount() == 0 || !GetBinding(0).controller)
        return;
    // Binding 0 is read whatever id was reported. Any value above 0 is on, so velocity 1 (1/127)
    // turns the key on just as 127 does.
    Button::SetToggleState(GetBinding(0).controller->GetValue() > 0.0f);
}

std::string EightPositionsKeyboardKey::GetKeyPositionImagePath(int position) const
{
    if (position < 0 || static_cast<std::size_t>(position) >= mPositionPaths.size())
    {
        GetLogger().Log("internal", CLog::Error, "EightPositionsKeyboard:77 [ GetKeyPositionImagePath ] ",
                        "[EightPositionsKeyboard] Trying to access an element at an "
                        "invalid position, mPositionPaths size : ",
                        mPositionPaths.size(), " , position : ", position);
        return std::string();
    }
    const std::string& path = mPositionPaths[static_cast<std::size_t>(position)];
    if (path.empty())
        GetLogger().Log("internal", CLog::Error, "EightPositionsKeyboard:85 [ GetKeyPositionImagePath ] ",
                        "[EightPositionsKeyboard] Position path is an empty string");
    // The resolution is asked for on each call, so a stored path follows a changed resolution the
    // next time its picture is requested.
    const std::map<std::string, std::string> size = {
        {"__SIZE__", CSingleton<VelkaroImageManager>::GetInstance()->GetResolution()}};
    return UIBuilderUtils::ResolveConstants(path, size);
}

juce::Image EightPositionsKeyboardKey::GetKeyPositionImage(int position) const
{
    const std::string path = GetKeyPositionImagePath(position);
    return path.empty() ? juce::Image()
                        : CSingleton<VelkaroImageManager>::GetInstance()->LoadImageFromFile(path);
}

void EightPositionsKeyboardKey::ShowPosition(int position)
{
    // The index is kept even if no picture loads; the key then paints nothing and hitTest falls
    // back to the background colour.
    mPositionIndex = position;
    mImage = GetKeyPositionImage(position);
    repaint();
}

bool EightPositionsKeyboardKey::hitTest(int x, int y)
{
    if (GetLogger().IsEnabled("gui_event", CLog::Notice))
        GetLogger().Log("gui_event", CLog::Notice, "Down  on component ", getName());
    if (mImage.isValid())
    {
        if (getWidth() <= 0 || getHeight() <= 0)
            return false;
        // Scales from key to picture pixels: on a key 50 wide with a picture 200 wide, x = 10
        // samples column 40.
        const int px = x * mImage.getWidth() / getWidth();
        const int py = y * mImage.getHeight() / getHeight();
        if (px < 0 || py < 0 || px >= mImage.getWidth() || py >= mImage.getHeight())
            return false;
        // Alpha 63 misses and 64 hits, so a press on a nearly transparent corner can reach the key
        // behind it.
        return mImage.getPixelAt(px, py).getAlpha() > 63;
    }
    return GetBackgroundColour().getAlpha() != 0;
}

void EightPositionsKeyboardKey::Paint(juce::Graphics& g)
{
    if (mImage.isValid())
        g.drawImage(mImage, getLocalBounds().toFloat());
}

void EightPositionsKeyboardKey::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
}

void EightPositionsKeyboardKey::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
}

} // namespace Velkaro::JuceVelkaroLib
