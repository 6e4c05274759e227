#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace Velkaro::JuceVelkaroLib
{
class ISamplesManager;
}

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class SmartComponent;
class UIBuilder;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::WrapperLib
{

class JucedViewComp;
class PresetManager;
struct ControllerSlot;

// The GUIs of the part slots of a multi preset: each part's instrument GUI
// is built by a builder of its own into the main GUI's slot view, and its
// specific toolbars and settings panel move into the main GUI's holders.
// It keeps where the main GUI's toolbar background stands for each part;
// the builders, the view and the slots it is given stay with the plug-in
// object that owns it. Message thread.
class ControllerSlotGuis
{
public:
    // The extra constant a fixed other instrument's GUI needs at the bottom.
    static constexpr std::uint32_t kBottomPaddingInstrumentId = 13;
    static constexpr double kBottomPadding = 30.0;

    using CreateBuilderFn = std::function<void(std::uint32_t slot, const std::string& instrumentName,
                                               JuceVelkaroLib::DeclarativeUI::SmartComponent* hostComponent)>;
    using BuildGuiFn = std::function<bool(std::uint32_t slot, const std::string& instrumentName, bool check)>;

    // presets and viewComp are the owners of the preset manager and the
    // main GUI's view component (empty before they are made); builders holds
    // each slot's builder (slot 0: the main GUI's) and slots the part slots.
    // createBuilder makes a slot's builder (the product makes its own);
    // samplesManager answers a slot's samples manager; refreshParameters has
    // the slot's parameters tell the new GUI their values; shown records the
    // slot's GUI-visible state; buildGui and closeGui are the plug-in
    // object's own (overridable) build and close, which a posted build goes
    // through.
    ControllerSlotGuis(const std::unique_ptr<PresetManager>& presets,
                       const std::unique_ptr<JucedViewComp>& viewComp,
                       std::span<std::unique_ptr<JuceVelkaroLib::DeclarativeUI::UIBuilder>> builders,
                       std::span<ControllerSlot> slots, CreateBuilderFn createBuilder,
                       std::function<JuceVelkaroLib::ISamplesManager*(std::uint32_t)> samplesManager,
                       std::function<void(std::uint32_t)> refreshParameters,
                       std::function<void(std::uint32_t, bool)> shown, BuildGuiFn buildGui,
                       std::function<void(std::uint32_t)> closeGui)
        : mPresets(presets), mViewComp(viewComp), mBuilders(builders), mSlots(slots),
          mCreateBuilder(std::move(createBuilder)), mSamplesManager(std::move(samplesManager)),
          mRefreshParameters(std::move(refreshParameters)), mShown(std::move(shown)),
          mBuildGui(std::move(buildGui)), mCloseGui(std::move(closeGui))
    {
    }

    ControllerSlotGuis(const ControllerSlotGuis&) = delete;
    ControllerSlotGuis& operator=(const ControllerSlotGuis&) = delete;

    // Shows part slot 1 or 2 in the main GUI: its instrument's splash is
    // shown at once, then the slot's GUI is built (or, for the instrument
    // already built there, only its toolbar background is placed) from a
    // posted message, so the splash is painted first. Other slots, or a slot
    // the preset manager does not have, do nothing.
    void BuildSlotGui(std::uint32_t slot);
    // Builds part slot n's GUI from instrumentName + "_gui.xml" into the
    // main GUI's "Slot n View" and moves its specific toolbars and settings
    // panel into the main GUI's holders. False when the file or the slot
    // view is missing, the build failed or the specific toolbar is wider
    // than its holder. check records the images the GUI uses.
    bool BuildGui(std::uint32_t slot, const std::string& instrumentName, bool check);
    // Puts back every piece BuildGui moved, cuts the main GUI's connections
    // into the slot's GUI and destroys it.
    void CloseSlotGui(std::uint32_t slot);
    // Places the main GUI's toolbar background where slot n's toolbar wants it.
    void ShowSlotView(std::uint32_t slot);
    std::optional<int> GetSlotViewOffset(std::uint32_t slot) const;
    // The main GUI went: its toolbar background with it (the offsets stay).
    void ForgetSlotViewBack() { mSlotViewBack = nullptr; }

private:
    // The pieces of a part's GUI that move into the main GUI; false when the
    // specific toolbar is wider than its holder (it is placed all the same).
    bool PlaceSpecificToolbar(std::uint32_t slot, JuceVelkaroLib::DeclarativeUI::UIBuilder& builder);
    void PlaceSpecificBottomToolbar(std::uint32_t slot, JuceVelkaroLib::DeclarativeUI::UIBuilder& builder);
    void PlaceSettingsPanel(std::uint32_t slot, JuceVelkaroLib::DeclarativeUI::UIBuilder& builder);

    const std::unique_ptr<PresetManager>& mPresets;
    const std::unique_ptr<JucedViewComp>& mViewComp;
    std::span<std::unique_ptr<JuceVelkaroLib::DeclarativeUI::UIBuilder>> mBuilders;
    std::span<ControllerSlot> mSlots;
    CreateBuilderFn mCreateBuilder;
    std::function<JuceVelkaroLib::ISamplesManager*(std::uint32_t)> mSamplesManager;
    std::function<void(std::uint32_t)> mRefreshParameters;
    std::function<void(std::uint32_t, bool)> mShown;
    BuildGuiFn mBuildGui;
    std::function<void(std::uint32_t)> mCloseGui;
    // Where the main GUI's toolbar background stands for each shown part
    // slot, and that background (null until a part's specific toolbar was
    // placed; forgotten with the main GUI).
    std::map<std::uint32_t, int> mSlotViewOffsets;
    JuceVelkaroLib::DeclarativeUI::SmartComponent* mSlotViewBack{nullptr};
    // Posted part-slot builds hold a weak copy: one that arrives after the
    // object (or its GUI) went does nothing.
    std::shared_ptr<int> mSlotGuiToken{std::make_shared<int>(0)};
};

} // namespace Velkaro::WrapperLib
