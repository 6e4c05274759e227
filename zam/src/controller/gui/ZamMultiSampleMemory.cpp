/*
 * Loads samples for the editor and handles the machine's raw files itself, leaving other paths to
 * the base class. A raw file passes through a fixed chain: read the payload, cut its bytes to the
 * duration limit, decode to one channel, trim to the exact frame count and check the minimum
 * length. The sample is filled only after the last check, so a refused raw file leaves it as it
 * was and sets the error text instead.
 */
#include "zam/src/controller/gui/ZamMultiSampleMemory.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "sndfile/MachineSampleCodec.h"
#include "sndfile/RawSampleFile.h"

namespace Velkaro::Zam
{
namespace
{

constexpr const char* kZamMemoryLogCategory = "samples";

bool ZamMemoryIsRawFile(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    // Folded to lower case so that ".JOXWAV" is recognised too. The unsigned char parameter
    // matters because tolower is undefined for negative char values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ZamMultiSampleMemory::kRawExtension;
}

} // namespace

ZamMultiSampleMemory::~ZamMultiSampleMemory() = default;

std::unique_ptr<JuceVelkaroLib::DeclarativeUI::BuilderObject>
ZamMultiSampleMemory::Create(const rapidxml::xml_node<char>& node,
                             JuceVelkaroLib::DeclarativeUI::SShared& shared)
{
    const Settings settings = ReadSettings(node, shared);
    return std::make_unique<ZamMultiSampleMemory>(shared.mGenerator, settings.paramIds, settings.memoryIndex,
                                                  settings.maxDurationMs, shared.mRootView);
}

bool ZamMultiSampleMemory::LoadSample(const std::string& path, JuceVelkaroLib::MemorySampleData& sample,
                                      std::string& error)
{
    if (!ZamMemoryIsRawFile(path))
        return MultiSampleMemory::LoadSample(path, sample, error);
    using engine::MachineSampleCodec;
    // Exceptions from reading, allocating or decoding become an error text and a false result, so
    // none from these steps reaches the caller.
    try
    {
        std::vector<std::uint8_t> payload;
        std::string refusal;
        std::string warning;
        if (!engine::RawSampleFile::ReadPayload(path, payload, refusal, warning))
        {
            error = ReadFailure(path, refusal);
            return false;
        }
        // The engine plays a cut-off file with its missing part silent; the
        // editor shows the same and logs the same kind of line.
        if (!warning.empty())
            GetLogger().Log(kZamMemoryLogCategory, CLog::Warning, "sample memory: ", path, ": ", warning);
        // Only the bytes the duration limit lets through are decoded.
        std::size_t count = payload.size();
        // 0 stands for no limit, as it does in mMaxDurationMs.
        std::uint64_t frameLimit = 0;
        if (mMaxDurationMs != 0)
        {
            const double seconds = static_cast<double>(mMaxDurationMs) / 1000.0;
            // One payload byte is one machine sample. Rounding up and adding one makes the decoded
            // part reach the limit: at a rate of 20000, a limit of 500 ms keeps at most 10001
            // bytes.
            count = std::min<std::size_t>(
                count, static_cast<std::size_t>(std::ceil(seconds * MachineSampleCodec::kMachineRate)) + 1);
            // The exact limit, in output frames, applied after decoding to remove the excess those
            // extra bytes bring.
            frameLimit = static_cast<std::uint64_t>(seconds * MachineSampleCodec::kOutputRate);
        }
        // The decoder's output for count bytes, with a margin for the
        // resampler's rounding.
        const auto capacity =
            static_cast<std::int32_t>(std::ceil(static_cast<double>(count) * MachineSampleCodec::kOutputRate /
                                                MachineSampleCodec::kMachineRate) +
                                      8.0);
        // Sized from the cut byte count: 10000 bytes with an output rate twice the machine rate
        // give 20008 floats.
        simd::AlignedFloatVector left(static_cast<std::size_t>(capacity), 0.0f);
        // Decoding draws no dither: the seed only keeps the clock unread.
        MachineSampleCodec codec(1);
        const std::int32_t decoded =
            codec.Decode(payload.data(), static_cast<std::int32_t>(count), left.data(), capacity);
        // Also stops a result of 0 or less before it is converted to an unsigned frame count.
        if (decoded <= 0)
        {
            error = ReadFailure(path, "the payload decodes to no frames");
            return false;
        }
        auto frames = static_cast<std::uint64_t>(decoded);
        if (frameLimit != 0)
            frames = std::min(frames, frameLimit);
        const double lengthMs = static_cast<double>(frames) * 1000.0 / MachineSampleCodec::kOutputRate;
        // An empty text means the length is accepted. The length measured is the one left after
        // the duration cut.
        error = LengthRefusal(path, lengthMs, mMinDurationMs);
        if (!error.empty())
            return false;
        // Drops the margin and the frames beyond the limit, so the buffer holds exactly mFrames
        // values.
        left.resize(static_cast<std::size_t>(frames));
        sample.mChannels = 1;
        sample.mSampleRate = MachineSampleCodec::kOutputRate;
        sample.mFrames = frames;
        sample.mLeft = std::move(left);
        // One channel only: the right side is emptied in case the sample held something before.
        sample.mRight = simd::AlignedFloatVector();
        return true;
    }
    catch (const std::exception& exception)
    {
        error = DescribeLoadFailure(path, &exception);
    }
    catch (...)
    {
        error = DescribeLoadFailure(path, nullptr);
    }
    return false;
}

} // namespace Velkaro::Zam
