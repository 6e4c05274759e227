#pragma once

#include <cstdint>
#include <string>

namespace Velkaro::JuceVelkaroLib
{
class PresetData;
namespace DeclarativeUI
{
class UIBuilder;
} // namespace DeclarativeUI
} // namespace Velkaro::JuceVelkaroLib

namespace Velkaro::WrapperLib
{

// How GUI components and GUI actions reach the plug-in object beyond its
// parameters (those go through IParamManager): its description files, the
// GUIs and their builders, the part-slot GUIs, mono switches, macro
// services, the current preset and parameter facts by name. GUI message
// thread only.
class IBaseController
{
public:
    virtual ~IBaseController() = default;

    virtual void SetXMLDescriptionFiles(const std::string& name) = 0;
    virtual bool LoadGui(bool check) = 0;
    virtual bool ReloadGui() = 0;
    virtual JuceVelkaroLib::DeclarativeUI::UIBuilder* GetSlot0UIBuilder() const = 0;
    // Part slots 1 and 2 only; other numbers do nothing.
    virtual void CloseSlotGui(std::uint32_t slot) = 0;
    virtual bool BuildGui(std::uint32_t slot, const std::string& instrumentName, bool check) = 0;
    // Null for a slot without a builder.
    virtual JuceVelkaroLib::DeclarativeUI::UIBuilder* GetUIBuilder(std::uint32_t slot) const = 0;
    virtual bool SetMonoState(bool monoInput, bool monoOutput) = 0;
    virtual std::int32_t setStateFromPresetData(JuceVelkaroLib::PresetData& preset,
                                                bool applyModifiedFlag) = 0;
    virtual bool ResetMidiControllerSelection() = 0;
    virtual bool WasPendingStateApplied() const = 0;
    virtual bool AreAllMacrosMapped() = 0;
    // Regenerates the default macros (mode 0: from both parts, 1: part 1,
    // 2: part 2 without names), one macro when single.
    virtual bool GenerateMacros(std::int32_t mode, std::uint32_t macroIndex, bool single) = 0;
    // Re-applies the mapping state of a slot; with hasMacro only macro
    // macroIndex takes its defaults.
    virtual void RefreshMacroMappings(std::int32_t slot, std::uint32_t macroIndex, bool hasMacro) = 0;
    virtual JuceVelkaroLib::PresetData GetCurrentPresetData(std::uint32_t slot) = 0;
    virtual bool DumpParamNames(std::uint32_t slot) = 0;
    virtual bool GetParamInfo(std::int32_t id, std::uint8_t& listMarker, std::uint32_t& count,
                              std::string& name) = 0;
    virtual void ClearProcessStarted() = 0;
    virtual bool IsKnownParamName(const std::string& name) const = 0;
    virtual bool IsOptimizeSaveParam(const std::string& name, float* defaultValue) const = 0;
    virtual bool IsSavedInStateParam(const std::string& name, float* defaultValue) const = 0;
    virtual bool IsSavedInPresetParam(const std::string& name, float* defaultValue) const = 0;
    virtual bool IsResetOnLoadParam(const std::string& name) const = 0;
};

} // namespace Velkaro::WrapperLib
