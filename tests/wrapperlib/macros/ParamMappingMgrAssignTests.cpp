// Pointing macro and proxy lines at parameters through the plug-in object:
// the published assignment state, the look-ups the macro GUI makes, the
// fitting of a freshly assigned macro line and its undo.

#include "jucevelkarolib/src/samplesmanager/ISamplesManager.h"
#include "tests/wrapperlib/EngineLoadParam.h"
#include "wrapperlib/src/macros/MappingCondition.h"
#include "wrapperlib/src/macros/MappingEntry.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/params/ParameterIds.h"
#include "wrapperlib/src/vst3/BaseController.h"

#include "basictools/Resources.h"
#include "basictools/Singleton.h"

#include "tests/support/LogCapture.h"
#include "tests/support/MacroLineDescriptors.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Velkaro::WrapperLib::MappedFamilyState;
using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParamMappingMgr;
using Velkaro::WrapperLib::ParamValue;

// Macros of three lines each (amount, base, total, min, max and a
// three-point envelope per line), continuous and two-state targets, a list
// of three items, a map-assignable proxy, a second proxy that is not
// assignable, and the reserved parameters of the assignment.
// Eleven macros: the tenth and eleventh have two-digit numbers.
constexpr int kAssignMacroCount = 11;
constexpr int kAssignLineCount = 3;
constexpr int kAssignEnvelopePoints = 3;

int32_t AssignInstrument()
{
    static const int32_t index = []
    {
        auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
        const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
        array->Resize(at + 1);
        auto& tables = array->GetAt(at);
        const auto make = Velkaro::Testing::MakeMacroDescriptor;
        for (int n = 1; n <= kAssignMacroCount; ++n)
        {
            ParamDescriptor macro = make("Macro" + std::to_string(n), "", 0.0f);
            macro.mDisplayName = "Macro Knob " + std::to_string(n);
            macro.mMappable = true;
            macro.mMappingParamName = "Macro" + std::to_string(n) + "_Mapped1";
            macro.mNbMapping = kAssignLineCount;
            tables.AddVstDescriptor(macro, false);
        }
        ParamDescriptor cutoff = make("Cutoff", "", 0.3f);
        cutoff.mDisplayName = "Filter Cutoff";
        tables.AddVstDescriptor(cutoff, false);
        tables.AddVstDescriptor(make("Drive", "", 0.8f), false);
        tables.AddVstDescriptor(make("Reso", "", 0.5f), false);
        for (const std::string name : {"SwitchA", "SwitchB", "Mode"})
        {
            ParamDescriptor d = make(name, "", 0.0f);
            d.mIsList = true;
            auto& items = d.CreateItemList(tables).mItemNames;
            items = {"Off", "On"};
            if (name == "Mode")
                items.push_back("Both");
            tables.AddVstDescriptor(d, false);
        }
        for (const std::string name : {"Proxy", "Fixed Proxy"})
        {
            ParamDescriptor proxy = make(name, "", 0.0f);
            proxy.mMappable = true;
            proxy.mMapAssignable = name == "Proxy";
            proxy.mMappingParamName = std::string("__Mapped__") + (proxy.mMapAssignable ? "1" : "2");
            tables.AddVstDescriptor(proxy, false);
        }

        const int32_t none = -1;
        Velkaro::Testing::AddMacroLineDescriptors(tables, kAssignMacroCount, kAssignLineCount,
                                                  kAssignEnvelopePoints, {});
        for (const char* row : {"__Mapped__1", "__Mapped__2"})
        {
            ParamDescriptor d = make(row, "", 0.0f);
            d.mIsMappingParam = true;
            d.mDefaultValue = ParamValue(&none, sizeof none);
            tables.AddInternalDescriptor(d);
        }
        tables.AddInternalDescriptor(make("MapAssignModeOn", "", 0.0f));
        ParamDescriptor edited = make("Macro Edited", "", 0.0f);
        edited.mIsList = true;
        auto& items = edited.CreateItemList(tables).mItemNames;
        for (int n = 1; n <= kAssignMacroCount; ++n)
            items.push_back(std::to_string(n));
        tables.AddInternalDescriptor(edited);
        tables.AddInternalDescriptor(make("CurrentMapAssignTargetParamId", "", -1.0f));
        ParamDescriptor changed = make("MacroAssignedParamIdChanged", "", 0.0f);
        changed.mVariableSize = 1;
        const uint8_t empty[8] = {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
        changed.mDefaultValue = ParamValue(empty, sizeof empty);
        tables.AddInternalDescriptor(changed);
        Velkaro::Testing::AddEngineLoadParam(tables);
        return static_cast<int32_t>(at);
    }();
    return index;
}

// Set by fixtures whose plug-in also plays the instrument as part 1.
bool gAssignWithPart = false;

class AssignController final : public Velkaro::WrapperLib::BaseController
{
protected:
    bool LoadContents() override
    {
        return GetDescriptorProxy().SetInstrumentIndexForSlot(0, AssignInstrument()) &&
               (!gAssignWithPart || GetDescriptorProxy().SetInstrumentIndexForSlot(1, AssignInstrument()));
    }
};

class MacroAssignTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Velkaro::Testing::ProgramTempRoot("tavorin-assign"); }

    void SetUp() override
    {
        auto* resources = CSingleton<Velkaro::Resources>::GetInstance();
        mPreviousResources = resources->GetResourcesFolder();
        std::ofstream(mRoot.GetPath() / "mapping.pref.xml") << MappingFile();
        resources->SetResourcesFolder(mRoot.GetPath().string());
        mPlugin = new AssignController();
        ASSERT_EQ(mPlugin->initialize(nullptr), Steinberg::kResultOk);
    }
    void TearDown() override
    {
        mPlugin->terminate();
        mPlugin->release();
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(mPreviousResources);
    }

    virtual std::string MappingFile() const
    {
        return R"(<rootnode><param name="__Mapped__" dest_slot="current" default_mapping="0"
                 prefix_slot0="Main "><dest name="Cutoff"/></param></rootnode>)";
    }

    ParamMappingMgr& Mapping() { return mPlugin->GetParamMappingMgr(); }
    uint32_t IdOf(const std::string& name) const
    {
        uint32_t id = 0;
        EXPECT_TRUE(mPlugin->GetDescriptorProxy().FindFullParamIdByName(0, name, id)) << name;
        return id;
    }
    float ValueOf(const std::string& name) { return mPlugin->GetParamValue(IdOf(name)); }
    void Set(const std::string& name, float value)
    {
        ParamValue v(value);
        mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, IdOf(name), v);
    }
    std::vector<uint8_t> DataOf(const std::string& name)
    {
        const ParamValue& value = mPlugin->GetParamInterface(IdOf(name)).GetValue();
        const auto* bytes = static_cast<const uint8_t*>(value.GetData());
        return value.IsData() ? std::vector<uint8_t>(bytes, bytes + value.GetSize()) : std::vector<uint8_t>();
    }
    int32_t StoredTarget(const std::string& row)
    {
        const std::vector<uint8_t> bytes = DataOf(row);
        int32_t target = -2;
        if (bytes.size() >= 4)
            std::memcpy(&target, bytes.data(), 4);
        return target;
    }
    void StoreTarget(const std::string& row, int32_t target)
    {
        ParamValue data(&target, sizeof target);
        mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, IdOf(row), data);
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-assign-files"};
    std::string mPreviousResources;
    AssignController* mPlugin = nullptr;
};

TEST_F(MacroAssignTest, PublishedAssignmentStateReachesTheReservedParameters)
{
    Mapping().SetCurrentMapAssignTarget(static_cast<int32_t>(IdOf("Drive")));
    EXPECT_FLOAT_EQ(ValueOf("CurrentMapAssignTargetParamId"), static_cast<float>(IdOf("Drive")));
    Mapping().SetCurrentMapAssignTarget(ParamMappingMgr::kNoParam);
    EXPECT_FLOAT_EQ(ValueOf("CurrentMapAssignTargetParamId"), -1.0f);

    const int32_t cutoff = static_cast<int32_t>(IdOf("Cutoff"));
    // The manager mirrors the map-assign mode however it is switched.
    Set("MapAssignModeOn", 1.0f);
    EXPECT_TRUE(Mapping().IsMappingMode());
    Mapping().SetMappingEditParam(false);
    EXPECT_FALSE(Mapping().IsMappingMode());

    Mapping().SetMacroAssignedParamIdChanged(cutoff, true);
    std::vector<uint8_t> expected(8, 0);
    std::memcpy(expected.data(), &cutoff, 4);
    expected[4] = 1;
    EXPECT_EQ(DataOf("MacroAssignedParamIdChanged"), expected);
    Mapping().SetMacroAssignedParamIdChanged(-1, false);
    EXPECT_EQ(DataOf("MacroAssignedParamIdChanged"),
              (std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0}));
}

TEST_F(MacroAssignTest, OnlyAnAssignableProxyBecomesTheParameterUnderAssignment)
{
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Reso")));
    struct Case
    {
        const char* param;
        const char* fixedProxyTarget; // what the unassignable proxy drives
        const char* target;           // answered and published (-1: none)
        const char* underAssignment;  // -1: none
    };
    const Case cases[] = {
        {"Proxy", nullptr, "Reso", "Proxy"},
        // An unassignable proxy stands for what it drives...
        {"Fixed Proxy", "Proxy", "Reso", "Proxy"},
        {"Fixed Proxy", "Cutoff", nullptr, "Cutoff"},
        // ...and, driving nothing, with no free assignable mappable of the
        // edited part to take, leaves the assignment where it was.
        {"Fixed Proxy", nullptr, nullptr, "Drive"},
        {"Macro1", nullptr, nullptr, nullptr},
        {"Cutoff", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.param) + " -> " + (c.fixedProxyTarget ? c.fixedProxyTarget : "-"));
        StoreTarget("__Mapped__2",
                    c.fixedProxyTarget != nullptr ? static_cast<int32_t>(IdOf(c.fixedProxyTarget)) : -1);
        Mapping().SetMappingSource(static_cast<int32_t>(IdOf("Drive")));
        Mapping().SetCurrentMapAssignTarget(static_cast<int32_t>(IdOf("Drive")));
        const int32_t answer = Mapping().BeginAssign(IdOf(c.param));
        const int32_t expected = c.target != nullptr ? static_cast<int32_t>(IdOf(c.target)) : -1;
        EXPECT_EQ(answer, expected);
        EXPECT_FLOAT_EQ(ValueOf("CurrentMapAssignTargetParamId"), static_cast<float>(expected));
        EXPECT_EQ(Mapping().GetMappingSource(),
                  c.underAssignment != nullptr ? static_cast<int32_t>(IdOf(c.underAssignment)) : -1);
    }
    // A free assignable mappable that maps onto no part of its own (mapped
    // slot -1) is not one of the edited part's: the unassignable proxy takes
    // nothing and the assignment stays where it was.
    StoreTarget("__Mapped__1", -1);
    StoreTarget("__Mapped__2", -1);
    Mapping().SetMappingSource(static_cast<int32_t>(IdOf("Drive")));
    Mapping().BeginAssign(IdOf("Fixed Proxy"));
    EXPECT_EQ(Mapping().GetMappingSource(), static_cast<int32_t>(IdOf("Drive")));
    EXPECT_EQ(StoredTarget("__Mapped__2"), -1);
    // A free proxy becomes the parameter under assignment and has no target.
    EXPECT_EQ(Mapping().BeginAssign(IdOf("Proxy")), -1);
    EXPECT_EQ(Mapping().GetMappingSource(), static_cast<int32_t>(IdOf("Proxy")));
    EXPECT_FLOAT_EQ(ValueOf("CurrentMapAssignTargetParamId"), -1.0f);
}

