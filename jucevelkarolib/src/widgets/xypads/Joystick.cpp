/*
 * Drives two parameters from pointer drags and shows their joint state as one picture out of a
 * square grid of frames. Create turns the element's attributes into Settings, and the constructor
 * checks them, takes the mappings and loads the image. A press stores the start values, each drag
 * step adds the whole movement since then, and the release closes the gesture. Values travel
 * normalized from 0 to 1; the mappings serve only the displayed text. A parameter change comes
 * back through OnParameterChanged, which picks the frame that Paint draws.
 */
#include "jucevelkarolib/src/widgets/xypads/Joystick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/NamedPotardMapping.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{
// The attributes the element is read from and its attribute map lists.
namespace JoystickAttribute
{
constexpr const char* kImageNb = "image-nb";
constexpr const char* kRotate = "rotate";
} // namespace JoystickAttribute
} // namespace

namespace
{

// About 45 degrees in radians. ComputeFrameIndex turns by the negative angle, TransformOffset by
// the positive one.
constexpr float kJoystickAngle = 0.785379f;

} // namespace

// Reads the digits after the last underscore of the path without its extension: "pads/pad_25.png"
// becomes "pads/pad_25", then "25", and gives 25. Without an underscore the whole stem must start
// with the number, so "25.png" works and "pads/25.png" throws.
int Joystick::FrameCountOfPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // A dot counts as the start of an extension only after the last slash, so a dot in a folder
    // name does not cut the path.
    const std::size_t dot = path.find_last_of('.');
    const std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    const std::size_t underscore = stem.find_last_of('_');
    const std::string count = underscore == std::string::npos ? stem : stem.substr(underscore + 1);
    char* end = nullptr;
    const long value = std::strtol(count.c_str(), &end, 10);
    // end still at the start means that no digit was read. Digits followed by other text pass, so
    // "25x" gives 25. A number too big for long comes back as the largest long and fails the upper
    // limit.
    if (count.empty() || end == count.c_str() || value < 0 || value > 100000)
        ThrowCException("joystick: no frame count in the image name " + path, {"Joystick"});
    return static_cast<int>(value);
}

Joystick::Joystick(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<std::uint32_t>& paramIds, const Settings& settings)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mImageNb(settings.imageNb),
      mParamIds(paramIds), mRotate(settings.rotate)
{
    // Must precede the code below, which indexes the ids with 0 and 1 unchecked.
    if (mParamIds.size() < 2)
        ThrowCException("joystick " + name + " needs 2 parameters, has " + std::to_string(mParamIds.size()),
                        {"Joystick"});
    SetClickedOnPress(true);
    mMappingX = GetParameterController(mParamIds[0])->GetMapping();
    mMappingY = GetParameterController(mParamIds[1])->GetMapping();
    mGuiOldValueNormalizedX = GetParameterController(mParamIds[0])->GetValue();
    mGuiOldValueNormalizedY = GetParameterController(mParamIds[1])->GetValue();
    // Picks the frame for the starting values, before SizeFromImage below measures the current
    // frame. Both axes are read again whatever id is passed.
    OnParameterChanged(mParamIds[0]);
    // One mapping from the element replaces those of both parameters. It changes the displayed
    // text alone, as drags and frames use normalized values.
    if (settings.hasMapping)
        mMappingX = mMappingY = settings.mapping;
    // Has to follow the mapping override, which would otherwise overwrite these step counts.
    if (settings.hasPrecision)
    {
        mMappingX.mSteps = mMappingY.mSteps = settings.precision;
        mMappingX.mFineSteps = mMappingY.mFineSteps = 1;
    }
    // An empty path is allowed and skips the loading; a path that cannot be loaded throws.
    if (!settings.imagePath.empty() && !AddImage("image", settings.imagePath, true))
        ThrowCException("Can't find image " + settings.imagePath + " for joystick " + name, {"Joystick"});
    SizeFromImage("image");
}

