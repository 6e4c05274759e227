#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jucevelkarolib/src/actions/dispatch/DiscreteSignalConverter.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"

namespace Velkaro::JuceVelkaroLib
{

// "discrete_param_converter": a signal converter whose index is the value
// index of one bound discrete parameter (or, type int_int, of two: the
// first gives the first int, the second the second). Without children a
// string or int converter takes one entry per value of its parameter. It
// can also set its parameters from an index ("SetParamValue",
// "SetParamValue_<k>"). GUI thread only.
class DiscreteParamConverter : public DeclarativeUI::IViewControlled, public DiscreteSignalConverter
{
public:
    DiscreteParamConverter(const std::string& name, EType type, std::vector<SChildInfo> children,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds, bool signalOnParamChanged);
    ~DiscreteParamConverter() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void ConvertAndSignalParam();
    // index / (count - 1) on every bound parameter whose range holds it.
    void SetParamValueFromIndex(int index);

    void OnParameterChanged(std::uint32_t paramId) override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;

private:
    int DiscreteIndexAt(std::size_t position);
    void CheckAndFill();

    std::vector<std::uint32_t> mParamIds;
    bool mSignalOnParamChanged = true;
};

} // namespace Velkaro::JuceVelkaroLib
