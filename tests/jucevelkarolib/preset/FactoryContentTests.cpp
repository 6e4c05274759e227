// The shipped factory content: the Init preset file is exactly what the
// archive writer makes of the product's Init preset, its values mean what
// they claim in the engine's parameter table, and the synthesised samples
// are loopable A4 waveforms.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BoostPresetReader.h"
#include "basictools/Resources.h"
#include "jucevelkarolib/src/preset/FactoryContent.h"
#include "jucevelkarolib/src/preset/PresetArchive.h"
#include "jucevelkarolib/src/preset/PresetBundle.h"
#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"
#include "tests/support/TempRoot.h"

using namespace Velkaro::JuceVelkaroLib;
namespace fs = std::filesystem;

namespace
{

const fs::path kFactoryResources = fs::path(TAVORIN_SOURCE_DIR) / "resources";

std::string ReadFactoryFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FactoryEngineRecord
{
    double low = 0.0;
    double high = 0.0;
    int steps = 0;
};

// Name -> plain range and step count, from the engine's golden table.
std::map<std::string, FactoryEngineRecord> ReadEngineTable()
{
    std::map<std::string, FactoryEngineRecord> records;
    std::ifstream in(fs::path(TAVORIN_SOURCE_DIR) / "tests/engine/processor/golden/EngineParameters.txt");
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> columns;
        std::stringstream split(line);
        std::string column;
        while (std::getline(split, column, '|'))
            columns.push_back(column);
        if (columns.size() < 10)
            continue;
        const auto trim = [](std::string s)
        {
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        FactoryEngineRecord record;
        const std::string range = trim(columns[9]);
        record.low = std::strtod(range.c_str(), nullptr);
        record.high = std::strtod(range.substr(range.find("..") + 2).c_str(), nullptr);
        if (columns.size() > 10)
            record.steps = std::atoi(trim(columns[10]).c_str());
        records[trim(columns[1])] = record;
    }
    return records;
}

TEST(FactoryContent, InitPresetFileIsTheArchiveOfTheInitPreset)
{
    PresetData init = FactoryContent::MakeInitPreset();
    const std::string expected = WritePresetDataToString(init);
    const fs::path file = kFactoryResources / FactoryContent::kInitPresetResource;
    if (std::getenv("TAVORIN_UPDATE_GOLDEN") != nullptr)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << expected;
    }
    ASSERT_EQ(ReadFactoryFile(file), expected) << "rewrite with TAVORIN_UPDATE_GOLDEN=1 and review the diff";

    const PresetData read = Velkaro::Testing::ReadWithBoost<PresetData>(expected);
    EXPECT_EQ(read.mId.mName, "Init");
    EXPECT_EQ(read.mId.mInstrumentId, 53u);
    EXPECT_TRUE(read.mId.mIsFactory);
    EXPECT_EQ(read.mStringValues.at("KeyboardZone1_SamplePath"), "Samples/Factory/Waveforms/Saw.wav");
    // The file sits where its identity says, under the presets layout.
    EXPECT_EQ(PresetDataId::GetFilePath(read.mId, "Presets/Tavorin"), FactoryContent::kInitPresetResource);
}

