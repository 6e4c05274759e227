#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "tests/support/NullUndoSystem.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/ComponentFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"
#include "jucevelkarolib/src/declarativeui/UIBuilder.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "tests/jucevelkarolib/declarativeui/OpenGLTestSupport.h"
#include "tests/jucevelkarolib/dialogs/MessagePump.h"
#include "tests/jucevelkarolib/support/ToolkitFixture.h"

namespace WidgetTest
{

using Velkaro::JuceVelkaroLib::DeclarativeUI::IParameterController;
using Velkaro::JuceVelkaroLib::DeclarativeUI::IViewControlled;
using Velkaro::JuceVelkaroLib::DeclarativeUI::SmartComponent;
using Velkaro::JuceVelkaroLib::DeclarativeUI::UIBuilder;

// Every write and gesture of every parameter, in order: "begin 3",
// "set 3 0.500", "end 3", "data 4 abc".
using GestureLog = std::vector<std::string>;

// The older instrument whose part views build the deprecated widgets; the
// fixture's table names it, as the product's registry names its own.
inline constexpr const char* kOlderInstrument = "Older Instrument";

// A parameter as the plug-in side shows it to the widgets.
struct WidgetParam
{
    std::string name;
    std::vector<std::string> items;
    float value = 0.0f;
    float defaultValue = 0.0f;
    std::string valueText;
    std::string description;
    bool isData = false;
    std::vector<std::uint8_t> data;
    Velkaro::MappingTools::ParamMapping mapping;
    bool allowsDoubleClickReset = true;
    bool takesClicks = false;
    bool midiAssignable = false;
    bool mappable = false;
    bool macroAssignable = false;
    bool meter = false;
    bool bypass = false;
    bool resetable = true;
    // Writes that asked for the change to be notified.
    int notifiedWrites = 0;
};

class WidgetController : public IParameterController
{
public:
    WidgetController(std::uint32_t id, WidgetParam& parameter, GestureLog& log, IViewControlled* view,
                     std::map<IParameterController*, IViewControlled*>& views)
        : mId(id), mParameter(&parameter), mLog(log), mView(view), mViews(views)
    {
        mViews[this] = view;
    }
    // The plug-in side's rebinding: the controller now stands for another id.
    void Rebind(std::uint32_t id, WidgetParam& parameter)
    {
        mId = id;
        mParameter = &parameter;
    }
    std::uint32_t GetId() const noexcept { return mId; }
    ~WidgetController() override { mViews.erase(this); }

    float GetValue() override { return mParameter->value; }
    int GetItemCount() override { return static_cast<int>(mParameter->items.size()); }
    int GetItemIndex() override
    {
        const int count = GetItemCount();
        if (count < 1)
            return 0;
        return std::clamp(static_cast<int>(mParameter->value * static_cast<float>(count)), 0, count - 1);
    }
    const std::vector<std::string>& GetItemNames() override { return mParameter->items; }
    const std::string& GetDisplayName() override { return mParameter->name; }
    std::string GetValueText() override
    {
        if (!mParameter->valueText.empty())
            return mParameter->valueText;
        if (!mParameter->items.empty())
            return mParameter->items[static_cast<std::size_t>(GetItemIndex())];
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(mParameter->value));
        return text;
    }
    void SetValue(bool notify, float value) override
    {
        mParameter->notifiedWrites += notify ? 1 : 0;
        mParameter->value = value;
        char text[64];
        std::snprintf(text, sizeof text, "set %u %.3f", mId, static_cast<double>(value));
        mLog.push_back(text);
        if (mView != nullptr)
            mView->OnParameterChanged(mId);
    }
    // A write outside the edit history: logged as "quiet 3 0.500".
    void SetValueUnrecorded(bool notify, float value) override
    {
        mParameter->notifiedWrites += notify ? 1 : 0;
        mParameter->value = value;
        char text[64];
        std::snprintf(text, sizeof text, "quiet %u %.3f", mId, static_cast<double>(value));
        mLog.push_back(text);
        if (mView != nullptr)
            mView->OnParameterChanged(mId);
    }
    float GetDefaultValue() override { return mParameter->defaultValue; }
    const std::string& GetDescriptorText() override { return mParameter->description; }
    void BeginEdit() override { mLog.push_back("begin " + std::to_string(mId)); }
    void EndEdit() override { mLog.push_back("end " + std::to_string(mId)); }
    bool IsData() override { return mParameter->isData; }
    std::vector<std::uint8_t> GetData() override { return mParameter->data; }
    void SetData(const std::vector<std::uint8_t>& data, bool notify) override
    {
        mParameter->notifiedWrites += notify ? 1 : 0;
        mParameter->data = data;
        mLog.push_back("data " + std::to_string(mId) + " " + std::string(data.begin(), data.end()));
        if (mView != nullptr)
            mView->OnParameterChanged(mId);
    }
    Velkaro::MappingTools::ParamMapping GetMapping() override { return mParameter->mapping; }
    bool OnControlClicked(bool, bool) override { return mParameter->takesClicks; }
    bool AllowsDoubleClickReset() override { return mParameter->allowsDoubleClickReset; }
    bool IsMidiAssignable() override { return mParameter->midiAssignable; }
    bool IsMappable() override { return mParameter->mappable; }
    bool IsMacroAssignable() override { return mParameter->macroAssignable; }
    bool IsNotMeterValue() override { return !mParameter->meter; }
    bool IsBypass() override { return mParameter->bypass; }
    bool IsResetable() override { return mParameter->resetable; }

private:
    std::uint32_t mId;
    WidgetParam* mParameter;
    GestureLog& mLog;
    IViewControlled* mView;
    std::map<IParameterController*, IViewControlled*>& mViews;
};

