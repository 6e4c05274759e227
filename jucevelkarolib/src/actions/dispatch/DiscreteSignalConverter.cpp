/*
 * Maps an index to an entry of a list and sends that entry through the one signal that fits the
 * converter's type. GetTypeAndChildrenInfo reads the type and the entries from XML and is also
 * used by the derived converters' Create methods. ConnectSource wires an incoming signal to
 * Convert or ConvertVoid, and ConnectDestination wires the type's signal to the receiver. The type
 * is fixed at construction and decides which fields of an entry count, while the entries can still
 * be changed through a slot.
 */
#include "jucevelkarolib/src/actions/dispatch/DiscreteSignalConverter.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/appearance/VColour.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/SignalConnector.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

using namespace DeclarativeUI;

namespace
{

constexpr std::uint64_t kIntMax = 2147483647u;

// The upper limit keeps the cast to a signed 32-bit value from wrapping.
std::int32_t RequiredInt(const rapidxml::xml_node<char>& child, const char* name, const SShared& shared)
{
    return static_cast<std::int32_t>(UIBuilderUtils::GetRequiredAttributeUInt(
        name, &child, nullptr, shared.mNumericConstants, kIntMax, ""));
}

std::string RequiredText(const rapidxml::xml_node<char>& child, const char* name, const SShared& shared)
{
    const auto* attribute = child.first_attribute(name);
    // first_attribute gives null for a missing attribute, so the check has to come before the
    // dereference below.
    UIBuilderUtils::CheckRequiredAttribute(attribute, DiscreteSignalConverter::kSource, __LINE__, name, "");
    return UIBuilderUtils::ResolveConstants(xml_tools::ValueOf(*attribute), shared.mTextConstants);
}

} // namespace

// All five signals are registered whatever the type, but Convert sends only the one that
// GetSignalName gives for mType.
DiscreteSignalConverter::DiscreteSignalConverter(const std::string& name, EType type,
                                                 std::vector<SChildInfo> children)
    : ISmartComponentListener(name), mType(type), mChildren(std::move(children))
{
    RegisterSignal("IntIntChanged", e_void_int_int, &mIntIntChanged);
    RegisterSignal("StringIntChanged", e_void_string_int, &mStringIntChanged);
    RegisterSignal("StringChanged", e_void_string, &mStringChanged);
    RegisterSignal("ColorChanged", e_void_string, &mColorChanged);
    RegisterSignal("IntChanged", e_void_int, &mIntChanged);
    RegisterSlot<void(int)>("Convert", e_void_int, [this](int index) { Convert(index); });
    RegisterSlot<void()>("ConvertVoid", e_void_void, [this] { ConvertVoid(); });
    const auto valid = [this](int index)
    { return index >= 0 && static_cast<std::size_t>(index) < mChildren.size(); };
    // The slot's signature follows the type: text and index for string and color, int and index
    // for int. The two pair types have no such slot. The value comes first, the index second, and
    // an index outside the list is ignored.
    if (mType == kString || mType == kColor)
        RegisterSlot<void(const std::string&, int)>(
            "ChangeChildValue", e_void_string_int,
            [this, valid](const std::string& value, int index)
            {
                if (!valid(index))
                    return;
                (mType == kString ? mChildren[static_cast<std::size_t>(index)].mString
                                  : mChildren[static_cast<std::size_t>(index)].mColor) = value;
            });
    else if (mType == kInt)
        RegisterSlot<void(int, int)>("ChangeChildValue", e_void_int_int,
                                     [this, valid](int value, int index)
                                     {
                                         if (valid(index))
                                             mChildren[static_cast<std::size_t>(index)].mInt1 = value;
                                     });
}

DiscreteSignalConverter::~DiscreteSignalConverter()
{
    // The slots hold lambdas that use this object, so they are cut off before its members go.
    ReleaseSlotConnections();
}

std::string DiscreteSignalConverter::GetSignalName(EType type, const std::string& tag)
{
    switch (type)
    {
    case kString:
        return "StringChanged";
    case kColor:
        return "ColorChanged";
    case kInt:
        return "IntChanged";
    case kStringInt:
        return "StringIntChanged";
    case kIntInt:
        return "IntIntChanged";
    }
    // Each listed type returns above; this is reached only by a value outside the enumeration.
    ThrowCException("[" + tag + "] Unknown type ", {kSource});
}

