/*
 * Keeps one sample parameter, its short name and the load message in step with the samples
 * manager. A chosen file and a matching clear both go through LoadInto, a clear being a load of
 * the empty path, so both send the same signals. Changes reported from outside arrive in
 * OnSampleChanged and refresh only the message and the short name. Create builds the widget from
 * its element, and UpdateAfterChildrenLoading shows the state of a sample that is already set by
 * then. Paths are compared as lists of components, so a match cannot begin or end inside a folder
 * name.
 */
#include "jucevelkarolib/src/widgets/samples/SampleLoader.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "basictools/Exception.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The order must follow kSampleObject (0) and kSampleShortName (1), which are used as indexes into
// this list.
const std::vector<std::string>& SampleLoaderRoles()
{
    static const std::vector<std::string> roles{"sample-object", "sample-short-name"};
    return roles;
}

bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The path's components, empty ones (doubled or trailing separators) left out.
std::vector<std::string> SampleLoaderComponents(const std::string& path)
{
    // Either separator splits, and a leading one leaves no trace: "/a//b/" and "a\b" both give
    // "a", "b", so absolute and relative paths compare alike.
    std::vector<std::string> parts;
    std::string current;
    for (const char c : path)
    {
        if (IsPathSeparator(c))
        {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    // The last component has no separator behind it to push it.
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

// The path without its last component; empty when it has none.
std::string SampleLoaderParentFolder(std::string path)
{
    // Trailing separators go first, or "/a/b/" would give "/a/b" instead of "/a". A bare "x.wav"
    // and a file at the root, "/x.wav", both give an empty folder.
    while (!path.empty() && IsPathSeparator(path.back()))
        path.pop_back();
    const std::size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos)
        return std::string();
    return path.substr(0, separator);
}

} // namespace

SampleLoader::SampleLoader(const std::string& name, ISamplesManager* samplesManager,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds,
                           const std::vector<std::string>& paramNames)
    : ISampleLoader(name, samplesManager),
      IViewControlledWithParamList(generator, this, SampleLoaderRoles().size(), SampleLoaderRoles(), paramIds,
                                   paramNames)
{
    CheckRequiredParam(name, kSampleObject);
    RegisterSignal<void(const std::string&)>("SampleNameLoaded", DeclarativeUI::e_void_string,
                                             &mSampleNameLoaded);
    RegisterSignal<void(const std::string&)>("SampleNameLoadedNoExt", DeclarativeUI::e_void_string,
                                             &mSampleNameLoadedNoExt);
    // The four slots share one handler: "any" tries each sample parameter the manager lists
    // instead of only this loader's own, "folder" compares the folder of the sample instead of its
    // file.
    const auto slot = [this](const char* slotName, bool any, bool folder)
    {
        RegisterSlot<void(const std::string&)>(
            slotName, DeclarativeUI::e_void_string,
            [this, any, folder](const std::string& path)
            {
                if (!any)
                {
                    ClearIfMatch(GetParamIdAt(kSampleObject), path, folder);
                    return;
                }
                // A copy: clearing writes parameters.
                const std::vector<unsigned int> ids = GetSamplesManager().GetSampleParamIds();
                for (const unsigned int id : ids)
                    ClearIfMatch(id, path, folder);
            });
    };
    slot("ClearIfMatchCurrent", false, false);
    slot("ClearIfMatchCurrentFolder", false, true);
    slot("ClearIfMatchAny", true, false);
    slot("ClearIfMatchAnyFolder", true, true);
}

SampleLoader::~SampleLoader() = default;

std::unique_ptr<DeclarativeUI::SmartComponent> SampleLoader::Create(const Node* node, const std::string& name,
                                                                    DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for sampleloader " + name, {kSource});
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared);
    std::vector<std::uint32_t> ids = parameters.paramIds;
    std::vector<std::string> names = parameters.paramNames;
    // A current parameter (-1 for none) takes the sample-object role unless it is already the
    // first id. Ids and names are parallel lists, so both get the insertion: current 7 with ids
    // {9} gives {7, 9}.
    if (parameters.currentParamId != -1 &&
        (ids.empty() || ids.front() != static_cast<std::uint32_t>(parameters.currentParamId)))
    {
        ids.insert(ids.begin(), static_cast<std::uint32_t>(parameters.currentParamId));
        names.insert(names.begin(), SampleLoaderRoles()[kSampleObject]);
    }
    auto loader = std::make_unique<SampleLoader>(name, shared.mSamplesManager, shared.mGenerator, ids, names);
    loader->SetToggleAttributes(GetToggleAttribute(node, shared));
    loader->SetIconAttributes(GetIconAttribute(node, shared));

    const UIBuilderUtils::ElementReader element(node, shared);
    if (const auto* attribute = element.Find("show-message-popup"))
        loader->SetShowMessagePopup(xml_tools::GetBool(attribute, name));
    // Plain conversions: a text that is no number reads as 0.
    std::uint64_t maximum = loader->GetMaxDuration();
    // The loader's own limits stay for an attribute that is absent.
    std::uint64_t minimum = loader->GetMinDuration();
    if (const auto* attribute = element.Find("max-duration"))
        maximum = std::strtoull(attribute->value(), nullptr, 10);
    if (const auto* attribute = element.Find("min-duration"))
        minimum = std::strtoull(attribute->value(), nullptr, 10);
    loader->SetDurationLimits(minimum, maximum);
    return loader;
}

