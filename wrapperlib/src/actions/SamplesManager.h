#pragma once

#include "wrapperlib/src/actions/FilePathIndexer.h"
#include "wrapperlib/src/actions/IParamAction.h"
#include "wrapperlib/src/actions/SampleExportHelper.h"

#include "jucevelkarolib/src/preset/FileToImport.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/preset/PresetData.h"

#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::WrapperLib
{

class IParamActionHost;

// Ties each sample slot's user sample to the parameter model: the sample
// parameter holds the user-sample record (a path relative to a known
// folder), the processor path parameter the absolute path the engine
// loads; the manager keeps the two in step in both directions, keeps its
// folder tables in their own data parameters and tells its listeners each
// sample's status. Built from the "samplesmanager" element of an actions
// file; one per processor slot. Message thread; no lock.
class SamplesManager : public JuceVelkaroLib::ISamplesManager,
                       public JuceVelkaroLib::IPresetManager::IListener,
                       public IParamAction
{
public:
    static constexpr const char* kSource = "wrapperlib/src/actions/SamplesManager";
    // The engine takes a sample path of at most 256 bytes with its
    // terminator; every path written for it obeys that one limit.
    static constexpr std::size_t kMaxProcessorPathLength = 255;

    // Every check runs before the manager registers anywhere: a refused
    // element leaves no listener behind.
    static SamplesManager* Create(const void* node, const std::string& name, ParamNameToId nameToId,
                                  IParamActionHost* controller, int instrumentId, bool keepsDefaultFolder);
    ~SamplesManager() override;

    // --- ISamplesManager ----------------------------------------------------
    bool AddPath(int indexerId, const std::string& path, int& outIndex, int parentEntry) override;
    bool SplitPath(const std::string& path, std::string& outRoot, std::string& outRelative,
                   int& outIndex) override;
    int ResolveAudioSample(const AudioSample& sample, std::string& outPath) override;
    bool SetPath(int indexerId, int index, const std::string& path, int parentEntry) override;
    int ApplyAudioSample(const AudioSample& sample, unsigned int sampleParamId, bool storeSample,
                         std::string& outPath) override;
    int SetSampleFromPath(const std::string& path, unsigned int sampleParamId,
                          bool setProcessorPath) override;
    int SetPathParameter(const std::string& path, unsigned int paramId) override;
    // The path ApplyAudioSample would give the engine for the sample record
    // `stored` on sampleParamId, without giving it (none when the sample is
    // missing or its path too long): the processor's path parameter and its
    // bytes. False when sampleParamId is no sample parameter.
    bool ResolveProcessorPath(unsigned int sampleParamId, const void* stored, std::size_t size,
                              std::uint32_t& processorParamId, std::string& path);
    std::string GetDefaultSamplesFolder() override { return mDefaultFolder; }
    // The resources' "Samples" folder, where the banks the product ships lie
    // in their family folders; the instrument's samples folder when the
    // resources hold none.
    std::string GetSamplesRoot() override;
    AudioSample GetAudioSample(unsigned int sampleParamId) override;
    const std::vector<unsigned int>& GetSampleParamIds() const override { return mSampleParamIds; }
    const std::vector<std::string>& GetSampleExtensions() const override { return mExtensions; }
    std::string GetLoadedPath(unsigned int sampleParamId) override;

    // --- IParamAction ---------------------------------------------------------
    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin) override;

    // --- IPresetManager::IListener ------------------------------------------
    void PresetManagerChanged() override {}
    void CurrentPresetChanged() override { OnPresetSlotsChanged(); }
    // Follows the preset manager's notifications from now on (null: none);
    // the manager must outlive this object or be unset first.
    void SetPresetManager(JuceVelkaroLib::IPresetManager* presetManager);

    // A preset was loaded into a part slot, or converted between single and
    // multi: the tables come back from their parameters (entry 0 of table 0
    // always names this machine's samples folder) and every sample is
    // applied again.
    void OnPresetSlotsChanged();
    // The instrument's user samples folder inside a content folder becomes
    // (or replaces) a root of table 0.
    void RegisterUserSamplesFolder(const std::string& contentFolder);
    // Tells the listeners every sample's status; writes nothing.
    void NotifySampleStatus();

    // What a saved state holds for one of the manager's parameters, so that
    // the state finds its samples again on another machine or after the
    // bundle moved: a sample record is made relative to the root its file
    // lies in (the factory samples root, the user samples folder or the
    // default samples folder); a processor path whose sample has a record
    // is left out (false), since the record alone rebuilds it on load. Any
    // other parameter keeps its value (true).
    bool MakePortableStateValue(std::uint32_t paramId, std::string& value);
    // What a saved preset holds for one of the manager's parameters: a
    // sample record as in a state; a processor path that names a shipped
    // sample as the resources name it ("Samples/Factory/<bank>/<file>"),
    // which a preset read resolves in the resources where they lie then.
    // The folder tables and any other value are kept as they are.
    void MakePortablePresetValue(std::uint32_t paramId, std::string& value);
    // The parameters a state may leave out for the reasons above (the folder
    // tables, the processor paths): a state that lacks them leaves them as
    // they are, never at their defaults.
    bool MayBeLeftOutOfState(std::uint32_t paramId) const;

    // --- samples travelling with presets -----------------------------------
    static ParamActionSpec BuildExportInfo(const SamplesManager& manager);
    // Adds the preset's sample files to files (every destination unique in
    // the bundle) and rewrites its sample values to the bundle's paths.
    static void ExportSamplesToArchive(JuceVelkaroLib::PresetData& preset,
                                       std::vector<JuceVelkaroLib::FileToExport>& files,
                                       const ParamActionSpec& spec, const std::string& prefix,
                                       bool inAppExport);
    // Points each bundle file the preset's samples use at its place under
    // the samples folder (never outside it), drops files already there, and
    // rewrites the preset's sample values to match.
    static void ImportSamplesFromArchive(JuceVelkaroLib::PresetData& preset,
                                         std::vector<JuceVelkaroLib::FileToImport>& files,
                                         const ParamActionSpec& spec, const std::string& prefix,
                                         bool inAppExport);

    const std::vector<std::uint32_t>& GetIndexerParamIds() const noexcept { return mIndexerParamIds; }
    const std::vector<std::uint32_t>& GetProcessorParamIds() const noexcept { return mProcessorParamIds; }
    const std::vector<std::string>& GetExportSubfolders() const noexcept { return mExportSubfolders; }
    const std::vector<std::string>& GetIgnoredExportExtensions() const noexcept
    {
        return mIgnoredExportExtensions;
    }
    const std::vector<std::string>& GetIgnoredExportFolders() const noexcept { return mIgnoredExportFolders; }
    bool GetFullInAppExport() const noexcept { return mFullInAppExport; }
    const FilePathIndexer::Set& GetTables() const noexcept { return mTables; }
    std::int32_t GetUserFolderEntry() const noexcept { return mUserFolderEntry; }
    std::int32_t GetOwnOrigin() const noexcept { return mOwnOrigin; }

private:
    SamplesManager() = default;
    int SampleIndexOf(unsigned int sampleParamId) const;
    int ProcessorIndexOf(unsigned int paramId) const;
    // Writes data with the manager's own origin; false when the plug-in
    // object refused it (too long for the parameter, no such parameter).
    bool WriteData(std::uint32_t paramId, const void* bytes, std::size_t count);
    bool WriteIndexerChain(std::int32_t indexerId);
    std::string ReadPathBytes(std::uint32_t paramId);
    // This machine's sample roots, in the order a name is looked for in them:
    // the factory samples root, the user samples folder, the default samples
    // folder (those that are known).
    std::vector<std::string> LocalRoots() const;
    // The user's banks lie in the per-user copy of the samples folder, named
    // in records as the same place below the installed one (where they lay
    // before). The per-user copy of an installed-folder path: empty when it
    // is not below the factory root or the per-user root is unknown.
    std::string UserCopyOfInstalled(const std::string& canonical) const;
    // A canonical path below the per-user copy as the same place below the
    // factory root; any other path as it is.
    std::string InstalledPlaceOf(const std::string& canonical) const;
    // Where a sample whose recorded place is gone lies on this machine: a
    // relative name under each local root; an absolute path by its part
    // below a "Samples" folder (factory) or below the instrument's samples
    // folder (user, default). Empty when none exists.
    std::string FindOnThisMachine(const AudioSample& sample) const;
    // The current bundle's copy of a shipped sample that a whole path names
    // in another bundle (below its "/Contents/Resources/Samples/"): an old
    // version or another installation. Empty when the path names no such
    // sample or the current bundle lacks it.
    std::string CurrentBundlePlaceOf(const std::string& path) const;
    int CheckSampleFile(const std::string& full) const;
    // The record's file at the place its table entry names.
    int ResolveRecordedPlace(const AudioSample& sample, std::string& outPath);

    IParamActionHost* mController{nullptr};
    std::int32_t mOwnOrigin{0};
    // While the tables are brought back to this machine after a preset load
    // (its roots registered again, its records rewritten), the writes are a
    // refresh: they neither mark the loaded preset modified nor enter the
    // undo history.
    bool mRefreshing{false};
    FilePathIndexer::Set mTables;
    std::vector<std::uint32_t> mIndexerParamIds;
    std::vector<unsigned int> mSampleParamIds;
    std::vector<std::uint32_t> mProcessorParamIds;
    std::vector<std::string> mExtensions;
    std::vector<std::string> mExportSubfolders;
    std::vector<std::string> mIgnoredExportExtensions;
    std::vector<std::string> mIgnoredExportFolders;
    bool mFullInAppExport{false};
    std::string mDefaultFolder;
    // The resources' factory samples root, a root of table 0 beside the
    // default and user folders; empty when the resources hold none.
    std::string mFactoryRoot;
    std::string mUserFolder;
    std::int32_t mUserFolderEntry{-1};
    std::int32_t mInstrumentId{0};
    bool mKeepsDefaultFolder{true};
    bool mBusy{false};
    bool mRegistered{false};
    JuceVelkaroLib::IPresetManager* mPresetManager{nullptr};
};

} // namespace Velkaro::WrapperLib
