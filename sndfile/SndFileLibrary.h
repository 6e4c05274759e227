#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sndfile.h>

#include "basictools/DynamicLibrary.h"

namespace Velkaro
{

// The sample-file library, loaded at run time and bound by name; this code
// never links it. The process-wide binding is made on first use (Get) and
// shared by every SndFile; a file keeps the binding it opened with until it
// is closed, so replacing the binding never pulls functions from under an
// open file. Creation is serialised; the bound functions are the library's
// own and as thread-safe as it is (one SNDFILE per thread).
class SndFileLibrary
{
public:
    using OpenFunction = SNDFILE* (*)(const char*, int, SF_INFO*);
    using CloseFunction = int (*)(SNDFILE*);
    using ReadFloatFramesFunction = sf_count_t (*)(SNDFILE*, float*, sf_count_t);
    using SeekFunction = sf_count_t (*)(SNDFILE*, sf_count_t, int);
    using CommandFunction = int (*)(SNDFILE*, int, void*, int);
    using ErrorTextFunction = const char* (*)(SNDFILE*);

    // Loads the first candidate that opens: an absolute path is used when the
    // file exists, a bare name is searched by the system loader. Throws
    // std::runtime_error "ERROR : unable to find libsndfile folder" when no
    // candidate can be found, and "ERROR : unable to load libsndfile at "
    // path ": " reason when one is found but cannot be loaded or bound.
    explicit SndFileLibrary(const std::vector<std::string>& candidates);
    ~SndFileLibrary();

    SndFileLibrary(const SndFileLibrary&) = delete;
    SndFileLibrary& operator=(const SndFileLibrary&) = delete;

    // The process-wide binding, created from GetSearchList on first use. A
    // failed creation throws and is tried again by the next call.
    static std::shared_ptr<const SndFileLibrary> Get();

    // The maker's data folder first, then the system library name.
    static std::vector<std::string> DefaultSearchList();

    // Replaces the candidates of the process-wide binding and drops the
    // binding, so the next Get loads from the new list; an empty list brings
    // back DefaultSearchList. For tests and for a library installed while
    // running; files already open keep theirs.
    static void SetSearchList(std::vector<std::string> candidates);
    static std::vector<std::string> GetSearchList();

    const std::string& GetPath() const noexcept { return mPath; }

    OpenFunction Open = nullptr;
    CloseFunction Close = nullptr;
    ReadFloatFramesFunction ReadFloatFrames = nullptr;
    SeekFunction Seek = nullptr;
    CommandFunction Command = nullptr;
    ErrorTextFunction ErrorText = nullptr;

private:
    DynamicLibrary mLibrary;
    std::string mPath; // the candidate that loaded
};

} // namespace Velkaro
