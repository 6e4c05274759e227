#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

class SmartComponent;
class IViewControlled;

// The GUI side of one bound parameter, implemented by the plug-in framework.
// Values are normalised (0..1). These are the operations the builder itself
// relies on; the binding code of the widgets adds its own.
class IParameterController
{
public:
    virtual ~IParameterController() = default;

    virtual float GetValue() = 0;
    // Entries of the parameter's item list; 0 when it has none.
    virtual int GetItemCount() = 0;
    // The current value times the item count, truncated and clamped to
    // [0, count - 1]; 0 when the count is below 1.
    virtual int GetItemIndex() = 0;
    virtual const std::vector<std::string>& GetItemNames() = 0;
    virtual const std::string& GetDisplayName() = 0;
    virtual std::string GetValueText() = 0;
    virtual void SetValue(bool notify, float value) = 0;
};

// Hands out parameter controllers; the GUI builder implements it. A
// controller made without owner and view calls nobody back.
class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;

    virtual std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t parameterId,
                                                                            SmartComponent* owner,
                                                                            IViewControlled* viewControlled) = 0;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
