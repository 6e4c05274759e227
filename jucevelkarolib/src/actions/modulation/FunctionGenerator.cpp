#include "jucevelkarolib/src/actions/modulation/FunctionGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <juce_core/juce_core.h>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/xml/UIBuilderUtils.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ActionFactoryRegistry.h"
#include "jucevelkarolib/src/declarativeui/GuiCallbackGuard.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

constexpr float kTwoPi = 6.2831855f;

struct ShapeName
{
    const char* name;
    GeneratorShape shape;
};

constexpr ShapeName kShapeNames[] = {
    {"square", SquareShape},           {"linear", LinearShape},
    {"exponential", ExponentialShape}, {"sine", SineShape},
    {"cosine", CosineShape},           {"pure-sine", PureSineShape},
    {"pure-cosine", PureCosineShape},  {"random", RandomShape},
};

const rapidxml::xml_attribute<char>* RequiredAttribute(const rapidxml::xml_node<char>& node, const char* name)
{
    const auto* attribute = node.first_attribute(name);
    UIBuilderUtils::CheckRequiredAttribute(attribute, FunctionGenerator::kSource, __LINE__, name, "");
    return attribute;
}

std::int32_t LeadingInt(const rapidxml::xml_attribute<char>* attribute)
{
    return static_cast<std::int32_t>(std::atoi(xml_tools::ValueOf(*attribute).c_str()));
}

float LeadingFloat(const rapidxml::xml_attribute<char>* attribute)
{
    return static_cast<float>(Velkaro::NumberText::LeadingDouble(xml_tools::ValueOf(*attribute)));
}

// One generator per process draws from the same sequence, seeded once.
juce::Random& GeneratorRandom()
{
    static juce::Random random = []
    {
        juce::Random r;
        r.setSeedRandomly();
        return r;
    }();
    return random;
}

} // namespace

bool FunctionGenerator::ShapeFromName(std::string_view name, GeneratorShape& shape) noexcept
{
    for (const ShapeName& entry : kShapeNames)
        if (name == entry.name)
        {
            shape = entry.shape;
            return true;
        }
    return false;
}

FunctionGenerator::FunctionGenerator(const std::string& name,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<std::uint32_t>& paramIds, const Settings& settings)
    : IViewControlled(generator, paramIds, nullptr), ISmartComponentListener(name),
      mIncrementTime(settings.mIncrementTime), mFunctionTime(settings.mFunctionTime),
      mMaxTime(settings.mMaxTime), mReverse(settings.mReverse), mMinVal(settings.mMinVal),
      mMaxVal(settings.mMaxVal), mActiveShape(settings.mShape), mShape(settings.mShape), mParamIds(paramIds)
{
    if (mParamIds.empty())
        ThrowCException("No parameter attached to the function " + name, {kSource});
    if (mParamIds.size() > 2)
        ThrowCException("Too many parameters attached to this function, only 2 parameters can be used",
                        {kSource});
    if (mIncrementTime <= 0)
        ThrowCException("Invalid increment time for this action", {kSource});
    if (mParamIds.size() == 2)
    {
        const GeneratorShape configured = mShape;
        UpdatePeriod();
        mActiveShape = configured;
    }
    mValue = mReverse ? mMaxVal : mMinVal;
    mStep = 0;
    mStepCount = std::max<std::int32_t>(
        1, static_cast<std::int32_t>(std::floor(static_cast<double>(mFunctionTime) / mIncrementTime)));
    startTimer(mIncrementTime);
}

