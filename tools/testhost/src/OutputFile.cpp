/*
 * Checks an output path and writes a block of bytes to it by way of a temporary file that replaces
 * the target only after writing has succeeded.
 */
#include "tools/testhost/src/OutputFile.h"

#include "tools/testhost/src/HostError.h"

namespace Velkaro::TestHost
{
juce::File ResolveOutputFile(const std::string& path)
{
    const juce::File target = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path));
    if (!target.getParentDirectory().isDirectory())
        throw CHostError("cannot write " + path + ": its folder does not exist");
    if (target.isDirectory())
        throw CHostError("cannot write " + path + ": it is a folder");
    return target;
}

void WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
    const juce::File target = ResolveOutputFile(path);
    juce::TemporaryFile temporary(target);
    {
        // The inner scope closes the stream, so the file is complete and no longer open when it is
        // moved.
        juce::FileOutputStream stream(temporary.getFile());
        if (!stream.openedOk())
            throw CHostError("cannot write " + path + ": " +
                             stream.getStatus().getErrorMessage().toStdString());
        if (!stream.write(data, size))
            throw CHostError("cannot write " + path);
        stream.flush();
        // Written bytes may sit in the stream's buffer, so a full disk can show up only after the
        // flush.
        if (stream.getStatus().failed())
            throw CHostError("cannot write " + path + ": " +
                             stream.getStatus().getErrorMessage().toStdString());
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        throw CHostError("cannot replace " + path);
}
} // namespace Velkaro::TestHost
