#pragma once

#include <memory>
#include <string>

#include "jucevelkarolib/src/declarativeui/SmartComponent.h"

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{

// A component that is a drag-and-drop target for every drag source and
// signals a drag entering and leaving it: "ItemDragEnterVoid" and
// "ItemDragExitVoid", and "ItemDragIsOverGroup" with 1 or 0 (0 once after the
// build as well). A drop itself does nothing. The toolkit reports an exit
// at the local position (0, 0) when the drag really left; exits reported at
// another position leave the state as it is. The signals exist only once a
// connection asked for them. GUI message thread only.
class DropComponentMouseGroup : public SmartComponent, public juce::DragAndDropTarget
{
public:
    explicit DropComponentMouseGroup(const std::string& name);
    ~DropComponentMouseGroup() override;

    static std::unique_ptr<SmartComponent> Create(const Node* node, const std::string& name, SShared& shared);

    void InitAfterAllGUILoaded(juce::Component* rootView) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;

    bool IsDragOver() const noexcept { return mDragOver; }

protected:
    bool RegisterSignalImpl(const std::string& name) override;

private:
    bool mDragOver = false;
    std::unique_ptr<SignalOf<e_void_void>> mItemDragEnterVoid;
    std::unique_ptr<SignalOf<e_void_void>> mItemDragExitVoid;
    std::unique_ptr<SignalOf<e_void_int>> mItemDragIsOverGroup;
};

} // namespace Velkaro::JuceVelkaroLib::DeclarativeUI
