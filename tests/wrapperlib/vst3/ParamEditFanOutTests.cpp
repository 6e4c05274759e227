/*
 * Edits parameters on a controller and checks what else each edit moves: linked parameters in a
 * part slot, transfer switches, an all-sounds-off pulse, and the targets behind proxies and
 * macros. Each fixture uses a small BaseController subclass whose LoadContents() binds a hand-made
 * descriptor table to slot 0. The tables live in one process-wide array and are built once each,
 * so their indexes hold from test to test. Edits go in with an origin that says who made them, and
 * that origin often decides the outcome. Results are read from parameter values, listeners, the
 * undo record or a recording host handler.
 */
#include <gtest/gtest.h>

#include "jucevelkarolib/src/preset/InstrumentTable.h"
#include "tests/wrapperlib/EngineLoadParam.h"

#include "wrapperlib/interfaces/IParamListener.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/vst3/BaseController.h"
#include "wrapperlib/src/vst3/collaborators/PresetManager.h"

#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/speech/ITextToSpeechManager.h"

#include "basictools/Paths.h"
#include "basictools/Resources.h"

#include "tests/support/TempRoot.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Velkaro::WrapperLib::BaseController;
using Velkaro::WrapperLib::IParamListener;
using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParamValue;

// Slot 0: the host controllers of a keyboard instrument, one part's
// transfer switch, the MIDI channel and the panic control. The part: the
// same controller and panic, and one parameter nothing links to.
namespace FanOutMainIds
{
// Positions in the lists that FanOutMainInstrument() passes on: visible parameters count from 0,
// internal ones count from 0 again with the top bit set. The 128 notes come after the first three
// internals, so kFirstKeyboardNote + 127 is KeyboardNote128.
constexpr uint32_t kModWheel = 0;
constexpr uint32_t kAllSoundsOff = 1;
constexpr uint32_t kPanic = 2;
constexpr uint32_t kInternal = 0x80000000u;
constexpr uint32_t kTransfer1 = kInternal | 0;
constexpr uint32_t kMidiChannel = kInternal | 1;
constexpr uint32_t kTransfer2 = kInternal | 2;
constexpr uint32_t kFirstKeyboardNote = kInternal | 3;
} // namespace FanOutMainIds

namespace FanOutPartIds
{
// The part's ids start at 1000000, the base of slot 1, plus the position in
// FanOutPartInstrument()'s list.
constexpr uint32_t kModWheel = 1000000u;
constexpr uint32_t kPanic = 1000001u;
constexpr uint32_t kLevel = 1000002u;
} // namespace FanOutPartIds

// Appends a new table on each call and returns its index, so callers keep the result in a static.
int32_t AddFanOutInstrument(const std::vector<std::string>& visibles,
                            const std::vector<std::string>& internals)
{
    auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
    // Table 0 is the main instrument's own, whoever made it first.
    const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
    array->Resize(at + 1);
    auto& tables = array->GetAt(at);
    for (const std::string& name : visibles)
    {
        ParamDescriptor d;
        d.mName = d.mDisplayName = name;
        d.mDefaultValue = ParamValue(0.0f);
        tables.AddVstDescriptor(d, false);
    }
    for (const std::string& name : internals)
    {
        ParamDescriptor d;
        d.mName = d.mDisplayName = name;
        // Internal parameters start at 1, so both transfer switches begin switched on, and so do
        // the notes until a test writes them. The toggle tests count on this.
        d.mDefaultValue = ParamValue(1.0f);
        tables.AddInternalDescriptor(d);
    }
    return static_cast<int32_t>(at);
}

int32_t FanOutMainInstrument()
{
    static const int32_t index = []
    {
        std::vector<std::string> internals = {"SlotTransfer1_VST3_CtrlModWheel", "MIDI Channel",
                                              "SlotTransfer2_VST3_CtrlModWheel"};
        for (int note = 1; note <= 128; ++note)
            internals.push_back("KeyboardNote" + std::to_string(note));
        const int32_t at =
            AddFanOutInstrument({"VST3_CtrlModWheel", "VST3_CtrlAllSoundsOff", "Panic"}, internals);
        Velkaro::Testing::AddEngineLoadParam(
            CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance()->GetAt(
                static_cast<std::size_t>(at)));
        // The host's modulation wheel (controller 1) drives the main
        // instrument's parameter.
        CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance()
            ->GetAt(static_cast<std::size_t>(at))
            .AddReservedMidiControllerParam("VST3_CtrlModWheel", 1);
        return at;
    }();
    return index;
}

// Shares two names with the main table, the modulation wheel and the panic control, and those are
// the ones the tests find linked. Level has no counterpart there and stays put.
int32_t FanOutPartInstrument()
{
    static const int32_t index = AddFanOutInstrument({"VST3_CtrlModWheel", "Panic", "Level"}, {});
    return index;
}

class FanOutController final : public BaseController
{
protected:
    bool LoadContents() override
    {
        return GetDescriptorProxy().SetInstrumentIndexForSlot(0, FanOutMainInstrument());
    }
};

