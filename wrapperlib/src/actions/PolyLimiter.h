#pragma once

#include "wrapperlib/src/actions/IParamAction.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Velkaro::JuceVelkaroLib::DeclarativeUI
{
struct SShared;
}

namespace Velkaro::WrapperLib
{

class IParamActionHost;

// The "poly_limiter" action: bounds the voices an instrument in a processor
// slot may play. With a polyphony parameter it keeps the polyphony chosen
// times the unison factor at or below the instrument's maximum: it works out
// the highest polyphony item that fits (the limited value, which the plug-in
// object sends to the engine in place of the parameter's) and writes the
// chosen value again so it goes out; the parameter keeps the musician's
// choice. Without one it hands the maximum to the engine through the slot's
// reserved "PolyLimiter" parameter (max / 512).
// The plug-in object keeps one per slot and selects its instrument.
class PolyLimiter : public IParamAction
{
public:
    static constexpr const char* kSource = "wrapperlib/src/actions/PolyLimiter";
    static constexpr std::size_t kPolyLimiterReservedIndex = 15;

    struct InstrumentVoiceLimits
    {
        std::string mPolyParamName;
        std::string mUnisonParamName;
        std::string mUnisonOnParamName;
        std::int32_t mMaxVoices = 0;
    };

    static PolyLimiter* Create(const void* node, std::uint32_t slot, IParamActionHost* controller,
                               JuceVelkaroLib::DeclarativeUI::SShared& shared);
    ~PolyLimiter() override;

    void ParamChanged(std::uint32_t paramId, const ParamValue& value, std::int32_t origin) override;
    void SetInstrument(std::uint32_t instrumentId);

    std::uint32_t GetSlot() const noexcept { return mSlot; }
    std::int32_t GetOwnOrigin() const noexcept { return mOwnOrigin; }
    float GetLimitedValue() const noexcept { return mLimitedValue; }
    std::int32_t GetMaxVoices() const noexcept { return mMaxVoices; }
    const std::map<std::uint32_t, InstrumentVoiceLimits>& GetInstrumentTable() const noexcept
    {
        return mTable;
    }
    std::optional<std::uint32_t> GetPolyParam() const noexcept { return mPolyParam; }

    // The number each item name stands for: its leading decimal number, or
    // the item's processor value + 1 when it has none.
    static std::vector<std::int32_t> ItemNumbers(const std::vector<std::string>& names,
                                                 const std::vector<std::int32_t>& processorValues);

private:
    PolyLimiter(IParamActionHost* controller, std::uint32_t slot) : mController(controller), mSlot(slot) {}
    void UpdatePolyphony();
    bool BindParam(const std::string& name, std::optional<std::uint32_t>& binding,
                   std::vector<std::int32_t>& values);
    void Listen(std::uint32_t id);
    void UnlistenAll();
    float ReadValue(std::uint32_t id);

    IParamActionHost* mController;
    std::uint32_t mSlot;
    std::map<std::uint32_t, InstrumentVoiceLimits> mTable;
    std::uint32_t mCurrentInstrument{0};
    std::optional<std::uint32_t> mPolyParam;
    std::vector<std::int32_t> mPolyValues;
    float mLimitedValue{0.0f};
    std::optional<std::uint32_t> mUnisonParam;
    std::optional<std::uint32_t> mUnisonOnParam;
    std::vector<std::int32_t> mUnisonValues;
    std::int32_t mMaxVoices{0};
    std::int32_t mOwnOrigin{0};
    // Every parameter this limiter is registered with, so a rebinding or
    // the destructor withdraws each one.
    std::set<std::uint32_t> mListening;
};

} // namespace Velkaro::WrapperLib