TEST_F(MacroAssignTest, MacroNumbersAndDisplayTextsFollowProxies)
{
    uint32_t number = 0;
    EXPECT_TRUE(Mapping().GetMacroNumber(IdOf("Macro2"), number));
    EXPECT_EQ(number, 2u);
    number = 0;
    EXPECT_FALSE(Mapping().GetMacroNumber(IdOf("Proxy"), number));
    EXPECT_FALSE(Mapping().GetMacroNumber(IdOf("Cutoff"), number));
    EXPECT_FALSE(Mapping().IsResolvedParamMacro(IdOf("Proxy")));
    // Under assignment: nothing and macros count as macros, a plain proxy not.
    const struct
    {
        const char* source;
        bool macro;
    } underAssignment[] = {{nullptr, true}, {"Macro1", true}, {"Proxy", false}};
    for (const auto& c : underAssignment)
    {
        Mapping().SetMappingSource(c.source != nullptr ? static_cast<int32_t>(IdOf(c.source)) : -1);
        EXPECT_EQ(Mapping().IsCurrentMappedParamMacro(), c.macro)
            << (c.source != nullptr ? c.source : "none");
    }

    EXPECT_EQ(Mapping().GetParamDisplayText(-1, true), "");
    EXPECT_EQ(Mapping().GetParamDisplayText(static_cast<int32_t>(IdOf("Cutoff")), true), "Filter Cutoff");
    // A free proxy shows nothing; an assigned one its target behind the
    // family's prefix for the target's slot.
    EXPECT_EQ(Mapping().GetParamDisplayText(static_cast<int32_t>(IdOf("Proxy")), true), "");
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Cutoff")));
    EXPECT_EQ(Mapping().GetParamDisplayText(static_cast<int32_t>(IdOf("Proxy")), true), "Main Filter Cutoff");
    EXPECT_EQ(Mapping().GetParamDisplayText(static_cast<int32_t>(IdOf("Proxy")), false), "Filter Cutoff");

    // A proxy of a macro gives the macro's number; a macro without a name
    // shows its descriptor's display name.
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Macro2")));
    EXPECT_TRUE(Mapping().IsResolvedParamMacro(IdOf("Proxy")));
    EXPECT_TRUE(Mapping().IsCurrentMappedParamMacro());
    EXPECT_TRUE(Mapping().GetMacroNumber(IdOf("Proxy"), number));
    EXPECT_EQ(number, 2u);
    EXPECT_EQ(Mapping().GetParamDisplayText(static_cast<int32_t>(IdOf("Proxy")), true), "Main Macro Knob 2");

    // Two proxies pointing at each other end without an answer.
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Fixed Proxy")));
    StoreTarget("__Mapped__2", static_cast<int32_t>(IdOf("Proxy")));
    EXPECT_FALSE(Mapping().GetMacroNumber(IdOf("Proxy"), number));
    EXPECT_EQ(Mapping().GetParamDisplayText(static_cast<int32_t>(IdOf("Proxy")), true), "");
}

TEST_F(MacroAssignTest, TheEditedMacroFollowsMacroEdited)
{
    Mapping().SelectEditedMacro(1);
    EXPECT_FLOAT_EQ(ValueOf("Macro Edited"), 1.0f / (kAssignMacroCount - 1));
    std::optional<MappedFamilyState> state = Mapping().GetEditedMacroState();
    ASSERT_TRUE(state.has_value());
    ASSERT_EQ(state->mSources.size(), static_cast<std::size_t>(kAssignLineCount));
    EXPECT_EQ(state->mSources[0], static_cast<int32_t>(IdOf("Macro2")));
    EXPECT_EQ(state->mMappingParams[2], IdOf("Macro2_Mapped3"));

    Mapping().SelectEditedMacro(0);
    EXPECT_FLOAT_EQ(ValueOf("Macro Edited"), 0.0f);
    state = Mapping().GetEditedMacroState();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->mSources[0], static_cast<int32_t>(IdOf("Macro1")));
}

// The values the published fan-out gives the targets of a mappable at a
// knob position.
std::vector<ParamMappingMgr::MappedValue> FanOut(ParamMappingMgr& mapping, uint32_t source, float value)
{
    std::vector<ParamMappingMgr::MappedValue> out;
    out.reserve(ParamMappingMgr::kMappedValueCapacity);
    mapping.ComputeMappedValues(source, value, out);
    return out;
}

float FannedValue(const std::vector<ParamMappingMgr::MappedValue>& values, uint32_t target)
{
    for (const auto& value : values)
        if (value.paramId == target)
            return value.value;
    return -1.0f;
}

TEST_F(MacroAssignTest, ContinuousTargetsKeepTheirValues)
{
    struct Case
    {
        const char* name;
        float macroBeforeSecond; // -1: where the first assignment left it
        float knob;              // the macro afterwards
        float point1X, point1Y, point2X, point2Y;
        float pointCount;
    };
    const Case cases[] = {
        // The envelope bends through (0.3, 0.8); its old end moves on.
        {"second line bends", -1.0f, 0.3f, 0.3f, 0.8f, 1.0f, 1.0f, 2.0f / 3.0f},
        // At the knob's end the line becomes (0, 0) to (1, 0.8).
        {"knob at its end", 1.0f, 1.0f, 1.0f, 0.8f, 1.0f, 1.0f, 1.0f / 3.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const char* row : {"Macro1_Mapped1", "Macro1_Mapped2"})
            StoreTarget(row, -1);
        Set("Cutoff", 0.3f);
        Set("Drive", 0.8f);
        Mapping().SetMappedParameterModel(IdOf("Macro1"), static_cast<int32_t>(IdOf("Cutoff")), 0);
        // The first target moves the knob to its value at full amount.
        EXPECT_EQ(StoredTarget("Macro1_Mapped1"), static_cast<int32_t>(IdOf("Cutoff")));
        EXPECT_FLOAT_EQ(ValueOf("Macro1 Amount1"), 1.0f);
        EXPECT_NEAR(ValueOf("Macro1"), 0.3f, 1e-6f);
        EXPECT_NEAR(ValueOf("Cutoff"), 0.3f, 1e-6f);

        if (c.macroBeforeSecond >= 0.0f)
        {
            ParamValue at(c.macroBeforeSecond);
            mPlugin->SetParamValue(Velkaro::WrapperLib::MacroOrigin, IdOf("Macro1"), at);
        }
        Mapping().SetMappedParameterModel(IdOf("Macro1"), static_cast<int32_t>(IdOf("Drive")), 1);
        EXPECT_NEAR(ValueOf("Macro1"), c.knob, 1e-6f);
        EXPECT_NEAR(ValueOf("Drive"), 0.8f, 1e-6f);
        EXPECT_FLOAT_EQ(ValueOf("Macro1 Amount2"), 1.0f);
        EXPECT_NEAR(ValueOf("Macro1 X1_2"), c.point1X, 1e-6f);
        EXPECT_NEAR(ValueOf("Macro1 Y1_2"), c.point1Y, 1e-6f);
        EXPECT_NEAR(ValueOf("Macro1 X2_2"), c.point2X, 1e-6f);
        EXPECT_NEAR(ValueOf("Macro1 Y2_2"), c.point2Y, 1e-6f);
        EXPECT_NEAR(ValueOf("Macro1 Points2"), c.pointCount, 1e-6f);
        // Turning the knob from where it is gives both targets their values.
        const auto fanned = FanOut(Mapping(), IdOf("Macro1"), c.knob);
        EXPECT_NEAR(FannedValue(fanned, IdOf("Drive")), 0.8f, 1e-5f);
    }
}

// A first line whose range is a single value puts the knob where the
// envelope reaches its top.
TEST_F(MacroAssignTest, AFirstLineOfAnEmptyRangeMovesTheKnobToTheTop)
{
    StoreTarget("Macro1_Mapped1", static_cast<int32_t>(IdOf("Cutoff")));
    const std::pair<const char*, float> before[] = {
        {"Macro1 X0_1", 0.0f},
        {"Macro1 Y0_1", 0.0f},
        {"Macro1 X1_1", 1.0f},
        {"Macro1 Y1_1", 1.0f},
        {"Macro1 Points1", 1.0f / kAssignEnvelopePoints},
        {"Macro1 Min1", 0.4f},
        {"Macro1 Max1", 0.4f},
        {"Macro1 Total1", 0.4f},
    };
    for (const auto& [name, value] : before)
        mPlugin->GetParamInterface(IdOf(name)).StoreValue(ParamValue(value));
    ParamValue middle(0.5f);
    mPlugin->SetParamValue(Velkaro::WrapperLib::MacroOrigin, IdOf("Macro1"), middle);
    Mapping().FitMacroLineToTarget(0, 0);
    EXPECT_NEAR(ValueOf("Macro1"), 1.0f, 1e-6f);
    EXPECT_NEAR(ValueOf("Macro1 Amount1"), 0.5f, 1e-6f);
}

