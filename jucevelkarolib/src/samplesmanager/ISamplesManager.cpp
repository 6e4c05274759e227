#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Resources.h"
#include "wrapperlib/interfaces/PortableBinaryArchive.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

namespace Velkaro::JuceVelkaroLib
{

namespace
{

namespace Archive = Velkaro::WrapperLib::PortableBinaryArchive;

void ReadAudioSampleFrom(ISamplesManager::AudioSample& sample, const void* bytes, std::size_t count)
{
    try
    {
        Archive::Reader reader(bytes, count);
        reader.ReadPreamble();
        reader.ReadRaw(sample.mPath, ISamplesManager::AudioSample::kPathBytes);
        sample.mLength = static_cast<std::uint64_t>(reader.ReadInteger(8));
        sample.mIndexerId = static_cast<std::int32_t>(reader.ReadInteger(4));
        sample.mEntryIndex = static_cast<std::int32_t>(reader.ReadInteger(4));
    }
    catch (const Archive::Error& error)
    {
        GetLogger().Log(
            "parameters", CLog::Error,
            "[AudioSample]: Unable to deserialize audio sample data, boost exception: ", error.what());
    }
    catch (const std::exception& error)
    {
        GetLogger().Log("parameters", CLog::Error,
                        "[AudioSample]: Unable to deserialize audio sample data with error : ", error.what());
    }
    catch (...)
    {
        GetLogger().Log("parameters", CLog::Error, "[AudioSample]: Unable to deserialize audio sample data");
    }
    // A stored length beyond the buffer (a hostile or damaged record) must
    // never let a reader run past the 256 bytes.
    sample.mPath[ISamplesManager::AudioSample::kPathBytes - 1] = '\0';
}

bool SamplesFolderUsable(const std::filesystem::path& folder)
{
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (error || !std::filesystem::exists(status))
        return false;
    const auto nine = std::filesystem::perms::owner_all | std::filesystem::perms::group_all |
                      std::filesystem::perms::others_all;
    if ((status.permissions() & nine) == std::filesystem::perms::none)
        return false;
    if (!std::filesystem::is_directory(status))
        return true;
    std::filesystem::directory_iterator entries(folder, error);
    return !error && entries != std::filesystem::directory_iterator();
}

} // namespace

const std::set<std::int32_t> UsesSamples = {53};

ISamplesManager::AudioSample::AudioSample(const std::string& path, int indexerId, int entryIndex)
    : mIndexerId(indexerId), mEntryIndex(entryIndex)
{
    const std::size_t kept = std::min(path.size(), kPathBytes - 1);
    std::memcpy(mPath, path.data(), kept);
    mLength = kept;
}

ISamplesManager::AudioSample::AudioSample(const std::string& stored)
{
    ReadAudioSampleFrom(*this, stored.data(), stored.size());
}

ISamplesManager::AudioSample::AudioSample(const void* bytes, std::size_t count)
{
    ReadAudioSampleFrom(*this, bytes, count);
}

std::string ISamplesManager::AudioSample::Serialize() const
{
    Archive::Writer writer;
    writer.WritePreamble();
    writer.WriteRaw(mPath, kPathBytes);
    writer.WriteInteger(static_cast<std::int64_t>(mLength));
    writer.WriteInteger(mIndexerId);
    writer.WriteInteger(mEntryIndex);
    return writer.GetBytes();
}

std::string ISamplesManager::AudioSample::GetPath() const
{
    const std::size_t terminated = ::strnlen(mPath, kPathBytes);
    const std::size_t length = mLength < terminated ? static_cast<std::size_t>(mLength) : terminated;
    return std::string(mPath, length);
}

std::string ISamplesManager::GetSamplePath(unsigned int sampleParamId)
{
    const AudioSample sample = GetAudioSample(sampleParamId);
    if (sample.GetPath().empty())
        return std::string();
    std::string path;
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
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnSampleChanged(sampleParamId, status, path);
}

std::string ISamplesManager::GetSamplesFolder(std::string& name)
{
    if (!name.empty())
        name = "/" + name;
    const std::string first = CSingleton<Velkaro::Resources>::GetInstance()->GetProgramDataFolder() + "/" +
                              "Velkaro" + "/" + "Samples" + name;
    std::string result = first;
    if (!SamplesFolderUsable(first))
    {
        const std::string second =
            Velkaro::Resources::GetBundleDataFolder() + "/" + "data" + "/" + "sample" + name;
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
