#include "zam/src/controller/ZoneVoiceLinks.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"

#include "engine/params/DerivedVoiceValues.h"

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

#include <memory>

namespace Velkaro::Zam
{

namespace
{

// The voice settings in the engine's order, with the zone records they set.
struct SettingNames
{
    const char* mSetting;
    const char* mTarget;
    const char* mSecondTarget;
};
constexpr SettingNames kSettingNames[ZoneVoiceLinks::kSettingCount] = {
    {"FilterFreq", "VCF_Cutoff", nullptr},
    {"FilterRes", "VCF_Resonance", nullptr},
    {"FilterEnvA", "Filter_ADSR_Attack", nullptr},
    {"FilterEnvD", "Filter_ADSR_Decay", nullptr},
    {"FilterEnvS", "Filter_ADSR_Sustain", nullptr},
    {"FilterEnvR", "Filter_ADSR_Release", nullptr},
    {"VCAEnvA", "VCA_ADSR_Attack", nullptr},
    {"VCAEnvD", "VCA_ADSR_Decay", nullptr},
    {"VCAEnvS", "VCA_ADSR_Sustain", nullptr},
    {"VCAEnvR", "VCA_ADSR_Release", nullptr},
    {"LFORate", "LFO_URateZAM", "LFO_RateSynced"},
    {"LFODelay", "LFO_Delay", nullptr},
    {"FXDryWet", "FX_Dry_Wet", nullptr},
};

} // namespace

using WrapperLib::IParamActionHost;
using WrapperLib::ParamValue;

ZoneVoiceLinks* ZoneVoiceLinks::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                       WrapperLib::ParamNameToId nameToId, IParamActionHost* controller,
                                       JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (controller == nullptr || !nameToId)
        ThrowCException("[ZoneVoiceLinks] no plug-in object [" + name + "]", {"Create"});
    const auto* prefixAttribute = node.first_attribute("prefix");
    UIBuilderUtils::CheckRequiredAttribute(prefixAttribute, kSource, __LINE__, "prefix", "");
    const std::string prefix = UIBuilderUtils::ResolveConstants(
        std::string(prefixAttribute->value(), prefixAttribute->value_size()), shared.mTextConstants);
    const auto resolve = [&](const std::string& param)
    {
        const std::uint32_t id = nameToId(param);
        if (id == WrapperLib::kUnknownParamId ||
            !controller->GetDescriptorProxy().GetDescriptor(id).mDefaultValue.IsFloat())
            ThrowCException("[ZoneVoiceLinks] not a float parameter: " + param, {"Create"});
        return id;
    };
    std::unique_ptr<ZoneVoiceLinks> links(new ZoneVoiceLinks(controller));
    links->mLink = resolve(prefix + "Link");
    for (std::size_t k = 0; k < kSettingCount; ++k)
    {
        Setting& setting = links->mSettings[k];
        setting.mShared = resolve(std::string("GlobalParams_") + kSettingNames[k].mSetting);
        setting.mOffset = resolve(prefix + "Offsets_" + kSettingNames[k].mSetting);
        setting.mOwned = resolve(prefix + "Owned_" + kSettingNames[k].mSetting);
        setting.mTargets[0] = resolve(prefix + kSettingNames[k].mTarget);
        if (kSettingNames[k].mSecondTarget != nullptr)
            setting.mTargets[1] = resolve(prefix + kSettingNames[k].mSecondTarget);
    }
    links->Listen(links->mLink);
    for (const Setting& setting : links->mSettings)
        for (const std::uint32_t id :
             {setting.mShared, setting.mOffset, setting.mOwned, setting.mTargets[0], setting.mTargets[1]})
            if (id != WrapperLib::kUnknownParamId)
                links->Listen(id);
    for (const Setting& setting : links->mSettings)
        links->Derive(setting);
    return links.release();
}

void ZoneVoiceLinks::ParamChanged(std::uint32_t paramId, const ParamValue&, std::int32_t origin)
{
    if (IsWriting())
        return;
    for (const Setting& setting : mSettings)
        if (paramId == mLink || paramId == setting.mShared || paramId == setting.mOffset ||
            paramId == setting.mOwned ||
            ((paramId == setting.mTargets[0] || paramId == setting.mTargets[1]) &&
             mEngineValues.PutsBack(origin)))
            Derive(setting);
}

float ZoneVoiceLinks::Normalized(std::uint32_t id) const
{
    const ParamValue& value = mController->GetParamInterface(id).GetValue();
    return value.IsFloat() ? value.GetFloat() : 0.0f;
}

void ZoneVoiceLinks::Derive(const Setting& setting)
{
    namespace Derived = Processor::DerivedVoiceValues;
    const bool linked = mEngineValues.IsOn(mLink);
    const float value = Derived::ZoneVoiceValue(linked, Normalized(setting.mShared),
                                                Derived::OffsetPlain(Normalized(setting.mOffset)),
                                                Normalized(setting.mOwned));
    for (const std::uint32_t target : setting.mTargets)
        if (target != WrapperLib::kUnknownParamId)
            Show(target, value);
}

} // namespace Velkaro::Zam
