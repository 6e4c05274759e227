/*
 * Draws a zone's velocity range and lets the pointer move its two ends. GetVelocity scales
 * parameter values to velocities, XOfVelocity turns those into pixels, and VelocityAt leads back
 * from a pixel to a velocity. A press picks an end through NearerEnd and opens the edit, mouseDrag
 * changes that end through Write, and the release closes the edit; mDragged carries the chosen end
 * through these steps. mHovered remembers the nearer end for the read-out.
 */
#include "zam/src/controller/gui/ZamVelocityViewer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/widgets/tooltips/ParamTooltipManager.h"
#include "zam/src/controller/gui/ZamReadout.h"
#include "zam/src/controller/gui/ZamZoneBinding.h"

namespace Velkaro::Zam
{
namespace
{

// The order must follow the Role enum, because a role is used as the index into this list.
const std::vector<std::string>& ZamVelocityRoleNames()
{
    static const std::vector<std::string> names = {"LowVel", "HighVel", "LowFadeVel", "HighFadeVel"};
    return names;
}

} // namespace

ZamVelocityViewer::ZamVelocityViewer(const std::string& name,
                                     JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<std::uint32_t>& paramIds,
                                     const std::vector<std::string>& boundNames)
    : SmartComponent(name),
      IViewControlledWithParamList(generator, this, kRoleCount, ZamVelocityRoleNames(), paramIds, boundNames)
{
    // Only the two ends are required. A fade without a parameter reads as velocity 0, which draws
    // that side of the bar upright.
    CheckRequiredParam(name, kLow);
    CheckRequiredParam(name, kHigh);
}

ZamVelocityViewer::~ZamVelocityViewer() = default;

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamVelocityViewer::Create(const Node* node, const std::string& name,
                          JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for velocity viewer " + name, {kSource});
    const ZamZoneBinding binding(*node, name, shared,
                                 {{"LowVel", "LowVel"},
                                  {"HighVel", "HighVel"},
                                  {"LowFadeVel", "LowFadeVel"},
                                  {"HighFadeVel", "HighFadeVel"}});
    const auto parameters = JuceVelkaroLib::DeclarativeUI::ParametersAttributes::ReadParameterAttributes(
        binding.GetNode(), name, shared);
    std::vector<std::string> names = parameters.paramNames;
    // Keeps the names in step with the ids: an id without a name gets an empty one.
    names.resize(parameters.paramIds.size());
    auto viewer = std::make_unique<ZamVelocityViewer>(name, shared.mGenerator, parameters.paramIds, names);
    // The binding ends with this function, so the viewer keeps its own copy of the zone number.
    viewer->mZone = binding.GetZone();
    JuceVelkaroLib::ParamTooltipManager::Register(shared, *viewer, *viewer, parameters);
    return viewer;
}

// Scales the stored value by 127 and rounds to the nearest velocity: 0.5 gives 63.5 and so 64. An
// unbound role gives 0.
int ZamVelocityViewer::GetVelocity(Role role)
{
    const std::uint32_t id = GetParamIdAt(role);
    if (id == kNoParamId)
        return 0;
    return static_cast<int>(std::lround(GetParamValue(id) * kMaxVelocity));
}

// Maps the first pixel to 0 and the last to 127: in a strip 255 wide, x = 127 is half way and
// gives 64. The clamp matters during a drag, when x can lie outside the strip. A width of 1 or
// less has no span to divide by.
int ZamVelocityViewer::VelocityAt(int x) const
{
    if (getWidth() <= 1)
        return 0;
    const double fraction = static_cast<double>(x) / static_cast<double>(getWidth() - 1);
    return std::clamp(static_cast<int>(std::lround(fraction * kMaxVelocity)), 0, kMaxVelocity);
}

float ZamVelocityViewer::XOfVelocity(int velocity) const
{
    return static_cast<float>(velocity) * static_cast<float>(std::max(getWidth() - 1, 0)) / kMaxVelocity;
}

void ZamVelocityViewer::OnParameterChanged(std::uint32_t)
{
    repaint();
}

void ZamVelocityViewer::Paint(juce::Graphics& g)
{
    // "fg-color" is the bar's colour; the base would fill the whole strip
    // with it, so every range would look full.
    const juce::Colour barColour = GetForegroundColour();
    SetForegroundColour(juce::Colour(kUnsetColourArgb));
    SmartComponent::Paint(g);
    // The bar's colour has to go back here, or the next Paint would read the unset colour and draw
    // the bar in the default one.
    SetForegroundColour(barColour);
    const int low = GetVelocity(kLow);
    const int high = std::max(GetVelocity(kHigh), low);
    const float left = XOfVelocity(low);
    // The extra pixel keeps a range of a single velocity visible: in a strip 128 wide, low and
    // high at 64 give a bar from 64 to 65.
    const float right = XOfVelocity(high) + 1.0f;
    const auto height = static_cast<float>(getHeight());
    const juce::Colour colour =
        barColour.getARGB() == kUnsetColourArgb ? juce::Colour(0xff6551d0u) : barColour;
    // The fades are widths from the ends inwards, as the key ranges' are.
    const float lowFade = std::min(XOfVelocity(GetVelocity(kLowFade)), right - left);
    const float highFade = std::min(XOfVelocity(GetVelocity(kHighFade)), right - left);
    juce::Path bar;
    bar.startNewSubPath(left, height);
    bar.lineTo(left + lowFade, 0.0f);
    bar.lineTo(right - highFade, 0.0f);
    bar.lineTo(right, height);
    bar.closeSubPath();
    g.setColour(colour);
    g.fillPath(bar);
}

// Does nothing for an unbound role, or when the parameter already holds exactly this value.
void ZamVelocityViewer::Write(Role role, int velocity)
{
    const std::uint32_t id = GetParamIdAt(role);
    const float value = static_cast<float>(velocity) / kMaxVelocity;
    if (id != kNoParamId && GetParamValue(id) != value)
        SetParamValue(id, true, value);
}

// With a range of 20 to 100, velocity 60 is 40 away from both ends and the tie goes to the low
// end; 61 takes the high end.
std::size_t ZamVelocityViewer::NearerEnd(int x)
{
    const int velocity = VelocityAt(x);
    const int low = GetVelocity(kLow);
    const int high = GetVelocity(kHigh);
    // Both ends on one velocity: the side of the press says which moves.
    if (low == high)
        return velocity > high ? kHigh : kLow;
    return std::abs(velocity - low) <= std::abs(velocity - high) ? kLow : kHigh;
}

void ZamVelocityViewer::mouseMove(const juce::MouseEvent& event)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback("mouseMove", this,
                                                    [&] { mHovered = NearerEnd(event.getPosition().x); });
    SmartComponent::mouseMove(event);
}

