#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "jucevelkarolib/src/declarativeui/IParameterController.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace binding_test
{

using namespace Velkaro::JuceVelkaroLib::DeclarativeUI;

// One parameter on the "plug-in side": its value and everything done to it.
struct FakeParameter
{
    std::string displayName;
    std::vector<std::string> items;
    float value = 0.0f;
    float defaultValue = 0.0f;
    std::vector<std::string> events; // "set:<value>", "begin", "end"
    bool throwOnSet = false;
};

class FakeGenerator;

// Reads and writes its parameter in the generator's table, and is a listener
// of it there for as long as it lives, as the plug-in's controllers are.
class FakeController : public IParameterController
{
public:
    FakeController(FakeGenerator& generator, std::uint32_t id, IViewControlled* view);
    ~FakeController() override;

    float GetValue() override { return Parameter().value; }
    int GetItemCount() override { return static_cast<int>(Parameter().items.size()); }
    int GetItemIndex() override
    {
        const int count = GetItemCount();
        return count < 1 ? 0
                         : std::clamp(static_cast<int>(GetValue() * static_cast<float>(count)), 0, count - 1);
    }
    const std::vector<std::string>& GetItemNames() override { return Parameter().items; }
    const std::string& GetDisplayName() override { return Parameter().displayName; }
    std::string GetValueText() override
    {
        return std::to_string(static_cast<int>(GetValue() * 100.0f)) + "%";
    }
    float GetDefaultValue() override { return Parameter().defaultValue; }
    void SetValue(bool notify, float value) override;
    void BeginEdit() override { Parameter().events.push_back("begin"); }
    void EndEdit() override { Parameter().events.push_back("end"); }

    std::uint32_t mId;
    IViewControlled* mView;

private:
    FakeParameter& Parameter();
    FakeGenerator& mGenerator;
};

// The generator test double: a table of parameters by id and the set of
// live controllers listening to them.
class FakeGenerator : public IParameterControllerGenerator
{
public:
    std::unique_ptr<IParameterController> CreateParameterController(std::uint32_t id, SmartComponent*,
                                                                    IViewControlled* view) override
    {
        return std::make_unique<FakeController>(*this, id, view);
    }

    void UpdateParameterController(IParameterController* controller, std::uint32_t id) override
    {
        if (auto* fake = dynamic_cast<FakeController*>(controller))
            fake->mId = id;
        updates.push_back(id);
    }

    // A change made on the host side: every live listener of the id hears it.
    void HostChange(std::uint32_t id, float value)
    {
        parameters[id].value = value;
        const std::set<FakeController*> listening = live;
        for (FakeController* controller : listening)
            if (controller->mId == id && controller->mView != nullptr)
            {
                controller->mView->OnParameterValueChanged(id, value);
                controller->mView->OnParameterChanged(id);
            }
    }

    std::map<std::uint32_t, FakeParameter> parameters;
    std::set<FakeController*> live;
    std::vector<std::uint32_t> updates;
};

inline FakeController::FakeController(FakeGenerator& generator, std::uint32_t id, IViewControlled* view)
    : mId(id), mView(view), mGenerator(generator)
{
    mGenerator.live.insert(this);
}

inline FakeController::~FakeController()
{
    mGenerator.live.erase(this);
}

inline FakeParameter& FakeController::Parameter()
{
    return mGenerator.parameters[mId];
}

inline void FakeController::SetValue(bool notify, float value)
{
    if (Parameter().throwOnSet)
        throw std::runtime_error("parameter refused");
    Parameter().value = value;
    Parameter().events.push_back("set:" + std::to_string(value));
    if (notify && mView != nullptr)
        mView->OnParameterChanged(mId);
}

// A bound widget that records what it was told.
class BoundWidget : public SmartComponent, public IViewControlled
{
public:
    BoundWidget(FakeGenerator& generator, const std::vector<std::uint32_t>& ids)
        : SmartComponent("bound"), IViewControlled(&generator, ids, this)
    {
    }

    void OnParameterChanged(std::uint32_t id) override { changed.push_back(id); }
    void OnParameterValueChanged(std::uint32_t id, float value) override { values.emplace_back(id, value); }

    std::vector<std::uint32_t> changed;
    std::vector<std::pair<std::uint32_t, float>> values;
};

// A binding that is not the component itself, so the two can die apart.
class DetachedView : public IViewControlled
{
public:
    DetachedView(FakeGenerator& generator, const std::vector<std::uint32_t>& ids, SmartComponent* owner)
        : IViewControlled(&generator, ids, owner)
    {
    }
    void OnParameterChanged(std::uint32_t id) override { changed.push_back(id); }
    std::vector<std::uint32_t> changed;
};

// Calls a slot of a registry the way a connected signal would.
template <FunctionType Type, typename... Args>
void CallSlot(Slots& slots, const std::string& name, Args... args)
{
    SignalSlotEntry entry;
    if (!slots.GetSlot(name, entry))
        throw std::runtime_error("no slot " + name);
    boost::any_cast<SlotFunctionOf<Type>>(entry.value)(args...);
}

} // namespace binding_test
