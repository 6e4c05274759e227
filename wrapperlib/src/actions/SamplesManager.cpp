/*
 * Keeps three kinds of parameters in step: sample records (a name, a folder table and an entry in
 * it), the processor parameters that hold the full path to play, and the folder tables themselves.
 * ParamChanged is the centre: a changed record is resolved to a path by ApplyAudioSample, and a
 * changed path is turned back into a record by SetSampleFromPath. OnPresetSlotsChanged rebuilds
 * the tables from the stored data and applies every record again. Writes go out with mBusy raised,
 * so that the manager does not answer its own changes. The MakePortable functions rewrite values
 * for saving, so that they do not depend on this machine's folders.
 */
#include "wrapperlib/src/actions/SamplesManager.h"

#include "wrapperlib/src/actions/ActionUtils.h"
#include "wrapperlib/src/actions/SampleExportHelper.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/ControllerIds.h"
#include "wrapperlib/src/params/IParamActionHost.h"
#include "wrapperlib/src/params/InstrumentParamDescProxy.h"
#include "wrapperlib/src/params/ParamDescriptor.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/params/UndoSystem.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/Paths.h"
#include "basictools/Resources.h"
#include "basictools/UserDataRoot.h"
#include "jucevelkarolib/src/dialogs/UserSampleImport.h"
#include "jucevelkarolib/src/preset/InstrumentTable.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace Velkaro::WrapperLib
{

namespace
{

namespace fs = std::filesystem;

// The error code form of status is used, so a path that cannot be examined counts as absent
// instead of throwing.
bool SamplePathExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(fs::status(path, error)) && !error;
}

// status follows symbolic links, so a link to a sample counts as a regular file; a folder does
// not.
bool SamplePathIsRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::status(path, error)) && !error;
}

// The extension of the file name: from its last "." on, lower case.
std::string SampleExtensionOf(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    const std::size_t dot = name.rfind('.');
    // "Kick.WAV" gives ".wav", while a name without a dot, or one whose only dot comes first as in
    // ".wav", has no extension.
    if (dot == std::string::npos || dot == 0)
        return {};
    return SampleExportHelper::LowerCase(name.substr(dot));
}

// Keeps the edit history shut while the manager follows a change that was
// not an edit, and leaves it as it found it.
class UnrecordedFollowUps
{
public:
    // Active only if the history was open at this moment. An inner instance therefore finds it
    // shut, does nothing, and leaves reopening to the outer one.
    UnrecordedFollowUps(UndoSystem& undo, bool active) : mUndo(undo), mActive(active && undo.IsEnabled())
    {
        if (mActive)
            mUndo.SetEnabled(false);
    }
    ~UnrecordedFollowUps()
    {
        if (mActive)
            mUndo.SetEnabled(true);
    }
    UnrecordedFollowUps(const UnrecordedFollowUps&) = delete;
    UnrecordedFollowUps& operator=(const UnrecordedFollowUps&) = delete;

private:
    UndoSystem& mUndo;
    const bool mActive;
};

} // namespace

