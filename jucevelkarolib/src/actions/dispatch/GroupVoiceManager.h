#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

class Button;
class Combobox;
class IPresetManager;

namespace DeclarativeUI
{
struct SShared;
}

// "groupvoicemanager": voices in groups edited together. Each voice has a
// group combo box (its group parameter's value index is its group) and an
// edit button. The edit buttons of the current edited group are lit and
// every change of it is announced on "CurrentEditedGroupChanged". A voice's
// edit button makes its group current; its combo box opens an "Assign To"
// menu of the groups in use and, while groups are free, "Create New group",
// which first copies the current group's settings into the lowest free
// group. The menu answers asynchronously; the answer is dropped when the
// manager or the combo box is gone by then. GUI thread only.
class GroupVoiceManager : public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public DeclarativeUI::IViewControlled
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/dispatch/GroupVoiceManager";

    struct SVoice
    {
        std::int32_t mIndex = 0;
        Button* mEditButton = nullptr;
        Combobox* mGroupCombobox = nullptr;
    };

    GroupVoiceManager(const std::string& name, std::int32_t voices, IPresetManager* presetManager,
                      DeclarativeUI::IParameterControllerGenerator* generator, std::uint32_t paramId);
    ~GroupVoiceManager() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void AddVoice(Button* editButton, Combobox* groupCombobox);
    int GetVoiceGroupIdx(int voice);
    void Refresh();
    // The menu of a voice's combo box, as it would open now.
    juce::PopupMenu BuildGroupMenu();
    // The menu's answer for voice (result id; 0 when dismissed).
    void OnGroupMenuResult(int voice, int result);
    void AssignVoiceToGroup(int voice, int group);

    std::int32_t GetCurrentEditedGroup() const noexcept { return mCurrentEditedGroup; }
    const std::vector<SVoice>& GetVoices() const noexcept { return mVoices; }

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void InitAfterAllGUILoaded(juce::Component*) override { Refresh(); }
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void OnParameterChanged(std::uint32_t paramId) override;

private:
    void Announce();
    void StopWatching();

    IPresetManager* mPresetManager = nullptr;
    std::int32_t mVoiceCount = 0;
    std::vector<SVoice> mVoices;
    std::int32_t mCurrentEditedGroup = -1;
    std::string mGroupPrefix = "G";
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mCurrentEditedGroupChanged;
    // Lives as long as the manager: a menu answer checks it first.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Velkaro::JuceVelkaroLib
