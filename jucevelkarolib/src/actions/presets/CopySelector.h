#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro
{
namespace WrapperLib
{
class IUndoSystem;
} // namespace WrapperLib
} // namespace Velkaro

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
} // namespace DeclarativeUI

class CopyIcon;

// "copyselector": the two-click copy gesture over a row of copy icons. A
// first click arms a copy from the clicked slot ("TrigCopy"); a second click
// pastes into that slot, or into every slot linked to it ("TrigPaste"),
// inside one undo transaction that "PasteDone" closes. The selection lives in
// parameters: position 0 the selected slot (0: none), 1 .. icons one on/off
// per icon, n + 1 .. 2n one link flag per slot. A transaction left open by a
// paste that never reported is closed by the next click or by the
// destructor. GUI message thread only.
class CopySelector : public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public DeclarativeUI::Signals,
                     public DeclarativeUI::Slots
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/CopySelector";

    enum class State
    {
        kIdle = 0,
        kArmed = 1,
    };

    CopySelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<std::uint32_t>& paramIds, std::uint32_t componentCount, bool showOnCopy);
    ~CopySelector() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void AddIcon(CopyIcon* icon);
    void SetTexts(const std::string& copy, const std::string& copied, const std::string& paste);
    void SetTransactionName(const std::string& name) { mTransactionName = name; }
    void SetResetToFirstIndex(bool on) noexcept { mResetToFirstIndex = on; }

    void SelectIndex(std::uint32_t slot);
    void UpdateIcons();
    void PasteDone();

    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;
    void OnParameterChanged(std::uint32_t paramId) override;

    State GetState() const noexcept { return mState; }
    std::uint32_t GetCurrentIndex() const noexcept { return mCurrentIndex; }
    std::size_t GetIconCount() const noexcept { return mIcons.size(); }
    bool IsTransactionOpen() const noexcept { return mTransactionOpen; }
    bool IsLinked(std::uint32_t slot) const noexcept
    {
        return slot >= 1 && slot <= mPasteFlags.size() && mPasteFlags[slot - 1];
    }

private:
    void IconClicked(DeclarativeUI::SmartComponent* component);
    void ReadLinkFlag(std::uint32_t paramId);
    WrapperLib::IUndoSystem* UndoSystem();
    void CloseOpenTransaction();
    void SetListParam(std::size_t position, float value);
    static void Flash(CopyIcon& icon);
    CopyIcon* IconAt(std::size_t position) const;

    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
    std::vector<std::uint32_t> mParamIds;
    std::uint32_t mCurrentIndex = 0;
    State mState = State::kIdle;
    std::vector<juce::Component::SafePointer<juce::Component>> mIconComponents;
    std::vector<CopyIcon*> mIcons;
    std::string mCopyText;
    std::string mCopiedText;
    std::string mPasteText;
    std::uint32_t mComponentCount = 6;
    std::vector<bool> mPasteFlags;
    bool mTransactionOpen = false;
    WrapperLib::IUndoSystem* mOpenUndo = nullptr;
    std::string mTransactionName;
    bool mShowOnCopy = false;
    bool mResetToFirstIndex = true;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mTrigCopy;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_void> mTrigPaste;
};

void RegisterCopySelectorActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