// Keeps what a listener hears, in order. A value that is not a float is noted as -1, which none of
// the edits here uses. It is registered by pointer, so it must be removed from its parameter
// before it goes out of scope.
struct FanOutRecorder : IParamListener
{
    std::vector<std::pair<float, int32_t>> calls;
    void ParamChanged(uint32_t, const ParamValue& value, int32_t source) override
    {
        calls.emplace_back(value.IsFloat() ? value.GetFloat() : -1.0f, source);
    }
};

class ParamEditFanOutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Velkaro::Testing::ProgramTempRoot("tavorin-fanout"); }

    void SetUp() override
    {
        FanOutPartInstrument();
        mPlugin = new FanOutController();
        ASSERT_EQ(mPlugin->initialize(nullptr), Steinberg::kResultOk);
    }
    void TearDown() override
    {
        // gtest runs TearDown() even after a failed assertion in SetUp(), so the controller may
        // not be initialized here. The reference held since new is released in either case.
        if (mPlugin->IsInitialized())
            mPlugin->terminate();
        mPlugin->release();
    }

    // Slot 1 takes the part instrument, as a multi preset's load leaves it.
    void FillPartSlot()
    {
        // The links are refreshed second because they lead to the parameters just made. A failed
        // assertion here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(mPlugin->CreateAndAddAllParameters(1, FanOutPartInstrument()));
        mPlugin->UpdateSlotParamLinks(1);
    }
    void Set(uint32_t id, float value, uint32_t origin = Velkaro::WrapperLib::InternalOrigin)
    {
        ParamValue number(value);
        mPlugin->SetParamValue(origin, id, number);
    }
    float Get(uint32_t id) { return mPlugin->GetParamValue(id); }

    FanOutController* mPlugin = nullptr;
};

TEST_F(ParamEditFanOutTest, ControllerAndPanicEditsReachAFilledPartSlotOnly)
{
    // An empty part slot: the links exist but lead nowhere.
    ASSERT_TRUE(mPlugin->CreateAndAddAllParameters(1, 0));
    EXPECT_FALSE(mPlugin->GetParamLinks().empty());
    std::vector<uint32_t> linked;
    mPlugin->GetLinkedParamIds(FanOutMainIds::kModWheel, linked);
    EXPECT_TRUE(linked.empty());

    FillPartSlot();
    mPlugin->GetLinkedParamIds(FanOutMainIds::kModWheel, linked);
    EXPECT_EQ(linked, std::vector<uint32_t>{FanOutPartIds::kModWheel});
    // The same vector is passed again, so the single entry expected also shows that a call
    // replaces the earlier contents.
    mPlugin->GetLinkedParamIds(FanOutMainIds::kPanic, linked);
    EXPECT_EQ(linked, std::vector<uint32_t>{FanOutPartIds::kPanic});

    Set(FanOutMainIds::kModWheel, 0.25f);
    Set(FanOutMainIds::kPanic, 1.0f);
    EXPECT_EQ(Get(FanOutPartIds::kModWheel), 0.25f);
    EXPECT_EQ(Get(FanOutPartIds::kPanic), 1.0f);
    EXPECT_EQ(Get(FanOutPartIds::kLevel), 0.0f);

    // Emptied again, the part hears nothing more.
    ASSERT_TRUE(mPlugin->CreateAndAddAllParameters(1, 0));
    mPlugin->GetLinkedParamIds(FanOutMainIds::kModWheel, linked);
    EXPECT_TRUE(linked.empty());
}

TEST_F(ParamEditFanOutTest, TransferSwitchAndLiveTabDecideWhetherALinkIsFollowed)
{
    FillPartSlot();
    struct Case
    {
        // Anything above 0 counts as on: 0.001 still lets the edit through, exactly 0 stops it.
        // Holding slot 0's tab stops it even with the switch at 1.
        float transfer;
        bool liveTabHeld;
        bool followed;
    };
    const Case cases[] = {
        {1.0f, false, true},
        {0.001f, false, true},
        {0.0f, false, false},
        {1.0f, true, false},
    };
    // Grows with each case, sending 0.2, 0.3, 0.4 and 0.5, so an edit that is followed differs
    // from what the part held. The last two are not followed, and the part stays at 0.3.
    float value = 0.1f;
    for (const Case& c : cases)
    {
        Set(FanOutMainIds::kTransfer1, c.transfer);
        mPlugin->GetParamMappingMgr().SetSlotButtonHeld(0, c.liveTabHeld);
        const float before = Get(FanOutPartIds::kModWheel);
        value += 0.1f;
        Set(FanOutMainIds::kModWheel, value);
        EXPECT_EQ(Get(FanOutPartIds::kModWheel), c.followed ? value : before)
            << c.transfer << " " << c.liveTabHeld;
        mPlugin->GetParamMappingMgr().SetSlotButtonHeld(0, false);
    }
}

