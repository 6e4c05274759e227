// The hardware controller chosen when a state was saved is chosen again
// when the state is restored: its name travels with the state and selects
// its place in the controller list.

#include "tests/wrapperlib/EngineLoadParam.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/vst3/BaseController.h"

#include "basictools/Resources.h"
#include "basictools/Singleton.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{

using Velkaro::WrapperLib::ParamDescriptor;
using Velkaro::WrapperLib::ParamValue;

// A volume, the controller list and the name the choice leaves behind.
int32_t SelectionInstrument()
{
    // Saves the state of one controller to a memory stream, loads it into a second one and checks
    // that the second makes the same choice in its controller list. The list parameter is kept out
    // of the state, so the choice has to travel as the text in "MidiControllerName". Both
    // controllers load the one instrument built here, and Instance ties each to a scope. The
    // fixture redirects the process-wide resources folder before either exists.
    static const int32_t index = []
    {
        auto* array = CSingleton<Velkaro::WrapperLib::InstrumentParamDescArray>::GetInstance();
        // Placed behind any entries already there and never at index 0, so an empty array yields
        // index 1.
        const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
        array->Resize(at + 1);
        auto& tables = array->GetAt(at);
        ParamDescriptor volume;
        volume.mName = volume.mDisplayName = "Volume";
        volume.mDefaultValue = ParamValue(0.8f);
        volume.mSavedInState = 1;
        tables.AddVstDescriptor(volume, false);
        ParamDescriptor controller;
        controller.mName = controller.mDisplayName = "MIDI Controller";
        controller.mDefaultValue = ParamValue(0.0f);
        // With both flags off, neither a state nor a preset stores the list value; a restored
        // choice can only come from the name.
        controller.mSavedInState = 0;
        controller.mSavedInPreset = 0;
        controller.mIsList = true;
        // Three items put item k at k / 2: "KB" at 0.5 and "Other" at 1.0.
        controller.CreateItemList(tables).mItemNames = {"", "KB", "Other"};
        tables.AddInternalDescriptor(controller);
        // The length is passed along with the data because the buffer holds nothing but zero
        // characters, so its 32 places could not be found by looking for a terminator.
        const std::string blank(32, '\0');
        ParamDescriptor name;
        name.mName = name.mDisplayName = "MidiControllerName";
        name.mDefaultValue = ParamValue(blank.data(), blank.size());
        name.mSavedInState = 1;
        tables.AddInternalDescriptor(name);
        Velkaro::Testing::AddEngineLoadParam(tables);
        return static_cast<int32_t>(at);
    }();
    return index;
}

class SelectionController final : public Velkaro::WrapperLib::BaseController
{
protected:
    bool LoadContents() override
    {
        return GetDescriptorProxy().SetInstrumentIndexForSlot(0, SelectionInstrument());
    }
};

struct Instance
{
    SelectionController* plugin = new SelectionController();
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // start is only recorded.
    Instance() { EXPECT_EQ(plugin->initialize(nullptr), Steinberg::kResultOk); }
    ~Instance()
    {
        plugin->terminate();
        plugin->release();
    }
    // A copy would terminate and release the same controller a second time.
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    std::uint32_t IdOf(const std::string& name) const
    {
        std::uint32_t id = 0;
        EXPECT_TRUE(plugin->GetDescriptorProxy().FindFullParamIdByName(0, name, id)) << name;
        return id;
    }
};

class ControllerSelectionState : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Velkaro::Testing::ProgramTempRoot("tavorin-selection"); }
    void SetUp() override
    {
        auto* resources = CSingleton<Velkaro::Resources>::GetInstance();
        mPreviousResources = resources->GetResourcesFolder();
        resources->SetResourcesFolder(mRoot.GetPath().string());
    }
    void TearDown() override
    {
        // The instances are locals of the test body, so they are gone before the folder changes
        // back.
        CSingleton<Velkaro::Resources>::GetInstance()->SetResourcesFolder(mPreviousResources);
    }

    Velkaro::Testing::TempRoot mRoot{"tavorin-selection-files"};
    std::string mPreviousResources;
};

TEST_F(ControllerSelectionState, ARestoredStateSelectsTheControllerItNames)
{
    // 0.9 lies between the places of "KB" and "Other" and selects "Other". The second instance
    // must report exactly 1.0, which shows that the place was worked out from the name rather than
    // copied from the first instance's value.
    const struct
    {
        float chosen; // the first instance's selection
        const char* name;
        float restored; // its place as a fraction of the last place
    } cases[] = {{0.5f, "KB", 0.5f}, {0.9f, "Other", 1.0f}};
    for (const auto& c : cases)
    {
        Instance first;
        ParamValue choice(c.chosen);
        ASSERT_TRUE(first.plugin->SetParamValue(Velkaro::WrapperLib::InternalOrigin,
                                                first.IdOf("MIDI Controller"), choice));
        Steinberg::MemoryStream saved;
        ASSERT_EQ(first.plugin->getComponentSideState(&saved), Steinberg::kResultOk);

        Instance second;
        // Capturing starts after the second instance is initialised, so the line looked for below
        // comes from loading the state. The folder is declared before the capture and therefore
        // outlives it.
        Velkaro::Testing::TempRoot logRoot("tavorin-selection-lines");
        Velkaro::Testing::LogCapture log(logRoot.GetPath(), "LogInRelease 1\nstate notice\n");
        // Saving leaves the stream at its end; without going back to the start the load would find
        // nothing to read.
        saved.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ(second.plugin->setComponentSideState(&saved), Steinberg::kResultOk) << c.name;
        EXPECT_FLOAT_EQ(second.plugin->GetParamValue(second.IdOf("MIDI Controller")), c.restored) << c.name;
        EXPECT_TRUE(log.Contains("state", "notice",
                                 std::string("Reset the midi controller config to ") + c.name +
                                     " for state except for standalone"))
            << c.name;
    }
}

} // namespace
