/*
 * Turns the current index of one or two discrete parameters into a signal, and an index back into
 * parameter values. The constructor fills or checks the entry list before it registers the slots.
 * A parameter change, the end of GUI loading and the "ConvertAndSignalParam" slot all lead to
 * ConvertAndSignalParam, which reads the indexes afresh from the controllers. One parameter uses
 * the base class's Convert, while two are combined here.
 */
#include "jucevelkarolib/src/actions/dispatch/DiscreteParamConverter.h"

#include <algorithm>
#include <stdexcept>

#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using namespace DeclarativeUI;

namespace
{

// Unlike a lookup that throws, this gives kNoParamId when the attributes name no parameter, and
// the constructor's checks then see that id.
std::uint32_t IdOf(const ParametersAttributes& parameters)
{
    if (parameters.currentParamId >= 0)
        return static_cast<std::uint32_t>(parameters.currentParamId);
    return parameters.paramIds.empty() ? IViewControlled::kNoParamId : parameters.paramIds.front();
}

} // namespace

// At least one id is required, because the first one is read below without a test. IViewControlled
// is the first base, so it is already built when CheckAndFill asks for controllers.
DiscreteParamConverter::DiscreteParamConverter(const std::string& name, EType type,
                                               std::vector<SChildInfo> children,
                                               IParameterControllerGenerator* generator,
                                               const std::vector<std::uint32_t>& paramIds,
                                               bool signalOnParamChanged)
    : IViewControlled(generator, paramIds, nullptr), DiscreteSignalConverter(name, type, std::move(children)),
      mParamIds(paramIds), mSignalOnParamChanged(signalOnParamChanged)
{
    CheckAndFill();
    RegisterSlot<void(int)>("SetParamValue", e_void_int,
                            [this](int index) { SetParamValueFromIndex(index); });
    // The numbered slots follow the first parameter only: 3 values give "SetParamValue_0" to
    // "SetParamValue_2", even if a second parameter has more.
    const int count = GetParamItemCount(mParamIds.front());
    for (int k = 0; k < count; ++k)
        RegisterSlot<void()>("SetParamValue_" + std::to_string(k), e_void_void,
                             [this, k] { SetParamValueFromIndex(k); });
    RegisterSlot<void()>("ConvertAndSignalParam", e_void_void, [this] { ConvertAndSignalParam(); });
}

DiscreteParamConverter::~DiscreteParamConverter()
{
    // The slots capture this and use mParamIds, which is destroyed before the base destructor
    // runs. Releasing them only there would leave a time in which a signal could reach a dead
    // member.
    ReleaseSlotConnections();
}

void DiscreteParamConverter::CheckAndFill()
{
    for (const std::uint32_t id : mParamIds)
    {
        CheckDiscrete(id);
        IParameterController* controller = GetParameterController(id);
        const int n = controller->GetItemCount();
        std::vector<SChildInfo>& children = Children();
        // Only the first parameter can fill the list. With 3 values it makes 3 entries, and a
        // second parameter is then checked against those 3. Other types keep the children they
        // were given.
        if (children.empty() && (GetType() == kInt || GetType() == kString))
        {
            const std::vector<std::string>& names = controller->GetItemNames();
            for (int k = 0; k < n; ++k)
            {
                SChildInfo info;
                if (GetType() == kInt)
                    info.mInt1 = k;
                else
                    info.mString = static_cast<std::size_t>(k) < names.size()
                                       ? names[static_cast<std::size_t>(k)]
                                       : std::string();
                children.push_back(info);
            }
        }
        CheckDiscreteValueCount(id, static_cast<int>(children.size()));
    }
}

std::unique_ptr<ISmartComponentListener>
DiscreteParamConverter::Create(const Node* node, const std::string& name, SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    EType type = kString;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(*node, shared, "discrete_param_converter", type, children);
    std::vector<std::uint32_t> ids{
        IdOf(ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param"))};
    // An empty param2 counts as absent and leaves a converter with one parameter.
    if (const auto* second = node->first_attribute("param2"))
        if (second->value_size() != 0)
            ids.push_back(IdOf(ParametersAttributes::ReadParamIdAttribute(*node, name, second, shared)));
    bool signal = true;
    if (node->first_attribute("signal_on_param_changed") != nullptr)
        signal = UIBuilderUtils::GetAttributeBool("signal_on_param_changed", node, nullptr, true,
                                                  shared.mNumericConstants);
    return std::make_unique<DiscreteParamConverter>(name, type, std::move(children), shared.mGenerator, ids,
                                                    signal);
}

// A missing controller reads as index 0, so entry 0 is then converted; a position outside the id
// list throws.
int DiscreteParamConverter::DiscreteIndexAt(std::size_t position)
{
    IParameterController* controller = GetParameterController(mParamIds.at(position));
    return controller == nullptr ? 0 : controller->GetItemIndex();
}

void DiscreteParamConverter::ConvertAndSignalParam()
{
    if (mParamIds.size() == 1)
    {
        Convert(DiscreteIndexAt(0));
        return;
    }
    // Two parameters make sense only for a pair of ints, so the other types send nothing.
    if (GetType() != kIntInt)
        return;
    const int i0 = DiscreteIndexAt(0);
    const int i1 = DiscreteIndexAt(1);
    const std::vector<SChildInfo>& children = GetChildren();
    // Both indexes look into the same list. Indexes 1 and 2 send the first int of entry 1 with the
    // second int of entry 2, and an ignored entry on either side cancels the whole signal.
    if (i0 < 0 || i1 < 0 || static_cast<std::size_t>(i0) >= children.size() ||
        static_cast<std::size_t>(i1) >= children.size())
        return;
    const SChildInfo first = children[static_cast<std::size_t>(i0)];
    const SChildInfo second = children[static_cast<std::size_t>(i1)];
    if (first.mIgnore || second.mIgnore)
        return;
    SignalSlotEntry entry;
    // The pointer form of any_cast gives null on another type instead of throwing, so a signal of
    // a different signature is passed over.
    if (GetSignal("IntIntChanged", entry))
        if (auto* const* signal = boost::any_cast<SignalOf<e_void_int_int>*>(&entry.value))
            (**signal)(first.mInt1, second.mInt2);
}

void DiscreteParamConverter::SetParamValueFromIndex(int index)
{
    // Each parameter scales the index by its own count. With 3 and 5 values, index 2 sets 1.0 and
    // 0.5, while index 3 leaves the first alone and sets the second to 0.75. A single value would
    // divide by zero, hence the separate 0.
    for (const std::uint32_t id : mParamIds)
    {
        const int n = GetParamItemCount(id);
        if (index < 0 || index >= n)
            continue;
        IViewControlled::SetParamValue(id, true,
                                       n == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1));
    }
}

// The id is not needed, since the conversion reads every index it uses again.
void DiscreteParamConverter::OnParameterChanged(std::uint32_t)
{
    if (mSignalOnParamChanged)
        ConvertAndSignalParam();
}

// Sends the starting state once the receivers exist. It goes through OnParameterChanged, so it
// stays silent when signalling on change is switched off.
void DiscreteParamConverter::InitAfterAllGUILoaded(juce::Component*)
{
    for (const std::uint32_t id : mParamIds)
        OnParameterChanged(id);
}

} // namespace Velkaro::JuceVelkaroLib
