#pragma once

// The plug-in object over an instrument with two macros of two lines each
// (with their ranges), a proxy that can point at a few plain and part
// parameters, and the reserved parameters of map assignment; a GUI XML text
// is built into a root view of the plug-in's own through the framework's
// builder, on the plug-in layer's message thread.

#include "tests/wrapperlib/EngineLoadParam.h"
#include "wrapperlib/src/gui/JucedUIBuilder.h"
#include "wrapperlib/src/gui/JucedViewComp.h"
#include "wrapperlib/src/macros/MacroContentPanel.h"
#include "wrapperlib/src/macros/ParamMappingMgr.h"
#include "wrapperlib/src/macros/ParamSelector.h"
#include "wrapperlib/src/params/BaseParameter.h"
#include "wrapperlib/src/params/InstrumentParamDescArray.h"
#include "wrapperlib/src/params/ParameterDescriptors.h"
#include "wrapperlib/src/vst3/BaseController.h"

#include "platform/vst3/src/MessageThreadScope.h"

#include "basictools/Resources.h"
#include "basictools/Singleton.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::Testing::MacroGui
{

using WrapperLib::ParamDescriptor;
using WrapperLib::ParamMappingMgr;
using WrapperLib::ParamValue;

inline int32_t Instrument()
{
    static const int32_t index = []
    {
        auto* array = CSingleton<WrapperLib::InstrumentParamDescArray>::GetInstance();
        const std::size_t at = std::max<std::size_t>(array->GetCount(), 1);
        array->Resize(at + 1);
        auto& tables = array->GetAt(at);
        const auto visible = [&](const std::string& name, const std::string& mapping, int32_t lines,
                                 int32_t mappedSlot, bool mappable)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = ParamValue(0.25f);
            d.mMappable = mappable;
            d.mMappingParamName = mapping;
            d.mNbMapping = lines;
            d.mMappedSlot = mappedSlot;
            d.mMapAssignable = mappable;
            tables.AddVstDescriptor(d, false);
        };
        visible("Cutoff", "", 1, -1, false);
        {
            // A two-state target.
            ParamDescriptor d;
            d.mName = d.mDisplayName = "Drive";
            d.mIsList = true;
            d.CreateItemList(tables).mItemNames = {"Off", "On"};
            d.mDefaultValue = ParamValue(0.0f);
            tables.AddVstDescriptor(d, false);
        }
        visible("Volume", "", 1, -1, false);
        {
            // A three-way target.
            ParamDescriptor d;
            d.mName = d.mDisplayName = "Shape";
            d.mIsList = true;
            d.CreateItemList(tables).mItemNames = {"Sine", "Saw", "Square"};
            d.mDefaultValue = ParamValue(0.0f);
            tables.AddVstDescriptor(d, false);
        }
        visible("Macro1", "Macro1_Mapped1", 2, 0, true);
        visible("Macro2", "Macro2_Mapped1", 2, 0, true);
        visible("Proxy1", "__Mapped__1", 1, -1, true);
        // Parameters standing for the parts' macros: listed under their part.
        visible("Part1 Macro", "", 1, 1, true);
        visible("Part2 Macro", "", 1, 2, true);
        visible("Odd Macro", "", 1, 5, true);
        // A control of a controller keyboard, through its hardware row.
        visible("HW Knob", "__HW_Mapped__1", 1, -1, true);

        const int32_t none = -1;
        const auto internal = [&](const std::string& name, const std::function<void(ParamDescriptor&)>& role)
        {
            ParamDescriptor d;
            d.mName = d.mDisplayName = name;
            d.mDefaultValue = ParamValue(0.0f);
            role(d);
            tables.AddInternalDescriptor(d);
        };
        for (int n = 1; n <= 2; ++n)
        {
            const std::string macro = "Macro" + std::to_string(n);
            for (int row = 1; row <= 2; ++row)
                internal(macro + "_Mapped" + std::to_string(row),
                         [&](ParamDescriptor& d)
                         {
                             d.mMappableParamName = macro;
                             d.mIsMappingParam = true;
                             d.mDefaultValue = ParamValue(&none, sizeof none);
                         });
            for (int row = 1; row <= 2; ++row)
                internal(macro + "_Min" + std::to_string(row),
                         [&](ParamDescriptor& d)
                         {
                             d.mMappableParamName = macro;
                             d.mIsMappingMinValueParam = true;
                         });
            for (int row = 1; row <= 2; ++row)
                internal(macro + "_Max" + std::to_string(row),
                         [&](ParamDescriptor& d)
                         {
                             d.mMappableParamName = macro;
                             d.mIsMappingMaxValueParam = true;
                             d.mDefaultValue = ParamValue(1.0f);
                         });
        }
        internal("__Mapped__1",
                 [&](ParamDescriptor& d)
                 {
                     d.mMappableParamName = "Proxy1";
                     d.mIsMappingParam = true;
                     d.mDefaultValue = ParamValue(&none, sizeof none);
                 });
        for (int n = 1; n <= 2; ++n)
            internal("Macro" + std::to_string(n) + " Name",
                     [](ParamDescriptor& d)
                     {
                         d.mIsMacroNameParam = true;
                         d.mVariableSize = 1;
                         d.mDefaultValue = ParamValue("Mine", 4);
                     });
        internal("Macro Edited",
                 [&](ParamDescriptor& d)
                 {
                     d.mIsList = true;
                     d.CreateItemList(tables).mItemNames = {"1", "2"};
                 });
        internal("MapAssignModeOn", [](ParamDescriptor&) {});
        internal("CurrentMapAssignTargetParamId",
                 [](ParamDescriptor& d) { d.mDefaultValue = ParamValue(-1.0f); });
        internal("MacroAssignedParamIdChanged",
                 [&](ParamDescriptor& d)
                 {
                     const int32_t empty[2] = {-1, 0};
                     d.mVariableSize = 1;
                     d.mDefaultValue = ParamValue(empty, sizeof empty);
                 });
        internal("CurrentParamIdSelectedForMidiCCAssignment",
                 [](ParamDescriptor& d) { d.mDefaultValue = ParamValue(-1.0f); });
        for (const char* name : {"Env X1", "Env Y1", "Env X2", "Env Y2"})
            internal(name, [](ParamDescriptor&) {});
        internal("Env Count",
                 [&](ParamDescriptor& d)
                 {
                     d.mIsList = true;
                     d.CreateItemList(tables).mItemNames = {"1", "2"};
                 });
        internal("__HW_Mapped__1",
                 [&](ParamDescriptor& d)
                 {
                     d.mMappableParamName = "HW Knob";
                     d.mIsMappingParam = true;
                     d.mDefaultValue = ParamValue(&none, sizeof none);
                 });
        // The name of the connected controller keyboard.
        internal("MidiControllerName",
                 [](ParamDescriptor& d)
                 {
                     const std::string blank(32, '\0');
                     d.mDefaultValue = ParamValue(blank.data(), blank.size());
                 });
        AddEngineLoadParam(tables);
        return static_cast<int32_t>(at);
    }();
    return index;
}