// With the knob at its end a later line becomes one segment from (0, 0) to
// (1, its target's place in the range), whatever segments it had.
TEST_F(MacroAssignTest, AKnobAtItsEndMakesALaterLineOneSegment)
{
    StoreTarget("Macro1_Mapped1", static_cast<int32_t>(IdOf("Cutoff")));
    StoreTarget("Macro1_Mapped2", static_cast<int32_t>(IdOf("Drive")));
    const std::pair<const char*, float> before[] = {
        {"Macro1 X0_2", 0.0f},
        {"Macro1 Y0_2", 0.0f},
        {"Macro1 X1_2", 0.5f},
        {"Macro1 Y1_2", 0.5f},
        {"Macro1 X2_2", 1.0f},
        {"Macro1 Y2_2", 1.0f},
        {"Macro1 Points2", 2.0f / kAssignEnvelopePoints},
        {"Macro1 Min2", 0.0f},
        {"Macro1 Max2", 1.0f},
        {"Macro1 Total2", 0.8f},
    };
    // As a restored state brings them: each value on its own.
    for (const auto& [name, value] : before)
        mPlugin->GetParamInterface(IdOf(name)).StoreValue(ParamValue(value));
    ParamValue end(1.0f);
    mPlugin->SetParamValue(Velkaro::WrapperLib::MacroOrigin, IdOf("Macro1"), end);
    Mapping().FitMacroLineToTarget(0, 1);
    EXPECT_NEAR(ValueOf("Macro1 Points2"), 1.0f / kAssignEnvelopePoints, 1e-6f);
    EXPECT_NEAR(ValueOf("Macro1 X1_2"), 1.0f, 1e-6f);
    EXPECT_NEAR(ValueOf("Macro1 Y1_2"), 0.8f, 1e-6f);
}

// A later line that was flat rises to its target's place from the start
// and bends at the knob, or at the middle for a knob below it.
TEST_F(MacroAssignTest, AFlatLaterLineRisesToItsTargetAndBendsNoEarlierThanTheMiddle)
{
    const struct
    {
        float knob;
        float bendX;
    } cases[] = {{0.3f, 0.5f}, {0.7f, 0.7f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.knob);
        StoreTarget("Macro1_Mapped1", static_cast<int32_t>(IdOf("Cutoff")));
        StoreTarget("Macro1_Mapped2", static_cast<int32_t>(IdOf("Drive")));
        const std::pair<const char*, float> before[] = {
            {"Macro1 X0_2", 0.0f},
            {"Macro1 Y0_2", 0.2f},
            {"Macro1 X1_2", 1.0f},
            {"Macro1 Y1_2", 0.2f},
            {"Macro1 Points2", 1.0f / kAssignEnvelopePoints},
            {"Macro1 Min2", 0.0f},
            {"Macro1 Max2", 1.0f},
            {"Macro1 Total2", 0.8f},
        };
        for (const auto& [name, value] : before)
            mPlugin->GetParamInterface(IdOf(name)).StoreValue(ParamValue(value));
        ParamValue knob(c.knob);
        mPlugin->SetParamValue(Velkaro::WrapperLib::MacroOrigin, IdOf("Macro1"), knob);
        Mapping().FitMacroLineToTarget(0, 1);
        EXPECT_NEAR(ValueOf("Macro1"), c.knob, 1e-6f) << "the knob stays";
        const std::pair<const char*, float> after[] = {
            {"Macro1 Y0_2", 0.8f}, {"Macro1 X1_2", c.bendX}, {"Macro1 Y1_2", 0.8f},
            {"Macro1 X2_2", 1.0f}, {"Macro1 Y2_2", 0.2f},    {"Macro1 Points2", 2.0f / kAssignEnvelopePoints},
        };
        for (const auto& [name, value] : after)
            EXPECT_NEAR(ValueOf(name), value, 1e-6f) << name;
    }
}

TEST_F(MacroAssignTest, SwitchTargetsKeepTheirStatesWhereTheyCan)
{
    struct Envelope
    {
        float y0, x1, y1, y2;
        float pointCount;
    };
    struct Case
    {
        const char* name;
        Envelope lineA, lineB;
        float knob;
        float lastPointA, lastPointB; // -1: unchanged
    };
    const Envelope stepUp{0.0f, 0.5f, 1.0f, 1.0f, 2.0f / 3.0f};
    const Envelope stepDown{1.0f, 0.5f, 0.0f, 0.0f, 2.0f / 3.0f};
    const Envelope identity{0.0f, 1.0f, 1.0f, 1.0f, 1.0f / 3.0f};
    const Case cases[] = {
        // A (on) holds from 0.5 up, B (off) too: the knob goes to 0.5.
        {"steps in opposite directions", stepUp, stepDown, 0.5f, -1.0f, -1.0f},
        // A on never holds on an identity line: the knob goes to its end and
        // each line ends on its switch's state.
        {"states that cannot be kept", identity, identity, 1.0f, 1.0f, 0.0f},
        // A holds from 0.5 up, B up to 0.5: they meet at one point only,
        // which is no range to keep them in.
        {"states kept at a single point only", stepUp, stepUp, 1.0f, -1.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lines whose amount takes nothing away from their switches' states
        // at the knob's start.
        Set("Macro1", 0.0f);
        Set("Macro1 Amount1", 0.0f);
        Set("Macro1 Amount2", 0.0f);
        Set("SwitchA", 1.0f);
        Set("SwitchB", 0.0f);
        StoreTarget("Macro1_Mapped1", static_cast<int32_t>(IdOf("SwitchA")));
        StoreTarget("Macro1_Mapped2", static_cast<int32_t>(IdOf("SwitchB")));
        for (const auto& [line, envelope] : {std::pair{"1", c.lineA}, std::pair{"2", c.lineB}})
        {
            const std::string l = line;
            Set("Macro1 X0_" + l, 0.0f);
            Set("Macro1 Y0_" + l, envelope.y0);
            Set("Macro1 X1_" + l, envelope.x1);
            Set("Macro1 Y1_" + l, envelope.y1);
            Set("Macro1 X2_" + l, 1.0f);
            Set("Macro1 Y2_" + l, envelope.y2);
            Set("Macro1 Points" + l, envelope.pointCount);
        }
        const float y1A = ValueOf("Macro1 Y1_1");
        Mapping().FitMacroLineToTarget(0, 1);
        EXPECT_NEAR(ValueOf("Macro1"), c.knob, 1e-6f);
        EXPECT_FLOAT_EQ(ValueOf("Macro1 Min2"), 0.0f);
        EXPECT_FLOAT_EQ(ValueOf("Macro1 Max2"), 1.0f);
        EXPECT_FLOAT_EQ(ValueOf("Macro1 Amount2"), 1.0f);
        EXPECT_FLOAT_EQ(ValueOf("Macro1 Y1_1"), c.lastPointA < 0.0f ? y1A : c.lastPointA);
        if (c.lastPointB >= 0.0f)
            EXPECT_FLOAT_EQ(ValueOf("Macro1 Y1_2"), c.lastPointB);
        EXPECT_FLOAT_EQ(ValueOf("SwitchA"), 1.0f);
        EXPECT_FLOAT_EQ(ValueOf("SwitchB"), 0.0f);
    }
}

TEST_F(MacroAssignTest, AMacroTakesATargetFromAnyOtherMacroLine)
{
    Mapping().SetMappedParameterModel(IdOf("Macro2"), static_cast<int32_t>(IdOf("Cutoff")), 0);
    ASSERT_EQ(StoredTarget("Macro2_Mapped1"), static_cast<int32_t>(IdOf("Cutoff")));
    Mapping().SetMappedParameterModel(IdOf("Macro1"), static_cast<int32_t>(IdOf("Cutoff")), 2);
    EXPECT_EQ(StoredTarget("Macro2_Mapped1"), -1);
    EXPECT_EQ(StoredTarget("Macro1_Mapped3"), static_cast<int32_t>(IdOf("Cutoff")));
    // The freed line is back at its defaults.
    EXPECT_FLOAT_EQ(ValueOf("Macro2 Amount1"), 1.0f);
    EXPECT_FLOAT_EQ(ValueOf("Macro2 Points1"), 1.0f / 3.0f);
}

TEST_F(MacroAssignTest, LinesOutsideAMappableAreRefused)
{
    struct Case
    {
        const char* mappable;
        int32_t line;
        const char* changedRow; // nullptr: nothing changes
    };
    const Case cases[] = {
        {"Macro1", 3, nullptr}, {"Macro1", -1, nullptr},      {"Proxy", 1, nullptr},
        {"Cutoff", 0, nullptr}, {"Proxy", -1, "__Mapped__1"}, {"Macro1", 2, "Macro1_Mapped3"},
    };
    const std::vector<const char*> rows = {"Macro1_Mapped1", "Macro1_Mapped2", "Macro1_Mapped3",
                                           "__Mapped__1"};
    for (const Case& c : cases)
    {
        for (const char* row : rows)
            StoreTarget(row, -1);
        Mapping().SetMappedParameterModel(IdOf(c.mappable), static_cast<int32_t>(IdOf("Reso")), c.line);
        for (const char* row : rows)
        {
            const bool changed = c.changedRow != nullptr && std::string(row) == c.changedRow;
            EXPECT_EQ(StoredTarget(row), changed ? static_cast<int32_t>(IdOf("Reso")) : -1)
                << c.mappable << " line " << c.line << " row " << row;
        }
    }
}

TEST_F(MacroAssignTest, AssignmentsAreUndoneAndRedoneThroughTheUndoSystem)
{
    auto& undo = mPlugin->GetUndoSystem();
    undo.SetEnabled(true);
    // Each assignment comes long after the one before, so that none merges
    // into the transaction of another.
    const auto now = std::make_shared<int64_t>(0);
    undo.SetClock([now] { return *now += 60'000'000'000; });
    const uint32_t before = undo.GetTransactionCount();
    Mapping().SetMappedParameterModel(IdOf("Proxy"), static_cast<int32_t>(IdOf("Cutoff")), -1);
    ASSERT_EQ(undo.GetTransactionCount(), before + 1);
    EXPECT_EQ(undo.GetTransactionDescription(before + 1), "Proxy :  --> Filter Cutoff");
    // The host sees the proxy under its target's name.
    EXPECT_EQ(mPlugin->GetParamInterface(IdOf("Proxy")).GetName(), "Main Filter Cutoff");
    // The same target again is no change.
    Mapping().SetMappedParameterModel(IdOf("Proxy"), static_cast<int32_t>(IdOf("Cutoff")), 0);
    EXPECT_EQ(undo.GetTransactionCount(), before + 1);

    Mapping().SetMappingSource(ParamMappingMgr::kNoParam);
    undo.Undo();
    EXPECT_EQ(StoredTarget("__Mapped__1"), -1);
    EXPECT_EQ(mPlugin->GetParamInterface(IdOf("Proxy")).GetName(), "Proxy");
    EXPECT_EQ(Mapping().GetMappingSource(), static_cast<int32_t>(IdOf("Proxy")));
    undo.Redo();
    EXPECT_EQ(StoredTarget("__Mapped__1"), static_cast<int32_t>(IdOf("Cutoff")));
    // Replaying records nothing.
    EXPECT_EQ(undo.GetTransactionCount(), before + 1);
}

TEST_F(MacroAssignTest, TheSelectorAssignsByName)
{
    struct Case
    {
        const char* mappable;
        const char* target;
        int32_t line;
        int32_t depth;
        const char* fixedProxyTarget; // what "Fixed Proxy" points at, nullptr: nothing
        bool result;
        const char* row;    // the row that is checked
        const char* stored; // the parameter it holds afterwards, nullptr: -1
    };
    const Case cases[] = {
        {"Proxy", "Drive", -1, 0, nullptr, true, "__Mapped__1", "Drive"},
        {"Proxy", "-", -1, 0, nullptr, false, "__Mapped__1", nullptr},
        {"Proxy", "Empty", 0, 0, nullptr, false, "__Mapped__1", nullptr},
        {"Nobody", "Drive", -1, 0, nullptr, false, "__Mapped__1", "Cutoff"},
        {"Cutoff", "Drive", -1, 0, nullptr, false, "__Mapped__1", "Cutoff"},
        // Through proxies as far as the depth says.
        {"Proxy", "Fixed Proxy", -1, 0, "Reso", true, "__Mapped__1", "Fixed Proxy"},
        {"Proxy", "Fixed Proxy", -1, 1, "Reso", true, "__Mapped__1", "Reso"},
        {"Proxy", "Fixed Proxy", -1, 3, "Reso", true, "__Mapped__1", "Reso"},
        {"Proxy", "Fixed Proxy", -1, 1, nullptr, true, "__Mapped__1", nullptr},
        {"Macro1", "Drive", 1, 0, nullptr, true, "Macro1_Mapped2", "Drive"},
        {"Macro1", "Drive", -1, 0, nullptr, true, "Macro1_Mapped2", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mappable) + " -> " + c.target + " depth " + std::to_string(c.depth));
        StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Cutoff")));
        StoreTarget("__Mapped__2",
                    c.fixedProxyTarget != nullptr ? static_cast<int32_t>(IdOf(c.fixedProxyTarget)) : -1);
        StoreTarget("Macro1_Mapped2", -1);
        Set("MapAssignModeOn", 1.0f);
        EXPECT_EQ(Mapping().AssignMappingByName(c.mappable, c.target, c.line, c.depth), c.result);
        EXPECT_EQ(StoredTarget(c.row), c.stored != nullptr ? static_cast<int32_t>(IdOf(c.stored)) : -1);
        EXPECT_FLOAT_EQ(ValueOf("MapAssignModeOn"), 0.0f);
    }
}

TEST_F(MacroAssignTest, AClickFillsTheEditedMacrosTrailingFreeLines)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> before; // the three lines, nullptr: free
        const char* clicked;
        std::vector<const char*> after;
        const char* published; // "CurrentMapAssignTargetParamId", nullptr: -1
    };
    const Case cases[] = {
        {"first free line", {"Cutoff", nullptr, nullptr}, "Drive", {"Cutoff", "Drive", nullptr}, "Drive"},
        {"empty macro", {nullptr, nullptr, nullptr}, "Drive", {"Drive", nullptr, nullptr}, "Drive"},
        {"already a destination",
         {nullptr, "Cutoff", nullptr},
         "Cutoff",
         {nullptr, "Cutoff", nullptr},
         "Cutoff"},
        {"last line used", {nullptr, nullptr, "Reso"}, "Drive", {nullptr, nullptr, "Reso"}, nullptr},
        {"the edited macro itself",
         {"Cutoff", nullptr, nullptr},
         "Macro2",
         {"Cutoff", nullptr, nullptr},
         nullptr},
    };
    Mapping().SelectEditedMacro(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < kAssignLineCount; ++k)
            StoreTarget("Macro2_Mapped" + std::to_string(k + 1),
                        c.before[k] != nullptr ? static_cast<int32_t>(IdOf(c.before[k])) : -1);
        Mapping().SetCurrentMapAssignTarget(-1);
        Mapping().AssignParamToEditedMacro(static_cast<int32_t>(IdOf(c.clicked)));
        for (int k = 0; k < kAssignLineCount; ++k)
            EXPECT_EQ(StoredTarget("Macro2_Mapped" + std::to_string(k + 1)),
                      c.after[k] != nullptr ? static_cast<int32_t>(IdOf(c.after[k])) : -1)
                << "line " << k;
        EXPECT_FLOAT_EQ(ValueOf("CurrentMapAssignTargetParamId"),
                        c.published != nullptr ? static_cast<float>(IdOf(c.published)) : -1.0f);
    }
    EXPECT_EQ(Mapping().GetMappingSource(), static_cast<int32_t>(IdOf("Macro2")));
}

