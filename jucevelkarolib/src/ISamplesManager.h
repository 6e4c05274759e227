#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib
{

// The samples manager as the GUI's popups see it: the ids of its sample
// parameters, the file extensions it accepts, the assignment of a file to a
// sample, and listeners told about every sample's status. GUI message thread.
class ISamplesManager
{
public:
    // Status codes reported for a sample.
    enum Status : int
    {
        kFound = 0,
        kUnknownSample = 1,
        kNoSample = 9,
        kPathTooLong = 10,
    };

    class IListener
    {
    public:
        virtual ~IListener() = default;
        // 0 found, 9 nothing assigned, 2 to 8 the file cannot be used at path.
        virtual void OnSampleStatus(int sampleId, int status, const std::string& path) = 0;
    };

    virtual ~ISamplesManager() = default;

    // A set: adding twice keeps one entry.
    virtual void AddListener(IListener* listener) = 0;
    virtual void RemoveListener(IListener* listener) = 0;
    virtual const std::vector<std::uint32_t>& GetSampleIds() const = 0;
    // Each with its dot (".wav"), compared lower-case.
    virtual const std::vector<std::string>& GetSampleExtensions() const = 0;
    // Assigns the file to the sample; the listeners may hear of it before
    // this returns. 0 stored, 1 unknown id, 9 empty path, 10 path too long.
    virtual int SetSamplePath(const std::string& path, int sampleId, bool storePathText) = 0;
};

} // namespace Velkaro::JuceVelkaroLib
