#pragma once

#include "wrapperlib/src/vst3/IEditorSettlingHost.h"

#include <cstdint>

namespace Velkaro::WrapperLib
{

class BaseController;

// What the check of whether the editor has settled (DescribeUnsettledEditor)
// reads of the plug-in object, handed out by the object that owns it.
// Message thread (or its lock) only.
class EditorSettlingLink final : public IEditorSettlingHost
{
public:
    explicit EditorSettlingLink(BaseController& controller) : mController(controller) {}

    EditorSettlingLink(const EditorSettlingLink&) = delete;
    EditorSettlingLink& operator=(const EditorSettlingLink&) = delete;

    PresetManager* GetPresetManager() const override;
    bool IsLoadingPreset() const override;
    bool HasPostedMessagesPending() const noexcept override;
    UndoSystem& GetUndoSystem() override;
    JucedViewComp* GetViewComp() const override;
    JuceVelkaroLib::DeclarativeUI::UIBuilder* GetUIBuilder(std::uint32_t slot) const override;

private:
    BaseController& mController;
};

} // namespace Velkaro::WrapperLib