TEST_F(MacroAssignTest, AResetLineIsTheIdentityAtFullAmount)
{
    uint32_t row = 0;
    Velkaro::WrapperLib::MappableAmount line;
    ASSERT_TRUE(Mapping().GetMappingLineInfo(IdOf("Macro2"), 1, row, line));
    EXPECT_EQ(row, IdOf("Macro2_Mapped2"));
    EXPECT_EQ(line.mAmount, static_cast<int32_t>(IdOf("Macro2 Amount2")));
    EXPECT_EQ(line.mMaxValue, static_cast<int32_t>(IdOf("Macro2 Max2")));
    ASSERT_EQ(line.mEnvelope.mY.size(), static_cast<std::size_t>(kAssignEnvelopePoints));
    EXPECT_FALSE(Mapping().GetMappingLineInfo(IdOf("Macro2"), kAssignLineCount, row, line));

    for (const char* name :
         {"Macro2 Amount2", "Macro2 Base2", "Macro2 Total2", "Macro2 Min2", "Macro2 Max2", "Macro2 X0_2",
          "Macro2 Y0_2", "Macro2 X1_2", "Macro2 Y1_2", "Macro2 X2_2", "Macro2 Y2_2", "Macro2 Points2"})
        Set(name, 0.4f);
    Mapping().ResetMappingLine(line);
    const std::pair<const char*, float> expected[] = {
        {"Macro2 Amount2", 1.0f}, {"Macro2 Base2", 0.0f}, {"Macro2 Total2", 0.0f},
        {"Macro2 Min2", 0.0f},    {"Macro2 Max2", 1.0f},  {"Macro2 X0_2", 0.0f},
        {"Macro2 Y0_2", 0.0f},    {"Macro2 X1_2", 1.0f},  {"Macro2 Y1_2", 1.0f},
        {"Macro2 X2_2", 1.0f},    {"Macro2 Y2_2", 1.0f},  {"Macro2 Points2", 1.0f / 3.0f},
    };
    for (const auto& [name, value] : expected)
        EXPECT_FLOAT_EQ(ValueOf(name), value) << name;

    // A proxy's line has no amount: nothing to reset.
    Velkaro::WrapperLib::MappableAmount proxy;
    ASSERT_TRUE(Mapping().GetMappingLineInfo(IdOf("Proxy"), 0, row, proxy));
    EXPECT_EQ(row, IdOf("__Mapped__1"));
    EXPECT_EQ(proxy.mAmount, -1);
}

TEST_F(MacroAssignTest, ReloadingTheSlotKeepsTheAssignedLines)
{
    Mapping().SetMappedParameterModel(IdOf("Macro1"), static_cast<int32_t>(IdOf("Cutoff")), 0);
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Drive")));
    Mapping().ReloadMappingForCurrentSlot();
    EXPECT_EQ(StoredTarget("Macro1_Mapped1"), static_cast<int32_t>(IdOf("Cutoff")));
    uint32_t target = 0;
    ASSERT_TRUE(Mapping().FindMappingFamily(IdOf("Proxy"), target));
    EXPECT_EQ(target, IdOf("Drive"));
    Mapping().SelectEditedMacro(0);
    const std::optional<MappedFamilyState> page = Mapping().GetEditedMacroState();
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->mMappingParams.size(), static_cast<std::size_t>(kAssignLineCount));
    EXPECT_EQ(Mapping().GetSlotState(0).mMacroIds.size(), static_cast<std::size_t>(kAssignMacroCount));
}

// The first macro has defaults of its own in the mapping file.
class MacroDefaultsTest : public MacroAssignTest
{
protected:
    std::string MappingFile() const override
    {
        return R"(<rootnode><param name="__Mapped__" dest_slot="current" default_mapping="0">
                 <dest name="Cutoff"/></param>
                 <defaultmappingmacro name="Defaults"><macro name="Bright">
                   <dest name="Drive" min="0.5" max="0.9" env_ymin="0.1" env_ymax="0.8"/>
                   <dest name="Reso" min="0.1" max="0.2">
                     <condition if="SwitchA" discrete_value="1" param="Cutoff" min="0.6" max="0.7"/></dest>
                   <dest name="Reso" min="0.8" max="0.2"/>
                 </macro><macro name="Flat"><dest name="Mode" min="0.5" max="0.5" env_step1="0.2" env_step2="0.6"/></macro>
                 <macro name="Mid"><dest name="SwitchB" env_xmid="1" env_ymid="0.5"/></macro>
                 </defaultmappingmacro></rootnode>)";
    }
};

TEST_F(MacroDefaultsTest, AMacroDefaultStartsItsDestinationsFromTheirValues)
{
    Set("SwitchA", 1.0f);
    Set("Macro4", 0.7f);
    Mapping().LoadCurrentSlot(Velkaro::WrapperLib::InternalOrigin, false, true, 0, false);
    EXPECT_EQ(StoredTarget("Macro1_Mapped1"), static_cast<int32_t>(IdOf("Drive")));
    // A macro without defaults loses its targets and goes back to 0.
    EXPECT_EQ(StoredTarget("Macro4_Mapped1"), -1);
    EXPECT_FLOAT_EQ(ValueOf("Macro4"), 0.0f);
    // The chosen variant gives the target and its range formulas.
    EXPECT_EQ(StoredTarget("Macro1_Mapped2"), static_cast<int32_t>(IdOf("Cutoff")));
    EXPECT_EQ(StoredTarget("Macro1_Mapped3"), static_cast<int32_t>(IdOf("Reso")));
    const std::pair<const char*, float> expected[] = {
        {"Macro1 Total1", 0.8f},
        {"Macro1 Min1", 0.5f},
        {"Macro1 Max1", 0.9f},
        {"Macro1 Points1", 1.0f / kAssignEnvelopePoints},
        {"Macro1 X0_1", 0.0f},
        {"Macro1 Y0_1", 0.1f},
        {"Macro1 X1_1", 1.0f},
        {"Macro1 Y1_1", 0.8f},
        // Cutoff 0.3 below the variant's 0.6 .. 0.7 widens it downwards.
        {"Macro1 Total2", 0.3f},
        {"Macro1 Min2", 0.3f},
        {"Macro1 Max2", 0.7f},
        // A reversed range holds the value the other way round.
        {"Macro1 Total3", 0.5f},
        {"Macro1 Min3", 0.8f},
        {"Macro1 Max3", 0.2f},
        // An empty range holds the value as a reversed one does: its
        // minimum stays the range's end, not the value.
        {"Macro2 Min1", 0.5f},
        // Two step formulas make three points, the last one repeated.
        {"Macro2 Points1", 2.0f / kAssignEnvelopePoints},
        {"Macro2 X0_1", 0.0f},
        {"Macro2 Y0_1", 0.2f},
        {"Macro2 X1_1", 0.5f},
        {"Macro2 Y1_1", 0.6f},
        {"Macro2 X2_1", 1.0f},
        {"Macro2 Y2_1", 0.6f},
        // A middle point at the end of the only segment moves that end.
        {"Macro3 Points1", 1.0f / kAssignEnvelopePoints},
        {"Macro3 X1_1", 1.0f},
        {"Macro3 Y1_1", 0.5f},
    };
    for (const auto& [name, value] : expected)
        EXPECT_NEAR(ValueOf(name), value, 1e-6f) << name;
    // The targets keep their values.
    EXPECT_NEAR(ValueOf("Drive"), 0.8f, 1e-5f);
    EXPECT_NEAR(ValueOf("Cutoff"), 0.3f, 1e-5f);
    EXPECT_NEAR(ValueOf("Reso"), 0.5f, 1e-5f);
}