// Reads the element, checks everything that can be wrong with it, and only then builds the tables
// and adds the listeners. The manager stays in a unique_ptr until the end, so a throw on the way
// frees it; mRegistered is still false then and the destructor touches no parameter. The caller
// owns the returned pointer.
SamplesManager* SamplesManager::Create(const void* nodePointer, const std::string& name,
                                       ParamNameToId nameToId, IParamActionHost* controller, int instrumentId,
                                       bool keepsDefaultFolder)
{
    const auto* node = static_cast<const rapidxml::xml_node<char>*>(nodePointer);
    if (node == nullptr)
        ThrowCException("No samplesmanager node.", {kSource});
    (void)name;
    std::unique_ptr<SamplesManager> manager(new SamplesManager());
    std::string instrumentName = JuceVelkaroLib::GetInstrumentName(static_cast<std::uint32_t>(instrumentId));
    manager->mDefaultFolder = GetSamplesFolder(instrumentName);

    ParamActionSpec spec;
    SampleExportHelper::ReadSamplesManagerElement(spec, *node);
    // Ids are pushed in the order of the names, so the sample and processor lists keep matching
    // positions. An empty nameToId makes each name unknown, which throws at the first one.
    const auto toIds = [&nameToId](const std::vector<std::string>& names, auto& ids)
    {
        for (const auto& param : names)
        {
            const std::uint32_t id = nameToId ? nameToId(param) : kUnknownParamId;
            if (id == kUnknownParamId)
                ThrowCException("[SAMPLES MANAGER] unknown parameter " + param, {"operator()"});
            ids.push_back(id);
        }
    };
    toIds(spec.mIndexerParamNames, manager->mIndexerParamIds);
    toIds(spec.mSampleParamNames, manager->mSampleParamIds);
    toIds(spec.mProcessorParamNames, manager->mProcessorParamIds);
    if (JuceVelkaroLib::UsesSamples.count(instrumentId) == 0)
        ThrowCException(
            "[SamplesManager] You need to add the current instrumentId to `JuceVelkaroLib::UsesSamples`",
            {"SamplesManager"});
    if (controller == nullptr)
        ThrowCException("[SamplesManager] Controller not initialized", {"SamplesManager"});
    if (manager->mIndexerParamIds.empty())
        ThrowCException("[SAMPLE MGR] Indexer count insufficient", {"SamplesManager"});
    // Every parameter must exist before any listener is added.
    for (const auto* list :
         {&manager->mSampleParamIds, &manager->mProcessorParamIds, &manager->mIndexerParamIds})
        for (const std::uint32_t id : *list)
            controller->GetParamInterface(id);

    manager->mController = controller;
    manager->mInstrumentId = instrumentId;
    manager->mKeepsDefaultFolder = keepsDefaultFolder;
    manager->mExtensions = spec.mExtensions;
    manager->mExportSubfolders = spec.mExportSubfolders;
    manager->mIgnoredExportExtensions = spec.mIgnoredExportExtensions;
    manager->mIgnoredExportFolders = spec.mIgnoredExportFolders;
    manager->mFullInAppExport = spec.mFullInAppExport;
    // WriteData marks the manager's own writes with this origin, except during a refresh.
    manager->mOwnOrigin = controller->TakeChangeOrigin();

    // One table for each indexer parameter, with the parameter's position as its id;
    // WriteIndexerChain relies on that to find the parameter of a table. The capacity comes from
    // the table already stored in the parameter, if it holds at least 1, and otherwise from the
    // default. The stored paths are not taken over here.
    for (std::size_t i = 0; i < manager->mIndexerParamIds.size(); ++i)
    {
        std::int32_t size = 0;
        const void* data = nullptr;
        controller->GetParamData(manager->mIndexerParamIds[i], size, data);
        std::int32_t capacity = FilePathIndexer::kDefaultCapacity;
        if (size > 0 && data != nullptr)
        {
            const FilePathIndexer stored(data, static_cast<std::size_t>(size));
            if (stored.GetCapacity() >= 1)
                capacity = stored.GetCapacity();
        }
        const auto id = static_cast<std::int32_t>(i);
        if (FilePathIndexer::FindTable(manager->mTables, id) == nullptr)
            manager->mTables.push_back(std::make_unique<FilePathIndexer>(id, -1, capacity));
    }
    // The default folder goes in before the factory root, because OnPresetSlotsChanged later
    // writes it to entry 0 of table 0 when that table holds paths.
    std::int32_t index = -1;
    FilePathIndexer::AddPath(manager->mTables, 0, manager->mDefaultFolder, index, -1);
    // The factory samples are stored relative to their root, as user samples
    // are relative to theirs.
    std::string factory;
    std::error_code error;
    if (CSingleton<Resources>::GetInstance()->FindFile("Samples", factory) &&
        fs::is_directory(factory, error))
    {
        manager->mFactoryRoot = FilePathIndexer::CanonicalPath(factory);
        if (manager->mFactoryRoot != manager->mDefaultFolder)
            FilePathIndexer::AddPath(manager->mTables, 0, manager->mFactoryRoot, index, -1);
    }

    // The indexer parameters get no listener: a change to a folder table is not followed by
    // itself, but picked up by OnPresetSlotsChanged.
    for (const std::uint32_t id : manager->mSampleParamIds)
        controller->GetParamInterface(id).AddListener(manager.get());
    for (const std::uint32_t id : manager->mProcessorParamIds)
        controller->GetParamInterface(id).AddListener(manager.get());
    manager->mRegistered = true;
    return manager.release();
}

// Null detaches the manager. Setting the same preset manager again takes the listener off and adds
// it once more, so it does not end up registered twice. The destructor still calls the one set
// last, so it has to outlive this object or be replaced by null first.
void SamplesManager::SetPresetManager(JuceVelkaroLib::IPresetManager* presetManager)
{
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
    mPresetManager = presetManager;
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
}

SamplesManager::~SamplesManager()
{
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
    // A manager given up halfway through Create leaves here, as its listeners were not registered.
    if (!mRegistered)
        return;
    for (const std::uint32_t id : mSampleParamIds)
        ActionUtils::RemoveListenerQuietly(mController, id, this);
    for (const std::uint32_t id : mProcessorParamIds)
        ActionUtils::RemoveListenerQuietly(mController, id, this);
}

// The position found here is the link between a record and its path: the same position in
// mProcessorParamIds is the parameter to play from. An id that is no sample parameter gives -1.
int SamplesManager::SampleIndexOf(unsigned int sampleParamId) const
{
    const auto found = std::find(mSampleParamIds.begin(), mSampleParamIds.end(), sampleParamId);
    return found == mSampleParamIds.end() ? -1 : static_cast<int>(found - mSampleParamIds.begin());
}

int SamplesManager::ProcessorIndexOf(unsigned int paramId) const
{
    const auto found = std::find(mProcessorParamIds.begin(), mProcessorParamIds.end(), paramId);
    return found == mProcessorParamIds.end() ? -1 : static_cast<int>(found - mProcessorParamIds.begin());
}

// Null bytes with a count of 0 empty the parameter. The flag goes back to its former value rather
// than to false, so a write made while the manager was already busy does not open it to changes
// too early.
bool SamplesManager::WriteData(std::uint32_t paramId, const void* bytes, std::size_t count)
{
    ParamValue value(bytes, count);
    const bool wasBusy = mBusy;
    mBusy = true;
    const std::int32_t origin = mRefreshing ? ActionOrigin::kRefresh : mOwnOrigin;
    const bool written = mController->SetParamValue(static_cast<std::uint32_t>(origin), paramId, value);
    mBusy = wasBusy;
    return written;
}