TEST_F(ParamEditFanOutTest, EditUnderAHeldPartTabTogglesThatPartsTransferOncePerGesture)
{
    FillPartSlot();
    auto& mapping = mPlugin->GetParamMappingMgr();
    // With part 1's tab held, a move of the wheel no longer sets the part's wheel; it flips the
    // transfer switch for that controller, from its default 1 to 0.
    mapping.SetSlotButtonHeld(1, true);
    Set(FanOutMainIds::kModWheel, 0.5f);
    EXPECT_EQ(Get(FanOutMainIds::kTransfer1), 0.0f);
    EXPECT_TRUE(mapping.IsSlotTransferDone());
    EXPECT_EQ(mPlugin->GetOutputHWDisplay().GetDisplayText(), "VST3_CtrlModWheel:\nPart 1 Off");
    // The part's controller is not driven while the tab turns switches.
    EXPECT_EQ(Get(FanOutPartIds::kModWheel), 0.0f);

    // Second move of the same gesture: the switch was already flipped, so it stays at 0 instead of
    // going back to 1.
    Set(FanOutMainIds::kModWheel, 0.6f);
    EXPECT_EQ(Get(FanOutMainIds::kTransfer1), 0.0f);

    // Ends the gesture by forgetting which switches were flipped; the next move flips again, from
    // 0 to 1.
    mapping.ClearTransferIds();
    Set(FanOutMainIds::kModWheel, 0.7f);
    EXPECT_EQ(Get(FanOutMainIds::kTransfer1), 1.0f);
    EXPECT_EQ(mPlugin->GetOutputHWDisplay().GetDisplayText(), "VST3_CtrlModWheel:\nPart 1 On");
    mapping.SetSlotButtonHeld(1, false);
}

TEST_F(ParamEditFanOutTest, BothPartTabsHeldToggleBothTransfers)
{
    // With speech on, the toggle is spoken as well as displayed.
    auto* presets = mPlugin->GetPresetManager();
    ASSERT_NE(presets, nullptr);
    // The speech manager is reached through the preset browser controller, so one has to exist
    // before the getters below are called.
    if (!presets->HasPresetBrowserController())
        presets->SetPresetBrowserController(
            std::make_unique<Velkaro::JuceVelkaroLib::PresetBrowserController>("", presets,
                                                                               std::vector<std::string>{}));
    presets->GetPresetBrowserController().mSpeechOn = true;
    auto& speech = presets->GetPresetBrowserController().GetTextToSpeechManager();
    auto& mapping = mPlugin->GetParamMappingMgr();
    // Transfer 1 keeps its default of 1, so the two switches start apart. Each is flipped on its
    // own, to 0 and to 1, rather than both being set alike; the text gives a single state for the
    // pair.
    Set(FanOutMainIds::kTransfer2, 0.0f);
    mapping.SetSlotButtonHeld(1, true);
    mapping.SetSlotButtonHeld(2, true);
    Set(FanOutMainIds::kModWheel, 0.5f);
    EXPECT_EQ(Get(FanOutMainIds::kTransfer1), 0.0f);
    EXPECT_EQ(Get(FanOutMainIds::kTransfer2), 1.0f);
    EXPECT_EQ(mPlugin->GetOutputHWDisplay().GetDisplayText(), "VST3_CtrlModWheel:\nPart 1 & 2 : On");
    // The spoken text joins name and state directly, without the colon and line break of the
    // display.
    EXPECT_EQ(speech.GetLastText(), "VST3_CtrlModWheelPart 1 & 2 : On");
    mapping.SetSlotButtonHeld(1, false);
    mapping.SetSlotButtonHeld(2, false);
}

TEST_F(ParamEditFanOutTest, GuiChangeOfTheMidiChannelPulsesAllSoundsOff)
{
    struct Case
    {
        uint32_t origin;
        bool pulses;
    };
    // 12 is the origin that kGuiEdit names further down; edits from the other two origins set the
    // channel without a pulse.
    const Case cases[] = {{12, true}, {Velkaro::WrapperLib::InternalOrigin, false}, {0, false}};
    for (const Case& c : cases)
    {
        // Two keys sound on the keyboard display; the others are silent and
        // need no release.
        for (uint32_t note = 0; note < 128; ++note)
            Set(FanOutMainIds::kFirstKeyboardNote + note, note == 5 || note == 127 ? 1.0f : 0.0f);
        // Both recorders are registered after the notes are set, so the setup writes are not
        // recorded, and removed before they go out of scope at the end of the case.
        FanOutRecorder recorder;
        FanOutRecorder silentKey;
        mPlugin->GetParameterById(FanOutMainIds::kAllSoundsOff)->AddListener(&recorder);
        // Key index 6 sits beside a sounding key but is silent itself; a release sent to it would
        // show up as a call.
        mPlugin->GetParameterById(FanOutMainIds::kFirstKeyboardNote + 6)->AddListener(&silentKey);
        Set(FanOutMainIds::kMidiChannel, 0.5f, c.origin);
        mPlugin->GetParameterById(FanOutMainIds::kAllSoundsOff)->RemoveListener(&recorder);
        mPlugin->GetParameterById(FanOutMainIds::kFirstKeyboardNote + 6)->RemoveListener(&silentKey);
        using Calls = std::vector<std::pair<float, int32_t>>;
        // The pulse is two changes in this order, 1 and then 0; a single write of 1 would leave
        // the control on.
        const Calls expected = c.pulses ? Calls{{1.0f, 2}, {0.0f, 2}} : Calls{};
        EXPECT_EQ(recorder.calls, expected) << c.origin;
        // The keys sounding on the old channel are released with it.
        EXPECT_EQ(Get(FanOutMainIds::kFirstKeyboardNote + 5), c.pulses ? 0.0f : 1.0f) << c.origin;
        EXPECT_EQ(Get(FanOutMainIds::kFirstKeyboardNote + 127), c.pulses ? 0.0f : 1.0f) << c.origin;
        EXPECT_TRUE(silentKey.calls.empty()) << c.origin;
    }
}

