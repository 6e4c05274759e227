#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Velkaro::WrapperLib
{

// The byte form in which path tables and user-sample records are stored
// inside data parameters (and so in presets, plug-in state and bundles). It
// is a stable contract with every stored preset:
//   header  text "serialization::archive", library version 10 (width 2),
//           one raw flags byte (0x00; 0x40 on reading means big-endian
//           magnitudes);
//   integer 0x00 for 0, else a signed size byte s (1..8, negative for a
//           negative value) and |value|'s s low bytes, least significant first;
//   text    its length (width 8), then its bytes;
//   object  the first value of a class in an archive is preceded by its
//           tracking flag (width 1, 0) and class version (width 4, 0).
// Readers work on in-memory bytes and report every failure as
// PortableBinaryArchive::Error with the texts the stored-form log lines use.
namespace PortableBinaryArchive
{

inline constexpr const char* kSignature = "serialization::archive";
inline constexpr std::uint16_t kLibraryVersion = 10;
inline constexpr std::uint8_t kBigEndianFlag = 0x40;

class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Writer
{
public:
    // Starts with the header.
    Writer();
    void WriteInteger(std::int64_t value);
    void WriteText(const std::string& text);
    void WriteRaw(const void* bytes, std::size_t count);
    // The tracking flag and class version of a class's first value.
    void WritePreamble();
    const std::string& GetBytes() const noexcept { return mBytes; }

private:
    std::string mBytes;
};

class Reader
{
public:
    // Reads and checks the header: "invalid signature", "unsupported
    // version", "input stream error" for bytes that end early.
    Reader(const void* bytes, std::size_t count);
    // A field of width bytes (1, 2, 4 or 8): "integer cannot be represented"
    // when the stored size exceeds the width.
    std::int64_t ReadInteger(std::size_t width);
    std::string ReadText();
    void ReadRaw(void* out, std::size_t count);
    void ReadPreamble();
    std::size_t GetRemaining() const noexcept { return mCount - mAt; }

private:
    const std::uint8_t* mBytes;
    std::size_t mCount;
    std::size_t mAt{0};
    bool mBigEndian{false};
};

} // namespace PortableBinaryArchive
} // namespace Velkaro::WrapperLib