TEST(FactoryContent, InitValuesMeanAPlayableZoneOne)
{
    const std::map<std::string, FactoryEngineRecord> table = ReadEngineTable();
    ASSERT_GT(table.size(), 10000u);
    struct Case
    {
        const char* name;
        double plain;
    };
    const Case cases[] = {
        {"KeyboardZone1_LowNote", 0},
        {"KeyboardZone1_HighNote", 127},
        {"KeyboardZone1_LowVel", 0},
        {"KeyboardZone1_HighVel", 127},
        {"KeyboardZone1_MasterTune", 440},
        {"KeyboardZone1_RootNote", 69},
        {"KeyboardZone1_Polyphony", 10}, // the last step: 32 voices
        {"KeyboardZone1_Loop", 1},
        // The loop goes on through the release, so the release is heard.
        {"KeyboardZone1_LoopInRelease", 1},
        // Every zone follows the shared voice settings the editor's knobs edit.
        {"KeyboardZone1_Link", 1},
        {"KeyboardZone2_Link", 1},
        {"KeyboardZone3_Link", 1},
        {"KeyboardZone4_Link", 1},
        {"KeyboardZone5_Link", 1},
        {"KeyboardZone6_Link", 1},
        {"KeyboardZone7_Link", 1},
        {"KeyboardZone8_Link", 1},
        // The global chain holds a delay, a reverb and a chorus.
        {"FX_Enable", 1},
        {"FX1_ModuleType", 2},
        {"FX2_ModuleType", 1},
        {"FX3_ModuleType", 3},
        {"FX3_Chorus_StereoMode", 1},
        // Zone 1's effect is a stereo chorus of three voices.
        {"KeyboardZone1_FX_ModuleType", 1},
        {"KeyboardZone1_FX_Chorus_Voices", 3},
        {"KeyboardZone1_FX_Chorus_StereoMode", 1},
    };
    // Zones 2 to 8 wait for a sample with all their voices, rooted at C4
    // (their ranges stay closed: they start silent).
    std::vector<Case> all(std::begin(cases), std::end(cases));
    static const std::vector<std::string> idle = []
    {
        std::vector<std::string> names;
        for (int zone = 2; zone <= 8; ++zone)
            for (const char* what : {"_Polyphony", "_RootNote"})
                names.push_back("KeyboardZone" + std::to_string(zone) + what);
        return names;
    }();
    for (const std::string& name : idle)
        all.push_back({name.c_str(), name.find("_RootNote") != std::string::npos ? 60.0 : 10.0});
    const PresetData init = FactoryContent::MakeInitPreset();
    std::size_t stepped = 0;
    for (const auto& [name, value] : init.mParameterValues)
        if (table.count(name) != 0 && table.at(name).steps > 1)
            ++stepped;
    EXPECT_EQ(stepped, all.size());
    for (const Case& c : all)
    {
        ASSERT_EQ(table.count(c.name), 1u) << c.name << " is not an engine parameter";
        const FactoryEngineRecord& record = table.at(c.name);
        ASSERT_GT(record.steps, 1) << c.name;
        const float normalised = init.mParameterValues.at(c.name);
        const double plain = record.low + std::round(normalised * (record.steps - 1)) *
                                              (record.high - record.low) / (record.steps - 1);
        EXPECT_DOUBLE_EQ(plain, c.plain) << c.name;
    }
    EXPECT_EQ(table.count(FactoryContent::kZone1SamplePathParameter), 1u);
}

TEST(FactoryContent, InitNamesOnlyParametersTheContentsFileDeclares)
{
    // A name the contents file lacks would be dropped when the preset is
    // applied, silently leaving zone 1 unplayable.
    const std::string contents = ReadFactoryFile(kFactoryResources / "Tavorin.xml");
    ASSERT_FALSE(contents.empty());
    const PresetData init = FactoryContent::MakeInitPreset();
    for (const auto& entry : init.mParameterValues)
        EXPECT_NE(contents.find("<param name=\"" + entry.first + "\""), std::string::npos) << entry.first;
    for (const auto& entry : init.mStringValues)
        EXPECT_NE(contents.find("<param name=\"" + entry.first + "\""), std::string::npos) << entry.first;
}