// A part whose instrument has no parameter of a host controller's name
// takes that controller where its own MIDI configuration assigns it.
TEST_F(ParamEditFanOutTest, PartsTakeHostControllersThroughTheirMidiConfiguration)
{
    static const int32_t bare = AddFanOutInstrument({"Brightness", "Level"}, {});
    const std::string folder = GetUserConfigFolder() + "Tavorin/Parts/FanOutBare/resources";
    std::filesystem::create_directories(folder);
    // The temporary stream closes the file at the end of this statement, before the records are
    // filled. Controller 1 is assigned parameter 1 of the part, Level.
    std::ofstream(folder + "/plugin.prefmidi.xml") << R"(<rootnode><defaultmidiconfig name="Part"/>
        <midiconfig name="Part"><assignment controller="1" channel="0" paramid="1"/>
        <assignment controller="2" channel="0" paramid="7"/></midiconfig></rootnode>)";
    ASSERT_TRUE(mPlugin->CreateAndAddAllParameters(1, bare));
    // An index into the controller records, not the controller number: controller 1 is found in
    // record 6, and the pitch bend in record 0.
    constexpr std::size_t kModWheelRecord = 6;
    struct Case
    {
        const char* part;
        bool assigned;
    };
    // The part without a file comes second, so its empty record also shows that filling clears
    // what the first part left in slot 1.
    for (const Case c : {Case{"FanOutBare", true}, Case{"FanOutWithoutFile", false}})
    {
        mPlugin->FillMidiControllerRecords(1, c.part, true);
        const auto& record = mPlugin->GetMidiControllerParam(1, kModWheelRecord);
        EXPECT_EQ(record.mAssigned, c.assigned) << c.part;
        // The file's id is local to the part: 1 becomes 1000000 + 1. An unassigned record holds
        // -1.
        EXPECT_EQ(record.mParamId, c.assigned ? 1000001 : -1) << c.part;
        // No configuration assigns the part a pitch bend.
        EXPECT_FALSE(mPlugin->GetMidiControllerParam(1, 0).mAssigned) << c.part;
    }
    // The folder lies in the user configuration, which the fixture does not tidy, so the test
    // removes it itself.
    std::filesystem::remove_all(GetUserConfigFolder() + "Tavorin/Parts/FanOutBare");
}

// The part's MIDI configuration comes from the first file there is: the
// instance's last one, the instrument's own, then the preset player's copy
// for that instrument.
TEST_F(ParamEditFanOutTest, APartsMidiConfigurationFilesAreTriedInTurn)
{
    static const int32_t bare = AddFanOutInstrument({"Brightness", "Level"}, {});
    const std::string parts = GetUserConfigFolder() + "Tavorin/Parts/";
    const std::string own = parts + "FanOutTried";
    const std::string player =
        parts + Velkaro::JuceVelkaroLib::GetInstrumentName(60) + "/resources/FanOutTried";
    // The parameter id written to a file serves as its mark: the record then tells which file was
    // read.
    const auto write = [](const std::string& folder, int paramId)
    {
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/plugin.prefmidi.xml")
            << "<rootnode><defaultmidiconfig name=\"Part\"/><midiconfig name=\"Part\">"
               "<assignment controller=\"1\" channel=\"0\" paramid=\""
            << paramId << "\"/></midiconfig></rootnode>";
    };
    ASSERT_TRUE(mPlugin->CreateAndAddAllParameters(1, bare));
    constexpr std::size_t kModWheelRecord = 6;
    struct Case
    {
        bool tmp;
        bool resources;
        bool fromPlayer;
        int32_t expected;
    };
    // Neighbours in the search order carry different ids, 0, 1 and 0, so each step shows which
    // file won: without tmp the record goes from 1000000 to 1000001, without resources back to
    // 1000000. With no file at all it is -1.
    const Case cases[] = {{true, true, true, 1000000},
                          {false, true, true, 1000001},
                          {false, false, true, 1000000},
                          {false, false, false, -1}};
    for (const Case& c : cases)
    {
        // A file left by the case before could come earlier in the search and win, so both trees
        // are removed first.
        std::filesystem::remove_all(own);
        std::filesystem::remove_all(player);
        if (c.tmp)
            write(own + "/tmp", 0);
        if (c.resources)
            write(own + "/resources", 1);
        if (c.fromPlayer)
            write(player + "/resources", 0);
        mPlugin->FillMidiControllerRecords(1, "FanOutTried", true);
        EXPECT_EQ(mPlugin->GetMidiControllerParam(1, kModWheelRecord).mParamId, c.expected)
            << c.tmp << c.resources << c.fromPlayer;
    }
    std::filesystem::remove_all(own);
    std::filesystem::remove_all(parts + Velkaro::JuceVelkaroLib::GetInstrumentName(60));
}