class Controller final : public WrapperLib::BaseController
{
protected:
    bool LoadContents() override { return GetDescriptorProxy().SetInstrumentIndexForSlot(0, Instrument()); }
};

inline constexpr const char* kMappingFile = R"(<rootnode>
  <param name="__HW_Mapped__" dest_slot="0" default_mapping="0">
    <dest name="Proxy1"/>
  </param>
  <param name="__Mapped__" dest_slot="current" default_mapping="0" prefix_slot0="Main ">
    <dest name="Cutoff"/>
    <dest name="Volume" selectable="0"/>
    <dest name="-"/>
    <dest name="Nowhere"/>
    <dest name="Drive"/>
    <dest name="Part1 Macro"/>
    <dest name="Part2 Macro"/>
    <dest name="Odd Macro"/>
  </param>
</rootnode>)";

// A multi-segment editor of two points over the fixture's envelope
// parameters.
inline std::string EnvelopeEditor(const std::string& title)
{
    return "<multisegment title='" + title +
           "' x='0' y='0' w='100' h='40' max-points='2' segment-color='ffff8000'>"
           "<multiple_params param='Env X1' title='x1'/><multiple_params param='Env Y1' title='y1'/>"
           "<multiple_params param='Env X2' title='x2'/><multiple_params param='Env Y2' title='y2'/>"
           "<multiple_params param='Env Count' title='EnvelopLastActivePointIndex'/></multisegment>";
}

// The pieces of a macro panel GUI; a test drops or moves one.
struct PanelLayout
{
    bool container2 = true;
    bool min2InContainer = true;
    bool max1 = true;
    bool macroView2 = true;
    bool editor1 = true;
    bool macroPanel = true;
    bool addDestinationIsButton = true;
};

inline std::string PanelGui(const PanelLayout& layout = {}, const std::string& selectors = "")
{
    const auto slider = [](const std::string& title, const std::string& param)
    { return "<slider title='" + title + "' x='0' y='0' w='10' h='10' param='" + param + "'/>"; };
    std::string rows;
    for (int n = 1; n <= 2; ++n)
    {
        const std::string k = std::to_string(n);
        if (n == 2 && !layout.container2)
            continue;
        rows += "<button title='Macro Container " + k + "' x='0' y='" + std::to_string(50 * n) +
                "' w='200' h='40'>";
        if (n == 1 || layout.min2InContainer)
            rows += slider("Macro Min " + k + " Knob", "Macro1_Min" + k);
        if (n == 2 || layout.max1)
            rows += slider("Macro Max " + k + " Knob", "Macro1_Max" + k);
        rows += "</button>";
        if (n == 2 && !layout.min2InContainer)
            rows += slider("Macro Min 2 Knob", "Macro1_Min2");
        if (n == 1 || layout.macroView2)
            rows += slider("Macro Envelope " + k + " Macro View", "Macro1");
        if (n == 2 || layout.editor1)
            rows += EnvelopeEditor("Macro Envelope " + k + " Editor");
    }
    const std::string panel = "<macro-content-panel title='MacroContent' x='0' y='0' w='400' h='300'>" +
                              rows + "</macro-content-panel>";
    const std::string addDestination =
        layout.addDestinationIsButton
            ? "<button title='Panel Macro Add Destination' x='0' y='350' w='40' h='20'/>"
            : "<smartcomponent title='Panel Macro Add Destination' x='0' y='350' w='40' h='20'/>";
    const std::string body = panel + slider("Macro 1 Knob", "Macro1") +
                             "<textbox title='Macro 2 Name' x='0' y='320' w='50' h='20'/>" + addDestination;
    const std::string outer =
        layout.macroPanel
            ? "<smartcomponent title='macroPanel' x='0' y='0' w='600' h='400'>" + body + "</smartcomponent>"
            : body;
    return "<rootnode><components x='0' y='0' w='800' h='600'>" + outer + selectors +
           "</components></rootnode>";
}

