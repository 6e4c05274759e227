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

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
class ActionFactoryRegistry;
} // namespace DeclarativeUI

// "unisonpolyconstrainer": keeps poly voices times unison voices within the
// largest entry of the poly-voice list while unison is on. It lowers the
// poly voice count when the product would pass that budget, remembers the
// count the user chose and gives it back when unison goes off, and tells
// which entries of the list are out of reach on "DisableItem" (entry,
// 1 disabled / 0 enabled). It writes the poly-voice parameter as a control
// would; the echo of its own write is not taken for the user's choice.
// Bound parameters, in order: poly mode, unison voices (discrete, its value
// texts are numbers), poly voices (discrete, an index into the list), unison
// switch. GUI message thread only.
class UnisonPolyConstrainer : public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::IViewControlled,
                              public DeclarativeUI::Signals
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/dispatch/UnisonPolyConstrainer";
    static constexpr std::size_t kParameterCount = 4;

    UnisonPolyConstrainer(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<std::uint32_t>& paramIds);

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    // The list's entries, sorted; an empty list is refused.
    void SetPolyVoiceCounts(std::vector<int> counts);
    void SetInvertPolyMode(bool invert) noexcept { mInvertPolyMode = invert; }

    void OnParameterChanged(std::uint32_t paramId) override;
    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

    // The reachable entry for a unison voice count: its position and the
    // poly voice limit it allows. A count of 0 counts as 1; a budget below
    // the smallest entry reaches the smallest.
    struct Reach
    {
        std::size_t position = 0;
        int limit = 0;
    };
    Reach ReachFor(int unisonVoices) const;

    bool IsPolyActive() const noexcept { return mPolyActive; }
    bool IsUnisonOn() const noexcept { return mUnisonOn; }
    int GetUnisonVoices() const noexcept { return mUnisonVoices; }
    int GetPolyVoices() const noexcept { return mPolyVoices; }
    int GetRequestedPolyVoices() const noexcept { return mRequestedPolyVoices; }
    const std::vector<int>& GetPolyVoiceCounts() const noexcept { return mPolyVoiceCounts; }
    const std::vector<int>& GetUnisonVoiceCounts() const noexcept { return mUnisonVoiceCounts; }

private:
    void Apply(std::uint32_t paramId);
    void Evaluate();
    bool IsLoading() const;
    // Position p of the list written as p / (n - 1).
    void WritePolyPosition(std::size_t position);
    std::size_t PositionOfCount(int count) const;
    int ListEntry(const std::vector<int>& list, int index) const;

    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
    bool mInvertPolyMode = false;
    bool mPolyActive = false;
    bool mUnisonOn = true;
    int mUnisonVoices = 1;
    int mPolyVoices = 1;
    int mRequestedPolyVoices = 1;
    bool mAwaitingPolyVoices = true;
    bool mWritingPoly = false;
    std::vector<int> mUnisonVoiceCounts;
    std::vector<int> mPolyVoiceCounts{1, 2, 3, 4, 5, 6, 7, 8, 16, 32};
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int_int> mDisableItem;
};

void RegisterUnisonPolyConstrainerActionFactory(DeclarativeUI::ActionFactoryRegistry& registry);

} // namespace Velkaro::JuceVelkaroLib
