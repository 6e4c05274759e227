#pragma once

#include "basictools/ProductVersion.h"
#include "wrapperlib/src/params/EditorParamLabels.h"
#include "wrapperlib/src/params/HostKind.h"
#include "wrapperlib/src/params/IParamActionHost.h"

#include "pluginterfaces/base/funknown.h"

#include <cstdint>
#include <string>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class SmartComponent;
class UIBuilder;
} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI

namespace Velkaro::WrapperLib
{

class JucedBaseView;
class JucedViewComp;

// What the editor's files (the view, its content and computer keyboard, the
// GUI builder and the GUI parameter controllers) ask of the plug-in object
// beyond what the parameter actions ask: the built GUI and its builders, the
// host, the editor's visibility, the view hooks around gestures and edits,
// the undo switch, MIDI learn and the keyboard display. The plug-in object
// implements it; the editor's files see nothing else of it. Message thread.
class IEditorHost : public IParamActionHost
{
public:
    // What a musician sees of the version: the host's plug-in list (the
    // factory's class info) and the editor's footer ("__VERSION__").
    static constexpr const char* kPluginShownVersion = TAVORIN_VERSION;

    // The editor view keeps the object alive while it lives.
    virtual Steinberg::uint32 PLUGIN_API addRef() = 0;
    virtual Steinberg::uint32 PLUGIN_API release() = 0;

    // --- the host ---------------------------------------------------------
    virtual const std::string& GetHostApplicationName() const = 0;
    virtual HostKind GetHostKind() const = 0;

    // --- the editor -------------------------------------------------------
    // The view the host destroys tells the object here.
    virtual void EditorViewDestroyed(JucedBaseView* view) = 0;
    // The built GUI's view component, null before a build.
    virtual JucedViewComp* GetViewComp() const = 0;
    // Null for a slot without a builder.
    virtual JuceVelkaroLib::DeclarativeUI::UIBuilder* GetUIBuilder(std::uint32_t slot) const = 0;
    // Builds the main GUI from the GUI XML into a new view component.
    virtual bool LoadGui(bool check) = 0;
    // Part slots 1 and 2 only; other numbers do nothing.
    virtual void CloseSlotGui(std::uint32_t slot) = 0;
    // The editor is shown or hidden; returns the previous flag of slot 0.
    virtual bool SetGuiVisible(bool visible) = 0;
    // Every parameter of the slot tells its listeners its current value,
    // with the reason as the change's origin.
    virtual void RefreshSlotParameters(std::uint32_t slot, std::int32_t reason) = 0;

    // --- the GUI parameter controllers ------------------------------------
    // Null (with a log line) for an id without a parameter object.
    virtual BaseParameter* GetParameterById(std::uint32_t id) = 0;
    // A slot's reserved entry: false for an index or slot out of range and
    // for an entry of -1.
    virtual bool GetReservedParamId(std::uint32_t index, std::int32_t* out, std::uint32_t slot) const = 0;
    // After a gesture ends (1), when one begins (2) and after an edit that
    // notifies (3).
    virtual void NotifyViewHook1(std::uint32_t paramId,
                                 JuceVelkaroLib::DeclarativeUI::SmartComponent* widget) = 0;
    virtual void NotifyViewHook2(std::uint32_t paramId,
                                 JuceVelkaroLib::DeclarativeUI::SmartComponent* widget) = 0;
    virtual void NotifyViewHook3(std::uint32_t paramId,
                                 JuceVelkaroLib::DeclarativeUI::SmartComponent* widget) = 0;
    // Whether edits enter the undo history.
    virtual void SetUndoEnabled(bool enabled) = 0;
    virtual bool IsUndoEnabled() const = 0;
    // The names the product's controls give in code to the parameters they
    // show, as the history and the macro destinations name them.
    virtual const EditorParamLabels::ControlNames& GetEditorControlNames() const = 0;

    // --- MIDI learn -------------------------------------------------------
    // A widget clicked: its parameter becomes the one learn and the
    // assignment table act on.
    virtual void SetLastSelectedParameterId(std::uint32_t paramId, bool remove, bool toggleLearn) = 0;
    virtual bool IsMidiLearnOn() = 0;
    // The parameter selected for learning.
    virtual std::int32_t MIDICCAssignmentParamChanged() = 0;
    virtual void ClearMidiLearnSelection() = 0;

    // --- the on-screen keyboard -------------------------------------------
    // Presses or releases one note of the keyboard display; an unforced
    // release of a key that is not sounding is skipped.
    virtual void SendKeyboardNote(std::uint32_t note, bool press, bool force) = 0;
};

} // namespace Velkaro::WrapperLib