TEST_F(MacroDefaultsTest, AMacroDefaultTakesItsTargetFromAnotherMacro)
{
    Velkaro::Testing::TempRoot logRoot;
    Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\nmacro error\n");
    Mapping().SetMappedParameterModel(IdOf("Macro2"), static_cast<int32_t>(IdOf("Drive")), 0);
    ASSERT_EQ(StoredTarget("Macro2_Mapped1"), static_cast<int32_t>(IdOf("Drive")));
    // Only the first macro's defaults.
    Mapping().LoadCurrentSlot(Velkaro::WrapperLib::InternalOrigin, false, false, 0, false, 0);
    EXPECT_EQ(StoredTarget("Macro1_Mapped1"), static_cast<int32_t>(IdOf("Drive")));
    EXPECT_EQ(StoredTarget("Macro2_Mapped1"), -1);
    EXPECT_TRUE(
        log.Contains("macro", "error",
                     "Safety handling of parameters shared between multiple macros - should never happen"));
    EXPECT_EQ(Mapping().GetCurrentSlot(), 0u);
}

TEST_F(MacroAssignTest, ARestoredStockAmountIsTakenFromTheRange)
{
    StoreTarget("Macro1_Mapped1", static_cast<int32_t>(IdOf("Drive")));
    StoreTarget("Macro1_Mapped2", static_cast<int32_t>(IdOf("Reso")));
    StoreTarget("Macro2_Mapped1", static_cast<int32_t>(IdOf("Mode")));
    const struct
    {
        const char* amount;
        float value;
        const char* min;
        float minimum;
        const char* max;
        float maximum;
        float expected;
    } cases[] = {
        {"Macro1 Amount1", 0.5f, "Macro1 Min1", 0.2f, "Macro1 Max1", 0.7f, 0.75f},
        {"Macro1 Amount2", 0.6f, "Macro1 Min2", 0.2f, "Macro1 Max2", 0.7f, 0.6f},
        {"Macro2 Amount1", 1.0f, "Macro2 Min1", 0.1f, "Macro2 Max1", 0.5f, 0.7f},
    };
    // As a restored state brings them: each value on its own.
    const auto store = [this](const char* name, float value)
    { mPlugin->GetParamInterface(IdOf(name)).StoreValue(ParamValue(value)); };
    for (const auto& c : cases)
    {
        store(c.min, c.minimum);
        store(c.max, c.maximum);
        store(c.amount, c.value);
    }
    // The free third line is set back to the identity at full amount.
    store("Macro1 Amount3", 0.3f);
    store("Macro1 Max3", 0.4f);
    Mapping().LoadCurrentSlot(Velkaro::WrapperLib::PresetLoadOrigin, false, false, 0, false);
    for (const auto& c : cases)
        EXPECT_NEAR(ValueOf(c.amount), c.expected, 1e-6f) << c.amount;
    EXPECT_FLOAT_EQ(ValueOf("Macro1 Amount3"), 1.0f);
    EXPECT_FLOAT_EQ(ValueOf("Macro1 Max3"), 1.0f);
    EXPECT_FLOAT_EQ(ValueOf("Macro1 Max2"), 0.7f);
}

// A restored line whose range leaves 0..1 at either end starts its target
// from the range's minimum, not from the target's stored value.
TEST_F(MacroAssignTest, ARestoredRangeBeyondTheUnitStartsFromItsMinimum)
{
    const struct
    {
        const char* row;
        const char* target;
        const char* min;
        float minimum;
        const char* max;
        float maximum;
        float value;
    } cases[] = {
        {"Macro1_Mapped1", "Drive", "Macro1 Min1", 0.2f, "Macro1 Max1", -0.1f, 0.2f},
        {"Macro1_Mapped2", "Reso", "Macro1 Min2", 1.2f, "Macro1 Max2", 0.9f, 1.0f},
    };
    const auto store = [this](const std::string& name, float value)
    { mPlugin->GetParamInterface(IdOf(name)).StoreValue(ParamValue(value)); };
    for (const auto& c : cases)
    {
        StoreTarget(c.row, static_cast<int32_t>(IdOf(c.target)));
        store(c.min, c.minimum);
        store(c.max, c.maximum);
    }
    // Amounts off the stock values stay as they are.
    store("Macro1 Amount1", 0.3f);
    store("Macro1 Amount2", 0.3f);
    Mapping().LoadCurrentSlot(Velkaro::WrapperLib::PresetLoadOrigin, false, false, 0, false);
    for (const auto& c : cases)
        EXPECT_NEAR(ValueOf(c.target), c.value, 1e-6f) << c.target;
}

// Only a listener's choice of the edited macro (the editor, a host) ends
// the assignment in progress; the plug-in's own writes of it do not.
TEST_F(MacroAssignTest, AChosenMacroClearsTheTargetUnderAssignment)
{
    const auto drive = static_cast<float>(IdOf("Drive"));
    Mapping().SetCurrentMapAssignTarget(static_cast<int32_t>(IdOf("Drive")));
    Set("Macro Edited", 0.1f);
    EXPECT_FLOAT_EQ(ValueOf("CurrentMapAssignTargetParamId"), drive);
    Mapping().SelectEditedMacro(1);
    EXPECT_FLOAT_EQ(ValueOf("CurrentMapAssignTargetParamId"), -1.0f);
}

// A proxy's line decides whether it stands for a plain parameter: one
// without a target does so only while the main part's macros are edited.
TEST_F(MacroAssignTest, AProxyIsPlainByItsTarget)
{
    const uint32_t proxy = IdOf("Proxy");
    StoreTarget("__Mapped__1", -1);
    EXPECT_TRUE(Mapping().IsResolvedParamPlain(proxy));
    Mapping().SetCurrentTab(1);
    EXPECT_FALSE(Mapping().IsResolvedParamPlain(proxy));
    Mapping().SetCurrentTab(0);
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Cutoff")));
    EXPECT_TRUE(Mapping().IsResolvedParamPlain(proxy));
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Macro1")));
    EXPECT_FALSE(Mapping().IsResolvedParamPlain(proxy));
}

// The direct family given one destination list per part.
class MacroPartPagesTest : public MacroAssignTest
{
protected:
    std::string MappingFile() const override
    {
        return R"(<rootnode><param name="__Mapped__" dest_slot="current" default_mapping="0">
                 <slot id="0"><dest name="Cutoff"/></slot></param></rootnode>)";
    }
};

// A line of a per-part family counts for its target only while the part its
// mappable belongs to is edited.
TEST_F(MacroPartPagesTest, APerPartLineCountsOnlyWhileItsPartIsEdited)
{
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Cutoff")));
    const auto sources = [this]
    {
        std::vector<int32_t> found;
        for (const auto& line : Mapping().GetAllMappablesAndAmountsForMapped(IdOf("Cutoff")))
            found.push_back(line.mSource);
        return found;
    };
    EXPECT_EQ(sources(), (std::vector<int32_t>{static_cast<int32_t>(IdOf("Proxy"))}));
    Mapping().SetCurrentTab(1);
    EXPECT_TRUE(sources().empty());
}

class MacroAssignPartTest : public MacroAssignTest
{
protected:
    void SetUp() override
    {
        gAssignWithPart = true;
        MacroAssignTest::SetUp();
    }
    void TearDown() override
    {
        MacroAssignTest::TearDown();
        gAssignWithPart = false;
    }
};

TEST_F(MacroAssignPartTest, APartsMacroRefusesMainParameters)
{
    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nmacro debug\n");
    Mapping().InitializeSlot(1, 53);
    Mapping().SetCurrentTab(1);
    Mapping().SelectEditedMacro(0);
    const std::optional<MappedFamilyState> page = Mapping().GetEditedMacroState();
    ASSERT_TRUE(page.has_value());
    ASSERT_FALSE(page->mMappingParams.empty());
    // Nothing is assigned, nothing published.
    Mapping().AssignParamToEditedMacro(static_cast<int32_t>(IdOf("Cutoff")));
    EXPECT_EQ(StoredTarget("Macro1_Mapped1"), -1);
    EXPECT_FLOAT_EQ(ValueOf("CurrentMapAssignTargetParamId"), -1.0f);
    bool logged = false;
    for (const std::string& line : log.GetLines())
        logged =
            logged || line.find("Cannot assign main parameter on a macro of a part.") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Index r of slot n was once stored as n x 60000 + r; a reload that
// converts finds the target where the current layout keeps it.
TEST_F(MacroAssignPartTest, ALegacyStoredTargetMovesToItsSlot)
{
    namespace Ids = Velkaro::WrapperLib::ParameterIds;
    // The part's parameters exist for the converted targets to be found.
    ASSERT_TRUE(mPlugin->CreateAndAddAllParameters(1, AssignInstrument()));
    Mapping().InitializeSlot(0, 53);
    const uint32_t cutoff = Ids::GetIndex(IdOf("Cutoff"));
    const uint32_t mode = Ids::GetIndex(IdOf("MapAssignModeOn"));
    const struct
    {
        uint32_t stored;
        uint32_t expected;
    } cases[] = {
        {60000 + cutoff, 1000000 + cutoff},
        {cutoff, cutoff},
        {Ids::kInternalBit | (60000 + mode), Ids::kInternalBit | (1000000 + mode)},
    };
    for (const auto& c : cases)
    {
        StoreTarget("__Mapped__1", static_cast<int32_t>(c.stored));
        Mapping().LoadCurrentSlot(Velkaro::WrapperLib::InternalOrigin, false, false, 0, true);
        EXPECT_EQ(static_cast<uint32_t>(StoredTarget("__Mapped__1")), c.expected) << c.stored;
    }

    // Only rows leading into the main slot were stored the old way: the
    // part's own row keeps its part-local target.
    Mapping().InitializeSlot(1, 53);
    uint32_t partRow = 0;
    ASSERT_TRUE(mPlugin->GetDescriptorProxy().FindFullParamIdByName(1, "__Mapped__1", partRow));
    int32_t local = static_cast<int32_t>(cutoff);
    ParamValue stored(&local, sizeof local);
    mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, partRow, stored);
    Mapping().SelectSlot(1, 53);
    Mapping().LoadCurrentSlot(Velkaro::WrapperLib::InternalOrigin, false, false, 0, true);
    Mapping().SelectSlot(0, 0);
    const ParamValue& kept = mPlugin->GetParamInterface(partRow).GetValue();
    ASSERT_TRUE(kept.IsData());
    int32_t target = -2;
    std::memcpy(&target, kept.GetData(), sizeof target);
    EXPECT_EQ(target, local);
}

