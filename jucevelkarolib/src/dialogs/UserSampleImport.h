#pragma once

#include <string>

namespace Velkaro::JuceVelkaroLib
{

// Where a re-imported sample may be written: only inside the user-samples
// folder (the user's samples root, GetUserSamplesRoot). The expected path of a missing sample
// comes from a preset, that is from outside: it may name a folder below the
// user-samples folder, relative to it or absolute inside it, and nothing
// else. Paths that climb out (".."), absolute paths elsewhere and symbolic
// links that lead out are refused with a message, before anything is created
// or written. GUI message thread only.
class UserSampleImport
{
public:
    static constexpr const char* kSamplesFolderName = "Samples";

    struct Result
    {
        bool ok = false;
        // The folder (ResolveFolder) or the written file (CopyInto).
        std::string path;
        // Why it was refused; empty when ok.
        std::string error;
    };

    // The user-samples folder without a trailing "/"; empty while the
    // program-data folder is not known.
    static std::string GetUserSamplesFolder();

    // The folder, inside samplesRoot, that the expected file path names;
    // created (private to the user) when missing, the root included.
    static Result ResolveFolder(const std::string& samplesRoot, const std::string& expectedPath);

    // Copies the chosen file into the folder under its own name, through a
    // temporary file and a rename; a file of that name is replaced.
    static Result CopyInto(const std::string& folder, const std::string& chosenFile);
};

} // namespace Velkaro::JuceVelkaroLib
