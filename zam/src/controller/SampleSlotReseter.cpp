#include "zam/src/controller/SampleSlotReseter.h"

#include "wrapperlib/interfaces/ExpressionEvaluator.h"
#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

#include "sndfile/SndFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

namespace Velkaro::Zam
{

using WrapperLib::IParamActionHost;
using WrapperLib::ParamDescriptor;
using WrapperLib::ParamValue;
using WrapperLib::ActionOrigin::IsRefresh;

SampleSlotReseter* SampleSlotReseter::Create(const rapidxml::xml_node<char>& node, const std::string& name,
                                             WrapperLib::ParamNameToId nameToId, IParamActionHost* controller,
                                             JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    if (controller == nullptr)
        ThrowCException("[SampleSlotReseter] no plug-in object [" + name + "]", {"Create"});
    const auto* src = node.first_attribute("src");
    UIBuilderUtils::CheckRequiredAttribute(src, kSource, __LINE__, "src", "");
    const std::uint32_t sourceId = WrapperLib::ActionUtils::ResolveParam(src, nameToId, shared);
    if (controller->GetDescriptorProxy().GetDescriptor(sourceId).mDefaultValue.IsFloat())
        ThrowCException("[SampleSlotReseter] src must be a data parameter: " + std::string(src->value()),
                        {"Create"});
    std::unique_ptr<SampleSlotReseter> reseter(new SampleSlotReseter(controller, sourceId));
    if (const auto* root = node.first_attribute("root-note"))
    {
        const std::uint32_t id = WrapperLib::ActionUtils::ResolveParam(root, nameToId, shared);
        if (id == WrapperLib::kUnknownParamId ||
            !controller->GetDescriptorProxy().GetDescriptor(id).mDefaultValue.IsFloat())
            ThrowCException("[SampleSlotReseter] root-note must be a float parameter: " +
                                xml_tools::ValueOf(*root),
                            {"Create"});
        reseter->mRootNoteId = id;
    }
    if (const auto* sampleRoot = node.first_attribute("sample-root"))
    {
        const std::uint32_t id = WrapperLib::ActionUtils::ResolveParam(sampleRoot, nameToId, shared);
        if (id == WrapperLib::kUnknownParamId || reseter->mRootNoteId == WrapperLib::kUnknownParamId ||
            !controller->GetDescriptorProxy().GetDescriptor(id).mDefaultValue.IsFloat())
            ThrowCException("[SampleSlotReseter] sample-root must be a float parameter, with root-note: " +
                                xml_tools::ValueOf(*sampleRoot),
                            {"Create"});
        reseter->mSampleRootId = id;
    }
    UIBuilderUtils::PreprocessXmlNode(
        node, shared, "param",
        [&](const rapidxml::xml_node<char>& param)
        {
            const auto* paramName = param.first_attribute("name");
            UIBuilderUtils::CheckRequiredAttribute(paramName, kSource, __LINE__, "name", "");
            const std::uint32_t id = WrapperLib::ActionUtils::ResolveParam(paramName, nameToId, shared);
            const ParamDescriptor& descriptor = controller->GetDescriptorProxy().GetDescriptor(id);
            if (id == WrapperLib::kUnknownParamId || !descriptor.mDefaultValue.IsFloat())
                ThrowCException("[SampleSlotReseter] param must be a float parameter: " +
                                    xml_tools::ValueOf(*paramName),
                                {"operator()"});
            float reset = descriptor.mDefaultValue.GetFloat();
            if (const auto* norm = param.first_attribute("defaultvalnorm"))
            {
                WrapperLib::ExpressionEvaluator evaluator(
                    std::string_view(norm->value(), norm->value_size()));
                reset = static_cast<float>(evaluator.evaluate(shared.mNumericConstants));
            }
            reset = std::isnan(reset) ? 0.0f : (reset < 0.0f ? 0.0f : (reset > 1.0f ? 1.0f : reset));
            reseter->mResets.emplace_back(id, reset);
        },
        UIBuilderUtils::kPublishNumbers);
    reseter->Listen(sourceId);
    if (reseter->mSampleRootId != WrapperLib::kUnknownParamId)
    {
        reseter->Listen(reseter->mRootNoteId);
        reseter->Listen(reseter->mSampleRootId);
    }
    return reseter.release();
}

float SampleSlotReseter::SampleRootOfKey(float keyNormalized) noexcept
{
    // As the engine derives the sample's root from the zone's key: the key's
    // equal-tempered frequency (A4 = 440 Hz at key 69), on the sample root's
    // linear 0.01..40000 Hz scale.
    const float scaled = std::round(keyNormalized * 127.0f);
    const int key = scaled != scaled ? 0 : static_cast<int>(std::clamp(scaled, 0.0f, 127.0f));
    const float hz = static_cast<float>(440.0 * std::exp2((key - 69) / 12.0));
    const float normalized = (hz - 0.01f) / (40000.0f - 0.01f);
    return std::clamp(normalized, 0.0f, 1.0f);
}

bool SampleSlotReseter::OnlyRecords(std::int32_t origin) const
{
    if (mController->IsLoadingPreset() || mController->IsApplyingState() || IsRefresh(origin))
        return true;
    for (std::uint32_t s = 0; s < IParamActionHost::kSlotCount; ++s)
        if (mController->IsBuildingSlotGui(s))
            return true;
    return false;
}

void SampleSlotReseter::ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin)
{
    if (mSampleRootId != WrapperLib::kUnknownParamId && (paramId == mRootNoteId || paramId == mSampleRootId))
    {
        // The engine sets the sample's root itself from the key and tells it
        // only after a block, when a read-back of a block before the key's
        // may still be on its way, and a state may hold one saved so: the
        // root shown and saved is always the one the key gives, at once.
        if (!IsWriting())
            KeepSampleRootOfKey();
        return;
    }
    if (paramId != mSourceId || !value.IsData())
        return;
    const std::vector<std::uint8_t> path(value.GetData(), value.GetData() + value.GetSize());
    const bool changed = !mHasLastPath || path != mLastPath;
    mLastPath = path;
    mHasLastPath = true;
    // The engine's own answers (origin 3) and re-announcements only tell what
    // the slot already holds; an empty path is a slot being cleared.
    if (!changed || OnlyRecords(origin) || origin == WrapperLib::ActionOrigin::kProcessor || path.empty() ||
        path[0] == 0)
        return;
    const auto resets = mResets;
    for (const auto& [id, reset] : resets)
        Write(id, ParamValue(reset), origin);
    if (mRootNoteId != WrapperLib::kUnknownParamId)
        TakeRootNoteOf(path, origin);
}

