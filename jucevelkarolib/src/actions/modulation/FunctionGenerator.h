#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
} // namespace DeclarativeUI

enum GeneratorShape : int
{
    SquareShape = 0,
    LinearShape,
    ExponentialShape,
    SineShape,
    CosineShape,
    PureSineShape,
    PureCosineShape,
    RandomShape,
};

// "function-generator": drives its first bound parameter from a timer, one
// value of a periodic shape between a minimum and a maximum every increment
// time. An optional second parameter sets the period, from the increment
// time (at 1) to "max-time" (at 0), read at every tick. Runs from its
// creation until it is destroyed. The values written are limited to the
// parameter range 0..1 and enter no undo history. GUI message thread only.
class FunctionGenerator : public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Slots,
                          public juce::Timer
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/modulation/FunctionGenerator";

    struct Settings
    {
        std::int32_t mIncrementTime = 0;
        std::int32_t mFunctionTime = 0;
        std::int32_t mMaxTime = 10000;
        bool mReverse = false;
        float mMinVal = 0.0f;
        float mMaxVal = 1.0f;
        GeneratorShape mShape = SquareShape;
    };

    // Starts the timer; more than two parameters throw.
    FunctionGenerator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<std::uint32_t>& paramIds, const Settings& settings);
    ~FunctionGenerator() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    // False for a name outside the shapes (exact, case-sensitive).
    static bool ShapeFromName(std::string_view name, GeneratorShape& shape) noexcept;

    void timerCallback() override;
    void OnParameterChanged(std::uint32_t) override {}
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    float GetValue() const noexcept { return mValue; }
    std::int32_t GetStep() const noexcept { return mStep; }
    std::int32_t GetStepCount() const noexcept { return mStepCount; }
    std::int32_t GetFunctionTime() const noexcept { return mFunctionTime; }
    GeneratorShape GetActiveShape() const noexcept { return mActiveShape; }

private:
    // The period from the second parameter, when there is one.
    void UpdatePeriod();
    float ShapeValue(std::int32_t step) const;
    float RestartValue() const;

    float mValue = 0.0f;
    std::int32_t mStep = 0;
    std::int32_t mIncrementTime = 0;
    std::int32_t mFunctionTime = 0;
    std::int32_t mMaxTime = 10000;
    bool mReverse = false;
    float mMinVal = 0.0f;
    float mMaxVal = 1.0f;
    std::int32_t mStepCount = 1;
    GeneratorShape mActiveShape = SquareShape;
    GeneratorShape mShape = SquareShape;
    std::vector<std::uint32_t> mParamIds;
};

void RegisterFunctionGeneratorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