// Writes a table and then its parents up to the one whose parent is -1, because an entry may be
// relative to an entry of the parent table. A failure halfway returns false but leaves the tables
// written before it in place.
bool SamplesManager::WriteIndexerChain(std::int32_t indexerId)
{
    if (indexerId == -1)
        return false;
    // At most one link per table: a stored parent cycle cannot loop here.
    for (std::size_t links = 0; links <= mTables.size() && indexerId != -1; ++links)
    {
        const FilePathIndexer* table = FilePathIndexer::FindTable(mTables, indexerId);
        if (table == nullptr || indexerId < 0 ||
            static_cast<std::size_t>(indexerId) >= mIndexerParamIds.size())
            return false;
        const std::string stored = table->SerialiseIndexer();
        if (!WriteData(mIndexerParamIds[static_cast<std::size_t>(indexerId)], stored.data(), stored.size()))
            return false;
        indexerId = table->GetParentIndexerId();
    }
    // Any other id at this point means that the parents form a cycle, which counts as a failure.
    return indexerId == -1;
}

// Paths are stored both with and without a closing zero byte. Reading stops at the first zero or
// at the stored size, so "a.wav" in 5 bytes and the same name in 6 bytes with its terminator give
// the same text.
std::string SamplesManager::ReadPathBytes(std::uint32_t paramId)
{
    std::int32_t size = 0;
    const void* data = nullptr;
    mController->GetParamData(paramId, size, data);
    if (size <= 0 || data == nullptr)
        return {};
    const char* bytes = static_cast<const char*>(data);
    return std::string(bytes, ::strnlen(bytes, static_cast<std::size_t>(size)));
}

// Reads what the processor parameter holds now and does not resolve the record. Empty text stands
// for an unknown sample parameter as well as for a silent one.
std::string SamplesManager::GetLoadedPath(unsigned int sampleParamId)
{
    const int k = SampleIndexOf(sampleParamId);
    if (k < 0 || static_cast<std::size_t>(k) >= mProcessorParamIds.size())
        return {};
    return ReadPathBytes(mProcessorParamIds[static_cast<std::size_t>(k)]);
}

// Changes the table in memory; its parameter gets the new entry when WriteIndexerChain next writes
// that table.
bool SamplesManager::AddPath(int indexerId, const std::string& path, int& outIndex, int parentEntry)
{
    return FilePathIndexer::AddPath(mTables, indexerId, path, outIndex, parentEntry);
}

bool SamplesManager::SetPath(int indexerId, int index, const std::string& path, int parentEntry)
{
    return FilePathIndexer::SetPath(mTables, indexerId, index, path, parentEntry);
}

// Looks in table 0 alone. If that table is missing, the outputs keep what the caller had in them.
bool SamplesManager::SplitPath(const std::string& path, std::string& outRoot, std::string& outRelative,
                               int& outIndex)
{
    const FilePathIndexer* table = FilePathIndexer::FindTable(mTables, 0);
    if (table == nullptr)
    {
        GetLogger().Log("internal", CLog::Error, "Unable to find indexer ", 0, kSource, __LINE__);
        return false;
    }
    return FilePathIndexer::SplitIndexedPath(mTables, *table, FilePathIndexer::CanonicalPath(path), outRoot,
                                             outRelative, outIndex);
}

// Tries the place the record names and, only if that place is gone, searches this machine's roots.
// An empty record or a file of the wrong kind is answered at once: another file of the same name
// must not stand in for it.
int SamplesManager::ResolveAudioSample(const AudioSample& sample, std::string& outPath)
{
    const int status = ResolveRecordedPlace(sample, outPath);
    switch (status)
    {
    case kNoTable:
    case kBadEntry:
    case kNoRootFolder:
    case kRootIsFile:
    case kNoFile:
    case kNoParentTable:
        break;
    default:
        return status;
    }
    // The recorded place is gone (another machine, a moved bundle, a state
    // saved with absolute paths): the same sample under this machine's roots.
    const std::string found = FindOnThisMachine(sample);
    // outPath still holds the recorded place here, so the log and the listeners name the file the
    // user has to find.
    if (found.empty())
        return status;
    // The search looks for a regular file without regard to its extension, so the result can still
    // turn out as kNotAcceptedFile.
    outPath = found;
    return CheckSampleFile(found);
}

// The order is the order of preference: if two roots hold the same relative name, the first one
// listed wins. Empty folders and repeated ones are dropped.
std::vector<std::string> SamplesManager::LocalRoots() const
{
    std::vector<std::string> roots;
    // Last, the folder imported bundles place their samples in.
    const std::string imported = JuceVelkaroLib::UserSampleImport::GetUserSamplesFolder();
    for (const std::string* root : {&mFactoryRoot, &mUserFolder, &mDefaultFolder, &imported})
        if (!root->empty() && std::find(roots.begin(), roots.end(), *root) == roots.end())
            roots.push_back(*root);
    return roots;
}

// With the factory root /R/Samples and a user copy in /U/Samples, /R/Samples/Drum/k.wav becomes
// /U/Samples/Drum/k.wav. The result is built from the text of the path alone; whether such a file
// exists is for the caller to test. A path outside the factory root gives empty text.
std::string SamplesManager::UserCopyOfInstalled(const std::string& canonical) const
{
    const std::string copy = GetUserCopyOfResource("Samples");
    if (mFactoryRoot.empty() || copy.empty() ||
        !PathIsWithin(fs::path(mFactoryRoot), fs::path(canonical), true))
        return {};
    return (fs::path(copy) / fs::path(canonical).lexically_relative(mFactoryRoot)).string();
}

std::string SamplesManager::InstalledPlaceOf(const std::string& canonical) const
{
    const std::string copy = GetUserCopyOfResource("Samples");
    if (mFactoryRoot.empty() || copy.empty())
        return canonical;
    const std::string root = FilePathIndexer::CanonicalPath(copy);
    if (!PathIsWithin(fs::path(root), fs::path(canonical), true))
        return canonical;
    return (fs::path(mFactoryRoot) / fs::path(canonical).lexically_relative(root)).string();
}