inline std::string Selector(const std::string& title, const std::string& param, const std::string& extra = "")
{
    return "<param-selector title='" + title + "' x='500' y='450' w='100' h='20' param='" + param + "' " +
           extra + "/>";
}

// A mouse event on component at (x, y).
inline juce::MouseEvent MouseAt(juce::Component& component, float x, float y,
                                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Point<float> position(x, y);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 0.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(),
                            position, juce::Time::getCurrentTime(), 1, false);
}

class MacroGuiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ProgramTempRoot("tavorin-macro-gui"); }

    void SetUp() override
    {
        auto* resources = CSingleton<Resources>::GetInstance();
        mPreviousResources = resources->GetResourcesFolder();
        std::ofstream(mRoot.GetPath() / "mapping.pref.xml") << kMappingFile;
        resources->SetResourcesFolder(mRoot.GetPath().string());
        mPlugin = new Controller();
        ASSERT_EQ(mPlugin->initialize(nullptr), Steinberg::kResultOk);
    }
    void TearDown() override
    {
        OnGui([this] { ReleaseGui(); });
        mPlugin->terminate();
        mPlugin->release();
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mPreviousResources);
    }

    // GUI work runs on the plug-in layer's message thread.
    static void OnGui(const std::function<void()>& body)
    {
        ASSERT_TRUE(Vst3::MessageThreadScope::runWithMessageLock(body));
    }

    // Builds the GUI text; false with the builder's error in mError.
    bool BuildGui(const std::string& gui)
    {
        ReleaseGui();
        const std::filesystem::path path = mRoot.GetPath() / "macro_gui.xml";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << gui;
        mView = std::make_unique<WrapperLib::JucedViewComp>();
        mBuilder = std::make_unique<WrapperLib::JucedUIBuilder>(
            mPlugin->GetEditorHost(), mPlugin->GetDescriptorProxy(), Mapping(),
            mPlugin->GetGuiElementRegistry(), mView.get(), 0);
        const bool built = mBuilder->BuildUI(path.string(), std::string(), false);
        mError = mBuilder->GetLastError();
        return built;
    }
    // Builds the macro panel GUI with one selector; the selector, or null
    // with the failure reported.
    WrapperLib::ParamSelector* BuildSelector(const std::string& title, const std::string& param,
                                             const std::string& extra = "")
    {
        if (!BuildGui(PanelGui({}, Selector(title, param, extra))))
        {
            ADD_FAILURE() << mError;
            return nullptr;
        }
        auto* selector = Find<WrapperLib::ParamSelector>(title);
        if (selector == nullptr)
            ADD_FAILURE() << title << " was not built";
        return selector;
    }
    void ReleaseGui()
    {
        mView.reset();
        mBuilder.reset();
    }

    template <typename T> T* Find(const std::string& name) const
    {
        return mView != nullptr ? dynamic_cast<T*>(mView->FindChild(name, true, 0)) : nullptr;
    }

    ParamMappingMgr& Mapping() { return mPlugin->GetParamMappingMgr(); }
    uint32_t IdOf(const std::string& name) const
    {
        uint32_t id = 0;
        EXPECT_TRUE(mPlugin->GetDescriptorProxy().FindFullParamIdByName(0, name, id)) << name;
        return id;
    }
    float Value(const std::string& name) { return mPlugin->GetParamValue(IdOf(name)); }
    void Set(const std::string& name, float value)
    {
        ParamValue v(value);
        mPlugin->SetParamValue(2, IdOf(name), v);
    }
    int32_t StoredTarget(const std::string& line)
    {
        uint32_t size = 0;
        const void* data = nullptr;
        mPlugin->GetParamData(IdOf(line), &size, &data);
        int32_t target = -2;
        if (data != nullptr && size >= 4)
            std::memcpy(&target, data, 4);
        return target;
    }

    TempRoot mRoot{"tavorin-macro-gui-files"};
    LogCapture mLog{mRoot.GetPath(), "LogInRelease 1\ngui debug\ninternal debug\n"};
    std::string mPreviousResources;
    Controller* mPlugin = nullptr;
    std::unique_ptr<WrapperLib::JucedViewComp> mView;
    std::unique_ptr<WrapperLib::JucedUIBuilder> mBuilder;
    std::string mError;
};

} // namespace Velkaro::Testing::MacroGui
