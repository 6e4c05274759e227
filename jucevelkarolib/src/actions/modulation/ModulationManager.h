#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlledWithParamList.h"
#include "jucevelkarolib/src/declarativeui/Signals.h"
#include "jucevelkarolib/src/declarativeui/Slots.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class SmartComponent;
class ActionFactoryRegistry;
} // namespace DeclarativeUI

class ButtonControlled;
class ModulationManagerDest;
class SignalDispatcher;

// One set of components of a modulation source; several sets may share one
// source index.
struct ModSrcEntry
{
    std::size_t index = 0;
    ButtonControlled* button = nullptr;
    DeclarativeUI::SmartComponent* amount = nullptr;
    DeclarativeUI::IViewControlled* sidechain = nullptr;
    DeclarativeUI::IViewControlled* scAmount = nullptr;
    DeclarativeUI::IViewControlled* activated = nullptr;
    std::int32_t group = 0;
    std::int32_t scAmountParamIndex = 0;
};

// One destination component (or a select component alone); several entries
// may share one destination index.
struct ModDestEntry
{
    std::size_t index = 0;
    DeclarativeUI::SmartComponent* component = nullptr;
    DeclarativeUI::IViewControlled* controlled = nullptr;
    DeclarativeUI::SmartComponent* select = nullptr;
    ModulationManagerDest* dest = nullptr;
    bool onlyOneSrc = false;
    std::int32_t groups[3] = {0, 0, 0};
};

struct ModMiscEntry
{
    std::int32_t group = 0;
    DeclarativeUI::SmartComponent* component = nullptr;
};

// The settings of a "modulationmanager" element.
struct ModulationManagerAttributes
{
    static constexpr std::uint32_t kUnsetColour = 0x00FFFFFFu;

    bool mHoverOnSrc = false;
    bool mSignalAssignedToDst = false;
    std::vector<ModDestEntry> mDests;
    std::vector<ModSrcEntry> mSrcs;
    std::vector<ModMiscEntry> mMiscs;
    std::size_t mNbDests = 0;
    std::size_t mNbSrcs = 0;
    juce::Colour mSrcColorAssigned{kUnsetColour};
    juce::Colour mSrcColorDefault{kUnsetColour};
    bool mUseSrcColors = false;
    bool mAllowRmPopup = false;
};