// Collects the possible places first and returns the first one that is a regular file, so the
// order in which they are added decides. A relative name is tried under each local root, an
// absolute one by the parts that follow a "Samples" folder.
std::string SamplesManager::FindOnThisMachine(const AudioSample& sample) const
{
    const std::string name = sample.GetPath();
    if (name.empty())
        return {};
    std::vector<std::string> candidates;
    if (name.front() != '/')
    {
        for (const std::string& root : LocalRoots())
            candidates.push_back(FilePathIndexer::JoinPaths(root, name));
    }
    else
    {
        // The part below the last "Samples" folder first: a factory sample
        // keeps its family and bank folders there, a user sample the
        // instrument's folder.
        static const std::string samples = "/Samples/";
        const std::string instrument =
            JuceVelkaroLib::GetInstrumentName(static_cast<std::uint32_t>(mInstrumentId)) + "/";
        // Goes from the last "/Samples/" to the first: "/x/Samples/A/Samples/k.wav" tries "k.wav"
        // and then "A/Samples/k.wav". A match at 0 has to end the loop, since at - 1 would wrap
        // round and find the last one again.
        for (std::size_t at = name.rfind(samples); at != std::string::npos;
             at = at == 0 ? std::string::npos : name.rfind(samples, at - 1))
        {
            const std::string tail = name.substr(at + samples.size());
            if (!mFactoryRoot.empty())
                candidates.push_back(FilePathIndexer::JoinPaths(mFactoryRoot, tail));
            // The user folder already ends in the instrument's name, so that part is cut off: for
            // an instrument "Keys", the tail "Keys/hit.wav" is looked for as "hit.wav" in that
            // folder.
            if (tail.compare(0, instrument.size(), instrument) == 0)
                for (const std::string* root : {&mUserFolder, &mDefaultFolder})
                    if (!root->empty())
                        candidates.push_back(
                            FilePathIndexer::JoinPaths(*root, tail.substr(instrument.size())));
        }
    }
    for (const std::string& candidate : candidates)
    {
        // A stored name never reaches outside the root it is looked for in.
        const fs::path path(candidate);
        if (std::find(path.begin(), path.end(), fs::path("..")) != path.end())
            continue;
        if (SamplePathIsRegularFile(candidate))
            return candidate;
    }
    return {};
}

// Empty text means that the path can be used as it stands: it does not point into a bundle's
// shipped samples, it is already within the current factory root, or the current bundle has no
// such file. Otherwise "/Old/Contents/Resources/Samples/Drum/k.wav" gives Drum/k.wav under the
// factory root.
std::string SamplesManager::CurrentBundlePlaceOf(const std::string& path) const
{
    static const std::string shipped = "/Contents/Resources/Samples/";
    const std::size_t at = path.rfind(shipped);
    if (mFactoryRoot.empty() || path.empty() || path.front() != '/' || at == std::string::npos)
        return {};
    if (PathIsWithin(fs::path(mFactoryRoot), fs::path(FilePathIndexer::CanonicalPath(path)), true))
        return {};
    // Normalising first lets a harmless detour through: "a/../b.wav" becomes "b.wav". What still
    // holds ".." afterwards would climb out of the factory root and is refused.
    const fs::path tail = fs::path(path.substr(at + shipped.size())).lexically_normal();
    if (tail.empty() || std::find(tail.begin(), tail.end(), fs::path("..")) != tail.end())
        return {};
    const std::string candidate = FilePathIndexer::JoinPaths(mFactoryRoot, tail.generic_string());
    return SamplePathIsRegularFile(candidate) ? candidate : std::string();
}

// The three tests run from the least to the most specific, so a missing file is told apart from a
// folder or an extension that is not configured. Both the file's extension and the list are in
// lower case, so "K.WAV" passes for ".wav".
int SamplesManager::CheckSampleFile(const std::string& full) const
{
    if (!SamplePathExists(full))
        return kNoFile;
    if (!SamplePathIsRegularFile(full))
        return kNotAcceptedFile;
    const std::string extension = SampleExtensionOf(full);
    return std::find(mExtensions.begin(), mExtensions.end(), extension) != mExtensions.end()
               ? kFound
               : kNotAcceptedFile;
}

// outPath is filled at each stage, even when the answer is a failure, so the caller can name the
// place that was tried.
int SamplesManager::ResolveRecordedPlace(const AudioSample& sample, std::string& outPath)
{
    const std::string name = sample.GetPath();
    outPath = name;
    if (name.empty())
        return kNoSample;
    // A whole path outside every root is taken as it is, whatever its
    // extension, as long as it names a file: a folder there is no sample.
    if (sample.mEntryIndex == -1 && SamplePathExists(name))
    {
        // A shipped sample is played from the current bundle, even while an
        // older one is still installed.
        if (const std::string current = CurrentBundlePlaceOf(name); !current.empty())
        {
            outPath = current;
            return kFound;
        }
        return SamplePathIsRegularFile(name) ? kFound : kNotAcceptedFile;
    }
    const FilePathIndexer* table = FilePathIndexer::FindTable(mTables, sample.mIndexerId);
    if (table == nullptr)
        return kNoTable;
    std::string root;
    // A result other than 0 is already one of the status codes and is passed on; outPath is then
    // still the bare name from the record.
    const int rebuilt = FilePathIndexer::ReconstructPath(mTables, *table, sample.mEntryIndex, root);
    if (rebuilt != 0)
        return rebuilt;
    outPath = FilePathIndexer::JoinPaths(root, name);
    // The root is tested before the file, so a folder that has vanished as a whole is reported
    // differently from a single missing sample.
    if (!SamplePathExists(root))
        return kNoRootFolder;
    if (SamplePathIsRegularFile(root))
        return kRootIsFile;
    std::string full = outPath;
    // Below the installed samples folder, the per-user copy is read first.
    if (const std::string copy = UserCopyOfInstalled(FilePathIndexer::CanonicalPath(full));
        !copy.empty() && SamplePathExists(copy))
    {
        full = copy;
        outPath = copy;
    }
    // Last comes the registered user folder, with the same relative name. outPath names that place
    // from here on, even if the file is missing there as well.
    if (!SamplePathExists(full) && mUserFolderEntry != -1)
    {
        std::string userFolder;
        if (FilePathIndexer::ReconstructPath(mTables, *table, mUserFolderEntry, userFolder) == 0)
        {
            full = FilePathIndexer::JoinPaths(userFolder, name);
            outPath = full;
        }
    }
    return CheckSampleFile(full);
}