std::string SampleLoader::ShortName(const std::string& path)
{
    std::string trimmed = path;
    while (!trimmed.empty() && IsPathSeparator(trimmed.back()))
        trimmed.pop_back();
    const std::size_t separator = trimmed.find_last_of("/\\");
    std::string name = separator == std::string::npos ? trimmed : trimmed.substr(separator + 1);
    // Only the last dot counts: "/a/kick.v2.wav" gives "kick.v2", and a name whose only dot comes
    // first, such as ".wav", gives an empty one.
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

bool SampleLoader::ContainsComponents(const std::string& text, const std::string& part)
{
    const std::vector<std::string> whole = SampleLoaderComponents(text);
    const std::vector<std::string> run = SampleLoaderComponents(part);
    // std::search finds an empty run at the start of any non-empty path, so without this test an
    // empty part would match nearly everything.
    if (run.empty())
        return false;
    return std::search(whole.begin(), whole.end(), run.begin(), run.end()) != whole.end();
}

void SampleLoader::WriteShortName(const std::string& path)
{
    const std::uint32_t id = GetParamIdAt(kSampleShortName);
    if (id == kNoParamId)
        return;
    const std::string name = ShortName(path);
    const auto size = static_cast<std::size_t>(GetParameterController(id)->GetDataSize());
    // The whole data block is written, zero-filled, so nothing of a longer earlier name remains.
    // With 8 bytes "kick" is followed by four zeros; with 4 bytes "kick1" is cut to "kick" and no
    // terminator follows.
    std::vector<std::uint8_t> bytes(size, 0);
    std::copy_n(name.begin(), std::min(size, name.size()), bytes.begin());
    SetParamData(id, bytes, true);
}

void SampleLoader::LoadInto(std::uint32_t paramId, const std::string& path)
{
    // The manager takes the path before any signal goes out, so receivers run after the change.
    const int status = GetSamplesManager().SetSampleFromPath(path, paramId, true);
    const std::size_t separator = path.find_last_of("/\\");
    const std::string fileName = separator == std::string::npos ? path : path.substr(separator + 1);
    // The dot is looked for in the file name alone, so the one in "/a.b/kick" is not taken for an
    // extension.
    const std::size_t dot = fileName.rfind('.');
    mSampleNameLoaded(fileName);
    mSampleNameLoadedNoExt(dot == std::string::npos ? fileName : fileName.substr(0, dot));
    EmitSampleLoaded();
    // The signals above go out whatever the status, but only a found file changes the short name
    // here.
    if (status == ISamplesManager::kFound)
        WriteShortName(path);
    ShowLoadResult(status);
}

void SampleLoader::LoadFile(const std::string& path)
{
    LoadInto(GetParamIdAt(kSampleObject), path);
}

void SampleLoader::ClearIfMatch(std::uint32_t paramId, const std::string& path, bool folderMode)
{
    std::string current = GetSamplesManager().GetSamplePath(paramId);
    // A file just deleted resolves to where it would be looked for next; the
    // file the engine was given is the one that went.
    std::string loaded = GetSamplesManager().GetLoadedPath(paramId);
    if (folderMode)
    {
        // The path that went is the text searched and the sample's folder is the part: with
        // "/s/drums" gone, the sample "/s/drums/kick.wav" is reduced to "/s/drums" and matches.
        current = SampleLoaderParentFolder(current);
        loaded = SampleLoaderParentFolder(loaded);
    }
    // Whole components only: "/a/b" is not part of "/a/bc/x.wav".
    if (current.empty() || ContainsComponents(path, current) ||
        (!loaded.empty() && ContainsComponents(path, loaded)))
        LoadInto(paramId, std::string());
}

void SampleLoader::SampleChanged(std::uint32_t paramId, int status, const std::string& path)
{
    // Changes of other sample parameters leave the message and the short name alone.
    if (paramId != GetParamIdAt(kSampleObject))
        return;
    ShowLoadResult(status);
    // Written for any status, unlike in LoadInto.
    WriteShortName(path);
}

void SampleLoader::OnSampleChanged(unsigned int sampleParamId, int status, const std::string& path)
{
    SampleChanged(sampleParamId, status, path);
}

void SampleLoader::OnParamValueChanged(std::uint32_t) {}

void SampleLoader::OnParameterChanged(std::uint32_t paramId)
{
    OnParamValueChanged(paramId);
}

void SampleLoader::UpdateAfterChildrenLoading()
{
    ISampleLoader::UpdateAfterChildrenLoading();
    const ISamplesManager::AudioSample sample =
        GetSamplesManager().GetAudioSample(GetParamIdAt(kSampleObject));
    // With no sample chosen there is no result to show.
    if (sample.GetPath().empty())
        return;
    std::string resolved;
    // Only the status is used; the resolved path is dropped, and no signal is sent.
    ShowLoadResult(GetSamplesManager().ResolveAudioSample(sample, resolved));
}

} // namespace Velkaro::JuceVelkaroLib
