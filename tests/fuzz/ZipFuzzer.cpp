// ZIP container of preset bundles: any bytes through ZipFile::Read.
// Oracles: an archive that is refused leaves the container exactly as it
// was; one that is read writes back, and the written archive reads again to
// the same entries (names in order, contents, directory fields). Allocation
// cap and time bound: -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=300.

#include <cstdint>
#include <sstream>
#include <string>

#include "basictools/Exception.h"
#include "tests/fuzz/FuzzSupport.h"
#include "ziptool/src/ZipFile.h"

namespace
{

using Velkaro::ZipDirEntry;
using Velkaro::ZipFile;

bool SameEntries(const ZipFile& a, const ZipFile& b)
{
    if (a.mData != b.mData || a.mDirEntries.size() != b.mDirEntries.size())
        return false;
    for (std::size_t i = 0; i < a.mDirEntries.size(); ++i)
    {
        const ZipDirEntry& x = a.mDirEntries[i];
        const ZipDirEntry& y = b.mDirEntries[i];
        if (x.mName != y.mName || x.mCrc32 != y.mCrc32 || x.mUncompressedSize != y.mUncompressedSize ||
            x.mMethod != y.mMethod || x.mTime != y.mTime || x.mDate != y.mDate || x.mComment != y.mComment)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // A container that already holds an entry, so that a refusal that
    // touched it would show.
    ZipFile container;
    std::istringstream existing("kept");
    FUZZ_EXPECT(container.AddFile("existing.txt", existing), "the fixture entry");
    const ZipFile before = container; // a second AddFile could stamp another time

    std::istringstream input(bytes);
    try
    {
        container.Read(input);
    }
    catch (const Velkaro::CException&)
    {
        FUZZ_EXPECT(SameEntries(container, before), "a refused archive changed the container");
        return 0;
    }

    ZipFile read;
    std::istringstream again(bytes);
    read.Read(again); // the same bytes were just accepted
    if (read.mDirEntries.empty())
        return 0;

    std::ostringstream written;
    try
    {
        read.Write(written);
    }
    catch (const Velkaro::CException& error)
    {
        FUZZ_EXPECT(false, std::string("an archive that was read cannot be written back: ") + error.what());
    }
    ZipFile reread;
    std::istringstream back(written.str());
    try
    {
        reread.Read(back);
    }
    catch (const Velkaro::CException& error)
    {
        FUZZ_EXPECT(false, std::string("the archive written back is refused: ") + error.what());
    }
    FUZZ_EXPECT(SameEntries(read, reread), "the archive written back reads to other entries");
    return 0;
}