void DiscreteSignalConverter::GetTypeAndChildrenInfo(const Node& node, SShared& shared,
                                                     const std::string& tag, EType& type,
                                                     std::vector<SChildInfo>& children)
{
    // The type is settled before the children, because it decides which attributes each child must
    // have.
    const auto* typeAttribute = node.first_attribute("type");
    UIBuilderUtils::CheckRequiredAttribute(typeAttribute, kSource, __LINE__, "type", "");
    const std::string typeText = xml_tools::ValueOf(*typeAttribute);
    if (typeText == "string")
        type = kString;
    else if (typeText == "color")
        type = kColor;
    else if (typeText == "int")
        type = kInt;
    else if (typeText == "string_int")
        type = kStringInt;
    else if (typeText == "int_int")
        type = kIntInt;
    else
        ThrowCException("[" + tag + "] Unknown type " + typeText, {kSource});

    // Children are appended in document order, and their position is the index that Convert takes.
    for (const Node* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string childName = xml_tools::NameOf(*child);
        if (childName != "child")
            ThrowCException("[" + tag + "] Unknown node " + childName, {kSource});
        SChildInfo info;
        if (child->first_attribute("ignore") != nullptr &&
            UIBuilderUtils::GetAttributeBool("ignore", child, nullptr, false, shared.mNumericConstants))
        {
            if (child->first_attribute("string") != nullptr || child->first_attribute("int") != nullptr ||
                child->first_attribute("color") != nullptr)
                ThrowCException("[" + tag + "] ignored child can't have a value.", {kSource});
            // An ignored child still takes a place, so the later indexes don't shift. With "a", an
            // ignored child and "c", index 1 sends nothing and index 2 sends "c".
            info.mIgnore = true;
            children.push_back(info);
            continue;
        }
        switch (type)
        {
        case kString:
            info.mString = RequiredText(*child, "string", shared);
            break;
        case kColor:
        {
            const auto* colour = child->first_attribute("color");
            UIBuilderUtils::CheckRequiredAttribute(colour, kSource, __LINE__, "color", "");
            // Eight hex digits and the closing zero fit the buffer. The text is alpha, red, green,
            // blue, so opaque red is "FFFF0000".
            char text[16];
            std::snprintf(text, sizeof text, "%08X",
                          static_cast<unsigned>(VColour::GetColourFromAttribute(colour, shared).getARGB()));
            info.mColor = text;
            break;
        }
        case kInt:
            info.mInt1 = RequiredInt(*child, "int", shared);
            break;
        case kStringInt:
            info.mString = RequiredText(*child, "string", shared);
            info.mInt1 = RequiredInt(*child, "int", shared);
            break;
        case kIntInt:
            info.mInt1 = RequiredInt(*child, "int1", shared);
            info.mInt2 = RequiredInt(*child, "int2", shared);
            break;
        }
        children.push_back(info);
    }
}

std::unique_ptr<ISmartComponentListener>
DiscreteSignalConverter::Create(const Node* node, const std::string& name, SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    EType type = kString;
    std::vector<SChildInfo> children;
    GetTypeAndChildrenInfo(*node, shared, "discrete_signal_converter", type, children);
    return std::make_unique<DiscreteSignalConverter>(name, type, std::move(children));
}

void DiscreteSignalConverter::Convert(int index)
{
    // Without entries a string converter sends the index itself as text, before any range check,
    // so -1 arrives as "-1". The test below then ends the call. Other types without entries send
    // nothing.
    if (mChildren.empty() && mType == kString)
        mStringChanged(std::to_string(index));
    if (index < 0 || static_cast<std::size_t>(index) >= mChildren.size())
        return;
    // A copy: a receiver may change the entries through "ChangeChildValue".
    const SChildInfo entry = mChildren[static_cast<std::size_t>(index)];
    if (entry.mIgnore)
        return;
    switch (mType)
    {
    case kString:
        mStringChanged(entry.mString);
        break;
    case kColor:
        mColorChanged(entry.mColor);
        break;
    case kInt:
        mIntChanged(entry.mInt1);
        break;
    case kStringInt:
        mStringIntChanged(entry.mString, entry.mInt1);
        break;
    case kIntInt:
        mIntIntChanged(entry.mInt1, entry.mInt2);
        break;
    }
}

// Sends the entries one after another in index order, leaving out ignored ones; a receiver that
// keeps a single value ends up with the last one sent. An empty list sends nothing, even for a
// string converter.
void DiscreteSignalConverter::ConvertVoid()
{
    for (std::size_t k = 0; k < mChildren.size(); ++k)
        Convert(static_cast<int>(k));
}

bool DiscreteSignalConverter::ConnectSource(Signals& source, const std::string& signalName)
{
    // A signal without arguments carries no index, so it is tied to the slot that sends the whole
    // list. Any other signal goes to Convert, which takes one int.
    const FunctionType type = source.CheckSignalRegistered(signalName);
    return SignalConnector(&source, this)
        .Connect(signalName, type == e_void_void ? "ConvertVoid" : "Convert");
}

bool DiscreteSignalConverter::ConnectDestination(Slots& destination, const std::string& slotName)
{
    // The signal is chosen by type, so the slot has to take that type's arguments, such as a text
    // and an int for string_int.
    return SignalConnector(this, &destination).Connect(GetSignalName(mType), slotName);
}

} // namespace Velkaro::JuceVelkaroLib