// An edit with this origin announces a value without storing it: the linked part's listener hears
// 0.8, both parameters still read 0, and SetParamValue() returns false.
TEST_F(ParamEditFanOutTest, TakeoverDisplayValuesReachLinkedParametersUnapplied)
{
    FillPartSlot();
    FanOutRecorder part;
    mPlugin->GetParameterById(FanOutPartIds::kModWheel)->AddListener(&part);
    ParamValue target(0.8f);
    EXPECT_FALSE(
        mPlugin->SetParamValue(Velkaro::WrapperLib::MidiTakeoverOrigin, FanOutMainIds::kModWheel, target));
    mPlugin->GetParameterById(FanOutPartIds::kModWheel)->RemoveListener(&part);
    using Calls = std::vector<std::pair<float, int32_t>>;
    EXPECT_EQ(part.calls, (Calls{{0.8f, static_cast<int32_t>(Velkaro::WrapperLib::MidiTakeoverOrigin)}}));
    EXPECT_EQ(Get(FanOutMainIds::kModWheel), 0.0f);
    EXPECT_EQ(Get(FanOutPartIds::kModWheel), 0.0f);
}

// An instrument with a proxy (one-row mappable) and a two-row macro, both
// driving the filter through the rows of their internal parameters.
namespace MacroIds
{
// Positions in MacroInstrument(): four visible parameters, then the internal ones with the top bit
// set, in the order proxy row, macro row 1, macro row 2, amount 1, amount 2. Inserting a
// descriptor there shifts the ids after it.
constexpr uint32_t kCutoff = 0;
constexpr uint32_t kResonance = 1;
constexpr uint32_t kProxy = 2;
constexpr uint32_t kMacro = 3;
constexpr uint32_t kInternal = 0x80000000u;
constexpr uint32_t kProxyRow = kInternal | 0;
constexpr uint32_t kMacroRow2 = kInternal | 2;
constexpr uint32_t kAmount1 = kInternal | 3;
constexpr uint32_t kAmount2 = kInternal | 4;
} // namespace MacroIds

int32_t MacroInstrument()
{
    static const int32_t index = []
    {
        auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
        const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
        array->Resize(at + 1);
        auto& tables = array->GetAt(at);
        const auto visible = [&](const std::string& name, const std::string& mapping, int32_t rows)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = ParamValue(0.0f);
            d.mMappable = !mapping.empty();
            d.mMappingParamName = mapping;
            d.mNbMapping = rows;
            tables.AddVstDescriptor(d, false);
        };
        visible("Cutoff", "", 1);
        visible("Resonance", "", 1);
        visible("Proxy1", "__Mapped__1", 1);
        visible("Macro1", "Macro1_Mapped1", 2);
        const auto internal = [&](const std::string& name, auto flag)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mMappableParamName = "Macro1";
            flag(d);
            tables.AddInternalDescriptor(d);
        };
        const int32_t none = -1;
        const auto row = [&](ParamDescriptor& d)
        {
            d.mIsMappingParam = true;
            d.mDefaultValue = ParamValue(&none, sizeof none);
        };
        internal("__Mapped__1", row);
        internal("Macro1_Mapped1", row);
        internal("Macro1_Mapped2", row);
        for (const char* amount : {"Macro1_Amount1", "Macro1_Amount2"})
            internal(amount,
                     [](ParamDescriptor& d)
                     {
                         d.mIsMappingAmountParam = true;
                         // Amounts run from 0 to 1 with 1 as the full positive push, so the macro
                         // starts out driving its targets in full.
                         d.mDefaultValue = ParamValue(1.0f);
                     });
        // Envelopes of no points: the identity.
        for (const char* envelope : {"Macro1_Env1", "Macro1_Env2"})
            internal(envelope,
                     [](ParamDescriptor& d)
                     {
                         d.mIsMappingAmountEnvParam = true;
                         d.mDefaultValue = ParamValue(0.0f);
                     });
        Velkaro::Testing::AddEngineLoadParam(tables);
        return static_cast<int32_t>(at);
    }();
    return index;
}

// Lets a test read which changes the base class passed on for the undo history, and binds
// MacroInstrument() to slot 0.
class MacroController final : public BaseController
{
public:
    // The parameters whose changes went to the undo history, in order.
    std::vector<uint32_t> mRecorded;

protected:
    void OnParamChangeRecorded(std::int32_t, std::uint32_t paramId, const ParamValue&) override
    {
        mRecorded.push_back(paramId);
    }

    bool LoadContents() override
    {
        return GetDescriptorProxy().SetInstrumentIndexForSlot(0, MacroInstrument());
    }
};

class MacroFanOutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Velkaro::Testing::ProgramTempRoot("tavorin-macros"); }

    void SetUp() override
    {
        auto* resources = CSingleton<Velkaro::Resources>::GetInstance();
        mSavedResources = resources->GetResourcesFolder();
        // copy_file() without options throws if the source is missing or the target exists; mRoot
        // is new for each test. The file has to be in place before the controller that takes its
        // default targets from it.
        std::filesystem::copy_file(std::filesystem::path(TAVORIN_TEST_DATA_DIR "/macros/fixtures") /
                                       "mapping.pref.xml",
                                   mRoot.GetPath() / "mapping.pref.xml");
        resources->SetResourcesFolder(mRoot.GetPath().string());
        mPlugin = new MacroController();
        ASSERT_EQ(mPlugin->initialize(nullptr), Steinberg::kResultOk);
    }
    void TearDown() override
    {
        if (mPlugin->IsInitialized())
            mPlugin->terminate();
        mPlugin->release();
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(mSavedResources);
    }
    void Set(uint32_t id, float value, uint32_t origin)
    {
        ParamValue number(value);
        mPlugin->SetParamValue(origin, id, number);
    }
    float Get(uint32_t id) { return mPlugin->GetParamValue(id); }
    // The row counts from 0, one less than the number in the parameter names. 0xFFFFFFFF is the
    // start value and also -1 read as unsigned, so an empty row gives it whether or not the call
    // writes to target.
    uint32_t TargetOf(uint32_t mappable, uint32_t row)
    {
        uint32_t target = 0xFFFFFFFFu;
        mPlugin->GetParamMappingMgr().FindMappingTarget(mappable, target, row);
        return target;
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-macro-resources"};
    std::string mSavedResources;
    MacroController* mPlugin = nullptr;
};

constexpr uint32_t kGuiEdit = 12;

TEST_F(MacroFanOutTest, MappingFileDefaultsGiveEveryRowItsTarget)
{
    auto& mapping = mPlugin->GetParamMappingMgr();
    uint32_t target = 0;
    ASSERT_TRUE(mapping.FindMappingFamily(MacroIds::kProxy, target));
    EXPECT_EQ(target, MacroIds::kCutoff);
    EXPECT_TRUE(mapping.IsResolvedParamPlain(MacroIds::kProxy));
    // A macro is no proxy; its rows take the instrument's default macro.
    EXPECT_FALSE(mapping.FindMappingFamily(MacroIds::kMacro, target));
    EXPECT_FALSE(mapping.IsResolvedParamPlain(MacroIds::kCutoff));
    EXPECT_EQ(TargetOf(MacroIds::kMacro, 0), MacroIds::kCutoff);
    EXPECT_EQ(TargetOf(MacroIds::kMacro, 1), MacroIds::kResonance);
    EXPECT_EQ(TargetOf(MacroIds::kProxy, 0), MacroIds::kCutoff);

    // The list names the parameters that drive the cutoff, macro before proxy. A macro row has an
    // amount parameter of its own; a proxy has none, shown as -1.
    const auto rows = mapping.GetAllMappablesAndAmountsForMapped(MacroIds::kCutoff);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].mSource, static_cast<int32_t>(MacroIds::kMacro));
    EXPECT_NE(rows[0].mAmount, -1);
    EXPECT_EQ(rows[1].mSource, static_cast<int32_t>(MacroIds::kProxy));
    EXPECT_EQ(rows[1].mAmount, -1);
}

