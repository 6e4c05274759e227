// One "param" element of a contents file turned into one descriptor, with
// every rule such an element must obey.
#include "wrapperlib/src/contents/ContentLoader.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlNodeIterator.h"
#include "basictools/xml/XmlTools.h"
#include "wrapperlib/interfaces/AudioSampleRecord.h"
#include "wrapperlib/src/actions/FilePathIndexer.h"
#include "wrapperlib/src/contents/ContentValueReaders.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Velkaro::WrapperLib
{

namespace
{

// A data size beyond any value the engine or a preset can carry; larger
// means the file is wrong, and it is refused before it allocates.
constexpr double kMaxParamDataSize = 16.0 * 1024.0 * 1024.0;

// Appends an entry for version after a parameter's versioned entries; they
// are kept in version order, and an entry older than the last one is refused
// with the disorder message.
VersionedItemList& AppendVersioned(std::vector<VersionedItemList>& entries, const VersionTriple& version,
                                   const char* disorder)
{
    // An empty list accepts whatever version comes first, because there is no predecessor to
    // compare it with.
    if (!entries.empty())
    {
        const VersionedItemList& last = entries.back();
        // The comparison is strict, so an entry may repeat the version of the one before it. After
        // 1.1.0, both 1.1.0 and 1.2.0 are accepted, while 1.0.5 throws.
        if (version < VersionTriple{last.mMajor, last.mMinor, last.mPatch})
            ThrowCException(disorder, {ContentLoader::kSource});
    }
    // Appending may move the vector's storage, so the returned reference is good only until the
    // next append. Both callers fill in their own field, an item list or a mapping, within the
    // same statement.
    VersionedItemList& entry = entries.emplace_back();
    entry.mMajor = version.mMajor;
    entry.mMinor = version.mMinor;
    entry.mPatch = version.mPatch;
    return entry;
}

} // namespace

// Text constants are replaced before parsing, so a version attribute may name a constant instead
// of spelling out the numbers. Versioned item lists and versioned mappings both go through here,
// which keeps their version syntax the same.
VersionTriple ContentLoader::ResolveVersion(const std::string& text) const
{
    return ParseVersionTriple(UIBuilderUtils::ResolveConstants(text, mTextConstants));
}

// Returns the id the parameter takes, which is previousId + 1 on every path that does not throw. A
// number written in the file chooses nothing; it is a check that the elements are still in
// sequence, with no gap and no repeat. The name is used for the error text alone.
uint32_t ContentLoader::CheckParamId(const xml_tools::Node& element, const std::string& name,
                                     uint32_t previousId, uint32_t listBase)
{
    const xml_tools::Attribute* paramId = element.first_attribute("paramid");
    // Unsigned arithmetic wraps, so a previousId of 0xFFFFFFFF makes 0 the next id.
    const uint32_t next = previousId + 1;
    if (paramId == nullptr)
        return next;
    const std::string text = xml_tools::ValueOr(paramId);
    // The word "next" behaves exactly like a missing attribute and has to be caught before the
    // text is read as a number.
    if (text == "next")
        return next;
    // Ids in the file are relative to listBase. With listBase 100 and previousId 104, the text "5"
    // gives 105 and passes, "4" gives 104 and is a duplicate, and "7" gives 107 and is reported as
    // a missing 105.
    const uint32_t candidate = listBase + static_cast<uint32_t>(ContentValues::LeadingInt(text));
    // A repeat of the previous id would also fail the test below. Checking it first gives the more
    // exact message.
    if (candidate == previousId)
        ThrowCException("Duplicate param id " + std::to_string(previousId) + " in " + name,
                        {ContentLoader::kSource});
    // This catches jumps forwards and backwards alike, so an id lower than the previous one is
    // also reported as a missing id.
    if (candidate != next)
        ThrowCException("Missing param id " + std::to_string(next) + " (" + name + " has id " +
                            std::to_string(candidate) + ")",
                        {ContentLoader::kSource});
    return next;
}

// Chooses the kind of value the parameter holds: string data, a block of bytes, an item list, or
// none of these, in which case the descriptor's default value is left as it was. The first kind
// that matches wins, so a string ignores datasize and a parameter with datasize ignores its item
// children. It relies on the name and the transmission flag being set already.
void ContentLoader::ReadParamTagData(ParamDescriptor& descriptor, const xml_tools::Node& element,
                                     bool hostVisible)
{
    const std::string& name = descriptor.mName;
    const xml_tools::Attribute* initType = element.first_attribute("datainittype");
    // Without datainittype the initial value is taken as a float, which matters only when datasize
    // is present too.
    const std::string type = initType != nullptr ? xml_tools::ValueOr(initType) : std::string("float");
    const xml_tools::Attribute* initValue = element.first_attribute("datainitval");
    const xml_tools::Attribute* dataSize = element.first_attribute("datasize");

    if (type == "string")
    {
        // Host-visible parameters may not hold raw data, so both the string and the datasize
        // branch refuse them. Item lists further down have no such limit.
        if (hostVisible)
            ThrowCException("Param Data not allowed in vst params " + name, {ContentLoader::kSource});
        const std::string text = xml_tools::ValueOr(initValue);
        // The size passed is the text's length, so no terminating zero is counted in the stored
        // data.
        descriptor.mDefaultValue.SetData(text.data(), text.size());
        return;
    }
    if (dataSize != nullptr)
    {
        if (hostVisible)
            ThrowCException("Param Data not allowed in vst params " + name, {ContentLoader::kSource});
        // The size is evaluated as an expression, so it can be computed in the file instead of
        // being a plain number.
        const double evaluated = Evaluate(xml_tools::ValueOr(dataSize));
        // The range test has to come before the conversion below, because converting a NaN, a
        // negative or a far too large double to an unsigned integer is undefined. Both ends are
        // allowed: 0 gives an empty block and 16777216 is the largest.
        if (!std::isfinite(evaluated) || evaluated < 0.0 || evaluated > kMaxParamDataSize)
            ThrowCException(name + ": datasize must be a number of bytes between 0 and 16777216.",
                            {ContentLoader::kSource});
        // The fraction is dropped, so an expression that gives 10.7 makes a block of 10 bytes.
        const auto size = static_cast<std::size_t>(evaluated);
        if (const xml_tools::Attribute* variable = element.first_attribute("variablesize"))
        {
            // variablesize="0" passes through without touching the descriptor, and the attribute
            // is looked at only when datasize is present.
            if (xml_tools::GetBool(variable, name))
            {
                // ReadTransmission has to have run before this test, since it is what clears the
                // flag for transmittedtoprocessor="0".
                if (descriptor.mShouldBeSentToEngine)
                    ThrowCException(name + ": variablesize param MUST have transmittedtoprocessor=\"0\"",
                                    {ContentLoader::kSource});
                descriptor.mVariableSize = 1;
            }
        }
        // The block starts as zeros, and it stays so when there is no datainitval or when the type
        // is neither "float" nor "byte".
        std::vector<uint8_t> bytes(size, 0);
        if (initValue != nullptr)
        {
            if (type == "float")
            {
                // The float is repeated over the whole block, so a size that is not a multiple of
                // 4 would leave a partial float at the end.
                if (size % 4 != 0)
                    ThrowCException(name + ": When using datainitval, the datasize should be a multiple of 4",
                                    {ContentLoader::kSource});
                const float value =
                    static_cast<float>(ContentValues::LeadingDouble(xml_tools::ValueOr(initValue)));
                // With datasize 16 and datainitval 0.5, the offsets 0, 4, 8 and 12 each receive
                // the four bytes of 0.5f. Copying with memcpy avoids writing floats through a
                // pointer into a byte buffer.
                for (std::size_t offset = 0; offset + 4 <= size; offset += 4)
                    std::memcpy(bytes.data() + offset, &value, 4);
            }
            else if (type == "byte")
            {
                const int32_t value = ContentValues::LeadingInt(xml_tools::ValueOr(initValue));
                // memset keeps just the low byte of its value, so without this test 256 would
                // quietly fill the block with 0.
                if (value < 0 || value > 255)
                    ThrowCException(name + ": byte datainitval must be between 0 and 255.",
                                    {ContentLoader::kSource});
                std::memset(bytes.data(), value, size);
            }
        }
        descriptor.mDefaultValue.SetData(bytes.data(), bytes.size());
        return;
    }
    // Without string data or a datasize, one item or item_list child is enough to make this a list
    // parameter. The loop only detects that; the item reader goes through the children again from
    // the start.
    for (xml_tools::XmlNodeIterator child(&element, ""); child; ++child)
    {
        const std::string childName = xml_tools::NameOf(*child);
        if (childName == "item" || childName == "item_list")
        {
            ReadParamTagItems(descriptor, element);
            return;
        }
    }
}

// Turns the parameter into a list of discrete values, either from one unversioned list or from
// several item_list references that each carry a version. It then derives the normalised default
// from default_item.
void ContentLoader::ReadParamTagItems(ParamDescriptor& descriptor, const xml_tools::Node& element)
{
    const std::string& name = descriptor.mName;
    descriptor.mIsList = true;
    // The list fields are emptied so that they hold nothing but what this element supplies.
    descriptor.mItemList = nullptr;
    descriptor.mVersionedItemLists.clear();

    bool versioned = false;
    bool plain = false;
    // This first pass only sorts the children into two kinds, so that a mix is refused before a
    // list is looked up or built.
    for (xml_tools::XmlNodeIterator child(&element, ""); child; ++child)
    {
        // Whatever is not an item_list with a version counts as plain, including a "mapping"
        // child. Versioned item lists and mapping children therefore can't be used together in one
        // list parameter, which matters because both would fill the same versioned entries.
        if (xml_tools::NameOf(*child) == "item_list" && child->first_attribute("version") != nullptr)
            versioned = true;
        else
            plain = true;
    }
    if (versioned && plain)
        ThrowCException(name + ": can't have versionned item_list and normal items in the same param.",
                        {ContentLoader::kSource});

    if (versioned)
    {
        // No child is skipped by the name filter here: a plain child would have thrown above, so
        // all of them are versioned item_list elements.
        for (xml_tools::XmlNodeIterator child(&element, "item_list"); child; ++child)
        {
            const xml_tools::Attribute* listName = child->first_attribute("name");
            UIBuilderUtils::CheckRequiredAttribute(listName, ContentLoader::kSource, __LINE__, "name", "");
            // A versioned item_list refers to a list by name, so that list has to be known to the
            // loader before this parameter is read.
            const ItemList* list = FindItemList(xml_tools::ValueOr(listName));
            if (list == nullptr)
                ThrowCException("Item List " + xml_tools::ValueOr(listName) + " not existing",
                                {ContentLoader::kSource});
            const xml_tools::Attribute* version = child->first_attribute("version");
            UIBuilderUtils::CheckRequiredAttribute(version, ContentLoader::kSource, __LINE__, "version", "");
            // The file has to give the lists from oldest to newest version; they are checked
            // against each other here and not sorted.
            AppendVersioned(descriptor.mVersionedItemLists, ResolveVersion(xml_tools::ValueOr(version)),
                            "Versionned item lists must be ordered by version number")
                .mItemList = list;
            // Each round overwrites the pointer, so it ends on the last list, which is the one
            // with the highest version. Given lists for 1.0.0 and 2.0.0, the descriptor points at
            // the 2.0.0 list.
            descriptor.mItemList = list;
        }
    }
    else
    {
        // The descriptor keeps the address of the list and not a copy, so the list has to outlive
        // the descriptor. This holds for the versioned pointers above as well.
        descriptor.mItemList = &ReadUnversionnedItemList(element, name, descriptor.mShouldBeSentToEngine);
    }

    // The count is taken after the lists are in place, because the default index is checked and
    // scaled against it.
    const std::size_t count = descriptor.GetItemCount();
    const xml_tools::Attribute* defaultItem = element.first_attribute("default_item");
    // With an empty list default_item is not even parsed, so a bad index goes unreported there and
    // the default is 0.
    if (defaultItem != nullptr && count >= 1)
    {
        const int32_t index = ContentValues::LeadingInt(xml_tools::ValueOr(defaultItem));
        // The negative test comes first, since a negative index cast to size_t would become a huge
        // number.
        if (index < 0 || static_cast<std::size_t>(index) >= count)
            ThrowCException(name + ": default_item " + std::to_string(index) + " invalid. Parameter has " +
                                std::to_string(count) + " discrete values.",
                            {ContentLoader::kSource});
        // Indices are spread evenly over 0 to 1. With 5 items, index 0 gives 0, index 2 gives 2/4
        // = 0.5 and index 4 gives 1. A single item is treated apart because count - 1 would be a
        // division by zero.
        const float value = count == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
        descriptor.mDefaultValue.SetFloat(value);
        // The reset value follows the default, until ReadDefaultValue or ReadReset finds an
        // attribute that replaces it.
        descriptor.mResetValue = value;
    }
    else
    {
        descriptor.mDefaultValue.SetFloat(0.0f);
    }
}

// Handles one of the "is_mapping_..." role attributes. The caller passes the descriptor field to
// set as roleFlag and looks up the two companion attributes once for all roles. ReadMappingRoles
// must have settled mIsMappingParam before the first call, because each role is checked against
// it.
void ContentLoader::ReadMappingRoleFlag(ParamDescriptor& descriptor, const xml_tools::Node& element,
                                        const char* attribute, bool& roleFlag,
                                        const xml_tools::Attribute* mappableParam,
                                        const xml_tools::Attribute* mappingIndex)
{
    const xml_tools::Attribute* role = element.first_attribute(attribute);
    if (role == nullptr)
        return;
    // roleFlag refers to a field of the same descriptor, so the flag is already stored when a
    // later check throws.
    roleFlag = xml_tools::GetBool(role, descriptor.mName);
    // The conflict exists only when the role is switched on; a role attribute of "0" may stand
    // beside is_mapping_param.
    if (roleFlag && descriptor.mIsMappingParam)
        ThrowCException("Param " + descriptor.mName + " can't have is_mapping_param and " + attribute +
                            " at the same time.",
                        {ContentLoader::kSource});
    // The companion attributes are required as soon as the role attribute is present, even when
    // its value is "0".
    UIBuilderUtils::CheckRequiredAttribute(mappableParam, ContentLoader::kSource, __LINE__, "mappable_param",
                                           "");
    UIBuilderUtils::CheckRequiredAttribute(mappingIndex, ContentLoader::kSource, __LINE__, "mapping_index",
                                           "");
    // Several roles on one element write the same name and index again, since they share the two
    // attributes, so the order of the roles does not affect these fields.
    descriptor.mMappableParamName =
        ResolveBlockIndices(xml_tools::ValueOr(mappableParam), descriptor.mName, 0);
    // Block indices are put into the text first and the result is then evaluated, so the index can
    // be an expression that contains them. The conversion to an integer names the parameter and
    // the attribute in case it fails.
    descriptor.mMappingIndex = ContentValues::CheckedInt32(
        Evaluate(ResolveBlockIndices(xml_tools::ValueOr(mappingIndex), descriptor.mName, 0)),
        descriptor.mName + ": mapping_index");
}

// Works out the host flags from attributes that largely exclude each other. The branches run in a
// fixed order and most assign the whole flag word, so a later one replaces what an earlier one
// set. An element without these attributes keeps the descriptor's initial flags if it is
// host-visible and gets 0 if it is internal.
void ContentLoader::ReadParamTagVstFlags(ParamDescriptor& descriptor, const xml_tools::Node& element,
                                         bool hostVisible)
{
    const std::string& name = descriptor.mName;
    const xml_tools::Attribute* noFlag = element.first_attribute("vstnoflag");
    const xml_tools::Attribute* bypass = element.first_attribute("bypass");
    const xml_tools::Attribute* automatable = element.first_attribute("automatable");
    const xml_tools::Attribute* midiCC = element.first_attribute("midicc");
    const xml_tools::Attribute* meter = element.first_attribute("ismetervalue");
    const xml_tools::Attribute* programChange = element.first_attribute("isprogramchange");

    // Only automatable="1" counts as a competing flag. A value of "0" takes automation away and
    // may therefore be combined with one of the others.
    const bool automatableIsOne =
        automatable != nullptr && ContentValues::LeadingInt(xml_tools::ValueOr(automatable)) == 1;
    // Apart from automatable, it is presence that counts and not the value, so bypass="1" with
    // isprogramchange="0" gives 2 and is refused.
    const int counted = (noFlag != nullptr) + (bypass != nullptr) + (midiCC != nullptr) + (meter != nullptr) +
                        (programChange != nullptr) + (automatableIsOne ? 1 : 0);
    if (counted > 1)
        ThrowCException(
            "Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive.",
            {ContentLoader::kSource});
    if (!hostVisible)
    {
        // An internal parameter is refused for the mere presence of such an attribute, whatever
        // its value.
        if (counted > 0)
            ThrowCException("Internal parameter " + name + " can't have vst flags.",
                            {ContentLoader::kSource});
        descriptor.mVstFlags = 0;
    }

    if (noFlag != nullptr)
    {
        // The attribute has no meaning other than "1", so any other text is treated as a mistake
        // in the file.
        if (xml_tools::ValueOr(noFlag) != "1")
            ThrowCException("Useless parameters vstnoflag", {ContentLoader::kSource});
        descriptor.mVstFlags = 0;
    }
    if (bypass != nullptr)
    {
        if (xml_tools::ValueOr(bypass) != "1")
            ThrowCException("Useless parameters bypass", {ContentLoader::kSource});
        // A bypass can also be automated, unless automatable="0" is present and is handled just
        // below.
        descriptor.mVstFlags = ParamDescriptor::kVstIsBypass | ParamDescriptor::kVstCanAutomate;
    }
    if (automatable != nullptr)
    {
        // The value is evaluated as an expression here, and any non-zero result counts as on.
        const int32_t value =
            ContentValues::CheckedInt32(Evaluate(xml_tools::ValueOr(automatable)), name + ": automatable");
        if (value != 0)
        {
            // Asking for automation changes no flag. It is merely logged as superfluous, and
            // loading goes on.
            GetLogger().Log("description", CLog::Notice, "Useless parameters CanAutomate for param ", name);
        }
        else if (IsStudioOneHost())
        {
            // Under that host only the automation goes; the other host flags
            // (a bypass among them) stay.
            descriptor.mVstFlags &= ~ParamDescriptor::kVstCanAutomate;
        }
        else
        {
            // The whole word is replaced, so a bypass flag set a few lines earlier is lost here,
            // unlike in the branch above.
            descriptor.mVstFlags = ParamDescriptor::kVstIsReadOnly;
        }
    }
    if (midiCC != nullptr)
    {
        if (xml_tools::ValueOr(midiCC) == "0")
            ThrowCException("Useless parameters IsMidiCCHelper", {ContentLoader::kSource});
        // This comes after the automatable branch, so midicc together with automatable="0" ends as
        // hidden and not as read-only.
        descriptor.mVstFlags = ParamDescriptor::kVstIsHidden;
    }
    if (meter != nullptr)
    {
        if (xml_tools::ValueOr(meter) == "0")
            ThrowCException("Useless parameters metervalue", {ContentLoader::kSource});
        descriptor.mVstFlags = ParamDescriptor::kVstMeterValue;
        // A meter is by default left out of state and preset and does not mark anything as
        // modified. ReadStorageAndHistory runs later, so an explicit savedinstate or savedinpreset
        // on the element still overrides this.
        descriptor.mSavedInState = 0;
        descriptor.mSavedInPreset = 0;
        descriptor.mNotSetModified = 1;
    }
    // isprogramchange="0" is accepted and sets nothing, though it has already counted as one of
    // the exclusive attributes.
    if (programChange != nullptr && xml_tools::GetBool(programChange, name))
        descriptor.mVstFlags = ParamDescriptor::kVstIsProgramChange;
    if (const xml_tools::Attribute* order = element.first_attribute("hostorder"))
    {
        if (!hostVisible)
            ThrowCException("Internal parameter " + name + " can't have a host order.",
                            {ContentLoader::kSource});
        descriptor.mHostOrder = ContentValues::LeadingInt(xml_tools::ValueOr(order));
    }
}

// Reads one "param" element into its descriptor, one named reader per
// attribute or group of attributes that belong together.
class ContentLoader::ParamTagReader
{
public:
    // The reader copies the three flags and holds everything else by reference, so it must not
    // outlive the arguments it was built from. ReadParamTag creates one per element and drops it
    // when the readers have run.
    ParamTagReader(ContentLoader& loader, ParamDescriptor& descriptor, const xml_tools::Node& element,
                   bool hostVisible, const ParamTagContext& context,
                   const std::string& defaultProcessorInstance, bool allowAssignableInternalParam,
                   bool midiAssignableByDefault)
        : mLoader(loader), mDescriptor(descriptor), mElement(element), mHostVisible(hostVisible),
          mContext(context), mDefaultProcessorInstance(defaultProcessorInstance),
          mAllowAssignableInternalParam(allowAssignableInternalParam),
          mMidiAssignableByDefault(midiAssignableByDefault)
    {
    }

    // Has to run first. It sets the name that later readers use in their messages and derived
    // names, as well as the raw name and separator they reuse.
    void ReadFullName();
    // Needs the raw name from ReadFullName, which serves as the fallback.
    void ReadDisplayName();
    void ReadDescription();
    // Finds the processor the parameter belongs to; the element's own attribute wins over the
    // default instance passed in.
    void ReadProcessor();
    // Decides whether the engine receives the parameter and under which name. The data and record
    // readers check that decision, so it has to be made before them.
    void ReadTransmission();
    void ReadDataOrItems();
    void ReadSingleId();
    void ReadMidiAssignment();
    void ReadMidiPrefix();
    // Reads the parameter's side of a mapping: which parameter maps it, how many mappings it takes
    // and its slot.
    void ReadMappable();
    // Reads the opposite side, for parameters that hold part of a mapping. It needs the data
    // already read, because a mapping parameter replaces the default.
    void ReadMappingRoles();
    // Depends on ReadDataOrItems for the data and on ReadMappingRoles for the roles it must not be
    // combined with. It also has to come before ReadDefaultValue, which can turn the default into
    // a float.
    void ReadMacroName();
    void ReadHostUnit();
    // Has to run before ReadDefaultValue, which converts a mapped default through the mapping
    // found here.
    void ReadMapping();
    void ReadDefaultValue();
    void ReadReset();
    void ReadHostFlags();
    void ReadUnit();
    // Runs after ReadHostFlags, so that explicit storage attributes have the last word over the
    // defaults a meter sets.
    void ReadStorageAndHistory();
    // Has to run before ReadOptimisation, which refuses to optimise the loading of a parameter
    // that is ignored on load.
    void ReadLoadBehaviour();
    void ReadOptimisation();
    // Has to run after ReadStorageAndHistory, because it switches saving off whatever the element
    // asked for.
    void ReadStream();
    void ReadMonoVisibility();
    // Runs after the data and default readers, since a record kind puts its own initial data in
    // place of theirs.
    void ReadRecordKind();
    void ReadRpnScaleFactor();
    void ReadRealtimeMidi();

private:
    // A flag attribute "0" or "1", or a numeric constant that rounds to one.
    template <typename Apply> void BoolOrConstant(const char* attribute, Apply apply)
    {
        // When the attribute is missing, apply is not called and the field keeps the value it had
        // from the descriptor's defaults or an earlier reader. Numeric constants come from the
        // loader.
        if (const xml_tools::Attribute* found = mElement.first_attribute(attribute))
            apply(xml_tools::GetBoolWithConstants(found, mName, mLoader.mNumericConstants));
    }
    // A flag attribute "0" or "1".
    template <typename Apply> void PlainBool(const char* attribute, Apply apply)
    {
        if (const xml_tools::Attribute* found = mElement.first_attribute(attribute))
            apply(xml_tools::GetBool(found, mName));
    }

    ContentLoader& mLoader;
    ParamDescriptor& mDescriptor;
    const xml_tools::Node& mElement;
    const bool mHostVisible;
    const ParamTagContext& mContext;
    const std::string& mDefaultProcessorInstance;
    const bool mAllowAssignableInternalParam;
    const bool mMidiAssignableByDefault;
    // The full name, set by ReadFullName and read by every later reader.
    const std::string& mName = mDescriptor.mName;
    // The name attribute without prefix, kept because the display name falls back to it.
    std::string mRawName;
    // Either "_" or empty. Full names and engine names are joined with it; display names use a
    // space instead.
    std::string mSeparator;
};

// Full name.
void ContentLoader::ParamTagReader::ReadFullName()
{
    const xml_tools::Attribute* nameAttribute = mElement.first_attribute("name");
    UIBuilderUtils::CheckRequiredAttribute(nameAttribute, ContentLoader::kSource, __LINE__, "name", "");
    mRawName = xml_tools::ValueOr(nameAttribute);
    mSeparator = mContext.mSeparator ? "_" : "";
    // With prefix "osc1", raw name "gain" and the separator on, the result is "osc1_gain". An
    // empty raw name gives just "osc1", without a trailing underscore.
    if (mContext.mNamePrefix.empty())
        mDescriptor.mName = mRawName;
    else
        mDescriptor.mName = mContext.mNamePrefix + (mRawName.empty() ? std::string() : mSeparator + mRawName);
}

// Display name.
void ContentLoader::ParamTagReader::ReadDisplayName()
{
    const xml_tools::Attribute* displayAttribute = mElement.first_attribute("display_name");
    const std::string display = displayAttribute != nullptr
                                    ? ResolveBlockIndices(xml_tools::ValueOr(displayAttribute), mName, 0)
                                    : mRawName;
    // Prefix "Osc 1" and display name "Gain" give "Osc 1 Gain". An empty display name adds no
    // space, so the prefix stands alone.
    if (!mContext.mDisplayNamePrefix.empty())
        mDescriptor.mDisplayName =
            mContext.mDisplayNamePrefix + (display.empty() ? std::string() : " " + display);
    else
        mDescriptor.mDisplayName = display;
}

// Description.
void ContentLoader::ParamTagReader::ReadDescription()
{
    mDescriptor.mTextDesc = xml_tools::ValueOr(mElement.first_attribute("text_desc"));
}

// Processor.
void ContentLoader::ParamTagReader::ReadProcessor()
{
    const xml_tools::Attribute* instanceAttribute = mElement.first_attribute("processor_instance");
    std::string instance = mDefaultProcessorInstance;
    // An attribute that is present but empty is still used, and so goes to the lookup below
    // instead of falling back to the default instance.
    if (instanceAttribute != nullptr)
        instance = xml_tools::ValueOr(instanceAttribute);
    else if (instance.empty())
        UIBuilderUtils::CheckRequiredAttribute(nullptr, ContentLoader::kSource, __LINE__,
                                               "processor_instance", "");
    const ProcessorDescriptor& processor =
        CSingleton<ProcessorDescriptors>::GetInstance()->FindByName(instance);
    // An unknown instance shows up as a descriptor with an empty name, so the index must not be
    // used before this test.
    if (processor.mName.empty())
        ThrowCException("Processor name not defined " + instance, {ContentLoader::kSource});
    mDescriptor.mProcessorIndex = processor.mIndex;
}

// Transmission.
void ContentLoader::ParamTagReader::ReadTransmission()
{
    const xml_tools::Attribute* transmitted = mElement.first_attribute("transmittedtoprocessor");
    if (transmitted != nullptr && !xml_tools::GetBool(transmitted, mName))
    {
        // The engine name stays unset on this path, and processor_paramname is not looked at.
        mDescriptor.mShouldBeSentToEngine = false;
    }
    else
    {
        const xml_tools::Attribute* paramName = mElement.first_attribute("processor_paramname");
        // A missing attribute is turned into the keyword for "same name", so both cases share one
        // branch.
        const std::string processorName =
            paramName != nullptr ? xml_tools::ValueOr(paramName) : "SAME_AS_VST_NAME";
        if (processorName == "SAME_AS_VST_NAME")
        {
            // Uses the full name, prefix included, and so bypasses the prefix rules of the
            // branches below.
            mDescriptor.mProcessorParamName = mName;
        }
        else if (processorName == "DONT_TRANSMIT_TO_ENGINE")
        {
            GetLogger().Log(
                "description", CLog::Warning,
                "DONT_TRANSMIT_TO_ENGINE doesn't exist anymore - set transmittedtoprocessor to 0 for param ",
                mName);
            // The old keyword still has its effect: after the warning the parameter is kept from
            // the engine, as with transmittedtoprocessor="0".
            mDescriptor.mShouldBeSentToEngine = false;
            mDescriptor.mProcessorParamName = processorName;
        }
        else if (!mContext.mProcessorNamePrefix.empty())
        {
            // The processor prefix wins over the other naming rules. Prefix "flt" and name "cut"
            // give "flt_cut" with the separator on and "fltcut" with it off; an empty name leaves
            // "flt".
            mDescriptor.mProcessorParamName =
                mContext.mProcessorNamePrefix +
                (processorName.empty() ? std::string() : mSeparator + processorName);
        }
        else if (mContext.mKeepProcessorName || mContext.mNamePrefix.empty())
        {
            // The name goes to the engine as written, either because the context asks for that or
            // because there is no prefix to add.
            mDescriptor.mProcessorParamName = processorName;
        }
        else
        {
            mDescriptor.mProcessorParamName =
                mContext.mNamePrefix + (processorName.empty() ? std::string() : mSeparator + processorName);
        }
    }
}

// Data or items.
void ContentLoader::ParamTagReader::ReadDataOrItems()
{
    mLoader.ReadParamTagData(mDescriptor, mElement, mHostVisible);
}

// Single id.
void ContentLoader::ParamTagReader::ReadSingleId()
{
    if (const xml_tools::Attribute* singleId = mElement.first_attribute("singleid"))
        mDescriptor.mSingleId =
            ContentValues::StrictInt(ResolveBlockIndices(xml_tools::ValueOr(singleId), mName, -1));
}

// MIDI assignment.
void ContentLoader::ParamTagReader::ReadMidiAssignment()
{
    const xml_tools::Attribute* assignable = mElement.first_attribute("midiassignable");
    // Internal parameters take part in MIDI assignment only when the caller allows it for this
    // element.
    if (mHostVisible || mAllowAssignableInternalParam)
    {
        if (assignable != nullptr)
            mDescriptor.mMidiAssignable = xml_tools::GetBool(assignable, mName) ? 1 : 0;
        else
            mDescriptor.mMidiAssignable = mMidiAssignableByDefault ? 1 : 0;
    }
    else
    {
        // Even midiassignable="0" is refused here, because the attribute itself has no place on
        // such a parameter.
        if (assignable != nullptr)
            ThrowCException("An internal parameter cannot be midiassignable : " + mName,
                            {ContentLoader::kSource});
        mDescriptor.mMidiAssignable = 0;
    }
}

// MIDI prefix.
void ContentLoader::ParamTagReader::ReadMidiPrefix()
{
    mDescriptor.mMidiPrefixName = xml_tools::ValueOr(mElement.first_attribute("midiprefixname"));
}

// Mappable parameters.
void ContentLoader::ParamTagReader::ReadMappable()
{
    if (const xml_tools::Attribute* mappable = mElement.first_attribute("mappable"))
    {
        // mapping_param is required whenever "mappable" is present, even as "0". The other
        // attributes of this group are ignored without it.
        mDescriptor.mMappable = xml_tools::GetBool(mappable, mName);
        const xml_tools::Attribute* mappingParam = mElement.first_attribute("mapping_param");
        UIBuilderUtils::CheckRequiredAttribute(mappingParam, ContentLoader::kSource, __LINE__,
                                               "mapping_param", "");
        mDescriptor.mMappingParamName = ResolveBlockIndices(xml_tools::ValueOr(mappingParam), mName, 0);
        if (const xml_tools::Attribute* count = mElement.first_attribute("nb_mapping"))
            mDescriptor.mNbMapping = ContentValues::CheckedInt32(mLoader.Evaluate(xml_tools::ValueOr(count)),
                                                                 mName + ": nb_mapping");
        if (const xml_tools::Attribute* slot = mElement.first_attribute("mapped_slot"))
            mDescriptor.mMappedSlot =
                ContentValues::StrictInt(ResolveBlockIndices(xml_tools::ValueOr(slot), mName, 0));
        const xml_tools::Attribute* mapAssignable = mElement.first_attribute("map_assignable");
        // A mappable parameter is assignable unless the element says otherwise.
        mDescriptor.mMapAssignable = mapAssignable == nullptr || xml_tools::GetBool(mapAssignable, mName);
    }
}

// Mapping roles.
void ContentLoader::ParamTagReader::ReadMappingRoles()
{
    const xml_tools::Attribute* mappableParam = mElement.first_attribute("mappable_param");
    const xml_tools::Attribute* mappingIndex = mElement.first_attribute("mapping_index");
    if (const xml_tools::Attribute* mappingParam = mElement.first_attribute("is_mapping_param"))
    {
        mDescriptor.mIsMappingParam = xml_tools::GetBool(mappingParam, mName);
        if (mDescriptor.mIsMappingParam)
        {
            // A mapping parameter is saved by default, but savedinstate, savedinpreset and the
            // other storage attributes are read later and can still change that.
            mDescriptor.mSavedInState = 1;
            mDescriptor.mSavedInPreset = 1;
            const int32_t unmapped = -1;
            // The default becomes a four-byte data block holding the integer -1, meaning nothing
            // is mapped. It replaces a default read from datasize or items.
            mDescriptor.mDefaultValue.SetData(&unmapped, sizeof unmapped);
        }
        // The mapped parameter has to be named even for is_mapping_param="0"; mapping_index is
        // required only by the roles below.
        UIBuilderUtils::CheckRequiredAttribute(mappableParam, ContentLoader::kSource, __LINE__,
                                               "mappable_param", "");
        mDescriptor.mMappableParamName = ResolveBlockIndices(xml_tools::ValueOr(mappableParam), mName, 0);
    }
    // The six roles below exclude is_mapping_param but not one another, so an element may switch
    // on several.
    mLoader.ReadMappingRoleFlag(mDescriptor, mElement, "is_mapping_amount_param",
                                mDescriptor.mIsMappingAmountParam, mappableParam, mappingIndex);
    mLoader.ReadMappingRoleFlag(mDescriptor, mElement, "is_mapping_amount_env_param",
                                mDescriptor.mIsMappingAmountEnvParam, mappableParam, mappingIndex);
    mLoader.ReadMappingRoleFlag(mDescriptor, mElement, "is_mapping_basevalue_param",
                                mDescriptor.mIsMappingBaseValueParam, mappableParam, mappingIndex);
    mLoader.ReadMappingRoleFlag(mDescriptor, mElement, "is_mapping_totalvalue_param",
                                mDescriptor.mIsMappingTotalValueParam, mappableParam, mappingIndex);
    mLoader.ReadMappingRoleFlag(mDescriptor, mElement, "is_mapping_minvalue_param",
                                mDescriptor.mIsMappingMinValueParam, mappableParam, mappingIndex);
    mLoader.ReadMappingRoleFlag(mDescriptor, mElement, "is_mapping_maxvalue_param",
                                mDescriptor.mIsMappingMaxValueParam, mappableParam, mappingIndex);
}

// Macro name.
void ContentLoader::ParamTagReader::ReadMacroName()
{
    if (const xml_tools::Attribute* macroName = mElement.first_attribute("is_macro_name_param"))
    {
        mDescriptor.mIsMacroNameParam = xml_tools::GetBool(macroName, mName);
        if (mDescriptor.mIsMacroNameParam &&
            (mDescriptor.mIsMappingParam || mDescriptor.mIsMappingAmountParam))
            ThrowCException("Param " + mName +
                                " can't have is_macro_name_param and is_mapping_param or "
                                "is_mapping_amount_param at the same "
                                "time.",
                            {ContentLoader::kSource});
        // This holds whenever the attribute is present, including as "0", so the element has to
        // supply a data block either way.
        if (!mDescriptor.mDefaultValue.IsData())
            ThrowCException(
                "Parameter with is_macro_name_param must be a data parameter. (requires attribute datasize)",
                {ContentLoader::kSource});
    }
}

// Host unit.
void ContentLoader::ParamTagReader::ReadHostUnit()
{
    mDescriptor.mVstUnitId =
        ContentValues::LeadingInt(xml_tools::ValueOr(mElement.first_attribute("vstunitid")));
}

// Mapping.
void ContentLoader::ParamTagReader::ReadMapping()
{
    // Mapping attributes on the element itself and "mapping" children are two alternatives. With
    // attributes there is one mapping for all versions, and a child beside them is refused.
    if (std::optional<MappingTools::ParamMapping> mapping = ReadParamMapping(mElement, mName))
    {
        if (mElement.first_node("mapping") != nullptr)
            ThrowCException(
                mName + ": can't have <mapping> child node if the param already has mapping attributes",
                {ContentLoader::kSource});
        mDescriptor.mMapping = *mapping;
    }
    else
    {
        bool anyVersioned = false;
        for (xml_tools::XmlNodeIterator child(&mElement, "mapping"); child; ++child)
        {
            const xml_tools::Attribute* version = child->first_attribute("version");
            UIBuilderUtils::CheckRequiredAttribute(version, ContentLoader::kSource, __LINE__, "version",
                                                   mName);
            const std::optional<MappingTools::ParamMapping> versioned = ReadParamMapping(*child, mName);
            if (!versioned)
                ThrowCException(mName + ": missing mapping info in <mapping> child node.",
                                {ContentLoader::kSource});
            // Mappings go into the same versioned entries as item lists do. The two don't mix,
            // since ReadParamTagItems refuses an element that has both versioned lists and other
            // children.
            AppendVersioned(mDescriptor.mVersionedItemLists,
                            mLoader.ResolveVersion(xml_tools::ValueOr(version)),
                            "Versionned mappings must be ordered by version number")
                .mMapping = *versioned;
            anyVersioned = true;
        }
        // The last entry has the highest version, so it becomes the current mapping. With neither
        // attributes nor children the descriptor keeps its initial mapping.
        if (anyVersioned)
            mDescriptor.mMapping = mDescriptor.mVersionedItemLists.back().mMapping;
    }
}

// Default value.
void ContentLoader::ParamTagReader::ReadDefaultValue()
{
    const xml_tools::Attribute* defaultNorm = mElement.first_attribute("defaultvalnorm");
    const xml_tools::Attribute* defaultEval = mElement.first_attribute("defaultvalnormeval");
    const xml_tools::Attribute* defaultMapped = mElement.first_attribute("defaultvalmapped");
    if (defaultNorm != nullptr && defaultEval != nullptr)
        ThrowCException("Param " + mName + ": can't have both defaultvalnorm and defaultvalnormeval.",
                        {ContentLoader::kSource});
    if ((defaultNorm != nullptr || defaultEval != nullptr) && defaultMapped != nullptr)
        ThrowCException("Param " + mName + ": can't have both defaultvalnorm and defaultvalmapped.",
                        {ContentLoader::kSource});
    // Without one of the three attributes nothing changes, so a default from default_item or
    // datasize survives. With one of them, that earlier default is replaced by the float.
    if (defaultNorm != nullptr || defaultEval != nullptr || defaultMapped != nullptr)
    {
        float value = 0.0f;
        if (defaultNorm != nullptr)
            value = static_cast<float>(ContentValues::LeadingDouble(xml_tools::ValueOr(defaultNorm)));
        else if (defaultEval != nullptr)
            value = static_cast<float>(mLoader.Evaluate(xml_tools::ValueOr(defaultEval)));
        else
            value = mDescriptor.mMapping.PlainToNormalized(
                static_cast<float>(ContentValues::LeadingDouble(xml_tools::ValueOr(defaultMapped))));
        // A default the host would be handed must be a normalised number.
        if (!std::isfinite(value))
            ThrowCException("Param " + mName + ": default value is not a finite number.",
                            {ContentLoader::kSource});
        mDescriptor.mDefaultValue.SetFloat(value);
        // Reset goes back to the default unless ReadReset, which runs next, finds a resetvalnorm.
        mDescriptor.mResetValue = value;
    }
}

// Reset.
void ContentLoader::ParamTagReader::ReadReset()
{
    if (const xml_tools::Attribute* resetable = mElement.first_attribute("resetable"))
        mDescriptor.mResetable = xml_tools::GetBool(resetable, mName);
    if (const xml_tools::Attribute* reset = mElement.first_attribute("resetvalnorm"))
        mDescriptor.mResetValue = static_cast<float>(ContentValues::LeadingDouble(xml_tools::ValueOr(reset)));
}

// Host flags.
void ContentLoader::ParamTagReader::ReadHostFlags()
{
    mLoader.ReadParamTagVstFlags(mDescriptor, mElement, mHostVisible);
}

// Unit.
void ContentLoader::ParamTagReader::ReadUnit()
{
    mDescriptor.mUnit = xml_tools::ValueOr(mElement.first_attribute("unit"));
    // "noUnit" is a way of stating in the file that there is no unit; it is stored as empty text
    // so that it is not taken for a unit.
    if (mDescriptor.mUnit == "noUnit")
        mDescriptor.mUnit.clear();
}

// Storage and history.
void ContentLoader::ParamTagReader::ReadStorageAndHistory()
{
    // The order of these calls is the precedence: broad attributes first, then the ones for a
    // single field. For example, savedinpreffile="1" with savedinpreset="1" ends with the
    // preference file on, state off and preset on.
    BoolOrConstant("savedinpreffile",
                   [&](bool on)
                   {
                       mDescriptor.mSavedInPrefFile = on ? 1 : 0;
                       // Only "on" has side effects. savedinpreffile="0" leaves the modified,
                       // state and preset flags alone.
                       if (on)
                       {
                           mDescriptor.mNotSetModified = 1;
                           mDescriptor.mSavedInState = 0;
                           mDescriptor.mSavedInPreset = 0;
                       }
                   });
    // notsetmodified="0" after savedinpreffile="1" makes the parameter mark changes again, but it
    // does not bring back the state and preset flags cleared above.
    BoolOrConstant("notsetmodified",
                   [&](bool on)
                   {
                       mDescriptor.mNotSetModified = on ? 1 : 0;
                       if (on)
                       {
                           mDescriptor.mSavedInState = 0;
                           mDescriptor.mSavedInPreset = 0;
                       }
                   });
    BoolOrConstant("savedinstate", [&](bool on) { mDescriptor.mSavedInState = on ? 1 : 0; });
    BoolOrConstant("savedinpreset", [&](bool on) { mDescriptor.mSavedInPreset = on ? 1 : 0; });
    BoolOrConstant("savedinpresetifuserchangemacro",
                   [&](bool on) { mDescriptor.mSavedInPresetIfUserChangeMacro = on ? 1 : 0; });
    BoolOrConstant("historyignorefromUI", [&](bool on) { mDescriptor.mHistoryIgnoreFromUI = on ? 1 : 0; });
    BoolOrConstant("historyignorefromprocessor",
                   [&](bool on) { mDescriptor.mHistoryIgnoreFromProcessor = on ? 1 : 0; });
}

// Load behaviour.
void ContentLoader::ParamTagReader::ReadLoadBehaviour()
{
    PlainBool("ignoreonload", [&](bool on) { mDescriptor.mIgnoreOnLoad = on ? 1 : 0; });
    PlainBool("resetonload", [&](bool on) { mDescriptor.mResetOnLoad = on ? 1 : 0; });
    PlainBool("enginelistener", [&](bool on) { mDescriptor.mEngineListener = on; });
    PlainBool("can-lose-message-from-processor",
              [&](bool on) { mDescriptor.mCanLoseMessageFromProcessor = on; });
}

// Optimisation.
void ContentLoader::ParamTagReader::ReadOptimisation()
{
    const xml_tools::Attribute* optimizeSave = mElement.first_attribute("optimizesave");
    const xml_tools::Attribute* optimizeLoad = mElement.first_attribute("optimizeload");
    if (const xml_tools::Attribute* both = mElement.first_attribute("optimizesaveload"))
    {
        // The combined attribute replaces the two single ones, so either of them beside it is
        // refused. If both are there, the message names optimizesave.
        if (optimizeSave != nullptr || optimizeLoad != nullptr)
            ThrowCException(mName + ": Can't have " +
                                (optimizeSave != nullptr ? "optimizesave" : "optimizeload") +
                                " if optimizesaveload is present.",
                            {ContentLoader::kSource});
        // The conflict is reported before the value is read, so optimizesaveload="0" is refused as
        // well on a parameter with ignoreonload.
        if (mDescriptor.mIgnoreOnLoad)
            ThrowCException(mName + ": Can't have optimizeload and ignoreonload on a parameter.",
                            {ContentLoader::kSource});
        const bool on = xml_tools::GetBool(both, mName);
        mDescriptor.mOptimizeSave = on ? 1 : 0;
        mDescriptor.mOptimizeLoad = on ? 1 : 0;
    }
    else
    {
        // Optimised saving has no conflict with ignoreonload; only the loading half is checked
        // below.
        if (optimizeSave != nullptr)
            mDescriptor.mOptimizeSave = xml_tools::GetBool(optimizeSave, mName) ? 1 : 0;
        if (optimizeLoad != nullptr)
        {
            if (mDescriptor.mIgnoreOnLoad)
                ThrowCException(mName + ": Can't have optimizeload and ignoreonload on a parameter.",
                                {ContentLoader::kSource});
            mDescriptor.mOptimizeLoad = xml_tools::GetBool(optimizeLoad, mName) ? 1 : 0;
        }
    }
}

// Stream.
void ContentLoader::ParamTagReader::ReadStream()
{
    if (const xml_tools::Attribute* stream = mElement.first_attribute("stream"))
    {
        mDescriptor.mHasStream = true;
        mDescriptor.mStream = ContentValues::StrictInt(xml_tools::ValueOr(stream));
        // The value is the address of an engine feedback ring of this run:
        // stored anywhere, it would come back pointing at freed memory.
        mDescriptor.mSavedInState = 0;
        mDescriptor.mSavedInPreset = 0;
        mDescriptor.mSavedInPrefFile = 0;
    }
}

// Mono.
void ContentLoader::ParamTagReader::ReadMonoVisibility()
{
    PlainBool("hide-on-mono", [&](bool on) { mDescriptor.mHideOnMono = on ? 1 : 0; });
}

// Record kinds.
void ContentLoader::ParamTagReader::ReadRecordKind()
{
    const xml_tools::Attribute* fileIndexer = mElement.first_attribute("is_file_indexer");
    const xml_tools::Attribute* sampleObject = mElement.first_attribute("is_audio_sample_object");
    const xml_tools::Attribute* samplePath = mElement.first_attribute("is_audio_sample_path");
    // The kinds are tested in a fixed order and the first one switched on wins, so at most one of
    // them is applied to a parameter.
    if (fileIndexer != nullptr && xml_tools::GetBool(fileIndexer, mName))
    {
        mDescriptor.mIsFileIndexer = 1;
        mDescriptor.mVariableSize = 1;
        // The flag was settled by ReadTransmission; the path table stays on this side and must not
        // go to the engine.
        if (mDescriptor.mShouldBeSentToEngine)
            ThrowCException(mName + ": file indexer param MUST have transmittedtoprocessor=\"0\"",
                            {ContentLoader::kSource});
        // A fresh parameter holds an empty table of its capacity, so the
        // samples manager can add paths to it from the first sample on.
        std::int32_t capacity = FilePathIndexer::kDefaultCapacity;
        if (const xml_tools::Attribute* count = mElement.first_attribute("indexer_max_paths_count"))
            capacity = ContentValues::LeadingInt(xml_tools::ValueOr(count));
        // A count of zero or less falls back to the default capacity without an error, whereas one
        // above the maximum throws.
        if (capacity < 1)
            capacity = FilePathIndexer::kDefaultCapacity;
        if (capacity > FilePathIndexer::kMaxStoredEntries)
            ThrowCException(mName + ": indexer_max_paths_count above " +
                                std::to_string(FilePathIndexer::kMaxStoredEntries),
                            {ContentLoader::kSource});
        // The default holds the serialised form of an empty table, so its size is whatever the
        // serialiser produces and a datasize on the element has no effect on it.
        const std::string empty = FilePathIndexer(-1, -1, capacity).SerialiseIndexer();
        mDescriptor.mDefaultValue.SetData(empty.data(), empty.size());
    }
    else if (sampleObject != nullptr && xml_tools::GetBool(sampleObject, mName))
    {
        mDescriptor.mIsAudioSampleObject = 1;
        mDescriptor.mVariableSize = 1;
        // Both ways of switching transmission off satisfy this test: the old keyword in
        // processor_paramname and transmittedtoprocessor="0".
        if (mDescriptor.mShouldBeSentToEngine)
            ThrowCException(
                mName +
                    ": audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"",
                {ContentLoader::kSource});
        // No sample yet: an empty path in no table.
        const std::string empty = AudioSampleRecord().Serialize();
        mDescriptor.mDefaultValue.SetData(empty.data(), empty.size());
    }
    else if (samplePath != nullptr && xml_tools::GetBool(samplePath, mName))
    {
        // Unlike the two kinds above, a sample path may be sent to the engine, and its
        // variable-size flag is left as it was.
        mDescriptor.mIsAudioSamplePath = 1;
        mDescriptor.mDefaultValue.SetData(nullptr, 260);
    }
}

// RPN scale factor.
void ContentLoader::ParamTagReader::ReadRpnScaleFactor()
{
    if (const xml_tools::Attribute* rpn = mElement.first_attribute("rpnscalefactor"))
    {
        const float factor = static_cast<float>(ContentValues::LeadingDouble(xml_tools::ValueOr(rpn)));
        // A factor of zero or one that is not finite is ignored without an error, and the
        // descriptor keeps its initial factor.
        if (factor != 0.0f && std::isfinite(factor))
            mDescriptor.mRpnScaleFactor = factor;
    }
}

// Real-time MIDI.
void ContentLoader::ParamTagReader::ReadRealtimeMidi()
{
    BoolOrConstant("realtimemidi", [&](bool on) { mDescriptor.mRealtimeMidi = on ? 1 : 0; });
}

// Fills one descriptor from one element. If a reader throws, the descriptor is left half filled,
// so the caller must not use it then. A new reader needs an entry in the table below as well as
// its declaration, placed after the readers it depends on.
void ContentLoader::ReadParamTag(ParamDescriptor& descriptor, const xml_tools::Node& element,
                                 bool hostVisible, const ParamTagContext& context,
                                 const std::string& defaultProcessorInstance,
                                 bool allowAssignableInternalParam, bool midiAssignableByDefault)
{
    // The readers in the order they run: a later one reads what an earlier
    // one set (the name, the transmission, the data, the mapping, the load
    // flags), and a file's errors are reported in this order.
    static constexpr void (ParamTagReader::*kReaders[])() = {
        &ParamTagReader::ReadFullName,          &ParamTagReader::ReadDisplayName,
        &ParamTagReader::ReadDescription,       &ParamTagReader::ReadProcessor,
        &ParamTagReader::ReadTransmission,      &ParamTagReader::ReadDataOrItems,
        &ParamTagReader::ReadSingleId,          &ParamTagReader::ReadMidiAssignment,
        &ParamTagReader::ReadMidiPrefix,        &ParamTagReader::ReadMappable,
        &ParamTagReader::ReadMappingRoles,      &ParamTagReader::ReadMacroName,
        &ParamTagReader::ReadHostUnit,          &ParamTagReader::ReadMapping,
        &ParamTagReader::ReadDefaultValue,      &ParamTagReader::ReadReset,
        &ParamTagReader::ReadHostFlags,         &ParamTagReader::ReadUnit,
        &ParamTagReader::ReadStorageAndHistory, &ParamTagReader::ReadLoadBehaviour,
        &ParamTagReader::ReadOptimisation,      &ParamTagReader::ReadStream,
        &ParamTagReader::ReadMonoVisibility,    &ParamTagReader::ReadRecordKind,
        &ParamTagReader::ReadRpnScaleFactor,    &ParamTagReader::ReadRealtimeMidi,
    };
    // Starting from a fresh descriptor matters because many readers write only when their
    // attribute is present; otherwise values from an earlier use would remain.
    descriptor = ParamDescriptor();
    ParamTagReader reader(*this, descriptor, element, hostVisible, context, defaultProcessorInstance,
                          allowAssignableInternalParam, midiAssignableByDefault);
    for (const auto read : kReaders)
        (reader.*read)();
}

} // namespace Velkaro::WrapperLib
