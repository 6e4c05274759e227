// ctest-labels: tsan
// The engine's whole parameter table as the plug-in sees it at
// initialisation, compared line by line with the checked-in file
// golden/EngineParameters.txt. Index order and names are a contract between
// the two deliverables, so any change here must be deliberate.
//
// To accept a deliberate change, run this test with TAVORIN_UPDATE_GOLDEN=1
// in the environment: it then rewrites the golden file instead of comparing,
// and the new file is reviewed like any other change.
#include "LoadedEngine.h"
#include "basictools/math/mapping/BipolarPolynomialPotardMapping.h"
#include "basictools/math/mapping/ExponentialPotardMapping.h"
#include "basictools/math/mapping/PolynomialPotardMapping.h"
#include "dsplib/framework/ModuleParameter.h"
#include "engine/processor/Zam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Velkaro::Processor;
using namespace Velkaro::Processor::Testing;

namespace
{

const std::filesystem::path kGoldenFile =
    std::filesystem::path(TAVORIN_TEST_DATA_DIR) / "processor" / "golden" / "EngineParameters.txt";

bool TableUpdateRequested()
{
    const char* value = std::getenv("TAVORIN_UPDATE_GOLDEN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// The record the plug-in presets before each GetParameterInfo call.
ParameterInfo PluginPreset()
{
    ParameterInfo info{};
    info.mMin = 0.0f;
    info.mMax = 1.0f;
    info.mValuesNb = 0;
    info.mKind = kParameterKindValue;
    info.mDataSize = 0;
    return info;
}

std::string Shape(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", static_cast<double>(value));
    return text;
}

// The synth's record behind an index: its kind, the plain values at
// normalised 0 and 1 and its step count (discrete records), or "-" where the
// owner keeps no record (the modulation cells, the pseudo-parameters). The
// processor does not report ranges over the boundary, so they are read from
// a synth built in this program from the same sources.
std::string DescribeRecord(const Zam& synth, uint32_t index)
{
    const Velkaro::dsp::ModuleParameter* record = synth.FindParameterRecord(index);
    if (record == nullptr)
        return "-";
    char text[160];
    std::snprintf(text, sizeof(text), "kind %u%s | %.6g .. %.6g", record->GetKind(),
                  record->IsInverted() ? " inverted" : "",
                  static_cast<double>(record->NormalizedToPlain(0.0f)),
                  static_cast<double>(record->NormalizedToPlain(1.0f)));
    std::string description = text;
    // The curve's shape, which the plug-in's own mapping must repeat for the
    // host to show the value the engine plays.
    if (const auto* exponential = dynamic_cast<const Velkaro::MappingTools::ExponentialPotardMapping*>(
            record->GetMapping().mMapping))
        description += " | shape " + Shape(exponential->GetCurve());
    else if (const auto* power = dynamic_cast<const Velkaro::MappingTools::PolynomialPotardMapping*>(
                 record->GetMapping().mMapping))
        description += " | shape " + Shape(power->GetExponent());
    else if (const auto* bipolar = dynamic_cast<const Velkaro::MappingTools::BipolarPolynomialPotardMapping*>(
                 record->GetMapping().mMapping))
        description += " | shape " + Shape(bipolar->GetExponent());
    if (record->GetKind() == Velkaro::dsp::ModuleParameter::kDiscrete)
        description += " | " + std::to_string(static_cast<int>(record->GetStepCount())) + " steps";
    return description;
}

// One line per index: everything GetParameterInfo reports, the value
// GetParameter reads from a freshly set-up processor, then the synth
// record's kind and range.
std::vector<std::string> DumpTable(IProcessor_V5& processor)
{
    const auto synth = std::make_unique<Zam>();
    std::vector<std::string> lines;
    const uint32_t count = processor.GetParameterCount();
    lines.push_back(
        "# index | name | min | max | discrete values | kind (1 value, 0 data) | data bytes | initial"
        " | record kind | plain at 0 .. at 1 | steps");
    lines.push_back("count " + std::to_string(count));
    for (uint32_t index = 0; index < count; ++index)
    {
        ParameterInfo info = PluginPreset();
        uint32_t id = ~0u;
        std::ostringstream line;
        if (!processor.GetParameterInfo(index, &id, &info))
        {
            line << index << " | REFUSED";
            lines.push_back(line.str());
            continue;
        }
        float initial = 0.0f;
        const bool readable = processor.GetParameter(index, &initial);
        char numbers[160];
        std::snprintf(numbers, sizeof(numbers), "%g | %g | %d | %u | %llu | ", static_cast<double>(info.mMin),
                      static_cast<double>(info.mMax), info.mValuesNb, info.mKind,
                      static_cast<unsigned long long>(info.mDataSize));
        line << index << " | " << info.mName << " | " << numbers;
        if (readable)
        {
            char value[32];
            std::snprintf(value, sizeof(value), "%.6g", static_cast<double>(initial));
            line << value;
        }
        else
        {
            line << "-";
        }
        if (id != index)
            line << " | id " << id;
        line << " | " << DescribeRecord(*synth, index);
        lines.push_back(line.str());
    }
    return lines;
}

std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Written beside the target and renamed over it, so an interrupted update
// never leaves half a golden file.
void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines)
{
    std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& line : lines)
            out << line << '\n';
        out.close();
        ASSERT_TRUE(out) << "cannot write " << temporary;
    }
    std::filesystem::rename(temporary, path);
}

} // namespace

TEST(EngineParameterTable, MatchesTheCheckedInGoldenFile)
{
    LoadedEngine engine;
    IProcessor_V5* processor = engine.Create(44100.0f);
    const std::vector<std::string> actual = DumpTable(*processor);

    if (TableUpdateRequested())
    {
        WriteLines(kGoldenFile, actual);
        GTEST_SKIP() << "TAVORIN_UPDATE_GOLDEN=1: rewrote " << kGoldenFile;
    }

    ASSERT_TRUE(std::filesystem::exists(kGoldenFile))
        << kGoldenFile << " is missing; run with TAVORIN_UPDATE_GOLDEN=1 to write it";
    const std::vector<std::string> expected = ReadLines(kGoldenFile);
    std::size_t reported = 0;
    for (std::size_t i = 0; i < std::max(actual.size(), expected.size()) && reported < 20; ++i)
    {
        const std::string got = i < actual.size() ? actual[i] : "<no line>";
        const std::string want = i < expected.size() ? expected[i] : "<no line>";
        if (got != want)
        {
            ++reported;
            ADD_FAILURE() << "line " << i + 1 << "\n  golden: " << want << "\n  engine: " << got;
        }
    }
    if (reported != 0)
        ADD_FAILURE()
            << "The engine's parameter table differs from " << kGoldenFile
            << ". If the change is deliberate, rerun with TAVORIN_UPDATE_GOLDEN=1 to rewrite the file.";
}
