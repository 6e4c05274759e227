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

class IPresetManager;

namespace DeclarativeUI
{
struct SShared;
}

// "view_linked": keeps a list of parameters in step. When one changes the
// others take its value (notified mode) or are pushed so that the list stays
// non-decreasing (increasing modes, the discrete one on item indices). The
// link switches off and on ("ToggleLinkedViewActive"); switching it on makes
// the list agree again by an affinity, switching it off may reset chosen
// parameters. An ignore-updates condition lets other actions suspend it
// ("CheckLink"). Nothing follows while a preset loads. GUI thread only.
class ViewLinked : public DeclarativeUI::ISmartComponentListener,
                   public DeclarativeUI::IViewControlled,
                   public DeclarativeUI::Slots,
                   public DeclarativeUI::Signals
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/ViewLinked";

    enum SynchronousMode : std::int32_t
    {
        kNotified = 0,
        kIncreasing = 1,
        kDiscreteIncreasing = 2,
    };
    enum class Affinity
    {
        kNone,
        kMin,
        kMax,
        kReset,
    };

    ViewLinked(const std::string& name, IPresetManager* presetManager,
               DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<std::uint32_t>& paramIds, SynchronousMode mode);
    ~ViewLinked() override;

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);
    static SynchronousMode GetSynchronousModeFromXml(const Node& node);

    void OnParameterChanged(std::uint32_t paramId) override;
    void SetLinked(int value);

    bool IsLinked() const noexcept { return mLinked; }
    const std::vector<std::uint32_t>& GetLinkedIds() const noexcept { return mLinkedIds; }
    const std::vector<bool>& GetResetFlags() const noexcept { return mResetFlags; }
    Affinity GetAffinity() const noexcept { return mAffinity; }

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

protected:
    // The shared creation routine of both element kinds.
    static void CreateVL(const Node* node, const std::string& name, DeclarativeUI::SShared& shared,
                         bool controlled, std::unique_ptr<ViewLinked>& result);

    bool mBusy = false;
    std::vector<std::uint32_t> mLinkedIds;
    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;

private:
    void Follow(std::uint32_t source, int position);

    Affinity mAffinity = Affinity::kNone;
    std::vector<bool> mResetFlags;
    IPresetManager* mPresetManager = nullptr;
    SynchronousMode mMode = kNotified;
    bool mLinked = true;
    bool mConditionEnabled = false;
    bool mConditionBlocked = false;
    std::int32_t mConditionIndex = 0;
    DeclarativeUI::SignalOf<DeclarativeUI::e_void_int> mIsLinkedAlready;
};

// "view_linked_controlled": a linked view whose link one more bound
// parameter, the control parameter, switches (on while its value is > 0).
class ViewLinkedControlled : public ViewLinked
{
public:
    ViewLinkedControlled(const std::string& name, IPresetManager* presetManager,
                         DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<std::uint32_t>& paramIds, SynchronousMode mode);

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);

    void OnParameterChanged(std::uint32_t paramId) override;
    std::uint32_t GetControlId() const noexcept { return mControlId; }

private:
    friend class ViewLinked;
    std::uint32_t mControlId = 0;
    bool mHasControl = false;
};

} // namespace Velkaro::JuceVelkaroLib
