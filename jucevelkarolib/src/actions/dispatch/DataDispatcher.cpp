/*
 * Reads a dispatcher's XML node into an ordered list of (parameter id, byte size) pairs and then
 * moves values between the source parameter and the parameters in that list. Create picks the mode
 * and fills the list, the constructor binds the source and each destination id, and
 * OnParameterChanged is the entry point that sends a change to one of three private or public
 * workers. Both block walks add up the same sizes in list order, so the order of the XML children
 * is the byte layout. The busy flag is held for the whole of one dispatch.
 */
#include "jucevelkarolib/src/actions/dispatch/DataDispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Logger.h"
#include "basictools/NumberText.h"
#include "basictools/xml/XmlTools.h"
#include "jucevelkarolib/src/declarativeui/ParametersAttributes.h"
#include "jucevelkarolib/src/declarativeui/SShared.h"
#include "jucevelkarolib/src/declarativeui/UIBuilderUtils.h"

namespace Velkaro::JuceVelkaroLib
{

namespace
{

// The line number comes from the caller's own __LINE__, so the log points at the walk that ran out
// of data and not at this helper.
void LogTooManyBlocks(int line, const char* operation)
{
    GetLogger().Log("parameters", CLog::Error, DataDispatcher::kSource, ":", line, " [ ", operation, " ] ",
                    "Data Dispatcher : there is more target blocks than available data !");
}

// The standard conversion: text that is no number fails.
float ReadFloat(const rapidxml::xml_node<char>& node, const char* name, float fallback)
{
    // Only a missing attribute gives the fallback; one that is present but empty still goes
    // through the conversion.
    const auto* attribute = node.first_attribute(name);
    if (attribute == nullptr)
        return fallback;
    const std::string text = xml_tools::ValueOf(*attribute);
    try
    {
        std::size_t used = 0;
        const float value = Velkaro::NumberText::StrictFloat(text, &used);
        return value;
    }
    catch (const std::exception&)
    {
        // Rethrown as the library's own exception so that the message names the attribute and
        // quotes its text, which the number parser does not know.
        ThrowCException("[DATA DISPATCHER] attribute " + std::string(name) + " is not a number: " + text,
                        {DataDispatcher::kSource});
    }
}

// Resolves an attribute to a single parameter id: the current id wins when it is zero or more,
// otherwise the first of the listed ids is taken. With neither, it throws, so callers can use the
// result without testing it.
std::uint32_t ParamIdOf(const rapidxml::xml_node<char>& node, const char* attribute, const std::string& name,
                        DeclarativeUI::SShared& shared)
{
    const auto parameters = DeclarativeUI::ParametersAttributes::ReadParamIdAttribute(
        node, name, node.first_attribute(attribute), shared);
    if (parameters.currentParamId >= 0)
        return static_cast<std::uint32_t>(parameters.currentParamId);
    if (!parameters.paramIds.empty())
        return parameters.paramIds.front();
    ThrowCException("Param id not found " + name, {DataDispatcher::kSource});
}

// Lists the ids to bind, source first. Skip blocks are left out because kSkipBlock is a marker and
// not a parameter id.
std::vector<std::uint32_t> BoundIds(std::uint32_t sourceId, const DataDispatcher::Blocks& blocks)
{
    std::vector<std::uint32_t> ids{sourceId};
    for (const auto& [id, size] : blocks)
        if (id != DataDispatcher::kSkipBlock)
            ids.push_back(id);
    return ids;
}

} // namespace

// The base class is initialised before the members, so BoundIds still reads the full block list
// here; mBlocks takes it over by move only afterwards.
DataDispatcher::DataDispatcher(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               std::uint32_t sourceId, Blocks blocks, bool blockMode, float ifDestEquals,
                               float destOffset, bool buildWhenChildrenChanged)
    : IViewControlled(generator, BoundIds(sourceId, blocks), nullptr), ISmartComponentListener(name),
      mSourceId(sourceId), mBlockMode(blockMode), mBlocks(std::move(blocks)), mIfDestEquals(ifDestEquals),
      mDestOffset(destOffset), mBuildWhenChildrenChanged(buildWhenChildrenChanged)
{
}

void DataDispatcher::GetDispatchDataBlocks(const Node& node, DeclarativeUI::SShared& shared, Blocks& blocks)
{
    // The handler appends one entry per child to blocks, and the position in that list later
    // decides the byte offset.
    UIBuilderUtils::PreprocessXmlNodeWith(
        node, shared,
        [&](const Node& child)
        {
            const std::string childName = xml_tools::NameOf(child);
            if (childName != "data_block")
                ThrowCException("[DATA DISPATCHER] Unknown node " + childName, {kSource});
            // A skip entry wins over the other attributes: the early return means block_size and
            // forward_to are not read on such a child. Its byte count is checked later, in Create.
            if (const auto* skip = child.first_attribute("skip"))
            {
                blocks.emplace_back(kSkipBlock, std::atoi(xml_tools::ValueOf(*skip).c_str()));
                return;
            }
            // Without block_size a block is one 4-byte float. Text that atoi can't read gives 0
            // and so ends in the exception below.
            std::int32_t size = 4;
            if (const auto* blockSize = child.first_attribute("block_size"))
                size = std::atoi(xml_tools::ValueOf(*blockSize).c_str());
            // A block that takes no bytes, or a negative one, would walk the
            // data backwards.
            if (size <= 0)
                ThrowCException("[DATA DISPATCHER] block_size must be positive, not " + std::to_string(size),
                                {kSource});
            blocks.emplace_back(ParamIdOf(child, "forward_to", "data_block", shared), size);
        },
        UIBuilderUtils::kPublishNumbers);
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
DataDispatcher::Create(const Node* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        throw std::runtime_error(std::string("Rapid xml node must not be null : ") + kSource);
    const std::uint32_t sourceId = ParamIdOf(*node, "param", name, shared);
    // Any child node selects block mode, and forward_to on the dispatcher node itself is then not
    // read.
    const bool blockMode = node->first_node() != nullptr;
    Blocks blocks;
    // Forward uses only the id of this single entry, so the size of 4 has no effect in that mode.
    if (!blockMode)
        blocks.emplace_back(ParamIdOf(*node, "forward_to", name, shared), 4);
    else
        GetDispatchDataBlocks(*node, shared, blocks);
    // The positive size test in GetDispatchDataBlocks doesn't reach skip entries, which return
    // before it. Zero is allowed here and moves the offset by nothing.
    for (const auto& [id, size] : blocks)
        if (id == kSkipBlock && size < 0)
            ThrowCException("[DATA DISPATCHER] skip must not be negative, not " + std::to_string(size),
                            {kSource});
    const float ifDestEquals = ReadFloat(*node, "if_dest_equals", kNoCondition);
    const float destOffset = ReadFloat(*node, "dest_offset", 0.0f);
    const bool build = node->first_attribute("build_data_when_children_changed") != nullptr &&
                       UIBuilderUtils::GetAttributeBool("build_data_when_children_changed", node, nullptr,
                                                        false, shared.mNumericConstants);
    return std::make_unique<DataDispatcher>(name, shared.mGenerator, sourceId, std::move(blocks), blockMode,
                                            ifDestEquals, destOffset, build);
}

// Changes of the source go outwards, changes of another bound parameter go back into the source.
// The way back needs block mode and the build option; in forward mode a change of the destination
// does nothing.
void DataDispatcher::OnParameterChanged(std::uint32_t paramId)
{
    // Writing to a bound parameter can report a change back to this method. Without this test a
    // block write would start a rebuild of the source in the middle of the walk.
    if (mBusy)
        return;
    mBusy = true;
    // Clears the flag on leaving the scope, also when a controller throws; otherwise the
    // dispatcher would stay deaf to later changes.
    struct Clear
    {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{mBusy};
    if (paramId == mSourceId && !mBlockMode)
        Forward();
    else if (paramId == mSourceId)
        UpdateViewFromModel();
    else if (mBlockMode && mBuildWhenChildrenChanged)
        UpdateViewWhenChildrenChange();
}

void DataDispatcher::Forward()
{
    // The constructor accepts an empty list, and front() on one is undefined.
    if (mBlocks.empty())
        return;
    DeclarativeUI::IParameterController* source = GetParameterController(mSourceId);
    DeclarativeUI::IParameterController* destination = GetParameterController(mBlocks.front().first);
    if (source == nullptr || destination == nullptr || source == destination)
        return;
    // The destination decides how the value is copied: a discrete one gets an index shifted by the
    // offset, any other gets the source's value as it is, without the offset.
    if (destination->IsDiscrete())
    {
        const int d = destination->GetItemIndex();
        const int s = source->GetItemIndex();
        // For a discrete destination the condition is compared with its item index, not with its
        // normalised value. As -1 means no condition, it can't serve as an index to wait for.
        if (mIfDestEquals != kNoCondition && mIfDestEquals != static_cast<float>(d))
            return;
        // Example: source index 2, offset 1.7 and 5 items give 2 + 1 = 3, which is set as 3 / 4 =
        // 0.75. The inner max keeps the upper limit of clamp at 0 or above when there are no
        // items.
        const int n = destination->GetItemCount();
        // The forwarded index stays one of the destination's values.
        const int t = std::clamp(s + static_cast<int>(std::trunc(mDestOffset)), 0, std::max(n - 1, 0));
        if (d == t)
            return;
        // With one item or none, n - 1 can't be used as a divisor, so the value is 0.
        destination->SetValue(false, n <= 1 ? 0.0f : static_cast<float>(t) / static_cast<float>(n - 1));
        return;
    }
    const float current = destination->GetValue();
    // The comparison is exact, so the destination must hold precisely the configured float.
    if (mIfDestEquals != kNoCondition && mIfDestEquals != current)
        return;
    const float value = source->GetValue();
    if (value == current)
        return;
    destination->SetValue(false, value);
}

// Cuts the source's bytes up in list order. Skip blocks and destinations without a controller
// write nothing, yet they still move the offset, so later blocks keep their place.
void DataDispatcher::UpdateViewFromModel()
{
    DeclarativeUI::IParameterController* source = GetParameterController(mSourceId);
    if (source == nullptr)
        return;
    const std::vector<std::uint8_t> data = source->GetData();
    const std::size_t length = data.size();
    std::size_t offset = 0;
    for (const auto& [id, size] : mBlocks)
    {
        // A negative size cast straight to size_t would become huge, so it counts as 0.
        const std::size_t k = static_cast<std::size_t>(std::max(size, 0));
        // Example: 10 bytes and three 4-byte blocks deliver offsets 0 and 4, then 8 + 4 = 12 is
        // over 10 and the walk stops. The first two destinations keep their new values.
        if (offset + k > length)
        {
            LogTooManyBlocks(__LINE__, "UpdateViewFromModel");
            return;
        }
        if (id != kSkipBlock)
        {
            DeclarativeUI::IParameterController* destination = GetParameterController(id);
            if (destination != nullptr && destination != source)
            {
                if (k == 4)
                {
                    // Copied bytewise because the offset need not be aligned for a float; the
                    // bytes are taken in the machine's own order.
                    float value = 0.0f;
                    std::memcpy(&value, data.data() + offset, sizeof value);
                    if (destination->GetValue() != value)
                        destination->SetValue(false, value);
                }
                else if (k == 1)
                    destination->SetValue(true, static_cast<float>(data[offset]) * (1.0f / 255.0f));
                else
                    destination->SetData(
                        std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(offset),
                                                  data.begin() + static_cast<std::ptrdiff_t>(offset + k)),
                        false);
            }
        }
        offset += k;
    }
}

// Starts from a copy of the source's data and overlays the value of every destination, not just
// the changed one, then writes the whole buffer back in one call.
void DataDispatcher::UpdateViewWhenChildrenChange()
{
    DeclarativeUI::IParameterController* source = GetParameterController(mSourceId);
    if (source == nullptr)
        return;
    // The same byte offsets as the way out: every block is checked to fit
    // before it is written, and bytes under skip blocks or past the last
    // block keep the source's own.
    std::vector<std::uint8_t> buffer = source->GetData();
    const std::size_t length = buffer.size();
    std::size_t offset = 0;
    for (const auto& [id, size] : mBlocks)
    {
        const std::size_t k = static_cast<std::size_t>(std::max(size, 0));
        if (offset + k > length)
        {
            LogTooManyBlocks(__LINE__, "UpdateViewWhenChildrenChange");
            // Leaves the loop but not the method: the blocks that did fit are still sent to the
            // source below.
            break;
        }
        if (id != kSkipBlock)
        {
            DeclarativeUI::IParameterController* destination = GetParameterController(id);
            if (destination != nullptr && destination != source)
            {
                // IsData is tested as well as the size, since a raw data parameter may be 1 or 4
                // bytes long and has to be copied as bytes.
                if (k == 4 && !destination->IsData())
                {
                    const float value = destination->GetValue();
                    std::memcpy(buffer.data() + offset, &value, sizeof value);
                }
                else if (k == 1 && !destination->IsData())
                    buffer[offset] = static_cast<std::uint8_t>(
                        std::lround(std::clamp(destination->GetValue(), 0.0f, 1.0f) * 255.0f));
                else
                {
                    const std::vector<std::uint8_t> bytes = destination->GetData();
                    // Data longer than the block is cut off so it can't run into the next one;
                    // shorter data leaves the rest of the block with the source's bytes.
                    std::copy_n(bytes.begin(), std::min(bytes.size(), k),
                                buffer.begin() + static_cast<std::ptrdiff_t>(offset));
                }
            }
        }
        offset += k;
    }
    source->SetData(buffer, false);
}

} // namespace Velkaro::JuceVelkaroLib
