/*
 * The scratch folder and the current input's name are statics made on first use, so no set-up call
 * is needed, and a failed file write ends the run the same way as a broken oracle.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "tests/support/TempRoot.h"

namespace Velkaro::Fuzz
{
namespace
{

std::string& CurrentInputName()
{
    static std::string name;
    return name;
}

} // namespace

const std::string& ScratchFolder()
{
    static const std::unique_ptr<Velkaro::Testing::TempRoot> root = []
    {
        ::setenv("TAVORIN_TEST", "1", 1);
        return std::make_unique<Velkaro::Testing::TempRoot>("tavorin-fuzz");
    }();
    static const std::string path = root->GetPath().string();
    return path;
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    // The name may hold a subfolder, as in "resources/gui.xml", but that folder must already
    // exist, since opening a stream creates none.
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so the check below also catches errors that show up only then.
    out.close();
    if (!out)
        OracleFailed(__FILE__, __LINE__, "cannot write the scratch file " + path);
    return path;
}

void SetCurrentInput(const std::string& name)
{
    CurrentInputName() = name;
}

void OracleFailed(const char* file, int line, const std::string& what)
{
    // Without a name, " on " is dropped too: "f.cpp:7: oracle failed: ...".
    std::fprintf(stderr, "%s:%d: oracle failed%s%s: %s\n", file, line,
                 CurrentInputName().empty() ? "" : " on ", CurrentInputName().c_str(), what.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace Velkaro::Fuzz