// Values on the message thread: macros, proxies and line ranges moving
// their targets.

using Velkaro::WrapperLib::InternalOrigin;
using Velkaro::WrapperLib::kFirstListenerId;
using Velkaro::WrapperLib::MacroOrigin;

// Macro1's first line on a target at a base, at an amount, identity envelope.
void DriveWithMacro1(ParamMappingMgr& mapping, uint32_t target, uint32_t amountId, float base, float amount)
{
    mapping.SetMappedParameterModel(mapping.GetSlotState(0).mMacroIds.at(0), static_cast<int32_t>(target), 0);
    ParamValue a(amount);
    mapping.GetParamManager()->SetParamValue(InternalOrigin, amountId, a);
    mapping.SetMappedTargetValue(MacroOrigin, target, ParamValue(base));
}

TEST_F(MacroAssignTest, AMacroMovesItsTargetByAmountWithinRange)
{
    struct Case
    {
        float base, amount, knob, target;
    };
    const Case cases[] = {
        {0.2f, 1.0f, 0.5f, 0.7f},   // full positive amount
        {0.2f, 0.0f, 0.5f, 0.0f},   // full negative, clamped from -0.3
        {0.2f, 0.75f, 0.5f, 0.45f}, // half amount
        {0.2f, 0.5f, 0.9f, 0.2f},   // no effect
        {0.8f, 1.0f, 0.5f, 1.0f},   // clamped from 1.3
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.base << " " << c.amount << " " << c.knob);
        StoreTarget("Macro1_Mapped1", -1);
        Mapping().ReloadMappingForCurrentSlot();
        DriveWithMacro1(Mapping(), IdOf("Cutoff"), IdOf("Macro1 Amount1"), c.base, c.amount);
        Mapping().SetMacroValue(0, IdOf("Macro1"), ParamValue(c.knob));
        EXPECT_NEAR(ValueOf("Macro1"), c.knob, 1e-6f);
        EXPECT_NEAR(ValueOf("Cutoff"), c.target, 1e-5f);
        // The line shows its base, its result and its reach.
        EXPECT_NEAR(ValueOf("Macro1 Base1"), c.base, 1e-6f);
        EXPECT_NEAR(ValueOf("Macro1 Total1"), c.target, 1e-5f);
        EXPECT_NEAR(ValueOf("Macro1 Min1"), c.base, 1e-6f);
        EXPECT_NEAR(ValueOf("Macro1 Max1"), c.base + 2.0f * c.amount - 1.0f, 1e-5f);
    }
    // A one-line mappable is no macro: nothing moves.
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Reso")));
    Set("Reso", 0.5f);
    Mapping().SetMacroValue(0, IdOf("Proxy"), ParamValue(0.9f));
    EXPECT_FLOAT_EQ(ValueOf("Proxy"), 0.0f);
    EXPECT_FLOAT_EQ(ValueOf("Reso"), 0.5f);
}

// A total below what the macro lines add keeps the whole difference as the
// base, while a proxy on the same target shows no less than 0.
TEST_F(MacroAssignTest, AProxyShowsTheBaseWithinRangeWhileTheLineKeepsItWhole)
{
    DriveWithMacro1(Mapping(), IdOf("Reso"), IdOf("Macro1 Amount1"), 0.2f, 1.0f);
    Mapping().SetMacroValue(0, IdOf("Macro1"), ParamValue(0.5f));
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Reso")));
    Set("Proxy", 0.5f);
    Mapping().SetBaseValueFromTotal(Velkaro::WrapperLib::HostOrigin, IdOf("Reso"), ParamValue(0.2f));
    EXPECT_NEAR(ValueOf("Macro1 Base1"), -0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(ValueOf("Proxy"), 0.0f);
}

// A part's macro line onto a list starts again from a flat envelope when a
// listener edits the list; a main macro's line keeps its envelope.
TEST_F(MacroAssignTest, AnEditOfAListKeepsAMainMacroLinesEnvelope)
{
    // The second macro: its id is no slot's first.
    Mapping().SetMappedParameterModel(IdOf("Macro2"), static_cast<int32_t>(IdOf("Mode")), 0);
    ASSERT_FLOAT_EQ(ValueOf("Macro2 X1_1"), 1.0f);
    Mapping().SetBaseValueFromTotal(static_cast<int32_t>(kFirstListenerId), IdOf("Mode"), ParamValue(0.5f));
    EXPECT_FLOAT_EQ(ValueOf("Macro2 X1_1"), 1.0f);
    EXPECT_FLOAT_EQ(ValueOf("Macro2 Y1_1"), 1.0f);
}

TEST_F(MacroAssignTest, ASwitchTargetStepsAndTheRangesEndTakesTheLastPoint)
{
    DriveWithMacro1(Mapping(), IdOf("SwitchA"), IdOf("Macro1 Amount1"), 0.0f, 1.0f);
    // (0, 0), (0.5, 1), (1, 1), two segments in use.
    const std::pair<const char*, float> points[] = {
        {"Macro1 X0_1", 0.0f}, {"Macro1 Y0_1", 0.0f}, {"Macro1 X1_1", 0.5f},          {"Macro1 Y1_1", 1.0f},
        {"Macro1 X2_1", 1.0f}, {"Macro1 Y2_1", 1.0f}, {"Macro1 Points1", 2.0f / 3.0f}};
    for (const auto& [name, value] : points)
    {
        ParamValue v(value);
        mPlugin->SetParamValue(MacroOrigin, IdOf(name), v);
    }
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.49f, 0.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}};
    for (const auto& [knob, expected] : cases)
    {
        Mapping().SetMacroValue(0, IdOf("Macro1"), ParamValue(knob));
        EXPECT_FLOAT_EQ(ValueOf("SwitchA"), expected) << knob;
        EXPECT_FLOAT_EQ(FannedValue(FanOut(Mapping(), IdOf("Macro1"), knob), IdOf("SwitchA")), expected)
            << knob;
    }
}

TEST_F(MacroAssignTest, MessageThreadAndAudioThreadAgreeOnEveryEnvelope)
{
    DriveWithMacro1(Mapping(), IdOf("Cutoff"), IdOf("Macro1 Amount1"), 0.25f, 0.9f);
    struct Envelope
    {
        float x1, y1, y2, pointCount;
    };
    const Envelope envelopes[] = {
        {0.3f, 0.8f, 1.0f, 2.0f / 3.0f}, // bent through (0.3, 0.8)
        {0.5f, 0.0f, 1.0f, 2.0f / 3.0f}, // flat, then rising
        {0.7f, 1.0f, 0.2f, 2.0f / 3.0f}, // rising, then falling
        {0.4f, 0.6f, 0.0f, 1.0f / 3.0f}, // one segment: (0, 0) to (0.4, 0.6)
        {0.5f, 0.5f, 0.5f, 0.0f},        // no segment: the identity
    };
    for (const Envelope& e : envelopes)
    {
        const std::pair<const char*, float> points[] = {
            {"Macro1 X0_1", 0.0f},           {"Macro1 Y0_1", 0.0f}, {"Macro1 X1_1", e.x1},
            {"Macro1 Y1_1", e.y1},           {"Macro1 X2_1", 1.0f}, {"Macro1 Y2_1", e.y2},
            {"Macro1 Points1", e.pointCount}};
        for (const auto& [name, value] : points)
            Set(name, value);
        Mapping().RefreshPublished();
        for (int step = 0; step <= 20; ++step)
        {
            const float knob = static_cast<float>(step) / 20.0f;
            Mapping().SetMacroValue(0, IdOf("Macro1"), ParamValue(knob));
            const float audio = FannedValue(FanOut(Mapping(), IdOf("Macro1"), knob), IdOf("Cutoff"));
            EXPECT_NEAR(ValueOf("Cutoff"), audio, 1e-6f) << "x1 " << e.x1 << " knob " << knob;
        }
    }
    // Pinned: (0, 0)-(0.3, 0.8)-(1, 1) at 0.15 gives 0.4, times 0.8, plus 0.25.
    const std::pair<const char*, float> bent[] = {
        {"Macro1 X1_1", 0.3f}, {"Macro1 Y1_1", 0.8f}, {"Macro1 Y2_1", 1.0f}, {"Macro1 Points1", 2.0f / 3.0f}};
    for (const auto& [name, value] : bent)
        Set(name, value);
    Mapping().SetMacroValue(0, IdOf("Macro1"), ParamValue(0.15f));
    EXPECT_NEAR(ValueOf("Cutoff"), 0.25f + 0.4f * 0.8f, 1e-5f);
}

TEST_F(MacroAssignTest, EditingALinesRangeChangesItsAmountOrItsBase)
{
    DriveWithMacro1(Mapping(), IdOf("Cutoff"), IdOf("Macro1 Amount1"), 0.3f, 1.0f);
    Mapping().SetMacroValue(0, IdOf("Macro1"), ParamValue(0.5f));
    ASSERT_NEAR(ValueOf("Cutoff"), 0.8f, 1e-5f);

    // A maximum below the minimum: negative modulation from the same base.
    ParamValue maximum(0.2f);
    mPlugin->SetParamValue(MacroOrigin, IdOf("Macro1 Max1"), maximum);
    Mapping().OnMappingLineParamChanged(InternalOrigin, IdOf("Macro1 Max1"));
    EXPECT_NEAR(ValueOf("Macro1 Amount1"), 0.45f, 1e-6f);
    EXPECT_NEAR(ValueOf("Cutoff"), 0.3f - 0.1f * 0.5f, 1e-5f);
    EXPECT_NEAR(ValueOf("Macro1 Base1"), 0.3f, 1e-6f);

    // A new minimum is the target's new base.
    ParamValue minimum(0.25f);
    mPlugin->SetParamValue(MacroOrigin, IdOf("Macro1 Min1"), minimum);
    Mapping().OnMappingLineParamChanged(InternalOrigin, IdOf("Macro1 Min1"));
    EXPECT_NEAR(ValueOf("Macro1 Base1"), 0.25f, 1e-6f);
    const float amount = (0.2f - 0.25f) * 0.5f + 0.5f;
    EXPECT_NEAR(ValueOf("Macro1 Amount1"), amount, 1e-6f);
    EXPECT_NEAR(ValueOf("Cutoff"), 0.25f + 0.5f * (2.0f * amount - 1.0f), 1e-5f);

    // Other parameters, and lines of a free mappable, change nothing.
    const float before = ValueOf("Cutoff");
    Mapping().OnMappingLineParamChanged(InternalOrigin, IdOf("Drive"));
    Mapping().OnMappingLineParamChanged(InternalOrigin, IdOf("Macro2 Max1"));
    EXPECT_FLOAT_EQ(ValueOf("Cutoff"), before);
}