// Goes from a record to the path the engine plays. The record itself is written only with
// storeSample: callers that have just read it from the parameter pass false.
int SamplesManager::ApplyAudioSample(const AudioSample& sample, unsigned int sampleParamId, bool storeSample,
                                     std::string& outPath)
{
    outPath.clear();
    const int k = SampleIndexOf(sampleParamId);
    if (k < 0)
        return kUnknownSample;
    const int status = ResolveAudioSample(sample, outPath);
    const std::uint32_t processor = mProcessorParamIds[static_cast<std::size_t>(k)];
    if (status != kFound)
    {
        if (status != kNoSample)
            GetLogger().Log("samples", CLog::Error, "[SAMPLES MANAGER] sample ", k + 1,
                            " not found: ", outPath.empty() ? sample.GetPath() : outPath, " (status ", status,
                            "); it stays silent until it is located");
        // Emptying the parameter keeps the sample loaded before from sounding on. The record is
        // left alone, so the missing file can still be located later.
        WriteData(processor, nullptr, 0);
        return status;
    }
    // The tables are written ahead of the path and the record, so that the entry the record refers
    // to is already in its parameter when these arrive.
    if (!WriteIndexerChain(sample.mIndexerId))
        return kNoTable;
    if (outPath.size() > kMaxProcessorPathLength)
    {
        WriteData(processor, nullptr, 0);
        return kPathTooLong;
    }
    // The bytes alone, as the contents file's default and a stored state hold
    // them: a terminator here would make a restored state differ from the
    // one saved (the engine reads either form).
    if (!WriteData(processor, outPath.data(), outPath.size()))
        return kPathTooLong;
    if (storeSample)
    {
        const std::string stored = sample.Serialize();
        if (!WriteData(sampleParamId, stored.data(), stored.size()))
            return kPathTooLong;
    }
    return kFound;
}

// Works out what ApplyAudioSample would put into the processor parameter, without writing
// anything. A sample that cannot be played gives an empty path and still true; false is kept for
// an id that is no sample parameter.
bool SamplesManager::ResolveProcessorPath(unsigned int sampleParamId, const void* stored, std::size_t size,
                                          std::uint32_t& processorParamId, std::string& path)
{
    const int k = SampleIndexOf(sampleParamId);
    if (k < 0)
        return false;
    processorParamId = mProcessorParamIds[static_cast<std::size_t>(k)];
    if (ResolveAudioSample(AudioSample(stored, size), path) != kFound ||
        path.size() > kMaxProcessorPathLength)
        path.clear();
    return true;
}

// Goes from a path to a record, and with setProcessorPath also writes the path for the engine. The
// record keeps the name relative to a folder in one of the tables, if one of them contains the
// file.
int SamplesManager::SetSampleFromPath(const std::string& path, unsigned int sampleParamId,
                                      bool setProcessorPath)
{
    const std::string canonical = InstalledPlaceOf(FilePathIndexer::CanonicalPath(path));
    std::vector<const FilePathIndexer*> ordered;
    for (const auto& table : mTables)
        ordered.push_back(table.get());
    // The deepest table comes first, so that the record refers to the table furthest down the
    // parent chain. Tables of equal depth keep their order, which makes the choice repeatable.
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [this](const FilePathIndexer* a, const FilePathIndexer* b)
        { return FilePathIndexer::IndexerDepth(mTables, *a) > FilePathIndexer::IndexerDepth(mTables, *b); });
    // Used if no table contains the file: entry -1 marks a whole path. The table id is 0 and not
    // -1, because WriteIndexerChain refuses -1 and the record would then not be stored.
    AudioSample record(path, 0, -1);
    for (const FilePathIndexer* table : ordered)
    {
        std::string root;
        std::string relative;
        std::int32_t entry = -1;
        if (FilePathIndexer::SplitIndexedPath(mTables, *table, canonical, root, relative, entry))
        {
            record = AudioSample(relative, table->GetIndexerId(), entry);
            break;
        }
    }
    const int k = SampleIndexOf(sampleParamId);
    bool stored = false;
    if (k >= 0 && WriteIndexerChain(record.mIndexerId))
    {
        const std::string bytes = record.Serialize();
        stored = WriteData(sampleParamId, bytes.data(), bytes.size());
    }
    // Without a processor path to set, an id that is no sample parameter is not an error; only a
    // record that could not be stored is.
    if (!setProcessorPath)
        return k < 0 || stored ? kFound : kPathTooLong;
    if (k < 0)
        return kUnknownSample;
    const std::uint32_t processor = mProcessorParamIds[static_cast<std::size_t>(k)];
    if (path.empty())
    {
        WriteData(processor, nullptr, 0);
        return kNoSample;
    }
    if (path.size() > kMaxProcessorPathLength)
    {
        WriteData(processor, nullptr, 0);
        return kPathTooLong;
    }
    // The terminator is counted in the size here; ReadPathBytes stops in front of it.
    const std::string terminated = path + '\0';
    if (!WriteData(processor, terminated.data(), terminated.size()) || !stored)
        return kPathTooLong;
    return kFound;
}

