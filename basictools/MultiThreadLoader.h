#pragma once

#include <string>

namespace Velkaro
{

// Base of the loaders that read one resource file into process-wide tables.
// Several plug-in instances, on several threads, may ask for the same file at
// once: Load reads each path at most once per process (unless the read answers
// "not read") and hands every later caller the outcome of that first read.
// Because the outcome is remembered per path, an override keeps what it reads
// in process-wide storage, never in the loader object.
class MultiThreadLoader
{
public:
    // Status of a path, as ReadContent answers it and Load returns it.
    static constexpr int kNotRead = 0;
    static constexpr int kRead = 1;
    static constexpr int kFailed = 2;

    MultiThreadLoader() = default;
    MultiThreadLoader(const MultiThreadLoader&) = delete;
    MultiThreadLoader& operator=(const MultiThreadLoader&) = delete;
    virtual ~MultiThreadLoader();

    // Returns the status of path, reading it first when no earlier Load gave a
    // status other than kNotRead. Serialised with every other Load of the
    // process on one mutex, held during the read. context reaches ReadContent
    // unchanged. Never throws out of the read: an escaping exception is logged
    // ("description", error) and recorded as kFailed.
    int Load(const std::string& path, const std::string& context);

protected:
    // Reads the file named by mFile; answers kRead, kFailed or kNotRead (the
    // last lets a later Load try again).
    virtual int ReadContent(const std::string& context) = 0;

    // The path handed to the Load in progress, set before ReadContent runs.
    std::string mFile;
};

} // namespace Velkaro
