#include "engine/voices/ZamRawSampleManager.h"

#include <exception>
#include <memory>

namespace Velkaro::engine
{

ZamRawSampleManager::ZamRawSampleManager() = default;

ZamRawSampleManager::~ZamRawSampleManager()
{
    StopWorker();
}

void ZamRawSampleManager::Load(std::uint32_t slot, const std::vector<char>& path)
{
    // One slot, one loading flag: the zone only ever asks for slot 0.
    if (slot != 0)
        return;
    mPublished = false;
    std::string text;
    try
    {
        text.assign(path.begin(), path.end());
        LoadRawFile(text);
    }
    catch (const std::exception& error)
    {
        ReportFailure(text, error.what());
    }
    catch (...)
    {
        ReportFailure(text, "unknown error");
    }
    mPayload.clear();
    mPayload.shrink_to_fit();
    EndLoad();
}

void ZamRawSampleManager::LoadRawFile(const std::string& path)
{
    // Another loader of the process may already hold this file's record.
    std::shared_ptr<ZamRawSampleData> record = SharedSampleRecords<ZamRawSampleData>::Instance().Find(
        path, 0, [this, &path] { return BuildRecord(path); });
    if (record && record->mNumFrames > 0)
        Publish(record);
}

std::shared_ptr<ZamRawSampleData> ZamRawSampleManager::BuildRecord(const std::string& path)
{
    std::string error;
    std::string warning;
    if (!RawSampleFile::ReadPayload(path, mPayload, error, warning))
    {
        ReportFailure(path, error);
        return nullptr;
    }
    // A cut-off file still plays; the line keeps it from passing for a clean
    // load.
    if (!warning.empty())
        GetLogger().Log(kLogCategory, CLog::Warning, "sample loader: ", path, ": ", warning);
    const auto length = static_cast<std::uint32_t>(mPayload.size());
    auto record = std::make_shared<ZamRawSampleData>(length, mPayload.data(), dsp::SampleDescription{},
                                                     MachineSampleCodec::kMachineRate);
    if (record->mNumFrames == 0)
    {
        ReportFailure(path, "the payload decodes to no frames");
        return nullptr;
    }
    return record;
}

} // namespace Velkaro::engine
