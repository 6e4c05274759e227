/*
 * Leaves nearly all the work to the framework's builder and steps in for one case: a matrix cell
 * bound without an owner. CreateParameterController wraps such a cell's controller in a
 * ZamRoutedCell, together with the amount and destination controllers of every source, and
 * UpdateParameterController swaps the wrapper for its inner cell before the framework handles it.
 * The remaining hooks pass on the framework's answer or refuse.
 */
#include "zam/src/controller/gui/ZamUIBuilder.h"

#include "zam/src/controller/gui/ZamRoutedCell.h"

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::Zam
{

ZamUIBuilder::ZamUIBuilder(WrapperLib::IEditorHost& controller,
                           WrapperLib::InstrumentParamDescProxy& descriptors,
                           WrapperLib::ParamMappingMgr& mapping,
                           JuceVelkaroLib::DeclarativeUI::GuiElementRegistry& elements,
                           JuceVelkaroLib::DeclarativeUI::SmartComponent* rootView, std::int32_t slot)
    : JucedUIBuilder(controller, descriptors, mapping, elements, rootView, slot)
{
}

ZamUIBuilder::~ZamUIBuilder() = default;

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::IParameterController>
ZamUIBuilder::CreateParameterController(std::uint32_t parameterId,
                                        JuceVelkaroLib::DeclarativeUI::SmartComponent* owner,
                                        JuceVelkaroLib::DeclarativeUI::IViewControlled* viewControlled)
{
    // The framework's controller is made first for every id, so each early return below can hand
    // it back unchanged, null included.
    auto made = JucedUIBuilder::CreateParameterController(parameterId, owner, viewControlled);
    // A widget's binding of a cell is its own (the AMOUNT knobs answer for
    // the controls themselves); the actions', which have no widget, are the
    // managers'. (The manager is still being built when it binds: its
    // class cannot be asked.)
    if (made == nullptr || owner != nullptr)
        return made;
    bool internal = false;
    const std::int32_t first =
        GetParamIdFromName(ZamRoutedCell::kFirstCell, ZamRoutedCell::kFirstCell, internal);
    const auto firstId = static_cast<std::uint32_t>(first);
    // The cells are treated as one run of consecutive ids, kSources times kDestinations long: with
    // firstId 200, id 205 is at offset 5 and id 199 lies outside. A negative id for the first cell
    // turns the wrapping off.
    if (first < 0 || parameterId < firstId ||
        parameterId - firstId >= ZamRoutedCell::kSources * ZamRoutedCell::kDestinations)
        return made;
    ZamRoutedCell::Controls controls;
    for (std::size_t s = 0; s < ZamRoutedCell::kSources; ++s)
    {
        const std::string& source = ZamRoutedCell::SourceNames()[s];
        const std::int32_t amount = GetParamIdFromName(source, source + "ControlAmount", internal);
        const std::int32_t destination = GetParamIdFromName(source, source + "ControlDest", internal);
        // The base version is called by name, so the controls get plain framework controllers and
        // do not pass through this override again.
        if (amount >= 0)
            controls[s].mAmount = JucedUIBuilder::CreateParameterController(
                static_cast<std::uint32_t>(amount), nullptr, nullptr);
        if (destination >= 0)
            controls[s].mDestination = JucedUIBuilder::CreateParameterController(
                static_cast<std::uint32_t>(destination), nullptr, nullptr);
        // Without its controls a cell is left as the framework binds it.
        if (controls[s].mAmount == nullptr || controls[s].mDestination == nullptr)
            return made;
    }
    // Ownership of the controllers moves only here, after the last early return that still needs
    // made.
    return std::make_unique<ZamRoutedCell>(std::move(made), firstId, std::move(controls));
}

void ZamUIBuilder::UpdateParameterController(JuceVelkaroLib::DeclarativeUI::IParameterController* controller,
                                             std::uint32_t parameterId)
{
    // The cast gives null for a null or an ordinary controller, which then goes on to the
    // framework unchanged.
    if (auto* cell = dynamic_cast<ZamRoutedCell*>(controller))
        controller = &cell->Cell();
    JucedUIBuilder::UpdateParameterController(controller, parameterId);
}

bool ZamUIBuilder::BuildCustomNode(const Node&)
{
    return false;
}

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
ZamUIBuilder::CreateCustomComponent(const Node& node, const std::string& name)
{
    return JucedUIBuilder::CreateCustomComponent(node, name);
}

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::ISmartComponentListener>
ZamUIBuilder::CreateCustomListener(const Node& node, const std::string& title)
{
    return JucedUIBuilder::CreateCustomListener(node, title);
}

} // namespace Velkaro::Zam