TEST_F(MacroAssignTest, AProxysEditGoesToItsTargetAsTheNewBase)
{
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Cutoff")));
    Mapping().ReloadMappingForCurrentSlot();
    struct Case
    {
        int32_t origin;
        float value;
        bool withMacro;
        float cutoff;
    };
    const Case cases[] = {
        {static_cast<int32_t>(kFirstListenerId), 0.6f, false, 0.6f},
        {0, 0.1f, false, 0.1f},
        // The macro's line adds to the proxy's base: 0.4 + 1.0 × 0.5.
        {static_cast<int32_t>(kFirstListenerId), 0.4f, true, 0.9f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.origin << " " << c.value);
        if (c.withMacro)
        {
            DriveWithMacro1(Mapping(), IdOf("Cutoff"), IdOf("Macro1 Amount1"), 0.0f, 0.75f);
            ParamValue knob(1.0f);
            mPlugin->SetParamValue(MacroOrigin, IdOf("Macro1"), knob);
        }
        Mapping().SetProxyValue(c.origin, IdOf("Proxy"), ParamValue(c.value));
        EXPECT_NEAR(ValueOf("Cutoff"), c.cutoff, 1e-5f);
        // The proxy mirrors its target's base.
        EXPECT_NEAR(ValueOf("Proxy"), c.value, 1e-6f);
    }
    // A free proxy forwards nothing.
    StoreTarget("__Mapped__1", -1);
    const float before = ValueOf("Cutoff");
    Mapping().SetProxyValue(static_cast<int32_t>(kFirstListenerId), IdOf("Proxy"), ParamValue(0.9f));
    EXPECT_FLOAT_EQ(ValueOf("Cutoff"), before);
}

// A macro's target moved by the host, a controller or an edit keeps the
// new value as its base, so the next macro move starts from there; what the
// mappings, a takeover or a preset write is no such move.
TEST_F(MacroAssignTest, ATargetMovedFromOutsideKeepsItsNewValueAsBase)
{
    const struct
    {
        int32_t origin;
        float afterKnobReturns; // Cutoff once Macro1 is back at 0
    } cases[] = {
        {Velkaro::WrapperLib::HostOrigin, 0.4f},         {Velkaro::WrapperLib::MidiControllerOrigin, 0.4f},
        {static_cast<int32_t>(kFirstListenerId), 0.4f},  {MacroOrigin, 0.2f},
        {Velkaro::WrapperLib::MidiTakeoverOrigin, 0.2f}, {Velkaro::WrapperLib::PresetLoadOrigin, 0.2f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.origin);
        StoreTarget("Macro1_Mapped1", -1);
        Mapping().ReloadMappingForCurrentSlot();
        // Base 0.2; the knob at 0.5 adds 0.5.
        DriveWithMacro1(Mapping(), IdOf("Cutoff"), IdOf("Macro1 Amount1"), 0.2f, 1.0f);
        Mapping().SetMacroValue(0, IdOf("Macro1"), ParamValue(0.5f));
        ASSERT_NEAR(ValueOf("Cutoff"), 0.7f, 1e-5f);
        ParamValue moved(0.9f);
        mPlugin->SetParamValue(static_cast<uint32_t>(c.origin), IdOf("Cutoff"), moved);
        Mapping().SetMacroValue(0, IdOf("Macro1"), ParamValue(0.0f));
        EXPECT_NEAR(ValueOf("Cutoff"), c.afterKnobReturns, 1e-5f);
    }
}

TEST_F(MacroAssignTest, TheMappablesResolvingToATargetComeOncePerLine)
{
    StoreTarget("Macro1_Mapped1", static_cast<int32_t>(IdOf("Cutoff")));
    StoreTarget("Macro1_Mapped3", static_cast<int32_t>(IdOf("Cutoff")));
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Cutoff")));
    StoreTarget("Macro2_Mapped2", static_cast<int32_t>(IdOf("Drive")));
    EXPECT_EQ(Mapping().GetMappablesResolvingTo(IdOf("Cutoff")),
              (std::vector<uint32_t>{IdOf("Macro1"), IdOf("Macro1"), IdOf("Proxy")}));
    EXPECT_EQ(Mapping().GetMappablesResolvingTo(IdOf("Drive")), (std::vector<uint32_t>{IdOf("Macro2")}));
    EXPECT_TRUE(Mapping().GetMappablesResolvingTo(IdOf("Reso")).empty());
    EXPECT_TRUE(Mapping().GetMappablesResolvingTo(3u * 1000000u).empty());
}

TEST_F(MacroAssignTest, ALinesBaseOrTotalValueGoesToThatLinesTarget)
{
    StoreTarget("Macro2_Mapped2", static_cast<int32_t>(IdOf("Drive")));
    uint32_t target = 0;
    EXPECT_TRUE(Mapping().ResolveMappingByName("Macro2", target, 1));
    EXPECT_EQ(target, IdOf("Drive"));
    EXPECT_FALSE(Mapping().ResolveMappingByName("Macro2", target, 0)); // a free line
    EXPECT_FALSE(Mapping().ResolveMappingByName("Nothing", target, 1));

    const float reso = ValueOf("Reso");
    Set("Macro2 Base2", 0.25f);
    EXPECT_FLOAT_EQ(ValueOf("Drive"), 0.25f);
    Set("Macro2 Total2", 0.75f);
    EXPECT_FLOAT_EQ(ValueOf("Drive"), 0.75f);
    // A free line moves nothing.
    Set("Macro2 Base1", 0.1f);
    EXPECT_FLOAT_EQ(ValueOf("Reso"), reso);
}

TEST(ParamMappingMgrIds, ASlotBeyondTheThreeIsToldWithTheIdSchemesLine)
{
    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\ninternal error\n");
    ParamMappingMgr manager(nullptr, nullptr, nullptr);
    uint32_t number = 0;
    EXPECT_FALSE(manager.GetMacroNumber(3000001u, number));
    EXPECT_TRUE(log.Contains("internal", "error",
                             "ParameterDescriptors.cpp:556 [ GetSlotIdFromParamId ] out of range slot id "));
}

TEST_F(MacroAssignTest, AMacroIsMappedOnceOneOfItsRowsHasATarget)
{
    // Rows of macros 1, 9, 10 and 11 ("Macro10_Mapped", not "MacroA_Mapped")
    // point somewhere; macro 2 has its rows, all free; 12 and 16 do not exist.
    StoreTarget("Macro1_Mapped2", static_cast<int32_t>(IdOf("Cutoff")));
    StoreTarget("Macro9_Mapped1", static_cast<int32_t>(IdOf("Drive")));
    StoreTarget("Macro10_Mapped3", static_cast<int32_t>(IdOf("Reso")));
    StoreTarget("Macro11_Mapped1", static_cast<int32_t>(IdOf("Mode")));
    const std::pair<uint32_t, bool> cases[] = {{0, true},  {1, false},  {8, true},  {9, true},
                                               {10, true}, {11, false}, {15, false}};
    for (const auto& [index, mapped] : cases)
        EXPECT_EQ(Mapping().IsMacroMapped(index), mapped) << index;
    // The edited part (here an empty part 1) has macros of its own.
    Mapping().SetCurrentTab(1);
    EXPECT_FALSE(Mapping().IsMacroMapped(0));
}

TEST_F(MacroAssignTest, PartMappingOffEndsTheAssignModeOnlyOnAPart)
{
    const struct
    {
        uint32_t tab;
        int32_t flag;
        bool modeAfter;
    } cases[] = {{0, 0, true}, {1, 1, true}, {1, 0, false}, {2, 0, false}};
    for (const auto& c : cases)
    {
        Mapping().SetCurrentTab(0);
        Set("MapAssignModeOn", 1.0f);
        Mapping().SetCurrentTab(c.tab);
        Mapping().SetPartMappingEnabled(c.flag);
        EXPECT_EQ(Mapping().GetPartMappingEnabled(), c.flag);
        EXPECT_EQ(Mapping().IsMappingMode(), c.modeAfter) << c.tab << " " << c.flag;
        EXPECT_EQ(ValueOf("MapAssignModeOn") > 0.0f, c.modeAfter);
    }
    Mapping().SetMappingSource(static_cast<int32_t>(IdOf("Proxy")));
    EXPECT_EQ(Mapping().GetCurrentMappedId(), static_cast<int32_t>(IdOf("Proxy")));
}

TEST_F(MacroAssignTest, DumpingAMappingNamesItsChain)
{
    StoreTarget("__Mapped__1", static_cast<int32_t>(IdOf("Macro2")));
    std::ostringstream out;
    Mapping().DumpMappingInfo(IdOf("Proxy"), out);
    EXPECT_EQ(out.str(), "ParamName: Proxy mappable : 1\nMapped: Macro2\nMapped - NbMapping: 3\n"
                         "Mapped - Mappable:1\nMappedMapped: NONE\n");
    out.str("");
    Mapping().DumpMappingInfo(IdOf("Cutoff"), out);
    EXPECT_EQ(out.str(), "ParamName: Cutoff mappable : 0\n");
}

TEST_F(MacroAssignTest, AResetSlotLeavesATargetOfNoSlotAloneAndSaysSo)
{
    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\ninternal debug\n");
    StoreTarget("Macro1_Mapped1", 3000005);
    Mapping().ResetSlot(1);
    EXPECT_EQ(StoredTarget("Macro1_Mapped1"), 3000005);
    const std::vector<std::string> lines = log.GetLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line)
                            { return line.find("out of range slot id 3") != std::string::npos; }));
}

