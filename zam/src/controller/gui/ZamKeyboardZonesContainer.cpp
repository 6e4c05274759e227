/*
 * Stacks the zone selector children as rows of near equal height, stretches the background child
 * over the whole area and frames the row of the selected zone. The selected zone is never stored
 * here: it is read from the one bound parameter whenever it is asked for. A parameter change
 * therefore only requests a repaint, and the paint looks up the zone and then its row again.
 * Layout depends on the children and the size alone, not on the selection.
 */
#include "zam/src/controller/gui/ZamKeyboardZonesContainer.h"

#include <cmath>
#include <vector>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "zam/src/controller/gui/ZamKeyboardSelector.h"
#include "zam/src/controller/gui/ZamKeyboardZonesBackground.h"
#include "zam/src/controller/gui/ZamZoneBinding.h"

namespace Velkaro::Zam
{

ZamKeyboardZonesContainer::ZamKeyboardZonesContainer(
    const std::string& name, JuceVelkaroLib::DeclarativeUI::IParameterControllerGenerator* generator,
    std::uint32_t selectedZoneId)
    : SmartComponent(name), IViewControlled(generator, std::vector<std::uint32_t>{selectedZoneId}, this)
{
}

ZamKeyboardZonesContainer::~ZamKeyboardZonesContainer() = default;

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamKeyboardZonesContainer::Create(const Node* node, const std::string& name,
                                  JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for keyboard zones container " + name, {kSource});
    return std::make_unique<ZamKeyboardZonesContainer>(
        name, shared.mGenerator,
        ZamZoneBinding::FindParamId(name, ZamKeyboardSelector::kSelectedZoneParam, shared));
}

int ZamKeyboardZonesContainer::GetSelectedZone()
{
    // The controller pointer is used below, so a container without a binding or a controller
    // answers zone 1 here.
    if (GetBindingCount() == 0 || GetParameterController(kNoParamId) == nullptr)
        return 1;
    // Rounded, not truncated: a normalised value that scales to 2.9999 gives zone 3, where a plain
    // cast would give 2.
    const int zone = static_cast<int>(std::lround(GetParameterController(kNoParamId)->GetValue() *
                                                  ZamKeyboardSelector::kSelectedZoneSteps));
    return zone < 1 ? 1 : zone;
}

ZamKeyboardSelector* ZamKeyboardZonesContainer::GetSelectedRow()
{
    const int zone = GetSelectedZone();
    // The match is on the selector's own zone number, not its place in the strip, so the rows may
    // stand in any order. With duplicates the first child wins.
    for (auto* child : getChildren())
        if (auto* selector = dynamic_cast<ZamKeyboardSelector*>(child))
            if (selector->GetZone() == zone)
                return selector;
    return nullptr;
}

void ZamKeyboardZonesContainer::OnParameterChanged(std::uint32_t)
{
    repaint();
}

void ZamKeyboardZonesContainer::UpdateChildBounds()
{
    // Other children (captions, markers) keep the places their elements give.
    SmartComponent::UpdateChildBounds();
    std::vector<juce::Component*> rows;
    for (auto* child : getChildren())
    {
        if (dynamic_cast<ZamKeyboardZonesBackground*>(child) != nullptr)
            child->setBounds(getLocalBounds());
        else if (dynamic_cast<ZamKeyboardSelector*>(child) != nullptr)
            rows.push_back(child);
    }
    if (rows.empty())
        return;
    const int count = static_cast<int>(rows.size());
    for (int i = 0; i < count; ++i)
    {
        // Each row from its own rounded edges, so the rows tile the height.
        const int top = getHeight() * i / count;
        // The same expression as the next row's top, multiplied before it is divided. A height of
        // 100 with three rows gives edges 0, 33, 66 and 100, so the last row is 34 high and no
        // pixel is lost.
        const int bottom = getHeight() * (i + 1) / count;
        rows[static_cast<std::size_t>(i)]->setBounds(0, top, getWidth(), bottom - top);
    }
}

void ZamKeyboardZonesContainer::paintOverChildren(juce::Graphics& g)
{
    SmartComponent::paintOverChildren(g);
    // Drawn after the children, so that a selector filling its row can't cover the frame. With no
    // matching row nothing is drawn.
    if (auto* row = GetSelectedRow())
    {
        const juce::Colour colour = GetForegroundColour().getARGB() == kUnsetColourArgb
                                        ? juce::Colours::white
                                        : GetForegroundColour();
        g.setColour(colour);
        // The row's bounds are relative to this container, which is also the origin of this
        // graphics context.
        g.drawRect(row->getBounds(), 2);
    }
}

void ZamKeyboardZonesContainer::InitAfterAllGUILoaded(juce::Component* rootView)
{
    SmartComponent::InitAfterAllGUILoaded(rootView);
    UpdateChildBounds();
}

} // namespace Velkaro::Zam