// For a path parameter with no sample record: neither the tables nor the records are touched. A
// path that is too long empties the parameter instead of being cut, since a shortened path would
// name another file.
int SamplesManager::SetPathParameter(const std::string& path, unsigned int paramId)
{
    if (path.size() > kMaxProcessorPathLength)
    {
        WriteData(paramId, nullptr, 0);
        return kPathTooLong;
    }
    const std::string terminated = path + '\0';
    return WriteData(paramId, terminated.data(), terminated.size()) ? kFound : kPathTooLong;
}

// Any id other than a sample parameter gives an empty record, so the bytes of an unrelated
// parameter are not read as one.
JuceVelkaroLib::ISamplesManager::AudioSample SamplesManager::GetAudioSample(unsigned int sampleParamId)
{
    if (SampleIndexOf(sampleParamId) < 0)
        return AudioSample();
    std::int32_t size = 0;
    const void* data = nullptr;
    mController->GetParamData(sampleParamId, size, data);
    return AudioSample(data, size > 0 ? static_cast<std::size_t>(size) : 0);
}

// Follows a change in either direction: a new record sets the path, a new path sets the record.
// Both guards below are undone on every way out, including an exception.
void SamplesManager::ParamChanged(std::uint32_t paramId, const ParamValue&, std::int32_t origin)
{
    if (mBusy)
        return;
    // What follows a change nobody edited (an announcement of the slot's
    // values to a new editor, the engine's read-back, a restored state) is
    // no edit either: it stays out of the edit history.
    const bool unedited = origin < static_cast<std::int32_t>(kFirstListenerId);
    const UnrecordedFollowUps unrecorded(mController->GetUndoSystem(), unedited);
    // Nor does it change the sound a musician made: the preset stays as
    // modified as it was.
    struct Following
    {
        IParamActionHost& mController;
        bool mOn;
        Following(IParamActionHost& controller, bool on) : mController(controller), mOn(on)
        {
            if (mOn)
                mController.BeginUneditedFollowUp();
        }
        ~Following()
        {
            if (mOn)
                mController.EndUneditedFollowUp();
        }
        Following(const Following&) = delete;
        Following& operator=(const Following&) = delete;
    } following(*mController, unedited);
    mBusy = true;
    try
    {
        if (SampleIndexOf(paramId) >= 0)
        {
            // Lowered before the work starts: WriteData raises the flag around its own writes, and
            // a listener told about the result may change another sample, which would be ignored
            // if the flag were still up.
            mBusy = false;
            std::string path;
            const int status = ApplyAudioSample(GetAudioSample(paramId), paramId, false, path);
            NotifyListeners(paramId, status, path);
        }
        else if (const int k = ProcessorIndexOf(paramId); k >= 0)
        {
            mBusy = false;
            const unsigned int sample = mSampleParamIds[static_cast<std::size_t>(k)];
            std::string path = ReadPathBytes(paramId);
            // A relative path is taken to lie in the default folder: "kick.wav" becomes
            // mDefaultFolder + "/kick.wav". An empty path counts as relative but stays empty.
            const bool relative = path.empty() || path.front() != '/';
            if (relative && !path.empty())
                path = mDefaultFolder + "/" + path;
            std::string resolved;
            const AudioSample record = GetAudioSample(sample);
            const int recorded = ResolveAudioSample(record, resolved);
            // The silence this manager gave a zone whose sample is missing,
            // coming back unedited (announced to a new editor, read back from
            // the engine): the record still names the sample to locate.
            if (unedited && path.empty() && recorded != kFound && recorded != kNoSample)
            {
                mBusy = false;
                return;
            }
            // If the record already leads to this file, it is kept. Without this test the path
            // that follows from a record would in turn rewrite the record. Both sides are compared
            // in canonical form, since the parameter may spell the path differently.
            if (recorded != kFound ||
                FilePathIndexer::CanonicalPath(resolved) != FilePathIndexer::CanonicalPath(path))
            {
                // An absolute path already stands in the processor parameter, so only a relative
                // or empty one is written back to it.
                SetSampleFromPath(path, sample, relative);
                // A path that names no file (an old state's, from a moved
                // bundle or another machine) is looked for under this
                // machine's roots, or reported missing: never left silent.
                // One into another bundle's shipped samples plays the
                // current bundle's.
                if (!path.empty() && (!SamplePathIsRegularFile(path) || !CurrentBundlePlaceOf(path).empty()))
                {
                    std::string found;
                    // Reads back the record that SetSampleFromPath has just stored and resolves
                    // it, which brings in the search under the local roots. The path found
                    // replaces the unusable one in the processor parameter.
                    const int status = ApplyAudioSample(GetAudioSample(sample), sample, false, found);
                    NotifyListeners(sample, status, found);
                }
            }
            else if (relative && path.size() <= kMaxProcessorPathLength)
            {
                // The record is right and only the spelling in the processor parameter is
                // relative, so the full path is put in its place. The flag is raised by hand
                // because this write needs its own origin and does not go through WriteData.
                const std::string terminated = path + '\0';
                ParamValue value(terminated.data(), terminated.size());
                mBusy = true;
                mController->SetParamValue(ActionOrigin::kProcessor, paramId, value);
            }
        }
    }
    catch (...)
    {
        // If the flag stayed up after an exception, the manager would ignore every later change at
        // its first test.
        mBusy = false;
        throw;
    }
    mBusy = false;
}