TEST(FactoryContent, InitPresetLoadsFromTheResourcesWithAnAbsoluteSamplePath)
{
    Velkaro::Testing::ProgramTempRoot("tavorin-jucevelkarolib");
    CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(kFactoryResources.string());
    PresetData init;
    ASSERT_TRUE(FactoryContent::LoadInitPreset(init));
    const std::string sample = init.mStringValues.at("KeyboardZone1_SamplePath");
    EXPECT_EQ(sample, (kFactoryResources / "Samples/Factory/Waveforms/Saw.wav").string());
    EXPECT_TRUE(fs::is_regular_file(sample));

    struct Case
    {
        std::string name;
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {"KeyboardZone2_SamplePath", "Samples/Factory/Waveforms/Sine.wav",
         (kFactoryResources / "Samples/Factory/Waveforms/Sine.wav").string()},
        // Saved before the waveforms had their bank.
        {"KeyboardZone6_SamplePath", "Samples/Factory/Square.wav",
         (kFactoryResources / "Samples/Factory/Waveforms/Square.wav").string()},
        {"KeyboardZone3_SamplePath", "Samples/Factory/../../../etc/passwd",
         "Samples/Factory/../../../etc/passwd"},
        {"KeyboardZone7_SamplePath", "Samples/Factory/../Factory/Waveforms/Saw.wav",
         "Samples/Factory/../Factory/Waveforms/Saw.wav"},
        {"KeyboardZone8_SamplePath", "Samples/Factory/Waveforms/Missing.wav",
         "Samples/Factory/Waveforms/Missing.wav"},
        {"KeyboardZone4_SamplePath", "Samples/Factory/Missing.wav", "Samples/Factory/Missing.wav"},
        {"KeyboardZone5_SamplePath", "/home/user/own.wav", "/home/user/own.wav"},
        {"Comment", "Samples/Factory/Sine.wav", "Samples/Factory/Sine.wav"},
    };
    PresetData preset;
    for (const Case& c : cases)
        preset.mStringValues[c.name] = c.value;
    // A record the preset already has is its own.
    const std::string ownRecord = ISamplesManager::AudioSample("own.wav", 1, 0).Serialize();
    preset.mStringValues["KeyboardZone6_UserSample"] = ownRecord;
    FactoryContent::ResolveFactorySamplePaths(preset);
    for (const Case& c : cases)
        EXPECT_EQ(preset.mStringValues.at(c.name), c.expected) << c.name;
    // A resolved path gets the record that names its file, so the samples
    // manager keeps it; unresolved paths get none.
    ASSERT_EQ(preset.mStringValues.count("KeyboardZone2_UserSample"), 1u);
    const ISamplesManager::AudioSample record(preset.mStringValues.at("KeyboardZone2_UserSample"));
    EXPECT_EQ(record.GetPath(), (kFactoryResources / "Samples/Factory/Waveforms/Sine.wav").string());
    EXPECT_EQ(record.mEntryIndex, -1);
    EXPECT_EQ(preset.mStringValues.at("KeyboardZone6_UserSample"), ownRecord);
    for (const char* unresolved :
         {"KeyboardZone3_UserSample", "KeyboardZone4_UserSample", "KeyboardZone5_UserSample",
          "KeyboardZone7_UserSample", "KeyboardZone8_UserSample"})
        EXPECT_EQ(preset.mStringValues.count(unresolved), 0u) << unresolved;

    // Without the preset in the resources nothing is loaded.
    const fs::path empty = Velkaro::Testing::ProgramTempRoot() / "empty-resources";
    fs::create_directories(empty);
    CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(empty.string());
    PresetData kept;
    kept.mId.mName = "kept";
    EXPECT_FALSE(FactoryContent::LoadInitPreset(kept));
    EXPECT_EQ(kept.mId.mName, "kept");
}

