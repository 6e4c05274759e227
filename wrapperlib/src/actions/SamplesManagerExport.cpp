// The sample side of preset bundles: which user-sample files travel with a
// preset, and where carried files land on the importing machine.

#include "wrapperlib/src/actions/SamplesManager.h"

#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace Velkaro::WrapperLib
{

namespace
{

namespace fs = std::filesystem;
using JuceVelkaroLib::FileToExport;
using JuceVelkaroLib::FileToImport;
using JuceVelkaroLib::PresetData;
using AudioSample = JuceVelkaroLib::ISamplesManager::AudioSample;

bool ExportPathExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::status(path, error)) && !error;
}

bool ExportIsRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::status(path, error)) && !error;
}

std::string ExportExtensionOf(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string()
                                                : SampleExportHelper::LowerCase(name.substr(dot));
}

bool ExportAccepted(const ParamActionSpec& spec, const std::string& path)
{
    const std::string extension = ExportExtensionOf(path);
    return std::find(spec.mExtensions.begin(), spec.mExtensions.end(), extension) != spec.mExtensions.end();
}

// A path inside the bundle or the samples folder: relative, and never
// climbing above where it starts.
bool StaysInside(const std::string& normal)
{
    return !normal.empty() && normal.front() != '/' && normal != ".." && normal.rfind("../", 0) != 0;
}

std::string BundleFolderOf(const PresetData& preset, const ParamActionSpec& spec, std::size_t k,
                           const std::string& fileName)
{
    const std::string subfolder =
        k < spec.mExportSubfolders.size() ? spec.mExportSubfolders[k] : std::string();
    std::string path = FilePathIndexer::JoinPaths(preset.mId.mIsFactory ? "Factory" : "User", subfolder);
    path = FilePathIndexer::JoinPaths(path, preset.mId.mPackName);
    return FilePathIndexer::JoinPaths(path, fileName);
}

// A folder with this many numbered copies of one name is not searched on.
constexpr int kMaxNumberSuffix = 10000;

} // namespace

ParamActionSpec SamplesManager::BuildExportInfo(const SamplesManager& manager)
{
    ParamActionSpec spec;
    const auto& proxy = manager.mController->GetDescriptorProxy();
    for (const std::uint32_t id : manager.mIndexerParamIds)
        spec.mIndexerParamNames.push_back(proxy.GetDescriptor(id).mName);
    for (const std::uint32_t id : manager.mSampleParamIds)
        spec.mSampleParamNames.push_back(proxy.GetDescriptor(id).mName);
    for (const std::uint32_t id : manager.mProcessorParamIds)
        spec.mProcessorParamNames.push_back(proxy.GetDescriptor(id).mName);
    spec.mIgnoredExportExtensions = manager.mIgnoredExportExtensions;
    spec.mIgnoredExportFolders = manager.mIgnoredExportFolders;
    spec.mExportSubfolders = manager.mExportSubfolders;
    spec.mSamplesFolder = manager.mDefaultFolder;
    spec.mFullInAppExport = manager.mFullInAppExport;
    spec.mExtensions = manager.mExtensions;
    return spec;
}

void SamplesManager::ExportSamplesToArchive(PresetData& preset, std::vector<FileToExport>& files,
                                            const ParamActionSpec& spec, const std::string& prefix,
                                            bool inAppExport)
{
    const bool ignoresApply = !(inAppExport && spec.mFullInAppExport);
    for (std::size_t k = 0; k < spec.mSampleParamNames.size(); ++k)
    {
        const std::string key = prefix + spec.mSampleParamNames[k];
        const auto value = preset.mStringValues.find(key);
        if (value == preset.mStringValues.end())
            continue;
        const std::string path = AudioSample(value->second).GetPath();
        if (path.empty() || !ExportAccepted(spec, path))
            continue;
        const std::string extension = fs::path(path).extension().string();
        if (ignoresApply &&
            std::find(spec.mIgnoredExportExtensions.begin(), spec.mIgnoredExportExtensions.end(),
                      extension) != spec.mIgnoredExportExtensions.end())
            continue;
        FileToExport file;
        if (path.front() == '/')
            file.mSourcePath = path;
        else
        {
            if (ignoresApply)
            {
                bool ignored = false;
                for (const auto& folder : spec.mIgnoredExportFolders)
                    ignored = ignored || path.find(folder) != std::string::npos;
                if (ignored)
                    continue;
            }
            file.mSourcePath = FilePathIndexer::JoinPaths(spec.mSamplesFolder, path);
            file.mFolder = spec.mSamplesFolder;
        }
        std::string destination = BundleFolderOf(preset, spec, k, fs::path(path).filename().string());
        // Two different files of one name must not meet at one place in the
        // bundle; the same file shared by two samples travels once.
        bool already = false;
        for (int n = 1;; ++n)
        {
            const auto taken =
                std::find_if(files.begin(), files.end(),
                             [&](const FileToExport& f) { return f.mBundlePath == destination; });
            if (taken == files.end())
                break;
            if (taken->mSourcePath == file.mSourcePath)
            {
                already = true;
                break;
            }
            destination = SampleExportHelper::AppendNumberSuffix(
                BundleFolderOf(preset, spec, k, fs::path(path).filename().string()), n);
        }
        value->second = AudioSample(destination, 0, 0).Serialize();
        if (already)
            continue;
        file.mBundlePath = destination;
        files.push_back(file);
    }
}