// The edit history: transactions land in the shared log as "undo begin"
// and "undo end", between the parameter writes they group. Nothing else of
// the history is kept but the names transactions were opened with.
class FakeUndoSystem final : public Velkaro::Testing::NullUndoSystem
{
public:
    explicit FakeUndoSystem(GestureLog& log) : mLog(log) {}
    void BeginTransaction(const std::string& name, bool) override
    {
        mOpen = true;
        mLog.push_back("undo begin");
        mNames.push_back(name);
    }
    void EndTransaction(bool) override
    {
        mOpen = false;
        mLog.push_back("undo end");
    }
    bool IsTransactionOpen() const override { return mOpen; }
    bool WillStartNewTransaction() const override { return !mOpen; }

    std::vector<std::string> mNames;

private:
    GestureLog& mLog;
    bool mOpen = false;
};

class FakePresetManager : public Velkaro::JuceVelkaroLib::IPresetManager
{
public:
    explicit FakePresetManager(GestureLog& log) : mUndo(log) {}
    Velkaro::WrapperLib::IUndoSystem* GetUndoSystem() const override { return &mUndo; }
    mutable FakeUndoSystem mUndo;
};

// The plug-in side: parameters by decimal id, the write log and the views
// bound to each controller. Outlives the builder and the widget tree.
struct ParameterTable
{
    std::map<std::uint32_t, WidgetParam> parameters;
    GestureLog log;
    std::map<IParameterController*, IViewControlled*> views;
};

// A builder whose parameters are a table by decimal id.
class WidgetBuilder : public UIBuilder
{
public:
    WidgetBuilder(SmartComponent* root, ParameterTable& table, std::int32_t slotIndex = 0)
        : UIBuilder(root, slotIndex), mParameters(table.parameters), mLog(table.log), mViews(table.views)
    {
    }

    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled* view) override
    {
        const auto found = mParameters.find(id);
        if (found == mParameters.end())
            return nullptr;
        return std::make_unique<WidgetController>(id, found->second, mLog, view, mViews);
    }

    void UpdateParameterController(IParameterController* controller, std::uint32_t id) override
    {
        if (auto* widget = dynamic_cast<WidgetController*>(controller))
            widget->Rebind(id, mParameters[id]);
    }

    Velkaro::JuceVelkaroLib::IPresetManager* GetPresetManager() override { return mPresetManager; }
    // Null: the builder has no preset manager (and so no undo system).
    Velkaro::JuceVelkaroLib::IPresetManager* mPresetManager = nullptr;

    // Sets a parameter from the plug-in side and tells every view bound to it.
    void Change(std::uint32_t id, float value)
    {
        mParameters[id].value = value;
        Notify(id);
    }
    void Notify(std::uint32_t id)
    {
        // A view holds one controller per binding; it hears of a change once.
        std::vector<IViewControlled*> views;
        for (const auto& entry : mViews)
            if (entry.second != nullptr && std::find(views.begin(), views.end(), entry.second) == views.end())
                views.push_back(entry.second);
        for (IViewControlled* view : views)
            for (std::size_t i = 0; i < view->GetBindingCount(); ++i)
                if (view->GetBinding(i).paramId == id)
                {
                    view->OnParameterChanged(id);
                    break;
                }
    }

    std::map<std::uint32_t, WidgetParam>& mParameters;
    GestureLog& mLog;
    std::map<IParameterController*, IViewControlled*>& mViews;
};