// An older preset names a shipped sample by its whole path in the bundle that
// saved it: the bundle's copy here is played, wherever that one was and
// whether or not it is still installed; any other whole path stays as it is.
TEST(FactoryContent, AWholePathIntoABundlesFactoryBanksNamesTheResourcesCopy)
{
    Velkaro::Testing::ProgramTempRoot("tavorin-jucevelkarolib");
    CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(kFactoryResources.string());
    const std::string gone = "/opt/gone/Tavorin.vst3/Contents/Resources/";
    const std::string sine = (kFactoryResources / "Samples/Factory/Waveforms/Sine.wav").string();
    struct Case
    {
        std::string name;
        std::string value;
        std::string expected; // the value unchanged when empty
    };
    const Case cases[] = {
        {"KeyboardZone1_SamplePath", gone + "Samples/Factory/Waveforms/Sine.wav", sine},
        {"KeyboardZone2_SamplePath",
         "/usr/lib/vst3/Tavorin.vst3/Contents/Resources/Samples/Factory/Waveforms/Sine.wav", sine},
        // Saved before the waveforms had their bank.
        {"KeyboardZone3_SamplePath", gone + "Samples/Factory/Square.wav",
         (kFactoryResources / "Samples/Factory/Waveforms/Square.wav").string()},
        {"KeyboardZone4_SamplePath", gone + "Samples/Factory/Waveforms/Missing.wav", ""},
        {"KeyboardZone5_SamplePath", gone + "Samples/Factory/../../Tavorin.xml", ""},
        {"KeyboardZone6_SamplePath", gone + "Samples/Factory/Waveforms/../Waveforms/Sine.wav", ""},
        {"KeyboardZone7_SamplePath", "/home/user/Samples/Factory/Waveforms/Sine.wav", ""},
        {"KeyboardZone8_SamplePath", "/home/user/Resources/Samples/Factory/Waveforms/Own.wav", ""},
    };
    PresetData preset;
    for (const Case& c : cases)
        preset.mStringValues[c.name] = c.value;
    FactoryContent::ResolveFactorySamplePaths(preset);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const std::string expected = c.expected.empty() ? c.value : c.expected;
        EXPECT_EQ(preset.mStringValues.at(c.name), expected);
        // A resolved path gets the record that names its file, so that the
        // samples manager keeps it.
        const std::string record = c.name.substr(0, c.name.find('_')) + "_UserSample";
        ASSERT_EQ(preset.mStringValues.count(record), c.expected.empty() ? 0u : 1u);
        if (!c.expected.empty())
            EXPECT_EQ(ISamplesManager::AudioSample(preset.mStringValues.at(record)).GetPath(), expected);
    }
}

uint32_t FactoryWavLittleEndian32(const std::string& bytes, std::size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST(FactoryContent, FactorySamplesAreLoopableA4Waveforms)
{
    for (const char* name : {"Saw", "Square", "Triangle", "Sine"})
    {
        SCOPED_TRACE(name);
        const std::string wav =
            ReadFactoryFile(kFactoryResources / "Samples/Factory/Waveforms" / (std::string(name) + ".wav"));
        ASSERT_GT(wav.size(), 44u);
        ASSERT_EQ(wav.substr(0, 4), "RIFF");
        ASSERT_EQ(wav.substr(8, 4), "WAVE");
        EXPECT_EQ(FactoryWavLittleEndian32(wav, 4), wav.size() - 8);

        // Walk the chunks.
        std::map<std::string, std::string> chunks;
        for (std::size_t at = 12; at + 8 <= wav.size();)
        {
            const uint32_t size = FactoryWavLittleEndian32(wav, at + 4);
            ASSERT_LE(at + 8 + size, wav.size());
            chunks[wav.substr(at, 4)] = wav.substr(at + 8, size);
            at += 8 + size + (size & 1);
        }
        ASSERT_EQ(chunks.count("fmt "), 1u);
        const std::string& fmt = chunks["fmt "];
        EXPECT_EQ(fmt.substr(0, 4), std::string("\x01\x00\x01\x00", 4)); // PCM, mono
        EXPECT_EQ(FactoryWavLittleEndian32(fmt, 4), 44100u);
        EXPECT_EQ(fmt[14], 16);

        const std::string& data = chunks["data"];
        ASSERT_EQ(data.size(), 2u * 44100u);
        std::vector<double> x(44100);
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            int16_t v = 0;
            std::memcpy(&v, data.data() + 2 * i, 2);
            x[i] = v / 32768.0;
        }

        // The strongest partial is the fundamental at 440 Hz (one-hertz bins
        // over one second), and the peak is at -6 dBFS.
        const auto bin = [&x](double hertz)
        {
            double re = 0.0, im = 0.0;
            for (std::size_t n = 0; n < x.size(); ++n)
            {
                re += x[n] * std::cos(2.0 * M_PI * hertz * n / 44100.0);
                im += x[n] * std::sin(2.0 * M_PI * hertz * n / 44100.0);
            }
            return std::hypot(re, im);
        };
        const double fundamental = bin(440.0);
        for (const double other : {220.0, 437.0, 443.0, 880.0, 1320.0})
            EXPECT_GT(fundamental, bin(other)) << other;
        double peak = 0.0, steepest = 0.0;
        for (std::size_t n = 0; n < x.size(); ++n)
        {
            peak = std::max(peak, std::fabs(x[n]));
            if (n > 0)
                steepest = std::max(steepest, std::fabs(x[n] - x[n - 1]));
        }
        EXPECT_NEAR(peak, 0.5, 0.001);
        // Looping end to start is no steeper than any step inside.
        EXPECT_LE(std::fabs(x.front() - x.back()), steepest + 1e-9);

        ASSERT_EQ(chunks.count("smpl"), 1u);
        const std::string& smpl = chunks["smpl"];
        EXPECT_EQ(FactoryWavLittleEndian32(smpl, 12), 69u); // root note
        EXPECT_EQ(FactoryWavLittleEndian32(smpl, 28), 1u);  // one loop
        EXPECT_EQ(FactoryWavLittleEndian32(smpl, 36 + 8), 0u);
        EXPECT_EQ(FactoryWavLittleEndian32(smpl, 36 + 12), 44099u);
    }
}

} // namespace