void ZamVelocityViewer::CollectParamSnapshot(std::vector<JuceVelkaroLib::ParamTooltipEntry>& entries)
{
    const std::size_t role = mDragged != kRoleCount ? mDragged : mHovered;
    const std::string name =
        role < kRoleCount ? ZamReadoutName(ZamVelocityRoleNames()[role], mZone) : std::string();
    if (!ZamReadoutOf(*this, GetParamIdAt(role), entries, name))
        IViewControlledWithParamList::CollectParamSnapshot(entries);
}

void ZamVelocityViewer::mouseDown(const juce::MouseEvent& event)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "mouseDown", this,
        [&]
        {
            mDragged = NearerEnd(event.getPosition().x);
            mHovered = mDragged;
            if (auto* controller = GetParameterController(GetParamIdAt(mDragged)))
                controller->BeginEdit();
            // The press counts as a first drag step, so a click alone moves the end to the
            // pointer. It follows BeginEdit so that this write falls inside the edit gesture.
            mouseDrag(event);
        });
    SmartComponent::mouseDown(event);
}

void ZamVelocityViewer::mouseDrag(const juce::MouseEvent& event)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "mouseDrag", this,
        [&]
        {
            if (mDragged == kRoleCount)
                return;
            const int velocity = VelocityAt(event.getPosition().x);
            // The limit is the other end's present velocity: with high at 100, dragging low to 110
            // leaves it at 100.
            if (mDragged == kLow)
                Write(kLow, std::min(velocity, GetVelocity(kHigh)));
            else
                Write(kHigh, std::max(velocity, GetVelocity(kLow)));
            repaint();
        });
    SmartComponent::mouseDrag(event);
}

void ZamVelocityViewer::mouseUp(const juce::MouseEvent& event)
{
    JuceVelkaroLib::DeclarativeUI::GuardGuiCallback(
        "mouseUp", this,
        [&]
        {
            if (mDragged != kRoleCount)
                if (auto* controller = GetParameterController(GetParamIdAt(mDragged)))
                    controller->EndEdit();
            // Reset last, because the lookup for EndEdit still needs mDragged to find the
            // parameter whose edit was begun.
            mDragged = kRoleCount;
        });
    SmartComponent::mouseUp(event);
}

} // namespace Velkaro::Zam
