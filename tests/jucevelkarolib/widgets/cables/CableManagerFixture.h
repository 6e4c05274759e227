/*
 * Supplies the setup shared by the cable manager tests: a parameter table, an undo recorder, a
 * standard manager with two inputs and two outputs, and a simulated drag. BuildManager makes the
 * element and replaces the manager's mouse reader with mMouse, which DragFrom and the tests then
 * set. Undo steps and parameter writes go to the same log, so a test can check their order against
 * each other.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "jucevelkarolib/src/widgets/cables/CableManager.h"
#include "tests/jucevelkarolib/widgets/WidgetTestSupport.h"

namespace CableTest
{

using namespace WidgetTest;
using Velkaro::JuceVelkaroLib::CableManager;

// Two inputs (300, 301) over the items none, LFO, Env; outputs for LFO
// (red) and Env (green); 302 is the preset-loading parameter.
class CableManagerTest : public WidgetFixture
{
protected:
    // With three items, the values 0, 0.5 and 1 stand for none, LFO and Env. The builder gets a
    // bare pointer while mUndo keeps ownership, so a builder made later by a test has to be given
    // the pointer again if it needs undo steps.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (const std::uint32_t id : {300u, 301u})
            mTable.parameters[id] = WidgetParam{"In" + std::to_string(id), {"none", "LFO", "Env"}};
        mTable.parameters[302] = WidgetParam{"PresetLoading"};
        mUndo = std::make_unique<FakePresetManager>(mTable.log);
        mBuilder->mPresetManager = mUndo.get();
    }

    // Pass false for mustBuild when a failed build is expected or checked by the caller: the
    // result is then null and no failure is recorded here. Output 1 sits inside "box", so hiding
    // the box hides that jack, while output 2 is a direct child of the manager.
    CableManager* BuildManager(bool presetLoading = false, const std::string& extra = "",
                               bool mustBuild = true)
    {
        const std::string params =
            std::string(R"(<multiple_params param="300" title="a"/>)") +
            R"(<multiple_params param="301" title="b"/>)" +
            (presetLoading ? R"(<multiple_params param="302" title="PresetLoading"/>)" : "");
        const bool built = Build(R"(<cablemanager title="cm" x="0" y="0" w="400" h="300" nb-inputs="2" )"
                                 R"(nb-outputs="2" none-index="0">)" +
                                 params +
                                 R"(<cableinput title="cm In 1" param="300" x="10" y="10" w="20" h="20"/>
                                    <cableinput title="cm In 2" param="301" x="10" y="100" w="20" h="20"/>
                                    <smartcomponent title="box" x="300" y="0" w="100" h="300">
                                      <cableoutput title="cm Out 1" out-target="LFO" cable-color="ffff0000"
                                                   x="0" y="10" w="20" h="20"/>
                                    </smartcomponent>
                                    <cableoutput title="cm Out 2" out-target="Env" cable-color="ff00ff00"
                                                 x="300" y="200" w="20" h="20"/>)" +
                                 extra + "</cablemanager>");
        if (mustBuild)
            EXPECT_TRUE(built) << mBuilder->GetLastError();
        if (!built)
            return nullptr;
        CableManager* manager = Widget<CableManager>("cm");
        manager->SetMouseReader([this](const CableManager&) { return mMouse; });
        return manager;
    }

    // A drag from a jack to a point of the manager, then the release there.
    void DragFrom(const std::string& jack, juce::Point<int> to, bool ctrl = false)
    {
        SmartComponent& component = *Component(jack);
        const juce::Point<int> start =
            Widget<CableManager>("cm")->getLocalPoint(&component, juce::Point<int>(10, 10));
        // Turns a target in the manager's coordinates into the jack's own. For "cm In 1", start is
        // (20, 20), so a drop at (310, 210) becomes (300, 200) from the jack's corner.
        const juce::Point<float> at = (to - start + juce::Point<int>(10, 10)).toFloat();
        const auto mods = ctrl ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                                    juce::ModifierKeys::ctrlModifier)
                               : juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        mMouse = {to, true};
        component.mouseDown(MouseAt(component, 10, 10, mods));
        component.mouseDrag(MouseAt(component, at.x, at.y, mods, 1, {10, 10}));
        // A second step at the same point, so a test can count one report for each drag event.
        component.mouseDrag(MouseAt(component, at.x, at.y, mods, 1, {10, 10}));
        component.mouseUp(MouseAt(component, at.x, at.y, mods, 1, {10, 10}));
        mMouse.buttonDown = false;
    }

    std::unique_ptr<FakePresetManager> mUndo;
    CableManager::MouseSample mMouse;
};

// An output menu of the two inputs, one skipped for its missing title, and
// an input menu of both sources.
inline constexpr const char* kMenus = R"(<input-submenu title="Inputs" display-order="1_0"/>
                                  <input-submenu display-order="0"/>
                                  <output-submenu title="Sources" display-order="1_2"/>)";

} // namespace CableTest