TEST(FactoryContent, ShowcasePresetFilesAndTheirBundleAreWhatTheWritersMake)
{
    const fs::path presets = kFactoryResources / "Presets/Tavorin";
    const fs::path bundle = kFactoryResources / FactoryContent::kShowcaseBundleResource;
    std::vector<PresetData> showcase = FactoryContent::MakeShowcasePresets();
    ASSERT_GE(showcase.size(), 4u);
    const bool update = std::getenv("TAVORIN_UPDATE_GOLDEN") != nullptr;
    for (PresetData& preset : showcase)
    {
        SCOPED_TRACE(preset.mId.mName);
        const fs::path file = PresetDataId::GetFilePath(preset.mId, presets.string());
        const std::string expected = WritePresetDataToString(preset);
        if (update)
        {
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << expected;
        }
        EXPECT_EQ(ReadFactoryFile(file), expected)
            << "rewrite with TAVORIN_UPDATE_GOLDEN=1 and review the diff";
    }
    if (update)
    {
        std::vector<PresetData> copies = FactoryContent::MakeShowcasePresets();
        fs::create_directories(bundle.parent_path());
        ASSERT_TRUE(PresetBundle::Export(fs::absolute(bundle).string(), copies, {}));
    }
    // The bundle holds every showcase preset, as a user preset that remembers
    // where it came from.
    Velkaro::Testing::TempRoot root("tavorin-showcase");
    std::vector<PresetData> imported;
    ASSERT_TRUE(PresetBundle::Import(bundle.string(), imported, {}, (root.GetPath() / "samples").string()));
    ASSERT_EQ(imported.size(), showcase.size());
    std::set<std::string> names;
    for (const PresetData& preset : imported)
    {
        names.insert(preset.mId.mName);
        EXPECT_FALSE(preset.mId.mIsFactory);
        EXPECT_EQ(preset.mId.mOriginalPresetName, preset.mId.mName);
    }
    for (const PresetData& preset : showcase)
        EXPECT_EQ(names.count(preset.mId.mName), 1u) << preset.mId.mName;
}

