#pragma once

// The preset browser's views built from a small GUI through the real
// builder, over a real browser controller on a temporary database: six
// presets in four packs and three types (as the filter column tests use
// them), a message popup in the GUI, a journal of the signals the views
// send, and mouse events as the toolkit would deliver them.

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/SignalSlotEntry.h"
#include "jucevelkarolib/src/preset/IPresetManager.h"
#include "jucevelkarolib/src/presetbrowser/PresetBrowserController.h"
#include "jucevelkarolib/src/presetbrowser/views/PresetBrowserViewNames.h"
#include "tests/jucevelkarolib/builder/TreeBuildSupport.h"
#include "tests/jucevelkarolib/presetbrowser/PresetBrowserGuiXml.h"
#include "tests/support/TempRoot.h"

namespace BuilderTest
{

namespace UI = Velkaro::JuceVelkaroLib::DeclarativeUI;

class ViewTestManager : public Velkaro::JuceVelkaroLib::IPresetManager
{
public:
    void IncrementUsageStatistic(const std::string& category, const std::string& key) override
    {
        mEvents.push_back(category + "=" + key);
    }
    // Saves are only recorded: "<part>:<pack>/<name>:<make current>".
    bool SavePresetAs(const Velkaro::JuceVelkaroLib::PresetData& target, unsigned slot,
                      bool makeCurrent) override
    {
        mSaves.push_back(std::to_string(slot) + ":" + target.mId.mPackName + "/" + target.mId.mName + ":" +
                         (makeCurrent ? "current" : "kept"));
        mLastSaved = Velkaro::JuceVelkaroLib::PresetDataId::ToString(target.mId);
        return !mRefuseSaves;
    }
    // Every save is recorded and then reported as failed.
    bool mRefuseSaves = false;
    // The identity of the last save, as its log lines print it.
    std::string mLastSaved;
    bool IsSoundDesignMode() const override { return mSoundDesign; }
    bool GetFloatPreference(const std::string& name, float& value) const override
    {
        const auto found = mPreferences.find(name);
        if (found == mPreferences.end())
            return false;
        value = found->second;
        return true;
    }
    void SetFloatPreference(const std::string& name, bool, float value) override
    {
        mPreferences[name] = value;
    }
    std::map<std::string, float> mPreferences;
    std::vector<std::string> mEvents;
    std::vector<std::string> mSaves;
    bool mSoundDesign = false;
};

class PresetBrowserViewFixture : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        auto controller = std::make_unique<Velkaro::JuceVelkaroLib::PresetBrowserController>(
            (mDataRoot.GetPath() / "db.db3").string(), &mManager, std::vector<std::string>{"Tavorin"});
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        FillDatabase();
        mController->UpdateSmartFilledControllers(false);
        mBuilder->GetShared().mPresetManager = &mManager;
    }

    void TearDown() override
    {
        for (auto& connection : mConnections)
            connection.disconnect();
        if (mController != nullptr)
            mController->SetViewsAttached(false);
        TreeFixture::TearDown();
    }

    void FillDatabase()
    {
        Velkaro::JuceVelkaroLib::Database& db = mController->GetModel().GetDatabase();
        ASSERT_EQ(
            db.execute("INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Factory', 1),"
                       " (2, 'Basics', 1), (3, 'Mine', 0), (4, 'Zed''s', 0);"
                       "INSERT INTO Types_V2 (key_id, name) VALUES (1, 'Bass'), (2, 'Pad'), (3, 'Keys');"
                       "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann'), (2, 'Bob');"),
            0);
        struct Row
        {
            const char* mName;
            int64_t mPack, mType, mDesigner;
        };
        const Row rows[] = {
            {"Alpha", 1, 1, 1}, {"Beta", 2, 2, 1}, {"Gamma", 2, 2, 2},
            {"Delta", 3, 3, 2}, {"Echo", 3, 1, 1}, {"Fox", 4, 3, 1},
        };
        int64_t key = 1;
        for (const Row& r : rows)
        {
            ASSERT_EQ(
                db.execute("INSERT INTO Preset_Id (key_id, name, pack, type_v2, subtype_v2, sound_designer,"
                           " instrument_key, favorite, hide_in_browser, time_last_open, file_path, mode,"
                           " time_last_save) VALUES (?,?,?,?,0,?,53,0,0,0,?,0,'0')",
                           {key, std::string(r.mName), r.mPack, r.mType, r.mDesigner,
                            (mDataRoot.GetPath() / r.mName).string()}),
                0);
            ++key;
        }
    }

    // A GUI of 600 x 400 with the message popup the columns need and body.
    bool BuildBody(const std::string& body)
    {
        WriteGui("views_gui.xml", ViewsGui(body));
        return Build("views_gui.xml");
    }

    // The browser controller binds the columns it finds by name.
    void AttachBrowser()
    {
        mController->SetViewsAttached(true);
        mController->SetPresetBrowser(mRoot.get());
    }

    // Every emission of a view's signal, as "name(arguments)".
    void Listen(UI::SmartComponent& view, const std::string& name)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(view.GetSignal(name, entry)) << name;
        switch (entry.type)
        {
        case UI::e_void_void:
            mConnections.push_back(boost::any_cast<UI::SignalOf<UI::e_void_void>*>(entry.value)
                                       ->connect([this, name] { mHeard.push_back(name + "()"); }));
            break;
        case UI::e_void_int:
            mConnections.push_back(
                boost::any_cast<UI::SignalOf<UI::e_void_int>*>(entry.value)
                    ->connect([this, name](int v)
                              { mHeard.push_back(name + "(" + std::to_string(v) + ")"); }));
            break;
        case UI::e_void_string:
            mConnections.push_back(boost::any_cast<UI::SignalOf<UI::e_void_string>*>(entry.value)
                                       ->connect([this, name](const std::string& v)
                                                 { mHeard.push_back(name + "(" + v + ")"); }));
            break;
        case UI::e_void_string_int:
            mConnections.push_back(
                boost::any_cast<UI::SignalOf<UI::e_void_string_int>*>(entry.value)
                    ->connect([this, name](const std::string& v, int i)
                              { mHeard.push_back(name + "(" + v + "," + std::to_string(i) + ")"); }));
            break;
        default:
            FAIL() << "no journal for the type of " << name;
        }
    }

    template <UI::FunctionType Type, typename... Args>
    void CallSlot(UI::SmartComponent& view, const std::string& name, Args&&... args)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(view.GetSlot(name, entry)) << name;
        boost::any_cast<UI::SlotFunctionOf<Type>>(entry.value)(std::forward<Args>(args)...);
    }

    static juce::MouseEvent
    MouseAt(juce::Component& component, juce::Point<float> position,
            juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
            int clicks = 1)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f,
                                0.0f, 0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(),
                                position, juce::Time::getCurrentTime(), clicks, false);
    }

    // A press and release in the middle of the component.
    static void Click(juce::Component& component,
                      juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
    {
        const juce::Point<float> centre = component.getLocalBounds().getCentre().toFloat();
        component.mouseDown(MouseAt(component, centre, mods));
        component.mouseUp(MouseAt(component, centre, mods.withoutMouseButtons()));
    }

    Velkaro::Testing::TempRoot mDataRoot{"tavorin-browser-views"};
    ViewTestManager mManager;
    Velkaro::JuceVelkaroLib::PresetBrowserController* mController = nullptr;
    std::vector<std::string> mHeard;
    std::vector<boost::signals2::connection> mConnections;
};

} // namespace BuilderTest