// The toolkit, a fresh resources folder, a root view of 600 x 400 and a
// builder over the library's element table. Build writes a GUI file whose
// components section is the given text.
class WidgetFixture : public ToolkitTest::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // A bare X server without a window manager lacks atoms the toolkit
        // sets on desktop windows (popups, bubbles).
        opengl_test::IgnoreXErrors();
        Velkaro::JuceVelkaroLib::DeclarativeUI::RegisterLibraryComponentFactories(mComponents);
        Velkaro::JuceVelkaroLib::DeclarativeUI::RegisterLibraryActionFactories(mActions);
        mComponents.AddLegacyInstrument(kOlderInstrument);
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 600, 400);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable);
        mBuilder->SetFactoryRegistries(&mComponents, &mActions);
    }

    void TearDown() override
    {
        Pump(1);
        mBuilder.reset();
        mRoot.reset();
        Fixture::TearDown();
    }

    bool Build(const std::string& components, const std::string& actions = "")
    {
        const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                                 "<components x=\"0\" y=\"0\" w=\"600\" h=\"400\">\n" +
                                 components + "\n</components>\n<actions>" + actions +
                                 "</actions>\n</rootnode>\n";
        ToolkitTest::WriteFile(mResources / "widgets_gui.xml", text);
        return mBuilder->BuildUI((mResources / "widgets_gui.xml").string(), "", true);
    }

    SmartComponent* Component(const std::string& name) const { return mBuilder->FindComponent(name); }

    template <typename T> T* Widget(const std::string& name) const
    {
        return dynamic_cast<T*>(Component(name));
    }

    static void Pump(int milliseconds) { dialog_test::PumpMessages(milliseconds); }
    // What a widget does from a timer or a posted message: waited for, since a
    // loaded machine runs timers late.
    template <typename Done> static bool PumpUntil(Done&& done)
    {
        return dialog_test::PumpUntil(std::forward<Done>(done));
    }

    // Gestures must balance: every begin of a parameter has its end.
    static void ExpectBalancedGestures(const GestureLog& log)
    {
        std::map<std::string, int> open;
        for (const std::string& line : log)
        {
            if (line.rfind("begin ", 0) == 0)
                ++open[line.substr(6)];
            else if (line.rfind("end ", 0) == 0)
            {
                EXPECT_GT(open[line.substr(4)], 0) << "end without begin: " << line;
                --open[line.substr(4)];
            }
        }
        for (const auto& entry : open)
            EXPECT_EQ(entry.second, 0) << "unclosed gesture on parameter " << entry.first;
    }

    ParameterTable mTable;
    ::Velkaro::JuceVelkaroLib::DeclarativeUI::ComponentFactoryRegistry mComponents;
    ::Velkaro::JuceVelkaroLib::DeclarativeUI::ActionFactoryRegistry mActions;
    std::unique_ptr<SmartComponent> mRoot;
    std::unique_ptr<WidgetBuilder> mBuilder;
};

// The GUI's "MessagePopup" with its title, message, separator and three
// buttons, for widgets that report to the user through it.
inline constexpr const char* kMessagePopupXml =
    R"(<message-popup title="MessagePopup" x="100" y="100" w="300" h="150">)"
    R"(<button title="MessagePopup Title" x="0" y="0" w="300" h="20"/>)"
    R"(<smartcomponent title="MessagePopup Message" x="0" y="30" w="300" h="60"/>)"
    R"(<smartcomponent title="MessagePopup Separator" x="0" y="25" w="300" h="2"/>)"
    R"(<button title="MessagePopup Buttons 1" x="0" y="100" w="90" h="20"/>)"
    R"(<button title="MessagePopup Buttons 2" x="100" y="100" w="90" h="20"/>)"
    R"(<button title="MessagePopup Buttons 3" x="200" y="100" w="90" h="20"/>)"
    R"(</message-popup>)";

// A mouse event on component at (x, y) with the given modifiers.
inline juce::MouseEvent MouseAt(juce::Component& component, float x, float y,
                                juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                                int clicks = 1, juce::Point<float> down = {-1.0f, -1.0f})
{
    const juce::Point<float> position(x, y);
    const juce::Point<float> downAt = down.x < 0.0f ? position : down;
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 0.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(),
                            downAt, juce::Time::getCurrentTime(), clicks, false);
}

} // namespace WidgetTest