TEST_F(MacroAssignTest, MissingReservedParametersAreToldOnceAtLoad)
{
    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nparameters debug\n");
    Mapping().Shutdown();
    ASSERT_TRUE(Mapping().LoadConfig(nullptr, 53, mRoot.GetPath().string()));
    // The fixture declares neither "MapControllerTab" nor the slot buttons.
    const auto count = [&log](const std::string& piece)
    {
        const std::vector<std::string> lines = log.GetLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&piece](const std::string& line)
                             { return line.find(piece) != std::string::npos; });
    };
    EXPECT_EQ(count("MapControllerTab"), 1);
    EXPECT_EQ(count("ControllerTabSelect1"), 1);
    EXPECT_EQ(count("Macro Edited"), 0);
    // The editor goes on without them, and says nothing more.
    for (int i = 0; i < 3; ++i)
    {
        Mapping().SetMappingEditParam(true);
        Mapping().SelectEditedMacro(1);
    }
    EXPECT_TRUE(Mapping().IsMappingMode());
    EXPECT_EQ(count("MapControllerTab"), 1);
}

class MacroLinkTest : public MacroAssignTest
{
protected:
    std::string MappingFile() const override
    {
        return R"(<rootnode><param name="__Mapped__" dest_slot="current" default_mapping="0">
            <dest name="Cutoff"/></param>
            <param name="Links" dest_slot="current" default_mapping="0"><instrument name="53">
            <dest name="Cutoff"/>
            <link name="Cutoff" linked_param="Drive" linked_value="0.25" linked_param2="Reso"
                  linked_value2="0.9" linked_if_value2="0.5"/>
            <link name="Drive" linked_param="Reso" linked_value="0.1" linked_if_value="0.5"
                  linked_param2="SwitchA" linked_value2="1"/>
            </instrument></param></rootnode>)";
    }
};

TEST_F(MacroLinkTest, LinkRulesOfTheInstrumentFollowAChangedTarget)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        const char* changed;
        float resoBefore;
        float drive, reso, switchA;
    };
    const Case cases[] = {
        {"both sides", 2, "Cutoff", 0.5f, 0.25f, 0.9f, 0.0f},
        {"second condition fails", 8, "Cutoff", 0.4f, 0.25f, 0.4f, 0.0f},
        {"first condition fails: second side untouched", 2, "Drive", 0.4f, 0.8f, 0.4f, 0.0f},
        {"first holds: second always", 2, "Drive", 0.5f, 0.8f, 0.1f, 1.0f},
        {"no rule for it", 2, "Reso", 0.5f, 0.8f, 0.5f, 0.0f},
        {"mode 0", 0, "Cutoff", 0.5f, 0.8f, 0.5f, 0.0f},
        {"mode 1", 1, "Cutoff", 0.5f, 0.8f, 0.5f, 0.0f},
        {"mode 4", 4, "Cutoff", 0.5f, 0.8f, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Set("Drive", 0.8f);
        Set("Reso", c.resoBefore);
        Set("SwitchA", 0.0f);
        Mapping().ApplyLinkRules(c.mode, IdOf(c.changed));
        EXPECT_FLOAT_EQ(ValueOf("Drive"), c.drive);
        EXPECT_FLOAT_EQ(ValueOf("Reso"), c.reso);
        EXPECT_FLOAT_EQ(ValueOf("SwitchA"), c.switchA);
    }
}

// A variant's conditions choose the destination: its "param" when they hold,
// its "else_param" when they fail. A sample condition holds only for a
// sample record that names a file, not for any data at all.
TEST_F(MacroAssignTest, ConditionsChooseTheVariantsDestination)
{
    using Velkaro::WrapperLib::MappingCondition;
    const std::string named =
        Velkaro::JuceVelkaroLib::ISamplesManager::AudioSample("/samples/a.wav", -1, -1).Serialize();
    const std::string unnamed = Velkaro::JuceVelkaroLib::ISamplesManager::AudioSample("", -1, -1).Serialize();
    struct Case
    {
        const char* what;
        const char* ifParam;
        bool sampleActive;
        float discreteValue;
        const std::string* sample; // data given to "MacroAssignedParamIdChanged"
        const char* chosen;
    };
    const Case cases[] = {
        {"always", "1", false, MappingCondition::kNotSet, nullptr, "Drive"},
        {"a sample that names a file", "MacroAssignedParamIdChanged", true, MappingCondition::kNotSet, &named,
         "Drive"},
        {"a sample without a path", "MacroAssignedParamIdChanged", true, MappingCondition::kNotSet, &unnamed,
         "Reso"},
        {"data that is no sample", "__Mapped__1", true, MappingCondition::kNotSet, nullptr, "Reso"},
        {"a float is no sample", "Cutoff", true, MappingCondition::kNotSet, nullptr, "Reso"},
        {"the step it asks for", "Mode", false, 1.0f, nullptr, "Drive"},
        {"another step", "Mode", false, 2.0f, nullptr, "Reso"},
    };
    Set("Mode", 0.5f); // step 1 of three
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.sample != nullptr)
        {
            ParamValue data(c.sample->data(), c.sample->size());
            mPlugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin, IdOf("MacroAssignedParamIdChanged"),
                                   data);
        }
        MappingCondition variant;
        variant.mIfParam = c.ifParam;
        variant.mSampleActive = c.sampleActive;
        variant.mDiscreteValue = c.discreteValue;
        variant.mParam = "Drive";
        variant.mElseParam = "Reso";
        Velkaro::WrapperLib::MappingEntry entry;
        entry.mName = "Cutoff";
        entry.mConditions = {variant};
        EXPECT_EQ(Mapping().ResolveFamilyVariant(entry, 0), c.chosen);
    }
}

// Each threshold at its boundary: "greater than" and "less than" hold at
// the value itself, the "not" tests fail on the value they name; the second
// and third conditions compare the same way.
TEST_F(MacroAssignTest, ConditionThresholdsHoldAtTheirBoundaries)
{
    using Velkaro::WrapperLib::MappingCondition;
    struct Case
    {
        const char* what;
        void (*set)(MappingCondition&);
        const char* chosen;
    };
    const Case cases[] = {
        {"at least", [](MappingCondition& c) { c.mGreaterThan = 0.25f; }, "Drive"},
        {"at most", [](MappingCondition& c) { c.mLessThan = 0.25f; }, "Drive"},
        {"equal", [](MappingCondition& c) { c.mValue = 0.25f; }, "Drive"},
        {"not the step it is on",
         [](MappingCondition& c)
         {
             c.mIfParam = "Mode";
             c.mNotDiscreteValue = 1.0f;
         },
         "Reso"},
        {"not another step",
         [](MappingCondition& c)
         {
             c.mIfParam = "Mode";
             c.mNotDiscreteValue = 2.0f;
         },
         "Drive"},
        {"second at least",
         [](MappingCondition& c)
         {
             c.mAndIfParam = "Cutoff";
             c.mAndGreaterThan = 0.25f;
         },
         "Drive"},
        {"second at most",
         [](MappingCondition& c)
         {
             c.mAndIfParam = "Cutoff";
             c.mAndLessThan = 0.25f;
         },
         "Drive"},
        {"second not equal",
         [](MappingCondition& c)
         {
             c.mAndIfParam = "Cutoff";
             c.mAndNotValue = 0.25f;
         },
         "Reso"},
        {"second not the step it is on",
         [](MappingCondition& c)
         {
             c.mAndIfParam = "Mode";
             c.mAndNotDiscreteValue = 1.0f;
         },
         "Reso"},
        {"third not the step it is on",
         [](MappingCondition& c)
         {
             c.mAnd2IfParam = "Mode";
             c.mAnd2NotDiscreteValue = 1.0f;
         },
         "Reso"},
        {"third the step it is on",
         [](MappingCondition& c)
         {
             c.mAnd2IfParam = "Mode";
             c.mAnd2DiscreteValue = 1.0f;
         },
         "Drive"},
    };
    Set("Cutoff", 0.25f);
    Set("Mode", 0.5f); // step 1 of three
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MappingCondition variant;
        variant.mIfParam = "Cutoff";
        variant.mParam = "Drive";
        variant.mElseParam = "Reso";
        c.set(variant);
        Velkaro::WrapperLib::MappingEntry entry;
        entry.mName = "Cutoff";
        entry.mConditions = {variant};
        EXPECT_EQ(Mapping().ResolveFamilyVariant(entry, 0), c.chosen);
    }
}

// A second or third condition parameter that does not exist ends the
// resolution with a line naming it, also when the first condition failed:
// the entry keeps its own destination.
TEST_F(MacroAssignTest, AMissingFurtherConditionParameterIsToldEvenAfterAFailedFirst)
{
    using Velkaro::WrapperLib::MappingCondition;
    Velkaro::Testing::TempRoot root;
    Velkaro::Testing::LogCapture log(root.GetPath(), "LogInRelease 1\nparameters debug\n");
    Set("SwitchA", 0.0f);
    for (const bool third : {false, true})
    {
        SCOPED_TRACE(third ? "third" : "second");
        log.Clear();
        MappingCondition variant;
        variant.mIfParam = "SwitchA";
        variant.mDiscreteValue = 1.0f; // fails: the switch is off
        (third ? variant.mAnd2IfParam : variant.mAndIfParam) = "Nowhere";
        variant.mParam = "Drive";
        variant.mElseParam = "Reso";
        Velkaro::WrapperLib::MappingEntry entry;
        entry.mName = "Cutoff";
        entry.mConditions = {variant};
        EXPECT_EQ(Mapping().ResolveFamilyVariant(entry, 0), "Cutoff");
        bool told = false;
        for (const std::string& line : log.GetLines())
            told = told || line.find("ParamMappingMgr: Can't find parameter 'Nowhere' in slot 0") !=
                               std::string::npos;
        EXPECT_TRUE(told);
    }
}

// A target that a macro let go keeps its value as its base; clearing the
// base values forgets them, and asking to keep them keeps them.
TEST_F(MacroAssignTest, ClearingTheBaseValuesForgetsThemUnlessAskedToKeep)
{
    StoreTarget("Macro1_Mapped1", -1);
    Set("Cutoff", 0.3f);
    Mapping().SetMappedParameterModel(IdOf("Macro1"), static_cast<int32_t>(IdOf("Cutoff")), 0);
    Mapping().SetMappedParameterModel(IdOf("Macro1"), static_cast<int32_t>(IdOf("Drive")), 0);
    EXPECT_FLOAT_EQ(ValueOf("Cutoff"), 0.3f) << "the let-go target stays where the macro had it";
    const auto bases = [this]
    {
        std::vector<ParamMappingMgr::BaseValue> out;
        out.reserve(64);
        Mapping().CopyBaseValues(out);
        return out.size();
    };
    const std::size_t before = bases();
    ASSERT_GT(before, 0u) << "the let-go target has a base value";
    Mapping().ClearBaseValues(true);
    EXPECT_EQ(bases(), before);
    Mapping().ClearBaseValues(false);
    EXPECT_EQ(bases(), 0u);
}

} // namespace
