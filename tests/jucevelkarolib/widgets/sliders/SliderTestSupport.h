/*
 * Runs sliders made by the real builder against a plain table of parameters, so a test can set
 * values, send mouse events and read back what the slider did. The builder gives each parameter it
 * is asked for a controller that looks into the table; a write is logged, stored and then reported
 * back to the view. The table outlives the component tree: ResetTree swaps the root and builder
 * but keeps values and log. Build empties the log last, so a test sees only what happened after
 * building.
 */
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/Exception.h"
#include "jucevelkarolib/src/declarativeui/AttributesMap.h"
#include "jucevelkarolib/src/declarativeui/GuiElementRegistry.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/widgets/sliders/ISlider.h"
#include "tests/jucevelkarolib/support/SnapshotComparison.h"
#include "tests/jucevelkarolib/support/ToolkitFixture.h"

namespace SliderTest
{

using Velkaro::JuceVelkaroLib::ISlider;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;
using Velkaro::JuceVelkaroLib::DeclarativeUI::UIBuilder;
using Velkaro::MappingTools::ParamMapping;

// A parameter as the plug-in would show it to a slider, with a log of every
// host-side call ("B 3", "S 3 0.25", "E 3") shared by all parameters.
struct SliderParam
{
    float value = 0.0f;
    float defaultValue = 0.5f;
    // Left empty, the parameter has no items and its item index is 0.
    std::vector<std::string> items;
    ParamMapping mapping;
    bool resettable = true;
    bool data = false;
    std::vector<std::uint8_t> bytes;
    std::string name = "param";
    std::string unit;
};

// Looking up an id that is not there yet creates it with the defaults of SliderParam, so a test
// need not register parameters first.
class ParamTable
{
public:
    std::map<std::uint32_t, SliderParam> params;
    std::vector<std::string> log;

    // The log without its value writes: the gesture brackets only.
    std::vector<std::string> Brackets() const
    {
        // Only lines starting with "S" are dropped, so the "D" line of a data write stays in the
        // result.
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line[0] != 'S')
                out.push_back(line);
        return out;
    }
    // Every begun gesture ended, none ended unbegun, every write inside one.
    ::testing::AssertionResult Balanced() const
    {
        std::map<std::string, int> open;
        for (const auto& line : log)
        {
            // The id runs from the third character to the next space, giving "3" for "S 3 0.2500".
            // "B 3" has no second space, and substr then simply stops at the end of the line.
            const std::string id = line.substr(2, line.find(' ', 2) - 2);
            // The count is tested before it changes: a begin needs 0 and an end needs 1, so nested
            // gestures on one parameter fail. Lines starting with "D" are not checked at all.
            if (line[0] == 'B' && open[id]++ != 0)
                return ::testing::AssertionFailure() << "second begin on " << id;
            if (line[0] == 'E' && open[id]-- != 1)
                return ::testing::AssertionFailure() << "end without begin on " << id;
            if (line[0] == 'S' && open[id] != 1)
                return ::testing::AssertionFailure() << "write outside a gesture: " << line;
        }
        for (const auto& [id, count] : open)
            if (count != 0)
                return ::testing::AssertionFailure() << "gesture left open on " << id;
        return ::testing::AssertionSuccess();
    }
};

// Keeps a reference to the table, which must therefore outlive it. Controllers for the same id
// share one entry, but a write notifies only the view of the controller it went through.
class RecordingController : public IParameterController
{
public:
    RecordingController(ParamTable& table, std::uint32_t id, IViewControlled* view)
        : mTable(table), mId(id), mView(view)
    {
    }

    float GetValue() override { return Param().value; }
    int GetItemCount() override { return static_cast<int>(Param().items.size()); }
    // Cuts the range from 0 to 1 into equal parts: with four items 0.1 gives 0 and 0.5 gives 2. A
    // value of 1.0 would give 4 and is held at 3.
    int GetItemIndex() override
    {
        const int n = GetItemCount();
        return n < 1 ? 0
                     : std::max(0, std::min(static_cast<int>(Param().value * static_cast<float>(n)), n - 1));
    }
    const std::vector<std::string>& GetItemNames() override { return Param().items; }
    const std::string& GetDisplayName() override { return Param().name; }
    std::string GetValueText() override { return std::to_string(Param().value); }
    // The value is stored before the view is told, so a view that reads it back during the notice
    // gets the new one. The flag is ignored and the value is not clamped.
    void SetValue(bool, float value) override
    {
        char text[64];
        // Four decimals are logged, so a quarter reads "S 3 0.2500", while the table keeps the
        // full value.
        std::snprintf(text, sizeof(text), "S %u %.4f", mId, static_cast<double>(value));
        mTable.log.emplace_back(text);
        Param().value = value;
        if (mView != nullptr)
            mView->OnParameterChanged(mId);
    }
    float GetDefaultValue() override { return Param().defaultValue; }
    std::string GetUnit() override { return Param().unit; }
    ParamMapping GetMapping() override { return Param().mapping; }
    bool AllowsDoubleClickReset() override { return Param().resettable; }
    bool IsData() override { return Param().data; }
    // The pointer leads into the table's own bytes and may no longer be valid once they are
    // replaced, as SetData does.
    const std::uint8_t* GetDataView(std::size_t& size) override
    {
        size = Param().bytes.size();
        return Param().bytes.empty() ? nullptr : Param().bytes.data();
    }
    void SetData(const std::vector<std::uint8_t>& data, bool) override
    {
        mTable.log.push_back("D " + std::to_string(mId));
        Param().bytes = data;
        if (mView != nullptr)
            mView->OnParameterChanged(mId);
    }
    void BeginEdit() override { mTable.log.push_back("B " + std::to_string(mId)); }
    void EndEdit() override { mTable.log.push_back("E " + std::to_string(mId)); }

private:
    // Looked up afresh on each call, so a change a test makes in the table is seen at once.
    SliderParam& Param() { return mTable.params[mId]; }
    ParamTable& mTable;
    std::uint32_t mId;
    IViewControlled* mView;
};