std::unique_ptr<DeclarativeUI::SmartComponent> Joystick::Create(const Node* node, const std::string& name,
                                                                DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for joystick " + name, {"Joystick::Create"});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    const UIBuilderUtils::ElementReader element(node, shared);
    auto find = [&](const char* attribute) { return element.Find(attribute); };
    auto text = [](const rapidxml::xml_attribute<char>* attribute) { return xml_tools::ValueOf(*attribute); };
    Settings settings;
    if (const auto* image = find("image"))
    {
        // Constants are resolved first, because the frame count is read from the final file name.
        settings.imagePath = UIBuilderUtils::ResolveConstants(text(image), shared.mTextConstants);
        settings.imageNb = FrameCountOfPath(settings.imagePath);
    }
    // Any one of the three attributes makes both bounds required: a mapping name alone throws,
    // while the two bounds alone give a "linear" mapping.
    if (find("mapping") != nullptr || find("mapping-min") != nullptr || find("mapping-max") != nullptr)
    {
        auto bound = [&](const char* attribute)
        {
            const auto* found = find(attribute);
            if (found == nullptr)
                ThrowCException(std::string("Attribute (") + attribute + ") required not defined",
                                {"Joystick"});
            return Velkaro::NumberText::LeadingFloat(text(found));
        };
        settings.mapping.mMin = bound("mapping-min");
        settings.mapping.mMax = bound("mapping-max");
        settings.mapping.mMapping = MappingTools::PotardMappingUtils::GetNamedMapping(
            find("mapping") != nullptr ? text(find("mapping")) : "linear");
        settings.hasMapping = true;
    }
    if (const auto* precision = find("mapping-precision"))
    {
        // Text that does not start with a number gives 0 here, and hasPrecision is still set.
        settings.precision = std::atoi(text(precision).c_str());
        settings.hasPrecision = true;
    }
    if (const auto* rotate = find(JoystickAttribute::kRotate))
        settings.rotate = xml_tools::GetBool(rotate, xml_tools::NameOf(*node));
    std::vector<std::uint32_t> ids = parameters.ListedOrCurrentIds();
    auto joystick = std::make_unique<Joystick>(name, shared.mGenerator, ids, settings);
    joystick->InitMidiAssignables(shared.mMidiAssignmentManager, joystick.get());
    if (shared.mParamTooltipManager != nullptr)
        ParamTooltipManager::Register(shared, *joystick, *joystick, parameters);
    return joystick;
}

// Turns two normalized values into a frame number counted from 1, row by row from the top left.
// With 25 frames n is 5: x = y = 0.5 gives column 2 and row 2, so frame 2 * 5 + 2 + 1 = 13, the
// middle one.
int Joystick::ComputeFrameIndex(float x, float y) const
{
    // Rounded down, so with a count that is no square the surplus is never shown: 30 frames still
    // give a 5 x 5 grid. The max keeps a negative count away from the square root.
    const int n = static_cast<int>(std::sqrt(static_cast<double>(std::max(mImageNb, 0))));
    if (n < 1)
        return 1;
    float column = 0.0f;
    float row = 0.0f;
    if (!mRotate)
    {
        column = x * static_cast<float>(n);
        // Rows count downwards while y grows upwards, hence 1 - y.
        row = static_cast<float>(n) * (1.0f - y);
    }
    else
    {
        // Turned and shrunk about the centre, the square of values becomes a diamond that touches
        // the middle of each grid edge. The column comes to about n * (x + y) / 2 and the row to n
        // * (0.5 + (y - x) / 2): for n = 5, x = 1 and y = 0 give column 2, row 0 and so frame 3.
        const float t = -kJoystickAngle;
        const float c = 0.70710677f;
        column = (0.5f + c * (std::cos(t) * (x - 0.5f) - std::sin(t) * (y - 0.5f))) * static_cast<float>(n);
        row = (0.5f + c * (std::sin(t) * (x - 0.5f) + std::cos(t) * (y - 0.5f))) * static_cast<float>(n);
    }
    // A value of exactly 1 gives n, one past the last column, so both indexes are clamped: with n
    // = 5, x = y = 1 unrotated shows frame 5, the top right one.
    const int col = std::clamp(static_cast<int>(column), 0, n - 1);
    const int r = std::clamp(static_cast<int>(row), 0, n - 1);
    return r * n + col + 1;
}

void Joystick::TransformOffset(float& x, float& y) const
{
    // A movement, not a position: no constant term, so a drag that has not
    // moved moves nothing.
    if (!mRotate)
    {
        // Pixels grow downwards and the parameter upwards.
        y = -y;
        return;
    }
    // The factor undoes the shrinking by the cosine, leaving x + y and x - y: 100 pixels to the
    // right raise both offsets by 100, 100 pixels down raise x and lower y by 100.
    const float c = 1.4142135f;
    const float t = kJoystickAngle;
    const float nx = c * (std::cos(t) * x - std::sin(t) * -y);
    const float ny = c * (std::sin(t) * x + std::cos(t) * -y);
    x = nx;
    y = ny;
}

