#pragma once

#include "wrapperlib/interfaces/AudioSampleRecord.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// The samples manager as the GUI library sees it: path tables, user-sample
// records and the files they name, the sample parameters and accepted
// extensions, and listeners told the status of every sample applied or
// checked. GUI message thread; no lock.
class ISamplesManager
{
public:
    // Status codes of the sample operations, handed to the listeners.
    enum Status : int
    {
        kFound = 0,
        kUnknownSample = 1,
        kNoTable = 2,
        kBadEntry = 3,
        kNoRootFolder = 4,
        kRootIsFile = 5,
        kNoFile = 6,
        kNotAcceptedFile = 7,
        kNoParentTable = 8,
        kNoSample = 9,
        kPathTooLong = 10,
    };

    // One user sample as a sample parameter stores it: a path relative to
    // entry mEntryIndex of table mIndexerId, or absolute when the entry is -1.
    using AudioSample = WrapperLib::AudioSampleRecord;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        // The sample of parameter sampleParamId was applied or checked with
        // status; path is the full path that was looked for.
        virtual void OnSampleChanged(unsigned int sampleParamId, int status, const std::string& path) = 0;
    };

    virtual ~ISamplesManager() = default;

    virtual bool AddPath(int indexerId, const std::string& path, int& outIndex, int parentEntry) = 0;
    virtual bool SplitPath(const std::string& path, std::string& outRoot, std::string& outRelative,
                           int& outIndex) = 0;
    virtual int ResolveAudioSample(const AudioSample& sample, std::string& outPath) = 0;
    virtual bool SetPath(int indexerId, int index, const std::string& path, int parentEntry) = 0;
    virtual int ApplyAudioSample(const AudioSample& sample, unsigned int sampleParamId, bool storeSample,
                                 std::string& outPath) = 0;
    virtual int SetSampleFromPath(const std::string& path, unsigned int sampleParamId,
                                  bool setProcessorPath) = 0;
    virtual int SetPathParameter(const std::string& path, unsigned int paramId) = 0;
    virtual std::string GetDefaultSamplesFolder() = 0;
    // The folder under which the sample banks lie in their family folders
    // "Factory" and "User"; "" when none is configured. The instrument's
    // samples folder unless a manager keeps its banks elsewhere.
    virtual std::string GetSamplesRoot() { return GetDefaultSamplesFolder(); }
    virtual AudioSample GetAudioSample(unsigned int sampleParamId) = 0;
    virtual const std::vector<unsigned int>& GetSampleParamIds() const = 0;
    // Each with its dot (".wav"), lower case.
    virtual const std::vector<std::string>& GetSampleExtensions() const = 0;

    // The full path of the file a sample parameter names (the stored path
    // when it cannot be rebuilt); empty when it names none or the id is no
    // sample parameter.
    std::string GetSamplePath(unsigned int sampleParamId);
    // The file the engine was last given for a sample parameter (its
    // processor path): where a sample was found, even once that file is
    // gone and the record would be looked for elsewhere. "" when none.
    virtual std::string GetLoadedPath(unsigned int /*sampleParamId*/) { return {}; }

    // A set ordered by address: adding twice keeps one entry.
    void AddListener(IListener* listener);
    void RemoveListener(IListener* listener);
    bool HasListener(IListener* listener) const { return mListeners.count(listener) != 0; }
    std::size_t GetListenerCount() const noexcept { return mListeners.size(); }

    // The samples folder of an instrument ("" for the maker's common one):
    // the program-data folder's Velkaro/Samples/<name> when it exists, is
    // accessible and holds something, else the bundle's data/sample/<name>
    // when that exists; "" when the chosen one does not exist. A non-empty
    // name gets a leading "/".
    static std::string GetSamplesFolder(std::string& name);

protected:
    // Tells every listener, in set order, over a copy of the set: a listener
    // may leave the set from inside its call.
    void NotifyListeners(unsigned int sampleParamId, int status, const std::string& path);

private:
    std::set<IListener*> mListeners;
};

// The instruments whose actions files may declare a samples manager.
extern const std::set<std::int32_t> UsesSamples;

} // namespace Velkaro::JuceVelkaroLib