// The real builder with parameters by decimal id from a table.
class SliderBuilder : public UIBuilder
{
public:
    SliderBuilder(SmartComponent* root, ParamTable& table) : UIBuilder(root, 0), mTable(table) {}

    // The id serves directly as the key into the table, and the view passed in is the one told of
    // writes.
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled* view) override
    {
        return std::make_unique<RecordingController>(mTable, id, view);
    }

private:
    ParamTable& mTable;
};

// Where the slider puts the pointer back, instead of moving the real one.
class RecordingWarp : public Velkaro::JuceVelkaroLib::IPointerWarp
{
public:
    // Installs itself for as long as it lives. The destructor clears the pointer so that nothing
    // is left aiming at a dead object.
    RecordingWarp() { Set(this); }
    ~RecordingWarp() override { Set(nullptr); }
    void EnableUnbounded(const juce::MouseInputSource&, bool) override {}
    void SetPosition(juce::Point<float> position) override { positions.push_back(position); }
    std::vector<juce::Point<float>> positions;
};

// A negative downX means the press was at the event's own position, and downY is then ignored.
// With no modifiers given the event has no button held, as on a release. The click count is 1
// throughout.
inline juce::MouseEvent MouseAt(juce::Component& component, float x, float y, int mods = 0,
                                float downX = -1.0f, float downY = -1.0f, bool dragged = false)
{
    const juce::Point<float> down =
        downX < 0.0f ? juce::Point<float>(x, y) : juce::Point<float>(downX, downY);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y},
                            juce::ModifierKeys(mods), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                            juce::Time::getCurrentTime(), down, juce::Time::getCurrentTime(), 1, dragged);
}

// A GUI built through the real builder from a components element.
class SliderFixture : public ToolkitTest::Fixture
{
protected:
    void SetUp() override
    {
        ToolkitTest::Fixture::SetUp();
        Velkaro::JuceVelkaroLib::DeclarativeUI::RegisterLibraryComponentFactories(mElements.mComponents);
        Velkaro::JuceVelkaroLib::DeclarativeUI::RegisterLibraryActionFactories(mElements.mActions);
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 400, 400);
        MakeBuilder();
        for (std::uint32_t id = 1; id <= 9; ++id)
            mTable.params[id].name = "p" + std::to_string(id);
    }
    void TearDown() override
    {
        // The builder was given a raw pointer to the root, so it goes first.
        mBuilder.reset();
        mRoot.reset();
        ToolkitTest::Fixture::TearDown();
    }

    // A fresh root of side size and a fresh builder on it.
    void ResetTree(int size = 400)
    {
        // Same order as in TearDown. Sliders obtained from an earlier Build must not be used after
        // this.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, size, size);
        MakeBuilder();
    }

    // A builder over the library's elements.
    void MakeBuilder()
    {
        mBuilder = std::make_unique<SliderBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mElements.mComponents, &mElements.mActions);
    }

    // Builds the components and answers the slider named title.
    ISlider* Build(const std::string& components, const std::string& title = "s")
    {
        // Held in a member so the document stays alive until the next Build.
        mXml = std::make_unique<ToolkitTest::Xml>("<components>" + components + "</components>");
        mBuilder->BuildComponentsNode(*mXml->Root(), *mRoot, 0);
        // Null both when nothing has that title and when the component found is not a slider.
        auto* slider = dynamic_cast<ISlider*>(mBuilder->FindComponent(title));
        if (slider != nullptr)
            slider->UpdateAfterChildrenLoading();
        mTable.log.clear();
        return slider;
    }

    juce::Image Render(juce::Component& component)
    {
        return SnapshotComparison::PaintWithNothingHovered(component, false);
    }

    void WritePng(const std::string& name, int width, int height, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        // The temporary context ends with this statement, so the drawing is finished before the
        // image is encoded.
        juce::Graphics(image).fillAll(colour);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        // PNG data contains zero bytes, so the length is passed explicitly; otherwise the string
        // would end at the first of them.
        ToolkitTest::WriteFile(mResources / name,
                               std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
    }

    // Declared before the builder so that it is destroyed after it, since controllers refer to the
    // table.
    ParamTable mTable;
    // Declared before the builders, which dispatch on it.
    Velkaro::JuceVelkaroLib::DeclarativeUI::GuiElementRegistry mElements;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<SliderBuilder> mBuilder;
    std::unique_ptr<ToolkitTest::Xml> mXml;
    RecordingWarp mWarp;
};

} // namespace SliderTest
