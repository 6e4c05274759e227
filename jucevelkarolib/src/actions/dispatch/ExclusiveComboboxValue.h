#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"

namespace Velkaro::JuceVelkaroLib
{

class Combobox;

namespace DeclarativeUI
{
struct SShared;
}

// "exclusive_combobox": makes the items of several discrete parameters with
// item lists of one length mutually exclusive in the served combo boxes:
// the item a parameter takes is shown disabled in every box, the one it left
// enabled again; "non-excl-values" stay available to all. Never changes a
// value. GUI thread only.
class ExclusiveComboboxValue : public DeclarativeUI::IViewControlled,
                               public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/ExclusiveComboboxValue";

    ExclusiveComboboxValue(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<std::uint32_t>& paramIds);
    ~ExclusiveComboboxValue() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void AddTarget(Combobox* combobox);
    void OnParameterChanged(std::uint32_t paramId) override;

    const std::map<std::uint32_t, std::int32_t>& GetLastItems() const noexcept { return mLastItems; }
    const std::set<std::uint32_t>& GetNonExclusiveItems() const noexcept { return mNonExclusive; }

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    std::map<std::uint32_t, std::int32_t> mLastItems;
    std::vector<Combobox*> mTargets;
    std::set<std::uint32_t> mNonExclusive;
    int mItemCount = 0;
};

} // namespace Velkaro::JuceVelkaroLib