void SamplesManager::ImportSamplesFromArchive(PresetData& preset, std::vector<FileToImport>& files,
                                              const ParamActionSpec& spec, const std::string& prefix, bool)
{
    // Where each bundle path of this preset ended up, so that two samples
    // sharing one file share one record.
    std::map<std::string, std::string> placed;
    for (std::size_t k = 0; k < spec.mSampleParamNames.size(); ++k)
    {
        const std::string key = prefix + spec.mSampleParamNames[k];
        const auto value = preset.mStringValues.find(key);
        if (value == preset.mStringValues.end())
            continue;
        const std::string rel = FilePathIndexer::NormalisePath(AudioSample(value->second).GetPath());
        if (rel.empty())
            continue;
        if (const auto done = placed.find(rel); done != placed.end())
        {
            value->second = AudioSample(done->second, 0, 0).Serialize();
            continue;
        }
        if (!StaysInside(rel) || !ExportAccepted(spec, rel) || spec.mSamplesFolder.empty())
        {
            GetLogger().Log("internal", CLog::Error, "Refused sample file ", rel, " of imported archive.",
                            SamplesManager::kSource, __LINE__);
            continue;
        }
        const auto q = std::find_if(files.begin(), files.end(),
                                    [&](const FileToImport& f)
                                    { return FilePathIndexer::NormalisePath(f.mFilePath) == rel; });
        if (q == files.end())
        {
            // An earlier preset of the bundle may have placed this very file.
            if (ExportPathExists(FilePathIndexer::JoinPaths(spec.mSamplesFolder, rel)))
                continue;
            GetLogger().Log("internal", CLog::Error, "Couldn't find sample file ", rel,
                            " in imported archive.", SamplesManager::kSource, __LINE__);
            continue;
        }
        std::string recordPath = rel;
        std::string target = FilePathIndexer::JoinPaths(spec.mSamplesFolder, rel);
        std::string bundlePath = rel;
        if (!ExportPathExists(target))
        {
            const std::string newRel = BundleFolderOf(preset, spec, k, fs::path(rel).filename().string());
            if (newRel == rel)
            {
                q->mFilePath = target;
                placed[rel] = recordPath;
                continue;
            }
            recordPath = newRel;
            bundlePath = newRel;
            target = FilePathIndexer::JoinPaths(spec.mSamplesFolder, newRel);
            value->second = AudioSample(recordPath, 0, 0).Serialize();
            if (!ExportPathExists(target))
            {
                q->mFilePath = target;
                placed[rel] = recordPath;
                continue;
            }
        }
        // Something is at the target already.
        if (ExportIsRegularFile(target) &&
            SampleExportHelper::FilesAreIdentical(target, q->mFileContent, q->mFileContent.size()))
        {
            files.erase(q);
            placed[rel] = recordPath;
            continue;
        }
        for (int t = 1; t <= kMaxNumberSuffix; ++t)
        {
            const std::string candidate = SampleExportHelper::AppendNumberSuffix(target, t);
            const bool free = !ExportPathExists(candidate);
            const bool same =
                !free && ExportIsRegularFile(candidate) &&
                SampleExportHelper::FilesAreIdentical(candidate, q->mFileContent, q->mFileContent.size());
            if (!free && !same)
                continue;
            recordPath = SampleExportHelper::AppendNumberSuffix(bundlePath, t);
            value->second = AudioSample(recordPath, 0, 0).Serialize();
            placed[rel] = recordPath;
            if (free)
                q->mFilePath = candidate;
            else
                files.erase(q);
            break;
        }
    }
}

} // namespace Velkaro::WrapperLib
