#pragma once

#include "wrapperlib/src/gui/IEditorHost.h"
#include "wrapperlib/src/vst3/collaborators/ParamActionHostForwarder.h"

#include <cstdint>
#include <string>

namespace Velkaro::WrapperLib
{

// What the editor's files (the view, its content and computer keyboard, the
// GUI builders and the GUI parameter controllers) reach of the plug-in
// object: the object owns one and hands it to each of them. It shares the
// object's reference count, so a view that holds it keeps the object alive.
// Message thread.
class EditorHostLink final : public ParamActionHostForwarder<IEditorHost>
{
public:
    using ParamActionHostForwarder::ParamActionHostForwarder;

    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;
    const std::string& GetHostApplicationName() const override;
    HostKind GetHostKind() const override;
    void EditorViewDestroyed(JucedBaseView* view) override;
    JucedViewComp* GetViewComp() const override;
    JuceVelkaroLib::DeclarativeUI::UIBuilder* GetUIBuilder(std::uint32_t slot) const override;
    bool LoadGui(bool check) override;
    void CloseSlotGui(std::uint32_t slot) override;
    bool SetGuiVisible(bool visible) override;
    void RefreshSlotParameters(std::uint32_t slot, std::int32_t reason) override;
    BaseParameter* GetParameterById(std::uint32_t id) override;
    bool GetReservedParamId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const override;
    void NotifyViewHook1(std::uint32_t paramId,
                         JuceVelkaroLib::DeclarativeUI::SmartComponent* widget) override;
    void NotifyViewHook2(std::uint32_t paramId,
                         JuceVelkaroLib::DeclarativeUI::SmartComponent* widget) override;
    void NotifyViewHook3(std::uint32_t paramId,
                         JuceVelkaroLib::DeclarativeUI::SmartComponent* widget) override;
    void SetUndoEnabled(bool enabled) override;
    bool IsUndoEnabled() const override;
    const EditorParamLabels::ControlNames& GetEditorControlNames() const override;
    void SetLastSelectedParameterId(std::uint32_t paramId, bool remove, bool toggleLearn) override;
    bool IsMidiLearnOn() override;
    std::int32_t MIDICCAssignmentParamChanged() override;
    void ClearMidiLearnSelection() override;
    void SendKeyboardNote(std::uint32_t note, bool press, bool force) override;
};

} // namespace Velkaro::WrapperLib