void Joystick::OnParameterChanged(std::uint32_t)
{
    const int frame = ComputeFrameIndex(GetParameterController(mParamIds[0])->GetValue(),
                                        GetParameterController(mParamIds[1])->GetValue());
    // Small changes that stay within one grid cell keep the frame and cost no repaint.
    if (frame >= 1 && frame != mCurrentFrame)
    {
        mCurrentFrame = frame;
        repaint();
    }
}

float Joystick::Displayed(std::size_t axis)
{
    const MappingTools::ParamMapping& mapping = axis == 0 ? mMappingX : mMappingY;
    return mapping.NormalizedToPlain(GetParameterController(mParamIds[axis])->GetValue());
}

// Takes the axis index, not a parameter id; GetOwnValueText translates ids. Any index but 0 and 1
// gives the text of zero in the X format.
std::string Joystick::GetParamValueText(std::uint32_t axis)
{
    if (axis == 0)
        return FloatToString(mMappingX.mSteps, Displayed(0));
    if (axis == 1)
        return FloatToString(mMappingY.mSteps, Displayed(1));
    return FloatToString(mMappingX.mSteps, 0.0f);
}

std::string Joystick::GetOwnValueText(std::uint32_t paramId)
{
    // If both axes share one id, the X axis answers. An unknown id gives an empty text.
    for (std::uint32_t axis = 0; axis < 2 && axis < mParamIds.size(); ++axis)
        if (mParamIds[axis] == paramId)
            return GetParamValueText(axis);
    return {};
}

void Joystick::CollectParamSnapshot(std::vector<ParamTooltipEntry>& entries)
{
    IViewControlled::CollectParamSnapshot(entries);
    char text[30];
    // The display text: one line for both axes.
    std::snprintf(text, sizeof text, "X:%.3f, Y:%.3f", static_cast<double>(Displayed(0)),
                  static_cast<double>(Displayed(1)));
    // The base has filled the entries; the first is rewritten to hold both axes, such as "X:0.250,
    // Y:0.500". Its value and name are cleared so that only this text remains.
    if (!entries.empty())
    {
        entries.front().text = text;
        entries.front().value.clear();
        entries.front().displayName.clear();
    }
}

bool Joystick::LearnActive()
{
    const MidiAssignable* midi = GetMidiAssignable(kNoParamId);
    return midi != nullptr && midi->IsLearnDisplayActive();
}

void Joystick::mouseDown(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    // Both gestures open before the click is reported and before the learn test. A press that ends
    // at that test leaves them open for mouseUp, which does not ask about learning.
    GetParameterController(mParamIds[0])->BeginEdit();
    GetParameterController(mParamIds[1])->BeginEdit();
    const bool popup = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    // Just one parameter hears of the click: Y with shift held, X otherwise.
    GetParameterController(mParamIds[event.mods.isShiftDown() ? 1 : 0])->OnControlClicked(popup, false);
    if (LearnActive())
        return;
    // Fixed for the whole drag, since mouseDrag adds the total movement to these and not to the
    // current values.
    mGuiOldValueNormalizedX = GetParameterController(mParamIds[0])->GetValue();
    mGuiOldValueNormalizedY = GetParameterController(mParamIds[1])->GetValue();
    SmartComponent::mouseDown(event);
}

