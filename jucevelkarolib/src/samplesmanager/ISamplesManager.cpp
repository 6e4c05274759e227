/*
 * Finds the file behind a sample parameter, spreads sample changes to the listeners and chooses
 * the folder samples are read from. Path lookup builds on the virtual calls a concrete manager
 * supplies, while the listener set is kept here.
 */
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

bool SamplesFolderUsable(const std::filesystem::path& folder)
{
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (error || !std::filesystem::exists(status))
        return false;
    const auto nine = std::filesystem::perms::owner_all | std::filesystem::perms::group_all |
                      std::filesystem::perms::others_all;
    // A folder with none of the nine permission bits set is passed over.
    if ((status.permissions() & nine) == std::filesystem::perms::none)
        return false;
    if (!std::filesystem::is_directory(status))
        return true;
    // An empty or unreadable folder is not usable, which lets the bundle's folder take its place.
    std::filesystem::directory_iterator entries(folder, error);
    return !error && entries != std::filesystem::directory_iterator();
}

} // namespace

const std::set<std::int32_t> UsesSamples = {53};

std::string ISamplesManager::GetSamplePath(unsigned int sampleParamId)
{
    const AudioSample sample = GetAudioSample(sampleParamId);
    if (sample.GetPath().empty())
        return std::string();
    std::string path;
    // The status is not needed: an empty path alone decides for the stored one.
    ResolveAudioSample(sample, path);
    return path.empty() ? sample.GetPath() : path;
}

void ISamplesManager::AddListener(IListener* listener)
{
    if (listener != nullptr)
        mListeners.insert(listener);
}

void ISamplesManager::RemoveListener(IListener* listener)
{
    mListeners.erase(listener);
}

void ISamplesManager::NotifyListeners(unsigned int sampleParamId, int status, const std::string& path)
{
    // The copy keeps the loop valid when the set changes. The count test skips a listener removed
    // by an earlier one, which may no longer exist; one added meanwhile waits for the next
    // notification.
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnSampleChanged(sampleParamId, status, path);
}

std::string ISamplesManager::GetSamplesFolder(std::string& name)
{
    // Changes the caller's string: "Piano" comes back as "/Piano", so pass the plain name on each
    // call.
    if (!name.empty())
        name = "/" + name;
    const std::string first = CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder() + "/" +
                              "Velkaro" + "/" + "Samples" + name;
    std::string result = first;
    if (!SamplesFolderUsable(first))
    {
        const std::string second =
            Velkaro::Resources::GetBundleDataFolder() + "/" + "data" + "/" + "sample" + name;
        // Without a bundle folder the first choice stands, so an existing but empty program-data
        // folder is still returned.
        std::error_code error;
        if (std::filesystem::exists(second, error))
            result = second;
    }
    std::error_code error;
    if (!std::filesystem::exists(result, error))
    {
        GetLogger().Log("description", CLog::Info, "[CONF] No samples folder defined.");
        return {};
    }
    GetLogger().Log("description", CLog::Info, "[CONF] Samples located on ", result);
    return result;
}

} // namespace Velkaro::JuceVelkaroLib
