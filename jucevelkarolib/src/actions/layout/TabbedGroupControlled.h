#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "jucevelkarolib/src/actions/layout/TabbedGroup.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"

namespace Velkaro::JuceVelkaroLib
{

// A tabbed group bound to one discrete parameter: the parameter's item index
// is the selected page. A click on a connection button writes the parameter;
// a change of the parameter from anywhere (automation, presets, another
// widget) selects the page of its new value. With "no-change-after-init" the
// page no longer follows the parameter once the GUI is loaded, while clicks
// and the parameter slots still switch it. Written values are normalised and
// kept within 0..1. GUI message thread only.
class TabbedGroupControlled : public TabbedGroup, public DeclarativeUI::IViewControlled
{
public:
    TabbedGroupControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          std::uint32_t paramId);
    ~TabbedGroupControlled() override;

    // Reads the parameter of the first "default" child (required) and the
    // group's attributes; the caller owns the result.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& context);

    void ReadAttributes(const Node& node, const std::string& name, DeclarativeUI::SShared& context) override;
    // The requested index is ignored: the page follows the parameter.
    void SelectTab(int index, bool byClick) override;
    void OnButtonClicked(DeclarativeUI::SmartComponent* component) override;
    void CheckConsistency() override;
    void InitAfterAllGUILoaded(juce::Component* rootView) override;
    // Selects the parameter's page unless the group is locked.
    virtual void SyncWithParameter();

    void OnParameterChanged(std::uint32_t paramId) override;
    // A block selector re-points the group (one group for the selected
    // zone's effect type): its reads and writes follow the new parameter.
    void OnParamIdChanged(std::size_t index, std::uint32_t newId) override;

    // Writes item's value, then shows its page, locked or not.
    void ActivateParameter(int item);

    // 0 without items, else trunc(value x count) within 0 .. count - 1.
    int GetParameterItemIndex();
    bool IsLocked() const noexcept { return mAllGUILoaded && mNoChangeAfterInit; }
    std::uint32_t GetParamId() const noexcept { return mParamId; }

protected:
    // A reader for the derived groups' creators: the parameter of the first
    // "default" child, which must exist and name one.
    static std::uint32_t ReadDefaultParameter(const Node* node, const std::string& name,
                                              DeclarativeUI::SShared& context);
    DeclarativeUI::IParameterController& Controller();
    void WriteItem(int item);
    void WriteValue(float value);

private:
    std::uint32_t mParamId;
    bool mAllGUILoaded = false;
    bool mNoChangeAfterInit = false;
};

} // namespace Velkaro::JuceVelkaroLib
