// The sample side of preset bundles: which user-sample files travel with a
// preset, and where carried files land on the importing machine.

#include "wrapperlib/src/actions/SamplesManager.h"

#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "basictools/Log.h"
#include "basictools/Logger.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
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

// A bundle writes its carried files only once every preset in it has been
// given its places. Until then the places already given are remembered
// here, so that two presets carrying different files of one name are not
// both sent to one place, where the later file would replace the sample of
// the earlier preset. A remembered place is forgotten once its file is on
// disk; one left behind by a bundle that was not written is harmless: the
// same bytes are written there again, other bytes go to another name.
class PlannedImports
{
public:
    enum class Place
    {
        Free,    // nothing there, nothing planned
        OnDisk,  // the same bytes are already there
        Planned, // the same bytes are to be written there
        Taken    // other bytes are there or are to be written there
    };

    static PlannedImports& Get()
    {
        static PlannedImports planned;
        return planned;
    }

    Place Check(const std::string& path, const std::string& content, const std::string& digest)
    {
        const std::lock_guard<std::mutex> hold(mMutex);
        if (ExportPathExists(path))
        {
            mPlaces.erase(path);
            return ExportIsRegularFile(path) &&
                           SampleExportHelper::FilesAreIdentical(path, content, content.size())
                       ? Place::OnDisk
                       : Place::Taken;
        }
        const auto planned = mPlaces.find(path);
        if (planned == mPlaces.end())
            return Place::Free;
        return planned->second.first == content.size() && planned->second.second == digest ? Place::Planned
                                                                                           : Place::Taken;
    }

    void Claim(const std::string& path, const std::string& content, const std::string& digest)
    {
        const std::lock_guard<std::mutex> hold(mMutex);
        mPlaces[path] = {content.size(), digest};
    }

private:
    std::mutex mMutex;
    std::map<std::string, std::pair<std::size_t, std::string>> mPlaces;
};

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
    spec.mFactoryFolder = manager.mFactoryRoot;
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
            file.mRootFolder = spec.mSamplesFolder;
            // A shipped sample is named as it is: the importing machine has
            // it under its own factory root.
            if (!ExportIsRegularFile(file.mSourcePath) && !spec.mFactoryFolder.empty() &&
                ExportIsRegularFile(FilePathIndexer::JoinPaths(spec.mFactoryFolder, path)))
                continue;
        }
        // A sample that is not on this machine keeps its record, so that the
        // importing machine reports it missing; a bundle place with no file
        // behind it would silence it without a word.
        if (!ExportIsRegularFile(file.mSourcePath))
        {
            GetLogger().Log("internal", CLog::Error, "Sample file ", file.mSourcePath,
                            " is missing and does not travel with the preset.", SamplesManager::kSource,
                            __LINE__);
            continue;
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
            GetLogger().Log("internal", CLog::Error, "Couldn't find sample file ", rel,
                            " in imported archive.", SamplesManager::kSource, __LINE__);
            continue;
        }
        PlannedImports& planned = PlannedImports::Get();
        const std::string digest = SampleExportHelper::DigestOf(q->mFileContent);
        const auto place = [&](const std::string& path)
        { return planned.Check(path, q->mFileContent, digest); };
        const auto write = [&](const std::string& path, const std::string& record)
        {
            planned.Claim(path, q->mFileContent, digest);
            q->mFilePath = path;
            placed[rel] = record;
        };
        std::string recordPath = rel;
        std::string target = FilePathIndexer::JoinPaths(spec.mSamplesFolder, rel);
        std::string bundlePath = rel;
        PlannedImports::Place found = place(target);
        if (found == PlannedImports::Place::Free)
        {
            const std::string newRel = BundleFolderOf(preset, spec, k, fs::path(rel).filename().string());
            if (newRel == rel)
            {
                write(target, recordPath);
                continue;
            }
            recordPath = newRel;
            bundlePath = newRel;
            target = FilePathIndexer::JoinPaths(spec.mSamplesFolder, newRel);
            value->second = AudioSample(recordPath, 0, 0).Serialize();
            found = place(target);
            if (found == PlannedImports::Place::Free)
            {
                write(target, recordPath);
                continue;
            }
        }
        // Something is at the target already, or is to be written there.
        int t = 0;
        std::string candidate = target;
        while (found == PlannedImports::Place::Taken && ++t <= kMaxNumberSuffix)
        {
            candidate = SampleExportHelper::AppendNumberSuffix(target, t);
            found = place(candidate);
        }
        if (found == PlannedImports::Place::Taken)
        {
            // Every name is taken by some other file: the sample is left out
            // rather than written over one of them, and the preset names none.
            GetLogger().Log("internal", CLog::Error, "Couldn't place sample file ", rel,
                            " of imported archive: ", kMaxNumberSuffix, " other files of its name are in ",
                            fs::path(target).parent_path().string(), ".", SamplesManager::kSource, __LINE__);
            value->second = AudioSample(std::string(), 0, 0).Serialize();
            files.erase(q);
            continue;
        }
        if (t > 0)
        {
            recordPath = SampleExportHelper::AppendNumberSuffix(bundlePath, t);
            value->second = AudioSample(recordPath, 0, 0).Serialize();
        }
        if (found == PlannedImports::Place::OnDisk)
        {
            files.erase(q);
            placed[rel] = recordPath;
        }
        else
            write(candidate, recordPath);
    }
}

} // namespace Velkaro::WrapperLib
