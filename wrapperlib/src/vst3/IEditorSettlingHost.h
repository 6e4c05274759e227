#pragma once

#include <cstdint>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
class UIBuilder;
}

namespace Velkaro::WrapperLib
{

class JucedViewComp;
class PresetManager;
class UndoSystem;

// What DescribeUnsettledEditor reads of the plug-in object: whether a preset
// or state is loading, whether posted updates wait for the message thread,
// the undo history, and the open editor's view and main builder. Message
// thread (or its lock) only.
class IEditorSettlingHost
{
public:
    virtual ~IEditorSettlingHost() = default;

    // The preset manager, null before initialize and after terminate.
    virtual PresetManager* GetPresetManager() const = 0;
    virtual bool IsLoadingPreset() const = 0;
    virtual bool HasPostedMessagesPending() const noexcept = 0;
    virtual UndoSystem& GetUndoSystem() = 0;
    // Null without an open editor.
    virtual JucedViewComp* GetViewComp() const = 0;
    virtual JuceVelkaroLib::DeclarativeUI::UIBuilder* GetUIBuilder(std::uint32_t slot) const = 0;
};

} // namespace Velkaro::WrapperLib
