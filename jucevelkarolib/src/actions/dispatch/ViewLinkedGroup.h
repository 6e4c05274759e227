#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// "view_linked_group": parameters in groups that change at run time. Each
// bound parameter has a group number (0: none) set through
// "ChangeGroupValue"; when one parameter of a group changes, its mates take
// its value (copy mode) or move by the same amount (offset mode, from values
// recorded at creation). "SuspendLinks" or a held modifier key suspends the
// link. GUI message thread only.
class ViewLinkedGroup : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/dispatch/ViewLinkedGroup";

    enum class Mode
    {
        kCopy = 0,
        kOffset = 1,
    };
    enum class SuspendModifier
    {
        kNone = 0,
        kAlt = 1,
        kCommand = 2,
        kShift = 3,
    };

    ViewLinkedGroup(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<std::uint32_t>& paramIds);
    ~ViewLinkedGroup() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    // Offset mode records every parameter's present value.
    void SetMode(Mode mode);
    void SetSuspendModifier(SuspendModifier modifier) noexcept { mSuspendModifier = modifier; }
    void ChangeGroupValue(int position, int group);
    void SuspendLinks(int value) noexcept { mSuspended = value > 0; }

    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    Mode GetMode() const noexcept { return mMode; }
    SuspendModifier GetSuspendModifier() const noexcept { return mSuspendModifier; }
    const std::vector<std::pair<std::uint32_t, std::int32_t>>& GetGroups() const noexcept { return mGroups; }
    const std::vector<std::pair<std::uint32_t, float>>& GetRecordedValues() const noexcept
    {
        return mRecordedValues;
    }

private:
    bool ModifierHeld() const;
    float* RecordOf(std::uint32_t paramId);

    Mode mMode = Mode::kCopy;
    std::vector<std::pair<std::uint32_t, std::int32_t>> mGroups;
    std::vector<std::pair<std::uint32_t, float>> mRecordedValues;
    bool mBusy = false;
    SuspendModifier mSuspendModifier = SuspendModifier::kNone;
    bool mSuspended = false;
};

void RegisterViewLinkedGroupActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
