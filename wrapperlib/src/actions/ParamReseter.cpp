/*
 * Puts groups of parameters back to fixed values when a discrete source parameter changes. Create
 * works out the reset values once, from the element and the parameter descriptors, so at run time
 * ParamChanged only picks lists and Apply writes them. There is one set of lists per source item
 * and one shared by all items, each split into float values and data blocks. mLastSourceValue
 * carries the state between notifications: it tells a change from a repeat and is kept current
 * even while OnlyRecords forbids resets.
 */
#include "wrapperlib/src/actions/ParamReseter.h"

#include "wrapperlib/interfaces/ExpressionEvaluator.h"
#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace Velkaro::WrapperLib
{

namespace
{

using ReseterNode = rapidxml::xml_node<char>;
using Velkaro::CException;
using Velkaro::ThrowCException;

// The attribute must be present; callers look for it before they call.
float ReseterEvaluate(const ReseterNode& node, const char* attribute,
                      JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const auto* found = node.first_attribute(attribute);
    // The view takes its length from value_size, since rapidxml text need not end in a zero.
    ExpressionEvaluator evaluator(std::string_view(found->value(), found->value_size()));
    return static_cast<float>(evaluator.evaluate(shared.mNumericConstants));
}

// A reset value is a normalised value: outside 0..1 no parameter can hold
// it (a host-visible one would be clipped by the host, an internal one
// would carry an impossible value into presets).
float ReseterClampUnit(float value)
{
    // NaN fails both comparisons below and would pass through unchanged, so it is caught first.
    if (std::isnan(value))
        return 0.0f;
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// At most one of the three attributes may be given, and with none the parameter goes back to its
// own declared default. Whichever way the value is written, the result is normalised.
float ReseterFloatResetValue(const ReseterNode& param, const ParamDescriptor& descriptor,
                             JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const bool norm = param.first_attribute("defaultvalnorm") != nullptr;
    const bool mapped = param.first_attribute("defaultvalmapped") != nullptr;
    const bool item = param.first_attribute("default_item") != nullptr;
    if ((norm && (mapped || item)) || (mapped && item))
        ThrowCException("[ParamReseter] param " + descriptor.mName +
                            ": \"defaultvalnorm\", \"defaultvalmapped\", and \"default_item\" are exclusive.",
                        {ParamReseter::kSource});
    if (norm)
        return ReseterClampUnit(ReseterEvaluate(param, "defaultvalnorm", shared));
    // The attribute is in the parameter's plain units, so it goes through the parameter's own
    // mapping instead of being clamped as a normalised number.
    if (mapped)
        return descriptor.mMapping.PlainToNormalized(ReseterEvaluate(param, "defaultvalmapped", shared));
    if (item)
    {
        const float evaluated = ReseterEvaluate(param, "default_item", shared);
        const std::size_t n = descriptor.GetItemCount();
        // The cast drops the fraction, so 2.9 names item 2. Finiteness is tested first because
        // casting NaN or infinity to an integer is undefined; both become -1 and are refused
        // below.
        const long long i = std::isfinite(evaluated) ? static_cast<long long>(evaluated) : -1;
        if (i < 0 || static_cast<unsigned long long>(i) >= n)
            ThrowCException("[ParamReseter] " + descriptor.mName + ": default_item " + std::to_string(i) +
                                " invalid. Parameter has " + std::to_string(n) + " discrete values.",
                            {ParamReseter::kSource});
        // Item 2 of 5 becomes 2 / 4 = 0.5. A single item would divide by zero, so it is 0. An item
        // count of 0 cannot get here, since the range check above refuses every index for it.
        return n == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
    }
    return ReseterClampUnit(descriptor.mDefaultValue.IsFloat() ? descriptor.mDefaultValue.GetFloat() : 0.0f);
}

// Builds a block exactly as long as the parameter's default data, so a reset keeps the size. The
// one number given is repeated through it: a 16-byte default with a float value of 0.5 becomes
// four floats of 0.5.
std::vector<std::uint8_t> ReseterDataBlock(const ReseterNode& param, const ParamDescriptor& descriptor)
{
    const auto* initValue = param.first_attribute("datainitval");
    if (initValue == nullptr)
        ThrowCException("[ParamReseter] When using data, you must provide a data reset value.",
                        {ParamReseter::kSource});
    std::vector<std::uint8_t> block(descriptor.mDefaultValue.GetSize(), 0);
    const std::string text = xml_tools::ValueOf(*initValue);
    const auto* typeAttribute = param.first_attribute("datainitype");
    const std::string type = xml_tools::ValueOr(typeAttribute, "float");
    if (type == "float")
    {
        // A remainder would push the last copy past the end: in a block of 10 bytes the step at
        // offset 8 would write up to offset 11.
        if (block.size() % 4 != 0)
            ThrowCException("When using datainitval, the datasize should be a multiple of " +
                                std::string("4"),
                            {ParamReseter::kSource});
        const float value = static_cast<float>(ActionUtils::ParseDouble(text, "datainitval"));
        // Each float is copied as raw bytes, in the machine's own byte order.
        for (std::size_t at = 0; at < block.size(); at += 4)
            std::memcpy(block.data() + at, &value, 4);
    }
    else if (type == "byte")
    {
        const long long value = ActionUtils::ParseInteger(text, "datainitval");
        // memset keeps only the low byte, so without this test 256 would quietly fill the block
        // with 0.
        if (value < 0 || value > 255)
            ThrowCException("byte datainitval must be between 0 and 255.", {ParamReseter::kSource});
        std::memset(block.data(), static_cast<int>(value), block.size());
    }
    return block;
}

// Turns one param element into ids and appends a reset for each to the list its type calls for.
// Several elements add up, and a float parameter named twice is written twice, the later entry
// last.
void ReseterReadParam(const ReseterNode& param, ParamReseter::ValueResets& values,
                      ParamReseter::DataResets& data, const ParamNameToId& nameToId,
                      IParamActionHost& controller, JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const auto* name = param.first_attribute("name");
    const auto* first = param.first_attribute("first");
    const auto* nb = param.first_attribute("nb");
    // Two forms are accepted: name alone, or first together with nb. Half a pair is refused, as is
    // a mixture of the two forms.
    if (name != nullptr ? (first != nullptr || nb != nullptr) : (first == nullptr || nb == nullptr))
        ThrowCException("[ParamReseter] param must either have a \"name\" attribute, or have the \"first\" "
                        "and \"nb\" attributes.",
                        {ParamReseter::kSource});
    std::vector<std::uint32_t> ids;
    if (name != nullptr)
        ids.push_back(ActionUtils::ResolveParam(name, nameToId, shared));
    else
    {
        const std::uint32_t firstId = ActionUtils::ResolveParam(first, nameToId, shared);
        // The ids after an unknown name would wrap round to the slot's first
        // parameters and reset those.
        if (firstId == kUnknownParamId)
            ThrowCException("[ParamReseter] param first names no parameter: " + xml_tools::ValueOf(*first),
                            {ParamReseter::kSource});
        // The range is made of consecutive ids: a first id of 40 with nb 3 gives 40, 41 and 42.
        // Zero or a negative count gives no ids and so no resets.
        const long long count = ActionUtils::ParseInteger(xml_tools::ValueOf(*nb), "nb");
        // A range never runs past the id space of its slot.
        for (long long k = 0; k < count && k < 1000000; ++k)
            ids.push_back(firstId + static_cast<std::uint32_t>(k));
    }
    for (const std::uint32_t id : ids)
    {
        // Each id is judged by its own descriptor. In a range without a value attribute, every
        // float parameter therefore returns to its own default rather than to that of the first.
        const ParamDescriptor& descriptor = controller.GetDescriptorProxy().GetDescriptor(id);
        if (descriptor.mDefaultValue.IsFloat())
            values.emplace_back(id, ReseterFloatResetValue(param, descriptor, shared));
        else
            data.emplace_back(id, ReseterDataBlock(param, descriptor));
    }
}

} // namespace

// -1 stands for no item. An empty list and NaN are answered here and do not reach the shared index
// calculation.
int ParamReseter::ChooseItem(float value, std::size_t itemCount) noexcept
{
    if (itemCount == 0 || std::isnan(value))
        return -1;
    return ActionUtils::ItemIndexOf(value, itemCount);
}

ParamReseter* ParamReseter::Create(const void* nodePointer, const std::string& name, ParamNameToId nameToId,
                                   IParamActionHost* controller,
                                   JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const ReseterNode*>(nodePointer);
    if (node == nullptr || controller == nullptr)
        ThrowCException("[ParamReseter] no element or plug-in object [" + name + "]", {"Create"});
    const auto* src = node->first_attribute("src");
    if (src == nullptr)
        ThrowCException("[ParamReseter] Attribute (src) required not defined [" + name + "]", {"Create"});
    const std::uint32_t sourceId = ActionUtils::ResolveParam(src, nameToId, shared);
    const ParamDescriptor& source = controller->GetDescriptorProxy().GetDescriptor(sourceId);
    if (!source.mIsList && source.GetItemCount() == 0)
        ThrowCException("[ParamReseter] SrcParam must be discrete: " + source.mName + " [" + name + "]",
                        {"Create"});
    // Children are tied to the source's items by these names and not by position, so they may
    // stand in any order in the element.
    const std::vector<std::string> itemNames = source.GetItemNames();

    std::unique_ptr<ParamReseter> reseter(new ParamReseter(controller, sourceId));
    UIBuilderUtils::PreprocessXmlNodeWith(
        *node, shared,
        [&](const ReseterNode& child)
        {
            const std::string childName = xml_tools::NameOf(child);
            if (childName == "child")
            {
                const auto* itemName = child.first_attribute("name");
                UIBuilderUtils::CheckRequiredAttribute(itemName, kSource, __LINE__, "name", "");
                ChildEntry entry;
                entry.mName = xml_tools::ValueOf(*itemName);
                bool known = false;
                for (const auto& item : itemNames)
                    known = known || item == entry.mName;
                if (!known)
                    ThrowCException("[ParamReseter] Child name:  " + entry.mName + " not in params names.",
                                    {"operator()"});
                // The resets are collected in the local entry, which joins mChildren only after
                // all its param elements have been read.
                UIBuilderUtils::PreprocessXmlNode(
                    child, shared, "param",
                    [&](const ReseterNode& param) {
                        ReseterReadParam(param, entry.mValueResets, entry.mDataResets, nameToId, *controller,
                                         shared);
                    },
                    UIBuilderUtils::kPublishNumbers);
                reseter->mChildren.push_back(std::move(entry));
            }
            else if (childName == "all")
                UIBuilderUtils::PreprocessXmlNode(
                    child, shared, "param",
                    [&](const ReseterNode& param) {
                        // These go straight into the shared lists, so several all elements add up.
                        ReseterReadParam(param, reseter->mAllValues, reseter->mAllData, nameToId, *controller,
                                         shared);
                    },
                    UIBuilderUtils::kPublishNumbers);
            else
                ThrowCException("[ParamReseter] Unknown node " + childName, {"operator()"});
        },
        UIBuilderUtils::kPublishNumbers);

    // A source with 3 items needs 3 child elements, even if some of them hold no param; all
    // elements are not counted.
    if (reseter->mChildren.size() != itemNames.size())
        ThrowCException("[ParamReseter] Number of child:  " + std::to_string(reseter->mChildren.size()) +
                            " != Numbers of param values: " + std::to_string(itemNames.size()),
                        {"Create"});
    if (const auto* bypass = node->first_attribute("bypass-on-undo-redo"))
        reseter->mBypassOnUndoRedo =
            xml_tools::GetBoolWithConstants(bypass, xml_tools::NameOf(*node), shared.mNumericConstants);
    // Notifications can arrive from here on, so the lists and the bypass flag have to be complete
    // by now. A throw further up leaves the source without a listener.
    controller->GetParamInterface(sourceId).AddListener(reseter.get());
    return reseter.release();
}

ParamReseter::~ParamReseter()
{
    // Also runs when Create throws while parsing, before any registration was made.
    ActionUtils::RemoveListenerQuietly(mController, mSourceId, this);
}

// True means that the change of the source is noted but resets nothing.
bool ParamReseter::OnlyRecords(std::int32_t origin) const
{
    // A source the host sets comes with the host's own values of what would
    // be reset (its automation, the session it plays back, the same block
    // of its changes): the host's values stay, and nothing is sent back to
    // it to be applied after them.
    if (mController->IsLoadingPreset() || mController->IsApplyingState() || ActionOrigin::IsRefresh(origin) ||
        origin == HostOrigin)
        return true;
    // Any slot whose GUI is being built holds resets back, not only the slot the source belongs
    // to.
    for (std::uint32_t s = 0; s < IParamActionHost::kSlotCount; ++s)
        if (mController->IsBuildingSlotGui(s))
            return true;
    // Without the bypass flag, a source change made by undo or redo resets like any other edit.
    return mBypassOnUndoRedo && mController->GetUndoSystem().IsApplying();
}

void ParamReseter::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin)
{
    if (paramId != mSourceId)
        return;
    const float v = ActionUtils::ReadFloat(value);
    if (OnlyRecords(origin))
    {
        // Keeps the base for the next comparison current. If a preset moves the source from 0 to
        // 0.5, a later edit to 0.5 is no change, while an edit back to 0 is one and resets.
        mLastSourceValue = v;
        return;
    }
    // Raw values are compared, not items, so a move within one item resets too. While
    // mLastSourceValue is NaN nothing is reset, and in this function only the recording branch
    // above can replace it with a number.
    if (v == mLastSourceValue || std::isnan(v) || std::isnan(mLastSourceValue))
        return;
    // Recorded before any write: a reset that comes back to the source with
    // this value ends the chain here.
    mLastSourceValue = v;
    const ParamDescriptor& source = mController->GetDescriptorProxy().GetDescriptor(mSourceId);
    const auto& items = source.GetItemNames();
    // The value is turned into an index, the index into an item name, and the name into a child.
    // The names are read from the descriptor at each change, so the lookup follows what the source
    // reports now.
    const int k = ChooseItem(v, items.size());
    if (k >= 0)
        for (const auto& child : mChildren)
            if (child.mName == items[static_cast<std::size_t>(k)])
            {
                // Copies: a reset may rebuild nothing here, but the lists
                // must not be read through a reference into a changing list.
                const ValueResets values = child.mValueResets;
                const DataResets data = child.mDataResets;
                Apply(values, data, origin);
                break;
            }
    // Runs after the child's resets and also when no item was found. A float parameter listed in
    // both places therefore ends with the shared value.
    Apply(mAllValues, mAllData, origin);
}

// The lists are read by reference while the controller is called, and those calls may come back to
// ParamChanged if a reset reaches the source. They must therefore not be altered while the loops
// run.
void ParamReseter::Apply(const ValueResets& values, const DataResets& data, std::int32_t origin)
{
    // Each reset is recorded under the origin of the edit that caused it, so
    // undoing that edit takes its resets back with it; the write itself is
    // the plug-in's own.
    for (const auto& [id, reset] : values)
    {
        ParamValue value(reset);
        mController->ApplyParamChange(origin, id, value, false);
        mController->SetParamValue(ActionOrigin::kInternal, id, value);
    }
    // Data blocks follow once all floats have been written. For each reset the record comes before
    // the write, as in the loop above.
    for (const auto& [id, block] : data)
    {
        // Built from the block's own memory and length, and the block stays alive in the caller's
        // list through both calls.
        ParamValue value(block.data(), block.size());
        mController->ApplyParamChange(origin, id, value, false);
        mController->SetParamValue(ActionOrigin::kInternal, id, value);
    }
}

} // namespace Velkaro::WrapperLib