// Takes over the folder tables that came with the slot, puts this machine's folders back into them
// and then applies all records. The records are resolved last because they refer to entries of the
// finished tables.
void SamplesManager::OnPresetSlotsChanged()
{
    struct Refreshing
    {
        bool& mFlag;
        bool mWas;
        // While this is set, WriteData marks its writes as a refresh instead of as the manager's
        // own change. The former value comes back at the end, also after an exception.
        explicit Refreshing(bool& flag) : mFlag(flag), mWas(flag) { mFlag = true; }
        ~Refreshing() { mFlag = mWas; }
    } refreshing(mRefreshing);
    // mUserFolderEntry is a position in the old table 0 and means nothing in the new one, so the
    // folder's name is saved before the tables are replaced.
    std::string saved;
    if (const FilePathIndexer* first = FilePathIndexer::FindTable(mTables, 0))
        if (mUserFolderEntry >= 0 && mUserFolderEntry < first->GetPathCount())
            saved = first->GetEntries()[static_cast<std::size_t>(mUserFolderEntry)].GetName();
    for (std::size_t i = 0; i < mIndexerParamIds.size(); ++i)
    {
        std::int32_t size = 0;
        const void* data = nullptr;
        mController->GetParamData(mIndexerParamIds[i], size, data);
        const FilePathIndexer stored(data, size > 0 ? static_cast<std::size_t>(size) : 0);
        const auto id = static_cast<std::int32_t>(i);
        // A stored table keeps its position's id: a preset cannot make two
        // tables answer to one id.
        const bool usable = stored.GetIndexerId() == id;
        // A table that carries another id is dropped with its paths; only its capacity lives on in
        // the empty table that takes its place.
        auto table = usable ? std::make_unique<FilePathIndexer>(stored)
                            : std::make_unique<FilePathIndexer>(id, -1, stored.GetCapacity());
        const bool hadPaths = usable && stored.GetPathCount() != 0;
        if (i < mTables.size())
            mTables[i] = std::move(table);
        else
            mTables.push_back(std::move(table));
        if (i == 0 && mKeepsDefaultFolder)
        {
            std::int32_t index = -1;
            // In a stored table, entry 0 may name the default folder of the machine it was saved
            // on. Overwriting it points the records that use entry 0 to this machine's folder; an
            // empty table gets it as a new entry.
            if (hadPaths)
                FilePathIndexer::SetPath(mTables, 0, 0, mDefaultFolder, -1);
            else
                FilePathIndexer::AddPath(mTables, 0, mDefaultFolder, index, -1);
        }
    }
    // The entry may get a different number than before, so mUserFolderEntry is set anew by this
    // call.
    if (!saved.empty())
        FilePathIndexer::AddPath(mTables, 0, saved, mUserFolderEntry, -1);
    if (!mFactoryRoot.empty() && mFactoryRoot != mDefaultFolder)
    {
        std::int32_t index = -1;
        FilePathIndexer::AddPath(mTables, 0, mFactoryRoot, index, -1);
    }
    // The records stay as they were loaded, since storeSample is false; only the tables and
    // processor paths are written. Listeners hear about each sample, including those without a
    // file.
    for (const unsigned int sample : mSampleParamIds)
    {
        std::string path;
        const int status = ApplyAudioSample(GetAudioSample(sample), sample, false, path);
        NotifyListeners(sample, status, path);
    }
}

// The first call adds an entry; later calls rewrite that same entry, so records that refer to it
// follow the folder to its new place.
void SamplesManager::RegisterUserSamplesFolder(const std::string& contentFolder)
{
    const std::string folder = contentFolder + "/Samples/" +
                               JuceVelkaroLib::GetInstrumentName(static_cast<std::uint32_t>(mInstrumentId));
    mUserFolder = folder;
    if (mUserFolderEntry == -1)
        FilePathIndexer::AddPath(mTables, 0, folder, mUserFolderEntry, -1);
    else
        FilePathIndexer::SetPath(mTables, 0, mUserFolderEntry, folder, -1);
}

// Processor paths can be worked out again from the records, and the tables are rebuilt on each
// machine. A sample record has no such source, so it is not among them.
bool SamplesManager::MayBeLeftOutOfState(std::uint32_t paramId) const
{
    return ProcessorIndexOf(paramId) >= 0 ||
           std::find(mIndexerParamIds.begin(), mIndexerParamIds.end(), paramId) != mIndexerParamIds.end();
}

