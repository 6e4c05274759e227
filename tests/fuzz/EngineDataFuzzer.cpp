// The engine's data parameters through the processor's data entry
// (`SetParameterData`), as the plug-in hands on a zone's sample path, mixed
// with what else reaches a zone between two of them: its DAC mode, notes,
// online and offline blocks. The input is a list of steps (below). A step's
// path may start in the scratch folder, which holds a plain, a float and a
// raw machine sample, so that real loads run on every route. Oracles: the
// entry accepts exactly the eight zones' sample-path indices with at most
// 256 bytes (and the tooltip text, which it owns); a refused change
// leaves every zone's path as it was and a too long one reports the
// largest size; an accepted one is the zone's path byte for byte; every
// block is processed and every frame it writes is finite; the loads every
// input asked for end within three minutes (far above what they
// need, for a shared machine that stalls). Allocation cap and time bound:
// -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=300.
//
// Steps, each a byte s and what follows it:
//   s % 4 == 0  data change: target byte (% 10: zones 1..8, 9 the tooltip
//               text, 10 any index from the next two bytes), length byte
//               (+256 when s & 0x80), then that many path bytes (those
//               missing filled with 'a'); s & 0x40 puts the scratch folder
//               in front
//   s % 4 == 1  DAC mode: zone byte, value byte (/ 255)
//   s % 4 == 2  note: byte (note and on/off)
//   s % 4 == 3  (s >> 2) % 4 + 1 blocks, offline when s & 0x40

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/processor/DsplibProcessor.h"
#include "engine/processor/ProcessorBlockInputs.h"
#include "engine/processor/Zam.h"
#include "engine/processor/ZamProcessorFactory.h"
#include "engine/voices/KeyboardZoneTables.h"
#include "tests/fuzz/FuzzSupport.h"

namespace
{

namespace fs = std::filesystem;
namespace Tables = Velkaro::Processor::KeyboardZoneTables;
using Velkaro::Processor::DsplibProcessor;
using Velkaro::Processor::IProcessor;
using Velkaro::Processor::QueuedMidiEvents;
using Velkaro::Processor::QueuedParameterChanges;
using Velkaro::Processor::Zam;
using ZamEngine = DsplibProcessor<Zam>;

constexpr uint32_t kZones = 8;
constexpr float kRate = 48000.0f;

// The engine for the whole run (making one per input would spend the time
// on building the synth), its block buffers and the sample files its paths
// may name.
struct EngineDataObjects
{
    struct Deleter
    {
        void operator()(IProcessor* processor) const { delete processor; }
    };
    std::unique_ptr<IProcessor, Deleter> mOwner;
    ZamEngine* mEngine = nullptr;
    std::string mFolder;
    uint32_t mFrames = 0;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    float* mOutputs[2] = {};
    QueuedParameterChanges mChanges;
    QueuedMidiEvents mEvents;

    EngineDataObjects()
    {
        mFolder = Velkaro::Fuzz::ScratchFolder() + "/";
        const fs::path corpus(TAVORIN_FUZZ_CORPUS_DIR);
        fs::copy_file(corpus / "samplefile/base-mono-pcm16.wav", mFolder + "a.wav");
        fs::copy_file(corpus / "samplefile/base-stereo-float.wav", mFolder + "b.wav");
        fs::copy_file(corpus / "rawsample/sine-400.joxwav", mFolder + "c.joxwav");
        fs::create_directory(mFolder + "d.joxwav");

        mOwner.reset(Velkaro::Processor::CreateZamProcessor());
        mEngine = static_cast<ZamEngine*>(mOwner.get());
        const Velkaro::Processor::ProcessSetup setup{kRate};
        if (mEngine == nullptr || !mEngine->Init(nullptr) || !mEngine->SetUp(&setup))
            Velkaro::Fuzz::OracleFailed(__FILE__, __LINE__, "the engine could not be set up");
        mFrames = mEngine->GetBlockSize(kRate);
        mLeft.assign(mFrames, 0.0f);
        mRight.assign(mFrames, 0.0f);
        mOutputs[0] = mLeft.data();
        mOutputs[1] = mRight.data();
    }

    std::vector<std::vector<char>> Paths()
    {
        std::vector<std::vector<char>> paths;
        for (uint32_t zone = 0; zone < kZones; ++zone)
            paths.push_back(mEngine->GetSynth().GetZone(zone).GetSamplePath());
        return paths;
    }