FunctionGenerator::~FunctionGenerator()
{
    stopTimer();
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
FunctionGenerator::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        ThrowCException("No element for function-generator " + name, {kSource});
    const DeclarativeUI::ParametersAttributes parameters =
        DeclarativeUI::ParametersAttributes::ReadParameterAttributes(*node, name, shared, "param");

    Settings settings;
    settings.mIncrementTime = LeadingInt(RequiredAttribute(*node, "increment-time"));
    settings.mFunctionTime = LeadingInt(RequiredAttribute(*node, "function-time"));
    // The increment is also the timer period and the step-count divisor:
    // 0 or less would divide by zero or never tick.
    if (settings.mFunctionTime / 2 <= settings.mIncrementTime || settings.mIncrementTime <= 0)
        ThrowCException("Invalid increment time for this action", {kSource});

    const std::string type = xml_tools::ValueOf(*RequiredAttribute(*node, "function-type"));
    if (!ShapeFromName(type, settings.mShape))
        ThrowCException("Invalid function type : " + type, {kSource});

    if (const auto* reverse = node->first_attribute("reverse"))
        settings.mReverse = xml_tools::GetBool(reverse, xml_tools::NameOf(*node));
    if (const auto* maxTime = node->first_attribute("max-time"))
        settings.mMaxTime = LeadingInt(maxTime);

    if (const auto* minVal = node->first_attribute("min-val"))
    {
        const auto* maxVal = RequiredAttribute(*node, "max-val");
        settings.mMinVal = LeadingFloat(minVal);
        settings.mMaxVal = LeadingFloat(maxVal);
        if (settings.mMaxVal < settings.mMinVal)
            ThrowCException("Invalid range : min is higher than max", {kSource});
        settings.mMinVal = std::max(settings.mMinVal, 0.0f);
        settings.mMaxVal = std::min(settings.mMaxVal, 1.0f);
    }
    // A single "param" is read as the current id, not as a list.
    std::vector<std::uint32_t> ids = parameters.paramIds;
    if (ids.empty() && parameters.currentParamId >= 0)
        ids.push_back(static_cast<std::uint32_t>(parameters.currentParamId));
    return std::make_unique<FunctionGenerator>(name, shared.mGenerator, ids, settings);
}

void FunctionGenerator::UpdatePeriod()
{
    const float v = GetParameterController(mParamIds[1])->GetValue();
    mFunctionTime = static_cast<std::int32_t>(static_cast<float>(mIncrementTime) +
                                              (1.0f - v) * static_cast<float>(mMaxTime - mIncrementTime));
    // A "max-time" below the increment gives a period shorter than one
    // tick; one step stands for it instead of a division by zero.
    mStepCount = std::max<std::int32_t>(
        1, static_cast<std::int32_t>(std::floor(static_cast<double>(mFunctionTime) / mIncrementTime)));
    mActiveShape = mStepCount > 1 ? mShape : SquareShape;
}

float FunctionGenerator::RestartValue() const
{
    switch (mActiveShape)
    {
    case SquareShape:
        return mValue != mMinVal ? mMinVal : mMaxVal;
    case SineShape:
        return (mMinVal + mMaxVal) * 0.5f;
    case CosineShape:
        return mMaxVal;
    default:
        return mReverse ? mMaxVal : mMinVal;
    }
}

float FunctionGenerator::ShapeValue(std::int32_t step) const
{
    const float n = static_cast<float>(mStepCount);
    const float s = static_cast<float>(step);
    const float t = s / n;
    const float angle = s * kTwoPi / n;
    const float range = mMaxVal - mMinVal;
    switch (mActiveShape)
    {
    case SquareShape:
        return mValue != mMinVal ? mMinVal : mMaxVal;
    case LinearShape:
        return mReverse ? mMaxVal + (mMinVal - mMaxVal) * t : mMinVal + range * t;
    case ExponentialShape:
    {
        const float e = std::exp(s * -5.0f / n);
        const float value = mReverse ? mMinVal + range * e : mMinVal + range * (1.0f - e);
        return std::clamp(value, std::min(mMinVal, mMaxVal), std::max(mMinVal, mMaxVal));
    }
    case SineShape:
        return ((mMinVal + mMaxVal) + range * std::sin(angle)) * 0.5f;
    case CosineShape:
        return ((mMinVal + mMaxVal) + range * std::cos(angle)) * 0.5f;
    case PureSineShape:
        return range * std::sin(angle);
    case PureCosineShape:
        return range * std::cos(angle);
    case RandomShape:
        return mMinVal + range * GeneratorRandom().nextFloat();
    }
    return mMinVal;
}

void FunctionGenerator::timerCallback()
{
    // A parameter that is gone must not take the message thread down; the
    // generator stops rather than fail at every tick.
    const bool stepped = DeclarativeUI::GuardGuiCallback(
        "timerCallback", GetListenerName(),
        [this]
        {
            if (mParamIds.size() == 2)
                UpdatePeriod();
            float value = 0.0f;
            std::int32_t step = mStep;
            if (step > mStepCount)
            {
                value = RestartValue();
                step = 1;
            }
            else
            {
                value = ShapeValue(step);
                ++step;
            }
            mValue = value;
            mStep = step;
            // The shapes may leave the parameter range (the pure curves swing
            // below 0); a normalised parameter only takes 0..1.
            GetParameterController(mParamIds[0])->SetValueUnrecorded(true, std::clamp(value, 0.0f, 1.0f));
        });
    if (!stepped)
        stopTimer();
}

void RegisterFunctionGeneratorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry)
{
    registry.Add("function-generator", &FunctionGenerator::Create);
}

} // namespace Velkaro::JuceVelkaroLib
