// The product's processor contents file against the engine's own parameter
// table: every engine parameter has its plug-in parameter (same name, same
// form, same steps and range, same start unless the plug-in starts it so
// that a fresh instance plays), and no plug-in parameter drives an engine
// parameter that does not exist.
//
// Reading the file as the main instrument fills the process-wide tables, so
// each check runs in a process of its own (a death-test child), where
// nothing else has read a contents file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/Log.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "tests/wrapperlib/velkaroprocessor/ContentFixture.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/velkaroprocessor/ProcessorDescriptors.h"

namespace
{

using Velkaro::MultiThreadLoader;
using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParameterDescriptors;

const std::string kContentsFile = std::string(TAVORIN_SOURCE_DIR) + "/resources/Tavorin.xml";
const std::string kGoldenFile =
    std::string(TAVORIN_SOURCE_DIR) + "/tests/engine/processor/golden/EngineParameters.txt";

struct EngineRow
{
    std::string mName;
    bool mValue = true;
    int mBytes = 0;
    float mInitial = 0.0f;
    int mKind = -1; // -1: no record
    float mAt0 = 0.0f;
    float mAt1 = 0.0f;
    int mSteps = 0;
    bool mShaped = false;
    float mShape = 1.0f;
};

std::vector<std::string> SplitColumns(const std::string& line)
{
    std::vector<std::string> columns;
    std::size_t start = 0;
    for (std::size_t bar = line.find(" | "); bar != std::string::npos; bar = line.find(" | ", start))
    {
        columns.push_back(line.substr(start, bar - start));
        start = bar + 3;
    }
    columns.push_back(line.substr(start));
    return columns;
}

std::vector<EngineRow> ReadEngineTable()
{
    std::vector<EngineRow> rows;
    std::ifstream in(kGoldenFile);
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#' || line.rfind("count ", 0) == 0)
            continue;
        const std::vector<std::string> columns = SplitColumns(line);
        EngineRow row;
        row.mName = columns.at(1);
        row.mValue = columns.at(5) == "1";
        row.mBytes = std::stoi(columns.at(6));
        row.mInitial = columns.at(7) == "-" ? 0.0f : std::stof(columns.at(7));
        if (columns.size() > 9 && columns.at(8) != "-")
        {
            row.mKind = std::stoi(columns.at(8).substr(5));
            const std::size_t dots = columns.at(9).find(" .. ");
            row.mAt0 = std::stof(columns.at(9).substr(0, dots));
            row.mAt1 = std::stof(columns.at(9).substr(dots + 4));
            for (std::size_t extra = 10; extra < columns.size(); ++extra)
            {
                if (columns[extra].rfind("shape ", 0) == 0)
                {
                    row.mShaped = true;
                    row.mShape = std::stof(columns[extra].substr(6));
                }
                else
                {
                    row.mSteps = std::stoi(columns[extra]);
                }
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// The plug-in's start where it differs from the engine's, so that a fresh
// instance plays: zone 1 over the whole keyboard and every velocity, its
// waveform looped at its own root (A4) and through the release, 32 voices,
// every zone linked to the shared voice settings (open filter, full
// sustain), at 440 Hz and full master level, a dry delay, reverb and chorus;
// zones 2 to 8 at zone 1's level, centred, 32 voices, rooted at C4, their
// ranges closed; an arpeggiator that steps at 8 Hz; every zone's effect
// types heard as such once picked (a flat equaliser, an open filter, a
// chorus with depth, a sweeping phaser, a crusher at 8 bits and 4x).
std::map<std::string, float> PlayDefaults()
{
    std::map<std::string, float> defaults = {
        {"MasterVolume", 1.0f},
        {"MasterTune", 0.5f},
        {"KeyboardZone1_HighNote", 1.0f},
        {"KeyboardZone1_HighVel", 1.0f},
        {"KeyboardZone1_RootNote", 69.0f / 127.0f},
        {"KeyboardZone1_Loop", 1.0f},
        {"KeyboardZone1_Polyphony", 1.0f},
        {"KeyboardZone1_Owned_FilterFreq", 1.0f},
        {"KeyboardZone1_Owned_FilterEnvS", 1.0f},
        {"KeyboardZone1_Owned_VCAEnvS", 1.0f},
        {"KeyboardZone1_Owned_VCAEnvR", 0.3f},
        {"KeyboardZone1_VCA_Amp", 0.40393f},
        {"KeyboardZone1_VCA_Pan", 0.5f},
        {"KeyboardZone1_LoopInRelease", 1.0f},
        {"KeyboardZone1_Link", 1.0f},
        {"KeyboardZone2_Link", 1.0f},
        {"KeyboardZone3_Link", 1.0f},
        {"KeyboardZone4_Link", 1.0f},
        {"KeyboardZone5_Link", 1.0f},
        {"KeyboardZone6_Link", 1.0f},
        {"KeyboardZone7_Link", 1.0f},
        {"KeyboardZone8_Link", 1.0f},
        {"KeyboardZone2_VCA_Amp", 0.40393f},
        {"KeyboardZone2_VCA_Pan", 0.5f},
        {"KeyboardZone2_Polyphony", 1.0f},
        {"KeyboardZone2_RootNote", 60.0f / 127.0f},
        {"KeyboardZone3_VCA_Amp", 0.40393f},
        {"KeyboardZone3_VCA_Pan", 0.5f},
        {"KeyboardZone3_Polyphony", 1.0f},
        {"KeyboardZone3_RootNote", 60.0f / 127.0f},
        {"KeyboardZone4_VCA_Amp", 0.40393f},
        {"KeyboardZone4_VCA_Pan", 0.5f},
        {"KeyboardZone4_Polyphony", 1.0f},
        {"KeyboardZone4_RootNote", 60.0f / 127.0f},
        {"KeyboardZone5_VCA_Amp", 0.40393f},
        {"KeyboardZone5_VCA_Pan", 0.5f},
        {"KeyboardZone5_Polyphony", 1.0f},
        {"KeyboardZone5_RootNote", 60.0f / 127.0f},
        {"KeyboardZone6_VCA_Amp", 0.40393f},
        {"KeyboardZone6_VCA_Pan", 0.5f},
        {"KeyboardZone6_Polyphony", 1.0f},
        {"KeyboardZone6_RootNote", 60.0f / 127.0f},
        {"KeyboardZone7_VCA_Amp", 0.40393f},
        {"KeyboardZone7_VCA_Pan", 0.5f},
        {"KeyboardZone7_Polyphony", 1.0f},
        {"KeyboardZone7_RootNote", 60.0f / 127.0f},
        {"KeyboardZone8_VCA_Amp", 0.40393f},
        {"KeyboardZone8_VCA_Pan", 0.5f},
        {"KeyboardZone8_Polyphony", 1.0f},
        {"KeyboardZone8_RootNote", 60.0f / 127.0f},
        {"GlobalParams_FilterFreq", 1.0f},
        {"GlobalParams_FilterEnvS", 1.0f},
        {"GlobalParams_FilterEnvR", 0.3f},
        {"GlobalParams_VCAEnvS", 1.0f},
        {"GlobalParams_VCAEnvR", 0.3f},
        {"KeyboardZone1_FX_ModuleType", 1.0f / 8.0f},
        {"FX_Enable", 1.0f},
        {"FX1_ModuleType", 2.0f / 11.0f},
        {"FX1_Delay_DelayTimeMs", 0.75f},
        {"FX1_Delay_Feedback", 0.35f},
        {"FX2_ModuleType", 1.0f / 11.0f},
        {"FX2_Dattorro_Decay", 0.6f},
        {"FX2_Dattorro_E_Size", 0.5f},
        {"FX3_ModuleType", 3.0f / 11.0f},
        {"FX3_Chorus_StereoMode", 1.0f},
        {"FX3_Chorus_Depth", 0.3f},
        {"FX3_Chorus_Freq", 0.3f},
    };
    defaults["ArpSeq_RateUnSynced"] = 0.542693f;
    const std::pair<const char*, float> effectStarts[] = {
        {"Chorus_Depth", 0.3f},
        {"Phaser_LFO_RateUnSynced", 0.492488f},
        {"Phaser_LFOAmount", 0.5f},
        {"BitCrusher_Bitdepth", 0.551724f},
        {"BitCrusher_Downsample", 0.181697f},
        {"Delay_Feedback", 0.35f},
        {"Delay_DelayTimeSynced", 0.4f},
        {"ParamEq_LFShelvGain", 0.5f},
        {"ParamEq_PeakGain1", 0.5f},
        {"ParamEq_PeakGain2", 0.5f},
        {"ParamEq_PeakGain3", 0.5f},
        {"ParamEq_PeakGain4", 0.5f},
        {"ParamEq_PeakGain5", 0.5f},
        {"ParamEq_PeakGain6", 0.5f},
        {"ParamEq_PeakGain7", 0.5f},
        {"ParamEq_PeakGainLast", 0.5f},
        {"ParamEq_HFShelvGain", 0.5f},
        {"MultiModeBiquad_Freq", 1.0f},
        {"MultiModeBiquad_Q", 0.0376364f},
        {"MultiModeBiquad_GaindB", 0.5f},
    };
    for (int zone = 1; zone <= 8; ++zone)
        for (const auto& [name, start] : effectStarts)
            defaults["KeyboardZone" + std::to_string(zone) + "_FX_" + name] = start;
    return defaults;
}

const std::map<std::string, float> kPlayDefaults = PlayDefaults();

bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
}

// The engine's discrete value for a normalised value (as the engine reads it).
int EngineStep(float normalized, int steps)
{
    const int step = static_cast<int>(std::floor(normalized * static_cast<float>(steps)));
    return step < 0 ? 0 : (step >= steps ? steps - 1 : step);
}

// Every mismatch, one line each.
std::vector<std::string> CompareWithEngineTable(const ParameterDescriptors& tables)
{
    std::vector<std::string> faults;
    std::map<std::string, const ParamDescriptor*> byEngineName;
    for (const auto* list : {&tables.GetVstDescriptors(), &tables.GetInternalDescriptors()})
        for (const ParamDescriptor& descriptor : *list)
            if (descriptor.mShouldBeSentToEngine && !descriptor.mProcessorParamName.empty())
                byEngineName[descriptor.mProcessorParamName] = &descriptor;

    std::set<std::string> engineNames;
    for (const EngineRow& row : ReadEngineTable())
    {
        engineNames.insert(row.mName);
        const auto found = byEngineName.find(row.mName);
        if (found == byEngineName.end())
        {
            faults.push_back(row.mName + ": no plug-in parameter drives it");
            continue;
        }
        const ParamDescriptor& descriptor = *found->second;
        const auto play = kPlayDefaults.find(row.mName);
        const float start = play != kPlayDefaults.end() ? play->second : row.mInitial;
        const bool sampleText =
            row.mName.size() > 11 && row.mName.compare(row.mName.size() - 11, 11, "_SamplePath") == 0;
        if (!row.mValue || sampleText)
        {
            if (!descriptor.mDefaultValue.IsData())
                faults.push_back(row.mName + ": the engine takes data, the plug-in a number");
            else if (!row.mValue &&
                     descriptor.mDefaultValue.GetSize() != static_cast<std::size_t>(row.mBytes))
                faults.push_back(row.mName + ": data of " +
                                 std::to_string(descriptor.mDefaultValue.GetSize()) +
                                 " bytes, the engine's " + std::to_string(row.mBytes));
            continue;
        }
        if (!descriptor.mDefaultValue.IsFloat())
        {
            faults.push_back(row.mName + ": the plug-in holds data for a number");
            continue;
        }
        const float start0 = descriptor.mDefaultValue.GetFloat();
        if (row.mKind == 17)
        {
            const std::vector<std::string>& items = descriptor.GetItemNames();
            if (!descriptor.mIsList || items.size() != static_cast<std::size_t>(row.mSteps))
            {
                faults.push_back(row.mName + ": " + std::to_string(items.size()) + " items for " +
                                 std::to_string(row.mSteps) + " steps");
                continue;
            }
            const float step =
                row.mSteps > 1 ? (row.mAt1 - row.mAt0) / static_cast<float>(row.mSteps - 1) : 0.0f;
            for (int k = 0; k < row.mSteps; ++k)
            {
                // An item that is a bare number names the engine's value;
                // the others are a musician's names.
                const std::string& text = items[static_cast<std::size_t>(k)];
                const float plain = row.mAt0 + step * static_cast<float>(k);
                char* end = nullptr;
                const float number = std::strtof(text.c_str(), &end);
                if (text.empty() || *end != '\0')
                    continue;
                if (!NearlyEqual(number, plain))
                {
                    faults.push_back(row.mName + ": item " + std::to_string(k) + " reads " +
                                     items[static_cast<std::size_t>(k)]);
                    break;
                }
            }
            if (EngineStep(start0, row.mSteps) != EngineStep(start, row.mSteps))
                faults.push_back(row.mName + ": starts at step " +
                                 std::to_string(EngineStep(start0, row.mSteps)) + " instead of " +
                                 std::to_string(EngineStep(start, row.mSteps)));
            continue;
        }
        // A value the engine sets itself starts where the engine puts it.
        const bool engineSet = (descriptor.mVstFlags & ParamDescriptor::kVstIsReadOnly) != 0;
        if (!engineSet && !NearlyEqual(start0, start))
            faults.push_back(row.mName + ": starts at " + std::to_string(start0) + " instead of " +
                             std::to_string(start));
        if (row.mKind > 0)
        {
            const float at0 = descriptor.mMapping.NormalizedToPlain(0.0f);
            const float at1 = descriptor.mMapping.NormalizedToPlain(1.0f);
            if (!NearlyEqual(at0, row.mAt0) || !NearlyEqual(at1, row.mAt1))
                faults.push_back(row.mName + ": plain range " + std::to_string(at0) + " .. " +
                                 std::to_string(at1));
            // The curve in between: the host shows what the engine plays.
            Velkaro::MappingTools::ParamMapping engine;
            Velkaro::MappingTools::PotardMappingUtils::SetupMapping(
                engine, static_cast<uint32_t>(row.mKind), -1, row.mKind == 13 ? row.mAt1 : row.mAt0,
                row.mKind == 13 ? row.mAt0 : row.mAt1, row.mShaped ? row.mShape : 1.0f, 0.5f);
            for (const float n : {0.25f, 0.5f, 0.75f})
                if (!NearlyEqual(descriptor.mMapping.NormalizedToPlain(n), engine.NormalizedToPlain(n)))
                {
                    faults.push_back(row.mName + ": plays " + std::to_string(engine.NormalizedToPlain(n)) +
                                     " at " + std::to_string(n) + ", shows " +
                                     std::to_string(descriptor.mMapping.NormalizedToPlain(n)));
                    break;
                }
        }
    }
    // The framework's voice limit is offered to every engine; this one keeps
    // its voices per zone and has no such parameter.
    for (const auto& [engineName, descriptor] : byEngineName)
        if (engineNames.count(engineName) == 0 && engineName != "PolyLimiter")
            faults.push_back(descriptor->mName + ": drives " + engineName +
                             ", which the engine does not have");
    return faults;
}

// In the child: reads the file as the main instrument and reports; the
// status it returns is the child's.
int CheckContentsFile()
{
    const wrapperlib_test::LogLines log("description error\n");
    wrapperlib_test::FixtureLoader loader(0, true, false, {"KeyLab", "MiniLab"});
    const int status = loader.Load(kContentsFile, "testhost");
    if (status != MultiThreadLoader::kRead)
    {
        for (const std::string& line : log.GetLines())
            std::fprintf(stderr, "%s", line.c_str());
        std::fprintf(stderr, "read failed\n");
        return 2;
    }
    const ParameterDescriptors& tables = loader.GetInstrumentParamDesc();
    std::vector<std::string> faults = CompareWithEngineTable(tables);

    // What the rest of the plug-in relies on.
    auto expect = [&faults](bool condition, const std::string& fault)
    {
        if (!condition)
            faults.push_back(fault);
    };
    expect(tables.GetInstrumentVersionGenerated() == "1.1.0.1554", "resources version");
    const auto& processors = *CSingleton<Velkaro::WrapperLib::ProcessorDescriptors>::GetInstance();
    expect(processors.GetCount() == 1 && processors.GetAt(0).mType == "./libzamProcessor.so" &&
               processors.GetAt(0).mIsMain,
           "engine library");
    expect(tables.HasMIDICCHelpers() &&
               tables.GetVstParamCount() - tables.GetFirstMIDICCHelperVstIndex() == 2080,
           "MIDI CC helpers");
    for (const char* name : {"VST3_CtrlAllNotesOff", "VST3_CtrlAllSoundsOff", "VST3_PitchBend",
                             "VST3_CtrlModWheel", "VST3_CtrlSustainOnOff", "VST3_AfterTouch", "MIDI Channel",
                             "MIDI Assign", "PresetLoading", "KeyboardZone1_SamplePath"})
        expect(tables.GetIdByName(name).has_value(), std::string("missing ") + name);
    int32_t controller = 0;
    const auto allNotesOff = tables.GetIdByName("VST3_CtrlAllNotesOff");
    expect(allNotesOff && tables.FindMidiControllerForParam(*allNotesOff, controller) == 0 &&
               controller == 123,
           "all notes off on controller 123");
    const auto allSoundsOff = tables.GetIdByName("VST3_CtrlAllSoundsOff");
    expect(allSoundsOff && tables.FindMidiControllerForParam(*allSoundsOff, controller) == 0 &&
               controller == 120,
           "all sounds off on controller 120");
    expect(tables.GetChannelMidiControllerParams().count({-1, 129}) == 1, "pitch bend on every channel");

    for (const std::string& fault : faults)
        std::fprintf(stderr, "%s\n", fault.c_str());
    return faults.empty() ? 0 : 1;
}

// The check's scopes end before the child exits: its log root goes with
// them, not left in the child's scratch folder.
[[noreturn]] void CheckContentsFileInThisProcess()
{
    std::exit(CheckContentsFile());
}

TEST(ContentsFile, MatchesTheEngineTableAndPlaysFromItsDefaults)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckContentsFileInThisProcess(), ::testing::ExitedWithCode(0), "");
}

} // namespace
