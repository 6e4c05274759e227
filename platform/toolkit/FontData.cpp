#include "platform/toolkit/FontData.h"

#include <freetype/freetype.h>

namespace Velkaro::Platform
{

bool IsReadableFontData(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return false;
    // A library of its own: the toolkit's is not reachable, and opening a
    // face is the only test the engine offers.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    const bool readable = FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data),
                                             static_cast<FT_Long>(size), 0, &face) == 0;
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return readable;
}

} // namespace Velkaro::Platform
