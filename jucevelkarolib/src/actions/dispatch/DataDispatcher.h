#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "jucevelkarolib/src/declarativeui/ISmartComponentListener.h"
#include "jucevelkarolib/src/declarativeui/IViewControlled.h"

namespace Velkaro::JuceVelkaroLib
{

namespace DeclarativeUI
{
struct SShared;
}

// "data_dispatcher": ties a source parameter to destination parameters.
// Block mode (data_block children) cuts the source's data into consecutive
// blocks, each to its destination: a 4-byte float, a 1-byte value scaled to
// 0..1, or a raw data block; optionally it rebuilds the source data from the
// destinations when one of them changes, by the same byte offsets. Forward
// mode copies the source's value (a discrete index, with an offset) to one
// destination, optionally only while the destination holds a given value.
// A busy flag turns away the changes a dispatch itself causes. GUI thread
// only.
class DataDispatcher : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    using Node = rapidxml::xml_node<char>;
    static constexpr const char* kSource = "jucevelkarolib/src/actions/dispatch/DataDispatcher";
    static constexpr std::uint32_t kSkipBlock = 0xFFFFFFFFu;
    static constexpr float kNoCondition = -1.0f;

    // (destination id or kSkipBlock, size in bytes).
    using Blocks = std::vector<std::pair<std::uint32_t, std::int32_t>>;

    DataDispatcher(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::uint32_t sourceId, Blocks blocks, bool blockMode, float ifDestEquals,
                   float destOffset, bool buildWhenChildrenChanged);

    static std::unique_ptr<DeclarativeUI::ISmartComponentListener>
    Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared);
    static void GetDispatchDataBlocks(const Node& node, DeclarativeUI::SShared& shared, Blocks& blocks);

    void OnParameterChanged(std::uint32_t paramId) override;
    void UpdateViewFromModel();
    void UpdateViewWhenChildrenChange();

    const Blocks& GetBlocks() const noexcept { return mBlocks; }
    bool IsBlockMode() const noexcept { return mBlockMode; }

    void ComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}

private:
    void Forward();

    std::uint32_t mSourceId = 0;
    bool mBlockMode = false;
    Blocks mBlocks;
    float mIfDestEquals = kNoCondition;
    float mDestOffset = 0.0f;
    bool mBuildWhenChildrenChanged = false;
    bool mBusy = false;
};

} // namespace Velkaro::JuceVelkaroLib
