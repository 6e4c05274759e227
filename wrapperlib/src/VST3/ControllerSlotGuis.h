#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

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
// the builders, the view and the slots stay with its host, the plug-in
// object that owns it. Message thread.
class ControllerSlotGuis
{
public:
    // The few things of the plug-in object the part GUIs reach.
    class IHost
    {
    public:
        // Null before initialize and after terminate.
        virtual PresetManager* SlotGuiPresets() const = 0;
        // The main GUI's view component; null without a built GUI.
        virtual JucedViewComp* SlotGuiViewComp() const = 0;
        // The owner of a slot's builder (slot 0: the main GUI's).
        virtual std::unique_ptr<JuceVelkaroLib::DeclarativeUI::UIBuilder>&
        SlotGuiBuilder(std::uint32_t slot) = 0;
        // Makes a slot's builder (the product makes its own).
        virtual void SlotGuiCreateBuilder(std::uint32_t slot, const std::string& instrumentName,
                                          JuceVelkaroLib::DeclarativeUI::SmartComponent* hostComponent) = 0;
        virtual ControllerSlot& SlotGuiSlot(std::uint32_t slot) = 0;
        virtual JuceVelkaroLib::ISamplesManager* SlotGuiSamplesManager(std::uint32_t slot) = 0;
        // The slot's parameters tell the new GUI their values.
        virtual void SlotGuiRefreshParameters(std::uint32_t slot) = 0;
        // The slot's GUI-visible state and its "GuiVisible" parameter (left
        // alone when hidden while the object terminates).
        virtual void SlotGuiShown(std::uint32_t slot, bool shown) = 0;
        // The object's own (overridable) build and close, which a posted
        // build goes through.
        virtual bool SlotGuiBuild(std::uint32_t slot, const std::string& instrumentName, bool check) = 0;
        virtual void SlotGuiClose(std::uint32_t slot) = 0;

    protected:
        ~IHost() = default;
    };

    // The extra constant a fixed other instrument's GUI needs at the bottom.
    static constexpr std::uint32_t kBottomPaddingInstrumentId = 13;
    static constexpr double kBottomPadding = 30.0;

    explicit ControllerSlotGuis(IHost& host) : mHost(host) {}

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

    IHost& mHost;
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