TEST(FactoryContent, FactoryPresetsNameOnlyEngineParametersWithinTheirSteps)
{
    const std::map<std::string, FactoryEngineRecord> table = ReadEngineTable();
    const std::string contents = ReadFactoryFile(kFactoryResources / "Tavorin.xml");
    for (const PresetData& preset : FactoryContent::MakeFactoryPresets())
    {
        SCOPED_TRACE(preset.mId.mName);
        for (const auto& [name, value] : preset.mParameterValues)
        {
            ASSERT_EQ(table.count(name), 1u) << name << " is not an engine parameter";
            EXPECT_NE(contents.find("<param name=\"" + name + "\""), std::string::npos) << name;
            EXPECT_GE(value, 0.0f);
            EXPECT_LE(value, 1.0f);
            // A stepped value sits on one of its steps.
            if (const int steps = table.at(name).steps; steps > 1)
            {
                const double step = value * (steps - 1);
                EXPECT_NEAR(step, std::round(step), 1e-4) << name;
            }
        }
        for (const auto& [name, value] : preset.mStringValues)
        {
            EXPECT_NE(contents.find("<param name=\"" + name + "\""), std::string::npos) << name;
            EXPECT_TRUE(fs::exists(kFactoryResources / value)) << value;
        }
    }
}

namespace
{

// The machine's 8-bit levels on a scale of 8031: sign, segment, step.
std::set<int> MachineLevels()
{
    const int base[] = {0, 33, 99, 231, 495, 1023, 2079, 4191};
    const int step[] = {2, 4, 8, 16, 32, 64, 128, 256};
    std::set<int> levels;
    for (int s = 0; s < 8; ++s)
        for (int j = 0; j < 16; ++j)
        {
            levels.insert(base[s] + j * step[s]);
            levels.insert(-(base[s] + j * step[s]));
        }
    return levels;
}

struct FactoryWav
{
    uint32_t mRate = 0;
    int mChannels = 0;
    int mBits = 0;
    std::vector<int16_t> mFrames;
    int mRootNote = -1;
    int mLoops = -1;
    uint32_t mLoopStart = 0;
    uint32_t mLoopEnd = 0;
};

FactoryWav ReadFactoryWav(const fs::path& path)
{
    FactoryWav wav;
    const std::string bytes = ReadFactoryFile(path);
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return wav;
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = FactoryWavLittleEndian32(bytes, at + 4);
        if (at + 8 + size > bytes.size())
            break;
        const std::string body = bytes.substr(at + 8, size);
        if (id == "fmt " && size >= 16)
        {
            wav.mChannels = static_cast<unsigned char>(body[2]);
            wav.mRate = FactoryWavLittleEndian32(body, 4);
            wav.mBits = static_cast<unsigned char>(body[14]);
        }
        else if (id == "data")
        {
            wav.mFrames.resize(size / 2);
            std::memcpy(wav.mFrames.data(), body.data(), wav.mFrames.size() * 2);
        }
        else if (id == "smpl" && size >= 36)
        {
            wav.mRootNote = static_cast<int>(FactoryWavLittleEndian32(body, 12));
            wav.mLoops = static_cast<int>(FactoryWavLittleEndian32(body, 28));
            if (wav.mLoops > 0 && size >= 60)
            {
                wav.mLoopStart = FactoryWavLittleEndian32(body, 36 + 8);
                wav.mLoopEnd = FactoryWavLittleEndian32(body, 36 + 12);
            }
        }
        at += 8 + size + (size & 1);
    }
    return wav;
}

int FactoryStepOf(const PresetData& preset, const std::string& name, int steps)
{
    const auto found = preset.mParameterValues.find(name);
    return found == preset.mParameterValues.end()
               ? 0
               : static_cast<int>(std::lround(found->second * (steps - 1)));
}

} // namespace

