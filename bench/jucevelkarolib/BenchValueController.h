#pragma once

// A parameter the widget benchmarks bind to: a plain float the caller owns,
// with no items and no text, so a benchmark times the widget and not the
// parameter.

#include <string>
#include <utility>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IParameterController.h"

namespace Velkaro::Bench
{

class BenchValueController : public JuceVelkaroLib::DeclarativeUI::IParameterController
{
public:
    BenchValueController(float& value, std::string name) : mValue(value), mName(std::move(name)) {}
    float GetValue() override { return mValue; }
    int GetItemCount() override { return 0; }
    int GetItemIndex() override { return 0; }
    const std::vector<std::string>& GetItemNames() override { return mNames; }
    const std::string& GetDisplayName() override { return mName; }
    std::string GetValueText() override { return {}; }
    void SetValue(bool, float value) override { mValue = value; }

private:
    float& mValue;
    std::vector<std::string> mNames;
    std::string mName;
};

} // namespace Velkaro::Bench