void SampleSlotReseter::KeepSampleRootOfKey()
{
    const ParamValue& key = mController->GetParamInterface(mRootNoteId).GetValue();
    if (key.IsFloat())
        ShowNumber(mSampleRootId, SampleRootOfKey(key.GetFloat()));
}

void SampleSlotReseter::Write(std::uint32_t id, ParamValue value, std::int32_t origin)
{
    // Recorded under the origin of the sample's change, so that undoing the
    // change (a paste, a sample picked) takes these values back with it; the
    // write itself is the plug-in's own.
    mController->ApplyParamChange(origin, id, value, false);
    mController->SetParamValue(WrapperLib::ActionOrigin::kInternal, id, value);
}

void SampleSlotReseter::TakeRootNoteOf(const std::vector<std::uint8_t>& path, std::int32_t origin)
{
    // The path may arrive with its terminating zero.
    const auto* bytes = reinterpret_cast<const char*>(path.data());
    const void* end = std::memchr(bytes, '\0', path.size());
    const std::string file(bytes, end != nullptr ? static_cast<const char*>(end) - bytes
                                                 : static_cast<std::ptrdiff_t>(path.size()));
    int root = -1;
    try
    {
        // A file the library cannot open (the machine's own 8-bit format, a
        // missing file) has no root to give: the key stays.
        SndFile sample;
        SF_INSTRUMENT instrument;
        if (sample.Open(file, SFM_READ) && sample.GetInstrument(instrument))
            root = instrument.basenote;
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("samples", CLog::Error, "[SampleSlotReseter] root note of ", file, ": ",
                        error.what());
        return;
    }
    if (root < 0 || root > 127)
        return;
    Write(mRootNoteId, ParamValue(static_cast<float>(root) / 127.0f), origin);
}

} // namespace Velkaro::Zam