// The library's files are what the archive writer makes of the presets, and
// the featured list is the product's; rewrite both with
// TAVORIN_UPDATE_GOLDEN=1.
TEST(FactoryContent, LibraryPresetFilesAndTheFeaturedListAreWhatTheWritersMake)
{
    const fs::path presets = kFactoryResources / "Presets/Tavorin";
    const bool update = std::getenv("TAVORIN_UPDATE_GOLDEN") != nullptr;
    std::vector<PresetData> library = FactoryContent::MakeLibraryPresets();
    for (PresetData& preset : library)
    {
        SCOPED_TRACE(preset.mId.mPackName + "/" + preset.mId.mName);
        const fs::path file = PresetDataId::GetFilePath(preset.mId, presets.string());
        const std::string expected = WritePresetDataToString(preset);
        if (update)
        {
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << expected;
        }
        EXPECT_EQ(ReadFactoryFile(file), expected)
            << "rewrite with TAVORIN_UPDATE_GOLDEN=1 and review the diff";
        // What the writer wrote reads back with its identity.
        const PresetData read = Velkaro::Testing::ReadWithBoost<PresetData>(expected);
        EXPECT_EQ(read.mId.mName, preset.mId.mName);
        EXPECT_EQ(read.mId.mType, preset.mId.mType);
        EXPECT_EQ(read.mId.mSubtype, preset.mId.mSubtype);
        EXPECT_EQ(read.mId.mCharacteristics, preset.mId.mCharacteristics);
        EXPECT_TRUE(read.mId.mIsFactory);
    }
    const fs::path featured = kFactoryResources / FactoryContent::kFeaturedListResource;
    if (update)
        std::ofstream(featured, std::ios::binary) << FactoryContent::MakeFeaturedListText();
    EXPECT_EQ(ReadFactoryFile(featured), FactoryContent::MakeFeaturedListText())
        << "rewrite with TAVORIN_UPDATE_GOLDEN=1 and review the diff";

    // No preset file in the factory folder that the writers do not make
    // (a renamed preset leaves none behind), and every featured path names
    // one of them.
    std::set<std::string> made;
    for (const PresetData& preset : FactoryContent::MakeFactoryPresets())
        made.insert(
            fs::path(PresetDataId::GetFilePath(preset.mId, presets.string())).lexically_normal().string());
    std::set<std::string> shipped;
    for (const auto& entry : fs::recursive_directory_iterator(presets / "Factory"))
        if (entry.is_regular_file())
            shipped.insert(entry.path().lexically_normal().string());
    EXPECT_EQ(shipped, made);
    for (const std::string& path : FactoryContent::MakeFeaturedPresetPaths())
        EXPECT_EQ(made.count((presets.parent_path() / path.substr(1)).lexically_normal().string()), 1u)
            << path;
}

// The library: at least 32 presets over the eight packs, none of them
// sharing a name in its pack, each with a type and characteristics the
// browser files.
TEST(FactoryContent, TheLibraryFillsEveryPackWithTypedPresets)
{
    const std::vector<PresetData> all = FactoryContent::MakeFactoryPresets();
    EXPECT_GE(all.size(), 32u);
    std::map<std::string, int> perPack;
    std::set<std::string> names;
    for (const PresetData& preset : all)
    {
        ++perPack[preset.mId.mPackName];
        EXPECT_TRUE(names.insert(preset.mId.mPackName + "/" + preset.mId.mName).second) << preset.mId.mName;
    }
    for (const char* pack : {"Basics", "Keys", "Pads", "Basses", "Leads", "Drums", "Effects", "Arpeggios"})
        EXPECT_GE(perPack[pack], 2) << pack;
    for (const PresetData& preset : FactoryContent::MakeLibraryPresets())
    {
        SCOPED_TRACE(preset.mId.mName);
        EXPECT_FALSE(preset.mId.mType.empty());
        ASSERT_EQ(preset.mId.mCharacteristics.count("Characteristics"), 1u);
        EXPECT_EQ(preset.mId.mCharacteristics.at("Characteristics").front(), "Vintage Factory");
        // Already in the browser's taxonomy: reading the file changes none of
        // it (a renamed subtype would file the preset elsewhere).
        PresetDataId read = preset.mId;
        read.NormalisePresetTypes();
        EXPECT_EQ(read.mType, preset.mId.mType);
        EXPECT_EQ(read.mSubtype, preset.mId.mSubtype);
        EXPECT_EQ(read.mCharacteristics, preset.mId.mCharacteristics);
    }
}