void Joystick::mouseDrag(const juce::MouseEvent& event)
{
    if (IsDisabledInTree() || LearnActive())
        return;
    // From 0.5, an offset of 50 gives 50 / 250 = 0.2 and so 0.7; in fine mode 50 / 4000 = 0.0125
    // gives 0.5125.
    const double sensitivity = (event.mods.isCtrlDown() || event.mods.isRightButtonDown()) ? 4000.0 : 250.0;
    float offsetX = static_cast<float>(std::lround(event.position.x - event.mouseDownPosition.x));
    float offsetY = static_cast<float>(std::lround(event.position.y - event.mouseDownPosition.y));
    TransformOffset(offsetX, offsetY);
    const double mouseDiffX = offsetX / sensitivity;
    const double mouseDiffY = offsetY / sensitivity;
    // Only the result is clamped, so a pointer that went past the limit has to come back by the
    // surplus before the value moves again.
    const float x = std::clamp(mGuiOldValueNormalizedX + static_cast<float>(mouseDiffX), 0.0f, 1.0f);
    const float y = std::clamp(mGuiOldValueNormalizedY + static_cast<float>(mouseDiffY), 0.0f, 1.0f);
    SetParamValue(mParamIds[0], true, x);
    SetParamValue(mParamIds[1], true, y);
    CLog& log = GetLogger();
    // Asked first so that an ordinary drag step does not gather the log arguments.
    if (log.IsEnabled("gui_event", CLog::Notice))
    {
        log.Log("gui_event", CLog::Notice,
                "Joystick::MouseDrag mGuiOldValueNormalizedX=", mGuiOldValueNormalizedX,
                " - mParamFloatValue=", GetParameterController(mParamIds[0])->GetValue(),
                "\n[LOG] ## sensitivity = ", sensitivity, "\n[LOG] ## mouseDiffX = ", mouseDiffX,
                "\n[LOG] ## offsetX = ", offsetX);
        log.Log("gui_event", CLog::Notice,
                "Joystick::MouseDrag mGuiOldValueNormalizedY=", mGuiOldValueNormalizedY,
                " - mParamFloatValue=", GetParameterController(mParamIds[1])->GetValue(),
                "\n[LOG] ## sensitivity = ", sensitivity, "\n[LOG] ## mouseDiffY = ", mouseDiffY,
                "\n[LOG] ## offsetY = ", offsetY);
    }
    SmartComponent::mouseDrag(event);
}

void Joystick::mouseUp(const juce::MouseEvent& event)
{
    if (IsDisabledInTree())
        return;
    GetParameterController(mParamIds[0])->EndEdit();
    GetParameterController(mParamIds[1])->EndEdit();
    SmartComponent::mouseUp(event);
}

void Joystick::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (LearnActive())
        return;
    // Either both axes reset or neither does. The target is the middle of the normalized range,
    // not a parameter's default.
    if (!GetParameterController(mParamIds[0])->IsResetable() ||
        !GetParameterController(mParamIds[1])->IsResetable())
        return;
    if (event.mods.isCtrlDown())
        return;
    SetParamValue(mParamIds[0], true, 0.5f);
    SetParamValue(mParamIds[1], true, 0.5f);
}

void Joystick::Paint(juce::Graphics& g)
{
    if (mImageNb <= 0)
        return;
    const auto frame = GetImageFromStrip("image", mCurrentFrame);
    if (frame == nullptr || !frame->isValid())
        return;
    g.drawImage(*frame, 0, 0, getWidth(), getHeight(), 0, 0, frame->getWidth(), frame->getHeight());
    // The last argument true fills the frame's opaque shape with the current colour instead of
    // copying its pixels, so the tint follows the picture's outline. The hover tint below works
    // the same way.
    if (const MidiAssignable* midi = GetMidiAssignable(kNoParamId);
        midi != nullptr && midi->PaintLearnOverlay(g))
        g.drawImage(*frame, 0, 0, getWidth(), getHeight(), 0, 0, frame->getWidth(), frame->getHeight(), true);
    if (!IsDisabledInTree() && isMouseOver(false) && GetHoverColour().getAlpha() != 0)
    {
        g.setColour(GetHoverColour());
        g.drawImage(*frame, 0, 0, getWidth(), getHeight(), 0, 0, frame->getWidth(), frame->getHeight(), true);
    }
}

void Joystick::SizeFromImage(const std::string& imageName)
{
    // Each frame of a strip is its own file, so a frame already has the
    // pad's size. Other images (a "bg-image") size as for any component.
    if (imageName != "image")
    {
        SmartComponent::SizeFromImage(imageName);
        return;
    }
    int width = 0;
    int height = 0;
    if (!GetStripFrameInfo(imageName, mCurrentFrame, width, height))
        return;
    // Width and height are filled in separately: an element with width 80 and no height gets 80 x
    // 64 from a 64 x 64 frame.
    setBounds(getX(), getY(), getWidth() > 0 ? getWidth() : width, getHeight() > 0 ? getHeight() : height);
}

const DeclarativeUI::AttributesMap& Joystick::GetAttributesMap() const
{
    // Built on first use and shared by all joysticks, so it holds member pointers and defaults,
    // not the values of one object.
    static const DeclarativeUI::AttributesMap table = []
    {
        DeclarativeUI::AttributesMap map("joystick", SmartComponent::GetSmartComponentAttributesMap());
        map.DefReadWrite(JoystickAttribute::kImageNb, &Joystick::mImageNb, 1)
            .DefReadWrite(JoystickAttribute::kRotate, &Joystick::mRotate, false);
        return map;
    }();
    return table;
}

} // namespace Velkaro::JuceVelkaroLib
