#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velkaro::engine
{

// The emulated machine's own raw sample files (".joxwav"): a 20-byte header
// whose bytes 4-7 hold the payload length N (32-bit little-endian), then N
// companded 8-bit samples at the machine's converter rate
// (MachineSampleCodec). Read by the zone's raw sample loader and by the
// editor's sample memory, so both accept and refuse the same files.
//
// A file is refused when it is missing or not a regular file, empty, shorter
// than its header (its length field is not whole), or when N is 0 or above
// kMaxPayloadBytes. A file that holds fewer than N payload bytes was cut
// short: what it holds is read and the rest of the N bytes stays 0 (the
// codec's silence), and the reader says so in a warning.
//
// Any thread; no state.
class RawSampleFile
{
public:
    static constexpr std::size_t kHeaderBytes = 20;
    static constexpr std::size_t kLengthOffset = 4;
    // About five minutes at the machine's rate, far beyond any sample of the
    // machine; a larger length is taken for a damaged header rather than
    // allocated (it decodes to about 1.7 times as many floats).
    static constexpr std::uint32_t kMaxPayloadBytes = 8u * 1024u * 1024u;

    // Reads the payload of the file at path into payload; false with error
    // set (a sentence without the path) when the file is refused. True with
    // warning set (a sentence without the path) when the file was cut short
    // and its missing part padded with silence; warning is emptied
    // otherwise. Allocation failures leave as exceptions.
    static bool ReadPayload(const std::string& path, std::vector<std::uint8_t>& payload, std::string& error,
                            std::string& warning);
};

} // namespace Velkaro::engine
