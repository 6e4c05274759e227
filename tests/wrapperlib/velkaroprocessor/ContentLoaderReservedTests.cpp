/*
 * Feeds short inline XML instrument files to the content loader through a ContentFixture and
 * checks the parameter tables, the processor registry and the log that result. Most tests concern
 * what the loader adds by itself: reserved host parameters, MIDI CC helpers and automatic internal
 * parameters. Expected ids are the number of parameters the file declares plus a fixed offset, so
 * a change of order or count shows up as a shifted id. The ProcessorDescriptors singleton outlives
 * a fixture, so main-instrument files take fresh processor names from UniqueProcessor.
 * MainContents, kControls and Main() together build a file that passes the mandatory-control
 * check.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/wrapperlib/velkaroprocessor/ContentFixture.h"

namespace
{

using Velkaro::MultiThreadLoader;
using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParameterDescriptors;
using Velkaro::WrapperLib::ProcessorDescriptors;
using wrapperlib_test::ContentFixture;
using wrapperlib_test::FixtureOptions;

// A main-instrument file of its own processor (processor names are unique in
// the process), with the mandatory controls unless told otherwise.
std::string MainContents(const std::string& processor, const std::string& vst, const std::string& internal,
                         const std::string& rootAttributes = "version=\"1.0.0\"")
{
    // The arguments are pasted in unescaped, so vst and internal must be well-formed XML
    // fragments. The processor carries no is_main attribute: being the only one in the file makes
    // it the main one. Its libpath and libname are joined to "./libzamProcessor.so".
    return "<rootnode " + rootAttributes + "><processor instance=\"" + processor +
           "\" libname=\"zamProcessor\" libpath=\".\"/><vst>" + vst + "</vst><internal>" + internal +
           "</internal></rootnode>";
}

// Makes a processor name by appending the fixture's next instrument number to the stem. Reusing a
// fixed name in two main-instrument files would end the second load with "Duplicate processor
// name".
std::string UniqueProcessor(const char* stem)
{
    return stem + std::to_string(ContentFixture::NextInstrument());
}

// The two controls that a main instrument must declare in its vst section. They take two host ids,
// which tests that compute ids have to count. kMandatoryCases copies this string during static
// initialization, so it has to stay defined above that table.
const std::string kControls = "<param name=\"VST3_CtrlAllNotesOff\"/><param name=\"VST3_CtrlAllSoundsOff\"/>";

// Options for loading as a main instrument. Without mMain the mandatory controls are not demanded,
// no CC helpers are added, and the processor must be one that is registered already.
FixtureOptions Main()
{
    FixtureOptions options;
    options.mMain = true;
    options.mTestHost = false;
    options.mControllers = {"KeyLab", "MiniLab", "Other"};
    return options;
}

TEST(ContentLoaderReserved, MainInstrumentGetsItsReservedParametersAndHelpers)
{
    ContentFixture fixture;
    const std::string processor = UniqueProcessor("MainEngine");
    // The file declares four host parameters, so A gets id 0, VST3_PitchBend 1,
    // VST3_CtrlAllNotesOff 2 and VST3_CtrlAllSoundsOff 3. The reserved ones begin at id 4.
    ASSERT_EQ(
        fixture.LoadText(
            MainContents(processor, "<param name=\"A\"/><param name=\"VST3_PitchBend\"/>" + kControls, ""),
            Main()),
        MultiThreadLoader::kRead);
    const ParameterDescriptors& tables = fixture.Tables();
    // Number of host parameters in the file, and so the id of the first reserved one. Adding a
    // parameter to the text above means raising this too.
    const uint32_t n = 4;
    // 81 is 16 program changes, 16 navigation parameters and 49 MPE parameters (three groups of 16
    // and one global brightness). 2080 is 130 controllers for each of 16 channels.
    ASSERT_EQ(tables.GetVstParamCount(), n + 81 + 2080);
    EXPECT_EQ(tables.GetFirstMIDICCHelperVstIndex(), n + 81);
    EXPECT_EQ(tables.GetDescriptor(n + 81).mName, "MIDI CC helper 0 [1]");
    // Helpers run through the 130 controllers of one channel before the next channel starts: 2079
    // = 15 * 130 + 129, so the last is controller 129 of channel 16. Controllers are named from 0,
    // channels from 1.
    EXPECT_EQ(tables.GetDescriptor(n + 81 + 2079).mName, "MIDI CC helper 129 [16]");
    const ParamDescriptor& helper = tables.GetDescriptor(n + 81 + 130 + 5);
    EXPECT_EQ(helper.mName, "MIDI CC helper 5 [2]");
    // A helper not moved reads 0, as the host sees it; the position a host
    // moved it to is kept in the host's state, never in a preset.
    EXPECT_EQ(helper.mDefaultValue.GetFloat(), 0.0f);
    // The reset value is separate from the default one: -1 here, against a default of 0.
    EXPECT_EQ(helper.mResetValue, -1.0f);
    EXPECT_TRUE(helper.mSavedInState);
    EXPECT_FALSE(helper.mSavedInPreset);
    EXPECT_EQ(helper.mVstFlags, ParamDescriptor::kVstIsHidden);
    EXPECT_FALSE(helper.mShouldBeSentToEngine);

    const ParamDescriptor& program = tables.GetDescriptor(n);
    EXPECT_EQ(program.mName, "VST_ProgramChange0");
    EXPECT_EQ(program.mVstFlags, ParamDescriptor::kVstIsProgramChange);
    EXPECT_EQ(program.mVstUnitId, 1);
    EXPECT_EQ(program.GetItemCount(), 128u);
    // The whole flags word is compared, so this also proves that a program change is stored
    // neither in the state nor in a preset.
    EXPECT_EQ(program.GetFlagsWord(), ParamDescriptor::kIgnoreOnLoad);

    // Navigation parameters start after the 16 program changes. With n = 4, "Browse Preset" is id
    // 21 and "Previous Preset" id 31.
    const ParamDescriptor& browse = tables.GetDescriptor(n + 16 + 1);
    EXPECT_EQ(browse.mName, "Browse Preset");
    EXPECT_EQ(browse.mDisplayName, "Navigate through presets");
    EXPECT_EQ(browse.mVstFlags, ParamDescriptor::kVstIsReadOnly);
    EXPECT_EQ(browse.mMidiAssignable, 1u);
    EXPECT_EQ(tables.GetDescriptor(n + 16 + 11).mName, "Previous Preset");
    EXPECT_EQ(tables.GetDescriptor(n + 16 + 11).mDefaultValue.GetFloat(), 0.0f);

    // The MPE group starts after the 16 program changes and the 16 navigation parameters. Its
    // first 16 are pitch bends, then come 16 pressures, 16 brightnesses and the global brightness
    // at offset 48.
    const ParamDescriptor& bend = tables.GetDescriptor(n + 32);
    EXPECT_EQ(bend.mName, "MPE_PitchBend_0");
    EXPECT_EQ(bend.mProcessorParamName, "MPE_PitchBend_0");
    EXPECT_EQ(bend.mProcessorIndex,
              CSingleton<ProcessorDescriptors>::GetInstance()->FindByName(processor).mIndex);
    // The plain range of a bend starts at -1 and the parameter rests at the normalized middle,
    // 0.5. Pressure, 16 places further on, rests at the bottom instead.
    EXPECT_FLOAT_EQ(bend.mMapping.NormalizedToPlain(0.0f), -1.0f);
    EXPECT_EQ(bend.mDefaultValue.GetFloat(), 0.5f);
    EXPECT_EQ(tables.GetDescriptor(n + 32 + 16).mDefaultValue.GetFloat(), 0.0f) << "pressure rests at 0";
    EXPECT_EQ(tables.GetDescriptor(n + 32 + 48).mName, "MPE_GlobalBrightness");
    // The border lies exactly at n: id 4 is reserved, while id 3 is still the file's own
    // VST3_CtrlAllSoundsOff.
    EXPECT_TRUE(tables.IsReservedParameter(n));
    EXPECT_FALSE(tables.IsReservedParameter(n - 1));

    // Keys are pairs of channel and controller number, with channels counted from 0 and -1
    // standing for no single channel. Controller 129 is pitch bend, 128 pressure and 74
    // brightness. With n = 4, {3, 129} leads to id 39, {15, 128} to 67, {0, 74} to 68 and {-1, 74}
    // to 84. {-1, 129} leads to the file's own VST3_PitchBend, id 1.
    const auto& channels = tables.GetChannelMidiControllerParams();
    EXPECT_EQ(channels.at({3, 129}), n + 32 + 3);
    EXPECT_EQ(channels.at({15, 128}), n + 32 + 16 + 15);
    EXPECT_EQ(channels.at({0, 74}), n + 32 + 32);
    EXPECT_EQ(channels.at({-1, 74}), n + 32 + 48);
    EXPECT_EQ(channels.at({-1, 129}), 1u);

    // The host's pitch bend reaches the engine through its controller only.
    const ParamDescriptor& hostBend = tables.GetDescriptor(1);
    EXPECT_EQ(hostBend.mVstFlags, 0);
    EXPECT_EQ(hostBend.mMidiAssignable, 0u);
    EXPECT_EQ(tables.GetReservedMidiControllerParams().at(129), 1u);
    EXPECT_EQ(tables.GetReservedMidiControllerParams().at(123), 2u);
    // The file does not declare VST3_CtrlSustainOnOff, so controller 64 has no entry: the map
    // holds bindings for declared parameters.
    EXPECT_EQ(tables.GetReservedMidiControllerParams().count(64), 0u);

    // The mandatory controls are neither stored nor reloaded.
    EXPECT_EQ(tables.GetDescriptor(2).GetFlagsWord() & 0x13, ParamDescriptor::kIgnoreOnLoad);

    // The registered type is the library's path, made of libpath, "/lib", libname and ".so".
    const ProcessorDescriptors& processors = *CSingleton<ProcessorDescriptors>::GetInstance();
    EXPECT_EQ(processors.FindByName(processor).mType, "./libzamProcessor.so");
    EXPECT_TRUE(processors.FindByName(processor).mIsMain);
}

// An instrument loaded without the main option still gets the 81 reserved parameters but none of
// the 2080 helpers: two declared parameters give 83 in total.
TEST(ContentLoaderReserved, OtherInstrumentsGetNoHelpers)
{
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load("<vst><param name=\"A\"/><param name=\"B\"/></vst><internal/>"),
              MultiThreadLoader::kRead);
    EXPECT_EQ(fixture.Tables().GetVstParamCount(), 2u + 81u);
    EXPECT_FALSE(fixture.Tables().HasMIDICCHelpers());
}

// The root attribute brimsel_params switches the mapping slots on and off. With "1" the loader
// adds 54 internal parameters, with "0" the 14 that remain without the two series of 20 slots.
TEST(ContentLoaderReserved, AutomaticInternalParameters)
{
    struct Case
    {
        const char* brimsel;
        std::size_t count;
    };
    for (const Case c : {Case{"1", 54}, Case{"0", 14}})
    {
        ContentFixture fixture;
        FixtureOptions options;
        options.mControllers = {"KeyLab", "MiniLab", "Other"};
        ASSERT_EQ(fixture.LoadText(ContentFixture::Contents(
                                       "<vst/><internal><param name=\"Own\"/></internal>",
                                       std::string("version=\"1.0.0\" brimsel_params=\"") + c.brimsel + "\""),
                                   options),
                  MultiThreadLoader::kRead);
        const ParameterDescriptors& tables = fixture.Tables();
        // The extra one is the file's own parameter "Own", which precedes the automatic ones.
        ASSERT_EQ(tables.GetInternalParamCount(), 1 + c.count) << c.brimsel;
        EXPECT_EQ(tables.GetIdByName("__Mapped__19").has_value(), c.count == 54);
        // Internal ids start at 0x80000000. "Own" takes that one, so CPU, the first automatic
        // parameter, is at 0x80000001.
        EXPECT_EQ(tables.GetDescriptor(0x80000001u).mName, "CPU");
        EXPECT_EQ(fixture.Param("MIDI Channel").GetItemCount(), 17u);
        EXPECT_EQ(fixture.Param("MIDI Channel").GetFlagsWord(),
                  ParamDescriptor::kSavedInState | ParamDescriptor::kSavedInPrefFile);
        // The item names are the fixture's controllers in the order given, with "None" appended by
        // the loader.
        EXPECT_EQ(fixture.Param("MIDI Controller").GetItemNames(),
                  (std::vector<std::string>{"KeyLab", "MiniLab", "Other", "None"}));
        EXPECT_EQ(fixture.Param("ParamIdMidiAssignmentChanged").mDefaultValue.GetSize(), 24u);
        EXPECT_EQ(fixture.Param("PluginHostType").GetItemCount(), 48u);
        EXPECT_EQ(fixture.Param("PluginHostType").GetItemNames()[38], "Studio One");
        // The items carry the engine values up to 512, and counting 0 as a value makes 513 of
        // them.
        EXPECT_EQ(fixture.Param("PolyLimiter").GetItemCount(), 513u);
        EXPECT_EQ(fixture.Param("PolyLimiter").GetItemProcessorValues().back(), 512);
        EXPECT_TRUE(fixture.Param("GUI Visible").mShouldBeSentToEngine);
        EXPECT_EQ(fixture.Param("GUI Visible").mProcessorParamName, "GUI Visible");
        // The slots exist only in the larger set, and looking up "__HW_Mapped__3" makes sense
        // there alone.
        if (c.count == 54)
        {
            EXPECT_EQ(fixture.Param("__HW_Mapped__3").mDisplayName, "__HW_Mapped__3");
            EXPECT_TRUE(fixture.Param("__HW_Mapped__3").mIsMappingParam);
            EXPECT_TRUE(tables.IsReservedParameter(0x80000001u));
            EXPECT_FALSE(tables.IsReservedParameter(0x80000000u));
        }
    }
}

// Two outcomes for a file that declares a name the loader adds itself. CPU is tolerated: the
// file's declaration stays in force, shown by its 8 data bytes, and a warning is logged.
// PolyLimiter is refused as a duplicate name and the load fails.
TEST(ContentLoaderReserved, DeclaredAutomaticParameters)
{
    ContentFixture keeps;
    ASSERT_EQ(keeps.Load("<vst/><internal><param name=\"CPU\" datasize=\"8\"/></internal>"),
              MultiThreadLoader::kRead);
    EXPECT_EQ(keeps.Param("CPU").mDefaultValue.GetSize(), 8u);
    EXPECT_TRUE(keeps.Log().Contains("description", "warning",
                                     "Internal parameter CPU is automatically added on the ContentLoader - "
                                     "please remove it from the param xml file"));

    ContentFixture fails;
    EXPECT_EQ(fails.Load("<vst/><internal><param name=\"PolyLimiter\"/></internal>"),
              MultiThreadLoader::kFailed);
    EXPECT_TRUE(fails.Logged("PolyLimiter: duplicate parameter name."));
}

// One row of the mandatory-parameter table. vst and internal are the inner XML of the two
// sections; message is looked for in the log only when read is false, so passing rows leave it
// empty.
struct MandatoryCase
{
    const char* what;
    std::string vst;
    std::string internal;
    bool read;
    const char* message;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the row's text when a case
// fails, instead of a dump of the struct's bytes.
void PrintTo(const MandatoryCase& mandatory, std::ostream* out)
{
    *out << mandatory.what;
}

class ContentLoaderMandatory : public ::testing::TestWithParam<MandatoryCase>
{
};

// Declares prefix + number for first to last, both included: ("KeyboardNote", 1, 3) gives three
// parameters. If first is above last the result is empty.
std::string Series(const std::string& prefix, int first, int last)
{
    std::string params;
    for (int i = first; i <= last; ++i)
        params += "<param name=\"" + prefix + std::to_string(i) + "\"/>";
    return params;
}

// Every row loads under a new processor name, as they all register in the same singleton. A
// failing row must log its own reason as well as the closing line of the check.
TEST_P(ContentLoaderMandatory, Checks)
{
    ContentFixture fixture;
    const int status = fixture.LoadText(
        MainContents(UniqueProcessor("MandatoryEngine"), GetParam().vst, GetParam().internal), Main());
    EXPECT_EQ(status == MultiThreadLoader::kRead, GetParam().read);
    if (!GetParam().read)
    {
        EXPECT_TRUE(fixture.Logged(GetParam().message));
        EXPECT_TRUE(fixture.Logged("[XML] CheckVelkaroMandatoryParameterDescriptors failed, exit."));
    }
}

// A file without any KeyboardNote passes, but once one is declared the full run of 128 is needed.
// In the interrupted row all 128 are present and the load still fails, because "Other" stands
// between 64 and 65: the series has to be contiguous, not just complete. Note colours follow a
// similar rule, with 100 of them not enough.
const MandatoryCase kMandatoryCases[] = {
    {"controls present", kControls, "", true, ""},
    {"all notes off missing", "<param name=\"VST3_CtrlAllSoundsOff\"/>", "", false,
     "[XML] Cannot find mandatory parameter VST3_CtrlAllNotesOff"},
    {"all sounds off missing", "<param name=\"VST3_CtrlAllNotesOff\"/>", "", false,
     "[XML] Cannot find mandatory parameter VST3_CtrlAllSoundsOff"},
    {"keyboard notes complete", kControls, Series("KeyboardNote", 1, 128), true, ""},
    {"keyboard notes stop at 127", kControls, Series("KeyboardNote", 1, 127), false,
     "[XML] One parameter KeyboardNote is defined - 128 need to be defined to handle the keyboard gui "
     "automatically"},
    {"keyboard notes interrupted", kControls,
     Series("KeyboardNote", 1, 64) + "<param name=\"Other\"/>" + Series("KeyboardNote", 65, 128), false,
     "[XML] One parameter KeyboardNote is defined"},
    {"note colours incomplete", kControls, Series("NoteColor", 1, 100), false,
     "[XML] CheckVelkaroMandatoryParameterDescriptors failed"},
};

// The generated tests are named by row index, so inserting a row in the middle of the table
// renames the ones after it. New rows at the end keep existing test filters valid.
INSTANTIATE_TEST_SUITE_P(Table, ContentLoaderMandatory, ::testing::ValuesIn(kMandatoryCases));

// A plain TEST may share the suite name here because the parameterized tests are registered as
// Table/ContentLoaderMandatory. The flags word is compared whole, so no storage flag may be set.
TEST(ContentLoaderMandatory, PresetLoadingIsNeitherStoredNorReloaded)
{
    ContentFixture fixture;
    ASSERT_EQ(fixture.Load("<vst/><internal><param name=\"PresetLoading\"/></internal>"),
              MultiThreadLoader::kRead);
    EXPECT_EQ(fixture.Param("PresetLoading").GetFlagsWord(), ParamDescriptor::kIgnoreOnLoad);
}

// Checks how the main processor is chosen and how a library path is made. The cases run in order
// against one registry, and the last depends on the name registered by the first, so they cannot
// be reordered or run singly.
TEST(ContentLoaderProcessors, MainProcessorAndLibraryPath)
{
    struct Case
    {
        const char* what;
        std::string processors;
        bool read;
        std::string message;
    };
    // The first and the last case both use name a: the first registers it, the last must collide
    // with it. The variants of b carry suffixes so that no other case collides.
    const std::string a = UniqueProcessor("ProcA");
    const std::string b = UniqueProcessor("ProcB");
    const Case cases[] = {
        {"one processor is the main one", "<processor instance=\"" + a + "\" libname=\"x\" libpath=\"\"/>",
         true, ""},
        {"two without a main one",
         "<processor instance=\"" + b + "\" libname=\"x\" libpath=\".\"/><processor instance=\"" + b +
             "b\" libname=\"y\" libpath=\".\"/>",
         false, "ProcessorDescriptors: main processor not found."},
        {"processor without library", "<processor instance=\"" + b + "c\" libpath=\".\"/>", false,
         "Attribute (libname) required not defined"},
        {"processor named twice", "<processor instance=\"" + a + "\" libname=\"x\" libpath=\".\"/>", false,
         "Duplicate processor name " + a},
    };
    for (const Case& c : cases)
    {
        ContentFixture fixture;
        const int status = fixture.LoadText("<rootnode version=\"1.0.0\">" + c.processors + "<vst>" +
                                                kControls + "</vst><internal/></rootnode>",
                                            Main());
        EXPECT_EQ(status == MultiThreadLoader::kRead, c.read) << c.what;
        if (!c.read)
            EXPECT_TRUE(fixture.Logged(c.message)) << c.what;
    }
    // The record of the first case is still there after its fixture is gone. Its empty libpath
    // gives "/libx.so"; had the duplicate replaced it, this would read "./libx.so".
    EXPECT_EQ(CSingleton<ProcessorDescriptors>::GetInstance()->FindByName(a).mType, "/libx.so");
    EXPECT_FALSE(CSingleton<ProcessorDescriptors>::GetInstance()->FindByName(b + "b").mIsMain);
}

// The call that opens the engine ahead comes once the processors are
// listed and before the parameters are read; a file that fails before its
// processors, or another instrument's file, makes none.
TEST(ContentLoaderProcessors, TheListedCallComesOnceBetweenTheProcessorsAndTheParameters)
{
    struct Case
    {
        const char* what;
        bool main;
        std::string text;
        int calls;
    };
    // Shared by the first row's text and the callback below, which asks the registry for exactly
    // this name. The row with the bad version uses another name.
    const std::string processor = UniqueProcessor("Listed");
    const Case cases[] = {
        {"main instrument", true, MainContents(processor, "<param name=\"A\"/>" + kControls, ""), 1},
        {"not parsed", true, "<rootnode version=\"1.0.0\"><vst>", 0},
        {"bad version", true, MainContents(UniqueProcessor("Listed"), kControls, "", "version=\"200.0.0\""),
         0},
        {"other instrument", false, ContentFixture::Contents("<vst><param name=\"A\"/></vst><internal/>"), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ContentFixture fixture;
        // The callback stores its findings here by reference, so these must stay in scope until
        // LoadText returns. They are checked afterwards, outside the loader's call.
        int calls = 0;
        bool listed = false;
        std::size_t paramsAtCall = 0;
        FixtureOptions options = c.main ? Main() : FixtureOptions{};
        options.mProcessorsListed = [&]
        {
            ++calls;
            listed = CSingleton<ProcessorDescriptors>::GetInstance()->Contains(processor);
            paramsAtCall = fixture.Tables().GetVstParamCount();
        };
        fixture.LoadText(c.text, options);
        EXPECT_EQ(calls, c.calls);
        // Zero parameters at the call and more than zero after the load place the call between the
        // two steps. Rows without a call have nothing recorded to check.
        if (calls == 1)
        {
            EXPECT_TRUE(listed);
            EXPECT_EQ(paramsAtCall, 0u);
            EXPECT_GT(fixture.Tables().GetVstParamCount(), 0u);
        }
    }
}

// A processor with an empty instance name is logged and skipped without failing the load. The
// other processor carries is_main="1", so the case does not lean on the rule that a single
// processor becomes the main one.
TEST(ContentLoaderProcessors, AnEmptyInstanceIsLoggedAndLeftOut)
{
    ContentFixture fixture;
    const std::string main = UniqueProcessor("ProcE");
    EXPECT_EQ(fixture.LoadText("<rootnode version=\"1.0.0\"><processor instance=\"\" libname=\"x\" "
                               "libpath=\".\"/><processor instance=\"" +
                                   main + "\" libname=\"x\" libpath=\".\" is_main=\"1\"/><vst>" + kControls +
                                   "</vst><internal/></rootnode>",
                               Main()),
              MultiThreadLoader::kRead);
    EXPECT_TRUE(fixture.Logged("empty id or type of descriptor"));
    EXPECT_TRUE(fixture.Logged("processor descriptor could not be added"));
    EXPECT_TRUE(fixture.Logged("[LOG] ## instance_name = "));
    EXPECT_FALSE(CSingleton<ProcessorDescriptors>::GetInstance()->Contains(""));
}

// The framework's own internal parameters follow the file's, in this order,
// each with its value, storage and engine settings.
TEST(ContentLoaderReserved, AutomaticInternalParametersInTheirOrder)
{
    // One row for each automatic parameter, without the mapping slots. rest is the default value
    // and is compared only for float rows; items is 0 where a parameter has no item list.
    const struct
    {
        std::string name;
        std::size_t dataSize; // 0: a float
        float rest;
        bool engine;
        bool state;
        bool preset;
        bool notSetModified;
        bool ignoreOnLoad;
        std::size_t items;
    } rows[] = {
        {"CPU", 0, 0.0f, false, false, false, true, false, 0},
        {"MIDI Channel", 0, 0.0f, false, true, false, false, false, 17},
        {"MIDI Assign", 0, 0.0f, false, false, false, true, true, 2},
        {"ParamIdMidiAssignmentChanged", 24, 0.0f, false, false, false, true, true, 0},
        {"CurrentParamIdSelectedForMidiCCAssignment", 0, -1.0f, false, false, false, true, true, 0},
        {"MIDI Controller", 0, 0.5f, false, false, false, false, true, 2},
        {"MidiControllerName", 32, 0.0f, false, true, false, true, false, 0},
        {"Hardware Display", 32, 0.0f, false, false, false, true, false, 0},
        {"Preview Mode", 0, 0.0f, false, false, false, true, false, 0},
        {"Hardware MyrvanMk2 Filter Display", 0, 0.0f, false, false, false, true, false, 10},
        {"Hardware MyrvanMk2 Filter Mode", 0, 0.0f, false, false, false, true, false, 2},
        {"GUI Visible", 0, 0.0f, true, false, false, true, false, 0},
        {"PluginHostType", 0, 0.0f, false, false, false, true, false, 48},
        {"PolyLimiter", 0, 0.0f, true, false, false, true, false, 513},
    };
    ContentFixture fixture;
    FixtureOptions options;
    // A single controller name gives "MIDI Controller" two items, the name itself and the appended
    // "None", which is the 2 in its row.
    options.mControllers = {"KeyLab"};
    ASSERT_EQ(fixture.Load("<vst/><internal><param name=\"Own\"/></internal>", options),
              MultiThreadLoader::kRead);
    const ParameterDescriptors& tables = fixture.Tables();
    // The forty mapping slots sit between the fifth row and the sixth.
    uint32_t id = 0x80000001u;
    for (std::size_t k = 0; k < std::size(rows); ++k)
    {
        // Five rows use ids 0x80000001 to 0x80000005. The forty slots then take the ids up to
        // 0x8000002D, and "MIDI Controller" follows at 0x8000002E.
        if (k == 5)
        {
            // All twenty "__Mapped__" slots come before the twenty "__HW_Mapped__" ones. id
            // advances with them, so the rows after this block are looked up at the right place.
            for (const char* prefix : {"__Mapped__", "__HW_Mapped__"})
                for (int n = 0; n < 20; ++n)
                    EXPECT_EQ(tables.GetDescriptor(id++).mName, prefix + std::to_string(n));
        }
        const auto& row = rows[k];
        const ParamDescriptor& d = tables.GetDescriptor(id++);
        // An assertion rather than an expectation: after a wrong name the remaining ids are
        // shifted too, and further rows would only add noise.
        ASSERT_EQ(d.mName, row.name) << k;
        if (row.dataSize == 0)
            EXPECT_EQ(d.mDefaultValue.GetFloat(), row.rest) << row.name;
        else
            EXPECT_EQ(d.mDefaultValue.GetSize(), row.dataSize) << row.name;
        EXPECT_EQ(d.mShouldBeSentToEngine, row.engine) << row.name;
        EXPECT_EQ(bool(d.mSavedInState), row.state) << row.name;
        EXPECT_EQ(bool(d.mSavedInPreset), row.preset) << row.name;
        EXPECT_EQ(bool(d.mNotSetModified), row.notSetModified) << row.name;
        EXPECT_EQ(bool(d.mIgnoreOnLoad), row.ignoreOnLoad) << row.name;
        EXPECT_EQ(d.GetItemCount(), row.items) << row.name;
        EXPECT_EQ(d.mMidiAssignable, 0u) << row.name;
    }
    // id now stands one past the last parameter. 1 own, 14 rows and 40 slots make 55, so this
    // fails if the loader appends something after PolyLimiter.
    EXPECT_EQ(tables.GetInternalParamCount(), id - 0x80000000u);
    EXPECT_EQ(fixture.Param("Hardware MyrvanMk2 Filter Display").GetItemNames().back(), "Btn9");
    EXPECT_EQ(fixture.Param("Hardware MyrvanMk2 Filter Mode").GetItemNames(),
              (std::vector<std::string>{"Category", "Preset"}));
}

// The host sees the browsing parameters after the program changes, in this
// order, with these words, resting values and learn settings.
TEST(ContentLoaderReserved, NavigationParametersInTheirOrderWithTheirWords)
{
    // The order of the rows is the order of the ids. The first eleven rest at 0.5 and the last
    // five at 0; learnable is the expected mMidiAssignable.
    const struct
    {
        const char* name;
        const char* display;
        float rest;
        uint32_t learnable;
    } rows[] = {
        {"Select Preset Timeout", "Select Preset Timeout", 0.5f, 0},
        {"Browse Preset", "Navigate through presets", 0.5f, 1},
        {"Validate Preset", "Select Preset", 0.5f, 1},
        {"Browse Filter", "Navigate through filters", 0.5f, 1},
        {"Validate Filter", "Add/Remove selected filter", 0.5f, 1},
        {"Select Multi Filter", "Select Multi Filter", 0.5f, 0},
        {"Clear Filters", "Clear Filters", 0.5f, 0},
        {"Active Filter Preset", "Active Filter Preset", 0.5f, 0},
        {"Active Filter Category", "Active Filter Category", 0.5f, 0},
        {"Browse Back", "Browse Back", 0.5f, 0},
        {"SendValuesToMIDIController", "SendValuesToMIDIController", 0.5f, 0},
        {"Previous Preset", "Previous Preset", 0.0f, 1},
        {"Next Preset", "Next Preset", 0.0f, 1},
        {"Select MyrvanMk2 Filter", "Select MyrvanMk2 Filter", 0.0f, 0},
        {"Oct Minus", "Oct Minus", 0.0f, 0},
        {"Oct Plus", "Oct Plus", 0.0f, 0},
    };
    ContentFixture fixture;
    ASSERT_EQ(fixture.LoadText(MainContents(UniqueProcessor("ProcN"), kControls, ""), Main()),
              MultiThreadLoader::kRead);
    const uint32_t first = 2 + 16; // the file's two controls, the program changes
    for (uint32_t k = 0; k < std::size(rows); ++k)
    {
        const ParamDescriptor& d = fixture.Tables().GetDescriptor(first + k);
        EXPECT_EQ(d.mName, rows[k].name) << k;
        EXPECT_EQ(d.mDisplayName, rows[k].display) << rows[k].name;
        EXPECT_EQ(d.mDefaultValue.GetFloat(), rows[k].rest) << rows[k].name;
        EXPECT_EQ(d.mMidiAssignable, rows[k].learnable) << rows[k].name;
        EXPECT_EQ(d.mVstFlags, ParamDescriptor::kVstIsReadOnly) << rows[k].name;
        EXPECT_FALSE(d.mShouldBeSentToEngine) << rows[k].name;
        // Masked, unlike the exact comparisons elsewhere, so other flags on these parameters do
        // not matter here.
        EXPECT_EQ(d.GetFlagsWord() & ParamDescriptor::kIgnoreOnLoad, ParamDescriptor::kIgnoreOnLoad)
            << rows[k].name;
    }
    // Id 18 + 16 = 34 must be the first MPE parameter, which proves that the sixteen rows are the
    // complete navigation group.
    EXPECT_EQ(fixture.Tables().GetDescriptor(first + std::size(rows)).mName, "MPE_PitchBend_0");
}

// Each VST3 controller parameter a file declares reaches the engine through
// its own controller number.
TEST(ContentLoaderReserved, EveryHostControllerParameterIsBoundToItsController)
{
    // Numbers 0 to 127 are MIDI controller numbers; 128 and 129 lie above that range and serve for
    // aftertouch and pitch bend.
    const struct
    {
        const char* name;
        int32_t controller;
    } controllers[] = {
        {"VST3_PitchBend", 129},         {"VST3_AfterTouch", 128},        {"VST3_CtrlSustainOnOff", 64},
        {"VST3_CtrlSustenutoOnOff", 66}, {"VST3_CtrlSoftPedalOnOff", 67}, {"VST3_CtrlExpression", 11},
        {"VST3_CtrlModWheel", 1},        {"VST3_CtrlBreath", 2},          {"VST3_CtrlAllNotesOff", 123},
        {"VST3_CtrlAllSoundsOff", 120},  {"VST3_CtrlOmniModeOff", 124},   {"VST3_CtrlOmniModeOn", 125},
        {"VST3_CtrlPolyModeOnOff", 126}, {"VST3_CtrlPolyModeOn", 127},
    };
    // The text is built from the table itself. It includes both mandatory controls, so the file
    // loads without kControls.
    std::string vst;
    for (const auto& c : controllers)
        vst += std::string("<param name=\"") + c.name + "\"/>";
    ContentFixture fixture;
    ASSERT_EQ(fixture.LoadText(MainContents(UniqueProcessor("ProcC"), vst, ""), Main()),
              MultiThreadLoader::kRead);
    const auto& bound = fixture.Tables().GetReservedMidiControllerParams();
    // Equal sizes rule out bindings beyond the fourteen declared here; the loop then checks that
    // the declared ones are present.
    EXPECT_EQ(bound.size(), std::size(controllers));
    for (const auto& c : controllers)
    {
        const auto found = bound.find(c.controller);
        // Must stop the test on failure, since the next line dereferences the iterator.
        ASSERT_NE(found, bound.end()) << c.name;
        EXPECT_EQ(found->second, fixture.Tables().GetIdByName(c.name)) << c.name;
    }
}

TEST(ContentLoaderProcessors, EachRecordIsLoggedWithItsLibrary)
{
    ContentFixture fixture;
    const std::string main = UniqueProcessor("ProcL");
    ASSERT_EQ(fixture.LoadText(MainContents(main, kControls, ""), Main()), MultiThreadLoader::kRead);
    EXPECT_TRUE(fixture.Log().Contains("description", "info",
                                       "Processor : id=" + main + ", name=./libzamProcessor.so\n"));
}

// The main instrument's host list is logged as it stands in the file, before
// the reserved parameters: every automatable parameter by index and shown name.
TEST(ContentLoaderLog, TheMainInstrumentListsItsAutomatableHostParameters)
{
    // The argument sets the level of the log categories. The list is written to "parameters" at
    // info, so that category has to be open for the text to appear.
    ContentFixture fixture("description debug\nparameters info\ngui error\ntiming error\n");
    ASSERT_EQ(fixture.LoadText(MainContents(UniqueProcessor("ProcV"),
                                            "<param name=\"A\" display_name=\"Alpha\"/>"
                                            "<param name=\"B\" automatable=\"0\"/><param name=\"C\"/>" +
                                                kControls,
                                            ""),
                               Main()),
              MultiThreadLoader::kRead);
    // B is not automatable and is left out, but the others keep their ids, so the list jumps from
    // 0 to 2. C has no display name and is shown by its name. The blank line right after id 4
    // shows that no reserved parameter is listed.
    EXPECT_TRUE(fixture.Log().Contains(
        "parameters", "info",
        "VST Parameters:\n0: Alpha\n2: C\n3: VST3_CtrlAllNotesOff\n4: VST3_CtrlAllSoundsOff\n\n"));
}

// An instrument that is not the main one cannot bring a processor of its own: it refers to a
// registered one by name. An unknown name leaves it without a processor and the load fails.
TEST(ContentLoaderProcessors, OtherInstrumentsNameAProcessorOfTheMainOne)
{
    ContentFixture fixture;
    EXPECT_EQ(fixture.LoadText("<rootnode version=\"1.0.0\"><processor instance=\"NotDeclaredAnywhere\" "
                               "libname=\"x\" libpath=\".\"/>"
                               "<vst/><internal/></rootnode>"),
              MultiThreadLoader::kFailed);
    EXPECT_TRUE(fixture.Logged("ProcessorDescriptors: processor not found: NotDeclaredAnywhere"));
    EXPECT_TRUE(fixture.Logged("No main processor !"));
}

} // namespace