TEST_F(MacroFanOutTest, MacroAndProxyMovesReachTheirTargets)
{
    // Base 0 plus a full positive amount: the targets follow the macro.
    for (const uint32_t amount : {MacroIds::kAmount1, MacroIds::kAmount2})
        Set(amount, 1.0f, Velkaro::WrapperLib::InternalOrigin);
    // With both bases at 0 the targets land on 0 + 0.3 * 1 = 0.3, and the cutoff returns to 0 with
    // the macro.
    Set(MacroIds::kMacro, 0.3f, kGuiEdit);
    EXPECT_FLOAT_EQ(Get(MacroIds::kCutoff), 0.3f);
    EXPECT_FLOAT_EQ(Get(MacroIds::kResonance), 0.3f);
    Set(MacroIds::kMacro, 0.0f, kGuiEdit);
    EXPECT_FLOAT_EQ(Get(MacroIds::kCutoff), 0.0f);

    // What the audio thread computes from its copy, for a macro and a proxy.
    std::vector<Velkaro::WrapperLib::ParamMappingMgr::MappedValue> values;
    // The caller has to reserve the room: ComputeMappedValues() adds nothing beyond the capacity,
    // so it does not allocate.
    values.reserve(16);
    mPlugin->GetParamMappingMgr().ComputeMappedValues(MacroIds::kMacro, 0.7f, values);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].paramId, MacroIds::kCutoff);
    EXPECT_FLOAT_EQ(values[0].value, 0.7f);
    // The proxy mirrors the filter's base value.
    EXPECT_EQ(values[1].paramId, MacroIds::kProxy);
    EXPECT_FLOAT_EQ(values[1].value, 0.0f);
    EXPECT_EQ(values[2].paramId, MacroIds::kResonance);
    EXPECT_FLOAT_EQ(values[2].value, 0.7f);
    // A negative amount pulls the target down, never below 0.
    Set(MacroIds::kAmount2, 0.25f, Velkaro::WrapperLib::InternalOrigin);
    // 0.25 lies on the negative side of the amount range, so raising the macro pushes Resonance
    // below its base of 0, where it is held. The first row keeps its amount of 1 and the cutoff
    // follows to 0.4.
    Set(MacroIds::kMacro, 0.4f, kGuiEdit);
    EXPECT_FLOAT_EQ(Get(MacroIds::kResonance), 0.0f);
    EXPECT_FLOAT_EQ(Get(MacroIds::kCutoff), 0.4f);
    Set(MacroIds::kMacro, 0.0f, kGuiEdit);
    // The list still holds three entries from the macro; one entry afterwards means the call
    // starts it afresh.
    mPlugin->GetParamMappingMgr().ComputeMappedValues(MacroIds::kProxy, 0.4f, values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].paramId, MacroIds::kCutoff);
    EXPECT_FLOAT_EQ(values[0].value, 0.4f);
    // A list without room is never grown.
    std::vector<Velkaro::WrapperLib::ParamMappingMgr::MappedValue> none;
    mPlugin->GetParamMappingMgr().ComputeMappedValues(MacroIds::kMacro, 0.7f, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(MacroFanOutTest, HostMoveOfAProxyKeepsTheTargetsEchoOutOfUndo)
{
    auto& undo = mPlugin->GetUndoSystem();
    const uint32_t before = undo.GetTransactionCount();
    // One host move makes two changes, the proxy's and the cutoff's. Neither adds a transaction,
    // and the cutoff's change uses up the mark, so the user's edit after it counts as one.
    Set(MacroIds::kProxy, 0.6f, Velkaro::WrapperLib::HostOrigin);
    EXPECT_FLOAT_EQ(Get(MacroIds::kCutoff), 0.6f);
    EXPECT_EQ(undo.GetTransactionCount(), before);
    // The echo was the host's; the user's next edit is recorded.
    Set(MacroIds::kCutoff, 0.2f, kGuiEdit);
    EXPECT_EQ(undo.GetTransactionCount(), before + 1);
}

// A host change of a proxy marks its target: the target's next change,
// whoever makes it, is the host's echo and stays out of the history; only
// that one change is skipped.
TEST_F(MacroFanOutTest, AHostDrivenTargetSkipsExactlyItsNextChange)
{
    using Velkaro::WrapperLib::HostOrigin;
    // Called directly, ApplyParamChange() leaves the mark on the target still waiting when the
    // first GUI edit arrives. That edit to 0.2 is skipped, and the one to 0.3 is recorded.
    mPlugin->ApplyParamChange(HostOrigin, MacroIds::kProxy, ParamValue(0.6f), false);
    mPlugin->ApplyParamChange(kGuiEdit, MacroIds::kCutoff, ParamValue(0.2f), false);
    EXPECT_TRUE(mPlugin->mRecorded.empty());
    mPlugin->ApplyParamChange(kGuiEdit, MacroIds::kCutoff, ParamValue(0.3f), false);
    EXPECT_EQ(mPlugin->mRecorded, (std::vector<uint32_t>{MacroIds::kCutoff}));
    // A host change of a parameter that is no proxy marks nothing.
    mPlugin->ApplyParamChange(HostOrigin, MacroIds::kCutoff, ParamValue(0.4f), false);
    mPlugin->ApplyParamChange(kGuiEdit, MacroIds::kCutoff, ParamValue(0.5f), false);
    EXPECT_EQ(mPlugin->mRecorded, (std::vector<uint32_t>{MacroIds::kCutoff, MacroIds::kCutoff}));
}

// The host's side of the edits: each call as a letter (b, p, e) and the id.
class EditLog final : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override { return Add('b', id); }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue) override
    {
        return Add('p', id);
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override { return Add('e', id); }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
    {
        return Steinberg::kNoInterface;
    }
    // The handler is a local object of the test, so the counts are constant and release() frees
    // nothing. Whoever attaches it must detach it before it goes out of scope.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // The calls on one parameter, in order.
    std::string Of(uint32_t id) const
    {
        // One edit can reach several parameters, so the calls are picked out by id: a begin, one
        // change and an end on it read "bpe".
        std::string calls;
        for (const auto& [kind, param] : mCalls)
            if (param == id)
                calls += kind;
        return calls;
    }
    std::vector<std::pair<char, uint32_t>> mCalls;

private:
    Steinberg::tresult Add(char kind, Steinberg::Vst::ParamID id)
    {
        mCalls.emplace_back(kind, id);
        return Steinberg::kResultOk;
    }
};

TEST_F(MacroFanOutTest, AnEditOfAProxyIsAnEditOfWhatItPointsAt)
{
    const struct
    {
        const char* what;
        uint32_t target;
        uint32_t origin;
        // Empty for a host move, which is not sent back to the host. A plain target gets the
        // change alone, without begin and end calls.
        const char* hostHears; // on the target
        bool recorded;         // the target's change, for undo
        float cutoff;
    } cases[] = {
        // A macro target is moved as one gesture of its own and moves its
        // targets in turn.
        {"macro target, GUI", MacroIds::kMacro, kGuiEdit, "bpe", true, 0.6f},
        {"macro target, host", MacroIds::kMacro, Velkaro::WrapperLib::HostOrigin, "", false, 0.6f},
        // A plain target takes the value as its new base; the user's edit is
        // recorded.
        {"plain target, GUI", MacroIds::kCutoff, kGuiEdit, "p", true, 0.6f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t target = static_cast<int32_t>(c.target);
        ParamValue row(&target, sizeof target);
        // Points the proxy at this case's target, in place of the cutoff it gets from the mapping
        // file.
        mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, MacroIds::kProxyRow, row);
        // Amount and values are put back before the handler is attached and mRecorded is cleared,
        // so none of this setup is counted.
        Set(MacroIds::kAmount1, 1.0f, Velkaro::WrapperLib::InternalOrigin);
        Set(MacroIds::kMacro, 0.0f, Velkaro::WrapperLib::InternalOrigin);
        Set(MacroIds::kCutoff, 0.0f, Velkaro::WrapperLib::InternalOrigin);
        EditLog host;
        mPlugin->setComponentHandler(&host);
        mPlugin->mRecorded.clear();

        // For a macro target the 0.6 travels twice: from the proxy to the macro, then through
        // amount 1 to the cutoff, as 0 + 0.6 * 1.
        Set(MacroIds::kProxy, 0.6f, c.origin);
        mPlugin->setComponentHandler(nullptr);
        EXPECT_EQ(host.Of(c.target), c.hostHears);
        EXPECT_FLOAT_EQ(Get(c.target), 0.6f);
        EXPECT_FLOAT_EQ(Get(MacroIds::kCutoff), c.cutoff);
        EXPECT_EQ(std::count(mPlugin->mRecorded.begin(), mPlugin->mRecorded.end(), c.target),
                  c.recorded ? 1 : 0);
    }
}

