#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucevelkarolib/src/declarativeui/FunctionType.h"
#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::WrapperLib
{

class JucedViewComp;
class ParamMappingMgr;

// The text field of the macro screens that shows the target of one mapping
// line of a mappable parameter (a macro or a one-line proxy) and lets the
// user change it through a popup menu: the mappable's candidates grouped by
// part, "-" to clear the line and "Assign" to take the next touched
// parameter. A selector standing for a macro without a line opens that
// macro in the macro panel instead. It registers with the mapping manager,
// which rewrites its text and drives its five signals when mappings, slots
// or presets change. GUI message thread only.
class ParamSelector : public JuceVelkaroLib::DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kSource = "wrapperlib/src/Macros/ParamSelector";
    static constexpr std::uint32_t kTransparentWhite = 0x00FFFFFFu;
    // Menu item ids besides the entries (entry k has id k + 1).
    static constexpr int kResetItem = -1;
    static constexpr int kAssignItem = -2;

    struct SAttributes
    {
        bool showPopup = true;
        // -1: the single line of a proxy.
        std::int32_t mappingIndex = -1;
        // Proxy steps the assignment follows from a chosen target.
        std::int32_t indirection = 0;
        bool showPrefix = false;
        juce::Colour arrowColour{kTransparentWhite};
        // The GUI's root view; not owned.
        JucedViewComp* rootComponent = nullptr;
    };

    // The signals the manager emits; the selector never emits them itself.
    enum Signal : std::size_t
    {
        kParamDefined = 0,
        kAssociatedMacroDefined,
        kNbDiscretizationSteps,
        kBipolar,
        kEnableClick,
        kSignalCount
    };

    // One candidate of the menu: the part group it is listed under (0 main,
    // 1 and 2 the parts), the target's parameter name and the text shown.
    struct Entry
    {
        std::int32_t group = 0;
        std::string paramName;
        std::string text;
    };

    // Reads the element ("show-popup", "mapping-index", "indirection",
    // "show-prefix", "arrow-color", then its style) and registers the
    // selector. Throws CException when the root view is not the plug-in's.
    static std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SmartComponent>
    Create(const Node* node, const std::string& name, ParamMappingMgr& manager,
           JuceVelkaroLib::DeclarativeUI::SShared& shared);

    ParamSelector(const std::string& name, ParamMappingMgr& manager, std::string paramName,
                  const SAttributes& attributes);
    ~ParamSelector() override;

    // ---- Component overrides.
    void mouseDown(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void PaintDebugFrame(juce::Graphics& g) override;
    void UpdateChildBounds() override;

    // ---- What the manager reads and writes.
    const std::string& GetParamName() const noexcept { return mParamName; }
    const SAttributes& GetSelectorAttributes() const noexcept { return mAttributes; }
    std::int32_t GetMappingIndex() const noexcept { return mAttributes.mappingIndex; }
    bool GetShowPrefix() const noexcept { return mAttributes.showPrefix; }
    bool IsParamDefined() const noexcept { return mParamDefined; }
    void SetParamDefined(bool defined) noexcept { mParamDefined = defined; }
    // Whether the component took mouse clicks once the tree was built.
    bool IsClickable() const noexcept { return mClickable; }
    // The shown text, repainted.
    void ShowText(const std::string& text);
    void Emit(Signal which, std::int32_t value);

    // ---- The menu, built without being shown.
    // The candidates of the selector's mappable for the current slot; empty
    // when any step of the look-up fails.
    std::vector<Entry> BuildEntries() const;
    // One submenu per group the edited part shows, then "-" and "Assign";
    // entries whose text equals shownText are ticked.
    juce::PopupMenu BuildMenu(const std::vector<Entry>& entries, const std::string& shownText) const;
    // The chosen item (0: dismissed) against the entries the menu was built
    // from and the text shown when it opened.
    void OnMenuResult(int result, const std::vector<Entry>& entries, const std::string& shownText);

    // The "Reset" slot: "-" shown and the line's target cleared.
    void Reset();
    // The "Assign" item: the assign mode starts for this selector's line.
    void StartAssign(const std::string& shownText);

    // The arrow laid out at the right edge (empty without an arrow colour).
    const juce::Path& GetArrowPath() const noexcept { return mArrowPath; }

private:
    // Ids of the mappable in slot 0; false when slot 0 has no such name.
    bool FindOwnId(std::uint32_t& id) const;
    // A pending assignment ends with the press; false when the press ends too.
    bool EndPendingAssign();

    std::vector<
        std::unique_ptr<JuceVelkaroLib::DeclarativeUI::SignalOf<JuceVelkaroLib::DeclarativeUI::e_void_int>>>
        mSignals;
    ParamMappingMgr& mManager;
    std::string mParamName;
    SAttributes mAttributes;
    bool mParamDefined = true;
    bool mClickable = true;
    juce::Path mArrowPath;
};

} // namespace Velkaro::WrapperLib