// The return value says whether the parameter belongs in the saved state; value may be rewritten
// when it does. Parameters that are not the manager's pass through unchanged with true.
bool SamplesManager::MakePortableStateValue(std::uint32_t paramId, std::string& value)
{
    if (const int k = ProcessorIndexOf(paramId); k >= 0)
    {
        std::int32_t size = 0;
        const void* data = nullptr;
        mController->GetParamData(mSampleParamIds[static_cast<std::size_t>(k)], size, data);
        // The path is saved only if no record names a sample. With a record it would repeat, in
        // this machine's terms, what ApplyAudioSample derives from it on loading.
        return size <= 0 || data == nullptr ||
               AudioSample(data, static_cast<std::size_t>(size)).GetPath().empty();
    }
    // The folder tables name this machine's roots: a state leaves them out,
    // since its records name their samples relative to those roots, which
    // every machine rebuilds for itself. Older states that hold them still
    // load.
    if (std::find(mIndexerParamIds.begin(), mIndexerParamIds.end(), paramId) != mIndexerParamIds.end())
        return false;
    if (SampleIndexOf(paramId) < 0 || value.empty())
        return true;
    const AudioSample record(value.data(), value.size());
    // A record that names no sample, where a fresh instance names none
    // either, is left out as a default is: the zone a preset load emptied
    // saves as the zone that never held a sample.
    if (record.GetPath().empty())
    {
        // If the default does name a sample, the empty record has to be saved; left out, it would
        // come back as that default sample.
        const ParamValue& standard = mController->GetDescriptorProxy().GetDescriptor(paramId).mDefaultValue;
        return standard.IsData() && standard.GetSize() > 0 && standard.GetData() != nullptr &&
               !AudioSample(standard.GetData(), standard.GetSize()).GetPath().empty();
    }
    std::string file;
    // A sample that cannot be found now keeps its record as it is, so the state still names it on
    // a machine that has it.
    if (ResolveAudioSample(record, file) != kFound)
        return true;
    const FilePathIndexer* table = FilePathIndexer::FindTable(mTables, 0);
    if (table == nullptr)
        return true;
    // The root is named by its place in the table as a new instance lays
    // it out (the default folder, the factory root, the user folder, the
    // imported samples' folder), not by its entry in this instance's table,
    // which the presets loaded before filled: the same sound then saves the
    // same record. A reader whose table holds another folder there finds
    // the sample under its own roots.
    std::vector<std::string> layout;
    const std::string imported = JuceVelkaroLib::UserSampleImport::GetUserSamplesFolder();
    // This order gives the numbers, while LocalRoots below gives the preference. With all four
    // folders set and different, a factory sample is matched first and yet saved with entry 1; if
    // the factory root is empty, the user folder moves up to 1.
    for (const std::string* root :
         std::initializer_list<const std::string*>{&mDefaultFolder, &mFactoryRoot, &mUserFolder, &imported})
        if (!root->empty() && std::find(layout.begin(), layout.end(), *root) == layout.end())
            layout.push_back(*root);
    const std::string canonical = InstalledPlaceOf(FilePathIndexer::CanonicalPath(file));
    for (const std::string& root : LocalRoots())
    {
        const std::string base = FilePathIndexer::CanonicalPath(root);
        if (!PathIsWithin(fs::path(base), fs::path(canonical), true))
            continue;
        // A root that is not in this instance's table 0 is passed over, and a later root that also
        // contains the file may still be used.
        if (FilePathIndexer::FindEntry(*table, FilePathIndexer::NormalisePath(root)) < 0)
            continue;
        const auto entry = static_cast<int>(std::find(layout.begin(), layout.end(), root) - layout.begin());
        // With the base "/S" and the file "/S/Drum/k.wav", the cut leaves "/Drum/k.wav". The
        // leading slash has to go, as a name that starts with one is taken for an absolute path.
        std::string relative = canonical.substr(base.size());
        while (!relative.empty() && relative.front() == '/')
            relative.erase(0, 1);
        value = AudioSample(relative, 0, entry).Serialize();
        return true;
    }
    // The file lies outside all of these roots, so the record is saved as it was.
    return true;
}

// Unlike a state, a preset keeps every parameter, so the answer of MakePortableStateValue is not
// used here and the tables stay as they are. Sample records are rewritten as for a state, and
// processor paths to shipped samples are made relative.
void SamplesManager::MakePortablePresetValue(std::uint32_t paramId, std::string& value)
{
    if (std::find(mIndexerParamIds.begin(), mIndexerParamIds.end(), paramId) != mIndexerParamIds.end())
        return;
    if (ProcessorIndexOf(paramId) < 0)
    {
        MakePortableStateValue(paramId, value);
        return;
    }
    // Taking the text up to the first zero byte drops the terminator some writers store, which
    // would otherwise become part of the file name.
    const std::string path(value.c_str());
    if (mFactoryRoot.empty() || path.empty() || path.front() != '/')
        return;
    const std::string canonical = InstalledPlaceOf(FilePathIndexer::CanonicalPath(path));
    if (!PathIsWithin(fs::path(mFactoryRoot), fs::path(canonical), true))
        return;
    // With the factory root /R/Samples, /R/Samples/Drum/k.wav is saved as "Samples/Drum/k.wav",
    // without the place of installation. Paths outside the factory root have returned above and
    // stay absolute.
    value = "Samples/" + fs::path(canonical).lexically_relative(mFactoryRoot).generic_string();
}

// Falls back to the default folder if the resources hold no "Samples" folder, or something of that
// name that is not a folder.
std::string SamplesManager::GetSamplesRoot()
{
    std::string found;
    std::error_code error;
    if (CSingleton<Resources>::GetInstance()->FindFile("Samples", found) && fs::is_directory(found, error))
        return found;
    return GetDefaultSamplesFolder();
}

// Resolves each record and reports the outcome without writing a parameter, so listeners can be
// brought up to date without changing the sound or the edit history.
void SamplesManager::NotifySampleStatus()
{
    for (const unsigned int sample : mSampleParamIds)
    {
        std::string path;
        const int status = ResolveAudioSample(GetAudioSample(sample), path);
        NotifyListeners(sample, status, path);
    }
}

} // namespace Velkaro::WrapperLib