    void Block(bool offline)
    {
        Velkaro::Processor::FeedBlockInputs(*mEngine, mChanges, mEvents);
        Velkaro::Processor::VelkaroProcessData data{};
        data.mOutputs = mOutputs;
        data.mOutputChannelCount = 2;
        data.mFrameCount = mFrames;
        data.mSampleRate = kRate;
        data.mTempo = 120.0f;
        data.mPlaying = 1;
        data.mOffline = offline ? 1 : 0;
        FUZZ_EXPECT(mEngine->Process(&data), "a block was refused");
        for (uint32_t i = 0; i < mFrames; ++i)
            FUZZ_EXPECT(std::isfinite(mLeft[i]) && std::isfinite(mRight[i]),
                        "a block wrote a frame that is not finite");
    }
};

EngineDataObjects& EngineObjects()
{
    static EngineDataObjects objects;
    return objects;
}

// The input's bytes, read step by step; past the end every read gives 0.
class EngineDataReader
{
public:
    EngineDataReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    bool AtEnd() const { return mAt >= mSize; }
    std::uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mAt = 0;
};

void DataChange(EngineDataObjects& objects, std::uint8_t step, EngineDataReader& in)
{
    const std::uint8_t target = in.Byte() % 11;
    uint32_t index = 0;
    if (target < kZones)
        index = Tables::ZoneSamplePathDataIndex(target + 1);
    else if (target == kZones)
        index = ZamEngine::kToolTipTextIndex;
    else
        index = static_cast<uint32_t>(in.Byte()) << 8 | in.Byte();
    const uint32_t length = in.Byte() + ((step & 0x80) != 0 ? 256u : 0u);
    std::string path = (step & 0x40) != 0 ? objects.mFolder : std::string();
    for (uint32_t i = 0; i < length; ++i)
        path.push_back(in.AtEnd() ? 'a' : static_cast<char>(in.Byte()));

    const std::vector<std::vector<char>> before = objects.Paths();
    uint32_t size = static_cast<uint32_t>(path.size());
    const bool accepted = objects.mEngine->SetParameterData(index, path.data(), &size);

    uint32_t zone = kZones;
    for (uint32_t k = 0; k < kZones; ++k)
        if (index == Tables::ZoneSamplePathDataIndex(k + 1))
            zone = k;
    const bool fits = path.size() <= Tables::kMaxPathBytes;
    FUZZ_EXPECT(accepted == ((zone < kZones && fits) || index == ZamEngine::kToolTipTextIndex),
                "index " + std::to_string(index) + " with " + std::to_string(path.size()) + " bytes was " +
                    (accepted ? "accepted" : "refused"));
    std::vector<std::vector<char>> after = objects.Paths();
    if (zone < kZones && accepted)
    {
        FUZZ_EXPECT(after[zone] == std::vector<char>(path.begin(), path.end()),
                    "the zone holds another path");
        after[zone] = before[zone];
    }
    if (zone < kZones && !fits)
        FUZZ_EXPECT(size == Tables::kMaxPathBytes, "a too long path reported size " + std::to_string(size));
    FUZZ_EXPECT(after == before, "a data change moved a path it was not for");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EngineDataObjects& objects = EngineObjects();
    // Every input starts from the same engine: no path, DAC mode 0, silence.
    for (uint32_t zone = 1; zone <= kZones; ++zone)
    {
        uint32_t none = 0;
        objects.mEngine->SetParameterData(Tables::ZoneSamplePathDataIndex(zone), "", &none);
        objects.mChanges.emplace_back(Tables::ZoneFlatIndex(zone, Tables::kSamplePathLocalIndex -
                                                                      Tables::kSamplePath + Tables::kDACMode),
                                      0.0f);
    }
    objects.mEvents.push_back(Velkaro::Processor::MakeMidiPacket(0xB0, 123, 0));
    objects.Block(true);

    EngineDataReader in(data, size);
    while (!in.AtEnd())
    {
        const std::uint8_t step = in.Byte();
        switch (step % 4)
        {
        case 0:
            DataChange(objects, step, in);
            break;
        case 1:
        {
            const uint32_t zone = in.Byte() % kZones + 1;
            objects.mChanges.emplace_back(
                Tables::ZoneFlatIndex(zone,
                                      Tables::kSamplePathLocalIndex - Tables::kSamplePath + Tables::kDACMode),
                static_cast<float>(in.Byte()) / 255.0f);
            break;
        }
        case 2:
        {
            const std::uint8_t note = in.Byte();
            objects.mEvents.push_back(
                Velkaro::Processor::MakeMidiPacket((note & 0x80) != 0 ? 0x90 : 0x80, note & 0x7F, 100));
            break;
        }
        default:
            for (int block = 0; block < ((step >> 2) % 4) + 1; ++block)
                objects.Block((step & 0x40) != 0);
        }
    }

    // The loads asked for end: blocks go on as a host's would.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    objects.Block(true);
    while (!objects.mEngine->GetSynth().IsContentLoaded())
    {
        FUZZ_EXPECT(std::chrono::steady_clock::now() < deadline, "a sample load never ended");
        objects.Block(true);
    }
    return 0;
}
