#pragma once

#include "wrapperlib/interfaces/ParamValue.h"
#include "wrapperlib/src/actions/IParamAction.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}

namespace Velkaro::WrapperLib
{

class IParamActionHost;
class ParamDescriptor;

// The "param_reseter" action: when the user really changes a discrete
// source (a mode, a type), it puts prepared parameters back to prepared
// values, first those of the newly chosen item, then those of every change.
// Refreshes, preset loads, state restores, the host's own changes of the
// source, editor rebuilds and (when asked) undo and redo only record the
// source's value.
class ParamReseter : public IParamAction
{
public:
    using ValueResets = std::vector<std::pair<std::uint32_t, float>>;
    using DataResets = std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>;
    struct ChildEntry
    {
        std::string mName;
        ValueResets mValueResets;
        DataResets mDataResets;
    };

    static constexpr const char* kSource = "wrapperlib/src/actions/ParamReseter";

    // Throws CException for every error of the element; nothing is
    // registered then.
    static ParamReseter* Create(const void* node, const std::string& name, ParamNameToId nameToId,
                                IParamActionHost* controller, JuceVelkaroLib::DeclarativeUI::SShared& shared);
    ~ParamReseter() override;

    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin) override;

    std::uint32_t GetSourceId() const noexcept { return mSourceId; }
    const std::vector<ChildEntry>& GetChildEntries() const noexcept { return mChildren; }
    const ValueResets& GetAllValueResets() const noexcept { return mAllValues; }
    const DataResets& GetAllDataResets() const noexcept { return mAllData; }
    bool GetBypassOnUndoRedo() const noexcept { return mBypassOnUndoRedo; }

    // The item a source value chooses among n: clamp(int(n x v), 0, n - 1),
    // -1 for no item (n = 0, NaN).
    static int ChooseItem(float value, std::size_t itemCount) noexcept;

private:
    ParamReseter(IParamActionHost* controller, std::uint32_t sourceId)
        : mController(controller), mSourceId(sourceId)
    {
    }
    bool OnlyRecords(std::int32_t origin) const;
    void Apply(const ValueResets& values, const DataResets& data, std::int32_t origin);

    IParamActionHost* mController;
    std::uint32_t mSourceId;
    float mLastSourceValue{-1.0f};
    bool mBypassOnUndoRedo{false};
    std::vector<ChildEntry> mChildren;
    ValueResets mAllValues;
    DataResets mAllData;
};

} // namespace Velkaro::WrapperLib
