#pragma once

#include <cstddef>

namespace Velkaro::Platform
{

// Whether the font engine the toolkit draws with on this system can open the
// block as a font. The toolkit hands such a block to that engine unchecked
// and, when the engine refuses it, dereferences the face it did not get: a
// damaged font file would take the process down. Any thread.
bool IsReadableFontData(const void* data, std::size_t size);

} // namespace Velkaro::Platform
