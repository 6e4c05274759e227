// One "param" element of a contents file turned into one descriptor, with
// every rule such an element must obey.
#include "wrapperlib/src/VelkaroProcessor/ContentLoader.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlNodeIterator.h"
#include "wrapperlib/src/VelkaroProcessor/ContentValueReaders.h"
#include "wrapperlib/src/VelkaroProcessor/ProcessorDescriptors.h"
#include "wrapperlib/src/actions/FilePathIndexer.h"

#include "jucevelkarolib/src/ISamplesManager.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Velkaro::WrapperLib
{

namespace
{

std::string ParamTagText(const xml_tools::Attribute* attribute)
{
    return attribute != nullptr ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

std::string ParamTagElementName(const xml_tools::Node& node)
{
    return std::string(node.name(), node.name_size());
}

// A data size beyond any value the engine or a preset can carry; larger
// means the file is wrong, and it is refused before it allocates.
constexpr double kMaxParamDataSize = 16.0 * 1024.0 * 1024.0;

} // namespace

VersionTriple ContentLoader::ResolveVersion(const std::string& text) const
{
    return ParseVersionTriple(UIBuilderUtils::ResolveConstants(text, mTextConstants));
}

uint32_t ContentLoader::CheckParamId(const xml_tools::Node& element, const std::string& name,
                                     uint32_t previousId, uint32_t listBase)
{
    const xml_tools::Attribute* paramId = element.first_attribute("paramid");
    const uint32_t next = previousId + 1;
    if (paramId == nullptr)
        return next;
    const std::string text = ParamTagText(paramId);
    if (text == "next")
        return next;
    const uint32_t candidate = listBase + static_cast<uint32_t>(ContentValues::LeadingInt(text));
    if (candidate == previousId)
        ThrowCException("Duplicate param id " + std::to_string(previousId) + " in " + name);
    if (candidate != next)
        ThrowCException("Missing param id " + std::to_string(next) + " (" + name + " has id " +
                        std::to_string(candidate) + ")");
    return next;
}

void ContentLoader::ReadParamTagData(ParamDescriptor& descriptor, const xml_tools::Node& element,
                                     bool hostVisible)
{
    const std::string& name = descriptor.mName;
    const xml_tools::Attribute* initType = element.first_attribute("datainittype");
    const std::string type = initType != nullptr ? ParamTagText(initType) : std::string("float");
    const xml_tools::Attribute* initValue = element.first_attribute("datainitval");
    const xml_tools::Attribute* dataSize = element.first_attribute("datasize");

    if (type == "string")
    {
        if (hostVisible)
            ThrowCException("Param Data not allowed in vst params " + name);
        const std::string text = ParamTagText(initValue);
        descriptor.mDefaultValue.SetData(text.data(), text.size());
        return;
    }
    if (dataSize != nullptr)
    {
        if (hostVisible)
            ThrowCException("Param Data not allowed in vst params " + name);
        const double evaluated = Evaluate(ParamTagText(dataSize));
        if (!std::isfinite(evaluated) || evaluated < 0.0 || evaluated > kMaxParamDataSize)
            ThrowCException(name + ": datasize must be a number of bytes between 0 and 16777216.");
        const auto size = static_cast<std::size_t>(evaluated);
        if (const xml_tools::Attribute* variable = element.first_attribute("variablesize"))
        {
            if (xml_tools::GetBool(variable, name))
            {
                if (descriptor.mShouldBeSentToEngine)
                    ThrowCException(name + ": variablesize param MUST have transmittedtoprocessor=\"0\"");
                descriptor.mVariableSize = 1;
            }
        }
        std::vector<uint8_t> bytes(size, 0);
        if (initValue != nullptr)
        {
            if (type == "float")
            {
                if (size % 4 != 0)
                    ThrowCException(name +
                                    ": When using datainitval, the datasize should be a multiple of 4");
                const float value = static_cast<float>(ContentValues::LeadingDouble(ParamTagText(initValue)));
                for (std::size_t offset = 0; offset + 4 <= size; offset += 4)
                    std::memcpy(bytes.data() + offset, &value, 4);
            }
            else if (type == "byte")
            {
                const int32_t value = ContentValues::LeadingInt(ParamTagText(initValue));
                if (value < 0 || value > 255)
                    ThrowCException(name + ": byte datainitval must be between 0 and 255.");
                std::memset(bytes.data(), value, size);
            }
        }
        descriptor.mDefaultValue.SetData(bytes.data(), bytes.size());
        return;
    }
    for (xml_tools::XmlNodeIterator child(&element, ""); child; ++child)
    {
        const std::string childName = ParamTagElementName(*child);
        if (childName == "item" || childName == "item_list")
        {
            ReadParamTagItems(descriptor, element);
            return;
        }
    }
}

void ContentLoader::ReadParamTagItems(ParamDescriptor& descriptor, const xml_tools::Node& element)
{
    const std::string& name = descriptor.mName;
    descriptor.mIsList = true;
    descriptor.mItemList = nullptr;
    descriptor.mVersionedItemLists.clear();

    bool versioned = false;
    bool plain = false;
    for (xml_tools::XmlNodeIterator child(&element, ""); child; ++child)
    {
        if (ParamTagElementName(*child) == "item_list" && child->first_attribute("version") != nullptr)
            versioned = true;
        else
            plain = true;
    }
    if (versioned && plain)
        ThrowCException(name + ": can't have versionned item_list and normal items in the same param.");

    if (versioned)
    {
        for (xml_tools::XmlNodeIterator child(&element, "item_list"); child; ++child)
        {
            const xml_tools::Attribute* listName = child->first_attribute("name");
            UIBuilderUtils::CheckRequiredAttribute(listName, __FILE__, __LINE__, "name", "");
            const ItemList* list = FindItemList(ParamTagText(listName));
            if (list == nullptr)
                ThrowCException("Item List " + ParamTagText(listName) + " not existing");
            const xml_tools::Attribute* version = child->first_attribute("version");
            UIBuilderUtils::CheckRequiredAttribute(version, __FILE__, __LINE__, "version", "");
            const VersionTriple triple = ResolveVersion(ParamTagText(version));
            if (!descriptor.mVersionedItemLists.empty())
            {
                const VersionedItemList& last = descriptor.mVersionedItemLists.back();
                if (triple < VersionTriple{last.mMajor, last.mMinor, last.mPatch})
                    ThrowCException("Versionned item lists must be ordered by version number");
            }
            VersionedItemList entry;
            entry.mMajor = triple.mMajor;
            entry.mMinor = triple.mMinor;
            entry.mPatch = triple.mPatch;
            entry.mItemList = list;
            descriptor.mVersionedItemLists.push_back(entry);
            descriptor.mItemList = list;
        }
    }
    else
    {
        descriptor.mItemList = &ReadUnversionnedItemList(element, name, descriptor.mShouldBeSentToEngine);
    }

    const std::size_t count = descriptor.GetItemCount();
    const xml_tools::Attribute* defaultItem = element.first_attribute("default_item");
    if (defaultItem != nullptr && count >= 1)
    {
        const int32_t index = ContentValues::LeadingInt(ParamTagText(defaultItem));
        if (index < 0 || static_cast<std::size_t>(index) >= count)
            ThrowCException(name + ": default_item " + std::to_string(index) + " invalid. Parameter has " +
                            std::to_string(count) + " discrete values.");
        const float value = count == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(count - 1);
        descriptor.mDefaultValue.SetFloat(value);
        descriptor.mResetValue = value;
    }
    else
    {
        descriptor.mDefaultValue.SetFloat(0.0f);
    }
}

void ContentLoader::ReadMappingRoleFlag(ParamDescriptor& descriptor, const xml_tools::Node& element,
                                        const char* attribute, bool& roleFlag,
                                        const xml_tools::Attribute* mappableParam,
                                        const xml_tools::Attribute* mappingIndex)
{
    const xml_tools::Attribute* role = element.first_attribute(attribute);
    if (role == nullptr)
        return;
    roleFlag = xml_tools::GetBool(role, descriptor.mName);
    if (roleFlag && descriptor.mIsMappingParam)
        ThrowCException("Param " + descriptor.mName + " can't have is_mapping_param and " + attribute +
                        " at the same time.");
    UIBuilderUtils::CheckRequiredAttribute(mappableParam, __FILE__, __LINE__, "mappable_param", "");
    UIBuilderUtils::CheckRequiredAttribute(mappingIndex, __FILE__, __LINE__, "mapping_index", "");
    descriptor.mMappableParamName = ResolveBlockIndices(ParamTagText(mappableParam), descriptor.mName, 0);
    descriptor.mMappingIndex = ContentValues::CheckedInt32(
        Evaluate(ResolveBlockIndices(ParamTagText(mappingIndex), descriptor.mName, 0)),
        descriptor.mName + ": mapping_index");
}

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

    const bool automatableIsOne =
        automatable != nullptr && ContentValues::LeadingInt(ParamTagText(automatable)) == 1;
    const int counted = (noFlag != nullptr) + (bypass != nullptr) + (midiCC != nullptr) + (meter != nullptr) +
                        (programChange != nullptr) + (automatableIsOne ? 1 : 0);
    if (counted > 1)
        ThrowCException(
            "Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive.");
    if (!hostVisible)
    {
        if (counted > 0)
            ThrowCException("Internal parameter " + name + " can't have vst flags.");
        descriptor.mVstFlags = 0;
    }

    if (noFlag != nullptr)
    {
        if (ParamTagText(noFlag) != "1")
            ThrowCException("Useless parameters vstnoflag");
        descriptor.mVstFlags = 0;
    }
    if (bypass != nullptr)
    {
        if (ParamTagText(bypass) != "1")
            ThrowCException("Useless parameters bypass");
        descriptor.mVstFlags = ParamDescriptor::kVstIsBypass | ParamDescriptor::kVstCanAutomate;
    }
    if (automatable != nullptr)
    {
        const int32_t value =
            ContentValues::CheckedInt32(Evaluate(ParamTagText(automatable)), name + ": automatable");
        if (value != 0)
        {
            GetLogger().Log("description", CLog::Notice, "Useless parameters CanAutomate for param ", name);
        }
        else if (IsStudioOneHost() || (descriptor.mVstFlags & ParamDescriptor::kVstIsBypass) != 0)
        {
            // A bypass parameter stays a bypass the host can switch; only
            // its automation goes.
            descriptor.mVstFlags &= ~ParamDescriptor::kVstCanAutomate;
        }
        else
        {
            descriptor.mVstFlags = ParamDescriptor::kVstIsReadOnly;
        }
    }
    if (midiCC != nullptr)
    {
        if (ParamTagText(midiCC) == "0")
            ThrowCException("Useless parameters IsMidiCCHelper");
        descriptor.mVstFlags = ParamDescriptor::kVstIsHidden;
    }
    if (meter != nullptr)
    {
        if (ParamTagText(meter) == "0")
            ThrowCException("Useless parameters metervalue");
        // Read-only for the host; the meter itself is told by its storage
        // flags, not by a bit the host interface does not define.
        descriptor.mVstFlags = ParamDescriptor::kVstIsReadOnly;
        descriptor.mSavedInState = 0;
        descriptor.mSavedInPreset = 0;
        descriptor.mNotSetModified = 1;
    }
    if (programChange != nullptr && xml_tools::GetBool(programChange, name))
        descriptor.mVstFlags = ParamDescriptor::kVstIsProgramChange;
    if (const xml_tools::Attribute* order = element.first_attribute("hostorder"))
    {
        if (!hostVisible)
            ThrowCException("Internal parameter " + name + " can't have a host order.");
        descriptor.mHostOrder = ContentValues::LeadingInt(ParamTagText(order));
    }
}

void ContentLoader::ReadParamTag(ParamDescriptor& descriptor, const xml_tools::Node& element,
                                 bool hostVisible, const ParamTagContext& context,
                                 const std::string& defaultProcessorInstance,
                                 bool allowAssignableInternalParam, bool midiAssignableByDefault)
{
    descriptor = ParamDescriptor();

    // 2. Full name.
    const xml_tools::Attribute* nameAttribute = element.first_attribute("name");
    UIBuilderUtils::CheckRequiredAttribute(nameAttribute, __FILE__, __LINE__, "name", "");
    const std::string rawName = ParamTagText(nameAttribute);
    const std::string separator = context.mSeparator ? "_" : "";
    if (context.mNamePrefix.empty())
        descriptor.mName = rawName;
    else
        descriptor.mName = context.mNamePrefix + (rawName.empty() ? std::string() : separator + rawName);
    const std::string& name = descriptor.mName;

    // 3. Display name.
    const xml_tools::Attribute* displayAttribute = element.first_attribute("display_name");
    const std::string display =
        displayAttribute != nullptr ? ResolveBlockIndices(ParamTagText(displayAttribute), name, 0) : rawName;
    if (!context.mDisplayNamePrefix.empty())
        descriptor.mDisplayName =
            context.mDisplayNamePrefix + (display.empty() ? std::string() : " " + display);
    else
        descriptor.mDisplayName = display;

    // 4. Description.
    descriptor.mTextDesc = ParamTagText(element.first_attribute("text_desc"));

    // 5. Processor.
    const xml_tools::Attribute* instanceAttribute = element.first_attribute("processor_instance");
    std::string instance = defaultProcessorInstance;
    if (instanceAttribute != nullptr)
        instance = ParamTagText(instanceAttribute);
    else if (instance.empty())
        UIBuilderUtils::CheckRequiredAttribute(nullptr, __FILE__, __LINE__, "processor_instance", "");
    const ProcessorDescriptor& processor =
        CSingleton<ProcessorDescriptors>::GetInstance()->FindByName(instance);
    if (processor.mName.empty())
        ThrowCException("Processor name not defined " + instance);
    descriptor.mProcessorIndex = processor.mIndex;

    // 6. Transmission.
    const xml_tools::Attribute* transmitted = element.first_attribute("transmittedtoprocessor");
    if (transmitted != nullptr && !xml_tools::GetBool(transmitted, name))
    {
        descriptor.mShouldBeSentToEngine = false;
    }
    else
    {
        const xml_tools::Attribute* paramName = element.first_attribute("processor_paramname");
        const std::string processorName = paramName != nullptr ? ParamTagText(paramName) : "SAME_AS_VST_NAME";
        if (processorName == "SAME_AS_VST_NAME")
        {
            descriptor.mProcessorParamName = name;
        }
        else if (processorName == "DONT_TRANSMIT_TO_ENGINE")
        {
            GetLogger().Log(
                "description", CLog::Warning,
                "DONT_TRANSMIT_TO_ENGINE doesn't exist anymore - set transmittedtoprocessor to 0 for param ",
                name);
            descriptor.mShouldBeSentToEngine = false;
            descriptor.mProcessorParamName = processorName;
        }
        else if (!context.mProcessorNamePrefix.empty())
        {
            descriptor.mProcessorParamName =
                context.mProcessorNamePrefix +
                (processorName.empty() ? std::string() : separator + processorName);
        }
        else if (context.mKeepProcessorName || context.mNamePrefix.empty())
        {
            descriptor.mProcessorParamName = processorName;
        }
        else
        {
            descriptor.mProcessorParamName =
                context.mNamePrefix + (processorName.empty() ? std::string() : separator + processorName);
        }
    }

    // 7, 8. Data or items.
    ReadParamTagData(descriptor, element, hostVisible);

    // 9. Single id.
    if (const xml_tools::Attribute* singleId = element.first_attribute("singleid"))
        descriptor.mSingleId =
            ContentValues::StrictInt(ResolveBlockIndices(ParamTagText(singleId), name, -1));

    // 10. MIDI assignment.
    const xml_tools::Attribute* assignable = element.first_attribute("midiassignable");
    if (hostVisible || allowAssignableInternalParam)
    {
        if (assignable != nullptr)
            descriptor.mMidiAssignable = xml_tools::GetBool(assignable, name) ? 1 : 0;
        else
            descriptor.mMidiAssignable = midiAssignableByDefault ? 1 : 0;
    }
    else
    {
        if (assignable != nullptr)
            ThrowCException("An internal parameter cannot be midiassignable : " + name);
        descriptor.mMidiAssignable = 0;
    }

    // 11. MIDI prefix.
    descriptor.mMidiPrefixName = ParamTagText(element.first_attribute("midiprefixname"));

    // 12. Mappable parameters.
    if (const xml_tools::Attribute* mappable = element.first_attribute("mappable"))
    {
        descriptor.mMappable = xml_tools::GetBool(mappable, name);
        const xml_tools::Attribute* mappingParam = element.first_attribute("mapping_param");
        UIBuilderUtils::CheckRequiredAttribute(mappingParam, __FILE__, __LINE__, "mapping_param", "");
        descriptor.mMappingParamName = ResolveBlockIndices(ParamTagText(mappingParam), name, 0);
        if (const xml_tools::Attribute* count = element.first_attribute("nb_mapping"))
            descriptor.mNbMapping =
                ContentValues::CheckedInt32(Evaluate(ParamTagText(count)), name + ": nb_mapping");
        if (const xml_tools::Attribute* slot = element.first_attribute("mapped_slot"))
            descriptor.mMappedSlot =
                ContentValues::StrictInt(ResolveBlockIndices(ParamTagText(slot), name, 0));
        const xml_tools::Attribute* mapAssignable = element.first_attribute("map_assignable");
        descriptor.mMapAssignable = mapAssignable == nullptr || xml_tools::GetBool(mapAssignable, name);
    }

    // 13. Mapping roles.
    const xml_tools::Attribute* mappableParam = element.first_attribute("mappable_param");
    const xml_tools::Attribute* mappingIndex = element.first_attribute("mapping_index");
    if (const xml_tools::Attribute* mappingParam = element.first_attribute("is_mapping_param"))
    {
        descriptor.mIsMappingParam = xml_tools::GetBool(mappingParam, name);
        if (descriptor.mIsMappingParam)
        {
            descriptor.mSavedInState = 1;
            descriptor.mSavedInPreset = 1;
            const int32_t unmapped = -1;
            descriptor.mDefaultValue.SetData(&unmapped, sizeof unmapped);
        }
        UIBuilderUtils::CheckRequiredAttribute(mappableParam, __FILE__, __LINE__, "mappable_param", "");
        descriptor.mMappableParamName = ResolveBlockIndices(ParamTagText(mappableParam), name, 0);
    }
    ReadMappingRoleFlag(descriptor, element, "is_mapping_amount_param", descriptor.mIsMappingAmountParam,
                        mappableParam, mappingIndex);
    ReadMappingRoleFlag(descriptor, element, "is_mapping_amount_env_param",
                        descriptor.mIsMappingAmountEnvParam, mappableParam, mappingIndex);
    ReadMappingRoleFlag(descriptor, element, "is_mapping_basevalue_param",
                        descriptor.mIsMappingBaseValueParam, mappableParam, mappingIndex);
    ReadMappingRoleFlag(descriptor, element, "is_mapping_totalvalue_param",
                        descriptor.mIsMappingTotalValueParam, mappableParam, mappingIndex);
    ReadMappingRoleFlag(descriptor, element, "is_mapping_minvalue_param", descriptor.mIsMappingMinValueParam,
                        mappableParam, mappingIndex);
    ReadMappingRoleFlag(descriptor, element, "is_mapping_maxvalue_param", descriptor.mIsMappingMaxValueParam,
                        mappableParam, mappingIndex);

    // 14. Macro name.
    if (const xml_tools::Attribute* macroName = element.first_attribute("is_macro_name_param"))
    {
        descriptor.mIsMacroNameParam = xml_tools::GetBool(macroName, name);
        if (descriptor.mIsMacroNameParam && (descriptor.mIsMappingParam || descriptor.mIsMappingAmountParam))
            ThrowCException(
                "Param " + name +
                " can't have is_macro_name_param and is_mapping_param or is_mapping_amount_param at the same "
                "time.");
        if (!descriptor.mDefaultValue.IsData())
            ThrowCException(
                "Parameter with is_macro_name_param must be a data parameter. (requires attribute datasize)");
    }

    // 15. Host unit.
    descriptor.mVstUnitId = ContentValues::LeadingInt(ParamTagText(element.first_attribute("vstunitid")));

    // 16. Mapping.
    if (std::optional<MappingTools::ParamMapping> mapping = ReadParamMapping(element, name))
    {
        if (element.first_node("mapping") != nullptr)
            ThrowCException(name +
                            ": can't have <mapping> child node if the param already has mapping attributes");
        descriptor.mMapping = *mapping;
    }
    else
    {
        bool anyVersioned = false;
        for (xml_tools::XmlNodeIterator child(&element, "mapping"); child; ++child)
        {
            const xml_tools::Attribute* version = child->first_attribute("version");
            UIBuilderUtils::CheckRequiredAttribute(version, __FILE__, __LINE__, "version", name);
            const std::optional<MappingTools::ParamMapping> versioned = ReadParamMapping(*child, name);
            if (!versioned)
                ThrowCException(name + ": missing mapping info in <mapping> child node.");
            const VersionTriple triple = ResolveVersion(ParamTagText(version));
            if (!descriptor.mVersionedItemLists.empty())
            {
                const VersionedItemList& last = descriptor.mVersionedItemLists.back();
                if (triple < VersionTriple{last.mMajor, last.mMinor, last.mPatch})
                    ThrowCException("Versionned mappings must be ordered by version number");
            }
            VersionedItemList entry;
            entry.mMajor = triple.mMajor;
            entry.mMinor = triple.mMinor;
            entry.mPatch = triple.mPatch;
            entry.mMapping = *versioned;
            descriptor.mVersionedItemLists.push_back(entry);
            anyVersioned = true;
        }
        if (anyVersioned)
            descriptor.mMapping = descriptor.mVersionedItemLists.back().mMapping;
    }

    // 17. Default value.
    const xml_tools::Attribute* defaultNorm = element.first_attribute("defaultvalnorm");
    const xml_tools::Attribute* defaultEval = element.first_attribute("defaultvalnormeval");
    const xml_tools::Attribute* defaultMapped = element.first_attribute("defaultvalmapped");
    if (defaultNorm != nullptr && defaultEval != nullptr)
        ThrowCException("Param " + name + ": can't have both defaultvalnorm and defaultvalnormeval.");
    if ((defaultNorm != nullptr || defaultEval != nullptr) && defaultMapped != nullptr)
        ThrowCException("Param " + name + ": can't have both defaultvalnorm and defaultvalmapped.");
    if (defaultNorm != nullptr || defaultEval != nullptr || defaultMapped != nullptr)
    {
        float value = 0.0f;
        if (defaultNorm != nullptr)
            value = static_cast<float>(ContentValues::LeadingDouble(ParamTagText(defaultNorm)));
        else if (defaultEval != nullptr)
            value = static_cast<float>(Evaluate(ParamTagText(defaultEval)));
        else
            value = descriptor.mMapping.PlainToNormalized(
                static_cast<float>(ContentValues::LeadingDouble(ParamTagText(defaultMapped))));
        // A default the host would be handed must be a normalised number.
        if (!std::isfinite(value))
            ThrowCException("Param " + name + ": default value is not a finite number.");
        descriptor.mDefaultValue.SetFloat(value);
        descriptor.mResetValue = value;
    }

    // 18. Reset.
    if (const xml_tools::Attribute* resetable = element.first_attribute("resetable"))
        descriptor.mResetable = xml_tools::GetBool(resetable, name);
    if (const xml_tools::Attribute* reset = element.first_attribute("resetvalnorm"))
        descriptor.mResetValue = static_cast<float>(ContentValues::LeadingDouble(ParamTagText(reset)));

    // 19. Host flags.
    ReadParamTagVstFlags(descriptor, element, hostVisible);

    // 20. Unit.
    descriptor.mUnit = ParamTagText(element.first_attribute("unit"));
    if (descriptor.mUnit == "noUnit")
        descriptor.mUnit.clear();

    // 21. Storage and history.
    auto boolOrConstant = [&](const char* attribute, auto apply)
    {
        if (const xml_tools::Attribute* found = element.first_attribute(attribute))
            apply(xml_tools::GetBoolWithConstants(found, name, mNumericConstants));
    };
    boolOrConstant("savedinpreffile",
                   [&](bool on)
                   {
                       descriptor.mSavedInPrefFile = on ? 1 : 0;
                       if (on)
                       {
                           descriptor.mNotSetModified = 1;
                           descriptor.mSavedInState = 0;
                           descriptor.mSavedInPreset = 0;
                       }
                   });
    boolOrConstant("notsetmodified",
                   [&](bool on)
                   {
                       descriptor.mNotSetModified = on ? 1 : 0;
                       if (on)
                       {
                           descriptor.mSavedInState = 0;
                           descriptor.mSavedInPreset = 0;
                       }
                   });
    boolOrConstant("savedinstate", [&](bool on) { descriptor.mSavedInState = on ? 1 : 0; });
    boolOrConstant("savedinpreset", [&](bool on) { descriptor.mSavedInPreset = on ? 1 : 0; });
    boolOrConstant("savedinpresetifuserchangemacro",
                   [&](bool on) { descriptor.mSavedInPresetIfUserChangeMacro = on ? 1 : 0; });
    boolOrConstant("historyignorefromUI", [&](bool on) { descriptor.mHistoryIgnoreFromUI = on ? 1 : 0; });
    boolOrConstant("historyignorefromprocessor",
                   [&](bool on) { descriptor.mHistoryIgnoreFromProcessor = on ? 1 : 0; });

    // 22.
    auto plainBool = [&](const char* attribute, auto apply)
    {
        if (const xml_tools::Attribute* found = element.first_attribute(attribute))
            apply(xml_tools::GetBool(found, name));
    };
    plainBool("ignoreonload", [&](bool on) { descriptor.mIgnoreOnLoad = on ? 1 : 0; });
    plainBool("resetonload", [&](bool on) { descriptor.mResetOnLoad = on ? 1 : 0; });
    plainBool("enginelistener", [&](bool on) { descriptor.mEngineListener = on; });
    plainBool("can-lose-message-from-processor",
              [&](bool on) { descriptor.mCanLoseMessageFromProcessor = on; });

    // 23. Optimisation.
    const xml_tools::Attribute* optimizeSave = element.first_attribute("optimizesave");
    const xml_tools::Attribute* optimizeLoad = element.first_attribute("optimizeload");
    if (const xml_tools::Attribute* both = element.first_attribute("optimizesaveload"))
    {
        if (optimizeSave != nullptr || optimizeLoad != nullptr)
            ThrowCException(name + ": Can't have " +
                            (optimizeSave != nullptr ? "optimizesave" : "optimizeload") +
                            " if optimizesaveload is present.");
        if (descriptor.mIgnoreOnLoad)
            ThrowCException(name + ": Can't have optimizeload and ignoreonload on a parameter.");
        const bool on = xml_tools::GetBool(both, name);
        descriptor.mOptimizeSave = on ? 1 : 0;
        descriptor.mOptimizeLoad = on ? 1 : 0;
    }
    else
    {
        if (optimizeSave != nullptr)
            descriptor.mOptimizeSave = xml_tools::GetBool(optimizeSave, name) ? 1 : 0;
        if (optimizeLoad != nullptr)
        {
            if (descriptor.mIgnoreOnLoad)
                ThrowCException(name + ": Can't have optimizeload and ignoreonload on a parameter.");
            descriptor.mOptimizeLoad = xml_tools::GetBool(optimizeLoad, name) ? 1 : 0;
        }
    }

    // 24. Stream.
    if (const xml_tools::Attribute* stream = element.first_attribute("stream"))
    {
        descriptor.mHasStream = true;
        descriptor.mStream = ContentValues::StrictInt(ParamTagText(stream));
        // The value is the address of an engine feedback ring of this run:
        // stored anywhere, it would come back pointing at freed memory.
        descriptor.mSavedInState = 0;
        descriptor.mSavedInPreset = 0;
        descriptor.mSavedInPrefFile = 0;
    }

    // 25.
    plainBool("hide-on-mono", [&](bool on) { descriptor.mHideOnMono = on ? 1 : 0; });

    // 26. Record kinds.
    const xml_tools::Attribute* fileIndexer = element.first_attribute("is_file_indexer");
    const xml_tools::Attribute* sampleObject = element.first_attribute("is_audio_sample_object");
    const xml_tools::Attribute* samplePath = element.first_attribute("is_audio_sample_path");
    if (fileIndexer != nullptr && xml_tools::GetBool(fileIndexer, name))
    {
        descriptor.mIsFileIndexer = 1;
        descriptor.mVariableSize = 1;
        if (descriptor.mShouldBeSentToEngine)
            ThrowCException(name + ": file indexer param MUST have transmittedtoprocessor=\"0\"");
        // A fresh parameter holds an empty table of its capacity, so the
        // samples manager can add paths to it from the first sample on.
        std::int32_t capacity = FilePathIndexer::kDefaultCapacity;
        if (const xml_tools::Attribute* count = element.first_attribute("indexer_max_paths_count"))
            capacity = ContentValues::LeadingInt(ParamTagText(count));
        if (capacity < 1)
            capacity = FilePathIndexer::kDefaultCapacity;
        if (capacity > FilePathIndexer::kMaxStoredEntries)
            ThrowCException(name + ": indexer_max_paths_count above " +
                            std::to_string(FilePathIndexer::kMaxStoredEntries));
        const std::string empty = FilePathIndexer(-1, -1, capacity).Serialise();
        descriptor.mDefaultValue.SetData(empty.data(), empty.size());
    }
    else if (sampleObject != nullptr && xml_tools::GetBool(sampleObject, name))
    {
        descriptor.mIsAudioSampleObject = 1;
        descriptor.mVariableSize = 1;
        if (descriptor.mShouldBeSentToEngine)
            ThrowCException(
                name +
                ": audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"");
        // No sample yet: an empty path in no table.
        const std::string empty = JuceVelkaroLib::ISamplesManager::AudioSample().Serialize();
        descriptor.mDefaultValue.SetData(empty.data(), empty.size());
    }
    else if (samplePath != nullptr && xml_tools::GetBool(samplePath, name))
    {
        descriptor.mIsAudioSamplePath = 1;
        descriptor.mDefaultValue.SetData(nullptr, 260);
    }

    // 27. RPN scale factor.
    if (const xml_tools::Attribute* rpn = element.first_attribute("rpnscalefactor"))
    {
        const float factor = static_cast<float>(ContentValues::LeadingDouble(ParamTagText(rpn)));
        if (factor != 0.0f && std::isfinite(factor))
            descriptor.mRpnScaleFactor = factor;
    }

    // 28.
    boolOrConstant("realtimemidi", [&](bool on) { descriptor.mRealtimeMidi = on ? 1 : 0; });
}

} // namespace Velkaro::WrapperLib