// "modulationmanager": the routing editor over a matrix of modulation
// amounts (one cell per destination and source, destination-major, every
// kind of cell in a block of its own). Source radio buttons, destination
// sliders or buttons and a few knobs are bound together: selecting,
// hovering or right-clicking re-points the knobs and the destinations'
// displays at the matching cells, and the source buttons are coloured by
// whether they modulate the shown destination. Transfer slots and signals
// relay calls to, and combine signals of, groups of its components.
// GUI message thread only.
class ModulationManager : public ModulationManagerAttributes,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::IViewControlledWithParamList,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public juce::MultiTimer
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/ModulationManager";
    static constexpr int kHoverTimerMs = 50;
    enum Position : std::size_t
    {
        kFirstAmount = 0,
        kCurrentSrc = 1,
        kCurrentDest = 2,
        kFirstActivated = 3,
        kFirstDestAssigned = 4,
        kFirstSidechain = 5,
        kFirstSidechainAmount = 6,
        kPositionCount = 7
    };
    enum TimerId
    {
        kSrcHoverTimer = 0,
        kDestHoverTimer = 1,
        kSrcOnDestTimer = 2
    };
    enum class SlotType
    {
        kVoid = 0,
        kInt = 1,
        kString = 2
    };

    // The role names of the seven positions, in order.
    static const std::vector<std::string>& ExpectedNames();

    // paramIds and boundNames are the element's parameter binding.
    ModulationManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<std::uint32_t>& paramIds, const std::vector<std::string>& boundNames,
                      const ModulationManagerAttributes& attributes);
    ~ModulationManager() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);
    // Reads the src, dest and misc children of node into attributes.
    static void AddAllSrcAndDst(const Node& node, ModulationManagerAttributes& attributes,
                                const std::string& name, DeclarativeUI::SShared& shared);

    void AddSlotToTransfer(const std::string& title, const std::vector<int>& groups, const std::string& slot,
                           SlotType type);
    void AddSignalToTransfer(const std::string& title, const std::vector<int>& groups,
                             const std::string& signal, SlotType type, const std::string& combine);

    // The cell of (src, dest) in the block starting at first: first + dest *
    // S + src; -1 (and an error line) outside the matrix or without a block.
    std::int64_t CellId(std::int64_t first, std::size_t src, std::size_t dest) const;
    float NeutralAmountOf(std::size_t dest) const;

    void ShowSource(std::int64_t src, std::int64_t dest);
    void ShowDestination(std::int64_t dest);
    void NotifySrcsAssignedToDest(std::size_t dest, float neutral);

    // The removal popup of destination dest: the menu and the sources it
    // lists, in the order of the source entries.
    struct RemovalMenu
    {
        juce::PopupMenu menu;
        std::vector<std::size_t> sources;
    };
    RemovalMenu BuildRemovalMenu(std::size_t dest, juce::LookAndFeel* lookAndFeel);
    // The answer of a removal menu shown for the select component: does
    // nothing once the manager or the component is gone, or when the
    // component no longer selects that destination.
    std::function<void(int)> RemovalMenuCallback(std::size_t dest, DeclarativeUI::SmartComponent* select,
                                                 std::vector<std::size_t> sources);
    void ClearSources(std::size_t dest, const std::vector<std::size_t>& sources);

    void OnParameterChanged(std::uint32_t paramId) override;
    void timerCallback(int timerId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseEntered(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void MouseExited(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void ComponentBeingDeleted(DeclarativeUI::SmartComponent* component) override;

    std::int64_t GetHoveredSrc() const noexcept { return mHoveredSrc; }
    std::int64_t GetHoveredDest() const noexcept { return mHoveredDest; }
    std::int64_t GetCurrentSrc() const noexcept { return mCurrentSrc; }
    std::int64_t GetCurrentDest() const noexcept { return mCurrentDest; }
    const std::vector<ModSrcEntry>& GetSrcs() const noexcept { return mSrcs; }
    const std::vector<ModDestEntry>& GetDests() const noexcept { return mDests; }

private:
    // The constructor's steps: the selection's signals and slots, the amount
    // slots, the item counts of the current source and destination checked,
    // and the source and destination widgets connected.
    void RegisterSelectionSlots();
    void RegisterAmountSlots();
    void CheckSelectionItemCounts(const std::string& name, std::uint32_t srcId);
    void ConnectSourceEntries(const std::string& name, std::uint32_t srcId);
    void ConnectDestEntries(const std::string& name);
    bool IsBound(std::size_t position) const noexcept;
    std::int64_t ItemOf(std::size_t position);
    // Re-points one of the manager's own positions; false for an invalid id.
    bool PointOwn(std::size_t position, std::int64_t id);
    float OwnValue(std::size_t position);
    void SetOwn(std::size_t position, bool notify, float value);
    bool SidechainCheck() const;
    void ColourSource(ButtonControlled& button, juce::Colour colour);
    void CollectGroup(const std::vector<int>& groups, std::vector<DeclarativeUI::SmartComponent*>& out) const;
    void RunRemovalPopup(std::size_t dest, DeclarativeUI::SmartComponent& select);
    // A transfer slot's targets, watched: the relay is remade without the
    // ones that are gone before it is called again.
    struct TransferTargets
    {
        std::string kind;
        std::string slot;
        std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> targets;
        SignalDispatcher* relay = nullptr;
    };
    SignalDispatcher& MakeRelay(TransferTargets& transfer);
    SignalDispatcher& LiveRelay(TransferTargets& transfer);

    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
    std::int32_t mFirstAmountId = -1;
    std::int32_t mFirstActivatedId = -1;
    std::int32_t mFirstSidechainId = -1;
    std::int32_t mFirstSidechainAmountId = -1;
    std::int64_t mHoveredSrc = -1;
    std::int64_t mHoveredDest = -1;
    std::int64_t mCurrentSrc = -1;
    std::int64_t mCurrentDest = -1;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mFocusedSrcSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mHoveredDestSignal;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mSrcAssignedSignal;
    std::deque<SignalDispatcher> mInternalDispatchers;
    std::unordered_map<std::string, std::unique_ptr<DeclarativeUI::SignalOf<DeclarativeUI::e_void_int>>>
        mTransferSignals;
    // Expires with the manager: a menu answering later finds it gone.
    std::shared_ptr<ModulationManager*> mLifetime;
};

void RegisterModulationManagerActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