TEST_F(MacroFanOutTest, ATargetMovedFromOutsideKeepsItsPlaceUnderTheMacro)
{
    const struct
    {
        const char* what;
        uint32_t origin;
        float afterMacroMove; // the filter once the macro moves on to 0.4
    } cases[] = {
        // The user's 0.5 over the macro's 0.3 leaves a base of 0.2.
        {"host", Velkaro::WrapperLib::HostOrigin, 0.6f},
        {"controller keyboard", Velkaro::WrapperLib::MidiControllerOrigin, 0.6f},
        {"editor", kGuiEdit, 0.6f},
        // A move the macros made themselves is no new base.
        {"macro", Velkaro::WrapperLib::MacroOrigin, 0.4f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Set(MacroIds::kAmount1, 1.0f, Velkaro::WrapperLib::InternalOrigin);
        Set(MacroIds::kMacro, 0.0f, kGuiEdit);
        // Set while the macro is at 0, which makes the base exactly 0; with the macro up, the same
        // value would be measured against its push.
        Set(MacroIds::kCutoff, 0.0f, Velkaro::WrapperLib::HostOrigin);
        Set(MacroIds::kMacro, 0.3f, kGuiEdit);
        ASSERT_FLOAT_EQ(Get(MacroIds::kCutoff), 0.3f);

        Set(MacroIds::kCutoff, 0.5f, c.origin);
        Set(MacroIds::kMacro, 0.4f, kGuiEdit);
        EXPECT_NEAR(Get(MacroIds::kCutoff), c.afterMacroMove, 1e-6f);
    }
}

TEST_F(MacroFanOutTest, ClearedRowsStopDrivingAndARefreshGivesThemTheirDefaultAgain)
{
    const int32_t none = -1;
    ParamValue cleared(&none, sizeof none);
    mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, MacroIds::kMacroRow2, cleared);
    EXPECT_EQ(TargetOf(MacroIds::kMacro, 1), 0xFFFFFFFFu);
    Set(MacroIds::kMacro, 0.5f, kGuiEdit);
    EXPECT_FLOAT_EQ(Get(MacroIds::kResonance), 0.0f);

    mPlugin->RefreshMacroMappings(0, 0, true);
    EXPECT_EQ(TargetOf(MacroIds::kMacro, 1), MacroIds::kResonance);
    // The proxy's family is no macro's: the refresh leaves it as it was.
    ParamValue freed(&none, sizeof none);
    mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, MacroIds::kProxyRow, freed);
    mPlugin->RefreshMacroMappings(0, 0, true);
    EXPECT_EQ(TargetOf(MacroIds::kProxy, 0), 0xFFFFFFFFu);
}

TEST_F(MacroFanOutTest, RebuildingAPartClearsOnlyTheRowsThatPointIntoIt)
{
    auto& mapping = mPlugin->GetParamMappingMgr();
    // Building a slot makes it the current one; the main slot's rows are
    // read while the main slot is.
    ASSERT_TRUE(mPlugin->CreateAndAddAllParameters(1, FanOutPartInstrument()));
    mapping.SelectSlot(0, 0);
    // A macro row can hold a full id in another slot; this one points at 1000002, the part's
    // Level.
    const int32_t partLevel = static_cast<int32_t>(FanOutPartIds::kLevel);
    ParamValue intoPart(&partLevel, sizeof partLevel);
    mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, MacroIds::kMacroRow2, intoPart);
    EXPECT_EQ(TargetOf(MacroIds::kMacro, 1), FanOutPartIds::kLevel);

    // Rebuilding with table 0 empties slot 1. Row 2 would now lead to a parameter that is gone, so
    // it is cleared, while row 1 points into slot 0 and keeps its target.
    ASSERT_TRUE(mPlugin->CreateAndAddAllParameters(1, 0));
    mapping.SelectSlot(0, 0);
    EXPECT_EQ(TargetOf(MacroIds::kMacro, 1), 0xFFFFFFFFu);
    EXPECT_EQ(TargetOf(MacroIds::kMacro, 0), MacroIds::kCutoff);
}

} // namespace