// Every sample a factory preset plays is there, in the shape the preset
// expects: mono 16-bit; the machine's own at its converter rate on its 8-bit
// levels; peaks at -6 dBFS at most; the root note the zone plays it at; a
// loop over the whole sample exactly when the zone loops it.
TEST(FactoryContent, EverySampleAPresetPlaysHasItsRootNoteLoopAndTheMachinesLevels)
{
    const std::set<int> levels = MachineLevels();
    std::set<std::string> checked;
    for (const PresetData& preset : FactoryContent::MakeFactoryPresets())
        for (int zone = 1; zone <= 8; ++zone)
        {
            const std::string prefix = "KeyboardZone" + std::to_string(zone) + "_";
            const auto path = preset.mStringValues.find(prefix + "SamplePath");
            if (path == preset.mStringValues.end())
                continue;
            SCOPED_TRACE(preset.mId.mName + ", zone " + std::to_string(zone) + ": " + path->second);
            const FactoryWav wav = ReadFactoryWav(kFactoryResources / path->second);
            ASSERT_FALSE(wav.mFrames.empty());
            EXPECT_EQ(wav.mChannels, 1);
            EXPECT_EQ(wav.mBits, 16);
            EXPECT_EQ(wav.mRootNote, FactoryStepOf(preset, prefix + "RootNote", 128));
            const bool loops = FactoryStepOf(preset, prefix + "Loop", 2) == 1;
            EXPECT_EQ(wav.mLoops, loops ? 1 : 0);
            if (loops)
            {
                EXPECT_EQ(wav.mLoopStart, 0u);
                EXPECT_EQ(wav.mLoopEnd, wav.mFrames.size() - 1);
            }
            int peak = 0;
            for (const int16_t v : wav.mFrames)
                peak = std::max(peak, std::abs(static_cast<int>(v)));
            EXPECT_LE(peak, 16384) << "above -6 dBFS";
            EXPECT_GT(peak, 8192) << "below -12 dBFS";
            if (!checked.insert(path->second).second || wav.mRate == 44100u)
                continue;
            EXPECT_EQ(wav.mRate, 27778u);
            std::size_t offGrid = 0;
            for (const int16_t v : wav.mFrames)
            {
                const long level = std::lround(v * 8031.0 / 32767.0);
                if (levels.count(static_cast<int>(level)) == 0 || std::lround(level * 32767.0 / 8031.0) != v)
                    ++offGrid;
            }
            EXPECT_EQ(offGrid, 0u) << "frames off the machine's 8-bit levels";
        }
    EXPECT_GE(checked.size(), 20u);
}

// The sample script is deterministic and the committed files are what it
// writes: two runs into fresh folders give the same bytes, those of the
// resources.
TEST(FactoryContent, TheSampleScriptWritesTheSameBytesTwiceAndThoseOfTheResources)
{
    Velkaro::Testing::TempRoot root("tavorin-factory-samples");
    const fs::path script = fs::path(TAVORIN_SOURCE_DIR) / "scripts/make-factory-samples.py";
    const fs::path first = root.GetPath() / "first";
    const fs::path second = root.GetPath() / "second";
    for (const fs::path& out : {first, second})
    {
        const std::string command =
            "python3 '" + script.string() + "' --out '" + out.string() + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(first))
    {
        if (!entry.is_regular_file())
            continue;
        ++files;
        const fs::path relative = fs::relative(entry.path(), first);
        SCOPED_TRACE(relative.string());
        const std::string bytes = ReadFactoryFile(entry.path());
        EXPECT_EQ(bytes, ReadFactoryFile(second / relative));
        EXPECT_EQ(bytes, ReadFactoryFile(kFactoryResources / relative))
            << "run scripts/make-factory-samples.py and commit what it writes";
    }
    EXPECT_GE(files, 24u);
    // And nothing in the factory sample folder that the script does not write.
    for (const auto& entry : fs::recursive_directory_iterator(kFactoryResources / "Samples/Factory"))
        if (entry.is_regular_file())
            EXPECT_TRUE(fs::exists(first / fs::relative(entry.path(), kFactoryResources))) << entry.path();
}
